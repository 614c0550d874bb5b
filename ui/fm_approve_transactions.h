#pragma once
// The approval of due occurrences of recurring transactions: one checked row per
// occurrence; Proceed enters the checked ones. Nothing reaches the database before
// Proceed.
#include "i18n/translatable.h"
#include "ledger/approval.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TdmSchedule;
class TdmTotals;

class TfmApproveTransactions : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    TfmApproveTransactions(TdmSchedule &dm, TApproval &approval, QWidget *parent = nullptr);
    ~TfmApproveTransactions() override;

    // Proposes the due occurrences of every recurring transaction (atid 0) or of
    // one and, when there are any, lets the user approve them. run shows the dialog
    // and returns true for Proceed (tests answer it; unset: exec()). Nothing is
    // entered for Cancel.
    using TRun = std::function<bool(TfmApproveTransactions &dialog)>;
    static TApprovalResult ShowForApprove(TdmTotals &dm, qint32 atid, QWidget *parent,
                                          const std::function<void(TfmApproveTransactions &)> &prepare = {},
                                          const TRun &run = {});

    // Fills the list from the approval's entries.
    void LoadRows();
    // The check marks into the approval's entries.
    void StoreChecks();
    // Opens the transaction editor on the row's record; a saved record refills the row.
    void EditRow(int row);
    void ckSelectAllClick();
    int rowCount() const;
    bool rowChecked(int row) const;
    void setRowChecked(int row, bool checked);
    QString rowText(int row, int column) const;

    // The transaction editor; true when saved.
    std::function<bool(TTransaction &record)> EditTransaction;

    QTreeWidget *lvApprove;
    QWidget *pnButtons;
    QCheckBox *ckSelectAll;
    QPushButton *btProceed, *btCancel;

private:
    void fillRow(QTreeWidgetItem *item, const TTransaction &record);

    TdmSchedule &FDm;
    TApproval &FApproval;
};
