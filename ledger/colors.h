#pragma once
// Colour values as the budget files keep them: 32-bit toolkit values
// (0x00BBGGRR for RGB colours, 0xFF0000xx for system colours, presets of the
// category editor marked with 0x04000000), written as text.
// Painting converts to QColor elsewhere (QtGui is not part of the core).
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

using TColor = quint32;

constexpr TColor clBlack = 0x00000000;
constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clWindow = 0xFF000005;      // window background: "no colour" for a category
constexpr TColor clWindowText = 0xFF000008;  // default text colour of a category
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// Marker carried by the 27 preset colours of the category editor on top of 0xBBGGRR.
constexpr TColor PresetColorMarker = 0x04000000;
// Marker of system colours: the low byte is the index of the system colour.
constexpr TColor SystemColorMarker = 0xFF000000;

struct TColorIdent
{
    const char *Name;
    TColor Value;
};

// The toolkit's colour table: every identifier a stored colour text may use.
const QList<TColorIdent> &colorIdentTable();

// Identifier of a value ("clWindow"), or nullopt when the table has none.
std::optional<QString> colorToIdent(TColor value);
// Value of an identifier (letter case ignored), or nullopt.
std::optional<TColor> identToColor(QStringView name);

// Stored text of a colour: its identifier when it has one, otherwise "$" and
// eight upper-case hexadecimal digits ("$04CC99FF" for a preset).
QString colorToString(TColor value);
// Reads an identifier, "$" with 1 to 8 hexadecimal digits, or a decimal number
// (-2147483648 .. 4294967295, a negative one taken as its 32-bit pattern).
// nullopt for empty or unreadable text.
std::optional<TColor> stringToColor(QStringView text);
// stringToColor, or fallback when the text is empty or unreadable.
TColor stringToColorOr(QStringView text, TColor fallback);

// Kind of a value, for painting.
bool isSystemColor(TColor value);   // 0xFF0000xx
bool isPresetColor(TColor value);   // 0x04BBGGRR
// The 0xBBGGRR part of an RGB or preset colour.
constexpr TColor colorRgbPart(TColor value) { return value & 0x00FFFFFF; }

// The 27 preset colours of the category editor in grid order: blue outermost,
// then green, then red, each in 0x99, 0xCC, 0xFF; first 0x04999999, last 0x04FFFFFF.
const QList<TColor> &presetColors();
constexpr TColor LastPresetColor = 0x04FFFFFF;
