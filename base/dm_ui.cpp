/*
 * Default answers for the data module when nobody can be asked.
 */
#include "dm_ui.h"

#include <QFileInfo>

#include <cstdio>

int TSilentUi::MessageDlg(const QString &text, TMsgType, TMsgButtons buttons)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return buttons == mbYesNo ? mrNo : mrOk;
}

int TDataModuleUi::Welcome(TWelcomeRequest &request)
{
    if (request.DialogType != TWelcomeRequest::dtFirstStart)
        return TWelcomeRequest::acNone;
    // An existing proposed file is used; a missing one is created.
    return QFileInfo::exists(request.FileName) ? TWelcomeRequest::acUse : TWelcomeRequest::acCreate;
}
