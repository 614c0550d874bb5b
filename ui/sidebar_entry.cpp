// The sidebar's quick entry: type buttons, category combo and its menu, notes,
// amount and Add; the category operations the combo offers.
#include "fm_main.h"
#include "fm_category.h"
#include "fm_replace_deleting_category.h"

#include "i18n/message_format.h"
#include "import/data_module.h"
#include "ledger/category_list_model.h"
#include "ledger/filter.h"
#include "widgets/calc_edit.h"
#include "widgets/category_combo.h"
#include "widgets/data_grid.h"
#include "widgets/grid_selection_link.h"
#include "widgets/transaction_fields.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TCategoryCombo *TfmMain::categoryCombo() const
{
    // cbCategory is assigned the frame's TCategoryCombo in buildQuickEntry, so this cast relies on
    // that method having run.
    return static_cast<TCategoryCombo *>(cbCategory);
}

// Builds the quick-entry page from a TTransactionFields frame and the Recurring page beside it. It
// wires the category combo, its context menu and the Add buttons, registers all translated texts,
// and installs the AskDefaultNo, GetCategory and ReplaceDeletingCategory hooks.
void TfmMain::buildQuickEntry()
{
    auto *col = new QVBoxLayout(tsAddTransaction);
    col->setContentsMargins(0, 4, 0, 4);
    frQuickEntry = new TTransactionFields(FDm, tsAddTransaction);
    frQuickEntry->setObjectName(QStringLiteral("frQuickEntry"));
    // These members point at widgets the frame owns, so the rest of TfmMain keeps reaching them by
    // these names.
    rbOutFlow = frQuickEntry->rbOutFlow;
    rbInFlow = frQuickEntry->rbInFlow;
    rbRefund = frQuickEntry->rbRefund;
    edDate = frQuickEntry->edDate;
    cbCategory = frQuickEntry->cbCategory;
    edNotes = frQuickEntry->edNotes;
    edAmount = frQuickEntry->edAmount;
    // The names the sidebar's texts and its tests find the labels by.
    frQuickEntry->laNotes->setObjectName(QStringLiteral("laNotes"));
    frQuickEntry->laAmount->setObjectName(QStringLiteral("laAmount"));
    edNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The notes box is sized for three text lines plus 10 pixels.
    edNotes->setFixedHeight(edNotes->fontMetrics().height() * 3 + 10);
    col->addWidget(frQuickEntry);

    TCategoryCombo *combo = frQuickEntry->cbCategory;
    combo->setContextMenuPolicy(Qt::CustomContextMenu);
    // A list reloaded under the combo (the category cache was rebuilt) keeps its category.
    connect(combo->listModel(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // FSettingKind is true while ResetCategoryCombo switches the list's kind. Those resets
        // pick their own category, so nothing is kept for them.
        if (!FSettingKind)
            FKeepCategory = categoryCombo()->categoryId();
    });
    connect(combo->listModel(), &QAbstractItemModel::modelReset, this, [this] {
        if (!FSettingKind && FKeepCategory >= 0)
            categoryCombo()->selectCategory(FKeepCategory);
    });
    frQuickEntry->AddCategory = [this](int) {
        // Remembers the index to return to, so AddCategoryToComboBox can restore it when no
        // category is added.
        lastFirstItemIndex = categoryCombo()->lastFirstItemIndex();
        return AddCategoryToComboBox();
    };
    connect(combo, &QComboBox::activated, this, &TfmMain::cbCategorySelect);
    connect(combo, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The Edit and Delete items are enabled or disabled before the menu opens. The aboutToShow
        // connection below does the same however else the menu is shown.
        pmCategoryEditPopup();
        pmCategoryEdit->exec(cbCategory->mapToGlobal(pos));
    });
    pmCategoryEdit = new QMenu(this);
    pmCategoryEdit->setObjectName(QStringLiteral("pmCategoryEdit"));
    mnEditCategory = pmCategoryEdit->addAction(QString(), this, [this] { EditCategory(SelectedCategoryId()); });
    mnEditCategory->setObjectName(QStringLiteral("mnEditCategory"));
    mnDeleteCategory = pmCategoryEdit->addAction(QString(), this,
                                                 [this] { DeleteCategoryWithConfirmation(SelectedCategoryId()); });
    mnDeleteCategory->setObjectName(QStringLiteral("mnDeleteCategory"));
    mnAddNewCategory = pmCategoryEdit->addAction(QString(), this, [this] {
        // AddCategoryToComboBox checks the connection again and also checks ChangesAllowed.
        if (OpenManagerIfDisconnected())
            AddCategoryToComboBox();
    });
    mnAddNewCategory->setObjectName(QStringLiteral("mnAddNewCategory"));
    connect(pmCategoryEdit, &QMenu::aboutToShow, this, &TfmMain::pmCategoryEditPopup);
    // Finishing the amount (Enter) does exactly what clicking Add does.
    connect(frQuickEntry, &TTransactionFields::amountEntered, this, [this] { btAddTransaction->click(); });

    btAddTransaction = new QPushButton(tsAddTransaction);
    btAddTransaction->setObjectName(QStringLiteral("btAddTransaction"));
    connect(btAddTransaction, &QPushButton::clicked, this, &TfmMain::btAddTransactionClick);
    col->addWidget(btAddTransaction);
    col->addStretch(1);

    // The page shown with the Recurring page.
    auto *rec = new QVBoxLayout(tsAddSchedule);
    rec->setContentsMargins(0, 4, 0, 4);
    auto *memo = new QPlainTextEdit(tsAddSchedule);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    rec->addWidget(memo, 1);
    btAddSchedule = new QPushButton(tsAddSchedule);
    btAddSchedule->setObjectName(QStringLiteral("btAddSchedule"));
    connect(btAddSchedule, &QPushButton::clicked, this, &TfmMain::sbAddNewScheduleClick);
    rec->addWidget(btAddSchedule);

    // Texts of the panel.
    auto caption = [this](quint16 key, QWidget *w, const QString &suffix = {}) {
        Texts().text(key, [w, suffix](const QString &v) {
            // The accessible name drops the '&' mnemonic marker; for example "&Add" is read as
            // "Add".
            w->setProperty("text", v + suffix);
            w->setAccessibleName(QString(v).remove(QLatin1Char('&')));
        });
    };
    caption(29027, rbOutFlow);
    caption(29041, rbInFlow);
    caption(29057, rbRefund);
    // The three types stand in one row when their captions fit the sidebar, else Refund goes below.
    for (const quint16 key : {29027, 29041, 29057})
        Texts().text(key, [this](const QString &) {
            const QMargins margins = paSideBar->layout()->contentsMargins();
            // fitTypes is given the sidebar's width inside its margins. This runs again whenever
            // any of the three captions changes, such as on a language switch.
            frQuickEntry->fitTypes(paSideBar->width() - margins.left() - margins.right());
        });
    caption(29007, btAddTransaction);
    caption(29006, btAddSchedule);
    memo->setAccessibleName(QStringLiteral("Recurring transactions"));
    Texts().text(29038, [memo](const QString &v) { memo->setPlainText(v); });
    const std::pair<quint16, const char *> labels[] = {{29019, "laDate"}, {29013, "laSecond"}, {29046, "laNotes"}};
    for (auto [key, name] : labels) {
        // The labels are found by object name among this window's children.
        QLabel *l = findChild<QLabel *>(QLatin1String(name));
        Texts().text(key, [l](const QString &v) { l->setText(v + QLatin1Char(':')); });
    }
    Texts().property(29009, findChild<QLabel *>(QStringLiteral("laAmount")), "text");
    auto named = [this](quint16 key, QWidget *w) {
        Texts().text(key, [w](const QString &v) { w->setAccessibleName(QString(v).remove(QLatin1Char('&'))); });
    };
    named(29019, edDate);
    named(29013, cbCategory);
    named(29046, edNotes);
    named(29009, edAmount);
    Texts().property(29025, mnEditCategory, "text");
    Texts().property(29020, mnDeleteCategory, "text");
    Texts().property(29005, mnAddNewCategory, "text");
    // Registers these messages for translation with the rest of the window's texts.
    Texts().message(msgAmountNotSet).message(msgDeleteCategory).message(msgNoCategory);

    AskDefaultNo = [this](const QString &text) {
        // Plain text keeps the message from being read as rich text. No is the default, so
        // pressing Enter declines.
        QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Yes | QMessageBox::No, this);
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };

    GetCategory = [this](TCategory &record, bool isNew) {
        const QList<TCategory *> *all = FDm.GetCategoryList(0);
        // A null category list is passed on as an empty one.
        return TfmCategory::GetCategory(record, all ? *all : QList<TCategory *>(), FDm.CategoryGroups(), isNew, this);
    };
    ReplaceDeletingCategory = [this](qint32 id, qint32 &replacement) {
        return TfmReplaceDeletingCategory::ReplaceDeletingCategory(
            FDm, [this](int type) { return AddCategory(type); }, id, replacement, this);
    };
}

