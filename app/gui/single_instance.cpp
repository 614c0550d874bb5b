/*
 * Takes a per-user lock file and, when that succeeds, listens on a local socket of the same name;
 * when the lock is held by another process, it sends its arguments to that socket instead. release
 * is meant to follow a successful acquire: it closes the server and drops the lock so a later
 * start can take both.
 */
#include "single_instance.h"

#include "store/file_lock.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

// The user id keeps two users on one machine apart: name "tallowby" with uid 1000 gives
// "tallowby-1000" for both the lock file and the socket.
TSingleInstance::TSingleInstance(const QString &name)
    : m_name(name + QLatin1Char('-') + QString::number(getuid()))
{
}

bool TSingleInstance::acquire(const QStringList &arguments)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(m_name + QStringLiteral(".lock")));
    // A lock that cannot be taken means another instance runs; it gets the arguments as UTF-8
    // lines if it answers within two seconds, and false is returned either way.
    if (!FileLock::take(*m_lock)) {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.waitForConnected(2000)) {
            socket.write(arguments.join(QLatin1Char('\n')).toUtf8() + '\n');
            socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
        }
        return false;
    }
    // A socket file left by an instance that died would make listen fail; holding the lock shows
    // that no live instance owns it.
    QLocalServer::removeServer(m_name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(m_name);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server.nextPendingConnection()) {
            // One argument per line; the other start disconnects once it has written them.
            connect(s, &QLocalSocket::disconnected, this, [this, s] {
                // Reading only at disconnect gets the whole message; the final newline leaves an
                // empty last item, which removeAll drops along with any empty argument.
                QStringList arguments = QString::fromUtf8(s->readAll()).split(QLatin1Char('\n'));
                arguments.removeAll(QString());
                s->deleteLater();
                Q_EMIT activationRequested(arguments);
            });
        }
    });
    return true;
}

void TSingleInstance::release()
{
    m_server.close();
    m_lock.reset();
}
