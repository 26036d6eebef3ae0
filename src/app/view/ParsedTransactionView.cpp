/*
 * Turns parsed transactions into grid text: the column titles, the titles of right-aligned
 * columns, and each cell's text, with dates and numbers formatted by user patterns. All state sits
 * in one process-wide TViewState reached through State(). The header and right-column lists are
 * built lazily by EnsureBuilt and rebuilt after SetTitle marks them stale. Cell and Row first call
 * SetFormats to choose the view or output pattern set; ColumnValue then reads the transaction.
 * Numbers pass through FormatNumber: the pattern is split into sections, the value is rounded by
 * RoundDecimal and then drawn by RenderSection; dates go through FormatDate.
 */
#include "app/view/ParsedTransactionView.h"

#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "platform/TextHelpers.h"

#include <QHash>

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace {

// Every column kind the grid knows a title for: its columns (TViewColumn), then
// kinds without a column in this grid, whose titles are still translatable and
// some of which belong to the right-aligned titles.
enum TOtherKind : int
{
    // Numbering continues after the grid's own columns, so one array indexed by kind covers both
    // groups.
    ckAccountName = vcColumnCount,
    ckIn,
    ckOut,
    ckNotes,
    ckFileName,
    ckUniqueTransID,
    ckCleared,
    ckAddress,
    ckCategory,
    ckReimburse,
    ckInvestmentAction,
    ckSecurityName,
    ckPrice,
    ckQuantity,
    ckCommission,
    ckDebit,
    ckCredit,
    // Sizes kKinds and the title array; it must stay last.
    ckKindCount
};

// A kind's default title and up to two keys that SetTitle matches; a key of 0 means none, and
// TitleKeys skips it because it lists only keys above 0.
struct TKindInfo
{
    const char *title;
    int key;
    int secondKey;
};

// Indexed by kind, so entries must follow the enum order: the first vcColumnCount entries in
// TViewColumn order, then the extra kinds.
const std::array<TKindInfo, ckKindCount> kKinds = {{
    {"Row #", 10017, 0},
    {"Date", 10019, 0},
    {"Amount", 10022, 0},
    {"Deposit", 10424, 0},
    {"Withdrawal", 10425, 0},
    {"Name", 10426, 0},
    {"Memo", 10073, 0},
    {"Doc #", 10062, 0},
    {"Reference", 10700, 0},
    {"Currency", 10069, 0},
    {"Bank ID", 10071, 0},
    {"DEBIT/CREDIT", 10064, 0},
    {"Account Type", 10070, 0},
    {"Account #", 10067, 0},
    {"Balance", 10068, 0},
    {"Split 1", 10428, 0},
    {"Split Category 1", 10703, 0},
    {"Split 2", 10429, 0},
    {"Split Category 2", 10704, 0},
    {"Split 3", 10430, 0},
    {"Split Category 3", 10705, 0},
    {"Split 4", 10431, 0},
    {"Split Category 4", 10706, 0},
    {"Split 5", 10701, 0},
    {"Split Category 5", 10707, 0},
    {"Split 6", 10702, 0},
    {"Split Category 6", 10708, 0},
    {"Account Name", 10018, 0},
    {"In", 10020, 0},
    {"Out", 10021, 0},
    {"Notes", 10023, 0},
    {"FileName", 10052, 0},
    {"Unique Trans. ID", 10053, 10427},
    {"Cleared", 10074, 0},
    {"Address", 10075, 0},
    {"Category", 10076, 0},
    {"Reimburse", 10077, 0},
    {"Investment Action", 10078, 0},
    {"Security Name", 10079, 0},
    {"Price", 10080, 0},
    {"Quantity of Shares", 10081, 0},
    {"Commission", 10082, 0},
    {"Debit", 10709, 0},
    {"Credit", 10710, 0},
}};

// The titles of these kinds, whether default or replaced, are what RightColumns lists, so callers
// must match right alignment by title text.
const int kRightKinds[] = {
    vcRow,     ckDebit,   ckCredit, vcAmount, ckPrice,  ckQuantity, ckCommission, vcWithdrawal,
    vcDeposit, vcBalance, vcSplit1, vcSplit2, vcSplit3, vcSplit4,   vcSplit5,     vcSplit6,
};

// One set of patterns; TViewState keeps a set for the screen and another for output.
struct TPatterns
{
    QString date;
    QString amount;
    QString price;
    QString quantity;
};

// For example, amounts are grouped with two decimals, so 1234.5 shows as 1,234.50 with the
// locale's separators; the date shows year, short month name and day.
TPatterns DefaultViewPatterns()
{
    return {QStringLiteral("yyyy-mmm-dd"), QStringLiteral(",0.00;-,0.00"),
            QStringLiteral(",0.000000;-,0.000000"), QStringLiteral(",0.000000;-,0.000000")};
}

// No grouping here, and "/" becomes the locale's date separator.
TPatterns DefaultOutputPatterns()
{
    return {QStringLiteral("mm/dd/yyyy"), QStringLiteral("0.00;-0.00"), QStringLiteral("0.000000;-0.000000"),
            QStringLiteral("0.000000;-0.000000")};
}

struct TViewState
{
    // Indexed by kind, starting from kKinds and replaced by SetTitle.
    std::array<QString, ckKindCount> titles = DefaultTitles();
    // False means header and rightColumns must be rebuilt from titles before use.
    bool built = false;
    QStringList header;
    QStringList rightColumns;
    // Column kind of each grid position.
    QList<TViewColumn> columns;
    TPatterns view = DefaultViewPatterns();
    TPatterns output = DefaultOutputPatterns();
    // Which set is current: a flag rather than a copy, as every single cell
    // (a sort asks for one per row) makes its set current first.
    bool outputCurrent = false;

    const TPatterns &Current() const { return outputCurrent ? output : view; }

    static std::array<QString, ckKindCount> DefaultTitles()
    {
        std::array<QString, ckKindCount> t;
        for (int k = 0; k < ckKindCount; ++k)
            t[k] = QString::fromLatin1(kKinds[k].title);
        return t;
    }
};

// Created on first call and shared by every function in this file.
TViewState &State()
{
    static TViewState state;
    return state;
}

// Grid position N shows kind N, so the header takes the first vcColumnCount titles in order and
// columns records the same mapping.
void EnsureBuilt()
{
    auto &st = State();
    if (st.built)
        return;
    st.header.clear();
    st.columns.clear();
    for (int k = 0; k < vcColumnCount; ++k) {
        st.header << st.titles[k];
        st.columns << static_cast<TViewColumn>(k);
    }
    st.rightColumns.clear();
    for (int k : kRightKinds)
        st.rightColumns << st.titles[k];
    st.built = true;
}

// The decimal digits of |value| rounded to `decimals` places the way its shortest
// round-trip decimal text reads (half away from zero), so 2.675 rounds to 2.68
// although the binary double lies just below it.
struct TRounded
{
    bool negative = false;
    std::string whole;    // no leading zeros, "0" for zero
    std::string fraction; // exactly `decimals` digits
    bool IsZero() const { return whole == "0" && fraction.find_first_not_of('0') == std::string::npos; }
};

// The sign is set aside first, so rounding acts on the magnitude, and only the first dropped digit
// decides. For 2.675 at 2 places, to_chars gives "2.675", the digit after the kept places is '5',
// "267" becomes "268", and the result is whole "2" with fraction "68". A carry can lengthen the
// number: 9.995 gives "999", then "1000", so the whole part is "10" and the fraction "00". Values
// that are not finite, or that to_chars cannot write, give zero.
TRounded RoundDecimal(double value, int decimals)
{
    TRounded r;
    r.whole.assign(1, '0');
    r.fraction.assign(static_cast<std::size_t>(decimals), '0');
    if (!std::isfinite(value))
        return r;
    // Fixed notation of the largest or smallest doubles needs a few hundred characters.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc())
        return r;
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    const std::size_t dot = text.find('.');
    std::string digits(text.substr(0, dot));
    std::string fraction = dot == std::string_view::npos ? std::string() : std::string(text.substr(dot + 1));
    const auto places = static_cast<std::size_t>(decimals);
    const bool roundUp = fraction.size() > places && fraction[places] >= '5';
    fraction.resize(places, '0');
    digits += fraction;
    if (roundUp) {
        std::size_t i = digits.size();
        bool carry = true;
        while (carry && i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                carry = false;
            }
        }
        if (carry)
            digits.insert(digits.begin(), '1');
    }
    // The whole part is what is left after the last `decimals` digits; its leading zeros are
    // stripped, leaving "0" when nothing else remains.
    std::string whole = digits.substr(0, digits.size() - places);
    const std::size_t first = whole.find_first_not_of('0');
    r.whole = first == std::string::npos ? std::string("0") : whole.substr(first);
    r.fraction = digits.substr(digits.size() - places);
    // A value that rounds to zero carries no sign, so -0.001 at 2 places is plain zero.
    r.negative = negative && !r.IsZero();
    return r;
}

