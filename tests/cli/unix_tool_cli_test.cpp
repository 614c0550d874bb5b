// tallowby-cli behaves as a Unix tool: --version, help per command, "-" for standard
// input and output, JSON where a script wants it; tallowby answers --help without a display.
#include <gtest/gtest.h>

#include "base/program_version.h"
#include "cli/cli_support.h"
#include "import/data_module.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Runs tallowby-cli with input on its standard input; stdout kept as bytes (a PDF is binary).
struct PipedResult
{
    // Stays -1 when the process did not exit normally.
    int code = -1;
    QByteArray out;
    QString err;
};

// Unlike runCli, this feeds bytes to standard input and keeps standard output as bytes. Each env
// entry is split at its first '=', so a value may itself contain '='. Entries override the system
// environment.
PipedResult runPiped(const QStringList &args, const QByteArray &input, const QStringList &env = {})
{
    QProcess p;
    // A fixed clock: two reports of the same month are then the same bytes.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("TALLOWBY_NOW"), QStringLiteral("2024-06-15 12:00:00"));
    for (const QString &kv : env)
        e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(TALLOWBY_CLI), args);
    p.waitForStarted();
    p.write(input);
    // Closing the write channel gives the child end of input; a program reading standard input to
    // its end would otherwise wait forever.
    p.closeWriteChannel();
    // Waits up to two minutes; a crash reports code -1.
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromUtf8(p.readAllStandardError())};
}

