#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>

#include "base/clock.h"
#include "import/csv_reader.h"
#include "import/import_session.h"
#include "ledger/dm_totals_cache.h"
#include "ledger/ledger_fixture.h"
#include "support/query_rows.h"

namespace {
struct Pipeline : LedgerFixture
{
    qint32 category(const QString &name, int type = 1) { return addCategory(name, type); }
    int rows() { return dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(); }
};
} // namespace

TEST_F(Pipeline, KnownReferencesAndCardPaymentsStartUnchecked)
{
    const QString ofc = fixturePath(QStringLiteral("import/ofx_creditcard.ofc"));
    TImportSession first(*dm);
    ASSERT_TRUE(first.ShowFile(ofc)) << first.Error.toStdString();
    ASSERT_EQ(first.CountRead, 2);
    EXPECT_EQ(first.CountPaymentUnchecked, 1);
    first.AddImportedTransactions();
    EXPECT_EQ(first.CountStored, 1);

    TImportSession second(*dm);
    ASSERT_TRUE(second.ShowFile(ofc));
    EXPECT_EQ(second.CountAlreadyPresent, 1);
    second.SetSelectAll(true); // never checks what is already there
    int alreadyChecked = 0;
    for (const auto &e : second.Entries())
        alreadyChecked += (e.record->FAlreadyAdded == 1 && e.checked) ? 1 : 0;
    EXPECT_EQ(alreadyChecked, 0);
    second.SetSelectAll(false);
    second.SetSelectAll(true);
    second.AddImportedTransactions();
    // Only the card payment (not yet in the ledger) can be stored once "Select All" checks it.
    EXPECT_EQ(second.CountStored, 1);
    TImportSession third(*dm);
    ASSERT_TRUE(third.ShowFile(ofc));
    third.AddImportedTransactions();
    EXPECT_EQ(third.CountStored, 0);
    EXPECT_EQ(rows(), 2);
}

TEST_F(Pipeline, ALongStoreReportsItsProgressAndStoresEveryEntry)
{
    TImportSession session(*dm);
    ASSERT_TRUE(session.ShowFile(fixturePath(QStringLiteral("import/bank_splits.qif"))));
    QList<int> seen;
    session.StoreProgressEvery = 2;
    session.StoreProgress = [&](int stored) { seen << stored << rows(); };
    session.AddImportedTransactions();
    ASSERT_GE(session.CountStored, 5);
    EXPECT_EQ(rows(), session.CountStored);
    // Reported after every 2nd entry, with those rows already in (one transaction, one connection).
    QList<int> expected;
    for (int n = 2; n <= session.CountStored; n += 2)
        expected << n << n;
    EXPECT_EQ(seen, expected);
}

TEST_F(Pipeline, LongReferencesAreRecognisedOnReimport)
{
    // Two FITIDs of 71 characters that differ only in the last one.
    const QString ofx = fixturePath(QStringLiteral("pipeline/long_fitid.ofx"));
    TImportSession first(*dm);
    ASSERT_TRUE(first.ShowFile(ofx)) << first.Error.toStdString();
    EXPECT_EQ(first.CountAlreadyPresent, 0);
    first.AddImportedTransactions();
    EXPECT_EQ(first.CountStored, 2);

    TImportSession again(*dm);
    ASSERT_TRUE(again.ShowFile(ofx));
    EXPECT_EQ(again.CountAlreadyPresent, 2);
    again.AddImportedTransactions();
    EXPECT_EQ(rows(), 2);
}

