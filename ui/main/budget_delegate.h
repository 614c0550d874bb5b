#pragma once
// The budget page's cells: a budget typed in place through the amount field
// (the typed-amount reader: a text that is no amount is refused at the field
// and nothing is stored), and the bar of what is used.
#include <QStyledItemDelegate>

class TBudgetDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TBudgetDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The Used column makes room for its bar beside the text.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    // Enter and Tab on a text that is no amount keep the field open, saying why.
    bool eventFilter(QObject *object, QEvent *event) override;
};
