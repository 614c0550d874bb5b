// Whole-file operations stopped between any two of their file steps (the
// process ends on the spot, as when killed), and what the next start finds.
#include <gtest/gtest.h>

#include "import/data_module.h"
#include "store/file_ops.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kPw = QStringLiteral("s3cret");

// The notes of every transaction, or "" when the file does not open with pwd.
QString notesOf(const QString &file, const QString &pwd)
{
    TDbConnection db;
    if (db.open(file, pwd) != TOpenResult::Opened || db.isEncrypted() != !pwd.isEmpty())
        return {};
    return db.scalar(QStringLiteral("SELECT group_concat(notes, ',') FROM (SELECT notes FROM transactions ORDER BY tid)")).toString();
}

void makeLedger(const QString &file, const QString &pwd, const QStringList &notes)
{
    ASSERT_TRUE(TDbConnection::createFile(file, pwd));
    Tdm dm;
    ASSERT_EQ(dm.OpenFile(file, pwd), TOpenResult::Opened);
    dm.CheckDatabase();
    for (const QString &n : notes)
        dm.Connection().execute(QStringLiteral("INSERT INTO transactions (notes) VALUES (?1)"), {{QString(), n}});
}

// Runs operation in a child process that ends before file step stopAt; true
// when the operation finished without reaching that step.
bool finishedBefore(int stopAt, const std::function<bool()> &operation)
{
    const pid_t pid = fork();
    if (pid == 0) {
        int steps = 0;
        FileOps::setStepHook([&](const QString &) {
            if (steps++ == stopAt)
                _exit(10);
        });
        _exit(operation() ? 20 : 30);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 30) << "the operation failed";
    return WIFEXITED(status) && WEXITSTATUS(status) != 10;
}

QStringList trashed()
{
    return QDir(testHome() + QStringLiteral("/.local/share/Trash/files")).entryList(QDir::Files, QDir::Name);
}

enum class Op { Compact, Restore, PasswordOn, PasswordOff, Copy };

struct Case
{
    const char *name;
    Op op;
    QString before;   // password of the ledger before
    QString after;    // and after the operation
    QString finished; // notes of the ledger once the operation is done
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class StoppedOperation : public ::testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(StoppedOperation, LedgerOpensUnderItsNameWithAllRows)
{
    const Case c = GetParam();
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("ledger.tlwf"));
    const QString backup = dir.filePath(QStringLiteral("backup.tlwf"));
    const QString dest = dir.filePath(QStringLiteral("copy.tlwf"));
    makeLedger(file, c.before, {QStringLiteral("rent"), QStringLiteral("food")});
    makeLedger(backup, c.before, {QStringLiteral("old rent")});
    if (c.op == Op::Copy) {
        QFile old(dest);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older copy");
    }
    const QString original = QStringLiteral("rent,food");
    const QFile::Permissions perms = QFile::permissions(file);

