#pragma once
// The small window that shows how far a statement file has been read, with Cancel.
#include "i18n/translatable.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;

class TfmImportLoading : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmImportLoading(QWidget *parent = nullptr);

    // Cancel pressed or the window closed.
    bool Stopped() const { return m_stopped; }
    void ShowProgress(int progress);

    QLabel *Label1;
    QPushButton *Button1;

Q_SIGNALS:
    void cancelled();

protected:
    void reject() override;

private:
    bool m_stopped = false;
    QString m_loadedSoFar;
};

// The progress operation of a load: no window during the first 500 ms, then the
// window, whose count changes at most every 500 ms (a fast reader would
// otherwise spend its time painting).
class TImportLoadingProgress
{
public:
    // clock: milliseconds from any fixed point; the steady clock when not given.
    explicit TImportLoadingProgress(QWidget *owner, std::function<qint64()> clock = {});
    ~TImportLoadingProgress();

    // loadmode 0 starts, 1 reports progress (false once the user cancelled), 2 ends.
    bool Loading(int loadmode, int progress);
    TfmImportLoading *Window() const { return m_window; }
    // Called at once when the user cancels in the window.
    std::function<void()> OnCancel;

private:
    QWidget *m_owner;
    std::function<qint64()> m_clock;
    qint64 m_start = 0;
    qint64 m_lastLabel = 0;
    bool m_labelSet = false;
    QPointer<TfmImportLoading> m_window;
};
