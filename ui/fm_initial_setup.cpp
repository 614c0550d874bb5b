/*
 * Lets the user pick starter categories from a fixed, grouped list and passes each picked one to a
 * caller's callback. GetInitialCategories drives the exchange. BuildRows turns every offered key
 * whose translated name exists() rejects into a checked row, with a matching TCategory in FRows.
 * exec() shows the list, and AddChecked hands the checked rows' categories to add(). Names come
 * from FTexts, which the constructor registers with the translation table. Row i of the list and
 * FRows[i] describe the same category.
 */
#include "fm_initial_setup.h"
#include "widgets/button_row.h"

#include "i18n/builtin_languages.h"
#include "message_box.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Built once on first call and kept for the program's life; its order is the order of the rows in
// the list.
const std::vector<std::pair<quint16, std::vector<quint16>>> &TfmInitialSetup::OfferedCategories()
{
    static const std::vector<std::pair<quint16, std::vector<quint16>>> offered = {
        {10102, {10108, 10109, 10110}},
        {10103, {10111, 10112}},
        {10104, {10113, 10114, 10115, 10116, 10117, 10118, 10119, 10120, 10121, 10122, 10123, 10124}},
        {10105, {10125, 10126, 10127, 10128}},
        {10106, {10129, 10130, 10131, 10132, 10133, 10134, 10135, 10136, 10137, 10138, 10139, 10140}},
        {10107, {10141, 10142, 10143}},
        {IncomeGroup, {10145, 10146, 10147}},
    };
    return offered;
}

TfmInitialSetup::TfmInitialSetup(const QString &expenseName, QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmInitialSetup")), FExpenseName(expenseName)
{
    setObjectName(QStringLiteral("fmInitialSetup"));
    lvCategories = new QTreeWidget(this);
    lvCategories->setObjectName(QStringLiteral("lvCategories"));
    lvCategories->setColumnCount(3);
    lvCategories->setRootIsDecorated(false);
    lvCategories->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvCategories->setSelectionMode(QAbstractItemView::SingleSelection);
    // Starting widths only; BuildRows widens these columns to fit the longest name.
    lvCategories->header()->resizeSection(0, 200);
    lvCategories->header()->resizeSection(1, 140);
    ckSelectAll = new QCheckBox(this);
    ckSelectAll->setObjectName(QStringLiteral("ckSelectAll"));
    ckSelectAll->setChecked(true);
    auto *buttonRow = NewButtonRow(this);
    btAddSelected = AddRowButton(buttonRow, QDialogButtonBox::AcceptRole, "btAddSelected");
    btAddSelected->setDefault(true);
    btClose = AddRowButton(buttonRow, QDialogButtonBox::RejectRole, "btClose");

    // Shows a message box over the dialog's parent, because the all-added message appears without
    // the dialog ever being opened.
    Inform = [this](const QString &text) { ShowMessage(parentWidget(), text); };
    // Select all checks or unchecks every row at once, and rows built later start in its current
    // state.
    connect(ckSelectAll, &QCheckBox::toggled, this, [this](bool on) {
        for (int i = 0; i < lvCategories->topLevelItemCount(); ++i)
            lvCategories->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    });
    connect(btAddSelected, &QPushButton::clicked, this, &QDialog::accept);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ckSelectAll);
    buttons->addStretch();
    buttons->addWidget(buttonRow);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lvCategories, 1);
    layout->addLayout(buttons);
    resize(520, 480);

    // Names and groups are read when the rows are built, in the language of that moment.
    for (const auto &[group, names] : OfferedCategories()) {
        // Registers each group's name and each category's name with the translation table, all
        // stored into FTexts under their own keys.
        Texts().text(group, &FTexts[group]);
        for (quint16 key : names)
            Texts().text(key, &FTexts[key]);
    }
    Texts().text(IncomeTypeName, &FTexts[IncomeTypeName]);
    Texts()
        .property(10101, this, "windowTitle")
        .text(10200, [this](const QString &v) { lvCategories->headerItem()->setText(0, v); })
        .text(10201, [this](const QString &v) { lvCategories->headerItem()->setText(1, v); })
        .text(10202, [this](const QString &v) { lvCategories->headerItem()->setText(2, v); })
        .property(10203, ckSelectAll, "text")
        .property(10204, btAddSelected, "text")
        .property(10205, btClose, "text")
        .property(10101, lvCategories, "accessibleName")
        .message(msgAllAdded);
    StartTranslation();
}

