#pragma once
// Opening a budget file for a command: the password comes from the environment,
// engine messages go to stderr.
#include "import/data_module.h"
#include "cli.h"

#include <QDate>
#include <optional>

struct TEditResult;

class TCliUi : public TDataModuleUi
{
public:
    int MessageDlg(const QString &text, TMsgType, TMsgButtons buttons) override;
    bool GetPassword(QString *, bool) override { return false; }
    bool SelectFolder(const QString &, const QString &, QString *) override { return false; }
    // Commands run to the end: nobody can press Cancel.
    void ProgressBegin(const QString &, int) override {}
    bool ProgressStep(int) override { return true; }
    void ProgressEnd() override {}
};

// Makes fileName the current budget file of dm and opens it with the password of
// --password-env. Prints why not and returns false when that fails; with
// refuseInUse, a file that the program has open is refused. The file is brought
// in line with the schema unless synchronise is false.
bool cliOpenLedger(Tdm &dm, const TCliArgs &args, const QString &fileName, bool refuseInUse, bool synchronise = true);

// The first day of the month that --month names as YYYY-MM; invalid when it names none.
QDate cliMonth(const TCliArgs &args);

// Prints what a write-layer call did (its name) or why nothing was changed.
int cliReportEdit(const TEditResult &result);

// The category a call names by id or by name (letter case ignored) in the loaded
// categories of dm; "0" is no category where noneAllowed. Nothing, with the reason
// printed, when no category matches.
std::optional<qint32> cliCategory(const Tdm &dm, const QString &given, bool noneAllowed);
