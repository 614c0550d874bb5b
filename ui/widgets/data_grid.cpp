/*
 * Shows a TMemoryTable in a read-only, single-row-selection table. Cells are drawn by a delegate
 * that asks the grid for each cell's font and colours (cellLook) and for the row's category swatch
 * (swatchOf), both through callbacks that the owner sets. A click on a column title sorts through
 * the sort handler, or through the table when there is none. The sort, the column layout and the
 * widths are kept by saveSort/restoreSort and saveLayout/restoreLayout. Column widths come from
 * field display widths, date and text measurement, double-click fitting and one stretch column.
 * The stretch column absorbs the viewport width that the other columns leave.
 */
#include "data_grid.h"

#include "cell_text_cache.h"
#include "ledger/memory_table.h"
#include "paint_color.h"
#include "swatch.h"
#include "theme_colors.h"

#include <QApplication>
#include <algorithm>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

// Draws the grid's cells with the grid's cell parameters and category swatches.
class TGridDelegate : public QStyledItemDelegate
{
public:
    explicit TGridDelegate(TDataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    // Runs for both drawing and size hints. It replaces the style's colours with the cell's own,
    // then keeps the text readable on the background it will actually get.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool selected = option->state & QStyle::State_Selected;
        const TDataGrid::TCellLook look = m_grid->cellLook(index, selected);
        option->font = look.font;
        // A colour with a meaning is fitted to the palette, and the text on it stays readable.
        QColor back = selected ? option->palette.color(QPalette::Highlight)
                      : (option->features & QStyleOptionViewItem::Alternate)
                          ? option->palette.color(QPalette::AlternateBase)
                          : option->palette.color(QPalette::Base);
        // Only a valid background from the callback overrides the row's base, alternate or
        // selection colour.
        if (look.background.isValid()) {
            back = MeaningBackground(look.background, option->palette);
            option->backgroundBrush = back;
            // A colour asked for a selected cell replaces the selection colour there.
            if (selected)
                option->palette.setColor(QPalette::Highlight, back);
        }
        const QColor text = look.foreground.isValid() ? look.foreground
                                                      : option->palette.color(selected ? QPalette::HighlightedText
                                                                                       : QPalette::Text);
        const QColor readable = ReadableOn(text, back);
        // The text colour is set in both Text and HighlightedText, so it holds whether or not the
        // style treats the cell as selected.
        if (look.foreground.isValid() || readable != text) {
            option->palette.setColor(QPalette::Text, readable);
            option->palette.setColor(QPalette::HighlightedText, readable);
        }
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // With the cache off, or when the cache declines the cell (eliding, several lines, icons),
        // the style draws the whole cell.
        if (!m_grid->cachesCellTexts() || !m_texts.paint(*painter, cell)) {
            const QWidget *widget = cell.widget;
            (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        }
        TColor back = 0, text = 0;
        // Only the "name" column draws a swatch, and only for rows the swatch callback reports.
        // The swatch goes over the cell that was just drawn.
        if (m_grid->fieldOfColumn(index.column()) != QLatin1String("name") || !m_grid->swatchOf(index.row(), back, text))
            return;
        PaintSwatch(*painter, option.rect, PaintColor(back, option.palette), PaintColor(text, option.palette),
                    option.direction);
    }

private:
    TDataGrid *m_grid;
    mutable TCellTextCache m_texts;
};

} // namespace

// name becomes the object name.
TDataGrid::TDataGrid(const QString &name, QWidget *parent) : QTableView(parent)
{
    setObjectName(name);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    setAlternatingRowColors(true);
    setSortingEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height of the font's line height plus 6. widenToTexts uses this height to size the
    // swatch.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Column titles are clickable for sorting, but the header does no sorting of its own
    // (setSortingEnabled is off), so sortByField does it.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDataGrid::titleClicked);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showColumnChooser(horizontalHeader()->mapToGlobal(pos)); });
    setAlternateRowColor(DefaultAlternateRowColor);
    setItemDelegate(new TGridDelegate(this));
    // Double clicks on the title area reach eventFilter, which fits the column under the mouse.
    horizontalHeader()->viewport()->installEventFilter(this);
}

