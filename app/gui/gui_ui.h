#pragma once
// The data module's questions as dialogs, and the general error report as a window.
#include "base/dm_ui.h"

#include <QApplication>

class QWidget;

class TGuiUi : public TDataModuleUi
{
public:
    // After a quit signal nobody is there to answer: every question counts as
    // cancelled without a window, and messages and error reports go to stderr.
    static void SetQuitting(bool on = true);
    static bool Quitting();

    int MessageDlg(const QString &text, TMsgType type, TMsgButtons buttons) override;
    bool GetPassword(QString *password, bool again) override;
    bool SelectFolder(const QString &title, const QString &start, QString *folder) override;
    int Welcome(TWelcomeRequest &request) override;
    bool InitialCategories(const std::function<bool(const QString &name)> &exists,
                           const std::function<void(TCategory &category)> &add, const QString &expenseName) override;
    bool GetCSVConfig(const QString &fileName, TCSVConfig *config) override;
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
