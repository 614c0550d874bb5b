#include "package_install.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString InstallingPackage(const QString &programFile, const QString &database)
{
    const QFileInfo program(programFile);
    if (!program.exists())
        return {};
    // dpkg lists the path it unpacked to; /bin may be a link to /usr/bin.
    const QString asStarted = program.absoluteFilePath();
    const QString real = program.canonicalFilePath();
    // Only the program's own package is read, never the whole database.
    const QFileInfoList lists = QDir(database).entryInfoList(
        {QStringLiteral("tallowby.list"), QStringLiteral("tallowby:*.list")}, QDir::Files);
    for (const QFileInfo &list : lists) {
        QFile file(list.filePath());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!file.atEnd()) {
            const QString path = QString::fromUtf8(file.readLine()).trimmed();
            if (path == asStarted || path == real || (!path.isEmpty() && QFileInfo(path).canonicalFilePath() == real))
                return list.completeBaseName();
        }
    }
    return {};
}
