#pragma once
// The usage of one command ("help COMMAND", "COMMAND --help"), built from its synopsis and the option texts.
#include "cli.h"

// Writes the synopsis, what the command does and each of its options with what it means.
void cliCommandHelp(QTextStream &out, const QString &name, const TCliCommand &command);

// What an option means; "command --option" before "--option", so a command can say more
// about an option it shares. Empty when nobody wrote it down.
QString cliOptionText(const QString &command, const QString &option);

// The list of commands ("help"): grouped by what they work on, each with what it does,
// wrapped to 80 columns. A command's line starts with two blanks and its name.
void cliHelpList(QTextStream &out);

// text broken into lines of at most width characters, each after indent blanks
// (the first after firstIndent blanks where that is not negative).
QString cliWrap(const QString &text, int indent, int width = 80, int firstIndent = -1);
