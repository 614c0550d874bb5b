#pragma once
// The range of days for "Delete Transactions". The dialog asks nothing and deletes nothing.
#include "i18n/translatable.h"

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

struct TBulkDeleteRange
{
    bool ok = false;
    QDate fromDate;
    QDate toDate;
};

class TfmBulkDelete : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmBulkDelete(QWidget *parent = nullptr);

    // Proposes the earliest day (today without transactions) to 31 December of its year.
    static TBulkDeleteRange GetBulkDeleteRange(const QDate &EarliestDate, QWidget *parent = nullptr);
    void LoadRange(const QDate &EarliestDate);
    // The pickers' days; ok stays false.
    TBulkDeleteRange Range() const;

    QLabel *laSelect, *laFrom, *laTo;
    QDateEdit *edFromDate, *edToDate;
    QPushButton *btDelete, *btCancel;
};
