/*
 * Tests for the bank-statement import window: its entry list, its CSV mapping dialog, the loading
 * progress window and the main-window commands that start an import. The ImportWindowTest fixture
 * builds a TfmImportTransactions on the budget fixture's data module and replaces its hooks (file
 * chooser, editor, account question, reader step, clock) with test functions. load() hands a
 * fixture file to ShowFile and waits for loadFinished; the helpers then read rows through the
 * view's model using TImportListModel's column constants. Finish(true) stores the checked entries
 * and Finish(false) closes without storing, and several tests compare ledgerCount() before and
 * after to see what was stored.
 */
#include "support/main_window_fixture.h"
#include "support/ui_budget_fixture.h"
#include "i18n/translator.h"
#include "import/csv_reader.h"
#include "import/utils_csv.h"
#include "ledger/accounts.h"
#include "ledger/ledger_edits.h"
#include "ui/import/fm_csv_config.h"
#include "ui/import/fm_import_loading.h"
#include "ui/import/fm_import_transactions.h"
#include "ui/import/import_list_model.h"
#include "ui/widgets/theme_colors.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <functional>

namespace {

// Paths inside the shared test data's "import/" directory.
QString fixture(const char *name) { return fixturePath(QStringLiteral("import/") + QLatin1String(name)); }

struct ImportWindowTest : TUiBudgetFixture
{
    void SetUp() override
    {
        TUiBudgetFixture::SetUp();
        // A fatal failure in the base setup leaves no data module to build the window on, so setup
        // stops there.
        if (HasFatalFailure())
            return;
        w = std::make_unique<TfmImportTransactions>(*dm);
        // The file chooser answers with an empty path instead of asking, and tests supply files
        // through load() or ShowFile.
        w->ChooseFile = [] { return QString(); };
        w->Open();
    }
    void TearDown() override
    {
        w.reset();
        TUiBudgetFixture::TearDown();
    }
    void load(const QString &file)
    {
        // The spy exists before ShowFile is called, so a loadFinished emitted before ShowFile
        // returns is still recorded; waiting only when nothing has been recorded avoids a
        // 10-second wait for a signal that already came.
        QSignalSpy ended(w.get(), &TfmImportTransactions::loadFinished);
        w->edFileName->setText(file);
        w->ShowFile(file);
        if (ended.isEmpty())
            ASSERT_TRUE(ended.wait(10000));
        // An ASSERT inside this void helper only leaves the helper, so the calling test goes on
        // with whatever the window then holds.
        ASSERT_FALSE(w->IsLoading());
    }
    QAbstractItemModel *list() { return w->lvImport->model(); }
    QVariant cell(int row, int column, int role = Qt::DisplayRole) { return list()->index(row, column).data(role); }
    // The tick of a row is read from column 0, the same column the tests tick through setData.
    bool checked(int row) { return cell(row, 0, Qt::CheckStateRole).toInt() == Qt::Checked; }
    // Returns the first row whose notes contain the text, or -1 when none does; the match is a
    // substring match, so callers pass text that is unique to the row.
    int rowOf(const QString &notes)
    {
        for (int r = 0; r < list()->rowCount(); ++r)
            if (cell(r, TImportListModel::colNotes).toString().contains(notes))
                return r;
        return -1;
    }
    // The date range is wide enough to cover the dates of every fixture used here.
    int ledgerCount() { return dm->GetTransactionCount(QDate(1990, 1, 1), QDate(2100, 1, 1)); }
    // Selects the row first, because SetCategoryItem applies the category to the selected row, as
    // a choice from the category menu would.
    void choose(int row, qint32 catid)
    {
        w->lvImport->selectRow(row);
        w->SetCategoryItem(catid);
    }

    std::unique_ptr<TfmImportTransactions> w;
};

TEST_F(ImportWindowTest, EntriesAlreadyInTheLedgerStartUncheckedAndGrey)
{
    // The date, type, amount and reference match the payroll entry of the OFX fixture, so that one
    // row is expected to count as already imported.
    TTransaction known;
    known.FDate = QDate(2024, 1, 2);
    known.FTransactionType = 2;
    known.FAmountIn = money("1500.00");
    known.FReference = QStringLiteral("TX1002");
    ASSERT_GT(dm->AddTransactionToDB(known), 0);
    const int before = ledgerCount();

    load(fixture("ofx_bank_sgml.ofx"));
    ASSERT_EQ(list()->rowCount(), 4);
    const int payroll = rowOf(QStringLiteral("ACME PAYROLL"));
    ASSERT_GE(payroll, 0);
    const QColor grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(checked(r), r != payroll);
        // Only the known row is drawn in the palette's disabled text colour, while odd rows have
        // the alternate date background whether they are known or not.
        EXPECT_EQ(cell(r, TImportListModel::colNotes, Qt::ForegroundRole).value<QColor>() == grey, r == payroll);
        EXPECT_EQ(cell(r, TImportListModel::colDate, Qt::BackgroundRole).value<QColor>() == QColor(204, 255, 204),
                  r % 2 == 1);
    }
    EXPECT_EQ(cell(payroll, TImportListModel::colNotes, Qt::ToolTipRole).toString(),
              QStringLiteral("This transaction is already imported"));
    EXPECT_EQ(cell(payroll, TImportListModel::colIn).toString(), QStringLiteral("1,500.00"));
    // A money-in row shows a single space in the Out column, not an empty string.
    EXPECT_EQ(cell(payroll, TImportListModel::colOut).toString(), QStringLiteral(" "));

    // Select All follows the box for new entries only.
    w->ckSelectAll->click();
    for (int r = 0; r < 4; ++r)
        EXPECT_FALSE(checked(r)) << r;
    w->ckSelectAll->click();
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(checked(r), r != payroll) << r;

