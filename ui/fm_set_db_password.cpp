#include "fm_set_db_password.h"
#include "widgets/button_row.h"
#include "widgets/named.h"

#include "message_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmSetDBPassword::TfmSetDBPassword(QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmSetDBPassword"))
{
    setObjectName(QStringLiteral("fmSetDBPassword"));
    Label1 = named(new QLabel(this), "Label1");
    Label2 = named(new QLabel(this), "Label2");
    Label3 = named(new QLabel(this), "Label3");
    Edit1 = named(new QLineEdit(this), "Edit1");
    Edit2 = named(new QLineEdit(this), "Edit2");
    auto *buttons = NewButtonRow(this);
    Button1 = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "Button1");
    Button2 = AddRowButton(buttons, QDialogButtonBox::RejectRole, "Button2");
    for (QLineEdit *e : {Edit1, Edit2})
        e->setEchoMode(QLineEdit::Password);
    for (QLabel *l : {Label1, Label3})
        l->setWordWrap(true);
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    Label3->setStyleSheet(QStringLiteral("color: red"));
    Button1->setDefault(true);

    Inform = [this](const QString &text) { ShowMessage(this, text); };
    connect(Button1, &QPushButton::clicked, this, &TfmSetDBPassword::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, Edit1, Label2, Edit2, Label3})
        layout->addWidget(w);
    layout->addWidget(buttons);
    setMinimumWidth(360);

    auto labelled = [this](quint16 key, QLabel *label, QLineEdit *edit) {
        Texts().text(key, [label, edit](const QString &v) {
            label->setText(v);
            edit->setAccessibleName(v);
        });
    };
    Texts().property(22001, this, "windowTitle");
    labelled(22002, Label1, Edit1);
    labelled(22003, Label2, Edit2);
    Texts()
        .property(22004, Label3, "text")
        .property(22005, Button1, "text")
        .property(22006, Button2, "text")
        .message(msgNoMatch);
    StartTranslation();
}

void TfmSetDBPassword::Button1Click()
{
    if (Edit1->text() != Edit2->text()) {
        Inform(msgNoMatch.text());
        return;
    }
    accept();
}

bool TfmSetDBPassword::GetPassword(QString *password, QWidget *parent)
{
    TfmSetDBPassword dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *password = dialog.Edit1->text();
    return true;
}
