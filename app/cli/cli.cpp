#include "cli.h"

#include <QCoreApplication>
#include <cstdio>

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
        if (eq > 0) {
            name = a.left(eq);
            val = a.mid(eq + 1);
        } else if (valueOptions.contains(a)) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("option %1 needs a value").arg(a);
                return;
            }
            val = args.at(++i);
        } else if (!flags.contains(a) && a != QLatin1String("--json")) {
            error = QStringLiteral("unknown option %1").arg(a);
            return;
        }
        if (!valueOptions.contains(name) && eq > 0) {
            error = QStringLiteral("unknown option %1").arg(name);
            return;
        }
        m_options.insert(name, val);
    }
}

std::map<QString, TCliCommand> &cliCommands()
{
    static std::map<QString, TCliCommand> commands;
    return commands;
}

TCliRegistration::TCliRegistration(const QString &name, TCliCommand command)
{
    cliCommands()[name] = std::move(command);
}

QTextStream &cliOut()
{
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
    password->clear();
    if (!args.has(option))
        return true;
    const QByteArray var = args.value(option).toLocal8Bit();
    if (var.isEmpty() || !qEnvironmentVariableIsSet(var.constData())) {
        cliErr() << "environment variable " << args.value(option) << " is not set\n";
        return false;
    }
    *password = qEnvironmentVariable(var.constData());
    return true;
}

static int usage()
{
    cliErr() << "usage: tallowby-cli COMMAND ...\ncommands:\n";
    for (const auto &[name, cmd] : cliCommands())
        cliErr() << "  " << cmd.usage << "\n";
    cliErr().flush();
    return cliUsage;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tallowby"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("help") || args.first() == QLatin1String("--help"))
        return args.isEmpty() ? usage() : (usage(), cliOk);
    const QString name = args.takeFirst();
    const auto it = cliCommands().find(name);
    if (it == cliCommands().end()) {
        cliErr() << "unknown command: " << name << "\n";
        return usage();
    }
    TCliArgs parsed(args, it->second.valueOptions, it->second.flags);
    if (!parsed.error.isEmpty()) {
        cliErr() << parsed.error << "\nusage: tallowby-cli " << it->second.usage << "\n";
        return cliUsage;
    }
    int rc = cliFailed;
    try {
        rc = it->second.run(parsed);
    } catch (const std::exception &e) {
        cliErr() << "error: " << QString::fromUtf8(e.what()) << "\n";
        rc = cliFailed;
    }
    cliOut().flush();
    cliErr().flush();
    return rc;
}
