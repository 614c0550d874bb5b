/*
 * Checks an address and hands it to a replaceable opener kept in a function-local static, which
 * defaults to the desktop handler.
 */
#include "open_url.h"

#include <QDesktopServices>

#include <utility>

namespace {
TUrlOpener &opener()
{
    static TUrlOpener current = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return current;
}
} // namespace

bool OpenURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Addresses that are invalid, have no host, or use any scheme but http or https are refused.
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    return opener() && opener()(url);
}

bool OpenWebPage(TWebPage page) { return OpenURL(WebPageUrl(page)); }

// Returns the previous opener, so a test can restore it.
TUrlOpener SetUrlOpener(TUrlOpener replacement) { return std::exchange(opener(), std::move(replacement)); }
