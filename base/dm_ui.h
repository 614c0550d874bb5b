#pragma once
// What the data module asks of the user. The desktop program installs dialogs;
// the command-line tool and tests install their own answers.
#include <QString>
#include <functional>

class TCategory;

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
    virtual bool InitialCategories(const std::function<bool(const QString &name)> &exists,
                                   const std::function<void(TCategory &category)> &add)
    {
        Q_UNUSED(exists);
        Q_UNUSED(add);
        return false;
    }
};

// Answers nothing: messages go to stderr, prompts are cancelled, questions answered No.
class TSilentUi : public TDataModuleUi
{
public:
    int MessageDlg(const QString &text, TMsgType type, TMsgButtons buttons) override;
    bool GetPassword(QString *, bool) override { return false; }
    bool SelectFolder(const QString &, const QString &, QString *) override { return false; }
};
