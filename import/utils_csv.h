#pragma once
// CSV statement data: fields and quoting, the header row, the column names.
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

// The opened rows of a CSV file. Column names come from the header row, or are
// Field1, Field2, ... when the first row is data.
class TCSVDataset
{
public:
    QChar Separator() const { return m_separator; }
    bool HasHeader() const { return m_hasHeader; }
    const QStringList &FieldNames() const { return m_fieldNames; }
    int FieldCount() const { return int(m_fieldNames.size()); }
    // Data rows (the header row is not one), each with the fields as read.
    int RecordCount() const { return int(m_rowFirstField.size()) - 1 - m_firstRow; }
    QStringList Record(int row) const;
    // Number of cells the row has (a short row lacks its last cells).
    int CellCount(int row) const;
    // True when the row has a cell for that column; a short row lacks its last cells.
    bool HasCell(int row, int column) const;
    // The cell as read (not trimmed), empty when the row lacks it.
    QString Cell(int row, int column) const;
    // The same without a copy; valid while the dataset lives.
    QStringView CellView(int row, int column) const;

    // Splits the text and decides about the header; never fails.
    static std::unique_ptr<TCSVDataset> FromText(QStringView text, QChar separator);
    // The same, keeping the text itself (no copy of a large file).
    static std::unique_ptr<TCSVDataset> FromText(QString &&text, QChar separator);

private:
    // Where a cell's text lies: in m_text, or (a quoted cell, whose quotes are
    // undone) in m_quoted.
    struct TCellSpan
    {
        qsizetype Start;
        qsizetype Size;
        bool Quoted;
    };

    QChar m_separator;
    bool m_hasHeader = false;
    QStringList m_fieldNames;
    // The file's text and where each cell lies in it (a big file would otherwise
    // need a string per cell); the cells of record r are m_cells[m_rowFirstField[r]]
    // up to m_cells[m_rowFirstField[r + 1] - 1]. With a header, record 0 is the
    // header row and data rows start at 1.
    QString m_text;
    QString m_quoted;
    QList<TCellSpan> m_cells;
    QList<qsizetype> m_rowFirstField{0};
    int m_firstRow = 0;
};

// One record of CSV text as TCSVRecordSplitter hands it out; valid during the call.
class TCSVRecord
{
public:
    int CellCount() const { return int(m_cells.size()); }
    // The cell as read (not trimmed), empty when the record lacks it.
    QStringView Cell(int column) const;
    QStringList Cells() const;

private:
    friend class TCSVRecordSplitter;
    struct TCell
    {
        qsizetype Start;
        qsizetype Size;
        bool Quoted; // in m_quoted, its quotes undone
    };
    QStringView m_text;
    QString m_quoted;
    QList<TCell> m_cells;
};

// Splits CSV text given in consecutive pieces into the records SplitCSVRecords
// finds in the whole text: a record that may go on in the next piece waits for it.
class TCSVRecordSplitter
{
public:
    explicit TCSVRecordSplitter(QChar separator) : m_separator(separator) {}
    // Hands every complete record to onRecord (false stops: Add returns false
    // and what is pending is dropped). last: no text follows, the rest is records too.
    bool Add(QStringView text, bool last, const std::function<bool(const TCSVRecord &)> &onRecord);
    void Clear();

private:
    QChar m_separator;
    QString m_pending;      // the start of a record that goes on in the next piece
    qsizetype m_retryAt = 0;
    TCSVRecord m_record;
};

// The list separator of the user's locale: ";" where numbers use a decimal comma,
// "," elsewhere.
QChar CSVListSeparator();

// The separator a user's choice stands for: "[Tab]" is the tab, an empty choice
// the locale's list separator, otherwise the first character.
QChar CSVSeparatorFromChoice(const QString &choice);

// The separator the file's first line (its header) is written with: of ";",
// ",", tab and "|" the one it holds most often outside double quotes; the
// locale's list separator where none occurs or it is among the most frequent.
QChar GuessCSVSeparator(QStringView firstLine);
// The same for a file, from its first line; the locale's when it cannot be read.
QChar GuessCSVFileSeparator(const QString &fileName);

// Splits CSV text into records of fields. A field that starts with a double quote
// runs to the closing quote (a doubled quote inside stands for one quote) and may
// hold separators and line breaks. Lines end with LF, CR LF or CR.
QList<QStringList> SplitCSVRecords(QStringView text, QChar separator);

// The items by which the first line is judged: split at the separator and at runs
// of blanks or control characters; double quotes group text (and are dropped).
QStringList SplitCSVHeaderItems(QStringView line, QChar separator);

// An item that reads like a number: it begins with "(", "-" or a digit, ends with
// "(", ")", "-", "." or a digit, and holds at least one digit.
bool CSVItemLooksLikeNumber(QStringView item);

// True when the first line is data: one of its items looks like a number.
bool CSVFirstLineIsData(QStringView line, QChar separator);

// Opens a CSV file: reads and decodes it, splits it with the separator (empty =
// the one its first line shows, see GuessCSVSeparator) and names the columns. Null after an error, with
// the error's text in *errorText. With maxChars, only the first lines are read,
// up to about that many characters (a last one may be cut).
std::unique_ptr<TCSVDataset> OpenCSVDataset(const QString &fileName, const QString &separator,
                                            QString *errorText = nullptr, qsizetype maxChars = -1);
