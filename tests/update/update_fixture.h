/*
 * Builds what the update tests feed to the program, and the local server it downloads from.
 * TTestKey owns a newly generated Ed25519 key. signVersionText and signedVersionFile use it to
 * make version files whose signature line covers every byte before it. publicKey and privatePem
 * hand the same key to the code that verifies and to the release script. zipWith packs one member
 * into an archive. TTestServer answers each complete request with the TServedFile stored under its
 * path in files and records that path in requests.
 */
#pragma once
// What the update tests share: a key pair of their own, signed version files,
// ZIP archives, and a small HTTP server on 127.0.0.1 serving fixed answers.
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <memory>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <zip.h>

class TTestKey
{
public:
    // Each object generates a new key, so a signature from one key fails to verify under another.
    TTestKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}
    ~TTestKey() { EVP_PKEY_free(m_key); }
    // The destructor frees m_key, so a copy would free the same key twice.
    TTestKey(const TTestKey &) = delete;
    TTestKey &operator=(const TTestKey &) = delete;

    QByteArray publicKey() const
    {
        // An Ed25519 public key is 32 raw bytes, so the buffer is sized for exactly that.
        QByteArray raw(32, '\0');
        size_t size = 32;
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(raw.data()), &size);
        return raw;
    }
    QByteArray sign(const QByteArray &message) const
    {
        QByteArray signature(64, '\0');
        size_t size = 64;
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        // Ed25519 hashes internally, so the digest argument is null and the message is signed in a
        // single EVP_DigestSign call.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &size,
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
        EVP_MD_CTX_free(ctx);
        return signature;
    }
    // The private key as PEM, for the release script.
    QByteArray privatePem() const
    {
        // BIO_get_mem_data only points into the BIO's buffer, so the PEM bytes are copied into pem
        // before BIO_free releases it.
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, m_key, nullptr, nullptr, 0, nullptr, nullptr);
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        QByteArray pem(data, size);
        BIO_free(bio);
        return pem;
    }

private:
    EVP_PKEY *m_key;
};

inline QByteArray signVersionText(const TTestKey &key, const QByteArray &text)
{
    // The signature covers text exactly as given and goes on the last line, so "version=1\n"
    // becomes "version=1\nsignature=<base64>\n".
    return text + "signature=" + key.sign(text).toBase64() + "\n";
}

// A version file for download, signed by key.
inline QByteArray signedVersionFile(const TTestKey &key, const QString &version, const QByteArray &download,
                                    const QString &description = QStringLiteral("Faster reports"))
{
    // For download "zip" the text says size=3 and holds a 64-digit lowercase hex SHA-256.
    const QByteArray text = "version=" + version.toUtf8() + "\ndescription=" + description.toUtf8()
                            + "\nsize=" + QByteArray::number(download.size()) + "\nsha256="
                            + QCryptographicHash::hash(download, QCryptographicHash::Sha256).toHex() + "\n";
    return signVersionText(key, text);
}

// A ZIP archive holding content under member.
inline QByteArray zipWith(const QString &member, const QByteArray &content)
{
    // minizip writes to a path, so the archive goes into a temporary directory and is read back
    // before dir removes it on return.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    zipOpenNewFileInZip64(zf, member.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION, 0);
    zipWriteInFileInZip(zf, content.constData(), unsigned(content.size()));
    zipCloseFileInZip(zf);
    zipClose(zf, nullptr);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

struct TServedFile
{
    QByteArray body;
    int status = 200;
    // Any other value is sent unchanged, so the header can promise more or fewer bytes than body
    // holds.
    qint64 announced = -2;  // Content-Length sent: -2 the body's size, -1 none
    qint64 sendOnly = -1;   // send this many body bytes, then close
    qint64 stallAfter = -1; // send this many body bytes, then keep the connection open
    QByteArray location;    // Location header of a redirection
    // answer checks stallAfter first, then trickleMs, then sendOnly, so while trickling sendOnly
    // is ignored.
    int trickleMs = 0;      // send the body one byte every this many milliseconds
};

// Answers each request from files (by path) and closes the connection.
class TTestServer : public QTcpServer
{
public:
    // listen picks a free loopback port that base() reads back; every accepted socket is answered
    // from its readyRead signal.
    TTestServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }

    // Keyed by the request path with any query, e.g. "/v.txt?x=1".
    QHash<QString, TServedFile> files;
    QStringList requests;

private:
    void answer(QTcpSocket *socket)
    {
        // Headers may arrive over several readyRead signals, so bytes collect per socket until the
        // blank line; a request body is ignored.
        QByteArray &seen = m_pending[socket];
        seen += socket->readAll();
        if (!seen.contains("\r\n\r\n"))
            return;
        // The second space-separated word of the request line: "GET /v.txt HTTP/1.1" gives
        // "/v.txt".
        const QString path = QString::fromLatin1(seen.split(' ').value(1));
        m_pending.remove(socket);
        requests << path;
        // An unknown path gets status 404 and body "not here", announced as 8 bytes.
        const TServedFile file = files.value(path, TServedFile{"not here", 404});
        QByteArray head = "HTTP/1.1 " + QByteArray::number(file.status) + " X\r\nConnection: close\r\n";
        if (!file.location.isEmpty())
            head += "Location: " + file.location + "\r\n";
        if (file.announced != -1)
            head += "Content-Length: " + QByteArray::number(file.announced == -2 ? file.body.size() : file.announced)
                    + "\r\n";
        socket->write(head + "\r\n");
        // The socket is neither closed nor deleted, so the client waits; as a child of the server
        // it lives until the server is destroyed.
        if (file.stallAfter >= 0) {
            socket->write(file.body.left(file.stallAfter));
            return;
        }
        if (file.trickleMs > 0) {
            auto *timer = new QTimer(socket);
            // The lambda is not mutable, so the count of bytes sent lives behind a shared pointer;
            // the body is copied because file is local.
            auto sent = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = file.body] {
                // A 3-byte body with trickleMs 100 closes on the fourth tick.
                if (*sent >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid((*sent)++, 1));
            });
            timer->start(file.trickleMs);
            return;
        }
        socket->write(file.sendOnly >= 0 ? file.body.left(file.sendOnly) : file.body);
        socket->disconnectFromHost();
        // Deletion waits for the disconnect, which follows the flush of the written bytes.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    QHash<QTcpSocket *, QByteArray> m_pending;
};
