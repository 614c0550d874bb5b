/*
 * Merges a conflicted copy of the budget file into the open one by comparing rows by their content
 * rather than by their ids. Categories are matched by their name key. Recurring items,
 * transactions and rules each get a key made from their shared columns, with category and
 * recurring-item references replaced by what those rows are, so equal rows match even under
 * different ids. A row of the copy whose key the file lacks is either listed as a difference, when
 * the file has a row with that id, or added. All additions form one history action with their
 * references remapped to the file's ids, and the copy is then closed and moved to the trash.
 */
#include "copy_merge.h"

#include "ledger/dm_totals.h"
#include "ledger/ledger_edits.h"
#include "store/engine.h"
#include "store/file_ops.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// Every table and column name is spliced into the SQL text rather than bound, so each goes through
// this quoting.
QString quoted(const QString &name) { return TDbConnection::quoteIdentifier(name); }

// A category's name as the program compares names: trimmed, ASCII letters in upper case.
QString nameKey(const QString &name)
{
    // Only ASCII a-z are folded, so " groceries " gives "GROCERIES", while a non-ASCII letter such
    // as é keeps its case.
    QString key = name.trimmed();
    for (QChar &c : key)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return key;
}

// One table's rows as read from one file; ids, values and keys are parallel lists where index i
// describes the same row, and each values entry follows columns in order.
struct TRows
{
    QString table, id;
    QStringList columns; // both files have them, the id aside
    QList<qint64> ids;
    QList<QList<QVariant>> values;
    QList<QString> keys;
};

// What a row is, for comparing the two files: its values, categories by name
// and recurring items by what they are; columns that change by themselves
// (when a row was last changed, how often a rule matched) left out.
TRows readRows(TDbConnection &db, const QString &table, const QString &id, const QStringList &columns,
               const QHash<qint64, QString> &categoryKeys, const QHash<qint64, QString> &scheduleKeys)
{
    // These columns are still read into values, so an added row carries them, but they never enter
    // the key, so a row differing only in them counts as already present.
    static const QSet<QString> ignored{QStringLiteral("stamp"), QStringLiteral("matches"), QStringLiteral("lastused")};
    TRows rows{table, id, columns, {}, {}, {}};
    QStringList quotedColumns{quoted(id)};
    for (const QString &c : columns)
        quotedColumns << quoted(c);
    // Rows come in id order; the id is result column 0 and the shared columns follow at 1 to n.
    TDbQuery q = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(quotedColumns.join(QLatin1Char(',')), quoted(table), quoted(id)));
    while (q.next()) {
        QList<QVariant> values;
        QStringList key;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = q.value(1 + i);
            values << v;
            if (ignored.contains(columns[i]))
                continue;
            // A category reference becomes that category's name key, so rows pointing at Food in
            // both files match under different catids, and an unknown id gives the empty name;
            // outside schedule an atid is keyed by the recurring item's own key, and null is
            // written as <null> to tell it from an empty string.
            if (columns[i] == QLatin1String("catid"))
                key << QStringLiteral("c:") + categoryKeys.value(v.toLongLong());
            else if (columns[i] == QLatin1String("atid") && table != QLatin1String("schedule"))
                key << QStringLiteral("s:") + scheduleKeys.value(v.toLongLong());
            else
                key << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        rows.ids << q.int64(0);
        rows.values << values;
        // For example, amount 12.5, a null memo and catid 7 of a category named Food give the key
        // 12.5|<null>|c:FOOD.
        rows.keys << key.join(QLatin1Char('|'));
    }
    return rows;
}

// Returns columns present in both files, compared without case and named and ordered as in a, with
// the id left out so inserts let the file assign new ids; a column only one file has is neither
// compared nor copied.
QStringList sharedColumns(TDbConnection &a, TDbConnection &b, const QString &table, const QString &id)
{
    QStringList columns;
    QSet<QString> other;
    for (const TDbColumnInfo &c : b.columns(table))
        other.insert(c.name.toLower());
    for (const TDbColumnInfo &c : a.columns(table))
        if (c.name.compare(id, Qt::CaseInsensitive) != 0 && other.contains(c.name.toLower()))
            columns << c.name;
    return columns;
}

// Renders row i for the list of differences as column=value pairs, skipping null and empty values.
QString shown(const TRows &rows, int i)
{
    QStringList parts;
    for (int c = 0; c < rows.columns.size(); ++c)
        if (!rows.values[i][c].isNull() && !rows.values[i][c].toString().isEmpty())
            parts << rows.columns[c] + QLatin1Char('=') + rows.values[i][c].toString();
    return parts.join(QLatin1Char(' '));
}

} // namespace

