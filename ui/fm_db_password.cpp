#include "fm_db_password.h"
#include "widgets/button_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmDBPassword::TfmDBPassword(bool again, QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmDBPassword"))
{
    setObjectName(QStringLiteral("fmDBPassword"));
    laWrong = new QLabel(this);
    laWrong->setObjectName(QStringLiteral("laWrong"));
    laWrong->setWordWrap(true);
    laWrong->setVisible(again);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Label1->setBuddy(Edit1);
    auto *buttons = NewButtonRow(this);
    Button1 = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "Button1");
    Button1->setDefault(true);
    Button2 = AddRowButton(buttons, QDialogButtonBox::RejectRole, "Button2");
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laWrong);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Texts()
        .property(17001, this, "windowTitle")
        .property(17002, Label1, "text")
        .property(17003, Button1, "text")
        .property(17004, Button2, "text")
        .property(17005, laWrong, "text");
    StartTranslation();
    Edit1->setAccessibleName(Label1->text());
}

bool TfmDBPassword::GetPassword(QString *password, bool again, QWidget *parent)
{
    TfmDBPassword dialog(again, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *password = dialog.Edit1->text();
    return true;
}
