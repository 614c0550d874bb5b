#pragma once
#include <QString>

// Points HOME and the XDG folders at folders below home (and creates them),
// with a fixed C.UTF-8 locale. Call before Qt reads any of them, so a run never
// touches the real user's files or settings.
void UsePrivateHome(const QString &home);