// One section of a number pattern: literal text before and after the digit
// placeholders; "," anywhere asks for grouping; "0" before "." are required
// whole digits, "0" after it required decimals, "#" optional ones.
struct TNumberSection
{
    // Set when the section text is empty; FormatNumber then ignores that section.
    bool empty = true;
    bool hasDigits = false;
    bool grouping = false;
    int minWhole = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    QString prefix;
    QString suffix;
};

// For example, "-,0.00" gives prefix "-", grouping, minWhole 1 and two required decimals, while
// "0.0#" allows one to two decimals. A "0" sets minDecimals to the count so far, so "0.#0" needs
// two. Once the suffix has begun, further placeholders and dots are kept as literal text.
TNumberSection ParseSection(QStringView text)
{
    TNumberSection sec;
    sec.empty = text.isEmpty();
    bool afterDot = false;
    QChar quote;
    for (QChar c : text) {
        // Characters inside quotes are literal text, and the quote marks themselves are dropped.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (sec.hasDigits ? sec.suffix : sec.prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u',') {
            sec.grouping = true;
        } else if (c == u'.' && !afterDot && sec.suffix.isEmpty()) {
            afterDot = true;
            sec.hasDigits = true;
        } else if ((c == u'0' || c == u'#') && sec.suffix.isEmpty()) {
            sec.hasDigits = true;
            if (afterDot) {
                ++sec.maxDecimals;
                if (c == u'0')
                    sec.minDecimals = sec.maxDecimals;
            } else if (c == u'0') {
                ++sec.minWhole;
            }
        } else {
            (sec.hasDigits ? sec.suffix : sec.prefix) += c;
        }
    }
    return sec;
}