TEST_F(Pipeline, QifCategoryIsMatchedAndPatternsAreLearned)
{
    const qint32 groceries = category(QStringLiteral("Groceries"));
    const qint32 shopping = category(QStringLiteral("Shopping"));
    const qint32 misc = category(QStringLiteral("Misc"));
    dm->LearnImportPattern(QStringLiteral("SHOP"), misc); // older, shorter pattern

    TImportSession s(*dm);
    ASSERT_TRUE(s.ShowFile(fixturePath(QStringLiteral("pipeline/categories.qif"))));
    ASSERT_EQ(s.Entries().size(), 4u);
    const TTransaction &first = *s.Entries()[0].record;
    EXPECT_EQ(first.FCategory, groceries);
    EXPECT_FALSE(first.FNotes.contains(QLatin1String("groceries"), Qt::CaseInsensitive));
    EXPECT_EQ(s.Entries()[1].record->FCategory, misc); // "SHOP X" contains "SHOP"

    // The user teaches SHOP X: every SHOP X entry follows, the plain SHOP keeps its pattern.
    s.SetCategoryItem(1, shopping);
    EXPECT_EQ(s.Entries()[1].record->FCategory, shopping);
    EXPECT_EQ(s.Entries()[2].record->FCategory, shopping);
    EXPECT_EQ(s.Entries()[3].record->FCategory, misc);

    s.KeepLearnedRules(); // what a cancelled import learned stays

    // The next import: an exact match beats the first substring pattern.
    TImportSession next(*dm);
    ASSERT_TRUE(next.ShowFile(fixturePath(QStringLiteral("pipeline/categories.qif"))));
    EXPECT_EQ(next.Entries()[1].record->FCategory, shopping);
    EXPECT_EQ(next.Entries()[3].record->FCategory, misc);

    // A pattern whose category was deleted is ignored.
    dm->DeleteCategory(misc);
    dm->LoadCategoryImportPatterns();
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("SHOP 42")), 0);

    TImportSession unlearned(*dm);
    unlearned.Learn = false;
    ASSERT_TRUE(unlearned.ShowFile(fixturePath(QStringLiteral("pipeline/categories.qif"))));
    EXPECT_EQ(unlearned.Entries()[1].record->FCategory, 0);
}

TEST_F(Pipeline, PatternRules)
{
    const qint32 c3 = category(QStringLiteral("Three"));
    const qint32 c9 = category(QStringLiteral("Nine"));
    dm->LearnImportPattern(QStringLiteral("amazon mktplace"), c3);
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("CARD AMAZON MKTPLACE 1234")), c3);
    dm->LearnImportPattern(QStringLiteral("SHOP"), c3);
    dm->LearnImportPattern(QStringLiteral("SHOP ONLINE"), c9);
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("SHOP ONLINE 42")), c3); // first in order wins
    dm->LearnImportPattern(QStringLiteral("shop"), c9); // learning again updates the one item
    dm->LoadCategoryImportPatterns();
    EXPECT_EQ(dm->CategoryImportPatterns.Count(), 3);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT catid FROM catimle WHERE pattern='SHOP'")).toInt(), c9);
    EXPECT_EQ(dm->AddCategoryImportPattern(0, QStringLiteral("SHOP"), c3)->FCategory, c9);

    const QString longNotes = QString(250, QLatin1Char('x'));
    dm->LearnImportPattern(longNotes, c3);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT length(pattern) FROM catimle WHERE catid=%1 ORDER BY cilid DESC").arg(c3)).toInt(), 200);
    EXPECT_TRUE(dm->FindCategoryImportPattern(0, longNotes));
    EXPECT_EQ(dm->SearchImportPattern(longNotes), c3);

    TTransaction t;
    t.FDate = QDate(2024, 1, 1);
    t.FReference = QStringLiteral("O'NEIL");
    const qint32 tid = dm->AddTransactionToDB(t);
    EXPECT_EQ(dm->SearchTransactionReference(QStringLiteral(" O'NEIL ")), tid);
    EXPECT_EQ(dm->SearchTransactionReference(QStringLiteral("   ")), 0);
}

