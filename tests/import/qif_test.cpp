/*
 * Tests the QIF parser by feeding it lines and recording everything it hands back. QifRun wraps
 * TQIFParser::ParseStrings with four callbacks. The receiver copies each parsed transaction's
 * getters into a Delivered. The reset callback drops those copies and flips the date order. The
 * progress callback logs load modes and can cancel. Tests then compare the copies with expected
 * dates, account kinds, split parts and notes. Amounts are in units of 1/10000, so "T-1" arrives
 * as an outflow of 10000.
 */
#include "import/parsed_transaction.h"
#include "import/qif_parser.h"
#include "import/statement_file.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QDate>

#include <iterator>

namespace {

// Copies the getters at the moment of delivery. The t pointer still points into the registry that
// QifRun::accounts owns, so it is read only while that QifRun lives.
struct Delivered {
    TParsedTransaction *t;
    QDate date;
    TParsedAmount in, out, split;
    QString payee, memo, category, check, action, account, notes;
    bool part, parent;
};

// Fields other than result and format are not reset between run calls: loadModes, resets,
// progressCalls, categories and accounts carry over. EmptyAccountsAreNotKept relies on this when
// it checks loadModes.back() after a second run.
struct QifRun {
    TParsedAccountRegistry accounts; // owns what the items point at
    QList<Delivered> items;
    QList<int> loadModes;
    int resets = 0;
    int result = 0;
    QString format;
    // -1 never cancels. With 4, the first four lmProgress calls pass and the fifth returns false.
    int cancelAfter = -1; // progress calls before "Cancel"
    int progressCalls = 0;
    QList<TParsedCategory> categories;

