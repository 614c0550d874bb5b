/*
 * Parses an amount typed in the locale's form, or in the other common form, into Money, and
 * refuses with a reason anything that could mean two things. ReadTypedAmount first peels off
 * parentheses, the currency symbol and the sign. It then collects ASCII digits and one Separator
 * per separator, picks the decimal point if there is one, checks the thousands groups before it
 * and the decimals after it, and parses the rebuilt plain text. TypedAmountMessage turns a refusal
 * into text from the message objects below, and TypedAmountMessages hands those objects out for
 * translation.
 */
#include "ledger/typed_amount.h"

#include "i18n/message_text.h"

#include <algorithm>
#include <vector>

namespace {

// Texts of section TDM, keys 30100 to 30105. All of them except the empty message take the trimmed
// input as their argument.
TMessageText msgNotANumber(u"TDM", 30100);
TMessageText msgTooManyDecimals(u"TDM", 30101);
TMessageText msgAmbiguous(u"TDM", 30102);
TMessageText msgBadGrouping(u"TDM", 30103);
TMessageText msgTooLarge(u"TDM", 30104);
TMessageText msgEmpty(u"TDM", 30105);

enum class Kind { Dot, Comma, Blank, Apostrophe, DecimalOnly, GroupOnly };

struct Separator
{
    Kind kind;
    QChar ch;
    // Counts the digits read so far. Two separators with the same count sit side by side, and the
    // difference between two counts is the size of a group.
    int digitsBefore; // digits of the number before this separator
};

std::optional<Kind> separatorKind(QChar c)
{
    switch (c.unicode()) {
    case '.': return Kind::Dot;
    case ',': return Kind::Comma;
    case ' ':
    case 0x00A0: // no-break space
    case 0x2009: // thin space
    case 0x202F: // narrow no-break space
        return Kind::Blank;
    case '\'':
    case 0x2019: return Kind::Apostrophe;
    case 0x066B: return Kind::DecimalOnly; // Arabic decimal separator
    case 0x066C: return Kind::GroupOnly;   // Arabic thousands separator
    default: return std::nullopt;
    }
}

bool isDecimalCandidate(Kind k) { return k == Kind::Dot || k == Kind::Comma || k == Kind::DecimalOnly; }

// Removes the piece from one end only, trying the start first. With an empty piece the text is
// just trimmed.
QStringView stripAround(QStringView s, QStringView piece)
{
    s = s.trimmed();
    if (piece.isEmpty())
        return s;
    if (s.startsWith(piece))
        s = s.sliced(piece.size()).trimmed();
    else if (s.endsWith(piece))
        s = s.chopped(piece.size()).trimmed();
    return s;
}

// Groups between separators: the first one to three digits, the others three.
bool groupsValid(const std::vector<int> &groupEnds)
{
    int previous = 0;
    for (size_t i = 0; i < groupEnds.size(); ++i) {
        // "1,234,567" gives ends 1, 4 and 7, so sizes 1, 3 and 3, which pass. "1.5.6" gives ends
        // 1, 2 and 3, and its second size of 1 fails.
        const int size = groupEnds[i] - previous;
        if (i == 0 ? (size < 1 || size > 3) : size != 3)
            return false;
        previous = groupEnds[i];
    }
    return true;
}

TTypedAmount refuse(TAmountProblem p) { return TTypedAmount{std::nullopt, p}; }

} // namespace

