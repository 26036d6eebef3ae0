/*
 * Keeps two process-wide registries, one of every live account in creation order and one of
 * securities by upper-cased key, and implements the account that owns its transactions. An account
 * enters the registry when it is constructed and leaves it in its destructor, which also deletes
 * the transactions it still holds and then calls its notifiers. Transactions sit in a slot list
 * where a removal in the middle leaves a null hole, and Compact squeezes the holes out before the
 * list is handed out or balances are run. The date range grows as dates arrive; a removal at its
 * edge marks it stale, and the next read recomputes it.
 */
#include "model/ParsedTransaction.h"

#include "platform/Clock.h"
#include "platform/Locale.h"

#include <QHash>

#include <cmath>

#include <memory>
#include <utility>

// ---------------------------------------------------------------------------
// Registries

namespace {

// The list does not own the accounts: each account appends itself when constructed and removes
// itself when destroyed.
QList<TParsedAccount *> &AccountList()
{
    static QList<TParsedAccount *> accounts;
    return accounts;
}

// Owns its securities and deletes each one when destroyed; copying is deleted so that two stores
// can never delete the same securities. The entries keep insertion order for At and Count, and the
// index answers Find.
struct SecurityStore
{
    QList<std::pair<QString, TSecurity *>> entries;
    QHash<QString, qsizetype> index;  // upper-cased key -> position in entries
    SecurityStore() = default;
    SecurityStore(const SecurityStore &) = delete;
    SecurityStore &operator=(const SecurityStore &) = delete;
    ~SecurityStore()
    {
        for (auto &entry : entries)
            delete entry.second;
    }
};

// Null until the first Add; Clear resets it, which deletes every security, and Exists reports
// whether a store is present.
std::unique_ptr<SecurityStore> &Securities()
{
    static std::unique_ptr<SecurityStore> store;
    return store;
}

}  // namespace

const QList<TParsedAccount *> &TAccountRegistry::Accounts() { return AccountList(); }
qsizetype TAccountRegistry::Count() { return AccountList().size(); }

// Linear search in creation order, so the oldest account with a matching label wins.
TParsedAccount *TAccountRegistry::FindByLabel(const QString &label)
{
    for (TParsedAccount *account : AccountList()) {
        if (account->HasLabel(label))
            return account;
    }
    return nullptr;
}

// Each delete shrinks the list through the destructor's Remove, so the loop ends. Deleting from
// the back lets Remove find the account at its first step.
void TAccountRegistry::DestroyAll()
{
    auto &accounts = AccountList();
    while (!accounts.isEmpty())
        delete accounts.back();  // the destructor removes it from the list
}

void TAccountRegistry::Add(TParsedAccount *account) { AccountList().append(account); }

void TAccountRegistry::Remove(TParsedAccount *account)
{
    auto &accounts = AccountList();
    // Accounts are destroyed newest first at program end: look from the back.
    for (qsizetype i = accounts.size() - 1; i >= 0; --i) {
        if (accounts[i] == account) {
            accounts.remove(i);
            return;
        }
    }
}

bool TSecurityRegistry::Exists() { return Securities() != nullptr; }
qsizetype TSecurityRegistry::Count() { return Securities() ? Securities()->entries.size() : 0; }

// The key is upper-cased because the index holds upper-cased keys, so "cusip:1" finds "CUSIP:1".
TSecurity *TSecurityRegistry::Find(const QString &key)
{
    if (!Securities())
        return nullptr;
    auto it = Securities()->index.constFind(key.toUpper());
    return it == Securities()->index.cend() ? nullptr : Securities()->entries[*it].second;
}

TSecurity *TSecurityRegistry::At(qsizetype index)
{
    if (!Securities() || index < 0 || index >= Securities()->entries.size())
        return nullptr;
    return Securities()->entries[index].second;
}

// Every call appends a new entry, even for a key that is already present, so callers check Find
// first. For example, Add("abc") and then Add("ABC") give a Count of 2, and Find("Abc") returns
// the first entry.
TSecurity *TSecurityRegistry::Add(const QString &key)
{
    auto &store = Securities();
    if (!store)
        store = std::make_unique<SecurityStore>();
    auto *security = new TSecurity;
    store->entries.append({key, security});
    // The first of two equal keys keeps answering lookups.
    const QString upper = key.toUpper();
    if (!store->index.contains(upper))
        store->index.insert(upper, store->entries.size() - 1);
    return security;
}

void TSecurityRegistry::Clear()
{
    Securities().reset();
}

