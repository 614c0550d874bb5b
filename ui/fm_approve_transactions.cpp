/*
 * Lets the user tick which proposed occurrences of recurring transactions get entered.
 * ShowForApprove builds a TApproval, proposes and sorts its entries, builds the dialog over it,
 * then calls prepare, LoadRows, and run or exec. Each row keeps the index of its approval entry,
 * so check marks and edits always go back to the right entry. Ticks stay only in the tree until
 * StoreChecks copies them into the entries. Approve runs only after that copy.
 */
#include "fm_approve_transactions.h"
#include "widgets/button_row.h"
#include "widgets/named.h"
#include "widgets/theme_colors.h"

#include "ledger/dm_totals.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each row keeps its entry's index in column 0 under this role. StoreChecks and EditRow read it
// back instead of relying on row positions.
constexpr int EntryRole = Qt::UserRole + 1;

// Every second row in light green.
class TAlternateRows : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Tints odd-numbered rows (1, 3, 5… counting from 0), so the second, fourth… rows look
    // different from their neighbours.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.row() % 2 == 1)
            option->backgroundBrush = MeaningBackground(QColor(0xCC, 0xFF, 0xCC), option->palette);
    }
};

} // namespace

TfmApproveTransactions::TfmApproveTransactions(TdmSchedule &dm, TApproval &approval, QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmApproveTransactions")), FDm(dm), FApproval(approval)
{
    setObjectName(QStringLiteral("fmApproveTransactions"));
    setSizeGripEnabled(true);
    lvApprove = named(new QTreeWidget(this), "lvApprove");
    lvApprove->setRootIsDecorated(false);
    lvApprove->setItemsExpandable(false);
    lvApprove->setUniformRowHeights(true);
    lvApprove->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvApprove->setSelectionMode(QAbstractItemView::SingleSelection);
    lvApprove->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvApprove->setItemDelegate(new TAlternateRows(lvApprove));
    lvApprove->setColumnCount(6);
    lvApprove->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lvApprove->header()->setStretchLastSection(true);
    // Columns 3 and 4 hold the in and out amounts; the header is right-aligned to match the cells
    // that fillRow aligns the same way.
    lvApprove->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    lvApprove->headerItem()->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    pnButtons = named(new QWidget(this), "Panel1");
    pnButtons->setFixedHeight(38);
    ckSelectAll = named(new QCheckBox(pnButtons), "ckSelectAll");
    auto *buttons = NewButtonRow(pnButtons);
    btProceed = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "Button1");
    btProceed->setDefault(true);
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "Button2");
    auto *bottom = new QHBoxLayout(pnButtons);
    bottom->setContentsMargins(4, 0, 4, 0);
    bottom->addWidget(ckSelectAll);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(lvApprove, 1);
    layout->addWidget(pnButtons);
    resize(640, 320);

    // Connected to clicked, not toggled, because setChecked emits no clicked signal. So when
    // LoadRows sets the box, the rows' ticks are not overwritten.
    connect(ckSelectAll, &QCheckBox::clicked, this, &TfmApproveTransactions::ckSelectAllClick);
    connect(btProceed, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvApprove, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { EditRow(lvApprove->indexOfTopLevelItem(item)); });

    Texts().property(11001, this, "windowTitle");
    Texts().text(11002, [this](const QString &v) { btProceed->setText(v); btProceed->setAccessibleName(v); });
    Texts().text(11003, [this](const QString &v) { btCancel->setText(v); btCancel->setAccessibleName(v); });
    Texts().text(11004, [this](const QString &v) { ckSelectAll->setText(v); ckSelectAll->setAccessibleName(v); });
    // Columns 0 to 5 take their header texts from keys 11005 to 11010. Each time a text arrives,
    // the columns are resized to the new contents.
    for (int column = 0; column < 6; ++column)
        Texts().text(quint16(11005 + column), [this, column](const QString &v) {
            lvApprove->headerItem()->setText(column, v);
            lvApprove->header()->resizeSections(QHeaderView::ResizeToContents);
        });
    lvApprove->setAccessibleName(QStringLiteral("Due occurrences"));
    StartTranslation();
    lvApprove->setFocus();
}

TfmApproveTransactions::~TfmApproveTransactions() = default;

