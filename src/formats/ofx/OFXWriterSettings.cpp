// The process-wide settings of the OFX writer: the target profiles, QFX targets
// and encodings it offers, and the Set and Get operations.

#include "formats/ofx/OFXWriterDetail.h"

using namespace OFXWriterDetail;

namespace {

// Entries are in profile-index order: FillOFXVersions gives the name at position p to profile p,
// and CurrentProfile's result is that same p. The accented name is why these are read with
// fromUtf8.
const char *const kProfileNames[TOFXParser::ofxProfileCount] = {
    "Regular OFX",
    "QB Online",
    "YNAB",
    "iBank",
    "Ariett",
    "MS Money 99",
    "GoDaddy Outright",
    "PeachTree",
    "Dom\u00ednio Cont\u00e1bil",
    "Xero",
    "Simply Accounting",
};

const char *const kQFXNames[qfxTargetCount] = {
    "Quicken 2018", "Quicken 2017", "Quicken 2016", "Quicken 2015", "YNAB", "As regular QFX",
};

// "Western" here is the exact text SetEncoding compares against to turn on the ASCII reduction
// done by NormalizeASCII.
const char *const kEncodingNames[] = {"Western", "UTF8", "Polish", "Hebrew", "Japanese"};

} // namespace

// The list is cleared and refilled in array order, so profileIndex[p] ends up equal to p.
// CurrentProfile can only find a profile through these recorded positions.
void TOFXParser::FillOFXVersions(QStringList &list)
{
    list.clear();
    auto &st = State();
    for (int p = 0; p < ofxProfileCount; ++p) {
        list << QString::fromUtf8(kProfileNames[p]);
        st.profileIndex[p] = static_cast<int>(list.size() - 1);
    }
}

void TOFXParser::FillQFXVersions(QStringList &list)
{
    list.clear();
    auto &st = State();
    for (int q = 0; q < qfxTargetCount; ++q) {
        list << QString::fromLatin1(kQFXNames[q]);
        st.qfxIndex[q] = static_cast<int>(list.size() - 1);
    }
}

void TOFXParser::FillOFXEncoding(QStringList &list)
{
    list.clear();
    for (const char *name : kEncodingNames)
        list << QString::fromLatin1(name);
}

// Maps the stored list position back to a profile. For example, after FillOFXVersions,
// SetOFXVersion(7) finds profileIndex[7] == 7 and returns 7. A version that matches no recorded
// position gives -1, and OFXDateToStr then falls back to the caller's or the default date pattern
// with a time-zone suffix.
int TOFXParser::CurrentProfile()
{
    const auto &st = State();
    for (int p = 0; p < ofxProfileCount; ++p) {
        if (st.profileIndex[p] >= 0 && st.profileIndex[p] == st.ofxVersion)
            return p;
    }
    return -1;
}

void TOFXParser::SetEncoding(const QString &encoding)
{
    // The flag is worked out once here, by a case-sensitive comparison, so NormalizeASCII tests a
    // bool instead of comparing strings for every text.
    State().encoding = encoding;
    State().western = encoding == QLatin1String("Western");
}

QString TOFXParser::GetEncoding()
{
    return State().encoding;
}

void TOFXParser::SetOFXVersion(int OFXVersion)
{
    State().ofxVersion = OFXVersion;
}

int TOFXParser::GetOFXVersion()
{
    return State().ofxVersion;
}

void TOFXParser::SetQFXVersion(int QFXVersion)
{
    State().qfxVersion = QFXVersion;
}

int TOFXParser::GetQFXVersion()
{
    return State().qfxVersion;
}

void TOFXParser::SetDefaultCurrency(const QString &s)
{
    State().defaultCurrency = s;
}

QString TOFXParser::GetDefaultCurrency()
{
    return State().defaultCurrency;
}

void TOFXParser::SetForceCurrency(bool Force, const QString &Currency)
{
    State().forceCurrency = Force;
    // The currency is stored as the default even when Force is false, so this call always replaces
    // the value set by SetDefaultCurrency.
    State().defaultCurrency = Currency;
}

bool TOFXParser::GetForceCurrency()
{
    return State().forceCurrency;
}

void TOFXParser::SetDefaultBankID(const QString &s)
{
    // Text that is empty or only spaces stores kDefaultBankID instead, so a blank entry never
    // replaces the bank ID with nothing.
    const QString v = s.trimmed();
    State().defaultBankID = v.isEmpty() ? kDefaultBankID : v;
}

