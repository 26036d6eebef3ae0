/*
 * Builds the one conversion that every golden OFX document is written from: ApplyProfile sets the
 * writer's static options for a profile, MakeAccounts creates thirteen rows across a bank, a
 * credit-card and an investment account, and Pass walks those rows once per account type.
 * DocumentAs ties these together and is the only entry point the tests need. The clock, the
 * TOFXParser settings and TAccountRegistry are process-wide state, so DocumentAs sets the clock
 * and settings before building anything and empties the registry before it returns.
 */
#pragma once

// The accounts of the golden OFX documents and the way a conversion orders the
// writer's calls: header, the bank, credit-card and investment message sets (the
// last followed by an empty security list), footer.

#include "formats/ofx/OFXParser.h"
#include "platform/Clock.h"

#include <QString>
#include <QStringList>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace WriterGolden {

struct Profile
{
    const char *file; // golden_<file>.ofx in the test data
    // Given to TOFXParser::SetOFXVersion as the target profile.
    int profile;
    const char *encoding;
    // Given to SetDeterministicReference; only ynab and msmoney99 turn it off.
    bool deterministic;
    double balance; // 0: not set
};

// Each entry runs both parameterized tests, and its file field also becomes the test name, so file
// values must stay unique and valid as identifiers.
inline const Profile kProfiles[] = {
    {"regular", TOFXParser::ofxRegular, "Western", true, 0},
    {"ynab", TOFXParser::ofxYNAB, "Western", false, 0},
    {"msmoney99", TOFXParser::ofxMSMoney99, "Western", false, 1000},
    {"peachtree", TOFXParser::ofxPeachTree, "Western", true, 0},
    {"dominio", TOFXParser::ofxDominioContabil, "Western", true, 0},
    {"xero", TOFXParser::ofxXero, "Unicode", true, 0},
};

inline TDateTime Day(int day)
{
    // All rows share March 2021 at 13:00 and differ only by day; for example, Day(5) is 5 March
    // 2021 13:00, one hour after the fixed clock time on that day.
    return DateTimeUtil::EncodeDate(2021, 3, day) + DateTimeUtil::EncodeTime(13, 0);
}

struct Builder
{
    // Incremented before use, so the first row is 1 and the numbers run across all three accounts
    // in creation order; split parts never get one.
    int row = 0;

    TParsedTransaction *Add(TParsedAccount *a, int day, double amount, const QString &payee,
                            const QString &memo = {}, const QString &checkNum = {},
                            const QString &reference = {})
    {
        auto *t = new TParsedTransaction(a);
        t->SetRow(++row);
        t->SetDate(Day(day));
        t->SetAmount(amount);
        // An empty payee or memo leaves the field untouched, but check number and reference are
        // always set, even to empty.
        if (!payee.isEmpty())
            t->SetPayee(payee);
        if (!memo.isEmpty())
            t->SetMemo(memo);
        t->SetCheckNum(checkNum);
        t->SetReference(reference);
        return t;
    }

    // Creates a part on the parent's account and attaches it through AddSplitTransaction; callers
    // keep parts out of the row list.
    static TParsedTransaction *Part(TParsedTransaction *parent, const QString &category, double amount)
    {
        auto *p = new TParsedTransaction(parent->Account());
        p->SetRawCategory(category);
        p->SetSplitAmount(amount);
        parent->AddSplitTransaction(p);
        return p;
    }
};

// The rows of one conversion, in grid order (split parts are not rows).
inline QList<TParsedTransaction *> MakeAccounts()
{
    QList<TParsedTransaction *> rows;
    Builder b;

    auto *bank = new TParsedAccount(QStringLiteral("everyday.qif"));
    bank->AccountName = QStringLiteral("Everyday");
    bank->AccountID = QStringLiteral("12-34-56");
    bank->BankID = QStringLiteral("021000021");
    bank->AccountType = atBank;
    bank->Balance = 2500;
    rows << b.Add(bank, 1, -150, QStringLiteral("Landlord"), QStringLiteral("March rent"),
                  QStringLiteral("101"), QStringLiteral("20210301-1"));
    // A three-decimal amount and a payee holding markup characters, so the document shows how the
    // writer rounds and escapes them.
    rows << b.Add(bank, 2, -2.675, QStringLiteral("Smith & Sons<br>Hardware"));
    rows << b.Add(bank, 3, 1234.56, QStringLiteral("ACME PAYROLL"), QStringLiteral("Salary"));
    TParsedTransaction *split =
        b.Add(bank, 4, -60, QStringLiteral("SUPERMARKET"), QStringLiteral("Weekly shop"));
    Builder::Part(split, QStringLiteral("Groceries"), -45);
    Builder::Part(split, QStringLiteral("Household:Cleaning"), -15);
    rows << split;
    rows << b.Add(bank, 5, -3.5, QStringLiteral("Coffee Corner"));
    // Identical to the row above except for its row number.
    rows << b.Add(bank, 5, -3.5, QStringLiteral("Coffee Corner"));
    // No payee and no memo, only a check number.
    rows << b.Add(bank, 6, -20, QString(), QString(), QStringLiteral("102"));
    rows << b.Add(bank, 7, -45.1,
                  QString::fromUtf8("\u00c9lectricit\u00e9 de France & Co. Paris R\u00e9gion"),
                  QStringLiteral("Facture <b>mars</b>"));
    // Parts 10 short of the total: the rest is written as a third part.
    TParsedTransaction *shortSplit =
        b.Add(bank, 7, -80, QStringLiteral("HOME STORE"), QStringLiteral("Spring"));
    shortSplit->SetRawCategory(QStringLiteral("Home"));
    Builder::Part(shortSplit, QStringLiteral("Garden"), -50);
    Builder::Part(shortSplit, QStringLiteral("Tools"), -20);
    rows << shortSplit;

    auto *card = new TParsedAccount(QStringLiteral("visa.ofx"));
    card->AccountName = QStringLiteral("Visa");
    card->AccountID = QStringLiteral("4111-0000-1111");
    card->AccountType = atCreditCard;
    // Lower case, while the bank account sets no currency and ApplyProfile gives USD as the
    // default.
    card->Currency = QStringLiteral("eur");
    card->Balance = -125.5;
    rows << b.Add(card, 2, -25, QString::fromUtf8("CAF\u00c9 M\u00dcNCHEN"), QString(), QStringLiteral("77"));
    rows << b.Add(card, 8, 100, QStringLiteral("PAYMENT THANK YOU"));

    auto *broker = new TParsedAccount(QStringLiteral("broker.ofx"));
    broker->AccountName = QStringLiteral("Brokerage");
    broker->AccountID = QStringLiteral("INV-001");
    broker->AccountType = atInvestment;
    rows << b.Add(broker, 3, -1000, QStringLiteral("BUY VANGUARD TOTAL STOCK"), QStringLiteral("10 shares"));
    rows << b.Add(broker, 9, 50, QStringLiteral("DIVIDEND"), QString(), QString(),
                  QStringLiteral("DIV-2021-03"));
    return rows;
}

