#include "cli_ledger.h"

#include "ledger/ledger_edits.h"

#include "store/file_ops.h"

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
    // Other leftovers are settled (and told) by the open itself.
    if (!QFileInfo::exists(fileName)) {
        QStringList putBack;
        Tdm::RecoverBudgetFile(fileName, &putBack);
        for (const QString &note : putBack)
            cliErr() << "note: " << note << "\n";
    }
    if (QFileInfo(fileName).isDir()) {
        cliErr() << fileName << " is a directory, not a budget file\n";
        return false;
    }
    if (!QFileInfo(fileName).isFile()) {
        cliErr() << "no such file: " << fileName << "\n";
        return false;
    }
    // A command that changes the file says at once why it cannot.
    if (refuseInUse) {
        const QString holder = Tdm::FileInUseBy(fileName);
        if (!holder.isEmpty()) {
            cliErr() << fileName << " is open in " << holder << "; close it there first\n";
            return false;
        }
        const QString readOnly = FileOps::readOnlyReason(fileName);
        if (!readOnly.isEmpty()) {
            cliErr() << readOnly << "; nothing was changed\n";
            return false;
        }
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
    const TOpenResult opened = dm.OpenFile(canonical, password, &error);
    for (const QString &note : dm.OpenNotices)
        cliErr() << "note: " << note << "\n";
    switch (opened) {
    case TOpenResult::Opened:
        // Taken by another program between the check and the open, or made by a newer version.
        if (refuseInUse && dm.IsReadOnly()) {
            cliErr() << dm.ReadOnlyReason().section(QLatin1Char(';'), 0, 0) << "; nothing was changed\n";
            dm.DBConnectionClose();
            return false;
        }
        if (synchronise)
            dm.CheckDatabase();
        return true;
    case TOpenResult::PasswordFailed:
        // Without a password the likely cause is a protected file: say how to give one.
        if (!args.has(QStringLiteral("--password-env")))
            cliErr() << "cannot open " << fileName
                     << ": it is password-protected or not a budget file; give the password in an environment "
                        "variable and name it with --password-env VAR\n";
        else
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

int cliReportEdit(const TEditResult &r)
{
    if (!r.Ok) {
        cliErr() << "nothing was changed:\n" << r.Message() << "\n";
        return cliFailed;
    }
    cliOut() << r.Name << "\n";
    return cliOk;
}

std::optional<qint32> cliCategory(const Tdm &dm, const QString &given, bool noneAllowed)
{
    const QString text = given.trimmed();
    bool isNumber = false;
    const qint32 id = text.toInt(&isNumber);
    if (isNumber && id == 0 && noneAllowed)
        return 0;
    if (isNumber && id > 0 && dm.GetCategoryById(0, id))
        return id;
    // A name, letter case ignored; a name made of digits is found too.
    for (const TCategory *c : dm.Categories())
        if (c->FId > 0 && c->FName.trimmed().compare(text, Qt::CaseInsensitive) == 0)
            return c->FId;
    if (isNumber)
        cliErr() << "no category has the id " << text;
    else
        cliErr() << "no category is named \"" << text << "\"";
    cliErr() << "; tallowby-cli categories FILE lists them\n";
    return std::nullopt;
}
