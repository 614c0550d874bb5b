/*
 * Wraps the SQLCipher build of SQLite behind TDbConnection, TDbQuery and TDbTransaction. A
 * connection opens or creates a budget file under a password, registers the program's own SQL
 * functions, and hands out statements through prepare, which reuses a small cache of compiled
 * statements and binds QVariant parameters. A TDbQuery steps one statement and gives it back to
 * the cache of the connection that prepared it when it is destroyed or moved over. Transactions
 * nest as numbered savepoints counted in m_depth, with BEGIN IMMEDIATE as the outer level while
 * the file is shared; TDbTransaction rolls back on destruction unless committed. Schema reading,
 * export to a new file and rekeying complete the connection's tools.
 */
#include "engine.h"
#include "base/clock.h"
#include "vector_state.h"

// Must be defined before the SQLCipher header so that sqlite3_key and sqlite3_rekey are declared.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstring>

namespace {

// Set per connection by openRaw and as the process default by applyCipherDefaults; an encrypted
// file opens only with the same count it was written with.
constexpr int kKdfIterations = 256000;
// Written into every new file by createFile and carried into copies by exportTo; budgetFileId
// returns it so callers can compare it with applicationId().
constexpr int kBudgetFileId = 0x544C5746; // "TLWF"
// recycle keeps at most this many idle compiled statements and finalizes the least recently
// returned beyond it.
constexpr int kStatementCacheSize = 32;

// With a handle, the connection's own last error text; without one (the open failed before a
// handle existed), the engine's generic text for rc.
QString engineMessage(sqlite3 *db, int rc)
{
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// Bool and every integer type bind as a 64-bit integer (true becomes 1), Double and Float as real,
// QDate as yyyy-MM-dd text, QDateTime as yyyy-MM-dd HH:mm:ss text without zone or milliseconds,
// QByteArray as a blob, and anything else as the UTF-8 of toString. SQLITE_TRANSIENT makes the
// engine copy the bytes, which is needed because each temporary QByteArray dies at the end of its
// case.
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    // Checked before the type switch, so a null QDate or QString binds SQL NULL rather than empty
    // text.
    if (v.isNull() || !v.isValid()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    case QMetaType::QDate: {
        const QByteArray t = v.toDate().toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), t.size(), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDateTime: {
        // The same text format fnNow produces, so timestamps written from either side compare as
        // plain text.
        const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), t.size(), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(stmt, index, b.constData(), b.size(), SQLITE_TRANSIENT);
        break;
    }
    // QString lands here; a type that toString cannot convert binds as empty text.
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), t.size(), SQLITE_TRANSIENT);
        break;
    }
    }
}

// SQL functions of the program's dialect that SQLite lacks.
void fnNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Takes the time from TClock, so now() in SQL matches what the program itself reads as the
    // current time.
    const QByteArray t = TClock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    sqlite3_result_text(ctx, t.constData(), t.size(), SQLITE_TRANSIENT);
}

// Serves both year() and month(): registerFunctions gives year a non-null user-data pointer and
// month none. Only the first 10 characters are parsed as an ISO date, so a stored yyyy-MM-dd
// HH:mm:ss timestamp is read by its date part; NULL or unparsable text gives NULL.
void fnDatePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QDate d = QDate::fromString(QString::fromUtf8(text).left(10), Qt::ISODate);
    if (!d.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    // Only the presence of the pointer matters, not what it points to.
    const bool year = sqlite3_user_data(ctx) != nullptr;
    sqlite3_result_int(ctx, year ? d.year() : d.month());
}

