/*
 * Shows one kind of category from a TCategoryListModel in a drop-down whose rows are single text
 * lines of fixed height, with a colour swatch on rows whose SwatchRole is true, except the first
 * and last rows. The constructor and setKind leave the combo with no selection. showPopup records
 * the current position before the list opens. When the user then activates the last row,
 * addNewChosen reports that recorded position, so the owner can return to it.
 */
#include "category_combo.h"

#include "ledger/category_list_model.h"
#include "paint_color.h"
#include "swatch.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
// Draws the combo's list rows: the plain display text, then a swatch from the row's own colours.
class TCategoryItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Keeps the style's width but fixes every row to ItemHeight (15) pixels, so the
        // VisibleItems rows of the popup have a known height.
        return {QStyledItemDelegate::sizeHint(option, index).width(), TCategoryCombo::ItemHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = option.palette;
        painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        painter->setFont(option.font);
        // The 2-pixel left inset keeps the text off the popup's edge. A single-line flag means a
        // long name is cut rather than wrapped into a taller row.
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        const int rows = index.model()->rowCount();
        // The first and last rows never get a swatch, whatever their roles say. Any other row gets
        // one only when its SwatchRole is true.
        if (index.row() == 0 || index.row() == rows - 1 || !index.data(TCategoryListModel::SwatchRole).toBool())
            return;
        PaintSwatch(*painter, option.rect,
                    PaintColor(index.data(TCategoryListModel::BackColorRole).toUInt(), pal),
                    PaintColor(index.data(TCategoryListModel::TextColorRole).toUInt(), pal));
    }
};
} // namespace

TCategoryCombo::TCategoryCombo(TdmCategories &dm, int kind, QWidget *parent)
    : QComboBox(parent), m_model(new TCategoryListModel(dm, kind, this))
{
    setModel(m_model);
    setItemDelegate(new TCategoryItemDelegate(this));
    setMaxVisibleItems(VisibleItems);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    // Starts with nothing selected, so categoryId() returns 0 until a row is chosen.
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // activated comes only from a user's choice, so selecting the last row in code does not
        // emit addNewChosen. The position passed is the one showPopup recorded.
        if (isAddNewIndex(index))
            Q_EMIT addNewChosen(m_lastFirstItemIndex);
    });
}

int TCategoryCombo::kind() const { return m_model->kind(); }

void TCategoryCombo::setKind(int kind)
{
    m_model->setKind(kind);
    setCurrentIndex(-1);
}

// An index of -1 (no selection) returns 0 without asking the model.
qint32 TCategoryCombo::categoryId() const { return currentIndex() < 0 ? 0 : m_model->categoryId(currentIndex()); }

bool TCategoryCombo::selectCategory(qint32 id)
{
    const int row = m_model->rowOfCategory(id);
    if (row < 0)
        return false;
    // setCurrentIndex does not emit activated, so selecting the last row here raises no
    // addNewChosen.
    setCurrentIndex(row);
    return true;
}

void TCategoryCombo::showPopup()
{
    // Recorded before the base class opens the list, so the value is the selection the user
    // started from.
    m_lastFirstItemIndex = currentIndex();
    QComboBox::showPopup();
    // The drop-down is half as wide again as the field, for long names with swatches.
    QWidget *popup = view()->window();
    // Widened after the base class has shown and sized the popup; its height is kept. A field 201
    // pixels wide gives 201 * 15 / 10 = 301.
    popup->resize(width() * 15 / 10, popup->height());
}
