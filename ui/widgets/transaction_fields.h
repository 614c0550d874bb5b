#pragma once
// The fields every kind of transaction entry shares: type, date, category, notes
// and amount. The window that places them owns the texts, the buttons and the
// record; the fields only show and hand back a TTransactionFieldValues.
#include "ledger/business_model.h"
#include "ledger/money.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QDateEdit;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPlainTextEdit;
class QRadioButton;
class TCalcEdit;
class TCategoryCombo;
class TdmCategories;

struct TTransactionFieldValues
{
    // 1 expense, 2 income, 3 refund.
    int Type = 1;
    QDate Date;
    // 0 for "Unknown".
    qint32 CategoryId = 0;
    QString Notes;
    Money Amount;
};

// The values of a stored record, its amount taken in the direction of its type.
TTransactionFieldValues FieldValuesOf(const TBaseTransaction &record);
// Puts the values into the record; normalising its type is the caller's.
void AssignFieldValues(const TTransactionFieldValues &values, TBaseTransaction &record);

// The fields' controls by name: the fields own them, and a window placing the
// fields takes the same names for itself and its tests.
struct TTransactionFieldControls
{
    QRadioButton *rbOutFlow = nullptr, *rbInFlow = nullptr, *rbRefund = nullptr;
    QLabel *laDate = nullptr, *laCategory = nullptr, *laNotes = nullptr, *laAmount = nullptr;
    QDateEdit *edDate = nullptr;
    TCategoryCombo *cbCategory = nullptr;
    QPlainTextEdit *edNotes = nullptr;
    TCalcEdit *edAmount = nullptr;
};

class TTransactionFields : public QWidget, public TTransactionFieldControls
{
    Q_OBJECT
public:
    explicit TTransactionFields(TdmCategories &dm, QWidget *parent = nullptr);
    ~TTransactionFields() override;

    // What the fields show. A category the type's list lacks is handed back
    // unchanged until the user picks another one.
    TTransactionFieldValues values() const;
    // A date the picker cannot show becomes today; a type other than 2 or 3 is an expense.
    void setValues(const TTransactionFieldValues &values);

    // 1 expense, 2 income, 3 refund, as checked.
    int selectedType() const;
    // As a click on the type's button: the category list follows.
    void selectType(int type);
    // Notes longer than this are cut where they are typed.
    void setMaxNotes(int length);
    // Refund goes under the other two types when the three do not fit in this width.
    void fitTypes(int width);

    // Places for the owner's own controls: before the type buttons, after the date,
    // rows between the date and the category, and rows after the amount.
    void setMarker(QWidget *marker);
    void addBesideDate(QWidget *widget);
    void insertRowAfterDate(QWidget *label, QWidget *field);
    void insertRowAfterDate(QWidget *label, QLayout *field);
    void addRow(QWidget *label, QWidget *field);

    // Asked for a new category of the type when the user chooses "Add new...";
    // returns its id, 0 or less when none was made.
    std::function<qint32(int type)> AddCategory;


Q_SIGNALS:
    // The checked type changed, by the user or by setValues.
    void typeChanged(int type);
    // Enter in the amount field.
    void amountEntered();

private:
    void typeClicked(int kind);
    void addNewChosen(int previousIndex);
    void limitNotes();

    TdmCategories &FDm;
    QHBoxLayout *FTypes;
    // Made when Refund first has to leave the types' row.
    QHBoxLayout *FTypesBelow = nullptr;
    QHBoxLayout *FDateRow;
    QFormLayout *FForm;
    int FRowsAfterDate = 0;
    int FMaxNotes;
    // The list position last chosen per category kind (1 expense, 2 income).
    std::array<int, 3> FLastIndex{};
    int FLastKind = 0;
    // The shown record's category when its type's list lacks it; kept while nothing is selected.
    qint32 FKeptCategory = 0;
};
