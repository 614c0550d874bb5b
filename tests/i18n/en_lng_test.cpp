// The English file carried by the program defines every text: each section
// within its own key block, no empty text, no duplicate key.
#include "i18n/builtin_languages.h"
#include "i18n/lng_file.h"
#include "i18n/translatable.h"
#include "i18n_test_util.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <iterator>

namespace {

// A section name and the inclusive range of keys its entries may use; both ends count, so
// TfmCategory accepts 15001 through 15015.
struct TKeyBlock
{
    const char *section;
    int first;
    int last;
};

// Also drives the missing-section check and the valid file that the fault test builds, so a
// section added here needs its header in the English file.
const TKeyBlock kBlocks[] = {
    {"TfmAbout", 10001, 10014},
    {"TfmInitialSetup", 10101, 10206},
    {"TfmApproveTransactions", 11001, 11010},
    {"TfmBackupSetup", 12001, 12006},
    {"TfmBudgetFileManager", 13001, 13012},
    {"TfmBulkDelete", 14001, 14006},
    {"TfmCategory", 15001, 15015},
    {"TfmCSVConfig", 16001, 16024},
    {"TfmDBPassword", 17001, 17005},
    {"TfmReplaceDeletingCategory", 18001, 18008},
    {"TfmImportLoading", 20001, 20003},
    {"TfmImportTransactions", 21001, 21065},
    {"TfmSetDBPassword", 22001, 22007},
    {"TfmTransactionView", 25001, 25005},
    {"TfmWelcome", 26001, 26018},
    {"TfmSchedule", 27001, 27017},
    {"TfmTransaction", 28001, 28010},
    {"TfmMain", 29002, 29999},
    {"TDM", 30001, 30999},
    {"TfmSelfUpdate", 31001, 31008},
    {"TfmSelfTranslate", 32001, 32014},
    {"TfmHelp", 33001, 33004},
    {"TfmRuleEditor", 34001, 34040},
    {"TfmBudgetYear", 45001, 45006},
    {"TfmBudgetEstimate", 46001, 46012},
    {"TfmUpdateCheck", 64001, 64006},
};

// Linear search with case-insensitive names; nullptr means the section has no block, which the
// caller reports unless the section is credits.
const TKeyBlock *blockOf(const QString &section)
{
    for (const TKeyBlock &b : kBlocks)
        if (section.compare(QLatin1String(b.section), Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

// Accepts only a non-empty run of ASCII digits, so "+15001" and "-1" fail here even though
// ParseTranslationLine turns "+15001" into 15001.
bool isDecimal(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Everything wrong with the lines of an English file, one entry per fault.
QStringList englishFileProblems(const QStringList &lines, int *entryCount)
{
    // section keeps the header as written; seen maps the lower-cased section to keys already given
    // there, and headers holds lower-cased names so "[tfmcategory]" after "[TfmCategory]" counts
    // as a repeat.
    QString section;
    QHash<QString, QSet<int>> seen;
    QSet<QString> headers;
    QStringList problems;
    int entries = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const QString where = QStringLiteral("line %1: %2").arg(i + 1).arg(line);
        // Lines of only blanks and tabs are skipped before any other check.
        if (TrimLngBlanks(line).isEmpty())
            continue;
        QString name;
        // A repeated header is reported but still becomes the current section; because seen is
        // keyed by lower-cased name, keys repeated across the two headers are reported as
        // duplicates too.
        if (IsSectionHeader(line, &name)) {
            if (headers.contains(name.toLower()))
                problems << QStringLiteral("second section ") + where;
            headers.insert(name.toLower());
            if (!blockOf(name) && name.compare(QLatin1String("credits"), Qt::CaseInsensitive) != 0)
                problems << QStringLiteral("section with no key block, ") + where;
            section = name;
            continue;
        }
        // Each line before the first header gives one problem and is not parsed further.
        if (section.isEmpty()) {
            problems << QStringLiteral("text before the first section, ") + where;
            continue;
        }
        // Both the trimmed text before the first '=' must be plain digits and the parsed key
        // nonzero; "abc = x", "= value", a line without '=' and "65536 = x" (parsed as key 0) all
        // end here.
        const qsizetype eq = line.indexOf(u'=');
        const QString keyText = eq < 0 ? QString() : TrimLngBlanks(line.left(eq));
        const TTranslationLine entry = ParseTranslationLine(line);
        if (!isDecimal(keyText) || entry.key == 0) {
            problems << QStringLiteral("key is not a number, ") + where;
            continue;
        }
        // Counts every line with a valid key, including ones then reported as empty, duplicate or
        // outside their block.
        ++entries;
        if (entry.value.isEmpty())
            problems << QStringLiteral("empty text, ") + where;
        // Checked before inserting, so the first occurrence passes and each later repeat in that
        // section gives one problem.
        if (seen[section.toLower()].contains(entry.key))
            problems << QStringLiteral("key given twice, ") + where;
        seen[section.toLower()].insert(entry.key);
        if (section.compare(QLatin1String("credits"), Qt::CaseInsensitive) == 0) {
            if (entry.key != 1 && entry.key != 2)
                problems << QStringLiteral("credits has only keys 1 and 2, ") + where;
            continue;
        }
        // block is null only for a section already reported as lacking one, so its keys are not
        // range-checked again and each fault yields a single problem.
        const TKeyBlock *block = blockOf(section);
        if (block && (entry.key < block->first || entry.key > block->last))
            problems << QStringLiteral("key outside %1..%2 of %3, ").arg(block->first).arg(block->last).arg(section)
                            + where;
    }
    // With an empty input every section of kBlocks is reported here, one problem per section.
    for (const TKeyBlock &b : kBlocks)
        if (!headers.contains(QString::fromLatin1(b.section).toLower()))
            problems << QStringLiteral("missing section ") + QString::fromLatin1(b.section);
    *entryCount = entries;
    return problems;
}

// Loads the built-in English file before each test; a fatal failure in SetUp makes gtest skip the
// test body.
class EnglishFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = ReadBuiltinLanguage(QStringLiteral("en"));
        ASSERT_FALSE(data.isEmpty()) << "en.lng is not built into the program";
        // Blank lines are kept by the splitter, so i + 1 in the problem text matches the line
        // number in the file.
        lines = SplitLanguageFileLines(data);
    }
    QByteArray data;
    QStringList lines;
};

TEST_F(EnglishFile, EveryKeyInItsSectionsBlockAndEveryTextPresent)
{
    int entries = 0;
    const QStringList problems = englishFileProblems(lines, &entries);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // Catches a file that is well formed but cut down to a few entries, which the checks above
    // would pass.
    EXPECT_GT(entries, 300) << "the English file should define every text of the program";
}

TEST(EnglishFileCheck, FindsEachKindOfFault)
{
    // Every section but TfmCategory, which each case below supplies.
    QStringList good;
    // A minimal valid file: each section's header and its first key, leaving out TfmCategory so
    // each fault list below supplies it.
    for (const TKeyBlock &b : kBlocks)
        if (QLatin1String(b.section) != QLatin1String("TfmCategory"))
            good << QStringLiteral("[%1]").arg(QLatin1String(b.section)) << QStringLiteral("%1 = text").arg(b.first);
    int entries = 0;
    // Adding TfmCategory makes the file complete: no problems and one entry per block, 26.
    EXPECT_TRUE(englishFileProblems(good + QStringList{"[TfmCategory]", "15001 = Category"}, &entries).isEmpty());
    EXPECT_EQ(entries, int(std::size(kBlocks)));

    // Each list must yield exactly one problem: key past the block, another block's key, empty
    // text, repeated key, key not a number, unknown section (its key 1 is not range-checked),
    // repeated header in other case, credits key 3, text before any header, and an empty list
    // leaving TfmCategory missing.
    const QStringList faults[] = {
        {"[TfmCategory]", "15016 = one past the block"},
        {"[TfmCategory]", "29002 = another window's key"},
        {"[TfmCategory]", "15001 ="},
        {"[TfmCategory]", "15001 = a", "15001 = b"},
        {"[TfmCategory]", "abc = not a key"},
        {"[TfmCategory]", "15001 = a", "[TfmNoSuchWindow]", "1 = x"},
        {"[TfmCategory]", "15001 = a", "[tfmcategory]", "15002 = b"},
        {"[TfmCategory]", "15001 = a", "[credits]", "3 = x"},
        {"15001 = before any section", "[TfmCategory]"},
        {},
    };
    for (const QStringList &fault : faults)
        EXPECT_EQ(englishFileProblems(fault + good, &entries).size(), 1) << fault.join(u'|').toStdString();
}

TEST_F(EnglishFile, PlaceholdersAreOnlyPercentSAndPercentD)
{
    QStringList problems;
    for (const QString &line : lines) {
        if (IsSectionHeader(line))
            continue;
        const TTranslationLine entry = ParseTranslationLine(line);
        const QString &v = entry.value;
        // The next search starts two past the '%', so "%%" is consumed as a pair; a '%' at the end
        // sees a null QChar and is reported.
        for (qsizetype i = v.indexOf(u'%'); i >= 0; i = v.indexOf(u'%', i + 2)) {
            const QChar next = i + 1 < v.size() ? v.at(i + 1) : QChar();
            if (next != u's' && next != u'd' && next != u'%')
                problems << line;
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST_F(EnglishFile, ProgramNameKeysHaveOnePlaceholder)
{
    // The three keys where the program name goes: each English text needs exactly one %s, and
    // TextForKey must yield the shown name.
    const struct { const char *section; quint16 key; const char *shown; } keys[] = {
        {"TfmWelcome", 26001, "Welcome to Tallowby!"},
        {"TfmMain", 29003, "&About Tallowby"},
        {"TfmMain", 29127, "Tallowby Files"},
    };
    for (const auto &k : keys) {
        const QString text = builtinText(QString::fromLatin1(k.section), k.key);
        EXPECT_EQ(text.count(QStringLiteral("%s")), 1) << k.key;
        EXPECT_EQ(TextForKey(k.key, text), QString::fromLatin1(k.shown)) << k.key;
    }
}

TEST_F(EnglishFile, IsUtf8WithByteOrderMark)
{
    EXPECT_TRUE(data.startsWith("\xEF\xBB\xBF"));
    const QByteArray body = data.mid(3);
    // Invalid bytes decode to replacement characters that encode differently, so a failed round
    // trip shows the body is not valid UTF-8.
    EXPECT_EQ(QString::fromUtf8(body).toUtf8(), body) << "not valid UTF-8";
}

} // namespace
