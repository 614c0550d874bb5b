#pragma once
// The transactions of one category (or of none, or all) over a month, the year so
// far or twelve months: search, edit, delete.
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "section_messages.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;
class Tdm;
class TDataGrid;
class TFilterMatcher;
class TMemoryTable;
class TReportDocument;

class TfmTransactionView : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    enum TViewRange { vrMonth = 1, vrYear = 2, vrTwelveMonths = 3 };

    explicit TfmTransactionView(Tdm &dm, QWidget *parent = nullptr);
    ~TfmTransactionView() override;

    // First and last day of the range ending with the month of aDate.
    static std::pair<QDate, QDate> RangeOf(int viewRange, const QDate &aDate);
    // CategoryId > 0 a category, 0 the transactions without one, < 0 all. Shows the window
    // modally; changed() tells the owner to refresh its views.
    static void ShowTransactionView(Tdm &dm, int viewRange, qint32 CategoryId, const QDate &aDate,
                                    QWidget *parent = nullptr, const std::function<void()> &changed = {});
    // Everything before showing: range, title, rows (the newest current). False without a connection.
    bool OpenView(int viewRange, qint32 CategoryId, const QDate &aDate);
    // Reads the rows again, keeping the current transaction when it still exists.
    void RefreshList();
    TMemoryTable &Table() { return *FTable; }
    qint32 CurrentTid() const;

    void EditClick();
    void DeleteClick();
    // The list as printed report, with this window's caption as the period line.
    void PrintClick();
    // Shows a made report; the preview window unless replaced (tests).
    std::function<void(const TReportDocument &report)> ShowReport;

    // Called after an edit or a deletion stored something.
    std::function<void()> Changed;
    // Asked before a deletion; true deletes. The default asks the data module's question.
    std::function<bool()> ConfirmDelete;

    QToolBar *tbCommands;
    QToolButton *btTransactionEdit, *btTransactionDelete, *btPrint;
    QLineEdit *edSearchTransactions;
    QWidget *pnButtons;
    QPushButton *btClose;
    TDataGrid *grTransactionsView;

private:
    // Tells why a change was not made; true when it was.
    bool storeChange(const struct TEditResult &result);
    void searchChanged(const QString &text);
    void updateCommands();
    void loadRows();

    Tdm &FDm;
    std::unique_ptr<TMemoryTable> FTable;
    QDate fromDate, toDate;
    qint32 FCategoryId = -1;
    QString searchString;
    std::unique_ptr<TFilterMatcher> FMatcher;
    QString FCaption;
    QString FUndefinedCategory;
    TMessageText msgTransactions{u"TfmMain", 29075};
    TMessageText msgSearchHint{u"TfmMain", 29129};
    TSectionMessages FMainTexts{QStringLiteral("TfmMain"), {&msgTransactions, &msgSearchHint}};
};
