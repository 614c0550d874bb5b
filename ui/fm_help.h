#pragma once
// The help window: the program's manual (HTML pages built into the program)
// with its contents, links between pages, Back and Forward.
#include "i18n/translatable.h"

#include <QStringList>
#include <QUrl>
#include <QWidget>

class QLabel;
class QListWidget;
class QTextBrowser;
class QToolButton;

class TfmHelp : public QWidget, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmHelp(QWidget *parent = nullptr);

    // page: a file name of the manual, optionally with "#anchor".
    void ShowPage(const QString &page);
    // The file name of the page shown.
    QString CurrentPage() const;

    // The manual's pages in the order of its contents; the first one opens by default.
    static QStringList Pages();
    // A page's title as its <title> gives it; empty when there is no such page.
    static QString PageTitle(const QString &page);
    // Where the pages live among the program's resources ("qrc:/help/").
    static QUrl PageBase();
    // The page about the window (or page of the main window) that holds widget.
    static QString PageFor(const QWidget *widget);
    // Opens the help window at the page for widget, or raises it there. The
    // window belongs to the open modal dialog, if any, so it can be used beside it.
    static TfmHelp *ShowHelpFor(QWidget *widget);
    // The open help window, if any.
    static TfmHelp *Current();

    QLabel *laContents;
    QListWidget *lbContents;
    QTextBrowser *tbPage;
    QToolButton *btBack;
    QToolButton *btForward;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void sourceChanged(const QUrl &source);
    void anchorClicked(const QUrl &link);
};

// Shows the help window on F1 in any window of the program; installed once at start.
void InstallHelpKey();
