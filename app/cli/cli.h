#pragma once
// Small framework of tallowby-cli: each command registers itself from its own file.
#include <QString>
#include <QStringList>
#include <QMap>
#include <QTextStream>
#include <functional>
#include <map>
#include <memory>

class QCoreApplication;

class TCliArgs
{
public:
    // Options not in valueOptions or flags are refused ("--json" is known to every command).
    TCliArgs(const QStringList &args, const QStringList &valueOptions, const QStringList &flags = {});
    QStringList positional;
    bool has(const QString &option) const { return m_options.contains(option); }
    QString value(const QString &option, const QString &fallback = {}) const
    {
        return m_options.value(option, fallback);
    }
    QString error; // unknown option or option without value
private:
    QMap<QString, QString> m_options;
};

// The synopsis (usage up to two blanks) says what a call needs: the upper-case
// words before the first option are the arguments, options outside brackets are
// required. tallowby-cli checks both before it runs a command.
struct TCliCommand
{
    QString usage;                  // one line: "init FILE  what it does"
    QStringList valueOptions;       // options that take a value, e.g. "--password-env"
    std::function<int(const TCliArgs &)> run;
    QStringList flags;              // options without a value besides "--json"
    // The application object the command runs in; a plain QCoreApplication when unset
    // (a command that draws pages sets up a QGuiApplication of its own).
    std::function<std::unique_ptr<QCoreApplication>(int &argc, char **argv)> makeApplication;
    // Words an option takes after its value ("--rename OLD NEW"): that many more
    // arguments are let through, and the command checks them itself.
    int optionWords = 0;
};

std::map<QString, TCliCommand> &cliCommands();

struct TCliRegistration
{
    TCliRegistration(const QString &name, TCliCommand command);
};

QTextStream &cliOut();
QTextStream &cliErr();

// Reads a secret from the environment variable named by option (never from the command line).
// Returns false with a message when the option names a variable that is not set.
bool cliPasswordFromEnv(const TCliArgs &args, const QString &option, QString *password);

// Exit codes shared by the commands.
enum TCliExit { cliOk = 0, cliFailed = 1, cliUsage = 2 };

// Refuses the call of the running command: prints one line with what is wrong
// and how to call the command; returns cliUsage.
int cliRefuse(const QString &what);
