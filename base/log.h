#pragma once
// The program's log, for bug reports: one Qt logging category per layer. Warnings and
// errors always reach standard error (or the system journal); the details of this run
// are kept in memory and go to the file of --log, or to the one the user picks.
// A log line says what happened and how many, never what it was about: no amounts,
// notes, names, paths, file contents or passwords.
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcStore)  // "tallowby.store": budget files, backups, the engine
Q_DECLARE_LOGGING_CATEGORY(lcLedger) // "tallowby.ledger": changes, undo and redo
Q_DECLARE_LOGGING_CATEGORY(lcImport) // "tallowby.import": statements read and stored
Q_DECLARE_LOGGING_CATEGORY(lcUi)     // "tallowby.ui": windows and commands
Q_DECLARE_LOGGING_CATEGORY(lcUpdate) // "tallowby.update": update checks and installs
Q_DECLARE_LOGGING_CATEGORY(lcSync)   // "tallowby.sync": runs with the sync folder

namespace TLog {

// Installs the message handler and turns the details of the program's categories on.
// Messages of other categories pass through as before. Once per process.
void Install(const QString &program);
// Writes this run's lines so far and every later one to fileName as well (--log).
// False with the reason when the file cannot be written.
bool OpenFile(const QString &fileName, QString *error);
// This run's lines, the newest kLinesKept at most.
QStringList RunLines();
inline constexpr int kLinesKept = 20000;
// Writes RunLines() to fileName; false with the reason when it cannot.
bool WriteRun(const QString &fileName, QString *error);

// Takes "--log FILE" or "--log=FILE" out of main()'s arguments (up to a "--"), before
// any application object sees them. *fileName is empty when there is none; false with
// the reason when --log has no file.
bool TakeLogOption(int &argc, char **argv, QString *fileName, QString *error);

} // namespace TLog
