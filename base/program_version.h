#pragma once
// The program's version, as the build sets it from the project's one version number.
#include <QString>

QString ProgramVersion();
