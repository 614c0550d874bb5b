/*
 * Tests the .lng reader: splitting raw bytes into lines, grouping lines into sections by their
 * headers, finding a section's lines by name, and splitting one line into a numeric key and a
 * text. A lookup falls back to the lines found before the first header. The cases cover the input
 * that hand-written translation files bring: a byte order mark, mixed line endings, brackets
 * inside values, signed or overflowing keys, repeated or empty sections and invalid UTF-8.
 */
#include "i18n/lng_file.h"

#include "i18n_test_util.h"

#include <gtest/gtest.h>

namespace {

QStringList sectionLines(const TLanguageFileContent &content, const QString &name)
{
    const QStringList *lines = FindSectionLines(content, name);
    return lines ? *lines : QStringList{QStringLiteral("<none>")};
}

TEST(LngFile, SkipsBomAndSplitsEveryLineEnding)
{
    // CRLF, LF and a lone CR mixed; the byte order mark must not become part of the first header.
    const QByteArray data("\xEF\xBB\xBF" "[A]\r\n1=a\n2=b\r3=c\r\n\r\n4=d");
    const QStringList lines = SplitLanguageFileLines(data);
    // The splitter keeps the empty line between two CRLFs; ParseLanguageFile drops it.
    EXPECT_EQ(lines, (QStringList{"[A]", "1=a", "2=b", "3=c", "", "4=d"}));

    const TLanguageFileContent content = ParseLanguageFile(data);
    ASSERT_EQ(content.size(), 1);
    EXPECT_EQ(content[0].name, "A");
    EXPECT_EQ(content[0].lines, (QStringList{"1=a", "2=b", "3=c", "4=d"}));
}

TEST(LngFile, DecodesUtf8)
{
    const TLanguageFileContent content = ParseLanguageFile("[TfmMain]\n29003 = \xC3\x9C" "ber %s\n");
    EXPECT_EQ(ParseTranslationLine(content[0].lines[0]).value, QString::fromUtf8("\xC3\x9C" "ber %s"));
}

TEST(LngFile, SectionHeaderOnlyWhenLineStartsWithBracket)
{
    struct Case { const char *line; bool header; const char *name; };
    // A header needs '[' as its first non-blank character; the name is trimmed, ends at ']' or the
    // line's end, and text after ']' is ignored, so "x[y]" and "= [y]" stay data.
    const Case cases[] = {
        {"[TfmCategory]", true, "TfmCategory"},
        {"  \t[TfmCategory]", true, "TfmCategory"},
        {"[ TfmCategory ] trailing", true, "TfmCategory"},
        {"[NoClose", true, "NoClose"},
        {"[]", true, ""},
        {"10 = Press [Enter]", false, ""},
        {"x[y]", false, ""},
        {"= [y]", false, ""},
    };
    for (const Case &c : cases) {
        QString name;
        EXPECT_EQ(IsSectionHeader(QString::fromUtf8(c.line), &name), c.header) << c.line;
        if (c.header)
            EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.line;
    }
}

TEST(LngFile, ValueWithBracketStaysInItsSection)
{
    const TLanguageFileContent content = ParseLanguageFile("[TfmMain]\n29010 = Press [Enter]\n29011 = Next\n");
    ASSERT_EQ(content.size(), 1);
    EXPECT_EQ(content[0].lines.size(), 2);
    const TTranslationLine line = ParseTranslationLine(content[0].lines[0]);
    EXPECT_EQ(line.key, 29010);
    EXPECT_EQ(line.value, "Press [Enter]");
}

TEST(LngFile, KeyAndValueParsing)
{
    struct Case { const char *line; quint16 key; const char *value; };
    // Blanks and tabs around key and value are trimmed, and the value starts after the first '='
    // only. Keys that are negative, contain a blank, are not numbers or exceed 65535 give key 0
    // while the value still parses. 80537 is 65536 + 15001, so a key cut to 16 bits instead of
    // rejected would alias 15001.
    const Case cases[] = {
        {"15001 =  Category  ", 15001, "Category"},
        {"\t15001\t=\tCategory\t", 15001, "Category"},
        {"15001=Category", 15001, "Category"},
        {"abc = x", 0, "x"},
        {"15001 = a = b", 15001, "a = b"},
        {"15001 =", 15001, ""},
        {"= value", 0, "value"},
        {"no equals sign", 0, ""},
        {"65535 = top", 65535, "top"},
        {"65536 = too big", 0, "too big"},
        {"80537 = would wrap to 15001", 0, "would wrap to 15001"},
        {"-1 = negative", 0, "negative"},
        {"+15001 = plus", 15001, "plus"},
        {"1 5001 = inner blank", 0, "inner blank"},
        {"00015001 = zeros", 15001, "zeros"},
        {"99999999999999999999 = huge", 0, "huge"},
        {"15001 = 100%", 15001, "100%"},
    };
    for (const Case &c : cases) {
        const TTranslationLine line = ParseTranslationLine(QString::fromUtf8(c.line));
        EXPECT_EQ(line.key, c.key) << c.line;
        EXPECT_EQ(line.value, QString::fromUtf8(c.value)) << c.line;
    }
}

TEST(LngFile, TrimRemovesOnlyBlanksAndTabs)
{
    EXPECT_EQ(TrimLngBlanks(" \t a b \t "), "a b");
    // A leading non-ASCII character is kept; only space and tab count as blanks.
    EXPECT_EQ(TrimLngBlanks(QString::fromUtf8("\xC2\xA0x")), QString::fromUtf8("\xC2\xA0x"));
    EXPECT_EQ(TrimLngBlanks("   "), "");
}

TEST(LngFile, LinesBeforeFirstHeaderFormDefaultSection)
{
    // Lines before the first header form the section named "---default---".
    const TLanguageFileContent content = ParseLanguageFile("1 = one\n2 = two\n[B]\n3 = three\n");
    ASSERT_EQ(content.size(), 2);
    EXPECT_EQ(content[0].name, "---default---");
    EXPECT_EQ(sectionLines(content, "B"), QStringList{"3 = three"});
    // A window without its own section gets the default lines.
    EXPECT_EQ(sectionLines(content, "TfmCategory"), (QStringList{"1 = one", "2 = two"}));
}

TEST(LngFile, FileWithoutHeadersAppliesToEverySection)
{
    const TLanguageFileContent content = ParseLanguageFile("15001 = Cat\n30018 = Mine\n");
    for (const char *name : {"TfmCategory", "TDM", "anything"})
        EXPECT_EQ(sectionLines(content, name), (QStringList{"15001 = Cat", "30018 = Mine"})) << name;
}

TEST(LngFile, NoSectionAndNoDefaultFindsNothing)
{
    const TLanguageFileContent content = ParseLanguageFile("[A]\n1 = x\n");
    // Without a matching section or a default one, the lookup gives nullptr, also for an empty
    // file.
    EXPECT_EQ(FindSectionLines(content, "B"), nullptr);
    EXPECT_EQ(FindSectionLines(ParseLanguageFile(""), "B"), nullptr);
}

TEST(LngFile, SectionNamesIgnoreLetterCase)
{
    const TLanguageFileContent content = ParseLanguageFile("[TDM]\n30018 = x\n");
    EXPECT_EQ(sectionLines(content, "Tdm"), QStringList{"30018 = x"});
    EXPECT_EQ(sectionLines(content, "tdm"), QStringList{"30018 = x"});
}

TEST(LngFile, DuplicateSectionFirstWinsAndEmptyHeaderCreatesNoEntry)
{
    // [A] followed straight by [B] has no lines and gets no entry, leaving B, a and b; a lookup
    // takes the first match, so B's lines come from [B], not [b].
    const TLanguageFileContent content =
        ParseLanguageFile("[A]\n[B]\n1 = first\n[a]\n2 = a-lines\n[b]\n3 = second\n");
    // [A] has no lines: no entry, so [a] further down is the first A.
    ASSERT_EQ(content.size(), 3);
    EXPECT_EQ(sectionLines(content, "A"), QStringList{"2 = a-lines"});
    EXPECT_EQ(sectionLines(content, "B"), QStringList{"1 = first"});
}

TEST(LngFile, EmptyAndBlankLinesAreSkipped)
{
    const TLanguageFileContent content = ParseLanguageFile("\n  \n\t\n[A]\n\n 1 = x \n\n");
    ASSERT_EQ(content.size(), 1);
    // Lines are stored as written; trimming happens only when a line is parsed.
    EXPECT_EQ(content[0].lines, QStringList{" 1 = x "}); // kept unchanged
}

TEST(LngFile, InvalidUtf8NeverBreaksParsing)
{
    // Invalid bytes still leave key 1 and a value ending in "ok".
    const TLanguageFileContent content = ParseLanguageFile(QByteArray("[A]\n1 = \xFF\xFE ok\n"));
    ASSERT_EQ(content.size(), 1);
    EXPECT_EQ(ParseTranslationLine(content[0].lines[0]).key, 1);
    EXPECT_TRUE(ParseTranslationLine(content[0].lines[0]).value.endsWith("ok"));
}

} // namespace
