#include "ledger/totals_color.h"

namespace {
constexpr TColor rgb(int r, int g, int b) { return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16); }
// 255 - trunc(3 * part / whole * 153), exact on the raw counts; 128 bits because
// sums of large amounts times 459 leave 64 bits.
int fade(qint64 part, qint64 whole) { return 255 - int((__int128(part) * 459) / whole); }
} // namespace

TColor TotalsColor(Money income, Money expense)
{
    qint64 in = income.raw(), out = expense.raw();
    // A negative side counts on the other side.
    if (in < 0) {
        out -= in;
        in = 0;
    }
    if (out < 0) {
        in -= out;
        out = 0;
    }
    if (in == 0 && out == 0)
        return rgb(255, 255, 104);
    if (in > out) {
        const qint64 s = in - out;
        return 3 * s > in ? rgb(102, 255, 104) : rgb(fade(s, in), 255, 104);
    }
    const qint64 d = out - in;
    return 3 * d > out ? rgb(255, 102, 104) : rgb(255, fade(d, out), 104);
}
