#pragma once
// The translation editor: pick a language, edit each text beside the text of a
// reference language, save the file where the translator looks first, and
// optionally send it to the program's site. The window reads and writes
// language files and re-applies the language in use when it rewrote its file;
// switching the program to another language is the caller's part.
#include "base/program_version.h"
#include "i18n/self_translate.h"
#include "i18n/translatable.h"

#include <QDialog>
#include <QMessageBox>
#include <QUrl>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TParlexTranslator;

class TfmSelfTranslate : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmSelfTranslate(TParlexTranslator &translator, QWidget *parent = nullptr);

    // Runs the editor for the current language; returns the language written
    // when it closes with OK, else currentLanguage. exec runs the shown window
    // (tests drive it there); by default QDialog::exec.
    static QString ShowSelfTranslate(const QString &currentLanguage, const QString &appName, const QString &appVer,
                                     const QUrl &urlHome, QWidget *parent = nullptr,
                                     const std::function<int(TfmSelfTranslate &)> &exec = {});

    // Fills both lists: the new language starts as the user's own, the
    // existing one as currentLanguage.
    void FillLists(const QString &currentLanguage);
    // Loads the grid from the written and the reference language.
    void LoadClick();
    // Saves (asking for another place when the data folder refuses), re-applies
    // the file when it is the language in use, offers to send the file, and
    // closes with OK. False when nothing was saved.
    bool SaveClick();

    bool IsCreateMode() const;
    QString WrittenLanguage() const;
    QString ReferenceLanguage() const;
    QList<TTranslationRow> Rows() const { return FRows; }
    bool IsDirty() const { return FDirty; }
    QString SavedFile() const { return FSavedFile; }

    QString UrlHome;
    QString AppName = QStringLiteral("tlw");
    QString AppVer = ProgramVersion();
    // Lets tests send to their own server over plain http on 127.0.0.1.
    bool AllowLoopbackHttp = false;

    // What the window asks and shows; tests replace them.
    std::function<void(const QString &text, QMessageBox::Icon icon)> Message;
    std::function<bool(const QString &question)> AskYesNo;
    // The save dialog proposing a file name; empty when cancelled.
    std::function<QString(const QString &proposed)> AskSaveFileName;
    // Sends the saved file; true when the site took it.
    std::function<bool(const QString &language, const QString &fileName)> SendFile;

    QRadioButton *rbCreateNewTranslation, *rbEditExistingTranslation;
    QLabel *laBasedOn, *laTranslation;
    QComboBox *cbLanguageLocale, *cbExistingLanguageLocale;
    QPushButton *btLoad, *btSave;
    QTableWidget *listTranslation;

private:
    void modeChanged();
    void listChanged();
    void fillGrid();
    bool sendLanguageFile(const QString &language, const QString &fileName);

    TParlexTranslator &FTranslator;
    QList<TTranslationRow> FRows;
    bool FDirty = false;
    bool FFilling = false;
    QString FSavedFile;
};
