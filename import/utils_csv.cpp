/*
 * Parses CSV text into records and cells, decides whether the first line is a header, and guesses
 * the separator. One tokenizer, splitCSV, does the splitting for everyone. TCSVDataset keeps the
 * whole text and records each cell as a span, either in that text or in a scratch string holding
 * unquoted copies. TCSVRecordSplitter takes text piece by piece and holds back a record that may
 * go on in the next piece. The header and number tests only look at the first line's items.
 */
#include "import/utils_csv.h"

#include <QFile>

#include <algorithm>
#include <iterator>

#include "import/parser_helper.h"
#include "import/statement_file.h"

int TCSVDataset::CellCount(int row) const
{
    if (row < 0 || row >= RecordCount())
        return 0;
    // The data row is shifted past the header by m_firstRow, and its width is the difference of
    // two consecutive record starts. For example, with m_rowFirstField {0,3,5} and a header, row 0
    // is record 1 and has 5-3 = 2 cells.
    const qsizetype r = qsizetype(row) + m_firstRow;
    return int(m_rowFirstField[r + 1] - m_rowFirstField[r]);
}

bool TCSVDataset::HasCell(int row, int column) const
{
    return column >= 0 && column < CellCount(row);
}

QStringView TCSVDataset::CellView(int row, int column) const
{
    if (!HasCell(row, column))
        return QStringView();
    // The record's first cell index plus the column gives the cell's span.
    const TCellSpan &cell = m_cells[m_rowFirstField[qsizetype(row) + m_firstRow] + column];
    return QStringView(cell.Quoted ? m_quoted : m_text).sliced(cell.Start, cell.Size);
}

QString TCSVDataset::Cell(int row, int column) const
{
    return HasCell(row, column) ? CellView(row, column).toString() : QString();
}

QStringList TCSVDataset::Record(int row) const
{
    QStringList cells;
    const int count = CellCount(row);
    cells.reserve(count);
    for (int c = 0; c < count; ++c)
        cells.append(CellView(row, c).toString());
    return cells;
}

namespace {

// Splits CSV text into fields: field(view) for each field (the view may point
// into a scratch string, valid during the call), recordEnd(end) after each
// record, end being where the next record starts and byLineFeed telling that
// it ended with an LF (nothing that follows can belong to it); splitting stops
// when it returns false.
template <typename Field, typename RecordEnd>
void splitCSV(QStringView text, QChar sep, Field &&onField, RecordEnd &&onRecordEnd)
{
    const qsizetype n = text.size();
    // With a blank as separator, leading blanks must stay separators, so they are not skipped
    // before looking for a quote.
    const bool blankIsSeparator = sep == u' ';
    const char16_t *d = text.utf16();
    const char16_t s = sep.unicode();
    // Letters and digits lie above every character that ends a field: one test each.
    const char16_t highestEnd = std::max<char16_t>(s, u'\r');
    auto atFieldEnd = [&](qsizetype i) {
        const char16_t c = d[i];
        return c <= highestEnd && (c == s || c == u'\n' || c == u'\r');
    };
    QString field;
    qsizetype i = 0;
    while (i < n) {
        bool byLineFeed = false;
        for (;;) {
            // Leading blanks are skipped only to see whether a quote follows; an unquoted field
            // still starts at i and keeps them.
            qsizetype j = i;
            if (!blankIsSeparator)
                while (j < n && d[j] == u' ')
                    ++j;
            if (j < n && d[j] == u'"') {
                // Quoted: runs to the closing quote, "" is one quote.
                field.clear();
                i = j + 1;
                while (i < n) {
                    const qsizetype q = text.indexOf(u'"', i);
                    // An unclosed quote takes the rest of the text; the record then ends at n
                    // without a line feed, which the splitter reads as possibly incomplete.
                    if (q < 0) {
                        field.append(text.sliced(i));
                        i = n;
                        break;
                    }
                    field.append(text.sliced(i, q - i));
                    if (q + 1 < n && d[q + 1] == u'"') {
                        field.append(u'"');
                        i = q + 2;
                        continue;
                    }
                    i = q + 1;
                    break;
                }
                // Text after the closing quote up to the field's end joins the field, so "ab"cd
                // gives abcd.
                const qsizetype rest = i;
                while (i < n && !atFieldEnd(i))
                    ++i;
                field.append(text.sliced(rest, i - rest));
                // A CR LF inside quotes becomes LF; a lone CR is kept as is.
                if (field.contains(u'\r'))
                    field.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                onField(QStringView(field));
            } else {
                const qsizetype start = i;
                while (i < n && !atFieldEnd(i))
                    ++i;
                onField(text.sliced(start, i - start));
            }
            if (i < n && d[i] == s) {
                ++i;
                // A separator as the very last character still opens a field, so "a," gives the
                // two fields "a" and "".
                if (i >= n) {
                    onField(QStringView(u""));
                    break;
                }
                continue;
            }
            // A lone CR ends the record but leaves byLineFeed false, since an LF may follow in the
            // next piece.
            if (i < n && d[i] == u'\r') {
                ++i;
                if (i < n && d[i] == u'\n') {
                    ++i;
                    byLineFeed = true;
                }
            } else if (i < n) {
                ++i; // '\n'
                byLineFeed = true;
            }
            break;
        }
        // A line break at the very end of the text ends the loop, so no empty record follows it.
        if (!onRecordEnd(i, byLineFeed))
            return;
    }
}

} // namespace