// The key is the upper-cased type (INTERNAL when none is given), then ":", then the ID as given;
// TypeID "cusip" with ID "123" gives "CUSIP:123". Name and Ticker are overwritten even for an
// existing security, with empty values too.
void RegisterSecurityById(const QString &ID, const QString &TypeID, const QString &Name, const QString &Ticker)
{
    const QString type = TypeID.isEmpty() ? QStringLiteral("INTERNAL") : TypeID;
    const QString key = type.toUpper() + QLatin1Char(':') + ID;
    TSecurity *security = TSecurityRegistry::Find(key);
    if (!security) {
        // Counted before the Add, so IDs start at "0".
        const qsizetype position = TSecurityRegistry::Count();
        security = TSecurityRegistry::Add(key);
        security->ID = QString::number(position);
        security->TypeID = type;
    }
    security->Name = Name;
    security->Ticker = Ticker;
}

// The key is the name upper-cased and trimmed. A new security's ID is the count taken after the
// add, so the first one gets "1". An empty Ticker keeps the old one, and TypeID is always
// replaced, which overrides the INTERNAL set below.
void RegisterSecurityFromList(const QString &Name, const QString &Ticker, const QString &TypeID)
{
    const QString key = Name.toUpper().trimmed();
    TSecurity *security = TSecurityRegistry::Find(key);
    if (!security) {
        security = TSecurityRegistry::Add(key);
        security->ID = QString::number(TSecurityRegistry::Count());
        security->TypeID = QStringLiteral("INTERNAL");
    }
    security->Name = Name;
    if (!Ticker.isEmpty())
        security->Ticker = Ticker;
    security->TypeID = TypeID;
}

// ---------------------------------------------------------------------------
// TParsedAccount

namespace {

// A plain number as the current number format writes it: sign, digits, the
// locale's decimal separator, an exponent; no thousands separators.
double ReadPlainNumber(const QString &raw, bool *ok)
{
    QString text = raw.trimmed();
    const QString sep = LocaleInfo::DecimalSeparator();
    *ok = false;
    if (text.isEmpty())
        return 0;
    // With a separator other than ".", a dot makes the text fail instead of being read as a
    // decimal point: with ",", "1,5" becomes "1.5", but "1.234,5" fails.
    if (sep != QLatin1String(".")) {
        if (text.contains(QLatin1Char('.')))
            return 0;
        text.replace(sep, QLatin1String("."));
    }
    for (QChar c : text) {
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+') ||
              c == QLatin1Char('e') || c == QLatin1Char('E')))
            return 0;
    }
    const double v = text.toDouble(ok);
    // An overflow such as "1e999" is not finite and counts as a failure. Every failure leaves *ok
    // false and returns 0.
    if (!*ok || !std::isfinite(v)) {
        *ok = false;
        return 0;
    }
    return v;
}

}  // namespace

TParsedAccount::TParsedAccount(const QString &aFileName) : FileName(aFileName)
{
    // The account registers before its ID is built, so Count includes it: the third live account
    // gets "A3-" plus the tick count. Count falls when accounts are destroyed, so the number alone
    // can repeat.
    TAccountRegistry::Add(this);
    FListID = QStringLiteral("A") + QString::number(TAccountRegistry::Count()) + QLatin1Char('-') +
              QString::number(Clock::TickCount());
}

TParsedAccount::~TParsedAccount()
{
    // The last first; a failure destroying one must not keep the others alive.
    for (qsizetype i = FSlots.size() - 1; i >= 0; --i) {
        TParsedTransaction *T = FSlots[i];
        if (!T)
            continue;
        FSlots[i] = nullptr;
        T->FAccount = nullptr;
        T->FAccountSlot = -1;
        try {
            delete T;
        } catch (...) {
        }
    }
    FSlots.clear();
    FHoles = 0;
    TAccountRegistry::Remove(this);
    // The notifiers run after the account has left the registry. They run over a copy, so a
    // notifier that changes FNotifiers does not disturb the loop.
    const auto notifiers = FNotifiers;
    for (const auto &notify : notifiers) {
        if (notify)
            notify(this);
    }
}

// Moves each live transaction down to the next free position, keeping their order, and rewrites
// its slot. For example, [A, null, B] becomes [A, B], and B's slot goes from 2 to 1. It is const
// because only the layout changes.
void TParsedAccount::Compact() const
{
    if (FHoles == 0)
        return;
    qsizetype out = 0;
    for (qsizetype i = 0; i < FSlots.size(); ++i) {
        TParsedTransaction *T = FSlots[i];
        if (!T)
            continue;
        T->FAccountSlot = static_cast<qint32>(out);
        FSlots[out++] = T;
    }
    FSlots.resize(out);
    FHoles = 0;
}

