#include "fm_transaction.h"
#include "widgets/named.h"

#include "base/clock.h"
#include "ledger/dm_transactions.h"
#include "widgets/button_row.h"
#include "widgets/calc_edit.h"
#include "widgets/category_combo.h"
#include "widgets/date_direction.h"

#include <QDateEdit>
#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>

TfmTransaction::TfmTransaction(TdmTransactions &dm, QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmTransaction")), FDm(dm)
{
    setObjectName(QStringLiteral("fmTransaction"));
    shMarker = named(new QFrame(this), "Shape1");
    shMarker->setFixedSize(16, 16);
    shMarker->setStyleSheet(QStringLiteral("background: #00ff00; border: 1px solid #008000; border-radius: 4px;"));
    shMarker->setAccessibleName(QStringLiteral("Transaction"));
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
    edNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edNotes->setTabChangesFocus(true);
    edNotes->setFixedHeight(edNotes->fontMetrics().lineSpacing() * 3 + 10);
    laAmount = named(new QLabel(this), "Label4");
    edAmount = named(new TCalcEdit(this), "edAmount");
    auto *buttons = NewButtonRow(this);
    btSave = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btSave");
    btSave->setDefault(true);
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "btCancel");
    laDate->setBuddy(edDate);
    laCategory->setBuddy(cbCategory);
    laNotes->setBuddy(edNotes);
    laAmount->setBuddy(edAmount);

    auto *types = new QHBoxLayout;
    types->addWidget(shMarker);
    types->addSpacing(6);
    for (QRadioButton *rb : {rbOutFlow, rbInFlow, rbRefund})
        types->addWidget(rb);
    types->addStretch();
    auto *fields = new QGridLayout;
    fields->addWidget(laDate, 0, 0);
    fields->addWidget(edDate, 0, 1);
    fields->addWidget(laCategory, 1, 0);
    fields->addWidget(cbCategory, 1, 1);
    fields->addWidget(laNotes, 2, 0, Qt::AlignTop);
    fields->addWidget(edNotes, 2, 1);
    fields->addWidget(laAmount, 3, 0);
    fields->addWidget(edAmount, 3, 1);
    fields->setColumnMinimumWidth(1, 220);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(types);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(rbOutFlow, &QRadioButton::clicked, this, [this] { TypeClicked(1); });
    connect(rbInFlow, &QRadioButton::clicked, this, [this] { TypeClicked(2); });
    connect(rbRefund, &QRadioButton::clicked, this, [this] { TypeClicked(1); });
    connect(btSave, &QPushButton::clicked, this, &TfmTransaction::SaveClicked);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edNotes, &QPlainTextEdit::textChanged, this, &TfmTransaction::limitNotes);
    connect(edAmount, &TCalcEdit::enterPressed, this, [this] {
        btSave->click();
        cbCategory->setFocus();
    });
    connect(cbCategory, &TCategoryCombo::addNewChosen, this, &TfmTransaction::addNewChosen);
    ConfirmZeroAmount = [this] { return askZeroAmount(); };

    auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            w->setProperty("text", v);
            accessible->setAccessibleName(QString(v).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        });
    };
    Texts().property(28001, this, "windowTitle");
    caption(28002, laDate, edDate);
    caption(28003, laCategory, cbCategory);
    caption(28004, laAmount, edAmount);
    caption(28005, laNotes, edNotes);
    caption(28006, btSave, btSave);
    caption(28007, btCancel, btCancel);
    caption(28008, rbOutFlow, rbOutFlow);
    caption(28009, rbInFlow, rbInFlow);
    caption(28010, rbRefund, rbRefund);
    StartTranslation();
}

TfmTransaction::~TfmTransaction() = default;

bool TfmTransaction::EditTransaction(TdmTransactions &dm, TTransaction &record, QWidget *parent,
                                     const std::function<void(TfmTransaction &)> &prepare)
{
    TfmTransaction dialog(dm, parent);
    if (prepare)
        prepare(dialog);
    dialog.LoadTransaction(record);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.StoreTransaction(record);
    return true;
}

void TfmTransaction::LoadTransaction(TTransaction &record)
{
    const QDate date = record.FDate;
    edDate->setDate(date.isValid() && date >= edDate->minimumDate() && date <= edDate->maximumDate()
                        ? date
                        : TClock::today());
    FDm.FixTransactionType(record);
    FKeptCategory = 0;
    cbCategory->setPlaceholderText(QString());
    QRadioButton *rb = record.FTransactionType == 2 ? rbInFlow : record.FTransactionType == 3 ? rbRefund : rbOutFlow;
    rb->setChecked(true);
    TypeClicked(rb == rbInFlow ? 2 : 1);
    const int type = SelectedTransactionType();
    const int index = FDm.GetCategoryIndex(type, record.FCategory);
    cbCategory->setCurrentIndex(index);
    if (index < 0 && record.FCategory > 0) {
        // Not in the list of its type: the record keeps it unless the user picks another.
        FKeptCategory = record.FCategory;
        cbCategory->setPlaceholderText(FDm.GetCategoryNameById(0, record.FCategory));
    }
    edAmount->setValue(type == 2 || type == 3 ? record.FAmountIn : record.FAmountOut);
    edNotes->setPlainText(record.FNotes);
}

void TfmTransaction::StoreTransaction(TTransaction &record) const
{
    const int type = SelectedTransactionType();
    FDm.AssignTransaction(record, type, edNotes->toPlainText(), edAmount->value(), cbCategory->currentIndex(),
                          edDate->date());
    if (cbCategory->currentIndex() < 0 && FKeptCategory > 0)
        record.FCategory = FKeptCategory;
}

int TfmTransaction::SelectedTransactionType() const
{
    return rbInFlow->isChecked() ? 2 : rbRefund->isChecked() ? 3 : 1;
}

void TfmTransaction::TypeClicked(int tag)
{
    // Expense and refund share the expense list: the selection simply stays.
    if (tag == lastItemType)
        return;
    lastItemIndex[tag] = cbCategory->currentIndex();
    cbCategory->setKind(tag);
    int position = lastItemType == 0 ? 0 : lastItemIndex[lastItemType];
    lastItemType = tag;
    if (FKeptCategory > 0 && cbCategory->selectCategory(FKeptCategory))
        return;
    if (position < 0)
        position = 0;
    if (position < cbCategory->count() && cbCategory->currentIndex() < 0)
        cbCategory->setCurrentIndex(position);
}

void TfmTransaction::SaveClicked()
{
    if (!edAmount->checkInput())
        return;
    if (edAmount->value().isZero() && !(ConfirmZeroAmount && ConfirmZeroAmount()))
        return;
    accept();
}

bool TfmTransaction::askZeroAmount()
{
    QMessageBox box(QMessageBox::Warning, QString(), msgAmountNotSet.text(), QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TfmTransaction::addNewChosen(int previousIndex)
{
    const int type = SelectedTransactionType();
    const qint32 id = AddCategory ? AddCategory(type) : 0;
    if (id <= 0 || !cbCategory->selectCategory(id))
        cbCategory->setCurrentIndex(previousIndex);
}

void TfmTransaction::limitNotes()
{
    const QString text = edNotes->toPlainText();
    if (text.size() <= MaxNotesLength)
        return;
    QTextCursor cursor = edNotes->textCursor();
    const int position = std::min(cursor.position(), int(MaxNotesLength));
    edNotes->setPlainText(text.left(MaxNotesLength));
    cursor = edNotes->textCursor();
    cursor.setPosition(position);
    edNotes->setTextCursor(cursor);
}