// A null table clears the model and stops there, leaving the columns unsized.
void TDataGrid::setTable(TMemoryTable *table)
{
    m_table = table;
    setModel(table);
    if (!table)
        return;
    const QFontMetrics fm = fontMetrics();
    const auto &fields = table->fields();
    for (int c = 0; c < fields.size(); ++c) {
        // Fields marked invisible are hidden and keep the header's default width.
        setColumnHidden(c, !fields[c].visible);
        // As wide as the field's display width, never narrower than its title;
        // amounts are digits, wider than the average letter.
        const int charWidth = fields[c].kind == TFieldKind::Money ? fm.horizontalAdvance(QLatin1Char('0'))
                                                                  : fm.averageCharWidth();
        // For example, a text field of display width 20 with an average character width of 7 gives
        // 20 * 7 + 8 = 148, unless its title plus 16 is wider.
        int width = qMax(fields[c].displayWidth * charWidth + 8, fm.horizontalAdvance(fields[c].label) + 16);
        // A date as wide as the locale writes it: "28.12.2024" or "12/28/24", never cut.
        if (fields[c].kind == TFieldKind::Date)
            width = qMax(width, dateWidth());
        if (fields[c].visible)
            setColumnWidth(c, width);
    }
    horizontalHeader()->setStretchLastSection(false);
}

QString TDataGrid::fieldOfColumn(int column) const
{
    // Out-of-range columns and a missing table give an empty name, which matches no field.
    if (!m_table || column < 0 || column >= m_table->fields().size())
        return {};
    return m_table->fields()[column].name;
}

int TDataGrid::columnOfField(const QString &field) const
{
    return m_table ? m_table->fieldIndex(field) : -1;
}

void TDataGrid::setAlternateRowColor(TColor value)
{
    m_alternateColor = value;
    QPalette pal = palette();
    // The colour is set in all three colour groups, so the alternate rows look the same when the
    // window is inactive or disabled.
    const QColor c = AlternateRowPaint(value, DefaultAlternateRowColor, pal);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::AlternateBase, c);
    setPalette(pal);
    viewport()->update();
}

void TDataGrid::titleClicked(int column)
{
    const QString field = fieldOfColumn(column);
    if (field.isEmpty())
        return;
    // A second click on the sorted field turns the order round.
    const bool descending = !m_sort.isEmpty() && m_sort.first().field == field && !m_sort.first().descending;
    sortByField(field, descending);
}

void TDataGrid::sortByField(const QString &field, bool descending)
{
    const int column = columnOfField(field);
    if (column < 0)
        return;
    // The handler, when set, replaces the table's own sort entirely.
    if (m_sortHandler)
        m_sortHandler(field, descending);
    else if (m_table)
        m_table->setSort(field, descending);
    // The sort list is replaced, never extended: the grid keeps one sort field.
    m_sort = {TGridSortField{field, descending}};
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    Q_EMIT sorted(field, descending);
}

QByteArray TDataGrid::saveLayout() const
{
    return horizontalHeader()->saveState();
}

bool TDataGrid::restoreLayout(const QByteArray &state)
{
    if (state.isEmpty() || !m_table)
        return false;
    // m_fitting makes the sectionResized handler ignore the many resizes that restoreState causes,
    // so they do not overwrite the stretch column's minimum.
    m_fitting = true;
    const bool restored = horizontalHeader()->restoreState(state);
    m_fitting = false;
    if (!restored)
        return false;
    fitStretchColumn();
    // A layout of other fields than the table's own is no layout for this grid.
    if (horizontalHeader()->count() != m_table->columnCount())
        return false;
    // Hidden fields stay hidden whatever the stored state says.
    const auto &fields = m_table->fields();
    for (int c = 0; c < fields.size(); ++c)
        if (!fields[c].visible)
            setColumnHidden(c, true);
    // Widths saved under a smaller font are raised here to what a date needs now.
    widenDateColumns();
    return true;
}

int TDataGrid::dateWidth() const
{
    // 28 December is used so that both the day and the month have two digits in the locale's short
    // format.
    const QString widest = QLocale().toString(QDate(2024, 12, 28), QLocale::ShortFormat);
    QFont bold = font();
    bold.setBold(true);
    // The wider of the regular and bold renderings, since cellLook may make rows bold.
    const int text = qMax(fontMetrics().horizontalAdvance(widest), QFontMetrics(bold).horizontalAdvance(widest));
    // What the item delegate leaves on each side of a cell's text, and a pixel to spare.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // For example, a focus-frame margin of 2 gives a margin of 3 and 2 * 3 + 2 = 8, so 8 pixels
    // are added to the text width.
    return text + qMax(8, 2 * margin + 2);
}

