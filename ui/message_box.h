#pragma once
// The windows' message box: plain text under an empty title.
#include <QMessageBox>

// Shows text with an information (or the given) icon and OK; returns when closed.
void ShowMessage(QWidget *parent, const QString &text, QMessageBox::Icon icon = QMessageBox::Information);
