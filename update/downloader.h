#pragma once
// Fetches update files over HTTPS, one request at a time, waiting for the answer.
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <functional>

class QHttpMultiPart;
class QIODevice;
class QNetworkReply;

// Percent of a download for the progress bar: -1 (busy) while the length is
// unknown, and never above 100 whatever the server announced.
int DownloadPercent(qint64 received, qint64 announced);

struct TFetchHooks
{
    std::function<void(int percent)> progress; // after every received block
    std::function<bool()> cancelled;           // asked after every received block
};

enum class TFetchStatus { Ok, Refused, Failed, TooLarge, Cancelled };

struct TFetchResult
{
    TFetchStatus status = TFetchStatus::Failed;
    QString error;
    qint64 received = 0;
    bool ok() const { return status == TFetchStatus::Ok; }
};

class TDownloader
{
public:
    // allowLoopbackHttp lets tests serve plain http from 127.0.0.1; nothing else
    // but https is ever requested.
    explicit TDownloader(bool allowLoopbackHttp = false);

    static bool IsAllowedUrl(const QUrl &url, bool allowLoopbackHttp);

    // Writes the body into sink; stops at more than maxBytes. Read time-out 15 s,
    // and the whole answer within 60 s.
    TFetchResult Get(const QUrl &url, QIODevice &sink, qint64 maxBytes, const TFetchHooks &hooks = {});

    // Sends the form and writes the answer's body into sink, with the same rules as Get.
    TFetchResult Post(const QUrl &url, QHttpMultiPart &form, QIODevice &sink, qint64 maxBytes);

    int TimeoutMs = 15000;
    // The whole request, however steadily a server trickles its bytes.
    int DeadlineMs = 60000;

private:
    TFetchResult receive(QNetworkReply *reply, QIODevice &sink, qint64 maxBytes, const TFetchHooks &hooks);
    bool m_allowLoopbackHttp;
    QNetworkAccessManager m_manager;
};
