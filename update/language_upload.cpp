/*
 * Builds a multipart form with three text fields and the file, then posts it through TDownloader
 * to the site's translate script. It returns the site's answer as text alongside the outcome.
 */
#include "language_upload.h"

#include "downloader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>

namespace {
// The site's answer is a short note; anything longer is not read.
constexpr qint64 kMaxResponseBytes = 64 * 1024;

// The Content-Disposition header names the field, and the value is sent as UTF-8.
QHttpPart textField(const char *name, const QString &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
    part.setBody(value.toUtf8());
    return part;
}
} // namespace

QUrl LanguageUploadUrl(const QUrl &urlHome)
{
    QUrl base = urlHome;
    if (!base.path().endsWith(u'/'))
        base.setPath(base.path() + u'/');
    return base.resolved(QUrl(QStringLiteral("lib/translate.php")));
}

TLanguageUploadResult SendLanguageFile(const QString &language, const QString &fileName, const QString &appName,
                                       const QUrl &urlHome, const QString &appVer, bool allowLoopbackHttp)
{
    TLanguageUploadResult result;
    QFile file(fileName);
    // An unreadable file fails before any network use, and ok stays false.
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    QHttpMultiPart form(QHttpMultiPart::FormDataType);
    form.append(textField("type", appName));
    form.append(textField("version", appVer));
    form.append(textField("language", language));
    QHttpPart filePart;
    // Only the name's last part goes out, and quotes cannot end the header early.
    QString shownName = QFileInfo(fileName).fileName();
    shownName.remove(u'"').remove(u'\r').remove(u'\n');
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(shownName));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader,
                       QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name());
    // The form reads from this open QFile while Post runs, so both must stay alive until Post
    // returns.
    filePart.setBodyDevice(&file);
    form.append(filePart);

    QBuffer answer;
    answer.open(QIODevice::WriteOnly);
    TDownloader downloader(allowLoopbackHttp);
    const TFetchResult fetched = downloader.Post(LanguageUploadUrl(urlHome), form, answer, kMaxResponseBytes);
    result.ok = fetched.ok();
    result.error = fetched.error;
    // The answer is kept even when the post failed; it holds whatever body arrived, up to the 64
    // KiB cap.
    result.response = QString::fromUtf8(answer.data());
    return result;
}
