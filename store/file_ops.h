#pragma once
// Whole-file operations on budget files: copies, moves and the trash. Each
// replacement also removes the replaced file's rollback journal, so a stale
// journal can never roll back into the new content.
#include <QDateTime>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <functional>

namespace FileOps {

// Copies from to to; fails when to exists. The copy is written as a file without
// a name (or, where the file system has none such, under to's partial name) and
// linked into place when complete, so to is never left half written and a copy
// stopped half way leaves nothing. ownerOnly gives the copy owner-only permissions.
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
// The name under which a file is written until it is complete: x -> x.~part
QString partName(const QString &file);
// The staging name of a password change: x.tlwf -> x.tlwf.~pw
QString passwordStagingName(const QString &file);
// Where a copy saved over an existing file waits until it replaces it: x -> x.~copy
QString copyStagingName(const QString &dest);
// Every name under which an operation stages content for file, in the order in
// which recovery prefers them when file itself is missing.
QStringList stagingFiles(const QString &file);
// Both names refer to the same file on disk.
bool sameFile(const QString &a, const QString &b);
// The file an operation must work on: a symbolic link is followed to its target
// (also one that does not exist yet), so replacing it keeps the link. Absolute.
QString realFile(const QString &file);
// Why a missing file cannot be found: its name came in another encoding than
// UTF-8 and was read with replacement characters, so no name we could form
// reaches it. Empty when that is not the case.
QString unreadableNameReason(const QString &file);
// Why file (or the folder that must hold its journal and staging copies) cannot
// be changed; empty when it can. The mode bits count even where the user could
// write anyway (root), so a file marked read-only is never replaced.
QString readOnlyReason(const QString &file);
// A name beside file, in its own folder, for its previous content, that a person
// understands and no recovery ever touches: "NAME (before restore 2026-12-13 14.05).tlwf".
QString previousName(const QString &file, const QString &what, const QDateTime &when);
// Whether name has the form of previousName for file.
bool isPreviousName(const QString &file, const QString &name);
// Permissions of file, or the default for a new file when it does not exist.
QFileDevice::Permissions permissionsOf(const QString &file);

// Settles what an interrupted operation left beside file; the caller holds the
// file's lock. When file is missing and a staging file holds a database, that
// file takes its place. Then unfinished copies (under a partial name, or beside
// their journal) and copies of content that is in place are removed;
// content of its own goes to the trash under a name a person understands (it
// stays beside file when there is no trash). notes gets one line for a person
// per thing done; password, when known, lets it say whether a copy sent to the
// trash holds fewer transactions than file. Returns true when file was put back.
bool recoverStaging(const QString &file, QStringList *notes = nullptr, const QString &password = {});
// Copies a synchronisation service made beside file when two computers changed
// it ("NAME.sync-conflict-*.tlwf", "NAME (conflicted copy ...).tlwf", "NAME (1).tlwf"):
// one line per copy for notes. They are only named, never opened or removed.
void conflictCopies(const QString &file, QStringList *notes);
// The conflicted copies beside file (the names sync tools give them), by name.
QStringList conflictCopyFiles(const QString &file);
// Sends a previous ledger (under its previousName) to the trash; without a
// usable trash it stays where it is and keptAt names it. True when trashed.
bool keepPrevious(const QString &previous, QString *keptAt);
// Why the last copy or move failed, in the system's words ("No space left on device").
QString lastError();

// Tests make copies fail here (a full disk) by installing a hook that returns false.
void setCopyHook(std::function<bool(const QString &from, const QString &to)> hook);
// Tests stop an operation between two of its file steps: the hook runs before
// every step that changes a file, with the step's name.
void setStepHook(std::function<void(const QString &step)> hook);
void step(const char *name);

} // namespace FileOps
