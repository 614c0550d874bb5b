/*
 * Shows a small non-modal progress window while an import loads, driven by
 * TImportLoadingProgress::Loading: mode 0 starts the timing, mode 1 reports progress, and any
 * other mode closes the window. The window appears only after 500 ms, so short loads never show
 * it. Its cancel button only sets a stop flag and emits cancelled, which the driver forwards to
 * OnCancel. Loading then returns false so the reader can stop, and the window stays until the load
 * ends.
 */
#include "fm_import_loading.h"

#include "ui/widgets/named.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfmImportLoading::TfmImportLoading(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      TTranslatableObject(QStringLiteral("TfmImportLoading"))
{
    setObjectName(QStringLiteral("fmImportLoading"));
    Label1 = named(new QLabel(this), "Label1");
    Label1->setTextFormat(Qt::PlainText);
    Label1->setMinimumWidth(220);
    Button1 = named(new QPushButton(this), "Button1");
    connect(Button1, &QPushButton::clicked, this, &TfmImportLoading::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Texts().property(20001, this, "windowTitle");
    // The label takes this text only while empty, so retranslating does not overwrite a count
    // already shown.
    Texts().text(20002, [this](const QString &v) {
        m_loadedSoFar = v;
        if (Label1->text().isEmpty())
            Label1->setText(v);
        Label1->setAccessibleName(v);
    });
    Texts().text(20003, [this](const QString &v) {
        Button1->setText(v);
        Button1->setAccessibleName(v);
    });
    StartTranslation();
}

void TfmImportLoading::ShowProgress(int progress)
{
    // Shows the stored text followed by the number, for example "<text> 42".
    Label1->setText(m_loadedSoFar + QLatin1Char(' ') + QString::number(progress));
}

void TfmImportLoading::reject()
{
    // The reader stops at its next step; the window goes when the load has ended.
    m_stopped = true;
    Q_EMIT cancelled();
}

TImportLoadingProgress::TImportLoadingProgress(QWidget *owner, std::function<qint64()> clock)
    : m_owner(owner), m_clock(std::move(clock))
{
    // Without a clock, a shared elapsed timer is used; the lambda's copy of the pointer keeps it
    // alive.
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

TImportLoadingProgress::~TImportLoadingProgress()
{
    delete m_window.data();
}

bool TImportLoadingProgress::Loading(int loadmode, int progress)
{
    switch (loadmode) {
    case 0:
        m_start = m_clock();
        m_labelSet = false;
        return true;
    case 1: {
        const qint64 now = m_clock();
        // Within the first 500 ms, progress is accepted without opening a window.
        if (now - m_start <= 500)
            return true;
        if (!m_window) {
            m_window = new TfmImportLoading(m_owner);
            m_window->setModal(false);
            // With the window as context, the connection goes when the window is deleted.
            QObject::connect(m_window, &TfmImportLoading::cancelled, m_window, [this] {
                if (OnCancel)
                    OnCancel();
            });
            if (m_owner) {
                m_window->adjustSize();
                // Centres the window on the owner's top-level window.
                const QRect frame = m_owner->window()->geometry();
                m_window->move(frame.center() - m_window->rect().center());
            }
            m_window->show();
        }
        // The label updates at most every 500 ms; the first report after a mode 0 always shows.
        if (!m_labelSet || now - m_lastLabel > 500) {
            m_window->ShowProgress(progress);
            m_lastLabel = now;
            m_labelSet = true;
        }
        // False once the user has cancelled, telling the caller to stop loading.
        return !m_window->Stopped();
    }
    default:
        delete m_window.data();
        return true;
    }
}
