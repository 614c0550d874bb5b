/*
 * Turns a text mapping such as "date=Booked,amount=3" into the column indexes of a TCSVConfig, and
 * checks that a config is enough for an import without the mapping dialog. ApplyCSVMapping
 * resolves each COLUMN through columnOf against the config's opened data set, so the data set must
 * be set before it is called. CheckCSVConfigForImport then requires data, a date column and an
 * amount column.
 */
#include "csv_mapping.h"

// A column given as a whole number is taken as 1-based and checked against the data set's field
// count: "3" gives 2 when there are three or more columns, and -1 otherwise. Every number gives -1
// without data. Numbers are tried before names, so a column whose name is a number is reached only
// by its position. Otherwise the first field name equal to it, both trimmed and in any letter
// case, wins.
static int columnOf(const TCSVConfig &config, const QString &column)
{
    bool isNumber = false;
    const int n = column.toInt(&isNumber);
    const int count = config.CSVDataset ? config.CSVDataset->FieldCount() : 0;
    if (isNumber)
        return n >= 1 && n <= count ? n - 1 : -1;
    if (!config.CSVDataset)
        return -1;
    const QStringList names = config.CSVDataset->FieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].trimmed().compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString CSVMappingKeys()
{
    return QStringLiteral("date, amount, credit, debit, description1 (or payee), description2 (or memo), reference, "
                          "category, checknum and account");
}

bool ApplyCSVMapping(TCSVConfig &config, const QString &mapping, QString *error)
{
    // Every key is checked first: a wrong key says so, also where its column is wrong too.
    static const QStringList keys{QStringLiteral("date"),         QStringLiteral("account"),
                                  QStringLiteral("checknum"),     QStringLiteral("amount"),
                                  QStringLiteral("credit"),       QStringLiteral("debit"),
                                  QStringLiteral("description1"), QStringLiteral("payee"),
                                  QStringLiteral("description2"), QStringLiteral("memo"),
                                  QStringLiteral("reference"),    QStringLiteral("category")};
    for (const QString &item : mapping.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // Items without '=', or with nothing before it, are not judged here; the second pass
        // reports them as an unknown column.
        if (eq > 0 && !keys.contains(item.left(eq).trimmed().toLower())) {
            *error = QStringLiteral("unknown key in \"%1\"; the keys are %2").arg(item.trimmed(), CSVMappingKeys());
            return false;
        }
    }
    // Items apply in order, and a later one overrides an earlier one: "amount=2,credit=3,debit=4"
    // ends with AmountInField 2, AmountOutField 3 and two-column mode on. On a failing item, the
    // fields set by the items before it stay changed and complete is left as it was.
    for (const QString &item : mapping.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int eq = item.indexOf(QLatin1Char('='));
        const QString key = item.left(eq).trimmed().toLower();
        const QString column = item.mid(eq + 1).trimmed();
        const int index = eq > 0 ? columnOf(config, column) : -1;
        if (index < 0) {
            *error = QStringLiteral("unknown column in \"%1\"").arg(item.trimmed());
            return false;
        }
        if (key == QLatin1String("date"))
            config.DateField = index;
        else if (key == QLatin1String("account"))
            config.AccountField = index;
        else if (key == QLatin1String("checknum"))
            config.CheckNumField = index;
        else if (key == QLatin1String("amount")) {
            // Back to one-column mode; a debit column set earlier stays in AmountOutField, but the
            // reader does not read it in this mode.
            config.AmountInField = index;
            config.TwoAmountFields = false;
        } else if (key == QLatin1String("credit")) {
            config.AmountInField = index;
            config.TwoAmountFields = true;
        } else if (key == QLatin1String("debit")) {
            config.AmountOutField = index;
            config.TwoAmountFields = true;
        } else if (key == QLatin1String("description1") || key == QLatin1String("payee"))
            config.Description1Field = index;
        else if (key == QLatin1String("description2") || key == QLatin1String("memo"))
            config.Description2Field = index;
        else if (key == QLatin1String("reference"))
            config.ReferenceField = index;
        else if (key == QLatin1String("category"))
            config.CategoryField = index;
        else {
            *error = QStringLiteral("unknown key in \"%1\"; the keys are %2").arg(item.trimmed(), CSVMappingKeys());
            return false;
        }
    }
    // An empty mapping also ends here, marking the config complete without changing any field.
    config.complete = true;
    return true;
}

bool CheckCSVConfigForImport(const TCSVConfig &config, QString *error)
{
    if (!config.CSVDataset) {
        *error = QStringLiteral("the CSV file could not be read");
        return false;
    }
    if (config.DateField < 0) {
        *error = QStringLiteral("no date column is mapped; map one with --csv-map date=COLUMN");
        return false;
    }
    // In two-column mode either side alone is enough, because an unmapped side reads as 0.
    const bool amount = config.TwoAmountFields ? (config.AmountInField >= 0 || config.AmountOutField >= 0)
                                               : config.AmountInField >= 0;
    if (!amount) {
        *error = QStringLiteral("no amount column is mapped; map one with --csv-map amount=COLUMN "
                                "(or credit=COLUMN,debit=COLUMN)");
        return false;
    }
    return true;
}