    // firstFormat goes to the parser and also seeds format. From then on, format only mirrors the
    // parser's switches as counted by reset.
    void run(const QStringList &lines, const QString &firstFormat = QStringLiteral("m/d/y"), bool withCategories = false)
    {
        format = firstFormat;
        // A restart delivers the file again from the top, so copies from the abandoned pass must
        // go. Toggling format lets a test see the order the parser ended on: one reset from m/d/y
        // leaves d/m/y.
        const TImportResetCallback reset = [this] {
            ++resets;
            items.clear();
            format = format == QLatin1String("m/d/y") ? QStringLiteral("d/m/y") : QStringLiteral("m/d/y");
        };
        const TImportItemCallback receiver = [this](TParsedTransaction *t) {
            items.append({t, t->Date(), t->AmountIn(), t->AmountOut(), t->SplitAmount(), t->Payee(), t->Memo(),
                          t->RawCategory(), t->CheckNum(), t->InvestmentAction(), t->AccountName(), t->Notes(),
                          t->SplitPart(), t->SplitParent()});
        };
        // A mode is appended only when it differs from the last one. Many lmProgress calls
        // therefore collapse into one entry, giving {lmStart, lmProgress, lmEnd}. Only lmProgress
        // calls count towards cancelAfter.
        const TLoadCallback progress = [this](int mode, int) {
            if (loadModes.isEmpty() || loadModes.back() != mode)
                loadModes.append(mode);
            if (mode == lmProgress && cancelAfter >= 0 && ++progressCalls > cancelAfter)
                return false;
            return true;
        };
        // Stays empty unless withCategories is set. The parser then gets an empty callback, which
        // MissingReceiversAreSkipped shows it tolerates.
        TImportCategoryItemCallback category;
        if (withCategories)
            category = [this](const TParsedCategory &c) { categories.append(c); };
        // The file name part of this path is what Account()->FileName() reports ("stmt.qif").
        result = TQIFParser::ParseStrings(lines, QStringLiteral("/home/u/stmt.qif"), accounts, firstFormat, reset, nullptr,
                                          category, receiver, progress);
    }
};

// A trailing newline leaves a final empty string in the list. For example, "Xfoo\n" ends with "".
QStringList lines(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

// On a load failure the test fails with the loader's error but still returns whatever l holds.
QStringList fixture(const char *name)
{
    QStringList l;
    QString error;
    EXPECT_TRUE(LoadStatementLines(fixturePath(QStringLiteral("import/") + QLatin1String(name)), l, &error))
        << error.toStdString();
    return l;
}

TEST(QifLine, SplitsCodeAndValue)
{
    // Outer spaces are trimmed. The "!" tag gets "Type" as SubTag and "Bank" as Value, each
    // without surrounding spaces.
    auto tv = TQIFParser::ParseQIFLine(QStringLiteral("  !Type : Bank  "));
    EXPECT_EQ(tv.Tag, QStringLiteral("!"));
    EXPECT_EQ(tv.SubTag, QStringLiteral("Type"));
    EXPECT_EQ(tv.Value, QStringLiteral("Bank"));
    tv = TQIFParser::ParseQIFLine(QStringLiteral("MPayment: rent"));
    EXPECT_EQ(tv.SubTag, QStringLiteral("Payment"));
    EXPECT_EQ(tv.Value, QStringLiteral("rent"));
    // FullValue keeps the SubTag and colon that Value drops.
    EXPECT_EQ(tv.FullValue, QStringLiteral("Payment: rent"));
    tv = TQIFParser::ParseQIFLine(QStringLiteral("KCX"));
    EXPECT_EQ(tv.Tag, QStringLiteral("KC"));
    EXPECT_EQ(tv.Value, QStringLiteral("X"));
    tv = TQIFParser::ParseQIFLine(QStringLiteral("\"PQuoted shop\""));
    EXPECT_EQ(tv.Tag, QStringLiteral("P"));
    EXPECT_EQ(tv.Value, QStringLiteral("Quoted shop"));
    // Unlike "MPayment: rent", this colon case yields no SubTag, and Value keeps "A:B" whole.
    tv = TQIFParser::ParseQIFLine(QStringLiteral("PA:B"));
    EXPECT_EQ(tv.SubTag, QString());
    EXPECT_EQ(tv.Value, QStringLiteral("A:B"));
    // Empty, blank, an empty quoted pair and a lone quote all yield an empty Value.
    for (const char *empty : {"", "   ", "\"\"", "\""}) {
        tv = TQIFParser::ParseQIFLine(QString::fromUtf8(empty));
        EXPECT_TRUE(tv.Value.isEmpty()) << empty;
    }
}

TEST(QifReader, BankFileWithSplitsAndEndOfFileRecord)
{
    QifRun r;
    r.run(fixture("bank_splits.qif"));
    // 3 records at "^", the split record as its 2 parts, and the last record
    // without "^" as its one part: a record at the end of the file counts as ended.
    ASSERT_EQ(r.items.size(), 6);
    // The count returned equals the number of deliveries here, split parts included.
    EXPECT_EQ(r.result, 6);
    EXPECT_EQ(r.resets, 0);

    const Delivered &a = r.items[0];
    EXPECT_EQ(a.date, QDate(2020, 1, 15));
    // At 10000 per unit, 12345600 is an outflow of 1234.56, and the inflow stays 0.
    EXPECT_EQ(a.out, 12345600);
    EXPECT_EQ(a.in, 0);
    EXPECT_EQ(a.memo, QStringLiteral("Weekly: food"));
    EXPECT_EQ(a.check, QStringLiteral("1234"));
    EXPECT_EQ(a.account, QStringLiteral("Bank"));
    EXPECT_EQ(a.notes, QStringLiteral("Groceries: SUPERMARKET: Weekly: food: Ch: 1234"));
    EXPECT_EQ(a.t->GetAccountType(), 1);
    EXPECT_EQ(a.t->Account()->FileName(), QStringLiteral("stmt.qif"));

    // The split record is its parts, each with its own category, memo and amount.
    const Delivered &p1 = r.items[1];
    const Delivered &p2 = r.items[2];
    EXPECT_TRUE(p1.part);
    EXPECT_EQ(p1.category, QStringLiteral("Home:Tools"));
    EXPECT_EQ(p1.memo, QStringLiteral("drill"));
    // SplitAmount is signed (-600000 is -60.00), while out holds the same amount as a positive
    // outflow.
    EXPECT_EQ(p1.split, -600000);
    EXPECT_EQ(p1.in, 0);
    EXPECT_EQ(p1.out, 600000);
    EXPECT_EQ(p1.payee, QStringLiteral("HARDWARE"));
    EXPECT_EQ(p1.date, QDate(2020, 1, 16));
    EXPECT_EQ(p2.category, QStringLiteral("Home:Paint"));
    EXPECT_EQ(p2.out, 400000);
    EXPECT_EQ(p2.date, QDate(2020, 1, 16));

    const Delivered &salary = r.items[3];
    EXPECT_EQ(salary.in, 25000000);
    EXPECT_EQ(salary.check, QString()); // NATM is not a check number
    const Delivered &zero = r.items[4];
    EXPECT_EQ(zero.in, 0);
    EXPECT_EQ(zero.out, 0);
    // A record with a zero amount is still delivered because it was touched.
    EXPECT_TRUE(zero.t->Touched());
    const Delivered &last = r.items[5];
    EXPECT_EQ(last.payee, QStringLiteral("LAST"));
    EXPECT_TRUE(last.part);
    EXPECT_EQ(last.category, QStringLiteral("Misc"));
    EXPECT_EQ(last.out, 50000);
    EXPECT_EQ(r.loadModes, (QList<int>{lmStart, lmProgress, lmEnd}));
}

TEST(QifReader, DayFirstFileSwitchesTheDateOrderOnce)
{
    QifRun r;
    r.run(fixture("dayfirst.qif"));
    // Exactly one restart, and the copies left in items come only from the second, day-first pass.
    EXPECT_EQ(r.resets, 1);
    EXPECT_EQ(r.format, QStringLiteral("d/m/y"));
    ASSERT_EQ(r.items.size(), 2);
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(r.items[0].date, QDate(2020, 12, 25));
    // Read day first, although it would also fit month first.
    EXPECT_EQ(r.items[1].date, QDate(2021, 1, 3));
}

TEST(QifReader, OneRestartAndNoDateReadInTheOtherOrder)
{
    // Day first reads all but one date, month first not the first: one order for the
    // whole file, and the date only the other order reads is not guessed.
    QifRun r;
    // The first date fits only day first, which triggers the restart. The second fits only month
    // first, so under d/m/y it is unreadable. The year-first third reads in both orders.
    r.run(lines("!Type:Bank\nD25/12/2020\nT1\n^\nD12/25/2020\nT2\n^\nD2020/12/24\nT3\n^\nD26/12/2020\nT4\n^"));
    EXPECT_EQ(r.resets, 1);
    ASSERT_EQ(r.items.size(), 4);
    EXPECT_EQ(r.items[0].date, QDate(2020, 12, 25));
    EXPECT_TRUE(r.items[1].t->DateUnreadable());
    EXPECT_EQ(r.items[2].date, QDate(2020, 12, 24));
    EXPECT_EQ(r.items[3].date, QDate(2020, 12, 26));
}

TEST(QifReader, UnreadableDatesBecomeTodayWithoutRestart)
{
    QifRun r;
    r.run(lines("D99/99/9999\nT-1\n^\nDsoon\nT-2\n^\nD01/02/2020\nT-3\n^"));
    // No date here reads in either order, so there is no reason to restart.
    EXPECT_EQ(r.resets, 0);
    ASSERT_EQ(r.items.size(), 3);
    EXPECT_EQ(r.items[0].date, QDate::currentDate());
    EXPECT_EQ(r.items[1].date, QDate::currentDate());
    // Each says its date is a stand-in; a readable one does not.
    EXPECT_TRUE(r.items[0].t->DateUnreadable());
    EXPECT_TRUE(r.items[1].t->DateUnreadable());
    EXPECT_FALSE(r.items[2].t->DateUnreadable());
    // No header at all: a bank-like account without name or raw type.
    EXPECT_EQ(r.items[0].account, QString());
    // Without a !Type header, the account type is 0 and the name is empty.
    EXPECT_EQ(r.items[0].t->GetAccountType(), 0);
}

TEST(QifReader, RecordWithoutDateHasNoDate)
{
    QifRun r;
    // No D line at all gives an invalid date, unlike an unreadable one, which becomes today. The
    // Cash header gives kind 3.
    r.run(lines("!Type:Cash\nT-1\nPKIOSK\n^"));
    ASSERT_EQ(r.items.size(), 1);
    EXPECT_FALSE(r.items[0].date.isValid());
    EXPECT_EQ(r.items[0].t->GetAccountType(), 3);
}

TEST(QifReader, AccountBlockNameAndAutoSwitchList)
{
    QifRun r;
    r.run(fixture("account_block.qif"));
    ASSERT_EQ(r.items.size(), 1);
    EXPECT_EQ(r.items[0].account, QStringLiteral("My Checking"));
    EXPECT_EQ(r.items[0].t->Account()->AccountRawType(), QStringLiteral("Bank"));
    EXPECT_EQ(r.items[0].out, 35000);
}

TEST(QifReader, HeadersAndCodeCase)
{
    QifRun r;
    // The lowercase header still selects kind 2 and keeps its own case as the account name. The
    // record's date is the one from the uppercase D line.
    r.run(lines("!type:ccard\nd01/02/2020\nD01/03/2020\nT-9\n^"));
    ASSERT_EQ(r.items.size(), 1);
    EXPECT_EQ(r.items[0].t->GetAccountType(), 2);
    EXPECT_EQ(r.items[0].account, QStringLiteral("ccard"));
    EXPECT_EQ(r.items[0].date, QDate(2020, 1, 3));
}

struct KindCase {
    const char *header;
    int kind;
};

TEST(QifReader, AccountKindsByType)
{
    // Each header maps to the kind shown, and "Port" maps to 0. Each account is named by the
    // header text.
    for (const KindCase &c : {KindCase{"Bank", 1}, KindCase{"CCard", 2}, KindCase{"Cash", 3}, KindCase{"Invst", 4},
                              KindCase{"Oth A", 5}, KindCase{"Oth L", 6}, KindCase{"Port", 0}}) {
        QifRun r;
        r.run(QStringList{QStringLiteral("!Type:") + QLatin1String(c.header), QStringLiteral("T1"),
                          QStringLiteral("^")});
        ASSERT_EQ(r.items.size(), 1) << c.header;
        EXPECT_EQ(r.items[0].t->GetAccountType(), c.kind) << c.header;
        EXPECT_EQ(r.items[0].account, QLatin1String(c.header));
    }
}

TEST(QifReader, InvestmentNLinesAreActions)
{
    QifRun r;
    // In an investment section, the N line is the action ("Buy") and not a check number. T31.50
    // gives an inflow of 315000.
    r.run(lines("!Type:Invst\nD01/02/2020\nNBuy\nYACME\nI10.5\nQ3\nT31.50\n^"));
    ASSERT_EQ(r.items.size(), 1);
    EXPECT_EQ(r.items[0].action, QStringLiteral("Buy"));
    EXPECT_EQ(r.items[0].check, QString());
    EXPECT_EQ(r.items[0].in, 315000);
}

TEST(QifReader, SkippedSectionsDeliverNothing)
{
    QifRun r;
    r.run(lines("!Type:Cat\nNFood\nDGroceries\nE\n^\nNWage\nI\n^\n!Type:Class\nNX\n^\n!Type:Memorized\nKE\nT-5\nPGYM\n^\n"
                "!Type:Security\nNACME\nSACM\nTStock\n^\n!Type:Prices\n\"ACM\",1.5,\"1/2/20\"\n^"),
          QStringLiteral("m/d/y"), true);
    EXPECT_TRUE(r.items.isEmpty());
    ASSERT_EQ(r.categories.size(), 2);
    EXPECT_EQ(r.categories[0].Name, QStringLiteral("Food"));
    EXPECT_TRUE(r.categories[0].Expense);
    EXPECT_TRUE(r.categories[1].Income);
    // A memorized transaction counts although nobody receives it.
    EXPECT_EQ(r.result, 1);
}

TEST(QifReader, UntouchedRecordsAreNotDelivered)
{
    QifRun r;
    // Records holding only unrecognised codes or nothing at all count as untouched, so the result
    // is 0.
    r.run(lines("!Type:Bank\nUunknown\n^\n\n^\nXfoo\n"));
    EXPECT_TRUE(r.items.isEmpty());
    EXPECT_EQ(r.result, 0);
}

TEST(QifReader, DetailCodesAreContent)
{
    QifRun r;
    // A C, A or $ line alone is enough to make each record count and be delivered.
    r.run(lines("!Type:Bank\nCX\n^\nA1 Main St\n^\n$5\n^"));
    EXPECT_EQ(r.items.size(), 3);
}

TEST(QifReader, CancelStopsAndStillEnds)
{
    QifRun r;
    // The interrupted first record is still delivered, as at the end of a file, and lmEnd is still
    // reported after the cancel. The second record is never read.
    r.cancelAfter = 4; // stops before the 5th line: the first record lacks its "^"
    r.run(lines("!Type:Bank\nD01/02/2020\nT-1\nPA\n^\nD01/03/2020\nT-2\n^"));
    ASSERT_EQ(r.items.size(), 1);
    EXPECT_EQ(r.items[0].payee, QStringLiteral("A"));
    EXPECT_EQ(r.loadModes, (QList<int>{lmStart, lmProgress, lmEnd}));
}

TEST(QifReader, EmptyAccountsAreNotKept)
{
    QifRun r;
    // Accounts that end up with no transactions are removed from the registry. A later run over no
    // lines at all still reports lmEnd.
    r.run(lines("!Account\nNOne\n^\n!Account\nNTwo\n^\n!Type:Bank\n"));
    EXPECT_TRUE(r.items.isEmpty());
    EXPECT_EQ(r.accounts.Count(), 0);
    r.run(QStringList());
    EXPECT_EQ(r.accounts.Count(), 0);
    EXPECT_EQ(r.loadModes.back(), lmEnd);
}

TEST(QifReader, ControlCharactersAreTrimmedNoBreakSpaceIsText)
{
    QifRun r;
    // Tabs and 0x1A are trimmed from both ends of a line, but the no-break space stays part of the
    // payee. The final lone 0x1A line makes no record.
    r.run(QStringList{QStringLiteral("!Type:Bank\t"), QStringLiteral("\tPSHOP\u00A0"), QStringLiteral("T-1\x1A"),
                      QStringLiteral("^"), QStringLiteral("\x1A")});
    ASSERT_EQ(r.items.size(), 1);
    EXPECT_EQ(r.items[0].payee, QStringLiteral("SHOP\u00A0"));
    EXPECT_EQ(r.items[0].out, 10000);
    EXPECT_EQ(r.result, 1);
}

TEST(QifReader, HugeSplitRecordStaysLinear)
{
    // 20000 parts of -1 add up to exactly T-20000, so no remainder part is added and the result is
    // 20000.
    QStringList l{QStringLiteral("!Type:Bank"), QStringLiteral("D01/02/2020"), QStringLiteral("T-20000")};
    for (int i = 0; i < 20000; ++i)
        l << QStringLiteral("SPart") << QStringLiteral("$-1");
    l << QStringLiteral("^");
    QStringList restart = l;
    QifRun r;
    r.run(l);
    EXPECT_EQ(r.result, 20000);
    ASSERT_EQ(r.items.size(), 20000);
    EXPECT_TRUE(r.items.back().part);
    // A later day-first date throws the whole split record away and reads again.
    restart << QStringLiteral("D25/12/2020") << QStringLiteral("T-1") << QStringLiteral("^");
    QifRun again;
    again.run(restart);
    EXPECT_EQ(again.resets, 1);
    ASSERT_EQ(again.items.size(), 20001);
    EXPECT_EQ(again.items[0].date, QDate(2020, 2, 1));
    EXPECT_EQ(again.items.back().date, QDate(2020, 12, 25));
}

TEST(QifReader, SplitPartsTakeTheRecordsPayeeAndDate)
{
    // A payee line after a split line: every part gets the record's payee, also
    // for a last record without its "^".
    const char *record = "!Type:Bank\nD01/02/2020\nT-3\nSFood\n$-1\nEone\nPSHOP\nSFuel\n$-2\nEtwo\nEtwo again";
    // The payee line comes after the first split, yet both parts get SHOP. In the second part the
    // later E line wins ("two again"). Both variants, with and without the closing "^", must give
    // the same parts.
    const struct {
        QString payee, category, memo;
        TParsedAmount out;
    } parts[] = {{QStringLiteral("SHOP"), QStringLiteral("Food"), QStringLiteral("one"), 10000},
                 {QStringLiteral("SHOP"), QStringLiteral("Fuel"), QStringLiteral("two again"), 20000}};
    for (const QByteArray &text : {QByteArray(record) + "\n^", QByteArray(record)}) {
        QifRun r;
        r.run(lines(text.constData()));
        ASSERT_EQ(r.items.size(), 2) << text.constData();
        for (int i = 0; i < 2; ++i) {
            const Delivered &d = r.items[i];
            EXPECT_TRUE(d.part) << i;
            EXPECT_EQ(d.payee, parts[i].payee) << i;
            EXPECT_EQ(d.category, parts[i].category) << i;
            EXPECT_EQ(d.memo, parts[i].memo) << i;
            EXPECT_EQ(d.out, parts[i].out) << i;
            EXPECT_EQ(d.date, QDate(2020, 1, 2)) << i;
        }
    }
}

TEST(QifReader, SplitRecordsBecomeTheirPartsAndTheirRemainder)
{
    QifRun r;
    r.run(fixture("split_parts.qif"));
    const struct {
        const char *payee, *category, *memo;
        TParsedAmount out;
        QDate date;
        TParsedNote note;
    } expected[] = {
        // Parts that add up to the total: one row each, nothing else.
        {"CORNER MARKET", "Groceries", "fruit and bread", 500000, QDate(2026, 3, 14), TParsedNote::None},
        {"CORNER MARKET", "Household:Cleaning", "", 350000, QDate(2026, 3, 14), TParsedNote::None},
        // Parts 20.00 short of the total: the rest is a row of its own, with no category and a reason.
        {"GARDEN CENTRE", "Garden", "plants", 700000, QDate(2026, 3, 16), TParsedNote::None},
        {"GARDEN CENTRE", "Home:Tools", "", 300000, QDate(2026, 3, 16), TParsedNote::None},
        {"GARDEN CENTRE", "", "", 200000, QDate(2026, 3, 16), TParsedNote::SplitRemainder},
        // A date line among the split lines re-dates nothing.
        {"PHARMACY", "Health", "", 250000, QDate(2026, 3, 18), TParsedNote::None},
        {"PHARMACY", "Personal care", "", 150000, QDate(2026, 3, 18), TParsedNote::None},
    };
    // The GARDEN CENTRE parts add up to 100.00 against a total of 120.00. The 200000 remainder
    // becomes the fifth row, with SplitRemainder as its note.
    ASSERT_EQ(r.items.size(), int(std::size(expected)));
    EXPECT_EQ(r.result, int(std::size(expected)));
    TParsedAmount total = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const Delivered &d = r.items[int(i)];
        EXPECT_EQ(d.payee, QString::fromUtf8(expected[i].payee));
        EXPECT_EQ(d.category, QString::fromUtf8(expected[i].category));
        EXPECT_EQ(d.memo, QString::fromUtf8(expected[i].memo));
        EXPECT_EQ(d.out, expected[i].out);
        EXPECT_EQ(d.in, 0);
        EXPECT_EQ(d.date, expected[i].date);
        EXPECT_EQ(d.t->Note(), expected[i].note);
        total += d.out;
    }
    // Stored, the rows move exactly the records' totals.
    EXPECT_EQ(total, 850000 + 1200000 + 400000);
}

TEST(QifReader, InvestmentRecordsMoveMoneyOnlyToOrFromAnotherAccount)
{
    QifRun r;
    r.run(fixture("investment_cash.qif"));
    const struct {
        const char *action;
        TParsedAmount in, out;
        TParsedNote note;
        const char *notes;
    } expected[] = {
        {"ShrsIn", 10000000, 0, TParsedNote::NoCashMoved, "NORTHWIND FUND: ShrsIn"},
        // Paid from the current account: money leaves the household.
        {"BuyX", 0, 1000000, TParsedNote::None, "[Current Account]: NORTHWIND FUND: BuyX"},
        // Paid into the investment account's own cash: nothing reaches the household.
        {"Div", 125000, 0, TParsedNote::NoCashMoved, "NORTHWIND FUND: Div"},
        {"DivX", 80000, 0, TParsedNote::None, "[Current Account]: NORTHWIND FUND: DivX"},
        // Money moved from the current account into the investment account.
        {"XIn", 0, 2500000, TParsedNote::None, "[Current Account]: Savings plan"},
        // StkSplit has no amount: it is no entry at all.
    };
    // Five deliveries from the fixture: ShrsIn and Div carry NoCashMoved, and StkSplit is not
    // delivered.
    ASSERT_EQ(r.items.size(), int(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].action);
        const Delivered &d = r.items[int(i)];
        EXPECT_EQ(d.action, QString::fromUtf8(expected[i].action));
        EXPECT_EQ(d.in, expected[i].in);
        EXPECT_EQ(d.out, expected[i].out);
        EXPECT_EQ(d.t->Note(), expected[i].note);
        EXPECT_EQ(d.notes, QString::fromUtf8(expected[i].notes));
        EXPECT_EQ(d.t->GetAccountType(), int(pakInvestment));
    }
}

