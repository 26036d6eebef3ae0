// Recognising a CSV file's layout from its first records.

#include "formats/csv/CSVParser.h"
#include "formats/csv/CsvDetail.h"

#include <QRegularExpression>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <map>

using namespace CsvDetail;

namespace {

// Records looked at to recognise a file.
constexpr qsizetype kSampleRecords = 400;
// Records among which the header is looked for.
constexpr int kHeaderSearch = 40;

const QChar kSeparators[] = {u',', u';', u'\t', u'|'};

// The number of roles a column can have (TCsvRole's values).
constexpr size_t kRoleCount = size_t(TCsvRole::Account) + 1;

using Record = QStringList;

// Dates repeat down a column: each distinct text is tried once per recognition.
thread_local QHash<QString, bool> tDates;

bool IsDateText(const QString &text)
{
    const auto found = tDates.constFind(text);
    if (found != tDates.constEnd())
        return *found;
    const bool date = LooksLikeDate(text);
    tDates.insert(text, date);
    return date;
}

bool IsBlank(const Record &r)
{
    for (const QString &f : r)
        if (!f.trimmed().isEmpty())
            return false;
    return true;
}

int NonEmptyCount(const Record &r)
{
    int n = 0;
    for (const QString &f : r)
        if (!f.trimmed().isEmpty())
            ++n;
    return n;
}

// The quote of a file: "'" when no double quote occurs and fields in single
// quotes do, on many lines.
QChar DetectQuote(const EncodedLines &lines)
{
    qsizetype quoted = 0;
    qsizetype nonBlank = 0;
    const qsizetype n = qMin<qsizetype>(lines.size(), 200);
    for (qsizetype i = 0; i < n; ++i) {
        const QStringView line = lines.at(i);
        if (line.contains(u'"'))
            return u'"';
        if (line.trimmed().isEmpty())
            continue;
        ++nonBlank;
        static const QRegularExpression single(QStringLiteral("(^|[,;\\t|])'[^']*'($|[,;\\t|])"));
        if (single.match(line).hasMatch())
            ++quoted;
    }
    return nonBlank > 0 && quoted * 5 >= nonBlank ? u'\'' : u'"';
}

// The separator whose field counts agree over most lines: the most common count
// (two or more fields) times how many records have it.
QChar DetectSeparator(const EncodedLines &lines, QChar quote)
{
    QChar best = u',';
    qsizetype bestScore = 0;
    for (QChar sep : kSeparators) {
        std::map<qsizetype, qsizetype> counts;
        TCsvRecordReader reader(lines, sep, quote);
        for (int r = 0; r < 100 && reader.Next(); ++r) {
            const qsizetype n = qsizetype(reader.Fields().size());
            if (n >= 2)
                ++counts[n];
        }
        qsizetype score = 0;
        for (const auto &[fields, records] : counts)
            score = qMax(score, records * qMin<qsizetype>(fields, 24) + records);
        if (score > bestScore) {
            bestScore = score;
            best = sep;
        }
    }
    return best;
}

int HeaderWordCount(const Record &r)
{
    int n = 0;
    for (const QString &f : r) {
        const THeaderMatch m = MatchHeader(NormaliseHeader(f));
        if (m.Score > 0)
            ++n;
    }
    return n;
}

// A record that looks like a transaction: a date and an amount in two fields.
bool DataLike(const Record &r, QChar mark)
{
    int date = -1;
    for (int i = 0; i < r.size(); ++i)
        if (IsDateText(r[i])) {
            date = i;
            break;
        }
    if (date < 0)
        return false;
    for (int i = 0; i < r.size(); ++i) {
        if (i == date)
            continue;
        const TAmountText a = ReadAmount(r[i], mark);
        if (a.Ok && !a.LeadingZeros && (a.Decimals > 0 || a.Digits <= 6))
            return true;
    }
    return false;
}

bool TextOnly(const Record &r, QChar mark)
{
    for (const QString &f : r) {
        if (f.trimmed().isEmpty())
            continue;
        if (IsDateText(f) || ReadAmount(f, mark).Ok)
            return false;
    }
    return true;
}

struct ColumnStats
{
    int NonEmpty = 0;
    int Dates = 0;
    int Amounts = 0;     // money-like amounts
    int Negatives = 0;
    int Positives = 0;
    int Plus = 0;
    int WithDecimals = 0;
    int Indicators = 0;  // debit/credit words
    int TypeWords = 0;   // debit/credit and transaction type words
    int CurrencyCodes = 0;
    int Masked = 0;      // «**** 1234»
    int AccountNumbers = 0; // «NL99ASNB0000000000»: an IBAN, no description
    int Numbers = 0;        // digits and nothing else
    qint64 Length = 0;
    QSet<QString> Distinct;

