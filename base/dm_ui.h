#pragma once
// What the data module asks of the user. The desktop program installs dialogs;
// the command-line tool and tests install their own answers.
#include <QString>
#include <functional>

class TCategory;
struct TCSVConfig;

// One budget file entry as the welcome dialog sets it up.
struct TWelcomeRequest
{
    enum TDialogType { dtFirstStart = 1, dtAdd = 2, dtEdit = 3 };
    enum TAction { acNone = 0, acCreate = 1, acUse = 2, acRestore = 3 };
    int DialogType = dtAdd;
    QString FileName;
    QString Alias;
    QString BackupFile;
    // Whether another entry of the registry already uses the alias / file name.
    std::function<bool(const QString &alias)> AliasTaken;
    std::function<bool(const QString &fileName)> FileNameTaken;
};

class TDataModuleUi
{
public:
    enum TMsgType { mtInformation, mtWarning, mtError, mtConfirmation };
    enum TMsgButtons { mbOK, mbYesNo };
    enum TMsgResult { mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

    virtual ~TDataModuleUi() = default;
    // A message box under an empty title; returns the button pressed.
    virtual int MessageDlg(const QString &text, TMsgType type, TMsgButtons buttons) = 0;
    // The prompt for the password of a protected budget file; false when cancelled.
    // again: a password entered at this prompt did not open the file either.
    virtual bool GetPassword(QString *password, bool again) = 0;
    // Lets the user pick a folder for the data; false when cancelled.
    virtual bool SelectFolder(const QString &title, const QString &start, QString *folder) = 0;
    // The initial category dialog: offers the initial categories, skips names for
    // which exists() is true, adds each chosen one; true when it added any.
    // expenseName: the data module's name of the expense type, for the Type column.
    virtual bool InitialCategories(const std::function<bool(const QString &name)> &exists,
                                   const std::function<void(TCategory &category)> &add,
                                   const QString &expenseName)
    {
        Q_UNUSED(exists);
        Q_UNUSED(add);
        Q_UNUSED(expenseName);
        return false;
    }
    // The welcome dialog: fills the request and returns the chosen TAction,
    // acNone when the user leaves. Without anyone to ask, the first start takes
    // the proposed file (made when missing) and nothing else is set up.
    virtual int Welcome(TWelcomeRequest &request);
    // The column mapping of a CSV statement (the mapping dialog): fills config,
    // with the opened data, and returns true when the user confirmed it.
    virtual bool GetCSVConfig(const QString &fileName, TCSVConfig *config)
    {
        Q_UNUSED(fileName);
        Q_UNUSED(config);
        return false;
    }

    // Progress of long work, with Cancel. Every ProgressBegin is followed by one
    // ProgressEnd; max 0 means the end is not known. ProgressStep returns false
    // once the user has cancelled. The caller never waits for events in between:
    // the program keeps its window responsive (and its controls disabled) itself.
    virtual void ProgressBegin(const QString &title, int max)
    {
        Q_UNUSED(title);
        Q_UNUSED(max);
    }
    virtual bool ProgressStep(int position)
    {
        Q_UNUSED(position);
        return true;
    }
    virtual void ProgressEnd() {}
};

// Answers nothing: messages go to stderr, prompts are cancelled, questions answered No.
class TSilentUi : public TDataModuleUi
{
public:
    int MessageDlg(const QString &text, TMsgType type, TMsgButtons buttons) override;
    bool GetPassword(QString *, bool) override { return false; }
    bool SelectFolder(const QString &, const QString &, QString *) override { return false; }
    // No mapping dialog: CSV statements are not read.
    bool GetCSVConfig(const QString &, TCSVConfig *) override { return false; }
    // Nobody to press Cancel: the work always goes on.
    void ProgressBegin(const QString &, int) override {}
    bool ProgressStep(int) override { return true; }
    void ProgressEnd() override {}
};
