/*
 * Formats help text. cliCommandHelp turns a command's usage line into a wrapped synopsis, its
 * description and a two-column option table whose texts come from cliOptionText. cliHelpList
 * prints a fixed preamble and every registered command under fixed group headings. Both rely on
 * cliWrap, a greedy wrapper that breaks only at plain spaces. cliCommandHelp uses this by turning
 * spaces inside brackets into no-break spaces before wrapping and back afterwards. optionsOf
 * decides which options appear and in what order, and always puts --help last.
 */
#include "cli_help.h"

#include <QRegularExpression>

namespace {

// The synopsis and the description of a usage line, split at the first two blanks.
QPair<QString, QString> splitUsage(const QString &usage)
{
    // The description is everything after the first two blanks, trimmed, so any later double
    // blanks stay inside it.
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
    // words includes the command name; it never starts with "--", so it is skipped.
    const QStringList words = synopsis.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    static const QRegularExpression brackets(QStringLiteral("[\\[\\]]"));
    for (int i = 0; i < words.size(); ++i) {
        QString word = words.at(i);
        // Brackets are stripped before the test, so "[--pdf" is read as "--pdf". Each option is
        // listed once, at its first mention.
        word.remove(brackets);
        if (!word.startsWith(QLatin1String("--")) || seen.contains(word))
            continue;
        QString value;
        // The value is the following word only for an option that takes one, and only when that
        // word does not open a bracket. In "[--pdf OUT]", --pdf gets "OUT"; a flag never gets a
        // value.
        if (command.valueOptions.contains(word) && i + 1 < words.size() && !words.at(i + 1).startsWith(QLatin1Char('['))) {
            value = words.at(i + 1);
            value.remove(brackets);
        }
        seen << word;
        options.append({word, value});
    }
    // Options the synopsis does not mention come next: value options with the placeholder VALUE,
    // then flags. --json is listed only when the synopsis or the flags name it.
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
    // Continued lines of a long synopsis stand in by four blanks; an option in brackets
    // stays on one line with its value.
    QString kept = synopsis;
    int depth = 0;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // depth counts the brackets up to and including the current character, so a space inside
        // "[--pdf OUT]" is at depth 1.
        depth += kept[i] == u'[' ? 1 : kept[i] == u']' ? -1 : 0;
        // Long choices ("A | B | C") may still break after a bar.
        if (kept[i] == u' ' && depth > 0 && kept.mid(i - 1, 3).indexOf(u'|') < 0)
            kept[i] = QChar(0x00A0);
    }
    // Continuation lines get four blanks and the first line none. The no-break spaces become
    // spaces again only after wrapping.
    out << cliWrap(QStringLiteral("usage: tallowby-cli ") + kept, 4, 80, 0).replace(QChar(0x00A0), QLatin1Char(' '));
    if (!description.isEmpty())
        out << "\n" << cliWrap(description, 0);
    const QList<QPair<QString, QString>> options = optionsOf(synopsis, command);
    out << "\noptions:\n";
    // width is the length of the longest option together with its value. "--month YYYY-MM" gives
    // 15, so the texts start at column 19.
    int width = 0;
    for (const auto &[option, value] : options)
        width = std::max<int>(width, int(option.size() + (value.isEmpty() ? 0 : value.size() + 1)));
    for (const auto &[option, value] : options) {
        const QString left = value.isEmpty() ? option : option + QLatin1Char(' ') + value;
        const QString text = cliOptionText(name, option);
        const QString head = QStringLiteral("  ") + left;
        if (text.isEmpty())
            out << head << "\n";
        else
            out << head << cliWrap(text, width + 4).mid(head.size());
    }
    out.flush();
}

