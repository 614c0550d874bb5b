#pragma once
// Opening web pages in the user's browser.
#include "update/web_links.h"

#include <QUrl>
#include <functional>

// Opens an http or https address in the user's browser; anything else is ignored.
bool OpenURL(const QUrl &url);
// Opens one of the program's pages on its web site.
bool OpenWebPage(TWebPage page);

// What OpenURL hands an address to (the desktop's handler unless replaced, as
// tests do). Returns the one it replaces.
using TUrlOpener = std::function<bool(const QUrl &)>;
TUrlOpener SetUrlOpener(TUrlOpener opener);
