#pragma once
// Loading a statement file into an import session: the file is read on a
// thread of its own (progress every half second, cancel at any step), then its
// entries are listed in slices on the caller's thread so that a window keeps
// painting. The same steps run synchronously for the command line.
#include "import/csv_config.h"
#include "import/import_parser.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

class QThread;
class QTimer;
class TImportSession;
class TParsedTransaction;

class TStatementLoader : public QObject
{
    Q_OBJECT
public:
    explicit TStatementLoader(TImportSession &session, QObject *parent = nullptr);
    // A load still running is cancelled and its thread waited for.
    ~TStatementLoader() override;

    // Characters of the file's text kept for showing it: a huge file shows its start.
    qsizetype SourceChars = qsizetype(4) << 20;
    // Bytes of the file read at a time (tests use a few).
    qsizetype PieceBytes = qsizetype(256) << 10;
    // Entries matched against the ledger per slice of the listing.
    int ListSlice = 2000;
    int ProgressIntervalMs = 500;
    // Called on the reader's thread at each step (tests hold the reader with it).
    std::function<void(int count)> ReaderStep;

    // Starts loading the file (csv: its confirmed mapping, for a .csv file);
    // finished() follows. False when a load runs already.
    bool Start(const QString &fileName, const TCSVConfig &csv = {});
    // The whole load on the caller's thread; progress and finished are emitted as
    // Start emits them. The session's Error is set when nothing was listed.
    bool Run(const QString &fileName, const TCSVConfig &csv = {});
    // Stops the load at the reader's next step, or before the next slice of the
    // listing; the session then lists nothing. Safe from any thread.
    void Cancel() { m_cancel.store(true, std::memory_order_relaxed); }
    bool IsLoading() const { return m_loading; }
    bool IsReading() const { return m_thread != nullptr; }
    // Transactions read so far.
    int ReadCount() const { return m_readCount.load(std::memory_order_relaxed); }

    // The last load's outcome (valid after finished()).
    const TStatementRead &Result() const { return m_read; }
    bool Cancelled() const { return m_read.Cancelled; }
    // The text read: the whole file, or its first SourceChars characters with a
    // note that more follows.
    QString SourceText() const;
    // The last load's problem in the program's language (empty when it listed entries or was cancelled).
    QString ErrorText() const;

Q_SIGNALS:
    void progress(int count);
    // Reading ended; listing starts (total entries to list).
    void readEnded(int total);
    void finished();

private:
    TLoadCallback readerProgress();
    // Resets for a new file; false while one is still loading.
    bool begin(bool synchronous);
    void read(const QString &fileName, const TCSVConfig &csv);
    void readEndedHere();
    void listSome();
    void finish();

    TImportSession &m_session;
    QThread *m_thread = nullptr;
    QTimer *m_progressTimer;
    std::vector<TParsedTransaction *> m_delivered;
    size_t m_listed = 0;
    TStatementRead m_read;
    std::atomic<int> m_readCount{0};
    std::atomic<bool> m_cancel{false};
    bool m_loading = false;
    bool m_synchronous = false;
};
