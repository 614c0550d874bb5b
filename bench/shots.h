#pragma once
// One picture program for every window. Each bench/shots_<topic>.cpp registers
// its pictures; they all run on the same generated ledger and main window.
#include <QString>
#include <functional>

class QWidget;
class Tdm;
class TfmMain;
struct TQuestionScript;

struct TShotSession
{
    Tdm &dm;
    TfmMain &fmMain;
    // The window's questions: a shot answers the one it needs.
    TQuestionScript &ask;
    QString folder;
    // Ends every file name: "-dark" for the pictures under a dark palette.
    QString suffix;
    // Lets pending paints run, then writes folder/name.png; false when it failed.
    bool save(QWidget &w, const QString &name);
    // Grabs the active modal dialog once it is shown: run opens the dialog (exec),
    // the dialog is grabbed and then closed with reject().
    bool saveModal(const QString &name, const std::function<void()> &run);
};

using TShot = std::function<bool(TShotSession &)>;

// Registered in file order at start; run in the order of their names.
struct TShotRegistration
{
    TShotRegistration(const char *name, TShot shot);
};