    // The user's check box, then storing: the three new entries arrive, the known one not again.
    EXPECT_TRUE(list()->setData(list()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(list()->setData(list()->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_GT(w->Finish(true), 0);
    // Four rows with one known gives three new transactions.
    EXPECT_EQ(ledgerCount(), before + 3);
}

TEST_F(ImportWindowTest, CardPaymentStartsUnchecked)
{
    load(fixture("ofx_creditcard.ofc"));
    const int payment = rowOf(QStringLiteral("PAYMENT - THANK YOU"));
    const int grocery = rowOf(QStringLiteral("GROCERY MART"));
    ASSERT_GE(payment, 0);
    ASSERT_GE(grocery, 0);
    EXPECT_FALSE(checked(payment));
    EXPECT_TRUE(checked(grocery));
    // Not already imported: it is drawn like the others.
    EXPECT_FALSE(cell(payment, 0, Qt::ToolTipRole).isValid());
}

TEST_F(ImportWindowTest, LearnSpreadsToEqualNotesAndStoresThePattern)
{
    load(fixture("window_learn.qif"));
    ASSERT_EQ(list()->rowCount(), 4);
    const int first = rowOf(QStringLiteral("SHOP X"));
    ASSERT_EQ(first, 0);
    // Row 1 has the same notes as row 0 but starts with no category, so any category it gets below
    // comes from spreading the choice.
    EXPECT_EQ(cell(1, TImportListModel::colCategory).toString(), QString());

    w->lvImport->selectRow(first);
    // pmCategoryPopup fills the category menu; the test then picks the Food action by its text and
    // triggers it.
    w->pmCategoryPopup();
    QAction *foodItem = nullptr;
    for (QAction *a : w->pmCategory->actions())
        if (a->text() == QLatin1String("Food"))
            foodItem = a;
    ASSERT_NE(foodItem, nullptr);
    EXPECT_EQ(w->pmCategory->actions().last()->text(), QStringLiteral("Add New Category"));
    foodItem->trigger();
    EXPECT_EQ(cell(0, TImportListModel::colCategory).toString(), QStringLiteral("Food"));
    // The choice made on row 0 spreads to row 1, whose notes are equal, but not to row 2.
    EXPECT_EQ(cell(1, TImportListModel::colCategory).toString(), QStringLiteral("Food"));
    EXPECT_EQ(cell(2, TImportListModel::colCategory).toString(), QString());

    // Kept when the window closes, with its import or cancelled: a later import finds it.
    w->Finish(false);
    // A second window on the same data module reads the file again; row 1 getting Food there shows
    // the pattern was stored when the first window closed without importing.
    TfmImportTransactions next(*dm);
    next.Open();
    QSignalSpy ended(&next, &TfmImportTransactions::loadFinished);
    next.ShowFile(fixture("window_learn.qif"));
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(next.Session().Entries()[1].record->FCategory, food);

    // With Learn off nothing is learned.
    w->ckLearn->setChecked(false);
    choose(2, rent);
    // Patterns are loaded again from storage before the search, so the check sees what was stored
    // and not only what is held in memory; a result of 0 means no pattern.
    dm->LoadCategoryImportPatterns();
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("REFUND SHOP")), 0);
}

TEST_F(ImportWindowTest, ScreenReadersHearEachRowsCheckAndCategory)
{
    load(fixture("window_learn.qif"));
    ASSERT_EQ(list()->rowCount(), 4);
    const int row = 2;
    // The cell is reached through the table's accessibility interface, as a screen reader would
    // reach it.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(w->lvImport);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    const struct
    {
        std::function<void()> step;
        bool checked;
        const char *description;
    } cases[] = {
        {[&] { list()->setData(list()->index(row, 0), Qt::Unchecked, Qt::CheckStateRole); }, false,
         "Not checked; No category"},
        {[&] { choose(row, food); }, true, "Checked; Category: Food"}, // a chosen category ticks the entry
        {[&] { list()->setData(list()->index(row, 0), Qt::Unchecked, Qt::CheckStateRole); }, false,
         "Not checked; Category: Food"},
        {[&] { choose(row, rent); }, true, "Checked; Category: Rent"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        c.step();
        // The description combines the tick state and the category, and the status column's
        // AccessibleDescriptionRole gives the same text, while the notes column gives none.
        QAccessibleInterface *tick = table->tableInterface()->cellAt(row, TImportListModel::colCheck);
        ASSERT_NE(tick, nullptr);
        EXPECT_EQ(tick->text(QAccessible::Description), QLatin1String(c.description));
        EXPECT_TRUE(tick->state().checkable);
        EXPECT_EQ(bool(tick->state().checked), c.checked);
        EXPECT_EQ(cell(row, TImportListModel::colStatus, Qt::AccessibleDescriptionRole).toString(),
                  QLatin1String(c.description));
        EXPECT_FALSE(cell(row, TImportListModel::colNotes, Qt::AccessibleDescriptionRole).isValid());
    }
}

TEST_F(ImportWindowTest, CategoryMenuOpensFromTheKeyboardAtTheSelectedRow)
{
    load(fixture("window_learn.qif"));
    ASSERT_EQ(list()->rowCount(), 4);
    const int row = 2;
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *choice; // nullptr: the menu stays closed
    } cases[] = {
        {Qt::Key_Menu, Qt::NoModifier, "Food"},
        {Qt::Key_F10, Qt::ShiftModifier, "Rent"},
        {Qt::Key_F10, Qt::NoModifier, nullptr},
        {Qt::Key_Menu, Qt::ControlModifier, nullptr},
    };
    QString chosen;
    bool openedAsPopup = false;
    QPoint openedAt;
    // The menu runs its own event loop while open, so the handler queues a zero-delay timer that
    // runs inside that loop: it records whether the menu is the active popup and where it stands,
    // makes the wanted item active and presses Return.
    QObject::connect(w->pmCategory, &QMenu::aboutToShow, w.get(), [&] {
        QTimer::singleShot(0, w.get(), [&] {
            openedAsPopup = QApplication::activePopupWidget() == w->pmCategory;
            openedAt = w->pmCategory->pos();
            for (QAction *a : w->pmCategory->actions())
                if (a->text() == chosen)
                    w->pmCategory->setActiveAction(a);
            QTest::keyClick(w->pmCategory, Qt::Key_Return);
        });
    });
    QSignalSpy shown(w->pmCategory, &QMenu::aboutToShow);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice ? c.choice : "closed");
        const QString before = cell(row, TImportListModel::colCategory).toString();
        // The closed cases leave chosen empty; the handler is not expected to run for them at all.
        chosen = c.choice ? QLatin1String(c.choice) : QString();
        openedAsPopup = false;
        shown.clear();
        // Both the current index and the selection are set, so the key press finds this row under
        // either.
        w->lvImport->setCurrentIndex(list()->index(row, 0));
        w->lvImport->selectRow(row);
        QTest::keyClick(w->lvImport, c.key, c.modifiers);
        EXPECT_EQ(shown.size(), c.choice ? 1 : 0);
        EXPECT_EQ(openedAsPopup, c.choice != nullptr);
        EXPECT_EQ(cell(row, TImportListModel::colCategory).toString(), c.choice ? chosen : before);
        if (c.choice) {
            // Beside the row, not wherever the mouse pointer happens to be.
            const QRect cellRect = w->lvImport->visualRect(list()->index(row, TImportListModel::colCategory));
            // The menu's top-left must sit at the bottom-left corner of the category cell, mapped
            // to global coordinates.
            EXPECT_EQ(openedAt, w->lvImport->viewport()->mapToGlobal(cellRect.bottomLeft()));
        }
    }
    EXPECT_EQ(cell(0, TImportListModel::colCategory).toString(), QString()) << "only the selected row changes";
}

TEST_F(ImportWindowTest, DoubleClickEditsTheEntryAndLearnsIt)
{
    load(fixture("window_learn.qif"));
    int edits = 0;
    // The hook replaces the transaction editor: the first call sets Rent and reports acceptance,
    // and later calls report a cancel.
    w->EditTransaction = [&](TTransaction &record) {
        if (++edits > 1)
            return false; // the second time the user cancels
        record.FCategory = rent;
        return true;
    };
    w->lvImportDblClick(0);
    EXPECT_EQ(cell(0, TImportListModel::colCategory).toString(), QStringLiteral("Rent"));
    // An accepted edit spreads to the row with equal notes, just like a menu choice.
    EXPECT_EQ(cell(1, TImportListModel::colCategory).toString(), QStringLiteral("Rent"));
    w->Finish(false); // learned rules reach the file with the import, or when it is cancelled
    dm->LoadCategoryImportPatterns();
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("SHOP X")), rent);

    w->lvImportDblClick(2);
    EXPECT_EQ(edits, 2);
    w->Finish(false);
    dm->LoadCategoryImportPatterns();
    // The cancelled edit of row 2 stores no pattern for its notes; 0 means none was found.
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("REFUND SHOP")), 0);
}

