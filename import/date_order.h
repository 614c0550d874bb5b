#pragma once
// Decides, per statement file, whether its dates are month first or day first:
// the order that reads every date of the file; where both do, the user's choice
// for this file or else the locale's order, and the decision says it could be
// either so that the user is asked rather than guessed for.
#include <QDate>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringView>

enum class TDateOrder { MonthFirst = 0, DayFirst = 1 };

// The order of day and month in the locale's short date format.
TDateOrder LocaleDateOrder(const QLocale &locale = QLocale());
// "MM/DD/YYYY" or "DD/MM/YYYY".
QString DateOrderName(TDateOrder order);

struct TDateOrderRequest
{
    TDateOrder Start = TDateOrder::MonthFirst;
    bool Forced = false; // the user chose the order for this file: never switched
    // The locale's order, not forced.
    static TDateOrderRequest Automatic(const QLocale &locale = QLocale()) { return {LocaleDateOrder(locale), false}; }
    static TDateOrderRequest Chosen(TDateOrder order) { return {order, true}; }
    // The order of a reader's format ("m/d/y" or "d/m/y") tried first, not forced.
    static TDateOrderRequest FirstTried(const QString &format)
    {
        return {format.startsWith(QLatin1Char('d'), Qt::CaseInsensitive) ? TDateOrder::DayFirst : TDateOrder::MonthFirst,
                false};
    }
};

struct TDateOrderDecision
{
    TDateOrder Order = TDateOrder::MonthFirst;
    bool Forced = false;
    // The CSV preset whose order was used where the dates did not decide; empty for none.
    QString Preset;
    // Every date reads in both orders and some read as other days: the order
    // used is the choice, the preset's or the locale's, and the user should be told.
    bool EitherWay = false;
    // The file itself shows the order: every date reads in it, and some date
    // reads only in it.
    bool Proven = false;
    // Every date reads as the same day in both orders (year first, or day = month).
    bool Same = false;
    // The order first tried could not read a date that the other could.
    bool Switched = false;
    // Dates that read in the order used; those that did not read in it, and of
    // these the ones that read in the other order.
    int Read = 0;
    int Unread = 0;
    int UnreadOther = 0;
    // Where the dates read both ways: the first date text that reads as two
    // different days, and its day in each order.
    QString SampleText;
    QDate SampleMonthFirst, SampleDayFirst;
    QDate SampleDate() const { return Order == TDateOrder::DayFirst ? SampleDayFirst : SampleMonthFirst; }
    bool HasDates() const { return Read + Unread > 0; }
    // Nothing but the locale tells the order: every date reads both ways, no
    // choice or preset decided.
    bool Guessed() const { return EitherWay && !Forced && Preset.isEmpty(); }
    // One line for the command line: the order, and why it was used.
    QString Explanation() const;
};

class TDateOrderChooser
{
public:
    explicit TDateOrderChooser(TDateOrderRequest request = {});

    struct TRead
    {
        bool Ok = false;      // Date holds the date in the current order
        QDate Date;
        bool Restart = false; // the reader must start over: the order changed
    };
    // Reads one date text of the file in the current order. Asks for a restart
    // (once) when the text does not read in it, the other order reads it and
    // every text seen so far, and the order is not forced.
    TRead Read(QStringView text);
    // The order a CSV preset was confirmed with, used where the dates read both
    // ways; a choice for the file stays. Call it before the first Read.
    void PreferPresetOrder(TDateOrder order, const QString &preset);

    TDateOrder Order() const { return m_order; }
    // The format for TDateHelper of the current order: "m/d/y" or "d/m/y".
    QString Format() const;
    TDateOrderDecision Decision() const;

private:
    struct TBoth
    {
        QDate MonthFirst, DayFirst;
    };
    TBoth lookUp(QStringView text);

    TDateOrder m_order;
    bool m_forced;
    bool m_plainDates; // dates like "1/2/2019" may take the quick road
    bool m_switched = false;
    QString m_preset;
    int m_read = 0, m_unread = 0, m_unreadOther = 0; // since the last restart
    // Over every distinct text seen: how many fail in each order, how many read as other days.
    int m_monthFirstFails = 0, m_dayFirstFails = 0, m_differ = 0;
    QHash<QString, TBoth> m_seen;
    QString m_sampleText; // the first text that reads as two different days
    TBoth m_sample;
    QString m_lastText;
    TBoth m_last;
};
