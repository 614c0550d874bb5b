#include "dm_ui.h"

#include <cstdio>

int TSilentUi::MessageDlg(const QString &text, TMsgType, TMsgButtons buttons)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return buttons == mbYesNo ? mrNo : mrOk;
}
