/*
 * Tests the upload of a translation file. LanguageUploadUrl places lib/translate.php under a base
 * URL, and SendLanguageFile posts a multipart form and reports either the server's answer or an
 * error. A TFormServer on loopback captures the raw request, so the form is checked by its exact
 * bytes. Failures cover an error status, a closed port, plain http to an outside host and a file
 * that cannot be read.
 */
#include "support/test_env.h"
#include "update/form_server.h"
#include "update/language_upload.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString languageFile()
{
    // Each call makes a fresh folder and writes the file again, so every upload reads its own copy
    // named de-at.lng.
    const QString name = QDir(freshTestDir(QStringLiteral("upload"))).filePath(QStringLiteral("de-at.lng"));
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    // The literal is split so that the hex escape ends before "en"; otherwise the hex digit e
    // would be read as part of the escape.
    f.write("\xEF\xBB\xBF[TfmA]\r\n1=Schlie\xC3\x9F"
            "en\r\n");
    return name;
}

TEST(LanguageUpload, TheScriptLiesBelowTheBaseWhetherOrNotItEndsInSlash)
{
    // With or without a trailing slash, and with or without a path in the base, exactly one slash
    // ends up before lib.
    const std::pair<const char *, const char *> cases[] = {
        {"https://www.example.org", "https://www.example.org/lib/translate.php"},
        {"https://www.example.org/", "https://www.example.org/lib/translate.php"},
        {"https://example.org/ledger", "https://example.org/ledger/lib/translate.php"},
        {"https://example.org/ledger/", "https://example.org/ledger/lib/translate.php"},
    };
    for (const auto &[base, expected] : cases)
        EXPECT_EQ(LanguageUploadUrl(QUrl(QLatin1String(base))).toString(), QLatin1String(expected)) << base;
}

TEST(LanguageUpload, TheFormCarriesTheFieldsAndTheFile)
{
    TFormServer server("Thank you!");
    const TLanguageUploadResult result =
        SendLanguageFile(QStringLiteral("de-at"), languageFile(), QStringLiteral("tlw"), server.base(),
                         QStringLiteral("1.9.3.2"), true);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.response, QStringLiteral("Thank you!"));
    const QByteArray &r = server.request;
    EXPECT_TRUE(r.startsWith("POST /lib/translate.php HTTP/1.1\r\n")) << r.left(60).constData();
    EXPECT_TRUE(r.contains("Content-Type: multipart/form-data"));
    // Each field is matched together with its blank line and CRLF. The last item shows that the
    // file's bytes arrive unchanged and are followed by a boundary.
    for (const QByteArray &field : {QByteArray("name=\"type\"\r\n\r\ntlw\r\n"),
                                    QByteArray("name=\"version\"\r\n\r\n1.9.3.2\r\n"),
                                    QByteArray("name=\"language\"\r\n\r\nde-at\r\n"),
                                    QByteArray("name=\"file\"; filename=\"de-at.lng\""),
                                    QByteArray("\r\n\r\n\xEF\xBB\xBF[TfmA]\r\n1=Schlie\xC3\x9F"
                                               "en\r\n\r\n--")})
        EXPECT_TRUE(r.contains(field)) << field.constData();
}

TEST(LanguageUpload, FailuresAreReportedNotTakenForAnAnswer)
{
    // A 500 status must come back as an error, not as a response.
    TFormServer refusing("no", 500);
    TLanguageUploadResult result = SendLanguageFile(QStringLiteral("de-at"), languageFile(), QStringLiteral("tlw"),
                                                    refusing.base(), QStringLiteral("1.9.3.2"), true);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());

    QUrl down;
    {
        // The server is destroyed at the end of the block, so its port no longer listens and the
        // next send cannot connect.
        TFormServer gone("x");
        down = gone.base();
    }
    result = SendLanguageFile(QStringLiteral("de-at"), languageFile(), QStringLiteral("tlw"), down,
                              QStringLiteral("1.9.3.2"), true);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());

    // Plain http goes nowhere but to the tests' own 127.0.0.1.
    result = SendLanguageFile(QStringLiteral("de-at"), languageFile(), QStringLiteral("tlw"),
                              QUrl(QStringLiteral("http://www.example.org/")), QStringLiteral("1.9.3.2"), true);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("https"))) << result.error.toStdString();

    // A file that cannot be read must also fail.
    result = SendLanguageFile(QStringLiteral("de-at"), QStringLiteral("/nonexistent/de-at.lng"),
                              QStringLiteral("tlw"), down, QStringLiteral("1.9.3.2"), true);
    EXPECT_FALSE(result.ok);
}

} // namespace
