/*
 * Decides which ledger account a statement's rows go to when its account is not known. It gathers
 * the open accounts and returns 0 without asking when fewer than two are open or nothing is
 * unmapped. Otherwise it puts one question, through the caller's ask or a list dialog, naming only
 * the first unmapped statement account.
 */
#include "ui/import/import_account_choice.h"

#include "i18n/message_format.h"
#include "import/data_module.h"
#include "ledger/accounts.h"

#include <QInputDialog>

namespace {
constexpr TDmText kTitle{30816, "Account of the Statement"};
constexpr TDmText kNamed{30817, "The statement's account %s is not one of the ledger's accounts yet. Its rows go to:"};
constexpr TDmText kUnnamed{30818, "The statement does not say which account it is from. Its rows go to:"};
} // namespace

std::optional<qint32> ChooseImportAccount(Tdm &dm, const QStringList &unmapped, QWidget *parent,
                                          const TAccountQuestion &ask)
{
    QList<TAccount> open;
    for (const TAccount &a : LoadAccounts(dm.Connection()))
        if (!a.Closed)
            open << a;
    if (open.size() < 2 || unmapped.isEmpty())
        return 0;
    QStringList names;
    for (const TAccount &a : open)
        names << a.Name;
    const QString text = unmapped.first().isEmpty() ? dm.DmText(kUnnamed)
                                                    : formatMessage(dm.DmText(kNamed), {unmapped.first()});
    // The default dialog maps the picked name back to its position with indexOf; a cancelled
    // dialog gives nullopt.
    const TAccountQuestion question = ask ? ask : [&](const QString &t, const QStringList &items) -> std::optional<int> {
        bool ok = false;
        const QString chosen = QInputDialog::getItem(parent, dm.DmText(kTitle), t, items, 0, false, &ok);
        if (!ok)
            return std::nullopt;
        return int(items.indexOf(chosen));
    };
    const std::optional<int> index = question(text, names);
    // An answer outside the list counts as a cancel. With open accounts A (id 4) and B (id 9), an
    // answer of 1 returns 9.
    if (!index || *index < 0 || *index >= open.size())
        return std::nullopt;
    return open.at(*index).Id;
}
