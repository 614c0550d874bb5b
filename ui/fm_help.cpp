/*
 * Runs one help window for the whole application, showing the manual's HTML pages from the
 * qrc:/help/ resources. An application-wide event filter turns F1 into ShowHelpFor. ShowHelpFor
 * finds the page for the focused widget through PageFor and kTopics, then shows the single window
 * held in g_window. The window is rebuilt when it must belong to another top-level window. Inside
 * it, the history buttons and the selected contents row follow the page shown, and links leave the
 * window only through OpenURL.
 */
#include "fm_help.h"

#include "open_url.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// This order is the order of the contents list, and the first page is the fallback when no topic
// matches.
const char *const kPages[] = {
    "getting-started.html", "transactions.html", "recurring.html", "categories.html", "import.html",
    "reports.html",         "budget-files.html", "backups.html",   "languages.html",  "command-line.html",
};

// Windows and pages of the main window, by object name, and the page about them.
struct TTopic
{
    const char *objectName;
    const char *page;
};
// A page may carry a "#" fragment for the browser to scroll to. Walking up from the focused
// widget, the first object name found here decides.
const TTopic kTopics[] = {
    {"tsAllTransactions", "transactions.html"},
    {"tsAddTransaction", "transactions.html"},
    {"fmTransaction", "transactions.html"},
    {"fmTransactionView", "transactions.html#list"},
    {"fmBulkDelete", "transactions.html#delete"},
    {"tsSchedule", "recurring.html"},
    {"tsAddSchedule", "recurring.html"},
    {"fmSchedule", "recurring.html"},
    {"fmApproveTransactions", "recurring.html#approve"},
    {"tsTransactionsByCategory", "categories.html"},
    {"fmCategory", "categories.html"},
    {"fmReplaceDeletingCategory", "categories.html#delete"},
    {"fmInitialSetup", "categories.html#setup"},
    {"fmImportTransactions", "import.html"},
    {"fmImportLoading", "import.html"},
    {"fmCSVConfig", "import.html#csv"},
    {"tsTotal", "reports.html"},
    {"fmBudgetFileManager", "budget-files.html"},
    {"fmWelcome", "budget-files.html#add"},
    {"fmBackupSetup", "backups.html"},
    {"fmDBPassword", "backups.html#password"},
    {"fmSetDBPassword", "backups.html#password"},
    {"fmSelfTranslate", "languages.html#translate"},
    {"fmUpdateCheck", "getting-started.html#updates"},
    {"fmSelfUpdate", "getting-started.html#updates"},
};

// A QPointer, so it becomes null once the window is deleted, which WA_DeleteOnClose does when the
// window closes.
QPointer<TfmHelp> g_window;

QString pageOf(const QString &objectName)
{
    for (const TTopic &t : kTopics)
        if (objectName == QLatin1String(t.objectName))
            return QLatin1String(t.page);
    return {};
}

// F1 anywhere: the page about the window that has the focus.
class THelpKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only plain F1 is handled. The keypad flag is masked off, so any Shift, Ctrl or Alt lets
        // the key pass.
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        TfmHelp::ShowHelpFor(static_cast<QWidget *>(watched));
        // Returning true consumes the key, so the focused widget never sees this F1.
        return true;
    }
};

} // namespace

TfmHelp::TfmHelp(QWidget *parent) : QWidget(parent, Qt::Window), TTranslatableObject(QStringLiteral("TfmHelp"))
{
    setObjectName(QStringLiteral("fmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 600);

    btBack = new QToolButton(this);
    btBack->setObjectName(QStringLiteral("btBack"));
    // The back arrow points right in right-to-left layouts, and the forward arrow the other way.
    btBack->setArrowType(layoutDirection() == Qt::RightToLeft ? Qt::RightArrow : Qt::LeftArrow);
    btBack->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btForward = new QToolButton(this);
    btForward->setObjectName(QStringLiteral("btForward"));
    btForward->setArrowType(layoutDirection() == Qt::RightToLeft ? Qt::LeftArrow : Qt::RightArrow);
    btForward->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btBack->setEnabled(false);
    btForward->setEnabled(false);

    laContents = new QLabel(this);
    laContents->setObjectName(QStringLiteral("laContents"));
    lbContents = new QListWidget(this);
    lbContents->setObjectName(QStringLiteral("lbContents"));
    laContents->setBuddy(lbContents);
    // Each item shows the page's title and keeps its file name in UserRole for ShowPage.
    for (const QString &page : Pages()) {
        auto *item = new QListWidgetItem(PageTitle(page), lbContents);
        item->setData(Qt::UserRole, page);
    }

    tbPage = new QTextBrowser(this);
    tbPage->setObjectName(QStringLiteral("tbPage"));
    // The manual is written in English, so it reads left to right in every language.
    tbPage->setLayoutDirection(Qt::LeftToRight);
    lbContents->setLayoutDirection(Qt::LeftToRight);
    // Links are followed here, so web addresses go through OpenURL and nothing else opens.
    tbPage->setOpenLinks(false);
    tbPage->document()->setDefaultStyleSheet(QStringLiteral(
        "h1 { font-size: x-large; } h2 { font-size: large; margin-top: 14px; } "
        "code, pre { font-family: monospace; } pre { background-color: #f2f2f2; } "
        "td, th { padding: 2px 8px 2px 0px; }"));

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(laContents);
    leftLayout->addWidget(lbContents);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(tbPage);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 620});

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btBack);
    buttons->addWidget(btForward);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);

    connect(btBack, &QToolButton::clicked, tbPage, &QTextBrowser::backward);
    connect(btForward, &QToolButton::clicked, tbPage, &QTextBrowser::forward);
    connect(tbPage, &QTextBrowser::backwardAvailable, btBack, &QWidget::setEnabled);
    connect(tbPage, &QTextBrowser::forwardAvailable, btForward, &QWidget::setEnabled);
    connect(tbPage, &QTextBrowser::sourceChanged, this, &TfmHelp::sourceChanged);
    connect(tbPage, &QTextBrowser::anchorClicked, this, &TfmHelp::anchorClicked);
    connect(lbContents, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { ShowPage(item->data(Qt::UserRole).toString()); });
    // A single click opens the page as well as activation does.
    connect(lbContents, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { ShowPage(item->data(Qt::UserRole).toString()); });

    Texts()
        .property(33001, this, "windowTitle")
        .property(33001, tbPage, "accessibleName")
        .property(33002, btBack, "text")
        .property(33002, btBack, "accessibleName")
        .property(33003, btForward, "text")
        .property(33003, btForward, "accessibleName")
        .property(33004, laContents, "text")
        .property(33004, lbContents, "accessibleName");
    StartTranslation();
}