// tlw_row_hash(v1, v2, ...): a fingerprint of one row's values, type included
// (5 and '5' differ), under 2^40 so that a sum over millions of rows stays
// within 64 bits. The history compares rows with it.
void fnRowHash(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // The FNV-1a 64-bit offset basis; mix XORs in each byte and then multiplies by the FNV prime.
    quint64 h = 1469598103934665603ULL;
    auto mix = [&h](const void *data, int size) {
        const auto *p = static_cast<const unsigned char *>(data);
        for (int i = 0; i < size; ++i) {
            h ^= p[i];
            h *= 1099511628211ULL;
        }
    };
    for (int i = 0; i < argc; ++i) {
        // The storage class goes in first, so integer 5 and text '5' hash differently; a NULL
        // contributes only its type byte.
        const unsigned char type = static_cast<unsigned char>(sqlite3_value_type(argv[i]));
        mix(&type, 1);
        switch (type) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_value_int64(argv[i]);
            mix(&v, sizeof v);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_value_double(argv[i]);
            mix(&v, sizeof v);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void *data = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(argv[i]))
                                                   : sqlite3_value_blob(argv[i]);
            const int size = sqlite3_value_bytes(argv[i]);
            // Mixing the length before the bytes keeps ('ab','c') and ('a','bc') apart.
            mix(&size, sizeof size);
            mix(data, size);
            break;
        }
        default: break;
        }
    }
    // Folds high bits down before the mask, so bits above 40 still affect the result. Each hash is
    // at most 2^40 - 1, so a sum over 2^23 (about 8.4 million) rows stays below 2^63.
    h ^= h >> 29;
    sqlite3_result_int64(ctx, sqlite3_int64(h & ((quint64(1) << 40) - 1)));
}

// Whether two values differ, type included (5 and '5' differ, NULL equals NULL).
bool valuesDiffer(sqlite3_value *a, sqlite3_value *b)
{
    // Different storage classes differ at once; two NULLs share their type and fall to the
    // default, which counts them as equal.
    const int type = sqlite3_value_type(a);
    if (type != sqlite3_value_type(b))
        return true;
    switch (type) {
    case SQLITE_INTEGER: return sqlite3_value_int64(a) != sqlite3_value_int64(b);
    case SQLITE_FLOAT: return sqlite3_value_double(a) != sqlite3_value_double(b);
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void *pa = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
        const void *pb = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
        const int n = sqlite3_value_bytes(a);
        // Lengths are compared first; memcmp runs only on non-empty values, so two empty strings
        // are equal.
        return n != sqlite3_value_bytes(b) || (n > 0 && memcmp(pa, pb, size_t(n)) != 0);
    }
    default: return false;
    }
}

// tlw_sync_changed(name1, new1, old1, name2, new2, old2, ...): the names whose
// values differ, comma-separated; '' when none. The sync notes with it which
// columns of a row an action changed.
void fnSyncChanged(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QByteArray names;
    // Arguments go in triples; a trailing group of fewer than three is ignored. Example:
    // ('amount', 5, 4, 'memo', 'x', 'x') gives 'amount'.
    for (int i = 0; i + 2 < argc; i += 3) {
        if (!valuesDiffer(argv[i + 1], argv[i + 2]))
            continue;
        if (!names.isEmpty())
            names += ',';
        names += reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
    }
    sqlite3_result_text(ctx, names.constData(), names.size(), SQLITE_TRANSIENT);
}

// tlw_sync_gid(prefix, n): prefix followed by n as 8 big-endian bytes; global
// ids given to many rows at once, in the order of the sync table's key.
void fnSyncGid(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Big-endian order makes gids with the same prefix sort as blobs in the order of n. Example: a
    // 2-byte prefix and n = 1 give 10 bytes, the last eight being 00 00 00 00 00 00 00 01.
    const int size = sqlite3_value_bytes(argv[0]);
    QByteArray gid(static_cast<const char *>(sqlite3_value_blob(argv[0])), size);
    const quint64 n = quint64(sqlite3_value_int64(argv[1]));
    for (int shift = 56; shift >= 0; shift -= 8)
        gid.append(char((n >> shift) & 0xFF));
    sqlite3_result_blob(ctx, gid.constData(), int(gid.size()), SQLITE_TRANSIENT);
}

