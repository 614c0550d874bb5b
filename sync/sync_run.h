#pragma once
// One exchange with the sync folder (docs/sync.md, "A sync run"): settle what
// the budget file still owes its own log, send what the write layer captured,
// apply what the other computers wrote, compact. The first run of a budget
// file sets the folder up (an empty folder) or joins it (a new, empty budget
// file). tallowby-cli sync runs it.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class TDbConnection;

struct TSyncOptions
{
    QString Folder;
    // The ledger's password, or the sync passphrase of a ledger without one.
    QString Secret;
    // Computers no longer to wait for (docs/sync.md, "Members").
    QList<quint64> Forget;
    // Own records between two snapshots, at least (and a quarter of the ledger's rows).
    qint64 SnapshotEvery = 10000;
};

struct TSyncReport
{
    bool Ok = true;       // nothing refused, nothing failed
    bool SetUp = false;   // this run set the folder up
    bool Joined = false;  // this run joined the folder
    int Sent = 0;         // records of this computer written
    int Applied = 0;      // records of others applied
    int Computers = 0;    // other computers with a log in the folder
    int Waiting = 0;      // records not in the folder yet, rows waiting for a reference
    quint64 Computer = 0; // this computer's id
    QStringList Problems; // what failed: one sentence each, for a person
    QStringList Notes;    // what waits or needs a look, without failing
    QSet<QString> ChangedTables;
};

TSyncReport SyncRun(TDbConnection &db, const TSyncOptions &options);

// The computer id of a budget file that syncs; 0 when it does not.
quint64 SyncComputerOf(TDbConnection &db);
// The folder of the last run that opened its folder (the window syncs with it);
// empty when none, or after SyncStopFolder.
QString SyncFolderOf(TDbConnection &db);
// The window no longer syncs the file by itself; its sync tables stay, so a later
// run with the same folder goes on where it stopped.
void SyncStopFolder(TDbConnection &db);
