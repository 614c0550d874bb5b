/*
 * Builds the shared editor for a transaction's type, date, category, notes and amount, and
 * converts between a record and TTransactionFieldValues. The type radio buttons drive the category
 * combo through selectType and typeClicked, which switch the combo between two kinds of category
 * and remember a position in each. A category missing from the current type's list is held in
 * FKeptCategory and shown as placeholder text until the user picks another. Callers extend the
 * form with setMarker, addBesideDate, insertRowAfterDate and addRow, and fitTypes moves the refund
 * button to a second row when the width is too small.
 */
#include "transaction_fields.h"
#include "calc_edit.h"
#include "category_combo.h"
#include "date_direction.h"
#include "named.h"

#include "base/clock.h"
#include "ledger/business_model.h"
#include "ledger/dm_categories.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

TTransactionFieldValues FieldValuesOf(const TBaseTransaction &record)
{
    TTransactionFieldValues v;
    v.Type = record.FTransactionType;
    v.Date = record.FDate;
    v.CategoryId = record.FCategory;
    v.Notes = record.FNotes;
    // The amount is read from the in or the out column depending on whether the type is an inflow;
    // the other column is not read.
    v.Amount = isInflowType(record.FTransactionType) ? record.FAmountIn : record.FAmountOut;
    return v;
}

void AssignFieldValues(const TTransactionFieldValues &values, TBaseTransaction &record)
{
    record.FDate = values.Date;
    record.FTransactionType = values.Type;
    record.FCategory = values.CategoryId;
    // setAmountForType decides which column receives the amount.
    record.setAmountForType(values.Type, values.Amount);
    record.FNotes = values.Notes;
}

TTransactionFields::TTransactionFields(TdmCategories &dm, QWidget *parent)
    : QWidget(parent), FDm(dm), FMaxNotes(MaxNotesLength)
{
    setObjectName(QStringLiteral("TransactionFields"));
    rbOutFlow = named(new QRadioButton(this), "rbOutFlow");
    rbInFlow = named(new QRadioButton(this), "rbInFlow");
    rbRefund = named(new QRadioButton(this), "rbRefund");
    rbOutFlow->setChecked(true);
    laDate = named(new QLabel(this), "laDate");
    edDate = named(new QDateEdit(this), "edDate");
    edDate->setCalendarPopup(true);
    KeepDateLeftToRight(edDate);
    edDate->setDate(TClock::today());
    laCategory = named(new QLabel(this), "laSecond");
    cbCategory = named(new TCategoryCombo(dm, 1, this), "cbCategory");
    laNotes = named(new QLabel(this), "Label5");
    edNotes = named(new QPlainTextEdit(this), "edNotes");
    edNotes->setTabChangesFocus(true);
    // The height allows three lines of text plus 10 pixels.
    edNotes->setFixedHeight(edNotes->fontMetrics().lineSpacing() * 3 + 10);
    laAmount = named(new QLabel(this), "Label4");
    edAmount = named(new TCalcEdit(this), "edAmount");
    laDate->setBuddy(edDate);
    laCategory->setBuddy(cbCategory);
    laNotes->setBuddy(edNotes);
    laAmount->setBuddy(edAmount);

    // FTypes is kept as a member because fitTypes and setMarker rearrange it later.
    FTypes = new QHBoxLayout;
    for (QRadioButton *rb : {rbOutFlow, rbInFlow, rbRefund})
        FTypes->addWidget(rb);
    FTypes->addStretch();
    FDateRow = new QHBoxLayout;
    FDateRow->addWidget(edDate, 1);
    FForm = new QFormLayout;
    // Labels beside their fields in every language: a long label widens the column instead.
    FForm->setRowWrapPolicy(QFormLayout::DontWrapRows);
    FForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    FForm->addRow(laDate, FDateRow);
    FForm->addRow(laCategory, cbCategory);
    FForm->addRow(laNotes, edNotes);
    FForm->addRow(laAmount, edAmount);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(FTypes);
    layout->addLayout(FForm);

    // Type numbers are 1 for outflow, 2 for inflow and 3 for refund, the same as selectedType
    // returns.
    connect(rbOutFlow, &QRadioButton::clicked, this, [this] { selectType(1); });
    connect(rbInFlow, &QRadioButton::clicked, this, [this] { selectType(2); });
    connect(rbRefund, &QRadioButton::clicked, this, [this] { selectType(3); });
    connect(edNotes, &QPlainTextEdit::textChanged, this, &TTransactionFields::limitNotes);
    connect(edAmount, &TCalcEdit::enterPressed, this, &TTransactionFields::amountEntered);
    connect(cbCategory, &TCategoryCombo::addNewChosen, this, &TTransactionFields::addNewChosen);
}

