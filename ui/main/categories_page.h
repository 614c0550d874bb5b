#pragma once
// The categories page: the category summary of the period, the transactions of
// one category below it, and that category's last six months beside them.
#include "i18n/message_text.h"

#include <QWidget>

class TMainContext;
class TCategoryTrendChart;
class TDataGrid;
class TGridSelectionLink;
class TTranslationTable;
class QAction;
class QLineEdit;
class QMenu;
class QModelIndex;
class QSplitter;
class QToolBar;
class QToolButton;

class TCategoriesPage : public QWidget
{
    Q_OBJECT
public:
    TCategoriesPage(TMainContext &main, TTranslationTable &texts, QWidget *parent);

    // A new category of that type (1 expense, 2 income) from the page; the grid moves to it.
    void NewCategoryClick(int type);
    void btCategoryEditClick();
    void btCategoryDeleteClick();
    // Month, Year and 12 Months: the category's transactions over that view range.
    void sbShowTransactionsClick(int viewRange);
    void grCategoriesDblClick(const QModelIndex &index);
    // The current row of the summary changed: the trend chart and the quick entry follow.
    void dsCategoriesTotalDataChange();
    void sbTransCatEditClick();
    void sbTransCatDeleteClick();
    // Fills a "Set Category" menu with the categories of the current summary row's type.
    void pmSetCategoryPopup(QMenu *menu);
    void SetCategoryOfSelectedTransactions(qint32 id);
    void AddTransCatCategoryItemClick(int type);
    // The catid of the summary's current row; -1 when there is none.
    qint32 CurrentSummaryCategory() const;
    // The summary moves to that category.
    void ShowCategory(qint32 catid);
    // Delete: the selected transactions when their grid has the focus, else the category.
    void DeleteInView();
    void UpdateCommandStates(bool edit);
    // The summary and the category transactions follow their tables after a refresh.
    void followTables();
    // The lower panel's height, as stored and restored.
    int bottomHeight() const;
    void setBottomHeight(int height);

    TDataGrid *grCategories = nullptr, *grTransCat = nullptr;
    QLineEdit *edSearchCategories = nullptr;
    QToolBar *tbCategories = nullptr, *tbCategoryTransactions = nullptr;
    QToolButton *sbNewCategory = nullptr, *btCategoryEdit = nullptr, *btCategoryDelete = nullptr,
                *sbPrintCategories = nullptr, *sbShowTransactionsThisMonth = nullptr,
                *sbShowTransactionsThisYear = nullptr, *btLast12Months = nullptr, *sbTransCatEdit = nullptr,
                *sbTransCatSetCategory = nullptr, *sbTransCatDelete = nullptr;
    QMenu *pmNewCategory = nullptr, *pmSetCategory = nullptr, *pmCategoriesGrid = nullptr,
          *pmTransCatCategory = nullptr, *mnChangeCategoryToTransCat = nullptr;
    QAction *actNewCategory = nullptr, *actEditCategory = nullptr, *actDeleteCategory = nullptr,
            *actEditCategoryTransaction = nullptr, *actDeleteCategoryTransaction = nullptr;
    QWidget *paCategoriesBottom = nullptr, *paCategoriesBottomGrid = nullptr;
    QSplitter *spCategories = nullptr, *spCategoryBottom = nullptr;
    TCategoryTrendChart *chCategoryTrend = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TMainContext &FMain;
    TGridSelectionLink *FSummaryLink = nullptr, *FTransCatLink = nullptr;
    // Height of the lower panel, applied once the splitter has its size.
    int FBottomHeight = 201;
    bool FBottomApplied = false;
    TMessageText msgAddNewCategory{u"TfmMain", 29083};
};
