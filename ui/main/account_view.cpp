/*
 * Adds an account selector to the transactions page's toolbar and keeps the grid in step with it.
 * The box lists the all-accounts item and then every account, and it is shown only when two or
 * more accounts are open. Its choice becomes the data module's AccountFilter and decides which of
 * the cleared, account-name and balance columns show. It refills on each accounts refresh and
 * widens columns after each transactions refresh. With several open accounts, the cleared column
 * toggles by click or by Space. FFilling keeps programmatic changes of the box from refiltering.
 */
#include "account_view.h"
#include "main_context.h"
#include "page_tools.h"

#include "i18n/translatable.h"
#include "import/data_module.h"
#include "ledger/ledger_edits.h"
#include "ledger/main_views.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/key_hook.h"

#include <QComboBox>
#include <QHeaderView>
#include <QToolBar>

TAccountView::TAccountView(TMainContext &main, TTranslationTable &texts, QToolBar *bar, TDataGrid *grid)
    : QObject(grid), FMain(main), FGrid(grid)
{
    setObjectName(QStringLiteral("AccountView"));
    cbAccount = new QComboBox(bar);
    cbAccount->setObjectName(QStringLiteral("cbAccount"));
    cbAccount->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    texts.property(29801, cbAccount, "accessibleName");
    texts.property(29801, cbAccount, "toolTip");
    FSelectorAction = bar->addWidget(cbAccount);
    FSelectorAction->setVisible(false);
    // Only a choice the user makes passes this check, sets the filter, adjusts the columns and
    // reloads the transactions.
    connect(cbAccount, &QComboBox::currentIndexChanged, this, [this] {
        if (FFilling)
            return;
        Tdm &dm = FMain.Dm();
        dm.AccountFilter = shownAccount();
        showColumns();
        FMain.MarkDirty(rfTransactions, true, true);
    });
    connect(&FMain.Views(), &TMainViews::accountsRefreshed, this, &TAccountView::followAccounts);
    connect(&FMain.Views(), &TMainViews::transactionsRefreshed, this, &TAccountView::widenColumns);
    // The views were read afresh, every account's rows with them.
    connect(&FMain.Views(), &TMainViews::databaseViewsReloaded, this, [this] {
        // After a full reload, the box returns to the all-accounts item without running the change
        // handler.
        FFilling = true;
        cbAccount->setCurrentIndex(0);
        FFilling = false;
    });
    texts.message(msgAllAccounts).message(msgEditReconciled).message(msgDeleteReconciled);
    texts.text(29800, [this](const QString &v) {
        // The all-accounts item's text follows the translation once the box holds items.
        if (cbAccount->count() > 0)
            cbAccount->setItemText(0, v);
    });

    // The cleared column answers a click.
    connect(FGrid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (FMultiple && FGrid->fieldOfColumn(index.column()) == QLatin1String("cleared"))
            ToggleCleared();
    });
}

void TAccountView::hookSpaceKey()
{
    new TKeyHook(FGrid, [this](QKeyEvent *e) {
        // The hook takes Space only without modifiers and only with several open accounts. Other
        // keys return false and pass through.
        if (!FMultiple || e->key() != Qt::Key_Space || e->modifiers() != Qt::NoModifier)
            return false;
        ToggleCleared();
        return true;
    });
}

qint32 TAccountView::shownAccount() const
{
    // With fewer than two open accounts this is 0 whatever the box holds.
    return FMultiple ? qint32(cbAccount->currentData().toInt()) : 0;
}

void TAccountView::ShowAccount(qint32 acid)
{
    const int index = cbAccount->findData(acid);
    if (index >= 0)
        cbAccount->setCurrentIndex(index);
}

void TAccountView::followAccounts()
{
    const QList<TAccountBalance> &accounts = FMain.Views().Accounts();
    // The previous choice is read before clearing so that the refill can restore it.
    const qint32 shown = qint32(cbAccount->currentData().toInt());
    FMultiple = FMain.Views().OpenAccountCount() >= 2;
    FFilling = true;
    cbAccount->clear();
    cbAccount->addItem(msgAllAccounts.text(), 0);
    for (const TAccountBalance &b : accounts)
        cbAccount->addItem(b.Account.Name, b.Account.Id);
    const int index = cbAccount->findData(shown);
    // The previous account is restored only when it is still listed and the selector is in use;
    // otherwise the box shows all accounts. If account 5 was chosen and is gone, findData gives -1
    // and the box falls to index 0.
    cbAccount->setCurrentIndex(FMultiple && index > 0 ? index : 0);
    FFilling = false;
    FSelectorAction->setVisible(FMultiple);
    // The rows loaded for an account no longer offered are those of every account.
    Tdm &dm = FMain.Dm();
    // When the filter no longer matches the box, it is reset and the transactions are marked for
    // reloading.
    if (dm.AccountFilter != shownAccount()) {
        dm.AccountFilter = shownAccount();
        FMain.MarkDirty(rfTransactions, false, false);
    }
    showColumns();
}

