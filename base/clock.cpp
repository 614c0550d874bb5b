/*
 * Gives the current moment, or a fixed one that a test sets or TALLOWBY_NOW supplies.
 */
#include "clock.h"

#include <QByteArray>

namespace {
QDateTime fromEnvironment()
{
    const QByteArray fixed = qgetenv("TALLOWBY_NOW");
    // A string not in exactly this format gives an invalid moment, which now() treats as no fixed
    // moment.
    return fixed.isEmpty() ? QDateTime() : QDateTime::fromString(QString::fromLatin1(fixed), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime &fixedMoment()
{
    // Read from the environment only on first use; setFixed overwrites this same object.
    static QDateTime moment = fromEnvironment();
    return moment;
}
} // namespace

QDateTime TClock::now()
{
    const QDateTime &fixed = fixedMoment();
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

QDate TClock::today() { return now().date(); }

void TClock::setFixed(const QDateTime &moment) { fixedMoment() = moment; }