void TDataGrid::widenDateColumns()
{
    if (!m_table)
        return;
    const int needed = dateWidth();
    const auto &fields = m_table->fields();
    for (int c = 0; c < fields.size(); ++c)
        if (fields[c].kind == TFieldKind::Date && fields[c].visible && columnWidth(c) < needed)
            setColumnWidth(c, needed);
}

QStringList TDataGrid::saveSort() const
{
    QStringList items;
    for (const TGridSortField &s : m_sort)
        items << (s.descending ? QStringLiteral("D") : QStringLiteral("A")) + s.field;
    return items;
}

QList<TGridSortField> TDataGrid::parseSortList(const QStringList &items)
{
    QList<TGridSortField> out;
    for (const QString &item : items) {
        if (item.isEmpty())
            continue;
        // The first character is always dropped: "Xamount" gives field "amount", ascending.
        out.append({item.mid(1), item.startsWith(QLatin1Char('D'))});
    }
    return out;
}

void TDataGrid::restoreSort(const QStringList &items)
{
    // Single-column sort: the last field listed is the one that stays.
    for (const TGridSortField &s : parseSortList(items))
        sortByField(s.field, s.descending);
}

void TDataGrid::showColumnChooser(const QPoint &globalPos)
{
    if (!m_table)
        return;
    QMenu menu(this);
    const auto &fields = m_table->fields();
    for (int c = 0; c < fields.size(); ++c) {
        // Fields marked invisible are never offered, so the menu cannot show them.
        if (!fields[c].visible)
            continue;
        // A field without a label is listed by its name.
        QAction *a = menu.addAction(fields[c].label.isEmpty() ? fields[c].name : fields[c].label);
        a->setCheckable(true);
        a->setChecked(!isColumnHidden(c));
        // The column index is captured by value. The menu and its actions exist only during exec,
        // so the connection ends with them.
        connect(a, &QAction::toggled, this, [this, c](bool on) { setColumnHidden(c, !on); });
    }
    menu.exec(globalPos);
}

