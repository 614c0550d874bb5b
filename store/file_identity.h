#pragma once
// Which file a name leads to now: the device and inode behind it. A name that
// leads elsewhere than when a file was opened means the file was replaced under it.
#include <QString>
#include <QtGlobal>

struct TFileIdentity
{
    quint64 Device = 0;
    quint64 Inode = 0;
    bool Exists = false;

    // The file the name leads to (a link followed); Exists false when none.
    static TFileIdentity Of(const QString &fileName);
    bool operator==(const TFileIdentity &other) const = default;
};
