#pragma once
// A statement named "-" comes from standard input; the readers know a format by its file name,
// so it is copied to a file named after what its first bytes show.
#include <QString>
#include <QTemporaryDir>
#include <memory>

// ".ofx", ".qif" or ".csv" for a statement that begins with these bytes.
QString StatementSuffixOf(const QByteArray &head);

class TCliStatementInput
{
public:
    explicit TCliStatementInput(const QString &argument);
    // The file to read: the argument itself, or the copy of standard input.
    QString fileName() const { return FFile; }
    // The statement as messages name it: the argument, or "standard input".
    QString displayName() const { return FShown; }
    QString error;

private:
    QString FShown;
    // Made only for standard input.
    std::unique_ptr<QTemporaryDir> FDir;
    QString FFile;
};
