/*
 * Generates a sample household budget file covering 24 months up to a given day. It creates and
 * opens the file, adds one category per distinct name in a fixed list of kinds, and books each
 * kind inside one database transaction. Kinds with a fixed day are booked once a month. Some of
 * them are also paid by a monthly schedule entry whose id the booked rows carry. The other kinds
 * get about perMonth rows on random days. A fixed seed makes every file the same for the same day,
 * and three refunds are added at the end. The month totals cache is built after the commit, and
 * the function returns an empty string on success or the error text.
 */
#include "household_ledger.h"

#include "import/data_module.h"
#include "ledger/colors.h"
#include "ledger/dm_totals_cache.h"
#include "ledger/schedule_types.h"

#include <QLocale>
#include <QRandomGenerator>
#include <cmath>

namespace {

// Every prompt is answered No or refused, so generating a file never waits on a user.
class TGenUi : public TDataModuleUi
{
public:
    int MessageDlg(const QString &, TMsgType, TMsgButtons) override { return mrNo; }
    bool GetPassword(QString *, bool) override { return false; }
    bool SelectFolder(const QString &, const QString &, QString *) override { return false; }
};

// A category and how the family spends or earns in it. A fixed day books it once a
// month on that day; otherwise perMonth rows fall on random days. "%M" in a note
// is the month's name.
struct TKind
{
    const char *name;
    const char *group;
    // The type is also written as each row's typeid. Any value other than 1 is booked as an
    // inflow.
    int type; // 1 expense, 2 income
    // The colour is written as 0xRRGGBB and converted by bgr before storing.
    quint32 rgb; // 0: no colour
    // perMonth is the expected number of rows a month when fixedDay is 0. A fraction is a chance
    // of one more row.
    double perMonth;
    // fixedDay goes up to 28 in the list, so the date is valid in every month, February included.
    int fixedDay;
    // Amounts are in cents, inclusive. Equal bounds give a fixed amount that is never rounded.
    int minCents, maxCents;
    QList<const char *> notes;
};

// "Salary" appears twice with the same name, so both incomes share one category, because
// categories are keyed by name.
const QList<TKind> &kinds()
{
    static const QList<TKind> list = {
        {"Groceries", "Food", 1, 0x7BC67B, 9, 0, 1250, 9800,
         {"Supermarket, weekly shop", "Farmers market", "Bakery", "Corner shop: milk and bread", "Butcher",
          "Fruit and vegetables", "Supermarket"}},
        {"Rent", "Home", 1, 0x6FA8DC, 0, 1, 125000, 125000, {"Rent for %M"}},
        {"Electricity", "Utilities", 1, 0xFFD966, 0, 12, 5800, 9400, {"Electricity bill"}},
        {"Heating", "Utilities", 1, 0xF6B26B, 0, 14, 3500, 14000, {"Gas bill"}},
        {"Water", "Utilities", 1, 0x9FC5E8, 0, 20, 3100, 4200, {"Water and sewage"}},
        {"Internet", "Utilities", 1, 0, 0, 5, 5499, 5499, {"Broadband and two mobiles"}},
        {"Insurance", "Home", 1, 0, 0, 3, 4250, 4250, {"Home contents insurance"}},
        {"Fuel", "Transport", 1, 0xB4A7D6, 2.5, 0, 3800, 6900, {"Petrol station", "Fuel", "Diesel on the motorway"}},
        {"Bus and train", "Transport", 1, 0, 0, 1, 8900, 8900, {"Monthly travel pass"}},
        {"Car loan", "Transport", 1, 0, 0, 15, 21000, 21000, {"Car loan instalment"}},
        {"Eating out", "Leisure", 1, 0xEA9999, 3, 0, 850, 4800,
         {"Pizza with friends", "Lunch near the office", "Thai takeaway", "Coffee and cake", "Sunday brunch"}},
        {"Entertainment", "Leisure", 1, 0, 1.2, 0, 999, 4500, {"Cinema tickets", "Concert tickets", "Books", "Museum"}},
        {"Streaming", "Leisure", 1, 0, 0, 9, 1299, 1299, {"Streaming subscription"}},
        {"Clothing", "Shopping", 1, 0xD5A6BD, 1, 0, 1999, 11900,
         {"Shoes for Emma", "Winter jacket", "T-shirts and socks", "Jeans", "Rain boots"}},
        {"Household", "Home", 1, 0, 2, 0, 499, 4500,
         {"Cleaning supplies", "Hardware store: light bulbs", "Kitchen towels and soap", "Garden centre"}},
        {"Pharmacy", "Health", 1, 0x93C47D, 1, 0, 450, 3800, {"Pharmacy", "Cold medicine", "Vitamins"}},
        {"Doctor", "Health", 1, 0, 0.3, 0, 2500, 9000, {"Dentist check-up", "Eye test"}},
        {"Children", "Kids", 1, 0xFFE599, 1.5, 0, 800, 6500,
         {"Swimming lessons", "School trip", "Books for school", "Present for a birthday party"}},
        {"Gifts", "Family", 1, 0, 0.5, 0, 1500, 6000, {"Birthday present for Anna", "Flowers for mum", "Wedding gift"}},
        {"Salary", "Work", 2, 0x76A5AF, 0, 25, 268000, 268000, {"Salary Alex, %M"}},
        {"Salary", "Work", 2, 0x76A5AF, 0, 28, 142000, 142000, {"Salary Sam, %M"}},
        {"Child benefit", "Family", 2, 0, 0, 10, 25000, 25000, {"Child benefit"}},
        {"Interest", "Savings", 2, 0, 1.0 / 3, 0, 800, 2400, {"Savings account interest"}},
        {"Other income", "Work", 2, 0, 0.15, 0, 2000, 15000, {"Sold the old bike", "Tax refund", "Babysitting"}},
    };
    return list;
}

// Paid by recurring transactions; the ones marked due are not yet entered this month.
struct TRecurring
{
    const char *notes;
    bool dueNow;
    int endMonths; // 0: no end
};

// Matches only fixed-day kinds, by their first note. A kind with random days never gets a schedule
// entry, even if its note were listed.
const TRecurring *recurringOf(const TKind &k)
{
    static const QList<std::pair<QString, TRecurring>> list = {
        {QStringLiteral("Rent for %M"), {"Rent", false, 0}},
        {QStringLiteral("Salary Alex, %M"), {"Salary Alex", false, 0}},
        {QStringLiteral("Salary Sam, %M"), {"Salary Sam", false, 0}},
        {QStringLiteral("Broadband and two mobiles"), {"Broadband and two mobiles", true, 0}},
        {QStringLiteral("Home contents insurance"), {"Home contents insurance", true, 0}},
        {QStringLiteral("Streaming subscription"), {"Streaming subscription", true, 0}},
        {QStringLiteral("Car loan instalment"), {"Car loan instalment", false, 18}},
        {QStringLiteral("Monthly travel pass"), {"Monthly travel pass", false, 0}},
    };
    for (const auto &[note, r] : list)
        if (k.fixedDay && note == QLatin1String(k.notes.first()))
            return &r;
    return nullptr;
}

// Swaps the red and blue bytes: 0x6FA8DC becomes 0xDCA86F.
TColor bgr(quint32 rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

} // namespace

QString MakeHouseholdLedger(const QString &fileName, const QDate &today)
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
    QRandomGenerator rng(7);
    // A fixed English locale keeps month names in notes the same whatever the system locale is.
    const QLocale english(QLocale::English, QLocale::UnitedStates);

