/*
 * Builds addresses of pages below a configured site and refuses any that would leave it.
 * SitePageUrl normalizes the base, resolves the page as a relative reference and checks that
 * scheme, authority and path prefix stayed the same; WebPageUrl maps each TWebPage to such a page.
 */
#include "web_links.h"

#include "build_settings.h"

namespace {
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}
} // namespace

QUrl SitePageUrl(const QUrl &site, const QString &page)
{
    if (!isWebAddress(site))
        return {};
    // A base without the closing "/" would lose its last path segment when resolved.
    QUrl base = site;
    base.setQuery(QString());
    base.setFragment(QString());
    if (!base.path().endsWith(QLatin1Char('/')))
        base.setPath(base.path() + QLatin1Char('/'));
    QString relative = page;
    // Leading slashes are dropped so "/x" or "//host" cannot replace the base path or host.
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    if (relative.isEmpty())
        return base;
    const QUrl reference(relative, QUrl::StrictMode);
    if (!reference.isValid() || !reference.isRelative())
        return {};
    const QUrl url = base.resolved(reference);
    // "../x" below base path /app/ resolves to /x, which fails the prefix test.
    if (!isWebAddress(url) || url.scheme() != base.scheme() || url.authority() != base.authority()
        || !url.path().startsWith(base.path()))
        return {};
    return url;
}

QUrl WebPageUrl(TWebPage page, const QUrl &site)
{
    // Added only for the help and from-app pages.
    const QString version = QStringLiteral("?version=") + OwnVersion();
    switch (page) {
    case TWebPage::OnlineHelp: return SitePageUrl(site, QStringLiteral("gettips") + version);
    case TWebPage::Feedback: return SitePageUrl(site, QStringLiteral("feedback"));
    case TWebPage::Download: return SitePageUrl(site, QStringLiteral("download"));
    case TWebPage::Home: return SitePageUrl(site, QString());
    case TWebPage::FromApp: return SitePageUrl(site, QStringLiteral("fromapp") + version);
    }
    return {};
}

QUrl WebPageUrl(TWebPage page) { return WebPageUrl(page, SiteBaseUrl()); }
