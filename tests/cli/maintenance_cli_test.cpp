#include <gtest/gtest.h>

#include "import/data_module.h"
#include "cli/cli_support.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

namespace {
const QString kCli = QStringLiteral("tallowby-cli");
QString notesOf(const QString &file, const QString &pwd = {})
{
    TDbConnection db;
    if (db.open(file, pwd) != TOpenResult::Opened)
        return QStringLiteral("<cannot open>");
    return db.scalar(QStringLiteral("SELECT notes FROM transactions")).toString();
}
} // namespace

TEST(MaintenanceCli, PlainAndEncryptedFiles)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        db.execute(QStringLiteral("INSERT INTO transactions (notes) VALUES ('rent')"));
    }
    const QStringList env{QStringLiteral("PW=ä \"b\" c"), QStringLiteral("NONE=")};
    const QString pw = QStringLiteral("ä \"b\" c");
    const QStringList withPw{QStringLiteral("--password-env"), QStringLiteral("PW")};

    EXPECT_EQ(runCli({QStringLiteral("set-password"), file, QStringLiteral("--new-password-env"), QStringLiteral("PW")}, env).code, 0);
    EXPECT_EQ(notesOf(file), QStringLiteral("<cannot open>"));
    EXPECT_EQ(notesOf(file, pw), QStringLiteral("rent"));

    const CliResult wrong = runCli({QStringLiteral("compact"), file});
    EXPECT_NE(wrong.code, 0);
    EXPECT_TRUE(wrong.err.contains(QLatin1String("wrong password")));
    EXPECT_EQ(runCli(QStringList{QStringLiteral("compact"), file} + withPw, env).code, 0);
    EXPECT_EQ(notesOf(file, pw), QStringLiteral("rent"));

    const QString copy = dir.filePath(QStringLiteral("copy.tlwf"));
    EXPECT_EQ(runCli(QStringList{QStringLiteral("copy"), file, copy} + withPw, env).code, 0);
    EXPECT_EQ(notesOf(copy, pw), QStringLiteral("rent"));
    EXPECT_NE(runCli(QStringList{QStringLiteral("copy"), file, file} + withPw, env).code, 0);

    const CliResult backup = runCli(QStringList{QStringLiteral("backup"), file} + withPw, env);
    ASSERT_EQ(backup.code, 0) << backup.err.toStdString();
    const QString written = backup.out.section(QStringLiteral(": "), 1).trimmed();
    EXPECT_TRUE(written.startsWith(QDir(testHome()).filePath(QStringLiteral("Documents/Tallowby/Backup/l_backup_"))));
    EXPECT_EQ(notesOf(written, pw), QStringLiteral("rent"));

    EXPECT_EQ(runCli(QStringList{QStringLiteral("set-password"), file, QStringLiteral("--new-password-env"), QStringLiteral("NONE")} + withPw, env).code, 0);
    EXPECT_EQ(notesOf(file), QStringLiteral("rent"));
}

TEST(MaintenanceCli, RefusesAFileTheProgramHasOpen)
{
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("busy.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    Tdm dm;
    ASSERT_EQ(dm.OpenFile(file, {}), TOpenResult::Opened);
    const CliResult r = runCli({QStringLiteral("compact"), file});
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains(QLatin1String("is open in Tallowby")));
    dm.DBConnectionClose();
    EXPECT_EQ(runCli({QStringLiteral("compact"), file}).code, 0);
}