TTypedAmount ReadTypedAmount(QStringView text, const QLocale &locale)
{
    QStringView s = text.trimmed();
    if (s.isEmpty())
        return refuse(TAmountProblem::Empty);

    bool negative = false;
    // The accounting form "(5.00)" is negative. A minus inside it as well, as in "(-5)", is
    // refused below.
    if (s.size() >= 2 && s.front() == QLatin1Char('(') && s.back() == QLatin1Char(')')) {
        negative = true;
        s = s.sliced(1, s.size() - 2).trimmed();
    }
    const QString currency = locale.currencySymbol(QLocale::CurrencySymbol);
    // The symbol is stripped both before and after the sign. Where the symbol is $, both "$-5" and
    // "-$5" reach the digit loop as "5".
    s = stripAround(s, currency);
    if (!s.isEmpty()) {
        const QChar c = s.front();
        // Accepts the ASCII hyphen, the Unicode minus sign and the locale's own negative sign.
        const bool minus = c == QLatin1Char('-') || c == QChar(0x2212) || locale.negativeSign() == QString(c);
        if (minus || c == QLatin1Char('+')) {
            if (negative && minus)
                return refuse(TAmountProblem::NotANumber);
            negative = negative || minus;
            s = s.sliced(1);
        }
    }
    s = stripAround(s, currency);
    if (s.isEmpty())
        return refuse(TAmountProblem::NotANumber);

    QString digits;
    std::vector<Separator> seps;
    for (const QChar c : s) {
        const int d = c.digitValue();
        // digitValue also accepts digits of other scripts. Each one is rewritten as its ASCII
        // digit, so Money::parse sees plain text.
        if (d >= 0 && d <= 9 && c.isDigit()) {
            digits += QChar(u'0' + d);
            continue;
        }
        const std::optional<Kind> k = separatorKind(c);
        if (!k)
            return refuse(TAmountProblem::NotANumber);
        // Two separators with no digit between them, as in "1,,5", are refused.
        if (!seps.empty() && seps.back().digitsBefore == int(digits.size()))
            return refuse(TAmountProblem::NotANumber); // two separators in a row
        seps.push_back({*k, c, int(digits.size())});
    }
    if (digits.isEmpty())
        return refuse(TAmountProblem::NotANumber);

    // Which separator, if any, starts the decimals.
    int decimalAt = -1;
    bool hasDot = false, hasComma = false;
    int candidates = 0;
    for (const Separator &sep : seps) {
        hasDot = hasDot || sep.kind == Kind::Dot;
        hasComma = hasComma || sep.kind == Kind::Comma;
        candidates += isDecimalCandidate(sep.kind) ? 1 : 0;
    }
    const int last = int(seps.size()) - 1;
    // If dot and comma are mixed, or any blank, apostrophe or Arabic separator is present, the
    // last separator is the decimal point: "1.234,56" and "1 234,56" both take the comma. A lone
    // dot or comma is a decimal point unless exactly three digits follow a nonzero whole part.
    if (candidates > 0) {
        const Separator &lastSep = seps[size_t(last)];
        const bool mixed = hasDot && hasComma;
        const bool otherGroups = int(seps.size()) > candidates;
        if (mixed || otherGroups || std::any_of(seps.begin(), seps.end(), [](const Separator &x) {
                return x.kind == Kind::DecimalOnly;
            })) {
            // The last one is the decimal point; it must be the only one of its kind.
            if (!isDecimalCandidate(lastSep.kind))
                return refuse(TAmountProblem::BadGrouping);
            for (int i = 0; i < last; ++i)
                if (seps[size_t(i)].kind == lastSep.kind)
                    return refuse(TAmountProblem::BadGrouping);
            decimalAt = last;
        } else if (candidates == 1) {
            const int after = int(digits.size()) - lastSep.digitsBefore;
            const int before = lastSep.digitsBefore;
            // "12,50", ",50" and "0,125" are read as decimals here, and "0,125" then fails for
            // having three decimals. "1,234" is accepted only where the locale groups with that
            // character and does not also use it as decimal point; elsewhere it is ambiguous.
            if (after != 3 || before == 0 || digits.front() == QLatin1Char('0')) {
                decimalAt = last;
            } else {
                const QString group = locale.groupSeparator();
                const QString point = locale.decimalPoint();
                const bool localeGroups = group == QString(lastSep.ch) && point != QString(lastSep.ch);
                if (!localeGroups)
                    return refuse(TAmountProblem::Ambiguous);
            }
        }
        // Otherwise one kind repeated: thousands separators only.
    }

    std::vector<int> groupEnds;
    Kind groupKind = Kind::Blank;
    // Every separator before the decimal point must be the same kind as the first one. The decimal
    // point, if any, ends the groups.
    for (int i = 0; i < int(seps.size()); ++i) {
        if (i == decimalAt)
            break;
        const Separator &sep = seps[size_t(i)];
        if (!groupEnds.empty() && sep.kind != groupKind)
            return refuse(TAmountProblem::BadGrouping);
        groupKind = sep.kind;
        groupEnds.push_back(sep.digitsBefore);
    }
    // With no decimal point, all digits are whole. The end of the whole part closes the last
    // group.
    const int wholeDigits = decimalAt >= 0 ? seps[size_t(decimalAt)].digitsBefore : int(digits.size());
    if (!groupEnds.empty()) {
        groupEnds.push_back(wholeDigits);
        if (!groupsValid(groupEnds))
            return refuse(TAmountProblem::BadGrouping);
    }
    if (int(digits.size()) - wholeDigits > 2)
        return refuse(TAmountProblem::TooManyDecimals);

    // An empty whole part, as in ",50", becomes "0", so the text reads "0.50".
    QString plain = digits.left(wholeDigits);
    if (plain.isEmpty())
        plain = QStringLiteral("0");
    if (wholeDigits < digits.size())
        plain += QLatin1Char('.') + digits.mid(wholeDigits);
    std::optional<Money> value = Money::parse(plain);
    // A failed parse is reported as TooLarge, as is a raw value above Money::MaxRaw.
    if (!value || value->raw() > Money::MaxRaw)
        return refuse(TAmountProblem::TooLarge);
    // The sign is applied last, to the parsed magnitude.
    return TTypedAmount{negative ? -*value : *value, TAmountProblem::None};
}

QList<TMessageText *> TypedAmountMessages()
{
    // Pointers to the six file-level texts, so the translation table can fill them in place.
    return {&msgNotANumber, &msgTooManyDecimals, &msgAmbiguous, &msgBadGrouping, &msgTooLarge, &msgEmpty};
}

QString TypedAmountMessage(TAmountProblem problem, const QString &text)
{
    // Every message except Empty quotes the text trimmed as typed. None, and any value outside the
    // enum, give empty text.
    const QString shown = text.trimmed();
    switch (problem) {
    case TAmountProblem::None: return {};
    case TAmountProblem::Empty: return msgEmpty.text();
    case TAmountProblem::NotANumber: return msgNotANumber.format({shown});
    case TAmountProblem::Ambiguous: return msgAmbiguous.format({shown});
    case TAmountProblem::TooManyDecimals: return msgTooManyDecimals.format({shown});
    case TAmountProblem::BadGrouping: return msgBadGrouping.format({shown});
    case TAmountProblem::TooLarge: return msgTooLarge.format({shown});
    }
    return {};
}