std::unique_ptr<TCSVDataset> TCSVDataset::FromText(QStringView text, QChar separator)
{
    return FromText(text.toString(), separator);
}

std::unique_ptr<TCSVDataset> TCSVDataset::FromText(QString &&source, QChar separator)
{
    auto data = std::make_unique<TCSVDataset>();
    data->m_separator = separator;
    data->m_text = std::move(source);
    const QStringView text(data->m_text);
    const char16_t *const textBegin = text.utf16();
    const char16_t *const textEnd = textBegin + text.size();
    // The reserve sizes are only estimates; the lists grow past them as needed.
    data->m_cells.reserve(text.size() / 8 + 1);
    data->m_rowFirstField.reserve(text.size() / 48 + 1);
    qsizetype columns = 0;
    qsizetype first = 0;
    splitCSV(
        text, separator,
        [&](QStringView field) {
            // Plain cells view the text itself; quoted ones come from a scratch string.
            const char16_t *p = field.utf16();
            // A field pointing into the kept text is plain; any other pointer means the quoted
            // scratch string, whose text must be copied now because it is overwritten by the next
            // field.
            if (p >= textBegin && p < textEnd) {
                data->m_cells.append(TCellSpan{p - textBegin, field.size(), false});
            } else {
                data->m_cells.append(TCellSpan{data->m_quoted.size(), field.size(), true});
                data->m_quoted.append(field);
            }
        },
        [&](qsizetype, bool) {
            const qsizetype cells = data->m_cells.size();
            // Tracks the widest record, including the first one, for the case without a header.
            columns = std::max(columns, cells - first);
            first = cells;
            data->m_rowFirstField.append(cells);
            return true;
        });
    // Empty text gives no records, no header and no field names.
    if (data->m_rowFirstField.size() == 1)
        return data; // no lines: no columns

    qsizetype lineEnd = 0;
    // The header test looks at the raw first line up to the first CR or LF, without regard to
    // quotes.
    while (lineEnd < text.size() && text[lineEnd] != u'\n' && text[lineEnd] != u'\r')
        ++lineEnd;
    data->m_hasHeader = !CSVFirstLineIsData(text.first(lineEnd), separator);

    QStringList names;
    if (data->m_hasHeader) {
        // The first record's cells, trimmed, name the columns.
        for (qsizetype k = 0; k < data->m_rowFirstField[1]; ++k) {
            const TCellSpan &cell = data->m_cells[k];
            names.append(QStringView(cell.Quoted ? data->m_quoted : data->m_text)
                             .sliced(cell.Start, cell.Size)
                             .trimmed()
                             .toString());
        }
        data->m_firstRow = 1;
        // The header row's width counts only through its names.
        columns = 0;
        for (int r = 0; r < data->RecordCount(); ++r)
            columns = std::max<qsizetype>(columns, data->CellCount(r));
    }
    // For example, a header "Date,,Amount" over rows of 4 cells gives Date, Field2, Amount,
    // Field4.
    columns = std::max(columns, names.size());
    // Headerless columns, and those a header leaves unnamed, are Field1, Field2, ...
    for (qsizetype i = 0; i < columns; ++i) {
        if (i >= names.size())
            names.append(QString());
        if (names[i].isEmpty())
            names[i] = QStringLiteral("Field%1").arg(i + 1);
    }
    data->m_fieldNames = names;
    return data;
}

