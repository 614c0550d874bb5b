/*
 * Drives the command-line tool through runCli to test CSV import presets. An import that is given
 * an explicit separator and column mapping saves a preset, here giro from giro-2024-01.csv. A
 * later file with the same header is then mapped by that preset without any options. --preset
 * forces a preset by name or, for an unknown name, refuses with the list of names. The presets
 * command lists, renames and deletes presets. Each test makes its own ledger in a directory from
 * freshTestDir and runs init on it before any other command.
 */
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {


// Wraps a Latin-1 literal as a QString so that argument lists stay short; each byte becomes one
// character, so only plain ASCII arguments are passed through it.
QString cmd(const char *c) { return QString::fromLatin1(c); }

} // namespace

TEST(PresetsCli, AnImportKeepsItsMappingAndTheNextFileOfThatHeaderUsesIt)
{
    const QString dir = freshTestDir();
    const QString ledger = QDir(dir).filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({cmd("init"), ledger}).code, 0);
    // January and February share the header Booked;Text;Value, while cards.csv has a different
    // header, so only the first two files can be recognised by the saved preset.
    const QString january = writeTestFile(dir, QStringLiteral("giro-2024-01.csv"),
                                           "Booked;Text;Value\n2024-01-05;RENT;-700.00\n2024-01-09;SALARY;2500.00\n");
    const QString february = writeTestFile(dir, QStringLiteral("giro-2024-02.csv"),
                                            "Booked;Text;Value\n2024-02-05;RENT;-700.00\n2024-02-07;BAKERY;-4.20\n");
    const QString other = writeTestFile(dir, QStringLiteral("cards.csv"),
                                         "Date;Payee;Amount\n2024-02-10;SHOP;-9.99\n");

    // The first import names its separator and mapping itself, so no preset is used and it prints
    // no "preset: " line; after storing both rows it reports the new preset's name.
    const CliResult first = runCli({cmd("import"), ledger, january, cmd("--separator"), cmd(";"), cmd("--csv-map"),
                                    cmd("date=Booked,amount=Value,description1=Text")});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_FALSE(first.out.contains(QLatin1String("preset: ")));
    EXPECT_TRUE(first.out.contains(QLatin1String("stored: 2\npreset saved: giro\n"))) << first.out.toStdString();

    // No mapping on the command line: the header finds the preset.
    const CliResult second = runCli({cmd("import"), ledger, february, cmd("--json")});
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    // With --json the result is a single object whose stored and preset keys give the row count
    // and the preset that mapped the file.
    const QJsonObject o = QJsonDocument::fromJson(second.out.toUtf8()).object();
    EXPECT_EQ(o.value(QStringLiteral("stored")).toInt(), 2);
    EXPECT_EQ(o.value(QStringLiteral("preset")).toString(), QStringLiteral("giro"));
    // BAKERY shows in the February export only if the second import really mapped the Text column
    // through the preset.
    const CliResult month = runCli({cmd("export"), ledger, cmd("--from"), cmd("2024-02-01"), cmd("--to"), cmd("2024-02-28")});
    EXPECT_TRUE(month.out.contains(QLatin1String("BAKERY"))) << month.out.toStdString();
    // Without --json, the plain output names the preset on its first line; only that line is
    // checked on this repeated import.
    EXPECT_TRUE(runCli({cmd("import"), ledger, february}).out.startsWith(QLatin1String("preset: giro\n")));

    // Another header is not matched; --preset names one, and an unknown name lists them.
    const CliResult guessed = runCli({cmd("parse"), other});
    EXPECT_FALSE(guessed.out.contains(QLatin1String("preset")));
    const CliResult unknown = runCli({cmd("import"), ledger, other, cmd("--preset"), cmd("nosuch")});
    // An unknown preset name is a usage error with code 2, and the message lists the presets that
    // do exist.
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.err.contains(QLatin1String("no preset named \"nosuch\"; presets: giro"))) << unknown.err.toStdString();
    // A preset borrowed for another header maps it, and stays the one preset.
    const CliResult named = runCli({cmd("import"), ledger, other, cmd("--preset"), cmd("GIRO")});
    ASSERT_EQ(named.code, 0) << named.err.toStdString();
    EXPECT_TRUE(named.out.startsWith(QLatin1String("preset: giro\n")));
    EXPECT_TRUE(named.out.contains(QLatin1String("stored: 1\n")));
    const CliResult listed = runCli({cmd("presets"), ledger});
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    // The listing is one tab-separated line with five fields: name, a count that is 3 at this
    // point, separator, header and last-used time.
    const QStringList fields = listed.out.trimmed().split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 5) << listed.out.toStdString();
    EXPECT_EQ(fields.mid(0, 4), QStringList({cmd("giro"), cmd("3"), cmd(";"), cmd("Booked;Text;Value")}));
    // 19 is the length of the format yyyy-MM-dd HH:mm:ss, for example 2024-02-10 08:30:00, so only
    // the format of the time is checked, not its value.
    EXPECT_EQ(fields.at(4).size(), 19); // last used, yyyy-MM-dd HH:mm:ss
    // Forcing the CSV preset onto an OFX fixture must end with a non-zero code.
    EXPECT_NE(runCli({cmd("import"), ledger, fixturePath(QStringLiteral("import/ofx_bank_sgml.ofx")), cmd("--preset"),
                      cmd("giro")}).code, 0);
}

