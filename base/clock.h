#pragma once
// Today and now for the whole program, from one place. Tests set a fixed moment,
// and TALLOWBY_NOW ("yyyy-MM-dd HH:mm:ss") fixes it for a whole process, so that
// windows and commands that depend on the date give the same answer every run.
#include <QDateTime>

namespace TClock {
QDateTime now();
QDate today();
// A fixed moment; an invalid one goes back to the system clock.
void setFixed(const QDateTime &moment);
} // namespace TClock
