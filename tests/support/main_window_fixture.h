#pragma once
// The main window on a real budget file, for the tests of its pages and sidebar.
#include "base/IniConstants.h"
#include "base/clock.h"
#include "import/data_module.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"
#include "ui/fm_main.h"
#include "ui/widgets/calc_edit.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/data_grid.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

inline constexpr TColor rgb(int r, int g, int b) { return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16); }
inline Money money(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

// May 2024 shown, today the 15th: five expenses of 10.00 and one income of 1000.00
// in May, one expense of 7.00 in April.
struct MainWindowFixture : ::testing::Test
{
    void SetUp() override
    {
        TClock::setFixed(QDateTime(QDate(2024, 5, 15), QTime(12, 0)));
        dir = freshTestDir(QStringLiteral("sidebar"));
        const QString file = QDir(dir).filePath(QStringLiteral("ledger.tlwf"));
        ASSERT_TRUE(TDbConnection::createFile(file, {}));
        settings = std::make_unique<TSettingsStore>(QDir(dir).filePath(QStringLiteral("tallowby.ini")));
        settings->writeInteger(IniConstants::Netbook, 0);
        dm = std::make_unique<Tdm>(settings.get(), &ui);
        dm->CurrentBudgetFile = dm->AddBudgetFile(file, QStringLiteral("Home"));
        dm->InitData();
        ASSERT_TRUE(dm->CheckConnection());
        food = addCategory(QStringLiteral("Food"), 1);
        salary = addCategory(QStringLiteral("Salary"), 2);
        const char *notes[] = {"delta", "alpha", "echo", "bravo", "charlie"};
        for (int i = 0; i < 5; ++i)
            addTransaction(QDate(2024, 5, 2 + 3 * i), 1, "10.00", food, QLatin1String(notes[i]));
        addTransaction(QDate(2024, 5, 1), 2, "1000.00", salary, QStringLiteral("pay"));
        addTransaction(QDate(2024, 4, 5), 1, "7.00", food, QStringLiteral("april"));
        window = std::make_unique<TfmMain>(*dm);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        TClock::setFixed({});
    }
    qint32 addCategory(const QString &name, int type)
    {
        TCategory c;
        c.FName = name;
        c.FCategoryType = type;
        return dm->AddCategory(c, true);
    }
    qint32 addTransaction(const QDate &date, int type, const char *amount, qint32 catid, const QString &notes)
    {
        TTransaction t;
        t.FDate = date;
        t.FTransactionType = type;
        (type == 1 ? t.FAmountOut : t.FAmountIn) = money(amount);
        t.FCategory = catid;
        t.FNotes = notes;
        return dm->AddTransactionToDB(t);
    }
    template <class T> T *child(const char *name) { return window->findChild<T *>(QLatin1String(name)); }
    QString text(const char *label) { return child<QLabel>(label)->text(); }
    TDataGrid *grid() { return child<TDataGrid>("grTransactions"); }
    TCategoryCombo *combo() { return child<TCategoryCombo>("cbCategory"); }
    QStringList column(const QString &field)
    {
        QStringList out;
        const int c = grid()->columnOfField(field);
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            out << grid()->model()->index(r, c).data().toString();
        return out;
    }
    int rowOf(const QString &notes) { return column(QStringLiteral("notes")).indexOf(notes); }
    void selectRow(const QString &notes)
    {
        const int row = rowOf(notes);
        ASSERT_GE(row, 0) << notes.toStdString();
        grid()->setCurrentIndex(grid()->model()->index(row, 1));
    }
    // Quick entry: category, notes, amount, then Add.
    void enter(const QString &category, const QString &notes, const char *amount)
    {
        combo()->setCurrentIndex(combo()->findText(category));
        child<QPlainTextEdit>("edNotes")->setPlainText(notes);
        child<TCalcEdit>("edAmount")->setValue(money(amount));
        QTest::mouseClick(child<QPushButton>("btAddTransaction"), Qt::LeftButton);
    }
    int stored() { return dm->GetTransactionCount(QDate(2000, 1, 1), QDate(2100, 1, 1)); }

    QString dir;
    TScriptedUi ui;
    std::unique_ptr<TSettingsStore> settings;
    std::unique_ptr<Tdm> dm;
    std::unique_ptr<TfmMain> window;
    qint32 food = 0, salary = 0;
};

