#pragma once
// The data module Tdm: one object for the whole run, built from layers that each
// keep one concern (store/dm_store.h at the bottom, the ledger layers above it).
#include "store/dm_store.h"

class Tdm final : public TdmStore
{
public:
    using TdmStore::TdmStore;
};
