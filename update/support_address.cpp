/*
 * Returns the support e-mail address, which a build-time macro fixes.
 */
#include "support_address.h"

QString SupportEmailAddress() { return QStringLiteral(TALLOWBY_SUPPORT_EMAIL); }
