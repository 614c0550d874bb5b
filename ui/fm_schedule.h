#pragma once
// The editor of one recurring transaction: type, start date, end date, schedule
// type, category, notes, amount and "Hold until confirmed". It fills the caller's
// record and never touches the database; storing and processing are the caller's.
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "section_messages.h"
#include "widgets/transaction_fields.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedLayout;
class QToolButton;
class TCalcEdit;
class TCategoryCombo;
class TdmSchedule;
class TSchedule;
class TTransactionFields;

class TfmSchedule : public QDialog, public TTranslatableObject, public TTransactionFieldControls
{
    Q_OBJECT
public:
    // Results of EditSchedule.
    enum TResult { srSave = 1, srCancel = 2, srSaveAndProcess = 6 };

    explicit TfmSchedule(TdmSchedule &dm, QWidget *parent = nullptr);
    ~TfmSchedule() override;

    // Shows the editor for the record: srSave or srSaveAndProcess with the record
    // holding the new values, else srCancel. run shows the dialog (tests answer it;
    // unset: exec()) and returns its result.
    static int EditSchedule(TdmSchedule &dm, TSchedule &record, QWidget *parent = nullptr,
                            const std::function<void(TfmSchedule &)> &prepare = {},
                            const std::function<int(TfmSchedule &)> &run = {});

    void LoadSchedule(TSchedule &record);
    void StoreSchedule(TSchedule &record) const;
    // 1 expense, 2 income, 3 refund, as checked.
    int SelectedTransactionType() const;
    // "Save && Process" only for a start date that has come and is not after the end date.
    void UpdateButtons();
    void ckEndDateClick();
    void TodayClick();
    // Both save buttons: a zero amount is confirmed first.
    void SaveClicked(int result);

    std::function<bool()> ConfirmZeroAmount;
    std::function<qint32(int type)> AddCategory;

    QFrame *shMarker;
    TTransactionFields *fields;
    // The recurring editor's own.
    QLabel *laEndDate, *laNoEndDate, *laScheduleType;
    QDateEdit *edDateEnd;
    QToolButton *btToday;
    QCheckBox *ckEndDate, *ckScheduleHold;
    QComboBox *cbScheduleType;
    QPushButton *btSaveAndProcess, *btSave, *btCancel;

private:
    void showEndDate(bool shown);
    bool askZeroAmount();

    TdmSchedule &FDm;
    // The end date picker and "no end date" share one place.
    QStackedLayout *FEndPlace;
    TMessageText msgAmountNotSet{u"TfmMain", 29117};
    TSectionMessages FMainTexts{QStringLiteral("TfmMain"), {&msgAmountNotSet}};
    // The refund choice shares the transaction editor's caption.
    TMessageText msgRefund{u"TfmTransaction", 28010};
    TSectionMessages FTransactionTexts{QStringLiteral("TfmTransaction"), {&msgRefund}};
};
