/*
 * Builds the editor for one recurring transaction on top of the shared transaction fields, adding
 * an end date, a schedule type and a hold flag, and moves values between a TSchedule record and
 * these controls. EditSchedule sets the order of calls: construct, run the optional prepare hook,
 * LoadSchedule, show the dialog, then StoreSchedule only for either save result. UpdateButtons
 * runs again after each date change, so "Save & Process" is offered only while the start date is
 * due. TdmSchedule supplies the schedule types, the id/index mapping and the final transaction
 * type fix-up; the record itself is filled in place.
 */
#include "fm_schedule.h"
#include "widgets/button_row.h"
#include "widgets/calc_edit.h"
#include "widgets/category_combo.h"
#include "widgets/date_direction.h"
#include "widgets/named.h"
#include "widgets/transaction_fields.h"

#include "base/clock.h"
#include "ledger/dm_schedule.h"
#include "ui/widgets/accessible_caption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

namespace {

// Notes of a recurring transaction stop short of the stored 200 characters.
constexpr int MaxScheduleNotes = 198;

} // namespace

TfmSchedule::TfmSchedule(TdmSchedule &dm, QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmSchedule")), FDm(dm)
{
    setObjectName(QStringLiteral("fmSchedule"));
    fields = new TTransactionFields(dm, this);
    fields->setMaxNotes(MaxScheduleNotes);
    shMarker = named(new QFrame(this), "Shape1");
    shMarker->setFixedSize(16, 16);
    shMarker->setStyleSheet(QStringLiteral("background: #00ffff; border: 1px solid #008080; border-radius: 4px;"));
    shMarker->setAccessibleName(QStringLiteral("Recurring transaction"));
    fields->setMarker(shMarker);
    // Assigns the fields widget to this dialog's TTransactionFieldControls base, which is why
    // cbCategory, edDate, edAmount and the other shared controls can be used directly from here
    // on; nothing below may touch them before this line.
    static_cast<TTransactionFieldControls &>(*this) = *fields;
    cbCategory->setMinimumWidth(240);

    btToday = named(new QToolButton(this), "SpeedButton1");
    fields->addBesideDate(btToday);
    laEndDate = named(new QLabel(this), "Label1");
    ckEndDate = named(new QCheckBox(this), "ckEndDate");
    edDateEnd = named(new QDateEdit(this), "edDateEnd");
    edDateEnd->setCalendarPopup(true);
    KeepDateLeftToRight(edDateEnd);
    // Only a start value: LoadSchedule sets the end date from the record or to today.
    edDateEnd->setDate(TClock::today());
    laNoEndDate = named(new QLabel(this), "Label2");
    // Only the stack shows and hides these two: a widget it does not show gets no place.
    FEndPlace = new QStackedLayout;
    FEndPlace->addWidget(edDateEnd);
    FEndPlace->addWidget(laNoEndDate);
    auto *end = new QHBoxLayout;
    end->addWidget(ckEndDate);
    end->addLayout(FEndPlace, 1);
    fields->insertRowAfterDate(laEndDate, end);
    laScheduleType = named(new QLabel(this), "laScheduleType");
    cbScheduleType = named(new QComboBox(this), "cbScheduleType");
    cbScheduleType->addItems(dm.ScheduleTypes());
    cbScheduleType->setMaxVisibleItems(12);
    laScheduleType->setBuddy(cbScheduleType);
    fields->insertRowAfterDate(laScheduleType, cbScheduleType);
    ckScheduleHold = named(new QCheckBox(this), "ckScheduleHold");
    fields->addRow(nullptr, ckScheduleHold);

    auto *buttons = NewButtonRow(this);
    btSaveAndProcess = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btSaveAndProcess");
    btSave = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btSave");
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "btCancel");
    btSaveAndProcess->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fields);
    layout->addWidget(buttons);
    // With SetFixedSize the dialog takes its layout's size hint and cannot be resized by hand, so
    // hiding or showing rows resizes the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The editor's own rows sit between the fields: Tab goes down the window as it is shown.
    QWidget *const tabOrder[] = {edDate,     btToday, ckEndDate,      edDateEnd,        cbScheduleType, cbCategory,
                                 edNotes,    edAmount, ckScheduleHold, btSaveAndProcess, btSave,         btCancel};
    // Links each widget to the one before it, starting at 1: the 12 entries give 11 links.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Tied to clicked, not toggled, so only a user click runs ckEndDateClick; LoadSchedule's
    // setChecked does not.
    connect(ckEndDate, &QCheckBox::clicked, this, &TfmSchedule::ckEndDateClick);
    connect(edDate, &QDateEdit::dateChanged, this, &TfmSchedule::UpdateButtons);
    connect(edDateEnd, &QDateEdit::dateChanged, this, &TfmSchedule::UpdateButtons);
    connect(btToday, &QToolButton::clicked, this, &TfmSchedule::TodayClick);
    connect(btSave, &QPushButton::clicked, this, [this] { SaveClicked(srSave); });
    connect(btSaveAndProcess, &QPushButton::clicked, this, [this] { SaveClicked(srSaveAndProcess); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(srCancel); });
    // The hook is read when the fields ask, so an AddCategory set later (for example in
    // EditSchedule's prepare) still applies; without one the answer is 0.
    fields->AddCategory = [this](int type) { return AddCategory ? AddCategory(type) : 0; };
    ConfirmZeroAmount = [this] { return askZeroAmount(); };

    // Registers a translation callback that puts the same text into w's "text" property and,
    // through AccessibleCaption, into the accessible name of the paired widget.
    auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            w->setProperty("text", v);
            accessible->setAccessibleName(AccessibleCaption(v));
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
    // The refund caption is set once here from msgRefund rather than through a Texts() callback.
    rbRefund->setText(msgRefund.text());
    rbRefund->setAccessibleName(AccessibleCaption(msgRefund.text()));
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
    // Any other result, including a plain reject, is reported as srCancel and StoreSchedule is not
    // called; LoadSchedule may already have normalized the record's transaction type.
    if (result != srSave && result != srSaveAndProcess)
        return srCancel;
    dialog.StoreSchedule(record);
    return result;
}

