/*
 * Builds and queries an in-memory copy of the categories from rows the caller has read. load owns
 * each record in m_records and fills the name-sorted lists with raw pointers into it, so those
 * pointers become invalid on the next load; the two special entries live in their own unique_ptrs
 * and survive reloads. Look-ups choose a list through GetCategoryList and scan it linearly. Name
 * matching comes in two forms: CheckCategoryNameExists upper-cases only a-z, while
 * FindOrAddCategory compares toUpper names against m_upperNames.
 */
#include "ledger/category_cache.h"

#include <algorithm>

namespace {

// Upper case of the letters a-z only; other characters stay as they are.
QString asciiUpper(const QString &text)
{
    // Only ASCII letters change, so "café" becomes "CAFé" and does not equal "CAFÉ", which
    // QString::toUpper would give.
    QString result = text;
    for (QChar &c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return result;
}

bool lessIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

void sortByName(QList<TCategory *> &list)
{
    // The stable sort keeps table order among names equal ignoring case, so of "Food" and "food"
    // the one loaded first stays first.
    std::stable_sort(list.begin(), list.end(), [](const TCategory *a, const TCategory *b) {
        return lessIgnoringCase(a->FName, b->FName);
    });
}

} // namespace

TCategoryCache::TCategoryCache()
    : m_unknownName(QString::fromLatin1(DmTextUnknown.English)),
      m_addNewName(QString::fromLatin1(DmTextAddNew.English))
{
    // Loading an empty list gives the expense and income lists their "Unknown" and "Add new..."
    // entries before any real load.
    load({});
}

TCategoryCache::~TCategoryCache() = default;

void TCategoryCache::setSpecialEntryNames(const QString &unknownName, const QString &addNewName)
{
    // The special entries take these names only in the next load.
    m_unknownName = unknownName;
    m_addNewName = addNewName;
}

void TCategoryCache::load(const QList<TCategoryRow> &rows)
{
    // The lists are emptied before m_records frees the records they point to.
    m_all.clear();
    m_upperNames.clear();
    m_expense.clear();
    m_income.clear();
    m_groups.clear();
    m_records.clear();

    for (const TCategoryRow &row : rows) {
        auto category = std::make_unique<TCategory>();
        category->FId = row.catid;
        category->FName = row.name;
        category->FCategoryType = row.typeId;
        category->FColor = stringToColorOr(row.color, clWindowText);
        category->FBackColor = stringToColorOr(row.backcolor, clWindow);
        category->FBackColorDefault = clWindow;
        category->FGroupName = row.groupname.trimmed();
        // Groups are de-duplicated ignoring case, keeping the first spelling: "Home" then "HOME"
        // keeps "Home".
        if (!category->FGroupName.isEmpty()
            && !m_groups.contains(category->FGroupName, Qt::CaseInsensitive))
            m_groups.append(category->FGroupName);

        TCategory *record = category.get();
        m_records.push_back(std::move(category));
        m_all.append(record);
        // Every type other than 2, including 0 or unknown codes, goes to the expense list.
        if (isIncomeCategoryType(record->FCategoryType))
            m_income.append(record);
        else
            m_expense.append(record);
    }

    sortByName(m_all);
    m_upperNames.clear();
    // Built after m_all is sorted so index i matches m_all[i]; FindOrAddCategory relies on that.
    for (const TCategory *c : m_all)
        m_upperNames << c->FName.toUpper();
    sortByName(m_expense);
    sortByName(m_income);
    std::stable_sort(m_groups.begin(), m_groups.end(), lessIgnoringCase);

    TCategory *unknown = GetUnknownCategory();
    TCategory *addNew = GetAddNewCategory();
    unknown->FName = m_unknownName;
    addNew->FName = m_addNewName;
    // Added after sorting so "Unknown" stays first and "Add new..." last; the same two objects sit
    // in both typed lists.
    m_expense.prepend(unknown);
    m_income.prepend(unknown);
    m_expense.append(addNew);
    m_income.append(addNew);
    // Emitted only after every list is complete.
    Q_EMIT m_notifier.reloaded();
}

TCategory *TCategoryCache::GetUnknownCategory()
{
    if (!m_unknown) {
        m_unknown = std::make_unique<TCategory>();
        // Ids 0 and -1 never occur in m_all, and GetCategoryById rejects ids <= 0, so the special
        // entries are found only by position.
        m_unknown->FId = 0;
        m_unknown->FName = m_unknownName;
    }
    return m_unknown.get();
}

TCategory *TCategoryCache::GetAddNewCategory()
{
    if (!m_addNew) {
        m_addNew = std::make_unique<TCategory>();
        m_addNew->FId = -1;
        m_addNew->FName = m_addNewName;
    }
    return m_addNew.get();
}

const QList<TCategory *> *TCategoryCache::GetCategoryList(int aType) const
{
    switch (categoryListForSelector(aType)) {
    case TCategoryListKind::All:
        return &m_all;
    case TCategoryListKind::Expense:
        return &m_expense;
    case TCategoryListKind::Income:
        return &m_income;
    case TCategoryListKind::None:
        break;
    }
    return nullptr;
}

int TCategoryCache::GetCategoryIndex(int aType, qint32 category) const
{
    const QList<TCategory *> *list = GetCategoryList(aType);
    if (!list)
        return -1;
    // In the typed lists id 0 is "Unknown" at row 0; in the all list (selector 0) id 0 gives -1.
    for (int i = 0; i < list->size(); ++i) {
        if (list->at(i)->FId == category)
            return i;
    }
    return -1;
}

qint32 TCategoryCache::GetCategoryId(int aType, int index) const
{
    const QList<TCategory *> *list = GetCategoryList(aType);
    // An out-of-range index gives 0, the same id as "Unknown".
    if (!list || index < 0 || index >= list->size())
        return 0;
    return list->at(index)->FId;
}

const TCategory *TCategoryCache::GetCategoryById(int aType, qint32 id) const
{
    if (id <= 0)
        return nullptr;
    const QList<TCategory *> *list = GetCategoryList(aType);
    if (!list)
        return nullptr;
    for (const TCategory *category : *list) {
        if (category->FId == id)
            return category;
    }
    return nullptr;
}

QString TCategoryCache::GetCategoryNameById(int aType, qint32 id) const
{
    const TCategory *category = GetCategoryById(aType, id);
    return category ? category->FName : QString();
}

qint32 TCategoryCache::GetCategoryTypeById(int aType, qint32 id) const
{
    const TCategory *category = GetCategoryById(aType, id);
    return category ? category->FCategoryType : 0;
}

TColor TCategoryCache::GetCategoryBackColor(int aType, qint32 id) const
{
    const TCategory *category = GetCategoryById(aType, id);
    return category ? category->FBackColor : clWindow;
}

std::optional<int> TCategoryCache::categoryTypeOf(qint32 id) const
{
    // Selector 0 searches m_all, so every loaded category is found whatever its type.
    const TCategory *category = GetCategoryById(0, id);
    if (!category)
        return std::nullopt;
    return category->FCategoryType;
}

bool TCategoryCache::CheckCategoryNameExists(const QString &categoryName) const
{
    // Both sides are trimmed, so " food " matches "Food".
    const QString wanted = asciiUpper(categoryName.trimmed());
    for (const TCategory *category : m_all) {
        if (asciiUpper(category->FName.trimmed()) == wanted)
            return true;
    }
    return false;
}

void TCategoryCache::FindOrAddCategory(TBaseTransaction &record) const
{
    // Uses full Unicode toUpper; with duplicate names the first in sorted order wins, and no match
    // leaves FCategory unchanged.
    const QString wanted = record.FImportedCategory.trimmed().toUpper();
    if (wanted.isEmpty())
        return;
    const int i = int(m_upperNames.indexOf(wanted));
    if (i >= 0)
        record.FCategory = m_all[i]->FId;
}

QString TCategoryCache::backColorTextForAdd(const TCategory &category)
{
    // Unlike the update text, this writes the colour text even for clWindow, cut to 31 characters.
    return colorToString(category.FBackColor).left(MaxColorTextLength);
}

QString TCategoryCache::backColorTextForUpdate(const TCategory &category)
{
    // clWindow means no own colour, stored as an empty text.
    if (category.FBackColor == clWindow)
        return QString();
    return colorToString(category.FBackColor).left(MaxColorTextLength);
}

QString TCategoryCache::storedName(const TCategory &category)
{
    return category.FName.left(MaxCategoryNameLength);
}

QString TCategoryCache::storedGroupName(const TCategory &category)
{
    return category.FGroupName.left(MaxGroupNameLength);
}
