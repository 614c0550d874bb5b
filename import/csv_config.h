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

int GuessCSVColumn(const QStringList &columnNames, const QStringList &words);

// The guesses for every mapping, in the dialog's order: date, account, check,
// debit, amount (credit when a debit column exists, which also selects the
// two-column mode), description 1, description 2, reference, category.
TCSVGuess GuessCSVMapping(const QStringList &columnNames);

// A config that maps the columns as guessed, for the data given (complete).
TCSVConfig CSVConfigFromGuess(const TCSVGuess &guess, std::shared_ptr<TCSVDataset> data);