QStringView TCSVRecord::Cell(int column) const
{
    if (column < 0 || column >= CellCount())
        return QStringView();
    const TCell &cell = m_cells[column];
    // A plain cell is a view into the piece being split, so the record is valid only during the
    // callback.
    return cell.Quoted ? QStringView(m_quoted).sliced(cell.Start, cell.Size) : m_text.sliced(cell.Start, cell.Size);
}

QStringList TCSVRecord::Cells() const
{
    QStringList cells;
    cells.reserve(CellCount());
    for (int c = 0; c < CellCount(); ++c)
        cells.append(Cell(c).toString());
    return cells;
}

bool TCSVRecordSplitter::Add(QStringView text, bool last, const std::function<bool(const TCSVRecord &)> &onRecord)
{
    // Text that follows a held-back start is appended, so the record is split again from its
    // beginning.
    if (!m_pending.isEmpty())
        m_pending.append(text);
    // A record longer than what is pending (a quoted field over many lines) is
    // split again only when the pending text has doubled: no quadratic work.
    const bool usePending = !m_pending.isEmpty();
    // For example, 1000 pending characters with no complete record set m_retryAt to 2000, so
    // further pieces are only gathered until the pending text reaches that size.
    if (!last && usePending && m_pending.size() < m_retryAt)
        return true;
    const QStringView work = usePending ? QStringView(m_pending) : text;
    const qsizetype n = work.size();
    const char16_t *const begin = work.utf16();
    qsizetype recordStart = 0;
    bool goOn = true;
    m_record.m_text = work;
    m_record.m_cells.resize(0);
    m_record.m_quoted.resize(0);
    splitCSV(
        work, m_separator,
        [&](QStringView field) {
            const char16_t *p = field.utf16();
            if (p >= begin && p < begin + n) {
                m_record.m_cells.append(TCSVRecord::TCell{p - begin, field.size(), false});
            } else {
                m_record.m_cells.append(TCSVRecord::TCell{m_record.m_quoted.size(), field.size(), true});
                m_record.m_quoted.append(field);
            }
        },
        [&](qsizetype end, bool byLineFeed) {
            // A record reaching the end of a non-last piece without an LF (open quote, no line
            // end, or a lone CR) is held back. Returning false stops the split without setting
            // goOn, so Add still returns true.
            if (!last && end >= n && !byLineFeed)
                return false; // the rest may go on in the next text
            goOn = onRecord(m_record);
            // Emptied, not freed: the next record reuses the room.
            m_record.m_cells.resize(0);
            m_record.m_quoted.resize(0);
            recordStart = end;
            return goOn;
        });
    m_record.m_cells.resize(0);
    m_record.m_quoted.resize(0);
    m_record.m_text = QStringView();
    // On a stop or on the last piece nothing stays pending, so the splitter is ready for a new
    // text.
    if (!goOn || last) {
        Clear();
        return goOn;
    }
    // The unsplit tail from recordStart on is kept: trimmed off the pending text, or copied out of
    // the caller's piece, which does not outlive the call.
    const qsizetype rest = n - recordStart;
    if (usePending) {
        m_pending.remove(0, recordStart);
    } else if (rest > 0) {
        m_pending = work.sliced(recordStart).toString();
    }
    // The wait for double the pending size applies only when this round found no complete record;
    // otherwise the next piece is split at once.
    m_retryAt = recordStart == 0 ? 2 * rest : 0;
    return true;
}

void TCSVRecordSplitter::Clear()
{
    m_pending.clear();
    m_retryAt = 0;
}

