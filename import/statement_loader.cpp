/*
 * Reads a statement through the session, then lists its entries into the session in slices. Start
 * reads on a worker thread and reports progress from a timer on the owning thread. Run reads
 * inline and reports progress from a throttled callback. The read count and the cancel flag are
 * atomics that both threads share; m_read and m_delivered are filled by the reader and used only
 * once the read has ended. Each load runs begin, read, readEndedHere, then listSome until finish
 * emits finished.
 */
#include "import/statement_loader.h"

#include "i18n/message_format.h"
#include "import/import_session.h"
#include "ledger/dm_categories.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>

// Shown below a source text that was cut; %d becomes the number of characters kept.
static constexpr TDmText kSourceCut{30197, "[The file goes on: only its first %d characters are shown here.]"};

TStatementLoader::TStatementLoader(TImportSession &session, QObject *parent)
    : QObject(parent), m_session(session), m_progressTimer(new QTimer(this))
{
    connect(m_progressTimer, &QTimer::timeout, this, [this] { Q_EMIT progress(ReadCount()); });
}

TStatementLoader::~TStatementLoader()
{
    // Cancels the read and waits so that the thread's lambda cannot use this object after it is
    // deleted.
    if (m_thread) {
        Cancel();
        m_thread->wait();
        delete m_thread;
    }
}

TLoadCallback TStatementLoader::readerProgress()
{
    // ReaderStep is copied when the callback is made, so changing it during a load has no effect.
    // Returning false asks the reader to stop.
    return [this, step = ReaderStep](int loadmode, int count) {
        if (loadmode == lmProgress) {
            m_readCount.store(count, std::memory_order_relaxed);
            if (step)
                step(count);
        }
        return !m_cancel.load(std::memory_order_relaxed);
    };
}

void TStatementLoader::read(const QString &fileName, const TCSVConfig &csv)
{
    // Only the parsed statement of the session is touched here (see TImportSession::ReadStatement).
    TStatementReadOptions options;
    options.PieceBytes = PieceBytes;
    options.KeepSourceChars = SourceChars;
    TLoadCallback progress = readerProgress();
    // No timer fires while the read blocks this thread, so progress is emitted from the callback
    // itself. With an interval of 100 ms, calls at 30, 90 and 130 ms emit only at 130.
    if (m_synchronous) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        progress = [this, inner = std::move(progress), clock, last](int loadmode, int count) mutable {
            const bool goOn = inner(loadmode, count);
            if (loadmode == lmProgress && clock.elapsed() - last >= ProgressIntervalMs) {
                last = clock.elapsed();
                Q_EMIT this->progress(count);
            }
            return goOn;
        };
    }
    m_read = m_session.ReadStatement(
        fileName, progress, [csv](const QString &) { return csv; }, m_delivered, options);
}

bool TStatementLoader::begin(bool synchronous)
{
    // A second load while one is running is refused.
    if (m_loading)
        return false;
    m_loading = true;
    m_synchronous = synchronous;
    m_cancel = false;
    m_readCount = 0;
    m_read = TStatementRead();
    m_delivered.clear();
    m_listed = 0;
    m_session.BeginFile();
    return true;
}

bool TStatementLoader::Start(const QString &fileName, const TCSVConfig &csv)
{
    if (!begin(false))
        return false;
    m_thread = QThread::create([this, fileName, csv] { read(fileName, csv); });
    // QThread::finished is emitted from the worker thread, so this auto connection is queued and
    // readEndedHere runs on the loader's own thread.
    connect(m_thread, &QThread::finished, this, &TStatementLoader::readEndedHere);
    m_thread->start();
    m_progressTimer->start(ProgressIntervalMs);
    return true;
}

bool TStatementLoader::Run(const QString &fileName, const TCSVConfig &csv)
{
    if (!begin(true))
        return false;
    read(fileName, csv);
    readEndedHere();
    // Listing has already ended here, because readEndedHere loops until finish.
    return m_session.Error.isEmpty() && !m_session.Cancelled;
}

void TStatementLoader::readEndedHere()
{
    m_progressTimer->stop();
    if (m_thread) {
        // finished can come before the thread has fully stopped, so it is waited for before
        // deleteLater.
        m_thread->wait();
        m_thread->deleteLater();
        m_thread = nullptr;
    }
    // A cancelled load lists nothing: what was read so far is no statement.
    if (m_cancel.load())
        m_read.Cancelled = true;
    Q_EMIT progress(ReadCount());
    // If ListBegin refuses the read (a cancelled one included), nothing is listed but finished is
    // still emitted.
    if (!m_session.ListBegin(m_read)) {
        finish();
        return;
    }
    Q_EMIT readEnded(int(m_delivered.size()));
    if (m_synchronous) {
        while (m_loading)
            listSome();
        return;
    }
    listSome();
}

void TStatementLoader::listSome()
{
    if (m_cancel.load()) {
        m_read.Cancelled = true;
        m_session.ListBegin(m_read); // drops what was listed
        finish();
        return;
    }
    // Matching entries against the ledger takes a while for a long statement:
    // it goes in slices, and a window paints in between.
    m_listed = m_session.ListSome(m_delivered, m_listed, size_t(std::max(1, ListSlice)));
    if (m_listed < m_delivered.size()) {
        if (!m_synchronous)
            QTimer::singleShot(0, this, &TStatementLoader::listSome);
        return;
    }
    m_session.ListEnd();
    finish();
}

void TStatementLoader::finish()
{
    m_delivered.clear();
    // Releases the entries' memory, not just their contents.
    m_delivered.shrink_to_fit();
    m_loading = false;
    Q_EMIT finished();
}

QString TStatementLoader::SourceText() const
{
    if (m_read.SourceWhole || m_read.Source.isEmpty())
        return m_read.Source;
    // For example, with 5000 characters kept, the note says that only the first 5000 are shown.
    return m_read.Source + QStringLiteral("\n\n") + formatMessage(DmTextOf(kSourceCut), {int(m_read.Source.size())});
}

QString TStatementLoader::ErrorText() const
{
    return m_read.Cancelled ? QString() : m_read.ErrorText();
}
