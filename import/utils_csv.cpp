#include "import/utils_csv.h"

#include <QFile>

#include "import/ParserHelper.h"
#include "import/statement_file.h"

bool TCSVDataset::HasCell(int row, int column) const
{
    return row >= 0 && row < m_rows.size() && column >= 0 && column < m_rows[row].size();
}

QString TCSVDataset::Cell(int row, int column) const
{
    return HasCell(row, column) ? m_rows[row][column] : QString();
}

std::unique_ptr<TCSVDataset> TCSVDataset::FromText(QStringView text, QChar separator)
{
    auto data = std::make_unique<TCSVDataset>();
    data->m_separator = separator;
    QList<QStringList> records = SplitCSVRecords(text, separator);
    if (records.isEmpty())
        return data; // no lines: no columns

    qsizetype lineEnd = 0;
    while (lineEnd < text.size() && text[lineEnd] != u'\n' && text[lineEnd] != u'\r')
        ++lineEnd;
    data->m_hasHeader = !CSVFirstLineIsData(text.first(lineEnd), separator);

    QStringList names;
    if (data->m_hasHeader) {
        names = records.takeFirst();
        for (QString &name : names)
            name = name.trimmed();
    }
    qsizetype columns = names.size();
    for (const QStringList &r : std::as_const(records))
        columns = std::max(columns, r.size());
    // Headerless columns, and those a header leaves unnamed, are Field1, Field2, ...
    for (qsizetype i = 0; i < columns; ++i) {
        if (i >= names.size())
            names.append(QString());
        if (names[i].isEmpty())
            names[i] = QStringLiteral("Field%1").arg(i + 1);
    }
    data->m_fieldNames = names;
    data->m_rows = std::move(records);
    return data;
}

QChar CSVListSeparator()
{
    return LocaleDecimalSeparator() == u',' ? u';' : u',';
}

QChar CSVSeparatorFromChoice(const QString &choice)
{
    if (choice.compare(u"[Tab]", Qt::CaseInsensitive) == 0)
        return u'\t';
    if (choice.isEmpty())
        return CSVListSeparator();
    return choice.at(0);
}

QList<QStringList> SplitCSVRecords(QStringView text, QChar sep)
{
    QList<QStringList> records;
    const qsizetype n = text.size();
    const bool blankIsSeparator = sep == u' ';
    auto atFieldEnd = [&](qsizetype i) {
        const QChar c = text[i];
        return c == sep || c == u'\n' || c == u'\r';
    };
    // Records hold about as many fields as the one before; rows run ~60 characters.
    records.reserve(n / 64 + 1);
    qsizetype lastFieldCount = 0;
    qsizetype i = 0;
    while (i < n) {
        QStringList fields;
        fields.reserve(lastFieldCount);
        for (;;) {
            qsizetype j = i;
            if (!blankIsSeparator)
                while (j < n && text[j] == u' ')
                    ++j;
            if (j < n && text[j] == u'"') {
                // Quoted: runs to the closing quote, "" is one quote.
                QString field;
                i = j + 1;
                while (i < n) {
                    const qsizetype q = text.indexOf(u'"', i);
                    if (q < 0) {
                        field.append(text.sliced(i));
                        i = n;
                        break;
                    }
                    field.append(text.sliced(i, q - i));
                    if (q + 1 < n && text[q + 1] == u'"') {
                        field.append(u'"');
                        i = q + 2;
                        continue;
                    }
                    i = q + 1;
                    break;
                }
                const qsizetype rest = i;
                while (i < n && !atFieldEnd(i))
                    ++i;
                field.append(text.sliced(rest, i - rest));
                if (field.contains(u'\r'))
                    field.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                fields.append(field);
            } else {
                const qsizetype start = i;
                while (i < n && !atFieldEnd(i))
                    ++i;
                fields.append(text.sliced(start, i - start).toString());
            }
            if (i < n && text[i] == sep) {
                ++i;
                if (i >= n) {
                    fields.append(QString());
                    break;
                }
                continue;
            }
            if (i < n && text[i] == u'\r') {
                ++i;
                if (i < n && text[i] == u'\n')
                    ++i;
            } else if (i < n) {
                ++i; // '\n'
            }
            break;
        }
        lastFieldCount = fields.size();
        records.append(std::move(fields));
    }
    return records;
}

QStringList SplitCSVHeaderItems(QStringView line, QChar sep)
{
    QStringList items;
    QString current;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        const QChar c = line[i];
        if (c == u'"' && current.isEmpty()) {
            qsizetype q = line.indexOf(u'"', i + 1);
            if (q < 0)
                q = n;
            items.append(line.sliced(i + 1, q - i - 1).toString());
            i = q + 1;
            continue;
        }
        if (c == sep || c.unicode() <= u' ') {
            if (!current.isEmpty())
                items.append(current);
            current.clear();
            ++i;
            continue;
        }
        current.append(c);
        ++i;
    }
    if (!current.isEmpty())
        items.append(current);
    return items;
}

bool CSVItemLooksLikeNumber(QStringView item)
{
    if (item.isEmpty())
        return false;
    const QChar first = item.front();
    const QChar last = item.back();
    const bool startOk = first == u'(' || first == u'-' || first.isDigit();
    const bool endOk = last == u'(' || last == u')' || last == u'-' || last == u'.' || last.isDigit();
    if (!startOk || !endOk)
        return false;
    // "(USD)" or "-" are words of a header, not numbers.
    for (const QChar c : item)
        if (c.isDigit())
            return true;
    return false;
}

bool CSVFirstLineIsData(QStringView line, QChar separator)
{
    const QStringList items = SplitCSVHeaderItems(line, separator);
    for (const QString &item : items)
        if (CSVItemLooksLikeNumber(item))
            return true;
    return false;
}

std::unique_ptr<TCSVDataset> OpenCSVDataset(const QString &fileName, const QString &separator,
                                            QString *errorText)
{
    QString text;
    QString error;
    if (!ReadStatementText(fileName, text, &error)) {
        if (errorText)
            *errorText = error;
        return nullptr;
    }
    return TCSVDataset::FromText(text, CSVSeparatorFromChoice(separator));
}
