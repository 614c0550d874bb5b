/*
 * Runs the command-line program. main takes out the log option, finds the registered command named
 * by the first word, builds that command's application object, and answers --version and help
 * itself. It then parses the remaining words into a TCliArgs against the command's option lists
 * and checks them against the command's synopsis; only then does it call run. Commands live in the
 * table that cliCommands returns, and TCliRegistration fills it. g_running and g_refused link
 * cliRefuse to main: once a command refuses through cliRefuse, the exit code is cliUsage whatever
 * run returns. Output goes through two QTextStream objects that main flushes before it returns.
 */
#include "cli.h"

#include "base/log.h"
#include "base/program_version.h"
#include "cli_help.h"

#include <QCoreApplication>
#include <cstdio>

// Splits the words into positional ones and options. A word counts as an option only when it
// starts with "--" and is not "--" itself, so "-h" or a lone "--" goes to positional. Parsing
// stops at the first error; error is then set, and the options read so far stay stored.
TCliArgs::TCliArgs(const QStringList &args, const QStringList &valueOptions, const QStringList &flags)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (!a.startsWith(QLatin1String("--")) || a == QLatin1String("--")) {
            positional << a;
            continue;
        }
        QString name = a, val;
        const int eq = a.indexOf(QLatin1Char('='));
        // eq is at least 2 here, because the word starts with "--". "--password-env=PW" gives the
        // name "--password-env" and the value "PW". The check below refuses this form for any name
        // not in valueOptions, which includes flags and "--json".
        if (eq > 0) {
            name = a.left(eq);
            val = a.mid(eq + 1);
        } else if (valueOptions.contains(a)) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("option %1 needs a value").arg(a);
                return;
            }
            // The next word is taken as the value even when it starts with "--": "--month --json"
            // stores "--json" as the month.
            val = args.at(++i);
        } else if (!flags.contains(a) && a != QLatin1String("--json")) {
            error = QStringLiteral("unknown option %1").arg(a);
            return;
        }
        if (!valueOptions.contains(name) && eq > 0) {
            error = QStringLiteral("unknown option %1").arg(name);
            return;
        }
        // Flags and "--json" are stored with an empty value, so callers test them with has(). A
        // repeated option overwrites the earlier value in the QMap, so the last one wins.
        m_options.insert(name, val);
    }
}

std::map<QString, TCliCommand> &cliCommands()
{
    // A function-local static is built on first use, so a TCliRegistration constructed during
    // static initialisation finds the map ready, whatever order the translation units are
    // initialised in.
    static std::map<QString, TCliCommand> commands;
    return commands;
}

TCliRegistration::TCliRegistration(const QString &name, TCliCommand command)
{
    // Assigning through operator[] means a second registration under the same name replaces the
    // first.
    cliCommands()[name] = std::move(command);
}

QTextStream &cliOut()
{
    // What is written collects in the QTextStream buffer until flush, so the paths that print call
    // flush before they return.
    static QTextStream s(stdout);
    return s;
}

QTextStream &cliErr()
{
    static QTextStream s(stderr);
    return s;
}

bool cliPasswordFromEnv(const TCliArgs &args, const QString &option, QString *password)
{
    // The password is cleared first, so it is empty on every path that reads none, a refusal
    // included.
    password->clear();
    if (!args.has(option))
        return true;
    const QByteArray var = args.value(option).toLocal8Bit();
    // The option's value names a variable; it is not the secret itself. An empty name or an unset
    // variable goes through cliRefuse, which also sets g_refused, so main ends with cliUsage even
    // if the command carries on.
    if (var.isEmpty() || !qEnvironmentVariableIsSet(var.constData())) {
        cliRefuse(QStringLiteral("environment variable %1 (%2) is not set").arg(args.value(option), option));
        return false;
    }
    *password = qEnvironmentVariable(var.constData());
    return true;
}

