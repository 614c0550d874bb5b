/*
 * Steps the hybrid clock for local events and received times.
 */
#include "hybrid_clock.h"

#include "clock.h"

#include <algorithm>

// E.g. last fromMs(1000)+3 at wall 1000 ms gives fromMs(1000)+4; at wall 1001 ms it gives
// fromMs(1001).
qint64 HybridClock::next(qint64 last, qint64 wallMs) { return std::max(fromMs(wallMs), last + 1); }

qint64 HybridClock::receive(qint64 last, qint64 time, qint64 wallMs)
{
    const qint64 bound = fromMs(wallMs + MaxAheadMs);
    return std::max(last, std::min(time, bound));
}

qint64 HybridClock::wallMs() { return TClock::now().toMSecsSinceEpoch(); }