// Returns an empty array when the file cannot be opened.
QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList commandNames()
{
    QStringList names;
    // Matches general-help lines that start with exactly two spaces followed by a lowercase name.
    // MultilineOption makes ^ match at each line start.
    static const QRegularExpression line(QStringLiteral("^  ([a-z][a-z0-9-]*)"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(runCli({QStringLiteral("help")}).out); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

QString newLedger(const QString &name)
{
    const QString file = QDir(freshTestDir()).filePath(name);
    // EXPECT rather than ASSERT, since this function returns a value.
    EXPECT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    return file;
}

} // namespace

TEST(UnixToolCli, VersionIsTheProgramsOne)
{
    const CliResult r = runCli({QStringLiteral("--version")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QStringLiteral("tallowby-cli %1\n").arg(ProgramVersion()));
    EXPECT_TRUE(r.err.isEmpty());
    // The version has two to four numeric parts joined by dots, such as 1.2 or 1.2.3.4.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+(\\.\\d+){1,3}$")).match(ProgramVersion()).hasMatch());
}

TEST(UnixToolCli, EveryCommandHasItsOwnHelp)
{
    const QStringList names = commandNames();
    // Guards against help parsing finding too few names, which would let the loop pass while
    // checking nothing.
    ASSERT_GE(names.size(), 15);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const CliResult asked = runCli({QStringLiteral("help"), name});
        EXPECT_EQ(asked.code, 0);
        EXPECT_TRUE(asked.err.isEmpty()) << asked.err.toStdString();
        EXPECT_TRUE(asked.out.startsWith(QStringLiteral("usage: tallowby-cli %1").arg(name))) << asked.out.toStdString();
        EXPECT_TRUE(asked.out.contains(QLatin1String("\noptions:\n  ")));
        // "COMMAND --help" says the same, also where the call would be wrong otherwise.
        const CliResult flag = runCli({name, QStringLiteral("--help")});
        EXPECT_EQ(flag.code, 0);
        EXPECT_EQ(flag.out, asked.out);
    }
}

TEST(UnixToolCli, HelpExplainsEveryOption)
{
    // Each case lists fragments that the command's help must contain.
    const struct
    {
        const char *command;
        QStringList lines;
    } cases[] = {
        {"export", {"  --from YYYY-MM-DD", "the first day", "  --json ", "write the result as JSON", "  --password-env VAR "}},
        {"report", {"  --template NAME ", "categories-12months", "  --pdf OUT ", "- for standard output"}},
        {"import", {"import a statement (- for standard input)", "  --no-learn ", "  --csv-map KEY=COLUMN,... "}},
        {"chart", {"  --period month|ytd|12months ", "  --pie ", "  --all "}},
        {"init", {"create an empty budget file", "  --help "}},
    };
    for (const auto &c : cases) {
        const CliResult r = runCli({QStringLiteral("help"), QLatin1String(c.command)});
        for (const QString &line : c.lines)
            EXPECT_TRUE(r.out.contains(line)) << c.command << ": " << line.toStdString() << "\n" << r.out.toStdString();
        // Each option line carries what it means (a long text goes on below it, further in).
        for (const QString &row : r.out.section(QStringLiteral("options:\n"), 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (row.startsWith(QLatin1String("  --")))
                EXPECT_TRUE(row.trimmed().contains(QLatin1String("  "))) << c.command << ": no text for " << row.toStdString();
            else
                EXPECT_TRUE(row.startsWith(QLatin1String("      "))) << c.command << ": " << row.toStdString();
    }
    const CliResult unknown = runCli({QStringLiteral("help"), QStringLiteral("nosuch")});
    // An unknown command is a usage error: code 2, nothing on standard output, and the message on
    // the error stream.
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_TRUE(unknown.err.contains(QLatin1String("unknown command nosuch")));
}

TEST(UnixToolCli, StatementFromStandardInputReadsLikeTheFile)
{
    // The fixtures cover OFX in both SGML and XML form, two QIF files and a CSV file.
    for (const char *fixture : {"import/ofx_bank_sgml.ofx", "import/ofx_bank_xml.qfx", "pipeline/categories.qif",
                                "import/dayfirst.qif", "import/csv_basic.csv"}) {
        SCOPED_TRACE(fixture);
        const QString file = fixturePath(QLatin1String(fixture));
        const CliResult fromFile = runCli({QStringLiteral("parse"), file, QStringLiteral("--json")});
        ASSERT_EQ(fromFile.code, 0) << fromFile.err.toStdString();
        const PipedResult piped = runPiped({QStringLiteral("parse"), QStringLiteral("-"), QStringLiteral("--json")},
                                           fileBytes(file));
        ASSERT_EQ(piped.code, 0) << piped.err.toStdString();
        // The piped run's bytes are decoded and must equal the JSON produced from the named file.
        EXPECT_EQ(QString::fromUtf8(piped.out), fromFile.out);
    }

    const QString ledger = newLedger(QStringLiteral("piped.tlwf"));
    const PipedResult stored = runPiped({QStringLiteral("import"), ledger, QStringLiteral("-"), QStringLiteral("--json")},
                                        fileBytes(fixturePath(QStringLiteral("import/ofx_bank_sgml.ofx"))));
    ASSERT_EQ(stored.code, 0) << stored.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(stored.out).object().value(QStringLiteral("stored")).toInt(), 4);

    // Empty standard input must fail and write nothing to standard output.
    const PipedResult empty = runPiped({QStringLiteral("parse"), QStringLiteral("-")}, QByteArray());
    EXPECT_NE(empty.code, 0);
    EXPECT_TRUE(empty.out.isEmpty());
}

TEST(UnixToolCli, ExportAsJsonHoldsTheRowsOfTheCsv)
{
    const QString file = newLedger(QStringLiteral("json.tlwf"));
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        // The name has a comma and quotes, and the first note has a line break, to exercise CSV
        // escaping.
        db.execute(QStringLiteral("INSERT INTO categories(name,typeid) VALUES('Food, \"fresh\"',1)"));
        db.execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,notes,reference) "
                                  "VALUES('2024-03-02',0,123450,1,'two\nlines','R1')"));
        db.execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,notes,reference) "
                                  "VALUES('2024-03-05',5000,0,1,'back','')"));
        // This April row lies outside the range and must appear in neither output.
        db.execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,notes,reference) "
                                  "VALUES('2024-04-01',0,7,1,'later','')"));
    }
    const QStringList range{QStringLiteral("export"), file, QStringLiteral("--from"), QStringLiteral("2024-03-01"),
                            QStringLiteral("--to"), QStringLiteral("2024-03-31")};
    const CliResult r = runCli(range + QStringList{QStringLiteral("--json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(doc.value(QStringLiteral("from")).toString(), QStringLiteral("2024-03-01"));
    const QJsonArray rows = doc.value(QStringLiteral("transactions")).toArray();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject first = rows.at(0).toObject();
    EXPECT_EQ(first.value(QStringLiteral("date")).toString(), QStringLiteral("2024-03-02"));
    EXPECT_EQ(first.value(QStringLiteral("category")).toString(), QStringLiteral("Food, \"fresh\""));
    EXPECT_EQ(first.value(QStringLiteral("notes")).toString(), QStringLiteral("two\nlines"));
    // 123450 raw units print as 12.345, keeping a third decimal that is not zero; 5000 prints as
    // 0.50.
    EXPECT_EQ(first.value(QStringLiteral("out")).toString(), QStringLiteral("12.345"));
    EXPECT_EQ(first.value(QStringLiteral("reference")).toString(), QStringLiteral("R1"));
    EXPECT_EQ(rows.at(1).toObject().value(QStringLiteral("in")).toString(), QStringLiteral("0.50"));
    // The CSV of the same days has the same rows.
    EXPECT_EQ(runCli(range).out.count(QStringLiteral("\r\n")), 1 + rows.size());
}

TEST(UnixToolCli, ReportByFriendlyNameToStandardOutput)
{
    const QString file = newLedger(QStringLiteral("report.tlwf"));
    const QStringList month{QStringLiteral("--month"), QStringLiteral("2024-03")};
    const struct
    {
        const char *friendly, *resource;
    } names[] = {{"transactions", "REP_TRANSACTIONS"},
                 {"categories", "REP_CATEGORIES"},
                 {"categories-simple", "REP_CATEGORIES_SIMPLE"},
                 {"categories-12months", "REP_CATEGORIES_12MONTHS"},
                 {"categories-group", "REP_CATEGORIES_GROUP"}};
    for (const auto &n : names) {
        SCOPED_TRACE(n.friendly);
        const QStringList call{QStringLiteral("report"), file, QStringLiteral("--template")};
        // Both runs write HTML to standard output. The fixed TALLOWBY_NOW makes two reports of the
        // same month byte-identical, which the equality below relies on.
        const PipedResult friendly =
            runPiped(call + QStringList{QLatin1String(n.friendly), QStringLiteral("--html"), QStringLiteral("-")} + month, {});
        const PipedResult resource =
            runPiped(call + QStringList{QLatin1String(n.resource), QStringLiteral("--html"), QStringLiteral("-")} + month, {});
        ASSERT_EQ(friendly.code, 0) << friendly.err.toStdString();
        ASSERT_EQ(resource.code, 0) << resource.err.toStdString();
        EXPECT_TRUE(friendly.out.contains("<html")) << friendly.out.left(200).toStdString();
        // Standard output must hold only the document, with no "pages" status text mixed into it.
        EXPECT_FALSE(friendly.out.contains("pages\n"));
        // The same report, whichever name.
        EXPECT_EQ(friendly.out, resource.out);
    }
    // A PDF written to standard output must arrive as intact binary, from its header to the %%EOF
    // trailer.
    const PipedResult pdf = runPiped({QStringLiteral("report"), file, QStringLiteral("--template"),
                                      QStringLiteral("transactions"), QStringLiteral("--pdf"), QStringLiteral("-"),
                                      QStringLiteral("--month"), QStringLiteral("2024-03")}, {});
    ASSERT_EQ(pdf.code, 0) << pdf.err.toStdString();
    EXPECT_TRUE(pdf.out.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.out.trimmed().endsWith("%%EOF"));

    // Asking for PDF and HTML at once is a usage error.
    const CliResult two = runCli({QStringLiteral("report"), file, QStringLiteral("--template"), QStringLiteral("transactions"),
                                  QStringLiteral("--pdf"), QStringLiteral("-"), QStringLiteral("--html"), QStringLiteral("-"),
                                  QStringLiteral("--month"), QStringLiteral("2024-03")});
    EXPECT_EQ(two.code, 2);
    // An unknown template name gives code 2, and the error lists the accepted names.
    const CliResult wrong = runCli({QStringLiteral("report"), file, QStringLiteral("--template"), QStringLiteral("monthly"),
                                    QStringLiteral("--html"), QStringLiteral("-"), QStringLiteral("--month"),
                                    QStringLiteral("2024-03")});
    EXPECT_EQ(wrong.code, 2);
    EXPECT_TRUE(wrong.err.contains(QLatin1String("categories-group"))) << wrong.err.toStdString();
}

#ifdef TALLOWBY_APP
// Compiled only when TALLOWBY_APP is defined, giving the path of the desktop program.
TEST(UnixToolCli, DesktopProgramAnswersHelpAndVersionWithoutADisplay)
{
    for (const char *option : {"--version", "--help", "-h"}) {
        SCOPED_TRACE(option);
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // A program that tried to open a window would fail here: there is no display to open it on.
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        e.remove(QStringLiteral("DISPLAY"));
        e.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // A fresh HOME lets the final check see whether any settings folder was created.
        e.insert(QStringLiteral("HOME"), freshTestDir(QStringLiteral("home")));
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(TALLOWBY_APP), {QLatin1String(option)});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        if (QLatin1String(option) == QLatin1String("--version"))
            EXPECT_EQ(out, QStringLiteral("tallowby %1\n").arg(ProgramVersion()));
        else
            EXPECT_TRUE(out.startsWith(QLatin1String("usage: tallowby [BUDGETFILE]"))) << out.toStdString();
        // Answering --help or --version must write no settings under HOME.
        EXPECT_FALSE(QDir(e.value(QStringLiteral("HOME")) + QStringLiteral("/.config")).exists());
    }
}
#endif

TEST(UnixToolCli, ReportOnTheLocalesPaperOrTheOneAskedFor)
{
    const QString file = newLedger(QStringLiteral("paper.tlwf"));
    // The locale decides the default paper; an explicit --paper overrides it.
    const struct
    {
        const char *locale, *paper, *size;
    } cases[] = {
        {"en_US.UTF-8", nullptr, "pts (letter)"},
        {"fr_CA.UTF-8", nullptr, "pts (letter)"},
        {"de_DE.UTF-8", nullptr, "pts (A4)"},
        {"en_GB.UTF-8", nullptr, "pts (A4)"},
        {"en_US.UTF-8", "a4", "pts (A4)"},
        {"de_DE.UTF-8", "letter", "pts (letter)"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + (c.paper ? c.paper : "-"));
        // Each case writes to its own directory and numbered file, so no earlier PDF is read by
        // mistake.
        const QString pdf = QDir(freshTestDir()).filePath(QStringLiteral("r%1.pdf").arg(++n));
        QStringList call{QStringLiteral("report"), file, QStringLiteral("--template"), QStringLiteral("categories"),
                         QStringLiteral("--month"), QStringLiteral("2024-03"), QStringLiteral("--pdf"), pdf};
        if (c.paper)
            call << QStringLiteral("--paper") << QLatin1String(c.paper);
        const CliResult r = runCli(call, {QStringLiteral("LC_ALL=") + QLatin1String(c.locale)});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        QProcess info;
        // pdfinfo, which must be installed, prints the page size in points with the paper name in
        // parentheses.
        info.start(QStringLiteral("pdfinfo"), {pdf});
        ASSERT_TRUE(info.waitForFinished(60000));
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QLatin1String(c.size)));
    }
    // Only a4 and letter are accepted; legal is a usage error whose message names both choices.
    const CliResult wrong = runCli({QStringLiteral("report"), file, QStringLiteral("--template"), QStringLiteral("categories"),
                                    QStringLiteral("--month"), QStringLiteral("2024-03"), QStringLiteral("--pdf"),
                                    QStringLiteral("-"), QStringLiteral("--paper"), QStringLiteral("legal")});
    EXPECT_EQ(wrong.code, 2);
    EXPECT_TRUE(wrong.err.contains(QLatin1String("a4 or letter")));
}

