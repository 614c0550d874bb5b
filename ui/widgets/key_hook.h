#pragma once
// Passes a widget's key presses to a handler first; true from it consumes the key.
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <functional>

class TKeyHook : public QObject
{
public:
    TKeyHook(QObject *target, std::function<bool(QKeyEvent *)> handler)
        : QObject(target), m_handler(std::move(handler))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && m_handler(static_cast<QKeyEvent *>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QKeyEvent *)> m_handler;
};
