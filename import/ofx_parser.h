#pragma once
// Reader of Open Financial Exchange statements (.OFX, .QFX, .QBO, .OFC, .ASO),
// SGML (1.x, leaf elements without closing tags) and XML (2.x) alike. It does not
// validate: it scans for tags and values and keeps just enough state to find the
// statements and their transactions.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "import/parser_commons.h"

class TParsedAccountRegistry;

// The body of an OFX file: from just after its <OFX> tag on, every line trimmed
// and joined with nothing between. Found is false when no line starts the body.
struct TOFXBody
{
    bool Found = false;
    QString Text;
};

// Position just after the <OFX> tag that makes this line the body start, or -1.
// Processing instructions (<?xml ...?>, <?OFX ...?>) before it on the line are skipped.
qsizetype OFXBodyStartInLine(QStringView line);
TOFXBody OFXBodyText(const QStringList &lines);

// Splits an OFX body into (tag, value) tokens in one pass.
class TOFXTokenizer
{
public:
    explicit TOFXTokenizer(QStringView body);
    // A body that more text may follow: a token whose value might go on past
    // the end of the body is left for later (Position() stays before it).
    TOFXTokenizer(QStringView body, bool complete);
    // The next tag, upper-cased with its angle brackets ("<STMTTRN>", "</NAME>"),
    // and the trimmed text up to the next "<"; false at the end.
    bool Next(QString &tag, QString &value);
    // The same without copies: the tag as written (brackets included) and the
    // untrimmed value; both view the body.
    bool NextView(QStringView &tag, QStringView &value);

    // Where the next token is looked for; what is before it is read.
    qsizetype Position() const { return m_pos; }
    // The value of the last token holds CDATA sections (with their markup).
    bool ValueHasCData() const { return m_valueHasCData; }

private:
    QStringView m_body;
    bool m_complete = true;
    qsizetype m_pos = 0;
    qsizetype m_nextLt = -1; // cached positions of the next "<" / ">" (size() = none)
    qsizetype m_nextGt = -1;
    bool m_valueHasCData = false;
};

// The parts of an OFX date text YYYYMMDDHHMMSS.XXX[offset:zone].
struct TOFXDateParts
{
    QDate Date;          // invalid when the text is not a valid OFX date and time
    QTime Time;
    bool HasZone = false;
    int OffsetSeconds = 0; // east of universal time; fractional hours kept (+5.5 = 5:30)
};
TOFXDateParts OFXSplitDate(QStringView text);

#include <memory>

// Reads an OFX statement given in pieces of lines (see TStatementLineReader):
// it keeps the text only until the tokens in it are read, so its memory is the
// parsed transactions and one piece. TOFXParser::ParseLines reads all lines as
// one piece.
class TOFXStatementReader
{
public:
    TOFXStatementReader(const QString &fileName, TParsedAccountRegistry &accounts, const TLoadCallback &onLoad);
    ~TOFXStatementReader();
    TOFXStatementReader(const TOFXStatementReader &) = delete;
    TOFXStatementReader &operator=(const TOFXStatementReader &) = delete;

    // The next lines of the file; false once the user cancelled (the rest is not read).
    bool AddLines(const QList<QStringView> &lines);
    // After the last lines: delivers the transactions account by account and
    // returns the number created.
    int Finish(const TImportItemCallback &onItem);
    // Whether a line started the body with its <OFX> tag.
    bool BodyFound() const;
    // The bank's message when it refused the sign-on or the statement (a STATUS
    // of severity ERROR), with its code; empty when it did not.
    QString BankError() const;

private:
    class TImpl;
    std::unique_ptr<TImpl> d;
};

class TOFXParser
{
public:
    // Reads a whole file given as lines; delivers the transactions account by
    // account once everything is read; accounts owns what it makes. Returns the
    // number of transactions created.
    static int ParseStrings(const QStringList &lines, const QString &fileName, TParsedAccountRegistry &accounts,
                            const TImportItemCallback &onItem,
                            const TLoadCallback &onLoad);
    // The same for lines given as views (see StatementLineViews).
    static int ParseLines(const QList<QStringView> &lines, const QString &fileName, TParsedAccountRegistry &accounts,
                          const TImportItemCallback &onItem, const TLoadCallback &onLoad);

    // Local date and time of an OFX date text; invalid when the text is no valid date.
    // A zone part converts from that zone to the computer's local time.
    static QDateTime OFXStrToDate(const QString &text);

    // The calendar date as written in the file (no zone conversion): this is the
    // ledger date, so a bank's midnight entry never moves to the previous day for
    // users west of the bank. Invalid when the text is no valid date.
    static QDate OFXStrToLedgerDate(const QString &text);
};
