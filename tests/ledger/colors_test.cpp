/*
 * Tests the conversion between TColor values and stored text. colorToString writes an identifier
 * from a 52-entry table where one exists, and otherwise "$" with eight upper-case hex digits.
 * stringToColor reads identifiers, "$" hex and 32-bit decimals and returns no value for anything
 * else; stringToColorOr substitutes a default. Preset colours carry 04 in the top byte.
 */
#include <gtest/gtest.h>

#include "ledger/colors.h"

#include <QSet>

TEST(ColorText, IdentifiersBothWays)
{
    struct Case { TColor value; const char *text; };
    const Case cases[] = {
        {0x00000000, "clBlack"},     {0x000000FF, "clRed"},        {0x00FF0000, "clBlue"},
        {0x00FFFFFF, "clWhite"},     {0x00C0DCC0, "clMoneyGreen"}, {0x00F0CAA6, "clSkyBlue"},
        {0x00F0FBFF, "clCream"},     {0x00A4A0A0, "clMedGray"},    {0xFF000005, "clWindow"},
        {0xFF000008, "clWindowText"}, {0xFF00000F, "clBtnFace"},   {0xFF000000, "clScrollBar"},
        {0x1FFFFFFF, "clNone"},      {0x20000000, "clDefault"},    {0xFF000015, "cl3DDkShadow"},
        {0xFF00001E, "clMenuBar"},   {0xFF00001C, "clGradientInactiveCaption"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(colorToString(c.value), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(stringToColor(QString::fromLatin1(c.text)), c.value) << c.text;
    }
}

// Names are compared lower-cased, so two identifiers differing only in case would count as
// duplicates.
TEST(ColorText, TableIsCompleteAndUnique)
{
    const QList<TColorIdent> &table = colorIdentTable();
    EXPECT_EQ(table.size(), 52);
    QSet<TColor> values;
    QSet<QString> names;
    for (const TColorIdent &ident : table) {
        values.insert(ident.Value);
        names.insert(QString::fromLatin1(ident.Name).toLower());
        // Every identifier reads back to its value and writes back to itself.
        EXPECT_EQ(colorToString(ident.Value), QString::fromLatin1(ident.Name));
        EXPECT_EQ(stringToColor(QString::fromLatin1(ident.Name)), ident.Value);
    }
    EXPECT_EQ(values.size(), table.size());
    EXPECT_EQ(names.size(), table.size());
}

TEST(ColorText, ValuesWithoutIdentifierUseDollarHex)
{
    struct Case { TColor value; const char *text; };
    const Case cases[] = {
        {0x00123456, "$00123456"},
        {0x00ABCDEF, "$00ABCDEF"},
        {0x04999999, "$04999999"},   // preset: marker 04 and six digits
        {0x04CC99FF, "$04CC99FF"},
        {0x04FFFFFF, "$04FFFFFF"},
        {0x04000000, "$04000000"},   // preset black is not clBlack
        {0xFF000030, "$FF000030"},   // a system colour outside the table
        {0x00000001, "$00000001"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(colorToString(c.value), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(stringToColor(QString::fromLatin1(c.text)), c.value) << c.text;
    }
}

// The 27 presets count through three levels per channel. The low (red) byte changes at every step,
// the middle byte every 3 steps, and the third byte every 9. Each preset writes as "$04..." and
// never as an identifier. colorRgbPart drops the top byte.
TEST(ColorText, EveryPresetSurvivesARoundTrip)
{
    const QList<TColor> &presets = presetColors();
    ASSERT_EQ(presets.size(), 27);
    EXPECT_EQ(presets.first(), 0x04999999u);
    EXPECT_EQ(presets.at(1), 0x049999CCu);   // red changes fastest
    EXPECT_EQ(presets.at(3), 0x0499CC99u);
    EXPECT_EQ(presets.at(9), 0x04CC9999u);   // blue slowest
    EXPECT_EQ(presets.last(), LastPresetColor);
    for (TColor preset : presets) {
        EXPECT_TRUE(isPresetColor(preset));
        const QString text = colorToString(preset);
        EXPECT_TRUE(text.startsWith(QStringLiteral("$04"))) << text.toStdString();
        EXPECT_EQ(stringToColorOr(text, clWindow), preset) << text.toStdString();
    }
    EXPECT_EQ(colorRgbPart(0x04CC99FF), 0x00CC99FFu);
}

// Decimals are read as 32-bit patterns: -16777211 is 0xFF000005 (clWindow), 4278190088 is
// 0xFF000008 (clWindowText), and 67108863 is 0x03FFFFFF.
TEST(ColorText, ReadingAcceptsVariants)
{
    struct Case { const char *text; TColor value; };
    const Case cases[] = {
        {"clwindow", clWindow},       // identifiers ignore letter case
        {"CLRED", 0x000000FF},
        {"  clRed  ", 0x000000FF},
        {"$ff", 0x000000FF},          // short and lower-case hexadecimal
        {"$04cc99ff", 0x04CC99FF},
        {"255", 0x000000FF},          // decimal
        {"0", clBlack},
        {"67108863", 0x03FFFFFF},
        {"-16777211", clWindow},      // a negative decimal is the 32-bit pattern
        {"4278190088", clWindowText}, // unsigned decimal up to 32 bits
    };
    for (const Case &c : cases)
        EXPECT_EQ(stringToColor(QString::fromLatin1(c.text)), c.value) << c.text;
}

// The rejected texts are blanks, unknown names, "$" with no digits or more than eight, the "0x"
// prefix, signs, fractions, and decimals beyond 32 bits such as 4294967296 (2^32) and -2147483649.
TEST(ColorText, UnreadableTextKeepsTheDefault)
{
    const char *bad[] = {"", "   ", "clMauve", "$", "$123456789", "$12G456", "12.5", "0x10",
                         "+5", "- 5", "4294967296", "-2147483649", "red", "#FF0000"};
    for (const char *text : bad) {
        EXPECT_FALSE(stringToColor(QString::fromLatin1(text)).has_value()) << text;
        EXPECT_EQ(stringToColorOr(QString::fromLatin1(text), clWindowText), clWindowText) << text;
    }
}

// Both values with FF in the top byte are system colours; a plain colour and a preset are not.
TEST(ColorText, Kinds)
{
    EXPECT_TRUE(isSystemColor(clWindow));
    EXPECT_TRUE(isSystemColor(0xFF000000));
    EXPECT_FALSE(isSystemColor(0x00FF0000));
    EXPECT_FALSE(isSystemColor(0x04FFFFFF));
    EXPECT_FALSE(isPresetColor(0x00FFFFFF));
    EXPECT_FALSE(isPresetColor(clWindow));
}
