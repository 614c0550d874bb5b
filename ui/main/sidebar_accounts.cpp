/*
 * Lists the open accounts in the sidebar with today's balance and opens an account's transactions
 * on click or activation. The constructor builds the heading and a two-column list, registers the
 * texts and connects fill to the views' accountsRefreshed signal and to a text change, so the list
 * is rebuilt when balances or translations change. fill reads the views' account balances, skips
 * closed accounts, sizes the list to its rows and shows the panel only with two or more open
 * accounts.
 */
#include "sidebar_accounts.h"
#include "account_view.h"
#include "main_context.h"
#include "transactions_page.h"

#include "i18n/translatable.h"
#include "ledger/main_views.h"
#include "ledger/memory_table.h"
#include "ui/widgets/theme_colors.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

TSidebarAccounts::TSidebarAccounts(TMainContext &main, TTranslationTable &texts, QWidget *parent)
    : QWidget(parent), FMain(main)
{
    setObjectName(QStringLiteral("paAccounts"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 4, 0, 0);
    col->setSpacing(2);
    laAccounts = new QLabel(this);
    laAccounts->setObjectName(QStringLiteral("laAccounts"));
    QFont bold = laAccounts->font();
    bold.setBold(true);
    laAccounts->setFont(bold);
    lvAccounts = new QTreeWidget(this);
    lvAccounts->setObjectName(QStringLiteral("lvAccounts"));
    lvAccounts->setColumnCount(2);
    lvAccounts->setHeaderHidden(true);
    // A flat list: no expand decorations, the name column stretches and the balance column fits
    // its contents.
    lvAccounts->setRootIsDecorated(false);
    lvAccounts->setSelectionMode(QAbstractItemView::SingleSelection);
    lvAccounts->header()->setStretchLastSection(false);
    lvAccounts->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvAccounts->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // No vertical scroll bar: fill sets the height so every row fits.
    lvAccounts->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    laAccounts->setBuddy(lvAccounts);
    col->addWidget(laAccounts);
    col->addWidget(lvAccounts);
    texts.text(29804, [this](const QString &v) {
        laAccounts->setText(v);
        // The mnemonic ampersand is dropped for screen readers, e.g. "&Accounts" is read as
        // "Accounts".
        lvAccounts->setAccessibleName(QString(v).remove(QLatin1Char('&')));
    });
    texts.message(msgCleared);
    // When the cleared-balance text changes, the list is rebuilt so every tool tip uses the new
    // wording.
    texts.text(29805, [this](const QString &) { fill(); });

    auto show = [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        // The account id kept in the item's UserRole picks the account; then the transactions page
        // is brought forward.
        FMain.TransactionsPage().Accounts->ShowAccount(item->data(0, Qt::UserRole).toInt());
        FMain.ShowPage(TMainViews::pgTransactions);
    };
    connect(lvAccounts, &QTreeWidget::itemClicked, this, show);
    connect(lvAccounts, &QTreeWidget::itemActivated, this, show);
    connect(&FMain.Views(), &TMainViews::accountsRefreshed, this, &TSidebarAccounts::fill);
    // Hidden until the first fill decides whether there are enough open accounts.
    hide();
}

void TSidebarAccounts::fill()
{
    const QList<TAccountBalance> &accounts = FMain.Views().Accounts();
    lvAccounts->clear();
    for (const TAccountBalance &b : accounts) {
        if (b.Account.Closed)
            continue;
        const QString today = b.Today.formatLabel(QLocale());
        auto *item = new QTreeWidgetItem(lvAccounts, {b.Account.Name, today});
        item->setData(0, Qt::UserRole, b.Account.Id);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        const QString tip = msgCleared.format({b.Cleared.formatLabel(QLocale())});
        for (int c = 0; c < 2; ++c)
            item->setToolTip(c, tip);
        // A screen reader says the name, the balance and the cleared one.
        item->setData(0, Qt::AccessibleTextRole, b.Account.Name + QStringLiteral(": ") + today + QStringLiteral(", ") + tip);
        // A negative balance today is shown in red, adjusted to stay readable on the list's base
        // colour.
        if (b.Today.raw() < 0)
            item->setForeground(1, ReadableOn(Qt::red, lvAccounts->palette().color(QPalette::Base)));
    }
    // As tall as its rows: the sidebar has no room to scroll.
    const int rows = lvAccounts->topLevelItemCount();
    // Every row is taken to be as tall as the first; an empty list gets only the frame height.
    const int rowHeight = rows > 0 ? lvAccounts->sizeHintForRow(0) : 0;
    // E.g. three rows of 20 pixels with a frame width of 1 give 3 * 20 + 2 + 2 = 64 pixels.
    lvAccounts->setFixedHeight(rows * rowHeight + 2 * lvAccounts->frameWidth() + 2);
    // The count of open accounts comes from the views, not the rows: with a single open account
    // the filled list stays hidden.
    setVisible(FMain.Views().OpenAccountCount() >= 2);
}
