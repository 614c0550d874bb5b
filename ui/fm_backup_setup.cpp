/*
 * Edits the backup folder, the name suffix and the number of older copies kept. GetSettings loads
 * a TBackupSettings into the fields, runs the dialog, and writes the fields back only on Save. The
 * browse button goes through ChooseFolder, which tests can replace. IsUsableLocation is a separate
 * check for a folder path.
 */
#include "fm_backup_setup.h"
#include "widgets/button_row.h"
#include "widgets/named.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

TfmBackupSetup::TfmBackupSetup(QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmBackupSetup"))
{
    setObjectName(QStringLiteral("fmBackupSetup"));
    laLocation = named(new QLabel(this), "Label1");
    laSuffix = named(new QLabel(this), "Label2");
    laHistoryCopies = named(new QLabel(this), "Label3");
    edLocation = named(new QLineEdit(this), "edLocation");
    sbLocation = named(new QToolButton(this), "sbLocation");
    sbLocation->setText(QStringLiteral("..."));
    edSuffix = named(new QLineEdit(this), "edSuffix");
    udNumber = named(new QSpinBox(this), "udNumber");
    // Typing cannot leave the range: a negative count would delete every older backup.
    udNumber->setRange(0, TdmStore::MaxHistories);
    udNumber->setSingleStep(1);
    auto *buttons = NewButtonRow(this);
    btSave = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "Button1");
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "Button2");
    btSave->setDefault(true);
    laLocation->setBuddy(edLocation);
    laSuffix->setBuddy(edSuffix);
    laHistoryCopies->setBuddy(udNumber);

    // The default picker uses the location label's text as its caption and starts in the folder
    // already typed.
    ChooseFolder = [this](const QString &start) {
        return QFileDialog::getExistingDirectory(this, laLocation->text(), start);
    };
    connect(sbLocation, &QToolButton::clicked, this, [this] {
        const QString folder = ChooseFolder(edLocation->text());
        // A cancelled picker returns empty, which leaves the field as it was. A chosen folder is
        // shown with the platform's separators.
        if (!folder.isEmpty())
            edLocation->setText(QDir::toNativeSeparators(folder));
    });
    connect(btSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *location = new QHBoxLayout;
    location->addWidget(edLocation, 1);
    location->addWidget(sbLocation);
    auto *form = new QFormLayout;
    form->addRow(laLocation, location);
    form->addRow(laSuffix, edSuffix);
    form->addRow(laHistoryCopies, udNumber);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    edLocation->setMinimumWidth(320);

    // Each label text also names its field for accessibility, without the colon; for example
    // "Location:" names the field "Location".
    auto labelled = [this](quint16 key, QLabel *label, QWidget *edit) {
        Texts().text(key, [label, edit](const QString &v) {
            label->setText(v);
            edit->setAccessibleName(QString(v).remove(QLatin1Char(':')));
        });
    };
    Texts().property(12001, this, "windowTitle");
    labelled(12002, laLocation, edLocation);
    labelled(12003, laSuffix, edSuffix);
    labelled(12004, laHistoryCopies, udNumber);
    Texts().property(12005, btSave, "text").property(12006, btCancel, "text");
    // The location label's text also names the browse button.
    Texts().property(12002, sbLocation, "accessibleName");
    StartTranslation();
}

void TfmBackupSetup::LoadSettings(const TBackupSettings &settings)
{
    edLocation->setText(settings.Location);
    edSuffix->setText(settings.Suffix);
    // QSpinBox clamps a value outside 0 to MaxHistories to the nearest bound.
    udNumber->setValue(settings.Histories);
}

void TfmBackupSetup::StoreSettings(TBackupSettings &settings) const
{
    settings.Location = edLocation->text();
    settings.Suffix = edSuffix->text();
    settings.Histories = udNumber->value();
}

bool TfmBackupSetup::GetSettings(TBackupSettings &settings, QWidget *parent)
{
    TfmBackupSetup dialog(parent);
    dialog.LoadSettings(settings);
    // On Cancel the caller's settings are left as they were.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.StoreSettings(settings);
    return true;
}

bool TfmBackupSetup::IsUsableLocation(const QString &location)
{
    const QString folder = location.trimmed();
    // Checks run in order and stop at the first failure, so an empty or relative path creates
    // nothing. mkpath creates any missing folders as a side effect, even when the writable check
    // then fails.
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && QDir().mkpath(folder)
           && QFileInfo(folder).isWritable();
}
