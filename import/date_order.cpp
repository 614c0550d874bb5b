/*
 * Decides whether a statement's dates are month first or day first while the reader converts them.
 * TDateOrderChooser reads each distinct date text once in both orders and keeps both dates, with
 * counts of texts that fail in each order and of texts that read as two different days. Read
 * returns the date in the current order and, at most once and never when forced, tells the caller
 * to start the file over in the other order. Decision sums up these counts and Explanation words
 * them; texts such as "1/2/2019" are read by plain arithmetic instead of through TDateHelper.
 */
#include "import/date_order.h"

#include "import/date_helper.h"

namespace {

// A year written first has four digits ("2021-01-02", or "20210102"); two leading
// digits are a day or a month ("29/12/10" is no 10 December 2029).
bool leadingYear(const QString &text)
{
    // Leading blanks and control characters are skipped; "210102" counts six digits and so is no
    // year-first text.
    qsizetype at = 0;
    while (at < text.size() && text.at(at).unicode() <= u' ')
        ++at;
    qsizetype digits = 0;
    while (at + digits < text.size() && text.at(at + digits).isDigit())
        ++digits;
    return digits == 4 || digits == 8;
}

QDate readAs(const QString &text, const QString &format)
{
    QDate date;
    QString used = format;
    // A one-format list makes ConvertDate try only the order asked for, never the other one.
    if (TDateHelper::ConvertDate(text, date, used, QStringList{format}))
        return date;
    // Year first is never in doubt, so it counts for both orders.
    used = QStringLiteral("y/m/d");
    if (leadingYear(text) && TDateHelper::ConvertDate(text, date, used, QStringList{used}))
        return date;
    return QDate();
}

QString formatOf(TDateOrder order)
{
    return order == TDateOrder::DayFirst ? QStringLiteral("d/m/y") : QStringLiteral("m/d/y");
}

// The form nearly every statement writes, "1/2/2019": three numbers of one to
// four ASCII digits, none of them 0, between two "/" and nothing else. Such a
// text reads here as readAs reads it (month names, blanks, other separators
// and short forms are left to readAs); false for any other text.
bool plainParts(QStringView text, int (&parts)[3], int &firstDigits)
{
    // "1/2/2019" gives parts 1, 2, 2019 and firstDigits 1; "2019/01/02" gives firstDigits 4. A 0
    // part ("1/0/2019"), a fifth digit, a missing part ("1/2") or a leading "/" give false; values
    // stay at most 9999, so value cannot overflow.
    int part = 0;
    int digits = 0;
    int value = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9') {
            if (++digits > 4)
                return false;
            value = value * 10 + (c - u'0');
        } else if (c == u'/' && digits > 0 && part < 2) {
            if (part == 0)
                firstDigits = digits;
            parts[part++] = value;
            digits = value = 0;
        } else {
            return false;
        }
    }
    if (part != 2 || digits == 0)
        return false;
    parts[2] = value;
    return parts[0] > 0 && parts[1] > 0 && parts[2] > 0;
}

QDate plainDate(const int (&parts)[3], int dayAt, int monthAt, int yearAt)
{
    int year = parts[yearAt];
    // The same pivot as ConvertDate: 49 is 2049, 50 is 1950.
    if (year < 100)
        year += year < 50 ? 2000 : 1900;
    const int month = parts[monthAt];
    const int day = parts[dayAt];
    return QDate::isValid(year, month, day) ? QDate(year, month, day) : QDate();
}

// readAs for plain parts: the order's format, else year first when the first part has four digits.
QDate readPlainAs(const int (&parts)[3], int firstDigits, TDateOrder order)
{
    // Month first takes part 0 as the month, day first as the day. "13/1/2020" is invalid month
    // first and 13 January day first; "2020/1/13" fails in both orders, but four leading digits
    // fall back to year first, so both read 13 January.
    const QDate date = order == TDateOrder::DayFirst ? plainDate(parts, 0, 1, 2) : plainDate(parts, 1, 0, 2);
    return date.isValid() || firstDigits != 4 ? date : plainDate(parts, 2, 1, 0);
}

