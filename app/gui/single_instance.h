#pragma once
// At most one running program per user: a second start asks the first to come
// to the front, hands it its command line (a budget file to open) and ends
// without reading or writing anything.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit TSingleInstance(const QString &name = QStringLiteral("tallowby"));
    // True when this process is the only instance; otherwise the running one has
    // been asked to show itself.
    bool acquire(const QStringList &arguments);
    // Lets the next instance start (the updated program, started at the end).
    void release();

Q_SIGNALS:
    // The command line of the second start, once it has been read in full.
    void activationRequested(const QStringList &arguments);

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
