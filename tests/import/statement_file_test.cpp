/*
 * Checks how statement files become text and lines. LoadStatementLines and ReadStatementText
 * choose an encoding from a byte order mark or from whether the bytes are valid UTF-8, and
 * otherwise read the bytes as Windows-1252. They refuse missing paths, folders, oversized files
 * and over-long lines. SplitStatementLines and StatementLineViews are compared with a slow
 * character-by-character splitter on reproducible pseudo-random text. TStatementLineReader, fed
 * pieces as small as one byte, must give exactly the lines of a whole-file load. Every input goes
 * through writeFile, so each case gets its own file.
 */
#include "import/import_parser.h"
#include "import/parsed_transaction.h"
#include "import/statement_file.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

// Writes the bytes to a new .qif file and returns its path. The static counter names the files f1,
// f2 and so on, so cases in one loop never overwrite each other. A failed open is only an
// expectation, so the test continues and the later load reports the problem.
QString writeFile(const QByteArray &bytes)
{
    static int n = 0;
    const QString path = QDir(freshTestDir(QStringLiteral("stmt"))).filePath(QStringLiteral("f%1.qif").arg(++n));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The QFile closes when f goes out of scope at return, so the bytes are on disk before the
    // caller reads the path.
    f.write(bytes);
    return path;
}

// One input: a label for failure messages, the raw bytes, and the exact lines LoadStatementLines
// must produce from them.
struct EncodingCase {
    const char *name;
    QByteArray bytes;
    QStringList lines;
};

