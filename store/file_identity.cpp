/*
 * Identifies a file by the device and inode that stat reports, with links followed.
 */
#include "file_identity.h"

#include <QFile>
#include <sys/stat.h>

TFileIdentity TFileIdentity::Of(const QString &fileName)
{
    struct stat st = {};
    // An empty name or a failed stat gives a default identity with Exists false.
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino), true};
}
