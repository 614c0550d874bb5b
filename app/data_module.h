#pragma once
// The data module Tdm: one object for the whole run, built from layers that each
// keep one concern (store/dm_store.h at the bottom, the ledger layers above it).
#include "ledger/dm_transactions.h"

class Tdm final : public TdmTransactions
{
public:
    using TdmTransactions::TdmTransactions;
};
