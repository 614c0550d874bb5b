/*
 * Writes the program's log of this run to a file the user picks and reports the outcome in a
 * message box. The constructor registers both messages with the translation table so their texts
 * follow the language.
 */
#include "run_log_command.h"

#include "base/clock.h"
#include "base/dm_ui.h"
#include "base/log.h"
#include "i18n/message_format.h"
#include "i18n/translatable.h"

#include <QDir>
#include <QStandardPaths>

TRunLogCommand::TRunLogCommand(TTranslationTable &texts, QObject *parent) : QObject(parent)
{
    texts.message(msgSaved).message(msgNotSaved);
}

QString TRunLogCommand::SuggestedFileName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a documents folder the home folder is used instead.
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(
        QStringLiteral("tallowby-log-%1.txt").arg(TClock::now().toString(QStringLiteral("yyyy-MM-dd-HHmm"))));
}

void TRunLogCommand::Save(const std::function<QString(const QString &suggested)> &askFile, TDataModuleUi &ui)
{
    const QString chosen = askFile(SuggestedFileName());
    // An empty choice means the dialog was cancelled, so nothing is written and nothing is shown.
    if (chosen.isEmpty())
        return;
    qCInfo(lcUi) << "run log saved on request";
    QString error;
    // On failure WriteRun fills error, which becomes the argument of the not-saved message.
    if (TLog::WriteRun(chosen, &error))
        ui.MessageDlg(formatMessage(msgSaved.text(), {QDir::toNativeSeparators(chosen)}), TDataModuleUi::mtInformation,
                      TDataModuleUi::mbOK);
    else
        ui.MessageDlg(formatMessage(msgNotSaved.text(), {error}), TDataModuleUi::mtError, TDataModuleUi::mbOK);
}
