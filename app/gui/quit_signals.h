#pragma once
// SIGTERM, SIGINT and SIGHUP (logout, Ctrl+C, a closed terminal) end the program
// the way closing the main window does, so layout, backup and launch counter are
// written, also while a modal dialog waits: the dialog counts as cancelled.
#include <QObject>
#include <functional>

class QSocketNotifier;

class TQuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit TQuitSignals(std::function<void()> onQuit, QObject *parent = nullptr);

private:
    std::function<void()> m_onQuit;
    QSocketNotifier *m_notifier = nullptr;
};

// Ends every running event loop and closes the modal dialogs, innermost first, as
// cancelled. A dialog opened afterwards (by the code a closed one returns to)
// returns at once, so nothing waits for the user until the main loop has ended.
void EndModalDialogsForQuit();
