#pragma once
// The data module: owner of the settings, the budget file connection and the
// ledger state for the whole run. Its code is split by concern across app/,
// store/, ledger/ and import/.
#include "store/dataset.h"
#include "store/engine.h"
#include "store/schema_model.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <memory>

class TSettingsStore;

class Tdm
{
public:
    // settings may be null for tools that never touch the user's settings.
    explicit Tdm(TSettingsStore *settings = nullptr);
    ~Tdm();
    Tdm(const Tdm &) = delete;
    Tdm &operator=(const Tdm &) = delete;

    // ---- connection --------------------------------------------------------
    bool CheckConnection() const { return FDB.isOpen(); }
    void DBConnectionClose();
    TDbConnection &Connection() { return FDB; }
    // Brings the open file in line with the declared schema; returns the statements run.
    QStringList CheckDatabase();

    // ---- query helpers -----------------------------------------------------
    QVariant GetOne(const QString &sql, const QString &fieldName = {});
    QDateTime GetOneDate(const QString &sql, const QString &fieldName = {});
    std::unique_ptr<TDbRecord> GetOneForUpdate(const QString &table, const QString &idName, qint64 id);
    std::unique_ptr<TDataSet> GetTable(const QString &table);
    std::unique_ptr<TDataSet> GetDataSetPrepare(const QString &sql, const QDate &fromDate, const QDate &toDate);
    void RequeryDataset(TDataSet *dataset);
    QDate GetEarliestDate();

    TApplicationSchema FSchema;
    bool Dirty = false;

private:
    TSettingsStore *FSettings;
    TDbConnection FDB;
};
