/*
 * Implements a parsed transaction whose often-used fields sit inline, while rarely used ones
 * (security, price, tag parts) sit in a cold part created on first write. A transaction joins an
 * account through a constructor, AssignAccount or SwitchAccount, which keep it in one account's
 * slot list, and it leaves that list on destruction. Account-level values are read through the
 * account pointer, with empty defaults while detached. Setters mark the value as given and call
 * SetTouched. Security fields are registered into, or filled from, the process-wide security
 * registry by name or by type and ID.
 */
#include "model/ParsedTransaction.h"

#include "recognition/MatchHelper.h"

#include <cmath>

// ---------------------------------------------------------------------------
// TParsedTransaction

const TParsedTransactionCold &TParsedTransaction::ColdPart() const
{
    // A shared static default lets readers of a transaction without a cold part get empty values
    // without allocating; only MutableCold allocates.
    static const TParsedTransactionCold empty;
    return FCold ? *FCold : empty;
}

TParsedTransactionCold &TParsedTransaction::MutableCold()
{
    if (!FCold)
        FCold = std::make_unique<TParsedTransactionCold>();
    return *FCold;
}

TParsedTransaction::TParsedTransaction() = default;

TParsedTransaction::TParsedTransaction(TParsedAccount *anAccount)
{
    // A null account leaves the transaction detached.
    if (anAccount)
        anAccount->AddTransaction(this);
}

TParsedTransaction::TParsedTransaction(const QString &anAccountLabel, const QString &aFileName)
{
    AssignAccount(anAccountLabel, aFileName);
}

TParsedTransaction::~TParsedTransaction()
{
    // The account's destructor clears FAccount first, so this removal happens only when the
    // transaction is deleted on its own.
    if (FAccount)
        FAccount->RemoveTransaction(this);
}

void TParsedTransaction::SetDate(TDateTime value)
{
    FDate = value;
    // The initiated date takes the first nonzero date set, and later dates leave it alone. The
    // account range only widens here: moving a date from 3 to 5 keeps the account's minimum at 3.
    if (FInitiatedDate == 0)
        FInitiatedDate = value;
    SetTouched();
    if (FAccount)
        FAccount->UpdateMinMaxDateForTransaction(this);
}

void TParsedTransaction::SetAmountIn(double value)
{
    FAmountIn = value;
    FAmountGiven = true;
    SetTouched();
}

void TParsedTransaction::SetAmountOut(double value)
{
    FAmountOut = value;
    FAmountGiven = true;
    SetTouched();
}

void TParsedTransaction::SetAmount(double value)
{
    FAmountIn = 0;
    FAmountOut = 0;
    // The sign picks the side: -12.5 gives 12.5 out and 0 in, while 0 takes the out branch as
    // -0.0.
    if (value <= 0)
        FAmountOut = -value;
    else
        FAmountIn = value;
    // -0.0 would otherwise survive as AmountOut and print as "-0".
    if (FAmountOut == 0)
        FAmountOut = 0;
    FAmountGiven = true;
    SetTouched();
}

void TParsedTransaction::SetRawCategory(const QString &value)
{
    FRawCategory = value;
    // Splits at the first "/", which the tag keeps: "Food/Trip" gives the category "Food" and the
    // tag "/Trip". Without a slash, the parts are cleared only when a cold part exists.
    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        // Most categories have no tag: nothing to keep apart.
        FCategoryParts = false;
        if (FCold) {
            FCold->FRawJustCategory.clear();
            FCold->FRawTag.clear();
        }
    } else {
        TParsedTransactionCold &cold = MutableCold();
        cold.FRawJustCategory = value.left(slash);
        cold.FRawTag = value.mid(slash);
        FCategoryParts = true;
    }
    FCategoryGiven = true;
    SetTouched();
}

void TParsedTransaction::SetRawTag(const QString &value)
{
    TParsedTransactionCold &cold = MutableCold();
    // With no parts yet, the whole raw category becomes the category part; FRawCategory itself is
    // not changed. "Food" followed by tag "/Trip" gives "Food" and "/Trip".
    if (!FCategoryParts) {
        cold.FRawJustCategory = FRawCategory;
        FCategoryParts = true;
    }
    cold.FRawTag = value;
    SetTouched();
}

const QList<TParsedTransaction *> &TParsedTransaction::Split() const
{
    static const QList<TParsedTransaction *> none;
    return FSplit ? *FSplit : none;
}

void TParsedTransaction::SetMemo(const QString &value)
{
    FMemo = value;
    FMemoGiven = true;
    SetTouched();
}

void TParsedTransaction::SetPayee(const QString &value)
{
    FPayee = value;
    // Setting the payee also replaces any earlier mapped payee.
    FMappedPayee = value;
    SetTouched();
}

QString TParsedTransaction::Notes() const
{
    // Empty parts vanish in the trim: an empty memo with Reference2 "X" gives "X".
    return (FMemo + QLatin1Char(' ') + Reference2()).trimmed();
}

