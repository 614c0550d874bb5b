/*
 * Builds the sidebar's quick entry as a stack of two pages: one holds a TTransactionFields frame
 * with an Add button, the other a read-only note with an Add Recurring button. The frame's widgets
 * are copied into this class's fields, and the rest of the code works through those pointers. A
 * transaction is added along btAddTransactionClick, then ConfirmAmount, then AddTransaction, which
 * stores it through the main context's edits. The category combo's list can be reloaded under it;
 * two reset handlers carry the chosen category across such a reload, and ResetCategoryCombo sets
 * FSettingKind so a change of kind skips them. Texts come from the translation table by key,
 * through callbacks.
 */
#include "quick_entry.h"
#include "category_commands.h"
#include "main_context.h"

#include "i18n/translatable.h"
#include "import/data_module.h"
#include "ledger/category_list_model.h"
#include "ledger/ledger_edits.h"
#include "ledger/main_views.h"
#include "ui/widgets/calc_edit.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/transaction_fields.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// A bare widget carrying only its object name, used as one page of the stack.
QWidget *panel(const char *name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

TQuickEntry::TQuickEntry(TMainContext &main, TTranslationTable &texts, QWidget *parent)
    : QStackedWidget(parent), FMain(main)
{
    // Two pages without tabs.
    setObjectName(QStringLiteral("pcAdd"));
    // The transaction page is added first and is the stack's index 0; build lays out into both
    // pages, so they must exist before it runs.
    tsAddTransaction = panel("tsAddTransaction", this);
    tsAddSchedule = panel("tsAddSchedule", this);
    addWidget(tsAddTransaction);
    addWidget(tsAddSchedule);
    build(texts);
}

void TQuickEntry::showRecurring(bool on)
{
    // Switches by widget, not by index, so the order of the pages doesn't matter here.
    setCurrentWidget(on ? tsAddSchedule : tsAddTransaction);
}

TCategoryCombo *TQuickEntry::categoryCombo() const
{
    // cbCategory is set in build from the frame's TCategoryCombo, which makes this cast valid;
    // before build it is null.
    return static_cast<TCategoryCombo *>(cbCategory);
}

void TQuickEntry::build(TTranslationTable &texts)
{
    auto *col = new QVBoxLayout(tsAddTransaction);
    col->setContentsMargins(0, 4, 0, 4);
    frQuickEntry = new TTransactionFields(FMain.Dm(), tsAddTransaction);
    frQuickEntry->setObjectName(QStringLiteral("frQuickEntry"));
    // Aliases of the frame's widgets; they are not owned here, the frame owns them.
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
    // Three text lines plus 10 pixels: with a font height of 16 the box is 58 pixels high.
    edNotes->setFixedHeight(edNotes->fontMetrics().height() * 3 + 10);
    col->addWidget(frQuickEntry);

    TCategoryCombo *combo = frQuickEntry->cbCategory;
    combo->setContextMenuPolicy(Qt::CustomContextMenu);
    // A list reloaded under the combo (the category cache was rebuilt) keeps its category.
    connect(combo->listModel(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Remembers the category before the list is cleared, unless ResetCategoryCombo is changing
        // the kind and picks the category itself.
        if (!FSettingKind)
            FKeepCategory = categoryCombo()->categoryId();
    });
    connect(combo->listModel(), &QAbstractItemModel::modelReset, this, [this] {
        // Puts the remembered category back once the reloaded list is in place.
        if (!FSettingKind && FKeepCategory >= 0)
            categoryCombo()->selectCategory(FKeepCategory);
    });
    frQuickEntry->AddCategory = [this](int) {
        // Saves the combo's position before the add, so a cancelled add can return the combo to
        // it; the int argument is ignored.
        lastFirstItemIndex = categoryCombo()->lastFirstItemIndex();
        return AddCategoryToComboBox();
    };
    connect(combo, &QComboBox::activated, this, &TQuickEntry::categoryChosen);
    connect(combo, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Sets the enabled states before the menu opens; pos is in the combo's coordinates and is
        // mapped to the screen.
        pmCategoryEditPopup();
        pmCategoryEdit->exec(cbCategory->mapToGlobal(pos));
    });
    pmCategoryEdit = new QMenu(this);
    pmCategoryEdit->setObjectName(QStringLiteral("pmCategoryEdit"));
    mnEditCategory = pmCategoryEdit->addAction(QString(), this,
                                               [this] { FMain.CategoryCommands().EditCategory(SelectedCategoryId()); });
    mnEditCategory->setObjectName(QStringLiteral("mnEditCategory"));
    mnDeleteCategory = pmCategoryEdit->addAction(QString(), this, [this] {
        FMain.CategoryCommands().DeleteCategoryWithConfirmation(SelectedCategoryId());
    });
    mnDeleteCategory->setObjectName(QStringLiteral("mnDeleteCategory"));
    mnAddNewCategory = pmCategoryEdit->addAction(QString(), this, [this] {
        // AddCategoryToComboBox checks the connection again, together with whether changes are
        // allowed.
        if (FMain.OpenManagerIfDisconnected())
            AddCategoryToComboBox();
    });
    mnAddNewCategory->setObjectName(QStringLiteral("mnAddNewCategory"));
    connect(pmCategoryEdit, &QMenu::aboutToShow, this, &TQuickEntry::pmCategoryEditPopup);
    // Enter in the amount takes the same path as a click on Add, with the same checks.
    connect(frQuickEntry, &TTransactionFields::amountEntered, this, [this] { btAddTransaction->click(); });

    btAddTransaction = new QPushButton(tsAddTransaction);
    btAddTransaction->setObjectName(QStringLiteral("btAddTransaction"));
    connect(btAddTransaction, &QPushButton::clicked, this, &TQuickEntry::btAddTransactionClick);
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
    rec->addWidget(btAddSchedule);

    // Texts of the panel.
    auto caption = [&texts](quint16 key, QWidget *w) {
        texts.text(key, [w](const QString &v) {
            w->setProperty("text", v);
            w->setAccessibleName(QString(v).remove(QLatin1Char('&')));
        });
    };
    caption(29027, rbOutFlow);
    caption(29041, rbInFlow);
    caption(29057, rbRefund);
    caption(29007, btAddTransaction);
    caption(29006, btAddSchedule);
    // Each page gets the caption of its Add button, without the '&', as its accessible name and
    // description.
    for (auto [key, page] : {std::pair{quint16(29007), tsAddTransaction}, std::pair{quint16(29006), tsAddSchedule}})
        texts.text(key, [page](const QString &v) {
            const QString plain = QString(v).remove(QLatin1Char('&'));
            page->setAccessibleName(plain);
            page->setAccessibleDescription(plain);
        });
    setAccessibleName(QStringLiteral("Quick entry"));
    memo->setAccessibleName(QStringLiteral("Recurring transactions"));
    texts.text(29038, [memo](const QString &v) { memo->setPlainText(v); });
    const std::pair<quint16, const char *> labels[] = {{29019, "laDate"}, {29013, "laSecond"}, {29046, "laNotes"}};
    // The labels are found by object name, so laNotes must be named above before this lookup. Each
    // text gets a colon: "Date" becomes "Date:".
    for (auto [key, name] : labels) {
        QLabel *l = findChild<QLabel *>(QLatin1String(name));
        texts.text(key, [l](const QString &v) { l->setText(v + QLatin1Char(':')); });
    }
    texts.property(29009, frQuickEntry->laAmount, "text");
    auto named = [&texts](quint16 key, QWidget *w) {
        texts.text(key, [w](const QString &v) { w->setAccessibleName(QString(v).remove(QLatin1Char('&'))); });
    };
    named(29019, edDate);
    named(29013, cbCategory);
    named(29046, edNotes);
    named(29009, edAmount);
    texts.property(29025, mnEditCategory, "text");
    texts.property(29020, mnDeleteCategory, "text");
    texts.property(29005, mnAddNewCategory, "text");
    // ConfirmAmount shows this message's text.
    texts.message(msgAmountNotSet);
}

