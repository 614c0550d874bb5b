#pragma once
// The data module Tdm: one object for the whole run, built from layers that each
// keep one concern: store/dm_store.h (settings, files, connection, maintenance),
// ledger/dm_categories.h, ledger/dm_transactions.h, ledger/dm_schedule.h,
// ledger/dm_totals.h, import/dm_import.h.
#include "import/dm_import.h"

class Tdm final : public TdmImport
{
public:
    using TdmImport::TdmImport;
};
