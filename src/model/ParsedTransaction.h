#pragma once

#include "platform/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TParsedAccount;
class TParsedTransaction;
class TParsedCategory;

// Account type codes (TParsedAccount::AccountType).
enum TAccountTypeCode : std::uint8_t {
    atUndetermined = 0,
    atBank = 1,
    atCreditCard = 2,
    atCash = 3,
    atInvestment = 4,
    atOtherAsset = 5,
    atOtherLiability = 6,
    atCreditLine = 7,
    atSavings = 8,
};

// Callbacks through which readers report what they read.
using TImportItemCallback = std::function<void(TParsedTransaction *)>;
using TImportCategoryItemCallback = std::function<void(TParsedCategory *)>;
using TImportMemorizedItemCallback = std::function<void(TParsedTransaction *)>;
// loadmode 0 = start (progress 0), 1 = progress (running count; false asks the
// reader to stop), 2 = end (progress 0, result ignored).
using TLoadCallback = std::function<bool(int loadmode, int progress)>;
using TImportResetCallback = std::function<void()>;
using TAccountNotifyProc = std::function<void(TParsedAccount *sender)>;

// A property over a field F<Name>: getter <Name>(), setter Set<Name>() that marks
// the record as touched.
// Fields most files leave empty live in a block allocated on first write, which
// keeps a plain bank transaction small (files hold up to a million of them).
#define VANTOREL_COLD_PROPERTY(Type, Name)                                                                   \
public:                                                                                                      \
    const Type &Name() const { return ColdPart().F##Name; }                                                  \
    void Set##Name(const Type &value)                                                                        \
    {                                                                                                        \
        MutableCold().F##Name = value;                                                                       \
        SetTouched();                                                                                        \
    }

#define VANTOREL_PROPERTY(Type, Name)                                                                        \
public:                                                                                                      \
    const Type &Name() const { return F##Name; }                                                             \
    void Set##Name(const Type &value)                                                                        \
    {                                                                                                        \
        F##Name = value;                                                                                     \
        SetTouched();                                                                                        \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    Type F##Name{};

struct TParsedTransactionCold
{
    qint32 FId{};
    qint32 FTransactionType{};
    qint32 FCategory{};
    QString FRawClass{};
    QString FParentClass{};
    QString FIIFType{};
    QString FNameType{};
    QString FReference2{};
    qint32 FAlreadyAdded{};
    QString FAddress{};
    QString FReimbursed{};
    QString FInvestmentAction{};
    QString FSecurityName{};
    QString FSecurityID{};
    QString FTicker{};
    QString FSecurityType{};
    double FQuantity{};
    double FCommission{};
    double FAmountTransferred{};
    double FFees{};
    double FMarkup{};
    QString FOptionSellType{};
    QString FOptionBuyType{};
    bool FIsAdjustment{};
    QString FEntry{};
    bool FBillable{};
    QString FInvItem{};
    QString FRawInvestmentAction;
    double FPrice = 0;
    // The parts of a category with a "/" (or a tag set on its own); without
    // one the category is the whole of RawCategory and the tag is empty.
    QString FRawJustCategory;
    QString FRawTag;
};

// One transaction, or one part of a split transaction.
class TParsedTransaction
{
public:
    TParsedTransaction();
    explicit TParsedTransaction(TParsedAccount *anAccount);
    TParsedTransaction(const QString &anAccountLabel, const QString &aFileName);
    ~TParsedTransaction();

    TParsedTransaction(const TParsedTransaction &) = delete;
    TParsedTransaction &operator=(const TParsedTransaction &) = delete;

    // Fields in record order. Those no reader or writer assigns still exist.
    qint32 Row() const { return FRow; }
    void SetRow(qint32 value)
    {
        FRow = value;
        SetTouched();
    }
    VANTOREL_COLD_PROPERTY(qint32, Id)
    VANTOREL_PROPERTY(QString, RawDate)
public:
    TDateTime Date() const { return FDate; }
    // Also sets InitiatedDate while it is 0, and widens the account's dates.
    void SetDate(TDateTime value);

    VANTOREL_PROPERTY(TDateTime, SettleDate)
    VANTOREL_PROPERTY(TDateTime, TradeDate)
    VANTOREL_PROPERTY(TDateTime, InitiatedDate)
    VANTOREL_COLD_PROPERTY(qint32, TransactionType)
public:
    double AmountIn() const { return FAmountIn; }
    double AmountOut() const { return FAmountOut; }
    void SetAmountIn(double value);
    void SetAmountOut(double value);

    VANTOREL_COLD_PROPERTY(qint32, Category)
public:
    const QString &RawCategory() const { return FRawCategory; }
    // Also splits at the first "/" into RawJustCategory and RawTag.
    void SetRawCategory(const QString &value);

    VANTOREL_COLD_PROPERTY(QString, RawClass)
    VANTOREL_COLD_PROPERTY(QString, ParentClass)
    VANTOREL_COLD_PROPERTY(QString, IIFType)
public:
    const QString &RawJustCategory() const
    {
        return FCategoryParts ? ColdPart().FRawJustCategory : FRawCategory;
    }
    const QString &RawTag() const { return ColdPart().FRawTag; }
    void SetRawTag(const QString &value);
    const QString &Memo() const { return FMemo; }
    void SetMemo(const QString &value);
    const QString &Payee() const { return FPayee; }
    // Also resets MappedPayee to the new payee.
    void SetPayee(const QString &value);

    VANTOREL_COLD_PROPERTY(QString, NameType)
    VANTOREL_PROPERTY(QString, Reference)
    VANTOREL_COLD_PROPERTY(QString, Reference2)
    VANTOREL_PROPERTY(QString, CheckNum)
    VANTOREL_PROPERTY(QString, TransType)
    VANTOREL_COLD_PROPERTY(qint32, AlreadyAdded)
public:
    TParsedAccount *Account() const { return FAccount; }
    double Balance() const { return FBalance; }
    void SetBalance(double value)
    {
        FBalance = value;
        SetTouched();
    }

    VANTOREL_COLD_PROPERTY(QString, Address)
    VANTOREL_PROPERTY(QString, Cleared)
    VANTOREL_COLD_PROPERTY(QString, Reimbursed)
    VANTOREL_COLD_PROPERTY(QString, InvestmentAction)
public:
    const QString &RawInvestmentAction() const { return ColdPart().FRawInvestmentAction; }
    // The one setter that leaves the touched flag alone.
    void SetRawInvestmentAction(const QString &value) { MutableCold().FRawInvestmentAction = value; }

    VANTOREL_COLD_PROPERTY(QString, SecurityName)
    VANTOREL_COLD_PROPERTY(QString, SecurityID)
    VANTOREL_COLD_PROPERTY(QString, Ticker)
    VANTOREL_COLD_PROPERTY(QString, SecurityType)
public:
    // The stored price, or the price implied by amount, commission and quantity.
    double Price() const;
    double StoredPrice() const { return ColdPart().FPrice; }
    void SetPrice(double value)
    {
        MutableCold().FPrice = value;
        SetTouched();
    }

    VANTOREL_COLD_PROPERTY(double, Quantity)
    VANTOREL_COLD_PROPERTY(double, Commission)
    VANTOREL_COLD_PROPERTY(double, AmountTransferred)
public:
    // What a reader had to guess for this transaction (TGuess flags), so that
    // the user can find it before converting.
    enum TGuess : std::uint8_t
    {
        gsDate = 1,
        gsAmount = 2,
        // The date was read in the day/month order other files proved.
        gsDateOrder = 4,
    };
    std::uint8_t Guessed() const { return FGuessed; }
    void MarkGuessed(TGuess what) { FGuessed |= what; }
    void ClearGuessed(TGuess what) { FGuessed &= static_cast<std::uint8_t>(~what); }

    // Listed by the bank but not booked yet: once booked it comes again, with
    // another date and reference, so it is loaded unchecked.
    bool IsPending() const { return FIsPending; }
    void SetIsPending(bool value)
    {
        FIsPending = value;
        SetTouched();
    }

    bool isTouched() const { return FTouched; }
    void SetTouched() { FTouched = true; }
    void SetNotTouched() { FTouched = false; }

    // The parts of a split transaction in reading order; not owned.
    const QList<TParsedTransaction *> &Split() const;
    bool SplitPart() const { return FSplitPart; }
    void SetSplitPart(bool value)
    {
        FSplitPart = value;
        SetTouched();
    }
    bool SplitParent() const { return FSplitParent; }
    void SetSplitParent(bool value)
    {
        FSplitParent = value;
        SetTouched();
    }
    // 0 for a split parent, the stored part amount for a part, Amount otherwise.
    double SplitAmount() const;
    void SetSplitAmount(double value)
    {
        FSplitAmount = value;
        SetTouched();
    }

    VANTOREL_COLD_PROPERTY(double, Fees)
    VANTOREL_COLD_PROPERTY(double, Markup)
    VANTOREL_COLD_PROPERTY(QString, OptionSellType)
    VANTOREL_COLD_PROPERTY(QString, OptionBuyType)
    VANTOREL_COLD_PROPERTY(bool, IsAdjustment)
    VANTOREL_COLD_PROPERTY(QString, Entry)
    VANTOREL_COLD_PROPERTY(bool, Billable)
public:
    bool HasCategory() const { return FCategoryGiven; }
    bool HasMemo() const { return FMemoGiven; }
    bool HasAmount() const { return FAmountGiven; }
    bool HasCategoryOrMemo() const { return FCategoryGiven || FMemoGiven; }

    VANTOREL_PROPERTY(QString, MappedPayee)
    VANTOREL_COLD_PROPERTY(QString, InvItem)

public:
    // Derived values.
    double Amount() const { return FAmountIn - FAmountOut; }
    // x <= 0 goes to AmountOut as -x, otherwise to AmountIn.
    void SetAmount(double value);
    QString Description() const { return FPayee.isEmpty() ? FMemo : FPayee; }
    QString Notes() const;
    QString ClassTag() const { return RawClass().isEmpty() ? RawTag() : RawClass(); }

    QString AccountName() const;
    QString AccountID() const;
    QString BankID() const;
    QString BranchID() const;
    QString AccountRawType() const;
    QString Currency() const;
    QString IntuBID() const;
    QString FinancialOrganization() const;
    QString FinancialOrganizationID() const;
    QString FileName() const;
    std::uint8_t AccountType() const;
    double AccountBalance() const;
    QString ParentAccountName() const;
    QString ParentAccountID() const;
    QString ParentAccountType() const;

    // Moves the transaction to the first account with this label (created when
    // there is none).
    TParsedAccount *AssignAccount(const QString &anAccountLabel, const QString &aFileName);
    // Moves the transaction to A; null changes nothing.
    TParsedAccount *SwitchAccount(TParsedAccount *A);

    // Makes T a part of this transaction; -1 for null, else T's index.
    qint32 AddSplitTransaction(TParsedTransaction *T);
    double GetSplitAmounts(int part) const;
    QString GetSplitCategory(int part) const;

    // 1: the sign looks reversed, -1: it looks right, 0: cannot tell.
    qint32 NeedReverse() const;
    // Repairs a payee that is only a generic label such as "POS PURCHASE".
    void EnhanceMemo();

    void RegisterSecurityByName();
    void PopulateSecurityByName();
    void PopulateSecurityById();

private:
    friend class TParsedAccount;

    TDateTime FDate = 0;
    double FAmountIn = 0;
    double FAmountOut = 0;
    // Split parts (a tenth of the transactions of many files) need only these
    // of the rarely used fields, so they stay here rather than in the cold block.
    double FSplitAmount = 0;
    QString FRawCategory;
    QString FMemo;
    QString FPayee;
    TParsedAccount *FAccount = nullptr;
    double FBalance = 0;
    // Only split transactions have parts.
    std::unique_ptr<QList<TParsedTransaction *>> FSplit;
    std::unique_ptr<TParsedTransactionCold> FCold;

    // The small fields together, so that a transaction fits in 320 bytes.
    qint32 FRow = 0;
    // Position in the account's slot list, for removal in constant time.
    qint32 FAccountSlot = -1;
    bool FTouched = false;
    std::uint8_t FGuessed = 0;
    bool FSplitPart = false;
    bool FSplitParent = false;
    bool FCategoryGiven = false;
    bool FMemoGiven = false;
    bool FAmountGiven = false;
    // RawJustCategory lives in the cold block, apart from RawCategory. Two flags
    // share a byte, which keeps the small fields in 16 bytes.
    bool FCategoryParts : 1 = false;
    bool FIsPending : 1 = false;

    const TParsedTransactionCold &ColdPart() const;
    TParsedTransactionCold &MutableCold();
};

#undef VANTOREL_PROPERTY
#undef VANTOREL_COLD_PROPERTY

// An account with its ordered transactions and statement data. Accounts join
// the process-wide registry when created and leave it when destroyed.
class TParsedAccount
{
public:
    explicit TParsedAccount(const QString &aFileName);
    // Destroys the transactions still in the list (last first), leaves the
    // registry, then calls the notifiers.
    ~TParsedAccount();

    TParsedAccount(const TParsedAccount &) = delete;
    TParsedAccount &operator=(const TParsedAccount &) = delete;

    TDateTime MinDate() const;
    TDateTime MaxDate() const;

    QString AccountName;
    QString BankID;
    QString BranchID;
    QString AccountID;
    QString SubAccountID;
    QString AccountRawType;
    std::uint8_t AccountType = atUndetermined;
    QString Currency;
    QString RawBalance;
    double Balance = 0;
    QString FileName;
    QString IntuBID;
    QString FinancialOrganization;
    QString FinancialOrganizationID;
    QString TargetAccountName;
    QString TargetAccountID;
    QString TargetAccountRawType;

    const QString &ListID() const { return FListID; }
    TParsedAccount *ParentAccount() const { return FParentAccount; }

    // The transactions in the order they were added.
    const QList<TParsedTransaction *> &Transactions() const;
    qsizetype TransactionCount() const { return FSlots.size() - FHoles; }
    bool HasTransactions() const { return TransactionCount() > 0; }
    TParsedTransaction *FirstTransaction() const;
    TParsedTransaction *LastTransaction() const;

    // Appends T unless it is already here; T leaves its previous account.
    void AddTransaction(TParsedTransaction *T);
    void RemoveTransaction(TParsedTransaction *T);

    void UpdateMinMaxDateForTransaction(const TParsedTransaction *T);
    void RefreshMinMaxDate();

    QString AccountLabel() const;
    static QString GetAccountLabel(const QString &AName, const QString &AId, const QString &ARawType);
    QString GetAccountID() const;
    static std::uint8_t GetAccountType(const QString &s);
    QString FinalAccountType() const;

    // Running balances from one known balance (RawBalance when it reads as a number).
    void ApplyBalance(bool FromBeginning, bool Backwards);
    void PopulateSecurities();
    TParsedAccount *AssignParentAccount(const QString &anAccountLabel, const QString &aFileName);
    void AddViewNotify(const TAccountNotifyProc &NotifyProc) { FNotifiers.append(NotifyProc); }

    // Whether AccountLabel() equals label, without building the label.
    bool HasLabel(const QString &label) const;

private:
    void Compact() const;
    void ApplyDate(TDateTime d);

    QString FListID;
    TParsedAccount *FParentAccount = nullptr;
    QList<TAccountNotifyProc> FNotifiers;

    // Transactions in order, with null holes left by removals; compacted when
    // the list is read, so removing many transactions stays linear.
    mutable QList<TParsedTransaction *> FSlots;
    mutable qsizetype FHoles = 0;
    TDateTime FMinDate = 0;
    TDateTime FMaxDate = 0;
    // A removal may have narrowed the dates; they are recomputed when read.
    mutable bool FDatesStale = false;
};

// One entry of a QIF category list.
class TParsedCategory
{
public:
    QString Name;
    QString Description;
    QString CategoryType = QStringLiteral("E");
    bool Tax = false;
    double Budget = 0;
    QString TaxSchedule;
    qint32 Row = 0;
};

class TSecurity
{
public:
    QString ID;
    QString TypeID;
    QString Name;
    QString Ticker;
};

// The process-wide account registry: every account that exists, in creation order.
class TAccountRegistry
{
public:
    static const QList<TParsedAccount *> &Accounts();
    static qsizetype Count();
    // The first account whose label equals label exactly, or null.
    static TParsedAccount *FindByLabel(const QString &label);
    // Destroys every account, the last first (program end, and tests).
    static void DestroyAll();

private:
    friend class TParsedAccount;
    static void Add(TParsedAccount *account);
    static void Remove(TParsedAccount *account);
};

// The process-wide security registry: (key, security) pairs in insertion order,
// keys compared without regard to case.
class TSecurityRegistry
{
public:
    static bool Exists();
    static qsizetype Count();
    static TSecurity *Find(const QString &key);
    static TSecurity *At(qsizetype index);
    // Appends a security under key; creates the registry on first use.
    static TSecurity *Add(const QString &key);
    // Destroys the registry (program end, and tests).
    static void Clear();
};

void RegisterSecurityById(const QString &ID, const QString &TypeID, const QString &Name, const QString &Ticker);
void RegisterSecurityFromList(const QString &Name, const QString &Ticker, const QString &TypeID);
