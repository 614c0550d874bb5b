/*
 * Asks whether to check for updates and lets the user change the two update settings.
 * CheckForUpdate loads the settings into the check boxes, runs the dialog and passes exec's result
 * to Store. Store writes the boxes back only for the Check or Close results.
 */
#include "fm_update_check.h"
#include "widgets/button_row.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmUpdateCheck::TfmUpdateCheck(QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmUpdateCheck"))
{
    setObjectName(QStringLiteral("fmUpdateCheck"));
    laMessage = new QLabel(this);
    laMessage->setObjectName(QStringLiteral("laMessage"));
    laMessage->setWordWrap(true);
    laMessage->setTextFormat(Qt::PlainText);
    laMessage->setMinimumWidth(360);
    ckDoQuietly = new QCheckBox(this);
    ckDoQuietly->setObjectName(QStringLiteral("ckDoQuietly"));
    ckDoChecks = new QCheckBox(this);
    ckDoChecks->setObjectName(QStringLiteral("ckDoChecks"));
    auto *buttons = NewButtonRow(this);
    btCheck = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btCheck");
    btCheck->setDefault(true);
    btClose = AddRowButton(buttons, QDialogButtonBox::RejectRole, "btClose");
    // Check and Close end the dialog with their own result codes, which Store tells apart from
    // closing the window any other way.
    connect(btCheck, &QPushButton::clicked, this, [this] { done(resCheck); });
    connect(btClose, &QPushButton::clicked, this, [this] { done(resClose); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laMessage);
    layout->addWidget(ckDoQuietly);
    layout->addWidget(ckDoChecks);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The check boxes and buttons use the same keys for text and accessible name; the title and
    // message have no accessible name set here.
    Texts()
        .property(64001, this, "windowTitle")
        .property(64002, laMessage, "text")
        .property(64003, ckDoQuietly, "text")
        .property(64004, ckDoChecks, "text")
        .property(64005, btCheck, "text")
        .property(64006, btClose, "text")
        .property(64003, ckDoQuietly, "accessibleName")
        .property(64004, ckDoChecks, "accessibleName")
        .property(64005, btCheck, "accessibleName")
        .property(64006, btClose, "accessibleName");
    StartTranslation();
}

void TfmUpdateCheck::Load(const TUpdateSettings &settings)
{
    ckDoChecks->setChecked(settings.DoChecks);
    ckDoQuietly->setChecked(settings.DoQuietly);
}

bool TfmUpdateCheck::Store(int result, TUpdateSettings &settings) const
{
    // Any other result, such as closing by the window frame, leaves settings untouched and returns
    // false.
    if (result != resCheck && result != resClose)
        return false;
    settings.DoChecks = ckDoChecks->isChecked();
    settings.DoQuietly = ckDoQuietly->isChecked();
    return result == resCheck;
}

bool TfmUpdateCheck::CheckForUpdate(TUpdateSettings &settings, QWidget *parent)
{
    TfmUpdateCheck dialog(parent);
    dialog.Load(settings);
    return dialog.Store(dialog.exec(), settings);
}

void TfmUpdateCheck::keyPressEvent(QKeyEvent *event)
{
    // Escape is the Close button; closing the window by its frame changes nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // click() emits clicked, so Escape ends with resClose and the settings are stored.
        btClose->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