// The sections of a pattern, split at ";" outside quotes; parsed once per
// pattern, since the grid formats several numbers of every row.
const QList<TNumberSection> &ParsedPattern(const QString &pattern)
{
    // The returned reference is valid only until the next call, which may insert into the cache or
    // clear it, so callers use it before calling again.
    static QHash<QString, QList<TNumberSection>> cache;
    auto it = cache.constFind(pattern);
    if (it != cache.constEnd())
        return *it;
    QList<TNumberSection> sections;
    qsizetype start = 0;
    QChar quote;
    // The loop runs one step past the end with an assumed ";" so the last section is always
    // closed, even inside an open quote. Every pattern therefore yields at least one section: ""
    // gives one empty section, and "0.00;-0.00" gives two.
    for (qsizetype i = 0; i <= pattern.size(); ++i) {
        const QChar c = i < pattern.size() ? pattern.at(i) : QChar(u';');
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            if (i < pattern.size())
                continue;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (c == u';' || i == pattern.size()) {
            sections << ParseSection(QStringView(pattern).mid(start, i - start));
            start = i + 1;
        }
    }
    // Patterns come from a handful of settings; a runaway caller must not
    // grow the cache without bound.
    if (cache.size() > 64)
        cache.clear();
    return *cache.insert(pattern, sections);
}

