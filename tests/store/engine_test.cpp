/*
 * Tests of TDbConnection and TDbTransaction, each on its own file path that newFile builds and
 * createFile then makes, plain or with a password. A test opens the file with open(), which
 * reports Opened, PasswordFailed or Failed, and only then runs execute or scalar. fillSample gives
 * a known table, row and user_version that later checks look for, including after export and
 * rekey. Errors come back as thrown TDbError, and transactions that are not committed leave the
 * connection with no transaction open.
 */
#include <gtest/gtest.h>

#include "store/engine.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

namespace {
// Only builds a path; the file itself is made later by createFile or QFile.
QString newFile(const QString &name = QStringLiteral("ledger.tlwf"))
{
    return QDir(freshTestDir()).filePath(name);
}

// A distinctive text, so EncryptionRoundTrip can search the raw file bytes for it: finding it
// there would mean the rows are stored in plain text.
const QString kNote = QStringLiteral("Zahnarzt Rechnung 4711 unverwechselbar");

// Leaves one row, with id 1 and the text kNote, and user_version 7; exportTo must carry both over,
// and the refused-commit test skips this row with id > 1.
void fillSample(TDbConnection &db)
{
    db.execute(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY AUTOINCREMENT, text TEXT(200))"));
    // Binds by name with the key ":t"; the other tests bind by position with an empty key and ?1.
    db.execute(QStringLiteral("INSERT INTO notes (text) VALUES (:t)"), {{QStringLiteral(":t"), kNote}});
    db.execute(QStringLiteral("PRAGMA user_version = 7"));
}
} // namespace

TEST(Engine, LinkedEngineEncrypts)
{
    EXPECT_FALSE(TDbConnection::cipherVersion().isEmpty());
}

TEST(Engine, CreateRefusesExistingFile)
{
    const QString file = newFile();
    ASSERT_TRUE(TDbConnection::createFile(file, {}));
    QString error;
    EXPECT_FALSE(TDbConnection::createFile(file, {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Engine, BoundParametersAreNeverSpliced)
{
    const QString file = newFile();
    ASSERT_TRUE(TDbConnection::createFile(file, {}));
    TDbConnection db;
    ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
    fillSample(db);
    const QString hostile = QStringLiteral("x'); DROP TABLE notes; --");
    // The text is bound, not spliced, so exactly 1 row is inserted and the table survives; the
    // count of 2 is the sample row plus this one, and the UPDATE's 2 shows execute returns the
    // number of changed rows.
    EXPECT_EQ(db.execute(QStringLiteral("INSERT INTO notes (text) VALUES (?1)"), {{QString(), hostile}}), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT text FROM notes WHERE id = ?1"), {{QString(), db.lastInsertId()}}).toString(), hostile);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM notes")).toInt(), 2);
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE notes SET text = 'a'")), 2);
}

TEST(Engine, ErrorsCarryTheEngineMessage)
{
    const QString file = newFile();
    ASSERT_TRUE(TDbConnection::createFile(file, {}));
    TDbConnection db;
    ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
    try {
        db.execute(QStringLiteral("SELECT * FROM nosuchtable"));
        FAIL() << "no error";
    } catch (const TDbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("no such table: nosuchtable"))) << e.message().toStdString();
    }
}

