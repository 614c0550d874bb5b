/*
 * Turns a TBudgetFigures into a two-level-deep item tree for a QTreeView. It has one section each
 * for expenses and income, the groups under them and the categories under those or directly under
 * a section. setFigures flattens the tree into FNodes, where each node knows its parent and
 * children by node index, and every QModelIndex carries its node index + 1 as internal id, so 0
 * never names a node. data reads each row's figures through sumOf and answers every role from
 * them. setData writes nothing; it turns an edit into budgetTyped or carryToggled for the page to
 * carry out.
 */
#include "budget_model.h"

#include "i18n/message_format.h"
#include "ui/month_names.h"
#include "ui/widgets/theme_colors.h"

#include <QFont>
#include <QLocale>

namespace {

// The warning colour of a line over budget, and the palette's text on it.
const QColor kOverColor(0xFF, 0xC0, 0xC0);

} // namespace

TBudgetModel::TBudgetModel(QObject *parent) : QAbstractItemModel(parent) {}

void TBudgetModel::setTexts(const TBudgetModelTexts &texts)
{
    // Section names are the only node texts taken from FTexts, so only they are rewritten; every
    // row and the header still report a change because every column's wording can depend on the
    // texts.
    FTexts = texts;
    for (int i = 0; i < FNodes.size(); ++i) {
        if (FNodes[i].Kind == kSection)
            FNodes[i].Name = FNodes[i].Income ? FTexts.Income : FTexts.Expenses;
        Q_EMIT dataChanged(nodeIndex(i, 0), nodeIndex(i, colCount - 1));
    }
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, colCount - 1);
}

void TBudgetModel::setEditable(bool on)
{
    // Read by flags and setData only, so rows already shown become editable or read-only on the
    // view's next query without a reset.
    FEditable = on;
}

void TBudgetModel::setFigures(const TBudgetFigures &figures)
{
    // Sections, then per section its groups (each with its categories) and the ungrouped categories.
    QList<TNode> nodes;
    QList<int> top;
    // Expenses are built first, so FTop is always [expenses, income] and the expense section is
    // node 0.
    for (const bool income : {false, true}) {
        TNode section;
        section.Kind = kSection;
        section.Income = income;
        section.Name = income ? FTexts.Income : FTexts.Expenses;
        const int s = int(nodes.size());
        nodes << section;
        top << s;
        QList<int> ungrouped;
        // Categories keep the order of figures.Categories within their section.
        for (int i = 0; i < figures.Categories.size(); ++i) {
            const TBudgetLine &l = figures.Categories.at(i);
            if (l.Income != income)
                continue;
            TNode c;
            c.Kind = kCategory;
            c.Income = income;
            c.Name = l.Name;
            c.Line = i;
            if (l.Group.isEmpty()) {
                c.Parent = s;
                ungrouped << int(nodes.size());
                nodes << c;
                continue;
            }
            int g = -1;
            // A group is found by name without regard to case, so "home" joins an earlier "Home"
            // group and the group keeps the first spelling met.
            for (int k : nodes[s].Children)
                if (nodes[k].Kind == kGroup && nodes[k].Name.compare(l.Group, Qt::CaseInsensitive) == 0)
                    g = k;
            // A group node is made at its first category and appended to the section right away:
            // with Food (group Home), Fuel (no group) and Rent (group home), the section's
            // children are Home then Fuel, and Home's are Food then Rent.
            if (g < 0) {
                TNode group;
                group.Kind = kGroup;
                group.Income = income;
                group.Name = l.Group;
                group.Parent = s;
                // The last group line of the same section and name gives the group its sums; with
                // none, Line stays -1 and the row shows only its name.
                for (int k = 0; k < figures.Groups.size(); ++k)
                    if (figures.Groups.at(k).Income == income
                        && figures.Groups.at(k).Name.compare(l.Group, Qt::CaseInsensitive) == 0)
                        group.Line = k;
                g = int(nodes.size());
                nodes << group;
                nodes[s].Children << g;
            }
            c.Parent = g;
            nodes[g].Children << int(nodes.size());
            nodes << c;
        }
        // Ungrouped categories come after all the groups of their section.
        nodes[s].Children << ungrouped;
    }
    // When kinds, names, lines and children all match the shown tree, only the numbers changed, so
    // the view keeps its expansion, current cell and selection and just repaints every row.
    bool same = nodes.size() == FNodes.size();
    for (int i = 0; same && i < nodes.size(); ++i)
        same = nodes[i].Kind == FNodes[i].Kind && nodes[i].Name == FNodes[i].Name && nodes[i].Line == FNodes[i].Line
            && nodes[i].Children == FNodes[i].Children;
    if (same) {
        FFigures = figures;
        for (int i = 0; i < FNodes.size(); ++i)
            Q_EMIT dataChanged(nodeIndex(i, 0), nodeIndex(i, colCount - 1));
        return;
    }
    // A different shape needs a full reset; the page expands all rows again on modelReset.
    beginResetModel();
    FFigures = figures;
    FNodes = nodes;
    FTop = top;
    endResetModel();
}

