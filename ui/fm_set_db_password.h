#pragma once
// Sets or removes the password of the open budget file.
#include "i18n/message_text.h"
#include "i18n/translatable.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TfmSetDBPassword : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmSetDBPassword(QWidget *parent = nullptr);

    // Closes with OK when both entries match; otherwise says so and stays.
    void SetClick();
    // Both entries empty at the start. On OK the new password (empty: remove
    // the protection) goes to password and the result is true.
    static bool GetPassword(QString *password, QWidget *parent = nullptr);

    // Shows a message; replaced by tests.
    std::function<void(const QString &text)> Inform;

    QLabel *laPassword, *laConfirm, *laWarning;
    QLineEdit *edPassword, *edConfirm;
    QPushButton *btSet, *btCancel;
    TMessageText msgNoMatch{u"TfmSetDBPassword", 22007};
};
