#pragma once
// The main window's check for a newer version: the question, the check, the
// update window and the closing message, on the settings of the data module.
#include <QByteArray>
#include <QString>
#include <QUrl>

class QWidget;
class TSettingsStore;

struct TUpdateSource
{
    QUrl site;           // the web site with the version file and the download
    QString programFile; // the running program file
    QByteArray publicKey;
    bool allowLoopbackHttp = false;
    // This build's web site, program file and key.
    static TUpdateSource Default();
};

// silent/atStart as in CheckForUpdate (update/update_check.h). After an installed
// update it closes the main window (parent's window) and asks for a restart.
void RunUpdateCheck(QWidget *parent, TSettingsStore &store, int launchCounter, bool silent, bool atStart,
                    const TUpdateSource &source = TUpdateSource::Default());
