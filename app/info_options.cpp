/*
 * Answers --help and --version on a stream before any application object exists, and turns argv
 * into text for that check.
 */
#include "info_options.h"

#include "base/program_version.h"

std::optional<int> AnswerInfoOption(const QStringList &arguments, QTextStream &out)
{
    // No arguments, or two or more, mean a normal start: "--help FILE" is not answered.
    if (arguments.size() != 1)
        return std::nullopt;
    const QString &option = arguments.first();
    if (option == QLatin1String("--version")) {
        out << "tallowby " << ProgramVersion() << '\n';
    } else if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
        out << "usage: tallowby [BUDGETFILE] [--log FILE]\n"
               "       tallowby --help | --version\n"
               "\n"
               "Household ledger. Opens BUDGETFILE (*.tlwf), or else the default budget file;\n"
               "a second start raises the running program's window instead.\n"
               "\n"
               "  --log FILE  write what the program does to FILE, for a bug report\n"
               "              (Help > Save a Log of This Run writes it later too)\n"
               "  -h, --help  show this help and exit\n"
               "  --version   show the version and exit\n"
               "\n"
               "Scripts use tallowby-cli; \"tallowby-cli help\" lists its commands.\n";
    } else {
        return std::nullopt;
    }
    // Flushed so the text is written before the exit code goes back to main.
    out.flush();
    return 0;
}

QStringList RawArguments(int argc, char **argv)
{
    QStringList arguments;
    // Starts at 1 to skip the program name; decoded with the local 8-bit codec, as no Qt
    // conversion of argv exists yet.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
