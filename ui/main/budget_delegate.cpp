/*
 * Draws and edits the budget tree's cells. The Budget column is edited in a TCalcEdit, and its
 * text reaches the model only when it changed and reads as an amount. The Used column gets a bar
 * beside its percentage text. createEditor, setEditorData, setModelData and eventFilter together
 * keep a field with an input problem open, and sizeHint and paint share the Used column's extra
 * width; every other cell falls through to QStyledItemDelegate.
 */
#include "budget_delegate.h"

#include "budget_model.h"
#include "ui/widgets/calc_edit.h"
#include "ui/widgets/theme_colors.h"

#include <QKeyEvent>
#include <QPainter>

namespace {
// Extra width in pixels that a Used cell asks for, plus 8 of spacing, so a bar can sit beside the
// percentage.
constexpr int kBarWidth = 72;
} // namespace

TBudgetDelegate::TBudgetDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QWidget *TBudgetDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Only the Budget column gets the amount field; any other editable cell, such as the Carry
    // check, keeps the standard editor.
    if (index.column() != TBudgetModel::colBudget)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *edit = new TCalcEdit(parent);
    edit->setObjectName(QStringLiteral("edBudgetInPlace"));
    // The field takes the column header as its accessible name, so a screen reader says which
    // column is being edited.
    edit->setAccessibleName(index.model()->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString());
    edit->setFrame(false);
    return edit;
}

void TBudgetDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<TCalcEdit *>(editor)) {
        edit->setText(index.data(Qt::EditRole).toString());
        // With all selected, the first typed key replaces the shown amount instead of adding to
        // it.
        edit->selectAll();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TBudgetDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<TCalcEdit *>(editor);
    if (!edit) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Unchanged, or no amount: nothing is stored.
    const QString typed = edit->text().trimmed();
    // The typed text is compared with the model's EditRole value, so confirming the amount as it
    // was shown emits nothing; the input-problem test repeats eventFilter's guard for an editor
    // closed some other way.
    if (typed == index.data(Qt::EditRole).toString() || !edit->inputProblem().isEmpty())
        return;
    model->setData(index, typed, Qt::EditRole);
}

bool TBudgetDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *edit = qobject_cast<TCalcEdit *>(object);
    if (edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Swallowing these keys stops the base filter from committing and closing the editor, and
        // checkInput tells why the text is refused; Escape and all other keys pass through.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab)
            && !edit->inputProblem().isEmpty()) {
            edit->checkInput();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

QSize TBudgetDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The width grows only where UsedRole has a value, that is a budgeted line, so a column of
    // unbudgeted rows stays narrow.
    if (index.column() == TBudgetModel::colUsed && index.data(TBudgetModel::UsedRole).isValid())
        size.setWidth(size.width() + kBarWidth + 8);
    return size;
}

void TBudgetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant used = index.data(TBudgetModel::UsedRole);
    if (index.column() != TBudgetModel::colUsed || !used.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell as usual (background, selection, the percentage at its end), the bar before the text.
    QStyleOptionViewItem o = option;
    // o is filled from the model only to measure the text and read the background; the cell itself
    // is painted from the untouched option.
    initStyleOption(&o, index);
    const bool over = index.data(TBudgetModel::OverRole).toBool();
    const QPalette &pal = o.palette;
    // After initStyleOption an over-budget cell carries its warning background, so the bar colours
    // are judged against that and not against the plain base.
    const QColor base = o.backgroundBrush.style() != Qt::NoBrush ? o.backgroundBrush.color() : pal.color(QPalette::Base);
    QStyledItemDelegate::paint(painter, option, index);
    const QRect cell = o.rect.adjusted(4, 0, -4, 0);
    const int textWidth = o.fontMetrics.horizontalAdvance(o.text) + 8;
    // The bar takes what the text leaves and is centred at 2/5 of the height, at least 4: a cell
    // 100 wide and 20 high is 92 after the margins, and text 30 wide makes textWidth 38, so the
    // bar is 54 by 8, starting 4 above the centre.
    QRect bar(cell.left(), cell.center().y() - cell.height() / 5, qMax(0, cell.width() - textWidth), qMax(4, cell.height() * 2 / 5));
    // Right to left, the bar moves to the cell's right end and leaves the left side for the text.
    if (o.direction == Qt::RightToLeft)
        bar.moveRight(cell.right());
    // A bar narrower than 8 is left out, and the cell shows its text alone.
    if (bar.width() < 8)
        return;
    painter->save();
    const QColor frame = ReadableOn(pal.color(QPalette::Mid), base, 3.0);
    // Both the frame and the fill go through ReadableOn against the cell's background with 3.0; an
    // over-budget line uses the fixed red, any other the palette's highlight.
    const QColor fill = over ? ReadableOn(QColor(0xC6, 0x28, 0x28), base, 3.0) : ReadableOn(pal.color(QPalette::Highlight), base, 3.0);
    painter->setPen(frame);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(bar.adjusted(0, 0, -1, -1));
    QRect filled = bar.adjusted(1, 1, -1, -1);
    // The share is clamped to 0..1, so an overspent line fills only the frame: 0.5 on an inner
    // width of 52 fills 26.
    const int width = int(qBound(0.0, used.toDouble(), 1.0) * filled.width());
    if (o.direction == Qt::RightToLeft)
        filled.setLeft(filled.right() - width + 1);
    else
        filled.setWidth(width);
    painter->fillRect(filled, fill);
    painter->restore();
}