// A statement from standard input waits in a folder of the run's own in the
// temporary folder. What a killed run left there is removed by the next run
// that makes one; the folder of a run still going is kept.
TEST(UnixToolCli, NoTemporaryFolderOutlivesAKilledRun)
{
    const QDir tmp(freshTestDir(QStringLiteral("tmp")));
    const QString ledger = newLedger(QStringLiteral("l.tlwf"));
    const QByteArray statement = fileBytes(fixturePath(QStringLiteral("import/bank_splits.qif")));
    const QStringList folders = QStringList{QStringLiteral("tallowby-*")};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // TMPDIR points at the test's own folder, so only this run's folders are counted.
    env.insert(QStringLiteral("TMPDIR"), tmp.path());

    // An import killed while it reads its statement.
    QProcess killed;
    killed.setProcessEnvironment(env);
    killed.start(QStringLiteral(TALLOWBY_CLI), {QStringLiteral("import"), ledger, QStringLiteral("-")});
    ASSERT_TRUE(killed.waitForStarted());
    // The pid is read while the process still runs, because QProcess::processId returns 0 once no
    // process is running; the folder name must carry it.
    const qint64 pid = killed.processId();
    // Only the first 20 bytes are sent and the write channel stays open, so the run keeps waiting
    // for input with its folder in place.
    killed.write(statement.left(20));
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms, for up to 20 seconds, until the run's folder appears.
    while (tmp.entryList(folders, QDir::Dirs).isEmpty() && waited.elapsed() < 20000)
        QThread::msleep(20);
    killed.kill();
    killed.waitForFinished();
    const QStringList left = tmp.entryList(folders, QDir::Dirs);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().startsWith(QStringLiteral("tallowby-%1-").arg(pid))) << left.first().toStdString();

    // The folder is named with this test process's pid, which stays alive throughout, so the next
    // run must treat it as a live run's folder and keep it.
    const QString live = QStringLiteral("tallowby-%1-Ab12Cd").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(tmp.mkdir(live));
    const PipedResult next = runPiped({QStringLiteral("import"), ledger, QStringLiteral("-")}, statement,
                                      {QStringLiteral("TMPDIR=") + tmp.path()});
    EXPECT_EQ(next.code, 0) << next.err.toStdString();
    // Afterwards only the live folder remains: the killed run's folder is gone, and the new run
    // removed its own.
    EXPECT_EQ(tmp.entryList(folders, QDir::Dirs), QStringList{live});
}
