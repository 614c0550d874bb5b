/*
 * Shared helper for the CLI tests: runCli starts the TALLOWBY_CLI program with the given arguments
 * and extra NAME=value entries added to the system environment, and returns its exit code and
 * decoded output.
 */
#pragma once
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct CliResult
{
    int code = -1;
    QString out, err;
};

// Runs tallowby-cli with args and extra environment variables.
inline CliResult runCli(const QStringList &args, const QStringList &env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Splits at the first '=' only, so a value may itself contain '='; an entry with no '=' gets
    // an empty value.
    for (const QString &kv : env)
        e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(TALLOWBY_CLI), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