QString RenderSection(const TRounded &r, const TNumberSection &sec)
{
    // With no placeholders the number is dropped and only the literal text is shown.
    if (!sec.hasDigits)
        return sec.prefix + sec.suffix;
    // A zero whole part shows no digit unless minWhole asks for one, so 0.5 renders as ".50" under
    // "#.00" and as "0.50" under "0.00".
    std::string whole = r.whole == "0" ? std::string() : r.whole;
    if (static_cast<int>(whole.size()) < sec.minWhole)
        whole.insert(0, static_cast<std::size_t>(sec.minWhole) - whole.size(), '0');
    std::size_t fractionLength = r.fraction.size();
    // Trailing zeros are trimmed down to the required count, so 1.50 under "0.0#" becomes "1.5".
    while (static_cast<int>(fractionLength) > sec.minDecimals && r.fraction[fractionLength - 1] == '0')
        --fractionLength;

    QString text = sec.prefix;
    text.reserve(sec.prefix.size() + static_cast<qsizetype>(whole.size() * 2 + fractionLength) + 2 +
                 sec.suffix.size());
    const QString group = sec.grouping ? LocaleInfo::ThousandSeparator() : QString();
    const std::size_t n = whole.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A group separator goes before each digit where the count of digits left is a multiple of
        // three: 1234567 becomes 1,234,567.
        if (sec.grouping && i > 0 && (n - i) % 3 == 0)
            text += group;
        text += QLatin1Char(whole[i]);
    }
    if (fractionLength > 0) {
        text += LocaleInfo::DecimalSeparator();
        for (std::size_t i = 0; i < fractionLength; ++i)
            text += QLatin1Char(r.fraction[i]);
    }
    return text + sec.suffix;
}

QString Amount(double value)
{
    return TParsedTransactionView::FormatNumber(value, State().Current().amount);
}

} // namespace

QString TParsedTransactionView::FormatNumber(double value, const QString &pattern)
{
    const QList<TNumberSection> &sections = ParsedPattern(pattern);
    // -0.0 counts as positive.
    const bool negative = std::signbit(value) && value != 0;
    const double magnitude = std::fabs(value);
    const TNumberSection &first = sections.at(0);
    // The section follows the rounded value: -0.004 in "0.00;-0.00" is "0.00".
    if (negative && sections.size() >= 2 && !sections.at(1).empty) {
        const TRounded r = RoundDecimal(magnitude, sections.at(1).maxDecimals);
        if (!r.IsZero())
            return RenderSection(r, sections.at(1));
    } else if (negative) {
        const TRounded r = RoundDecimal(magnitude, first.maxDecimals);
        if (!r.IsZero())
            return QLatin1Char('-') + RenderSection(r, first);
    }
    // Reached when the value is positive, or negative but zero after rounding. The zero test uses
    // the first section's decimals, so under "0.00;-0.00;Nil" both 0.004 and -0.004 give "Nil".
    const TRounded r = RoundDecimal(negative ? 0.0 : magnitude, first.maxDecimals);
    if (sections.size() >= 3 && !sections.at(2).empty && r.IsZero())
        return RenderSection(RoundDecimal(0, sections.at(2).maxDecimals), sections.at(2));
    return RenderSection(r, first);
}

