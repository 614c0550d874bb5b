#include "i18n/message_format.h"

#include "i18n_test_util.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase
{
    const char *text;
    QVariantList args;
    const char *expected;
};

TEST(FormatMessage, FillsPlaceholdersByPosition)
{
    const FormatCase cases[] = {
        {"Delete category %s?", {QStringLiteral("Food")}, "Delete category Food?"},
        {"%d transactions in %s", {12, QStringLiteral("May")}, "12 transactions in May"},
        {"No placeholders", {}, "No placeholders"},
        {"100%% done", {}, "100% done"},
        {"%d", {qint64(-9000000000LL)}, "-9000000000"},
        {"%d", {QStringLiteral("42")}, "42"},
        {"%d", {2.9}, "2"},
        {"%s", {2.5}, "2.5"},
        {"%s%s", {QStringLiteral("a"), QStringLiteral("b")}, "ab"},
        {"Tallowby %s", {QString::fromUtf8("D\xC3\xA9j\xC3\xA0")}, "Tallowby D\xC3\xA9j\xC3\xA0"},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(formatMessage(QString::fromUtf8(c.text), c.args), QString::fromUtf8(c.expected)) << c.text;
}

// Translations are written by hand; a wrong placeholder must show what it can.
TEST(FormatMessage, FaultyTranslationsNeverCrash)
{
    const FormatCase cases[] = {
        // missing argument: the placeholder stays visible
        {"%s and %s", {QStringLiteral("one")}, "one and %s"},
        {"%d of %d", {}, "%d of %d"},
        // extra arguments are dropped
        {"Only %s", {QStringLiteral("a"), QStringLiteral("b"), 3}, "Only a"},
        {"Nothing", {QStringLiteral("a")}, "Nothing"},
        // reordered: "%d" gets text, "%s" gets a number; both shown as they are
        {"%d items in %s", {QStringLiteral("Food"), 5}, "Food items in 5"},
        // printf conversions that would read memory or write to it stay as text
        {"%n%n%x %p %ls %.999999s %", {QStringLiteral("a")}, "%n%n%x %p %ls %.999999s %"},
        {"trailing %", {}, "trailing %"},
        {"%", {}, "%"},
        {"%9:s", {QStringLiteral("a")}, "%9:s"},
        {"%99999:s", {QStringLiteral("a")}, "%99999:s"},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(formatMessage(QString::fromUtf8(c.text), c.args), QString::fromUtf8(c.expected)) << c.text;
}

TEST(FormatMessage, IndexedPlaceholdersLetTranslationsReorder)
{
    const QVariantList args{QStringLiteral("Food"), 5};
    EXPECT_EQ(formatMessage("%1:d items in %0:s", args), "5 items in Food");
    // after an indexed one, the next plain placeholder takes the following argument
    EXPECT_EQ(formatMessage("%0:s, %d", args), "Food, 5");
}

} // namespace
