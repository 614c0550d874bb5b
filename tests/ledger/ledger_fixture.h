/*
 * Gives each ledger test a new budget file in a fresh directory and a data module opened on it
 * with a scripted UI, plus helpers that add a category or a transaction through that module; the
 * helpers use dm, so they work only after SetUp.
 */
#pragma once
#include "import/data_module.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

// A data module on a fresh budget file in line with the schema.
struct LedgerFixture : ::testing::Test
{
    void SetUp() override
    {
        file = QDir(freshTestDir()).filePath(QStringLiteral("ledger.tlwf"));
        ASSERT_TRUE(TDbConnection::createFile(file, {}));
        dm = std::make_unique<Tdm>(nullptr, &ui);
        dm->CurrentBudgetFile = dm->AddBudgetFile(file, QStringLiteral("Test"));
        dm->InitData();
        ASSERT_TRUE(dm->CheckConnection());
    }
    qint32 addCategory(const QString &name, int type, const QString &group = {})
    {
        TCategory c;
        c.FName = name;
        c.FCategoryType = type;
        c.FGroupName = group;
        return dm->AddCategory(c, true);
    }
    qint32 addTransaction(const QDate &date, int type, const char *amount, qint32 catid, const QString &notes = {})
    {
        TTransaction t;
        t.FDate = date;
        t.FTransactionType = type;
        const Money m = *Money::parse(QString::fromLatin1(amount));
        (type == 1 ? t.FAmountOut : t.FAmountIn) = m;
        t.FCategory = catid;
        t.FNotes = notes;
        return dm->AddTransactionToDB(t);
    }
    QString file;
    TScriptedUi ui;
    std::unique_ptr<Tdm> dm;
};
