#pragma once
// The question of the import window when a statement's account is not one of
// the ledger's yet and the ledger has two or more open accounts: which account
// its rows go to (remembered for the statement's account with the import).
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class Tdm;

// The names offered and the one chosen; nullopt when the user cancelled.
using TAccountQuestion = std::function<std::optional<int>(const QString &text, const QStringList &accounts)>;

// The account the rows go to: 0 when nothing needs asking (one open account, or
// every statement account known), the chosen account's id, or nullopt when the
// user cancelled. ask defaults to a list dialog over parent.
std::optional<qint32> ChooseImportAccount(Tdm &dm, const QStringList &unmapped, QWidget *parent,
                                          const TAccountQuestion &ask = {});
