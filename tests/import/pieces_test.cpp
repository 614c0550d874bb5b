// Reading a statement in pieces of a few bytes gives what reading it whole
// gives: pieces end inside quoted fields, multi-byte characters, CR LF pairs,
// byte-order marks and QIF records.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "import/parsed_transaction.h"
#include "import/qif_parser.h"
#include "import/csv_config.h"
#include "import/csv_reader.h"
#include "import/date_order.h"
#include "import/import_parser.h"
#include "import/statement_file.h"
#include "import/utils_csv.h"
#include "support/test_env.h"

namespace {

// A size of 1 splits at every character. The small primes end pieces at varying offsets, and 64
// spans several lines.
const qsizetype kTinyPieces[] = {1, 2, 3, 5, 7, 64};
// 2^26 = 67,108,864 bytes, so each test file is read in one piece.
constexpr qsizetype kWhole = qsizetype(1) << 26;

// All visible fields are joined with '|', so comparing two lists catches any difference in any
// field. Flags print as 0 or 1.
QString describe(const TParsedTransaction *t)
{
    return QStringList{t->Date().toString(Qt::ISODate),
                       QString::number(t->DateUnreadable()),
                       QString::number(t->TransactionType()),
                       ParsedAmountToString(t->AmountIn()),
                       ParsedAmountToString(t->AmountOut()),
                       t->Payee(),
                       t->Memo(),
                       t->CheckNum(),
                       t->Reference(),
                       t->RawCategory(),
                       QString::number(t->SplitPart()),
                       ParsedAmountToString(t->SplitAmount()),
                       t->AccountName()}
        .join(u'|');
}

// Resets counts how often the reader started over. Items holds only what the last pass produced.
struct TRead
{
    QStringList Items;
    int Resets = 0;
    TStatementRead Read;
};

// The guessed CSV columns, the separator the one the first line has most of.
TCSVConfig guessed(const QString &file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readLine();
    QString separator = QStringLiteral(",");
    // The first line "a;b,c;d" has two ';' and one ',', so it gives ";". A tab must outnumber both
    // of the others.
    if (first.count(';') > first.count(','))
        separator = QStringLiteral(";");
    if (first.count('\t') > first.count(',') && first.count('\t') > first.count(';'))
        separator = QStringLiteral("[Tab]");
    TCSVConfig config = GuessCSVConfig(file, separator);
    // A configuration counts as complete only when a CSV dataset was found.
    config.complete = config.complete && config.CSVDataset;
    return config;
}

TRead readFile(const QString &file, qsizetype pieceBytes)
{
    TRead run;
    TParsedAccountRegistry accounts;
    TStatementReadOptions options;
    options.PieceBytes = pieceBytes;
    // Keeps up to 1 << 20 = 1,048,576 source characters, enough for these files to be kept whole
    // and compared.
    options.KeepSourceChars = 1 << 20;
    run.Read = ImportStatementFile(
        file, TDateOrderRequest::FirstTried(QStringLiteral("m/d/y")), accounts,
        [&] {
            // A reset means the reader starts over, so earlier items are dropped and the counts
            // cover only the final pass.
            ++run.Resets;
            run.Items.clear();
        },
        [&](TParsedTransaction *t) { run.Items << describe(t); }, {}, guessed, options);
    return run;
}

// The old reading of a QIF file: its whole text split into lines first.
QStringList readQifWhole(const QString &file)
{
    QString text;
    EXPECT_TRUE(ReadStatementText(file, text));
    const QList<QStringView> lines = StatementLineViews(text);
    TParsedAccountRegistry accounts;
    TDateOrderChooser dates(TDateOrderRequest::FirstTried(QStringLiteral("m/d/y")));
    QStringList items;
    // This call runs the line-list parser with null for the two unused callbacks, giving a second
    // reading to compare the piece reader against.
    TQIFParser::ParseLines(
        lines, file, accounts, dates, [&] { items.clear(); }, nullptr, nullptr,
        [&](TParsedTransaction *t) { items << describe(t); }, {});
    return items;
}

// Each slice is fed in as not final, then an empty final call flushes a record left open. A
// 10-character text in pieces of 3 is fed as 3, 3, 3 and 1.
QList<QStringList> splitInPieces(QStringView text, QChar separator, qsizetype piece)
{
    QList<QStringList> records;
    TCSVRecordSplitter splitter(separator);
    const auto take = [&](const TCSVRecord &r) {
        records << r.Cells();
        return true;
    };
    for (qsizetype at = 0; at < text.size(); at += piece)
        EXPECT_TRUE(splitter.Add(text.sliced(at, std::min(piece, text.size() - at)), false, take));
    EXPECT_TRUE(splitter.Add(QStringView(), true, take));
    return records;
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = freshTestDir(QStringLiteral("pieces")) + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Writes a byte-order mark, then each UTF-16 code unit low byte first. A character outside the BMP
// comes out as its two surrogate units.
QByteArray utf16le(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar ch : text)
        bytes.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
    return bytes;
}

// Files written here for what the fixtures lack.
QStringList trickyFiles()
{
    // The CSV has doubled quotes, a CR LF and a separator inside quoted fields, and multi-byte
    // UTF-8 sequences. It also has an empty line, spaces around cells, a lone CR both as a line
    // end and inside a field, and a last line with no end. The date 25/01/2020 can only be read
    // day first.
    const QByteArray csv = "Date,Amount,Description,Memo\r\n"
                           "01/02/2020,-12.50,\"Caf\xC3\xA9 \xE2\x82\xAC \"\"Nord\"\"\",\"two\r\nlines\"\r\n"
                           "01/03/2020,1000,\"sep, inside\",\xF0\x9F\x98\x80 smile\r\n"
                           "\r\n"
                           "01/04/2020 , 3.00 ,  \"spaced\" ,\"lone\rCR\"\r"
                           "25/01/2020,-1,after the switch,last line without end";
    // The QIF records end in LF, CR LF and bare CR in turn, and the second record carries a split
    // (S, $, E).
    const QByteArray qif = "!Type:Bank\nD01/02/2020\nT-12.50\nPCaf\xC3\xA9 \xE2\x82\xAC\nMline\n^\r\n"
                           "D01/03/2020\r\nT1,000.00\r\nP\xF0\x9F\x98\x80 smile\r\nSFood\r\n$-5\r\nEpart\r\n^\r"
                           "D25/01/2020\rT-1\rPafter the switch\r^";
    return {
        writeFile(QStringLiteral("tricky.csv"), csv),
        writeFile(QStringLiteral("bom.csv"), "\xEF\xBB\xBF" + csv),
        writeFile(QStringLiteral("utf16.csv"), utf16le(QString::fromUtf8(csv))),
        writeFile(QStringLiteral("cp1252.csv"), "Date,Amount,Description\n01/02/2020,-1,caf\xE9 \x80\n"),
        writeFile(QStringLiteral("tricky.qif"), qif),
        writeFile(QStringLiteral("bom.qif"), "\xEF\xBB\xBF" + qif),
        writeFile(QStringLiteral("utf16.qif"), utf16le(QString::fromUtf8(qif))),
    };
}

QStringList statementFiles()
{
    QStringList files;
    const QDir fixtures(fixturePath(QStringLiteral("import")));
    for (const QString &name : fixtures.entryList({QStringLiteral("*.csv"), QStringLiteral("*.qif")}, QDir::Files))
        files << fixtures.filePath(name);
    return files + trickyFiles();
}

TEST(ReadInPieces, TransactionsEqualTheWholeReading)
{
    for (const QString &file : statementFiles()) {
        const std::string name = QFileInfo(file).fileName().toStdString();
        // The whole-file reading is the reference. For QIF it must also match the older line-list
        // parser.
        const TRead whole = readFile(file, kWhole);
        EXPECT_TRUE(whole.Read.Error.isEmpty()) << name << ": " << whole.Read.Error.toStdString();
        EXPECT_FALSE(whole.Items.isEmpty()) << name;
        if (file.endsWith(QLatin1String(".qif")))
            EXPECT_EQ(whole.Items, readQifWhole(file)) << name;
        for (const qsizetype piece : kTinyPieces) {
            const TRead run = readFile(file, piece);
            EXPECT_EQ(run.Items, whole.Items) << name << ", pieces of " << piece;
            EXPECT_EQ(run.Resets, whole.Resets) << name << ", pieces of " << piece;
            EXPECT_EQ(run.Read.Count, whole.Read.Count) << name << ", pieces of " << piece;
            EXPECT_EQ(run.Read.Dates.Order, whole.Read.Dates.Order) << name << ", pieces of " << piece;
            EXPECT_EQ(run.Read.Source, whole.Read.Source) << name << ", pieces of " << piece;
        }
    }
}

TEST(ReadInPieces, TrickyFilesSwitchTheDateOrderOnce)
{
    // The last entry reads only day first: the readers start over from the file.
    for (const QString &file : trickyFiles()) {
        // This file has no date that rules out month first, so it never switches.
        if (file.endsWith(QLatin1String("cp1252.csv")))
            continue;
        const TRead run = readFile(file, 3);
        EXPECT_EQ(run.Resets, 1) << file.toStdString();
        // After the switch, 01/02/2020 reads as 1 February, so the first item restarts from the
        // top of the file with the new order.
        EXPECT_EQ(run.Read.Dates.Order, TDateOrder::DayFirst) << file.toStdString();
        ASSERT_FALSE(run.Items.isEmpty()) << file.toStdString();
        EXPECT_TRUE(run.Items.first().startsWith(QLatin1String("2020-02-01|"))) << run.Items.first().toStdString();
    }
}

TEST(ReadInPieces, CsvRecordsEqualTheWholeTextSplit)
{
    // Includes a quote left open at the end, quotes directly after a lone CR, and trailing empty
    // cells.
    const QString texts[] = {
        QStringLiteral("a,b\r\n\"x\r\ny\",\"q\"\"q\"\r\n\r\n,\n\"open at the end"),
        QStringLiteral("\"a\"\"\",\"\"\"\"\r\"b\"  x,c\r\n  \"d\"\r"),
        QStringLiteral("one,two,\nthree,"),
        QStringLiteral("\u00E9\U0001F600,\"\u20AC\n\"\n"),
    };
    for (const QString &text : texts) {
        const QList<QStringList> whole = SplitCSVRecords(text, u',');
        for (const qsizetype piece : kTinyPieces)
            EXPECT_EQ(splitInPieces(text, u',', piece), whole) << text.toStdString() << ", pieces of " << piece;
    }
}

TEST(ReadInPieces, SourceKeepsTheFirstCharactersOnce)
{
    const QString file = trickyFiles().first(); // restarts once: the text is still kept once
    QString whole;
    ASSERT_TRUE(ReadStatementText(file, whole));
    // Reads in 4-byte pieces and keeps at most the first 10 characters.
    TStatementLineReader reader(4);
    reader.KeepText(10);
    ASSERT_TRUE(reader.Open(file));
    QStringView piece;
    while (reader.NextText(piece)) {
    }
    ASSERT_TRUE(reader.Rewind());
    while (reader.NextText(piece)) {
    }
    // Reading again after Rewind must not append to the kept text, which stays the first 10
    // characters of the file.
    EXPECT_EQ(reader.KeptText(), whole.first(10));
    // The file is longer than 10 characters, so the kept text is not whole.
    EXPECT_FALSE(reader.KeptWhole());

    TParsedAccountRegistry accounts;
    TStatementReadOptions options;
    // With the keep limit equal to the file's length, the whole text is kept and SourceWhole is
    // set even though the date switch makes the reader restart.
    options.KeepSourceChars = whole.size();
    const TStatementRead read = ImportStatementFile(file, {}, accounts, {}, {}, {}, guessed, options);
    EXPECT_EQ(read.Source, whole);
    EXPECT_TRUE(read.SourceWhole);
}

} // namespace
