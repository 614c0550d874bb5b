#pragma once
// Fetches update files over HTTPS, one request at a time, waiting for the answer.
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <functional>

class QIODevice;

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

    // Writes the body into sink; stops at more than maxBytes. Read time-out 15 s.
    TFetchResult Get(const QUrl &url, QIODevice &sink, qint64 maxBytes, const TFetchHooks &hooks = {});

    int TimeoutMs = 15000;

private:
    bool m_allowLoopbackHttp;
    QNetworkAccessManager m_manager;
};
