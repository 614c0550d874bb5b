#include "fm_schedule.h"
#include "widgets/named.h"

#include "base/clock.h"
#include "ledger/dm_schedule.h"
#include "widgets/button_row.h"
#include "widgets/calc_edit.h"
#include "widgets/category_combo.h"
#include "widgets/date_direction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Notes of a recurring transaction stop short of the stored 200 characters.
constexpr int MaxScheduleNotes = 198;

} // namespace

TfmSchedule::TfmSchedule(TdmSchedule &dm, QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmSchedule")), FDm(dm)
{
    setObjectName(QStringLiteral("fmSchedule"));
    shMarker = named(new QFrame(this), "Shape1");
    shMarker->setFixedSize(16, 16);
    shMarker->setStyleSheet(QStringLiteral("background: #00ffff; border: 1px solid #008080; border-radius: 4px;"));
    shMarker->setAccessibleName(QStringLiteral("Recurring transaction"));
    rbOutFlow = named(new QRadioButton(this), "rbOutFlow");
    rbInFlow = named(new QRadioButton(this), "rbInFlow");
    rbRefund = named(new QRadioButton(this), "rbRefund");
    rbOutFlow->setChecked(true);
    laDate = named(new QLabel(this), "laDate");
    edDate = named(new QDateEdit(this), "edDate");
    edDate->setCalendarPopup(true);
    KeepDateLeftToRight(edDate);
    edDate->setDate(TClock::today());
    btToday = named(new QToolButton(this), "SpeedButton1");
    laEndDate = named(new QLabel(this), "Label1");
    ckEndDate = named(new QCheckBox(this), "ckEndDate");
    edDateEnd = named(new QDateEdit(this), "edDateEnd");
    edDateEnd->setCalendarPopup(true);
    KeepDateLeftToRight(edDateEnd);
    edDateEnd->setDate(TClock::today());
    laNoEndDate = named(new QLabel(this), "Label2");
    laScheduleType = named(new QLabel(this), "laScheduleType");
    cbScheduleType = named(new QComboBox(this), "cbScheduleType");
    cbScheduleType->addItems(dm.ScheduleTypes());
    cbScheduleType->setMaxVisibleItems(12);
    laCategory = named(new QLabel(this), "laSecond");
    cbCategory = named(new TCategoryCombo(dm, 1, this), "cbCategory");
    laNotes = named(new QLabel(this), "Label5");
    edNotes = named(new QPlainTextEdit(this), "edNotes");
    edNotes->setTabChangesFocus(true);
    edNotes->setFixedHeight(edNotes->fontMetrics().lineSpacing() * 3 + 10);
    laAmount = named(new QLabel(this), "Label4");
    edAmount = named(new TCalcEdit(this), "edAmount");
    ckScheduleHold = named(new QCheckBox(this), "ckScheduleHold");
    auto *buttons = NewButtonRow(this);
    btSaveAndProcess = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btSaveAndProcess");
    btSave = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btSave");
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "btCancel");
    btSaveAndProcess->setDefault(true);
    laDate->setBuddy(edDate);
    laScheduleType->setBuddy(cbScheduleType);
    laCategory->setBuddy(cbCategory);
    laNotes->setBuddy(edNotes);
    laAmount->setBuddy(edAmount);

    auto *types = new QHBoxLayout;
    types->addWidget(shMarker);
    types->addSpacing(6);
    for (QRadioButton *rb : {rbOutFlow, rbInFlow, rbRefund})
        types->addWidget(rb);
    types->addStretch();
    auto *start = new QHBoxLayout;
    start->addWidget(edDate, 1);
    start->addWidget(btToday);
    // The end date picker and "no end date" share one place.
    auto *endPlace = new QStackedLayout;
    endPlace->addWidget(edDateEnd);
    endPlace->addWidget(laNoEndDate);
    auto *end = new QHBoxLayout;
    end->addWidget(ckEndDate);
    end->addLayout(endPlace, 1);
    auto *fields = new QGridLayout;
    fields->addWidget(laDate, 0, 0);
    fields->addLayout(start, 0, 1);
    fields->addWidget(laEndDate, 1, 0);
    fields->addLayout(end, 1, 1);
    fields->addWidget(laScheduleType, 2, 0);
    fields->addWidget(cbScheduleType, 2, 1);
    fields->addWidget(laCategory, 3, 0);
    fields->addWidget(cbCategory, 3, 1);
    fields->addWidget(laNotes, 4, 0, Qt::AlignTop);
    fields->addWidget(edNotes, 4, 1);
    fields->addWidget(laAmount, 5, 0);
    fields->addWidget(edAmount, 5, 1);
    fields->addWidget(ckScheduleHold, 6, 1);
    fields->setColumnMinimumWidth(1, 240);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(types);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(rbOutFlow, &QRadioButton::clicked, this, [this] { TypeClicked(1); });
    connect(rbInFlow, &QRadioButton::clicked, this, [this] { TypeClicked(2); });
    connect(rbRefund, &QRadioButton::clicked, this, [this] { TypeClicked(1); });
    connect(ckEndDate, &QCheckBox::clicked, this, &TfmSchedule::ckEndDateClick);
    connect(edDate, &QDateEdit::dateChanged, this, &TfmSchedule::UpdateButtons);
    connect(edDateEnd, &QDateEdit::dateChanged, this, &TfmSchedule::UpdateButtons);
    connect(btToday, &QToolButton::clicked, this, &TfmSchedule::TodayClick);
    connect(btSave, &QPushButton::clicked, this, [this] { SaveClicked(srSave); });
    connect(btSaveAndProcess, &QPushButton::clicked, this, [this] { SaveClicked(srSaveAndProcess); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(srCancel); });
    connect(edNotes, &QPlainTextEdit::textChanged, this, &TfmSchedule::limitNotes);
    connect(cbCategory, &TCategoryCombo::addNewChosen, this, &TfmSchedule::addNewChosen);
    ConfirmZeroAmount = [this] { return askZeroAmount(); };

    auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            w->setProperty("text", v);
            accessible->setAccessibleName(QString(v).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        });
    };
    Texts().property(27001, this, "windowTitle");
    caption(27002, laDate, edDate);
    caption(27003, laCategory, cbCategory);
    caption(27004, laAmount, edAmount);
    caption(27005, laNotes, edNotes);
    caption(27006, laScheduleType, cbScheduleType);
    caption(27007, laEndDate, ckEndDate);
    Texts().property(27007, edDateEnd, "accessibleName");
    caption(27008, laNoEndDate, laNoEndDate);
    caption(27009, btToday, btToday);
    caption(27010, btSave, btSave);
    caption(27011, btCancel, btCancel);
    caption(27012, rbOutFlow, rbOutFlow);
    caption(27013, rbInFlow, rbInFlow);
    caption(27014, ckScheduleHold, ckScheduleHold);
    Texts().property(27015, btSaveAndProcess, "toolTip");
    caption(27016, btSaveAndProcess, btSaveAndProcess);
    StartTranslation();
    rbRefund->setText(msgRefund.text());
    rbRefund->setAccessibleName(msgRefund.text().remove(QLatin1Char('&')));
}

