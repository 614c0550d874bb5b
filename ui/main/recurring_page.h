#pragma once
// The recurring page: the recurring transactions, their editor, processing and
// the approval of their due occurrences.
#include "i18n/message_text.h"

#include <QWidget>

class TMainContext;
class TDataGrid;
class TGridSelectionLink;
class TSchedule;
class TTransaction;
class TTranslationTable;
class QAction;
class QLineEdit;
class QMenu;
class QToolButton;

class TRecurringPage : public QWidget
{
    Q_OBJECT
public:
    TRecurringPage(TMainContext &main, TTranslationTable &texts, QWidget *parent);

    void sbAddNewScheduleClick();
    void sbEditScheduleClick();
    void sbDeleteScheduleClick();
    void sbScheduleProcessClick();
    void sbScheduleProcessTodayClick();
    // The editor on a new recurring transaction (from a transaction when given) or on
    // the current one; then storing, and for "Save && Process" entering its occurrence.
    void EditRecurring(bool isNew, const TTransaction *fromTransaction);
    // Process (date null) or Process Today (date today) of the current recurring transaction.
    void ProcessRecurring(const QDate &date);
    void DeleteSelectedRecurring();
    // Shows a recurring transaction just stored: a search that still finds it, its row.
    void ChangeViewForSchedule(const TSchedule &record);
    void ClearSearchScheduleTextBox();
    // Magenta for held items that wait, grey for finished ones, yellow or green amounts due this month.
    void grScheduleGetCellParams(int row, const QString &field, bool selected, QColor &background,
                                 QColor &foreground);
    // The approval for every recurring transaction (0) or one; the views refresh
    // when anything was entered, and showTransactions shows what was.
    void approveDue(qint32 atid, bool showTransactions);
    void UpdateCommandStates(bool edit);

    TDataGrid *grSchedule = nullptr;
    QLineEdit *edSearchSchedule = nullptr;
    QToolButton *sbAddNewSchedule = nullptr, *sbEditSchedule = nullptr, *sbDeleteSchedule = nullptr,
                *sbScheduleProcess = nullptr, *sbScheduleProcessToday = nullptr;
    QMenu *pmSchedule = nullptr;
    QAction *actNewRecurring = nullptr, *actEditRecurring = nullptr, *actDeleteRecurring = nullptr,
            *actProcessRecurring = nullptr, *actProcessRecurringToday = nullptr;

private:
    bool currentSchedule(TSchedule &record);
    bool storeSchedule(TSchedule &record, bool isNew);
    // The quick entry follows the row's category.
    void dsScheduleDataChange();

    TMainContext &FMain;
    TGridSelectionLink *FLink = nullptr;
    TMessageText msgProcessToday{u"TfmMain", 29110};
    TMessageText msgDeleteSelected{u"TfmMain", 29088};
};