const TBudgetModel::TNode *TBudgetModel::nodeOf(const QModelIndex &index) const
{
    // Ids run from 1 to FNodes.size(); anything else, including a stale index after a shrinking
    // reset, yields nullptr.
    if (!index.isValid() || index.internalId() == 0 || index.internalId() > quintptr(FNodes.size()))
        return nullptr;
    return &FNodes[int(index.internalId() - 1)];
}

const TBudgetLine *TBudgetModel::sumOf(const TNode &n) const
{
    // Sections show the figures' totals, groups their own line if one was found, categories their
    // line.
    switch (n.Kind) {
    case kSection: return n.Income ? &FFigures.IncomeTotal : &FFigures.ExpenseTotal;
    case kGroup: return n.Line >= 0 ? &FFigures.Groups.at(n.Line) : nullptr;
    case kCategory: return &FFigures.Categories.at(n.Line);
    }
    return nullptr;
}

const TBudgetLine *TBudgetModel::lineAt(const QModelIndex &index) const
{
    const TNode *n = nodeOf(index);
    return n && n->Kind == kCategory ? &FFigures.Categories.at(n->Line) : nullptr;
}

QModelIndex TBudgetModel::nodeIndex(int node, int column) const
{
    const int parent = FNodes[node].Parent;
    const QList<int> &siblings = parent < 0 ? FTop : FNodes[parent].Children;
    // The row is the node's place among its siblings, found by search through FTop or the parent's
    // children.
    return createIndex(int(siblings.indexOf(node)), column, quintptr(node + 1));
}

QModelIndex TBudgetModel::indexOfCategory(qint32 catid, int column) const
{
    // A linear scan that returns the first category row with that id, or an invalid index when the
    // shown month has none.
    for (int i = 0; i < FNodes.size(); ++i)
        if (FNodes[i].Kind == kCategory && FFigures.Categories.at(FNodes[i].Line).Category == catid)
            return nodeIndex(i, column);
    return {};
}

QModelIndex TBudgetModel::index(int row, int column, const QModelIndex &parent) const
{
    // Any column may be asked for, but children are listed only under a valid parent node.
    if (column < 0 || column >= colCount || row < 0)
        return {};
    const QList<int> *children = &FTop;
    if (parent.isValid()) {
        const TNode *p = nodeOf(parent);
        if (!p)
            return {};
        children = &p->Children;
    }
    if (row >= children->size())
        return {};
    return createIndex(row, column, quintptr(children->at(row) + 1));
}

QModelIndex TBudgetModel::parent(const QModelIndex &child) const
{
    const TNode *n = nodeOf(child);
    if (!n || n->Parent < 0)
        return {};
    return nodeIndex(n->Parent, 0);
}

int TBudgetModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(FTop.size());
    // As Qt's tree views expect, only column 0 of a row has children.
    if (parent.column() != 0)
        return 0;
    const TNode *n = nodeOf(parent);
    return n ? int(n->Children.size()) : 0;
}

