// The web site's pages: built below the configured site, only as http(s).
#include <gtest/gtest.h>

#include "update/self_updater.h"
#include "update/web_links.h"

namespace {

// The site's path is kept and the page follows it after exactly one slash. A single closing slash
// on the site and an opening slash on the page merge into one, but a doubled slash already in the
// site stays. The scheme and host come out in lower case, the site's query and fragment are
// dropped, and an empty page gives the site path with a closing slash.
TEST(WebLinks, PagesJoinTheSiteWithOrWithoutClosingSlash)
{
    struct Case { const char *site; const char *page; const char *expected; };
    for (const Case &c : {
             Case{"https://www.tallowby.org", "/feedback", "https://www.tallowby.org/feedback"},
             Case{"https://www.tallowby.org/", "/feedback", "https://www.tallowby.org/feedback"},
             Case{"https://www.tallowby.org//", "feedback", "https://www.tallowby.org//feedback"},
             Case{"https://example.org/tallowby", "gettips?version=1.9.3.2",
                  "https://example.org/tallowby/gettips?version=1.9.3.2"},
             Case{"https://example.org/tallowby/", "/gettips?version=1.9.3.2",
                  "https://example.org/tallowby/gettips?version=1.9.3.2"},
             Case{"http://127.0.0.1:8080", "download", "http://127.0.0.1:8080/download"},
             Case{"HTTPS://Example.org/a?x=1#top", "download", "https://example.org/a/download"},
             Case{"https://example.org/tallowby", "", "https://example.org/tallowby/"},
             // A page never names another host, however many slashes it starts with.
             Case{"https://example.org/", "//elsewhere.example/feedback",
                  "https://example.org/elsewhere.example/feedback"},
         }) {
        EXPECT_EQ(SitePageUrl(QUrl(QString::fromLatin1(c.site)), QString::fromLatin1(c.page)).toString(),
                  QString::fromLatin1(c.expected))
            << c.site << " + " << c.page;
    }
}

// Every case must give an empty QUrl. The cases are a scheme other than http or https, no scheme
// or no host, a page with its own scheme, and a page that climbs out of the site with "..".
TEST(WebLinks, RefusesAnythingButPagesOfAnHttpSite)
{
    struct Case { const char *site; const char *page; };
    for (const Case &c : {
             Case{"ftp://example.org/", "feedback"},
             Case{"file:///home/user/", "feedback"},
             Case{"javascript:alert(1)", "feedback"},
             Case{"mailto:someone@example.org", "feedback"},
             Case{"", "feedback"},
             Case{"https://", "feedback"},
             Case{"example.org", "feedback"},
             Case{"https://example.org/", "https://elsewhere.example/feedback"},
             Case{"https://example.org/", "javascript:alert(1)"},
             Case{"https://example.org/tallowby/", "../other/page"},
         }) {
        const QUrl url = SitePageUrl(QUrl(QString::fromLatin1(c.site)), QString::fromLatin1(c.page));
        // The message prints any address that got through.
        EXPECT_TRUE(url.isEmpty()) << c.site << " + " << c.page << " gave " << url.toString().toStdString();
    }
}

TEST(WebLinks, EachPageOfTheProgramHasItsAddress)
{
    const QUrl site(QStringLiteral("https://example.org/tallowby"));
    struct Case { TWebPage page; const char *expected; };
    for (const Case &c : {
             Case{TWebPage::OnlineHelp, "https://example.org/tallowby/gettips?version=1.9.3.2"},
             Case{TWebPage::Feedback, "https://example.org/tallowby/feedback"},
             Case{TWebPage::Download, "https://example.org/tallowby/download"},
             Case{TWebPage::Home, "https://example.org/tallowby/"},
             Case{TWebPage::FromApp, "https://example.org/tallowby/fromapp?version=1.9.3.2"},
         }) {
        EXPECT_EQ(WebPageUrl(c.page, site).toString(), QString::fromLatin1(c.expected));
    }
    EXPECT_TRUE(WebPageUrl(TWebPage::Feedback, QUrl(QStringLiteral("file:///tmp/"))).isEmpty());
    // The update window offers the same download page.
    EXPECT_EQ(TSelfUpdater(site, QString(), QByteArray()).DownloadPage(), WebPageUrl(TWebPage::Download, site));
    EXPECT_TRUE(TSelfUpdater(QUrl(QStringLiteral("file:///tmp/")), QString(), QByteArray()).DownloadPage().isEmpty());
    // This build's site is a web address, so every page has one.
    EXPECT_EQ(WebPageUrl(TWebPage::Download).scheme().left(4), QStringLiteral("http"));
}

} // namespace
