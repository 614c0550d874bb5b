// Pictures of the program's windows on a generated ledger, for review:
//   tallowby-shots OUTPUT_FOLDER
// Runs on the offscreen platform in a private HOME, at 1280x800, in English.
// TALLOWBY_NOW fixes today, so the pictures are the same at every run.
#include "base/clock.h"
#include "base/settings_store.h"
#include "i18n/translator.h"
#include "import/data_module.h"
#include "ledger_generator.h"
#include "shots.h"
#include "support/private_home.h"
#include "ui/fm_approve_transactions.h"
#include "ui/fm_main.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <map>
#include <QTemporaryDir>
#include <cstdio>

namespace {

class TShotsUi : public TDataModuleUi
{
public:
    int MessageDlg(const QString &text, TMsgType, TMsgButtons) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return mrNo;
    }
    bool GetPassword(QString *, bool) override { return false; }
    bool SelectFolder(const QString &, const QString &, QString *) override { return false; }
};

std::map<QString, TShot> &shots()
{
    static std::map<QString, TShot> all;
    return all;
}

} // namespace

TShotRegistration::TShotRegistration(const char *name, TShot shot) { shots()[QLatin1String(name)] = std::move(shot); }

bool TShotSession::save(QWidget &w, const QString &name)
{
    QApplication::processEvents();
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!w.grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

bool TShotSession::saveModal(const QString &name, const std::function<void()> &run)
{
    bool ok = false;
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog) {
            std::fprintf(stderr, "%s: no dialog shown\n", qPrintable(name));
            return;
        }
        ok = save(*dialog, name);
        if (auto *d = qobject_cast<QDialog *>(dialog))
            d->reject();
        else
            dialog->close();
    });
    run();
    return ok;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    UsePrivateHome(home.path());
    qputenv("LANGUAGE", "en");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots");
    QDir().mkpath(folder);

    const QString file = QDir(home.path()).filePath(QStringLiteral("Household.tlwf"));
    TLedgerShape shape;
    shape.transactions = 5000;
    shape.lastMonth = TClock::today();
    const QString error = MakeLedger(file, shape);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    ParlexTranslator().SetLanguage(QStringLiteral("default"));
    TSettingsStore settings(QDir(home.path()).filePath(QStringLiteral("tallowby.ini")));
    settings.writeInteger(QStringLiteral("Netbook"), 0);
    TShotsUi ui;
    Tdm dm(&settings, &ui);
    // The program's own start-up, so the data module follows language switches too.
    dm.SetDefaultBudgetFileName(dm.AddBudgetFile(file, QStringLiteral("Household")));
    dm.SaveBudgetFiles();
    dm.DataModuleCreate();
    if (!dm.CheckConnection())
        return 1;

    TfmMain fmMain(dm);
    // The approval at the first activation is cancelled: the pictures show the ledger as made.
    fmMain.RunApproval = [](TfmApproveTransactions &) { return false; };
    fmMain.resize(1280, 800);
    fmMain.show();
    fmMain.FormActivate();
    TShotSession session{dm, fmMain, folder};
    bool ok = true;
    for (const auto &[name, shot] : shots()) {
        if (!shot(session)) {
            std::fprintf(stderr, "%s failed\n", qPrintable(name));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
