/*
 * Converts between 32-bit colour values and the text stored for them, and sorts values into kinds.
 * One static table of identifiers backs both lookups. colorToString writes an identifier when
 * there is one, otherwise "$" and eight hexadecimal digits. stringToColor accepts identifiers, "$"
 * hex and decimal text, so the text colorToString writes reads back to the same value. The preset
 * grid is built once, on first use.
 */
#include "ledger/colors.h"

const QList<TColorIdent> &colorIdentTable()
{
    // Built on the first call. Both lookups scan it in order and return the first matching entry.
    static const QList<TColorIdent> table = {
        {"clBlack", 0x00000000},
        {"clMaroon", 0x00000080},
        {"clGreen", 0x00008000},
        {"clOlive", 0x00008080},
        {"clNavy", 0x00800000},
        {"clPurple", 0x00800080},
        {"clTeal", 0x00808000},
        {"clGray", 0x00808080},
        {"clSilver", 0x00C0C0C0},
        {"clRed", 0x000000FF},
        {"clLime", 0x0000FF00},
        {"clYellow", 0x0000FFFF},
        {"clBlue", 0x00FF0000},
        {"clFuchsia", 0x00FF00FF},
        {"clAqua", 0x00FFFF00},
        {"clWhite", 0x00FFFFFF},
        {"clMoneyGreen", 0x00C0DCC0},
        {"clSkyBlue", 0x00F0CAA6},
        {"clCream", 0x00F0FBFF},
        {"clMedGray", 0x00A4A0A0},
        {"clActiveBorder", 0xFF00000A},
        {"clActiveCaption", 0xFF000002},
        {"clAppWorkSpace", 0xFF00000C},
        {"clBackground", 0xFF000001},
        {"clBtnFace", 0xFF00000F},
        {"clBtnHighlight", 0xFF000014},
        {"clBtnShadow", 0xFF000010},
        {"clBtnText", 0xFF000012},
        {"clCaptionText", 0xFF000009},
        {"clDefault", 0x20000000},
        {"clGradientActiveCaption", 0xFF00001B},
        {"clGradientInactiveCaption", 0xFF00001C},
        {"clGrayText", 0xFF000011},
        {"clHighlight", 0xFF00000D},
        {"clHighlightText", 0xFF00000E},
        {"clHotLight", 0xFF00001A},
        {"clInactiveBorder", 0xFF00000B},
        {"clInactiveCaption", 0xFF000003},
        {"clInactiveCaptionText", 0xFF000013},
        {"clInfoBk", 0xFF000018},
        {"clInfoText", 0xFF000017},
        {"clMenu", 0xFF000004},
        {"clMenuBar", 0xFF00001E},
        {"clMenuHighlight", 0xFF00001D},
        {"clMenuText", 0xFF000007},
        {"clNone", 0x1FFFFFFF},
        {"clScrollBar", 0xFF000000},
        {"cl3DDkShadow", 0xFF000015},
        {"cl3DLight", 0xFF000016},
        {"clWindow", 0xFF000005},
        {"clWindowFrame", 0xFF000006},
        {"clWindowText", 0xFF000008},
    };
    return table;
}

std::optional<QString> colorToIdent(TColor value)
{
    for (const TColorIdent &ident : colorIdentTable()) {
        if (ident.Value == value)
            return QString::fromLatin1(ident.Name);
    }
    return std::nullopt;
}

std::optional<TColor> identToColor(QStringView name)
{
    for (const TColorIdent &ident : colorIdentTable()) {
        if (name.compare(QLatin1String(ident.Name), Qt::CaseInsensitive) == 0)
            return ident.Value;
    }
    return std::nullopt;
}

QString colorToString(TColor value)
{
    if (std::optional<QString> ident = colorToIdent(value))
        return *ident;
    // The hex digits are zero-padded to width 8 and upper-cased, e.g. 0x04CC99FF gives "$04CC99FF"
    // and 0xFF gives "$000000FF".
    return QStringLiteral("$%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<TColor> stringToColor(QStringView text)
{
    // Blanks around the text are ignored; an identifier is tried before either numeric form.
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (std::optional<TColor> ident = identToColor(text))
        return ident;
    bool ok = false;
    if (text.startsWith(QLatin1Char('$'))) {
        const QStringView digits = text.mid(1);
        // Limiting the text to eight digits keeps the value within 32 bits, so toUInt cannot go
        // out of range.
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        // Only 0-9, a-f and A-F may follow "$". A sign, a blank or any other character makes the
        // whole text unreadable.
        for (QChar c : digits) {
            const char16_t u = c.unicode();
            const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
            if (!hex)
                return std::nullopt;
        }
        const quint32 value = digits.toUInt(&ok, 16);
        return ok ? std::optional<TColor>(value) : std::nullopt;
    }
    // Decimal: only an optional "-" and digits (no "+", no blanks inside).
    const QStringView digits = text.startsWith(QLatin1Char('-')) ? text.mid(1) : text;
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    // The whole text, sign included, is converted and checked against both the signed and the
    // unsigned 32-bit range. A negative value keeps its bit pattern, e.g. "-1" becomes 0xFFFFFFFF.
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok || value < -2147483648LL || value > 0xFFFFFFFFLL)
        return std::nullopt;
    return TColor(quint32(value));
}

TColor stringToColorOr(QStringView text, TColor fallback)
{
    return stringToColor(text).value_or(fallback);
}

bool isSystemColor(TColor value)
{
    // Only the low byte may vary, e.g. 0xFF000005 is a system colour and 0xFF010005 is not.
    return (value & 0xFFFFFF00) == SystemColorMarker;
}

bool isPresetColor(TColor value)
{
    // Only the top byte is tested; plain RGB values have 0 there and so are never presets.
    return (value & 0xFF000000) == PresetColorMarker;
}

const QList<TColor> &presetColors()
{
    static const QList<TColor> presets = [] {
        const TColor steps[] = {0x99, 0xCC, 0xFF};
        QList<TColor> list;
        for (TColor blue : steps)
            for (TColor green : steps)
                for (TColor red : steps)
                    list.append(PresetColorMarker + blue * 0x10000 + green * 0x100 + red);
        return list;
    }();
    return presets;
}