int TfmMain::SelectedTransactionType() const
{
    return frQuickEntry->selectedType();
}

void TfmMain::rbClicked(QRadioButton *button)
{
    // Type numbers: 1 outflow, 2 inflow, 3 refund. Any other button selects 1.
    frQuickEntry->selectType(button == rbInFlow ? 2 : button == rbRefund ? 3 : 1);
}

void TfmMain::cbCategorySelect(int)
{
    // The grid marks the rows of the chosen category.
    if (shownPage() == TMainViews::pgTransactions)
        grTransactions->viewport()->update();
}

qint32 TfmMain::SelectedCategoryId() const
{
    return categoryCombo()->categoryId();
}

void TfmMain::pmCategoryEditPopup()
{
    const int index = cbCategory->currentIndex();
    // The first and last items are never treated as categories. For example, with 5 items only
    // indexes 1 to 3 enable Edit and Delete. An empty combo or an index of -1 disables both.
    const bool category = index > 0 && index < cbCategory->count() - 1;
    mnEditCategory->setEnabled(category && ChangesAllowed());
    mnDeleteCategory->setEnabled(category && ChangesAllowed());
}

bool TfmMain::ConfirmAmount(Money value)
{
    // Only a zero amount needs confirming. With no AskDefaultNo hook, a zero amount is refused.
    if (value.raw() != 0)
        return true;
    return AskDefaultNo && AskDefaultNo(msgAmountNotSet.text());
}

