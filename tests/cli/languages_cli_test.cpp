/*
 * Runs tallowby-cli languages and tallowby-cli translation through runCli and checks what they
 * print or write. Each listed language is one line of three tab-separated fields: code, direction
 * and caption. translation writes a .lng file for the language asked, and each command also gets
 * an argument it must refuse.
 */
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "support/test_env.h"

#include <QFile>

TEST(LanguagesCli, ListsTheBuiltInLanguagesWithDirectionAndMenuCaption)
{
    const CliResult r = runCli({QStringLiteral("languages")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // SkipEmptyParts drops the empty piece after the last newline, so the loop below sees only
    // real lines.
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("en\tltr\ten - English")));
    EXPECT_TRUE(lines.contains(QStringLiteral("de-de\tltr\tde - Deutsch ( Deutschland )")));
    EXPECT_TRUE(lines.contains(QString::fromUtf8("pt-br\tltr\tpt - português ( Brasil )")));
    for (const QString &line : lines) {
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        // The direction follows from the code's start: a code such as "ar" needs rtl, and "de-de"
        // needs ltr.
        const bool rtl = fields[0].startsWith(QLatin1String("he")) || fields[0].startsWith(QLatin1String("ar"));
        EXPECT_EQ(fields[1], rtl ? QStringLiteral("rtl") : QStringLiteral("ltr")) << line.toStdString();
        // The caption starts with the code up to its first '-' and then " - ". For example,
        // "pt-br" gives "pt - ", as in the caption checked above.
        EXPECT_TRUE(fields[2].startsWith(fields[0].section(u'-', 0, 0) + QStringLiteral(" - ")))
            << line.toStdString();
    }
    EXPECT_NE(runCli({QStringLiteral("languages"), QStringLiteral("extra")}).code, 0);
}

TEST(LanguagesCli, TranslationWritesTheEditorsStartingFile)
{
    const QString dir = freshTestDir(QStringLiteral("cli-translation"));
    struct Case
    {
        const char *language;
        QByteArray expected; // a line the file holds
    };
    // The same output path is reused for both cases, so each case reads the file its own call
    // wrote.
    for (const Case &c : {Case{"de-at", "\r\n32010=Speichern\r\n"}, Case{"en", "\r\n32010=Save\r\n"}}) {
        const QString file = dir + QStringLiteral("/out.lng");
        const CliResult r = runCli({QStringLiteral("translation"), QLatin1String(c.language),
                                    QStringLiteral("de-de"), file});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        // The file must start with exactly these leading bytes followed by '[', and must hold the
        // expected line between CRLF endings.
        EXPECT_TRUE(data.startsWith("\xEF\xBB\xBF[")) << c.language;
        EXPECT_TRUE(data.contains(c.expected)) << c.language;
    }
    // An unknown code in the second language place makes the command fail.
    EXPECT_NE(runCli({QStringLiteral("translation"), QStringLiteral("de-at"), QStringLiteral("xx-yy"),
                      dir + QStringLiteral("/x.lng")}).code, 0);
}
