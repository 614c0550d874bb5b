#include "cli_stdin.h"
#include "cli_temp_dir.h"

#include <QFile>

QString StatementSuffixOf(const QByteArray &head)
{
    QByteArray text = head.left(4096);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.mid(3);
    text = text.trimmed();
    const QByteArray upper = text.toUpper();
    // SGML OFX opens with its header lines, XML OFX with a processing instruction before <OFX>.
    if (upper.startsWith("OFXHEADER") || upper.contains("<OFX>") || upper.contains("<?OFX"))
        return QStringLiteral(".ofx");
    // Every QIF file opens with a "!Type:", "!Account" or "!Option" line.
    if (text.startsWith('!'))
        return QStringLiteral(".qif");
    return QStringLiteral(".csv");
}

TCliStatementInput::TCliStatementInput(const QString &argument)
{
    if (argument != QLatin1String("-")) {
        FFile = argument;
        FShown = argument;
        return;
    }
    FDir = cliTempDir();
    FShown = QStringLiteral("standard input");
    QFile in;
    if (!FDir->isValid() || !in.open(stdin, QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read standard input");
        return;
    }
    const QByteArray head = in.read(4096);
    FFile = FDir->filePath(QStringLiteral("stdin") + StatementSuffixOf(head));
    QFile out(FFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(head) != head.size()) {
        error = QStringLiteral("cannot keep standard input: %1").arg(out.errorString());
        return;
    }
    // In pieces: a statement can be larger than is wise to hold twice.
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            break;
    }
}