void TfmMain::btAddTransactionClick()
{
    if (!OpenManagerIfDisconnected())
        return;
    auto *amount = static_cast<TCalcEdit *>(edAmount);
    if (!amount->checkInput())
        return;
    const Money value = amount->value();
    if (!ConfirmAmount(value))
        return;
    // The selection is cleared before the add, so the grid can move to the new row.
    grTransactions->clearSelection();
    TTransaction record;
    // The combo's index is passed, not a category id.
    FDm.AssignTransaction(record, SelectedTransactionType(), edNotes->toPlainText(), value,
                          cbCategory->currentIndex(), edDate->date());
    // By Enter or by the button, the next receipt starts at its category: a month
    // of them is typed without the mouse.
    if (AddTransaction(record) > 0)
        cbCategory->setFocus(Qt::OtherFocusReason);
}

qint32 TfmMain::AddTransaction(TTransaction &record)
{
    if (!changeMade(FEdits.AddTransaction(record)))
        return 0; // the entered values stay for another try
    const qint32 id = record.FId;
    // Amount and notes are cleared. Date, type and category stay for the next entry.
    static_cast<TCalcEdit *>(edAmount)->setValue(Money());
    edNotes->clear();
    ChangeViewForTransaction(record);
    return id;
}

void TfmMain::ChangeViewForTransaction(const TTransaction &t)
{
    // The calendar moves to the transaction's date before the search and the grid are updated.
    GoToDate(t.FDate);
    // A search the transaction no longer matches would hide it.
    const QString &filter = FDm.Filters[veTransactions];
    if (!edSearchTransactions->text().isEmpty()
        && !TestFilter(filter, FDm.GetCategoryNameById(0, t.FCategory), t.FNotes, t.FAmountIn, t.FAmountOut))
        ClearSearchTransactionsTextBox();
    MarkDirty(rmAllButRecurring, true, false);
    // The grid is moved to the new row only when the table can locate it.
    if (FDm.tmTransactions().Locate(QStringLiteral("tid"), qlonglong(t.FId)))
        FLinks[0]->followTable();
}

qint32 TfmMain::AddCategory(int type)
{
    qint32 id = -1;
    int result = 0;
    // A dialog result of 1 or 6 saves the category. A result of 6 reopens the dialog for another
    // new one. The returned id is the last one saved: for example, saving with 6, then with 1,
    // returns the second id.
    do {
        TCategory record;
        // Type 2 gives 2; types 1 and 3 give 1.
        record.FCategoryType = type == 2 ? 2 : 1; // a category added for a refund is an expense category
        record.FColor = clWindowText;
        record.FBackColor = clWindow;
        // A type of 0 or less returns -1 without opening the dialog.
        if (type <= 0)
            break;
        // With no GetCategory hook, the result of 2 ends the loop and nothing is saved.
        result = GetCategory ? GetCategory(record, true) : 2;
        if ((result == 1 || result == 6) && changeMade(FEdits.AddCategory(record)))
            id = record.FId;
    } while (result == 6);
    return id;
}

