#pragma once
// Whether a file can stand in for a budget file: what a restore demands of a
// backup before it replaces anything, and what the list of backups shows.
#include <QMap>
#include <QString>

class TSchema;

struct TBackupCheck
{
    bool Opened = false;         // it opened: plain, or encrypted with the password given
    bool PasswordFailed = false; // not a plain database, and the password given does not open it
    bool Encrypted = false;
    bool NotABudgetFile = false; // no database at all, or one of another program
    QMap<QString, qint64> Rows;  // rows of each table, once it opened
    QString Problem;             // the check that failed and what it found; empty when all passed
    qint64 TotalRows() const;
};

// Reads file only. The checks, in order, up to the first that fails: it is a
// file and not empty; it opens (a plain database without a password, any other
// file of whole database pages, with pwd); the engine's integrity check passes;
// it is a budget file.
TBackupCheck CheckBackupFile(const QString &file, const QString &pwd, const TSchema &schema);
