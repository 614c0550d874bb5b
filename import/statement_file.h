#pragma once
// Reading a statement file as text: the byte-order mark chooses UTF-8 or
// UTF-16; without one, valid UTF-8 is UTF-8 and anything else Windows-1252.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// Larger files are refused: no bank statement comes near this.
inline constexpr qint64 kMaxStatementFileSize = qint64(256) * 1024 * 1024;

// Decodes the bytes of a statement file (a byte-order mark is dropped).
QString DecodeStatementBytes(const QByteArray &bytes);
// Windows-1252 decoding of bytes (the five unassigned bytes map to the C1
// control characters of the same code, as Windows does).
QString DecodeWindows1252(const QByteArray &bytes);
// Lines ended by CR LF, LF or CR; a final line end adds no empty line.
QStringList SplitStatementLines(const QString &text);
// The same lines as views into text (no copies); text must outlive them.
QList<QStringView> StatementLineViews(QStringView text);

// The message for a file above kMaxStatementFileSize.
QString StatementFileTooLarge();

// The file's whole text. False, with a message in error ("cannot read: ..." or
// StatementFileTooLarge()), when the file cannot be read or is too large.
bool ReadStatementText(const QString &fileName, QString &text, QString *error = nullptr);
// The file's lines; on failure lines is empty.
bool LoadStatementLines(const QString &fileName, QStringList &lines, QString *error = nullptr);
