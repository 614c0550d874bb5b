/*
 * Presents the import session's entries as a table for a check-box list. Each cell's text, colour,
 * alignment, tool tip and check state is computed from the session entry at that row when a view
 * asks, and setData passes ticks back into the session. The window supplies the column titles and
 * the already-imported hint. reload and refreshAll tell views the entries were replaced or
 * changed, and setHidden reports no rows while the session is being filled. statusText and
 * statusDescription rank the reasons the same way, so the short and long texts name the same case.
 */
#include "import_list_model.h"

#include "i18n/message_text.h"
#include "import/import_session.h"
#include "ledger/dm_categories.h"
#include "ui/widgets/theme_colors.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

static TMessageText msgAlreadyImported(u"TfmImportTransactions", 21018);
static TMessageText msgAlreadyImportedShort(u"TfmImportTransactions", 21036);
static TMessageText msgPossibleDuplicate(u"TfmImportTransactions", 21033);
static TMessageText msgPossibleDuplicateWhy(u"TfmImportTransactions", 21034);
static TMessageText msgDateUnreadable(u"TfmImportTransactions", 21035);
static TMessageText msgChecked(u"TfmImportTransactions", 21038);
static TMessageText msgNotChecked(u"TfmImportTransactions", 21039);
static TMessageText msgNoCategory(u"TfmImportTransactions", 21040);
static TMessageText msgSplitRemainder(u"TfmImportTransactions", 21050);
static TMessageText msgSplitRemainderWhy(u"TfmImportTransactions", 21051);
static TMessageText msgNoCashMoved(u"TfmImportTransactions", 21052);
static TMessageText msgNoCashMovedWhy(u"TfmImportTransactions", 21053);

// Hands every static text to the window so its translation table can retranslate them all.
QList<TMessageText *> TImportListModel::Messages()
{
    return {&msgAlreadyImported, &msgAlreadyImportedShort, &msgPossibleDuplicate, &msgPossibleDuplicateWhy,
            &msgDateUnreadable,  &msgChecked,              &msgNotChecked,        &msgNoCategory,
            &msgSplitRemainder,  &msgSplitRemainderWhy,    &msgNoCashMoved,       &msgNoCashMovedWhy};
}

TImportListModel::TImportListModel(TImportSession &session, const TdmCategories &categories, QObject *parent)
    : QAbstractTableModel(parent), m_session(session), m_categories(categories)
{
}

int TImportListModel::rowCount(const QModelIndex &parent) const
{
    // While hidden, views see an empty list, so they read no entries during a load.
    return parent.isValid() || m_hidden ? 0 : int(m_session.Entries().size());
}

int TImportListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : colCount;
}

QVariant TImportListModel::data(const QModelIndex &index, int role) const
{
    // Rows past the count, as any row is while hidden, give an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TImportEntry &e = m_session.Entries()[size_t(index.row())];
    const TTransaction &r = *e.record;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case colAccount:
            return r.FAccountName;
        case colDate:
            return QLocale().toString(r.FDate, QLocale::ShortFormat);
        case colCategory:
            // A category of 0 or less means none and shows blank.
            return r.FCategory > 0 ? m_categories.GetCategoryNameById(0, r.FCategory) : QString();
        case colIn:
            return r.FAmountIn.formatGrid(QLocale());
        case colOut:
            return r.FAmountOut.formatGrid(QLocale());
        case colStatus:
            return statusText(index.row());
        case colNotes:
            return r.FNotes;
        }
        return {};
    case Qt::AccessibleDescriptionRole:
        if (index.column() == colCheck || index.column() == colStatus)
            return rowDescription(index.row());
        return {};
    case Qt::CheckStateRole:
        if (index.column() == colCheck)
            return e.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == colIn || index.column() == colOut)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // Odd rows (1, 3, 5…) take the pale green band passed through MeaningBackground with the
        // current palette; even rows take the palette's base colour.
        return index.row() % 2 == 1 ? MeaningBackground(oddRowColor(), QGuiApplication::palette())
                                    : QGuiApplication::palette().color(QPalette::Base);
    case Qt::ForegroundRole:
        // An entry with FAlreadyAdded equal to 1 is drawn entirely in the disabled text colour.
        return r.FAlreadyAdded == 1 ? QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text)
                                    : QGuiApplication::palette().color(QPalette::Text);
    case Qt::ToolTipRole: {
        const QString why = statusDescription(index.row());
        // A row with no reason gets no tool tip rather than an empty one.
        return why.isEmpty() ? QVariant() : QVariant(why);
    }
    }
    return {};
}

