#include "import/csv_config.h"

int GuessCSVColumn(const QStringList &columnNames, const QStringList &words)
{
    for (const QString &word : words) {
        const QString w = word.toUpper();
        for (qsizetype i = 0; i < columnNames.size(); ++i)
            if (columnNames[i].toUpper().contains(w))
                return int(i);
    }
    return -1;
}

TCSVGuess GuessCSVMapping(const QStringList &names)
{
    TCSVGuess g;
    g.DateField = GuessCSVColumn(names, {QStringLiteral("date")});
    g.AccountField = GuessCSVColumn(names, {QStringLiteral("account")});
    g.CheckNumField = GuessCSVColumn(names, {QStringLiteral("check"), QStringLiteral("cheque")});
    g.AmountOutField = GuessCSVColumn(names, {QStringLiteral("Debit")});
    if (g.AmountOutField >= 0) {
        g.TwoAmountFields = true;
        g.AmountInField = GuessCSVColumn(names, {QStringLiteral("Credit")});
    } else {
        g.AmountInField = GuessCSVColumn(
            names, {QStringLiteral("EUR"), QStringLiteral("GBP"), QStringLiteral("CAD"),
                    QStringLiteral("AUD"), QStringLiteral("USD"), QStringLiteral("amount")});
    }
    g.Description1Field = GuessCSVColumn(
        names, {QStringLiteral("payee"), QStringLiteral("description"), QStringLiteral("memo"),
                QStringLiteral("notes")});
    g.Description2Field = GuessCSVColumn(names, {QStringLiteral("description 2")});
    g.ReferenceField = GuessCSVColumn(names, {QStringLiteral("refer")});
    g.CategoryField = GuessCSVColumn(names, {QStringLiteral("Category"), QStringLiteral("payee")});
    return g;
}

TCSVConfig CSVConfigFromGuess(const TCSVGuess &g, std::shared_ptr<TCSVDataset> data)
{
    TCSVConfig c;
    static_cast<TCSVGuess &>(c) = g;
    c.complete = true;
    c.CSVDataset = std::move(data);
    return c;
}