// The pattern search rules out most patterns before looking for them in the
// text: it must still find exactly what looking for every pattern in turn finds,
// also after patterns change.
TEST_F(Pipeline, PatternSearchFindsWhatLookingForEveryPatternFinds)
{
    TCategoryImportPatterns patterns;
    const char *const learned[] = {"SHOP ONLINE", "A", "SHOP", "ÉPICERIE DU COIN", "FUEL 24", "OP", "CAFÉ", "X  Y", "PAYEE 7"};
    qint32 catid = 0;
    for (const char *text : learned) {
        TCategoryImportPattern &p = patterns.Add();
        p.FPattern = TCategoryImportPatterns::Normalise(QString::fromUtf8(text));
        p.FCategory = ++catid;
    }
    const auto plain = [&patterns](const QString &s) -> qint32 {
        const QString text = s.trimmed().toUpper();
        for (int i = 0; i < patterns.Count(); ++i)
            if (patterns.Item(i).FPattern == text.left(MaxPatternLength))
                return patterns.Item(i).FCategory;
        for (int i = 0; i < patterns.Count(); ++i)
            if (!patterns.Item(i).FPattern.isEmpty() && text.contains(patterns.Item(i).FPattern))
                return patterns.Item(i).FCategory;
        return 0;
    };
    const char *const notes[] = {"shop online 42", "Épicerie du coin", "epicerie du coin", "card 1234 fuel 24h",
                                 "TOP UP", "café", "x  y", "x y", "payee 77", "nothing", "", "b", "  shop  ",
                                 "ZZZZZZZZ SHOP", "the nothing here", "duel 24"};
    const auto compare = [&] {
        for (const char *n : notes)
            EXPECT_EQ(patterns.Search(QString::fromUtf8(n), {}), plain(QString::fromUtf8(n))) << n;
    };
    compare();
    EXPECT_EQ(patterns.Search(QStringLiteral("fuel 24"), {}), 5);

    // Changed, added and removed patterns are searched as they are now.
    patterns.Item(2).FPattern = QStringLiteral("NOTHING");
    patterns.Item(4).FPattern[0] = QLatin1Char('D'); // "DUEL 24"
    compare();
    EXPECT_EQ(patterns.Search(QStringLiteral("fuel 24"), {}), 0);
    patterns.Add().FPattern = QStringLiteral("ZZZ");
    patterns.Item(patterns.Count() - 1).FCategory = 99;
    compare();
    EXPECT_EQ(patterns.Search(QStringLiteral("zzzz"), {}), 99);
    patterns.Clear();
    EXPECT_EQ(patterns.Search(QStringLiteral("shop online"), {}), 0);
}

// Many references looked up at once answer as one look-up each would.
TEST_F(Pipeline, ManyReferencesAreLookedUpAsOneByOne)
{
    {
        TDbTransaction tx(dm->Connection());
        for (int i = 0; i < 1200; i += 2) {
            TTransaction t;
            t.FDate = QDate(2024, 1, 1);
            t.FReference = QStringLiteral("R%1").arg(i);
            dm->AddTransactionToDB(t);
        }
        tx.commit();
    }
    QStringList asked; // more than one statement's worth, every second one known
    for (int i = 0; i < 1200; ++i)
        asked << QStringLiteral("R%1").arg(i);
    asked << QStringLiteral("R0") << QStringLiteral("r2") << QStringLiteral("R2 ");
    const QSet<QString> known = dm->KnownTransactionReferences(asked);
    EXPECT_EQ(known.size(), 600);
    for (const QString &r : asked)
        EXPECT_EQ(known.contains(r), dm->SearchTransactionReference(r) != 0 && r == r.trimmed()) << r.toStdString();
    EXPECT_TRUE(dm->KnownTransactionReferences({}).isEmpty());
}

