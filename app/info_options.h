#pragma once
// The options of the desktop program that answer on the terminal and end it before any window opens.
#include <QStringList>
#include <QTextStream>
#include <optional>

// With exactly "--help" (or "-h") or "--version" as the arguments: writes the answer
// to out and gives the exit code. Nothing for every other start.
std::optional<int> AnswerInfoOption(const QStringList &arguments, QTextStream &out);

// The arguments of main() as text, read before any application object exists.
QStringList RawArguments(int argc, char **argv);