TEST_F(ImportWindowTest, CategoryChoiceSettlesTheTypeAgain)
{
    load(fixture("window_learn.qif"));
    const int refund = rowOf(QStringLiteral("REFUND SHOP"));
    ASSERT_GE(refund, 0);
    // The reference points into the session's entry, so the type changes made by each choice are
    // visible through r directly.
    TTransaction &r = *w->Session().Entries()[size_t(refund)].record;
    EXPECT_EQ(r.FTransactionType, 2);
    // Money in with an expense category is a refund, and back to income with an income category.
    const struct { qint32 *category; int type; } cases[] = {{&food, 3}, {&salary, 2}, {&rent, 3}};
    for (const auto &c : cases) {
        choose(refund, *c.category);
        EXPECT_EQ(r.FTransactionType, c.type);
        // The type changes, but the amount stays in the In field at 25.00 every time.
        EXPECT_EQ(r.FAmountIn, money("25.00"));
    }
}

TEST_F(ImportWindowTest, UndatedEntriesCannotBeCheckedOrStored)
{
    load(fixture("window_learn.qif"));
    const int undated = rowOf(QStringLiteral("NO DATE"));
    ASSERT_GE(undated, 0);
    EXPECT_FALSE(checked(undated));
    // The row is not user-checkable and setData refuses a tick, so neither the user nor the code
    // can store it.
    EXPECT_FALSE(list()->flags(list()->index(undated, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(list()->setData(list()->index(undated, 0), Qt::Checked, Qt::CheckStateRole));
    // A chosen category ticks an entry elsewhere (see the screen-reader test), and Select All
    // ticks new entries, but neither ticks an undated one.
    choose(undated, food);
    w->ckSelectAll->click();
    w->ckSelectAll->click();
    EXPECT_FALSE(checked(undated));
    const int before = ledgerCount();
    w->Finish(true);
    // Four rows less the undated one gives three stored.
    EXPECT_EQ(ledgerCount(), before + 3);
}

TEST_F(ImportWindowTest, DateOrderIsDecidedPerFileAndTheBoxRereadsAtOnce)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // The stored format says day first, yet Open shows index 0, the order of the en_US locale, so
    // the stored value is not used as a starting guess.
    settings->writeInteger(IniConstants::ImportQIFDateFormat, 1);
    w->Open();
    EXPECT_EQ(w->cbQIFDateFormat->currentIndex(), 0) << "the locale's order, not a remembered guess";

    // Only day first reads every date: used, and nothing to ask.
    load(fixture("dayfirst.qif"));
    EXPECT_EQ(w->cbQIFDateFormat->currentIndex(), 1);
    EXPECT_FALSE(w->cbQIFDateFormat->isHidden());
    EXPECT_TRUE(w->laDateOrderNotice->isHidden());
    // 25 cannot be a month, so only day first reads this file, and the box moves to index 1
    // without a notice.
    EXPECT_EQ(w->Session().Entries()[0].record->FDate, QDate(2020, 12, 25));

    // The next file reads both ways: the locale's month first, said plainly above the list.
    load(fixture("bothways.qif"));
    // When every date reads both ways, the locale's month-first order wins: 02/01/2021 becomes
    // February 1st.
    EXPECT_EQ(w->cbQIFDateFormat->currentIndex(), 0);
    EXPECT_EQ(w->Session().Entries()[0].record->FDate, QDate(2021, 2, 1));
    ASSERT_FALSE(w->laDateOrderNotice->isHidden());
    // Said in the words and the date format of the list, with a date of the file as it was read.
    EXPECT_EQ(w->laDateOrderNotice->text(),
              QStringLiteral("The dates of this file read both month first and day first. They are read month first, "
                             "the order of your system: 02/01/2021 is %1. If that is wrong, choose the other order "
                             "in \"QIF/CSV Dates\".")
                  .arg(QLocale().toString(QDate(2021, 2, 1), QLocale::LongFormat)));
    // The notice gives the date in the locale's long format, not a raw format pattern.
    EXPECT_FALSE(w->laDateOrderNotice->text().contains(QLatin1String("MM/DD/YYYY")));

    // Choosing day first reads the list again at once.
    QSignalSpy ended(w.get(), &TfmImportTransactions::loadFinished);
    w->cbQIFDateFormat->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, because Qt emits that only for user interaction, so
    // the test emits it to trigger the reload.
    Q_EMIT w->cbQIFDateFormat->activated(1);
    if (ended.isEmpty())
        ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(w->Session().Entries()[0].record->FDate, QDate(2021, 1, 2));
    // Read day first, the first entry becomes January 2nd and the third May 2nd.
    EXPECT_EQ(w->Session().Entries()[2].record->FDate, QDate(2021, 5, 2));
    EXPECT_EQ(w->cbQIFDateFormat->currentIndex(), 1);
    EXPECT_TRUE(w->laDateOrderNotice->text().contains(
        QStringLiteral("They are read day first, as you chose: 02/01/2021 is %1.")
            .arg(QLocale().toString(QDate(2021, 1, 2), QLocale::LongFormat))))
        << w->laDateOrderNotice->text().toStdString();
    EXPECT_EQ(w->Finish(false), 0);
    // Closing leaves the stored setting at its earlier value 1; the default 7 would show up if the
    // key were missing.
    EXPECT_EQ(settings->readInteger(IniConstants::ImportQIFDateFormat, 7), 1) << "the choice is this file's only";

    // The choice does not carry over to the next file.
    load(fixture("bothways.qif"));
    EXPECT_EQ(w->Session().Entries()[0].record->FDate, QDate(2021, 2, 1));

    // An OFX statement has its own dates: no choice shown.
    load(fixture("ofx_bank_sgml.ofx"));
    // For OFX both the date-order box and the notice are hidden.
    EXPECT_TRUE(w->cbQIFDateFormat->isHidden());
    EXPECT_TRUE(w->laDateOrderNotice->isHidden());
    QLocale::setDefault(QLocale::system());
}

TEST_F(ImportWindowTest, PossibleDuplicatesStartUncheckedWithTheirReasonShown)
{
    // The ledger holds one of two equal debits of the statement's first day.
    TTransaction known;
    // The known debit matches one of two equal debits of the same day in the fixture, so one row
    // is expected to be flagged and the other left as new.
    known.FDate = QDate(2021, 2, 2);
    known.FTransactionType = 1;
    known.FAmountOut = money("10.00");
    known.FNotes = QStringLiteral("Shop one");
    ASSERT_GT(dm->AddTransactionToDB(known), 0);
    // The en_US locale applies only while the file loads, so its dates are read month first as in
    // the date-order test.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    load(fixture("bothways.qif"));
    QLocale::setDefault(QLocale::system());
    const int twin = rowOf(QStringLiteral("SHOP ONE"));
    ASSERT_GE(twin, 0);
    EXPECT_FALSE(checked(twin));
    EXPECT_EQ(cell(twin, TImportListModel::colStatus).toString(), QStringLiteral("Possible duplicate"));
    // The accessible description starts with the reason, ahead of the tick and category parts.
    EXPECT_TRUE(cell(twin, 0, Qt::AccessibleDescriptionRole).toString().startsWith(QLatin1String("Possible duplicate")));
    // Select All leaves it unchecked; the user's own tick stores it.
    w->ckSelectAll->click();
    w->ckSelectAll->click();
    // Select All cycles leave the flagged row unticked while the other debit comes back ticked.
    EXPECT_FALSE(checked(twin));
    EXPECT_TRUE(checked(rowOf(QStringLiteral("SHOP TWO"))));
    const int before = ledgerCount();
    // A user tick on the flagged row is accepted, so all three rows are stored.
    EXPECT_TRUE(list()->setData(list()->index(twin, 0), Qt::Checked, Qt::CheckStateRole));
    w->Finish(true);
    EXPECT_EQ(ledgerCount(), before + 3);
}

TEST_F(ImportWindowTest, SelectAllShowsWhatIsSelectedAndTheCountSaysHowMany)
{
    load(fixture("ofx_bank_sgml.ofx"));
    ASSERT_EQ(list()->rowCount(), 4);
    // The count label reads "n of m selected" and the tri-state box follows it: all ticked gives
    // Checked, some gives PartiallyChecked and none gives Unchecked.
    EXPECT_EQ(w->laSelectedCount->text(), QStringLiteral("4 of 4 selected"));
    EXPECT_EQ(w->ckSelectAll->checkState(), Qt::Checked);
    EXPECT_TRUE(list()->setData(list()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(w->laSelectedCount->text(), QStringLiteral("3 of 4 selected"));
    EXPECT_EQ(w->ckSelectAll->checkState(), Qt::PartiallyChecked);
    // From part of them, a click selects every one.
    w->ckSelectAll->click();
    EXPECT_EQ(w->laSelectedCount->text(), QStringLiteral("4 of 4 selected"));
    EXPECT_EQ(w->ckSelectAll->checkState(), Qt::Checked);
    w->ckSelectAll->click();
    EXPECT_EQ(w->laSelectedCount->text(), QStringLiteral("0 of 4 selected"));
    EXPECT_EQ(w->ckSelectAll->checkState(), Qt::Unchecked);
    // The third click ticks all four again, so all four are stored.
    w->ckSelectAll->click();
    EXPECT_GT(w->Finish(true), 0);

    // Read again: every entry is in the ledger and unticked, and the box says so.
    load(fixture("ofx_bank_sgml.ofx"));
    // Read again, every row is already in the ledger, so none starts ticked, Select All can tick
    // none, and the box stays Unchecked.
    EXPECT_EQ(w->laSelectedCount->text(), QStringLiteral("0 of 4 selected"));
    EXPECT_EQ(w->ckSelectAll->checkState(), Qt::Unchecked);
    w->ckSelectAll->click();
    for (int r = 0; r < 4; ++r)
        EXPECT_FALSE(checked(r)) << r;
    EXPECT_EQ(w->ckSelectAll->checkState(), Qt::Unchecked);
}

TEST_F(ImportWindowTest, TickBoxesHaveAColumnOfTheirOwn)
{
    // The mapping hook stands in for the CSV dialog: it takes the guessed configuration and
    // reports it as confirmed only when complete.
    ui.csvMapping = [](const QString &file, TCSVConfig *config) {
        *config = GuessCSVConfig(file);
        return config->complete;
    };
    load(fixture("csv_basic.csv"));
    ASSERT_GT(list()->rowCount(), 0);
    // A CSV statement names no account: no empty Account column over the tick boxes.
    EXPECT_TRUE(w->lvImport->isColumnHidden(TImportListModel::colAccount));
    EXPECT_EQ(list()->headerData(TImportListModel::colCheck, Qt::Horizontal).toString(), QString());
    // The check column has an empty visible header but an accessible name, so a screen reader
    // still names the column.
    EXPECT_EQ(list()->headerData(TImportListModel::colCheck, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
              QStringLiteral("Checked"));
    EXPECT_TRUE(list()->flags(list()->index(0, TImportListModel::colCheck)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(list()->flags(list()->index(0, TImportListModel::colAccount)) & Qt::ItemIsUserCheckable);
    load(fixture("ofx_bank_sgml.ofx"));
    EXPECT_FALSE(w->lvImport->isColumnHidden(TImportListModel::colAccount));
    // An OFX statement names its account, so the Account column comes back with the account's
    // name.
    EXPECT_EQ(cell(0, TImportListModel::colAccount).toString(), QStringLiteral("CHECKING"));
}

TEST_F(ImportWindowTest, InvestmentRecordsWithoutMoneyAndSplitRemaindersSayWhy)
{
    load(fixture("investment_cash.qif"));
    ASSERT_EQ(list()->rowCount(), 5);
    // The two records that move no cash start unticked with a status saying why, while the buy,
    // the dividend with cash and the plain transfer start ticked with no status.
    const struct { const char *notes; bool checked; const char *status; } rows[] = {
        {"NORTHWIND FUND: ShrsIn", false, "No cash moved"},
        {"NORTHWIND FUND: BuyX", true, ""},
        {"NORTHWIND FUND: Div", false, "No cash moved"},
        {"NORTHWIND FUND: DivX", true, ""},
        {"Savings plan", true, ""},
    };
    // Select All leaves the records that move no money as they are.
    w->ckSelectAll->click();
    w->ckSelectAll->click();
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(rows[r].notes);
        // endsWith is used because the notes can carry a prefix before the record's own text.
        EXPECT_TRUE(cell(r, TImportListModel::colNotes).toString().endsWith(QLatin1String(rows[r].notes)));
        EXPECT_EQ(checked(r), rows[r].checked);
        EXPECT_EQ(cell(r, TImportListModel::colStatus).toString(), QLatin1String(rows[r].status));
    }
    EXPECT_TRUE(cell(0, TImportListModel::colNotes, Qt::ToolTipRole).toString().startsWith(
        QLatin1String("Investment record, no cash moved")));
    EXPECT_EQ(w->laSelectedCount->text(), QStringLiteral("3 of 5 selected"));
    const int before = ledgerCount();
    w->Finish(true);
    // Only the three ticked records are stored; the two with no cash stay out.
    EXPECT_EQ(ledgerCount(), before + 3);

    load(fixture("split_parts.qif"));
    ASSERT_EQ(list()->rowCount(), 7);
    // The fifth of the seven rows is expected to be the remainder of a split, listed as an entry
    // of its own and ticked.
    const int rest = 4;
    EXPECT_EQ(cell(rest, TImportListModel::colStatus).toString(), QStringLiteral("Split remainder"));
    EXPECT_EQ(cell(rest, TImportListModel::colOut).toString(), QStringLiteral("20.00"));
    EXPECT_TRUE(checked(rest));
    // The part's own category (no ledger category of that name: it stays in the notes).
    EXPECT_EQ(cell(0, TImportListModel::colNotes).toString(), QStringLiteral("Groceries: CORNER MARKET: fruit and bread"));
    EXPECT_EQ(cell(0, TImportListModel::colOut).toString(), QStringLiteral("50.00"));
}

TEST_F(ImportWindowTest, APresetReadsTheNextStatementInTheOrderItWasConfirmedWith)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // In January's file 25/01 can only be read day first, so confirming that file records day
    // first; February's dates fit either order.
    const QString dir = freshTestDir();
    // January's dates show day first (25/01); February's read both ways.
    const QString january = writeTestFile(dir, QStringLiteral("giro-01.csv"),
                                          "Date,Description,Amount\n02/01/2021,RENT,-700.00\n25/01/2021,SALARY,2500.00\n");
    const QString february = writeTestFile(dir, QStringLiteral("giro-02.csv"),
                                           "Date,Description,Amount\n02/02/2021,RENT,-700.00\n05/02/2021,BAKERY,-4.20\n");
    ui.csvMapping = [](const QString &file, TCSVConfig *config) {
        *config = GuessCSVConfig(file);
        return config->complete;
    };
    load(january);
    EXPECT_EQ(w->Session().Entries()[0].record->FDate, QDate(2021, 1, 2));
    w->Finish(true);
    // Storing the import is expected to save a mapping preset named "giro" for these files.
    EXPECT_EQ(w->Session().PresetSaved, QStringLiteral("giro"));
    // Without the hook, a CSV that no preset matches lists nothing (see the mapping-dialog test),
    // so two rows here show the preset did the mapping.
    ui.csvMapping = nullptr; // the preset maps the next file, without the dialog
    load(february);
    ASSERT_EQ(list()->rowCount(), 2);
    EXPECT_EQ(w->Session().Entries()[0].record->FDate, QDate(2021, 2, 2));
    // The preset's confirmed day-first order wins over the en_US month-first order, giving
    // February 2nd and 5th.
    EXPECT_EQ(w->Session().Entries()[1].record->FDate, QDate(2021, 2, 5));
    EXPECT_EQ(w->cbQIFDateFormat->currentIndex(), 1);
    EXPECT_TRUE(w->laDateOrderNotice->text().contains(QLatin1String("the order the preset \"giro\" was confirmed with")))
        << w->laDateOrderNotice->text().toStdString();
    QLocale::setDefault(QLocale::system());
}

TEST_F(ImportWindowTest, RowsTipAndReasonsReadUnderADarkPalette)
{
    // The application palette is saved and put back at the end, because it is shared by every
    // later test.
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, QColor(0x2D, 0x2D, 0x30));
        dark.setColor(group, QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
        dark.setColor(group, QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        dark.setColor(group, QPalette::Text, QColor(0xE6, 0xE6, 0xE6));
    }
    QApplication::setPalette(dark);
    TfmImportTransactions window(*dm);
    window.Open();
    QSignalSpy ended(&window, &TfmImportTransactions::loadFinished);
    window.ShowFile(fixture("bothways.qif"));
    if (ended.isEmpty())
        ASSERT_TRUE(ended.wait(10000));
    QAbstractItemModel *rows = window.lvImport->model();
    ASSERT_EQ(rows->rowCount(), 3);
    for (int r = 0; r < rows->rowCount(); ++r) {
        const QModelIndex at = rows->index(r, TImportListModel::colNotes);
        // Each row's notes cell must reach kReadableContrast between its foreground and background
        // roles under the dark palette.
        EXPECT_GE(ContrastRatio(at.data(Qt::ForegroundRole).value<QColor>(), at.data(Qt::BackgroundRole).value<QColor>()),
                  kReadableContrast)
            << r;
    }
    // Label1's own palette is checked, so a hint label that sets its colours must keep them
    // readable against its window colour.
    const QPalette tip = window.Label1->palette();
    EXPECT_GE(ContrastRatio(tip.color(QPalette::WindowText), tip.color(QPalette::Window)), kReadableContrast);
    QApplication::setPalette(saved);
}

// A dark desktop theme: the tick boxes stand out from both row colours, ticked or
// not (the style's own box drew a dark outline on the dark rows).
TEST_F(ImportWindowTest, TickBoxesReadOnBothRowColoursUnderADarkPalette)
{
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(group, QPalette::WindowText, QColor(0xEE, 0xEE, 0xEC));
        dark.setColor(group, QPalette::Base, QColor(0x24, 0x24, 0x24));
        dark.setColor(group, QPalette::AlternateBase, QColor(0x2A, 0x2A, 0x2A));
        dark.setColor(group, QPalette::Text, QColor(0xEE, 0xEE, 0xEC));
        dark.setColor(group, QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(group, QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEC));
    }
    QApplication::setPalette(dark);
    TfmImportTransactions window(*dm);
    window.ChooseFile = [] { return QString(); };
    window.Open();
    window.resize(900, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy ended(&window, &TfmImportTransactions::loadFinished);
    window.ShowFile(fixture("bothways.qif"));
    if (ended.isEmpty())
        ASSERT_TRUE(ended.wait(10000));
    QAbstractItemModel *rows = window.lvImport->model();
    ASSERT_GE(rows->rowCount(), 2);
    // The selection is cleared so the highlight colour does not cover the row backgrounds in the
    // grabbed image.
    window.lvImport->selectionModel()->clear();
    // The strongest contrast of any pixel of the box's cell against the row.
    auto boxContrast = [&](int row) {
        const QModelIndex at = rows->index(row, TImportListModel::colCheck);
        const QColor back = at.data(Qt::BackgroundRole).value<QColor>();
        const QImage image = window.lvImport->viewport()->grab().toImage();
        const QRect cell = window.lvImport->visualRect(at).adjusted(2, 2, -2, -2);
        double best = 1;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                best = qMax(best, ContrastRatio(image.pixelColor(x, y), back));
        return best;
    };
    // Rows 0 and 1 must have different backgrounds, so that both row colours are tested below.
    EXPECT_NE(rows->index(0, 0).data(Qt::BackgroundRole), rows->index(1, 0).data(Qt::BackgroundRole));
    for (const Qt::CheckState state : {Qt::Unchecked, Qt::Checked})
        for (int row : {0, 1}) {
            ASSERT_TRUE(rows->setData(rows->index(row, TImportListModel::colCheck), state, Qt::CheckStateRole));
            // The box must reach a 3:1 contrast somewhere in its cell, ticked or not, on both row
            // colours.
            EXPECT_GE(boxContrast(row), 3.0) << "row " << row << " state " << state;
        }
    QApplication::setPalette(saved);
}

TEST_F(ImportWindowTest, FilesThatGiveNothingSayWhy)
{
    const struct { QString file; QString message; bool source; } cases[] = {
        {fixture("stray.txt"), QStringLiteral("no transactions found in this file"), true},
        {fixture("missing.ofx"), QStringLiteral("no such file"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Messages are cleared for each case so that exactly one message belongs to this file.
        ui.messages.clear();
        load(c.file);
        EXPECT_EQ(list()->rowCount(), 0);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages.first().contains(c.message)) << ui.messages.first().toStdString();
        // A file that opens keeps its raw text for the Source tab, whose text here includes the
        // "Not a QIF file" reason; a file that cannot be found has none.
        EXPECT_EQ(w->SourceText().contains(QLatin1String("Not a QIF file")), c.source);
    }
    w->pcImport->setCurrentWidget(w->tsImportFileSource);
    // The last file loaded was the missing one, so the Source tab is empty; loading the stray file
    // again fills it.
    EXPECT_TRUE(w->meFileSource->toPlainText().isEmpty());
    load(fixture("stray.txt"));
    EXPECT_TRUE(w->meFileSource->toPlainText().contains(QLatin1String("Not a QIF file")));
}

TEST_F(ImportWindowTest, CancelWhileLoadingStoresNothing)
{
    qint64 now = 0;
    // The fake clock decides when the loading window may show, with no real waiting.
    w->ProgressClock = [&now] { return now; };
    QSemaphore started, go;
    std::atomic<bool> held{false};
    // The hook runs on the reader's thread, or go.acquire would block the test itself; exchange
    // makes only the first step wait, and the semaphores hand control back and forth.
    w->ReaderStep = [&](int) {
        if (held.exchange(true))
            return;
        started.release();
        go.acquire();
    };
    const int before = ledgerCount();
    QSignalSpy ended(w.get(), &TfmImportTransactions::loadFinished);
    w->ShowFile(fixture("ofx_bank_sgml.ofx"));
    ASSERT_TRUE(w->IsLoading());
    ASSERT_TRUE(started.tryAcquire(1, 10000));
    // No second load, no closing while the reader runs.
    EXPECT_FALSE(w->btReadFile->isEnabled());
    EXPECT_FALSE(w->Button1->isEnabled());
    w->ShowFile(fixture("ofx_creditcard.ofc"));
    w->Button2->click(); // disabled: nothing happens
    w->close();

    // At 600 ms the clock is past the half second after which the loading window shows (see the
    // progress test).
    now = 600;
    TfmImportLoading *loading = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((loading = w->findChild<TfmImportLoading *>()) && loading->isVisible(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(loading->Label1->text().startsWith(QLatin1String("Loaded so far: ")), 5000);
    loading->Button1->click();
    // The cancel has to reach the progress operation before the reader goes on, or the reader
    // could finish the file first.
    QTest::qWait(250); // the progress operation hears of it
    go.release();
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(w->findChild<TfmImportLoading *>(), nullptr);
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_TRUE(w->Session().Cancelled);
    // A cancelled load lists no rows, so storing stores nothing and returns 0.
    EXPECT_EQ(w->Finish(true), 0);
    EXPECT_EQ(ledgerCount(), before);
}

TEST_F(ImportWindowTest, ShowForImportStoresOnlyWhenProceeding)
{
    const int before = ledgerCount();
    // Pointers to members pick the button each pass clicks: Button2 first, which closes without
    // storing, then Button1, which stores.
    for (QPushButton *TfmImportTransactions::*button : {&TfmImportTransactions::Button2, &TfmImportTransactions::Button1}) {
        const qint32 tid = TfmImportTransactions::ShowForImport(*dm, nullptr, [button](TfmImportTransactions &win) {
            win.ChooseFile = [] { return fixture("ofx_creditcard.ofc"); };
            // The click is queued so it runs after every handler of loadFinished has returned,
            // inside the window's event loop, as a user click would.
            QObject::connect(&win, &TfmImportTransactions::loadFinished, &win,
                             [&win, button] { (win.*button)->click(); }, Qt::QueuedConnection);
        });
        if (button == &TfmImportTransactions::Button2) {
            EXPECT_EQ(tid, 0);
            EXPECT_EQ(ledgerCount(), before);
        } else {
            EXPECT_GT(tid, 0);
            EXPECT_EQ(ledgerCount(), before + 1); // the card payment stays out
        }
    }
}

TEST_F(ImportWindowTest, CsvGoesThroughTheMappingDialog)
{
    QStringList mapped;
    // Runs the real mapping dialog for the file and records the columns it guessed; a dialog that
    // cannot prepare its view counts as not confirmed.
    ui.csvMapping = [&mapped](const QString &file, TCSVConfig *config) {
        TfmCSVConfig dialog;
        dialog.SetFileName(file);
        if (!dialog.PrepareView())
            return false;
        for (QComboBox *box : {dialog.cbDate, dialog.cbAmountIn, dialog.cbDescription1, dialog.cbCategory})
            mapped << box->currentText();
        *config = dialog.Config();
        return config->complete;
    };
    load(fixture("csv_basic.csv"));
    EXPECT_EQ(mapped, (QStringList{"Date", "Amount", "Payee", "Category"}));
    EXPECT_EQ(list()->rowCount(), 5);
    // Amounts are shown with thousands separators.
    EXPECT_EQ(cell(0, TImportListModel::colIn).toString(), QStringLiteral("1,234.56"));
    // A CSV statement has dates in its text, so the date-order box stays visible.
    EXPECT_FALSE(w->cbQIFDateFormat->isHidden());

    // Not confirmed: nothing listed, nothing said.
    ui.csvMapping = nullptr;
    ui.messages.clear();
    load(fixture("csv_basic.csv"));
    EXPECT_EQ(list()->rowCount(), 0);
    // With no confirmation the load ends silently: no rows and no message.
    EXPECT_TRUE(ui.messages.isEmpty());
}

struct CsvConfigTest : ::testing::Test
{
    QStringList errors;
    std::unique_ptr<TfmCSVConfig> open(const char *file, const QString &separator)
    {
        // Errors go to the errors list instead of a message box. Setting the separator by text
        // does not emit activated, so tests that need the grid rebuilt emit it themselves.
        auto d = std::make_unique<TfmCSVConfig>();
        d->ShowError = [this](const QString &text) { errors << text; };
        d->SetFileName(fixture(file));
        d->cbFieldSeparator->setCurrentText(separator);
        return d;
    }
};

TEST_F(CsvConfigTest, GuessesFollowTheSeparator)
{
    auto d = open("csv_semicolon.csv", QStringLiteral(";"));
    ASSERT_TRUE(d->PrepareView());
    EXPECT_EQ(d->CSVGrid->model()->columnCount(), 4);
    EXPECT_EQ(d->CSVGrid->model()->rowCount(), 2);
    EXPECT_EQ(d->cbDate->currentText(), QStringLiteral("Date"));
    EXPECT_EQ(d->cbAmountIn->currentText(), QStringLiteral("Amount (EUR)"));
    EXPECT_EQ(d->cbDescription1->currentText(), QStringLiteral("Description"));
    EXPECT_EQ(d->cbReference->currentText(), QStringLiteral("Reference"));
    EXPECT_EQ(d->cbCheckNumber->currentIndex(), 0);
    EXPECT_EQ(d->cbCheckNumber->itemText(0), QStringLiteral("Do not use"));
    const TCSVConfig c = d->Config();
    EXPECT_TRUE(c.complete);
    EXPECT_EQ(c.DateField, 0);
    // The Config fields are column indexes: date in column 0 and amount in column 2, with -1 for a
    // column left at "Do not use".
    EXPECT_EQ(c.AmountInField, 2);
    EXPECT_EQ(c.CheckNumField, -1);

    // Another separator: another grid, other guesses.
    d->cbFieldSeparator->setCurrentText(QStringLiteral(","));
    // Emitting activated makes the dialog split the file again with the new separator and guess
    // again.
    Q_EMIT d->cbFieldSeparator->activated(d->cbFieldSeparator->currentIndex());
    EXPECT_NE(d->CSVGrid->model()->columnCount(), 4);
    EXPECT_NE(d->cbAmountIn->currentText(), QStringLiteral("Amount (EUR)"));

    // "Do not use" chosen by the user shows red.
    d->cbFieldSeparator->setCurrentText(QStringLiteral(";"));
    Q_EMIT d->cbFieldSeparator->activated(d->cbFieldSeparator->currentIndex());
    d->cbReference->setCurrentIndex(0);
    Q_EMIT d->cbReference->activated(0);
    // Index 0, "Do not use", picked by the user turns the box's text red; picking a real column at
    // index 4 clears it.
    EXPECT_EQ(d->cbReference->palette().color(QPalette::ButtonText), QColor(Qt::red));
    d->cbReference->setCurrentIndex(4);
    Q_EMIT d->cbReference->activated(4);
    EXPECT_NE(d->cbReference->palette().color(QPalette::ButtonText), QColor(Qt::red));
}

TEST_F(CsvConfigTest, DebitAndCreditSelectTheTwoColumnMode)
{
    auto d = open("csv_debit_credit.csv", QStringLiteral(","));
    ASSERT_TRUE(d->PrepareView());
    // The dialog is shown because isVisible is only true for widgets whose window is shown.
    d->show();
    EXPECT_TRUE(d->ckTwoAmounts->isChecked());
    EXPECT_EQ(d->laAmountIn->text(), QStringLiteral("Credit (In):"));
    EXPECT_TRUE(d->cbAmountOut->isVisible());
    EXPECT_TRUE(d->cbAmountOut->currentText().contains(QLatin1String("Debit"), Qt::CaseInsensitive));
    // Unticking two-amount mode changes the label back, hides the Out box, and turns
    // TwoAmountFields off in the configuration.
    d->ckTwoAmounts->setChecked(false);
    EXPECT_EQ(d->laAmountIn->text(), QStringLiteral("Amount:"));
    EXPECT_FALSE(d->cbAmountOut->isVisible());
    EXPECT_FALSE(d->Config().TwoAmountFields);
}

TEST_F(CsvConfigTest, EveryMappingBoxIsNamedByItsLabel)
{
    TfmCSVConfig d;
    const struct
    {
        QComboBox *box;
        QLabel *label;
        const char *name;
    } cases[] = {
        {d.cbDate, d.Label1, "Date"},
        {d.cbAccountNumber, d.Label2, "Account Number"},
        {d.cbCheckNumber, d.Label5, "Check #"},
        {d.cbDescription1, d.Label4, "Description"},
        {d.cbDescription2, d.laDescription2, "Description 2"},
        {d.cbReference, d.Label6, "Reference"},
        {d.cbCategory, d.laCategory, "Category"},
        {d.cbFieldSeparator, d.Label7, "Field Separator"},
        {d.cbAmountOut, d.laAmountOut, "Debit (Out)"},
        {d.cbPreset, d.laPreset, "Preset"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(c.box);
        ASSERT_NE(box, nullptr);
        // On Linux a combo box with items reads its current item as its name (the label
        // comes through the buddy relation); an empty one reads its accessible name.
        if (c.box->count() == 0)
            EXPECT_EQ(box->text(QAccessible::Name), QLatin1String(c.name));
        EXPECT_EQ(c.box->accessibleName(), QLatin1String(c.name));
        EXPECT_EQ(c.label->buddy(), c.box);
        // The label's text without its colon must equal the box's accessible name, so the two stay
        // in step.
        EXPECT_EQ(c.label->text().remove(QLatin1Char(':')), QLatin1String(c.name));
    }
    EXPECT_EQ(d.cbDescription2->objectName(), QStringLiteral("cbDescription2"));
    EXPECT_EQ(d.laDescription2->objectName(), QStringLiteral("laDescription2"));
}

TEST_F(CsvConfigTest, ProceedIsRefusedWithoutData)
{
    auto d = open("no_such.csv", QStringLiteral(","));
    EXPECT_FALSE(d->PrepareView());
    // The missing file gives one error when the view is prepared, and Proceed adds a second
    // instead of accepting the dialog.
    EXPECT_EQ(errors.size(), 1);
    d->Proceed();
    EXPECT_EQ(errors.size(), 2);
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->Config().complete);
    // The static GetCSVConfig also reports an incomplete configuration for the missing file.
    EXPECT_FALSE(TfmCSVConfig::GetCSVConfig(fixture("no_such.csv")).complete);
}

TEST(ImportLoadingProgress, ShowsAfterHalfASecondAndCountsEveryHalfSecond)
{
    qint64 now = 1000;
    // The clock starts at 1000, so the thresholds below count from there.
    TImportLoadingProgress p(nullptr, [&now] { return now; });
    EXPECT_TRUE(p.Loading(0, 0));
    // The window appears only once more than 500 ms have passed (1400 no, 1501 yes), and its label
    // changes at most once every half second: at 1900 it still reads 10, and at 2002, 501 ms after
    // 1501, it reads 30.
    const struct { qint64 at; int progress; bool shown; QString label; } steps[] = {
        {1400, 5, false, {}},
        {1501, 10, true, QStringLiteral("Loaded so far: 10")},
        {1900, 20, true, QStringLiteral("Loaded so far: 10")},
        {2002, 30, true, QStringLiteral("Loaded so far: 30")},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.at);
        now = s.at;
        EXPECT_TRUE(p.Loading(1, s.progress));
        ASSERT_EQ(p.Window() != nullptr, s.shown);
        if (s.shown)
            EXPECT_EQ(p.Window()->Label1->text(), s.label);
    }
    p.Window()->Button1->click();
    // After Cancel is clicked, Loading returns false, which tells the reader to stop.
    EXPECT_FALSE(p.Loading(1, 40));
    // A call with 2 as the first argument removes the window.
    p.Loading(2, 0);
    EXPECT_EQ(p.Window(), nullptr);
}

TEST_F(MainWindowFixture, ImportCommandsRunTheImportAndShowTheResult)
{
    int runs = 0;
    // The hook stands in for the whole import: it counts runs and adds one transaction dated in
    // March.
    ask.ImportStatement = [this, &runs] {
        ++runs;
        return addTransaction(QDate(2024, 3, 9), 1, "4.00", food, QStringLiteral("imported"));
    };
    QToolButton *button = child<QToolButton>("sbImportTransactions");
    QAction *item = child<QAction>("ImportfromaBankStatement1");
    ASSERT_TRUE(button && item);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(item->isEnabled());
    button->click();
    // The toolbar button and the menu item each run the import once.
    item->trigger();
    EXPECT_EQ(runs, 2);
    EXPECT_GE(rowOf(QStringLiteral("imported")), 0); // the view moved to March
}

} // namespace

// The texts of the import window and its loading window in German: every one
// comes from the language file, none stays English.
struct ImportWindowInGerman : ImportWindowTest
{
    void SetUp() override
    {
        // The translator is reset before the language is set, so no state from an earlier test
        // remains, and before the base SetUp, so the window is built with German texts.
        TParlexTranslator::ResetInstance();
        ASSERT_TRUE(ParlexTranslator().SetLanguage(QStringLiteral("de-de")));
        ImportWindowTest::SetUp();
    }
    void TearDown() override
    {
        ImportWindowTest::TearDown();
        // The translator is reset only after the window is destroyed in the base TearDown.
        TParlexTranslator::ResetInstance();
    }
};

TEST_F(ImportWindowInGerman, ColumnsTabHintMenuAndProgressAreTranslated)
{
    QStringList titles;
    for (int c = 0; c < list()->columnCount(); ++c)
        titles << list()->headerData(c, Qt::Horizontal).toString();
    // The first title is empty because it heads the check column.
    EXPECT_EQ(titles, (QStringList{"", "Konto", "Datum", "Kategorie", "Einnahme", "Ausgabe", "Zustand", "Notizen"}));
    EXPECT_EQ(w->pcImport->tabText(0), QStringLiteral("Buchungen"));
    // What a screen reader says of the tabs and the list.
    EXPECT_EQ(w->pcImport->tabText(1), QStringLiteral("Quelle"));
    EXPECT_EQ(w->meFileSource->accessibleName(), QStringLiteral("Quelle"));
    EXPECT_EQ(w->lvImport->accessibleName(), QStringLiteral("Buchungen"));
    // The tab widget's accessible name follows the window title.
    EXPECT_EQ(w->pcImport->accessibleName(), w->windowTitle());
    EXPECT_EQ(w->lvImport->toolTip(), QStringLiteral("Rechtsklick, um die Kategorie zu wählen"));

    TTransaction known;
    known.FDate = QDate(2024, 1, 2);
    known.FTransactionType = 2;
    known.FAmountIn = money("1500.00");
    known.FReference = QStringLiteral("TX1002");
    ASSERT_GT(dm->AddTransactionToDB(known), 0);
    load(fixture("ofx_bank_sgml.ofx"));
    const int payroll = rowOf(QStringLiteral("ACME PAYROLL"));
    ASSERT_GE(payroll, 0);
    EXPECT_EQ(cell(payroll, TImportListModel::colNotes, Qt::ToolTipRole).toString(),
              QStringLiteral("Diese Buchung wurde bereits importiert"));
    EXPECT_EQ(cell(payroll, TImportListModel::colStatus).toString(), QStringLiteral("Bereits importiert"));
    // The accessible description joins the status, the tick and the category, in that order and
    // separated by semicolons.
    EXPECT_EQ(cell(payroll, 0, Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Diese Buchung wurde bereits importiert; Nicht angehakt; Keine Kategorie"));
    w->pmCategoryPopup();
    EXPECT_EQ(w->pmCategory->actions().last()->text(), QStringLiteral("Neue Kategorie hinzufügen"));
    TfmCSVConfig csv;
    EXPECT_EQ(csv.laDescription2->text(), QStringLiteral("Beschreibung 2:"));
    EXPECT_EQ(csv.cbDescription2->accessibleName(), QStringLiteral("Beschreibung 2"));
    EXPECT_EQ(csv.Label7->text(), QStringLiteral("Feldtrenner:"));
    EXPECT_EQ(csv.cbFieldSeparator->accessibleName(), QStringLiteral("Feldtrenner"));
    EXPECT_EQ(csv.ckTwoAmounts->text(), QStringLiteral("Haben/Soll"));
    EXPECT_EQ(csv.laAmountOut->text(), QStringLiteral("Soll (Ausgang):"));
    EXPECT_EQ(csv.cbAmountOut->accessibleName(), QStringLiteral("Soll (Ausgang)"));

    TfmImportLoading loading;
    // The progress text is built from the German phrase with the count added to it.
    loading.ShowProgress(7);
    EXPECT_EQ(loading.Label1->text(), QStringLiteral("Bisher geladen: 7"));
}

// A 1024x576 screen less a panel and the frame, German texts and dates: every column
// shows its texts whole, the notes keep a readable width.
TEST_F(ImportWindowInGerman, NoColumnIsCutOnASmallScreen)
{
    // The German locale is set before the window is rebuilt, so the list formats its dates the
    // German way.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    w.reset();
    w = std::make_unique<TfmImportTransactions>(*dm);
    w->ChooseFile = [] { return QString(); };
    w->Open();
    // A size that fits a small screen once a panel and the window frame are taken off.
    w->resize(1020, 502);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    load(fixture("ofx_bank_sgml.ofx"));
    QApplication::processEvents();
    QTableView *view = w->lvImport;
    const QFontMetrics metrics = view->fontMetrics();
    const QHeaderView *header = view->horizontalHeader();
    // The header's total length must fit the viewport, so no horizontal scrolling is needed.
    EXPECT_LE(header->length(), view->viewport()->width()) << "no scrolling needed";
    // The loop runs from colAccount up to colNotes, which leaves out the check column and the
    // notes, because the notes have their own lower bound below; hidden columns and the category
    // column are skipped.
    for (int c = TImportListModel::colAccount; c < TImportListModel::colNotes; ++c) {
        if (view->isColumnHidden(c) || c == TImportListModel::colCategory)
            continue;
        QStringList texts{list()->headerData(c, Qt::Horizontal).toString()};
        for (int r = 0; r < list()->rowCount(); ++r)
            texts << cell(r, c).toString();
        if (c == TImportListModel::colDate)
            texts << QLocale().toString(QDate(2024, 12, 28), QLocale::ShortFormat);
        for (const QString &text : texts)
            EXPECT_GE(view->columnWidth(c), metrics.horizontalAdvance(text) + 6) << c << " " << text.toStdString();
    }
    EXPECT_GE(view->columnWidth(TImportListModel::colNotes), metrics.averageCharWidth() * 20);
    QLocale::setDefault(QLocale::system());
}

// With two open accounts, a statement whose bank account is not known yet asks
// where its rows go; a cancel keeps the window open, the answer is remembered.
TEST_F(ImportWindowTest, AStatementOfAnUnknownAccountAsksWhichAccount)
{
    TAccount card;
    card.Name = QStringLiteral("Card");
    // A second account means two open accounts, so the statement's account cannot be assigned
    // without asking.
    ASSERT_TRUE(TLedgerEdits(*dm).AddAccount(card).Ok);
    load(fixture("ofx_bank_sgml.ofx"));
    QStringList asked;
    std::optional<int> answer;
    // The hook replaces the question: it checks that the text names the statement's account
    // number, records the accounts offered and returns answer, where no value means the user
    // cancelled.
    w->AskAccount = [&](const QString &text, const QStringList &accounts) {
        asked = accounts;
        EXPECT_TRUE(text.contains(QStringLiteral("000111222"))) << text.toStdString();
        return answer;
    };
    QSignalSpy accepted(w.get(), &QDialog::accepted);
    w->Button1->click();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Household"), QStringLiteral("Card")}));
    EXPECT_TRUE(accepted.isEmpty()); // cancelled: still open, nothing stored
    // Index 1 in the offered list picks the Card account.
    answer = 1;
    w->Button1->click();
    ASSERT_EQ(accepted.size(), 1);
    w->Finish(true);
    // The rows are stored in Card, and Card gets one entry in accountid, which records the answer
    // for the next statement of that account.
    EXPECT_GT(dm->Connection().scalar(QStringLiteral("SELECT count(*) FROM transactions WHERE acid=?1"), {{QString(), card.Id}}).toInt(), 0);
    EXPECT_EQ(dm->Connection().scalar(QStringLiteral("SELECT count(*) FROM accountid WHERE acid=?1"), {{QString(), card.Id}}).toInt(), 1);
}
