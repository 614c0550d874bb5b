// The program: start-up in order, the event loop, shutdown in order.
#include "import/data_module.h"
#include "app/handover.h"
#include "app/info_options.h"
#include "accessibility_bus.h"
#include "base/log.h"
#include "base/settings_store.h"
#include "gui_ui.h"
#include "program_icon.h"
#include "i18n/language_direction.h"
#include "i18n/translator.h"
#include "quit_signals.h"
#include "single_instance.h"
#include "ui/fm_help.h"
#include "ui/main/fm_main.h"
#include "ui/qt_translations.h"
#include "update/self_updater.h"

#include <QPointer>
#include <QTimer>

int main(int argc, char **argv)
{
    // --log is the program's own: taken out before anything reads the arguments.
    QString logFile, logError;
    if (!TLog::TakeLogOption(argc, argv, &logFile, &logError)) {
        QTextStream(stderr) << "tallowby: " << logError << "; usage: tallowby [BUDGETFILE] [--log FILE]\n";
        return 2;
    }
    // Answered before the application object exists: no display is needed for them.
    {
        QTextStream out(stdout);
        if (const std::optional<int> rc = AnswerInfoOption(RawArguments(argc, argv), out))
            return *rc;
    }
    KeepGtkOffTheAccessibilityBus();
    TApplication app(argc, argv);
    UseOwnDialogsBesideGtk();
    TLog::Install(QStringLiteral("tallowby"));
    if (!logFile.isEmpty() && !TLog::OpenFile(logFile, &logError)) {
        QTextStream(stderr) << "tallowby: cannot write the log " << logFile << ": " << logError << "\n";
        return 1;
    }
    QApplication::setApplicationName(QStringLiteral("tallowby"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tallowby"));
    // Matches the installed desktop entry, so the desktop shows its icon for our windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("tallowby"));
    QApplication::setWindowIcon(ProgramIcon());
    installGuiErrorReport();
    InstallHelpKey();

    const QStringList args = app.arguments().mid(1);
    if (IsSelfUpdateHandOver(args)) {
        // The updater replaces the program file itself once the download is
        // verified, so nothing is copied here: a hand-over start is a normal start.
    }

    // Nothing is read or written before this check. A budget file named on the
    // command line goes to the running program with its full path.
    const QString fileToOpen = BudgetFileFromArguments(args);
    TSingleInstance instance;
    if (!instance.acquire(fileToOpen.isEmpty() ? args : QStringList{fileToOpen}))
        return 0;

    // Installed before anything is written. A quit signal ends every open dialog
    // as cancelled and every event loop; start-up then skips what is left of the
    // user's part, a running window is closed as by the user (its layout is
    // written), and the program shuts down as usual without asking anything more.
    TSettingsStore settings;
    TGuiUi ui;
    QPointer<TfmMain> mainWindow;
    bool quitRequested = false;
    TQuitSignals quit([&] {
        quitRequested = true;
        TGuiUi::SetQuitting();
        EndModalDialogsForQuit();
        if (mainWindow)
            mainWindow->CloseForQuit();
        // For a main loop that has not started yet.
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    });

    int rc = 0;
    {
        Tdm dm(&settings, &ui);
        // The window offers the merge of a conflicted copy in its status bar.
        dm.CopiesNoticedElsewhere = true;
        dm.DataModuleCreate(fileToOpen);
        QGuiApplication::setLayoutDirection(LanguageLayoutDirection(ParlexTranslator().GetLanguage()));
        InstallQtTranslations(ParlexTranslator().GetLanguage());
        qCInfo(lcUi).noquote() << "language" << ParlexTranslator().GetLanguage() << "for the locale"
                               << QLocale::system().name() << (dm.CurrentBudgetFile ? "with" : "without")
                               << "a budget file open";
        if (!quitRequested) {
            TfmMain fmMain(dm);
            QObject::connect(&instance, &TSingleInstance::activationRequested, &fmMain,
                             [&fmMain, &quitRequested](const QStringList &arguments) {
                                 if (quitRequested)
                                     return;
                                 fmMain.showNormal();
                                 fmMain.raise();
                                 fmMain.activateWindow();
                                 // Never under an open dialog: it may be working on the file that is open.
                                 const QString file = BudgetFileFromArguments(arguments);
                                 if (!file.isEmpty() && !QApplication::activeModalWidget())
                                     fmMain.OpenBudgetFileByName(file);
                             });
            mainWindow = &fmMain;
            fmMain.show();
            if (!dm.CurrentBudgetFile || quitRequested)
                QTimer::singleShot(0, &fmMain, &QWidget::close);
            rc = app.exec();
        }
        dm.DataModuleDestroy();
    }
    // An installed update starts once this instance has let go of its lock.
    if (const QString updated = TSelfUpdater::TakeRestart(); !updated.isEmpty()) {
        instance.release();
        TSelfUpdater::StartMe(updated);
    }
    return rc;
}
