/*
 * Asks for a new password twice. SetClick accepts only when both entries hold the same text;
 * otherwise it reports the mismatch through Inform and the window stays open. GetPassword runs the
 * window modally and returns the first entry on OK. Two empty entries match, so OK with both empty
 * returns true with an empty password.
 */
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
    laPassword = named(new QLabel(this), "Label1");
    laConfirm = named(new QLabel(this), "Label2");
    laWarning = named(new QLabel(this), "Label3");
    edPassword = named(new QLineEdit(this), "Edit1");
    edConfirm = named(new QLineEdit(this), "Edit2");
    auto *buttons = NewButtonRow(this);
    btSet = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "Button1");
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "Button2");
    for (QLineEdit *e : {edPassword, edConfirm})
        e->setEchoMode(QLineEdit::Password);
    for (QLabel *l : {laPassword, laWarning})
        l->setWordWrap(true);
    laPassword->setBuddy(edPassword);
    laConfirm->setBuddy(edConfirm);
    QFont bold = laWarning->font();
    bold.setBold(true);
    laWarning->setFont(bold);
    laWarning->setStyleSheet(QStringLiteral("color: red"));
    btSet->setDefault(true);

    // Inform defaults to a message box; tests can swap it out to read the text instead.
    Inform = [this](const QString &text) { ShowMessage(this, text); };
    connect(btSet, &QPushButton::clicked, this, &TfmSetDBPassword::SetClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    for (QWidget *w : std::initializer_list<QWidget *>{laPassword, edPassword, laConfirm, edConfirm, laWarning})
        layout->addWidget(w);
    layout->addWidget(buttons);
    setMinimumWidth(360);

    // Each translated caption also becomes the accessible name of its edit, so a screen reader
    // announces the field by its label.
    auto labelled = [this](quint16 key, QLabel *label, QLineEdit *edit) {
        Texts().text(key, [label, edit](const QString &v) {
            label->setText(v);
            edit->setAccessibleName(v);
        });
    };
    Texts().property(22001, this, "windowTitle");
    labelled(22002, laPassword, edPassword);
    labelled(22003, laConfirm, edConfirm);
    Texts()
        .property(22004, laWarning, "text")
        .property(22005, btSet, "text")
        .property(22006, btCancel, "text")
        .message(msgNoMatch);
    StartTranslation();
}

void TfmSetDBPassword::SetClick()
{
    // The comparison is exact, with no trimming, so a trailing space in only one entry counts as a
    // mismatch.
    if (edPassword->text() != edConfirm->text()) {
        Inform(msgNoMatch.text());
        return;
    }
    accept();
}

bool TfmSetDBPassword::GetPassword(QString *password, QWidget *parent)
{
    TfmSetDBPassword dialog(parent);
    // On Cancel, password is left untouched and the result is false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *password = dialog.edPassword->text();
    return true;
}
