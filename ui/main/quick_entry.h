#pragma once
// The sidebar's quick entry: type buttons, category combo and its menu, notes,
// amount and Add; with the recurring page, a note and Add Recurring instead.
#include "i18n/message_text.h"
#include "ledger/money.h"

#include <QStackedWidget>

class TMainContext;
class TCategoryCombo;
class TTransaction;
class TTransactionFields;
class TTranslationTable;
class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TQuickEntry : public QStackedWidget
{
    Q_OBJECT
public:
    TQuickEntry(TMainContext &main, TTranslationTable &texts, QWidget *parent);

    // The transaction fields, or the recurring page's note.
    void showRecurring(bool on);
    // 2 Income, 3 Refund, else 1 Expense.
    int SelectedTransactionType() const;
    // Selects the button, or runs its click handler when it is already selected.
    void rbClicked(QRadioButton *button);
    void btAddTransactionClick();
    // False when the amount is 0 and the user does not go on (No is the default).
    bool ConfirmAmount(Money value);
    // Stores the record; on success the amount and notes are cleared and the view
    // moves to it. Returns the new id, or 0 or less when nothing was stored.
    qint32 AddTransaction(TTransaction &record);
    // "Add new..." of the combo: the new category's id, or 0.
    qint32 AddCategoryToComboBox();
    // Reloads the combo's list and keeps its category.
    void RefreshAllCombos();
    void ResetCategoryCombo(int type, QComboBox *combo, int defaultIndex, qint32 id);
    // Id of the category selected in the combo (0 for none or "Unknown").
    qint32 SelectedCategoryId() const;
    TCategoryCombo *categoryCombo() const;
    // The name of the chosen category, whose rows the transactions grid marks; empty for none.
    QString MarkedCategoryName() const;
    // The combo follows a row's category when the entry shows the row's type.
    void followCategory(int type, qint32 catid);
    // The three type buttons in one row when they fit this width, else Refund below.
    void fitTypes(int width);

    TTransactionFields *frQuickEntry = nullptr;
    QWidget *tsAddTransaction = nullptr, *tsAddSchedule = nullptr;
    QRadioButton *rbOutFlow = nullptr, *rbInFlow = nullptr, *rbRefund = nullptr;
    QDateEdit *edDate = nullptr;
    QComboBox *cbCategory = nullptr;
    QPlainTextEdit *edNotes = nullptr;
    QLineEdit *edAmount = nullptr;
    QPushButton *btAddTransaction = nullptr, *btAddSchedule = nullptr;
    QAction *mnAddNewCategory = nullptr;

Q_SIGNALS:
    // A transaction is about to be added from the fields.
    void adding();
    // The user chose a category in the combo.
    void categoryChosen();

private:
    void build(TTranslationTable &texts);
    void pmCategoryEditPopup();

    TMainContext &FMain;
    QMenu *pmCategoryEdit = nullptr;
    QAction *mnEditCategory = nullptr, *mnDeleteCategory = nullptr;
    int lastFirstItemIndex = 0;
    // The combo's category across a reload of its list, unless the kind is being changed.
    bool FSettingKind = false;
    qint32 FKeepCategory = 0;
    TMessageText msgAmountNotSet{u"TfmMain", 29118};
};
