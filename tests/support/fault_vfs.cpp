/*
 * Wraps the default SQLite file layer so that every file opened through it forwards each call to
 * the real file, except writes, which are counted and can be made to fail. install() copies the
 * default layer, swaps in its own xOpen and registers the copy as the new default. xOpen places
 * the real file object right after a FaultFile in the block SQLite allocates, and points the file
 * at the forwarding table. failWrite() resets the counter and arms a target write and an error
 * code, which xWrite checks against its running count. The counters are atomics shared by all open
 * files, so writes are numbered across every connection together.
 */
#include "support/fault_vfs.h"

#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <cstring>

namespace {

// Set by the first install(); once it is non-null, later install() calls return at once.
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;
// One count for writes to every file opened through this layer, not one count per file.
std::atomic<int> g_writes{0};
std::atomic<int> g_failAt{0}; // 0: disarmed
// When true, every write after the armed one fails as well, not only the armed one.
std::atomic<bool> g_sticky{false};
std::atomic<int> g_code{SQLITE_FULL};

struct FaultFile
{
    sqlite3_file base;
    // Points into the same block SQLite allocated for this file, so it is never freed separately.
    sqlite3_file *real; // allocated right after this struct
};

sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<FaultFile *>(f)->real; }

int xClose(sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); }
int xRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); }
int xWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    // Example: after failWrite(3, DiskFull), writes 1 and 2 pass, write 3 returns SQLITE_FULL, and
    // 4 and later fail too. After failWrite(3, IoError), only write 3 fails and write 4 reaches
    // the disk. With g_failAt at 0 the test is skipped entirely.
    const int seen = ++g_writes;
    const int at = g_failAt.load();
    if (at > 0 && (seen == at || (seen > at && g_sticky)))
        return g_code.load();
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); }
int xSync(sqlite3_file *f, int fl) { return real(f)->pMethods->xSync(real(f), fl); }
int xFileSize(sqlite3_file *f, sqlite3_int64 *s) { return real(f)->pMethods->xFileSize(real(f), s); }
int xLock(sqlite3_file *f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file *f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file *f, int *r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
int xFileControl(sqlite3_file *f, int op, void *a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
int xSectorSize(sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file *f, int i, int s, int e, void volatile **p) { return real(f)->pMethods->xShmMap(real(f), i, s, e, p); }
int xShmLock(sqlite3_file *f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); }
void xShmBarrier(sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file *f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); }
int xFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p) { return real(f)->pMethods->xFetch(real(f), o, n, p); }
int xUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p) { return real(f)->pMethods->xUnfetch(real(f), o, p); }

int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *ff = reinterpret_cast<FaultFile *>(f);
    // ff + 1 is the first byte past the FaultFile; szOsFile was enlarged in install() to reserve
    // exactly this room for the real file.
    ff->real = reinterpret_cast<sqlite3_file *>(ff + 1);
    const int rc = g_real->xOpen(g_real, name, ff->real, flags, outFlags);
    // The engine closes a file only when its methods are set.
    ff->base.pMethods = ff->real->pMethods ? &g_methods : nullptr;
    return rc;
}

} // namespace

namespace FaultVfs {

void install()
{
    if (g_real)
        return;
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = *g_real;
    g_vfs.zName = "tallowby-fault";
    // SQLite allocates szOsFile bytes per open file, so this covers the wrapper and the real
    // layer's own file object behind it.
    g_vfs.szOsFile = int(sizeof(FaultFile)) + g_real->szOsFile;
    g_vfs.xOpen = xOpen;
    // Version 3 tells SQLite that the table includes the shared-memory entries and
    // xFetch/xUnfetch, all of which are filled in here.
    g_methods = sqlite3_io_methods{3,      xClose,     xRead,      xWrite,       xTruncate,   xSync,
                                   xFileSize, xLock,   xUnlock,    xCheckReservedLock, xFileControl, xSectorSize,
                                   xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch,
                                   xUnfetch};
    // The second argument 1 makes this layer the default for connections opened afterwards.
    sqlite3_vfs_register(&g_vfs, 1);
}

void failWrite(int at, Fault fault)
{
    g_writes = 0;
    g_sticky = fault == Fault::DiskFull;
    g_code = fault == Fault::DiskFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    // The target is stored last, so a write that sees the new target also sees the reset counter
    // and the chosen mode.
    g_failAt = at;
}

void disarm()
{
    // g_sticky and g_code keep their values, but with the target at 0 xWrite never consults them.
    g_failAt = 0;
    g_writes = 0;
}

int writes() { return g_writes; }

} // namespace FaultVfs