TCopyMergeResult MergeConflictedCopy(TdmTotals &dm, const QString &copyFile, const QString &password)
{
    TCopyMergeResult result;
    auto fail = [&result](const QString &why) {
        result.Ok = false;
        result.Error = why;
        return result;
    };
    if (!dm.CheckConnection())
        return fail(QStringLiteral("the budget file is not open"));
    TDbConnection &db = dm.Connection();
    // Merging the file into itself is refused before anything is opened.
    if (FileOps::sameFile(copyFile, db.fileName()))
        return fail(QStringLiteral("%1 is the budget file itself").arg(copyFile));
    {
        TDbConnection copy;
        QString error;
        const TOpenResult opened = copy.open(copyFile, password, &error, QStringLiteral("a conflicted copy is only read"));
        if (opened == TOpenResult::PasswordFailed)
            return fail(QStringLiteral("cannot open %1: wrong password or not a budget file").arg(copyFile));
        if (opened != TOpenResult::Opened)
            return fail(QStringLiteral("cannot open %1: %2").arg(copyFile, error));
        // A file that opens but has no transactions table is not taken as a budget file.
        if (copy.columns(QStringLiteral("transactions")).isEmpty())
            return fail(QStringLiteral("%1 is not a budget file").arg(copyFile));

        // Categories are the same when their names are.
        QHash<qint64, QString> ourCategories, theirCategories;
        // When two of the file's categories share a name key, the one read later wins here.
        QHash<QString, qint64> ourByName;
        QList<QPair<qint64, QList<QVariant>>> newCategories;
        const QStringList categoryColumns = sharedColumns(db, copy, QStringLiteral("categories"), QStringLiteral("catid"));
        {
            TDbQuery q = db.query(QStringLiteral("SELECT catid, name FROM categories"));
            while (q.next()) {
                ourCategories.insert(q.int64(0), nameKey(q.text(1)));
                ourByName.insert(nameKey(q.text(1)), q.int64(0));
            }
        }
        const TRows theirCategoryRows = readRows(copy, QStringLiteral("categories"), QStringLiteral("catid"), categoryColumns, {}, {});
        // Without a name column, every category of the copy gets the empty key.
        const int nameAt = int(categoryColumns.indexOf(QStringLiteral("name")));
        for (int i = 0; i < theirCategoryRows.ids.size(); ++i) {
            const QString key = nameKey(nameAt >= 0 ? theirCategoryRows.values[i][nameAt].toString() : QString());
            theirCategories.insert(theirCategoryRows.ids[i], key);
            // Every category of the copy gets its key recorded for the row keys below; one whose
            // name the file lacks is also kept with all its shared values for insertion.
            if (!ourByName.contains(key))
                newCategories << qMakePair(theirCategoryRows.ids[i], theirCategoryRows.values[i]);
        }
        // Recurring items, transactions and rules: the same when their values are.
        struct TTablePlan
        {
            TRows ours, theirs;
            QList<int> add; // rows of theirs
        };
        QHash<QString, TTablePlan> plans;
        QHash<qint64, QString> ourSchedules, theirSchedules;
        // The order matters: schedule is read first and its keys recorded, so transactions and
        // catimle can key their atid by the recurring item's content.
        for (const auto &[table, id] : QList<QPair<QString, QString>>{{QStringLiteral("schedule"), QStringLiteral("atid")},
                                                                       {QStringLiteral("transactions"), QStringLiteral("tid")},
                                                                       {QStringLiteral("catimle"), QStringLiteral("cilid")}}) {
            const QStringList columns = sharedColumns(db, copy, table, id);
            TTablePlan plan{readRows(db, table, id, columns, ourCategories, ourSchedules),
                            readRows(copy, table, id, columns, theirCategories, theirSchedules),
                            {}};
            if (table == QLatin1String("schedule")) {
                for (int i = 0; i < plan.ours.ids.size(); ++i)
                    ourSchedules.insert(plan.ours.ids[i], plan.ours.keys[i]);
                for (int i = 0; i < plan.theirs.ids.size(); ++i)
                    theirSchedules.insert(plan.theirs.ids[i], plan.theirs.keys[i]);
            }
            const QSet<QString> ourKeys(plan.ours.keys.cbegin(), plan.ours.keys.cend());
            QHash<qint64, int> ourIds;
            for (int i = 0; i < plan.ours.ids.size(); ++i)
                ourIds.insert(plan.ours.ids[i], i);
            // A copy row whose key the file has is skipped; otherwise a file row with the same id
            // means both sides changed it, so it is listed and the file's row kept; any other row
            // is added. Example: their tid 40 with a different amount beside our tid 40 is a
            // difference, while their tid 41 with no tid 41 here is added.
            for (int i = 0; i < plan.theirs.ids.size(); ++i) {
                if (ourKeys.contains(plan.theirs.keys[i]))
                    continue; // there already
                const auto same = ourIds.constFind(plan.theirs.ids[i]);
                if (same != ourIds.cend())
                    result.Differ << TCopyDifference{table, plan.theirs.ids[i], shown(plan.ours, *same), shown(plan.theirs, i)};
                else
                    plan.add << i;
            }
            plans.insert(table, plan);
        }
        result.Added = int(newCategories.size());
        for (const TTablePlan &p : plans)
            result.Added += int(p.add.size());
        // With nothing to add, no action is recorded and Action stays empty; the copy is still
        // trashed below.
        if (result.Added > 0) {
            // One action of the history, undone as a whole.
            TLedgerEdits edits(dm);
            const int transactions = int(plans.value(QStringLiteral("transactions")).add.size());
            // All inserts run as one history action, so a single undo removes the whole merge; its
            // count is the number of added transactions, at least 1.
            const TEditResult done = edits.StoreImport(std::max(1, transactions), [&]() -> qint32 {
                QHash<qint64, qint64> categoryOf; // their catid -> ours
                for (auto it = theirCategories.cbegin(); it != theirCategories.cend(); ++it)
                    if (ourByName.contains(it.value()))
                        categoryOf.insert(it.key(), ourByName.value(it.value()));
                // Inserts the values under positional ? marks with unnamed parameters and returns
                // the id the file assigned.
                auto insert = [&db](const QString &table, const QStringList &columns, const QList<QVariant> &values) {
                    QStringList cols, marks;
                    TDbParams params;
                    for (int i = 0; i < columns.size(); ++i) {
                        cols << quoted(columns[i]);
                        marks << QStringLiteral("?");
                        params << qMakePair(QString(), values[i]);
                    }
                    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(quoted(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                               params);
                    return db.lastInsertId();
                };
                // New categories go in first, so their new ids are in categoryOf before any row
                // refers to them.
                for (const auto &[theirId, values] : newCategories)
                    categoryOf.insert(theirId, insert(QStringLiteral("categories"), categoryColumns, values));
                QHash<qint64, qint64> scheduleOf; // their atid -> ours
                const TTablePlan &schedules = plans[QStringLiteral("schedule")];
                QHash<QString, qint64> ourScheduleByKey;
                for (int i = 0; i < schedules.ours.ids.size(); ++i)
                    ourScheduleByKey.insert(schedules.ours.keys[i], schedules.ours.ids[i]);
                // A recurring item of the copy maps to the file's item with the same key; failing
                // that, to the file's item with the same id, which was listed as a difference and
                // whose version is kept; items still unmapped are new and get their id when
                // inserted below.
                for (int i = 0; i < schedules.theirs.ids.size(); ++i)
                    if (ourScheduleByKey.contains(schedules.theirs.keys[i]))
                        scheduleOf.insert(schedules.theirs.ids[i], ourScheduleByKey.value(schedules.theirs.keys[i]));
                    else if (ourSchedules.contains(schedules.theirs.ids[i]))
                        scheduleOf.insert(schedules.theirs.ids[i], schedules.theirs.ids[i]); // changed on one side
                qint64 lastTid = 0, lastAny = 0;
                // schedule goes first, so newly added recurring items have their ids in scheduleOf
                // before transactions and rules are rewritten.
                for (const QString &table : {QStringLiteral("schedule"), QStringLiteral("transactions"), QStringLiteral("catimle")}) {
                    const TTablePlan &plan = plans[table];
                    for (int i : plan.add) {
                        QList<QVariant> values = plan.theirs.values[i];
                        for (int c = 0; c < plan.theirs.columns.size(); ++c) {
                            const QString &column = plan.theirs.columns[c];
                            // References above 0 are remapped, and one without a mapping becomes
                            // 0; a 0 or null reference is copied unchanged.
                            if (column == QLatin1String("catid") && values[c].toLongLong() > 0)
                                values[c] = categoryOf.value(values[c].toLongLong(), 0);
                            else if (column == QLatin1String("atid") && table != QLatin1String("schedule")
                                     && values[c].toLongLong() > 0)
                                values[c] = scheduleOf.value(values[c].toLongLong(), 0);
                        }
                        lastAny = insert(table, plan.theirs.columns, values);
                        if (table == QLatin1String("schedule"))
                            scheduleOf.insert(plan.theirs.ids[i], lastAny);
                        if (table == QLatin1String("transactions"))
                            lastTid = lastAny;
                    }
                }
                // The action is kept when it added anything, transactions or not.
                return qint32(lastTid > 0 ? lastTid : (lastAny > 0 || !newCategories.isEmpty() ? 1 : 0));
            });
            // On failure the copy is not moved to the trash.
            if (!done.Ok)
                return fail(done.Message());
            result.Action = done.Name;
        }
    }
    // Reached also when nothing was added; Trashed reports whether the move succeeded.
    result.Trashed = FileOps::moveToTrash(copyFile);
    return result;
}
