#pragma once
// A small HTTP server on 127.0.0.1 that takes one form (head and body) and
// answers with a fixed status and body.
#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// Reads one whole request (head and Content-Length body), then sends the answer.
class TFormServer : public QTcpServer
{
public:
    explicit TFormServer(QByteArray answer, int status = 200) : m_answer(std::move(answer)), m_status(status)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { take(socket); });
        });
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }
    QByteArray request;

private:
    void take(QTcpSocket *socket)
    {
        request += socket->readAll();
        const qsizetype headEnd = request.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &line : request.left(headEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (request.size() < headEnd + 4 + length)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " X\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(m_answer.size()) + "\r\n\r\n" + m_answer);
        socket->disconnectFromHost();
    }
    QByteArray m_answer;
    int m_status;
};