QChar CSVListSeparator()
{
    // For example, a locale writing 1,5 gives ';'.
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

QChar GuessCSVSeparator(QStringView firstLine)
{
    static constexpr char16_t candidates[] = {u';', u',', u'\t', u'|'};
    int counts[std::size(candidates)] = {};
    bool quoted = false;
    for (const QChar c : firstLine) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted)
            for (size_t i = 0; i < std::size(candidates); ++i)
                counts[i] += c == candidates[i] ? 1 : 0;
    }
    const QChar local = CSVListSeparator();
    int best = 0;
    QChar chosen = local;
    for (size_t i = 0; i < std::size(candidates); ++i) {
        // A tie replaces the choice only for the locale's separator. With local ',', three ';' and
        // three ',' give ','; with local ';', the earlier ';' stays.
        if (counts[i] > best || (counts[i] == best && best > 0 && candidates[i] == local.unicode())) {
            best = counts[i];
            chosen = QChar(candidates[i]);
        }
    }
    return chosen;
}

namespace {

// The first line of text, as far as it goes (a quoted line break stays in it).
QStringView firstCSVLine(QStringView text)
{
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            return text.first(i);
    }
    return text;
}

} // namespace

QChar GuessCSVFileSeparator(const QString &fileName)
{
    // Only the first text piece from the reader is examined; a first line running beyond it is
    // judged by its start.
    TStatementLineReader reader(4096);
    QString error;
    QStringView piece;
    if (!reader.Open(fileName, &error) || !reader.NextText(piece))
        return CSVListSeparator();
    return GuessCSVSeparator(firstCSVLine(piece));
}

QList<QStringList> SplitCSVRecords(QStringView text, QChar sep)
{
    QList<QStringList> records;
    QStringList fields;
    splitCSV(
        text, sep, [&](QStringView field) { fields.append(field.toString()); },
        [&](qsizetype, bool) {
            // Copying before clearing keeps each record's own list of fields.
            records.append(fields);
            fields.clear();
            return true;
        });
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
        // A quote groups text only at the start of an item and runs to the next quote or the
        // line's end; an empty pair "" adds an empty item.
        if (c == u'"' && current.isEmpty()) {
            qsizetype q = line.indexOf(u'"', i + 1);
            if (q < 0)
                q = n;
            items.append(line.sliced(i + 1, q - i - 1).toString());
            i = q + 1;
            continue;
        }
        // Blanks and every control character split items as well as the separator does.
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
    // For example, "(12.50)" and "-3" pass, while "(USD)" passes the end tests but has no digit.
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
    // For example, with ';' the line "Payee;-12.50" counts as data, because "-12.50" looks like a
    // number.
    const QStringList items = SplitCSVHeaderItems(line, separator);
    for (const QString &item : items)
        if (CSVItemLooksLikeNumber(item))
            return true;
    return false;
}

std::unique_ptr<TCSVDataset> OpenCSVDataset(const QString &fileName, const QString &separator,
                                            QString *errorText, qsizetype maxChars)
{
    QString text;
    QString error;
    // A negative maxChars means the whole file is read and decoded at once.
    if (maxChars < 0) {
        if (!ReadStatementText(fileName, text, &error)) {
            if (errorText)
                *errorText = error;
            return nullptr;
        }
    } else {
        // Whole lines up to the limit: enough to name the columns of a long file.
        TStatementLineReader reader(std::max<qsizetype>(4096, maxChars));
        if (!reader.Open(fileName, &error)) {
            if (errorText)
                *errorText = error;
            return nullptr;
        }
        QStringView piece;
        // Pieces are appended until maxChars is reached, so the text may run past it by most of
        // one piece.
        while (text.size() < maxChars && reader.NextText(piece))
            text += piece;
    }
    // The separator is guessed from the first line of the text read, with quotes respected.
    const QChar sep = separator.isEmpty() ? GuessCSVSeparator(firstCSVLine(text)) : CSVSeparatorFromChoice(separator);
    // The text is moved into the dataset, so its cells view it without a copy per cell.
    return TCSVDataset::FromText(std::move(text), sep);
}
