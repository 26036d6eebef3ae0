/*
 * Builds synthetic bank statements in three formats from one seeded Mersenne Twister: MakeRow
 * draws each transaction's signed amount, check number, payee, memo and category, and takes its
 * date from the row index. MakeQif, MakeOfx and MakeCsv each render that row stream in their own
 * syntax. Each generator seeds its own engine and makes rows in index order, so one seed gives the
 * same rows in all three formats, with CSV altering some payees and amounts. Two helpers write
 * amount text: one with a point and optional comma grouping, one with thousands dots and a decimal
 * comma.
 */
#include "gen_helpers.h"

#include <cstdio>
#include <random>

namespace BenchFiles {

namespace {

const char *const kPayees[] = {
    "CORNER GROCERY #1182",
    "City Power & Light",
    "ACME INSURANCE CO",
    "Payroll Deposit ACME INC",
    "POS PURCHASE",
    "STARBUCKS STORE 0442",
    "Shell Oil 57442",
    "Transfer to Savings",
    "Amazon Marketplace",
    "Rent - Maple Street",
    "CHECK",
    "Pharmacy Express 22",
    "Online Payment - Visa",
    "Gym Membership",
    "Interest Paid",
    "ATM WITHDRAWAL 0923 MAIN ST",
};
const char *const kMemos[] = {
    "Card 4412 purchase",     "Monthly bill",   "Ref 22918 direct debit",
    "COFFEE SHOP DOWNTOWN",   "Salary January", "Fuel",
    "Online order 114-2293",  "Auto transfer",  "Prescription 88421",
    "Membership fee monthly", "Withdrawal",     "",
};
const char *const kCategories[] = {"Groceries", "Utilities:Power", "Insurance", "Salary", "Dining",
                                   "Auto:Fuel", "Shopping",        "Transfer",  "Health", "Leisure"};

// Uses one draw from the engine, reduced modulo the array length taken from the array type, so the
// index is always in range.
template <class T, size_t N> const T &Pick(const T (&items)[N], std::mt19937 &rng)
{
    return items[rng() % N];
}

struct Row
{
    int year, month, day;
    long long cents; // signed
    int check;       // 0: none
    QByteArray payee;
    QByteArray memo;
    // Points into the static category table, so a Row needs no storage of its own for it.
    const char *category;
};

Row MakeRow(int i, std::mt19937 &rng)
{
    Row r;
    // Each month has 28 days and each year 336, repeating after ten years; for example i = 45000
    // gives day index 1125, hence year 2018, month 5, day 5.
    const int dayIndex = i / 40; // about forty transactions a day
    r.year = 2015 + (dayIndex / 336) % 10;
    r.month = 1 + (dayIndex / 28) % 12;
    r.day = 1 + dayIndex % 28;
    // The draws must stay in this order, since every later row depends on how many draws came
    // before; about one row in five is a credit, and magnitudes run from 0.01 to 2500.00.
    const bool credit = rng() % 5 == 0;
    r.cents = static_cast<long long>(rng() % 250000) + 1;
    if (!credit)
        r.cents = -r.cents;
    // The check number comes from the index, not the engine, so it stays within 1000 to 9999.
    r.check = rng() % 3 == 0 ? 1000 + i % 9000 : 0;
    // Store numbers and references make thousands of distinct payees and memos,
    // as in a real statement.
    r.payee = Pick(kPayees, rng);
    // The store-number draw happens only on odd draws, so the draw count per row varies while
    // staying deterministic.
    if (rng() % 2)
        r.payee += ' ' + QByteArray::number(static_cast<int>(rng() % 500));
    r.memo = Pick(kMemos, rng);
    if (rng() % 3 == 0)
        r.memo += " REF " + QByteArray::number(i);
    r.category = Pick(kCategories, rng);
    return r;
}

// Sign and magnitude are split so that small debits keep their sign, as -5 cents gives "-0.05";
// with grouping, -123456 cents gives "-1,234.56", and without it "-1234.56".
void AppendAmount(QByteArray &out, long long cents, bool grouping)
{
    char buffer[40];
    const long long whole = (cents < 0 ? -cents : cents) / 100;
    const int frac = static_cast<int>((cents < 0 ? -cents : cents) % 100);
    if (grouping && whole >= 1000)
        std::snprintf(buffer, sizeof buffer, "%s%lld,%03lld.%02d", cents < 0 ? "-" : "", whole / 1000,
                      whole % 1000, frac);
    else
        std::snprintf(buffer, sizeof buffer, "%s%lld.%02d", cents < 0 ? "-" : "", whole, frac);
    out += buffer;
}

// "-1.234,56": a decimal comma, dots between thousands.
void AppendEuroAmount(QByteArray &out, long long cents)
{
    if (cents < 0)
        out += '-';
    const long long magnitude = cents < 0 ? -cents : cents;
    const QByteArray whole = QByteArray::number(magnitude / 100);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A dot goes before a digit whenever the digits still to come are a multiple of three, so
        // "1234" becomes "1.234" and -123456 cents gives "-1.234,56".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += '.';
        out += whole[i];
    }
    char frac[8];
    std::snprintf(frac, sizeof frac, ",%02d", static_cast<int>(magnitude % 100));
    out += frac;
}

} // namespace