    TDbTransaction tr(db);
    QHash<QString, qint64> ids;
    for (const TKind &k : kinds()) {
        // The second "Salary" kind reuses the first one's category id.
        if (ids.contains(QLatin1String(k.name)))
            continue;
        // The colour goes into backcolor, and color is left null.
        const QVariant colour = k.rgb ? QVariant(colorToString(bgr(k.rgb))) : QVariant();
        db.execute(QStringLiteral("INSERT INTO categories(name,typeid,color,backcolor,groupname) VALUES(?,?,?,?,?)"),
                   {{{}, QLatin1String(k.name)}, {{}, k.type}, {{}, QVariant()}, {{}, colour},
                    {{}, QLatin1String(k.group)}});
        ids.insert(QLatin1String(k.name), db.lastInsertId());
    }

    const QDate thisMonth(today.year(), today.month(), 1);
    // The first month is 23 months before the current one, so with the current month there are 24
    // months.
    const QDate first = thisMonth.addMonths(-23);
    const QString insert = QStringLiteral(
        "INSERT INTO transactions(tdate,inflow,outflow,catid,typeid,atid,notes,reference,account,stamp) "
        "VALUES(?,?,?,?,?,?,?,?,?,?)");
    auto book = [&](const QDate &d, const TKind &k, qint64 cents, const QString &notes, qint64 atid, int type) {
        // A cent is stored as 100 raw units, so 1,250 cents becomes 125,000.
        const qint64 raw = cents * 100;
        const bool in = type != 1;
        db.execute(insert, {{{}, d},
                            {{}, in ? raw : 0},
                            {{}, in ? 0 : raw},
                            {{}, ids.value(QLatin1String(k.name))},
                            {{}, type},
                            {{}, atid},
                            {{}, notes},
                            {{}, QVariant()},
                            {{}, QVariant()},
                            {{}, QDateTime(d, QTime(8 + int(rng.bounded(12)), int(rng.bounded(60))))}});
    };
    auto cents = [&](const TKind &k, const QDate &month) {
        // The amount is drawn evenly from minCents to maxCents inclusive, or is minCents when they
        // are equal.
        qint64 c = k.minCents + (k.maxCents > k.minCents ? rng.bounded(k.maxCents - k.minCents + 1) : 0);
        // Heating costs most in winter.
        if (QLatin1String(k.name) == QLatin1String("Heating")) {
            // The factor is 1 in January and 0 in July. Heating in January is therefore 3,500 +
            // 10,500 plus up to 599 cents.
            const double winter = 0.5 + 0.5 * std::cos((month.month() - 1) * 3.14159265 / 6);
            c = k.minCents + qint64((k.maxCents - k.minCents) * winter) + rng.bounded(600);
        }
        // Cash amounts end in whole or half units more often than not.
        if (k.maxCents > k.minCents && rng.bounded(3) == 0)
            c -= c % 50;
        return c;
    };