TEST(StatementFile, EncodingByMarkOrContent)
{
    // Every encoding below carries this same line, whose e-acute and euro sign lie outside ASCII,
    // so each decoder must map them to the same two characters.
    const QString cafe = QStringLiteral("PCaf\u00E9 \u20AC5");
    // QString's UTF-16 units are copied as raw bytes after the FF FE mark. The 8 bytes are the
    // four units D, 1, CR, LF, and cafe adds two bytes per unit.
    const QByteArray utf16le = QByteArray("\xFF\xFE", 2)
                               + QByteArray(reinterpret_cast<const char *>(QStringLiteral("D1\r\n").utf16()), 8)
                               + QByteArray(reinterpret_cast<const char *>(cafe.utf16()), cafe.size() * 2);
    // Built by hand with the high byte first, so the big-endian bytes are fixed; this one ends its
    // first line with LF alone.
    QByteArray utf16be("\xFE\xFF", 2);
    for (QChar ch : QStringLiteral("D1\n") + cafe) {
        utf16be.append(char(ch.unicode() >> 8));
        utf16be.append(char(ch.unicode() & 0xFF));
    }
    // CRLF, LF and lone CR all end a line, so the encoded cases give the same two lines. Empty
    // input gives no lines. Blank lines stay as empty strings, but a final line end adds no empty
    // line after it. In the quotes case, 0x81 has no Windows-1252 character and comes through as
    // U+0081.
    const EncodingCase cases[] = {
        {"utf8 bom", QByteArray("\xEF\xBB\xBF") + "D1\r\n" + cafe.toUtf8(), {QStringLiteral("D1"), cafe}},
        {"utf8 plain", QByteArray("D1\n") + cafe.toUtf8() + "\n", {QStringLiteral("D1"), cafe}},
        {"utf16le bom", utf16le, {QStringLiteral("D1"), cafe}},
        {"utf16be bom", utf16be, {QStringLiteral("D1"), cafe}},
        // Not valid UTF-8: Windows-1252 (0xE9 e-acute, 0x80 euro sign).
        {"cp1252", QByteArray("D1\rPCaf\xE9 \x80" "5"), {QStringLiteral("D1"), cafe}},
        {"cp1252 quotes", QByteArray("M\x93x\x94\x81"), {QStringLiteral("M\u201Cx\u201D\u0081")}},
        {"empty", QByteArray(), {}},
        {"blank lines", QByteArray("a\n\nb\r\n\r\n"), {QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}},
    };
    for (const EncodingCase &c : cases) {
        // The list starts non-empty, so the check shows that a load replaces its contents instead
        // of appending to them.
        QStringList lines{QStringLiteral("stale")};
        QString error;
        // ASSERT stops at the first case that fails to load; the case name and the error text say
        // which one.
        ASSERT_TRUE(LoadStatementLines(writeFile(c.bytes), lines, &error)) << c.name << error.toStdString();
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(StatementFile, BinaryBytesNeverFail)
{
    // Stepping by 37, an odd number, modulo 256 visits all 256 byte values in each run of 256.
    // Many of them are invalid as UTF-8, yet the read must still succeed.
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.append(char((i * 37) & 0xFF));
    QString text;
    ASSERT_TRUE(ReadStatementText(writeFile(bytes), text));
    EXPECT_EQ(text.size(), bytes.size()); // one character per byte through Windows-1252
}

TEST(StatementFile, MissingFileAndFolderFail)
{
    // Both a missing path and a directory must fail. The missing path also empties the stale list
    // and fills in the error text.
    QStringList lines{QStringLiteral("stale")};
    QString error;
    EXPECT_FALSE(LoadStatementLines(QStringLiteral("/nonexistent/x.qif"), lines, &error));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(LoadStatementLines(freshTestDir(), lines, &error));
}

TEST(StatementFile, TooLargeFileIsRefused)
{
    // A sparse file just over the limit: no data is written or read.
    const QString path = QDir(freshTestDir()).filePath(QStringLiteral("huge.ofx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // resize makes the file one byte larger than kMaxStatementFileSize, so the only thing that can
    // cause the refusal is the file's size.
    ASSERT_TRUE(f.resize(kMaxStatementFileSize + 1));
    f.close();
    QString text;
    QString error;
    // On refusal the text stays empty and an error message is given.
    EXPECT_FALSE(ReadStatementText(path, text, &error));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(StatementFile, FixtureReadsAsLines)
{
    QStringList lines;
    ASSERT_TRUE(LoadStatementLines(fixturePath(QStringLiteral("import/dayfirst.qif")), lines));
    // The fixture starts with the QIF type header, and it is expected to split into exactly 9
    // lines.
    EXPECT_EQ(lines.first(), QStringLiteral("!Type:Bank"));
    EXPECT_EQ(lines.size(), 9);
}

// Line ends found one character at a time, to check the line splitting against.
QStringList linesOneByOne(const QString &text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != u'\r' && ch != u'\n') {
            line += ch;
            continue;
        }
        lines << line;
        line = QString();
        // A CR followed directly by LF ends one line, not two; a lone CR or a lone LF each end a
        // line by themselves.
        if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
    }
    // A last line without a line end is kept only if it is non-empty. So text ending in a line end
    // gets no empty last line, and empty text gives no lines.
    if (!line.isEmpty())
        lines << line;
    return lines;
}

TEST(StatementFile, LineEndsAnywhereInLongAndShortLines)
{
    // Line ends at every place of the scanner's steps, and characters whose
    // bytes look like CR or LF without being them.
    const char16_t alphabet[] = {u'a', u'\r', u'\n', u'\u0D0A', u'\u0A0D', u'\0', u'a', u'\u00E9'};
    // A fixed seed and a linear congruential step make every run build the same 600 texts, so the
    // n in a failure message can be reproduced.
    quint32 seed = 12345;
    for (int n = 0; n < 600; ++n) {
        QString text;
        // Lengths cycle from 0 to 52. This covers empty text as well as lines that span several
        // eight-character steps.
        const int length = n % 53;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Mostly text, so that lines run past a step of eight characters.
            const quint32 pick = (seed >> 16) % 32;
            text += QChar(pick < 8 ? alphabet[pick] : u'x');
        }
        const QStringList expected = linesOneByOne(text);
        // The copying splitter and the view splitter must both match the slow reference.
        EXPECT_EQ(SplitStatementLines(text), expected) << n;
        QStringList views;
        for (const QStringView line : StatementLineViews(text))
            views << line.toString();
        EXPECT_EQ(views, expected) << n;
    }
}

// Reads a file with TStatementLineReader, pieceBytes at a time. Each batch of line views is copied
// into strings before the next NextLines call. Any error left on the reader at the end fails the
// test.
QStringList readInPieces(const QString &path, qsizetype pieceBytes)
{
    TStatementLineReader reader(pieceBytes);
    QString error;
    EXPECT_TRUE(reader.Open(path, &error)) << error.toStdString();
    QStringList got;
    QList<QStringView> lines;
    while (reader.NextLines(lines))
        for (QStringView line : lines)
            got << line.toString();
    EXPECT_TRUE(reader.Error().isEmpty());
    return got;
}

TEST(StatementFile, PiecesGiveTheLinesOfTheWholeFile)
{
    // Pieces of a few bytes end inside characters, surrogate pairs and CR LF pairs.
    const QString text = QStringLiteral("D1\r\nPCaf\u00E9 \u20AC5\rM\U0001F600x\n\nL\u00FC\u00FC\r\n\r\nlast\r");
    // Both UTF-16 files are built by hand from the same code units behind their byte order marks.
    // The emoji is stored as a surrogate pair, so small pieces can split it.
    QByteArray utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
    for (QChar ch : text) {
        utf16le.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
        utf16be.append(char(ch.unicode() >> 8)).append(char(ch.unicode() & 0xFF));
    }
    // 700 bytes from a fixed formula, long enough that piece boundaries fall on many different
    // bytes.
    QByteArray noise;
    for (int i = 0; i < 700; ++i)
        noise.append(char((i * 151 + 7) & 0xFF));
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"utf8 plain", text.toUtf8()},
        {"utf8 bom", "\xEF\xBB\xBF" + text.toUtf8() + "\n"},
        {"utf8 bom, broken sequences", QByteArray("\xEF\xBB\xBF" "a\xE2\x82\nb\xC3\r\n\xF0\x9F\x98z\xE2")},
        {"utf16le", utf16le},
        {"utf16be", utf16be},
        // Valid UTF-8 up to the last byte: the whole file is Windows-1252.
        {"cp1252 found at the end", text.toUtf8() + "\n\x93"},
        {"noise", noise},
        {"no line end", QByteArray("one line")},
    };
    for (const auto &c : cases) {
        const QString path = writeFile(c.bytes);
        QStringList whole;
        ASSERT_TRUE(LoadStatementLines(path, whole)) << c.name;
        // A non-empty whole-file result keeps the comparison with the piece reader from passing on
        // empty lists.
        ASSERT_FALSE(whole.isEmpty()) << c.name;
        // One-byte pieces split every multi-byte character and every CR LF pair, while 1 << 20
        // bytes holds each of these small files in one piece.
        for (qsizetype piece : {1, 2, 3, 5, 64, 1 << 20})
            EXPECT_EQ(readInPieces(path, piece), whole) << c.name << ", pieces of " << piece;
    }
}

