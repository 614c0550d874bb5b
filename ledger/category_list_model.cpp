/*
 * Copies ids and names of one category list from the data module into two parallel lists on every
 * reset, and resets again after each cache reload so no cache record outlives a load. Colour roles
 * look the category up by id each time they are asked.
 */
#include "ledger/category_list_model.h"

#include "ledger/dm_categories.h"

TCategoryListModel::TCategoryListModel(TdmCategories &dm, int kind, QObject *parent)
    : QAbstractListModel(parent), FDm(dm), FKind(kind)
{
    // Connected before the first reload so no later cache load is missed.
    connect(&FDm.CategoryCacheNotifier(), &TCategoryCacheNotifier::reloaded, this, &TCategoryListModel::reload);
    reload();
}

void TCategoryListModel::setKind(int kind)
{
    FKind = kind;
    reload();
}

void TCategoryListModel::reload()
{
    beginResetModel();
    FIds.clear();
    FNames.clear();
    // An unknown selector gives no list and leaves the model empty.
    if (const QList<TCategory *> *list = FDm.GetCategoryList(FKind)) {
        for (const TCategory *c : *list) {
            FIds << c->FId;
            FNames << c->FName;
        }
    }
    endResetModel();
}

qint32 TCategoryListModel::categoryId(int row) const { return row >= 0 && row < FIds.size() ? FIds[row] : 0; }

// Gives -1 when absent; with repeated ids, the first row.
int TCategoryListModel::rowOfCategory(qint32 id) const { return int(FIds.indexOf(id)); }

int TCategoryListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(FIds.size()); }

QVariant TCategoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= FIds.size())
        return {};
    const int row = index.row();
    const qint32 id = FIds[row];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return FNames[row];
    case CategoryIdRole:
        return id;
    default:
        break;
    }
    if (role != BackColorRole && role != TextColorRole && role != SwatchRole)
        return {};
    // The special entries have ids 0 and -1 and no cached record.
    const TCategory *c = FDm.GetCategoryById(0, id);
    // Special entries and ids no longer cached fall back to the default window colours.
    const TColor back = c ? c->FBackColor : clWindow;
    const TColor text = c ? c->FColor : clWindowText;
    if (role == BackColorRole)
        return back;
    if (role == TextColorRole)
        return text;
    // A swatch is shown only for a cached category whose back or text colour differs from the
    // defaults.
    return c != nullptr && (back != clWindow || text != clWindowText);
}
