/*
 * Checks that FileNameStart and FileNamePart treat both '/' and '\\' as folder separators on any
 * system. The start is the index just after the last separator, or 0 when the path has none.
 */
#include "platform/TextHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNameTest, EitherSeparatorEndsTheFolder)
{
    struct Case
    {
        const char16_t *path;
        qsizetype start;
        const char16_t *name;
    } cases[] = {
        {u"statement.qif", 0, u"statement.qif"},
        {u"", 0, u""},
        {u"/home/ann/statement.qif", 10, u"statement.qif"},
        {u"C:\\Users\\ann\\statement.ofx", 13, u"statement.ofx"},
        // Paths written inside files made on Windows, read on any system.
        {u"C:\\Users/ann\\bank.v1/statement", 21, u"statement"},
        {u"exports\\2021/", 13, u""},
        {u"\\\\server\\share\\a.qfx", 15, u"a.qfx"},
    };
    for (const Case &c : cases) {
        const QStringView path(c.path);
        // A trailing separator gives a start equal to the path's length and an empty name.
        EXPECT_EQ(FileNameStart(path), c.start) << path.toString().toStdString();
        EXPECT_EQ(FileNamePart(path), QStringView(c.name)) << path.toString().toStdString();
    }
}

} // namespace