const QList<TParsedTransaction *> &TParsedAccount::Transactions() const
{
    Compact();
    return FSlots;
}

// Skips holes without compacting, so it stays const and cheap; LastTransaction does the same from
// the back.
TParsedTransaction *TParsedAccount::FirstTransaction() const
{
    for (TParsedTransaction *T : FSlots) {
        if (T)
            return T;
    }
    return nullptr;
}

TParsedTransaction *TParsedAccount::LastTransaction() const
{
    for (qsizetype i = FSlots.size() - 1; i >= 0; --i) {
        if (FSlots[i])
            return FSlots[i];
    }
    return nullptr;
}

// Adding a transaction to its own account does nothing. The new slot is the append position, so
// FAccountSlot matches the index.
void TParsedAccount::AddTransaction(TParsedTransaction *T)
{
    if (!T || T->FAccount == this)
        return;
    // A transaction lives in one list only: two lists would both destroy it.
    if (T->FAccount)
        T->FAccount->RemoveTransaction(T);
    T->FAccount = this;
    T->FAccountSlot = static_cast<qint32>(FSlots.size());
    FSlots.append(T);
    UpdateMinMaxDateForTransaction(T);
}

void TParsedAccount::RemoveTransaction(TParsedTransaction *T)
{
    if (!T || T->FAccount != this)
        return;
    const qsizetype slot = T->FAccountSlot;
    // The slot check confirms that T really sits at its recorded position. Removing [A, null, B]'s
    // B leaves [A] with FHoles back at 0; a removal in the middle leaves a counted hole.
    if (slot >= 0 && slot < FSlots.size() && FSlots[slot] == T) {
        if (slot == FSlots.size() - 1) {
            FSlots.removeLast();
            // Drop holes left at the tail too, so that removing from the back stays cheap.
            while (!FSlots.isEmpty() && !FSlots.back()) {
                FSlots.removeLast();
                --FHoles;
            }
        } else {
            FSlots[slot] = nullptr;
            ++FHoles;
        }
    }
    T->FAccount = nullptr;
    T->FAccountSlot = -1;
    // Only a removal at the edge of the date range can narrow it; the range is
    // recomputed lazily so that removing many transactions stays linear.
    const TDateTime d = T->Date();
    // When the list is left empty, the holes and slots are cleared. The range is kept as it was:
    // an empty account still reports its last dates.
    if (!HasTransactions()) {
        if (FDatesStale) {
            // The range of the list that held only T.
            FMinDate = FMaxDate = d;
            FDatesStale = false;
        }
        FHoles = 0;
        FSlots.clear();
    } else if (d != 0 && (d <= FMinDate || d >= FMaxDate)) {
        FDatesStale = true;
    }
}

// A date of 0 means no date and is ignored, and an FMinDate of 0 means unset. Dates 5 and then 3
// give a minimum of 3 and a maximum of 5.
void TParsedAccount::ApplyDate(TDateTime d)
{
    if (d == 0)
        return;
    if (FMinDate == 0 || FMinDate > d)
        FMinDate = d;
    if (d > FMaxDate)
        FMaxDate = d;
}

void TParsedAccount::UpdateMinMaxDateForTransaction(const TParsedTransaction *T)
{
    // While stale, the next read recomputes from every transaction anyway.
    if (T && !FDatesStale)
        ApplyDate(T->Date());
}

// Rebuilds the range from scratch, skipping holes.
void TParsedAccount::RefreshMinMaxDate()
{
    FMinDate = 0;
    FMaxDate = 0;
    for (const TParsedTransaction *T : FSlots) {
        if (T)
            ApplyDate(T->Date());
    }
    FDatesStale = false;
}

// Const to callers, but the refresh is cached through const_cast, so a run of reads recomputes at
// most once.
TDateTime TParsedAccount::MinDate() const
{
    if (FDatesStale)
        const_cast<TParsedAccount *>(this)->RefreshMinMaxDate();
    return FMinDate;
}

TDateTime TParsedAccount::MaxDate() const
{
    if (FDatesStale)
        const_cast<TParsedAccount *>(this)->RefreshMinMaxDate();
    return FMaxDate;
}

// Order of preference: name and ID as "name:id", then ID, name, raw type, and finally "Default".
// For example, "Checking" with ID "123" gives "Checking:123".
QString TParsedAccount::GetAccountLabel(const QString &AName, const QString &AId, const QString &ARawType)
{
    if (!AName.isEmpty() && !AId.isEmpty())
        return AName + QLatin1Char(':') + AId;
    if (!AId.isEmpty())
        return AId;
    if (!AName.isEmpty())
        return AName;
    if (!ARawType.isEmpty())
        return ARawType;
    return QStringLiteral("Default");
}

