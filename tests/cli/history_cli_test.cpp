// undo, redo and history of tallowby-cli on the history the budget file keeps.
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "import/data_module.h"
#include "support/test_env.h"

#include <QDir>

namespace {

// Lists every transaction as "tid:notes" in tid order, so a comparison checks both which rows
// exist and that they kept their ids. A file that will not open yields the single entry "<not
// open>", which makes the comparison fail visibly instead of crashing the test.
QStringList notesOf(const QString &file)
{
    TDbConnection db;
    QStringList notes;
    if (db.open(file, {}) != TOpenResult::Opened)
        return {QStringLiteral("<not open>")};
    TDbQuery q = db.query(QStringLiteral("SELECT tid || ':' || notes FROM transactions ORDER BY tid"));
    while (q.next())
        notes << q.text(0);
    return notes;
}

TEST(HistoryCli, UndoAndRedoADeletionFromAnotherRun)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        // Each row's notes equal its date, so every row can be recognised. In the freshly
        // initialised file they get tids 1, 2 and 3, which the expected "3:2024-04-01" below
        // relies on.
        for (const char *day : {"2024-03-01", "2024-03-31", "2024-04-01"})
            db.execute(QStringLiteral("INSERT INTO transactions (tdate, notes) VALUES (:d, :d)"),
                       {{QStringLiteral(":d"), QString::fromLatin1(day)}});
    }
    const QStringList all = notesOf(file);
    // The three rows were written straight through TDbConnection, not by a CLI command, so they
    // leave no history entry. The first undo therefore fails with code 1 and the exact message on
    // stderr.
    const CliResult empty = runCli({QStringLiteral("undo"), file});
    EXPECT_EQ(empty.code, 1);
    EXPECT_EQ(empty.err, QStringLiteral("Nothing to undo.\n"));

    // The range includes both ends: 2024-03-01 and 2024-03-31 are deleted and 2024-04-01 stays,
    // hence "Delete 2 Transactions".
    ASSERT_EQ(runCli({QStringLiteral("delete-range"), file, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")}).code, 0);
    const QStringList left = notesOf(file);
    EXPECT_EQ(left, QStringList{QStringLiteral("3:2024-04-01")});

    const CliResult history = runCli({QStringLiteral("history"), file});
    ASSERT_EQ(history.code, 0) << history.err.toStdString();
    // The newest entry is printed last, so the listing must end with the deletion marked done.
    EXPECT_TRUE(history.out.endsWith(QStringLiteral("  done    Delete 2 Transactions\n"))) << history.out.toStdString();

    const CliResult undo = runCli({QStringLiteral("undo"), file});
    ASSERT_EQ(undo.code, 0) << undo.err.toStdString();
    EXPECT_EQ(undo.out, QStringLiteral("Undo Delete 2 Transactions\n"));
    // Undo must bring back the same tids, not just equal notes, which is why notesOf prefixes each
    // row with its tid.
    EXPECT_EQ(notesOf(file), all) << "the rows come back with their ids";

    const CliResult json = runCli({QStringLiteral("history"), file, QStringLiteral("--json")});
    // After the undo, the JSON listing still holds the deletion, flagged as undone and kept for
    // redo.
    EXPECT_TRUE(json.out.contains(QStringLiteral("\"undone\":true"))) << json.out.toStdString();

    const CliResult redo = runCli({QStringLiteral("redo"), file});
    ASSERT_EQ(redo.code, 0) << redo.err.toStdString();
    EXPECT_EQ(redo.out, QStringLiteral("Redo Delete 2 Transactions\n"));
    // Redo removes the same two rows again, leaving only tid 3. A second redo then finds nothing
    // to redo and reports it on stderr.
    EXPECT_EQ(notesOf(file), left);
    EXPECT_EQ(runCli({QStringLiteral("redo"), file}).err, QStringLiteral("Nothing to redo.\n"));
}

TEST(HistoryCli, DeletingByIdsIsAllOrNothing)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        for (const char *day : {"2024-03-01", "2024-03-02", "2024-03-03"})
            db.execute(QStringLiteral("INSERT INTO transactions (tdate, notes) VALUES (:d, :d)"),
                       {{QStringLiteral(":d"), QString::fromLatin1(day)}});
    }
    const QStringList all = notesOf(file);
    // Id 9 does not exist, so the whole command fails with code 1. Row 1 is left in place as well,
    // because nothing is deleted unless every listed id is found.
    const CliResult missing = runCli({QStringLiteral("delete-transactions"), file, QStringLiteral("--ids"), QStringLiteral("1,9")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Row 9: The row is no longer in the budget file."))) << missing.err.toStdString();
    EXPECT_EQ(notesOf(file), all);

    const CliResult two = runCli({QStringLiteral("delete-transactions"), file, QStringLiteral("--ids"), QStringLiteral("1,3")});
    ASSERT_EQ(two.code, 0) << two.err.toStdString();
    EXPECT_EQ(two.out, QStringLiteral("Delete 2 Transactions\n"));
    EXPECT_EQ(notesOf(file), QStringList{QStringLiteral("2:2024-03-02")});
    // Undoing the deletion by ids restores both rows with their original tids.
    EXPECT_EQ(runCli({QStringLiteral("undo"), file}).code, 0);
    EXPECT_EQ(notesOf(file), all);
    // A non-numeric id list is an argument error and returns code 2. Code 1 is kept for a command
    // that ran and failed.
    EXPECT_EQ(runCli({QStringLiteral("set-category"), file, QStringLiteral("0"), QStringLiteral("--ids"), QStringLiteral("x")}).code, 2);
}

// Returns the first column of the query's first row as text, or "<not open>" when the file cannot
// be opened, so the EXPECT_EQ that uses it reports the failure.
QString scalar(const QString &file, const QString &sql)
{
    TDbConnection db;
    if (db.open(file, {}) != TOpenResult::Opened)
        return QStringLiteral("<not open>");
    return db.scalar(sql).toString();
}

TEST(HistoryCli, CategoriesAndTransactionsAddedAndDeletedComeAndGoWithUndo)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    const auto cli = [&file](QStringList args) {
        args.insert(1, file);
        return runCli(args);
    };
    const CliResult food = cli({QStringLiteral("add-category"), QStringLiteral("Food"), QStringLiteral("--group"), QStringLiteral("Home")});
    ASSERT_EQ(food.code, 0) << food.err.toStdString();
    // The first output line is "catid N". The text after its first space is the new category id.
    const QString catid = food.out.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 1);
    EXPECT_EQ(food.out, QStringLiteral("catid %1\n").arg(catid)) << "the id alone, for scripts";
    // A second category with a name already taken fails with code 1 and leaves no history entry,
    // as the undo sequence at the end shows.
    EXPECT_EQ(cli({QStringLiteral("add-category"), QStringLiteral("Food")}).code, 1) << "the name is taken";

    const CliResult bread = cli({QStringLiteral("add-transaction"), QStringLiteral("2024-03-05"), QStringLiteral("2.50"),
                                 QStringLiteral("--category"), catid, QStringLiteral("--notes"), QStringLiteral("bread")});
    ASSERT_EQ(bread.code, 0) << bread.err.toStdString();
    // The typed amount 2.50 is stored as the integer 25000 in outflow, that is, in
    // ten-thousandths.
    EXPECT_EQ(scalar(file, QStringLiteral("SELECT tdate || ' ' || outflow || ' ' || catid || ' ' || notes FROM transactions")),
              QStringLiteral("2024-03-05 25000 %1 bread").arg(catid));
    // A date written as "5 March" is refused as an argument error, code 2.
    EXPECT_EQ(cli({QStringLiteral("add-transaction"), QStringLiteral("5 March"), QStringLiteral("1")}).code, 2);

    EXPECT_EQ(cli({QStringLiteral("delete-category"), catid}).code, 1) << "in use, no replacement named";
    // Replacing with 0 deletes the category and moves its transaction to catid 0, as the two
    // queries below check.
    const CliResult gone = cli({QStringLiteral("delete-category"), catid, QStringLiteral("--replace-with"), QStringLiteral("0")});
    ASSERT_EQ(gone.code, 0) << gone.err.toStdString();
    EXPECT_EQ(scalar(file, QStringLiteral("SELECT count(*) FROM categories")), QStringLiteral("0"));
    EXPECT_EQ(scalar(file, QStringLiteral("SELECT catid FROM transactions")), QStringLiteral("0"));

    // Undo runs newest first. This step restores the category with its name and group and puts its
    // id back on the transaction. The refused commands left no entries, so the next undo reaches
    // the added transaction and removes it.
    ASSERT_EQ(cli({QStringLiteral("undo")}).out, QStringLiteral("Undo Delete Category\n"));
    EXPECT_EQ(scalar(file, QStringLiteral("SELECT name || ' ' || groupname FROM categories WHERE catid=") + catid),
              QStringLiteral("Food Home"));
    EXPECT_EQ(scalar(file, QStringLiteral("SELECT catid FROM transactions")), catid);
    ASSERT_EQ(cli({QStringLiteral("undo")}).out, QStringLiteral("Undo Add Transaction\n"));
    EXPECT_EQ(scalar(file, QStringLiteral("SELECT count(*) FROM transactions")), QStringLiteral("0"));
}

} // namespace
