#include "recognition/MatchHelper.h"

#include "recognition/TextUtil.h"

#include <QHash>
#include <QStringList>

namespace {

// Characters that never take part in a comparison of the text: brackets, money
// signs, trademark signs and the punctuation banks sprinkle over labels.
bool IsDroppedFromText(char16_t c)
{
    switch (c) {
    case u'(':
    case u')':
    case u':':
    case u'/':
    case u'$':
    case u'\u20AC': // €
    case u'\u00A3': // £
    case u'\u00A5': // ¥
    case u'\u00C2': // Â, left over from UTF-8 read as a code page
    case u'\u2122': // ™
    case u'\u00AE': // ®
    case u'*':
    case u'&':
    case u'\\':
    case u'|':
    case u'.':
    case u'=':
    case u'#':
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

// The general form, for texts with characters beyond ASCII (whose case folding
// Qt knows best).
QString NormaliseMatchTextGeneral(const QString &s)
{
    QString t;
    t.reserve(s.size());
    for (QChar c : s) {
        if (!IsDroppedFromText(c.unicode()))
            t.append(c);
    }
    // «Payment Sent» must not read as a «PAYMENTSENT» keyword once blanks are gone.
    static const QString paymentS = QStringLiteral("payment s");
    if (t.contains(paymentS, Qt::CaseInsensitive))
        t.replace(paymentS, QStringLiteral("payment_s"), Qt::CaseInsensitive);
    t.remove(QLatin1Char(' '));
    return RecognitionText::UpperCase(t);
}

bool IsPaymentS(const char16_t *p)
{
    static constexpr char16_t kWord[] = u"payment s";
    for (int k = 0; k < 9; ++k) {
        char16_t c = p[k];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
        if (c != kWord[k])
            return false;
    }
    return true;
}

// The steps after dropping characters, in place over the kept ASCII characters:
// «payment s» protected, blanks removed, letters upper-cased. Returns the length.
qsizetype FoldKeptAscii(char16_t *d, qsizetype kept)
{
    qsizetype out = 0;
    for (qsizetype i = 0; i < kept;) {
        if (i + 9 <= kept && (d[i] == u'p' || d[i] == u'P') && IsPaymentS(d + i)) {
            for (char16_t c : u"PAYMENT_S")
                if (c)
                    d[out++] = c;
            i += 9;
            continue;
        }
        const char16_t c = d[i++];
        if (c == u' ')
            continue;
        d[out++] = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    }
    return out;
}

// At least the first `length` characters of NormaliseMatchText(s) (all of it when
// shorter) for text that is ASCII as far as it must be read, without an
// allocation. False when it is not, or when blanks would overflow the buffer.
//
// Every non-blank kept character gives at least one character of the result, and
// a protected «payment s» spans 8 of them; so once length + 8 non-blanks are kept,
// the first `length` characters of the result no longer depend on what follows.
template <qsizetype Capacity>
bool NormalisedAsciiPrefix(const QString &s, qsizetype length, char16_t (&d)[Capacity], qsizetype &outLength)
{
    const char16_t *src = reinterpret_cast<const char16_t *>(s.constData());
    const qsizetype n = s.size();
    qsizetype kept = 0;
    qsizetype nonBlank = 0;
    for (qsizetype i = 0; i < n && nonBlank < length + 8; ++i) {
        const char16_t c = src[i];
        if (c >= 0x80)
            return false;
        if (IsDroppedFromText(c))
            continue;
        if (kept == Capacity)
            return false;
        d[kept++] = c;
        if (c != u' ')
            ++nonBlank;
    }
    outLength = FoldKeptAscii(d, kept);
    return true;
}

} // namespace

QString RecognitionText::NormaliseMatchText(const QString &s)
{
    // Payees and memos are matched several times per transaction: plain ASCII
    // text takes one pass with the same result as the general form.
    const qsizetype n = s.size();
    const char16_t *src = reinterpret_cast<const char16_t *>(s.constData());
    qsizetype kept = 0;
    QString t(n, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(t.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c >= 0x80)
            return NormaliseMatchTextGeneral(s);
        if (!IsDroppedFromText(c))
            d[kept++] = c;
    }
    t.truncate(FoldKeptAscii(d, kept));
    return t;
}

namespace {

// Splits an already normalised list text. Unquoted keywords run to the next comma;
// a quoted part may hold commas and "" for one quote; characters after a closing
// quote, up to the next comma, belong to the same keyword. Blanks and control
// characters around a keyword are dropped. The empty text holds no keyword; two
// commas in a row or a trailing comma make an empty one.
QStringList SplitKeywords(const QString &list)
{
    QStringList keywords;
    if (RecognitionText::TrimControls(QStringView(list)).isEmpty())
        return keywords;
    const qsizetype n = list.size();
    qsizetype i = 0;
    while (true) {
        QString keyword;
        bool sawQuoted = false;
        // Position in keyword after the last quoted part: trimming stops there.
        qsizetype quotedEnd = 0;
        while (i < n && list[i] != QLatin1Char(',')) {
            if (list[i] == QLatin1Char('"')) {
                if (!sawQuoted)
                    keyword = RecognitionText::TrimControls(keyword);
                sawQuoted = true;
                ++i;
                while (i < n) {
                    if (list[i] == QLatin1Char('"')) {
                        if (i + 1 < n && list[i + 1] == QLatin1Char('"')) {
                            keyword.append(QLatin1Char('"'));
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    keyword.append(list[i]);
                    ++i;
                }
                quotedEnd = keyword.size();
            } else {
                keyword.append(list[i]);
                ++i;
            }
        }
        if (sawQuoted) {
            // Quoted text is kept as written; only what lies outside is trimmed.
            qsizetype e = keyword.size();
            while (e > quotedEnd && keyword[e - 1].unicode() <= 0x20)
                --e;
            keyword.truncate(e);
        } else {
            keyword = RecognitionText::TrimControls(keyword);
        }
        keywords.append(keyword);
        if (i >= n)
            break;
        ++i; // the comma
    }
    return keywords;
}

QStringList NormaliseKeywordList(const QString &list)
{
    QString upper = RecognitionText::UpperCase(list);
    upper.remove(QLatin1Char(' '));
    upper.remove(QLatin1Char('.'));
    return SplitKeywords(upper);
}

// The same few keyword lists are asked about for every transaction, so their
// normalised form is kept. The cache is bounded, since lists may also come from
// user input.
const QStringList &KeywordsOf(const QString &list)
{
    // Callers pass the same list object again and again: a held copy of the last
    // one keeps its buffer alive, so an equal data pointer means the same text.
    thread_local QString lastList;
    thread_local const QStringList *lastKeywords = nullptr;
    if (lastKeywords && list.constData() == lastList.constData() && list.size() == lastList.size())
        return *lastKeywords;
    thread_local QHash<QString, QStringList> cache;
    auto it = cache.constFind(list);
    if (it == cache.constEnd()) {
        if (cache.size() >= 256)
            cache.clear();
        it = cache.insert(list, NormaliseKeywordList(list));
    }
    lastList = list;
    lastKeywords = &*it;
    return *it;
}

} // namespace

bool TMatchHelper::Match(const QString &s, const QString &MatchesAsString, bool HasToBeExact,
                         bool HastoStartWith)
{
    if (MatchesAsString.isEmpty())
        return false;
    const QStringList &keywords = KeywordsOf(MatchesAsString);
    if (keywords.isEmpty())
        return false;
    if (HastoStartWith && !HasToBeExact) {
        // Only the start of the text can match: most payees and memos are read
        // no further than the longest keyword.
        qsizetype longest = 0;
        for (const QString &k : keywords)
            longest = qMax(longest, k.size());
        char16_t buffer[256];
        qsizetype length = 0;
        if (longest <= 128 && NormalisedAsciiPrefix(s, longest, buffer, length)) {
            const QStringView t(buffer, length);
            for (const QString &k : keywords) {
                if (!k.isEmpty() && t.startsWith(k))
                    return true;
            }
            return false;
        }
    }
    const QString t = RecognitionText::NormaliseMatchText(s);
    for (const QString &k : keywords) {
        if (HasToBeExact) {
            if (t == k)
                return true;
        } else if (!k.isEmpty()) {
            if (HastoStartWith) {
                if (t.startsWith(k))
                    return true;
            } else if (t.contains(k)) {
                return true;
            }
        }
    }
    return false;
}
