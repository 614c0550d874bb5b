/*
 * Runs one HTTP request at a time to completion inside a local event loop, writing the body into a
 * device the caller supplies. Get and Post both check the address with IsAllowedUrl, set the
 * transfer time-out and hand the reply to receive. receive streams blocks into the sink, enforces
 * the byte cap, reports progress, polls for cancel, enforces the overall deadline and vets every
 * redirect. The first reason to stop wins and aborts the reply. The result then reports that
 * reason ahead of any network error or HTTP status.
 */
#include "downloader.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QIODevice>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cmath>

// Rounds to the nearest percent: 1 of 3 bytes gives 33 and 2 of 3 gives 67, while more bytes than
// announced still give 100.
int DownloadPercent(qint64 received, qint64 announced)
{
    if (announced <= 0)
        return -1;
    if (received >= announced)
        return 100;
    return int(std::lround(double(received) * 100.0 / double(announced)));
}

TDownloader::TDownloader(bool allowLoopbackHttp) : m_allowLoopbackHttp(allowLoopbackHttp)
{
    // Each redirect waits for redirectAllowed, which receive emits only after the target passes
    // IsAllowedUrl.
    m_manager.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

bool TDownloader::IsAllowedUrl(const QUrl &url, bool allowLoopbackHttp)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return allowLoopbackHttp && url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

TFetchResult TDownloader::Get(const QUrl &url, QIODevice &sink, qint64 maxBytes, const TFetchHooks &hooks)
{
    TFetchResult result;
    if (!IsAllowedUrl(url, m_allowLoopbackHttp)) {
        result.status = TFetchStatus::Refused;
        result.error = QStringLiteral("refused to fetch %1: only https addresses are used").arg(url.toString());
        return result;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(TimeoutMs);
    return receive(m_manager.get(request), sink, maxBytes, hooks);
}

TFetchResult TDownloader::Post(const QUrl &url, QHttpMultiPart &form, QIODevice &sink, qint64 maxBytes)
{
    if (!IsAllowedUrl(url, m_allowLoopbackHttp)) {
        TFetchResult result;
        result.status = TFetchStatus::Refused;
        result.error = QStringLiteral("refused to send to %1: only https addresses are used").arg(url.toString());
        return result;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(TimeoutMs);
    return receive(m_manager.post(request, &form), sink, maxBytes, {});
}

TFetchResult TDownloader::receive(QNetworkReply *reply, QIODevice &sink, qint64 maxBytes, const TFetchHooks &hooks)
{
    TFetchResult result;
    TFetchStatus stopped = TFetchStatus::Ok;
    QString stopReason;
    // Only the first stop counts and later calls keep its reason; abort makes the reply finish, so
    // the loop ends.
    auto stop = [&](TFetchStatus why, const QString &text) {
        if (stopped != TFetchStatus::Ok)
            return;
        stopped = why;
        stopReason = text;
        reply->abort();
    };
    // Every redirect target is checked like the first address, and a refused one aborts the
    // request with Refused.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl &target) {
        if (IsAllowedUrl(target, m_allowLoopbackHttp))
            Q_EMIT reply->redirectAllowed();
        else
            stop(TFetchStatus::Refused, QStringLiteral("refused the redirection to %1").arg(target.toString()));
    });
    auto take = [&] {
        if (stopped != TFetchStatus::Ok || reply->bytesAvailable() <= 0)
            return;
        const QByteArray block = reply->readAll();
        result.received += block.size();
        // The cap is checked after the block is counted and before it is written, so the sink
        // never holds more than maxBytes.
        if (result.received > maxBytes) {
            stop(TFetchStatus::TooLarge, QStringLiteral("the download is larger than announced"));
            return;
        }
        if (sink.write(block) != block.size()) {
            stop(TFetchStatus::Failed, QStringLiteral("cannot write the download: %1").arg(sink.errorString()));
            return;
        }
        if (hooks.progress) {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            hooks.progress(DownloadPercent(result.received, length.isValid() ? length.toLongLong() : -1));
        }
        if (hooks.cancelled && hooks.cancelled())
            stop(TFetchStatus::Cancelled, QStringLiteral("cancelled"));
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    // The update window stays usable meanwhile: its Cancel is what stops a download.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Cancel also works while the server sends nothing.
    QTimer cancelPoll;
    if (hooks.cancelled) {
        // Polled every 100 ms, so Cancel takes effect within about a tenth of a second even when
        // no block arrives.
        QObject::connect(&cancelPoll, &QTimer::timeout, reply, [&] {
            if (hooks.cancelled())
                stop(TFetchStatus::Cancelled, QStringLiteral("cancelled"));
        });
        cancelPoll.start(100);
    }
    // A server sending a byte now and then never trips the read time-out.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        stop(TFetchStatus::Failed,
             QStringLiteral("no complete answer within %1 s").arg(DeadlineMs / 1000.0, 0, 'g', 3));
    });
    // Started once and never restarted, unlike the transfer time-out set in Get and Post, which
    // resets with each received byte.
    deadline.start(DeadlineMs);
    // exec is skipped when the reply has already finished, since its finished signal would not
    // come again.
    if (!reply->isFinished())
        loop.exec();
    cancelPoll.stop();
    deadline.stop();
    // Reads whatever arrived after the last readyRead before the reply is judged.
    take();
    // Precedence: the own stop reason first, then a network error, then any HTTP status other than
    // 200, so a 204 or a 304 fails too.
    if (stopped != TFetchStatus::Ok) {
        result.status = stopped;
        result.error = stopReason;
    } else if (reply->error() != QNetworkReply::NoError) {
        result.status = TFetchStatus::Failed;
        result.error = reply->errorString();
    } else if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        result.status = TFetchStatus::Failed;
        result.error = QStringLiteral("the server answered %1")
                           .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    } else {
        result.status = TFetchStatus::Ok;
    }
    // Disconnecting first keeps the lambdas, which hold references to this frame's locals, from
    // running after the return.
    reply->disconnect();
    reply->deleteLater();
    return result;
}
