#pragma once
// Whole-file operations on budget files: copies, moves and the trash. Each
// replacement also removes the replaced file's rollback journal, so a stale
// journal can never roll back into the new content.
#include <QString>
#include <functional>

namespace FileOps {

// Copies from to to; fails when to exists. The copy is written under a
// temporary name and renamed into place, so to is never left half written.
bool copyFile(const QString &from, const QString &to);
// Rename, or copy and delete across volumes. With replace an existing target
// is overwritten, otherwise the move fails when it exists.
bool moveFile(const QString &from, const QString &to, bool replace);
// Sends the file to the trash; false when there is no trash or it failed.
bool moveToTrash(const QString &file);
bool removeFile(const QString &file);
// Removes file's "-journal" left beside it (the file itself is about to change).
void settleJournal(const QString &file);
// The staging name of restore and compaction: x.tlwf -> x.~tlwf, x -> x.~
QString stagingName(const QString &file);

// Tests make copies fail here (a full disk) by installing a hook that returns false.
void setCopyHook(std::function<bool(const QString &from, const QString &to)> hook);

} // namespace FileOps