int TQuickEntry::SelectedTransactionType() const
{
    return frQuickEntry->selectedType();
}

void TQuickEntry::rbClicked(QRadioButton *button)
{
    // rbInFlow gives 2, rbRefund 3, and any other button gives 1.
    frQuickEntry->selectType(button == rbInFlow ? 2 : button == rbRefund ? 3 : 1);
}

void TQuickEntry::fitTypes(int width)
{
    frQuickEntry->fitTypes(width);
}

qint32 TQuickEntry::SelectedCategoryId() const
{
    return categoryCombo()->categoryId();
}

QString TQuickEntry::MarkedCategoryName() const
{
    // An index of -1 means nothing is chosen, which gives an empty name.
    return cbCategory->currentIndex() >= 0 ? cbCategory->currentText() : QString();
}

void TQuickEntry::followCategory(int type, qint32 catid)
{
    // Only when the row's type is the one shown and its category differs; a type 2 row with
    // category 7 leaves the combo alone while Expense is selected.
    if (catid >= 0 && SelectedTransactionType() == type && categoryCombo()->categoryId() != catid)
        categoryCombo()->selectCategory(catid);
}

void TQuickEntry::pmCategoryEditPopup()
{
    const int index = cbCategory->currentIndex();
    // The first and last entries are not taken as categories: with 5 entries only indexes 1 to 3
    // enable Edit and Delete, and only while changes are allowed.
    const bool category = index > 0 && index < cbCategory->count() - 1;
    mnEditCategory->setEnabled(category && FMain.ChangesAllowed());
    mnDeleteCategory->setEnabled(category && FMain.ChangesAllowed());
}