QByteArray MakeQif(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray out;
    // About 110 bytes per transaction is reserved so that the buffer rarely grows while appending.
    out.reserve(static_cast<qsizetype>(n) * 110);
    out += "!Type:Bank\r\n";
    char buffer[160];
    for (int i = 0; i < n; ++i) {
        const Row r = MakeRow(i, rng);
        // Dates are month first, as "D05/05/2018".
        std::snprintf(buffer, sizeof buffer, "D%02d/%02d/%04d\r\nT", r.month, r.day, r.year);
        out += buffer;
        AppendAmount(out, r.cents, true);
        out += "\r\n";
        if (r.check) {
            std::snprintf(buffer, sizeof buffer, "N%d\r\n", r.check);
            out += buffer;
        }
        out += 'P' + r.payee + "\r\n";
        if (!r.memo.isEmpty())
            out += 'M' + r.memo + "\r\n";
        // Every tenth row is split in two; the first part is a third, truncated toward zero, and
        // the second takes the rest, so -1000 cents splits into -333 and -667 and the parts always
        // sum to the total.
        if (i % 10 == 9) {
            const long long first = r.cents / 3;
            std::snprintf(buffer, sizeof buffer, "S%s\r\nEPart one\r\n$", r.category);
            out += buffer;
            AppendAmount(out, first, false);
            out += "\r\nSMisc\r\n$";
            AppendAmount(out, r.cents - first, false);
            out += "\r\n";
        } else {
            std::snprintf(buffer, sizeof buffer, "L%s\r\n", r.category);
            out += buffer;
        }
        // Marks the transaction cleared and ends the record.
        out += "C*\r\n^\r\n";
    }
    return out;
}

QByteArray MakeOfx(int n, bool xml, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray out;
    out.reserve(static_cast<qsizetype>(n) * (xml ? 330 : 230) + 2000);
    if (xml)
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
               "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" "
               "NEWFILEUID=\"NONE\"?>\r\n";
    else
        out += "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
               "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n";
    // Leaf elements: "<TAG>value" in SGML, "<TAG>value</TAG>" in XML.
    auto leaf = [&out, xml](const char *tag, const QByteArray &value) {
        out += '<';
        out += tag;
        out += '>';
        out += value;
        if (xml) {
            out += "</";
            out += tag;
            out += '>';
        }
        out += "\r\n";
    };
    out += "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n";
    leaf("CODE", "0");
    leaf("SEVERITY", "INFO");
    out += "</STATUS>\r\n";
    leaf("DTSERVER", "20250101120000[-5:EST]");
    leaf("LANGUAGE", "ENG");
    out += "</SONRS>\r\n</SIGNONMSGSRSV1>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n";
    leaf("TRNUID", "1");
    out += "<STMTRS>\r\n";
    leaf("CURDEF", "USD");
    out += "<BANKACCTFROM>\r\n";
    leaf("BANKID", "021000021");
    leaf("ACCTID", "123456789");
    leaf("ACCTTYPE", "CHECKING");
    out += "</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n";
    leaf("DTSTART", "20150101");
    leaf("DTEND", "20241231");
    char buffer[80];
    QByteArray value;
    for (int i = 0; i < n; ++i) {
        const Row r = MakeRow(i, rng);
        out += "<STMTTRN>\r\n";
        // A row with a check number is always a CHECK, whatever its sign.
        leaf("TRNTYPE", r.check ? "CHECK" : (r.cents < 0 ? "DEBIT" : "CREDIT"));
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d120000.000[-5:EST]", r.year, r.month, r.day);
        leaf("DTPOSTED", buffer);
        value.clear();
        AppendAmount(value, r.cents, false);
        leaf("TRNAMT", value);
        // The date plus the zero-padded index gives each row a distinct transaction id for any n
        // below 10^8.
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%08d", r.year, r.month, r.day, i);
        leaf("FITID", buffer);
        if (r.check) {
            std::snprintf(buffer, sizeof buffer, "%d", r.check);
            leaf("CHECKNUM", buffer);
        }
        value = r.payee;
        // Payees such as "City Power & Light" hold an ampersand, which must be escaped to keep the
        // element text valid.
        value.replace("&", "&amp;");
        leaf("NAME", value);
        if (!r.memo.isEmpty())
            leaf("MEMO", r.memo);
        if (xml)
            out += "</STMTTRN>\r\n";
    }
    out += "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n";
    leaf("BALAMT", "12345.67");
    leaf("DTASOF", "20241231");
    out += "</LEDGERBAL>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
    return out;
}

QByteArray MakeCsv(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray out;
    out.reserve(static_cast<qsizetype>(n) * 110 + 100);
    out += "Buchungstag;Valuta;Auftraggeber/Empf\xC3\xA4nger;Verwendungszweck;Betrag;Saldo\r\n";
    long long balance = 250000;
    char buffer[64];
    for (int i = 0; i < n; ++i) {
        const Row r = MakeRow(i, rng);
        // The value date is the next day, except on day 28, the last day a row can have, where it
        // stays the same.
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d;%02d.%02d.%04d;\"", r.day, r.month, r.year,
                      r.day < 28 ? r.day + 1 : r.day, r.month, r.year);
        out += buffer;
        // Now and then a payee that needs its quotes: a separator or a quote inside.
        QByteArray payee = r.payee;
        // The first matching test wins: some payees get a ";" inside their quotes, others a name
        // with doubled quotes, and the rest have any quote doubled.
        if (i % 17 == 3)
            payee += "; Filiale " + QByteArray::number(i % 90);
        else if (i % 23 == 5)
            payee = "Caf\xC3\xA9 \"\"Zum Anker\"\" " + QByteArray::number(i % 40);
        else
            payee.replace('"', "\"\"");
        out += payee;
        out += "\";";
        out += r.memo;
        out += ';';
        // Larger amounts from time to time, so that thousands dots appear.
        const long long cents = i % 11 == 0 ? r.cents * 7 : r.cents;
        AppendEuroAmount(out, cents);
        out += ';';
        // The balance starts at 2500.00 and adds the amount as written, so the last column is a
        // running total that matches the amounts.
        balance += cents;
        AppendEuroAmount(out, balance);
        out += "\r\n";
    }
    return out;
}

} // namespace BenchFiles
