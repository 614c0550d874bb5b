/*
 * TUiLedgerFixture fixes the clock, creates a budget file and a settings store in a fresh folder,
 * and builds a data module with the scripted UI, which takes that file as its current budget file.
 * TearDown unfixes the clock. TUiBudgetFixture adds four categories on top.
 */
#pragma once
// A real budget file with a data module for window tests, the clock fixed on
// 15 May 2024; categories and transactions added on request.
#include "base/ini_constants.h"
#include "base/clock.h"
#include "base/settings_store.h"
#include "import/data_module.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

// The text must be an amount that Money::parse accepts, because the result is dereferenced without
// a check.
inline Money money(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

struct TUiLedgerFixture : ::testing::Test
{
    void SetUp() override
    {
        TClock::setFixed(QDateTime(QDate(2024, 5, 15), QTime(12, 0)));
        dir = freshTestDir(QStringLiteral("ui"));
        file = QDir(dir).filePath(QStringLiteral("ledger.tlwf"));
        ASSERT_TRUE(TDbConnection::createFile(file, {}));
        settings = std::make_unique<TSettingsStore>(QDir(dir).filePath(QStringLiteral("tallowby.ini")));
        settings->writeInteger(IniConstants::Netbook, 0);
        dm = std::make_unique<Tdm>(settings.get(), &ui);
        dm->CurrentBudgetFile = dm->AddBudgetFile(file, QStringLiteral("Home"));
        dm->InitData();
        ASSERT_TRUE(dm->CheckConnection());
    }
    void TearDown() override { TClock::setFixed({}); }

    qint32 addCategory(const QString &name, int type)
    {
        TCategory c;
        c.FName = name;
        c.FCategoryType = type;
        return dm->AddCategory(c, true);
    }
    qint32 addTransaction(const QDate &date, int type, const char *amount, qint32 catid, const QString &notes = {})
    {
        TTransaction t;
        t.FDate = date;
        t.FTransactionType = type;
        (type == 1 ? t.FAmountOut : t.FAmountIn) = money(amount);
        t.FCategory = catid;
        t.FNotes = notes;
        return dm->AddTransactionToDB(t);
    }

    QString dir, file;
    TScriptedUi ui;
    std::unique_ptr<TSettingsStore> settings;
    // Declared after ui and settings, so dm is destroyed first and never outlives the objects it
    // was given pointers to.
    std::unique_ptr<Tdm> dm;
};

// Two expense and two income categories.
struct TUiBudgetFixture : TUiLedgerFixture
{
    void SetUp() override
    {
        TUiLedgerFixture::SetUp();
        // A fatal failure in the base SetUp means dm may not be usable, so no categories are
        // added.
        if (HasFatalFailure())
            return;
        food = addCategory(QStringLiteral("Food"), 1);
        rent = addCategory(QStringLiteral("Rent"), 1);
        salary = addCategory(QStringLiteral("Salary"), 2);
        bonus = addCategory(QStringLiteral("Bonus"), 2);
    }

    qint32 food = 0, rent = 0, salary = 0, bonus = 0;
};
