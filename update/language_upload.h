#pragma once
// Sends a language file the user wrote to the program's web site.
#include <QString>
#include <QUrl>

struct TLanguageUploadResult
{
    bool ok = false;
    QString response; // the server's answer, as text
    QString error;
};

// The base address with a trailing "/" joined with "lib/translate.php", so a
// base with a path ("https://host/app") keeps it.
QUrl LanguageUploadUrl(const QUrl &urlHome);

// POSTs a multipart form to LanguageUploadUrl(urlHome): "type" (appName),
// "version" (appVer), "language" and the file as "file". Only https, or plain
// http to 127.0.0.1 when allowLoopbackHttp (tests). Time-out as for downloads.
TLanguageUploadResult SendLanguageFile(const QString &language, const QString &fileName, const QString &appName,
                                       const QUrl &urlHome, const QString &appVer, bool allowLoopbackHttp = false);
