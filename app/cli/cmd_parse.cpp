// parse: a bank statement read as the import window reads it, and listed.
#include "cli_stdin.h"
#include "cmd_import_options.h"
#include "cmd_parse_stream.h"

#include "import/import_parser.h"
#include "import/parsed_transaction.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The day as YYYY-MM-DD; nothing for no date. A statement has many entries a
// day: the text of the day before is kept.
class TDateText
{
public:
    void Write(TParseOutput &out, const QDate &d)
    {
        if (!d.isValid())
            return;
        if (d != m_day) {
            int y = 0, m = 0, day = 0;
            d.getDate(&y, &m, &day);
            const char text[10] = {char('0' + y / 1000 % 10), char('0' + y / 100 % 10), char('0' + y / 10 % 10),
                                   char('0' + y % 10),        '-', char('0' + m / 10), char('0' + m % 10), '-',
                                   char('0' + day / 10),      char('0' + day % 10)};
            std::memcpy(m_text, text, sizeof text);
            m_day = d;
        }
        out.ascii(m_text, 10);
    }

private:
    QDate m_day;
    char m_text[10] = {};
};

// An amount as Money writes it: at least two decimals, four at most.
void writeMoney(TParseOutput &out, TParsedAmount raw)
{
    char buffer[32];
    const bool negative = raw < 0;
    quint64 magnitude = negative ? 0 - quint64(raw) : quint64(raw);
    quint64 fraction = magnitude % quint64(kParsedAmountScale);
    quint64 whole = magnitude / quint64(kParsedAmountScale);
    int decimals = 4;
    while (decimals > 2 && fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    char *end = buffer + sizeof buffer;
    char *p = end;
    for (int i = 0; i < decimals; ++i, fraction /= 10)
        *--p = char('0' + fraction % 10);
    *--p = '.';
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    if (negative)
        *--p = '-';
    out.ascii(p, end - p);
}

// What the reader says about the record, in words; empty for nothing.
const char *noteText(const TParsedTransaction &t)
{
    switch (t.Note()) {
    case TParsedNote::SplitRemainder: return "split remainder: the parts of the split do not add up to its total";
    case TParsedNote::NoCashMoved: return "investment record, no cash moved";
    case TParsedNote::None: break;
    }
    return nullptr;
}

using TTextView = TParsedTransaction::TTextView;

// A part of a text: escaped for JSON (the quotes around the whole are the caller's), or as it is.
void writePart(TParseOutput &out, const TTextView &v, bool json)
{
    if (v.Latin1)
        json ? out.jsonEscapedLatin1(v.Latin1, v.Size) : out.latin1(v.Latin1, v.Size);
    else
        json ? out.jsonEscaped(QStringView(v.Wide, v.Size)) : out.text(QStringView(v.Wide, v.Size));
}

// The notes as TParsedTransaction::Notes() composes them, written part by part:
// category, payee and memo joined by ": ", then the check number.
void writeNotes(TParseOutput &out, const TParsedTransaction &t, bool json)
{
    if (json)
        out.ascii('"');
    const TTextView parts[] = {t.RawCategoryView(), t.PayeeView(), t.MemoView()};
    bool any = false;
    for (const TTextView &part : parts) {
        if (part.Size == 0)
            continue;
        if (any)
            out.ascii(": ");
        any = true;
        writePart(out, part, json);
    }
    const TTextView check = t.CheckNumView();
    if (check.Size > 0) {
        if (any)
            out.ascii(": ");
        out.ascii("Ch: ");
        writePart(out, check, json);
    }
    if (json)
        out.ascii('"');
}

// The account's name as written last: a statement has few accounts and many entries.
class TAccountNames
{
public:
    const QString &Of(const TParsedTransaction &t)
    {
        if (!m_known || t.Account() != m_account) {
            m_account = t.Account();
            m_name = t.AccountName();
            m_known = true;
        }
        return m_name;
    }

private:
    const TParsedAccount *m_account = nullptr;
    QString m_name;
    bool m_known = false;
};

// What stays the same from entry to entry.
struct TListing
{
    TAccountNames Accounts;
    TDateText Dates;
};

void writeJson(TParseOutput &out, const TParsedTransaction &t, TListing &listing)
{
    // The keys in sorted order, as QJsonDocument writes them.
    out.ascii("{\"account\":").jsonString(listing.Accounts.Of(t));
    out.ascii(",\"date\":\"");
    listing.Dates.Write(out, t.Date());
    out.ascii("\",\"date_unreadable\":").jsonBool(t.DateUnreadable());
    out.ascii(",\"in\":\"");
    writeMoney(out, t.AmountIn());
    out.ascii('"');
    if (const char *note = noteText(t))
        out.ascii(",\"note\":\"").ascii(note, qsizetype(std::strlen(note))).ascii('"');
    out.ascii(",\"notes\":");
    // Inside the quotes the parts are escaped one by one: the separators need none.
    writeNotes(out, t, true);
    out.ascii(",\"out\":\"");
    writeMoney(out, t.AmountOut());
    out.ascii("\",\"reference\":");
    const TTextView reference = t.ReferenceView();
    if (reference.Latin1)
        out.jsonLatin1(reference.Latin1, reference.Size);
    else
        out.jsonString(QStringView(reference.Wide, reference.Size));
    out.ascii(",\"type\":").number(t.TransactionType()).ascii('}');
}

void writeLine(TParseOutput &out, const TParsedTransaction &t, TListing &listing)
{
    listing.Dates.Write(out, t.Date());
    out.ascii('\t');
    writeMoney(out, t.AmountIn());
    out.ascii('\t');
    writeMoney(out, t.AmountOut());
    out.ascii('\t');
    writePart(out, t.ReferenceView(), false);
    out.ascii('\t').text(listing.Accounts.Of(t)).ascii('\t');
    writeNotes(out, t, false);
    out.ascii('\t').number(t.TransactionType());
    // The date shown is the day of reading.
    if (t.DateUnreadable())
        out.ascii("\tdate unreadable");
    if (const char *note = noteText(t))
        out.ascii('\t').ascii(note, qsizetype(std::strlen(note)));
    out.ascii('\n');
}

int runParse(const TCliArgs &args)
{
    if (args.positional.size() != 1)
        return cliUsage;
    const TCliStatementInput input(args.positional.first());
    if (!input.error.isEmpty()) {
        cliErr() << "error: " << input.error << "\n";
        return cliFailed;
    }
    const QString file = input.fileName();
    const QString shown = input.displayName();
    TDateOrderRequest order;
    if (!statementDateOrder(args, &order))
        return cliUsage;
    TCSVConfig csv;
    if (const int code = prepareStatement(args, file, shown, &csv); code != cliOk)
        return code;
    auto parsed = std::make_unique<TParsedAccountRegistry>();
    // Listed once the whole file is read: the reader may start over in the other date order.
    std::vector<TParsedTransaction *> delivered;
    const TStatementRead read = ImportStatementFile(
        file, order, *parsed, [&] { delivered.clear(); }, [&](TParsedTransaction *t) { delivered.push_back(t); }, {},
        [&csv](const QString &) { return csv; });
    if (!read.Error.isEmpty()) {
        cliErr() << shown << ": " << read.Error << "\n";
        return cliFailed;
    }
    const bool json = args.has(QStringLiteral("--json"));
    const TDateOrderDecision &dates = read.Dates;
    const bool dated = statementHasDatedFormat(file) && dates.HasDates();
    if (dated && !json) {
        cliErr() << dates.Explanation() << '\n';
        cliErr().flush();
    }
    TParseOutput out;
    if (json) {
        out.ascii('{');
        if (dated)
            out.ascii("\"date_order\":\"").ascii(dateOrderKey(dates.Order), 3).ascii("\",\"date_order_either_way\":")
                .jsonBool(dates.EitherWay).ascii(',');
        out.ascii("\"date_order_switched\":").jsonBool(dates.Switched).ascii(",\"transactions\":[");
    }
    bool first = true;
    TListing listing;
    for (const TParsedTransaction *t : delivered) {
        if (json) {
            if (!first)
                out.ascii(',');
            first = false;
            writeJson(out, *t, listing);
        } else {
            writeLine(out, *t, listing);
        }
    }
    if (json)
        out.ascii("]}\n");
    out.flush();
    // The process ends with this command: freeing a million records one by one
    // would add a seventh to the run, and the system takes the memory back at once.
    (void)parsed.release();
    return cliOk;
}

const TCliRegistration parse(QStringLiteral("parse"),
    {QStringLiteral("parse STATEMENT [--dates mdy|dmy] [--separator C] [--csv-map KEY=COLUMN,...] [--json]  read a statement (- for standard input) and list its transactions"),
     statementOptions(), runParse});

} // namespace
