#include "cli_help.h"

#include <QRegularExpression>

namespace {

// The synopsis and the description of a usage line, split at the first two blanks.
QPair<QString, QString> splitUsage(const QString &usage)
{
    const qsizetype gap = usage.indexOf(QLatin1String("  "));
    if (gap < 0)
        return {usage.trimmed(), {}};
    return {usage.left(gap).trimmed(), usage.mid(gap).trimmed()};
}

// Each option of the command in the order the synopsis names them, then those it does not name,
// with the value it takes as the synopsis writes it ("--month YYYY-MM").
QList<QPair<QString, QString>> optionsOf(const QString &synopsis, const TCliCommand &command)
{
    QList<QPair<QString, QString>> options;
    QStringList seen;
    const QStringList words = synopsis.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    static const QRegularExpression brackets(QStringLiteral("[\\[\\]]"));
    for (int i = 0; i < words.size(); ++i) {
        QString word = words.at(i);
        word.remove(brackets);
        if (!word.startsWith(QLatin1String("--")) || seen.contains(word))
            continue;
        QString value;
        if (command.valueOptions.contains(word) && i + 1 < words.size() && !words.at(i + 1).startsWith(QLatin1Char('['))) {
            value = words.at(i + 1);
            value.remove(brackets);
        }
        seen << word;
        options.append({word, value});
    }
    for (const QString &option : command.valueOptions)
        if (!seen.contains(option)) {
            seen << option;
            options.append({option, QStringLiteral("VALUE")});
        }
    for (const QString &flag : command.flags)
        if (!seen.contains(flag)) {
            seen << flag;
            options.append({flag, {}});
        }
    options.append({QStringLiteral("--help"), {}});
    return options;
}

} // namespace

void cliCommandHelp(QTextStream &out, const QString &name, const TCliCommand &command)
{
    const auto [synopsis, description] = splitUsage(command.usage);
    out << "usage: tallowby-cli " << synopsis << "\n";
    if (!description.isEmpty())
        out << "\n" << description << "\n";
    const QList<QPair<QString, QString>> options = optionsOf(synopsis, command);
    out << "\noptions:\n";
    int width = 0;
    for (const auto &[option, value] : options)
        width = std::max<int>(width, int(option.size() + (value.isEmpty() ? 0 : value.size() + 1)));
    for (const auto &[option, value] : options) {
        const QString left = value.isEmpty() ? option : option + QLatin1Char(' ') + value;
        const QString text = cliOptionText(name, option);
        out << "  " << left;
        if (!text.isEmpty())
            out << QString(width - left.size() + 2, QLatin1Char(' ')) << text;
        out << "\n";
    }
    out.flush();
}
