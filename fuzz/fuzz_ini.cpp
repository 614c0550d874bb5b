// Settings file reader and writer: any file content must load, read without
// crashing, and survive a rewrite: what was readable before reads the same
// afterwards, and what was written reads back from the disk as it did from
// memory.
#include "base/ini_constants.h"
#include "base/error_report.h"
#include "base/settings_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The values a rewrite must not change. They are read once from the freshly loaded store and again
// from a second store loaded after the writes, and the defaulted operator== compares every field.
struct TSnapshot
{
    int launches = 0;
    bool maximized = false;
    bool dbExists = false;
    QString db;
    QStringList sort;
    QStringList files;

    bool operator==(const TSnapshot &) const = default;
};

TSnapshot snapshot(const TSettingsStore &s)
{
    TSnapshot r;
    r.launches = s.readInteger(IniConstants::Launches, -5);
    r.maximized = s.readBool(IniConstants::Maximized, false);
    r.dbExists = s.valueExists(IniConstants::DB);
    r.db = s.readString(IniConstants::DB, QStringLiteral("<none>"));
    r.sort = s.readStringList(QStringLiteral("grTransactions_sort"));
    // Each entry that readEntryList reports is joined as "n:name|alias", so both the order and the
    // content of the entries take part in the comparison.
    s.readEntryList(IniConstants::DBFilesCount, IniConstants::BudgetFileSection,
                    [&](const QString &section, int n) {
                        r.files.append(QString::number(n) + QLatin1Char(':')
                                       + s.readString(section + QStringLiteral("\\FileName"))
                                       + QLatin1Char('|')
                                       + s.readString(section + QStringLiteral("\\Alias")));
                    });
    return r;
}

// Prints the failed expression before aborting, so a crash names which of the round-trip checks
// broke.
#define CHECK(condition)                                                   \
    do {                                                                   \
        if (!(condition)) {                                                \
            std::fprintf(stderr, "fuzz_ini: failed: %s\n", #condition);    \
            std::abort();                                                  \
        }                                                                  \
    } while (false)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Runs once per process and installs a handler that drops error reports, so malformed input
    // produces no report output on every run.
    static const bool silenced = [] {
        setErrorReportHandler([](const QString &, const QString &) {});
        return true;
    }();
    (void)silenced;
    // One directory for the whole run, created under /dev/shm when it exists so the per-input
    // writes stay in memory; QTemporaryDir removes it at process exit.
    static QTemporaryDir dir(QDir(QFile::exists(QStringLiteral("/dev/shm"))
                                      ? QStringLiteral("/dev/shm")
                                      : QDir::tempPath())
                                 .filePath(QStringLiteral("fuzz-ini-XXXXXX")));
    const QString path = dir.filePath(QStringLiteral("tallowby.ini"));

    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        // Scoped so QFile closes and flushes before TSettingsStore reads the same path; if the
        // open fails, the input is skipped.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(input);
    }

    TSettingsStore s(path);
    const TSnapshot before = snapshot(s);
    // These reads only exercise parsing of keys the snapshot does not cover; their results are not
    // checked.
    s.readInteger(QStringLiteral("fmMain\\Chart1_Width"), 0);
    s.readBool(IniConstants::CheckUpdates, true);

    // A name and a value taken from the input itself.
    const QString text = QString::fromUtf8(input.left(48));
    const QString alias = text.left(16);

    s.writeInteger(IniConstants::lastTransactionKey(s, alias), 7);
    s.writeString(QStringLiteral("Fuzz\\value"), text);
    s.writeStringList(IniConstants::backupHistoryList(s, alias), {text, alias});
    // These reads come from the same store before any reload, and their results are the reference
    // the reloaded store t must match.
    CHECK(s.readInteger(IniConstants::lastTransactionKey(s, alias), 0) == 7);
    const QString valueInMemory = s.readString(QStringLiteral("Fuzz\\value"));
    const QStringList listInMemory = s.readStringList(IniConstants::backupHistoryList(s, alias));
    CHECK(listInMemory.size() == 2);

    // A second store on the same path sees only what reached the file, so equal snapshots show the
    // writes disturbed none of the keys read before.
    TSettingsStore t(path);
    CHECK(snapshot(t) == before);
    CHECK(t.readInteger(IniConstants::lastTransactionKey(t, alias), 0) == 7);
    CHECK(t.readString(QStringLiteral("Fuzz\\value")) == valueInMemory);
    CHECK(t.readStringList(IniConstants::backupHistoryList(t, alias)) == listInMemory);
    return 0;
}