double TParsedTransaction::Price() const
{
    const double amount = Amount();
    const TParsedTransactionCold &c = ColdPart();
    // A stored price wins. Otherwise the price is the amount less commission, divided by quantity,
    // all as magnitudes. For example, an amount of 100, no commission and quantity 3 give 33.3333.
    if (c.FPrice != 0 || c.FQuantity == 0 || amount == 0)
        return c.FPrice;
    const double raw = (std::fabs(amount) - std::fabs(c.FCommission)) / std::fabs(c.FQuantity);
    // Four decimals, ties to the even digit.
    return std::nearbyint(raw * 10000.0) / 10000.0;
}

double TParsedTransaction::SplitAmount() const
{
    // The parent of a split reports 0, a part reports its own split amount, and a plain
    // transaction reports its Amount.
    if (FSplitParent)
        return 0;
    if (FSplitPart)
        return FSplitAmount;
    return Amount();
}

QString TParsedTransaction::AccountName() const { return FAccount ? FAccount->AccountName : QString(); }
QString TParsedTransaction::AccountID() const { return FAccount ? FAccount->GetAccountID() : QString(); }
QString TParsedTransaction::BankID() const { return FAccount ? FAccount->BankID : QString(); }
QString TParsedTransaction::BranchID() const { return FAccount ? FAccount->BranchID : QString(); }
QString TParsedTransaction::AccountRawType() const { return FAccount ? FAccount->AccountRawType : QString(); }
QString TParsedTransaction::Currency() const { return FAccount ? FAccount->Currency : QString(); }
QString TParsedTransaction::IntuBID() const { return FAccount ? FAccount->IntuBID : QString(); }
QString TParsedTransaction::FinancialOrganization() const
{
    return FAccount ? FAccount->FinancialOrganization : QString();
}
QString TParsedTransaction::FinancialOrganizationID() const
{
    return FAccount ? FAccount->FinancialOrganizationID : QString();
}
QString TParsedTransaction::FileName() const { return FAccount ? FAccount->FileName : QString(); }
std::uint8_t TParsedTransaction::AccountType() const { return FAccount ? FAccount->AccountType : std::uint8_t{atUndetermined}; }
double TParsedTransaction::AccountBalance() const { return FAccount ? FAccount->Balance : 0.0; }

QString TParsedTransaction::ParentAccountName() const
{
    return FAccount && FAccount->ParentAccount() ? FAccount->ParentAccount()->AccountName : QString();
}

QString TParsedTransaction::ParentAccountID() const
{
    return FAccount && FAccount->ParentAccount() ? FAccount->ParentAccount()->GetAccountID() : QString();
}

QString TParsedTransaction::ParentAccountType() const
{
    return FAccount && FAccount->ParentAccount() ? FAccount->ParentAccount()->AccountRawType : QString();
}

TParsedAccount *TParsedTransaction::AssignAccount(const QString &anAccountLabel, const QString &aFileName)
{
    TParsedAccount *account = TAccountRegistry::FindByLabel(anAccountLabel);
    if (!account)
        account = new TParsedAccount(aFileName);
    return SwitchAccount(account);
}

TParsedAccount *TParsedTransaction::SwitchAccount(TParsedAccount *A)
{
    if (!A)
        return nullptr;
    // For the same account only SetTouched runs. Otherwise the transaction leaves its old list
    // before joining the new one.
    if (FAccount != A) {
        if (FAccount)
            FAccount->RemoveTransaction(this);
        A->AddTransaction(this);
    }
    SetTouched();
    return A;
}

qint32 TParsedTransaction::AddSplitTransaction(TParsedTransaction *T)
{
    if (!T)
        return -1;
    // Marks both sides and returns the new part's index. The same T added twice is appended twice.
    FSplitParent = true;
    T->FSplitPart = true;
    if (!FSplit)
        FSplit = std::make_unique<QList<TParsedTransaction *>>();
    FSplit->append(T);
    return static_cast<qint32>(FSplit->size() - 1);
}

double TParsedTransaction::GetSplitAmounts(int part) const
{
    const auto &split = Split();
    // An index out of range gives 0 here and an empty category in GetSplitCategory.
    return part >= 0 && part < split.size() ? split[part]->SplitAmount() : 0.0;
}

QString TParsedTransaction::GetSplitCategory(int part) const
{
    const auto &split = Split();
    return part >= 0 && part < split.size() ? split[part]->RawCategory() : QString();
}

// Returns 1, -1 or 0. A small purchase (a nonzero amount under 200 in magnitude) whose memo and
// payee match a listed name takes the sign of its amount; a payment match then overrides it with
// the opposite sign. For example, "SHELL" with 45 gives 1.
qint32 TParsedTransaction::NeedReverse() const
{
    const QString s = (FMemo + FPayee).toUpper();
    const double amount = Amount();
    qint32 result = 0;
    if (amount != 0 && std::fabs(amount) < 200 &&
        TMatchHelper::Match(s, QStringLiteral("\"STARBUCKS\",\"DONALDS\",\"SHELL\",\"EXXO\""), false, false))
        result = amount > 0 ? 1 : -1;
    if (TMatchHelper::Match(s, QStringLiteral("\"PAYMENTTHANK\""), false, false)) {
        if (amount < 0)
            result = 1;
        else if (amount > 0)
            result = -1;
    }
    return result;
}