void TDataGrid::wheelEvent(QWheelEvent *event)
{
    // One notch moves the current row by one; the grid never scrolls without moving it.
    m_wheelRest += event->angleDelta().y();
    event->accept();
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    while (qAbs(m_wheelRest) >= 120) {
        const bool down = m_wheelRest < 0;
        m_wheelRest += down ? 120 : -120;
        QKeyEvent key(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        // Sent as arrow keys, so the current row and the selection move exactly as with the
        // keyboard, and the view scrolls only to follow them.
        QApplication::sendEvent(this, &key);
    }
}

TDataGrid::TCellLook TDataGrid::cellLook(const QModelIndex &index, bool selected) const
{
    // Without a callback, or for an invalid index, the look is the grid's font with no colour
    // overrides.
    TCellLook look{font(), {}, {}};
    if (m_cellParams && index.isValid())
        m_cellParams(index.row(), fieldOfColumn(index.column()), selected, look);
    return look;
}

bool TDataGrid::swatchOf(int row, TColor &background, TColor &text) const
{
    // Without a callback there is no swatch, and the colours are left as passed.
    return m_swatchColors && m_swatchColors(row, background, text);
}

int TDataGrid::columnToFit(int x) const
{
    const QHeaderView *header = horizontalHeader();
    // For example, with a border at x = 100, a double click at 105 finds no column at 98 that
    // matches, so the column left of the border is fitted. The first visual column has none to its
    // left.
    int c = header->logicalIndexAt(x);
    // A double click up to 7 pixels right of a border fits the column left of it.
    if (c >= 0 && header->logicalIndexAt(x - 7) != c && header->visualIndex(c) > 0)
        c = header->logicalIndex(header->visualIndex(c) - 1);
    return c;
}

int TDataGrid::fitColumn(int column)
{
    // Returns -1 and changes nothing for a column the model does not have.
    if (column < 0 || !model() || column >= model()->columnCount())
        return -1;
    QHeaderView *header = horizontalHeader();
    // The title: caption plus the sort marker when the column shows one.
    const QString caption = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    int widest = header->fontMetrics().horizontalAdvance(caption);
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
        widest += style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 6;
    // The rows shown now, as they are drawn.
    int icon = 0;
    const bool swatches = fieldOfColumn(column) == QLatin1String("name");
    // rowAt gives -1 above the rows and below the last row. With fewer rows than the viewport
    // holds, the measurement stops at the model's last row. With no rows, last is -1 and only the
    // title is measured.
    const int first = qMax(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = model()->rowCount() - 1;
    for (int r = first; r <= last; ++r) {
        const QModelIndex index = model()->index(r, column);
        const TCellLook look = cellLook(index, false);
        widest = qMax(widest, QFontMetrics(look.font).horizontalAdvance(index.data().toString()));
        TColor back = 0, text = 0;
        if (swatches && swatchOf(r, back, text))
            icon = qMax(icon, SwatchGeometry(visualRect(index), layoutDirection()).rect.width());
    }
    // For example, a widest text of 90 with a 16-pixel swatch gives 90 + 16 + 4 = 110 pixels.
    const int width = qMax(10, widest + icon + 4);
    setColumnWidth(column, width);
    return width;
}

void TDataGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // A larger desktop font or another style: the dates stay whole.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        widenDateColumns();
    // A new desktop theme: the default row colour follows it once the new palette is in place.
    if (event->type() == QEvent::ApplicationPaletteChange)
        QMetaObject::invokeMethod(this, [this] { setAlternateRowColor(m_alternateColor); }, Qt::QueuedConnection);
}

bool TDataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        fitColumn(columnToFit(int(mouse->position().x())));
        // The event is consumed, so the header does not handle the double click itself.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void TDataGrid::setStretchField(const QString &field)
{
    // The resize handler is connected only on the first call; later calls just change the field.
    const bool first = m_stretchField.isEmpty();
    m_stretchField = field;
    // In a narrow window the free text gives way, down to ten characters, before the grid scrolls
    // sideways: the fixed columns (dates, amounts) are the ones that must stay whole.
    const int column = columnOfField(field);
    const QString title = m_table && column >= 0 ? m_table->fields()[column].label : QString();
    // The minimum is the lesser of the current width and the larger of title + 16 and ten average
    // characters + 8.
    m_stretchMin = qMin(columnWidth(column), qMax(fontMetrics().horizontalAdvance(title) + 16,
                                                  10 * fontMetrics().averageCharWidth() + 8));
    if (first)
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
            if (m_fitting)
                return;
            // A resize of the stretch column by the user becomes its new minimum. A resize of any
            // other column just refits the stretch column.
            if (fieldOfColumn(column) == m_stretchField)
                m_stretchMin = size;
            fitStretchColumn();
        });
    fitStretchColumn();
}

void TDataGrid::widenToTexts(const QString &field, const QStringList &texts)
{
    const int column = columnOfField(field);
    if (column < 0)
        return;
    // Bold rows too, and the swatch the name column may draw beside the text.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics plainMetrics = fontMetrics(), boldMetrics(bold);
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max({widest, plainMetrics.horizontalAdvance(text), boldMetrics.horizontalAdvance(text)});
    if (m_swatchColors && field == QLatin1String("name"))
        widest += SwatchGeometry(QRect(0, 0, widest + 100, verticalHeader()->defaultSectionSize()), layoutDirection())
                      .rect.width()
                  + 4;
    // 12 pixels of margin. The column is never narrowed.
    if (widest + 12 > columnWidth(column))
        setColumnWidth(column, widest + 12);
}

void TDataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitStretchColumn();
}

void TDataGrid::fitStretchColumn()
{
    const int column = columnOfField(m_stretchField);
    // Nothing happens without a stretch field, when its column is hidden, or when it is not in the
    // table.
    if (m_stretchField.isEmpty() || column < 0 || isColumnHidden(column))
        return;
    int others = 0;
    for (int c = 0; c < horizontalHeader()->count(); ++c)
        if (c != column && !isColumnHidden(c))
            others += columnWidth(c);
    m_fitting = true;
    // For example, an 800-pixel viewport with 500 pixels of other columns gives 300. At 600
    // pixels, 100 is below a minimum of 150, so the column stays 150 wide and the grid scrolls
    // sideways.
    setColumnWidth(column, qMax(m_stretchMin, viewport()->width() - others));
    m_fitting = false;
}