// The first matching reason wins: already imported, possible duplicate (duplicateOf above 0),
// unreadable date, no cash moved, split remainder. An entry that is both a duplicate and undated
// shows only the duplicate reason.
QString TImportListModel::statusText(int row) const
{
    const TImportEntry &e = m_session.Entries()[size_t(row)];
    if (e.record->FAlreadyAdded == 1)
        return msgAlreadyImportedShort.text();
    if (e.duplicateOf > 0)
        return msgPossibleDuplicate.text();
    if (e.DateUnreadable() || !e.record->FDate.isValid())
        return msgDateUnreadable.text();
    if (e.Note() == TParsedNote::NoCashMoved)
        return msgNoCashMoved.text();
    if (e.Note() == TParsedNote::SplitRemainder)
        return msgSplitRemainder.text();
    return {};
}

QString TImportListModel::statusDescription(int row) const
{
    const TImportEntry &e = m_session.Entries()[size_t(row)];
    // The window's hint, when set, replaces the stock text.
    if (e.record->FAlreadyAdded == 1)
        return m_alreadyImported.isEmpty() ? msgAlreadyImported.text() : m_alreadyImported;
    if (e.duplicateOf > 0)
        return msgPossibleDuplicateWhy.text();
    // The note reasons are explained only for a readable date, because statusText ranks the date
    // reason above them. Otherwise the short text serves as the description.
    if (!e.DateUnreadable() && e.record->FDate.isValid()) {
        if (e.Note() == TParsedNote::NoCashMoved)
            return msgNoCashMovedWhy.text();
        if (e.Note() == TParsedNote::SplitRemainder)
            return msgSplitRemainderWhy.text();
    }
    return statusText(row);
}

bool TImportListModel::HasAccounts() const
{
    for (const TImportEntry &e : m_session.Entries())
        if (!e.record->FAccountName.isEmpty())
            return true;
    return false;
}

QString TImportListModel::rowDescription(int row) const
{
    // What a sighted user takes in at a glance along the row: why it is marked,
    // whether it will be stored, and where it goes.
    const TImportEntry &e = m_session.Entries()[size_t(row)];
    QStringList parts;
    const QString why = statusDescription(row);
    if (!why.isEmpty())
        parts << why;
    parts << (e.checked ? msgChecked.text() : msgNotChecked.text());
    const qint32 category = e.record->FCategory;
    // With the category column titled "Category" and category 12 named "Food", a ticked row with
    // no reason reads "Checked; Category: Food".
    parts << (category > 0 ? m_headers.value(colCategory) + QStringLiteral(": ")
                                 + m_categories.GetCategoryNameById(0, category)
                           : msgNoCategory.text());
    return parts.join(QStringLiteral("; "));
}

bool TImportListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the tick column's check state can change, and not while hidden.
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != colCheck || m_hidden)
        return false;
    const bool checked = Qt::CheckState(value.toInt()) == Qt::Checked;
    // When the session refuses the change, nothing is signalled and the view keeps the old state.
    if (!m_session.SetChecked(index.row(), checked))
        return false;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole, Qt::AccessibleDescriptionRole});
    const QModelIndex status = this->index(index.row(), colStatus);
    // The status cell's description also reports the check state, so it is refreshed along with
    // the tick.
    Q_EMIT dataChanged(status, status, {Qt::AccessibleDescriptionRole});
    return true;
}

QVariant TImportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections beyond the titles given have no header data.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_headers.at(section);
    // The tick boxes' column has no title to see; a screen reader names it.
    if (role == Qt::AccessibleTextRole && section == colCheck)
        return msgChecked.text();
    if (role == Qt::TextAlignmentRole && (section == colIn || section == colOut))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TImportListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // An entry whose date is invalid gets no tick box, matching its unreadable-date status.
    if (index.column() == colCheck && !m_hidden && index.row() < rowCount()
        && m_session.Entries()[size_t(index.row())].record->FDate.isValid())
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void TImportListModel::setHeaders(const QStringList &titles)
{
    m_headers = titles;
    // Announces every column, even when fewer titles were given.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, colCount - 1);
}

void TImportListModel::reload()
{
    // An empty reset: the session's entries were already replaced, so views only re-read counts
    // and cells.
    beginResetModel();
    endResetModel();
}

void TImportListModel::refreshAll()
{
    // Nothing is signalled for an empty list, where index(0, 0) would be invalid.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, colCount - 1));
}

void TImportListModel::setHidden(bool hidden)
{
    // Hiding is a reset because the row count jumps between 0 and the number of entries.
    beginResetModel();
    m_hidden = hidden;
    endResetModel();
}
