#include <gtest/gtest.h>

#include "app/gui/gui_ui.h"
#include "app/gui/quit_signals.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <csignal>

// Each signal a session or a terminal sends to end a program reaches the quit,
// once per signal, through the event loop.
TEST(QuitSignals, LogoutInterruptAndHangUpReachTheQuit)
{
    int quits = 0;
    TQuitSignals quit([&quits] { ++quits; });
    int expected = 0;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        ASSERT_EQ(::raise(sig), 0);
        ++expected;
        QElapsedTimer waited;
        waited.start();
        while (quits < expected && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(quits, expected);
    }
}

// Dialogs open one inside the other (an editor, and the question it asks) end as
// cancelled; a dialog the returning code opens next does not wait; the main
// loop ends.
TEST(QuitSignals, NestedDialogsEndAsCancelledAndNothingWaitsAfterThem)
{
    int editor = -1, later = -1, question = -1;
    TGuiUi ui;
    QTimer::singleShot(0, [&] {
        QDialog outer;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [] { EndModalDialogsForQuit(); });
            question = ui.MessageDlg(QStringLiteral("Keep the changes?"), TDataModuleUi::mtConfirmation,
                                     TDataModuleUi::mbYesNo);
        });
        editor = outer.exec();
        QDialog next;
        later = next.exec();
    });
    // Should the quit fail to end the dialogs, they are ended here and the test fails.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
        QCoreApplication::exit(1);
    });
    watchdog.start(10000);
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_EQ(question, TDataModuleUi::mrNo);
    EXPECT_EQ(editor, QDialog::Rejected);
    EXPECT_EQ(later, QDialog::Rejected);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