TTransactionFields::~TTransactionFields() = default;

TTransactionFieldValues TTransactionFields::values() const
{
    TTransactionFieldValues v;
    v.Type = selectedType();
    v.Date = edDate->date();
    // With nothing selected, the kept category is used (0 when there is none); a negative id from
    // the combo becomes 0.
    v.CategoryId = cbCategory->currentIndex() < 0 ? FKeptCategory : std::max(cbCategory->categoryId(), 0);
    v.Notes = edNotes->toPlainText();
    v.Amount = edAmount->value();
    return v;
}

void TTransactionFields::setValues(const TTransactionFieldValues &values)
{
    const QDate date = values.Date;
    // An invalid date or one outside the editor's range falls back to today instead of being
    // clamped to a bound.
    edDate->setDate(date.isValid() && date >= edDate->minimumDate() && date <= edDate->maximumDate()
                        ? date
                        : TClock::today());
    // Cleared before selectType, so typeClicked does not reselect the previous record's kept
    // category.
    FKeptCategory = 0;
    cbCategory->setPlaceholderText(QString());
    // Any type other than 2 or 3 is treated as an outflow.
    const int type = values.Type == 2 || values.Type == 3 ? values.Type : 1;
    selectType(type);
    const int index = FDm.GetCategoryIndex(type, values.CategoryId);
    cbCategory->setCurrentIndex(index);
    if (index < 0 && values.CategoryId > 0) {
        // Not in the list of its type: it stays unless the user picks another.
        FKeptCategory = values.CategoryId;
        // Shows the record's category name, so the user sees what the record holds even though the
        // list cannot show it.
        cbCategory->setPlaceholderText(FDm.GetCategoryNameById(0, values.CategoryId));
    }
    edAmount->setValue(values.Amount);
    edNotes->setPlainText(values.Notes);
}

int TTransactionFields::selectedType() const
{
    // When neither inflow nor refund is checked, the type counts as an outflow.
    return rbInFlow->isChecked() ? 2 : rbRefund->isChecked() ? 3 : 1;
}

void TTransactionFields::selectType(int type)
{
    QRadioButton *rb = type == 2 ? rbInFlow : type == 3 ? rbRefund : rbOutFlow;
    rb->setChecked(true);
    // Refund maps to kind 1 and shares the outflow list; typeChanged is emitted on every call,
    // changed or not.
    typeClicked(type == 2 ? 2 : 1);
    Q_EMIT typeChanged(selectedType());
}

void TTransactionFields::typeClicked(int kind)
{
    // Expense and refund share the expense list: the selection simply stays.
    if (kind == FLastKind)
        return;
    // Stored under the incoming kind and read back from the outgoing one: leaving expense at row 5
    // stores 5 under inflow, and returning to expense reads it back from there.
    FLastIndex[kind] = cbCategory->currentIndex();
    cbCategory->setKind(kind);
    // The first switch, from kind 0, starts at the top of the list.
    int position = FLastKind == 0 ? 0 : FLastIndex[FLastKind];
    FLastKind = kind;
    // A kept category that the new list holds is selected ahead of the remembered position.
    if (FKeptCategory > 0 && cbCategory->selectCategory(FKeptCategory))
        return;
    if (position < 0)
        position = 0;
    // The remembered position applies only when the combo is left with no current entry.
    if (position < cbCategory->count() && cbCategory->currentIndex() < 0)
        cbCategory->setCurrentIndex(position);
}

