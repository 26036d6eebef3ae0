/*
 * Checks that LocaleFromWindowsId maps Windows locale ids to a QLocale named language_country, and
 * that it gives no value for ids it cannot map, 0 and the all-ones id among them.
 */
#include "platform/LocaleId.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleIdTest, WindowsIdsNameTheirLanguageAndCountry)
{
    struct Case
    {
        quint32 lcid;
        const char *name; // nullptr: no locale
    };
    const Case cases[] = {
        {1031, "de_DE"},    {1033, "en_US"}, {4105, "en_CA"}, {1058, "uk_UA"},  {3082, "es_ES"},
        {0x10407, "de_DE"}, // German with phonebook sorting: a keyword QLocale lacks
        {0, nullptr},       {1024, nullptr}, {2048, nullptr}, {99999, nullptr}, {0xFFFFFFFF, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lcid);
        const std::optional<QLocale> locale = LocaleFromWindowsId(c.lcid);
        if (c.name == nullptr) {
            // gtest evaluates the streamed name only when the expectation fails, that is only when
            // a value is present, so the dereference never reaches an empty optional.
            EXPECT_FALSE(locale.has_value()) << locale->name().toStdString();
        } else {
            ASSERT_TRUE(locale.has_value());
            EXPECT_EQ(locale->name(), QString::fromLatin1(c.name));
        }
    }
}

} // namespace