QString TParsedTransactionView::FormatDate(TDateTime d, const QString &pattern)
{
    // Days from 30 December 1899 to 1 January 0001 and to 1 January 10000.
    if (!std::isfinite(d) || d < -693593.0 || d >= 2958466.0)
        return QString();
    const QDate date = DateTimeUtil::ToQDate(d);
    const QTime time = DateTimeUtil::ToQTime(d);
    QString out;
    out.reserve(pattern.size() + 8);
    bool afterHour = false;
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        // Quoted text is copied without its quotes; an unclosed quote copies the rest of the
        // pattern.
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == u'/') {
            out += LocaleInfo::DateSeparator();
            ++i;
            continue;
        }
        const QChar lc = c.toLower();
        // Tokens are runs of one letter in either case, so "MMM" and "mmm" mean the same.
        qsizetype run = 1;
        while (i + run < n && pattern.at(i + run).toLower() == lc)
            ++run;
        bool hour = false;
        switch (lc.unicode()) {
        case 'y':
            // One or two letters give a two-digit year; three or more give four digits.
            if (run >= 3)
                AppendPaddedNumber(out, date.year(), 4);
            else
                AppendPaddedNumber(out, date.year() % 100, 2);
            break;
        case 'm':
            // Right after an hour, "m" or "mm" means minutes, as in "hh:mm"; otherwise it is the
            // month's number, short name (3 letters) or long name (4 or more).
            if (afterHour && run <= 2)
                AppendPaddedNumber(out, time.minute(), static_cast<int>(run));
            else if (run >= 4)
                out += LocaleInfo::LongMonthName(date.month());
            else if (run == 3)
                out += LocaleInfo::ShortMonthName(date.month());
            else
                AppendPaddedNumber(out, date.month(), static_cast<int>(run));
            break;
        case 'd':
            // One or two letters give the day number, three the short weekday name, four or more
            // the long name.
            if (run >= 4)
                out += LocaleInfo::UserLocale().dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (run == 3)
                out += LocaleInfo::UserLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                AppendPaddedNumber(out, date.day(), static_cast<int>(run));
            break;
        case 'h':
            AppendPaddedNumber(out, time.hour(), run >= 2 ? 2 : 1);
            hour = true;
            break;
        case 'n':
            AppendPaddedNumber(out, time.minute(), run >= 2 ? 2 : 1);
            break;
        case 's':
            AppendPaddedNumber(out, time.second(), run >= 2 ? 2 : 1);
            break;
        case 'z':
            AppendPaddedNumber(out, time.msec(), run >= 3 ? 3 : 1);
            break;
        default:
            // Other characters are copied as they stand.
            out += pattern.mid(i, run);
            // Separators between an hour and its minutes keep "mm" a minute.
            hour = afterHour && !c.isLetterOrNumber();
            break;
        }
        // An hour token sets the flag, a separator keeps it, and any other token clears it, so "h
        // mm" shows minutes while "h a mm" shows the month.
        afterHour = hour;
        i += run;
    }
    return out;
}

QStringList TParsedTransactionView::Header()
{
    EnsureBuilt();
    return State().header;
}

int TParsedTransactionView::ColumnCount()
{
    EnsureBuilt();
    return static_cast<int>(State().header.size());
}

QStringList TParsedTransactionView::RightColumns()
{
    EnsureBuilt();
    return State().rightColumns;
}

// Returns a pointer to text the transaction already holds, for the plain text columns only. Null
// means the cell has to be formatted, or that T or N is out of range.
const QString *TParsedTransactionView::StoredText(const TParsedTransaction *T, int N)
{
    EnsureBuilt();
    const auto &st = State();
    if (!T || N < 0 || N >= st.columns.size())
        return nullptr;
    switch (st.columns.at(N)) {
    case vcName:
        return &T->MappedPayee();
    case vcMemo:
        return &T->Memo();
    case vcDocNum:
        return &T->CheckNum();
    case vcTransType:
        return &T->TransType();
    default:
        return nullptr;
    }
}

QString TParsedTransactionView::ColumnValue(const TParsedTransaction *T, int N)
{
    // Text the transaction already holds is returned without formatting.
    if (const QString *stored = StoredText(T, N))
        return *stored;
    EnsureBuilt();
    const auto &st = State();
    if (!T || N < 0 || N >= st.columns.size())
        return QString();
    switch (st.columns.at(N)) {
    case vcRow:
        return QString::number(T->Row());
    case vcDate:
        // A row the bank has not booked yet may have no date: what it wrote instead.
        if (T->Date() == 0 && T->IsPending())
            return T->RawDate();
        return FormatDate(T->Date(), st.Current().date);
    case vcAmount:
        return Amount(T->Amount());
    case vcDeposit:
        // Zero deposits and withdrawals stay blank instead of showing a formatted zero.
        return T->AmountIn() == 0 ? QString() : Amount(T->AmountIn());
    case vcWithdrawal:
        return T->AmountOut() == 0 ? QString() : Amount(T->AmountOut());
    case vcReference:
        return T->Reference2();
    case vcCurrency:
        return T->Currency();
    case vcBankID:
        return T->BankID();
    case vcAccountType:
        return T->AccountRawType();
    case vcAccountNum:
        return T->AccountID();
    case vcBalance:
        return Amount(T->Balance());
    case vcSplit1:
    case vcSplit2:
    case vcSplit3:
    case vcSplit4:
    case vcSplit5:
    case vcSplit6:
        // A row without split parts has no split amounts; "0.00" there would
        // read as a part of nothing on every plain transaction.
        if (T->Split().isEmpty())
            return QString();
        // Split amounts and split categories alternate in kind order, so halving the distance from
        // vcSplit1 gives the part index: vcSplit2 is vcSplit1 + 2, which gives part 1.
        return Amount(T->GetSplitAmounts((st.columns.at(N) - vcSplit1) / 2));
    case vcSplitCategory1:
    case vcSplitCategory2:
    case vcSplitCategory3:
    case vcSplitCategory4:
    case vcSplitCategory5:
    case vcSplitCategory6:
        return T->GetSplitCategory((st.columns.at(N) - vcSplitCategory1) / 2);
    default:
        return QString();
    }
}

