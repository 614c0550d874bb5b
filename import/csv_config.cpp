/*
 * Guesses which CSV column plays which role from the header names and builds an import
 * configuration from that guess. Names and search words are compared after folding away letter
 * case and accents. GuessCSVColumn tries the words in order, preferring an exact name over one
 * that merely contains the word, and skips excluded names and one given index. GuessCSVMapping
 * calls it once per role with multilingual word lists, and CSVConfigFromGuess copies the result
 * into a complete configuration that shares the dataset.
 */
#include "import/csv_config.h"

namespace {

// Column names and words compared without letter case or accents: "Débit" is
// DEBIT, "Empfänger" EMPFANGER.
QString folded(const QString &text)
{
    // Form D splits an accented letter into its base letter and a non-spacing mark, which the loop
    // then drops.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toUpper();
}

QStringList words(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *w : list)
        out << QString::fromUtf8(w);
    return out;
}

// Columns that hold a running balance are never an amount.
const QStringList &balanceWords()
{
    static const QStringList list = words({"balance", "saldo", "solde", "kontostand"});
    return list;
}

// References that repeat from statement to statement (a direct debit's mandate,
// the payer's own reference) would make every later entry look imported already.
const QStringList &repeatedReferenceWords()
{
    static const QStringList list =
        words({"mandat", "kundenreferenz", "end-to-end", "end to end", "sammler", "glaubiger", "glaeubiger", "creditor"});
    return list;
}

} // namespace

// Returns the first column found for the earliest word that matches any column, or -1. With names
// "Datum", "Saldo", "Betrag" and word "betrag", the folded "BETRAG" equals name 2, which is
// returned.
int GuessCSVColumn(const QStringList &columnNames, const QStringList &words, const QStringList &excluded, int skip)
{
    QStringList names;
    names.reserve(columnNames.size());
    for (const QString &n : columnNames)
        names << folded(n.trimmed());
    QStringList excludedFolded;
    for (const QString &e : excluded)
        excludedFolded << folded(e);
    const auto allowed = [&](qsizetype i) {
        // The column given by skip is never chosen, so two roles do not end up on the same column.
        if (i == skip)
            return false;
        for (const QString &e : excludedFolded)
            if (names[i].contains(e))
                return false;
        return true;
    };
    // Word order is priority order: a later word is tried only when no column matches an earlier
    // one.
    for (const QString &word : words) {
        const QString w = folded(word);
        // A column named just so comes before one whose name only holds the word
        // ("Betrag" before "Lastschrift Ursprungsbetrag").
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i] == w && allowed(i))
                return int(i);
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i].contains(w) && allowed(i))
                return int(i);
    }
    return -1;
}

TCSVGuess GuessCSVMapping(const QStringList &names)
{
    // English first, then the words of German, French, Spanish, Italian and Dutch
    // bank exports. The booking date comes before the value date.
    TCSVGuess g;
    // A name that contains "buchungstag" wins even when a column is named exactly "Date", since
    // its word comes first in the list.
    g.DateField = GuessCSVColumn(
        names, words({"buchungstag", "buchungsdatum", "date d'operation", "date de l'operation", "date operation",
                      "date de comptabilisation", "date comptable", "fecha operacion", "fecha de operacion",
                      "fecha contable", "data contabile", "data operazione", "data registrazione", "boekdatum",
                      "boekingsdatum", "transactiedatum", "date", "datum", "fecha", "data", "valutadatum",
                      "wertstellung", "date de valeur", "fecha valor", "data valuta", "rentedatum"}));
    g.AccountField = GuessCSVColumn(names, {QStringLiteral("account")});
    g.CheckNumField = GuessCSVColumn(names, words({"check", "cheque", "scheck", "assegno"}));
    g.AmountOutField = GuessCSVColumn(
        names, words({"Debit", "soll", "belastung", "debe", "cargo", "dare", "addebit", "uscite", "debet"}),
        balanceWords());
    // A debit column means amounts come in two columns; the credit column is then searched with
    // the balance words excluded as well.
    if (g.AmountOutField >= 0) {
        g.TwoAmountFields = true;
        g.AmountInField = GuessCSVColumn(
            names, words({"Credit", "haben", "gutschrift", "abono", "haber", "avere", "accredit", "entrate"}),
            balanceWords());
    } else {
        // With no debit column, one signed amount column is looked for, by currency code or by
        // amount word.
        g.AmountInField = GuessCSVColumn(names,
                                         words({"EUR", "GBP", "CAD", "AUD", "USD", "amount", "betrag", "montant",
                                                "importe", "importo", "bedrag", "umsatz"}),
                                         balanceWords());
    }
    const QStringList memoWords = words({"verwendungszweck", "buchungstext", "libelle", "descripcion", "concepto",
                                         "descrizione", "causale", "omschrijving", "mededelingen", "beschreibung"});
    g.Description1Field = GuessCSVColumn(
        names, words({"payee", "description", "memo", "notes", "empfanger", "empfaenger", "begunstigter",
                      "beguenstigter", "zahlungspflichtiger", "auftraggeber", "beneficiaire", "tiers",
                      "beneficiario", "ordenante", "tegenpartij", "naam"})
                   + memoWords);
    g.Description2Field = GuessCSVColumn(names, {QStringLiteral("description 2")});
    // Without a "description 2" column, a memo-like column other than the first description is
    // used.
    if (g.Description2Field < 0)
        g.Description2Field = GuessCSVColumn(names, memoWords, {}, g.Description1Field);
    // Reference columns whose names hold the repeated-reference words are passed over.
    g.ReferenceField = GuessCSVColumn(names, words({"refer", "riferimento"}), repeatedReferenceWords());
    g.CategoryField = GuessCSVColumn(
        names, words({"Category", "kategorie", "categorie", "categoria", "payee"}));
    return g;
}

TCSVConfig CSVConfigFromGuess(const TCSVGuess &g, std::shared_ptr<TCSVDataset> data)
{
    TCSVConfig c;
    // Copies every guessed field into the TCSVGuess part of the configuration; the result is
    // marked complete and shares ownership of the dataset.
    static_cast<TCSVGuess &>(c) = g;
    c.complete = true;
    c.CSVDataset = std::move(data);
    return c;
}