bool TQuickEntry::ConfirmAmount(Money value)
{
    // A non-zero amount passes without asking; a zero amount needs a Yes.
    return value.raw() != 0 || FMain.Ask().AskDefaultNo(msgAmountNotSet.text());
}

void TQuickEntry::btAddTransactionClick()
{
    // Each check returns early and leaves the fields as typed; adding is emitted only after all of
    // them pass.
    if (!FMain.OpenManagerIfDisconnected())
        return;
    auto *amount = static_cast<TCalcEdit *>(edAmount);
    if (!amount->checkInput())
        return;
    const Money value = amount->value();
    if (!ConfirmAmount(value))
        return;
    Q_EMIT adding();
    TTransaction record;
    // The category is passed as the combo's index, not as an id.
    FMain.Dm().AssignTransaction(record, SelectedTransactionType(), edNotes->toPlainText(), value,
                                 cbCategory->currentIndex(), edDate->date());
    // Into the account the transactions page shows; with every account shown, the first one.
    record.FAccountId = FMain.Dm().AccountFilter;
    // By Enter or by the button, the next receipt starts at its category: a month
    // of them is typed without the mouse.
    if (AddTransaction(record) > 0)
        cbCategory->setFocus(Qt::OtherFocusReason);
}

qint32 TQuickEntry::AddTransaction(TTransaction &record)
{
    if (!FMain.changeMade(FMain.Edits().AddTransaction(record)))
        return 0; // the entered values stay for another try
    // Read after the store, which sets the record's id.
    const qint32 id = record.FId;
    static_cast<TCalcEdit *>(edAmount)->setValue(Money());
    edNotes->clear();
    // Runs after amount and notes are cleared, so the fields are empty for the next entry.
    FMain.ChangeViewForTransaction(record);
    return id;
}

qint32 TQuickEntry::AddCategoryToComboBox()
{
    TCategoryCombo *combo = categoryCombo();
    // The result is 0 without asking for a category when the manager can't be opened or changes
    // are not allowed.
    const qint32 id = FMain.OpenManagerIfDisconnected() && FMain.ChangesAllowed()
                          ? FMain.CategoryCommands().AddCategory(SelectedTransactionType())
                          : 0;
    if (id <= 0) {
        // After a cancel or a failure the combo goes back to the position saved before the add, if
        // that index is still in range.
        if (lastFirstItemIndex >= 0 && lastFirstItemIndex < combo->count())
            combo->setCurrentIndex(lastFirstItemIndex);
        return 0;
    }
    // Refund shares the expense list: compare the list, not the type.
    const qint32 newType = FMain.Dm().GetCategoryTypeById(0, id);
    // A new income category while Expense is shown: 2 differs from 1, so Income is selected and
    // the combo switches to the income list.
    if (newType != combo->kind()) {
        if (newType == 1)
            rbClicked(rbOutFlow);
        else if (newType == 2)
            rbClicked(rbInFlow);
    }
    RefreshAllCombos();
    // Looked up after the refresh, because the refresh rebuilds the list; if the id is not found,
    // the saved position is used, then checked against the range.
    int index = FMain.Dm().GetCategoryIndex(combo->kind(), id);
    if (index < 0)
        index = lastFirstItemIndex;
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
    return id;
}

void TQuickEntry::RefreshAllCombos()
{
    TCategoryCombo *combo = categoryCombo();
    // A negative id becomes 0, so ResetCategoryCombo falls back to the combo's current category.
    ResetCategoryCombo(combo->kind(), combo, 0, qMax(0, combo->categoryId()));
    FMain.MarkDirty(rfCategories, true, false);
}

void TQuickEntry::ResetCategoryCombo(int type, QComboBox *comboBox, int defaultIndex, qint32 id)
{
    auto *combo = static_cast<TCategoryCombo *>(comboBox);
    // Read before setKind, which reloads the list; it is used only when no id is given.
    const qint32 old = combo->currentIndex() >= 0 && id == 0 ? combo->categoryId() : 0;
    // Raised around setKind so the reset handlers don't restore the old kind's category into the
    // new list.
    FSettingKind = true;
    combo->setKind(type);
    FSettingKind = false;
    if (id >= 1)
        combo->selectCategory(id);
    else if (old >= 1)
        combo->selectCategory(old);
    // With nothing selected, defaultIndex is used if in range, else 0: a defaultIndex of 4 with 3
    // entries selects index 0.
    if (combo->currentIndex() < 0 && defaultIndex >= 0 && combo->count() > 0)
        combo->setCurrentIndex(defaultIndex < combo->count() ? defaultIndex : 0);
}
