// The categories page: the category summary of the period and the transactions of one category.
#include "fm_main.h"

#include "import/data_module.h"
#include "widgets/data_grid.h"

#include <QItemSelectionModel>
#include <QLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

void TfmMain::buildCategoriesPage()
{
    edSearchCategories = addSearchBox("edSearchCategories", tsTransactionsByCategory);
    spCategories = new QSplitter(Qt::Vertical, tsTransactionsByCategory);
    spCategories->setObjectName(QStringLiteral("spCategories"));
    spCategories->setChildrenCollapsible(false);
    grCategories = new TDataGrid(QStringLiteral("grCategories"), spCategories);
    grCategories->setTable(&FDm.quCategories().table());
    paCategoriesBottom = new QWidget(spCategories);
    paCategoriesBottom->setObjectName(QStringLiteral("paCategoriesBottom"));
    auto *bottom = new QVBoxLayout(paCategoriesBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    grTransCat = new TDataGrid(QStringLiteral("grTransCat"), paCategoriesBottom);
    grTransCat->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grTransCat->setTable(&FDm.quTransCat().table());
    bottom->addWidget(grTransCat);
    spCategories->addWidget(grCategories);
    spCategories->addWidget(paCategoriesBottom);
    spCategories->setStretchFactor(0, 1);
    spCategories->setStretchFactor(1, 0);
    spCategories->installEventFilter(this);
    tsTransactionsByCategory->layout()->addWidget(spCategories);

    connect(grCategories->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { FDm.CategoriesRowChanged(); });
    connect(edSearchCategories, &QLineEdit::textChanged, this,
            [this](const QString &t) { FDm.SetViewFilter(veCategories, t); });
}
