#include "program_icon.h"

QIcon ProgramIcon()
{
    // The pictures sit in a static library: nothing else would pull them in.
    Q_INIT_RESOURCE(icons);
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/tallowby-%1.png").arg(size), QSize(size, size));
    return icon;
}