// tlw_sync_pack(value1, value2, ...): the values of a row the sync keeps after
// the row is gone, each as a type byte (0 null, 1 integer, 2 real, 3 text,
// 4 blob) and its bytes (8 for numbers, else a 4-byte length first), little-endian.
void fnSyncPack(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Example: integer 1 packs to 01 01 00 00 00 00 00 00 00 (9 bytes); text 'ab' packs to 03 02
    // 00 00 00 61 62.
    QByteArray out;
    out.reserve(argc * 12);
    auto put = [&out](quint64 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
    for (int i = 0; i < argc; ++i) {
        sqlite3_value *v = argv[i];
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            out.append(char(1));
            put(quint64(sqlite3_value_int64(v)), 8);
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            quint64 bits = 0;
            // memcpy takes the double's bit pattern unchanged, so a packed real unpacks to exactly
            // the same value.
            memcpy(&bits, &d, sizeof bits);
            out.append(char(2));
            put(bits, 8);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const bool text = sqlite3_value_type(v) == SQLITE_TEXT;
            const void *data = text ? static_cast<const void *>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
            const int size = sqlite3_value_bytes(v);
            out.append(char(text ? 3 : 4));
            put(quint32(size), 4);
            out.append(static_cast<const char *>(data), size);
            break;
        }
        default: out.append(char(0)); break;
        }
    }
    sqlite3_result_blob(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

// The message is kept both as the std::runtime_error text for what() and as a QString, together
// with the engine's result code.
TDbError::TDbError(const QString &message, int code)
    : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
{
}

// ---- TDbQuery --------------------------------------------------------------

TDbQuery::TDbQuery(TDbConnection *owner, sqlite3_stmt *stmt, const QString &sql)
    : m_owner(owner), m_stmt(stmt), m_sql(sql)
{
}

// The source's statement pointer is cleared so that only this object gives the statement back.
TDbQuery::TDbQuery(TDbQuery &&other) noexcept
    : m_owner(other.m_owner), m_stmt(other.m_stmt), m_sql(std::move(other.m_sql))
{
    other.m_stmt = nullptr;
}

// This object's own statement goes back to its cache before the other's is taken over.
TDbQuery &TDbQuery::operator=(TDbQuery &&other) noexcept
{
    if (this != &other) {
        release();
        m_owner = other.m_owner;
        m_stmt = other.m_stmt;
        m_sql = std::move(other.m_sql);
        other.m_stmt = nullptr;
    }
    return *this;
}

TDbQuery::~TDbQuery() { release(); }

// With an owner, the statement returns to that connection's cache for reuse; without one it is
// finalized here.
void TDbQuery::release()
{
    if (m_stmt && m_owner)
        m_owner->recycle(m_stmt, m_sql);
    else if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

// True for each row; false at the end and for a query without a statement.
bool TDbQuery::next()
{
    if (!m_stmt)
        return false;
    // A step may read or write pages of an encrypted file, or derive a key.
    ClearUpperVectorState();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // fail always throws TDbError, so any result other than a row or the end leaves next by
    // exception.
    m_owner->fail(rc);
}

int TDbQuery::columnCount() const { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }

QString TDbQuery::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

// Linear and case-insensitive: "TDate" finds a column named tdate; -1 when none matches.
int TDbQuery::columnIndex(const QString &name) const
{
    for (int i = 0; i < columnCount(); ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Integers come back as qlonglong, reals as double, text as QString, blobs as QByteArray and NULL
// as an invalid QVariant. Dates stay text here; callers convert them, as GetOneDate does through
// dateTimeFromDb.
QVariant TDbQuery::value(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT:
        return QVariant(text(i));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, i)),
                                   sqlite3_column_bytes(m_stmt, i)));
    default:
        return QVariant();
    }
}

// Unlike value(int), a name the result lacks throws instead of reading a wrong column.
QVariant TDbQuery::value(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw TDbError(QStringLiteral("no such column in result: %1").arg(name));
    return value(i);
}

