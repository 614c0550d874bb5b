/*
 * Tests for the main budget window, run against a real ledger and the scripted question and
 * message handlers of the test fixture. MainWindowTest adds two categories and nine transactions:
 * five Food rows and one Salary row in May, and three Food rows in April. open() builds a TfmMain
 * on the fixture's data module, installs the scripted questions before the window is shown, and
 * waits until it is exposed. The tests find widgets and actions by object name, drive them with
 * keys, wheel events, mouse clicks or emitted signals, and check grids, focus, settings and
 * recorded messages. Tests that change the application's font, language or layout direction set
 * them back at the end so later tests start from English, left to right.
 */
#include "base/ini_constants.h"
#include "base/clock.h"
#include "base/settings_store.h"
#include "i18n/translator.h"
#include "import/data_module.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"
#include "support/ui_budget_fixture.h"
#include "ui/fm_bulk_delete.h"
#include "support/scripted_questions.h"
#include "ui/main/fm_main.h"
#include "ui/fm_schedule.h"
#include "ui/fm_transaction.h"
#include "ui/widgets/data_grid.h"
#include "ui/reports/render/report_document.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A window on a real budget file: May 2024 shown, a few rows in May and April.
struct MainWindowTest : TUiLedgerFixture
{
    void SetUp() override
    {
        // The base fixture provides dm, settings and ui. If its setup failed fatally, no rows are
        // added and the test body runs on the bare state.
        TUiLedgerFixture::SetUp();
        if (HasFatalFailure())
            return;
        food = addCategory(QStringLiteral("Food"), 1);
        salary = addCategory(QStringLiteral("Salary"), 2);
        // The notes are not in alphabetical order, so sorting on notes visibly changes the row
        // order.
        const char *notes[] = {"delta", "alpha", "echo", "bravo", "charlie"};
        // With days 2 + 3 * i, the rows fall on May 2, 5, 8, 11 and 14. Together with the pay row
        // on May 1, that gives six May rows.
        for (int i = 0; i < 5; ++i)
            addTransaction(QDate(2024, 5, 2 + 3 * i), 1, "10.00", food, QLatin1String(notes[i]));
        addTransaction(QDate(2024, 5, 1), 2, "1000.00", salary, QStringLiteral("pay"));
        // Three April rows on the 5th, 6th and 7th, all noted "april", which let the tests check a
        // month switch by their notes alone.
        for (int i = 0; i < 3; ++i)
            addTransaction(QDate(2024, 4, 5 + i), 1, "7.00", food, QStringLiteral("april"));
        // Each tester checks that its table keeps the QAbstractItemModel contract while the tests
        // run. In Warning mode a breach is logged and does not abort the test.
        for (TMemoryTable *t : {&dm->tmTransactions(), &dm->tmSchedule(), &dm->quCategories().table(),
                                &dm->quTransCat().table()})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                t, QAbstractItemModelTester::FailureReportingMode::Warning));
    }
    void TearDown() override
    {
        // Order matters here. The window is destroyed first, then the testers, and only then does
        // the base fixture's TearDown run, because both the window and the testers refer to tables
        // that the fixture's data module holds.
        window.reset();
        testers.clear();
        TUiLedgerFixture::TearDown();
    }
    TfmMain &open()
    {
        // A fresh window on every call. Anything the window asks or shows during construction or
        // when first shown goes to the handlers installed on the next line.
        window = std::make_unique<TfmMain>(*dm);
        ask.installIn(*window);
        window->show();
        window->activateWindow();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    void reopen()
    {
        // The window is closed before it is destroyed, so its close handling runs. The reopen
        // tests depend on that to store placement, column layout, sorting, grid colours and the
        // help panel's state in settings.
        window->close();
        window.reset();
        open();
    }
    // Searches the whole widget tree of the current window by object name and returns null if
    // nothing matches. Call open() before using it.
    template <class T> T *child(const char *name) { return window->findChild<T *>(QLatin1String(name)); }
    TDataGrid *grid(const char *name) { return child<TDataGrid>(name); }
    // Reads the display text of every row of the grid's model in the column mapped to the field,
    // top to bottom. This is the row order the user sees after sorting or filtering.
    QStringList column(TDataGrid *g, const QString &field)
    {
        QStringList out;
        const int c = g->columnOfField(field);
        for (int r = 0; r < g->model()->rowCount(); ++r)
            out << g->model()->index(r, c).data().toString();
        return out;
    }
    QAction *action(const char *name) { return window->findChild<QAction *>(QLatin1String(name)); }
    // A user's Hebrew file in the data folder, found before any built-in one.
    void writeHebrew()
    {
        // The file goes into the fixture's data folder, dir. InsertPath then adds that folder to
        // the translator's search path.
        QFile file(QDir(dir).filePath(QStringLiteral("he-il.lng")));
        // An ASSERT in a void helper only returns from the helper. The calling test goes on, and
        // its later choose("he-il") check fails instead.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBF[TfmMain]\r\n29075 = \xD7\xAA\xD7\xA0\xD7\x95\xD7\xA2\xD7\x95\xD7\xAA\r\n");
        file.close();
        ParlexTranslator().InsertPath(dir);
    }

    // One tester for each watched table. They are cleared in TearDown after the window is gone.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    std::unique_ptr<TfmMain> window;
    // Scripted answers that the window uses in place of real dialogs. Tests assign its callbacks,
    // such as ApproveTransactions or ChooseColor, to count calls or to supply answers.
    TQuestionScript ask;
    // Category ids returned by addCategory in SetUp.
    qint32 food = 0, salary = 0;
};

