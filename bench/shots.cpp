// Pictures of the program's windows on a generated ledger, for review:
//   tallowby-shots OUTPUT_FOLDER [--dark] [SHOT...]
// Runs on the offscreen platform in a private HOME, at 1280x800, in English.
// With names, only the shots named; with --dark, under a dark palette, their files ending in "-dark".
// TALLOWBY_NOW fixes today, so the pictures are the same at every run.
#include "base/clock.h"
#include "base/settings_store.h"
#include "i18n/translator.h"
#include "import/data_module.h"
#include "household_ledger.h"
#include "shots.h"
#include "support/private_home.h"
#include "ui/fm_approve_transactions.h"
#include "ui/main/fm_main.h"
#include "support/scripted_questions.h"

#include <QApplication>
#include <QPalette>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <map>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Answers the data module's questions with no one at the screen, so a shot never waits on input.
class TShotsUi : public TDataModuleUi
{
public:
    // Each message goes to stderr, so the run's log shows what was asked, and is answered mrNo
    // whatever its type and buttons.
    int MessageDlg(const QString &text, TMsgType, TMsgButtons) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return mrNo;
    }
    bool GetPassword(QString *, bool) override { return false; }
    bool SelectFolder(const QString &, const QString &, QString *) override { return false; }
};

// A dark desktop theme as the popular ones set it: light text on near-black bases.
QPalette darkPalette()
{
    QPalette p;
    const QColor text(0xE6, 0xE6, 0xE6), window(0x2D, 0x2D, 0x30), base(0x1E, 0x1E, 0x1E);
    // Active and Inactive get the same colours, so whether the window has focus at the grab does
    // not change the picture.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, QColor(0x2A, 0x2A, 0x2A));
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, QColor(0x3A, 0x3A, 0x3D));
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Highlight, QColor(0x3D, 0x6F, 0xB4));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Light, QColor(0x50, 0x50, 0x50));
        p.setColor(group, QPalette::Midlight, QColor(0x44, 0x44, 0x44));
        p.setColor(group, QPalette::Mid, QColor(0x60, 0x60, 0x60));
        p.setColor(group, QPalette::Dark, QColor(0x18, 0x18, 0x18));
        p.setColor(group, QPalette::Shadow, Qt::black);
        p.setColor(group, QPalette::ToolTipBase, window);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
        p.setColor(group, QPalette::Link, QColor(0x6F, 0xA8, 0xFF));
        p.setColor(group, QPalette::BrightText, Qt::white);
    }
    // Disabled only greys its text and keeps the dark backgrounds; its other roles stay as
    // QPalette made them.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x3A, 0x3A, 0x3D));
    return p;
}

// A function-local static, so registrations made by other files' static objects find the map
// built, whatever order those files start in. Keyed by name: a run walks the shots in name order,
// and a second registration of a name replaces the first.
std::map<QString, TShot> &shots()
{
    static std::map<QString, TShot> all;
    return all;
}

} // namespace

TShotRegistration::TShotRegistration(const char *name, TShot shot) { shots()[QLatin1String(name)] = std::move(shot); }

bool TShotSession::save(QWidget &w, const QString &name)
{
    // Pending layout and paint events run first, so a widget just shown, resized or switched
    // appears as it now is.
    QApplication::processEvents();
    // For folder "shots", name "budget-page" and suffix "-dark" this is
    // shots/budget-page-dark.png.
    const QString file = QDir(folder).filePath(name + suffix + QStringLiteral(".png"));
    if (!w.grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    // Written paths go to stdout and failures to stderr, so the list of pictures stays apart from
    // the errors.
    std::printf("%s\n", qPrintable(file));
    return true;
}

bool TShotSession::saveModal(const QString &name, const std::function<void()> &run)
{
    bool ok = false;
    // The zero timer fires only once control is inside an event loop, which the exec in run
    // provides, so by then the dialog is the active modal widget; ok and name are used by
    // reference while run still blocks.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog) {
            std::fprintf(stderr, "%s: no dialog shown\n", qPrintable(name));
            return;
        }
        ok = save(*dialog, name);
        // A QDialog is rejected, so its exec returns as cancelled; any other modal widget is only
        // closed.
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
    // Set before QApplication exists, since the platform plugin is chosen when it is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The ledger and settings files live in this folder, which is removed with its contents when
    // main returns.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    UsePrivateHome(home.path());
    qputenv("LANGUAGE", "en");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    // Arguments after the program name: the folder first, --dark only as the second, shot names
    // after. "out --dark budget" gives folder out, dark, and only budget, while in "out budget
    // --dark" the --dark is read as a shot name. With no arguments the folder is "shots".
    const QStringList args = app.arguments().mid(1);
    const QString folder = !args.isEmpty() ? args.first() : QStringLiteral("shots");
    const bool dark = args.size() > 1 && args.at(1) == QLatin1String("--dark");
    const QStringList only = args.mid(dark ? 2 : 1);
    if (dark)
        QApplication::setPalette(darkPalette());
    QDir().mkpath(folder);

    const QString file = QDir(home.path()).filePath(QStringLiteral("Household.tlwf"));
    const QString error = MakeHouseholdLedger(file, TClock::today());
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    ParlexTranslator().SetLanguage(QStringLiteral("default"));
    TSettingsStore settings(QDir(home.path()).filePath(QStringLiteral("tallowby.ini")));
    settings.writeInteger(QStringLiteral("Netbook"), 0);
    TShotsUi ui;
    // The data module is given pointers to settings and ui, both declared before it, so they are
    // destroyed after it.
    Tdm dm(&settings, &ui);
    // The program's own start-up, so the data module follows language switches too.
    dm.SetDefaultBudgetFileName(dm.AddBudgetFile(file, QStringLiteral("Household")));
    dm.SaveBudgetFiles();
    dm.DataModuleCreate();
    if (!dm.CheckConnection())
        return 1;

    TfmMain fmMain(dm);
    // The approval at the first activation is cancelled: the pictures show the ledger as made.
    TQuestionScript ask;
    ask.RunApproval = [](TfmApproveTransactions &) { return false; };
    ask.installIn(fmMain);
    fmMain.resize(1280, 800);
    fmMain.show();
    fmMain.FormActivate();
    // The session holds references to main's dm, window and question script, all of which outlive
    // the loop.
    TShotSession session{dm, fmMain, ask, folder, dark ? QStringLiteral("-dark") : QString()};
    bool ok = true;
    for (const auto &[name, shot] : shots()) {
        if (!only.isEmpty() && !only.contains(name))
            continue;
        // A failing shot is reported and the rest still run; the exit code is 1 if any of them
        // failed. A name given on the command line that matches no registration is skipped without
        // a word.
        if (!shot(session)) {
            std::fprintf(stderr, "%s failed\n", qPrintable(name));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
