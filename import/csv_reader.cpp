/*
 * Reads statement rows from a CSV file into parsed transactions under a confirmed column mapping.
 * The mapping's data set supplies only the separator and the header decision and is then dropped.
 * The rows are read again from the file in pieces through a record splitter, and each row becomes
 * one transaction of a single account created for the file. When the date order chooser asks for a
 * restart, onReset is called and the file is read again from its start.
 */
#include "import/csv_reader.h"
#include "base/clock.h"

#include <QFileInfo>
#include <QHash>

#include <limits>

#include "import/date_helper.h"
#include "import/date_order.h"
#include "import/parsed_transaction.h"
#include "import/parser_helper.h"
#include "import/statement_file.h"

namespace {

// The trimmed text of a mapped cell; empty when unmapped or missing in the row.
QStringView cellView(const TCSVRecord &row, int column)
{
    return column >= 0 ? row.Cell(column).trimmed() : QStringView();
}

// A row with no cells, or with only empty or blank cells, counts as empty.
bool rowIsEmpty(const TCSVRecord &row)
{
    const int count = row.CellCount();
    for (int c = 0; c < count; ++c) {
        const QStringView cell = row.Cell(c);
        // A printable ASCII first character is never white space: no need to trim.
        if (!cell.isEmpty() && cell.front().unicode() > u' ' && cell.front().unicode() < 0x7F)
            return false;
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

// Unreadable cells count as 0.
TParsedAmount amountOf(QStringView text)
{
    // The plain parser is tried first, and the general parser only when the plain one fails.
    TParsedAmount value = 0;
    if (text.isEmpty())
        return 0;
    if (TryParsePlainAmount(text, value))
        return value;
    if (!TryParseAmount(text.toString(), value))
        return 0;
    return value;
}

// Gives a minus b, kept within range. An overflow gives the largest value when b is negative and
// the smallest value plus one otherwise, and the smallest value itself is moved up by one, so the
// caller can negate any result without overflow.
TParsedAmount saturatedDifference(TParsedAmount a, TParsedAmount b)
{
    TParsedAmount d = 0;
    if (__builtin_sub_overflow(a, b, &d))
        return b < 0 ? std::numeric_limits<TParsedAmount>::max()
                     : std::numeric_limits<TParsedAmount>::min() + 1;
    return d == std::numeric_limits<TParsedAmount>::min() ? d + 1 : d;
}

} // namespace

TCSVConfig GuessCSVConfig(const QString &fileName, const QString &separator)
{
    // The first lines name the columns; the reader takes the rows from the file.
    std::shared_ptr<TCSVDataset> data = OpenCSVDataset(fileName, separator, nullptr, kCSVGuessChars);
    // A file that cannot be opened gives a config that is not complete, which the reader then
    // ignores.
    if (!data)
        return {};
    const TCSVGuess guess = GuessCSVMapping(data->FieldNames());
    return CSVConfigFromGuess(guess, std::move(data));
}

int ReadCSVTransactions(TCSVConfig config, const QString &fileName, TParsedAccountRegistry &accounts,
                        const QString &firstDateFormat,
                        const TImportResetCallback &onReset, const TImportItemCallback &onItem,
                        const TLoadCallback &onLoad)
{
    // The date format given decides which date order is tried first.
    TDateOrderChooser dates(TDateOrderRequest::FirstTried(firstDateFormat));
    return ReadCSVTransactions(std::move(config), fileName, accounts, dates, onReset, onItem, onLoad);
}

int ReadCSVTransactions(TCSVConfig config, const QString &fileName, TParsedAccountRegistry &accounts,
                        TDateOrderChooser &dates, const TImportResetCallback &onReset,
                        const TImportItemCallback &onItem, const TLoadCallback &onLoad)
{
    if (!config.complete || !config.CSVDataset)
        return 0;
    TStatementLineReader text;
    if (!text.Open(fileName))
        return 0;
    return ReadCSVTransactions(std::move(config), text, fileName, accounts, dates, onReset, onItem, onLoad);
}

int ReadCSVTransactions(TCSVConfig config, TStatementLineReader &text, const QString &fileName,
                        TParsedAccountRegistry &accounts, TDateOrderChooser &dates,
                        const TImportResetCallback &onReset, const TImportItemCallback &onItem,
                        const TLoadCallback &onLoad)
{
    // A mapping confirmed without data (the file could not be opened again) reads nothing.
    if (!config.complete || !config.CSVDataset)
        return 0;
    // The data set gives the separator and the header decision; the rows come
    // from the file, piece by piece.
    const QChar separator = config.CSVDataset->Separator();
    const bool hasHeader = config.CSVDataset->HasHeader();
    config.CSVDataset.reset();

    CallLoad(onLoad, lmStart, 0);
    // Once the start notice has been sent, the end notice is sent on every path out of the
    // function.
    struct TEndGuard {
        const TLoadCallback &cb;
        ~TEndGuard() { CallLoad(cb, lmEnd, 0); }
    } endGuard{onLoad};

    // One account per file; it is destroyed at the end if no transaction stayed in it.
    TParsedAccount *account = accounts.Create(fileName);
    int delivered = 0;
    const QDate today = TClock::today();
    TCSVRecordSplitter splitter(separator);
    bool header = hasHeader;
    bool restart = false;
    bool cancelled = false;

    const auto onRow = [&](const TCSVRecord &row) {
        if (header) {
            header = false;
            return true;
        }
        // Progress reports the number delivered so far. A false answer stops the splitter and also
        // ends the retry loop.
        if (!CallLoad(onLoad, lmProgress, delivered)) {
            cancelled = true;
            return false;
        }
        // A blank line (or a row of empty cells) holds no transaction.
        if (rowIsEmpty(row))
            return true;
        TParsedTransaction *t = account->NewTransaction();

        // A row too short for the date column, or a mapping without a date column, leaves the
        // transaction without a date. An unreadable date is kept as today and marked unreadable.
        if (config.DateField >= 0 && config.DateField < row.CellCount()) {
            const TDateOrderChooser::TRead r = dates.Read(row.Cell(config.DateField).trimmed());
            if (r.Restart) {
                // The transaction made for this row is removed before the whole file is read again
                // in the other order.
                account->DeleteTransaction(t);
                restart = true;
                return false;
            }
            if (r.Ok)
                t->SetDate(r.Date);
            else
                t->SetUnreadableDate(today);
        }

        const TParsedAmount credit = amountOf(cellView(row, config.AmountInField));
        const TParsedAmount debit = config.TwoAmountFields ? amountOf(cellView(row, config.AmountOutField)) : 0;
        const TParsedAmount d = saturatedDifference(credit, debit);
        // A positive difference is money in (type 2); zero or negative is money out (type 1) with
        // the sign dropped. For example, credit 0 and debit 12 give money out of 12.
        if (d > 0) {
            t->SetAmountIn(d);
            t->SetTransactionType(2);
        } else {
            t->SetAmountOut(-d);
            t->SetTransactionType(1);
        }

        t->SetTexts(cellView(row, config.Description1Field), cellView(row, config.Description2Field),
                    cellView(row, config.CheckNumField), cellView(row, config.ReferenceField),
                    cellView(row, config.CategoryField));

        ++delivered;
        if (onItem)
            onItem(t);
        return true;
    };

    for (;;) {
        QStringView piece;
        bool goOn = true;
        while (goOn && text.NextText(piece))
            goOn = splitter.Add(piece, false, onRow);
        // The final flush, which delivers a last row that has no line break, runs only when
        // reading was not stopped and the reader reported no error.
        if (goOn && text.Error().isEmpty())
            splitter.Add(QStringView(), true, onRow);
        if (!restart || cancelled)
            break;
        // The file follows the other date order: start over with it, from the file.
        restart = false;
        // Counting starts again and onReset is called, because the rows will be delivered anew.
        delivered = 0;
        if (onReset)
            onReset();
        splitter.Clear();
        header = hasHeader;
        // If the file cannot be rewound, the read ends with what was delivered so far, which is 0
        // after the reset.
        if (!text.Rewind())
            break;
    }
    if (!account->HasTransactions())
        accounts.Destroy(account);
    return delivered;
}

int ImportCSVFile(const QString &fileName, const QString &extension, int dateChoice,
                  TParsedAccountRegistry &accounts, const TImportResetCallback &onReset,
                  const TImportItemCallback &onItem, const TLoadCallback &onLoad,
                  const TCSVConfigProvider &provider)
{
    // A dateChoice of 1 selects day first; any other value selects month first.
    TDateOrderChooser dates(TDateOrderRequest{dateChoice == 1 ? TDateOrder::DayFirst : TDateOrder::MonthFirst, false});
    return ImportCSVFile(fileName, extension, dates, accounts, onReset, onItem, onLoad, provider);
}

int ImportCSVFile(const QString &fileName, const QString &extension, TDateOrderChooser &dates,
                  TParsedAccountRegistry &accounts, const TImportResetCallback &onReset,
                  const TImportItemCallback &onItem, const TLoadCallback &onLoad,
                  const TCSVConfigProvider &provider)
{
    // Only an existing file whose extension is exactly "CSV", with a provider set, is read. The
    // provider supplies the mapping, and a mapping that is not complete reads nothing.
    if (!QFileInfo::exists(fileName) || extension != u"CSV" || !provider)
        return 0;
    return ReadCSVTransactions(provider(fileName), fileName, accounts, dates, onReset, onItem, onLoad);
}
