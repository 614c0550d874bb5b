#pragma once
// The column mapping of a CSV statement and the guesses made from column names.
#include <QString>
#include <QStringList>

#include <memory>

#include "import/utils_csv.h"

struct TCSVPresetChoices;

// Column indexes are 0-based; -1 means "Do not use".
// Which column holds what: 0-based indexes, -1 for "Do not use".
struct TCSVGuess
{
    int DateField = -1;
    int AccountField = -1; // returned by the dialog, not read
    int CheckNumField = -1;
    bool TwoAmountFields = false;
    int AmountInField = -1;  // the amount, or the credit amount in two-column mode
    int AmountOutField = -1; // the debit amount in two-column mode
    int Description1Field = -1; // payee
    int Description2Field = -1; // memo
    int ReferenceField = -1;
    int CategoryField = -1;
    // The date order the mapping was confirmed with (0 month first, 1 day
    // first), kept by a preset; -1 while no statement of the layout showed it.
    int DateOrder = -1;
};

// A mapping the user confirmed, with the data it applies to.
struct TCSVConfig : TCSVGuess
{
    bool complete = false;
    // The opened data; the reader takes it over.
    std::shared_ptr<TCSVDataset> CSVDataset;
    // The preset the mapping came from; empty when it was guessed or chosen by hand.
    QString PresetName;
    // For the mapping dialog: the presets it offers (none: it offers none).
    std::shared_ptr<TCSVPresetChoices> Presets;
};

// The first column that one of the words names, the words tried in order: a
// column named just so first, then one whose name holds the word (letter case
// and accents aside). Columns whose name holds an excluded word, and the column
// skip, are never taken. -1 when none.
int GuessCSVColumn(const QStringList &columnNames, const QStringList &words, const QStringList &excluded = {},
                   int skip = -1);

// The guesses for every mapping, in the dialog's order: date, account, check,
// debit, amount (credit when a debit column exists, which also selects the
// two-column mode), description 1, description 2, reference, category.
TCSVGuess GuessCSVMapping(const QStringList &columnNames);

// A config that maps the columns as guessed, for the data given (complete).
TCSVConfig CSVConfigFromGuess(const TCSVGuess &guess, std::shared_ptr<TCSVDataset> data);
