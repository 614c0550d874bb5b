#pragma once
// The strip at the top of the main window that says the open budget file was
// replaced on disk (a sync tool renamed another copy over it) and offers to open
// what is there now. It does not wait for an answer: until the file is reopened,
// changes are refused with the same words.
#include <QWidget>
#include <functional>

class TBudgetFileWatch;
class TMainContext;
class TTranslationTable;
class QLabel;
class QPushButton;

class TReplacedNotice : public QWidget
{
public:
    TReplacedNotice(TMainContext &main, TTranslationTable &texts, QWidget *parent);
    ~TReplacedNotice() override;

    // Follows the file open now; the strip goes when another (or the same one afresh) is open.
    void Follow();
    // Closes the replaced copy and opens the budget file as it is on disk now.
    void Reopen();

    // After the notice appeared: the window's caption and commands follow.
    std::function<void()> Shown;

    QLabel *laReplacedNotice = nullptr;
    QPushButton *btReopenReplaced = nullptr;

private:
    void showNotice();

    TMainContext &FMain;
    TBudgetFileWatch *FWatch = nullptr;
};
