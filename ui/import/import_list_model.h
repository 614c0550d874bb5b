#pragma once
// The entries of an import as a check-box list: one row per entry, drawn from
// the session on demand, so a long statement creates no items.
#include <QAbstractTableModel>
#include <QColor>

class TImportSession;
class TMessageText;
class TdmCategories;

class TImportListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // colCheck holds the entry's tick box alone (a CSV statement has no account to
    // show); colStatus says why an entry starts unchecked or stands out (already
    // imported, possible duplicate, date unreadable, no cash moved, a split's rest).
    enum TColumn { colCheck, colAccount, colDate, colCategory, colIn, colOut, colStatus, colNotes, colCount };

    TImportListModel(TImportSession &session, const TdmCategories &categories, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setHeaders(const QStringList &titles);
    // The hint of an entry already in the ledger.
    void setAlreadyImportedHint(const QString &hint) { m_alreadyImported = hint; }
    // The session's entries were replaced, or changed in place.
    void reload();
    void refreshAll();
    // Hides the entries while a reader fills the session on another thread.
    void setHidden(bool hidden);

    // The texts of the reasons and descriptions, for the window's translation table.
    static QList<TMessageText *> Messages();

    static QColor oddRowColor() { return QColor(204, 255, 204); }

    // The short reason shown in colStatus and the whole one for tool tips and screen readers.
    QString statusText(int row) const;
    QString statusDescription(int row) const;
    // For screen readers: the reason, the check state and the category of the entry.
    QString rowDescription(int row) const;
    // Whether any entry names its account (a CSV statement names none).
    bool HasAccounts() const;

private:
    TImportSession &m_session;
    const TdmCategories &m_categories;
    QStringList m_headers;
    QString m_alreadyImported;
    bool m_hidden = false;
};