TEST(Engine, NestedTransactionRollsBackTheWholeGroup)
{
    const QString file = newFile();
    ASSERT_TRUE(TDbConnection::createFile(file, {}));
    TDbConnection db;
    ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
    fillSample(db);
    try {
        // The insert into the missing table throws inside outer after inner committed, so
        // unwinding outer must undo both 'a' and 'b'; the count of 1 is the sample row alone.
        TDbTransaction outer(db);
        db.execute(QStringLiteral("INSERT INTO notes (text) VALUES ('a')"));
        {
            TDbTransaction inner(db);
            db.execute(QStringLiteral("INSERT INTO notes (text) VALUES ('b')"));
            inner.commit();
        }
        db.execute(QStringLiteral("INSERT INTO nosuch VALUES (1)"));
        outer.commit();
    } catch (const TDbError &) {
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM notes")).toInt(), 1);
}

TEST(Engine, EncryptionRoundTrip)
{
    const QString file = newFile();
    // Quotes, a semicolon, a space and a non-ASCII letter would all break a password pasted into
    // SQL text.
    const QString password = QStringLiteral("p\"w 'ö\" ; x");
    ASSERT_TRUE(TDbConnection::createFile(file, password));
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, password), TOpenResult::Opened);
        EXPECT_TRUE(db.isEncrypted());
        fillSample(db);
    }
    // The connection above is out of scope before the raw bytes are read.
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_FALSE(bytes.contains(kNote.toUtf8()));
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    raw.close();

    TDbConnection db;
    QString error;
    EXPECT_EQ(db.open(file, QStringLiteral("wrong")), TOpenResult::PasswordFailed);
    // An encrypted file with no password offered fails the same way as with a wrong one.
    EXPECT_EQ(db.open(file, {}), TOpenResult::PasswordFailed);
    ASSERT_EQ(db.open(file, password), TOpenResult::Opened);

    // Removing the password: a plain copy with the same rows and user_version.
    const QString plain = newFile(QStringLiteral("plain.tlwf"));
    // An empty password makes the copy plain, which hasPlainHeader confirms below.
    db.exportTo(plain, {});
    db.close();
    EXPECT_TRUE(TDbConnection::hasPlainHeader(plain));
    ASSERT_EQ(db.open(plain, {}), TOpenResult::Opened);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT text FROM notes")).toString(), kNote);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 7);

    // And back to encrypted with another password; then rekey in place.
    const QString again = newFile(QStringLiteral("again.tlwf"));
    db.exportTo(again, QStringLiteral("second"));
    db.close();
    ASSERT_EQ(db.open(again, QStringLiteral("second")), TOpenResult::Opened);
    // After rekey, the old password "second" no longer opens the file.
    db.rekey(QStringLiteral("third"));
    db.close();
    EXPECT_EQ(db.open(again, QStringLiteral("second")), TOpenResult::PasswordFailed);
    ASSERT_EQ(db.open(again, QStringLiteral("third")), TOpenResult::Opened);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT text FROM notes")).toString(), kNote);
}

TEST(Engine, PlainFileIsNeverPasswordFailed)
{
    const QString notDb = newFile(QStringLiteral("garbage.tlwf"));
    QFile f(notDb);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A plain header followed by junk is reported as Failed with an error, not as PasswordFailed,
    // because the header shows the file is not encrypted.
    f.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4096, 'x'));
    f.close();
    TDbConnection db;
    QString error;
    EXPECT_EQ(db.open(notDb, {}, &error), TOpenResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(db.open(newFile(QStringLiteral("missing.tlwf")), {}), TOpenResult::Failed);

    // A plain file opens whatever password is offered.
    const QString plain = newFile();
    ASSERT_TRUE(TDbConnection::createFile(plain, {}));
    // The offered password is ignored for a plain file.
    EXPECT_EQ(db.open(plain, QStringLiteral("anything")), TOpenResult::Opened);
    EXPECT_FALSE(db.isEncrypted());
}

TEST(Engine, DialectFunctions)
{
    const QString file = newFile();
    ASSERT_TRUE(TDbConnection::createFile(file, {}));
    TDbConnection db;
    ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
    // SQLite has no year, month or now functions of its own; the connection provides them.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT year('2024-03-01')")).toInt(), 2024);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT month('2024-03-01 10:00:00')")).toInt(), 3);
    const QDateTime now = QDateTime::fromString(db.scalar(QStringLiteral("SELECT now()")).toString(),
                                                QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Allows 5 seconds between the SQL call and the clock read here.
    EXPECT_LE(qAbs(now.secsTo(QDateTime::currentDateTime())), 5); // local time, not UTC
}

// A change whose commit another program's read lock refuses is rolled back
// whole: the connection is out of the transaction and can write again.
TEST(Engine, ARefusedCommitLeavesNoTransactionOpen)
{
    const QString file = newFile();
    ASSERT_TRUE(TDbConnection::createFile(file, {}));
    TDbConnection writer, reader;
    ASSERT_EQ(writer.open(file, {}), TOpenResult::Opened);
    fillSample(writer);
    ASSERT_EQ(reader.open(file, {}), TOpenResult::Opened);
    {
        TDbTransaction readLock(reader);
        reader.scalar(QStringLiteral("SELECT count(*) FROM notes"));
        // Declared after readLock, so change unwinds first while the reader still holds its lock.
        TDbTransaction change(writer);
        writer.execute(QStringLiteral("INSERT INTO notes (text) VALUES ('refused')"));
        EXPECT_THROW(change.commit(), TDbError);
    }
    EXPECT_FALSE(writer.inTransaction());
    TDbTransaction again(writer);
    writer.execute(QStringLiteral("INSERT INTO notes (text) VALUES ('later')"));
    again.commit();
    // Only 'later' is found past id 1, so the refused insert was rolled back.
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT group_concat(text, '|') FROM notes WHERE id > 1")).toString(),
              QStringLiteral("later"));
}
