// web-links: the addresses of the web site's pages that the program opens.
#include "cli.h"

#include "update/build_settings.h"
#include "update/web_links.h"

namespace {

// --site replaces SiteBaseUrl. An empty page name is used as a probe: if SitePageUrl gives an
// empty URL for it, the site is rejected and nothing is printed on stdout.
int listWebLinks(const TCliArgs &args)
{
    const QUrl site = args.has(QStringLiteral("--site")) ? QUrl(args.value(QStringLiteral("--site")))
                                                         : SiteBaseUrl();
    if (SitePageUrl(site, QString()).isEmpty()) {
        cliErr() << site.toString() << ": not an http or https address\n";
        return cliFailed;
    }
    // Fixed printing order; each line is the name, a tab, then the page's address below the site.
    const std::pair<const char *, TWebPage> pages[] = {
        {"online-help", TWebPage::OnlineHelp}, {"feedback", TWebPage::Feedback}, {"download", TWebPage::Download},
        {"home", TWebPage::Home},              {"from-app", TWebPage::FromApp},
    };
    for (const auto &[name, page] : pages)
        cliOut() << name << "\t" << WebPageUrl(page, site).toString() << "\n";
    // Flushed before returning, so every line is out before the command ends.
    cliOut().flush();
    return cliOk;
}

const TCliRegistration webLinks(QStringLiteral("web-links"),
    {QStringLiteral("web-links [--site URL]  the web pages the program opens, below this build's site or URL"),
     {QStringLiteral("--site")}, listWebLinks});

} // namespace
