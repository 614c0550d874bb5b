/*
 * Builds a benchmark budget file by creating and opening a new database through TdmStore. It then
 * inserts categories, then recurring schedules, then transactions, all inside one database
 * transaction, and builds the month totals after the commit. Every random choice comes from one
 * QRandomGenerator seeded from the shape, so the same seed and last month give the same rows, and
 * adding, removing or reordering any draw shifts every value drawn after it. Transactions are
 * split between the two years ending with the last month and the eighteen years before, so recent
 * months keep a set density whatever the file's size.
 */
#include "ledger_generator.h"

#include "import/data_module.h"
#include "ledger/colors.h"
#include "ledger/dm_totals_cache.h"

#include <QRandomGenerator>

namespace {

// Group names, indexed by i % 12 in the category loop, so each of the twelve is used.
const char *const kGroups[] = {"Home", "Food", "Transport", "Health", "Kids", "Leisure", "Bills",
                               "Shopping", "Travel", "Gifts", "Work", "Savings"};
// Vocabulary for category names and notes; always indexed modulo its length, but adding a word
// renames categories, since names take kWords[i % size].
const char *const kWords[] = {
    "market", "fuel", "rent", "coffee", "lunch", "bakery", "pharmacy", "school", "books", "cinema", "train", "bus",
    "taxi", "insurance", "phone", "internet", "electricity", "water", "gas", "garden", "repair", "shoes", "jacket",
    "gift", "birthday", "dentist", "doctor", "vet", "pet food", "toys", "music", "concert", "hotel", "flight",
    "parking", "toll", "salary", "bonus", "refund", "interest", "dividend", "transfer", "cash", "card", "online",
    "weekly", "monthly", "store", "corner shop", "supermarket", "pizza", "sushi", "paint", "hardware", "cleaning"};

// Answers each prompt that opening the file may raise: MessageDlg returns mrNo, and password and
// folder requests return false, so no person is needed.
class TGenUi : public TDataModuleUi
{
public:
    int MessageDlg(const QString &, TMsgType, TMsgButtons) override { return mrNo; }
    bool GetPassword(QString *, bool) override { return false; }
    bool SelectFolder(const QString &, const QString &, QString *) override { return false; }
};

// One inserted category as the schedule and transaction loops use it: its row id, whether it is
// income, and a typical amount in raw units, always a multiple of 10000.
struct Cat
{
    qint64 id;
    bool income;
    qint64 typical; // raw amount
};

} // namespace

