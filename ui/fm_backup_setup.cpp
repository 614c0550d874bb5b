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
    Label1 = named(new QLabel(this), "Label1");
    Label2 = named(new QLabel(this), "Label2");
    Label3 = named(new QLabel(this), "Label3");
    edLocation = named(new QLineEdit(this), "edLocation");
    sbLocation = named(new QToolButton(this), "sbLocation");
    sbLocation->setText(QStringLiteral("..."));
    edSuffix = named(new QLineEdit(this), "edSuffix");
    udNumber = named(new QSpinBox(this), "udNumber");
    // Typing cannot leave the range: a negative count would delete every older backup.
    udNumber->setRange(0, TdmStore::MaxHistories);
    udNumber->setSingleStep(1);
    auto *buttons = NewButtonRow(this);
    Button1 = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "Button1");
    Button2 = AddRowButton(buttons, QDialogButtonBox::RejectRole, "Button2");
    Button1->setDefault(true);
    Label1->setBuddy(edLocation);
    Label2->setBuddy(edSuffix);
    Label3->setBuddy(udNumber);

    ChooseFolder = [this](const QString &start) {
        return QFileDialog::getExistingDirectory(this, Label1->text(), start);
    };
    connect(sbLocation, &QToolButton::clicked, this, [this] {
        const QString folder = ChooseFolder(edLocation->text());
        if (!folder.isEmpty())
            edLocation->setText(QDir::toNativeSeparators(folder));
    });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *location = new QHBoxLayout;
    location->addWidget(edLocation, 1);
    location->addWidget(sbLocation);
    auto *form = new QFormLayout;
    form->addRow(Label1, location);
    form->addRow(Label2, edSuffix);
    form->addRow(Label3, udNumber);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    edLocation->setMinimumWidth(320);

    auto labelled = [this](quint16 key, QLabel *label, QWidget *edit) {
        Texts().text(key, [label, edit](const QString &v) {
            label->setText(v);
            edit->setAccessibleName(QString(v).remove(QLatin1Char(':')));
        });
    };
    Texts().property(12001, this, "windowTitle");
    labelled(12002, Label1, edLocation);
    labelled(12003, Label2, edSuffix);
    labelled(12004, Label3, udNumber);
    Texts().property(12005, Button1, "text").property(12006, Button2, "text");
    Texts().property(12002, sbLocation, "accessibleName");
    StartTranslation();
}

void TfmBackupSetup::LoadSettings(const TBackupSettings &settings)
{
    edLocation->setText(settings.Location);
    edSuffix->setText(settings.Suffix);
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
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.StoreSettings(settings);
    return true;
}

bool TfmBackupSetup::IsUsableLocation(const QString &location)
{
    const QString folder = location.trimmed();
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && QDir().mkpath(folder)
           && QFileInfo(folder).isWritable();
}
