// The manual and its window: every page and link, the page for the window with
// the focus (F1), and the web links that go to the browser.
#include "support/main_window_fixture.h"
#include "ui/fm_help.h"
#include "ui/fm_transaction.h"
#include "ui/open_url.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Reads a manual page from the Qt resource tree under ":/help/"; a page that cannot be opened
// gives an empty string, so the callers see an empty document instead of an error.
QString pageText(const QString &page)
{
    QFile file(QStringLiteral(":/help/") + page);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The link targets and the anchor names of one page, as the help window's browser reads them.
struct TPageLinks
{
    // Link targets in document order, with duplicates kept and relative targets left as written;
    // they are resolved later against the page's own address.
    QStringList hrefs;
    // A set, because only membership is asked: whether a "#fragment" of some link names an anchor
    // on this page.
    QSet<QString> anchors;
};

// Parses the page with QTextDocument, so links and anchors are read as the rich-text browser reads
// them and not by searching the raw HTML text. Every fragment of every block is visited: a
// fragment whose format carries an anchorHref adds that target, and each anchor name in its format
// goes into the set.
TPageLinks linksOf(const QString &page)
{
    QTextDocument doc;
    doc.setHtml(pageText(page));
    TPageLinks links;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.anchorHref().isEmpty())
                links.hrefs << format.anchorHref();
            for (const QString &name : format.anchorNames())
                links.anchors.insert(name);
        }
    return links;
}

// What is wrong with a "page#anchor" target of the manual; empty when it exists.
QString targetProblem(const QUrl &target)
{
    // The scheme and path are checked first, so a target outside "qrc:/help/" is reported before
    // any page lookup; for example, an https link gives "leaves the manual".
    if (target.scheme() != QLatin1String("qrc") || !target.path().startsWith(QLatin1String("/help/")))
        return QStringLiteral("leaves the manual");
    // QUrl::fileName keeps only the last path segment, and that name is what Pages() has to
    // contain.
    const QString page = target.fileName();
    if (!TfmHelp::Pages().contains(page))
        return QStringLiteral("no such page");
    // The anchor check parses the target page again and runs only when the target has a fragment;
    // for "qrc:/help/recurring.html#nowhere" the page exists but the anchor does not, so the
    // result is "no such anchor".
    if (target.hasFragment() && !linksOf(page).anchors.contains(target.fragment()))
        return QStringLiteral("no such anchor");
    return {};
}

