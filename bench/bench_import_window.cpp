// The import window on a large statement, on the offscreen platform:
//   bench_import_window [--transactions N] [--runs R]
// Each run uses a fresh budget file under the main window and times
//   load:  from Load to the filled, painted list;
//   store: from Proceed to the refreshed, painted main window;
// and the longest time the event loop went without running (how long the window
// could not repaint) during each.
#include "bench_common.h"
#include "support/private_home.h"
#include "base/settings_store.h"
#include "ui/main/fm_main.h"
#include "support/scripted_questions.h"
#include "ui/import/fm_import_transactions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

// From make_statement.cpp (built in with MAKE_STATEMENT_NO_MAIN).
enum class TStatementFormat { OfxSgml, OfxXml, Qif, Csv };
bool WriteStatement(const QString &fileName, TStatementFormat format, int transactions, quint64 seed,
                    QString *error);

namespace {

// Takes the list by value so the caller's order is kept; an even count gives the upper middle,
// e.g. {3,1,4,2} sorts to {1,2,3,4} and returns v[2] = 3, and an empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// The longest pause between two runs of the event loop while it watches.
class TStallWatch
{
public:
    // Every 5 ms timeout records the gap since the previous one, so work that blocks the event
    // loop for 120 ms shows up as a gap of about 120 ms.
    TStallWatch()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.nsecsElapsed() / 1e6);
            m_since.restart();
        });
    }
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_timer.start();
    }
    double stop()
    {
        // Closes the gap still open since the last timeout, so a stall that runs right up to stop
        // is counted; the result is in milliseconds.
        m_longest = std::max(m_longest, m_since.nsecsElapsed() / 1e6);
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // The platform is read when the QApplication is constructed, so this must be set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    UsePrivateHome(home.path());
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Returns the integer after the named flag, or the fallback when the flag is absent or is the
    // last argument; "--runs 3" gives 3, a bare "--runs" gives 5, and a non-numeric value gives 0
    // through toInt.
    auto option = [&args](const char *name, int fallback) {
        const int at = int(args.indexOf(QLatin1String(name)));
        return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const int transactions = option("--transactions", 50000);
    const int runs = option("--runs", 5);

    const QString statement = home.filePath(QStringLiteral("statement.ofx"));
    QString error;
    if (!WriteStatement(statement, TStatementFormat::OfxSgml, transactions, 42, &error)) {
        std::fprintf(stderr, "cannot write the statement: %s\n", qPrintable(error));
        return 1;
    }

    QList<double> loads, stores, storeOnly, loadStalls, storeStalls;
    for (int run = 0; run < runs; ++run) {
        // Each run gets its own file, so no run sees rows imported by an earlier one.
        const QString file = home.filePath(QStringLiteral("ledger%1.tlwf").arg(run));
        if (!TDbConnection::createFile(file, {}))
            return 1;
        TSettingsStore settings(home.filePath(QStringLiteral("tallowby.ini")));
        TBenchUi ui;
        Tdm dm(&settings, &ui);
        dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("bench"));
        dm.InitData();
        TfmMain w(dm);
        w.resize(1280, 800);
        w.show();
        w.FormActivate();
        QApplication::processEvents();

        // The stall watch and the store timer are shared with the lambda below: it starts both
        // just before Finish, and main stops them only after the main window has processed events
        // and repainted.
        TStallWatch stall;
        QElapsedTimer store;
        int listed = 0;
        TQuestionScript ask;
        ask.installIn(w);
        // The load and store timings below depend on this lambda running inside
        // sbImportTransactionsClick.
        ask.ImportStatement = [&] {
            TfmImportTransactions imp(dm, &w);
            imp.ChooseFile = [] { return QString(); }; // the file comes from the bench
            imp.Open();
            imp.show();
            QApplication::processEvents();
            QEventLoop loop;
            QObject::connect(&imp, &TfmImportTransactions::loadFinished, &loop, &QEventLoop::quit);
            QElapsedTimer load;
            load.start();
            stall.start();
            // ShowFile may finish loading before it returns, having already emitted loadFinished;
            // entering the loop then would wait forever, hence the IsLoading check.
            imp.ShowFile(statement);
            if (imp.IsLoading())
                loop.exec();
            // A synchronous repaint, so the load time includes painting the filled list.
            imp.lvImport->viewport()->repaint();
            loadStalls << stall.stop();
            loads << load.nsecsElapsed() / 1e6;
            listed = imp.lvImport->model()->rowCount();
            imp.hide();
            store.start();
            stall.start();
            const qint32 tid = imp.Finish(true);
            // Finish alone; stores below adds the main window's refresh and repaint to the same
            // timer.
            storeOnly << store.nsecsElapsed() / 1e6;
            return tid;
        };
        w.sbImportTransactionsClick();
        QApplication::processEvents();
        w.repaint();
        storeStalls << stall.stop();
        stores << store.nsecsElapsed() / 1e6;
        std::printf("run %d: %d listed, load %.0f ms (longest stall %.0f ms), store %.0f ms (%.0f ms storing), %d in the ledger\n",
                    run + 1, listed, loads.last(), loadStalls.last(), stores.last(), storeOnly.last(),
                    dm.GetTransactionCount(QDate(1900, 1, 1), QDate(2200, 1, 1)));
    }
    std::printf("%d-entry OFX statement, median of %d runs:\n", transactions, runs);
    std::printf("  Load to the filled list:            %.0f ms (longest stall %.0f ms)\n", median(loads),
                median(loadStalls));
    std::printf("  Proceed to the refreshed main window: %.0f ms (longest stall %.0f ms; storing alone %.0f ms)\n",
                median(stores), median(storeStalls), median(storeOnly));
    return 0;
}
