#pragma once
// The day of a stored date written exactly as yyyy-MM-dd in ASCII digits, read
// without Qt's parser: the same as QDate::fromString(the first ten characters,
// Qt::ISODate). Any other form gives nothing and is left to that parser.
#include <QDate>
#include <optional>

template <typename Char>
std::optional<QDate> StrictIsoDay(const Char *t, qsizetype size)
{
    if (!t || size < 10 || t[4] != '-' || t[7] != '-')
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, count[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int k = from[p]; k < from[p] + count[p]; ++k) {
            if (t[k] < '0' || t[k] > '9')
                return std::nullopt;
            parts[p] = parts[p] * 10 + int(t[k] - '0');
        }
    }
    // Qt reads no year 0; a day that does not exist is an invalid date either way.
    return parts[0] > 0 ? QDate(parts[0], parts[1], parts[2]) : QDate();
}
