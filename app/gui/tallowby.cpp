// The program: start-up in order, the event loop, shutdown in order.
#include "import/data_module.h"
#include "app/handover.h"
#include "base/settings_store.h"
#include "gui_ui.h"
#include "quit_signals.h"
#include "single_instance.h"
#include "ui/fm_main.h"

#include <QPointer>
#include <QTimer>

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tallowby"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tallowby"));
    installGuiErrorReport();

    const QStringList args = app.arguments().mid(1);
    if (IsSelfUpdateHandOver(args)) {
        // The updater's copy and start steps come with the self-update; until then
        // a hand-over start goes on as a normal start.
    }

    // Nothing is read or written before this check.
    TSingleInstance instance;
    if (!instance.acquire(args))
        return 0;

    // Installed before anything is written; the request is handled once the event
    // loop runs, by then the main window exists.
    QPointer<TfmMain> mainWindow;
    TQuitSignals quit([&mainWindow] {
        if (mainWindow)
            mainWindow->close();
        else
            QCoreApplication::quit();
    });

    TSettingsStore settings;
    TGuiUi ui;
    int rc = 0;
    {
        Tdm dm(&settings, &ui);
        dm.DataModuleCreate();
        {
            TfmMain fmMain(dm);
            QObject::connect(&instance, &TSingleInstance::activationRequested, &fmMain, [&fmMain] {
                fmMain.showNormal();
                fmMain.raise();
                fmMain.activateWindow();
            });
            mainWindow = &fmMain;
            fmMain.show();
            if (!dm.CurrentBudgetFile)
                QTimer::singleShot(0, &fmMain, &QWidget::close);
            rc = app.exec();
        }
        dm.DataModuleDestroy();
    }
    return rc;
}
