// Opening an encrypted budget file against the key derivation alone, paired in
// one run (each round runs every row once, in a rotating order):
//   bench_open [--runs N]
// Each row but openssl starts as the program leaves the processor after any
// QHash look-up of a string; rows (CPU time of the work itself, medians):
//   engine     TDbConnection::open (the first read derives the key) and close
//   program    TdmStore::OpenFile with the password, as after the password question
//   kdf        PKCS5_PBKDF2_HMAC_SHA1 with the file's salt and our work factor, here
//   kdf_clean  the same after ClearUpperVectorState
//   openssl    `openssl kdf` with the same settings, in a process of its own
#include "bench_common.h"
#include "support/private_home.h"
#include "base/settings_store.h"
#include "store/vector_state.h"

#include <openssl/evp.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char **environ;

namespace {

volatile int benchmark_sink = 0;

const QString kPassword = QStringLiteral("correct horse battery staple");

qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// User and system time of one child process, in ns.
qint64 childCpuNs(const QStringList &args)
{
    QList<QByteArray> bytes;
    for (const QString &a : args)
        bytes << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        qFatal("cannot run %s", argv[0]);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s failed", argv[0]);
    const auto ns = [](const timeval &tv) { return qint64(tv.tv_sec) * 1000000000 + qint64(tv.tv_usec) * 1000; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// What any QHash<QString, ...> look-up leaves behind.
bool hashAString()
{
    static QHash<QString, int> hash{{QStringLiteral("inflow"), 1}};
    benchmark_sink = hash.value(QStringLiteral("inflow"));
    return UpperVectorStateInUse();
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    UsePrivateHome(home.path());
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int at = int(args.indexOf(QStringLiteral("--runs")));
    const int runs = at >= 0 && at + 1 < args.size() ? qMax(1, args[at + 1].toInt()) : 7;

    // A small real budget file, then encrypted the way the program does it.
    const QString file = home.filePath(QStringLiteral("encrypted.tlwf"));
    TLedgerShape shape;
    shape.transactions = 2000;
    shape.lastMonth = BenchLastMonth();
    if (const QString error = MakeLedger(file, shape); !error.isEmpty())
        qFatal("%s", qPrintable(error));
    TSettingsStore settings(home.filePath(QStringLiteral("tallowby.ini")));
    TBenchUi ui;
    {
        Tdm dm(&settings, &ui);
        dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("bench"));
        dm.InitData();
        if (!dm.SetDBPassword(kPassword))
            qFatal("cannot encrypt %s", qPrintable(file));
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file));
    const QByteArray salt = f.read(16);
    f.close();
    const int iterations = TDbConnection::keyDerivationIterations();
    {
        TDbConnection db;
        if (db.open(file, kPassword) != TOpenResult::Opened)
            qFatal("cannot open %s", qPrintable(file));
        std::printf("SQLCipher %s, kdf_iter %s, cipher %s, page %s; key derivation PBKDF2-HMAC-SHA1, %d iterations\n",
                    qPrintable(TDbConnection::cipherVersion()), qPrintable(db.scalar(QStringLiteral("PRAGMA kdf_iter")).toString()),
                    qPrintable(db.scalar(QStringLiteral("PRAGMA cipher")).toString()),
                    qPrintable(db.scalar(QStringLiteral("PRAGMA cipher_page_size")).toString()), iterations);
    }
    const QByteArray pass = kPassword.toUtf8();
    const QStringList openssl = {QStringLiteral("openssl"), QStringLiteral("kdf"), QStringLiteral("-keylen"), QStringLiteral("32"),
                                 QStringLiteral("-kdfopt"), QStringLiteral("digest:SHA1"), QStringLiteral("-kdfopt"),
                                 QStringLiteral("pass:") + kPassword, QStringLiteral("-kdfopt"),
                                 QStringLiteral("hexsalt:") + QString::fromLatin1(salt.toHex()), QStringLiteral("-kdfopt"),
                                 QStringLiteral("iter:%1").arg(iterations), QStringLiteral("PBKDF2")};

    const QStringList rows = {QStringLiteral("engine"), QStringLiteral("program"), QStringLiteral("kdf"), QStringLiteral("kdf_clean"),
                              QStringLiteral("openssl")};
    std::printf("upper halves of the AVX registers in use after a QHash look-up: %s\n", hashAString() ? "yes" : "no");
    std::map<QString, QList<double>> ms;
    for (int round = 0; round < runs; ++round) {
        for (int k = 0; k < rows.size(); ++k) {
            const QString &row = rows[(round + k) % rows.size()];
            qint64 ns = 0;
            hashAString();
            if (row == QLatin1String("engine")) {
                const qint64 t = threadCpuNs();
                TDbConnection db;
                if (db.open(file, kPassword) != TOpenResult::Opened)
                    qFatal("cannot open %s", qPrintable(file));
                db.close();
                ns = threadCpuNs() - t;
            } else if (row == QLatin1String("program")) {
                Tdm dm(&settings, &ui);
                const qint64 t = threadCpuNs();
                if (dm.OpenFile(file, kPassword) != TOpenResult::Opened)
                    qFatal("cannot open %s", qPrintable(file));
                dm.DBConnectionClose();
                ns = threadCpuNs() - t;
            } else if (row.startsWith(QLatin1String("kdf"))) {
                if (row == QLatin1String("kdf_clean"))
                    ClearUpperVectorState();
                unsigned char key[32];
                const qint64 t = threadCpuNs();
                PKCS5_PBKDF2_HMAC_SHA1(pass.constData(), int(pass.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                                       int(salt.size()), iterations, sizeof key, key);
                ns = threadCpuNs() - t;
            } else {
                ns = childCpuNs(openssl);
            }
            ms[row] << ns / 1e6;
        }
    }
    std::printf("medians of %d rounds (CPU ms):", runs);
    for (const QString &row : rows)
        std::printf(" %s %.1f", qPrintable(row), median(ms[row]));
    std::printf("\n");
    const double floor = median(ms[QStringLiteral("openssl")]);
    std::printf("x_openssl:");
    for (const QString &row : rows.mid(0, rows.size() - 1))
        std::printf(" %s %.3f", qPrintable(row), median(ms[row]) / floor);
    std::printf("\n");
    // The pairs of each round: they share the machine's state at that moment.
    QList<double> pairs;
    for (int i = 0; i < runs; ++i)
        pairs << ms[QStringLiteral("engine")][i] / ms[QStringLiteral("openssl")][i];
    std::printf("engine/openssl per round: median %.3f, lowest %.3f\n", median(pairs), *std::min_element(pairs.begin(), pairs.end()));
    return 0;
}