TApprovalResult TfmApproveTransactions::ShowForApprove(TdmTotals &dm, qint32 atid, QWidget *parent,
                                                       const std::function<void(TfmApproveTransactions &)> &prepare,
                                                       const TRun &run)
{
    // The approval lives in this function and the dialog only holds a reference to it, so both
    // must stay in this scope.
    TApproval approval(dm);
    // With no connection, or when nothing is proposed, an empty result comes back and the dialog
    // is never shown.
    if (!dm.CheckConnection() || approval.Propose(atid) == 0)
        return {};
    approval.SortByScheduleName();
    TfmApproveTransactions dialog(dm, approval, parent);
    // prepare runs before LoadRows, so it can set EditTransaction or change the dialog before any
    // row exists.
    if (prepare)
        prepare(dialog);
    dialog.LoadRows();
    const bool proceed = run ? run(dialog) : dialog.exec() == QDialog::Accepted;
    if (!proceed)
        return {};
    // The ticks must be copied into the entries before Approve. Without this, Approve would see
    // only the ticks that Propose set.
    dialog.StoreChecks();
    return approval.Approve();
}

void TfmApproveTransactions::LoadRows()
{
    // Repainting is paused while the rows are added, so the list is not redrawn once per row.
    lvApprove->setUpdatesEnabled(false);
    lvApprove->clear();
    const QList<TApprovalEntry> &entries = FApproval.Entries();
    for (int i = 0; i < entries.size(); ++i) {
        auto *item = new QTreeWidgetItem(lvApprove);
        item->setData(0, EntryRole, i);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, entries.at(i).Checked ? Qt::Checked : Qt::Unchecked);
        fillRow(item, entries.at(i).Record);
    }
    lvApprove->setUpdatesEnabled(true);
    // The select-all box is ticked only when there are entries and every one is ticked. For
    // example, three entries with one unticked leave it clear.
    bool all = !entries.isEmpty();
    for (const TApprovalEntry &e : entries)
        all = all && e.Checked;
    ckSelectAll->setChecked(all);
    // The first row becomes current, so the keyboard works in the list straight away.
    if (lvApprove->topLevelItemCount() > 0)
        lvApprove->setCurrentItem(lvApprove->topLevelItem(0));
}

void TfmApproveTransactions::fillRow(QTreeWidgetItem *item, const TTransaction &record)
{
    const QLocale locale;
    item->setText(0, FDm.GetScheduleNameById(record.FAutoScheduleId));
    item->setText(1, locale.toString(record.FDate, QLocale::ShortFormat));
    item->setText(2, FDm.GetCategoryNameById(0, record.FCategory));
    item->setText(3, record.FAmountIn.formatGrid(locale));
    item->setText(4, record.FAmountOut.formatGrid(locale));
    // Line breaks in the notes become spaces so each row stays on one line. The replace works on a
    // copy, so the record is unchanged.
    item->setText(5, QString(record.FNotes).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
}

void TfmApproveTransactions::StoreChecks()
{
    QList<TApprovalEntry> &entries = FApproval.Entries();
    for (int row = 0; row < lvApprove->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = lvApprove->topLevelItem(row);
        entries[item->data(0, EntryRole).toInt()].Checked = item->checkState(0) == Qt::Checked;
    }
}

void TfmApproveTransactions::EditRow(int row)
{
    QTreeWidgetItem *item = lvApprove->topLevelItem(row);
    // Does nothing when the row does not exist or no editor has been set.
    if (!item || !EditTransaction)
        return;
    TTransaction &record = FApproval.Entries()[item->data(0, EntryRole).toInt()].Record;
    // The editor works on a copy, so a cancelled edit leaves the entry untouched.
    TTransaction edited = record;
    if (!EditTransaction(edited))
        return;
    // The saved copy replaces the entry's record. fillRow refreshes only the texts, so the row
    // keeps its tick.
    record = edited;
    fillRow(item, record);
}

void TfmApproveTransactions::ckSelectAllClick()
{
    // Sets every row to the box's state. The entries change only when StoreChecks runs.
    lvApprove->setUpdatesEnabled(false);
    const Qt::CheckState state = ckSelectAll->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int row = 0; row < lvApprove->topLevelItemCount(); ++row)
        lvApprove->topLevelItem(row)->setCheckState(0, state);
    lvApprove->setUpdatesEnabled(true);
}

int TfmApproveTransactions::rowCount() const
{
    return lvApprove->topLevelItemCount();
}

bool TfmApproveTransactions::rowChecked(int row) const
{
    // topLevelItem gives null for a row out of range, so such a row counts as unticked.
    const QTreeWidgetItem *item = lvApprove->topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked;
}

void TfmApproveTransactions::setRowChecked(int row, bool checked)
{
    if (QTreeWidgetItem *item = lvApprove->topLevelItem(row))
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

QString TfmApproveTransactions::rowText(int row, int column) const
{
    const QTreeWidgetItem *item = lvApprove->topLevelItem(row);
    // A row out of range gives an empty string.
    return item ? item->text(column) : QString();
}
