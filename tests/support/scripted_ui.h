#pragma once
#include "base/dm_ui.h"

#include <QStringList>

// Answers the data module's questions from a script and records what it was shown.
class TScriptedUi : public TDataModuleUi
{
public:
    QStringList passwords;  // answers to the password prompt, in order; cancel when empty
    int answer = mrNo;      // answer to Yes/No questions
    QStringList messages;   // every message shown
    int passwordPrompts = 0;
    QList<bool> promptsAgain; // the "again" of every password prompt

    int MessageDlg(const QString &text, TMsgType, TMsgButtons buttons) override
    {
        messages << text;
        return buttons == mbYesNo ? answer : mrOk;
    }
    bool GetPassword(QString *password, bool again) override
    {
        ++passwordPrompts;
        promptsAgain << again;
        if (passwords.isEmpty())
            return false;
        *password = passwords.takeFirst();
        return true;
    }
    bool SelectFolder(const QString &, const QString &, QString *) override { return false; }
};