    bool Mostly(int n, double share = 0.8) const { return NonEmpty > 0 && n >= share * NonEmpty; }
    double AverageLength() const { return NonEmpty ? double(Length) / NonEmpty : 0; }
};

ColumnStats StatsOf(const std::vector<const Record *> &rows, int column, QChar mark)
{
    ColumnStats s;
    for (const Record *r : rows) {
        if (column >= r->size())
            continue;
        const QString v = (*r)[column].trimmed();
        if (v.isEmpty())
            continue;
        ++s.NonEmpty;
        s.Length += v.size();
        if (s.Distinct.size() < 1000)
            s.Distinct.insert(v);
        if (IsDateText(v))
            ++s.Dates;
        const TAmountText a = ReadAmount(v, mark);
        if (a.Ok && !a.LeadingZeros) {
            ++s.Amounts;
            if (a.Value < 0)
                ++s.Negatives;
            else if (a.Value > 0)
                ++s.Positives;
            if (a.Plus)
                ++s.Plus;
            if (a.Decimals > 0)
                ++s.WithDecimals;
        }
        if (std::all_of(v.begin(), v.end(), [](QChar ch) { return ch.isDigit(); }))
            ++s.Numbers;
        if (IndicatorOf(v) != 0)
            ++s.Indicators;
        if (IndicatorOf(v, true) != 0)
            ++s.TypeWords;
        if (v.size() == 3 && v[0].isUpper() && v[1].isUpper() && v[2].isUpper())
            ++s.CurrencyCodes;
        if (v.startsWith(u"**") || v.startsWith(u"XXXX"))
            ++s.Masked;
        static const QRegularExpression iban(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{10,30}$"));
        if (v.size() >= 14 && v.size() <= 34 && iban.match(v).hasMatch())
            ++s.AccountNumbers;
    }
    return s;
}

// Whether the values bear out a role a header names.
bool Fits(TCsvRole role, const ColumnStats &s, int rows, int score)
{
    switch (role) {
    case TCsvRole::Date:
    case TCsvRole::ValueDate:
        // Under a plain «Date» title, «Pending» rows may outnumber the dates.
        return s.NonEmpty == 0 || s.Mostly(s.Dates, score >= 100 ? 0.3 : 0.6);
    case TCsvRole::Amount:
        // «Amount details» left empty is no amount.
        return s.NonEmpty * 2 >= rows && s.Mostly(s.Amounts, score >= 100 ? 0.5 : 0.8);
    case TCsvRole::Debit:
    case TCsvRole::Credit:
    case TCsvRole::Balance:
        return s.NonEmpty == 0 || s.Mostly(s.Amounts, score >= 100 ? 0.5 : 0.8);
    case TCsvRole::Indicator:
        return s.Mostly(s.Indicators, 0.9);
    case TCsvRole::Currency:
        return s.NonEmpty == 0 || s.Mostly(s.CurrencyCodes, 0.9);
    case TCsvRole::Reference:
        // A reference becomes the transaction's id: it must tell rows apart.
        return s.NonEmpty > 0 && s.Distinct.size() >= qMin(s.NonEmpty, 1000) * 0.95 && s.NonEmpty >= rows * 0.5;
    default:
        return true;
    }
}

bool SingleSlot(TCsvRole role)
{
    return role != TCsvRole::Memo && role != TCsvRole::Category && role != TCsvRole::Ignore;
}

// The 1-based "#n" or a header's text: the column it names, or -1.
int ColumnOfRef(const TCsvColumnRef &ref, const QStringList &headers)
{
    if (ref.Header.isEmpty())
        return ref.Position >= 1 ? ref.Position - 1 : -1;
    const QString want = ref.Header.trimmed();
    for (int i = 0; i < headers.size(); ++i)
        if (headers[i].trimmed().compare(want, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Account number in a preamble: a cell naming an account followed by its value,
// or an Excel formula cell holding a long number («="0234500012345678"»).
QString AccountOfPreamble(const std::vector<Record> &records, int end)
{
    static const QStringList keys = {
        QStringLiteral("konto"),          QStringLiteral("kontonummer"), QStringLiteral("iban"),
        QStringLiteral("account"),        QStringLiteral("account number"), QStringLiteral("account details for"),
        QStringLiteral("rekeningnummer"), QStringLiteral("rekening"),    QStringLiteral("compte"),
        QStringLiteral("numero de compte"), QStringLiteral("cuenta"),    QStringLiteral("conto"),
        QStringLiteral("rachunek"),       QStringLiteral("numer rachunku"), QStringLiteral("conta"),
        QStringLiteral("счет"),           QStringLiteral("рахунок")};
    static const QRegularExpression digits(QStringLiteral("[0-9A-Z][0-9A-Z -]*[0-9]"));
    for (int r = 0; r < end && r < int(records.size()); ++r) {
        const Record &rec = records[size_t(r)];
        for (int i = 0; i < rec.size(); ++i) {
            const QString cell = rec[i].trimmed();
            if (cell.startsWith(u"=\"") && cell.endsWith(u'"')) {
                const QString inner = cell.sliced(2, cell.size() - 3);
                if (inner.size() >= 6 && std::all_of(inner.begin(), inner.end(), [](QChar c) { return c.isDigit(); }))
                    return inner;
            }
            if (!keys.contains(NormaliseHeader(cell)) || i + 1 >= rec.size())
                continue;
            for (int j = i + 1; j < rec.size(); ++j) {
                const QString value = rec[j].trimmed();
                if (value.isEmpty())
                    continue;
                // «FRANK Account 666-666666-666»: the part with the digits.
                QString best;
                for (const QString &token : value.split(u' ', Qt::SkipEmptyParts)) {
                    int n = 0;
                    for (QChar c : token)
                        n += c.isDigit() ? 1 : 0;
                    if (n >= 4 && token.size() > best.size())
                        best = token;
                }
                const QString compact = QString(value).remove(u' ');
                int allDigits = 0;
                for (QChar c : compact)
                    allDigits += c.isDigit() ? 1 : 0;
                // An IBAN written in groups («DE12 3456 ...») is one number.
                if (allDigits >= 8 && compact.size() <= 34 && value.count(u' ') >= 2 &&
                    std::all_of(compact.begin(), compact.end(), [](QChar c) { return c.isLetterOrNumber(); }))
                    return compact;
                if (!best.isEmpty())
                    return best;
                break;
            }
        }
    }
    return QString();
}

} // namespace

TCsvLayout TCSVParser::Recognise(const EncodedLines &lines, const TCsvOptions &options)
{
    const TCsvProfile *p = options.Profile;
    tDates.clear();
    TCsvLayout layout;
    layout.FromProfile = p != nullptr;
    layout.Quote = p && p->Quote ? *p->Quote : DetectQuote(lines);
    layout.Separator = p && p->Separator ? *p->Separator : DetectSeparator(lines, layout.Quote);

    std::vector<Record> records = Records(lines, layout.Separator, layout.Quote, kSampleRecords);

    // A first guess of the decimal mark, for telling amounts while the header is looked for.
    int votes = 0;
    for (const Record &r : records)
        for (const QString &f : r)
            if (f.size() <= 24)
                votes += DecimalMarkVote(f);
    QChar mark = p && p->DecimalMark ? *p->DecimalMark : (votes > 0 ? u',' : u'.');

    // Where the header and the rows are.
    int dataStart = 0;
    if (p && (p->SkipTop || p->HeaderRow)) {
        const int skip = p->SkipTop.value_or(0);
        const int headerRow = p->HeaderRow.value_or(0);
        if (headerRow > 0) {
            layout.HeaderRecord = skip + headerRow - 1;
            dataStart = layout.HeaderRecord + 1;
        } else {
            dataStart = skip;
        }
        layout.SkipTop = skip;
    } else {
        const int n = qMin<int>(int(records.size()), kHeaderSearch);
        auto followedByData = [&](int r) {
            for (int k = r + 1; k < qMin<int>(int(records.size()), r + 5); ++k) {
                if (IsBlank(records[size_t(k)]))
                    continue;
                if (DataLike(records[size_t(k)], mark))
                    return true;
                // Pending rows have no date yet.
                return NonEmptyCount(records[size_t(k)]) >= 2 && !TextOnly(records[size_t(k)], mark);
            }
            return false;
        };
        int header = -1;
        for (int r = 0; r < n; ++r) {
            if (records[size_t(r)].size() >= 2 && HeaderWordCount(records[size_t(r)]) >= 2 &&
                TextOnly(records[size_t(r)], mark) && followedByData(r)) {
                header = r;
                break;
            }
        }
        int firstData = -1;
        if (header < 0) {
            for (int r = 0; r < n; ++r)
                if (records[size_t(r)].size() >= 2 && DataLike(records[size_t(r)], mark)) {
                    firstData = r;
                    break;
                }
            // Titles no dictionary knows: the text-only record right above the rows.
            if (firstData > 0) {
                const Record &above = records[size_t(firstData - 1)];
                if (!IsBlank(above) && TextOnly(above, mark) &&
                    NonEmptyCount(above) * 2 >= NonEmptyCount(records[size_t(firstData)]) &&
                    above.size() + 1 >= records[size_t(firstData)].size() && NonEmptyCount(above) >= 2)
                    header = firstData - 1;
            }
        }
        if (header >= 0) {
            layout.HeaderRecord = header;
            dataStart = header + 1;
        } else {
            dataStart = qMax(firstData, 0);
        }
        // "Parse as is" reads every record but the titles as a row, those above
        // them too.
        layout.SkipTop = options.ParseAsIs ? 0 : layout.HeaderRecord >= 0 ? layout.HeaderRecord : dataStart;
    }
    if (layout.HeaderRecord >= int(records.size()))
        layout.HeaderRecord = -1;
    if (layout.HeaderRecord >= 0)
        layout.Headers = records[size_t(layout.HeaderRecord)];

    // The rows the columns are judged on.
    std::vector<const Record *> rows;
    std::map<qsizetype, int> widths;
    for (size_t r = size_t(qMax(dataStart, 0)); r < records.size(); ++r) {
        const Record &rec = records[r];
        if (IsBlank(rec) || rec.size() < 2)
            continue;
        rows.push_back(&rec);
        ++widths[rec.size()];
    }
    int columns = int(layout.Headers.size());
    for (const auto &[w, count] : widths)
        if (count * 10 >= int(rows.size()))
            columns = qMax(columns, int(w));
    // A header or rows that end in a separator make an empty last column.
    layout.Roles.assign(size_t(columns), TCsvRole::Ignore);

    // The decimal mark, over the fields that read as amounts.
    if (!(p && p->DecimalMark)) {
        int v = 0;
        for (const Record *r : rows)
            for (const QString &f : *r)
                if (f.size() <= 24 && !IsDateText(f))
                    v += DecimalMarkVote(f);
        mark = v > 0 ? u',' : u'.';
    }
    layout.DecimalMark = mark;

    std::vector<ColumnStats> stats;
    stats.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c)
        stats.push_back(StatsOf(rows, c, mark));
    int rowCount = int(rows.size());

    std::vector<int> scores(size_t(columns), 0);
    std::vector<bool> fixed(size_t(columns), false);
    if (p) {
        for (const auto &[role, ref] : p->Columns) {
            const int c = ColumnOfRef(ref, layout.Headers);
            if (c < 0)
                continue;
            if (c >= columns) {
                layout.Roles.resize(size_t(c + 1), TCsvRole::Ignore);
                stats.resize(size_t(c + 1));
                scores.resize(size_t(c + 1), 0);
                fixed.resize(size_t(c + 1), false);
                columns = c + 1;
            }
            layout.Roles[size_t(c)] = role;
            scores[size_t(c)] = 1000;
            fixed[size_t(c)] = true;
        }
        if (p->OnlyNamedColumns)
            std::fill(fixed.begin(), fixed.end(), true);
    }

    // Roles the titles name, where the values bear them out.
    std::vector<bool> named(size_t(columns), false);
    for (int c = 0; c < columns; ++c) {
        if (fixed[size_t(c)] || c >= layout.Headers.size())
            continue;
        const THeaderMatch m = MatchHeader(NormaliseHeader(layout.Headers[c]));
        if (m.Score == 0)
            continue;
        named[size_t(c)] = true;
        if (!Fits(m.Role, stats[size_t(c)], rowCount, m.Score))
            continue;
        layout.Roles[size_t(c)] = m.Role;
        scores[size_t(c)] = m.Score;
    }
    // One column per single role: the surest title, then the fuller column.
    for (TCsvRole role : CsvRoles()) {
        if (!SingleSlot(role))
            continue;
        int keep = -1;
        for (int c = 0; c < columns; ++c) {
            if (layout.Roles[size_t(c)] != role)
                continue;
            if (keep < 0 || scores[size_t(c)] > scores[size_t(keep)] ||
                (scores[size_t(c)] == scores[size_t(keep)] &&
                 stats[size_t(c)].NonEmpty > stats[size_t(keep)].NonEmpty * 2))
                keep = c;
        }
        for (int c = 0; c < columns; ++c) {
            if (layout.Roles[size_t(c)] == role && c != keep && !fixed[size_t(c)]) {
                // A second payee title («Naam uiteindelijke partij») still says something.
                layout.Roles[size_t(c)] = role == TCsvRole::Payee ? TCsvRole::Memo : TCsvRole::Ignore;
            }
        }
    }
    // Whether a role is taken is asked inside loops over the columns: each role's
    // number of columns is kept as the roles change, so that asking costs nothing.
    std::array<int, kRoleCount> roleColumns{};
    for (TCsvRole role : layout.Roles)
        ++roleColumns[size_t(role)];
    auto setRole = [&](int c, TCsvRole role) {
        --roleColumns[size_t(layout.Roles[size_t(c)])];
        ++roleColumns[size_t(role)];
        layout.Roles[size_t(c)] = role;
    };
    auto has = [&](TCsvRole role) { return roleColumns[size_t(role)] > 0; };
    auto free = [&](int c) {
        return !fixed[size_t(c)] && layout.Roles[size_t(c)] == TCsvRole::Ignore && !named[size_t(c)];
    };

    // Roles the values show, for columns no title names.
    for (int c = 0; c < columns; ++c) {
        if (!free(c))
            continue;
        const ColumnStats &s = stats[size_t(c)];
        if (s.NonEmpty * 2 >= rowCount && s.Mostly(s.Dates, 0.9)) {
            if (!has(TCsvRole::Date))
                setRole(c, TCsvRole::Date);
            else if (!has(TCsvRole::ValueDate))
                setRole(c, TCsvRole::ValueDate);
        }
    }
    // Rows without a date (a summary, more text for the row above) tell nothing
    // about the money and text columns.
    if (const int dc = layout.ColumnOf(TCsvRole::Date); dc >= 0) {
        std::vector<const Record *> dated;
        for (const Record *r : rows)
            if (dc < r->size() && !(*r)[dc].trimmed().isEmpty())
                dated.push_back(r);
        if (!dated.empty() && dated.size() < rows.size()) {
            rows = std::move(dated);
            rowCount = int(rows.size());
            for (int c = 0; c < columns; ++c)
                stats[size_t(c)] = StatsOf(rows, c, mark);
        }
    }
    if (!has(TCsvRole::Amount) && !has(TCsvRole::Debit) && !has(TCsvRole::Credit)) {
        std::vector<int> money;
        for (int c = 0; c < columns; ++c) {
            const ColumnStats &s = stats[size_t(c)];
            if (free(c) && s.NonEmpty > 0 && s.Mostly(s.Amounts, 0.9) && s.Dates == 0 &&
                (s.WithDecimals > 0 || s.Mostly(s.Amounts, 1.0)) && s.WithDecimals * 2 >= s.Amounts)
                money.push_back(c);
        }
        // Two columns never filled in the same row: money out and money in.
        int out = -1;
        int in = -1;
        for (size_t i = 0; i < money.size() && out < 0; ++i) {
            for (size_t j = i + 1; j < money.size(); ++j) {
                const int a = money[i];
                const int b = money[j];
                // Two columns with too few values between them cannot cover the rows.
                if ((stats[size_t(a)].NonEmpty + stats[size_t(b)].NonEmpty) * 10 < rowCount * 9)
                    continue;
                bool apart = true;
                int covered = 0;
                for (const Record *r : rows) {
                    const bool fa = a < r->size() && !(*r)[a].trimmed().isEmpty();
                    const bool fb = b < r->size() && !(*r)[b].trimmed().isEmpty();
                    if (fa && fb) {
                        apart = false;
                        break;
                    }
                    covered += fa || fb ? 1 : 0;
                }
                if (apart && covered * 10 >= rowCount * 9 && stats[size_t(a)].NonEmpty > 0 &&
                    stats[size_t(b)].NonEmpty > 0) {
                    // The one written with minus signs, or without plus signs, is money out.
                    const bool bOut = stats[size_t(b)].Negatives > stats[size_t(a)].Negatives ||
                                      stats[size_t(a)].Plus > stats[size_t(b)].Plus;
                    out = bOut ? b : a;
                    in = bOut ? a : b;
                    break;
                }
            }
        }
        if (out >= 0) {
            setRole(out, TCsvRole::Debit);
            setRole(in, TCsvRole::Credit);
        } else if (!money.empty()) {
            // The amount is the column with signs; a column that never goes below zero
            // beside it is a balance.
            int amount = money.front();
            for (int c : money)
                if (stats[size_t(c)].Negatives > stats[size_t(amount)].Negatives)
                    amount = c;
            setRole(amount, TCsvRole::Amount);
        }
        const int amountColumn = layout.ColumnOf(TCsvRole::Amount);
        for (int c : money)
            if (layout.Roles[size_t(c)] == TCsvRole::Ignore && !has(TCsvRole::Balance) && c > amountColumn)
                setRole(c, TCsvRole::Balance);
    }
    // An amount with a debit/credit word column beside it.
    if (has(TCsvRole::Amount) && !has(TCsvRole::Indicator)) {
        for (int c = 0; c < columns; ++c) {
            const ColumnStats &s = stats[size_t(c)];
            if (free(c) && s.NonEmpty > 0 && s.Mostly(s.Indicators, 0.95) && s.Distinct.size() <= 4) {
                setRole(c, TCsvRole::Indicator);
                break;
            }
        }
    }
    // Currency and text columns of files without titles.
    for (int c = 0; c < columns; ++c) {
        if (!free(c))
            continue;
        const ColumnStats &s = stats[size_t(c)];
        if (!has(TCsvRole::Currency) && s.NonEmpty * 2 >= rowCount && s.Mostly(s.CurrencyCodes, 1.0) &&
            s.Distinct.size() <= 3)
            setRole(c, TCsvRole::Currency);
    }
    if (layout.Headers.isEmpty() || (!has(TCsvRole::Payee) && !has(TCsvRole::Memo))) {
        for (int c = 0; c < columns; ++c) {
            if (!free(c))
                continue;
            const ColumnStats &s = stats[size_t(c)];
            // Text: not numbers (ids, sequence numbers), dates, type words, masked
            // card numbers or account numbers.
            const bool text = s.NonEmpty > 0 && s.Amounts * 2 < s.NonEmpty && s.Dates * 2 < s.NonEmpty &&
                              s.AverageLength() >= 4 && s.TypeWords * 2 < s.NonEmpty && s.Masked * 2 < s.NonEmpty &&
                              s.AccountNumbers * 2 < s.NonEmpty && s.Numbers < s.NonEmpty;
            if (text)
                setRole(c, TCsvRole::Memo);
        }
    }

    // «122» beside «Check - 0000000122»: a number column that the description
    // repeats holds check numbers.
    if (!has(TCsvRole::CheckNumber)) {
        std::vector<int> textColumns;
        for (int c = 0; c < columns; ++c)
            if (layout.Roles[size_t(c)] == TCsvRole::Memo || layout.Roles[size_t(c)] == TCsvRole::Payee)
                textColumns.push_back(c);
        for (int c = 0; c < columns && !textColumns.empty(); ++c) {
            const ColumnStats &s = stats[size_t(c)];
            if (!free(c) || s.NonEmpty == 0 || s.Numbers < s.NonEmpty)
                continue;
            int repeated = 0;
            for (const Record *r : rows) {
                if (c >= r->size())
                    continue;
                QString number = (*r)[c].trimmed();
                while (number.size() > 1 && number.startsWith(u'0'))
                    number.remove(0, 1);
                if (number.isEmpty() || number.size() > 8)
                    continue;
                for (int t : textColumns) {
                    if (t < r->size() && (*r)[t].contains(number)) {
                        ++repeated;
                        break;
                    }
                }
            }
            if (repeated * 2 > s.NonEmpty) {
                setRole(c, TCsvRole::CheckNumber);
                break;
            }
        }
    }

    // A text that is the same in every row («Compte personnel UBS») names the
    // account, not what happened.
    for (int c = 0; c < columns; ++c) {
        const ColumnStats &s = stats[size_t(c)];
        if (!fixed[size_t(c)] && layout.Roles[size_t(c)] == TCsvRole::Memo && rowCount >= 3 &&
            s.NonEmpty == rowCount && s.Distinct.size() == 1)
            setRole(c, TCsvRole::Ignore);
    }

    // Amount columns: one signed amount wins over the debit and credit columns some
    // banks add beside it; an indicator only counts beside an unsigned amount.
    if (const int a = layout.ColumnOf(TCsvRole::Amount);
        a >= 0 && !fixed[size_t(a)] && has(TCsvRole::Debit) && has(TCsvRole::Credit) &&
        stats[size_t(a)].NonEmpty * 2 < rowCount)
        setRole(a, TCsvRole::Ignore);
    const int amountColumn = layout.ColumnOf(TCsvRole::Amount);
    if (amountColumn >= 0) {
        for (int c = 0; c < columns; ++c)
            if (!fixed[size_t(c)] &&
                (layout.Roles[size_t(c)] == TCsvRole::Debit || layout.Roles[size_t(c)] == TCsvRole::Credit))
                setRole(c, TCsvRole::Ignore);
    }
    const ColumnStats *amountStats = amountColumn >= 0 ? &stats[size_t(amountColumn)] : nullptr;
    const int indicator = layout.ColumnOf(TCsvRole::Indicator);
    const bool signedAmounts = amountStats && amountStats->Negatives > 0;
    if (indicator >= 0 && signedAmounts && !fixed[size_t(indicator)])
        setRole(indicator, TCsvRole::Ignore);

    // The date order the dates prove.
    if (p && p->DateOrder) {
        layout.DateOrder = *p->DateOrder;
    } else {
        const int dateColumn = layout.ColumnOf(TCsvRole::Date);
        int y = 0, d = 0, m = 0;
        for (int c : {dateColumn, layout.ColumnOf(TCsvRole::ValueDate)}) {
            if (c < 0)
                continue;
            for (const Record *r : rows) {
                if (c >= r->size())
                    continue;
                switch (DateOrderVote((*r)[c])) {
                case 'y':
                    ++y;
                    break;
                case 'd':
                    ++d;
                    break;
                case 'm':
                    ++m;
                    break;
                default:
                    break;
                }
            }
        }
        if (y > d + m) {
            layout.DateOrder = QStringLiteral("y/m/d");
        } else if (d > m) {
            layout.DateOrder = QStringLiteral("d/m/y");
        } else if (m > d) {
            layout.DateOrder = QStringLiteral("m/d/y");
        } else if (dateColumn >= 0) {
            // No day over 12: «05.12.2025» and comma decimals are written where the
            // day comes first; a month-first date is written with slashes.
            bool dots = false;
            for (const Record *r : rows)
                if (dateColumn < r->size() && (*r)[dateColumn].count(u'.') >= 2) {
                    dots = true;
                    break;
                }
            if (dots || mark == u',')
                layout.DateOrder = QStringLiteral("d/m/y");
        }
    }

    // Signs: a card's list, or a type column that says the opposite of the signs.
    bool cardHint = false;
    for (const QString &h : std::as_const(layout.Headers))
        cardHint = cardHint || IsCardHeader(NormaliseHeader(h));
    for (int c = 0; c < columns; ++c)
        cardHint = cardHint || (stats[size_t(c)].Masked > 0 && stats[size_t(c)].Mostly(stats[size_t(c)].Masked));
    TCsvSign sign = TCsvSign::Normal;
    if (signedAmounts) {
        int agree = 0, disagree = 0;
        for (int c = 0; c < columns; ++c) {
            const ColumnStats &s = stats[size_t(c)];
            if (c == amountColumn || !s.Mostly(s.TypeWords, 0.9) || s.Distinct.size() > 6)
                continue;
            for (const Record *r : rows) {
                if (c >= r->size() || amountColumn >= r->size())
                    continue;
                const int word = IndicatorOf((*r)[c], true);
                const double v = ReadAmount((*r)[amountColumn], mark).Value;
                if (word == 0 || v == 0)
                    continue;
                ((word < 0) == (v < 0) ? agree : disagree) += 1;
            }
            break;
        }
        if (disagree > agree * 2)
            sign = TCsvSign::Inverted;
    }
    if (amountStats && indicator < 0 && cardHint && amountStats->Positives > 0 &&
        amountStats->Positives * 10 >= (amountStats->Positives + amountStats->Negatives) * 6) {
        sign = TCsvSign::Inverted;
        layout.CreditCard = true;
    }
    if (cardHint && has(TCsvRole::Debit) && has(TCsvRole::Credit))
        layout.CreditCard = true;
    layout.Sign = p && p->Sign ? *p->Sign : sign;
    if (sign == TCsvSign::Inverted && !(p && p->Sign))
        layout.CreditCard = true;

    // Account values.
    if (p && p->AccountId)
        layout.AccountId = *p->AccountId;
    else if (layout.ColumnOf(TCsvRole::Account) < 0)
        layout.AccountId = AccountOfPreamble(records, layout.HeaderRecord >= 0 ? layout.HeaderRecord : dataStart);
    if (p && p->AccountType)
        layout.AccountType = *p->AccountType;
    else if (layout.CreditCard)
        layout.AccountType = QStringLiteral("CREDITCARD");
    if (p && p->Currency)
        layout.Currency = *p->Currency;
    layout.SkipBottom = p && p->SkipBottom ? *p->SkipBottom : 0;
    return layout;
}

bool TCSVParser::LooksDelimited(QStringView head)
{
    QStringList lines;
    for (QStringView line : head.split(u'\n')) {
        if (lines.size() >= 20)
            break;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines << line.toString();
    }
    if (lines.size() < 2)
        return false;
    // The last line of a head may be cut off.
    if (lines.size() > 2)
        lines.removeLast();
    const EncodedLines encoded(lines);
    const QChar quote = DetectQuote(encoded);
    for (QChar sep : kSeparators) {
        std::map<qsizetype, int> counts;
        TCsvRecordReader reader(encoded, sep, quote);
        int records = 0;
        while (reader.Next()) {
            ++records;
            if (reader.Fields().size() >= 2)
                ++counts[qsizetype(reader.Fields().size())];
        }
        for (const auto &[fields, n] : counts)
            if (n >= 2 && n * 2 >= records)
                return true;
    }
    return false;
}