TEST(StatementFile, PieceReaderStartsOverAndFails)
{
    const QString path = writeFile("a\nb\nc\n");
    // With two-byte pieces, the first batch begins with "a". Rewind must start again at the
    // beginning of the file, so the full list comes back starting from "a".
    TStatementLineReader reader(2);
    ASSERT_TRUE(reader.Open(path));
    QList<QStringView> lines;
    ASSERT_TRUE(reader.NextLines(lines));
    EXPECT_EQ(lines.first(), u"a");
    ASSERT_TRUE(reader.Rewind());
    QStringList again;
    while (reader.NextLines(lines))
        for (QStringView line : lines)
            again << line.toString();
    EXPECT_EQ(again, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    QString error;
    // Opening a missing path fails with a message beginning "cannot read: ". The reader then gives
    // nothing: NextLines returns false and lines is empty.
    EXPECT_FALSE(reader.Open(QStringLiteral("/nonexistent/x.ofx"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("cannot read: "))) << error.toStdString();
    EXPECT_FALSE(reader.NextLines(lines));
    EXPECT_TRUE(lines.isEmpty());
}

} // namespace

TEST(StatementFile, ALineLongerThanAnyStatementHasIsRefused)
{
    const QString dir = freshTestDir();
    const qsizetype limit = qsizetype(kMaxStatementLineChars);
    struct Case { const char *name; QByteArray bytes; bool refused; };
    // The refused files all hold a line longer than kMaxStatementLineChars: all zero bytes, a line
    // with five characters before it, or a long line after ordinary ones. mac.qif adds up to one
    // and a half times the limit, so it passes only if a lone CR ends a line. short.csv is
    // 1,200,000 bytes spread over 300,000 lines.
    const Case cases[] = {
        {"zeros.qif", QByteArray(limit + 1, '\0'), true},
        {"oneline.ofx", "<OFX>" + QByteArray(limit, 'x'), true},
        {"late.csv", "Date,Amount\n" + QByteArray(1000, 'y') + "\n" + QByteArray(limit + 1, 'z') + "\n", true},
        // Lines at the limit, lines ended by CR alone, and many short lines are fine.
        {"atlimit.qif", QByteArray(limit, 'a') + "\n" + QByteArray(limit, 'b'), false},
        {"mac.qif", (QByteArray(limit / 2, 'c') + "\r").repeated(3), false},
        {"short.csv", QByteArray("a,b\n").repeated(300000), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeTestFile(dir, QLatin1String(c.name), c.bytes);
        // All four entry points must agree: the quick check, the whole-text read, the reader's
        // Open and the full import. Each refusal must give exactly StatementLineTooLong().
        EXPECT_EQ(CheckStatementFileProblem(file) == TStatementProblem::LineTooLong, c.refused);
        QString text, error;
        EXPECT_EQ(ReadStatementText(file, text, &error), !c.refused);
        EXPECT_EQ(error, c.refused ? StatementLineTooLong() : QString());
        // The reader looks at every line when it opens the file, before handing out any.
        TStatementLineReader reader(4096);
        QString openError;
        ASSERT_EQ(reader.Open(file, &openError), !c.refused);
        EXPECT_EQ(openError, c.refused ? StatementLineTooLong() : QString());
        QList<QStringView> lines;
        // For accepted files, no line handed out may exceed the limit. For refused files Open has
        // failed, so the loop gets no lines and longest stays 0.
        qsizetype longest = 0;
        while (reader.NextLines(lines))
            for (const QStringView line : lines)
                longest = std::max(longest, line.size());
        EXPECT_LE(longest, limit);
        TParsedAccountRegistry accounts;
        const TStatementRead read = ImportStatementFile(file, TDateOrderRequest(), accounts, {}, {}, {}, {});
        EXPECT_EQ(read.Problem == TStatementProblem::LineTooLong, c.refused);
    }
    EXPECT_EQ(StatementProblemEnglish(TStatementProblem::LineTooLong),
              QStringLiteral("not a statement: it has a line of more than 4 MB"));
}
