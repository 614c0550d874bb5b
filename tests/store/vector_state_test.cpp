#include <gtest/gtest.h>

#include "store/engine.h"
#include "store/vector_state.h"
#include "support/test_env.h"

#include <QDir>
#include <QHash>
#include <algorithm>
#include <limits>
#include <time.h>

namespace {
volatile int sink = 0;

// What any QHash look-up of a string leaves behind in this process.
void hashAString()
{
    static const QHash<QString, int> hash{{QStringLiteral("inflow"), 1}};
    sink = hash.value(QStringLiteral("inflow"));
}

qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

qint64 timedOpen(const QString &file, const QString &password)
{
    const qint64 t = threadCpuNs();
    TDbConnection db;
    EXPECT_EQ(db.open(file, password), TOpenResult::Opened);
    return threadCpuNs() - t;
}
} // namespace

TEST(VectorState, ClearingLeavesTheUpperHalvesUnused)
{
    hashAString();
    if (!UpperVectorStateInUse())
        GTEST_SKIP() << "this processor does not report the state, or the hash left it clean";
    ClearUpperVectorState();
    EXPECT_FALSE(UpperVectorStateInUse());
}

// The key derivation takes as long after Qt's hashing as from a clean state. On
// a processor that pays for the dirty state it took about twice as long.
TEST(VectorState, EncryptedOpenIsAsFastAfterQtHashing)
{
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("secret.tlwf"));
    const QString password = QStringLiteral("pass word");
    ASSERT_TRUE(TDbConnection::createFile(file, password));
    qint64 clean = std::numeric_limits<qint64>::max(), afterHash = clean;
    for (int i = 0; i < 3; ++i) {
        ClearUpperVectorState();
        clean = std::min(clean, timedOpen(file, password));
        hashAString();
        afterHash = std::min(afterHash, timedOpen(file, password));
    }
    EXPECT_LT(double(afterHash), 1.35 * double(clean)) << "clean " << clean / 1000000 << " ms, after hashing "
                                                        << afterHash / 1000000 << " ms";
}