// The pattern set chosen here stays current for any later ColumnValue call until SetFormats is
// called again.
QString TParsedTransactionView::Cell(const TParsedTransaction *T, int N, bool output)
{
    SetFormats(output);
    return ColumnValue(T, N);
}

QStringList TParsedTransactionView::Row(const TParsedTransaction *T, bool output)
{
    QStringList row;
    Row(T, output, row);
    return row;
}

// The passed list is cleared first, so a caller can reuse one list for every row.
void TParsedTransactionView::Row(const TParsedTransaction *T, bool output, QStringList &existingRow)
{
    existingRow.clear();
    SetFormats(output);
    const int count = ColumnCount();
    existingRow.reserve(count);
    for (int n = 0; n < count; ++n)
        existingRow << ColumnValue(T, n);
}

void TParsedTransactionView::SetFormats(bool output)
{
    auto &st = State();
    st.outputCurrent = output;
}

// These setters take effect on the next formatted cell; ParsedPattern caches patterns by text, so
// a new pattern is parsed on first use.
void TParsedTransactionView::SetViewDateFormat(const QString &s)
{
    State().view.date = s;
}
void TParsedTransactionView::SetViewAmountFormat(const QString &s)
{
    State().view.amount = s;
}
void TParsedTransactionView::SetViewPriceFormat(const QString &s)
{
    State().view.price = s;
}
void TParsedTransactionView::SetViewQuantityFormat(const QString &s)
{
    State().view.quantity = s;
}
void TParsedTransactionView::SetOutputDateFormat(const QString &s)
{
    State().output.date = s;
}
void TParsedTransactionView::SetOutputAmountFormat(const QString &s)
{
    State().output.amount = s;
}
void TParsedTransactionView::SetOutputPriceFormat(const QString &s)
{
    State().output.price = s;
}
void TParsedTransactionView::SetOutputQuantityFormat(const QString &s)
{
    State().output.quantity = s;
}

// One entry per key above 0, so a kind with two keys appears twice with the same default title.
QList<TParsedTransactionView::TTitleKey> TParsedTransactionView::TitleKeys()
{
    QList<TTitleKey> keys;
    for (const TKindInfo &kind : kKinds) {
        for (int key : {kind.key, kind.secondKey}) {
            if (key > 0)
                keys.append(TTitleKey{key, QString::fromUtf8(kind.title)});
        }
    }
    return keys;
}

// Replaces the title of every kind carrying this key, in either key field, and marks the header
// for rebuilding. Unknown keys, zero and negative keys return false and change nothing.
bool TParsedTransactionView::SetTitle(int key, const QString &text)
{
    if (key <= 0)
        return false;
    auto &st = State();
    bool known = false;
    for (int k = 0; k < ckKindCount; ++k) {
        if (kKinds[k].key == key || kKinds[k].secondKey == key) {
            st.titles[k] = text;
            known = true;
        }
    }
    if (known)
        st.built = false;
    return known;
}

// Restores the default titles and patterns, makes the view set current and forces a rebuild; the
// pattern cache in ParsedPattern is left as it is.
void TParsedTransactionView::Reset()
{
    State() = TViewState();
}