QString TParsedAccount::AccountLabel() const { return GetAccountLabel(AccountName, AccountID, AccountRawType); }

// Uses the same rules as GetAccountLabel without building the string: it checks length, prefix,
// colon and suffix, so FindByLabel allocates nothing per account.
bool TParsedAccount::HasLabel(const QString &label) const
{
    if (!AccountName.isEmpty() && !AccountID.isEmpty()) {
        return label.size() == AccountName.size() + 1 + AccountID.size() && label.startsWith(AccountName) &&
               label.at(AccountName.size()) == QLatin1Char(':') && label.endsWith(AccountID);
    }
    if (!AccountID.isEmpty())
        return label == AccountID;
    if (!AccountName.isEmpty())
        return label == AccountName;
    if (!AccountRawType.isEmpty())
        return label == AccountRawType;
    return label == QLatin1String("Default");
}

// AccountID "100" with SubAccountID "7" gives "100-7". When the two are equal the result is "100",
// and with no AccountID the result is SubAccountID.
QString TParsedAccount::GetAccountID() const
{
    if (AccountID.isEmpty())
        return SubAccountID;
    if (!SubAccountID.isEmpty() && AccountID != SubAccountID)
        return AccountID + QLatin1Char('-') + SubAccountID;
    return AccountID;
}

// Substring tests on the upper-cased text, where the first matching group wins: "BANK CREDITCARD"
// gives atBank, and "SAVINGS" matches "SAVING".
std::uint8_t TParsedAccount::GetAccountType(const QString &s)
{
    const QString u = s.toUpper();
    auto any = [&u](std::initializer_list<const char *> words) {
        for (const char *w : words) {
            if (u.contains(QLatin1String(w)))
                return true;
        }
        return false;
    };
    if (any({"DEBIT", "BANK", "CREDITUNION"}) || any({"CHECKING", "CHEQUING"}))
        return atBank;
    if (any({"CASH"}))
        return atCash;
    if (any({"CREDITLINE"}))
        return atCreditLine;
    if (any({"SAVING"}))
        return atSavings;
    if (any({"INVESTMENT", "INVST"}))
        return atInvestment;
    if (any({"VISA", "MASTER", "AMERICAN EXPRESS", "CREDITCARD", "CREDIT CARD", "CCARD"}))
        return atCreditCard;
    return atUndetermined;
}

QString TParsedAccount::FinalAccountType() const
{
    return TargetAccountRawType.isEmpty() ? AccountRawType : TargetAccountRawType;
}

// Starts from RawBalance when it reads as a plain number, storing it to Balance, or else from the
// existing Balance. Each transaction gets the running value before its own amount is applied.
// Going forward from 100 with +20 in and then 5 out gives 100 and 120. Compact runs first, so the
// loops never meet a null.
void TParsedAccount::ApplyBalance(bool FromBeginning, bool Backwards)
{
    bool ok = false;
    double v = ReadPlainNumber(RawBalance, &ok);
    if (ok)
        Balance = v;
    else
        v = Balance;

    Compact();
    if (FromBeginning) {
        for (TParsedTransaction *T : FSlots) {
            T->FBalance = v;
            T->SetTouched();
            v = Backwards ? v - T->AmountIn() + T->AmountOut() : v + T->AmountIn() - T->AmountOut();
        }
    } else {
        for (qsizetype i = FSlots.size() - 1; i >= 0; --i) {
            TParsedTransaction *T = FSlots[i];
            T->FBalance = v;
            T->SetTouched();
            v = Backwards ? v + T->AmountIn() - T->AmountOut() : v - T->AmountIn() + T->AmountOut();
        }
    }
}

void TParsedAccount::PopulateSecurities()
{
    // With no registry there is nothing to look up; Transactions() compacts the list before the
    // walk.
    if (!TSecurityRegistry::Exists())
        return;
    for (TParsedTransaction *T : Transactions())
        T->PopulateSecurityById();
}

// Reuses the first account with this label. Otherwise it creates one under aFileName, and nothing
// here gives that new account the label.
TParsedAccount *TParsedAccount::AssignParentAccount(const QString &anAccountLabel, const QString &aFileName)
{
    TParsedAccount *account = TAccountRegistry::FindByLabel(anAccountLabel);
    if (!account)
        account = new TParsedAccount(aFileName);
    FParentAccount = account;
    return account;
}
