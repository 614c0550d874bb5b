/*
 * Builds on TUiLedgerFixture. SetUp adds two categories and seven transactions, opens a TfmMain on
 * the data module with a TQuestionScript in place of its dialogs, and waits until the window is
 * exposed. TearDown destroys the window before the base tear-down runs. The helpers find child
 * widgets by object name and read the transaction grid's columns by field name.
 */
#pragma once
// The main window on a real budget file, for the tests of its pages and sidebar.
#include "support/scripted_questions.h"
#include "support/ui_budget_fixture.h"
#include "ui/main/fm_main.h"
#include "ui/widgets/calc_edit.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/data_grid.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Packs red into the lowest byte, then green, then blue: rgb(1, 2, 3) is 0x030201.
inline constexpr TColor rgb(int r, int g, int b) { return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16); }

// May 2024 shown, today the 15th: five expenses of 10.00 and one income of 1000.00
// in May, one expense of 7.00 in April.
struct MainWindowFixture : TUiLedgerFixture
{
    void SetUp() override
    {
        TUiLedgerFixture::SetUp();
        // A fatal failure in the base SetUp means the data module may not be usable, so nothing
        // more is added.
        if (HasFatalFailure())
            return;
        food = addCategory(QStringLiteral("Food"), 1);
        salary = addCategory(QStringLiteral("Salary"), 2);
        // The notes are not in alphabetical order, so sorting by notes changes the row order
        // compared with sorting by date.
        const char *notes[] = {"delta", "alpha", "echo", "bravo", "charlie"};
        for (int i = 0; i < 5; ++i)
            addTransaction(QDate(2024, 5, 2 + 3 * i), 1, "10.00", food, QLatin1String(notes[i]));
        addTransaction(QDate(2024, 5, 1), 2, "1000.00", salary, QStringLiteral("pay"));
        addTransaction(QDate(2024, 4, 5), 1, "7.00", food, QStringLiteral("april"));
        window = std::make_unique<TfmMain>(*dm);
        ask.installIn(*window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The window goes while the clock is still fixed and before the fixture's members,
        // including the dm it was built on, are destroyed.
        window.reset();
        TUiLedgerFixture::TearDown();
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
    // Gives -1 when no row has these notes, because QStringList::indexOf does.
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
    // Counts transactions dated from 2000 to 2100, a range that covers every date this fixture
    // adds.
    int stored() { return dm->GetTransactionCount(QDate(2000, 1, 1), QDate(2100, 1, 1)); }

    std::unique_ptr<TfmMain> window;
    TQuestionScript ask;
    qint32 food = 0, salary = 0;
};