void TfmHelp::keyPressEvent(QKeyEvent *event)
{
    // A window of its own has no Cancel button: Escape closes it like a dialog.
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QStringList TfmHelp::Pages()
{
    QStringList pages;
    for (const char *p : kPages)
        pages << QLatin1String(p);
    return pages;
}

QUrl TfmHelp::PageBase() { return QUrl(QStringLiteral("qrc:/help/")); }

QString TfmHelp::PageTitle(const QString &page)
{
    QFile file(QStringLiteral(":/help/") + page);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"),
                                          QRegularExpression::CaseInsensitiveOption);
    // This returns the first title element, trimmed. A missing resource or a page without a title
    // gives an empty string.
    return title.match(QString::fromUtf8(file.readAll())).captured(1).trimmed();
}

void TfmHelp::ShowPage(const QString &page)
{
    // Relative names resolve against qrc:/help/, so "reports.html" becomes qrc:/help/reports.html.
    // The page shown is not loaded again, so history gets no duplicate entry.
    const QUrl url = PageBase().resolved(QUrl(page));
    if (url == tbPage->source())
        return;
    tbPage->setSource(url, QTextDocument::HtmlResource);
}

// Only the file name is kept, so a fragment such as "#list" is dropped.
QString TfmHelp::CurrentPage() const { return tbPage->source().fileName(); }

void TfmHelp::sourceChanged(const QUrl &source)
{
    const QString page = source.fileName();
    // Signals are blocked so that moving the selection here emits none of the list's signals.
    const QSignalBlocker block(lbContents);
    // Rows match on file name alone, so a page reached by a link or by Back also highlights its
    // row. A page not in the list clears the selection.
    for (int i = 0; i < lbContents->count(); ++i)
        if (lbContents->item(i)->data(Qt::UserRole).toString() == page) {
            lbContents->setCurrentRow(i);
            return;
        }
    lbContents->clearSelection();
}

void TfmHelp::anchorClicked(const QUrl &link)
{
    // Links resolve against the page shown. qrc targets stay in the browser and its history;
    // anything else goes to OpenURL.
    const QUrl target = tbPage->source().resolved(link);
    if (target.scheme() == QLatin1String("qrc")) {
        tbPage->setSource(target, QTextDocument::HtmlResource);
        return;
    }
    OpenURL(target);
}

QString TfmHelp::PageFor(const QWidget *widget)
{
    // The walk goes from the widget up through its parents, so a field inside a dialog finds the
    // dialog's topic. A null widget goes straight to the first page.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QString page = pageOf(w->objectName());
        if (!page.isEmpty())
            return page;
        // Elsewhere in the main window (sidebar, menu): the page it shows.
        if (w->isWindow())
            if (const auto *pages = w->findChild<const QTabWidget *>(QStringLiteral("pcMain"))) {
                if (const QWidget *current = pages->currentWidget()) {
                    const QString shown = pageOf(current->objectName());
                    if (!shown.isEmpty())
                        return shown;
                }
            }
    }
    return QLatin1String(kPages[0]);
}

TfmHelp *TfmHelp::ShowHelpFor(QWidget *widget)
{
    // F1 in the help window itself leaves it where it is.
    const bool fromHelp = g_window && widget && (widget == g_window || g_window->isAncestorOf(widget));
    // A modal dialog blocks every window but its own, so the help window is made its child.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner && widget && !fromHelp) {
        owner = widget->window();
        // This climbs past each window to its parent's window, so a dialog opened from the main
        // window ends at the main window.
        while (owner->parentWidget())
            owner = owner->parentWidget()->window();
    }
    // A help window with another owner is deleted and built again under the new one; the QPointer
    // reads null in between.
    if (g_window && !fromHelp && g_window->parentWidget() != owner)
        delete g_window.data();
    if (!g_window)
        g_window = new TfmHelp(owner);
    if (!fromHelp)
        g_window->ShowPage(PageFor(widget));
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return g_window;
}

// Null when no help window is open.
TfmHelp *TfmHelp::Current() { return g_window; }

void InstallHelpKey()
{
    static QPointer<THelpKey> filter;
    // The filter is installed at most once, and nothing happens before the QApplication exists.
    // The filter is a child of qApp and is deleted with it.
    if (filter || !qApp)
        return;
    filter = new THelpKey(qApp);
    qApp->installEventFilter(filter);
}