TEST_F(MainWindowTest, ShowsTheMonthOfTodayAndNamesTheBudgetFile)
{
    TfmMain &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Home - Tallowby"));
    // Six rows: the five Food rows and the pay row of May. The three April rows are outside the
    // shown month.
    EXPECT_EQ(grid("grTransactions")->model()->rowCount(), 6);
    const QDate shown = child<QCalendarWidget>("mcActivityCalendar")->selectedDate();
    // Packs the year and month into one number: 2024 * 100 + 5 gives 202405.
    EXPECT_EQ(shown.year() * 100 + shown.month(), 202405);
    auto *tabs = child<QTabWidget>("pcMain");
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Transactions"));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("Overview"));
}

TEST_F(MainWindowTest, HiddenPagesRefreshWhenShown)
{
    TfmMain &w = open();
    TDataGrid *categories = grid("grCategories");
    const int before = categories->model()->rowCount();
    // These rows are added after the window opened, so no page shows them until it is refreshed.
    const qint32 travel = addCategory(QStringLiteral("Travel"), 1);
    addTransaction(QDate(2024, 5, 20), 1, "55.00", travel, QStringLiteral("train"));
    QSignalSpy categoriesReset(categories->model(), &QAbstractItemModel::modelReset);

    // After marking everything dirty, only the page on screen reloads at once. The transactions
    // grid grows from 6 to 7 rows because of the new May 20 row.
    w.MarkDirty(rmAll, true, false);
    EXPECT_EQ(grid("grTransactions")->model()->rowCount(), 7) << "the shown page refreshes";
    // No modelReset on the categories table means the hidden page did not reload at all; its old
    // row count is not simply kept by chance.
    EXPECT_EQ(categoriesReset.count(), 0) << "a hidden page waits";
    EXPECT_EQ(categories->model()->rowCount(), before);

    // Showing the page is what triggers its pending refresh, after which Travel appears.
    w.ShowPage(TMainViews::pgCategories);
    EXPECT_EQ(categories->model()->rowCount(), before + 1);
    EXPECT_TRUE(column(categories, QStringLiteral("name")).contains(QStringLiteral("Travel")));
}

TEST_F(MainWindowTest, MonthClickReloadsTheTransactionsOnce)
{
    open();
    QSignalSpy refreshed(&window->Views(), &TMainViews::transactionsRefreshed);
    QSignalSpy transactionsReset(&dm->tmTransactions(), &QAbstractItemModel::modelReset);
    QSignalSpy categoriesReset(&dm->quCategories().table(), &QAbstractItemModel::modelReset);
    // The clicked signal is emitted directly rather than through a mouse click. If the month
    // change reloaded twice, the counts below would be 2.
    Q_EMIT child<QCalendarWidget>("mcActivityCalendar")->clicked(QDate(2024, 4, 10));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(transactionsReset.count(), 1);
    EXPECT_EQ(categoriesReset.count(), 0) << "the hidden categories page waits";
    // April holds exactly three rows, all with the note "april".
    EXPECT_EQ(column(grid("grTransactions"), QStringLiteral("notes")),
              QStringList(3, QStringLiteral("april")));
    // After the reload, the grid's selected row and the table's current row still match.
    EXPECT_EQ(grid("grTransactions")->currentIndex().row(), dm->tmTransactions().currentRow());
}

TEST_F(MainWindowTest, GridFollowsTheTableWhenTheDataModuleMovesItsRow)
{
    open();
    TDataGrid *g = grid("grTransactions");
    const int last = g->model()->rowCount() - 1;
    // At least two rows are needed, so that moving to row 0 and moving to the last row are
    // different moves.
    ASSERT_GT(last, 0);
    dm->tmTransactions().setCurrentRow(0);
    EXPECT_EQ(g->currentIndex().row(), 0);
    dm->tmTransactions().setCurrentRow(last);
    EXPECT_EQ(g->currentIndex().row(), last);
}

TEST(NetbookMode, DecidedByTheWorkAreaHeight)
{
    // The boundary is at 600: a work area of 600 pixels is still netbook mode, and 601 is not.
    const std::pair<int, bool> cases[] = {{480, true}, {600, true}, {601, false}, {1080, false}};
    for (auto [height, netbook] : cases)
        EXPECT_EQ(TfmMain::NetbookModeForWorkArea(height), netbook) << height;
}

TEST_F(MainWindowTest, NetbookModeMovesTheTotalsToTheBottom)
{
    // Netbook mode is turned on through the stored setting before the window is built.
    settings->writeInteger(IniConstants::Netbook, 1);
    TfmMain &w = open();
    EXPECT_TRUE(w.NetbookMode());
    EXPECT_FALSE(child<QWidget>("paActualTotals")->isVisible());
    EXPECT_TRUE(child<QWidget>("paBottomTotals")->isVisible());
    // Triggering the menu action leaves netbook mode at once and moves the totals back into the
    // side panel.
    action("mnNetbook")->trigger();
    EXPECT_TRUE(child<QWidget>("paActualTotals")->isVisible());
    EXPECT_FALSE(child<QWidget>("paBottomTotals")->isVisible());
    w.close();
    // The -1 default tells a missing key apart from a stored 0, so the test sees that closing
    // wrote the new state.
    EXPECT_EQ(settings->readInteger(IniConstants::Netbook, -1), 0);
}

