#pragma once
// The budget page's tree: expenses and income, their groups, their categories,
// each with budget, carried in, spent, planned, left, a bar of what is used and
// the carry-over choice. Over budget is said in words and colour, and both are
// in what a screen reader reads. The model writes nothing: an edit becomes a
// request the page takes to the write layer.
#include "ledger/budget_figures.h"

#include <QAbstractItemModel>
#include <QPalette>

// The texts the model shows, in the program's language.
struct TBudgetModelTexts
{
    QString Category, Budget, Carried, Spent, Planned, Left, Used, Carry;
    QString Expenses, Income;
    QString Over;       // "%s over"
    QString NoBudget;   // in the Left column of a category without one
    QString EveryMonth, ThisMonth, CarriedSince; // tool tips: "every month: %s", ...
    QString RowSpoken;  // "%s: budget %s, carried in %s, spent %s, planned %s, left %s"
    QString OverBudget, WithinBudget; // accessible descriptions
    QString UsedPercent; // "%d %% used"
};

class TBudgetModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum TColumn { colName, colBudget, colCarried, colSpent, colPlanned, colLeft, colUsed, colCarry, colCount };
    // The share of the budget used (spent and planned), 0 to 1 and beyond, for the bar.
    static constexpr int UsedRole = Qt::UserRole + 1;
    // True on the Left and Used cells of a line over budget.
    static constexpr int OverRole = Qt::UserRole + 2;
    // The category id of a row; 0 for sums.
    static constexpr int CategoryRole = Qt::UserRole + 3;

    explicit TBudgetModel(QObject *parent = nullptr);

    void setFigures(const TBudgetFigures &figures);
    const TBudgetFigures &figures() const { return FFigures; }
    void setTexts(const TBudgetModelTexts &texts);
    // Budgets and carry-over can be changed (a file that may be written).
    void setEditable(bool on);
    void setPalette(const QPalette &palette) { FPalette = palette; }

    // The row of a category.
    QModelIndex indexOfCategory(qint32 catid, int column = colName) const;
    // The category line of a row; nullptr for sums.
    const TBudgetLine *lineAt(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Budget: the typed text (empty removes the amount); Carry: a check state.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

Q_SIGNALS:
    // The budget of catid was typed in place; its text as typed.
    void budgetTyped(qint32 catid, const QString &text);
    void carryToggled(qint32 catid, bool on);

private:
    enum TKind { kSection, kGroup, kCategory };
    struct TNode
    {
        TKind Kind = kSection;
        bool Income = false;
        QString Name;
        int Line = -1;   // category: index in Categories; group: in Groups (-1 for no sum)
        int Parent = -1; // node index; -1 top level
        QList<int> Children;
    };
    const TBudgetLine *sumOf(const TNode &n) const;
    const TNode *nodeOf(const QModelIndex &index) const;
    QModelIndex nodeIndex(int node, int column) const;
    QString moneyText(Money m) const;
    QVariant display(const TNode &n, const TBudgetLine *l, int column) const;
    QString spoken(const TNode &n, const TBudgetLine *l) const;

    TBudgetFigures FFigures;
    TBudgetModelTexts FTexts;
    QList<TNode> FNodes;
    QList<int> FTop;
    bool FEditable = true;
    QPalette FPalette;
};