int TBudgetModel::columnCount(const QModelIndex &) const { return colCount; }

QString TBudgetModel::moneyText(Money m) const { return m.formatLabel(QLocale()); }

QVariant TBudgetModel::display(const TNode &n, const TBudgetLine *l, int column) const
{
    // The name column is shown even for a group without a line of its own.
    if (column == colName)
        return n.Name;
    if (!l)
        return {};
    const bool category = n.Kind == kCategory;
    switch (column) {
    // A category without a budget leaves Budget blank, while sums always show theirs, zero
    // included.
    case colBudget: return category && !l->Budgeted ? QString() : moneyText(l->Budget);
    case colCarried: return l->CarriedIn.isZero() ? QString() : moneyText(l->CarriedIn);
    case colSpent: return moneyText(l->Spent);
    case colPlanned: return l->Planned.isZero() ? QString() : moneyText(l->Planned);
    case colLeft:
        if (category && !l->Budgeted)
            return FTexts.NoBudget;
        if (l->Over())
            return formatMessage(FTexts.Over, {moneyText(-l->Left)});
        return moneyText(l->Left);
    case colUsed: {
        const Money whole = l->Budget + l->CarriedIn;
        // With no positive whole the text stays empty, though UsedRole still gives the bar 0 or 1.
        if (!l->Budgeted || whole <= Money())
            return {};
        // The percentage counts planned as well as spent against budget plus carried in: budget
        // 100, carried 20, spent 90 and nothing planned give 90 / 120, so 75.
        const double used = (l->Spent + l->Planned).toDouble() / whole.toDouble();
        return formatMessage(FTexts.UsedPercent, {qRound(used * 100)});
    }
    default: return {};
    }
}

QString TBudgetModel::spoken(const TNode &n, const TBudgetLine *l) const
{
    // A group without sums is spoken by its name alone.
    if (!l)
        return n.Name;
    const QString left = display(n, l, colLeft).toString();
    // A category without a budget says NoBudget in the budget slot; the other amounts are spoken
    // even when zero.
    return formatMessage(FTexts.RowSpoken, {n.Name, l->Budgeted ? moneyText(l->Budget) : FTexts.NoBudget,
                                            moneyText(l->CarriedIn), moneyText(l->Spent), moneyText(l->Planned), left});
}

