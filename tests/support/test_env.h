#pragma once
#include <QString>

// The temporary folder that stands in for the user's home in this test process.
QString testHome();
// A fresh empty folder below testHome(), unique within the process.
QString freshTestDir(const QString &hint = QStringLiteral("t"));
// Absolute path of a file under tests/fixtures.
QString fixturePath(const QString &relative);