QString MakeLedger(const QString &fileName, const TLedgerShape &shape)
{
    QString error;
    if (!TDbConnection::createFile(fileName, {}, &error))
        return error;
    TGenUi ui;
    TdmStore dm(nullptr, &ui);
    if (dm.OpenFile(fileName, {}, &error) != TOpenResult::Opened)
        return error;
    dm.CheckDatabase();
    TDbConnection &db = dm.Connection();
    // Every later pick and notes() call advances this generator, so determinism depends on the
    // order of draws as well as the seed.
    QRandomGenerator rng(shape.seed);
    auto pick = [&](int n) { return int(rng.bounded(n)); };
    auto notes = [&] {
        QStringList w;
        // One to four words joined by spaces, each chosen independently, so repeats are possible.
        const int n = 1 + pick(4);
        for (int i = 0; i < n; ++i)
            w << QLatin1String(kWords[pick(int(std::size(kWords)))]);
        return w.join(QLatin1Char(' '));
    };

    // end is the first day of lastMonth and after the first day of the month that follows. With
    // lastMonth in March of year Y, recentStart is April 1 of Y-2 and start is April 1 of Y-20, so
    // the last day drawn is March 31 of Y.
    const QDate end(shape.lastMonth.year(), shape.lastMonth.month(), 1);
    const QDate after = end.addMonths(1);
    const QDate start = after.addYears(-20);
    const QDate recentStart = after.addMonths(-24);

    TDbTransaction tr(db);
    QList<Cat> cats;
    for (int i = 0; i < 100; ++i) {
        // Income only for i = 10, 22, 34, …, 94, which gives eight income categories out of the
        // hundred.
        const bool income = i % 12 == 10;
        const QString name = QStringLiteral("%1 %2").arg(QLatin1String(kWords[i % std::size(kWords)])).arg(i);
        // Categories 0, 9, 18, … 99 (twelve of them) get no group, and every seventh one gets no
        // colour; the colour goes into backcolor while color stays null.
        const QVariant group = i % 9 == 0 ? QVariant() : QVariant(QLatin1String(kGroups[i % 12]));
        const QVariant colour = i % 7 == 0 ? QVariant() : QVariant(colorToString(TColor(rng.bounded(0x1000000))));
        db.execute(QStringLiteral("INSERT INTO categories(name,typeid,color,backcolor,groupname) VALUES(?,?,?,?,?)"),
                   {{{}, name.left(31)}, {{}, income ? 2 : 1}, {{}, QVariant()}, {{}, colour}, {{}, group}});
        // Income typicals fall between 500 and 3499 times 10000, and expense typicals between 5
        // and 154 times 10000, so incomes are always larger.
        cats << Cat{db.lastInsertId(), income, qint64(income ? 500 + pick(3000) : 5 + pick(150)) * 10000};
    }
    QList<qint64> schedules;
    for (int i = 0; i < 50; ++i) {
        const Cat &c = cats[pick(cats.size())];
        // Draws a schedule type from the list, in which 4 appears three times out of thirteen
        // entries and 9 never appears.
        const int stype = QList<int>{0, 1, 2, 3, 4, 4, 4, 5, 6, 7, 8, 10, 11}[pick(13)];
        // The next due date falls from 20 days before to 39 days after the first day of the last
        // month.
        const QDate next = end.addDays(pick(60) - 20);
        // Schedules 0, 6, …, 48 (nine of them) get an end date 6 to 29 months after their next
        // date, and the rest have none.
        const QVariant tend = i % 6 == 0 ? QVariant(next.addMonths(6 + pick(24))) : QVariant();
        // A schedule's amount is its category's typical plus up to 999900 raw units, in steps of
        // 100.
        const qint64 amount = c.typical + pick(10000) * 100;
        db.execute(QStringLiteral("INSERT INTO schedule(tnext,tend,stype,inflow,outflow,catid,typeid,notes,hold) "
                                  "VALUES(?,?,?,?,?,?,?,?,?)"),
                   {{{}, next}, {{}, tend}, {{}, stype}, {{}, c.income ? amount : 0}, {{}, c.income ? 0 : amount},
                    {{}, c.id}, {{}, c.income ? 2 : 1}, {{}, notes()}, {{}, i % 10 == 0 ? 1 : 0}});
        schedules << db.lastInsertId();
    }

    // Recent rows are capped at half of all rows. For example, 10000 transactions with 150 per
    // month gives min(5000, 3600) = 3600 recent rows and 6400 older ones, while 1000 transactions
    // gives 500 of each.
    const qint64 recentRows = qMin<qint64>(shape.transactions / 2, qint64(shape.recentPerMonth) * 24);
    const qint64 olderRows = shape.transactions - recentRows;
    const int recentDays = int(recentStart.daysTo(after));
    const int olderDays = int(start.daysTo(recentStart));
    const QString insert = QStringLiteral(
        "INSERT INTO transactions(tdate,inflow,outflow,catid,typeid,atid,notes,reference,account,stamp) "
        "VALUES(?,?,?,?,?,?,?,?,?,?)");
    for (qint64 i = 0; i < shape.transactions; ++i) {
        // The older rows are inserted first and the recent ones after, with days drawn uniformly
        // inside each span; rows are not in date order.
        const QDate d = i < olderRows ? start.addDays(pick(olderDays)) : recentStart.addDays(pick(recentDays));
        const int r = pick(100);
        const Cat &c = cats[pick(cats.size())];
        // For r = 0–2 (3%), catid is null; for r = 3–4 it is 0; otherwise it is the drawn
        // category's id.
        const QVariant catid = r < 3 ? QVariant() : r < 5 ? QVariant(0) : QVariant(c.id);
        // With a typical of 50000, the amount is 12500 plus [0, 50000), for example 19845. The
        // next line rounds that down to 19800, and the floor of 100 keeps it above zero.
        qint64 amount = qMax<qint64>(100, c.typical / 4 + qint64(rng.bounded(quint32(c.typical))));
        amount -= amount % 100; // whole cents
        // Expense rows with r = 17, 34, 51, 68 or 85 become type 3. Rows with r below 5 are forced
        // to type 2 (odd r) or type 1 (even r), whatever their category.
        int type = c.income ? 2 : (r % 17 == 0 ? 3 : 1);
        if (r < 5)
            type = r % 2 ? 2 : 1;
        // Any type other than 1 puts the amount in inflow, so type 3 rows count as inflow.
        const bool in = type != 1;
        db.execute(insert, {{{}, d},
                            {{}, in ? amount : 0},
                            {{}, in ? 0 : amount},
                            {{}, catid},
                            {{}, type},
                            {{}, r % 20 == 0 ? schedules[pick(schedules.size())] : 0},
                            {{}, notes()},
                            {{}, r % 4 == 0 ? QVariant(QStringLiteral("REF%1").arg(i)) : QVariant()},
                            {{}, QVariant()},
                            {{}, QDateTime(d, QTime(8 + pick(12), pick(60), pick(60)))}});
    }
    // The month totals are built after the commit, so they cover every inserted row.
    tr.commit();
    // What the program builds on its first look at the file.
    EnsureMonthTotalsCache(db);
    return {};
}
