// Writes large, realistic bank statements for the import benchmarks:
//   make_statement FILE --format ofx|ofx-xml|qif|csv --transactions N --seed S
// The format defaults to the file's extension (.ofx/.qfx SGML, .qif, .csv).
// The same seed always gives the same bytes.
//
// Built into bench_import as well (with MAKE_STATEMENT_NO_MAIN) so that the
// benchmark writes its own inputs.
#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

// The four outputs the generator writes: OFX in SGML or XML form, QIF and CSV.
enum class TStatementFormat { OfxSgml, OfxXml, Qif, Csv };

namespace {

// Payees as banks print them: ampersands, apostrophes, commas, digits, a few
// non-ASCII letters.
const char *const kPayees[] = {
    "AMAZON MKTPLACE PMTS",   "WHOLE FOODS MARKET #10234", "SHELL OIL 57442183",  "STARBUCKS STORE 08812",
    "AT&T WIRELESS",          "NETFLIX.COM",               "CITY OF SPRINGFIELD", "TRADER JOE'S #552",
    "HOME DEPOT 4411",        "UBER *TRIP",                "SPOTIFY USA",         "COSTCO WHSE #0471",
    "CVS/PHARMACY #02281",    "TARGET 00012345",           "ACME PAYROLL",        "TRANSFER TO SAVINGS",
    "B&Q DIY STORES",         "MCDONALD'S F1234",          "LIDL SAGT DANKE",     "CAFÉ DE LA PLACE",
    "BÄCKEREI MÜLLER",        "EDEKA CENTER",              "DEUTSCHE BAHN",       "IKEA, INC.",
    "PAYPAL *EBAY",           "APPLE.COM/BILL",            "GOOGLE *YOUTUBE",     "VERIZON WRLS",
    "COMCAST CABLE",          "STATE FARM INSURANCE",      "CHEVRON 0093",        "WALGREENS #1123",
    "PANERA BREAD #601",      "CHIPOTLE 1832",             "DELTA AIR LINES",     "MARRIOTT HOTELS",
    "INTEREST PAYMENT",       "ATM WITHDRAWAL",            "CHECK",               "ONLINE PAYMENT, THANK YOU",
};
// Two of the twelve memos are empty, so about one entry in six has no MEMO or M line, and its CSV
// field is empty.
const char *const kMemos[] = {
    "POS PURCHASE",        "CARD 4821 RECURRING",   "DIRECT DEBIT",      "ONLINE TRANSFER REF 77812",
    "CONTACTLESS",         "DEBIT CARD PURCHASE",   "ACH CREDIT",        "BILL PAYMENT",
    "FOREIGN TXN FEE 1.5%", "SEPA-LASTSCHRIFT",     "",                  "",
};
const char *const kCategories[] = {
    "Groceries", "Dining", "Fuel", "Utilities", "Salary", "Rent", "Insurance", "Travel",
    "Entertainment", "Health", "Home", "Clothing", "Gifts", "Education", "Transport", "Phone",
};

// Each call takes exactly one draw from rng, which keeps the sequence of draws in step across
// entries.
template <size_t N>
const char *pick(std::mt19937_64 &rng, const char *const (&list)[N])
{
    return list[rng() % N];
}

// One generated statement line, in the form every format writer reads.
struct TEntry
{
    QDate date;
    // The amount in cents; its sign chooses DEBIT or CREDIT in OFX.
    qint64 cents = 0; // negative: money out
    std::string payee;
    std::string memo;
    std::string category;
    std::string fitid;
    // Ranges from 1000 to 9999 when set.
    int checkNum = 0; // 0: none
};

// Several entries a day, going forward from a fixed start, so that a 100k
// statement spans some years the way a long export does.
TEntry makeEntry(std::mt19937_64 &rng, int index, quint64 seed)
{
    TEntry e;
    // Eight entries share each day, so entry 17 falls two days after the start, and 100000 entries
    // span 12500 days, or about 34 years.
    e.date = QDate(2019, 1, 2).addDays(index / 8);
    // 4% salaries of 1500.00–5499.99, 4% small credits of 1.00–200.99, 4% large debits of
    // 500.00–3499.99, and the other 88% debits of 1.00–250.99.
    const int kind = int(rng() % 100);
    if (kind < 4)
        e.cents = 150000 + qint64(rng() % 400000); // salary
    else if (kind < 8)
        e.cents = 100 + qint64(rng() % 20000);     // refunds, interest
    else if (kind < 12)
        e.cents = -(50000 + qint64(rng() % 300000)); // rent, large bills
    else
        e.cents = -(100 + qint64(rng() % 25000));
    e.payee = pick(rng, kPayees);
    e.memo = pick(rng, kMemos);
    e.category = pick(rng, kCategories);
    // Unique within one seed because of the index: seed 7 and index 5 give "7-202000005".
    e.fitid = std::to_string(seed % 100000) + "-" + std::to_string(202000000 + index);
    // One entry in twenty carries a check number, from 1000 plus index % 9000.
    if (rng() % 20 == 0)
        e.checkNum = 1000 + index % 9000;
    return e;
}

// "-1234.56"
std::string plainAmount(qint64 cents)
{
    // The sign is written separately from the magnitude, so -5 cents becomes "-0.05" rather than
    // "0.-5".
    const qint64 m = cents < 0 ? -cents : cents;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", cents < 0 ? "-" : "", (long long)(m / 100), (long long)(m % 100));
    return buf;
}

// "-1,234.56"
std::string groupedAmount(qint64 cents)
{
    const qint64 m = cents < 0 ? -cents : cents;
    // The loop inserts from the right, so earlier positions stay valid. For 123456789 cents,
    // "1234567" becomes "1234,567" and then "1,234,567", giving "1,234,567.89".
    std::string whole = std::to_string(m / 100);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(size_t(i), ",");
    char frac[8];
    std::snprintf(frac, sizeof frac, ".%02lld", (long long)(m % 100));
    return (cents < 0 ? "-" : "") + whole + frac;
}

// Only & and < are replaced; > and quotes pass through. It is applied in SGML output as well.
std::string xmlEscape(const std::string &s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

// One call in three writes the date alone, using one draw. The rest add a random time with a fixed
// zone, using four draws, so the OFX sequence of entries differs from QIF and CSV for the same
// seed.
std::string ofxDate(const QDate &d, std::mt19937_64 &rng)
{
    char buf[40];
    // Some banks write the date only, others the time and zone as well.
    if (rng() % 3 == 0)
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
    else
        std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d.000[-5:EST]", d.year(), d.month(), d.day(),
                      int(rng() % 24), int(rng() % 60), int(rng() % 60));
    return buf;
}

// Writes the whole OFX document into out. In XML mode, tags are indented two spaces per depth
// level, leaves get closing tags and lines end in LF. In SGML mode, leaves are left unclosed and
// lines end in CRLF.
void ofx(std::string &out, int n, quint64 seed, bool xml)
{
    std::mt19937_64 rng(seed);
    const char *eol = xml ? "\n" : "\r\n";
    auto leaf = [&](int depth, const char *tag, const std::string &value) {
        if (xml)
            out.append(size_t(depth) * 2, ' ');
        out += '<';
        out += tag;
        out += '>';
        out += value;
        if (xml) {
            out += "</";
            out += tag;
            out += '>';
        }
        out += eol;
    };
    auto open = [&](int depth, const char *tag) {
        if (xml)
            out.append(size_t(depth) * 2, ' ');
        out += '<';
        out += tag;
        out += '>';
        out += eol;
    };
    auto close = [&](int depth, const char *tag) {
        if (xml)
            out.append(size_t(depth) * 2, ' ');
        out += "</";
        out += tag;
        out += '>';
        out += eol;
    };
    if (xml) {
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
               "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n";
    } else {
        out += "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
               "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n";
    }
    open(0, "OFX");
    open(1, "SIGNONMSGSRSV1");
    open(2, "SONRS");
    open(3, "STATUS");
    leaf(4, "CODE", "0");
    leaf(4, "SEVERITY", "INFO");
    close(3, "STATUS");
    leaf(3, "DTSERVER", "20240131120000[-5:EST]");
    leaf(3, "LANGUAGE", "ENG");
    open(3, "FI");
    leaf(4, "ORG", "BENCHBANK");
    leaf(4, "FID", "1234");
    close(3, "FI");
    close(2, "SONRS");
    close(1, "SIGNONMSGSRSV1");
    open(1, "BANKMSGSRSV1");
    open(2, "STMTTRNRS");
    leaf(3, "TRNUID", "1");
    open(3, "STATUS");
    leaf(4, "CODE", "0");
    leaf(4, "SEVERITY", "INFO");
    close(3, "STATUS");
    open(3, "STMTRS");
    leaf(4, "CURDEF", "USD");
    open(4, "BANKACCTFROM");
    leaf(5, "BANKID", "123456789");
    // A nine-digit account number derived from the seed: 100000000 plus seed % 900000000.
    leaf(5, "ACCTID", std::to_string(100000000 + seed % 900000000));
    leaf(5, "ACCTTYPE", "CHECKING");
    close(4, "BANKACCTFROM");
    open(4, "BANKTRANLIST");
    leaf(5, "DTSTART", "20190101");
    leaf(5, "DTEND", "20991231");
    // The running sum of all entries, written as the ledger balance after the list.
    qint64 balance = 0;
    for (int i = 0; i < n; ++i) {
        const TEntry e = makeEntry(rng, i, seed);
        balance += e.cents;
        open(5, "STMTTRN");
        // A check number makes the entry CHECK whatever the sign of its amount.
        leaf(6, "TRNTYPE", e.checkNum ? "CHECK" : (e.cents < 0 ? "DEBIT" : "CREDIT"));
        leaf(6, "DTPOSTED", ofxDate(e.date, rng));
        leaf(6, "TRNAMT", plainAmount(e.cents));
        leaf(6, "FITID", e.fitid);
        if (e.checkNum)
            leaf(6, "CHECKNUM", std::to_string(e.checkNum));
        leaf(6, "NAME", xmlEscape(e.payee));
        if (!e.memo.empty())
            leaf(6, "MEMO", xmlEscape(e.memo));
        close(5, "STMTTRN");
    }
    close(4, "BANKTRANLIST");
    open(4, "LEDGERBAL");
    leaf(5, "BALAMT", plainAmount(balance));
    leaf(5, "DTASOF", "20240131120000[-5:EST]");
    close(4, "LEDGERBAL");
    close(3, "STMTRS");
    close(2, "STMTTRNRS");
    close(1, "BANKMSGSRSV1");
    close(0, "OFX");
}

// One QIF record per entry, each ending with "^". Dates use month/day/year without zero padding,
// and amounts use thousands separators. Each entry draws once more for the split test, so QIF
// entries after the first differ from CSV entries for the same seed.
void qif(std::string &out, int n, quint64 seed)
{
    std::mt19937_64 rng(seed);
    out += "!Type:Bank\n";
    for (int i = 0; i < n; ++i) {
        const TEntry e = makeEntry(rng, i, seed);
        char date[16];
        std::snprintf(date, sizeof date, "%d/%d/%04d", e.date.month(), e.date.day(), e.date.year());
        out += 'D';
        out += date;
        out += "\nT";
        out += groupedAmount(e.cents);
        out += "\nP";
        out += e.payee;
        out += '\n';
        if (!e.memo.empty()) {
            out += 'M';
            out += e.memo;
            out += '\n';
        }
        if (e.checkNum) {
            out += 'N';
            out += std::to_string(e.checkNum);
            out += '\n';
        }
        // Every record is marked cleared with "C*".
        out += "C*\nL";
        out += e.category;
        out += '\n';
        // One entry in twenty is split in two.
        if (rng() % 20 == 0) {
            // The first part is cents / 3, truncated toward zero, and the second part takes the
            // rest, so the parts always sum to the total: -1000 splits into -333 and -667.
            const qint64 first = e.cents / 3;
            out += "S";
            out += pick(rng, kCategories);
            out += "\nEfirst part\n$";
            out += plainAmount(first);
            out += "\nS";
            out += pick(rng, kCategories);
            out += "\n$";
            out += plainAmount(e.cents - first);
            out += '\n';
        }
        out += "^\n";
    }
}

// Quotes a CSV field when it needs it.
void csvField(std::string &out, const std::string &s)
{
    // Quoting is needed for a comma, quote or newline; "IKEA, INC." and a grouped amount such as
    // "1,234.56" are written quoted.
    if (s.find_first_of(",\"\n") == std::string::npos) {
        out += s;
        return;
    }
    out += '"';
    for (char c : s) {
        // Each embedded quote is doubled inside the quoted field.
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// A header row, then one CRLF-terminated row per entry. Dates are zero-padded as month/day/year,
// the FITID goes unquoted into Reference, and Check Number is empty when there is none.
void csv(std::string &out, int n, quint64 seed)
{
    std::mt19937_64 rng(seed);
    out += "Date,Payee,Memo,Amount,Reference,Check Number,Category\r\n";
    for (int i = 0; i < n; ++i) {
        const TEntry e = makeEntry(rng, i, seed);
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/%04d", e.date.month(), e.date.day(), e.date.year());
        out += date;
        out += ',';
        csvField(out, e.payee);
        out += ',';
        csvField(out, e.memo);
        out += ',';
        csvField(out, groupedAmount(e.cents));
        out += ',';
        out += e.fitid;
        out += ',';
        if (e.checkNum)
            out += std::to_string(e.checkNum);
        out += ',';
        csvField(out, e.category);
        out += "\r\n";
    }
}

} // namespace

QByteArray MakeStatement(TStatementFormat format, int transactions, quint64 seed)
{
    std::string out;
    // Reserves about 260 bytes per transaction plus room for the headers, to avoid growing the
    // string in large runs.
    out.reserve(size_t(transactions) * 260 + 2048);
    switch (format) {
    case TStatementFormat::OfxSgml: ofx(out, transactions, seed, false); break;
    case TStatementFormat::OfxXml: ofx(out, transactions, seed, true); break;
    case TStatementFormat::Qif: qif(out, transactions, seed); break;
    case TStatementFormat::Csv: csv(out, transactions, seed); break;
    }
    // Copies the finished bytes into a QByteArray.
    return QByteArray(out.data(), qsizetype(out.size()));
}

bool WriteStatement(const QString &fileName, TStatementFormat format, int transactions, quint64 seed,
                    QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on a successful commit, so
    // a failed write leaves any existing file unchanged.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = MakeStatement(format, transactions, seed);
    // A short write or a failed commit is reported through error when a pointer is given.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

#ifndef MAKE_STATEMENT_NO_MAIN

namespace {

// Prints the usage and returns exit code 2, the same code make_ledger uses.
int usage()
{
    std::fprintf(stderr, "usage: make_statement FILE [--format ofx|ofx-xml|qif|csv] --transactions N [--seed S]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Any unknown argument, an option without a value, a second file name or an unparsable number
    // ends with the usage message.
    const QStringList args = app.arguments().mid(1);
    QString fileName;
    QString formatName;
    long long transactions = -1;
    quint64 seed = 1;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--format") && hasValue) {
            formatName = args[++i].toLower();
        } else if (a == QLatin1String("--transactions") && hasValue) {
            bool ok = false;
            transactions = args[++i].toLongLong(&ok);
            if (!ok)
                return usage();
        } else if (a == QLatin1String("--seed") && hasValue) {
            bool ok = false;
            seed = args[++i].toULongLong(&ok);
            if (!ok)
                return usage();
        } else if (!a.startsWith(QLatin1String("--")) && fileName.isEmpty()) {
            fileName = a;
        } else {
            return usage();
        }
    }
    // The count is checked as a long long before the narrowing to int below, with a cap of ten
    // million.
    if (fileName.isEmpty() || transactions < 0 || transactions > 10'000'000)
        return usage();
    if (formatName.isEmpty()) {
        // Takes the text after the last dot: "qif" and "csv" choose those formats, and anything
        // else, .qfx included, defaults to OFX SGML.
        const QString ext = fileName.section(QLatin1Char('.'), -1).toLower();
        formatName = (ext == QLatin1String("qif") || ext == QLatin1String("csv")) ? ext : QStringLiteral("ofx");
    }
    TStatementFormat format;
    // Names given by --format were lowercased when read, so "OFX" is accepted as well.
    if (formatName == QLatin1String("ofx") || formatName == QLatin1String("ofx-sgml"))
        format = TStatementFormat::OfxSgml;
    else if (formatName == QLatin1String("ofx-xml"))
        format = TStatementFormat::OfxXml;
    else if (formatName == QLatin1String("qif"))
        format = TStatementFormat::Qif;
    else if (formatName == QLatin1String("csv"))
        format = TStatementFormat::Csv;
    else
        return usage();
    QString error;
    // The format and count are final here; the only failures left come from writing the file.
    if (!WriteStatement(fileName, format, int(transactions), seed, &error)) {
        std::fprintf(stderr, "make_statement: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

#endif
