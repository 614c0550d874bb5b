// Help > Save a Log of This Run: the log of the run reaches the file the user picks.
#include "base/log.h"
#include "support/main_window_fixture.h"
#include "support/test_env.h"
#include "ui/main/run_log_command.h"

#include <QAction>
#include <QFile>
#include <QMenu>

namespace {

// Adds nothing to MainWindowFixture; it only gives this test its own suite name.
struct RunLogTest : MainWindowFixture
{
};

TEST_F(RunLogTest, TheHelpMenuWritesThisRunsLogWhereTheUserSays)
{
    // The log is installed under the name the checks below expect, both as the category prefix of
    // each saved line and as the text of the run's first line.
    TLog::Install(QStringLiteral("tallowby"));
    auto *help = child<QMenu>("Help1");
    ASSERT_NE(help, nullptr);
    QAction *item = nullptr;
    // Scans the Help menu by object name; if several actions matched, the last one would win.
    for (QAction *a : help->actions())
        if (a->objectName() == QLatin1String("mnSaveLog"))
            item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Save a &Log of This Run..."));
    auto *command = window->findChild<TRunLogCommand *>();
    ASSERT_NE(command, nullptr);

    qCInfo(lcLedger, "a marker of this run");
    const QString dir = freshTestDir(QStringLiteral("runlog"));
    const QString file = dir + QStringLiteral("/log.txt");
    QString offered;
    // The callback stands in for the file dialog: it records the suggested name and answers with
    // the path the user would have picked.
    command->Save([&](const QString &suggested) { offered = suggested; return file; }, ui);
    EXPECT_TRUE(offered.endsWith(QLatin1String(".txt")) && offered.contains(QLatin1String("tallowby-log-")))
        << offered.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(log.contains(QLatin1String("tallowby.ledger: a marker of this run"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("tallowby.ui: tallowby"))) << "the run's first line names the program";
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.last().contains(QDir::toNativeSeparators(file))) << ui.messages.last().toStdString();

    // A place that cannot be written is said; a cancelled dialog says nothing.
    const int said = int(ui.messages.size());
    // Answering with the folder itself gives a path that cannot be written as a file, so exactly
    // one failure message must be added.
    command->Save([&](const QString &) { return dir; }, ui);
    ASSERT_EQ(ui.messages.size(), said + 1);
    EXPECT_TRUE(ui.messages.last().startsWith(QLatin1String("The log could not be saved: "))) << ui.messages.last().toStdString();
    // An empty answer is a cancelled dialog, so the message count must stay where the failure left
    // it.
    command->Save([](const QString &) { return QString(); }, ui);
    EXPECT_EQ(ui.messages.size(), said + 1);
}

} // namespace