QVariant TBudgetModel::data(const QModelIndex &index, int role) const
{
    const TNode *n = nodeOf(index);
    if (!n)
        return {};
    const TBudgetLine *l = sumOf(*n);
    const int column = index.column();
    const bool category = n->Kind == kCategory;
    const bool over = l && l->Over();
    switch (role) {
    case Qt::DisplayRole: return display(*n, l, column);
    case Qt::EditRole:
        // The field opens with the amount only where the line budgets this month or every month,
        // formatted by formatHash2; otherwise it opens empty. Other columns edit their shown text.
        if (column == colBudget && category)
            return l->Budgeted && (l->ThisMonth || l->EveryMonth) ? l->Budget.formatHash2(QLocale()) : QString();
        return display(*n, l, column);
    case Qt::CheckStateRole:
        if (column == colCarry && category)
            return l->CarryFrom.isValid() && l->CarryFrom <= FFigures.Month ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return column == colName || column == colCarry ? QVariant(int(Qt::AlignLeading | Qt::AlignVCenter))
                                                       : QVariant(int(Qt::AlignTrailing | Qt::AlignVCenter));
    case Qt::FontRole: {
        QFont f;
        // Sections and groups are bold; category rows are not.
        f.setBold(!category);
        // An amount of this month only reads apart from the every-month one.
        f.setItalic(category && column == colBudget && l->ThisMonth.has_value());
        return f;
    }
    case Qt::BackgroundRole:
        // Only the Left and Used cells of an over line get the warning background, and their text
        // colour is chosen through ReadableOn to stay legible on it.
        if (over && (column == colLeft || column == colUsed))
            return MeaningBackground(kOverColor, FPalette);
        return {};
    case Qt::ForegroundRole:
        if (over && (column == colLeft || column == colUsed))
            return ReadableOn(FPalette.color(QPalette::Text), MeaningBackground(kOverColor, FPalette));
        // The NoBudget text of an unbudgeted category is drawn in the placeholder colour.
        if (category && !l->Budgeted && column == colLeft)
            return FPalette.color(QPalette::PlaceholderText);
        return {};
    case Qt::ToolTipRole:
        if (category && column == colBudget) {
            QStringList tips;
            if (l->EveryMonth)
                tips << formatMessage(FTexts.EveryMonth, {moneyText(*l->EveryMonth)});
            if (l->ThisMonth)
                tips << formatMessage(FTexts.ThisMonth, {moneyText(*l->ThisMonth)});
            // A budget may have both an every-month and a this-month amount; each present one gets
            // its own tool tip line.
            return tips.join(QLatin1Char('\n'));
        }
        if (category && column == colCarry && l->CarryFrom.isValid())
            return formatMessage(FTexts.CarriedSince, {LanguageMonthAndYear(l->CarryFrom)});
        return {};
    case Qt::AccessibleTextRole:
        // The name cell speaks the whole row, the Carry cell its column name, and every other cell
        // says "header: value".
        if (column == colName)
            return spoken(*n, l);
        if (column == colCarry)
            return FTexts.Carry;
        return QString(headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() + QStringLiteral(": ")
                       + display(*n, l, column).toString());
    case Qt::AccessibleDescriptionRole:
        // Within or over budget is described only for budgeted expense lines, never for income.
        if (!l || !l->Budgeted || l->Income)
            return {};
        return over ? FTexts.OverBudget : FTexts.WithinBudget;
    case UsedRole: {
        if (!l || !l->Budgeted)
            return {};
        const Money whole = l->Budget + l->CarriedIn;
        const Money used = l->Spent + l->Planned;
        // With nothing to spend against, any use fills the bar at once and none leaves it empty;
        // otherwise the share may exceed 1, and the delegate clamps it.
        if (whole <= Money())
            return used > Money() ? 1.0 : 0.0;
        return used.toDouble() / whole.toDouble();
    }
    case OverRole: return over;
    // Sums give 0 because only category nodes have a category id.
    case CategoryRole: return category ? l->Category : 0;
    default: return {};
    }
}

QVariant TBudgetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The same header text serves display and screen readers; other roles and vertical headers get
    // nothing.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    switch (section) {
    case colName: return FTexts.Category;
    case colBudget: return FTexts.Budget;
    case colCarried: return FTexts.Carried;
    case colSpent: return FTexts.Spent;
    case colPlanned: return FTexts.Planned;
    case colLeft: return FTexts.Left;
    case colUsed: return FTexts.Used;
    case colCarry: return FTexts.Carry;
    default: return {};
    }
}

Qt::ItemFlags TBudgetModel::flags(const QModelIndex &index) const
{
    const TNode *n = nodeOf(index);
    if (!n)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only category rows can change, and only while the model is editable: Budget becomes editable
    // and Carry a check box.
    if (n->Kind == kCategory && FEditable) {
        if (index.column() == colBudget)
            f |= Qt::ItemIsEditable;
        if (index.column() == colCarry)
            f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

bool TBudgetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const TBudgetLine *l = lineAt(index);
    // Sums and a read-only model refuse every edit.
    if (!l || !FEditable)
        return false;
    if (index.column() == colBudget && role == Qt::EditRole) {
        // True reports the edit taken, though the shown figures stay until the page stores the
        // change and new figures arrive through setFigures.
        Q_EMIT budgetTyped(l->Category, value.toString());
        return true;
    }
    if (index.column() == colCarry && role == Qt::CheckStateRole) {
        // The check box sends its new state as an int, compared against Qt::Checked.
        Q_EMIT carryToggled(l->Category, value.toInt() == Qt::Checked);
        return true;
    }
    return false;
}
