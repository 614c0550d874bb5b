#pragma once
// The data module's questions as dialogs, and the general error report as a window.
#include "base/dm_ui.h"
#include "i18n/message_text.h"

#include <QApplication>

class QWidget;

class TGuiUi : public TDataModuleUi
{
public:
    int MessageDlg(const QString &text, TMsgType type, TMsgButtons buttons) override;
    bool GetPassword(QString *password) override;
    bool SelectFolder(const QString &title, const QString &start, QString *folder) override;

private:
    TMessageText msgTitle{u"TfmDBPassword", 17001};
    TMessageText msgPrompt{u"TfmDBPassword", 17002};
};

// Errors that escape an event handler are shown, and the program goes on.
class TApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

// Installs the window of the general error report and the terminate handler.
void installGuiErrorReport();
