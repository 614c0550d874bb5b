#pragma once
// Watches the open budget file and its folder, so that a copy renamed over it
// (a sync tool delivering another computer's version) or its removal is noticed
// while the window is open, not at the next change. The data module decides
// (TdmStore::CheckReplacedOnDisk) and from then on refuses every write.
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>

class TdmStore;

class TBudgetFileWatch : public QObject
{
public:
    explicit TBudgetFileWatch(TdmStore &dm, QObject *parent = nullptr);

    // Follows the file open now; called after every open and reload.
    void Follow();
    // Called once per open file when it was found replaced, with its name.
    std::function<void(const QString &fileName)> OnReplaced;

private:
    void check();

    TdmStore &FDm;
    QFileSystemWatcher FWatcher;
    // A rename comes with several changes of the folder: they are looked at once.
    QTimer FSettle;
    bool FTold = false;
};
