#pragma once
// The budget-file engine: the only door to SQLCipher. Everything that comes from
// outside reaches SQL as a bound parameter, never as SQL text.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// An error of the engine, carrying the engine's own message.
class TDbError : public std::runtime_error
{
public:
    explicit TDbError(const QString &message, int code = 0);
    QString message() const { return m_message; }
    int code() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

enum class TOpenResult { Opened, PasswordFailed, Failed };

// Named (":from_date") or, with an empty name, positional values.
using TDbParams = QList<QPair<QString, QVariant>>;

struct TDbColumnInfo
{
    QString name;
    QString declaredType; // as written in CREATE TABLE, e.g. "TEXT(31)"
    QString baseType;     // upper case, without the size: "TEXT"
    int size = 0;         // first number in parentheses, 0 when none
    int precision = 0;    // second number in parentheses, 0 when none
    bool primaryKey = false;
    bool autoIncrement = false; // INTEGER PRIMARY KEY AUTOINCREMENT
    bool notNull = false;
    QString defaultValue; // SQL text of the default, empty when none
};

struct TDbIndexInfo
{
    QString name;
    QStringList columns;
    bool unique = false;
    bool primaryKey = false;
    QString sql; // CREATE INDEX text, empty for indexes the engine made itself
};

class TDbConnection;

// A forward-only result set. Values: INTEGER -> qlonglong, REAL -> double,
// TEXT -> QString, BLOB -> QByteArray, NULL -> null QVariant.
class TDbQuery
{
public:
    TDbQuery(TDbQuery &&other) noexcept;
    TDbQuery &operator=(TDbQuery &&other) noexcept;
    ~TDbQuery();

    bool next();
    int columnCount() const;
    QString columnName(int i) const;
    int columnIndex(const QString &name) const; // case-insensitive, -1 when absent
    QVariant value(int i) const;
    QVariant value(const QString &name) const;
    qint64 int64(int i) const;
    QString text(int i) const;
    bool isNull(int i) const;

private:
    friend class TDbConnection;
    TDbQuery(TDbConnection *owner, sqlite3_stmt *stmt, const QString &sql);
    void release();
    TDbConnection *m_owner = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
};

class TDbConnection
{
public:
    TDbConnection();
    ~TDbConnection();
    TDbConnection(const TDbConnection &) = delete;
    TDbConnection &operator=(const TDbConnection &) = delete;

    // Opens an existing file. An empty password opens a plain file. A file that is
    // not a plain database and cannot be read is PasswordFailed; a plain file never is.
    // With a readOnlyReason the file is opened for reading only, and every statement
    // that would write fails with that reason.
    TOpenResult open(const QString &fileName, const QString &password, QString *errorMessage = nullptr,
                     const QString &readOnlyReason = QString());
    // Creates a new, empty database file marked as a budget file; fails when the file exists.
    static bool createFile(const QString &fileName, const QString &password, QString *errorMessage = nullptr);
    // True when the file starts with the header of a plain (unencrypted) database.
    static bool hasPlainHeader(const QString &fileName);

    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString fileName() const { return m_fileName; }
    bool isEncrypted() const { return m_encrypted; }
    bool isReadOnly() const { return !m_readOnlyReason.isEmpty(); }
    QString readOnlyReason() const { return m_readOnlyReason; }
    // From now until it closes, every statement that would write fails with reason.
    void refuseWrites(const QString &reason) { m_readOnlyReason = reason; }

    // Runs one statement that returns no rows; the number of rows affected.
    int execute(const QString &sql, const TDbParams &params = {});
    TDbQuery query(const QString &sql, const TDbParams &params = {});
    // First column of the first row; a null QVariant when there is no row.
    QVariant scalar(const QString &sql, const TDbParams &params = {});
    qint64 lastInsertId() const;

    // Transactions nest: only the outermost commits; a rollback anywhere undoes the group.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }
    // Another connection (the window's sync, on a thread of its own) writes the
    // same file: a statement waits up to waitMs for the other's lock instead of
    // failing at once, and a transaction takes the write lock when it begins.
    // Until the connection closes; 0 ends it.
    void shareFile(int waitMs);
    // True when the engine gave up the open transaction by itself (a full disk, an
    // I/O error): what was written in it is gone, and no statement runs until the
    // caller's transactions are unwound, so nothing is committed one row at a time.
    bool transactionLost() const;

    // Schema reading (user tables and views, no sqlite_ tables).
    QStringList tableNames();
    QList<TDbColumnInfo> columns(const QString &table);
    QList<TDbIndexInfo> indexes(const QString &table);
    QString tableSql(const QString &table);

    // Writes a compacted copy of the open database to destFile (which must not exist
    // and is created owner-only), encrypted with destPassword, or plain when it is empty.
    void exportTo(const QString &destFile, const QString &destPassword);
    // Changes the password of an encrypted database in place.
    void rekey(const QString &newPassword);
    // Takes the file for this connection alone until it closes; fails (SQLITE_BUSY)
    // while another connection reads or writes it.
    void lockExclusive();
    // The application id in the header of every budget file this program creates.
    static int budgetFileId();
    int applicationId();

    static QString quoteIdentifier(const QString &name);
    // The SQLCipher version of the linked engine; empty when a plain SQLite
    // without encryption was linked by mistake (every open then fails).
    static QString cipherVersion();
    // The key-derivation work factor of every encrypted file, kept in this one place.
    static int keyDerivationIterations();

private:
    friend class TDbQuery;
    sqlite3_stmt *prepare(const QString &sql, const TDbParams &params);
    void recycle(sqlite3_stmt *stmt, const QString &sql);
    [[noreturn]] void fail(int rc) const;
    void registerFunctions();

    sqlite3 *m_db = nullptr;
    QString m_fileName;
    bool m_encrypted = false;
    QString m_readOnlyReason;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    bool m_shared = false;
    bool m_outerBegin = false; // the outermost transaction is BEGIN IMMEDIATE, not a savepoint
    QList<QPair<QString, sqlite3_stmt *>> m_cache; // idle prepared statements
};

// Runs a group of writes as one transaction; rolls back unless commit() was called.
class TDbTransaction
{
public:
    explicit TDbTransaction(TDbConnection &db) : m_db(db) { m_db.begin(); }
    ~TDbTransaction();
    void commit();
    TDbTransaction(const TDbTransaction &) = delete;
    TDbTransaction &operator=(const TDbTransaction &) = delete;

private:
    TDbConnection &m_db;
    bool m_done = false;
};
