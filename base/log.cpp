/*
 * Collects every Qt message of the process into a bounded in-memory list of timestamped lines,
 * which can also be mirrored to a file, and passes each message on to the handler that was
 * installed before, except debug and info messages of the program's own categories. Install sets
 * the handler once per process. OpenFile first copies the lines kept so far and then receives
 * every later line. RunLines and WriteRun take a snapshot under the same mutex the handler uses.
 * TakeLogOption works on main()'s raw arguments before anything else parses them.
 */
#include "log.h"

#include "clock.h"
#include "program_version.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QSysInfo>
#include <deque>
#include <memory>

// Only warnings show where nobody installed the log (tests, tools linking the core).
Q_LOGGING_CATEGORY(lcStore, "tallowby.store", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLedger, "tallowby.ledger", QtWarningMsg)
Q_LOGGING_CATEGORY(lcImport, "tallowby.import", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "tallowby.ui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdate, "tallowby.update", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSync, "tallowby.sync", QtWarningMsg)

namespace {

// Shared by the handler and the TLog functions; the mutex guards lines and file, which are written
// from whatever thread logs.
struct TLogState
{
    QMutex mutex;
    std::deque<QString> lines;
    std::unique_ptr<QFile> file;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

// A function-local static is built at first use, and C++ makes that construction safe even when
// the first use comes from two threads at once.
TLogState &state()
{
    static TLogState s;
    return s;
}

const char *typeName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

// 9 is the length of "tallowby.", so only categories under that prefix count as the program's own.
bool ownCategory(const char *category)
{
    return category && qstrncmp(category, "tallowby.", 9) == 0;
}

void keep(TLogState &s, const QString &line)
{
    s.lines.push_back(line);
    // The oldest lines are dropped first, so at most kLinesKept lines stay in memory however long
    // the run.
    while (s.lines.size() > size_t(TLog::kLinesKept))
        s.lines.pop_front();
    if (s.file) {
        s.file->write(line.toUtf8() + '\n');
        // Flushing after each line lets the file hold everything up to a crash.
        s.file->flush();
    }
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    TLogState &s = state();
    {
        // The line is formatted before the lock is taken, which keeps the locked section short.
        const QString line = QStringLiteral("%1 %2 %3: %4")
                                 .arg(TClock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                                      QLatin1String(typeName(type)),
                                      QLatin1String(context.category ? context.category : "default"), message);
        QMutexLocker lock(&s.mutex);
        keep(s, line);
    }
    // The details of our own categories stay in the log; everything else reaches
    // standard error or the journal as it did without us.
    if (ownCategory(context.category) && (type == QtDebugMsg || type == QtInfoMsg))
        return;
    // Without a previous handler, the message reaches only this log.
    if (s.previous)
        s.previous(type, context, message);
}

} // namespace

namespace TLog {

void Install(const QString &program)
{
    TLogState &s = state();
    if (s.installed)
        return;
    s.installed = true;
    s.previous = qInstallMessageHandler(handler);
    // Turns debug and info on for the program's own categories, which are otherwise declared to
    // show only warnings.
    QLoggingCategory::setFilterRules(QStringLiteral("tallowby.*=true"));
    qCInfo(lcUi).noquote() << program << ProgramVersion() << "with Qt" << qVersion() << "on"
                           << QSysInfo::prettyProductName() << QSysInfo::currentCpuArchitecture();
}

bool OpenFile(const QString &fileName, QString *error)
{
    auto file = std::make_unique<QFile>(fileName);
    // When opening fails, any file opened earlier stays in use.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (error)
            *error = file->errorString();
        return false;
    }
    TLogState &s = state();
    QMutexLocker lock(&s.mutex);
    // The copy and the takeover happen under one lock, so no line from another thread is lost or
    // written twice in between.
    for (const QString &line : s.lines)
        file->write(line.toUtf8() + '\n');
    file->flush();
    s.file = std::move(file);
    return true;
}

QStringList RunLines()
{
    TLogState &s = state();
    QMutexLocker lock(&s.mutex);
    return QStringList(s.lines.begin(), s.lines.end());
}

bool WriteRun(const QString &fileName, QString *error)
{
    QSaveFile file(fileName);
    // QSaveFile replaces the target only on commit, so a failed write leaves the old file whole.
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        for (const QString &line : RunLines())
            file.write(line.toUtf8() + '\n');
        if (file.commit())
            return true;
    }
    if (error)
        *error = file.errorString();
    return false;
}

bool TakeLogOption(int &argc, char **argv, QString *fileName, QString *error)
{
    fileName->clear();
    // Moves the tail left together with the closing null; for argc 4, remove(1, 2) sets
    // argv[1]=argv[3] and argv[2]=argv[4] (the null), and argc becomes 2.
    auto remove = [&](int at, int count) {
        for (int i = at; i + count <= argc; ++i)
            argv[i] = argv[i + count]; // argv[argc] is the closing null
        argc -= count;
    };
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--")
            break;
        if (a.startsWith("--log=")) {
            *fileName = QString::fromLocal8Bit(a.mid(6));
            remove(i, 1);
        } else if (a == "--log") {
            if (i + 1 < argc)
                *fileName = QString::fromLocal8Bit(argv[i + 1]);
            // When "--log" is the last argument, only it is removed and fileName stays empty,
            // which leads to the error below.
            remove(i, std::min(2, argc - i));
        } else {
            continue;
        }
        if (fileName->isEmpty()) {
            if (error)
                *error = QStringLiteral("option --log needs a file");
            return false;
        }
        // Only the first --log is taken; any later one stays in argv.
        return true;
    }
    return true;
}

} // namespace TLog
