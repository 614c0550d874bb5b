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
    // Where dpkg keeps its file lists: a program installed from a package is updated by
    // the package manager, never by the program itself.
    QString packageDatabase = QStringLiteral("/var/lib/dpkg/info");
    // This build's web site, program file and key.
    static TUpdateSource Default();
};

// silent/atStart as in CheckForUpdate (update/update_check.h). After an installed
// update it closes the main window (parent's window) and asks for a restart. A program
// the package manager installed checks nothing: asked, it says where its updates come from.
void RunUpdateCheck(QWidget *parent, TSettingsStore &store, int launchCounter, bool silent, bool atStart,
                    const TUpdateSource &source = TUpdateSource::Default());
