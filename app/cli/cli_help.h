#pragma once
// The usage of one command ("help COMMAND", "COMMAND --help"), built from its synopsis and the option texts.
#include "cli.h"

// Writes the synopsis, what the command does and each of its options with what it means.
void cliCommandHelp(QTextStream &out, const QString &name, const TCliCommand &command);

// What an option means; "command --option" before "--option", so a command can say more
// about an option it shares. Empty when nobody wrote it down.
QString cliOptionText(const QString &command, const QString &option);