qint64 TDbQuery::int64(int i) const { return sqlite3_column_int64(m_stmt, i); }

QString TDbQuery::text(int i) const
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    // The byte count keeps text with an embedded NUL whole; a NULL column gives a null QString.
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, i)) : QString();
}

bool TDbQuery::isNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }

// ---- TDbConnection ---------------------------------------------------------

TDbConnection::TDbConnection() = default;

// Closing rolls back a transaction still open, so destroying a connection mid-change discards the
// change.
TDbConnection::~TDbConnection() { close(); }

int TDbConnection::keyDerivationIterations() { return kKdfIterations; }

int TDbConnection::budgetFileId() { return kBudgetFileId; }

int TDbConnection::applicationId() { return scalar(QStringLiteral("PRAGMA application_id")).toInt(); }

// The empty BEGIN EXCLUSIVE and COMMIT pair is that first write transaction, so the lock is held
// when this returns rather than at the next change.
void TDbConnection::lockExclusive()
{
    execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    // The lock is taken by the first write transaction and then kept.
    execute(QStringLiteral("BEGIN EXCLUSIVE"));
    execute(QStringLiteral("COMMIT"));
}

// Worked out once per process on an in-memory database; empty when the linked engine lacks
// encryption, which open checks before anything else.
QString TDbConnection::cipherVersion()
{
    static const QString version = [] {
        sqlite3 *db = nullptr;
        QString v;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &stmt, nullptr) == SQLITE_OK
                && sqlite3_step(stmt) == SQLITE_ROW)
                v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            sqlite3_finalize(stmt);
        }
        sqlite3_close_v2(db);
        return v;
    }();
    return version;
}

// An encrypted file does not begin with the plain SQLite header, so a match means no password is
// in use; a file that cannot be read counts as not plain.
bool TDbConnection::hasPlainHeader(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

static void applyCipherDefaults(sqlite3 *db)
{
    // Process-wide default, so attached (exported) files get the same setting.
    const QByteArray pragma = "PRAGMA cipher_default_kdf_iter = " + QByteArray::number(kKdfIterations);
    sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
}

// Read-only opens never create; read-write opens create only when asked. Extended result codes are
// off so that open can compare rc with the primary SQLITE_NOTADB. *out is set even on failure and
// the caller must close it.
static int openRaw(const QString &fileName, const QString &password, bool create, sqlite3 **out, bool readOnly = false)
{
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 0);
        applyCipherDefaults(db);
        if (!password.isEmpty()) {
            const QByteArray key = password.toUtf8();
            rc = sqlite3_key(db, key.constData(), key.size());
            const QByteArray kdf = "PRAGMA kdf_iter = " + QByteArray::number(kKdfIterations);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db, kdf.constData(), nullptr, nullptr, nullptr);
        }
    }
    // The first read derives the key: kKdfIterations rounds of HMAC-SHA-1.
    ClearUpperVectorState();
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    *out = db;
    return rc;
}

// Closes any previous file first, so a failed open leaves the connection closed. A non-empty
// readOnlyReason opens the file read-only and is kept for prepare's refusal of writes.
TOpenResult TDbConnection::open(const QString &fileName, const QString &password, QString *errorMessage,
                                const QString &readOnlyReason)
{
    close();
    if (cipherVersion().isEmpty()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("the database engine has no encryption support");
        return TOpenResult::Failed;
    }
    if (!QFileInfo(fileName).isFile()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("file not found: %1").arg(fileName);
        return TOpenResult::Failed;
    }
    // A plain file opens whatever password is offered: it has none.
    const bool plain = hasPlainHeader(fileName) || QFileInfo(fileName).size() == 0;
    const QString key = plain ? QString() : password;
    sqlite3 *db = nullptr;
    // CREATE lets ATTACH make export targets; the file itself is known to exist.
    const int rc = openRaw(fileName, key, readOnlyReason.isEmpty(), &db, !readOnlyReason.isEmpty());
    if (rc != SQLITE_OK) {
        if (errorMessage)
            *errorMessage = engineMessage(db, rc);
        sqlite3_close_v2(db);
        // Only SQLITE_NOTADB on a file that is not plain counts as a wrong password; a damaged
        // plain file gives Failed.
        return (rc == SQLITE_NOTADB && !plain) ? TOpenResult::PasswordFailed : TOpenResult::Failed;
    }
    m_db = db;
    m_fileName = fileName;
    m_encrypted = !key.isEmpty();
    // Set on every open, because this setting is per connection and not stored in the file.
    execute(QStringLiteral("PRAGMA synchronous = FULL"));
    registerFunctions();
    m_readOnlyReason = readOnlyReason;
    return TOpenResult::Opened;
}

