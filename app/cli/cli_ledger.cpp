#include "cli_ledger.h"

#include <QFileInfo>
#include <QRegularExpression>

int TCliUi::MessageDlg(const QString &text, TMsgType, TMsgButtons buttons)
{
    cliErr() << text << "\n";
    return buttons == mbYesNo ? mrNo : mrOk;
}

bool cliOpenLedger(Tdm &dm, const TCliArgs &args, const QString &fileName, bool refuseInUse, bool synchronise)
{
    // A calling error is told before anything is looked at.
    QString password;
    if (!cliPasswordFromEnv(args, QStringLiteral("--password-env"), &password))
        return false;
    Tdm::RecoverBudgetFile(fileName);
    if (!QFileInfo(fileName).isFile()) {
        cliErr() << "no such file: " << fileName << "\n";
        return false;
    }
    if (refuseInUse && Tdm::IsFileInUse(fileName)) {
        cliErr() << fileName << " is open in Tallowby; close it there first\n";
        return false;
    }
    const QString canonical = QFileInfo(fileName).absoluteFilePath();
    TBudgetFile *entry = nullptr;
    dm.LoadBudgetFiles();
    for (const auto &b : dm.GetBudgetFileList())
        if (QFileInfo(b->FileName).absoluteFilePath() == canonical)
            entry = b.get();
    // An unlisted file is used under its own name and never added to the list.
    dm.CurrentBudgetFile = entry ? entry : dm.AddBudgetFile(canonical, QFileInfo(canonical).completeBaseName());
    dm.password = password;
    QString error;
    switch (dm.OpenFile(canonical, password, &error)) {
    case TOpenResult::Opened:
        if (synchronise)
            dm.CheckDatabase();
        return true;
    case TOpenResult::PasswordFailed:
        cliErr() << "cannot open " << fileName << ": wrong password or not a budget file\n";
        return false;
    default:
        cliErr() << "cannot open " << fileName << ": " << error << "\n";
        return false;
    }
}

QDate cliMonth(const TCliArgs &args)
{
    static const QRegularExpression monthRe(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto match = monthRe.match(args.value(QStringLiteral("--month")));
    return match.hasMatch() ? QDate(match.captured(1).toInt(), match.captured(2).toInt(), 1) : QDate();
}