void TAccountView::showColumns()
{
    const bool one = shownAccount() > 0;
    const struct {
        const char *field;
        bool shown;
    } columns[] = {{"cleared", FMultiple}, {"acname", FMultiple && !one}, {"balance", one}};
    for (const auto &c : columns) {
        const int column = FGrid->columnOfField(QLatin1String(c.field));
        // Missing columns and those already in the wanted state are skipped, so only newly shown
        // columns are refitted.
        if (column < 0 || FGrid->isColumnHidden(column) != c.shown)
            continue;
        FGrid->setColumnHidden(column, !c.shown);
        if (c.shown)
            FGrid->fitColumn(column);
    }
}

void TAccountView::widenColumns()
{
    if (!FMultiple)
        return;
    // The texts the rows show now: columns shown before the rows were loaded were fitted to none.
    const TMemoryTable *t = FGrid->table();
    QStringList names, balances, transfers;
    for (int r = 0; r < t->recordCount(); ++r) {
        names << t->index(r, t->fieldIndex(QStringLiteral("acname"))).data().toString();
        balances << t->index(r, t->fieldIndex(QStringLiteral("balance"))).data().toString();
        // Only transfer rows contribute their names, so the name column widens just for them.
        if (t->value(r, QStringLiteral("typeid")).toInt() == ttTransfer)
            transfers << t->index(r, t->fieldIndex(QStringLiteral("name"))).data().toString();
    }
    if (shownAccount() > 0)
        FGrid->widenToTexts(QStringLiteral("balance"), balances);
    else
        FGrid->widenToTexts(QStringLiteral("acname"), names);
    FGrid->widenToTexts(QStringLiteral("name"), transfers);
    // The tick column as wide as its title in the language shown.
    const int cleared = t->fieldIndex(QStringLiteral("cleared"));
    // Two spaces of padding leave room beside the title text.
    FGrid->widenToTexts(QStringLiteral("cleared"), {t->headerData(cleared, Qt::Horizontal, Qt::DisplayRole).toString() + QStringLiteral("  ")});
}

bool TAccountView::ConfirmReconciledChange(const QList<int> &rows, bool deleting)
{
    const TMemoryTable *t = FGrid->table();
    // A single reconciled row among those given prompts one question whose default is No. With
    // none, the change goes ahead without asking.
    for (int row : rows)
        if (t->value(row, QStringLiteral("cleared")).toInt() == csReconciled)
            return FMain.Ask().AskDefaultNo(deleting ? msgDeleteReconciled.text() : msgEditReconciled.text());
    return true;
}

void TAccountView::ToggleCleared()
{
    Tdm &dm = FMain.Dm();
    if (!dm.CheckConnection() || !FMain.ChangesAllowed())
        return;
    const QList<int> rows = commandRows(FGrid, QStringLiteral("tid"));
    if (rows.isEmpty())
        return;
    // The rows take the state the first one lacks: ticked, or not ticked.
    const int state = FGrid->table()->value(rows.first(), QStringLiteral("cleared")).toInt() == csNotCleared
                          ? csCleared
                          : csNotCleared;
    if (!ConfirmReconciledChange(rows, false))
        return;
    // The current row's id is kept before the write, so the cursor returns to that row after the
    // views reload.
    const qint32 current = qint32(FGrid->table()->fieldByName(QStringLiteral("tid")).toLongLong());
    const TEditResult r = FMain.Edits().SetCleared(idsOfRows(FGrid, rows, QStringLiteral("tid")), state);
    if (!FMain.changeMade(r))
        return;
    FMain.MarkDirty(r.Mask, true, true);
    if (current > 0)
        dm.tmTransactions().Locate(QStringLiteral("tid"), qlonglong(current));
}