// Refuses an existing name so it never overwrites, and removes a partly written file on failure.
// It does not open the connection; the caller opens the new file afterwards.
bool TDbConnection::createFile(const QString &fileName, const QString &password, QString *errorMessage)
{
    if (QFileInfo::exists(fileName)) {
        if (errorMessage)
            *errorMessage = QStringLiteral("file already exists: %1").arg(fileName);
        return false;
    }
    sqlite3 *db = nullptr;
    int rc = openRaw(fileName, password, true, &db);
    // Writing the id writes the first page, so the file is a complete (and, with a
    // password, encrypted) database that is known as a budget file.
    const QByteArray mark = "PRAGMA application_id = " + QByteArray::number(kBudgetFileId);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, mark.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && errorMessage)
        *errorMessage = engineMessage(db, rc);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK)
        QFile::remove(fileName);
    return rc == SQLITE_OK;
}

// Cached statements are finalized before the handle closes. All per-file state is reset, m_shared
// included, so shareFile has to be called again after each open.
void TDbConnection::close()
{
    if (!m_db)
        return;
    for (auto &entry : m_cache)
        sqlite3_finalize(entry.second);
    m_cache.clear();
    if (m_depth > 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_depth = 0;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_fileName.clear();
    m_encrypted = false;
    m_readOnlyReason.clear();
    m_shared = false;
}

void TDbConnection::fail(int rc) const
{
    throw TDbError(engineMessage(m_db, rc), rc);
}

// Registered per connection, from open. -1 accepts any number of arguments; now is left
// non-deterministic because its result changes between calls.
void TDbConnection::registerFunctions()
{
    sqlite3_create_function(m_db, "now", 0, SQLITE_UTF8, nullptr, fnNow, nullptr, nullptr);
    // Static so the pointer stays valid as long as the connection uses it.
    static int yearTag = 1;
    sqlite3_create_function(m_db, "year", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &yearTag, fnDatePart, nullptr, nullptr);
    sqlite3_create_function(m_db, "month", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fnDatePart, nullptr, nullptr);
    sqlite3_create_function(m_db, "tlw_row_hash", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fnRowHash, nullptr, nullptr);
    sqlite3_create_function(m_db, "tlw_sync_changed", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fnSyncChanged,
                            nullptr, nullptr);
    sqlite3_create_function(m_db, "tlw_sync_pack", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fnSyncPack, nullptr,
                            nullptr);
    sqlite3_create_function(m_db, "tlw_sync_gid", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fnSyncGid, nullptr,
                            nullptr);
}

// The count says a transaction is open while the engine is back in autocommit: the engine ended it
// itself after an error, so prepare and commit refuse to go on.
bool TDbConnection::transactionLost() const { return m_db && m_depth > 0 && sqlite3_get_autocommit(m_db); }

sqlite3_stmt *TDbConnection::prepare(const QString &sql, const TDbParams &params)
{
    if (!m_db)
        throw TDbError(QStringLiteral("the budget file is not open"));
    if (transactionLost())
        throw TDbError(QStringLiteral("the change was abandoned after an earlier failure"), SQLITE_ABORT);
    sqlite3_stmt *stmt = nullptr;
    // Matched by exact SQL text and taken out of the cache while in use, so two live queries never
    // share one statement.
    for (int i = 0; i < m_cache.size(); ++i) {
        if (m_cache[i].first == sql) {
            stmt = m_cache.takeAt(i).second;
            break;
        }
    }
    if (!stmt) {
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), text.size(), &stmt, nullptr);
        if (rc != SQLITE_OK)
            fail(rc);
    }
    // A file opened for viewing says why it cannot change, instead of the engine's
    // bare "attempt to write a readonly database".
    if (!m_readOnlyReason.isEmpty() && !sqlite3_stmt_readonly(stmt)) {
        sqlite3_finalize(stmt);
        throw TDbError(m_readOnlyReason);
    }
    // Empty names bind positionally from 1; a name may come with or without its colon, so
    // "from_date" becomes ":from_date". An unknown name or a position past the statement's count
    // throws after finalizing the statement.
    int positional = 0;
    for (const auto &[name, value] : params) {
        int index = 0;
        if (name.isEmpty()) {
            index = ++positional;
        } else {
            const QByteArray n = (name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name).toUtf8();
            index = sqlite3_bind_parameter_index(stmt, n.constData());
        }
        if (index <= 0 || index > sqlite3_bind_parameter_count(stmt)) {
            sqlite3_finalize(stmt);
            throw TDbError(QStringLiteral("no parameter %1 in statement").arg(name.isEmpty() ? QString::number(positional) : name));
        }
        bindValue(stmt, index, value);
    }
    return stmt;
}