TEST(QifReader, ASectionOfAnotherKindIsAnotherAccount)
{
    QifRun r;
    r.run(fixture("bank_then_invst.qif"));
    ASSERT_EQ(r.items.size(), 2);
    // Read to the end, the bank record still shows its own section.
    EXPECT_EQ(r.items[0].t->AccountName(), QStringLiteral("Bank"));
    EXPECT_EQ(r.items[0].t->GetAccountType(), int(pakBank));
    EXPECT_EQ(r.items[1].t->AccountName(), QStringLiteral("Invst"));
    EXPECT_EQ(r.items[1].t->GetAccountType(), int(pakInvestment));
    EXPECT_EQ(r.items[1].in, 30000);
    // The same kind again stays the same account.
    QifRun same;
    // The !Type:Cat section in between does not start a new account. The lowercase "bank" is the
    // same kind, so both records share one Account pointer.
    same.run(lines("!Type:Bank\nD04/01/2026\nT-1\n^\n!Type:Cat\nNFood\n^\n!Type:bank\nD04/02/2026\nT-2\n^"));
    ASSERT_EQ(same.items.size(), 2);
    EXPECT_EQ(same.items[0].t->Account(), same.items[1].t->Account());
}

TEST(QifReader, MissingReceiversAreSkipped)
{
    TParsedAccountRegistry accounts;
    // Every callback is null, yet both records are still counted and the parser returns 2.
    const int n = TQIFParser::ParseStrings(lines("D01/02/2020\nT-1\n^\nD25/12/2020\nT-1\n^"), QStringLiteral("x.qif"),
                                           accounts, QStringLiteral("m/d/y"), nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(n, 2);
}

} // namespace
