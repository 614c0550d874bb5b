/*
 * Runs a modal box with only an OK button, its text never read as rich text.
 */
#include "message_box.h"

void ShowMessage(QWidget *parent, const QString &text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, QString(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
