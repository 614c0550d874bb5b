#pragma once
// The clock of sync records: a hybrid logical clock in one 64-bit number,
// milliseconds since 1970 in the upper 48 bits and a counter in the lower 16.
// It follows the wall clock but never runs backwards, and moves past times it
// receives from other computers, though never further than a bound ahead of
// the wall clock, so one computer with a wrong clock cannot drag the others
// into the future.
#include <QtGlobal>

namespace HybridClock {

constexpr int CounterBits = 16;
// How far past its own wall clock a received time may move the clock.
constexpr qint64 MaxAheadMs = 60 * 60 * 1000;

// The clock's value for a wall-clock moment (counter 0).
constexpr qint64 fromMs(qint64 ms) { return ms << CounterBits; }
constexpr qint64 toMs(qint64 time) { return time >> CounterBits; }

// The time of the next local event after last, at wall-clock ms.
qint64 next(qint64 last, qint64 wallMs);
// The clock after receiving time from another computer, at wall-clock ms:
// the larger of last and time, but at most MaxAheadMs ahead of ms.
qint64 receive(qint64 last, qint64 time, qint64 wallMs);
// The wall clock in ms as the program's one clock gives it (tests fix it).
qint64 wallMs();

} // namespace HybridClock