TEST_F(Pipeline, EntriesWithoutDateAreNeverStoredAndAFailedStoreKeepsNothing)
{
    TImportSession s(*dm);
    ASSERT_TRUE(s.ShowFile(fixturePath(QStringLiteral("import/ofx_bank_sgml.ofx"))));
    ASSERT_GE(s.Entries().size(), 2u);
    s.Entries()[0].record->FDate = QDate(); // as an unreadable date arrives
    s.SetSelectAll(true);
    EXPECT_FALSE(s.Entries()[0].checked);
    s.AddImportedTransactions();
    EXPECT_EQ(s.CountStored, int(s.Entries().size()) - 1);
    EXPECT_EQ(rows(), s.CountStored);

    // A failure midway rolls the whole import back.
    dm->Connection().execute(QStringLiteral("DELETE FROM transactions"));
    dm->Connection().execute(QStringLiteral(
        "CREATE TRIGGER fail_third BEFORE INSERT ON transactions WHEN (SELECT count(*) FROM transactions) >= 2 "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    TImportSession again(*dm);
    ASSERT_TRUE(again.ShowFile(fixturePath(QStringLiteral("import/ofx_bank_sgml.ofx"))));
    EXPECT_EQ(again.AddImportedTransactions(), 0);
    EXPECT_TRUE(again.StoreError.contains(QStringLiteral("disk full"))) << again.StoreError.toStdString();
    EXPECT_EQ(again.CountStored, 0);
    EXPECT_EQ(rows(), 0);
}

namespace {
QString writeStatement(const QString &name, const QByteArray &bytes)
{
    QFile f(freshTestDir() + QLatin1Char('/') + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}
} // namespace

TEST_F(Pipeline, UnreadableDatesStartUncheckedAndAreCounted)
{
    const QString qif = writeStatement(QStringLiteral("d.qif"),
                                       "!Type:Bank\nDsoon\nT-1\nPFIRST\n^\nD01/02/2020\nT-2\nPSECOND\n^\n");
    TImportSession s(*dm);
    ASSERT_TRUE(s.ShowFile(qif)) << s.Error.toStdString();
    ASSERT_EQ(s.Entries().size(), 2u);
    EXPECT_TRUE(s.Entries()[0].DateUnreadable());
    EXPECT_FALSE(s.Entries()[0].checked);
    EXPECT_EQ(s.Entries()[0].record->FDate, QDate::currentDate());
    EXPECT_EQ(s.Entries()[0].record->FParsedTransaction->Payee(), QStringLiteral("FIRST"));
    EXPECT_FALSE(s.Entries()[1].DateUnreadable());
    EXPECT_TRUE(s.Entries()[1].checked);
    EXPECT_EQ(s.CountDateUnreadable, 1);
    s.AddImportedTransactions();
    EXPECT_EQ(s.CountStored, 1);
    EXPECT_EQ(rows(), 1);
}

TEST_F(Pipeline, ReadErrorsReachTheCaller)
{
    TImportSession s(*dm);
    const QString readme = writeStatement(QStringLiteral("README"), "Tallowby\nA household ledger.\n");
    EXPECT_FALSE(s.ShowFile(readme));
    EXPECT_EQ(s.Error, QStringLiteral("no transactions found in this file: not an OFX, QIF or CSV statement"));
    EXPECT_FALSE(s.ShowFile(readme + QStringLiteral(".gone")));
    EXPECT_EQ(s.Error, QStringLiteral("no such file"));
    // A good file after a bad one: the error is gone.
    ASSERT_TRUE(s.ShowFile(fixturePath(QStringLiteral("import/ofx_bank_sgml.ofx"))));
    EXPECT_TRUE(s.Error.isEmpty());
    EXPECT_EQ(s.CountRead, 4);
}

TEST_F(Pipeline, ProgressAndCsvColumnsGoThroughTheUserInterface)
{
    const QString csv = fixturePath(QStringLiteral("import/csv_basic.csv"));
    TImportSession s(*dm);
    // No mapping confirmed: nothing read, and no error either.
    ASSERT_TRUE(s.ShowFile(csv));
    EXPECT_TRUE(s.Cancelled);
    EXPECT_TRUE(s.Entries().empty());

    QStringList asked;
    ui.csvMapping = [&asked](const QString &file, TCSVConfig *config) {
        asked << file;
        *config = GuessCSVConfig(file);
        return config->complete;
    };
    ASSERT_TRUE(s.ShowFile(csv)) << s.Error.toStdString();
    EXPECT_EQ(asked, QStringList{csv});
    EXPECT_FALSE(s.Cancelled);
    EXPECT_EQ(s.CountRead, 5);
    EXPECT_EQ(ui.progressTitles.last(), QStringLiteral("Loading the file..."));
    EXPECT_EQ(ui.progressEnds, ui.progressTitles.size());
    EXPECT_FALSE(ui.progressSteps.isEmpty());

    // Cancel at the first step: the load stops, without an error.
    ui.progressSteps.clear();
    ui.cancelAtStep = 1;
    ASSERT_TRUE(s.ShowFile(csv));
    EXPECT_TRUE(s.Cancelled);
    EXPECT_TRUE(s.Entries().empty());
    EXPECT_EQ(ui.progressSteps.size(), 1);
    EXPECT_EQ(ui.progressEnds, ui.progressTitles.size());
}

namespace {
} // namespace

// An import into a file whose month tables are in place leaves them as a rebuild
// from the rows would; a failed import leaves them, and their triggers, as they were.
TEST_F(Pipeline, ImportIntoAUsedFileKeepsTheMonthTablesExact)
{
    const qint32 food = category(QStringLiteral("Food"));
    category(QStringLiteral("Car"));
    addTransaction(QDate(2024, 1, 3), 1, "12.50", food);
    addTransaction(QDate(2024, 1, 20), 2, "100", 0);
    EnsureMonthTotalsCache(dm->Connection());
    TDbConnection &db = dm->Connection();
    const QString qif = writeStatement(QStringLiteral("used.qif"),
                                       "!Type:Bank\n"
                                       "D01/05/2024\nT-3.25\nPMARKET\nLFood\n^\n"         // month and category with a row
                                       "D01/06/2024\nT7.00\nPREFUND\n^\n"                  // month with a row, no category
                                       "D11/30/2023\nT-40.00\nPGARAGE\nLCar\n^\n"          // month without a row yet
                                       "D11/02/2023\nT1,000.00\nPSALARY\nLSalary\n^\n");
    TImportSession s(*dm);
    ASSERT_TRUE(s.ShowFile(qif)) << s.Error.toStdString();
    s.AddImportedTransactions();
    ASSERT_EQ(s.CountStored, 4);
    const QList<QVariantList> imported = MonthTableRows(db);
    EXPECT_EQ(imported.size(), 2 + 4); // two months; Food and none in January, Car and none in November

    db.execute(QStringLiteral("DROP TRIGGER tlw_totals3_ai"));
    ASSERT_TRUE(EnsureMonthTotalsCache(db)); // rebuilt from the rows
    EXPECT_EQ(MonthTableRows(db), imported);

    db.execute(QStringLiteral("CREATE TRIGGER fail_third BEFORE INSERT ON transactions WHEN "
                              "(SELECT count(*) FROM transactions) >= 8 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    TImportSession again(*dm);
    ASSERT_TRUE(again.ShowFile(qif));
    // The same rows again are possible duplicates: the user ticks them to store them anyway.
    ASSERT_EQ(again.CountPossibleDuplicates, 4);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(again.SetChecked(i, true));
    EXPECT_EQ(again.AddImportedTransactions(), 0);
    EXPECT_TRUE(again.StoreError.contains(QStringLiteral("disk full")));
    EXPECT_EQ(rows(), 6);
    EXPECT_EQ(MonthTableRows(db), imported);
    EXPECT_FALSE(EnsureMonthTotalsCache(db)); // the triggers came back with the rollback
}

namespace {
// An OFX statement of n entries over many months: money in and out, long notes,
// notes a learned pattern categorises, and a reference the ledger already has.
QByteArray manyEntries(int n)
{
    QByteArray s = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n<STMTRS>\n"
                   "<CURDEF>USD\n<BANKACCTFROM>\n<ACCTID>1\n<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n<BANKTRANLIST>\n";
    for (int i = 0; i < n; ++i) {
        const QDate day = QDate(2023, 11, 20).addDays(i * 2);
        const QByteArray amount = i % 7 == 0 ? QByteArray::number(i * 13.07, 'f', 2) : QByteArray::number(-i * 1.25, 'f', 2);
        s += "<STMTTRN>\n<TRNTYPE>OTHER\n<DTPOSTED>" + day.toString(QStringLiteral("yyyyMMdd")).toLatin1()
             + "\n<TRNAMT>" + amount + "\n<FITID>" + (i % 50 == 7 ? QByteArray("KNOWN-1") : "REF-" + QByteArray::number(i))
             + "\n<NAME>" + (i % 3 == 0 ? "SHOP " : "PAYEE ") + QByteArray::number(i) + "\n<MEMO>"
             + (i % 11 == 0 ? QByteArray(250, 'm') : QByteArray("memo")) + "\n</STMTTRN>\n";
    }
    return s + "</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
}

// The same used ledger in each file: categories, a learned pattern, rows in some months.
void prepareUsedLedger(Tdm &dm)
{
    TCategory food;
    food.FName = QStringLiteral("Food");
    food.FCategoryType = 1;
    const qint32 catid = dm.AddCategory(food, true);
    dm.LearnImportPattern(QStringLiteral("SHOP"), catid);
    for (int i = 0; i < 3; ++i) {
        TTransaction t;
        t.FDate = QDate(2024, 1, 10 + i);
        t.FTransactionType = 1;
        t.FAmountOut = Money::fromRaw(12345);
        t.FCategory = i == 0 ? catid : 0;
        t.FReference = QStringLiteral("KNOWN-%1").arg(i + 1);
        dm.AddTransactionToDB(t);
    }
    EnsureMonthTotalsCache(dm.Connection());
}

} // namespace

// The import stores many rows per statement: the rows, their ids, the duplicate
// flags and the month tables must be those of storing each entry on its own.
TEST_F(Pipeline, StoringManyRowsAtOnceEqualsStoringThemOneByOne)
{
    TClock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(12, 0, 0)));
    const QString ofx = writeStatement(QStringLiteral("many.ofx"), manyEntries(250)); // two full batches and a part
    TScriptedUi otherUi;
    Tdm other(nullptr, &otherUi);
    const QString otherFile = QDir(freshTestDir()).filePath(QStringLiteral("other.tlwf"));
    ASSERT_TRUE(TDbConnection::createFile(otherFile, {}));
    other.CurrentBudgetFile = other.AddBudgetFile(otherFile, QStringLiteral("Other"));
    other.InitData();
    for (Tdm *d : {dm.get(), &other})
        prepareUsedLedger(*d);

    TImportSession batched(*dm), single(other);
    ASSERT_TRUE(batched.ShowFile(ofx)) << batched.Error.toStdString();
    ASSERT_TRUE(single.ShowFile(ofx));
    ASSERT_EQ(batched.CountRead, 250);
    EXPECT_EQ(batched.CountAlreadyPresent, 5);
    const qint32 last = batched.AddImportedTransactions();
    {
        TDbTransaction tx(other.Connection());
        for (auto &e : single.Entries())
            if (e.checked && e.record->FDate.isValid()) {
                e.record->FCleared = 1; // a statement's rows are cleared
                other.AddTransactionToDB(*e.record);
            }
        tx.commit();
    }
    TClock::setFixed(QDateTime());

    ASSERT_EQ(batched.CountStored, 245);
    ASSERT_EQ(batched.Entries().size(), single.Entries().size());
    for (size_t i = 0; i < batched.Entries().size(); ++i) {
        const TImportEntry &b = batched.Entries()[i], &s = single.Entries()[i];
        EXPECT_EQ(b.checked, s.checked) << i;
        EXPECT_EQ(b.record->FAlreadyAdded, s.record->FAlreadyAdded) << i;
        EXPECT_EQ(b.record->FId, s.record->FId) << i;
    }
    EXPECT_EQ(last, batched.Entries().back().record->FId);
    const QString everyRow = QStringLiteral("SELECT * FROM transactions ORDER BY tid");
    EXPECT_EQ(QueryRows(dm->Connection(), everyRow), QueryRows(other.Connection(), everyRow));
    EXPECT_EQ(QueryRows(dm->Connection(), everyRow).size(), 3 + 245);
    EXPECT_EQ(MonthTableRows(dm->Connection()), MonthTableRows(other.Connection()));
    EXPECT_FALSE(EnsureMonthTotalsCache(dm->Connection())); // the triggers are back
}

namespace {

// Writes a statement file of the test's own; CSV files are mapped by their guessed columns.
QString statement(const QString &name, const QString &text)
{
    const QString path = QDir(freshTestDir(QStringLiteral("dup"))).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    return path;
}

struct Duplicates : Pipeline
{
    void SetUp() override
    {
        Pipeline::SetUp();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        ui.csvMapping = [](const QString &file, TCSVConfig *config) {
            *config = GuessCSVConfig(file, QStringLiteral(","));
            return config->complete = true;
        };
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    // Imports the file as the command line does (possible duplicates skipped); the notes of the flagged entries.
    QStringList import(const QString &file, int *stored = nullptr)
    {
        TImportSession session(*dm);
        EXPECT_TRUE(session.ShowFile(file)) << session.Error.toStdString();
        QStringList flagged;
        for (const auto &e : session.Entries())
            if (e.duplicateOf > 0) {
                EXPECT_FALSE(e.checked);
                flagged << e.record->FNotes;
            }
        EXPECT_EQ(session.CountPossibleDuplicates, flagged.size());
        session.AddImportedTransactions();
        if (stored)
            *stored = session.CountStored;
        return flagged;
    }
};

} // namespace

TEST_F(Duplicates, TheSameStatementTwiceStoresNothingTwice)
{
    for (const QString &file :
         {statement(QStringLiteral("a.qif"), QStringLiteral("!Type:Bank\nD01/05/2024\nT-12.34\nPCOFFEE 0423\n^\n"
                                                            "D01/06/2024\nT-50.00\nPFUEL\n^\n")),
          statement(QStringLiteral("a.csv"), QStringLiteral("Date,Description,Amount\n01/07/2024,BOOKS,-9.99\n"
                                                            "01/08/2024,RENT,-800.00\n"))}) {
        int stored = 0;
        EXPECT_TRUE(import(file, &stored).isEmpty());
        EXPECT_EQ(stored, 2);
        EXPECT_EQ(import(file, &stored).size(), 2) << file.toStdString();
        EXPECT_EQ(stored, 0);
    }
    EXPECT_EQ(rows(), 4);
}

TEST_F(Duplicates, BankRowsArrivingAsCsvAfterTheOfxAreRecognised)
{
    int stored = 0;
    import(fixturePath(QStringLiteral("import/ofx_bank_sgml.ofx")), &stored);
    ASSERT_EQ(stored, 4);
    // The bank's CSV export of the same days: other spacing and case, a card number, a day later.
    const QStringList flagged = import(statement(QStringLiteral("b.csv"),
                                                 QStringLiteral("Date,Description,Amount\n"
                                                                "01/05/2024,AT&T Wireless 4411,-12.34\n"
                                                                "01/11/2024,Acme  Payroll,1500.00\n"
                                                                "01/20/2024,LAST ONE,-45.00\n"
                                                                "01/21/2024,NEW SHOP,-45.00\n")),
                                       &stored);
    EXPECT_EQ(flagged.size(), 3) << flagged.join(u'|').toStdString();
    EXPECT_EQ(stored, 1);
}

TEST_F(Duplicates, EqualEntriesMatchAtMostAsManyLedgerRowsAndNearOnesAreNew)
{
    const qint32 food = category(QStringLiteral("Food"));
    addTransaction(QDate(2024, 3, 1), 1, "10.00", food, QStringLiteral("Bakery"));
    addTransaction(QDate(2024, 3, 10), 1, "20.00", food, QStringLiteral("Market"));
    int stored = 0;
    const QStringList flagged = import(
        statement(QStringLiteral("c.qif"),
                  QStringLiteral("!Type:Bank\n"
                                 "D03/01/2024\nT-10.00\nPBAKERY\n^\n"   // the stored one
                                 "D03/01/2024\nT-10.00\nPBAKERY\n^\n"   // a second real one that day
                                 "D03/10/2024\nT-20.01\nPMARKET\n^\n"   // a cent more
                                 "D03/14/2024\nT-20.00\nPMARKET\n^\n"   // four days later
                                 "D03/11/2024\nT-20.00\nPGARAGE\n^\n")), // other notes
        &stored);
    EXPECT_EQ(flagged, QStringList{QStringLiteral("BAKERY")});
    EXPECT_EQ(stored, 4);
}

TEST_F(Duplicates, AnOfxWithNewReferencesAfterTheCsvOrTheHandIsRecognised)
{
    int stored = 0;
    import(fixturePath(QStringLiteral("import/movements.csv")), &stored);
    ASSERT_EQ(stored, 3);
    // Every FITID is new to the ledger; the movements are not.
    EXPECT_EQ(import(fixturePath(QStringLiteral("import/movements.ofx")), &stored).size(), 3);
    EXPECT_EQ(stored, 0);
    // Typed by hand, then the bank's OFX: the same.
    const qint32 food = category(QStringLiteral("Food"));
    addTransaction(QDate(2024, 1, 4), 1, "12.34", food, QStringLiteral("AT&T"));
    EXPECT_EQ(import(fixturePath(QStringLiteral("import/ofx_bank_sgml.ofx")), &stored),
              QStringList{QStringLiteral("AT&T WIRELESS: PAYMENT TOSHOP")});
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(rows(), 7);
}

TEST_F(Pipeline, InvestmentRecordsWithoutMoneyAreHeldBackAndSplitsStoreTheirParts)
{
    TImportSession session(*dm);
    ASSERT_TRUE(session.ShowFile(fixturePath(QStringLiteral("import/investment_cash.qif"))));
    EXPECT_EQ(session.CountRead, 5);
    EXPECT_EQ(session.CountNoCashMoved, 2);
    session.SetSelectAll(false);
    session.SetSelectAll(true);
    int checked = 0;
    for (const TImportEntry &e : session.Entries())
        checked += e.checked ? 1 : 0;
    EXPECT_EQ(checked, 3);
    session.AddImportedTransactions();
    EXPECT_EQ(session.CountStored, 3);
    // What reached the ledger: 100.00 and 250.00 out, 8.00 in; no share transfer as income.
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT sum(outflow) FROM transactions")).toLongLong(), 3500000);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT sum(inflow) FROM transactions")).toLongLong(), 80000);

    TImportSession splits(*dm);
    ASSERT_TRUE(splits.ShowFile(fixturePath(QStringLiteral("import/split_parts.qif"))));
    EXPECT_EQ(splits.CountSplitRemainders, 1);
    splits.AddImportedTransactions();
    EXPECT_EQ(splits.CountStored, 7);
    // The parts with the remainder move exactly the records' totals.
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT sum(outflow) FROM transactions")).toLongLong(), 3500000 + 2450000);
}
