#pragma once
// The data module's in-memory category cache: every category of the budget file
// sorted by name, the expense and income lists that combo boxes show (with the
// "Unknown" entry first and the "Add new..." entry last), and the group names.
// It never touches the database: the caller reads the rows and hands them over.
#include "ledger/business_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// One row of the categories table as read from the file.
struct TCategoryRow
{
    qint32 catid = 0;
    QString name;
    qint32 typeId = 0;
    QString color;       // colour texts; empty or unreadable: default colour
    QString backcolor;
    QString groupname;
};

// Tells the category lists shown by windows that the cache was rebuilt: every
// record they could have seen is gone, so they read the lists again.
class TCategoryCacheNotifier : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void reloaded();
};

class TCategoryCache
{
public:
    TCategoryCache();
    ~TCategoryCache();
    TCategoryCache(const TCategoryCache &) = delete;
    TCategoryCache &operator=(const TCategoryCache &) = delete;

    // Rebuilds the cache from the rows in table order (LoadCategories). Frees every
    // record of the previous load. An empty list (no connection) still gives both
    // typed lists their two special entries.
    void load(const QList<TCategoryRow> &rows);
    // Emits reloaded() at the end of every load.
    const TCategoryCacheNotifier &notifier() const { return m_notifier; }

    // Names of the special entries in the current language (keys 30020, 30001);
    // the lists show them from the next load on.
    void setSpecialEntryNames(const QString &unknownName, const QString &addNewName);

    // Category list selector: 0 all, 1 and 3 expense, 2 income; nullptr otherwise.
    const QList<TCategory *> *GetCategoryList(int aType) const;
    // Position of the first entry with that id, or -1.
    int GetCategoryIndex(int aType, qint32 category) const;
    // Id at a position; 0 when out of range or no list; -1 for "Add new...".
    qint32 GetCategoryId(int aType, int index) const;
    // Record with that id in the selected list; nullptr for ids <= 0 or not found.
    const TCategory *GetCategoryById(int aType, qint32 id) const;
    QString GetCategoryNameById(int aType, qint32 id) const;       // empty when not found
    qint32 GetCategoryTypeById(int aType, qint32 id) const;        // 0 when not found
    TColor GetCategoryBackColor(int aType, qint32 id) const;       // clWindow when not found
    // Stored type of a cached category (for FixTransactionType), nullopt when not cached.
    std::optional<int> categoryTypeOf(qint32 id) const;

    // The special entries, created on first use and kept across loads.
    TCategory *GetUnknownCategory();
    TCategory *GetAddNewCategory();

    // True when a cached category has the same name, ignoring surrounding blanks
    // and the case of the letters a-z.
    bool CheckCategoryNameExists(const QString &categoryName) const;
    // Sets the record's category from its imported category name (trimmed, upper
    // case) to the first cached category of that name; never creates one.
    void FindOrAddCategory(TBaseTransaction &record) const;

    const QList<TCategory *> &Categories() const { return m_all; }
    const QList<TCategory *> &CategoriesExpense() const { return m_expense; }
    const QList<TCategory *> &CategoriesIncome() const { return m_income; }
    // Distinct non-empty trimmed group names, sorted ignoring letter case.
    const QStringList &CategoryGroups() const { return m_groups; }

    // Values written to the categories table.
    // Adding writes the colour text of the back colour ("clWindow" for none).
    static QString backColorTextForAdd(const TCategory &category);
    // Updating writes an empty text for no colour, else the colour text.
    static QString backColorTextForUpdate(const TCategory &category);
    static QString storedName(const TCategory &category);       // first 31 characters
    static QString storedGroupName(const TCategory &category);  // first 31 characters

private:
    std::vector<std::unique_ptr<TCategory>> m_records;
    QList<TCategory *> m_all;
    QList<TCategory *> m_expense;
    QList<TCategory *> m_income;
    QStringList m_groups;
    std::unique_ptr<TCategory> m_unknown;
    std::unique_ptr<TCategory> m_addNew;
    QString m_unknownName;
    QString m_addNewName;
    QStringList m_upperNames; // names of m_all in upper case, for imported category names
    TCategoryCacheNotifier m_notifier;
};
