#pragma once
// A conflicted copy that a sync tool left beside a budget file, merged into it
// (docs/sync.md, "A conflicted copy from before"): rows of the copy the file
// lacks are added, rows changed on both sides are listed and the file's kept,
// all as one action of the history; then the copy goes to the trash.
#include <QList>
#include <QString>
#include <QStringList>

class TdmTotals;

struct TCopyDifference
{
    QString Table;
    qint64 Id = 0;   // the local id both sides use for different rows
    QString Ours;    // the row as the budget file has it
    QString Theirs;  // as the copy has it
};

struct TCopyMergeResult
{
    bool Ok = true;
    QString Error;
    int Added = 0;
    QList<TCopyDifference> Differ;
    QString Action;        // the history's name for it; empty when nothing was added
    bool Trashed = false;  // the copy went to the trash (else it stays where it was)
};

// Merges copyFile (opened with password) into dm's open budget file.
TCopyMergeResult MergeConflictedCopy(TdmTotals &dm, const QString &copyFile, const QString &password);
