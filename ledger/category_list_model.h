#pragma once
// The items of a category combo box: "Unknown" first, the categories of one kind,
// "Add new..." last, as the data module's category list of that kind holds them.
// Items carry the category id; colours are looked up by id when asked, so no
// record of the cache is kept across its reloads.
#include "ledger/colors.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

class TdmCategories;

class TCategoryListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum TRole {
        CategoryIdRole = Qt::UserRole,
        BackColorRole = Qt::UserRole + 1, // TColor of the swatch fill
        TextColorRole,                    // TColor of the swatch outline
        SwatchRole,                       // true when the item shows a swatch
    };

    // kind: the category list selector (1 expense, 2 income, 0 all).
    explicit TCategoryListModel(TdmCategories &dm, int kind = 1, QObject *parent = nullptr);

    int kind() const { return FKind; }
    // Shows the list of another kind (one reset).
    void setKind(int kind);
    // Id of the item at row: 0 for "Unknown" and for rows out of range, -1 for "Add new...".
    qint32 categoryId(int row) const;
    // Row of the first item with that id, or -1.
    int rowOfCategory(qint32 id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void reload();

    TdmCategories &FDm;
    int FKind;
    QList<qint32> FIds;
    QStringList FNames;
};
