#pragma once
// The maker's support e-mail address, fixed by the build.
#include <QString>

QString SupportEmailAddress();
