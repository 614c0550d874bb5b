#pragma once
// Readable Money values in test failure messages.
#include "ledger/money.h"

#include <optional>
#include <ostream>

inline void PrintTo(const Money &value, std::ostream *os)
{
    *os << value.toString().toStdString();
}

inline void PrintTo(const std::optional<Money> &value, std::ostream *os)
{
    *os << (value ? value->toString().toStdString() : std::string("nullopt"));
}
