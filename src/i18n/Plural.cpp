#include "i18n/Plural.h"

#include <QStringList>

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <map>
#include <memory>
#include <vector>

namespace {

const char *const kCategories[] = {"zero", "one", "two", "few", "many", "other"};

struct TRules
{
    std::unique_ptr<icu::PluralRules> Rules;
    // The language's categories in the order above.
    std::vector<icu::UnicodeString> Categories;
};

const TRules &RulesFor(const QString &language)
{
    static std::map<QString, TRules> cache;
    auto found = cache.find(language);
    if (found != cache.end())
        return found->second;
    TRules rules;
    UErrorCode status = U_ZERO_ERROR;
    // The program's Portuguese is Portugal's, whose 0 is plural (Brazil's is not).
    const QString locale = language == u"pt" ? QStringLiteral("pt_PT") : QString(language).replace(u'-', u'_');
    const QByteArray code = locale.toLatin1();
    const icu::Locale icuLocale(code.constData());
    rules.Rules.reset(icu::PluralRules::forLocale(icuLocale, status));
    // ICU answers a language it does not know with the rules of none (every
    // number "other"); a translator of such a language is better served by
    // the English choice.
    if (U_FAILURE(status) || *icuLocale.getISO3Language() == '\0')
        rules.Rules.reset();
    if (rules.Rules) {
        for (const char *category : kCategories) {
            const icu::UnicodeString name(category, -1, US_INV);
            if (rules.Rules->isKeyword(name))
                rules.Categories.push_back(name);
        }
    }
    return cache.emplace(language, std::move(rules)).first->second;
}

// The form of forms ("a|b|c") that number takes in language.
QString FormFor(QStringView forms, const QString &language, double number)
{
    const QList<QStringView> parts = forms.split(u'|');
    const TRules &rules = RulesFor(language);
    qsizetype index = parts.size() - 1;
    if (rules.Rules) {
        const icu::UnicodeString category = rules.Rules->select(number);
        for (std::size_t k = 0; k < rules.Categories.size(); ++k) {
            if (rules.Categories[k] == category) {
                index = qMin(static_cast<qsizetype>(k), parts.size() - 1);
                break;
            }
        }
    } else if (parts.size() > 1) {
        // No rules for the language: the English choice.
        index = number == 1 ? 0 : 1;
    }
    return parts[index].toString();
}

} // namespace

QString ChoosePlurals(const QString &text, const QString &language, std::initializer_list<double> numbers)
{
    if (!text.contains(u'{'))
        return text;
    const std::vector<double> values(numbers);
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // "{N:" with N a placeholder that has a number, up to the next "}".
        if (text[i] == u'{' && i + 2 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9' &&
            text[i + 2] == u':') {
            const auto n = static_cast<std::size_t>(text[i + 1].unicode() - u'1');
            const qsizetype close = text.indexOf(u'}', i + 3);
            if (close < 0) {
                // No block closes after this one either.
                out += QStringView(text).sliced(i);
                break;
            }
            if (n < values.size()) {
                out += FormFor(QStringView(text).sliced(i + 3, close - i - 3), language, values[n]);
                i = close + 1;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}