// A 1024x576 screen less a desktop panel and the window's frame holds the whole
// netbook window in every language, with a desktop font larger than the default:
// the quick entry, the help panel's place and the totals strip, which wraps to a
// second row rather than being cut.
TEST_F(MainWindowTest, NetbookWindowFitsA1024x576ScreenInEveryLanguage)
{
    const int panel = 32, titleBar = 40, border = 2;
    // The space left for the window: 1024 - 2 * 2 = 1020 wide and 576 - 32 - 40 - 2 = 502 high.
    const QSize room(1024 - 2 * border, 576 - panel - titleBar - border);
    const QFont before = QApplication::font();
    QFont larger = before;
    larger.setPointSizeF(11);
    // The larger font is set for the whole application and put back after the loop.
    QApplication::setFont(larger);
    settings->writeInteger(IniConstants::Netbook, 1);
    TfmMain &w = open();
    ASSERT_TRUE(w.NetbookMode());
    EXPECT_FALSE(child<QWidget>("paHelp")->isVisible()); // Help > Online Help does the same
    QStringList problems;
    int languages = 0;
    // Each language on offer is checked in turn. The count is checked after the loop, so an empty
    // list cannot pass.
    for (const TLanguageMenuItem &item : ParlexTranslator().GetLanguageMenuItems()) {
        w.SwitchLanguage(item.Code);
        w.resize(room);
        // Several passes of the event loop give posted layout and resize work time to settle after
        // the language switch and the resize.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        ++languages;
        const QString code = item.Code;
        // If the window is larger than the room after resize, its minimum size exceeds the room.
        if (w.width() > room.width() || w.height() > room.height())
            problems << QStringLiteral("%1: the window is at least %2x%3").arg(code).arg(w.width()).arg(w.height());
        // Every shown control of the sidebar and every label of the strip is whole and inside the window.
        QList<QWidget *> parts;
        // Only the direct children of the sidebar are checked, since these are the panels that
        // share its height.
        for (QWidget *c : child<QWidget>("paSideBar")->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            parts << c;
        for (QLabel *l : child<QWidget>("paBottomTotals")->findChildren<QLabel *>())
            parts << l;
        parts << child<QWidget>("btAddTransaction");
        for (QWidget *part : parts) {
            if (!part->isVisible())
                continue;
            // The part's rectangle is mapped into window coordinates, so it can be compared with
            // the window's own rect.
            const QRect at(part->mapTo(&w, QPoint()), part->size());
            const QSize needed = part->minimumSizeHint();
            // Three failures are recorded: a part that sticks out of the window, a part lower than
            // its minimum size hint, or a label narrower than its size hint, meaning its text is
            // cut.
            if (!w.rect().contains(at) || at.height() < needed.height()
                || (qobject_cast<QLabel *>(part) && at.width() < part->sizeHint().width()))
                problems << QStringLiteral("%1: %2 at %3,%4 %5x%6 (needs %7x%8)")
                                .arg(code, part->objectName())
                                .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                                .arg(needed.width()).arg(needed.height());
        }
    }
    // Back to English and left to right, since an earlier language in the loop may have turned the
    // whole application right to left.
    w.SwitchLanguage(QStringLiteral("en"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    QApplication::setFont(before);
    // At least 27 languages must have been checked, so a short or missing language list fails the
    // test.
    EXPECT_GE(languages, 27);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// Without activation (a desktop that prevents focus stealing) the first
// activation's work still runs once; a later activation does not repeat it.
TEST_F(MainWindowTest, FirstActivationWorkRunsOnceWithoutActivation)
{
    // While block is true, the filter swallows the window's WindowActivate events, as a desktop
    // that refuses focus would.
    struct TNoActivation : QObject
    {
        bool block = true;
        bool eventFilter(QObject *, QEvent *e) override { return block && e->type() == QEvent::WindowActivate; }
    } noActivation;
    window = std::make_unique<TfmMain>(*dm);
    ask.installIn(*window);
    int approvals = 0;
    // Counts the approval questions, which this test uses as the sign that the first activation's
    // work ran. A default result is returned for each.
    ask.ApproveTransactions = [&approvals](qint32) {
        ++approvals;
        return TApprovalResult();
    };
    window->installEventFilter(&noActivation);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // A short wait lets the window's delayed startup work run even though it never received an
    // activation.
    QTest::qWait(20);
    EXPECT_EQ(approvals, 1);
    // The flag is cleared once the work has run. A later activation checks it and does not repeat
    // the work.
    EXPECT_FALSE(window->Views().ActiveFirstTime);
    noActivation.block = false;
    // A real activation is now let through; the approval count must stay at 1.
    window->activateWindow();
    QTest::qWait(20);
    EXPECT_EQ(approvals, 1);
}

// A netbook window as tall as the work area is made lower: its frame stays on the screen too.
TEST_F(MainWindowTest, NetbookWindowFitsTheWorkAreaWithItsFrame)
{
    // availableGeometry is the screen minus panels and docks.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    settings->writeInteger(IniConstants::Netbook, 1);
    // The stored placement asks for a window exactly as tall as the work area, so the title bar
    // and frame would push it past the bottom unless the window shrinks.
    settings->writeInteger(QStringLiteral("fmMain\\Left"), work.left());
    settings->writeInteger(QStringLiteral("fmMain\\Top"), work.top());
    // The width is capped at 900 or the work area's width, whichever is smaller, so only the
    // height is tested.
    settings->writeInteger(QStringLiteral("fmMain\\Width"), qMin(900, work.width()));
    settings->writeInteger(QStringLiteral("fmMain\\Height"), work.height());
    TfmMain &w = open();
    EXPECT_TRUE(w.NetbookMode());
    QTest::qWait(20);
    // If the frame equalled the client geometry, the window manager would not have reported its
    // frame yet, and the check below would prove nothing.
    EXPECT_GT(w.frameGeometry().height(), w.geometry().height()) << "the frame is known";
    // The height is what a netbook lacks; the width cannot go below the window's minimum.
    const QRect frame = w.frameGeometry();
    // Both the frame's top and its bottom must lie within the work area.
    EXPECT_TRUE(frame.top() >= work.top() && frame.bottom() <= work.bottom())
        << QDebug::toString(w.frameGeometry()).toStdString() << " in " << QDebug::toString(work).toStdString();
}

TEST_F(MainWindowTest, CtrlFFocusesTheSearchBoxOfThePage)
{
    TfmMain &w = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The boxes are listed in page order: page 0, 1 and 2.
    const char *boxes[] = {"edSearchTransactions", "edSearchSchedule", "edSearchCategories"};
    for (int page = 0; page < 3; ++page) {
        w.ShowPage(page);
        // Each page is reactivated before Ctrl+F, so the key goes to this window.
        w.activateWindow();
        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(boxes[page])) << page;
    }
    // The overview page has no search box, so Ctrl+F must leave the focus where it was.
    w.ShowPage(TMainViews::pgOverview);
    QWidget *before = QApplication::focusWidget();
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

// The standard keys are shown in the menus and reach their commands from the keyboard.
TEST_F(MainWindowTest, StandardShortcutsAreMenuItems)
{
    TfmMain &w = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Redo appears twice because both of its key sequences must be registered on the same action.
    const std::pair<const char *, QKeySequence> shown[] = {
        {"New1", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"ImportfromaBankStatement1", QKeySequence(Qt::CTRL | Qt::Key_I)},
        {"mnPrint", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"mnSearch", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"Exit1", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"Undo1", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"Redo1", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"Redo1", QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {"mnDelete", QKeySequence(Qt::Key_Delete)},
        {"Documentation1", QKeySequence(Qt::Key_F1)},
        {"mnPreviousMonth", QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {"mnNextMonth", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
    };
    for (const auto &[name, keys] : shown) {
        QAction *a = action(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->shortcuts().contains(keys)) << name << " " << keys.toString().toStdString();
        bool inMainMenu = false;
        // The action counts as being in the main menu only if one of its menus is itself a
        // top-level entry of the menu bar. An item that sits only in a submenu fails.
        for (QObject *o : a->associatedObjects())
            if (auto *menu = qobject_cast<QMenu *>(o))
                inMainMenu = inMainMenu || w.menuBar()->actions().contains(menu->menuAction());
        EXPECT_TRUE(inMainMenu) << name;
    }

    // Pressed with the focus in the grid.
    TDataGrid *g = grid("grTransactions");
    // The focus is on the grid, so the shortcuts must work from inside a child widget and not only
    // from the window.
    g->setFocus();
    int edits = 0, imports = 0;
    // The comma expressions count each call and then return false, and 0 for the import, as the
    // scripted answers.
    ask.EditTransaction = [&edits](TTransaction &) { return ++edits, false; };
    ask.ImportStatement = [&imports] { return ++imports, 0; };
    QStringList printed;
    ask.ShowReport = [&printed](const TReportDocument &) { printed << QStringLiteral("report"); };
    QTest::keyClick(g, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(g, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(g, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(printed.size(), 1);
    auto month = [this] { return child<QCalendarWidget>("mcActivityCalendar")->selectedDate(); };
    const QDate start = month();
    ASSERT_EQ(start.month(), 5);
    g->setFocus();
    // Ctrl+PageUp goes from May to April, which shows the three April rows.
    QTest::keyClick(g, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(month(), start.addMonths(-1));
    EXPECT_EQ(column(grid("grTransactions"), QStringLiteral("notes")), QStringList(3, QStringLiteral("april")));
    // The keys go to whatever widget has the focus now, since the month switch may have moved it.
    // Two steps forward from April lead to June, one month after the start.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(month(), start.addMonths(1));

    // Delete takes the page's selected row after the question; in the quick entry it is the field's key.
    w.GoToDate(QDate(2024, 5, 15));
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, 1));
    const int rows = g->model()->rowCount();
    // The scripted answer to the delete question is Yes.
    ui.answer = TDataModuleUi::mrYes;
    auto *notes = child<QWidget>("edNotes");
    notes->setFocus();
    // In the notes field, Delete edits the text and must not remove a row.
    QTest::keyClick(notes, Qt::Key_Delete);
    EXPECT_EQ(g->model()->rowCount(), rows);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Delete);
    // In the grid, Delete asks the recorded question once and removes the selected row.
    EXPECT_EQ(g->model()->rowCount(), rows - 1);
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Delete selected transaction(s)?")});

    // Ctrl+Q is Exit: the window is closed and no longer visible.
    QTest::keyClick(g, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible());
}

// Alt and a menu's letter open it; F10 gives the menu bar the keyboard on every style.
TEST_F(MainWindowTest, MenusOpenFromTheKeyboard)
{
    TfmMain &w = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *file = w.findChild<QMenu *>(QStringLiteral("File1"));
    auto *help = w.findChild<QMenu *>(QStringLiteral("Help1"));
    grid("grTransactions")->setFocus();
    // Alt+H must open the Help menu even though the focus is in a grid.
    QTest::keyClick(grid("grTransactions"), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([help] { return help->isVisible(); }, 1000));
    help->close();
    // Help must close fully and the window must be active again before F10 is tried, so the two
    // key paths are tested separately.
    EXPECT_TRUE(QTest::qWaitFor([help] { return !help->isVisible(); }, 1000));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    grid("grTransactions")->setFocus();
    QTest::keyClick(grid("grTransactions"), Qt::Key_F10);
    EXPECT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }, 1000));
    // F10 makes File the menu bar's active entry and opens its menu.
    EXPECT_EQ(w.menuBar()->activeAction(), file->menuAction());
    file->close();
}

// Every menu of the main window gives each of its items its own letter, in every language.
TEST_F(MainWindowTest, MenuMnemonicsDifferWithinEachMenuInEveryLanguage)
{
    TfmMain &w = open();
    // Finds an item's access letter. Doubled ampersands are literal text, so they are removed
    // first; then the character after the first single '&' is taken, in lower case. For example,
    // "E&xit" gives 'x', while "Save && &Close" gives 'c'. Text without a '&', or ending in one,
    // gives a null character.
    auto mnemonic = [](QString text) {
        text.replace(QStringLiteral("&&"), QString());
        const int at = text.indexOf(QLatin1Char('&'));
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
    };
    QStringList problems;
    auto check = [&](const QString &language, const QString &menu, const QList<QAction *> &items) {
        // Maps each letter to the first item in this menu that used it, so a clash names both
        // items.
        QHash<QChar, QString> taken;
        for (QAction *a : items) {
            if (a->isSeparator() || !a->isVisible() || a->objectName().isEmpty())
                continue; // the languages of the language menu are named in their own words
            const QChar m = mnemonic(a->text());
            if (m.isNull())
                problems << QStringLiteral("%1 %2: no letter in \"%3\"").arg(language, menu, a->text());
            else if (taken.contains(m))
                problems << QStringLiteral("%1 %2: \"%3\" and \"%4\"").arg(language, menu, taken[m], a->text());
            else
                taken.insert(m, a->text());
        }
    };
    QStringList codes;
    for (const TLanguageMenuItem &item : ParlexTranslator().GetLanguageMenuItems())
        codes << item.Code;
    // Fewer than 27 language codes would mean the language list is wrong, so the test stops.
    ASSERT_GE(codes.size(), 27);
    for (const QString &code : codes) {
        w.SwitchLanguage(code);
        // Confirms the switch took effect; otherwise every pass would check the same language.
        ASSERT_EQ(ParlexTranslator().GetLanguage(), code);
        check(code, QStringLiteral("menu bar"), w.menuBar()->actions());
        std::function<void(QMenu *)> walk = [&](QMenu *menu) {
            // The signal gives menus that are filled on demand their items before they are read.
            Q_EMIT menu->aboutToShow();
            check(code, menu->objectName(), menu->actions());
            for (QAction *a : menu->actions())
                if (a->menu() && a->isVisible())
                    walk(a->menu());
        };
        for (QAction *top : w.menuBar()->actions())
            walk(top->menu());
    }
    // Back to English and left to right for the tests that follow.
    w.SwitchLanguage(QStringLiteral("en"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// Three receipts typed into the quick entry without the mouse: after each, the
// focus is back on the category.
TEST_F(MainWindowTest, QuickEntryTakesThreeTransactionsFromTheKeyboard)
{
    TfmMain &w = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *category = child<QWidget>("cbCategory");
    category->setFocus();
    const std::pair<const char *, const char *> receipts[] = {{"bread", "3.20"}, {"cheese", "7.45"}, {"tea", "2"}};
    // With text, the key is ignored and the text is typed into the focused widget; without text, a
    // single key is pressed there. Either way, the input goes wherever the focus is now.
    auto key = [](Qt::Key k, const QString &text = {}) {
        if (text.isEmpty())
            QTest::keyClick(QApplication::focusWidget(), k);
        else
            QTest::keyClicks(QApplication::focusWidget(), text);
    };
    int i = 0;
    for (auto [notes, amount] : receipts) {
        SCOPED_TRACE(notes);
        EXPECT_EQ(QApplication::focusWidget(), category);
        // Typing "Fo" into the category box is expected to pick Food, as the check at the end
        // shows.
        key(Qt::Key_unknown, QStringLiteral("Fo"));
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>("edNotes"));
        key(Qt::Key_unknown, QLatin1String(notes));
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>("edAmount"));
        key(Qt::Key_unknown, QLatin1String(amount));
        // The first by Enter, the others by the button reached with Tab and pressed with Space.
        if (i++ == 0) {
            key(Qt::Key_Return);
        } else {
            key(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), child<QWidget>("btAddTransaction"));
            key(Qt::Key_Space);
        }
    }
    EXPECT_EQ(QApplication::focusWidget(), category);
    // The new rows are found by the quick entry's date and their notes, which keeps the fixture's
    // own rows out of the result.
    const QDate day = child<QDateEdit>("edDate")->date();
    TMemoryTable &t = dm->tmTransactions();
    QStringList added;
    for (int r = 0; r < t.rowCount(); ++r)
        if (t.value(r, QStringLiteral("tdate")).toDate() == day
            && QStringList({"bread", "cheese", "tea"}).contains(t.value(r, QStringLiteral("notes")).toString()))
            added << t.value(r, QStringLiteral("notes")).toString() + QLatin1Char(' ')
                         + t.value(r, QStringLiteral("name")).toString();
    added.sort();
    EXPECT_EQ(added, (QStringList{"bread Food", "cheese Food", "tea Food"}));
    // Amounts like "2" with no decimals must be accepted without any message.
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(u'\n').toStdString();
}

TEST_F(MainWindowTest, TypingInAGridStartsASearch)
{
    TfmMain &w = open();
    w.ShowPage(TMainViews::pgTransactions);
    TDataGrid *g = grid("grTransactions");
    g->setFocus();
    // Typing in the grid sends the text to the page's search box, which filters the grid down to
    // the one note containing "ech".
    QTest::keyClicks(g, QStringLiteral("ech"));
    auto *box = child<QLineEdit>("edSearchTransactions");
    EXPECT_EQ(box->text(), QStringLiteral("ech"));
    EXPECT_EQ(column(g, QStringLiteral("notes")), QStringList{QStringLiteral("echo")});

    w.ShowPage(TMainViews::pgCategories);
    TDataGrid *categories = grid("grCategories");
    categories->setFocus();
    // In the categories grid, "y" is found only in Salary, so one category remains.
    QTest::keyClick(categories, Qt::Key_Y);
    EXPECT_EQ(child<QLineEdit>("edSearchCategories")->text(), QStringLiteral("y"));
    EXPECT_EQ(column(categories, QStringLiteral("name")), QStringList{QStringLiteral("Salary")});
}

void wheel(QWidget *viewport, int delta)
{
    // Half the viewport's width and 10 pixels down is a point over the grid's first visible rows.
    const QPointF pos(viewport->width() / 2.0, 10);
    // The wheel event carries no pixel delta, only an angle delta in y; a full notch is 120.
    // sendEvent delivers it synchronously, so results can be checked right after.
    QWheelEvent e(pos, viewport->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &e);
}

TEST_F(MainWindowTest, OneWheelNotchMovesOneRow)
{
    open();
    TDataGrid *g = grid("grTransactions");
    g->setCurrentIndex(g->model()->index(2, 1));
    const int start = 2;
    const int scroll = g->verticalScrollBar()->value();
    // A notch down, -120, moves the selection one row down.
    wheel(g->viewport(), -120);
    EXPECT_EQ(g->currentIndex().row(), start + 1);
    // The data module's current row moves with the grid.
    EXPECT_EQ(dm->tmTransactions().currentRow(), start + 1) << "the table follows the grid";
    wheel(g->viewport(), 60);
    // The grid keeps the part of a notch it has received: the first +60 moves nothing, and the
    // second completes a notch and moves one row up.
    EXPECT_EQ(g->currentIndex().row(), start + 1) << "half a notch moves nothing";
    wheel(g->viewport(), 60);
    EXPECT_EQ(g->currentIndex().row(), start);
    // The wheel moves the selection, not the view, so the scroll position is unchanged.
    EXPECT_EQ(g->verticalScrollBar()->value(), scroll);
}

TEST_F(MainWindowTest, WheelOverTheLowerCategoryGridMovesThatGrid)
{
    TfmMain &w = open();
    w.ShowPage(TMainViews::pgCategories);
    TDataGrid *categories = grid("grCategories"), *transCat = grid("grTransCat");
    // Food is selected in the upper grid so that the lower grid shows its transactions. The test
    // then needs at least two of them.
    categories->setCurrentIndex(categories->model()->index(column(categories, QStringLiteral("name")).indexOf(
                                                              QStringLiteral("Food")), 1));
    ASSERT_GE(transCat->model()->rowCount(), 2);
    const int categoryRow = categories->currentIndex().row();
    const int row = transCat->currentIndex().row();
    wheel(transCat->viewport(), -120);
    EXPECT_EQ(transCat->currentIndex().row(), row + 1);
    // The wheel over the lower grid moves only that grid; the upper grid's selection stays on
    // Food.
    EXPECT_EQ(categories->currentIndex().row(), categoryRow);
}

TEST_F(MainWindowTest, ClosingAndReopeningKeepsPlacementLayoutsAndSorts)
{
    TfmMain &w = open();
    w.resize(930, 640);
    TDataGrid *g = grid("grTransactions");
    const int notes = g->columnOfField(QStringLiteral("notes"));
    const int name = g->columnOfField(QStringLiteral("name"));
    // A width of 133 that is known to be stored and restored.
    g->setColumnWidth(name, 133);
    QHeaderView *header = g->horizontalHeader();
    const QPoint title(header->sectionViewportPosition(notes) + 10, header->height() / 2);
    // Two clicks on the notes header sort descending, so "pay" comes first.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(column(g, QStringLiteral("notes")).first(), QStringLiteral("pay"));
    // false here means ascending, which is stored as "A"; the true read back on the transactions
    // grid below means descending, stored as "D".
    grid("grSchedule")->sortByField(QStringLiteral("name"), false);
    reopen();

    // Each grid's sort is saved as a list of strings: one direction letter followed by the field
    // name.
    EXPECT_EQ(settings->readStringList(QStringLiteral("grTransactions_sort")), QStringList{QStringLiteral("Dnotes")});
    EXPECT_EQ(settings->readStringList(QStringLiteral("grSchedule_sort")), QStringList{QStringLiteral("Aname")});
    g = grid("grTransactions");
    EXPECT_EQ(window->size(), QSize(930, 640));
    EXPECT_EQ(g->columnWidth(name), 133);
    EXPECT_EQ(g->sortFields(), (QList<TGridSortField>{{QStringLiteral("notes"), true}}));
    // Restored descending by notes: pay, echo, delta, charlie, bravo, alpha.
    EXPECT_EQ(column(g, QStringLiteral("notes")),
              (QStringList{"pay", "echo", "delta", "charlie", "bravo", "alpha"}));
}

TEST(GridSortList, ReadsDirectionFromTheFirstLetter)
{
    // The first character is always taken off as the direction: "D" gives true, and any other
    // letter, as in "xnotes", gives false. An empty string produces no entry.
    const QList<TGridSortField> parsed =
        TDataGrid::parseSortList({QStringLiteral("Dtdate"), QString(), QStringLiteral("Aname"), QStringLiteral("xnotes")});
    EXPECT_EQ(parsed, (QList<TGridSortField>{{QStringLiteral("tdate"), true},
                                             {QStringLiteral("name"), false},
                                             {QStringLiteral("notes"), false}}));
}

TEST(GridColours, CustomColoursNameTheGridsThatDiffer)
{
    const TColor pink = 0x00CC99FF;
    // With these arguments, slot 0 holds the default colour, slot 2 holds pink, and slots 1 and 3
    // are empty.
    const auto custom = TfmMain::GridCustomColors(DefaultAlternateRowColor, pink, DefaultAlternateRowColor);
    EXPECT_EQ(custom[0], std::optional<TColor>(DefaultAlternateRowColor));
    EXPECT_EQ(custom[1], std::nullopt);
    EXPECT_EQ(custom[2], std::optional<TColor>(pink));
    EXPECT_EQ(custom[3], std::nullopt);
}

TEST_F(MainWindowTest, GridColoursFollowThePageAndThreeSurviveARestart)
{
    // A stored value that is not a number is ignored, and the grid keeps its default colour.
    settings->writeString(IniConstants::GrTransCatAlternateRowColor, QStringLiteral("blue"));
    TfmMain &w = open();
    EXPECT_EQ(grid("grTransCat")->alternateRowColor(), DefaultAlternateRowColor) << "no number, no change";
    TColor next = 0;
    // The scripted colour dialog returns whatever next holds when it is asked.
    ask.ChooseColor = [&next](TColor, const auto &) { return std::optional<TColor>(next); };
    // Each page chooses its grid: on the overview page the colour goes to the transactions grid,
    // on the recurring page to the schedule grid, and on the categories page to the categories
    // grid.
    const std::tuple<int, const char *, TColor> cases[] = {
        {TMainViews::pgOverview, "grTransactions", 0x00112233},
        {TMainViews::pgRecurring, "grSchedule", 0x00445566},
        {TMainViews::pgCategories, "grCategories", 0x00778899},
    };
    for (auto [page, name, colour] : cases) {
        w.ShowPage(page);
        next = colour;
        action("GridColor1")->trigger();
        EXPECT_EQ(grid(name)->alternateRowColor(), colour) << name;
        // The low byte is red and the high byte is blue. For example, 0x00112233 becomes red 0x33,
        // green 0x22 and blue 0x11 in the palette's alternate base.
        EXPECT_EQ(grid(name)->palette().color(QPalette::AlternateBase).rgb(), qRgb(colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16));
    }
    reopen();
    EXPECT_EQ(grid("grTransactions")->alternateRowColor(), TColor(0x00112233));
    EXPECT_EQ(grid("grSchedule")->alternateRowColor(), TColor(0x00445566));
    // After the restart, the categories grid is back at its default colour, while the other two
    // keep their chosen ones.
    EXPECT_EQ(grid("grCategories")->alternateRowColor(), DefaultAlternateRowColor);
    // The colour is stored as the decimal text of the number.
    EXPECT_EQ(settings->readString(IniConstants::GrScheduleAlternateRowColor), QString::number(0x00445566));
}

// Every item of the main menu either works or is disabled until its window exists.
TEST_F(MainWindowTest, EveryMenuItemWorksOrIsDisabled)
{
    TfmMain &w = open();
    const QStringList working{"Connect1", "Backup1", "Restore1", "Compact1", "SaveAs1", "SetPassword1", "Exit1",
                              "Transactions1", "Schedule1", "Categories1", "Overview1", "mnBudget", "mnNetbook", "GridColor1",
                              "mnBackupSettings", "mnCategoriesSetup", "mnRuleEditor", "About1", "DeleteAllTransactions1",
                              "Checkforupdates1", "OnlineHelp1", "Documentation1", "SubmitBugReport1",
                              "ImportfromaBankStatement1", "mnAddEditTranslation", "New1", "mnDelete",
                              "mnSearch", "mnPrint", "mnPreviousMonth", "mnNextMonth", "mnSaveLog", "mnNewBudgetFile",
                              "mnOpenBudgetFile", "mnOpenManager", "mnRecent1", "mnSyncFolder", "mnAccounts",
                              "mnReconcile"};
    QStringList enabled, seen;
    // Menus are walked the same way as in the mnemonic test: aboutToShow first, then recursion
    // into submenus. Separators, hidden items and unnamed language entries are skipped.
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        Q_EMIT menu->aboutToShow();
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            // Every visible item, submenus included, must have a caption.
            EXPECT_FALSE(a->text().isEmpty()) << a->objectName().toStdString();
            if (a->menu()) {
                walk(a->menu());
                continue;
            }
            if (a->objectName().isEmpty())
                continue; // a language of the language menu
            seen << a->objectName();
            if (a->isEnabled())
                enabled << a->objectName();
        }
    };
    for (QAction *top : w.menuBar()->actions())
        walk(top->menu());
    // These items must at least be present in a menu, whether enabled or not.
    for (const char *name : {"Backup1", "Restore1", "SaveAs1", "SetPassword1", "mnBackupSettings",
                             "mnAddEditTranslation", "ImportfromaBankStatement1", "DeleteAllTransactions1",
                             "OnlineHelp1", "Documentation1", "SubmitBugReport1", "Checkforupdates1"})
        EXPECT_TRUE(seen.contains(QLatin1String(name))) << name;
    enabled.sort();
    QStringList expected = working;
    expected.removeAll(QStringLiteral("Connect1")); // shown only without a connection
    expected.sort();
    // The comparison goes both ways: every enabled named item must be on the list, and every
    // listed item except Connect1 must be enabled.
    EXPECT_EQ(enabled, expected);
}

TEST_F(MainWindowTest, CompactTellsTheUserAndShowsTheDataAgain)
{
    open();
    // Compacting must report once, reload the six May rows and turn the grid's updates back on.
    action("Compact1")->trigger();
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("The database is compacted.")});
    EXPECT_EQ(grid("grTransactions")->model()->rowCount(), 6);
    EXPECT_TRUE(grid("grTransactions")->updatesEnabled());
}

TEST_F(MainWindowTest, NamedControlsCarryAccessibleNames)
{
    open();
    const char *names[] = {"paSideBar", "mcActivityCalendar", "paHelp", "BitBtn2", "sbClose", "pcAdd",
                           "tsAddTransaction", "tsAddSchedule", "paActualTotals", "paExpectedTotals",
                           "paRunningTotal", "pcMain", "tsAllTransactions", "tsSchedule",
                           "tsTransactionsByCategory", "tsTotal", "pcCharts", "grTransactions", "grSchedule",
                           "grCategories", "grTransCat", "paCategoriesBottom", "edSearchTransactions",
                           "edSearchSchedule", "edSearchCategories", "paDaySummary", "paBottomTotals", "tsBudget",
                           "grBudget", "tbBudget"};
    // Every control on the list must exist and carry a non-empty accessible name.
    for (const char *name : names) {
        QWidget *w = child<QWidget>(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << name;
    }
    // Two names are checked exactly: the help button's name and the category search box's name.
    EXPECT_EQ(child<QWidget>("BitBtn2")->accessibleName(), QStringLiteral("Open Online Help..."));
    EXPECT_EQ(child<QWidget>("edSearchCategories")->accessibleName(), QStringLiteral("Search"));
}

TEST_F(MainWindowTest, ClosedHelpPanelStaysClosed)
{
    open();
    // Clicking the close button hides the help panel; reopening must not show it again.
    QTest::mouseClick(child<QWidget>("sbClose"), Qt::LeftButton);
    EXPECT_FALSE(child<QWidget>("paHelp")->isVisible());
    reopen();
    EXPECT_FALSE(child<QWidget>("paHelp")->isVisible());
}

} // namespace

namespace {

TEST_F(MainWindowTest, ChoosingTheActiveLanguageChangesNothing)
{
    TfmMain &w = open();
    // Switching to the current language, or to an empty code, must write no language setting and
    // leave the English texts in place.
    w.SwitchLanguage(ParlexTranslator().GetLanguage());
    w.SwitchLanguage(QString());
    EXPECT_FALSE(settings->valueExists(IniConstants::Language));
    EXPECT_EQ(child<QTabWidget>("pcMain")->tabText(0), QStringLiteral("Transactions"));
}

} // namespace

namespace {

// The language menu reaches the built-in files; a right-to-left language turns the layout.
TEST_F(MainWindowTest, LanguageMenuSwitchesTextsAndLayoutDirection)
{
    TfmMain &w = open();
    auto *menu = w.findChild<QMenu *>(QStringLiteral("mnLanguage"));
    ASSERT_NE(menu, nullptr);
    // Fills the language menu, triggers the action whose tool tip is the given code, and reports
    // whether one was found.
    auto choose = [&](const char *code) {
        Q_EMIT menu->aboutToShow();
        for (QAction *a : menu->actions())
            if (a->toolTip() == QLatin1String(code))
                return a->trigger(), true;
        return false;
    };
    auto *tabs = child<QTabWidget>("pcMain");

    ASSERT_TRUE(choose("de-de"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Buchungen"));
    // Choosing a language from the menu stores its code in settings.
    EXPECT_EQ(settings->readString(IniConstants::Language, QString()), QStringLiteral("de-de"));
    EXPECT_EQ(w.layoutDirection(), Qt::LeftToRight);

    // Writes a Hebrew file into the data folder and adds the folder to the translator's search
    // path.
    writeHebrew();
    ASSERT_TRUE(choose("he-il"));
    EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("תנועות"));
    // A right-to-left language turns the application, the window and its tabs right to left.
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(tabs->layoutDirection(), Qt::RightToLeft);
    // Date fields keep their digits in order: the text starts at the field's left
    // edge, the calendar button sits at its right, while the window runs right to left.
    {
        // Checks that a date edit stays left to right: it and its inner text field must both be
        // left to right, and the gap left of the field must be smaller than the gap to its right,
        // where the calendar button is.
        auto readsLeftToRight = [](QDateTimeEdit *edit) {
            SCOPED_TRACE(edit->objectName().toStdString());
            edit->ensurePolished();
            // A fixed width of 160 gives the edit a known size before its parts are measured.
            edit->resize(160, edit->sizeHint().height());
            auto *field = edit->findChild<QLineEdit *>();
            // An ASSERT inside the lambda only leaves the lambda; the test goes on with the next
            // edit.
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(edit->layoutDirection(), Qt::LeftToRight);
            EXPECT_EQ(field->layoutDirection(), Qt::LeftToRight);
            const int before = field->geometry().left(), after = edit->width() - 1 - field->geometry().right();
            EXPECT_LT(before, after) << "the calendar button belongs at the right";
        };
        auto *quick = child<QDateEdit>("edDate");
        ASSERT_NE(quick, nullptr);
        readsLeftToRight(quick);
        // Next to the date, the category box follows the window's direction.
        EXPECT_EQ(child<QWidget>("cbCategory")->layoutDirection(), Qt::RightToLeft);
        // The transaction, schedule and bulk-delete dialogs are built here, after the switch, so
        // they start in right-to-left mode.
        TfmTransaction transaction(*dm);
        readsLeftToRight(transaction.edDate);
        EXPECT_EQ(transaction.layoutDirection(), Qt::RightToLeft);
        TfmSchedule schedule(*dm);
        readsLeftToRight(schedule.edDate);
        readsLeftToRight(schedule.edDateEnd);
        TfmBulkDelete range;
        readsLeftToRight(range.edFromDate);
        readsLeftToRight(range.edToDate);
    }

    // The search hint stands upright: the oblique faces of common fonts have no Hebrew or Arabic letters.
    auto *search = child<QLineEdit>("edSearchCategories");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->text().isEmpty());
    // Right to left, the hint font is not italic.
    EXPECT_FALSE(search->font().italic());
    // Each language caption is kept apart from the menu's direction.
    Q_EMIT menu->aboutToShow();
    // Each checkable language item must start with U+2068 FIRST STRONG ISOLATE and end with U+2069
    // POP DIRECTIONAL ISOLATE, which keeps its caption's direction apart from the menu's.
    for (QAction *a : menu->actions())
        if (!a->toolTip().isEmpty() && a->isCheckable())
            EXPECT_TRUE(a->text().startsWith(QChar(0x2068)) && a->text().endsWith(QChar(0x2069)))
                << a->text().toStdString();

    ASSERT_TRUE(choose("en"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Transactions"));
    EXPECT_EQ(w.layoutDirection(), Qt::LeftToRight);
    // Once the window is left to right again, the hint's italic font returns.
    EXPECT_TRUE(search->font().italic()) << "left to right, the hint is in italics again";
}

} // namespace
