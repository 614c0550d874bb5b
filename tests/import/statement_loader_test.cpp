// The statement loader without a window: on its thread it gives what the
// synchronous run gives, it reports progress, and a cancelled load leaves
// nothing listed, nothing stored and no thread behind.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "i18n/translator.h"
#include "import/csv_reader.h"
#include "import/import_session.h"
#include "import/statement_loader.h"
#include "ledger/ledger_fixture.h"

namespace {

// Built on LedgerFixture's data manager dm. rows() counts stored transactions, so a test can show
// that a load wrote nothing. entries() joins each listed entry's date, amounts, notes, checked
// flag and category with '|', so two sessions can be compared as plain string lists.
struct StatementLoaderTest : LedgerFixture
{
    int rows() { return dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(); }

    static QStringList entries(const TImportSession &s)
    {
        QStringList out;
        for (const TImportEntry &e : s.Entries())
            out << QStringList{e.record->FDate.toString(Qt::ISODate), e.record->FAmountIn.toString(),
                               e.record->FAmountOut.toString(), e.record->FNotes, QString::number(e.checked),
                               QString::number(e.record->FCategory)}
                       .join(u'|');
        return out;
    }
};

// Counts a loader's signals; wait() runs the event loop until finished() came.
struct TSignals
{
    // The connections use the loader as their context object, so Qt drops them when the loader is
    // destroyed. Signals emitted from another thread are queued to the loader's thread, which is
    // why wait() has to run the event loop.
    explicit TSignals(TStatementLoader &loader)
    {
        QObject::connect(&loader, &TStatementLoader::progress, &loader, [this](int count) {
            ++progress;
            lastProgress = count;
        });
        QObject::connect(&loader, &TStatementLoader::finished, &loader, [this] { ++finished; });
    }
    // Processes events, waiting up to 50 ms at a time, until finished arrives or 10 seconds pass.
    // On timeout it returns false, so a stuck load fails the test instead of hanging it.
    bool wait()
    {
        QElapsedTimer clock;
        clock.start();
        while (finished == 0 && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        return finished > 0;
    }
    int progress = 0;
    // Starts at -1, which is never a read count, so a test can tell that no progress report
    // arrived.
    int lastProgress = -1;
    int finished = 0;
};

QString fixture(const char *name)
{
    return fixturePath(QStringLiteral("import/") + QLatin1String(name));
}

TCSVConfig csvFor(const QString &file)
{
    // CSV fixtures need a column layout, guessed here with a comma separator; the other formats
    // take a default TCSVConfig.
    return file.endsWith(QLatin1String(".csv")) ? GuessCSVConfig(file, QStringLiteral(",")) : TCSVConfig();
}

TEST_F(StatementLoaderTest, OnItsThreadItListsWhatTheSynchronousRunLists)
{
    // Each fixture is loaded twice, once synchronously with Run and once on a thread with Start,
    // and both sessions must list the same entries.
    for (const char *name : {"bank_splits.qif", "ofx_bank_sgml.ofx", "csv_basic.csv", "bothways.qif"}) {
        SCOPED_TRACE(name);
        const QString file = fixture(name);
        TImportSession direct(*dm);
        TStatementLoader sync(direct);
        TSignals syncSignals(sync);
        ASSERT_TRUE(sync.Run(file, csvFor(file))) << direct.Error.toStdString();
        EXPECT_EQ(syncSignals.finished, 1);
        ASSERT_FALSE(direct.Entries().empty());

        TImportSession threaded(*dm);
        TStatementLoader loader(threaded);
        // A 5 ms progress interval combined with 3 ms reader steps makes the timer fire while
        // reading is still going on, so at least two progress signals are expected.
        loader.ProgressIntervalMs = 5;
        loader.ListSlice = 2; // several slices
        // Slow steps: the reader is still going when the progress timer fires.
        loader.ReaderStep = [](int) { QThread::msleep(3); };
        TSignals seen(loader);
        ASSERT_TRUE(loader.Start(file, csvFor(file)));
        EXPECT_TRUE(loader.IsLoading());
        EXPECT_FALSE(loader.Start(file, csvFor(file))); // one load at a time
        ASSERT_TRUE(seen.wait());
        EXPECT_EQ(seen.finished, 1);
        EXPECT_FALSE(loader.IsLoading());
        EXPECT_FALSE(loader.IsReading());
        EXPECT_GE(seen.progress, 2);
        // The last progress report must carry the final read count.
        EXPECT_EQ(seen.lastProgress, loader.ReadCount());

        EXPECT_EQ(entries(threaded), entries(direct));
        EXPECT_EQ(threaded.CountRead, direct.CountRead);
        EXPECT_EQ(threaded.Dates.Order, direct.Dates.Order);
        EXPECT_EQ(loader.SourceText(), sync.SourceText());
        EXPECT_FALSE(loader.SourceText().isEmpty());
    }
}

TEST_F(StatementLoaderTest, CancelledHalfWayListsAndStoresNothing)
{
    const QString file = fixture("bank_splits.qif");
    for (const bool threaded : {true, false}) {
        SCOPED_TRACE(threaded ? "on its thread" : "synchronous");
        const int before = rows();
        TImportSession session(*dm);
        TStatementLoader loader(session);
        int steps = 0;
        // The third step calls Cancel. Since steps ends at exactly 3, the reader must take no
        // further step after cancelling.
        loader.ReaderStep = [&](int) {
            if (++steps == 3)
                loader.Cancel();
        };
        TSignals seen(loader);
        if (threaded) {
            ASSERT_TRUE(loader.Start(file));
            ASSERT_TRUE(seen.wait());
        } else {
            // A cancelled synchronous Run returns false.
            EXPECT_FALSE(loader.Run(file));
        }
        EXPECT_EQ(seen.finished, 1);
        EXPECT_FALSE(loader.IsReading());
        EXPECT_EQ(steps, 3); // the reader stopped at the step that cancelled
        EXPECT_TRUE(loader.Cancelled());
        EXPECT_TRUE(session.Cancelled);
        EXPECT_TRUE(session.Entries().empty());
        // A cancel is not an error: ErrorText stays empty, and adding the session's entries stores
        // zero rows.
        EXPECT_TRUE(loader.ErrorText().isEmpty());
        EXPECT_EQ(session.AddImportedTransactions(), 0);
        EXPECT_EQ(rows(), before);
    }
}

TEST_F(StatementLoaderTest, CancelledWhileListingDropsWhatWasListed)
{
    TImportSession session(*dm);
    TStatementLoader loader(session);
    loader.ListSlice = 1;
    // With one entry per slice, cancelling as soon as reading ends stops the load during listing.
    // Entries already listed must be dropped.
    QObject::connect(&loader, &TStatementLoader::readEnded, &loader, [&] { loader.Cancel(); });
    TSignals seen(loader);
    ASSERT_TRUE(loader.Start(fixture("bank_splits.qif")));
    ASSERT_TRUE(seen.wait());
    EXPECT_TRUE(session.Cancelled);
    EXPECT_TRUE(session.Entries().empty());
    EXPECT_EQ(session.AddImportedTransactions(), 0);
}

TEST_F(StatementLoaderTest, AHugeFileShowsItsStartWithANote)
{
    TImportSession session(*dm);
    TStatementLoader loader(session);
    // With SourceChars at 12, the kept source is the first 12 characters and SourceWhole is false.
    // SourceText adds a blank line and a bracketed note that contains the 12.
    loader.SourceChars = 12;
    ASSERT_TRUE(loader.Run(fixture("bank_splits.qif")));
    EXPECT_FALSE(loader.Result().SourceWhole);
    EXPECT_EQ(loader.Result().Source.size(), 12);
    EXPECT_TRUE(loader.SourceText().startsWith(loader.Result().Source + QStringLiteral("\n\n[")));
    EXPECT_TRUE(loader.SourceText().contains(QLatin1String(" 12 "))) << loader.SourceText().toStdString();

    // A limit of 1 << 20 characters holds the whole fixture, so SourceText is the source itself
    // with no note.
    loader.SourceChars = 1 << 20;
    ASSERT_TRUE(loader.Run(fixture("bank_splits.qif")));
    EXPECT_TRUE(loader.Result().SourceWhole);
    EXPECT_EQ(loader.SourceText(), loader.Result().Source);
}

TEST_F(StatementLoaderTest, ProblemsAreToldInTheProgramsLanguage)
{
    TParlexTranslator translator(freshTestDir(), QLocale(QStringLiteral("de_DE")));
    ASSERT_EQ(translator.GetLanguage(), QStringLiteral("de-de"));
    // With a German translator set on the data manager, the texts shown to the user come out in
    // German. session.Error keeps the English text and session.Problem keeps the code.
    translator.Translate(dm.get());
    TImportSession session(*dm);
    TStatementLoader loader(session);
    const struct {
        QString file;
        TStatementProblem problem;
        const char *english;
        const char *german;
    } cases[] = {
        {fixture("gone.qif"), TStatementProblem::NoSuchFile, "no such file", "Datei nicht gefunden"},
        {fixture("stray.txt"), TStatementProblem::NotAStatement,
         "no transactions found in this file: not an OFX, QIF or CSV statement",
         "keine Buchungen in dieser Datei gefunden: kein OFX-, QIF- oder CSV-Kontoauszug"},
        {fixturePath(QStringLiteral("import")), TStatementProblem::IsDirectory, "is a directory", "ist ein Ordner"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.english);
        // The same loader is reused for every case, so each failing Run must replace the previous
        // problem instead of keeping it.
        EXPECT_FALSE(loader.Run(c.file));
        EXPECT_EQ(session.Problem, c.problem);
        EXPECT_EQ(session.Error, QString::fromUtf8(c.english)); // the command line's
        EXPECT_EQ(loader.ErrorText(), QString::fromUtf8(c.german));
        EXPECT_EQ(session.ErrorText(), QString::fromUtf8(c.german));
    }
}

} // namespace