void TfmSchedule::LoadSchedule(TSchedule &record)
{
    const QDate today = TClock::today();
    // An invalid QDate means "no end date", the same value StoreSchedule writes for an unchecked
    // box.
    ckEndDate->setChecked(record.FEndDate.isValid());
    edDateEnd->setDate(record.FEndDate.isValid() ? record.FEndDate : today);
    showEndDate(ckEndDate->isChecked());
    // Types outside 1..3 become 1 before the fields load, so 0 or 4 opens as an expense; this
    // changes the caller's record even if the dialog is then cancelled.
    if (record.FTransactionType <= 0 || record.FTransactionType > 3)
        record.FTransactionType = 1;
    // A refund stays a refund: it keeps its expense category and its inflow.
    fields->setValues(FieldValuesOf(record));
    ckScheduleHold->setChecked(record.FHold);
    // A negative id, or an index outside the combo's items, falls back to the monthly entry.
    const int position = record.FScheduleType >= 0 ? GetScheduleIndexById(record.FScheduleType) : -1;
    cbScheduleType->setCurrentIndex(position >= 0 && position < cbScheduleType->count()
                                        ? position
                                        : GetScheduleIndexById(stMonthly));
    UpdateButtons();
}

void TfmSchedule::StoreSchedule(TSchedule &record) const
{
    AssignFieldValues(fields->values(), record);
    record.FEndDate = ckEndDate->isChecked() ? edDateEnd->date() : QDate();
    // Maps the combo position back to an id, the reverse of GetScheduleIndexById in LoadSchedule.
    record.FScheduleType = FDm.GetScheduleIdByIndex(cbScheduleType->currentIndex());
    record.FHold = ckScheduleHold->isChecked();
    // A refund chosen with "Unknown" is stored as the income it is.
    FDm.FixTransactionType(record);
}

int TfmSchedule::SelectedTransactionType() const
{
    return fields->selectedType();
}

void TfmSchedule::UpdateButtons()
{
    const QDate start = edDate->date();
    // Due means the start is today or earlier and, with an end date set, not after it; with today
    // the 10th, a start on the 5th and an end on the 3rd is not due, nor is a start on the 12th.
    const bool due = start <= TClock::today() && (!ckEndDate->isChecked() || start <= edDateEnd->date());
    btSaveAndProcess->setEnabled(due);
    // The default button follows the state, so Enter triggers "Save & Process" when due and "Save"
    // otherwise.
    btSaveAndProcess->setDefault(due);
    btSave->setDefault(!due);
}

void TfmSchedule::ckEndDateClick()
{
    const QDate today = TClock::today();
    // Checking the box with an end date after today moves it back to today.
    if (ckEndDate->isChecked() && edDateEnd->date() > today)
        edDateEnd->setDate(today);
    showEndDate(ckEndDate->isChecked());
    UpdateButtons();
}

void TfmSchedule::showEndDate(bool shown)
{
    // The cast gives both branches the type QWidget *, which the conditional operator needs.
    FEndPlace->setCurrentWidget(shown ? static_cast<QWidget *>(edDateEnd) : laNoEndDate);
}

void TfmSchedule::TodayClick()
{
    edDate->setDate(TClock::today());
    UpdateButtons();
}

void TfmSchedule::SaveClicked(int result)
{
    // When checkInput fails, neither save closes the dialog.
    if (!edAmount->checkInput())
        return;
    // A zero amount closes the dialog only with a yes from ConfirmZeroAmount; an unset hook counts
    // as no.
    if (edAmount->value().isZero() && !(ConfirmZeroAmount && ConfirmZeroAmount()))
        return;
    done(result);
}

bool TfmSchedule::askZeroAmount()
{
    // Plain text keeps the message from being read as rich text, and No as default means Enter
    // declines.
    QMessageBox box(QMessageBox::Warning, QString(), msgAmountNotSet.text(), QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