QString cliWrap(const QString &text, int indent, int width, int firstIndent)
{
    QString out, line;
    // The first line uses firstIndent while out is still empty and firstIndent is not negative;
    // every other line uses indent.
    auto margin = [&] { return QString(out.isEmpty() && firstIndent >= 0 ? firstIndent : indent, QLatin1Char(' ')); };
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The current line is flushed before a word that would push it past width. A word longer
        // than width is never split; it stands alone on an over-long line. With indent 4 and width
        // 20, "aaa bbb ccc ddd eee" gives "    aaa bbb ccc ddd" and "    eee".
        if (!line.isEmpty() && margin().size() + line.size() + 1 + word.size() > width) {
            out += margin() + line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // Every line ends in a newline, and empty text gives an empty string.
    if (!line.isEmpty())
        out += margin() + line + QLatin1Char('\n');
    return out;
}

namespace {
// The groups of "help", in the order they are listed. A command in none of them is
// listed under the last heading, so a new command is never missing.
const QList<QPair<QString, QStringList>> &commandGroups()
{
    // Names that are not registered are skipped when the groups are listed, so such an entry
    // prints nothing.
    static const QList<QPair<QString, QStringList>> groups{
        {QStringLiteral("Budget files"),
         {QStringLiteral("init"), QStringLiteral("check"), QStringLiteral("copy"), QStringLiteral("compact"),
          QStringLiteral("set-password"), QStringLiteral("backup"), QStringLiteral("backups"), QStringLiteral("restore"),
          QStringLiteral("sync"), QStringLiteral("merge")}},
        {QStringLiteral("Transactions and categories"),
         {QStringLiteral("add-transaction"), QStringLiteral("delete-transactions"), QStringLiteral("set-category"),
          QStringLiteral("delete-range"), QStringLiteral("categories"), QStringLiteral("add-category"),
          QStringLiteral("delete-category"), QStringLiteral("due"), QStringLiteral("delete-recurring"),
          QStringLiteral("budget"), QStringLiteral("history"), QStringLiteral("undo"), QStringLiteral("redo")}},
        {QStringLiteral("Accounts"),
         {QStringLiteral("accounts"), QStringLiteral("account"), QStringLiteral("transfer"), QStringLiteral("reconcile")}},
        {QStringLiteral("Bank statements"),
         {QStringLiteral("parse"), QStringLiteral("import"), QStringLiteral("presets"), QStringLiteral("rules")}},
        {QStringLiteral("Totals, reports and exports"),
         {QStringLiteral("summary"), QStringLiteral("chart"), QStringLiteral("report"), QStringLiteral("export")}},
        {QStringLiteral("The program"),
         {QStringLiteral("languages"), QStringLiteral("translation"), QStringLiteral("update-check"),
          QStringLiteral("web-links")}},
    };
    return groups;
}
} // namespace

void cliHelpList(QTextStream &out)
{
    out << "usage: tallowby-cli [--log FILE] COMMAND ARGUMENTS... [OPTIONS...]\n"
           "       tallowby-cli help COMMAND   a command's usage and options (COMMAND -h)\n"
           "       tallowby-cli --version\n"
           "\n"
           "FILE is a budget file (*.tlwf); a password-protected one is opened with\n"
           "--password-env VAR, the name of an environment variable that holds the password.\n"
           "--log FILE writes what the program does to FILE, for a bug report.\n";
    const auto &commands = cliCommands();
    // listed keeps a command from being printed twice, whether it stands in two groups or in a
    // group and among the others.
    QStringList listed;
    const int nameWidth = 22;
    auto list = [&](const QString &heading, const QStringList &names) {
        QStringList present;
        for (const QString &name : names)
            if (commands.count(name) && !listed.contains(name))
                present << name;
        if (present.isEmpty())
            return;
        out << "\n" << heading << ":\n";
        for (const QString &name : present) {
            listed << name;
            const QString usage = commands.at(name).usage;
            const qsizetype gap = usage.indexOf(QLatin1String("  "));
            const QString description = gap < 0 ? QString() : usage.mid(gap).trimmed();
            const QString wrapped = cliWrap(description, nameWidth);
            QString first = QStringLiteral("  ") + name;
            // A name of up to 18 letters shares its line with the description. It is padded to 22
            // columns, and the 22 blanks that open the wrapped text are dropped. A longer name, or
            // one without a description, gets a line of its own, with the description below it.
            if (first.size() < nameWidth - 1 && !wrapped.isEmpty())
                out << first.leftJustified(nameWidth) << wrapped.mid(nameWidth);
            else
                out << first << "\n" << wrapped;
        }
    };
    for (const auto &[heading, names] : commandGroups())
        list(heading, names);
    QStringList others;
    // The remaining commands, in map order, go under "Other commands"; list prints no heading when
    // there are none.
    for (const auto &[name, command] : commands)
        if (!listed.contains(name))
            others << name;
    list(QStringLiteral("Other commands"), others);
    out.flush();
}
