#pragma once
// Offers typical categories, grouped (expenses, and a few of income so that a salary
// has a place), and adds the ones the user keeps checked.
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "ledger/business_model.h"

#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QPushButton;
class QTreeWidget;

class TfmInitialSetup : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    // The offered categories: group key, then the category keys of that group.
    // Those of IncomeGroup are income categories, every other one an expense category.
    static const std::vector<std::pair<quint16, std::vector<quint16>>> &OfferedCategories();
    static constexpr quint16 IncomeGroup = 10144;
    // The Type column's text of an income row (expense rows show the data module's name).
    static constexpr quint16 IncomeTypeName = 10148;

    TfmInitialSetup(const QString &expenseName, QWidget *parent = nullptr);

    // One checked row per offered category for which exists() is false; the number of rows.
    int BuildRows(const std::function<bool(const QString &name)> &exists);
    // add() for every checked row in list order; true when there was one.
    bool AddChecked(const std::function<void(TCategory &category)> &add);
    // The whole exchange: false when nothing is offered, the user closes, or nothing is checked.
    static bool GetInitialCategories(const std::function<bool(const QString &name)> &exists,
                                     const std::function<void(TCategory &category)> &add,
                                     const QString &expenseName, QWidget *parent = nullptr);

    // Shows a message; replaced by tests.
    std::function<void(const QString &text)> Inform;

    QTreeWidget *lvCategories;
    QCheckBox *ckSelectAll;
    QPushButton *btAddSelected, *btClose;
    TMessageText msgAllAdded{u"TfmInitialSetup", 10206};

private:
    QString text(quint16 key) const;

    QString FExpenseName;
    std::map<quint16, QString> FTexts; // stable addresses for the translation table
    std::vector<std::unique_ptr<TCategory>> FRows;
};
