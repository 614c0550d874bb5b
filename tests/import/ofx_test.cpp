/*
 * Tests the OFX reader layer by layer: finding where the <OFX> body starts on a line, joining
 * lines into a body, splitting the body into tag and value tokens, converting OFX dates, and
 * turning statements into TParsedTransaction entries. parseLines runs TOFXParser::ParseStrings and
 * keeps the entries, the registry and every progress call as (mode, number) in a TOfxRun.
 * parseText and parseFixture feed it split text or a fixture file. wrapBank puts transactions
 * inside a checking statement, and TZoneGuard changes the process time zone for one test. Later
 * tests compare the streaming TOFXStatementReader with a one-shot parse and bound the run time and
 * heap use on large or hostile input.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimeZone>

#include <ctime>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (GCC ships no header declaring it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "import/ofx_parser.h"
#include "import/parsed_transaction.h"
#include "import/import_parser.h"
#include "import/parse_utils.h"
#include "import/statement_file.h"
#include "support/test_env.h"

namespace {

// One currency unit in parsed-amount terms: 12.34 is written 1234 * kUnit / 100.
constexpr TParsedAmount kUnit = kParsedAmountScale;

// The registry is held through a shared_ptr so that the object the parser filled keeps its address
// when a TOfxRun is returned by value. Items and Account() pointers are compared against it later.
struct TOfxRun
{
    std::shared_ptr<TParsedAccountRegistry> Accounts = std::make_shared<TParsedAccountRegistry>();
    int Created = 0;
    QList<TParsedTransaction *> Items;
    QList<QPair<int, int>> Progress; // (loadmode, number)
};

// answer decides each progress call, and without it every call continues. Each call is recorded
// before it is answered, so a call that stops the parse is in Progress too.
TOfxRun parseLines(const QStringList &lines, const QString &fileName = QStringLiteral("/tmp/s.ofx"),
                   std::function<bool(int, int)> answer = {})
{
    TOfxRun run;
    run.Created = TOFXParser::ParseStrings(
        lines, fileName, *run.Accounts, [&](TParsedTransaction *t) { run.Items.append(t); },
        [&](int mode, int n) {
            run.Progress.append({mode, n});
            return answer ? answer(mode, n) : true;
        });
    return run;
}

TOfxRun parseText(const QString &text)
{
    // Splitting first makes inline text take the same line-based path as a file on disk.
    return parseLines(SplitStatementLines(text));
}

TOfxRun parseFixture(const QString &name)
{
    QStringList lines;
    // EXPECT rather than ASSERT, since this helper returns a value. A failed load is reported, and
    // the parse still runs on whatever lines were loaded.
    EXPECT_TRUE(LoadStatementLines(fixturePath(QStringLiteral("import/") + name), lines)) << name.toStdString();
    return parseLines(lines, fixturePath(QStringLiteral("import/") + name));
}

// SGML style: ACCTTYPE has no closing tag, so the value runs up to the next tag.
QString wrapBank(const QString &transactions)
{
    return QStringLiteral("<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTTYPE>CHECKING"
                          "</BANKACCTFROM><BANKTRANLIST>")
        + transactions + QStringLiteral("</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>");
}

// Runs a test body under another local time zone.
class TZoneGuard
{
public:
    // The old TZ value and whether it was set are kept. tzset makes the C library read TZ again,
    // so local-time conversions in the test use the new zone.
    explicit TZoneGuard(const char *zone)
        : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    // The old TZ is restored, or unset if there was none, and tzset is called again so later tests
    // see the original zone.
    ~TZoneGuard()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace

// ---------------------------------------------------------------- body and tokens

TEST(OfxBody, BodyStartPerLine)
{
    // The result is the index just past the opening <OFX> tag, or -1. For example, "  <OFX>  "
    // gives 2 + 5 = 7. Processing instructions may come first: the 21-character xml line followed
    // by <OFX> gives 26. Any other tag first, a stray ">" or an instruction never closed gives -1.
    struct Case { const char *line; qsizetype start; };
    const Case cases[] = {
        {"<OFX>", 5},
        {"<ofx><SIGNONMSGSRSV1>", 5},
        {"  <OFX>  ", 7},
        {"OFXHEADER:100", -1},
        {"<SIGNONMSGSRSV1><OFX>", -1},          // first tag is not OFX
        {"> <OFX>", -1},                        // ">" before the first "<"
        {"<OFX", -1},
        {"<?xml version=\"1.0\"?>", -1},
        {"<?xml version=\"1.0\"?><OFX>", 26},  // instruction before it on the line
        {"<?xml version=\"1.0\"?> <?OFX OFXHEADER=\"200\"?><OFX><X>", 50},
        {"<?xml version=\"1.0\"?><SIGNON><OFX>", -1},
        {"<?xml never closed <OFX>", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OFXBodyStartInLine(QString::fromUtf8(c.line)), c.start) << c.line;
}

TEST(OfxBody, LinesAreTrimmedAndJoined)
{
    // The header line is dropped and each line is trimmed, then the lines are joined with no
    // separator. So "PAYMENT TO" and "SHOP" become "PAYMENT TOSHOP": spaces at line ends are lost.
    const TOFXBody body = OFXBodyText({QStringLiteral("HEADER:1"), QStringLiteral("<OFX>  <A>x "),
                                       QStringLiteral("  <MEMO>PAYMENT TO  "), QStringLiteral(" SHOP")});
    ASSERT_TRUE(body.Found);
    EXPECT_EQ(body.Text, QStringLiteral("<A>x<MEMO>PAYMENT TOSHOP"));
    EXPECT_FALSE(OFXBodyText({QStringLiteral("no body here"), QStringLiteral("<A>")}).Found);
}

TEST(OfxTokens, SgmlAndXmlTokens)
{
    // Text before the first tag is skipped. Tags come back upper-cased with their brackets, and a
    // value is the text up to the next "<" with its trailing space removed. Entities stay encoded
    // at this level, and a stray ">" after </MEMO> becomes part of that tag's value.
    const QString body = QStringLiteral("junk<name>AT&amp;T <MEMO>X</MEMO>>stray<stmttrn>");
    TOFXTokenizer tokens(body);
    QString tag, value;
    QStringList got;
    while (tokens.Next(tag, value))
        got << tag + QLatin1Char('=') + value;
    EXPECT_EQ(got, (QStringList{QStringLiteral("<NAME>=AT&amp;T"), QStringLiteral("<MEMO>=X"),
                                QStringLiteral("</MEMO>=>stray"), QStringLiteral("<STMTTRN>=")}));
}

TEST(OfxTokens, TextWithoutTagsEnds)
{
    // A token needs a "<" followed later by a ">". None of these texts has one.
    for (const char *text : {"", "no tags", ">>>>", "<unclosed", "a>b>c<d"}) {
        // The tokenizer reads the QString it is given in place, so the string must outlive it.
        const QString body = QString::fromLatin1(text); // the tokenizer views it
        TOFXTokenizer tokens(body);
        QString tag, value;
        EXPECT_FALSE(tokens.Next(tag, value)) << text;
    }
}

// ---------------------------------------------------------------- dates

TEST(OfxDates, WrittenDateAndZones)
{
    struct Case { const char *text; QDate date; QDateTime utc; };
    // The bracket holds an hour offset that may be fractional. For example, 12:00 at -5 becomes
    // 17:00 UTC, and +5.5 means 5 h 30, giving 06:30. The ledger date is always the written day,
    // even when midnight at +1 is 23:00 the day before in UTC. A bracket with a zone name but no
    // offset gives 12:00 UTC, as an offset of zero would.
    const Case cases[] = {
        {"20240115120000[-5:EST]", QDate(2024, 1, 15), QDateTime(QDate(2024, 1, 15), QTime(17, 0), QTimeZone::utc())},
        {"20240115120000[+5.5:IST]", QDate(2024, 1, 15), QDateTime(QDate(2024, 1, 15), QTime(6, 30), QTimeZone::utc())},
        {"20240115120000[-3.5:NST]", QDate(2024, 1, 15), QDateTime(QDate(2024, 1, 15), QTime(15, 30), QTimeZone::utc())},
        {"20240115000000[+1:CET]", QDate(2024, 1, 15), QDateTime(QDate(2024, 1, 14), QTime(23, 0), QTimeZone::utc())},
        {"20240115120000.500[0:GMT]", QDate(2024, 1, 15), QDateTime(QDate(2024, 1, 15), QTime(12, 0, 0, 500), QTimeZone::utc())},
        {"20240115120000[-5]", QDate(2024, 1, 15), QDateTime(QDate(2024, 1, 15), QTime(17, 0), QTimeZone::utc())},
        {"20240115120000[EST]", QDate(2024, 1, 15), QDateTime(QDate(2024, 1, 15), QTime(12, 0), QTimeZone::utc())},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(TOFXParser::OFXStrToLedgerDate(text), c.date) << c.text;
        EXPECT_EQ(TOFXParser::OFXStrToDate(text).toUTC(), c.utc) << c.text;
    }
}

TEST(OfxDates, WithoutZoneIsLocalTimeAsWritten)
{
    // Without a zone the written time becomes a local QDateTime as it stands. Eight digits give
    // midnight, and twelve add hours and minutes.
    EXPECT_EQ(TOFXParser::OFXStrToDate(QStringLiteral("20240229")),
              QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(TOFXParser::OFXStrToDate(QStringLiteral("202402291305")),
              QDateTime(QDate(2024, 2, 29), QTime(13, 5)));
}

TEST(OfxDates, InvalidTextsGiveNoDate)
{
    // Rejected: too short, month 13, 30 February, hour 25, letters, a zone with no date, and all
    // zeros.
    for (const char *text : {"", "2024", "202413", "20240230", "20240115250000",
                             "ABCDEFGH", "[+1:CET]", "00000000"}) {
        EXPECT_FALSE(TOFXParser::OFXStrToLedgerDate(QString::fromLatin1(text)).isValid()) << text;
        EXPECT_FALSE(TOFXParser::OFXStrToDate(QString::fromLatin1(text)).isValid()) << text;
    }
}

TEST(OfxDates, LedgerDateIsTheWrittenDayWestOfTheBank)
{
    TZoneGuard zone("America/Los_Angeles");
    // The local time falls on the previous day here; the entry keeps its written day.
    EXPECT_EQ(TOFXParser::OFXStrToDate(QStringLiteral("20240115000000[+1:CET]")).date(), QDate(2024, 1, 14));
    // The ledger date keeps 15 January, although local time here is 14 January. The second entry
    // has no zone and keeps its day too.
    const TOfxRun run = parseText(wrapBank(QStringLiteral(
        "<STMTTRN><DTPOSTED>20240115000000[+1:CET]<TRNAMT>-5<FITID>Z</STMTTRN>"
        "<STMTTRN><DTPOSTED>20240116<TRNAMT>-6<FITID>Y</STMTTRN>")));
    ASSERT_EQ(run.Items.size(), 2);
    EXPECT_EQ(run.Items[0]->Date(), QDate(2024, 1, 15));
    EXPECT_EQ(run.Items[1]->Date(), QDate(2024, 1, 16));
}

// ---------------------------------------------------------------- statements

TEST(OfxParse, SgmlBankStatement)
{
    const TOfxRun run = parseFixture(QStringLiteral("ofx_bank_sgml.ofx"));
    ASSERT_EQ(run.Created, 4);
    ASSERT_EQ(run.Items.size(), 4);
    const TParsedTransaction *a = run.Items[0];
    EXPECT_EQ(a->Date(), QDate(2024, 1, 5));
    // 12.34 paid out, stored as 1234 * kUnit / 100.
    EXPECT_EQ(a->AmountOut(), 1234 * kUnit / 100);
    EXPECT_EQ(a->AmountIn(), 0);
    EXPECT_EQ(a->Reference(), QStringLiteral("TX1001"));
    EXPECT_EQ(a->Payee(), QStringLiteral("AT&T WIRELESS"));
    EXPECT_EQ(a->Memo(), QStringLiteral("PAYMENT TOSHOP"));
    EXPECT_EQ(a->AccountName(), QStringLiteral("CHECKING"));
    EXPECT_EQ(a->GetAccountType(), 1);
    // The account records only the file's base name, not the full fixture path.
    EXPECT_EQ(a->Account()->FileName(), QStringLiteral("ofx_bank_sgml.ofx"));
    EXPECT_EQ(a->Account()->AccountRawType(), QStringLiteral("Bank"));
    EXPECT_EQ(a->TransactionType(), 0);

    const TParsedTransaction *b = run.Items[1];
    EXPECT_EQ(b->AmountIn(), 1500 * kUnit);
    EXPECT_EQ(b->Memo(), QStringLiteral("SALARY <JAN>"));

    const TParsedTransaction *c = run.Items[2];
    EXPECT_EQ(c->Payee(), QStringLiteral("ABC"));
    EXPECT_EQ(c->Memo(), QStringLiteral("X"));
    EXPECT_EQ(c->CheckNum(), QStringLiteral("77"));
    EXPECT_EQ(c->AmountIn(), 0);
    EXPECT_EQ(c->AmountOut(), 0);
    // A zero amount is neither money in nor money out.
    EXPECT_EQ(c->Notes(), QStringLiteral("ABC: X: Ch: 77"));

    // No </STMTTRN>: finished by </STMTRS>; the balance after it is no amount of it.
    const TParsedTransaction *d = run.Items[3];
    EXPECT_EQ(d->Payee(), QStringLiteral("LAST ONE"));
    EXPECT_EQ(d->AmountOut(), 45 * kUnit);
    // Both entries belong to the one account of the statement.
    EXPECT_EQ(d->Account(), a->Account());
}

TEST(OfxParse, XmlBankStatement)
{
    const TOfxRun run = parseFixture(QStringLiteral("ofx_bank_xml.qfx"));
    ASSERT_EQ(run.Items.size(), 2);
    EXPECT_EQ(run.Items[0]->AccountName(), QStringLiteral("SAVINGS"));
    EXPECT_EQ(run.Items[0]->Date(), QDate(2024, 2, 29));
    EXPECT_EQ(run.Items[0]->AmountIn(), 321 * kUnit / 100);
    EXPECT_EQ(run.Items[0]->Payee(), QStringLiteral("INTEREST"));
    EXPECT_EQ(run.Items[0]->Memo(), QString()); // closing tags carry no value
    EXPECT_EQ(run.Items[1]->Payee(), QStringLiteral("TRANSFER OUT"));
    EXPECT_EQ(run.Items[1]->Memo(), QStringLiteral("TO BROKER"));
    EXPECT_EQ(run.Items[1]->AmountOut(), 250 * kUnit);
    EXPECT_EQ(run.Items[1]->Reference(), QStringLiteral("X-2"));
}

TEST(OfxParse, OneLineOfx2WithInstructionsBeforeTheBody)
{
    // Processing instructions sit before <OFX> on the body's own line, as in the BodyStartPerLine
    // cases.
    const TOfxRun run = parseFixture(QStringLiteral("ofx_oneline.qbo"));
    ASSERT_EQ(run.Items.size(), 2);
    EXPECT_EQ(run.Items[0]->Payee(), QStringLiteral("COFFEE HOUSE"));
    EXPECT_EQ(run.Items[0]->AmountOut(), 999 * kUnit / 100);
    EXPECT_EQ(run.Items[1]->Reference(), QStringLiteral("Q2"));
    EXPECT_EQ(run.Items[1]->Date(), QDate(2024, 3, 4));
}

TEST(OfxParse, CreditCardStatementOnOneBodyLine)
{
    const TOfxRun run = parseFixture(QStringLiteral("ofx_creditcard.ofc"));
    ASSERT_EQ(run.Items.size(), 2);
    EXPECT_EQ(run.Items[0]->AccountName(), QStringLiteral("Credit Card"));
    EXPECT_EQ(run.Items[0]->GetAccountType(), 2);
    EXPECT_EQ(run.Items[0]->Payee(), QStringLiteral("PAYMENT - THANK YOU"));
    EXPECT_EQ(run.Items[0]->AmountIn(), 250 * kUnit);
    EXPECT_EQ(run.Items[1]->Notes(), QStringLiteral("GROCERY MART: CARD 1234"));
}

TEST(OfxParse, InvestmentAggregates)
{
    const TOfxRun run = parseFixture(QStringLiteral("ofx_investment.ofx"));
    ASSERT_EQ(run.Items.size(), 4);
    struct Expect { const char *ref; QDate date; TParsedAmount in, out; const char *action; const char *memo; };
    const Expect expect[] = {
        {"INV1", QDate(2024, 1, 8), 0, 185995 * kUnit / 100, "BUYSTOCK", ""},
        {"INV2", QDate(2024, 1, 12), 500 * kUnit, 0, "SELLMF", ""},
        {"INV3", QDate(2024, 1, 20), 1234 * kUnit / 100, 0, "INCOME", "DIVIDEND Q4"},
        {"INV4", QDate(2024, 1, 25), 1000 * kUnit, 0, "", ""},
    };
    for (int i = 0; i < 4; ++i) {
        const TParsedTransaction *t = run.Items[i];
        EXPECT_EQ(t->Reference(), QString::fromLatin1(expect[i].ref));
        EXPECT_EQ(t->Date(), expect[i].date) << i;
        EXPECT_EQ(t->AmountIn(), expect[i].in) << i;
        EXPECT_EQ(t->AmountOut(), expect[i].out) << i;
        EXPECT_EQ(t->InvestmentAction(), QString::fromLatin1(expect[i].action)) << i;
        EXPECT_EQ(t->Memo(), QString::fromLatin1(expect[i].memo)) << i;
        EXPECT_EQ(t->AccountName(), QStringLiteral("Investment"));
        EXPECT_EQ(t->GetAccountType(), 4);
        // The aggregates move money inside the investment account; its bank records are plain entries.
        EXPECT_EQ(t->Note(), *expect[i].action ? TParsedNote::NoCashMoved : TParsedNote::None) << i;
    }
}

TEST(OfxParse, CDataSectionsAreReadAsWritten)
{
    const TOfxRun run = parseFixture(QStringLiteral("ofx_cdata.ofx"));
    ASSERT_EQ(run.Items.size(), 2);
    EXPECT_EQ(run.Items[0]->Payee(), QStringLiteral("EFTPOS WDL HANDYWAY ALDI STORE"));
    EXPECT_EQ(run.Items[0]->Memo(), QStringLiteral("CARD 4321 <TAP> FISH & CHIPS"));
    EXPECT_EQ(run.Items[0]->Notes(), QStringLiteral("EFTPOS WDL HANDYWAY ALDI STORE: CARD 4321 <TAP> FISH & CHIPS: Ch: 0"));
    EXPECT_EQ(run.Items[0]->AmountOut(), 234 * kUnit / 10);
    // Text around a section has its entities decoded; the section's own text never.
    EXPECT_EQ(run.Items[1]->Payee(), QStringLiteral("TRANSFER FROM J SMITH & CO"));
    EXPECT_EQ(run.Items[1]->Memo(), QStringLiteral("RENT SHARE"));

    struct Case { const char *written, *read; };
    // A section's text is taken raw, with no entity decoding. An empty section adds nothing, and
    // two sections in a row join. Tags and "]>" inside a section are plain text, and spaces around
    // and inside the section edges are trimmed, as "PADDED" shows.
    const Case cases[] = {
        {"<![CDATA[A &amp; B]]>", "A &amp; B"},
        {"<![CDATA[]]>X", "X"},
        {"<![CDATA[ONE]]><![CDATA[TWO]]>", "ONETWO"},
        {"<![CDATA[<NAME>INSIDE</NAME>]]>", "<NAME>INSIDE</NAME>"},
        {"<![CDATA[]>]]]>", "]>]"},
        {"  <![CDATA[  PADDED  ]]>  ", "PADDED"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        // Each case runs once without and once with a closing </NAME>; the payee and the FITID
        // after it must read the same either way.
        for (const QString &close : {QString(), QStringLiteral("</NAME>")}) {
            const TOfxRun one = parseText(wrapBank(QStringLiteral("<STMTTRN><TRNAMT>-1<NAME>")
                                                   + QString::fromUtf8(c.written) + close
                                                   + QStringLiteral("<FITID>F</STMTTRN>")));
            ASSERT_EQ(one.Items.size(), 1);
            EXPECT_EQ(one.Items[0]->Payee(), QString::fromUtf8(c.read));
            EXPECT_EQ(one.Items[0]->Reference(), QStringLiteral("F"));
        }
    }
    // A section that never closes runs to the end of the file: what came before it is read.
    const TOfxRun open = parseText(wrapBank(QStringLiteral("<STMTTRN><TRNAMT>-1<FITID>G</STMTTRN><STMTTRN><TRNAMT>-2"
                                                           "<NAME><![CDATA[NEVER CLOSED")));
    // Only G is delivered. The second record, whose NAME section never closes, gives nothing.
    ASSERT_EQ(open.Items.size(), 1);
    EXPECT_EQ(open.Items[0]->Reference(), QStringLiteral("G"));
}

TEST(OfxParse, AnInvestmentRecordWithoutMoneyIsNoEntry)
{
    // The transfer of units, the split and the zero-total transfer carry no money and give no
    // entry. The income with a TOTAL and the bank transaction inside INVBANKTRAN are the two
    // entries.
    const TOfxRun run = parseText(QStringLiteral(
        "<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVTRANLIST>"
        "<TRANSFER><INVTRAN><FITID>T1<DTTRADE>20260105</INVTRAN><UNITS>5<TFERACTION>IN</TRANSFER>"
        "<SPLIT><INVTRAN><FITID>T2<DTTRADE>20260106</INVTRAN><OLDUNITS>5<NEWUNITS>10</SPLIT>"
        "<TRANSFER><INVTRAN><FITID>T3<DTTRADE>20260107</INVTRAN><TOTAL>0.00</TRANSFER>"
        "<INCOME><INVTRAN><FITID>T4<DTTRADE>20260108</INVTRAN><TOTAL>4.20</INCOME>"
        "<INVBANKTRAN><STMTTRN><DTPOSTED>20260109<TRNAMT>-50.00<FITID>T5<NAME>WITHDRAWAL</STMTTRN></INVBANKTRAN>"
        "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>"));
    ASSERT_EQ(run.Items.size(), 2);
    // Paid into the investment account's own cash: listed, as moving nothing for the household.
    EXPECT_EQ(run.Items[0]->Reference(), QStringLiteral("T4"));
    EXPECT_EQ(run.Items[0]->Note(), TParsedNote::NoCashMoved);
    // The account's cash movements are entries as they are.
    EXPECT_EQ(run.Items[1]->Reference(), QStringLiteral("T5"));
    EXPECT_EQ(run.Items[1]->Note(), TParsedNote::None);
    EXPECT_EQ(run.Items[1]->AmountOut(), 50 * kUnit);
}

TEST(OfxParse, TheBanksRefusalIsTheReasonForNoEntries)
{
    struct Case { const char *file, *reason; };
    // The error names the bank's message with its code in parentheses, or only the code when the
    // bank gave no message.
    const Case cases[] = {
        {"ofx_signon_refused.ofx",
         "no transactions found in this file: the bank answered with an error: Signon invalid: check your user name "
         "and password (code 15500)"},
        {"ofx_statement_refused.qfx", "no transactions found in this file: the bank answered with an error: code 2019"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        TParsedAccountRegistry accounts;
        const TStatementRead read = ImportStatementFile(fixturePath(QStringLiteral("import/") + QLatin1String(c.file)),
                                                        TDateOrderRequest(), accounts, {}, {}, {}, {});
        EXPECT_EQ(read.Count, 0);
        EXPECT_EQ(read.Problem, TStatementProblem::BankRefused);
        EXPECT_EQ(read.Error, QString::fromUtf8(c.reason));
    }
    // A status of success or a warning is no refusal; a refusal beside entries does not hide them.
    const TOfxRun fine = parseFixture(QStringLiteral("ofx_investment.ofx"));
    EXPECT_EQ(fine.Items.size(), 4);
    TParsedAccountRegistry accounts;
    // Code 2000 with severity WARN sits beside one transaction. That transaction is still read,
    // and no error is reported.
    const QString path = writeTestFile(freshTestDir(), QStringLiteral("warn.ofx"),
                                       "<OFX><SONRS><STATUS><CODE>2000<SEVERITY>WARN<MESSAGE>Partial</STATUS></SONRS>"
                                       "<STMTRS><STMTTRN><TRNAMT>-1<FITID>W</STMTTRN></STMTRS></OFX>\n");
    const TStatementRead warned = ImportStatementFile(path, TDateOrderRequest(), accounts, {}, {}, {}, {});
    EXPECT_EQ(warned.Count, 1);
    EXPECT_TRUE(warned.Error.isEmpty());
}

TEST(OfxParse, SeveralAccountsDeliveredPerAccountAndEmptyOnesDropped)
{
    const TOfxRun run = parseFixture(QStringLiteral("ofx_multi.qfx"));
    ASSERT_EQ(run.Items.size(), 3);
    EXPECT_EQ(run.Accounts->Count(), 2); // the empty SAVINGS statement leaves nothing
    EXPECT_EQ(run.Items[0]->Payee(), QStringLiteral("FIRST"));
    EXPECT_EQ(run.Items[1]->Payee(), QStringLiteral("SECOND"));
    EXPECT_EQ(run.Items[2]->Payee(), QStringLiteral("THIRD"));
    EXPECT_EQ(run.Items[0]->AccountName(), QStringLiteral("CHECKING"));
    EXPECT_EQ(run.Items[2]->AccountName(), QStringLiteral("Credit Card"));
    EXPECT_NE(run.Items[0]->Account(), run.Items[2]->Account());
    // Progress while delivering counts within each account.
    QList<int> delivery;
    // The three calls before the last one come one per delivered entry. Their numbers restart
    // within each account: 0 and 1 for the two CHECKING entries, then 0 for the card entry. The
    // first call has mode 0 and the last mode 2.
    for (const auto &p : run.Progress.mid(run.Progress.size() - 4, 3))
        delivery << p.second;
    EXPECT_EQ(delivery, (QList<int>{0, 1, 0}));
    EXPECT_EQ(run.Progress.first().first, 0);
    EXPECT_EQ(run.Progress.last().first, 2);
}

TEST(OfxParse, DeliveryWaitsForTheWholeFile)
{
    // A second statement start inside an open one ends the first.
    const QString text = QStringLiteral(
        "<OFX><STMTRS><ACCTTYPE>A<STMTTRN><TRNAMT>1<FITID>1"
        "<STMTRS><ACCTTYPE>B<STMTTRN><TRNAMT>2<FITID>2</STMTTRN></STMTRS></OFX>");
    const TOfxRun run = parseText(text);
    // The first record, never closed, is ended by the second STMTRS and keeps account A.
    ASSERT_EQ(run.Items.size(), 2);
    EXPECT_EQ(run.Items[0]->AccountName(), QStringLiteral("A"));
    EXPECT_EQ(run.Items[0]->Reference(), QStringLiteral("1"));
    EXPECT_EQ(run.Items[1]->AccountName(), QStringLiteral("B"));
}

TEST(OfxParse, TransactionFieldsTable)
{
    struct Case { const char *trn; TParsedAmount in, out; const char *payee; };
    // A negative amount is money out. A comma thousands separator is accepted. When TRNAMT appears
    // twice the later value is used, and an upper-case "&AMP;" is decoded in the payee.
    const Case cases[] = {
        {"<TRNAMT>-12.34<NAME>A", 0, 1234 * kUnit / 100, "A"},
        {"<TRNAMT>0<NAME>B", 0, 0, "B"},
        {"<TRNAMT>abc<NAME>C", 0, 0, "C"},       // unreadable amount: money out 0
        {"<TRNAMT>1,234.56<NAME>D", 123456 * kUnit / 100, 0, "D"},
        {"<TRNAMT>5<TRNAMT>7<NAME>E", 7 * kUnit, 0, "E"}, // the last one wins
        {"<NAME>AT&AMP;T<TRNAMT>1", kUnit, 0, "AT&T"},
    };
    for (const Case &c : cases) {
        const TOfxRun run = parseText(wrapBank(QStringLiteral("<STMTTRN>") + QString::fromLatin1(c.trn)
                                               + QStringLiteral("</STMTTRN>")));
        ASSERT_EQ(run.Items.size(), 1) << c.trn;
        EXPECT_EQ(run.Items[0]->AmountIn(), c.in) << c.trn;
        EXPECT_EQ(run.Items[0]->AmountOut(), c.out) << c.trn;
        EXPECT_EQ(run.Items[0]->Payee(), QString::fromLatin1(c.payee)) << c.trn;
    }
}

// Names and memos as a bank writes them, XML entities included, and what the user reads.
TEST(OfxParse, EntitiesInNamesAndMemosAreDecodedOnce)
{
    struct Case { const char *written, *read; };
    const Case cases[] = {
        {"JOE&apos;S COFFEE", "JOE'S COFFEE"},
        {"&quot;BEST&quot; BUY", "\"BEST\" BUY"},
        {"A &lt;B&gt; C", "A <B> C"},
        {"AT&amp;T", "AT&T"},
        {"AT&AMP;T &Apos;X&QUOT;", "AT&T 'X\""},
        {"JOE&#39;S", "JOE'S"},
        {"JOE&#x27;S &#X27;&#0039;", "JOE'S ''"},
        {"CAF&#233; &#x1F600;", "CAF\u00e9 \U0001F600"},
        // Decoded once: what an "&amp;" gives is not read again.
        {"&amp;lt; &amp;#39; &amp;amp;", "&lt; &#39; &amp;"},
        {"&&amp;", "&&"},
        {"X&amp;", "X&"},
        // Unknown, unfinished or malformed entities stay as written.
        {"AT&T", "AT&T"},
        {"AT&T; B&B;", "AT&T; B&B;"},
        {"&nbsp;&copy;", "&nbsp;&copy;"},
        {"&amp &lt", "&amp &lt"},
        {"&; &#; &#x; &#12a; &#x1G;", "&; &#; &#x; &#12a; &#x1G;"},
        // References to no character: zero, a surrogate half, past the last code point.
        {"&#0; &#xD800; &#x110000; &#99999999999999;", "&#0; &#xD800; &#x110000; &#99999999999999;"},
        {"&amp&amp;", "&amp&"},
    };
    for (const Case &c : cases) {
        const QString written = QString::fromUtf8(c.written);
        const QString read = QString::fromUtf8(c.read);
        SCOPED_TRACE(c.written);
        // Decoding directly and through the parser must agree, for NAME and for MEMO alike.
        EXPECT_EQ(DecodeXmlEntities(written), read);
        const TOfxRun run = parseText(wrapBank(QStringLiteral("<STMTTRN><TRNAMT>-1<NAME>") + written
                                               + QStringLiteral("<MEMO>") + written + QStringLiteral("</STMTTRN>")));
        ASSERT_EQ(run.Items.size(), 1);
        EXPECT_EQ(run.Items[0]->Payee(), read);
        EXPECT_EQ(run.Items[0]->Memo(), read);
    }
}

TEST(OfxParse, EmptyTransactionsAreNotDeliveredButDetailsCount)
{
    // Of the three records only one is created and delivered. The test shows its payee is empty.
    const TOfxRun run = parseText(wrapBank(
        QStringLiteral("<STMTTRN></STMTTRN><STMTTRN><NAME></STMTTRN><STMTTRN><TRNTYPE>DEBIT</STMTTRN>")));
    ASSERT_EQ(run.Items.size(), 1);
    EXPECT_EQ(run.Created, 1);
    EXPECT_EQ(run.Items[0]->Payee(), QString());
}

TEST(OfxParse, InvalidDateGivesEntryWithoutDate)
{
    // Month 13 leaves the date invalid, but the entry is still delivered with its amount.
    const TOfxRun run = parseText(wrapBank(QStringLiteral(
        "<STMTTRN><DTPOSTED>20241340<TRNAMT>-3<FITID>BAD</STMTTRN>")));
    ASSERT_EQ(run.Items.size(), 1);
    EXPECT_FALSE(run.Items[0]->Date().isValid());
    EXPECT_EQ(run.Items[0]->AmountOut(), 3 * kUnit);
}

TEST(OfxParse, StrayStatementCloserWritesNowhere)
{
    // Closers without a statement, then transactions outside any statement.
    const TOfxRun run = parseText(QStringLiteral(
        "<OFX></STMTRS></CCSTMTRS></INVSTMTRS><ACCTTYPE>X<STMTTRN><TRNAMT>1<FITID>A</STMTTRN>"
        "<STMTRS><ACCTTYPE>CHECKING<STMTTRN><TRNAMT>2<FITID>B</STMTTRN></STMTRS>"
        "</STMTRS><STMTTRN><TRNAMT>3<FITID>C</STMTTRN></OFX>"));
    ASSERT_EQ(run.Items.size(), 1);
    EXPECT_EQ(run.Items[0]->Reference(), QStringLiteral("B"));
    EXPECT_EQ(run.Items[0]->AccountName(), QStringLiteral("CHECKING"));
    EXPECT_EQ(run.Created, 1);
    EXPECT_EQ(run.Accounts->Count(), 1);
}

TEST(OfxParse, NoBodyReadsNothing)
{
    // With no <OFX> body nothing is parsed, yet progress is still reported twice: once with mode 0
    // and once with mode 2.
    const TOfxRun run = parseText(QStringLiteral("OFXHEADER:100\n<SIGNON><STMTRS><STMTTRN><TRNAMT>1"));
    EXPECT_EQ(run.Created, 0);
    EXPECT_TRUE(run.Items.isEmpty());
    ASSERT_EQ(run.Progress.size(), 2);
    EXPECT_EQ(run.Progress[0].first, 0);
    EXPECT_EQ(run.Progress[1].first, 2);
}

TEST(OfxParse, CancelWhileReadingStillDeliversWhatWasRead)
{
    QString trns;
    for (int i = 0; i < 10; ++i)
        trns += QStringLiteral("<STMTTRN><TRNAMT>%1<FITID>F%1</STMTTRN>").arg(i + 1);
    int calls = 0;
    // The stop comes once, at the first mode-1 call whose number is at least 3. The three records
    // read by then are still created and delivered, and the final mode-2 call is still made.
    const TOfxRun run = parseLines(SplitStatementLines(wrapBank(trns)), QStringLiteral("c.ofx"),
                                   [&](int mode, int n) {
                                       if (mode == 1 && n >= 3 && calls == 0) {
                                           ++calls;
                                           return false;
                                       }
                                       return true;
                                   });
    EXPECT_EQ(run.Created, 3);
    EXPECT_EQ(run.Items.size(), 3);
    EXPECT_EQ(run.Progress.last().first, 2);
}

TEST(OfxParse, CancelWhileDeliveringStopsDelivery)
{
    QString trns;
    for (int i = 0; i < 5; ++i)
        trns += QStringLiteral("<STMTTRN><TRNAMT>%1<FITID>F%1</STMTTRN>").arg(i + 1);
    int delivered = 0;
    TOfxRun run;
    // While reading, delivered is 0, so no call stops the parse; all five records are created. The
    // stop comes at the mode-1 call with number 1 made once two entries were delivered, so the
    // other three are never handed over.
    run.Created = TOFXParser::ParseStrings(
        SplitStatementLines(wrapBank(trns)), QStringLiteral("d.ofx"), *run.Accounts,
        [&](TParsedTransaction *) { ++delivered; },
        [&](int mode, int n) { return !(mode == 1 && delivered == 2 && n == 1); });
    EXPECT_EQ(run.Created, 5);
    EXPECT_EQ(delivered, 2);
}

TEST(OfxParse, LargeAndHostileInputsStayLinear)
{
    // Quadratic scanning would take minutes on these; linear work takes milliseconds.
    const QString strays = QStringLiteral("<OFX>") + QString(1'000'000, u'>');
    const QString noTags = QStringLiteral("<OFX>") + QString(1'000'000, u'x');
    const QString openers = QStringLiteral("<OFX>") + QString(1'000'000, u'<');
    // A single STMTRS that never closes, followed by 30000 transactions on their own lines.
    QStringList lines{QStringLiteral("<OFX><STMTRS>")};
    for (int i = 0; i < 30'000; ++i)
        lines << QStringLiteral("<STMTTRN><TRNAMT>-1.00<FITID>%1<NAME>N</STMTTRN>").arg(i);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(parseText(strays).Created, 0);
    EXPECT_EQ(parseText(noTags).Created, 0);
    EXPECT_EQ(parseText(openers).Created, 0);
    // Never closed: the statement's transactions are delivered all the same.
    EXPECT_EQ(parseLines(lines).Created, 30'000);
    // Five seconds covers all four inputs together.
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(OfxParse, OnlyWholeActionNamesOpenTransactions)
{
    // Tags that are mere fragments of action names are ignored like any unknown tag.
    struct Case { const char *body; int created; };
    // Matching is on the whole tag name and ignores case: "buyother" opens a record, while "UY"
    // and "STOCK" do not.
    const Case cases[] = {
        {"<A><TRNAMT>1<A>", 0},
        {"<UY><TRNAMT>5<FITID>U1</UY>", 0},
        {"<OTHER><TRNAMT>5</OTHER>", 0},
        {"<STOCK><TRNAMT>5</STOCK>", 0},
        {"<BUYSTOCK><TRNAMT>5</BUYSTOCK>", 1},
        {"<buyother><TOTAL>-2</buyother>", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        // Each body sits inside INVSTMTRS, where action tags are read.
        const TOfxRun run = parseText(QStringLiteral("<OFX><INVSTMTRS>") + QLatin1String(c.body)
                                      + QStringLiteral("</INVSTMTRS>"));
        EXPECT_EQ(run.Created, c.created);
        EXPECT_EQ(run.Items.size(), c.created);
    }
}

namespace {

// Under AddressSanitizer the runtime's own count of allocated bytes is used. Otherwise glibc's
// mallinfo2 is used: bytes in ordinary blocks (uordblks) plus mmapped blocks (hblkhd).
qint64 heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
#endif
}

} // namespace

TEST(OfxParse, MemoryStaysProportionalToTheFile)
{
    // Repeated tags are the cheapest way to make records; the heap used while
    // reading (sampled at the progress calls) stays a small multiple of the text.
    // A record costs about 300 bytes, the shortest one that makes a record 20
    // characters (40 bytes) of text.
    const char *units[] = {"<A>", "<STOCK>", "<BUYSTOCK>", "<STMTTRN><MEMO>x</STMTTRN>", "<INCOME><TOTAL>1"};
    for (const char *unit : units) {
        SCOPED_TRACE(unit);
        const QString one = QLatin1String(unit);
        QString text = QStringLiteral("<OFX><INVSTMTRS>");
        // 2 << 20 is 2,097,152 characters. At two bytes per QChar that is about 4 MiB of text, so
        // the bound below is about 96 MiB.
        const qsizetype size = qsizetype(2) << 20;
        text.reserve(size + one.size() + 32);
        while (text.size() < size)
            text += one;
        const qint64 textBytes = text.size() * qint64(sizeof(QChar));
        const qint64 before = heapInUse();
        qint64 peak = before;
        int calls = 0;
        TParsedAccountRegistry accounts;
        // No item callback is given. The heap is sampled only at every 1024th progress call, so
        // peak is the highest sample rather than the true highest point.
        int created = TOFXParser::ParseLines({QStringView(text)}, QStringLiteral("m.ofx"), accounts, {},
                                             [&](int, int) {
                                                 if (++calls % 1024 == 0)
                                                     peak = std::max(peak, heapInUse());
                                                 return true;
                                             });
        EXPECT_GE(created, 0);
        // created is only checked for not being negative, since the units differ in how many
        // records they make.
        EXPECT_LT(peak - before, 24 * textBytes) << "created " << created;
    }
}

namespace {

// What a user sees of each delivered transaction, one line each.
QStringList described(const QList<TParsedTransaction *> &items)
{
    // The fields are joined with "|", Touched included, so two lists compare field by field with
    // one string per entry.
    QStringList out;
    for (const TParsedTransaction *t : items)
        out << QStringList{t->Date().toString(Qt::ISODate), ParsedAmountToString(t->AmountIn()),
                           ParsedAmountToString(t->AmountOut()), t->Payee(), t->Memo(), t->Reference(),
                           t->CheckNum(), t->InvestmentAction(), t->AccountName(),
                           QString::number(t->Touched())}
                   .join(u'|');
    return out;
}

} // namespace

TEST(OfxParse, LinesGivenOneAtATimeReadTheSame)
{
    // Tags and values run across line ends: the body joins the trimmed lines.
    const QString split = QStringLiteral("<OFX>\n<STMT\nRS><STMTTRN><DTPOS\nTED>202401\n15<TRNAMT>-1\n2.50\n"
                                         "<NAME>AT&a\nmp;T<FITID>A\nB</STMTTRN\n><SELLSTOCK><TOTAL>7\n</SELLSTOCK>\n"
                                         "</STMTRS>");
    // Tags, dates, amounts and entities are broken across line ends here. After trimming and
    // joining, "<STMT" and "RS>" make <STMTRS> again.
    QList<QStringList> sources{SplitStatementLines(split)};
    for (const char *name : {"ofx_bank_sgml.ofx", "ofx_bank_xml.qfx", "ofx_investment.ofx", "ofx_multi.qfx",
                             "ofx_oneline.qbo", "ofx_creditcard.ofc", "ofx_cdata.ofx"}) {
        QStringList lines;
        ASSERT_TRUE(LoadStatementLines(fixturePath(QStringLiteral("import/") + QLatin1String(name)), lines)) << name;
        sources << lines;
    }
    for (const QStringList &lines : std::as_const(sources)) {
        const TOfxRun whole = parseLines(lines);
        ASSERT_GT(whole.Created, 0) << lines.join(u'\n').toStdString();
        TParsedAccountRegistry accounts;
        QList<TParsedTransaction *> items;
        QList<QPair<int, int>> progress;
        // The streaming reader takes lines one at a time through AddLines, and Finish hands over
        // the entries. Its count, entries and progress calls must match a one-shot parse of the
        // same lines.
        TOFXStatementReader reader(QStringLiteral("/tmp/s.ofx"), accounts, [&](int mode, int n) {
            progress.append({mode, n});
            return true;
        });
        for (const QString &line : lines)
            ASSERT_TRUE(reader.AddLines({QStringView(line)}));
        EXPECT_EQ(reader.Finish([&](TParsedTransaction *t) { items << t; }), whole.Created);
        EXPECT_TRUE(reader.BodyFound());
        EXPECT_EQ(described(items), described(whole.Items));
        EXPECT_EQ(progress, whole.Progress);
    }
    const TOfxRun run = parseText(split);
    ASSERT_EQ(run.Items.size(), 2);
    // Worked through: "202401"+"15" is 15 January 2024, "-1"+"2.50" is 12.5 paid out, and
    // "AT&a"+"mp;T" decodes to AT&T. "A"+"B" is the reference AB. With no ACCTTYPE the account
    // name is "Bank", and Touched is 1.
    EXPECT_EQ(described(run.Items).first(),
              QStringLiteral("2024-01-15|0|12.5|AT&T||AB|||Bank|1"));
}

TEST(OfxParse, ReadingAFileHoldsAPieceOfItsTextOnly)
{
    // Sixteen megabytes of statement details around two transactions: the heap
    // used while reading stays far below the file (its text alone is twice its size).
    const QString path = QDir(freshTestDir(QStringLiteral("ofxmem"))).filePath(QStringLiteral("big.ofx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("OFXHEADER:100\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>\r\n"
            "<STMTTRN><DTPOSTED>20240105<TRNAMT>-5.25<FITID>T1<NAME>FIRST</STMTTRN>\r\n");
    // Each filler line is 110 bytes: an 8-character tag, 100 digits and CRLF. Lines are written
    // until the file reaches 16 MiB.
    const QByteArray filler = "<BALAMT>" + QByteArray(100, '7') + "\r\n";
    qint64 size = f.size();
    while (size < (qint64(16) << 20))
        size += f.write(filler);
    f.write("<STMTTRN><DTPOSTED>20240106<TRNAMT>9<FITID>T2<NAME>LAST</STMTTRN></STMTRS></OFX>\r\n");
    f.close();

    TParsedAccountRegistry accounts;
    QList<TParsedTransaction *> items;
    const qint64 before = heapInUse();
    qint64 peak = before;
    int calls = 0;
    // The heap is sampled at every 256th progress call while the file is imported.
    const TStatementRead read = ImportStatementFile(
        path, TDateOrderRequest(), accounts, {}, [&](TParsedTransaction *t) { items << t; },
        [&](int, int) {
            if (++calls % 256 == 0)
                peak = std::max(peak, heapInUse());
            return true;
        },
        {});
    EXPECT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->Payee(), QStringLiteral("FIRST"));
    // An amount of 9 with no sign is money in, so Amount is positive.
    EXPECT_EQ(items[1]->Amount(), 9 * kUnit);
    // The file's text alone would take twice its size in memory. Staying under a quarter of the
    // size means the reader never holds all of it at once.
    EXPECT_LT(peak - before, size / 4) << "peak " << (peak - before) << " for a file of " << size;
}
