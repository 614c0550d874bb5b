#pragma once
#include "base/dm_ui.h"

#include <QList>
#include <QStringList>

#include <functional>

// Answers the data module's questions from a script and records what it was shown.
class TScriptedUi : public TDataModuleUi
{
public:
    QStringList passwords;  // answers to the password prompt, in order; cancel when empty
    int answer = mrNo;      // answer to Yes/No questions
    QList<int> answers;     // answers to the next Yes/No questions, in order; then answer
    QStringList messages;   // every message shown
    int passwordPrompts = 0;
    QList<bool> promptsAgain; // the "again" of every password prompt

    int MessageDlg(const QString &text, TMsgType, TMsgButtons buttons) override
    {
        messages << text;
        if (buttons != mbYesNo)
            return mrOk;
        return answers.isEmpty() ? answer : answers.takeFirst();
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

    // The welcome dialog (none set: the answer of a user who just proceeds at the
    // first start and leaves otherwise) and the initial category dialog (none set:
    // closed).
    std::function<int(TWelcomeRequest &request)> welcome;
    int Welcome(TWelcomeRequest &request) override
    {
        return welcome ? welcome(request) : TDataModuleUi::Welcome(request);
    }
    std::function<bool(const std::function<bool(const QString &)> &exists,
                       const std::function<void(TCategory &)> &add, const QString &expenseName)>
        initialCategories;
    bool InitialCategories(const std::function<bool(const QString &)> &exists,
                           const std::function<void(TCategory &)> &add, const QString &expenseName) override
    {
        return initialCategories && initialCategories(exists, add, expenseName);
    }

    // The CSV mapping dialog: none set means the user cancels it.
    std::function<bool(const QString &fileName, TCSVConfig *config)> csvMapping;
    bool GetCSVConfig(const QString &fileName, TCSVConfig *config) override
    {
        return csvMapping && csvMapping(fileName, config);
    }

    // Progress: what was shown, and the step at which the user presses Cancel
    // (-1: never).
    QStringList progressTitles;
    QList<int> progressSteps;
    int progressEnds = 0;
    int cancelAtStep = -1;
    void ProgressBegin(const QString &title, int) override { progressTitles << title; }
    bool ProgressStep(int position) override
    {
        progressSteps << position;
        return cancelAtStep < 0 || progressSteps.size() < cancelAtStep;
    }
    void ProgressEnd() override { ++progressEnds; }
};
