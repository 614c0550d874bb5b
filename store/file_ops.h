#pragma once
// Whole-file operations on budget files: copies, moves and the trash. Each
// replacement also removes the replaced file's rollback journal, so a stale
// journal can never roll back into the new content.
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <functional>

namespace FileOps {

// Copies from to to; fails when to exists. The copy is written under to's
// partial name (to + ".~part") and linked into place when complete, so to is
// never left half written. ownerOnly gives the copy owner-only permissions.
bool copyFile(const QString &from, const QString &to, bool ownerOnly = false);
// Rename, or copy and delete across volumes. With replace an existing target
// is overwritten (in one step on one volume), otherwise the move fails when it exists.
bool moveFile(const QString &from, const QString &to, bool replace);
// Makes to a second name of from (a hard link), or an owner-only copy where
// links are not possible; fails when to exists.
bool linkOrCopy(const QString &from, const QString &to);
// Sends the file to the trash; false when there is no trash or it failed.
bool moveToTrash(const QString &file);
bool removeFile(const QString &file);
// Removes file's "-journal" left beside it (the file itself is about to change).
void settleJournal(const QString &file);
// The staging name of restore and compaction: x.tlwf -> x.~tlwf, x -> x.~
QString stagingName(const QString &file);
// The staging name of a password change: x.tlwf -> x.tlwf.~pw
QString passwordStagingName(const QString &file);
// Every name under which an operation stages content for file, in the order in
// which recovery prefers them when file itself is missing.
QStringList stagingFiles(const QString &file);
// Both names refer to the same file on disk.
bool sameFile(const QString &a, const QString &b);
// Permissions of file, or the default for a new file when it does not exist.
QFileDevice::Permissions permissionsOf(const QString &file);

// Settles what an interrupted operation left beside file. When file is missing
// and a staging file holds a database, that file takes its place. Then copies
// of content that is in place are removed; a displaced previous ledger goes to
// the trash (it stays when there is none). Returns true when file was put back.
bool recoverStaging(const QString &file);

// Tests make copies fail here (a full disk) by installing a hook that returns false.
void setCopyHook(std::function<bool(const QString &from, const QString &to)> hook);
// Tests stop an operation between two of its file steps: the hook runs before
// every step that changes a file, with the step's name.
void setStepHook(std::function<void(const QString &step)> hook);
void step(const char *name);

} // namespace FileOps