namespace {

// Set by main once the command is found; cliRefuse looks it up to add the command's synopsis.
QString g_running;   // name of the running command
// Set by cliRefuse; once it is true, main turns any exit code of the command into cliUsage.
bool g_refused = false;

// The usage up to the first two blanks, trimmed: "init FILE  what it does" gives "init FILE". A
// usage without two blanks is used whole.
QString synopsis(const TCliCommand &command)
{
    const qsizetype gap = command.usage.indexOf(QLatin1String("  "));
    return (gap < 0 ? command.usage : command.usage.left(gap)).trimmed();
}

QStringList words(const TCliCommand &command)
{
    // Drops the first word, the command's name: "init FILE" gives ["FILE"].
    return synopsis(command).split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1);
}

QStringList argumentNames(const TCliCommand &command)
{
    QStringList names;
    for (const QString &w : words(command)) {
        // Arguments are the leading words that are all upper case and start with neither '-' nor
        // '['; the first other word ends the list. For "report FILE --month YYYY-MM" only FILE
        // counts.
        if (w.startsWith(QLatin1Char('-')) || w.startsWith(QLatin1Char('[')) || w != w.toUpper())
            break;
        names << w;
    }
    return names;
}

// The closest of the candidates to a mistyped word: one that begins with it, or one a
// few letters away; empty when none is close enough to be meant.
QString closest(const QString &typed, const QStringList &candidates)
{
    // Edit distance (insertions, deletions, substitutions) kept in a single row. diagonal holds
    // the previous row's value at j - 1 before that cell is overwritten.
    auto distance = [](const QString &a, const QString &b) {
        QList<int> row(b.size() + 1);
        for (int j = 0; j <= b.size(); ++j)
            row[j] = j;
        for (int i = 1; i <= a.size(); ++i) {
            int diagonal = row[0];
            row[0] = i;
            for (int j = 1; j <= b.size(); ++j) {
                const int above = row[j];
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        return row[b.size()];
    };
    // Only the typed word is lower-cased; the candidates are compared as they are.
    const QString word = typed.toLower();
    QStringList starting;
    // A typed prefix of two letters or more that exactly one candidate starts with picks that
    // candidate outright. With two or more such candidates, edit distance decides.
    for (const QString &c : candidates)
        if (word.size() >= 2 && c.startsWith(word))
            starting << c;
    if (starting.size() == 1)
        return starting.first();
    QString best;
    // The allowed distance grows with the length. A six-letter word gives a bound of 3, so up to 2
    // edits pass; a three-letter word gives 2, so 1 edit passes. Because the comparison is strict,
    // a tie keeps the earlier candidate.
    int bestDistance = std::max<int>(1, int(word.size()) / 3) + 1;
    for (const QString &c : candidates) {
        const int d = distance(word, c);
        if (d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

QStringList commandNames()
{
    QStringList names;
    // Names come in the map's key order, so on a tie the suggestion is the alphabetically earlier
    // name.
    for (const auto &[name, command] : cliCommands())
        names << name;
    return names;
}

// " (did you mean summary?)" when a name is close to the mistyped one.
QString didYouMean(const QString &typed, const QStringList &candidates)
{
    const QString guess = closest(typed, candidates);
    return guess.isEmpty() ? QString() : QStringLiteral(" (did you mean %1?)").arg(guess);
}

// Returns cliUsage without setting g_refused; main returns it directly, before any command runs.
int unknownCommand(const QString &name)
{
    cliErr() << "tallowby-cli: unknown command " << name << didYouMean(name, commandNames())
             << "; the commands: tallowby-cli help\n";
    cliErr().flush();
    return cliUsage;
}

QStringList requiredOptions(const TCliCommand &command)
{
    QStringList options;
    // depth is updated after the test, so an option counts only when no bracket is open before its
    // word. In "--month YYYY-MM [--pdf OUT]" only --month is required.
    int depth = 0;
    for (const QString &w : words(command)) {
        if (depth == 0 && w.startsWith(QLatin1String("--")))
            options << w;
        depth += int(w.count(QLatin1Char('['))) - int(w.count(QLatin1Char(']')));
    }
    return options;
}

// What is wrong with the call before the command runs; empty when nothing.
QString checkCall(const TCliCommand &command, const TCliArgs &args)
{
    // A missing value is reported as it is. For an unknown option, the name after the fixed prefix
    // is matched against the command's options plus --json and --help to add a suggestion.
    if (!args.error.isEmpty()) {
        static const QString unknown = QStringLiteral("unknown option ");
        if (!args.error.startsWith(unknown))
            return args.error;
        QStringList options = command.valueOptions + command.flags;
        options << QStringLiteral("--json") << QStringLiteral("--help");
        return args.error + didYouMean(args.error.mid(unknown.size()), options);
    }
    const QStringList names = argumentNames(command);
    // Accepts from the number of argument names up to that number plus optionWords. With the name
    // FILE and no positional words, the message is "wants 1 argument (FILE), got 0"; the
    // two-argument arg call fills %2 and %3 at once.
    if (args.positional.size() < names.size() || args.positional.size() > names.size() + command.optionWords)
        return QStringLiteral("wants %1 argument%2 (%3), got %4")
            .arg(names.size())
            .arg(names.size() == 1 ? QString() : QStringLiteral("s"), names.join(QLatin1Char(' ')))
            .arg(args.positional.size());
    // Reached only when the count fits; the first missing required option is reported.
    for (const QString &option : requiredOptions(command))
        if (!args.has(option))
            return QStringLiteral("%1 is missing").arg(option);
    return {};
}

} // namespace

// Prints the program name, the running command and what is wrong, and adds the synopsis when the
// running command is registered. g_refused makes the refusal stick: main reports cliUsage even if
// the command later returns something else.
int cliRefuse(const QString &what)
{
    const auto it = cliCommands().find(g_running);
    cliErr() << "tallowby-cli " << g_running << ": " << what;
    if (it != cliCommands().end())
        cliErr() << "; usage: tallowby-cli " << synopsis(it->second);
    cliErr() << "\n";
    cliErr().flush();
    g_refused = true;
    return cliUsage;
}

namespace {
// Arguments whose bytes do not survive the way to text and back (a file name in
// another encoding than UTF-8): no file operation could find them again.
QStringList unreadableArguments(int argc, char **argv)
{
    QStringList unreadable;
    // Starts at 2, past the program name and the command word. A word counts as unreadable when
    // decoding it with the local encoding and encoding it back does not give the same bytes.
    for (int i = 2; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (QString::fromLocal8Bit(raw).toLocal8Bit() == raw)
            continue;
        QString shown;
        // ASCII bytes are shown as they are and each byte from 0x80 up as \x with two lower-case
        // hex digits: byte 0xE9 becomes "\xe9".
        for (const char c : raw)
            shown += (static_cast<unsigned char>(c) < 0x80) ? QString(QLatin1Char(c))
                                                            : QStringLiteral("\\x%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
        unreadable << shown;
    }
    return unreadable;
}
} // namespace

namespace {
bool isHelp(const QString &arg)
{
    return arg == QLatin1String("help") || arg == QLatin1String("--help") || arg == QLatin1String("-h");
}
} // namespace

int main(int argc, char **argv)
{
    // --log FILE may stand anywhere before "--": it is the program's, not the command's,
    // and leaves before the command is looked for.
    QString logFile, logError;
    // Taken out first, so argv[1] is the command word when the application factory is chosen. A
    // failure is reported only after the log handler is installed.
    const bool logOptionRead = TLog::TakeLogOption(argc, argv, &logFile, &logError);

    // Computed from the raw bytes before the application object exists. It is reported only once a
    // known command is found and help was not asked for.
    const QStringList unreadable = unreadableArguments(argc, argv);
    // Only the command itself knows whether it needs more than QtCore.
    const auto called = argc > 1 ? cliCommands().find(QString::fromLocal8Bit(argv[1])) : cliCommands().end();
    std::unique_ptr<QCoreApplication> application =
        called != cliCommands().end() && called->second.makeApplication ? called->second.makeApplication(argc, argv)
                                                                        : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("tallowby"));
    TLog::Install(QStringLiteral("tallowby-cli"));
    if (!logOptionRead) {
        cliErr() << "tallowby-cli: " << logError << "; usage: tallowby-cli [--log FILE] COMMAND ...\n";
        return cliUsage;
    }
    // An unwritable log file ends the run with cliFailed rather than cliUsage, because the call
    // itself was well formed.
    if (!logFile.isEmpty() && !TLog::OpenFile(logFile, &logError)) {
        cliErr() << "tallowby-cli: cannot write the log " << logFile << ": " << logError << "\n";
        return cliFailed;
    }
    // app.arguments() decodes argv; the first entry, the program path, is dropped.
    QStringList args = app.arguments().mid(1);
    // --version is answered only when it is the sole word.
    if (args == QStringList{QStringLiteral("--version")}) {
        cliOut() << "tallowby-cli " << ProgramVersion() << "\n";
        cliOut().flush();
        return cliOk;
    }
    // help, --help or -h as the first word: alone, it lists the commands; followed by one
    // registered command name, it prints that command's help. Anything else is reported as an
    // unknown command, with the extra words joined into one name.
    if (!args.isEmpty() && isHelp(args.first())) {
        if (args.size() == 1) {
            cliHelpList(cliOut());
            return cliOk;
        }
        const auto asked = cliCommands().find(args.at(1));
        if (args.size() > 2 || asked == cliCommands().end())
            return unknownCommand(args.mid(1).join(QLatin1Char(' ')));
        cliCommandHelp(cliOut(), asked->first, asked->second);
        return cliOk;
    }
    if (args.isEmpty()) {
        cliErr() << "tallowby-cli: no command given; usage: tallowby-cli COMMAND ..., the commands: tallowby-cli help\n";
        return cliUsage;
    }
    const QString name = args.takeFirst();
    const auto it = cliCommands().find(name);
    if (it == cliCommands().end())
        return unknownCommand(name);
    // Set before any check, so every later refusal can print this command's synopsis.
    g_running = name;
    // Asking is never wrong: the usage goes to stdout, whatever else the call holds.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        cliCommandHelp(cliOut(), name, it->second);
        return cliOk;
    }
    // The first unreadable word ends the run with cliFailed, and the others are not printed.
    for (const QString &arg : unreadable) {
        cliErr() << "tallowby-cli: \"" << arg
                 << "\" is not valid UTF-8; a file of that name cannot be used: rename it (for example with convmv)\n";
        return cliFailed;
    }
    qCInfo(lcUi) << "command" << name;
    TCliArgs parsed(args, it->second.valueOptions, it->second.flags);
    // A call that fails the synopsis check never reaches run; cliRefuse prints the line and
    // returns cliUsage.
    if (const QString wrong = checkCall(it->second, parsed); !wrong.isEmpty())
        return cliRefuse(wrong);
    int rc = cliFailed;
    // Only std::exception is caught here; it becomes cliFailed, and its message is printed.
    try {
        rc = it->second.run(parsed);
    } catch (const std::exception &e) {
        cliErr() << "error: " << QString::fromUtf8(e.what()) << "\n";
        rc = cliFailed;
    }
    // A command may return cliUsage without calling cliRefuse; the generic refusal still gives one
    // usage line and sets g_refused.
    if (rc == cliUsage && !g_refused)
        cliRefuse(QStringLiteral("wrong arguments"));
    // A refusal is a calling error, also where the command went on to fail.
    if (g_refused)
        rc = cliUsage;
    qCInfo(lcUi) << "command" << name << "ended with" << rc;
    cliOut().flush();
    cliErr().flush();
    return rc;
}