    for (const TKind &k : kinds()) {
        const TRecurring *r = recurringOf(k);
        qint64 atid = 0;
        if (r) {
            // The next occurrence: this month's when it is still to come or due and not entered
            // yet, else next month's.
            const QDate thisOne(thisMonth.year(), thisMonth.month(), k.fixedDay);
            // If the day is still ahead this month, or the payment is marked due, the next
            // occurrence is this month's day. Otherwise it is the same day next month. Example:
            // with today on the 10th, rent on the 1st is next scheduled for the 1st of next month.
            const QDate next = thisOne > today || r->dueNow ? thisOne : thisMonth.addMonths(1).addDays(k.fixedDay - 1);
            // An end, where one is set, is that many months after the next occurrence. The car
            // loan ends 18 months after it.
            const QVariant end = r->endMonths ? QVariant(next.addMonths(r->endMonths)) : QVariant();
            // Only fixed amounts are scheduled here, so minCents is the kind's amount.
            const qint64 raw = qint64(k.minCents) * 100;
            db.execute(QStringLiteral("INSERT INTO schedule(tnext,tend,stype,inflow,outflow,catid,typeid,notes,hold) "
                                      "VALUES(?,?,?,?,?,?,?,?,?)"),
                       {{{}, next}, {{}, end}, {{}, int(stMonthly)}, {{}, k.type == 2 ? raw : 0},
                        {{}, k.type == 2 ? 0 : raw}, {{}, ids.value(QLatin1String(k.name))}, {{}, k.type},
                        {{}, QLatin1String(r->notes)}, {{}, 0}});
            // Rows booked for this kind carry the schedule id as atid. Kinds without a schedule
            // carry 0.
            atid = db.lastInsertId();
        }
        for (QDate month = first; month <= thisMonth; month = month.addMonths(1)) {
            const QString monthName = english.standaloneMonthName(month.month());
            auto note = [&] {
                return QString::fromUtf8(k.notes[int(rng.bounded(int(k.notes.size())))])
                    .replace(QLatin1String("%M"), monthName);
            };
            if (k.fixedDay) {
                const QDate d(month.year(), month.month(), k.fixedDay);
                // Future days are skipped, and so is this month's row of a due schedule. This
                // leaves due payments unentered for the current month.
                if (d > today || (r && r->dueNow && month == thisMonth))
                    continue;
                book(d, k, cents(k, month), note(), atid, k.type);
                continue;
            }
            // About perMonth rows, on days up to today.
            int n = int(k.perMonth);
            if (rng.generateDouble() < k.perMonth - n)
                ++n;
            for (int i = 0; i < n; ++i) {
                // The days of the current month that fall after today are skipped, so no row is
                // dated in the future.
                const QDate d = month.addDays(rng.bounded(month.daysInMonth()));
                if (d > today)
                    continue;
                book(d, k, cents(k, month), note(), 0, k.type);
            }
        }
    }
    // Now and then something goes back to the shop.
    const struct
    {
        int daysAgo;
        const char *notes;
        int cents;
        const char *category;
    } refunds[] = {{40, "Refund: returned shoes", 4599, "Clothing"},
                   {200, "Refund: damaged kettle", 2999, "Household"},
                   {9, "Refund: overcharged at the checkout", 350, "Groceries"}};
    for (const auto &refund : refunds)
        for (const TKind &k : kinds())
            if (QLatin1String(k.name) == QLatin1String(refund.category)) {
                // Refunds use type 3, so they are booked as inflows against the named expense
                // category. The break stops after the first kind with that name.
                book(today.addDays(-refund.daysAgo), k, refund.cents, QLatin1String(refund.notes), 0, 3);
                break;
            }
    // All categories, schedules and rows are committed together in one transaction.
    tr.commit();
    // What the program builds on its first look at the file.
    EnsureMonthTotalsCache(db);
    return {};
}
