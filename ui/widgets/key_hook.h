#pragma once
// Passes a widget's key presses (or releases) to a handler first; true from it consumes the key.
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <functional>

class TKeyHook : public QObject
{
public:
    TKeyHook(QObject *target, std::function<bool(QKeyEvent *)> handler, QEvent::Type type = QEvent::KeyPress)
        : QObject(target), m_type(type), m_handler(std::move(handler))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type && m_handler(static_cast<QKeyEvent *>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    std::function<bool(QKeyEvent *)> m_handler;
};