// Gives an empty string for a key that was never registered.
QString TfmInitialSetup::text(quint16 key) const
{
    const auto it = FTexts.find(key);
    return it == FTexts.end() ? QString() : it->second;
}

int TfmInitialSetup::BuildRows(const std::function<bool(const QString &name)> &exists)
{
    // Drops the old rows and their categories together, so the list and FRows stay index-aligned.
    lvCategories->clear();
    FRows.clear();
    for (const auto &[group, names] : OfferedCategories()) {
        for (quint16 key : names) {
            const QString name = text(key);
            // Leaves out categories the caller already has, so a repeat run offers only what is
            // missing.
            if (exists(name))
                continue;
            // Only IncomeGroup's names become income categories. The Type column shows
            // IncomeTypeName's text for them and the expense name given to the constructor for all
            // others.
            const bool income = group == IncomeGroup;
            auto category = std::make_unique<TCategory>();
            category->FName = name;
            category->FGroupName = text(group);
            category->FCategoryType = income ? ctIncome : ctExpense;
            // This colour pair is the plain default, which the main window's category swatches
            // draw as no colour.
            category->FColor = clWindowText;
            category->FBackColor = clWindow;
            auto *item = new QTreeWidgetItem(lvCategories,
                                             {name, category->FGroupName, income ? text(IncomeTypeName) : FExpenseName});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(0, ckSelectAll->isChecked() ? Qt::Checked : Qt::Unchecked);
            FRows.push_back(std::move(category));
        }
    }
    // Long names in some languages ("Auto- & Hausratversicherung") are shown whole.
    for (const auto &[column, least] : {std::pair{0, 200}, std::pair{1, 140}}) {
        lvCategories->resizeColumnToContents(column);
        // Example: a name needing 250 pixels makes column 0 258 wide, while one needing 150 leaves
        // it at 200.
        lvCategories->header()->resizeSection(column, qMax(least, lvCategories->header()->sectionSize(column) + 8));
    }
    // Returns zero when every offered name already exists.
    return int(FRows.size());
}

bool TfmInitialSetup::AddChecked(const std::function<void(TCategory &category)> &add)
{
    bool any = false;
    for (int i = 0; i < lvCategories->topLevelItemCount(); ++i) {
        if (lvCategories->topLevelItem(i)->checkState(0) != Qt::Checked)
            continue;
        // Row i maps to FRows[i] because BuildRows created both in the same order and nothing here
        // reorders the list.
        add(*FRows[size_t(i)]);
        any = true;
        // Lets pending paints and timers run between additions while user input stays queued, so
        // the list cannot change during the loop.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return any;
}

bool TfmInitialSetup::GetInitialCategories(const std::function<bool(const QString &name)> &exists,
                                           const std::function<void(TCategory &category)> &add,
                                           const QString &expenseName, QWidget *parent)
{
    // The dialog lives on the stack, so its rows and categories are gone after this call and add()
    // must copy whatever it keeps.
    TfmInitialSetup dialog(expenseName, parent);
    // When there is nothing to offer, only the message appears and the dialog is never shown.
    if (dialog.BuildRows(exists) == 0) {
        dialog.Inform(dialog.msgAllAdded.text());
        return false;
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Leaving by Close or the window's close button counts as rejection. Add selected with nothing
    // checked also gives false.
    return dialog.AddChecked(add);
}