namespace {

const QString &GenericPayeeLabels()
{
    // Quoted and comma-separated, the form TMatchHelper::Match takes.
    static const QString labels = QStringLiteral(
        "\"DEBIT PURCHASE\",\"DEBIT CARD PURCHASE\",\"Mobile Purchase Sign Based\",\"DEBIT PIN PURCHASE\","
        "\"POS PURCHASE\",\"BILL PAYMENT\",\"ACH ELECTRONIC CREDIT\",\"OTHER DECREASE\","
        "\"INCOMING WIRE TRANSFER\"");
    return labels;
}

void CollapseDoubleBlanks(QString &s)
{
    // Most texts have no two blanks in a row: one look at each character.
    const QChar *p = s.constData();
    const qsizetype n = s.size();
    qsizetype k = 1;
    while (k < n && !(p[k] == QLatin1Char(' ') && p[k - 1] == QLatin1Char(' ')))
        ++k;
    // No pair was found, so the string is kept. Otherwise every blank that follows a blank is
    // dropped: "a   b" becomes "a b".
    if (k >= n)
        return;
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == QLatin1Char(' ') && !out.isEmpty() && out.back() == QLatin1Char(' '))
            continue;
        out.append(c);
    }
    s = out;
}

}  // namespace

void TParsedTransaction::EnhanceMemo()
{
    const QString &labels = GenericPayeeLabels();
    // A payee that is a label also starts with it (no label is empty): most
    // payees start with none, and are looked at once.
    const bool startsWithLabel = TMatchHelper::Match(FPayee, labels, false, true);
    // Three cases. A payee that is a label is replaced by the memo. A payee that starts with a
    // label swaps with a differing, nonempty memo: payee "POS PURCHASE 0412" with memo "CAFE"
    // gives payee "CAFE" and memo "CAFE POS PURCHASE 0412". A memo that starts with a label gets
    // the payee in front.
    if (startsWithLabel && TMatchHelper::Match(FPayee, labels, true, true)) {
        FPayee = FMemo;
    } else if (startsWithLabel && !FMemo.isEmpty() && FPayee != FMemo) {
        const QString old = FPayee;
        FPayee = FMemo;
        FMemo = FMemo + QLatin1Char(' ') + old;
    } else if (FPayee != FMemo && TMatchHelper::Match(FMemo, labels, false, true)) {
        FMemo = FPayee + QLatin1Char(' ') + FMemo;
    }
    CollapseDoubleBlanks(FPayee);
    CollapseDoubleBlanks(FMemo);
}

void TParsedTransaction::RegisterSecurityByName()
{
    const QString key = SecurityName().toUpper().trimmed();
    // A blank name registers nothing.
    if (key.isEmpty())
        return;
    TParsedTransactionCold &c = MutableCold();
    TSecurity *security = TSecurityRegistry::Find(key);
    // A new security's ID is the count after the add, starting at "1". For an existing one, this
    // transaction's ticker overwrites the registry's, or else the registry's ticker is taken. ID
    // and type are copied back either way.
    if (!security) {
        security = TSecurityRegistry::Add(key);
        security->ID = QString::number(TSecurityRegistry::Count());
        security->TypeID = QStringLiteral("INTERNAL");
        security->Name = c.FSecurityName;
        if (!c.FTicker.isEmpty())
            security->Ticker = c.FTicker;
    } else if (!c.FTicker.isEmpty()) {
        security->Ticker = c.FTicker;
    } else {
        c.FTicker = security->Ticker;
    }
    c.FSecurityID = security->ID;
    c.FSecurityType = security->TypeID;
}

void TParsedTransaction::PopulateSecurityByName()
{
    if (!TSecurityRegistry::Exists())
        return;
    // An empty name clears the ID and type. An unknown name leaves the fields as they were.
    if (SecurityName().isEmpty()) {
        if (FCold) {
            FCold->FSecurityID.clear();
            FCold->FSecurityType.clear();
        }
        return;
    }
    if (const TSecurity *security = TSecurityRegistry::Find(SecurityName().toUpper().trimmed())) {
        TParsedTransactionCold &c = MutableCold();
        c.FSecurityID = security->ID;
        c.FSecurityType = security->TypeID;
        c.FTicker = security->Ticker;
    }
}

void TParsedTransaction::PopulateSecurityById()
{
    if (!TSecurityRegistry::Exists() || SecurityID().isEmpty())
        return;
    // Looked up as type, ":" and ID, and Find upper-cases the whole key; the lookup fills in name
    // and ticker.
    if (const TSecurity *security = TSecurityRegistry::Find(SecurityType() + QLatin1Char(':') + SecurityID())) {
        TParsedTransactionCold &c = MutableCold();
        c.FSecurityName = security->Name;
        c.FTicker = security->Ticker;
    }
}
