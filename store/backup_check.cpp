/*
 * CheckBackupFile runs its checks from cheapest to costliest and stops at the first that fails,
 * setting Problem and, where one applies, the flag that names the failure. Only a file that opens,
 * passes the integrity check and is recognised as a budget file gets its Rows filled, one count
 * per table, and TotalRows sums them. The file is opened on a local connection used only inside
 * the function.
 */
#include "backup_check.h"

#include "db_schema.h"
#include "engine.h"

#include <QFileInfo>

qint64 TBackupCheck::TotalRows() const
{
    qint64 total = 0;
    // Rows is empty unless every check passed, so the total is 0 for any file that failed.
    for (const qint64 n : Rows)
        total += n;
    return total;
}

TBackupCheck CheckBackupFile(const QString &file, const QString &pwd, const TSchema &schema)
{
    TBackupCheck check;
    const QFileInfo info(file);
    if (info.isDir()) {
        check.Problem = QStringLiteral("it is a directory");
        return check;
    }
    if (!info.isFile()) {
        check.Problem = QStringLiteral("it does not exist");
        return check;
    }
    // The engine would take an empty file for a new, empty database.
    if (info.size() == 0) {
        check.Problem = QStringLiteral("it is empty (0 bytes)");
        return check;
    }
    // A plain file is opened with an empty password, so whatever pwd holds does not matter for it.
    const bool plain = TDbConnection::hasPlainHeader(file);
    // An encrypted database is whole pages, and no page is smaller than 512 bytes.
    if (!plain && info.size() % 512 != 0) {
        check.NotABudgetFile = true;
        check.Problem = QStringLiteral("it is not a budget file");
        return check;
    }
    TDbConnection db;
    QString error;
    const TOpenResult opened = db.open(file, plain ? QString() : pwd, &error, QStringLiteral("a backup is only checked"));
    if (opened == TOpenResult::PasswordFailed) {
        check.PasswordFailed = true;
        // The message depends only on whether a password was given at all.
        check.Problem = pwd.isEmpty()
            ? QStringLiteral("it is not a plain database: it is protected by a password, which was not given, or it is damaged")
            : QStringLiteral("it does not open with the password given: it is protected by another one, or it is damaged");
        return check;
    }
    if (opened != TOpenResult::Opened) {
        check.Problem = QStringLiteral("it does not open: %1").arg(error);
        return check;
    }
    check.Opened = true;
    check.Encrypted = db.isEncrypted();
    try {
        // Every page of every table and index is read: a damaged page of an
        // encrypted file fails its authentication here.
        const QString integrity = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (integrity != QLatin1String("ok")) {
            check.Problem = QStringLiteral("the integrity check failed: %1").arg(integrity.simplified());
            return check;
        }
        // The schema is judged only after the integrity check has passed.
        if (!TADODBSchema(db).IsBudgetFile(schema)) {
            check.NotABudgetFile = true;
            check.Problem = QStringLiteral("it is not a budget file");
            return check;
        }
        for (const QString &table : db.tableNames())
            check.Rows.insert(table, db.scalar(QStringLiteral("SELECT count(*) FROM ") + TDbConnection::quoteIdentifier(table)).toLongLong());
    } catch (const TDbError &e) {
        // Opened stays true here, and Rows may already hold the tables counted before the error.
        check.Problem = QStringLiteral("the integrity check failed: %1").arg(e.message());
    }
    return check;
}