    const auto operation = [&]() {
        TScriptedUi ui;
        Tdm dm(nullptr, &ui);
        dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("L"));
        dm.password = c.before;
        if (dm.OpenFile(file, c.before) != TOpenResult::Opened)
            return false;
        switch (c.op) {
        case Op::Compact: return dm.CompactDatabase();
        case Op::Restore: return dm.RestoreDatabase(backup, file);
        case Op::PasswordOn:
        case Op::PasswordOff: return dm.SetDBPassword(c.after);
        case Op::Copy: return dm.SaveDatabaseCopyTo(dest);
        }
        return false;
    };

    int stopAt = 0;
    for (; stopAt < 20; ++stopAt) {
        const bool finished = finishedBefore(stopAt, operation);
        SCOPED_TRACE(stopAt);
        // The ledger is complete under its own name, before or after.
        const QString asBefore = notesOf(file, c.before);
        const QString asAfter = notesOf(file, c.after);
        if (finished) {
            EXPECT_EQ(asAfter, c.finished);
            EXPECT_EQ(QFile::permissions(file), perms);
        }
        else
            EXPECT_TRUE(asBefore == original || asAfter == c.finished) << asBefore.toStdString() << asAfter.toStdString();
        // New copies are staged owner-only (the previous ledger keeps its own permissions).
        const QStringList staged{FileOps::stagingName(file) + QLatin1Char('_'), FileOps::passwordStagingName(file),
                                 dest + QStringLiteral(".~copy")};
        for (const QString &s : staged)
            if (QFile::exists(s))
                EXPECT_EQ(QFile::permissions(s) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions()) << s.toStdString();
        // The next open of each file settles what is left beside it: nothing of
        // ours stays (no unfinished copy, no journal), and an unfinished copy is
        // never taken for an earlier ledger and sent to the trash.
        const QStringList trashedBefore = trashed();
        Tdm::RecoverBudgetFile(file);
        if (c.op == Op::Copy)
            Tdm::RecoverBudgetFile(dest);
        for (const QString &s : FileOps::stagingFiles(file))
            EXPECT_FALSE(QFile::exists(s)) << s.toStdString();
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            EXPECT_TRUE(name == QLatin1String("ledger.tlwf") || name == QLatin1String("backup.tlwf") || name == QLatin1String("copy.tlwf")
                        || name.endsWith(QLatin1String(".lock")) || FileOps::isPreviousName(file, name)
                        || FileOps::isPreviousName(dest, name))
                << name.toStdString();
        EXPECT_EQ(trashed(), trashedBefore);
        if (c.op == Op::Copy) {
            const QString copied = notesOf(dest, c.before);
            EXPECT_TRUE(copied.isEmpty() ? !QFile::exists(dest) || QFileInfo(dest).size() == 13 : copied == original);
        }
        if (finished)
            break;
        // Back to the start for the next stop.
        QFile::remove(file);
        QFile::remove(dest);
        makeLedger(file, c.before, {QStringLiteral("rent"), QStringLiteral("food")});
        if (c.op == Op::Copy) {
            QFile old(dest);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an older copy");
        }
    }
    EXPECT_GT(stopAt, 1); // the operation has file steps at all
    EXPECT_LT(stopAt, 20);
}

INSTANTIATE_TEST_SUITE_P(Maintenance, StoppedOperation,
    ::testing::Values(Case{"Compact", Op::Compact, {}, {}, QStringLiteral("rent,food")},
                      Case{"Restore", Op::Restore, {}, {}, QStringLiteral("old rent")},
                      Case{"PasswordOn", Op::PasswordOn, {}, kPw, QStringLiteral("rent,food")},
                      Case{"PasswordOff", Op::PasswordOff, kPw, {}, QStringLiteral("rent,food")},
                      Case{"Copy", Op::Copy, {}, {}, QStringLiteral("rent,food")}),
    [](const auto &info) { return std::string(info.param.name); });