TDateOrder other(TDateOrder order)
{
    return order == TDateOrder::DayFirst ? TDateOrder::MonthFirst : TDateOrder::DayFirst;
}

} // namespace

TDateOrder LocaleDateOrder(const QLocale &locale)
{
    // The C locale writes dates as %m/%d/%y.
    if (locale.language() == QLocale::C)
        return TDateOrder::MonthFirst;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    // The first "d" and the first "M" decide: "dd.MM.yy" gives day first, "M/d/yy" month first,
    // and a format missing either letter counts as month first.
    const qsizetype day = format.indexOf(QLatin1Char('d'));
    const qsizetype month = format.indexOf(QLatin1Char('M'));
    return day >= 0 && month >= 0 && day < month ? TDateOrder::DayFirst : TDateOrder::MonthFirst;
}

QString DateOrderName(TDateOrder order)
{
    return order == TDateOrder::DayFirst ? QStringLiteral("DD/MM/YYYY") : QStringLiteral("MM/DD/YYYY");
}

QString TDateOrderDecision::Explanation() const
{
    const auto orderWords = [](TDateOrder o) {
        return o == TDateOrder::DayFirst ? QStringLiteral("day first") : QStringLiteral("month first");
    };
    const TDateOrder otherOrder = Order == TDateOrder::DayFirst ? TDateOrder::MonthFirst : TDateOrder::DayFirst;
    const QString name = Order == TDateOrder::DayFirst ? QStringLiteral("day first (DD/MM/YYYY)")
                                                       : QStringLiteral("month first (MM/DD/YYYY)");
    QString why;
    if (Forced)
        why = QStringLiteral("as chosen");
    else if (EitherWay && !Preset.isEmpty())
        why = QStringLiteral("the order of the preset \"%1\"; every date also reads %2, --dates %3 reads them the other way")
                  .arg(Preset, orderWords(otherOrder), Order == TDateOrder::DayFirst ? QStringLiteral("mdy") : QStringLiteral("dmy"));
    else if (EitherWay)
        why = QStringLiteral("every date also reads %1; this is the locale's order, --dates %2 reads them the other way")
                  .arg(orderWords(otherOrder), Order == TDateOrder::DayFirst ? QStringLiteral("mdy") : QStringLiteral("dmy"));
    else if (Same)
        why = QStringLiteral("every date reads the same in both orders");
    else if (Unread > 0)
        why = QStringLiteral("neither order reads every date");
    else
        why = QStringLiteral("the only order that reads every date");
    QString line = QStringLiteral("dates: %1, %2").arg(name, why);
    const auto count = [](int n) { return QStringLiteral("%1 date%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")); };
    // UnreadOther is the part of Unread that the other order reads, so the rest read in neither:
    // Unread 3 with UnreadOther 1 leaves 2 for the second clause.
    const int neither = Unread - UnreadOther;
    if (UnreadOther > 0)
        line += QStringLiteral("; %1 read%2 only %3 and %4 left unchecked")
                    .arg(count(UnreadOther), UnreadOther == 1 ? QStringLiteral("s") : QString(), orderWords(otherOrder),
                         UnreadOther == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    if (neither > 0)
        line += QStringLiteral("; %1 read%2 in neither order and %3 left unchecked")
                    .arg(count(neither), neither == 1 ? QStringLiteral("s") : QString(),
                         neither == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    return line;
}

TDateOrderChooser::TDateOrderChooser(TDateOrderRequest request)
    : m_order(request.Start), m_forced(request.Forced),
      // readAs turns the locale's separator into "/": a digit there would change what digits mean.
      m_plainDates(!TDateHelper::LocaleDateSeparator().front().isDigit())
{
}

QString TDateOrderChooser::Format() const { return formatOf(m_order); }

TDateOrderChooser::TBoth TDateOrderChooser::lookUp(QStringView text)
{
    if (!m_lastText.isNull() && text == m_lastText)
        return m_last;
    const QString key = text.toString();
    auto it = m_seen.constFind(key);
    // Each distinct text is evaluated and counted once; repeats, also after a restart, come from
    // m_seen and change no count.
    if (it == m_seen.cend()) {
        int parts[3];
        int firstDigits = 0;
        const bool plain = m_plainDates && plainParts(key, parts, firstDigits);
        const TBoth both = plain ? TBoth{readPlainAs(parts, firstDigits, TDateOrder::MonthFirst),
                                         readPlainAs(parts, firstDigits, TDateOrder::DayFirst)}
                                 : TBoth{readAs(key, formatOf(TDateOrder::MonthFirst)),
                                         readAs(key, formatOf(TDateOrder::DayFirst))};
        m_monthFirstFails += both.MonthFirst.isValid() ? 0 : 1;
        m_dayFirstFails += both.DayFirst.isValid() ? 0 : 1;
        // "1/2/2019" differs (2 January or 1 February); "5/5/2019" and a text that fails in either
        // order do not.
        const bool differ = both.MonthFirst.isValid() && both.DayFirst.isValid() && both.MonthFirst != both.DayFirst;
        m_differ += differ ? 1 : 0;
        if (differ && m_sampleText.isNull()) {
            m_sampleText = key;
            m_sample = both;
        }
        it = m_seen.insert(key, both);
    }
    m_lastText = key;
    m_last = *it;
    return m_last;
}

TDateOrderChooser::TRead TDateOrderChooser::Read(QStringView text)
{
    const TBoth both = lookUp(text);
    const QDate date = m_order == TDateOrder::DayFirst ? both.DayFirst : both.MonthFirst;
    if (date.isValid()) {
        ++m_read;
        return {true, date, false};
    }
    const QDate otherDate = m_order == TDateOrder::DayFirst ? both.MonthFirst : both.DayFirst;
    const int otherFails = m_order == TDateOrder::DayFirst ? m_monthFirstFails : m_dayFirstFails;
    // The other order's fail count already includes this text, so the switch needs it to read
    // every distinct text seen so far. Starting month first, "12/1/2020" reads as 1 December, then
    // "25/1/2020" fails; day first reads both, so the caller rereads from the top and "12/1/2020"
    // now gives 12 January.
    if (!m_forced && !m_switched && otherDate.isValid() && otherFails == 0) {
        m_order = other(m_order);
        m_switched = true;
        // Only the counts of this pass are reset for the reread; m_seen and the fail counts over
        // distinct texts stay.
        m_read = m_unread = m_unreadOther = 0;
        return {false, QDate(), true};
    }
    // After a switch, or when forced, an unreadable text is only counted and returned not Ok; the
    // order never switches back.
    ++m_unread;
    m_unreadOther += otherDate.isValid() ? 1 : 0;
    return {};
}

void TDateOrderChooser::PreferPresetOrder(TDateOrder order, const QString &preset)
{
    // A forced order ignores the preset entirely: neither its order nor its name is kept.
    if (m_forced)
        return;
    m_order = order;
    m_preset = preset;
}

TDateOrderDecision TDateOrderChooser::Decision() const
{
    TDateOrderDecision d;
    d.Order = m_order;
    d.Forced = m_forced;
    d.Switched = m_switched;
    d.Read = m_read;
    d.Unread = m_unread;
    d.UnreadOther = m_unreadOther;
    // Both flags look at every distinct text: EitherWay needs no failure in either order and some
    // text read as two days, Same no failure and no such text. With no dates at all Same is true,
    // which HasDates tells apart.
    d.EitherWay = m_monthFirstFails == 0 && m_dayFirstFails == 0 && m_differ > 0;
    d.Same = m_monthFirstFails == 0 && m_dayFirstFails == 0 && m_differ == 0;
    const int ownFails = m_order == TDateOrder::DayFirst ? m_dayFirstFails : m_monthFirstFails;
    const int otherFails = m_order == TDateOrder::DayFirst ? m_monthFirstFails : m_dayFirstFails;
    d.Proven = ownFails == 0 && otherFails > 0;
    // The preset is reported only where it decided the order, that is where every date read both
    // ways.
    if (d.EitherWay && !m_forced)
        d.Preset = m_preset;
    if (!m_sampleText.isNull()) {
        d.SampleText = m_sampleText;
        d.SampleMonthFirst = m_sample.MonthFirst;
        d.SampleDayFirst = m_sample.DayFirst;
    }
    return d;
}