inline void ApplyProfile(const Profile &p)
{
    TOFXParser::ResetWriterSettings();
    QStringList list;
    TOFXParser::FillOFXVersions(list);
    TOFXParser::SetEncoding(QString::fromLatin1(p.encoding));
    // Only a nonzero balance is applied; in kProfiles, only msmoney99 has one.
    if (p.balance != 0)
        TOFXParser::SetBalance(p.balance);
    TOFXParser::SetPayeeMemoDuplicate(true);
    TOFXParser::SetDefaultCurrency(QStringLiteral("USD"));
    TOFXParser::SetDefaultBankID(QString());
    TOFXParser::SetDefaultAccountID(QStringLiteral("10000001"));
    TOFXParser::SetDefaultAccountType(QStringLiteral("CHECKING"));
    TOFXParser::SetNonNumericChecks(true);
    TOFXParser::SetOFXVersion(p.profile);
    TOFXParser::SetCloseAllTags(false);
    TOFXParser::SetBranchID(QString());
    TOFXParser::SetDeterministicReference(p.deterministic);
    TOFXParser::MakeSplitTransactionsSeparate(true);
}

// One pass over the rows: the message set opens at the first matching row and a
// statement whenever the account changes.
// Lines is a QStringList or a TOFXParser::TOFXText: the writer has both forms.
template <typename Lines> void Pass(Lines &lines, const QList<TParsedTransaction *> &rows, std::uint8_t type)
{
    // The account whose statement is open; it is null until the first row of this type.
    TParsedAccount *current = nullptr;
    for (TParsedTransaction *t : rows) {
        TParsedAccount *a = t->Account();
        if (!a || a->AccountType != type)
            continue;
        // Runs once per pass, because current is never null again after the first match.
        if (!current)
            TOFXParser::AddAccountTypeHeader(lines, a);
        // If rows of one account are not adjacent, such as A, B, A, this writes three statements.
        if (a != current) {
            if (current)
                TOFXParser::AddAccountFooter(lines, current);
            TOFXParser::AddAccountHeader(lines, a);
            current = a;
        }
        TOFXParser::AddTransaction(lines, t);
    }
    // With no matching rows, nothing is written for this type, not even an empty message set.
    if (current) {
        TOFXParser::AddAccountFooter(lines, current);
        TOFXParser::AddAccountTypeFooter(lines, current);
        if (type == atInvestment)
            TOFXParser::OFXSecurities(lines, {});
    }
}

// The whole document for a profile, with the clock at 10 March 2021 12:00:00
// and the offset at UTC-5.
template <typename Lines> Lines DocumentAs(const Profile &p)
{
    // Set before the settings and rows are built, so every clock-derived value in the output is
    // the same on each run.
    Clock::SetNow(DateTimeUtil::EncodeDate(2021, 3, 10) + DateTimeUtil::EncodeTime(12, 0));
    Clock::SetUtcOffsetMinutes(-300);
    ApplyProfile(p);
    const QList<TParsedTransaction *> rows = MakeAccounts();
    Lines lines;
    TOFXParser::AddOFXHeader(lines, QStringLiteral("3000"));
    Pass(lines, rows, atBank);
    Pass(lines, rows, atCreditCard);
    Pass(lines, rows, atInvestment);
    TOFXParser::AddOFXFooter(lines);
    // Runs after all writing is finished; TearDown empties the registry again in case an assertion
    // stopped the test first.
    TAccountRegistry::DestroyAll();
    return lines;
}

inline QStringList Document(const Profile &p)
{
    // The line-by-line form used by the golden comparison; the CRLF test asks for the TOFXText
    // form directly.
    return DocumentAs<QStringList>(p);
}

} // namespace WriterGolden
