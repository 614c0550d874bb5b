#include "import/ParsedTransaction.h"
#include "import/import_parser.h"
#include "import/statement_file.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace {

struct Collected {
    QStringList payees;
    int resets = 0;
    int count = 0;
};

Collected importFile(const char *name, int dateChoice = 0)
{
    Collected c;
    const TCSVConfigProvider guess = [](const QString &file) { return GuessCSVConfig(file); };
    c.count = ImportStatementFile(
        fixturePath(QStringLiteral("import/") + QLatin1String(name)), dateChoice, [&c] { ++c.resets; c.payees.clear(); },
        [&c](TParsedTransaction *t) { c.payees.append(t->Payee()); }, nullptr, guess);
    return c;
}

TEST(ChooseReader, ByExtension)
{
    struct Case {
        const char *file;
        QStringList payees;
        int resets;
    };
    const Case cases[] = {
        {"choose_reader.ofx", {QStringLiteral("AT&T")}, 0},
        {"choose_reader_noext", {QStringLiteral("AT&T")}, 0},
        {"choose_reader.qif", {QStringLiteral("FIRST"), QStringLiteral("SECOND")}, 1},
        {"choose_reader.csv", {QStringLiteral("SHOP")}, 0},
        {"choose_reader.txt", {}, 0},
        {"missing.qif", {}, 0},
    };
    for (const Case &c : cases) {
        const Collected got = importFile(c.file);
        EXPECT_EQ(got.payees, c.payees) << c.file;
        EXPECT_EQ(got.resets, c.resets) << c.file;
        EXPECT_EQ(got.count, c.payees.size()) << c.file;
    }
}

TEST(ChooseReader, QifDateChoiceIsTheFirstFormat)
{
    // Day first chosen already: no restart.
    const Collected got = importFile("choose_reader.qif", 1);
    EXPECT_EQ(got.resets, 0);
    EXPECT_EQ(got.count, 2);
}

TEST(ChooseReader, LinesOfOtherKindsReadNothing)
{
    QStringList lines;
    ASSERT_TRUE(LoadStatementLines(fixturePath(QStringLiteral("import/choose_reader.ofx")), lines));
    int received = 0;
    const TImportItemCallback count = [&received](TParsedTransaction *) { ++received; };
    EXPECT_EQ(ParseStatementLines(lines, QStringLiteral("s.QFX"), QStringLiteral("m/d/y"), nullptr, count, nullptr), 1);
    EXPECT_EQ(ParseStatementLines(lines, QStringLiteral("s.doc"), QStringLiteral("m/d/y"), nullptr, count, nullptr), 0);
    EXPECT_EQ(received, 1);
}

} // namespace
