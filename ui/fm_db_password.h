#pragma once
// The prompt for the password of a protected budget file.
#include "i18n/translatable.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfmDBPassword : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    // again: a password entered before did not open the file, so the prompt
    // also says why it is back.
    explicit TfmDBPassword(bool again, QWidget *parent = nullptr);

    // Shows the prompt with an empty entry. On OK the text entered (possibly
    // empty) goes to password and the result is true.
    static bool GetPassword(QString *password, bool again, QWidget *parent = nullptr);

    QLabel *laWrong;
    QLabel *laPassword;
    QLineEdit *edPassword;
    QPushButton *btOk;
    QPushButton *btCancel;
};
