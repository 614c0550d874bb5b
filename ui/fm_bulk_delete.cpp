/*
 * Asks for the first and last day of transactions to delete and hands them back without acting on
 * them. LoadRange proposes a range, Range reads the pickers back, and GetBulkDeleteRange sets ok
 * only when the dialog is accepted with Delete.
 */
#include "fm_bulk_delete.h"
#include "widgets/button_row.h"
#include "widgets/date_direction.h"
#include "widgets/named.h"

#include "base/clock.h"
#include "ui/widgets/accessible_caption.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmBulkDelete::TfmBulkDelete(QWidget *parent) : QDialog(parent), TTranslatableObject(QStringLiteral("TfmBulkDelete"))
{
    setObjectName(QStringLiteral("fmBulkDelete"));
    laSelect = named(new QLabel(this), "Label1");
    laFrom = named(new QLabel(this), "Label2");
    laTo = named(new QLabel(this), "Label3");
    edFromDate = named(new QDateEdit(this), "DateTimePicker1");
    edToDate = named(new QDateEdit(this), "DateTimePicker2");
    for (QDateEdit *d : {edFromDate, edToDate}) {
        d->setCalendarPopup(true);
        KeepDateLeftToRight(d);
    }
    laFrom->setBuddy(edFromDate);
    laTo->setBuddy(edToDate);
    auto *buttons = NewButtonRow(this);
    btDelete = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "Button1");
    btDelete->setDefault(true);
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "Button2");
    connect(btDelete, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *dates = new QGridLayout;
    dates->addWidget(laFrom, 0, 0);
    dates->addWidget(edFromDate, 0, 1);
    dates->addWidget(laTo, 1, 0);
    dates->addWidget(edToDate, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laSelect);
    layout->addLayout(dates);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The visible text goes on w but the accessible name on accessible, so each date picker is
    // announced with its label's caption.
    auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            w->setProperty("text", v);
            accessible->setAccessibleName(AccessibleCaption(v));
        });
    };
    Texts().property(14001, this, "windowTitle");
    caption(14002, laSelect, laSelect);
    caption(14003, laFrom, edFromDate);
    caption(14004, laTo, edToDate);
    caption(14005, btDelete, btDelete);
    caption(14006, btCancel, btCancel);
    StartTranslation();
}

void TfmBulkDelete::LoadRange(const QDate &EarliestDate)
{
    const QDate today = TClock::today();
    // A day counts only if it is valid and inside the picker's own limits; otherwise today is used
    // instead.
    auto fits = [](QDateEdit *picker, const QDate &d) {
        return d.isValid() && d >= picker->minimumDate() && d <= picker->maximumDate();
    };
    const QDate first = fits(edFromDate, EarliestDate) ? EarliestDate : today;
    edFromDate->setDate(first);
    // The end is 31 December of the start's year, not today's year: an earliest day in March of an
    // earlier year proposes that March through the end of that same year.
    const QDate yearEnd(first.year(), 12, 31);
    edToDate->setDate(fits(edToDate, yearEnd) ? yearEnd : today);
}

TBulkDeleteRange TfmBulkDelete::Range() const
{
    return {false, edFromDate->date(), edToDate->date()};
}

TBulkDeleteRange TfmBulkDelete::GetBulkDeleteRange(const QDate &EarliestDate, QWidget *parent)
{
    TfmBulkDelete dialog(parent);
    dialog.LoadRange(EarliestDate);
    // This is read before exec, so a cancelled dialog still returns the proposed days, with ok
    // false.
    TBulkDeleteRange r = dialog.Range();
    if (dialog.exec() == QDialog::Accepted) {
        r = dialog.Range();
        r.ok = true;
    }
    return r;
}