TfmSchedule::~TfmSchedule() = default;

int TfmSchedule::EditSchedule(TdmSchedule &dm, TSchedule &record, QWidget *parent,
                              const std::function<void(TfmSchedule &)> &prepare,
                              const std::function<int(TfmSchedule &)> &run)
{
    TfmSchedule dialog(dm, parent);
    if (prepare)
        prepare(dialog);
    dialog.LoadSchedule(record);
    const int result = run ? run(dialog) : dialog.exec();
    if (result != srSave && result != srSaveAndProcess)
        return srCancel;
    dialog.StoreSchedule(record);
    return result;
}

void TfmSchedule::LoadSchedule(TSchedule &record)
{
    const QDate today = TClock::today();
    edDate->setDate(record.FDate.isValid() ? record.FDate : today);
    ckEndDate->setChecked(record.FEndDate.isValid());
    edDateEnd->setDate(record.FEndDate.isValid() ? record.FEndDate : today);
    edDateEnd->setVisible(ckEndDate->isChecked());
    laNoEndDate->setVisible(!ckEndDate->isChecked());
    if (record.FTransactionType <= 0 || record.FTransactionType > 3)
        record.FTransactionType = 1;
    // A refund stays a refund: it keeps its expense category and its inflow.
    QRadioButton *rb = record.FTransactionType == 2 ? rbInFlow : record.FTransactionType == 3 ? rbRefund : rbOutFlow;
    rb->setChecked(true);
    TypeClicked(rb == rbInFlow ? 2 : 1);
    cbCategory->setCurrentIndex(FDm.GetCategoryIndex(record.FTransactionType, record.FCategory));
    edAmount->setValue(isInflowType(record.FTransactionType) ? record.FAmountIn : record.FAmountOut);
    edNotes->setPlainText(record.FNotes);
    ckScheduleHold->setChecked(record.FHold);
    const int position = record.FScheduleType >= 0 ? GetScheduleIndexById(record.FScheduleType) : -1;
    cbScheduleType->setCurrentIndex(position >= 0 && position < cbScheduleType->count()
                                        ? position
                                        : GetScheduleIndexById(stMonthly));
    UpdateButtons();
}