// TearDown deletes whatever TfmHelp::Current() reports, so a help window opened by ShowHelpFor or
// F1 in one test cannot carry into the next, and it puts back the URL opener that catchUrls
// replaced.
struct HelpWindowTest : ::testing::Test
{
    void TearDown() override
    {
        delete TfmHelp::Current();
        SetUrlOpener(previous);
    }
    // Records the addresses handed to the browser instead of opening them.
    void catchUrls()
    {
        // SetUrlOpener returns the opener it replaces; that one is kept in previous for TearDown.
        // Returning true tells callers such as OpenURL that the address was opened.
        previous = SetUrlOpener([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
    }
    // Addresses in the order they were handed over, stored as QUrl::toString().
    QStringList opened;
    TUrlOpener previous;
};

TEST_F(HelpWindowTest, EveryPageLoadsUnderItsTitleInTheContents)
{
    // Both lists are sorted before they are compared, so the order of the contents does not
    // matter, but a file missing from the contents or a listed page with no file both fail.
    QStringList files = QDir(QStringLiteral(":/help")).entryList(QDir::Files);
    QStringList pages = TfmHelp::Pages();
    files.sort();
    pages.sort();
    EXPECT_EQ(files, pages) << "every page of the manual is in its contents: "
                            << files.join(QLatin1Char(' ')).toStdString();

    TfmHelp window;
    window.show();
    // The contents list has one row per entry of Pages(), so row i below is expected to belong to
    // Pages()[i].
    ASSERT_EQ(window.lbContents->count(), TfmHelp::Pages().size());
    for (int i = 0; i < TfmHelp::Pages().size(); ++i) {
        const QString page = TfmHelp::Pages()[i];
        window.ShowPage(page);
        const QString title = TfmHelp::PageTitle(page);
        EXPECT_FALSE(title.isEmpty()) << page.toStdString();
        EXPECT_EQ(window.CurrentPage(), page);
        EXPECT_EQ(window.tbPage->documentTitle(), title) << page.toStdString();
        // More than 300 characters of plain text: a page that loaded empty or as a stub fails
        // here, even when its title is right.
        EXPECT_GT(window.tbPage->toPlainText().size(), 300) << page.toStdString();
        EXPECT_EQ(window.lbContents->item(i)->text(), title);
        // Showing a page by name also moves the contents selection to that page's row.
        EXPECT_EQ(window.lbContents->currentRow(), i) << page.toStdString();
    }
}

TEST_F(HelpWindowTest, EveryLinkLeadsToAPageAndAnchorOfTheManual)
{
    QStringList problems;
    int links = 0;
    for (const QString &page : TfmHelp::Pages()) {
        // Each page's links are resolved against that page's own address, so relative targets end
        // up where the browser would take them from that page.
        const QUrl source = TfmHelp::PageBase().resolved(QUrl(page));
        for (const QString &href : linksOf(page).hrefs) {
            ++links;
            const QString problem = targetProblem(source.resolved(QUrl(href)));
            if (!problem.isEmpty())
                problems << page + QStringLiteral(" -> ") + href + QStringLiteral(": ") + problem;
        }
    }
    // Every broken link is collected first and reported in one message, one line per link, instead
    // of stopping at the first.
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // A lower bound on the link count, so a parse that finds no links at all cannot pass the
    // empty-problems check.
    EXPECT_GT(links, 30);
    // The check itself sees a broken target.
    EXPECT_EQ(targetProblem(QUrl(QStringLiteral("qrc:/help/recurring.html#nowhere"))), QStringLiteral("no such anchor"));
    EXPECT_EQ(targetProblem(QUrl(QStringLiteral("qrc:/help/missing.html"))), QStringLiteral("no such page"));
}

TEST_F(HelpWindowTest, LinksContentsBackAndForward)
{
    TfmHelp window;
    window.show();
    window.ShowPage(QStringLiteral("getting-started.html"));
    // Back starts disabled, because the first page shown has no history behind it.
    EXPECT_FALSE(window.btBack->isEnabled());

    // Emitting anchorClicked drives the window's link handling directly, with a relative target as
    // a link inside a page would carry it, without finding the link on screen.
    Q_EMIT window.tbPage->anchorClicked(QUrl(QStringLiteral("recurring.html#approve")));
    EXPECT_EQ(window.CurrentPage(), QStringLiteral("recurring.html"));
    EXPECT_EQ(window.lbContents->currentItem()->text(), QStringLiteral("Recurring transactions"));

    // The row is found by the page's position in Pages(), which the first test ties to the
    // contents order; the click lands at the centre of that row.
    QListWidgetItem *import = window.lbContents->item(int(TfmHelp::Pages().indexOf(QStringLiteral("import.html"))));
    QTest::mouseClick(window.lbContents->viewport(), Qt::LeftButton, {},
                      window.lbContents->visualItemRect(import).center());
    EXPECT_EQ(window.CurrentPage(), QStringLiteral("import.html"));

    ASSERT_TRUE(window.btBack->isEnabled());
    // The history is getting-started, recurring, import; two Backs return to the start, where Back
    // is disabled again, and Forward goes to recurring.
    QTest::mouseClick(window.btBack, Qt::LeftButton);
    EXPECT_EQ(window.CurrentPage(), QStringLiteral("recurring.html"));
    QTest::mouseClick(window.btBack, Qt::LeftButton);
    EXPECT_EQ(window.CurrentPage(), QStringLiteral("getting-started.html"));
    EXPECT_FALSE(window.btBack->isEnabled());
    ASSERT_TRUE(window.btForward->isEnabled());
    QTest::mouseClick(window.btForward, Qt::LeftButton);
    EXPECT_EQ(window.CurrentPage(), QStringLiteral("recurring.html"));
    EXPECT_EQ(window.btBack->text(), QStringLiteral("Back"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Help"));
}

TEST_F(HelpWindowTest, EscapeClosesTheWindowFromAnyOfItsControls)
{
    // Three controls must close the window on Escape, while Space in the page view and Down in the
    // contents are expected to leave it open.
    const struct
    {
        const char *control;
        Qt::Key key;
        bool closes;
    } cases[] = {
        {"tbPage", Qt::Key_Escape, true},
        {"lbContents", Qt::Key_Escape, true},
        {"btBack", Qt::Key_Escape, true},
        {"tbPage", Qt::Key_Space, false},
        {"lbContents", Qt::Key_Down, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        // Each case opens a new window through ShowHelpFor(nullptr) and holds it in a QPointer, so
        // the window being destroyed is seen as the pointer turning null.
        QPointer<TfmHelp> window = TfmHelp::ShowHelpFor(nullptr);
        ASSERT_NE(window, nullptr);
        auto *control = window->findChild<QWidget *>(QLatin1String(c.control));
        ASSERT_NE(control, nullptr);
        control->setFocus();
        QTest::keyClick(control, c.key);
        EXPECT_EQ(window->isVisible(), !c.closes) << c.key;
        // Deferred deletions are run here, so a window that closed and scheduled its own deletion
        // is destroyed now and its QPointer becomes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.isNull(), c.closes) << "a closed help window is gone, and F1 makes a new one";
        // This removes a window that stayed open; for a window already destroyed, data() is null
        // and the delete does nothing.
        delete window.data();
    }
}

TEST_F(HelpWindowTest, WebAddressesGoToTheBrowserAndNothingElseOpens)
{
    catchUrls();
    TfmHelp window;
    window.ShowPage(QStringLiteral("import.html"));
    // Only the https link is expected to reach the opener; the file, javascript and mailto clicks
    // that follow are dropped, and the window stays on its page.
    Q_EMIT window.tbPage->anchorClicked(QUrl(QStringLiteral("https://example.org/tips")));
    for (const char *other : {"file:///etc/passwd", "javascript:alert(1)", "mailto:someone@example.org"})
        Q_EMIT window.tbPage->anchorClicked(QUrl(QLatin1String(other)));
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/tips")});
    EXPECT_EQ(window.CurrentPage(), QStringLiteral("import.html"));

    opened.clear();
    EXPECT_TRUE(OpenWebPage(TWebPage::Feedback));
    // Only web addresses with a host are handed on: an ftp address and an https address with no
    // host are refused with false and never reach the opener.
    EXPECT_FALSE(OpenURL(QUrl(QStringLiteral("ftp://example.org/file"))));
    EXPECT_FALSE(OpenURL(QUrl(QStringLiteral("https:relative"))));
    EXPECT_EQ(opened, QStringList{WebPageUrl(TWebPage::Feedback).toString()});
}

TEST_F(HelpWindowTest, PageForTheWindowOrMainPageThatHasTheFocus)
{
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("fmMain"));
    auto *layout = new QVBoxLayout(&mainWindow);
    auto *sidebar = new QLineEdit(&mainWindow);
    auto *quickSchedule = new QWidget(&mainWindow);
    quickSchedule->setObjectName(QStringLiteral("tsAddSchedule"));
    auto *inQuickSchedule = new QLineEdit(quickSchedule);
    auto *pages = new QTabWidget(&mainWindow);
    pages->setObjectName(QStringLiteral("pcMain"));
    QWidget *inPage[4];
    const char *names[] = {"tsAllTransactions", "tsSchedule", "tsTransactionsByCategory", "tsTotal"};
    for (int i = 0; i < 4; ++i) {
        // Each page is created without a parent; addTab reparents it into the tab widget, so
        // mainWindow ends up owning it.
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(names[i]));
        inPage[i] = new QLineEdit(page);
        pages->addTab(page, QLatin1String(names[i]));
    }
    layout->addWidget(sidebar);
    layout->addWidget(quickSchedule);
    layout->addWidget(pages);
    // The dialogs live on the stack and are declared after mainWindow, so they are destroyed first
    // and leave its children before mainWindow deletes the rest.
    QDialog category(&mainWindow);
    category.setObjectName(QStringLiteral("fmCategory"));
    auto *name = new QLineEdit(&category);
    QDialog csv(&mainWindow);
    csv.setObjectName(QStringLiteral("fmCSVConfig"));
    auto *column = new QLineEdit(&csv);
    // With no parent and no object name, this dialog matches nothing and is expected to get the
    // fallback page.
    QDialog unknown;
    auto *inUnknown = new QLineEdit(&unknown);

    struct Case
    {
        QWidget *focus;
        int shownPage;
        const char *expected;
    };
    // A field inside a tab page gets that page's help; the sidebar and the main window itself
    // follow whichever tab is shown (tab 1 gives recurring, tab 3 gives reports); the
    // quick-schedule panel gives recurring even while tab 0 is shown; the dialogs give their own
    // pages, and an unknown dialog or no focus gives getting-started.
    const Case cases[] = {
        {inPage[0], 0, "transactions.html"},  {inPage[1], 1, "recurring.html"},
        {inPage[2], 2, "categories.html"},    {inPage[3], 3, "reports.html"},
        {sidebar, 1, "recurring.html"},       {sidebar, 3, "reports.html"},
        {inQuickSchedule, 0, "recurring.html"}, {&mainWindow, 2, "categories.html"},
        {name, 0, "categories.html"},         {column, 0, "import.html#csv"},
        {inUnknown, 0, "getting-started.html"}, {nullptr, 0, "getting-started.html"},
    };
    for (const Case &c : cases) {
        pages->setCurrentIndex(c.shownPage);
        const QString page = TfmHelp::PageFor(c.focus);
        EXPECT_EQ(page, QLatin1String(c.expected)) << c.expected << " got " << page.toStdString();
        // Each answer of PageFor must also name a page, and an anchor when it has one, that exists
        // in the manual.
        EXPECT_EQ(targetProblem(TfmHelp::PageBase().resolved(QUrl(page))), QString()) << c.expected;
    }
}

struct HelpKeyTest : TUiBudgetFixture
{
    void TearDown() override
    {
        // The help window goes before the budget fixture's own teardown; the editor it may be
        // parented to is a local of the test and is already gone by then.
        delete TfmHelp::Current();
        TUiBudgetFixture::TearDown();
    }
};

TEST_F(HelpKeyTest, F1InTheTransactionEditorOpensItsPageBesideTheModalEditor)
{
    InstallHelpKey();
    InstallHelpKey(); // a second call adds no second filter
    TfmTransaction editor(*dm);
    // With application-wide modality, the help window can only take input while the editor is open
    // if it belongs to the editor; this is checked below.
    editor.setWindowModality(Qt::ApplicationModal);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto *notes = editor.findChild<QPlainTextEdit *>();
    ASSERT_NE(notes, nullptr);
    notes->setFocus();
    // F1 with the focus in the notes field is expected to map to the transaction editor's page.
    QTest::keyClick(notes, Qt::Key_F1);

    TfmHelp *help = TfmHelp::Current();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->CurrentPage(), QStringLiteral("transactions.html"));
    // A modal dialog blocks every window that is not its own.
    EXPECT_EQ(help->parentWidget(), &editor);
    // An empty backward history shows the page was opened directly, not after some other page
    // first.
    EXPECT_EQ(help->tbPage->backwardHistoryCount(), 0) << "one F1 opens one page";

    // F1 inside the help window leaves it on its page.
    help->ShowPage(QStringLiteral("languages.html"));
    // F1 pressed inside the help window neither opens another window nor changes the page.
    QTest::keyClick(help->tbPage, Qt::Key_F1);
    EXPECT_EQ(TfmHelp::Current(), help);
    EXPECT_EQ(help->CurrentPage(), QStringLiteral("languages.html"));

    editor.close();
}

struct HelpMainWindowTest : MainWindowFixture
{
    void TearDown() override
    {
        delete TfmHelp::Current();
        SetUrlOpener(previous);
        MainWindowFixture::TearDown();
    }
    // Looks up a QAction of the main window by object name; a missing action gives null, and the
    // tests use the result directly.
    QAction *action(const char *name) { return window->findChild<QAction *>(QLatin1String(name)); }
    TUrlOpener previous;
};

TEST_F(HelpMainWindowTest, DocumentationOpensThePageShownAndWebCommandsOpenTheSite)
{
    // Main-window page 1 maps to recurring.html and page 2 to categories.html, the same mapping
    // the focus test expects for the tab pages.
    window->ShowPage(1);
    ASSERT_TRUE(action("Documentation1")->isEnabled());
    EXPECT_EQ(action("Documentation1")->shortcut(), QKeySequence(Qt::Key_F1));
    action("Documentation1")->trigger();
    ASSERT_NE(TfmHelp::Current(), nullptr);
    EXPECT_EQ(TfmHelp::Current()->CurrentPage(), QStringLiteral("recurring.html"));
    // Opened from the main window, the help window belongs to that window.
    EXPECT_EQ(TfmHelp::Current()->parentWidget(), window.get());

    window->ShowPage(2);
    action("Documentation1")->trigger();
    EXPECT_EQ(TfmHelp::Current()->CurrentPage(), QStringLiteral("categories.html"));

    QStringList opened;
    // The opener appends to this local list; TearDown puts the earlier opener back through
    // previous.
    previous = SetUrlOpener([&opened](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    action("OnlineHelp1")->trigger();
    action("SubmitBugReport1")->trigger();
    // The BitBtn2 button is expected to open the online-help address as well, which is the third
    // entry.
    QTest::mouseClick(child<QPushButton>("BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(opened, (QStringList{WebPageUrl(TWebPage::OnlineHelp).toString(),
                                   WebPageUrl(TWebPage::Feedback).toString(),
                                   WebPageUrl(TWebPage::OnlineHelp).toString()}));
    // The online-help address carries the program version in its query string.
    EXPECT_TRUE(opened.first().endsWith(QLatin1String("/gettips?version=1.9.3.2")));

    // The about box names the version and leads to the site as reached from it.
    opened.clear();
    QString aboutText;
    // The about box is modal, so trigger() does not return while it is open; a zero-delay timer
    // runs inside the box's event loop, reads its text and clicks its website button. That click
    // has to end the box for trigger() to return.
    QTimer::singleShot(0, [&aboutText] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // An ASSERT inside the lambda only leaves the lambda; without a box, aboutText stays empty
        // and the check after trigger() fails.
        ASSERT_NE(box, nullptr);
        aboutText = box->text();
        QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("btWebSite")), Qt::LeftButton);
    });
    action("About1")->trigger();
    EXPECT_TRUE(aboutText.contains(QLatin1String("1.9.3.2"))) << aboutText.toStdString();
    EXPECT_EQ(opened, QStringList{WebPageUrl(TWebPage::FromApp).toString()});
}

} // namespace
