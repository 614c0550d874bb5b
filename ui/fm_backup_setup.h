#pragma once
// The backup settings: folder, name suffix and how many older backups stay.
#include "i18n/translatable.h"
#include "store/dm_store.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

class TfmBackupSetup : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmBackupSetup(QWidget *parent = nullptr);

    void LoadSettings(const TBackupSettings &settings);
    void StoreSettings(TBackupSettings &settings) const;
    // Shows the dialog with settings; on Save they are updated and the result is true.
    static bool GetSettings(TBackupSettings &settings, QWidget *parent = nullptr);

    // A folder for backups: a full path that exists or can be created.
    static bool IsUsableLocation(const QString &location);

    // The folder dialog of the browse button; replaced by tests. Empty when cancelled.
    std::function<QString(const QString &start)> ChooseFolder;

    QLabel *laLocation, *laSuffix, *laHistoryCopies;
    QLineEdit *edLocation;
    QToolButton *sbLocation;
    QLineEdit *edSuffix;
    QSpinBox *udNumber;
    QPushButton *btSave, *btCancel;
};
