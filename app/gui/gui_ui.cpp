/*
 * The data module's questions are shown as Qt dialogs, and error reports as a message window. A
 * flag shared across the file, set through TGuiUi::SetQuitting, turns every question into an
 * immediate cancel and every message into a line on stderr. Each method that opens a dialog,
 * except GetCSVConfig, calls followLanguage first so the reading direction and Qt's own texts
 * match the chosen language. TApplication catches exceptions that escape event handlers and hands
 * them to reportError, whose window handler installGuiErrorReport sets.
 */
#include "gui_ui.h"

#include "base/error_report.h"
#include "i18n/language_direction.h"
#include "i18n/translator.h"
#include "ui/fm_db_password.h"
#include "store/engine.h"
#include "ui/fm_initial_setup.h"
#include "ui/fm_welcome.h"
#include "ui/import/fm_csv_config.h"
#include "ui/qt_translations.h"

#include <QFileDialog>
#include <QMessageBox>
#include <cstdio>
#include <exception>

namespace {
// Read by every question and by the error handler installed below.
bool g_quitting = false;

void toStandardError(const QString &text)
{
    // Written in the local 8-bit encoding with a trailing newline, one message per call.
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

// Start-up asks its questions (password, welcome, first categories) after the
// language is chosen but before the main window sets the reading direction and
// Qt's own texts (the file dialog's, the standard buttons').
void followLanguage()
{
    QGuiApplication::setLayoutDirection(LanguageLayoutDirection(ParlexTranslator().GetLanguage()));
    InstallQtTranslations(ParlexTranslator().GetLanguage());
}
} // namespace

void TGuiUi::SetQuitting(bool on) { g_quitting = on; }

bool TGuiUi::Quitting() { return g_quitting; }

int TGuiUi::MessageDlg(const QString &text, TMsgType type, TMsgButtons buttons)
{
    if (g_quitting) {
        toStandardError(text);
        // While quitting, a yes/no question answers No and any other message answers Ok, without a
        // window.
        return buttons == mbYesNo ? mrNo : mrOk;
    }
    followLanguage();
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString());
    box.setText(text);
    box.setIcon(type == mtError ? QMessageBox::Critical
                : type == mtWarning ? QMessageBox::Warning
                : type == mtConfirmation ? QMessageBox::Question
                                         : QMessageBox::Information);
    box.setStandardButtons(buttons == mbYesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    // A question asked as a warning is about losing data: Enter must not say Yes.
    if (buttons == mbYesNo && type == mtWarning)
        box.setDefaultButton(QMessageBox::No);
    const int r = box.exec();
    // A question closed without an answer (Escape, the window's frame, a quit) is No.
    if (buttons == mbYesNo)
        return r == QMessageBox::Yes ? mrYes : mrNo;
    return mrOk;
}

bool TGuiUi::GetPassword(QString *password, bool again)
{
    if (g_quitting)
        return false;
    followLanguage();
    return TfmDBPassword::GetPassword(password, again, QApplication::activeWindow());
}

bool TGuiUi::SelectFolder(const QString &title, const QString &start, QString *folder)
{
    if (g_quitting)
        return false;
    followLanguage();
    const QString picked = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start);
    if (picked.isEmpty())
        return false;
    *folder = picked;
    return true;
}

int TGuiUi::Welcome(TWelcomeRequest &request)
{
    if (g_quitting)
        return TWelcomeRequest::acNone;
    followLanguage();
    return TfmWelcome::doWelcome(request, QApplication::activeWindow());
}

bool TGuiUi::InitialCategories(const std::function<bool(const QString &name)> &exists,
                               const std::function<void(TCategory &category)> &add, const QString &expenseName)
{
    if (g_quitting)
        return false;
    followLanguage();
    return TfmInitialSetup::GetInitialCategories(exists, add, expenseName, QApplication::activeWindow());
}

bool TGuiUi::GetCSVConfig(const QString &fileName, TCSVConfig *config)
{
    if (g_quitting) {
        config->complete = false;
        return false;
    }
    *config = TfmCSVConfig::GetCSVConfig(fileName, QApplication::activeWindow(), {}, config->Presets);
    return config->complete;
}

// After catching, notify returns false, so the event counts as unhandled and the event loop goes
// on.
bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const TDbError &e) {
        reportError(e.message(), QStringLiteral("database engine error %1").arg(e.code()));
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()), QString::fromUtf8(typeid(e).name()));
    } catch (...) {
        reportError(QStringLiteral("An unknown error occurred."));
    }
    return false;
}

void installGuiErrorReport()
{
    setErrorReportHandler([](const QString &message, const QString &details) {
        // While quitting, the message and details are written to stderr joined by a newline.
        if (g_quitting) {
            toStandardError(message + QLatin1Char('\n') + details);
            return;
        }
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Tallowby"), message, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setDetailedText(details);
        box.exec();
    });
    // The terminate handler rethrows the current exception only to read its text. With no
    // exception, or one not derived from std::exception, the generic text stays. The handler
    // reports and then aborts.
    std::set_terminate([] {
        QString what = QStringLiteral("An unknown error occurred.");
        try {
            if (auto e = std::current_exception())
                std::rethrow_exception(e);
        } catch (const std::exception &e) {
            what = QString::fromUtf8(e.what());
        } catch (...) {
        }
        reportError(what, QStringLiteral("The program has to end."));
        std::abort();
    });
}
