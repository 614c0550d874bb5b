#pragma once
// Runs one sync job on a thread of its own, on a connection of its own to the
// budget file (docs/sync.md, "The window"), so the window never waits for the
// folder or the key derivation; the report comes back on the window's thread.
#include "sync/sync_run.h"

#include <QObject>
#include <functional>

class QThread;
class TDbConnection;

class TSyncWorker : public QObject
{
    Q_OBJECT
public:
    using TJob = std::function<TSyncReport(TDbConnection &db)>;

    explicit TSyncWorker(QObject *parent = nullptr);
    ~TSyncWorker() override;

    bool busy() const { return FThread != nullptr; }
    // Opens fileName with password on the worker's thread and runs job there;
    // false (nothing started) while a job runs.
    bool start(const QString &fileName, const QString &password, TJob job);
    // Blocks until the running job, if any, has ended and reported.
    void wait();
    // How long a statement of either connection waits for the other's lock.
    static constexpr int LockWaitMs = 30000;

Q_SIGNALS:
    void finished(const TSyncReport &report);

private:
    void deliver();

    QThread *FThread = nullptr;
    std::shared_ptr<TSyncReport> FReport;
};