TEST(PresetsCli, PresetsAreRenamedAndDeletedByName)
{
    const QString dir = freshTestDir();
    const QString ledger = QDir(dir).filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({cmd("init"), ledger}).code, 0);
    for (const char *name : {"giro.csv", "cards.csv"}) {
        // The two headers differ only in the last column. Even without a mapping, each import
        // leaves its own preset, as names() below expects.
        const QByteArray header = QByteArray(name) == "giro.csv" ? "Date,Amount,Payee\n" : "Date,Amount,Shop\n";
        const QString f = writeTestFile(dir, QLatin1String(name), header + "2024-01-05,-7.00,X\n");
        ASSERT_EQ(runCli({cmd("import"), ledger, f}).code, 0);
    }
    // Reads the preset names from the JSON listing anew on each call, so every step is compared
    // with the ledger's current state.
    const auto names = [&ledger] {
        QStringList list;
        for (const auto &p : QJsonDocument::fromJson(runCli({cmd("presets"), ledger, cmd("--json")}).out.toUtf8()).array())
            list << p.toObject().value(QStringLiteral("name")).toString();
        return list;
    };
    // cards comes before giro although giro was imported first.
    ASSERT_EQ(names(), QStringList({cmd("cards"), cmd("giro")}));

    // Steps run in order on the same ledger. A rename onto a name that differs only in case fails
    // with code 1, a rename lacking NEW is a usage error with code 2, and deleting an unknown name
    // gives code 1. Every failing step leaves the names as they were.
    const struct { QStringList args; int code; const char *err; QStringList after; } steps[] = {
        {{cmd("--rename"), cmd("giro"), cmd("Main account")}, 0, "", {cmd("cards"), cmd("Main account")}},
        {{cmd("--rename"), cmd("cards"), cmd("main ACCOUNT")}, 1, "exists already", {cmd("cards"), cmd("Main account")}},
        {{cmd("--rename"), cmd("cards")}, 2, "--rename takes OLD NEW", {cmd("cards"), cmd("Main account")}},
        {{cmd("--delete"), cmd("nosuch")}, 1, "no preset named \"nosuch\"", {cmd("cards"), cmd("Main account")}},
        {{cmd("--delete"), cmd("cards")}, 0, "", {cmd("Main account")}},
    };
    for (const auto &s : steps) {
        // Labels any failure with the arguments of the step that caused it.
        SCOPED_TRACE(s.args.join(QLatin1Char(' ')).toStdString());
        const CliResult r = runCli(QStringList{cmd("presets"), ledger} + s.args);
        EXPECT_EQ(r.code, s.code) << r.err.toStdString();
        // An empty expected text is contained in any stderr, so the successful steps check only
        // their code and the names.
        EXPECT_TRUE(r.err.contains(QLatin1String(s.err))) << r.err.toStdString();
        EXPECT_EQ(names(), s.after);
    }
}