// Reset and cleared bindings let the next prepare start fresh; the most recent entry goes to the
// front and entries past the cache size are finalized from the back.
void TDbConnection::recycle(sqlite3_stmt *stmt, const QString &sql)
{
    if (!m_db) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    m_cache.prepend({sql, stmt});
    while (m_cache.size() > kStatementCacheSize)
        sqlite3_finalize(m_cache.takeLast().second);
}

// Steps to the end, discarding any rows, and returns the engine's change count of the last insert,
// update or delete.
int TDbConnection::execute(const QString &sql, const TDbParams &params)
{
    TDbQuery q(this, prepare(sql, params), sql);
    while (q.next()) {
    }
    return sqlite3_changes(m_db);
}

TDbQuery TDbConnection::query(const QString &sql, const TDbParams &params)
{
    return TDbQuery(this, prepare(sql, params), sql);
}

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant TDbConnection::scalar(const QString &sql, const TDbParams &params)
{
    TDbQuery q = query(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

qint64 TDbConnection::lastInsertId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

// On a shared file in autocommit the outer level is BEGIN IMMEDIATE, remembered in m_outerBegin;
// otherwise each level is a savepoint named by its depth, tlw_1 for the outermost and tlw_2 inside
// it.
void TDbConnection::begin()
{
    if (m_depth == 0 && m_shared && sqlite3_get_autocommit(m_db)) {
        // The write lock at once: a transaction that read first and then wanted to
        // write could be refused to avoid a deadlock with the other connection.
        execute(QStringLiteral("BEGIN IMMEDIATE"));
        m_outerBegin = true;
    } else {
        execute(QStringLiteral("SAVEPOINT tlw_%1").arg(m_depth + 1));
        if (m_depth == 0)
            m_outerBegin = false;
    }
    ++m_depth;
}

// waitMs is the busy timeout for the other connection's locks; zero or less stops waiting and
// leaves shared mode.
void TDbConnection::shareFile(int waitMs)
{
    if (!m_db)
        return;
    sqlite3_busy_timeout(m_db, waitMs);
    m_shared = waitMs > 0;
}

// Depth 1 opened with BEGIN IMMEDIATE ends with COMMIT; any other level releases its savepoint,
// for example RELEASE tlw_2 at depth 2.
void TDbConnection::commit()
{
    if (m_depth <= 0)
        return;
    if (transactionLost())
        throw TDbError(QStringLiteral("the change was abandoned after an earlier failure"), SQLITE_ABORT);
    execute(m_depth == 1 && m_outerBegin ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE tlw_%1").arg(m_depth));
    --m_depth;
}

void TDbConnection::rollback()
{
    if (m_depth <= 0)
        return;
    if (transactionLost()) {
        // The engine rolled everything back already; only our count is left to unwind.
        --m_depth;
        return;
    }
    const QString name = QStringLiteral("tlw_%1").arg(m_depth);
    --m_depth;
    if (m_depth == 0) {
        // The whole transaction: ROLLBACK always ends it, where releasing the
        // savepoint is a commit that another program's read lock can refuse,
        // which would leave the connection inside the transaction.
        execute(QStringLiteral("ROLLBACK"));
        return;
    }
    // ROLLBACK TO undoes the level but keeps the savepoint on the stack; the RELEASE then removes
    // it so the names stay in step with m_depth.
    execute(QStringLiteral("ROLLBACK TO ") + name);
    execute(QStringLiteral("RELEASE ") + name);
}

// Errors are swallowed because a destructor that throws during unwinding ends the program.
TDbTransaction::~TDbTransaction()
{
    if (!m_done) {
        try {
            m_db.rollback();
        } catch (...) {
        }
    }
}

// m_done is set only after the commit succeeds; when it throws, the destructor still rolls back.
void TDbTransaction::commit()
{
    m_db.commit();
    m_done = true;
}

// Doubles embedded quotes: my"t becomes "my""t".
QString TDbConnection::quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Tables and views in creation order; ESCAPE makes the underscore literal, which in LIKE otherwise
// matches any character, so only the engine's own sqlite_ tables are left out.
QStringList TDbConnection::tableNames()
{
    QStringList names;
    TDbQuery q = query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type IN ('table','view') "
        "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    while (q.next())
        names << q.text(0);
    return names;
}

QString TDbConnection::tableSql(const QString &table)
{
    return scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE"),
                  {{QString(), table}})
        .toString();
}

// sizeRe splits a declared type into base, size and precision: "NUMERIC(10, 2)" gives NUMERIC, 10,
// 2; "varchar(50)" gives VARCHAR, 50, 0; "integer" gives INTEGER, 0, 0.
QList<TDbColumnInfo> TDbConnection::columns(const QString &table)
{
    static const QRegularExpression sizeRe(QStringLiteral("^\\s*([^(]*?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"));
    const QString createSql = tableSql(table);
    QList<TDbColumnInfo> result;
    TDbQuery q = query(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    while (q.next()) {
        TDbColumnInfo c;
        c.name = q.value(QStringLiteral("name")).toString();
        c.declaredType = q.value(QStringLiteral("type")).toString();
        c.notNull = q.value(QStringLiteral("notnull")).toInt() != 0;
        c.defaultValue = q.value(QStringLiteral("dflt_value")).toString();
        c.primaryKey = q.value(QStringLiteral("pk")).toInt() != 0;
        const auto m = sizeRe.match(c.declaredType);
        c.baseType = (m.hasMatch() ? m.captured(1) : c.declaredType).toUpper();
        c.size = m.hasMatch() ? m.captured(2).toInt() : 0;
        c.precision = m.hasMatch() ? m.captured(3).toInt() : 0;
        result << c;
    }
    // AUTOINCREMENT shows only in the table's own SQL: an INTEGER key column declared with it.
    if (createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive)) {
        int keys = 0;
        for (const auto &c : result)
            keys += c.primaryKey ? 1 : 0;
        for (auto &c : result)
            c.autoIncrement = keys == 1 && c.primaryKey && c.baseType == QLatin1String("INTEGER");
    }
    return result;
}

// An INTEGER key column is listed first as PrimaryKey, then every index the engine reports, each
// with its columns and SQL.
QList<TDbIndexInfo> TDbConnection::indexes(const QString &table)
{
    QList<TDbIndexInfo> result;
    // The rowid key has no index of its own; it is reported under the name the dialect gives it.
    for (const auto &c : columns(table)) {
        if (c.primaryKey && c.baseType == QLatin1String("INTEGER")) {
            TDbIndexInfo pk;
            pk.name = QStringLiteral("PrimaryKey");
            pk.columns << c.name;
            pk.unique = pk.primaryKey = true;
            result << pk;
        }
    }
    QList<TDbIndexInfo> listed;
    {
        // The block ends the list query before the index details are read with further queries.
        TDbQuery q = query(QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(table)));
        while (q.next()) {
            TDbIndexInfo i;
            i.name = q.value(QStringLiteral("name")).toString();
            i.unique = q.value(QStringLiteral("unique")).toInt() != 0;
            const int originCol = q.columnIndex(QStringLiteral("origin"));
            i.primaryKey = originCol >= 0 && q.text(originCol) == QLatin1String("pk");
            listed << i;
        }
    }
    for (auto &i : listed) {
        TDbQuery info = query(QStringLiteral("PRAGMA index_info(%1)").arg(quoteIdentifier(i.name)));
        while (info.next())
            i.columns << info.value(QStringLiteral("name")).toString();
        // Indexes the engine made for UNIQUE or PRIMARY KEY constraints have no SQL and get an
        // empty string.
        i.sql = scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND name=?1"),
                       {{QString(), i.name}}).toString();
        result << i;
    }
    return result;
}

