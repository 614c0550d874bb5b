/*
 * Runs one job at a time on a QThread of its own, with a TDbConnection opened inside that thread,
 * and writes the result into a TSyncReport shared with the thread. deliver hands that report to
 * finished on the owner's thread, either from a queued handler of the thread's finished signal or
 * from wait; whichever comes first clears FThread, and the other then does nothing.
 */
#include "sync_worker.h"

#include "store/engine.h"

#include <QThread>

TSyncWorker::TSyncWorker(QObject *parent) : QObject(parent) {}

TSyncWorker::~TSyncWorker()
{
    // Waits for a running job but delivers no report.
    if (FThread) {
        FThread->wait();
        delete FThread;
    }
}

bool TSyncWorker::start(const QString &fileName, const QString &password, TJob job)
{
    if (FThread)
        return false;
    auto report = std::make_shared<TSyncReport>();
    FReport = report;
    // The report is shared, so what the thread writes stays valid after FReport is reset.
    FThread = QThread::create([fileName, password, job = std::move(job), report] {
        // A connection per job: it always opens the file under its present name and
        // password (after a restore, a compaction or a password change as well).
        TDbConnection db;
        QString error;
        if (db.open(fileName, password, &error) != TOpenResult::Opened) {
            report->Ok = false;
            // An open failure becomes a failed report; the job is not called.
            report->Problems << error;
            return;
        }
        db.shareFile(LockWaitMs);
        try {
            *report = job(db);
        } catch (const std::exception &e) {
            report->Ok = false;
            report->Problems << QString::fromLocal8Bit(e.what());
        }
    });
    QThread *thread = FThread;
    connect(
        thread, &QThread::finished, this,
        [this, thread] {
            if (FThread == thread) // not delivered by wait() already
                deliver();
        },
        Qt::QueuedConnection);
    FThread->start(QThread::LowPriority);
    return true;
}

void TSyncWorker::wait()
{
    if (!FThread)
        return;
    FThread->wait();
    deliver();
}

void TSyncWorker::deliver()
{
    QThread *done = FThread;
    FThread = nullptr;
    // Deleted later, since deliver may run inside a handler of this thread's own signal.
    done->deleteLater();
    const TSyncReport report = *FReport;
    FReport.reset();
    Q_EMIT finished(report);
}
