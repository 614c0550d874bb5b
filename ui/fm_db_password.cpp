/*
 * Shows a masked password prompt and hands back whatever was typed. The explanation line is shown
 * only when again is true, after an earlier password failed to open the file.
 */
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
    laPassword = new QLabel(this);
    laPassword->setObjectName(QStringLiteral("Label1"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("Edit1"));
    edPassword->setEchoMode(QLineEdit::Password);
    laPassword->setBuddy(edPassword);
    auto *buttons = NewButtonRow(this);
    btOk = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "Button1");
    btOk->setDefault(true);
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "Button2");
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laWrong);
    layout->addWidget(laPassword);
    layout->addWidget(edPassword);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The title, the caption, both buttons and the explanation each take their translated text
    // through an object property.
    Texts()
        .property(17001, this, "windowTitle")
        .property(17002, laPassword, "text")
        .property(17003, btOk, "text")
        .property(17004, btCancel, "text")
        .property(17005, laWrong, "text");
    StartTranslation();
    // This is taken once, from the caption the label holds at this point; later changes to the
    // label's text do not update it.
    edPassword->setAccessibleName(laPassword->text());
}

bool TfmDBPassword::GetPassword(QString *password, bool again, QWidget *parent)
{
    TfmDBPassword dialog(again, parent);
    // On Cancel, password is left as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *password = dialog.edPassword->text();
    return true;
}
