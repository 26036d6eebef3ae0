// The help pane's hints: the keyword lists tried on a control's name, and the
// texts a language file may replace.

#include "app/HintHelper.h"

#include "recognition/MatchHelper.h"

#include <array>

namespace {

// Tried in this order; the first list with a keyword inside the name gives the
// hint.
constexpr THintHelper::TKeywordHint kKeywordHints[THintHelper::KeywordHintCount] = {
    {"\"AmountSign\"", 10439},
    {"\"AccountType\"", 10440},
    {"\"AccountNumber\",\"Account#\"", 10441},
    {"\"AccountName\"", 10442},
    {"\"Balance\"", 10443},
    {"\"BankID\"", 10444},
    {"\"BranchID\"", 10445},
    {"\"Currency\"", 10446},
    {"\"Cleared\"", 10447},
    {"\"DateFormat\"", 10450},
    {"\"DeterministicReference\"", 10451},
    {"\"DetectCreditCard\"", 10452},
    {"\"Duplicate\"", 10453},
    {"\"Encoding\"", 10454},
    {"\"FieldSeparator\"", 10455},
    {"\"INTUBID\"", 10456},
    {"\"LimitMemo\"", 10457},
    {"\"NoBodyDetection\"", 10458},
    {"\"OpenAfter\"", 10459},
    {"\"Target\"", 10460},
};

// 10461 - 10439 + 1 = 23 texts. This includes 10448 and 10449, which no keyword list names.
constexpr int kHintKeyCount = THintHelper::LastHintKey - THintHelper::FirstHintKey + 1;

// Indexed by key - FirstHintKey.
constexpr const char *kBuiltInTexts[kHintKeyCount] = {
    // 10439
    "Use Change +/- to reverse amount signs for whole file. Useful for credit card files with positive "
    "amounts for expenses",
    // 10440
    "Account Type is important as the account type from your file is used to show you existing accounts",
    // 10441
    "Account ID(#,number) is important for multiple accounts. Use different number for different accounts.",
    // 10442
    "Account Name on the QIF file must match the account name in the accounting software. Check the tutorial "
    "for all details.",
    // 10443
    "Balance is not important as you are importing transactions, buy you can set it your software uses it.",
    // 10444
    "Bank ID can be any number, unless you specifically want to set it.",
    // 10445
    "Branch ID is optional in most cases, and you can set it if needed by your accounting software.",
    // 10446
    "Currency should USD even for non-USD accounts for QB USA edition. For Canadian and UK editions, "
    "currency is not important.",
    // 10447
    "To set imported transactions as cleared, use the \"Mark transactions as cleared\" checkbox.",
    // 10448: a date-format hint no control asks for; a language file may give it.
    "",
    // 10449: a date-format hint no control asks for; a language file may give it.
    "",
    // 10450
    "Check with your accounting software for expected format, in many cases it has to be the system where "
    "you import data, expect for Quicken and Quickbooks.",
    // 10451
    "Unless assigned from your file, references are generated to be unique to guarantee import. When files "
    "overlap, try to set the \"Generate the reference from date, amount, payee, check\".",
    // 10452
    "Some credit card files have expenses as positive amounts. For some cases this can be detected and "
    "reversed. Use \"Change +/-\" to make expenses negative.",
    // 10453
    "When payee or memo is missing, fill payee or memo from each other. This helps as different software may "
    "show only payee or memo during import.",
    // 10454
    "For non-lating characters, use Encoding to save the file in expected codepage.",
    // 10455
    "CSV files separate fields with coma, semicolon or tab. If the converter does not detect it correctly, "
    "set it manually.",
    // 10456
    "INTU.BID defines bank label shown during import. Keep default value if your bank is not listed.",
    // 10457
    "Some software does not import long memos, for example, Quicken limits memo to 63 characters.",
    // 10458
    "Some CSV files have additional info that is skipped. If actual transactions are skipped set \"Parse as "
    "is\" checkbox.",
    // 10459
    "Set \"Open After Save\" to open application handling converted files to start import right after the "
    "conversion.",
    // 10460
    "Accounting software has different expectactions for the same format. Choose correct application before "
    "converting.",
    // 10461
    "Hover your mouse over things that are not clear. Visit Help page to see a brief introduction about how "
    "the process works",
};

// Converts every built-in string from UTF-8. The two empty entries become empty QStrings.
std::array<QString, kHintKeyCount> BuiltInTexts()
{
    std::array<QString, kHintKeyCount> texts;
    for (int i = 0; i < kHintKeyCount; ++i)
        texts[static_cast<size_t>(i)] = QString::fromUtf8(kBuiltInTexts[i]);
    return texts;
}

// A function-local static that is built from the built-in texts on first use and shared by every
// caller. SetHintText replacements live here.
std::array<QString, kHintKeyCount> &Texts()
{
    static std::array<QString, kHintKeyCount> texts = BuiltInTexts();
    return texts;
}

// There is no range check, so callers test IsHintKey first. Example: 10450 gives index 11.
size_t IndexOf(int key)
{
    return static_cast<size_t>(key - THintHelper::FirstHintKey);
}

} // namespace

std::span<const THintHelper::TKeywordHint> THintHelper::KeywordHints()
{
    return kKeywordHints;
}

// An empty name returns the general key without calling the matcher.
int THintHelper::HintKey(const QString &s)
{
    if (s.isEmpty())
        return GeneralHintKey;
    // Lists are tried in table order and the first that matches wins. Example: a name holding both
    // AccountName and Balance gives 10442, because that list comes first.
    for (const TKeywordHint &k : kKeywordHints) {
        // The keyword lists are Latin-1 literals, converted on each call. Match runs neither exact
        // nor anchored at the start, so a keyword anywhere in the name counts.
        if (TMatchHelper::Match(s, QString::fromLatin1(k.Keywords), false, false))
            return k.Key;
    }
    return GeneralHintKey;
}

THintPackage THintHelper::GetHint(const QString &s, const QString &product)
{
    // The product is ignored and the button address is always empty.
    Q_UNUSED(product);
    return THintPackage{HintText(HintKey(s)), QString()};
}

bool THintHelper::IsHintKey(int key)
{
    return key >= FirstHintKey && key <= LastHintKey;
}

QString THintHelper::HintText(int key)
{
    // Gives the current text, including a language file's replacement. A key outside the range
    // yields an empty string instead of an out-of-bounds index.
    return IsHintKey(key) ? Texts()[IndexOf(key)] : QString();
}

QString THintHelper::BuiltInHintText(int key)
{
    // Reads the constant table, so SetHintText never changes this result. Keys 10448 and 10449
    // yield empty strings.
    return IsHintKey(key) ? QString::fromUtf8(kBuiltInTexts[IndexOf(key)]) : QString();
}

bool THintHelper::SetHintText(int key, const QString &text)
{
    if (!IsHintKey(key))
        return false;
    // Any text is accepted, even an empty one. It stays until another SetHintText call for this
    // key or a RestoreBuiltInHintTexts call.
    Texts()[IndexOf(key)] = text;
    return true;
}

void THintHelper::RestoreBuiltInHintTexts()
{
    // Rebuilds the whole array, which drops every replacement at once, including texts for 10448
    // and 10449.
    Texts() = BuiltInTexts();
}
