#pragma once
// The question before a check for a newer version, with the two update settings.
#include "i18n/translatable.h"
#include "update/update_check.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TfmUpdateCheck : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    // Close results besides Rejected (the window closed otherwise).
    enum { resCheck = 1, resClose = 2 };

    explicit TfmUpdateCheck(QWidget *parent = nullptr);

    void Load(const TUpdateSettings &settings);
    // Copies the check boxes into settings when closed with Check or Close;
    // true only for Check.
    bool Store(int result, TUpdateSettings &settings) const;

    // Shows the dialog for settings; true when the user chose "Check".
    static bool CheckForUpdate(TUpdateSettings &settings, QWidget *parent = nullptr);

    QLabel *laMessage;
    QCheckBox *ckDoQuietly;
    QCheckBox *ckDoChecks;
    QPushButton *btCheck;
    QPushButton *btClose;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