void TTransactionFields::setMaxNotes(int length)
{
    FMaxNotes = length;
    // Trims the existing text at once when the limit shrinks.
    limitNotes();
}

void TTransactionFields::fitTypes(int width)
{
    // Allows for two gaps between the three buttons.
    const int spacing = std::max(0, FTypes->spacing()) * 2;
    const bool fits = rbOutFlow->sizeHint().width() + rbInFlow->sizeHint().width() + rbRefund->sizeHint().width()
                          + spacing
                      <= width;
    // Refund sits in FTypes exactly when the buttons share one row, so nothing moves when that
    // already matches fits.
    if (fits == (FTypes->indexOf(rbRefund) >= 0))
        return;
    if (!FTypesBelow) {
        FTypesBelow = new QHBoxLayout;
        FTypesBelow->addStretch();
        // Created once and inserted below the first row, after FTypes; it stays even when it later
        // empties.
        static_cast<QVBoxLayout *>(layout())->insertLayout(1, FTypesBelow);
    }
    if (fits) {
        FTypesBelow->removeWidget(rbRefund);
        // Refund goes back right after inflow, ahead of the stretch.
        FTypes->insertWidget(FTypes->indexOf(rbInFlow) + 1, rbRefund);
    } else {
        FTypes->removeWidget(rbRefund);
        FTypesBelow->insertWidget(0, rbRefund);
    }
    // The window's layout learns the new height now, not a round of events later.
    updateGeometry();
}

void TTransactionFields::setMarker(QWidget *marker)
{
    FTypes->insertWidget(0, marker);
    // Leaves 6 pixels between the marker and the first button.
    FTypes->insertSpacing(1, 6);
}

void TTransactionFields::addBesideDate(QWidget *widget)
{
    FDateRow->addWidget(widget);
}

void TTransactionFields::insertRowAfterDate(QWidget *label, QWidget *field)
{
    // The counter keeps the rows in insertion order after the date: the first goes to row 1, the
    // next to row 2, both ahead of the category.
    FForm->insertRow(1 + FRowsAfterDate++, label, field);
}

void TTransactionFields::insertRowAfterDate(QWidget *label, QLayout *field)
{
    FForm->insertRow(1 + FRowsAfterDate++, label, field);
}

void TTransactionFields::addRow(QWidget *label, QWidget *field)
{
    // Setting widgets at rowCount appends a new row; a null label leaves the label cell empty and
    // keeps the field in the field column.
    const int row = FForm->rowCount();
    if (label)
        FForm->setWidget(row, QFormLayout::LabelRole, label);
    FForm->setWidget(row, QFormLayout::FieldRole, field);
}

void TTransactionFields::addNewChosen(int previousIndex)
{
    // With no AddCategory hook, a failed add (id ≤ 0) or an id missing from the list, the combo
    // goes back to the entry chosen before "add new".
    const qint32 id = AddCategory ? AddCategory(selectedType()) : 0;
    if (id <= 0 || !cbCategory->selectCategory(id))
        cbCategory->setCurrentIndex(previousIndex);
}

void TTransactionFields::limitNotes()
{
    const QString text = edNotes->toPlainText();
    // Length is counted in UTF-16 code units.
    if (text.size() <= FMaxNotes)
        return;
    QTextCursor cursor = edNotes->textCursor();
    // The caret stays where it was unless it lies past the cut.
    const int position = std::min(cursor.position(), FMaxNotes);
    // setPlainText raises textChanged again, which re-enters this method and returns at the size
    // check.
    edNotes->setPlainText(text.left(FMaxNotes));
    cursor = edNotes->textCursor();
    cursor.setPosition(position);
    edNotes->setTextCursor(cursor);
}
