#include "import/ParsedTransaction.h"
#include "import/import_parser.h"
#include "import/statement_file.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

struct Collected {
    QStringList payees;
    int resets = 0;
    int count = 0;
    QString error;
    bool cancelled = false;
};

Collected importPath(const QString &path, int dateChoice = 0, const TLoadCallback &progress = {})
{
    Collected c;
    TParsedAccountRegistry accounts;
    const TCSVConfigProvider guess = [](const QString &file) { return GuessCSVConfig(file); };
    const TStatementRead read = ImportStatementFile(
        path, dateChoice, accounts, [&c] { ++c.resets; c.payees.clear(); },
        [&c](TParsedTransaction *t) { c.payees.append(t->Payee()); }, progress, guess);
    c.count = read.Count;
    c.error = read.Error;
    c.cancelled = read.Cancelled;
    return c;
}

Collected importFile(const char *name, int dateChoice = 0)
{
    return importPath(fixturePath(QStringLiteral("import/") + QLatin1String(name)), dateChoice);
}

const QString kNotAStatement =
    QStringLiteral("no transactions found in this file: not an OFX, QIF or CSV statement");

TEST(ChooseReader, ByExtension)
{
    struct Case {
        const char *file;
        QStringList payees;
        int resets;
        QString error;
    };
    const Case cases[] = {
        {"choose_reader.ofx", {QStringLiteral("AT&T")}, 0, {}},
        {"choose_reader_noext", {QStringLiteral("AT&T")}, 0, {}},
        {"choose_reader.qif", {QStringLiteral("FIRST"), QStringLiteral("SECOND")}, 1, {}},
        {"choose_reader.csv", {QStringLiteral("SHOP")}, 0, {}},
        {"choose_reader.txt", {}, 0, kNotAStatement},
        {"missing.qif", {}, 0, QStringLiteral("no such file")},
    };
    for (const Case &c : cases) {
        const Collected got = importFile(c.file);
        EXPECT_EQ(got.payees, c.payees) << c.file;
        EXPECT_EQ(got.resets, c.resets) << c.file;
        EXPECT_EQ(got.count, c.payees.size()) << c.file;
        EXPECT_EQ(got.error, c.error) << c.file;
    }
}

TEST(ChooseReader, FilesThatGiveNothingSayWhy)
{
    const QString dir = freshTestDir();
    auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile f(dir + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // Sparse: the size is over the limit without taking the space.
    const QString huge = write(QStringLiteral("huge.ofx"), {});
    ASSERT_TRUE(QFile(huge).resize(kMaxStatementFileSize + 1));
    QFile::copy(huge, dir + QStringLiteral("/huge.csv"));
    struct Case { QString path; QString error; };
    const Case cases[] = {
        {huge, StatementFileTooLarge()},
        {dir + QStringLiteral("/huge.csv"), StatementFileTooLarge()},
        {write(QStringLiteral("README"), "Tallowby\n========\nA household ledger.\n"), kNotAStatement},
        {write(QStringLiteral("empty.qif"), ""), QStringLiteral("no transactions found in this file")},
        {write(QStringLiteral("header.csv"), "Date,Amount\n"), QStringLiteral("no transactions found in this file")},
        {write(QStringLiteral("nothing.ofx"), "<OFX><STMTRS><ACCTTYPE>CHECKING</STMTRS></OFX>"),
         QStringLiteral("no transactions found in this file")},
        {dir, QStringLiteral("is a directory")},
    };
    for (const Case &c : cases) {
        const Collected got = importPath(c.path);
        EXPECT_EQ(got.error, c.error) << c.path.toStdString();
        EXPECT_EQ(got.count, 0) << c.path.toStdString();
    }
    EXPECT_TRUE(StatementFileTooLarge().startsWith(QLatin1String("file too large")));
}

TEST(ChooseReader, CancellingIsNoError)
{
    const Collected got = importPath(fixturePath(QStringLiteral("import/choose_reader.ofx")), 0,
                                     [](int mode, int) { return mode != lmProgress; });
    EXPECT_TRUE(got.cancelled);
    EXPECT_TRUE(got.error.isEmpty());
    EXPECT_EQ(got.count, 0);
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
    TParsedAccountRegistry accounts;
    EXPECT_EQ(ParseStatementLines(lines, QStringLiteral("s.QFX"), accounts, QStringLiteral("m/d/y"), nullptr, count,
                                  nullptr),
              1);
    EXPECT_EQ(ParseStatementLines(lines, QStringLiteral("s.doc"), accounts, QStringLiteral("m/d/y"), nullptr, count,
                                  nullptr),
              0);
    EXPECT_EQ(received, 1);
}

} // namespace