qint32 TfmMain::AddCategoryToComboBox()
{
    TCategoryCombo *combo = categoryCombo();
    const qint32 id = OpenManagerIfDisconnected() && ChangesAllowed() ? AddCategory(SelectedTransactionType()) : 0;
    // Covers 0 (not connected, changes not allowed) and -1 (cancelled or not saved). In both cases
    // the combo goes back to its remembered index, if that index is in range.
    if (id <= 0) {
        if (lastFirstItemIndex >= 0 && lastFirstItemIndex < combo->count())
            combo->setCurrentIndex(lastFirstItemIndex);
        return 0;
    }
    // Refund shares the expense list: compare the list, not the type.
    const qint32 newType = FDm.GetCategoryTypeById(0, id);
    // Only a list change switches the type. For example, with Refund selected (the expense list),
    // a new type 1 category keeps Refund.
    if (newType != combo->kind()) {
        if (newType == 1)
            rbClicked(rbOutFlow);
        else if (newType == 2)
            rbClicked(rbInFlow);
    }
    RefreshAllCombos();
    // The index is looked up in the list the combo now shows. If the id is not found, the
    // remembered index is used.
    int index = FDm.GetCategoryIndex(combo->kind(), id);
    if (index < 0)
        index = lastFirstItemIndex;
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
    return id;
}

void TfmMain::RefreshAllCombos()
{
    TCategoryCombo *combo = categoryCombo();
    // A negative categoryId becomes 0, which makes ResetCategoryCombo keep the current category.
    ResetCategoryCombo(combo->kind(), combo, 0, qMax(0, combo->categoryId()));
    MarkDirty(rfCategories, true, false);
}

void TfmMain::ResetCategoryCombo(int type, QComboBox *comboBox, int defaultIndex, qint32 id)
{
    auto *combo = static_cast<TCategoryCombo *>(comboBox);
    // The current category is remembered only when no id is given and something is selected.
    const qint32 old = combo->currentIndex() >= 0 && id == 0 ? combo->categoryId() : 0;
    // This flag stops the combo's model-reset handlers from keeping and restoring the category
    // during this switch.
    FSettingKind = true;
    combo->setKind(type);
    FSettingKind = false;
    if (id >= 1)
        combo->selectCategory(id);
    else if (old >= 1)
        combo->selectCategory(old);
    // With nothing selected, defaultIndex is used if in range, else index 0. A negative
    // defaultIndex or an empty combo leaves nothing selected.
    if (combo->currentIndex() < 0 && defaultIndex >= 0 && combo->count() > 0)
        combo->setCurrentIndex(defaultIndex < combo->count() ? defaultIndex : 0);
}

void TfmMain::EditCategory(qint32 id)
{
    // Nothing happens without a connection or without a GetCategory hook.
    if (!FDm.CheckConnection() || !GetCategory)
        return;
    const TCategory *cached = FDm.GetCategoryById(0, id);
    if (!cached) {
        FDm.Ui().MessageDlg(msgNoCategory.text(), TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        return;
    }
    TCategory record = *cached;
    // Only a result of 1 saves; any other result, 6 included, discards the edit.
    if (GetCategory(record, false) != 1)
        return;
    if (!changeMade(FEdits.UpdateCategory(record)))
        return;
    RefreshAllCombos();
    MarkDirty(rmAll, true, false);
}

void TfmMain::DeleteCategoryWithConfirmation(qint32 id)
{
    if (!FDm.CheckConnection() || id <= 0)
        return;
    qint32 replacement = -1;
    bool goOn = false;
    // A category with no transactions and no recurring transactions only needs a yes/no answer.
    // Otherwise, the replacement dialog must succeed and it sets the replacement id.
    if (!FDm.CheckExistingTransactions(id) && !FDm.CheckExistingRecurringTransactions(id))
        goOn = FDm.Ui().MessageDlg(msgDeleteCategory.format({FDm.GetCategoryNameById(0, id)}),
                                   TDataModuleUi::mtConfirmation, TDataModuleUi::mbYesNo)
               == TDataModuleUi::mrYes;
    else if (ReplaceDeletingCategory && ReplaceDeletingCategory(id, replacement))
        goOn = true;
    if (!goOn)
        return;
    TMemoryTable &categories = FDm.quCategories().table();
    // The row to select afterwards is the replacement. Without one, it is the neighbouring
    // category when the Categories page is shown, else id 0.
    qint32 target = replacement;
    if (target < 0)
        target = shownPage() == TMainViews::pgCategories ? FDm.GetNeighbor(categories, QStringLiteral("catid")) : 0;
    // Moving the rows and deleting the category are one change: both or neither.
    if (!changeMade(FEdits.DeleteCategory(id, replacement)))
        return;
    // The categories grid does not repaint until its cursor reaches the target row.
    grCategories->setUpdatesEnabled(false);
    RefreshAllCombos();
    MarkDirty(rmAll, true, false);
    if (target >= 0 && categories.Locate(QStringLiteral("catid"), qlonglong(target)))
        FLinks[2]->followTable();
    grCategories->setUpdatesEnabled(true);
}
