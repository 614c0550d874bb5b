#pragma once
// A dialog's row of buttons in the platform's order: Enter presses the default
// button, Escape the reject one. Each button keeps the objectName that tests,
// pictures and translations find it by; its text comes from the language file.
#include <QDialogButtonBox>
#include <QPushButton>

inline QDialogButtonBox *NewButtonRow(QWidget *parent)
{
    auto *row = new QDialogButtonBox(parent);
    row->setObjectName(QStringLiteral("ButtonRow"));
    return row;
}

inline QPushButton *AddRowButton(QDialogButtonBox *row, QDialogButtonBox::ButtonRole role, const char *name)
{
    QPushButton *button = row->addButton(QString(), role);
    button->setObjectName(QLatin1String(name));
    return button;
}