// Copies the whole open database into a new file under destPassword. It refuses an existing target
// and an open transaction, reads user_version and application_id first and writes them into the
// copy after the export; any failure after the file exists removes it.
void TDbConnection::exportTo(const QString &destFile, const QString &destPassword)
{
    if (QFileInfo::exists(destFile))
        throw TDbError(QStringLiteral("file already exists: %1").arg(destFile));
    if (m_depth > 0)
        throw TDbError(QStringLiteral("cannot copy the budget file inside a transaction"));
    const int version = scalar(QStringLiteral("PRAGMA user_version")).toInt();
    const int appId = applicationId();
    {
        // Owner-only from the first byte: the copy may be the plain text of a protected ledger.
        QFile dest(destFile);
        // NewOnly also fails when the file appeared after the exists check.
        if (!dest.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser))
            throw TDbError(QStringLiteral("cannot create %1: %2").arg(destFile, dest.errorString()));
    }
    try {
        execute(QStringLiteral("ATTACH DATABASE ?1 AS tlw_dst KEY ?2"),
                {{QString(), destFile}, {QString(), destPassword}});
    } catch (...) {
        QFile::remove(destFile);
        throw;
    }
    try {
        scalar(QStringLiteral("SELECT sqlcipher_export('tlw_dst')"));
        execute(QStringLiteral("PRAGMA tlw_dst.user_version = %1").arg(version));
        execute(QStringLiteral("PRAGMA tlw_dst.application_id = %1").arg(appId));
        execute(QStringLiteral("DETACH DATABASE tlw_dst"));
    } catch (...) {
        try {
            execute(QStringLiteral("DETACH DATABASE tlw_dst"));
        } catch (...) {
        }
        QFile::remove(destFile);
        throw;
    }
}

// Re-encrypts the open file in place; only for an encrypted connection and a non-empty new
// password, and an engine failure throws through fail.
void TDbConnection::rekey(const QString &newPassword)
{
    if (!m_encrypted || newPassword.isEmpty())
        throw TDbError(QStringLiteral("rekey needs an encrypted file and a new password"));
    const QByteArray key = newPassword.toUtf8();
    ClearUpperVectorState();
    const int rc = sqlite3_rekey(m_db, key.constData(), key.size());
    if (rc != SQLITE_OK)
        fail(rc);
}
