#pragma once
// The update window: the offered version, its description, the download page,
// and "Update Now" with its progress and Cancel.
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "open_url.h"
#include "update/self_updater.h"

#include <QDialog>
#include <QUrl>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TfmSelfUpdate : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    // Close results: Accepted when installed, Rejected for "Later" (or cancelled).
    enum { resFailed = 3 };
    using TProceed = std::function<TInstallResult(const TFetchHooks &hooks, QString *error)>;

    explicit TfmSelfUpdate(QWidget *parent = nullptr);

    // canInstall false: the program file is not the user's to replace, so only
    // the download page is offered.
    void Load(const QString &version, const QString &description, const QUrl &downloadPage, bool canInstall,
              TProceed proceed);
    // "Update Now": downloads and installs, then closes with the outcome.
    void UpdateClick();
    void ShowProgress(int percent);
    QString LastError() const { return FLastError; }

    // The messages of the check that uses this window.
    static TMessageText msgUpToDate;
    static TMessageText msgNotAvailable;
    static TMessageText msgFromPackageManager;

    QLabel *laVersion;
    QLabel *laDescription;
    QPlainTextEdit *meDescription;
    QLabel *www;
    QProgressBar *pbDownload;
    QPushButton *btUpdate;
    QPushButton *btLater;

public Q_SLOTS:
    void reject() override;

private:
    TProceed FProceed;
    bool FDownloading = false;
    bool FCancelled = false;
    QString FLastError;
};
