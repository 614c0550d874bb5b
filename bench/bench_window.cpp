// The main window on large budget files, on the offscreen platform:
//   bench_window FILE [--clicks N]   open to the first painted window, then month clicks,
//                                    quick-entry adds, search keystrokes and the
//                                    overview charts' redraws
//   bench_window --empty             the same on an empty budget file (memory baseline)
//   bench_window FILE --only clicks|keys   just the month clicks or the search keystrokes
//                                    (for a profiler)
// A month click is timed from the calendar's click to the repainted window.
#include "bench_common.h"
#include "process_stats.h"
#include "support/private_home.h"
#include "base/settings_store.h"
#include "ledger/overview_charts.h"
#include "ui/fm_approve_transactions.h"
#include "ui/main/fm_main.h"
#include "ui/main/charts_page.h"
#include "support/scripted_questions.h"
#include "ui/widgets/calc_edit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Times the main window's everyday work on a budget file, or on an empty file with --empty, on the
// offscreen platform. It opens the file and times start-up to the first grabbed frame, then drives
// the window through its child widgets found by object name. The steps are month clicks on the
// calendar, quick-entry adds that are then deleted, search keystrokes on the fullest month,
// redraws of the overview charts, and picks in the categories grid. Each step is timed in wall and
// CPU ms up to a repaint, and medians are printed. --only clicks or --only keys stops after that
// part. The median helper returns the upper middle for even sizes and 0 when no samples were
// taken.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer start;
    start.start();
    // The platform is read when QApplication is constructed, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    UsePrivateHome(home.path());
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_window FILE [--clicks N] | --empty\n");
        return 2;
    }
    QString file = args[0];
    if (file == QLatin1String("--empty")) {
        file = home.filePath(QStringLiteral("empty.tlwf"));
        if (!TDbConnection::createFile(file, {}))
            return 1;
    }
    // --clicks is honoured only after the file argument (index above 0). The default of 41 clicks
    // gives 40 timed ones, because the first is not recorded.
    const int clicks = args.indexOf(QStringLiteral("--clicks")) > 0
                           ? args[args.indexOf(QStringLiteral("--clicks")) + 1].toInt()
                           : 41;
    const QString only = args.indexOf(QStringLiteral("--only")) > 0
                             ? args.value(args.indexOf(QStringLiteral("--only")) + 1)
                             : QString();
    // Resident memory is sampled before the settings, data module and window are created, for
    // comparison with the figure after open.
    const qint64 rssBefore = statusKb("VmRSS:");

    // Start-up as the program does it: data module, budget file, window, first paint.
    QElapsedTimer open;
    open.start();
    TSettingsStore settings(home.filePath(QStringLiteral("tallowby.ini")));
    // The setting is written before the data module and window are built from this settings
    // object.
    settings.writeInteger(QStringLiteral("Netbook"), 0);
    TBenchUi ui;
    Tdm dm(&settings, &ui);
    dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("bench"));
    dm.InitData();
    TfmMain w(dm);
    // No modal approval in a measurement.
    TQuestionScript ask;
    ask.RunApproval = [](TfmApproveTransactions &) { return false; };
    ask.installIn(w);
    w.resize(1280, 800);
    w.show();
    w.FormActivate();
    QApplication::processEvents();
    // Grabbing renders the window, so the open time ends at a painted frame rather than at show().
    w.grab();
    const double openMs = open.nsecsElapsed() / 1e6;
    std::printf("open to first paint: %.1f ms (process start to first paint %.1f ms)\n", openMs,
                start.nsecsElapsed() / 1e6);
    std::printf("rows of the month shown: %d\n", dm.tmTransactions().rowCount());
    std::printf("VmRSS after open: %lld kB (before the data module %lld kB), VmHWM %lld kB\n", statusKb("VmRSS:"),
                rssBefore, statusKb("VmHWM:"));
    // An empty file or a failed connection ends here. The exit code is 0 only when the connection
    // is up.
    if (!dm.CheckConnection() || args[0] == QLatin1String("--empty"))
        return dm.CheckConnection() ? 0 : 1;

    // Month clicks: back and forth over the last two years, each timed to the repaint.
    auto *calendar = w.findChild<QCalendarWidget *>(QStringLiteral("mcActivityCalendar"));
    // The month selected after open is the reference date for all later steps.
    const QDate last = calendar->selectedDate();
    QList<double> times, timesCpu;
    qint64 rows = 0;
    for (int i = 0; i < (only == QLatin1String("keys") ? 0 : clicks); ++i) {
        // Even clicks go back 12 more months than odd ones: i = 0 gives -12, i = 1 gives -1, i = 2
        // gives -14, and i = 3 gives -3. The clicks therefore alternate between the last year and
        // the year before it.
        const QDate date = last.addMonths(-(i % 12) - (i % 2 ? 0 : 12));
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        // The click signal is emitted directly, so the timing covers the window's handling, the
        // pending events and a synchronous repaint, without mouse events.
        Q_EMIT calendar->clicked(date);
        QApplication::processEvents();
        w.repaint();
        if (i > 0) { // the first click warms the caches
            times << t.nsecsElapsed() / 1e6;
            timesCpu << cpuMs() - cpu;
            rows += dm.tmTransactions().rowCount();
        }
    }
    if (!times.isEmpty())
        std::printf("month click to repaint: median %.2f ms wall, %.2f ms CPU over %lld clicks (wall min %.2f, max "
                    "%.2f), %lld rows a month\n",
                    median(times), median(timesCpu), qlonglong(times.size()),
                    *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
                    rows / qMax<qint64>(1, times.size()));
    if (only == QLatin1String("clicks"))
        return 0;

    // Quick entry: from the Add click to the repainted grid and totals. The rows
    // added are deleted again, so the file stays as it was.
    Q_EMIT calendar->clicked(last);
    // Returning to the reference month first means the quick-entry rows are added to that month.
    QApplication::processEvents();
    auto *amount = w.findChild<TCalcEdit *>(QStringLiteral("edAmount"));
    auto *notes = w.findChild<QPlainTextEdit *>(QStringLiteral("edNotes"));
    auto *add = w.findChild<QPushButton *>(QStringLiteral("btAddTransaction"));
    QList<double> adds, addsCpu;
    QList<qint32> added;
    // Each of the 21 adds sets an amount and a note, clicks Add and repaints. It then records the
    // tid of the current row of the month's table as the added row's id.
    for (int i = 0; i < (only.isEmpty() ? 21 : 0); ++i) {
        amount->setValue(*Money::parse(QStringLiteral("12.34")));
        notes->setPlainText(QStringLiteral("bench entry %1").arg(i));
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        add->click();
        QApplication::processEvents();
        w.repaint();
        adds << t.nsecsElapsed() / 1e6;
        addsCpu << cpuMs() - cpu;
        added << qint32(dm.tmTransactions().fieldByName(QStringLiteral("tid")).toLongLong());
    }
    // The store alone (insert and synchronous commit), for comparison.
    QList<double> stores;
    // These 11 stores call the data module directly, with no widgets or repaint, so their times
    // show how much of an add is the insert and commit alone.
    for (int i = 0; i < (only.isEmpty() ? 11 : 0); ++i) {
        TTransaction record;
        dm.AssignTransaction(record, 1, QStringLiteral("bench store"), *Money::parse(QStringLiteral("1")), 1, last);
        QElapsedTimer t;
        t.start();
        added << dm.AddTransactionToDB(record);
        stores << t.nsecsElapsed() / 1e6;
    }
    // Ids of 0 or below are skipped, so only rows that were actually stored get deleted.
    for (qint32 id : added)
        if (id > 0)
            dm.DeleteTransaction(id);
    // This drops the ids of the direct stores and leaves one entry per quick-entry add. That count
    // is subtracted from the month's row count in the report below.
    added.resize(added.size() - stores.size());
    if (!adds.isEmpty()) {
        std::printf("quick-entry add to repaint: median %.2f ms wall, %.2f ms CPU over %lld adds (wall min %.2f, max %.2f), "
                    "%d rows in the month\n",
                    median(adds), median(addsCpu), qlonglong(adds.size()), *std::min_element(adds.begin(), adds.end()),
                    *std::max_element(adds.begin(), adds.end()), dm.tmTransactions().rowCount() - int(added.size()));
        std::printf("  of which storing the row (insert and commit): median %.2f ms wall\n", median(stores));
    }

    // One keystroke in the search box on the fullest month of the older years.
    QDate dense = last;
    int denseRows = 0;
    // Of the 24 months starting 15 years before the reference month, the one with the most rows
    // becomes the month searched on. With no rows there, the reference month stays.
    for (int m = 0; m < 24; ++m) {
        const QDate d = last.addYears(-15).addMonths(m);
        Q_EMIT calendar->clicked(d);
        if (dm.tmTransactions().rowCount() > denseRows) {
            denseRows = dm.tmTransactions().rowCount();
            dense = d;
        }
    }
    Q_EMIT calendar->clicked(dense);
    QApplication::processEvents();
    auto *box = w.findChild<QLineEdit *>(QStringLiteral("edSearchTransactions"));
    box->setFocus();
    QList<double> keys, keysCpu;
    const QString typed = QStringLiteral("food");
    // Each of the 5 rounds types the four letters and then deletes them, giving 8 keys a round and
    // 40 timed keys in all.
    for (int round = 0; round < 5; ++round) {
        QList<std::pair<int, QString>> strokes;
        for (QChar c : typed)
            strokes.append({0, QString(c)});
        strokes.append({Qt::Key_Backspace, QString()});
        strokes.append({Qt::Key_Backspace, QString()});
        strokes.append({Qt::Key_Backspace, QString()});
        strokes.append({Qt::Key_Backspace, QString()});
        for (const auto &[code, text] : strokes) {
            // For a letter the key code is its upper-case character, so 'f' sends the code of 'F'
            // with text "f". A backspace carries no text.
            QKeyEvent press(QEvent::KeyPress, code ? code : int(text[0].toUpper().unicode()), Qt::NoModifier, text);
            QElapsedTimer t;
            t.start();
            const double cpu = cpuMs();
            QApplication::sendEvent(box, &press);
            QApplication::processEvents();
            w.repaint();
            keys << t.nsecsElapsed() / 1e6;
            keysCpu << cpuMs() - cpu;
        }
    }
    std::printf("search keystroke to repaint: median %.2f ms wall, %.2f ms CPU over %lld keys (wall min %.2f, max %.2f) "
                "on a month of %d rows\n",
                median(keys), median(keysCpu), qlonglong(keys.size()), *std::min_element(keys.begin(), keys.end()),
                *std::max_element(keys.begin(), keys.end()), denseRows);
    if (only == QLatin1String("keys"))
        return 0;

    // The totals overview of twelve months, from the redraw call to the repainted chart.
    box->clear();
    Q_EMIT calendar->clicked(last);
    w.ShowPage(TMainViews::pgOverview);
    QApplication::processEvents();
    QList<double> draws, drawsCpu, pies;
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        w.ChartsPage().DrawTotalsOverviewChart();
        QApplication::processEvents();
        w.repaint();
        draws << t.nsecsElapsed() / 1e6;
        drawsCpu << cpuMs() - cpu;
        // The timer restarts between the two draws, so the pie times leave out the overview draw
        // before them.
        t.restart();
        w.ChartsPage().DrawExpensesPieChart();
        QApplication::processEvents();
        w.repaint();
        pies << t.nsecsElapsed() / 1e6;
    }
    std::printf("totals overview (twelve months) to repaint: median %.2f ms wall, %.2f ms CPU over %lld draws "
                "(wall min %.2f, max %.2f); expenses pie: median %.2f ms wall\n",
                median(draws), median(drawsCpu), qlonglong(draws.size()), *std::min_element(draws.begin(), draws.end()),
                *std::max_element(draws.begin(), draws.end()), median(pies));
    QList<double> values;
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer t;
        t.start();
        // Calling the free function alone, with no page or repaint, separates computing the values
        // from drawing them.
        DrawTotalsOverviewChart(dm, last, {}, {});
        values << t.nsecsElapsed() / 1e6;
    }
    std::printf("  of which the values (queries of the twelve months): median %.2f ms wall\n", median(values));

    // Categories page: another summary row, timed to the repainted lower grid and trend chart.
    Q_EMIT calendar->clicked(last);
    w.ShowPage(TMainViews::pgCategories);
    QApplication::processEvents();
    // The summary grid and the grid below it are found by object name. The lower grid's row count
    // is summed to report rows a category.
    auto *summary = w.findChild<QTableView *>(QStringLiteral("grCategories"));
    auto *lower = w.findChild<QTableView *>(QStringLiteral("grTransCat"));
    const int categoryRows = summary->model()->rowCount();
    QList<double> picks, picksCpu;
    qint64 lowerRows = 0;
    // Rows are picked in steps of 7 modulo the row count. With 10 categories that visits 0, 7, 4,
    // 1, 8, 5, 2, 9, 6, 3. The loop needs at least two rows, so a pick can move the current row.
    for (int i = 0; i < 41 && categoryRows > 1; ++i) {
        const QModelIndex next = summary->model()->index((i * 7) % categoryRows, 1);
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        summary->setCurrentIndex(next);
        QApplication::processEvents();
        w.repaint();
        if (i > 0) {
            picks << t.nsecsElapsed() / 1e6;
            picksCpu << cpuMs() - cpu;
            lowerRows += lower->model()->rowCount();
        }
    }
    if (!picks.isEmpty())
        std::printf("category row to repainted lower grid and chart: median %.2f ms wall, %.2f ms CPU over %lld rows "
                    "(wall min %.2f, max %.2f), %d categories, %lld rows a category in the month\n",
                    median(picks), median(picksCpu), qlonglong(picks.size()),
                    *std::min_element(picks.begin(), picks.end()), *std::max_element(picks.begin(), picks.end()),
                    categoryRows, lowerRows / qMax<qint64>(1, picks.size()));
    return 0;
}
