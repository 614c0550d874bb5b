#pragma once
#include <QByteArray>
#include <QString>

// The temporary folder that stands in for the user's home in this test process.
QString testHome();
// A fresh empty folder below testHome(), unique within the process.
QString freshTestDir(const QString &hint = QStringLiteral("t"));
// Absolute path of a file under tests/fixtures.
QString fixturePath(const QString &relative);
// Writes bytes to dir/name and returns the file's path; a test fails when it cannot.
QString writeTestFile(const QString &dir, const QString &name, const QByteArray &bytes);