// What older builds could leave when stopped between two renames, and what
// recovery makes of it.
TEST(RecoverStaging, PutsBackTheLedgerAndSettlesLeftovers)
{
    struct Row
    {
        const char *what;
        QStringList ledger, staged, staged_, pw; // notes of each file; absent when empty
        QString expected;
        bool previousInTrash;
    };
    const QStringList a{QStringLiteral("a")}, b{QStringLiteral("b")};
    const QList<Row> rows{
        {"compaction between its renames", {}, a, a, {}, QStringLiteral("a"), true},
        {"restore between its renames", {}, a, b, {}, QStringLiteral("b"), true},
        {"only the staged file", {}, a, {}, {}, QStringLiteral("a"), false},
        {"password change before its rename", a, {}, {}, a, QStringLiteral("a"), false},
        {"restore before trashing the previous file", b, a, {}, {}, QStringLiteral("b"), true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        const QDir dir(freshTestDir());
        const QString file = dir.filePath(QStringLiteral("l.tlwf"));
        const QString T = FileOps::stagingName(file);
        const QList<QPair<QString, QStringList>> files{{file, r.ledger}, {T, r.staged}, {T + QLatin1Char('_'), r.staged_},
                                                       {FileOps::passwordStagingName(file), r.pw}};
        for (const auto &[name, notes] : files)
            if (!notes.isEmpty())
                makeLedger(name, {}, notes);
        const QDir trash(testHome() + QStringLiteral("/.local/share/Trash/files"));
        const qsizetype trashedBefore = trash.entryList(QDir::Files).size();
        Tdm::RecoverBudgetFile(file);
        EXPECT_EQ(notesOf(file, {}), r.expected);
        for (const QString &s : FileOps::stagingFiles(file))
            EXPECT_FALSE(QFile::exists(s)) << s.toStdString();
        EXPECT_EQ(trash.entryList(QDir::Files).size() - trashedBefore, r.previousInTrash ? 1 : 0);
    }
}

// What a stop in the middle of a step leaves beside the ledger, and what its
// next open makes of it: an unfinished copy (under its partial name, or beside
// its journal) is removed and said so, never put in the trash as an earlier
// ledger; a finished earlier copy that holds fewer transactions than the
// ledger goes to the trash with a note that says so.
TEST(RecoverStaging, UnfinishedCopiesAreRemovedAndSmallerOnesNamed)
{
    struct Row
    {
        const char *what;
        QStringList copies;   // each a budget file with one transaction
        QStringList journals; // each a journal of zeros
        QString note;         // the start of the one note; %1 the first copy, else the ledger follows
        bool trashed;
    };
    const QList<Row> rows{
        {"compaction stopped during its export", {QStringLiteral("l.~tlwf.~part")}, {QStringLiteral("l.~tlwf.~part-journal")},
         QStringLiteral("removed %1, an unfinished copy of an interrupted operation"), false},
        {"password removal stopped during its export", {QStringLiteral("l.tlwf.~pw.~part")}, {QStringLiteral("l.tlwf.~pw.~part-journal")},
         QStringLiteral("removed %1, an unfinished copy of an interrupted password change"), false},
        {"an older build's export stopped between two statements", {QStringLiteral("l.~tlwf")}, {QStringLiteral("l.~tlwf-journal")},
         QStringLiteral("removed %1, an unfinished copy of an interrupted operation"), false},
        {"a journal without its file", {}, {QStringLiteral("l.~tlwf-journal"), QStringLiteral("l.tlwf.~pw-journal")}, {}, false},
        {"a copy saved over the file, stopped before its rename", {QStringLiteral("l.tlwf.~copy")}, {},
         QStringLiteral("removed %1, an unfinished copy of an interrupted operation"), false},
        {"an older build's compacted copy with fewer transactions", {QStringLiteral("l.~tlwf")}, {},
         QStringLiteral("an earlier copy of "), true},
    };
    const QDir trash(testHome() + QStringLiteral("/.local/share/Trash/files"));
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        const QDir dir(freshTestDir());
        const QString file = dir.filePath(QStringLiteral("l.tlwf"));
        makeLedger(file, {}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        for (const QString &c : r.copies)
            makeLedger(dir.filePath(c), {}, {QStringLiteral("a")});
        for (const QString &j : r.journals)
            writeTestFile(dir.path(), j, QByteArray(512, '\0'));
        const qsizetype trashedBefore = trash.entryList(QDir::Files).size();
        QStringList notes;
        Tdm::RecoverBudgetFile(file, &notes);
        EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("l.tlwf")}));
        EXPECT_EQ(trash.entryList(QDir::Files).size() - trashedBefore, r.trashed ? 1 : 0);
        EXPECT_EQ(notesOf(file, {}), QStringLiteral("a,b,c"));
        if (r.note.isEmpty()) {
            EXPECT_TRUE(notes.isEmpty()) << notes.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        ASSERT_EQ(notes.size(), 1) << notes.join(QLatin1Char('\n')).toStdString();
        const QString expected = r.note.contains(QLatin1String("%1")) ? r.note.arg(dir.filePath(r.copies.first())) : r.note + file;
        EXPECT_TRUE(notes.first().startsWith(expected)) << notes.first().toStdString();
        if (r.trashed)
            EXPECT_TRUE(notes.first().endsWith(QLatin1String(" (it holds fewer transactions than the budget file: 1 instead of 3)")))
                << notes.first().toStdString();
    }

    // An encrypted ledger's earlier copy is counted with the password it is opened with.
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    makeLedger(file, kPw, {QStringLiteral("a"), QStringLiteral("b")});
    makeLedger(FileOps::stagingName(file), kPw, {QStringLiteral("a")});
    Tdm dm;
    ASSERT_EQ(dm.OpenFile(file, kPw), TOpenResult::Opened);
    ASSERT_EQ(dm.OpenNotices.size(), 1);
    EXPECT_TRUE(dm.OpenNotices.first().endsWith(QLatin1String(" (it holds fewer transactions than the budget file: 1 instead of 2)")))
        << dm.OpenNotices.first().toStdString();
}
