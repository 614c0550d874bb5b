#pragma once
// Small text helpers of the statement readers.

#include <QString>
#include <QStringView>

// Replaces every "&amp;" (any letter case) by "&"; no other entity is decoded.
QString DecodeAmpersand(const QString &text);

// Decodes the XML entities a statement's text may carry, in one pass: "&amp;",
// "&lt;", "&gt;", "&quot;", "&apos;" (any letter case) and character references
// ("&#39;", "&#x27;"). What a decoded "&" starts is not read again, so "&amp;lt;"
// gives "&lt;". Unknown or malformed entities, and references to no character,
// stay as written.
QString DecodeXmlEntities(const QString &text);

// Trims blanks and control characters (code 32 and below) at both ends; other
// white space such as a no-break space is text.
QString TrimBlanks(const QString &text);

// The file name without its folder ("/a/b/x.qif" -> "x.qif"; "\" counts too,
// for names that come from other systems).
QString FileNameWithoutFolder(const QString &fileName);

// Upper-cased extension without the dot ("x.qif" -> "QIF"; none -> "").
QString UpperFileExtension(const QString &fileName);

// Whole-number reading in the manner of the readers: optional blanks in front,
// optional sign, decimal digits, within 32 bits. False when not such a number.
bool TryTextToInt(QStringView text, int &value);
// Same, with a default for unreadable text.
int TextToIntDef(const QString &text, int defaultValue);
