#pragma once
// What the build fixes for updates and web links.
#include <QString>
#include <QUrl>

// Base64 of the key that signs version files; empty when the build has none.
QString BuiltInUpdateKey();
// The program's web site; the update files and web pages live below it.
QUrl SiteBaseUrl();
// The version of this program, as offered versions are compared with it.
QString OwnVersion();