QString TOFXParser::GetDefaultBankID()
{
    return State().defaultBankID;
}

void TOFXParser::SetDefaultAccountID(const QString &s)
{
    const QString v = s.trimmed();
    State().defaultAccountID = v.isEmpty() ? kDefaultAccountID : v;
}

QString TOFXParser::GetDefaultAccountID()
{
    return State().defaultAccountID;
}

void TOFXParser::SetDefaultAccountType(const QString &s)
{
    State().defaultAccountType = s;
    // The text and its parsed code are set together so the two always describe the same account
    // type.
    State().defaultAccountTypeCode = TParsedAccount::GetAccountType(s);
}

QString TOFXParser::GetDefaultAccountType()
{
    return State().defaultAccountType;
}

void TOFXParser::SetBranchID(const QString &value)
{
    // Unlike the bank and account IDs, a blank branch ID is kept as empty, with no default put in
    // its place.
    State().branchID = value.trimmed();
}

QString TOFXParser::GetBranchID()
{
    return State().branchID;
}

void TOFXParser::SetKeepAsInSource(bool value)
{
    State().keepAsInSource = value;
}

bool TOFXParser::GetKeepAsInSource()
{
    return State().keepAsInSource;
}

void TOFXParser::SetCloseAllTags(bool value)
{
    State().closeAllTags = value;
}

bool TOFXParser::GetCloseAllTags()
{
    return State().closeAllTags;
}

void TOFXParser::SetBalance(double value)
{
    State().balance = value;
    // balanceSet is only ever turned on here; only ResetWriterSettings clears it again.
    State().balanceSet = true;
}

double TOFXParser::GetBalance()
{
    return State().balance;
}

bool TOFXParser::GetBalanceSet()
{
    return State().balanceSet;
}

void TOFXParser::SetBalanceGiven(bool value)
{
    State().balanceGiven = value;
}

bool TOFXParser::GetBalanceGiven()
{
    return State().balanceGiven;
}

void TOFXParser::MakeSplitTransactionsSeparate(bool value)
{
    State().splitSeparate = value;
}

bool TOFXParser::GetSplitTransactionsSeparate()
{
    return State().splitSeparate;
}

void TOFXParser::SetNonNumericChecks(bool value)
{
    State().nonNumericChecks = value;
}

bool TOFXParser::GetNonNumericChecks()
{
    return State().nonNumericChecks;
}

void TOFXParser::SetSwitchPayeeDescription(bool value)
{
    State().switchPayeeDescription = value;
}

bool TOFXParser::GetSwitchPayeeDescription()
{
    return State().switchPayeeDescription;
}

void TOFXParser::SetAddDescriptionToPayee(bool value)
{
    State().addDescriptionToPayee = value;
}

bool TOFXParser::GetAddDescriptionToPayee()
{
    return State().addDescriptionToPayee;
}

void TOFXParser::SetPayeeMemoDuplicate(bool Value)
{
    State().payeeMemoDuplicate = Value;
}

bool TOFXParser::GetPayeeMemoDuplicate()
{
    return State().payeeMemoDuplicate;
}

void TOFXParser::SetLimitMemo(bool value, int limit)
{
    Q_UNUSED(value);
    State().memoLimit = limit;
}

int TOFXParser::GetLimitMemo()
{
    return State().memoLimit;
}

void TOFXParser::SetGenerateUniqueReference(bool value)
{
    State().generateUniqueReference = value;
}

bool TOFXParser::GetGenerateUniqueReference()
{
    return State().generateUniqueReference;
}

void TOFXParser::SetDeterministicReference(bool value)
{
    State().deterministicReference = value;
}

bool TOFXParser::GetDeterministicReference()
{
    return State().deterministicReference;
}

quint64 TOFXParser::GetReferenceCounter()
{
    return State().referenceCounter;
}

void TOFXParser::ResetWriterSettings()
{
    // Replacing the whole state also drops the list positions recorded by the Fill functions and
    // the cached document offset and date text.
    State() = TWriterState();
}

QString TOFXParser::GetInvestmentAction(const QString &RawAction)
{
    // Upper-casing comes before the prefix test, so " buyMF " gives "BUY" and "sellshort" gives
    // "SELL". Any other action comes back upper-cased and trimmed, for example " reinv " gives
    // "REINV".
    const QString action = RawAction.toUpper().trimmed();
    if (action.startsWith(QLatin1String("BUY")))
        return QStringLiteral("BUY");
    if (action.startsWith(QLatin1String("SELL")))
        return QStringLiteral("SELL");
    return action;
}