void TfmSchedule::StoreSchedule(TSchedule &record) const
{
    const QDate end = ckEndDate->isChecked() ? edDateEnd->date() : QDate();
    FDm.AssignSchedule(record, edDate->date(), end, SelectedTransactionType(), cbScheduleType->currentIndex(),
                       cbCategory->currentIndex(), edAmount->value(), edNotes->toPlainText(),
                       ckScheduleHold->isChecked());
}

int TfmSchedule::SelectedTransactionType() const
{
    return rbInFlow->isChecked() ? 2 : rbRefund->isChecked() ? 3 : 1;
}

void TfmSchedule::TypeClicked(int tag)
{
    // Expense and refund share the expense list: the selection simply stays.
    if (tag == lastItemType)
        return;
    lastItemIndex[tag] = cbCategory->currentIndex();
    cbCategory->setKind(tag);
    int position = lastItemType == 0 ? 0 : lastItemIndex[lastItemType];
    lastItemType = tag;
    if (position < 0)
        position = 0;
    if (position < cbCategory->count() && cbCategory->currentIndex() < 0)
        cbCategory->setCurrentIndex(position);
}

void TfmSchedule::UpdateButtons()
{
    const QDate start = edDate->date();
    const bool due = start <= TClock::today() && (!ckEndDate->isChecked() || start <= edDateEnd->date());
    btSaveAndProcess->setEnabled(due);
    btSaveAndProcess->setDefault(due);
    btSave->setDefault(!due);
}

void TfmSchedule::ckEndDateClick()
{
    const QDate today = TClock::today();
    if (ckEndDate->isChecked() && edDateEnd->date() > today)
        edDateEnd->setDate(today);
    edDateEnd->setVisible(ckEndDate->isChecked());
    laNoEndDate->setVisible(!ckEndDate->isChecked());
    UpdateButtons();
}

void TfmSchedule::TodayClick()
{
    edDate->setDate(TClock::today());
    UpdateButtons();
}

void TfmSchedule::SaveClicked(int result)
{
    if (!edAmount->checkInput())
        return;
    if (edAmount->value().isZero() && !(ConfirmZeroAmount && ConfirmZeroAmount()))
        return;
    done(result);
}

bool TfmSchedule::askZeroAmount()
{
    QMessageBox box(QMessageBox::Warning, QString(), msgAmountNotSet.text(), QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TfmSchedule::addNewChosen(int previousIndex)
{
    const qint32 id = AddCategory ? AddCategory(cbCategory->kind()) : 0;
    if (id <= 0 || !cbCategory->selectCategory(id))
        cbCategory->setCurrentIndex(previousIndex);
}

void TfmSchedule::limitNotes()
{
    const QString text = edNotes->toPlainText();
    if (text.size() <= MaxScheduleNotes)
        return;
    QTextCursor cursor = edNotes->textCursor();
    const int position = std::min(cursor.position(), MaxScheduleNotes);
    edNotes->setPlainText(text.left(MaxScheduleNotes));
    cursor = edNotes->textCursor();
    cursor.setPosition(position);
    edNotes->setTextCursor(cursor);
}
