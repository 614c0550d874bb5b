#pragma once
// SIGTERM and SIGINT (logout, kill, Ctrl+C) end the program the way closing the
// main window does, so layout, backup and launch counter are written.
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
