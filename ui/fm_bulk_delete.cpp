#include "fm_bulk_delete.h"
#include "widgets/button_row.h"
#include "widgets/date_direction.h"
#include "widgets/named.h"

#include "base/clock.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmBulkDelete::TfmBulkDelete(QWidget *parent) : QDialog(parent), TTranslatableObject(QStringLiteral("TfmBulkDelete"))
{
    setObjectName(QStringLiteral("fmBulkDelete"));
    Label1 = named(new QLabel(this), "Label1");
    Label2 = named(new QLabel(this), "Label2");
    Label3 = named(new QLabel(this), "Label3");
    DateTimePicker1 = named(new QDateEdit(this), "DateTimePicker1");
    DateTimePicker2 = named(new QDateEdit(this), "DateTimePicker2");
    for (QDateEdit *d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(true);
        KeepDateLeftToRight(d);
    }
    Label2->setBuddy(DateTimePicker1);
    Label3->setBuddy(DateTimePicker2);
    auto *buttons = NewButtonRow(this);
    Button1 = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "Button1");
    Button1->setDefault(true);
    Button2 = AddRowButton(buttons, QDialogButtonBox::RejectRole, "Button2");
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *dates = new QGridLayout;
    dates->addWidget(Label2, 0, 0);
    dates->addWidget(DateTimePicker1, 0, 1);
    dates->addWidget(Label3, 1, 0);
    dates->addWidget(DateTimePicker2, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(dates);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            w->setProperty("text", v);
            accessible->setAccessibleName(QString(v).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        });
    };
    Texts().property(14001, this, "windowTitle");
    caption(14002, Label1, Label1);
    caption(14003, Label2, DateTimePicker1);
    caption(14004, Label3, DateTimePicker2);
    caption(14005, Button1, Button1);
    caption(14006, Button2, Button2);
    StartTranslation();
}

void TfmBulkDelete::LoadRange(const QDate &EarliestDate)
{
    const QDate today = TClock::today();
    auto fits = [](QDateEdit *picker, const QDate &d) {
        return d.isValid() && d >= picker->minimumDate() && d <= picker->maximumDate();
    };
    const QDate first = fits(DateTimePicker1, EarliestDate) ? EarliestDate : today;
    DateTimePicker1->setDate(first);
    const QDate yearEnd(first.year(), 12, 31);
    DateTimePicker2->setDate(fits(DateTimePicker2, yearEnd) ? yearEnd : today);
}

TBulkDeleteRange TfmBulkDelete::Range() const
{
    return {false, DateTimePicker1->date(), DateTimePicker2->date()};
}

TBulkDeleteRange TfmBulkDelete::GetBulkDeleteRange(const QDate &EarliestDate, QWidget *parent)
{
    TfmBulkDelete dialog(parent);
    dialog.LoadRange(EarliestDate);
    TBulkDeleteRange r = dialog.Range();
    if (dialog.exec() == QDialog::Accepted) {
        r = dialog.Range();
        r.ok = true;
    }
    return r;
}
