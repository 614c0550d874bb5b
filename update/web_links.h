#pragma once
// Addresses of the pages on the program's web site. Only http and https
// addresses below the configured site are ever built.
#include <QString>
#include <QUrl>

enum class TWebPage
{
    OnlineHelp, // tips for this version
    Feedback,   // bug reports and suggestions
    Download,   // the download page for people
    Home,       // the site's home page
    FromApp,    // the home page as reached from this version
};

// page (a path with an optional query, with or without a leading "/") below
// site. Empty when site is not an http(s) address with a host, or when page
// would lead off the site.
QUrl SitePageUrl(const QUrl &site, const QString &page);

// The address of one of the program's pages below site.
QUrl WebPageUrl(TWebPage page, const QUrl &site);
// The same below this build's web site.
QUrl WebPageUrl(TWebPage page);
