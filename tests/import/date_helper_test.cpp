/*
 * Checks TDateHelper's date reading and the TDateOrderChooser that must agree with it. ConvertDate
 * takes the text, an in/out date, an in/out format naming the order tried first, an optional
 * format list and a locale. On success it sets the date and leaves in format the order that
 * worked; on failure it leaves both untouched. A parameterised table covers edge cases. Further
 * tests cover two-part dates, a caller's own format list, locale separators, month names, the
 * default list and its index lookup. The chooser test sets three default locales in turn and then
 * restores the previous one.
 */
#include "import/date_helper.h"
#include "import/date_order.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QLocale>

namespace {

// Built once on first use. Passing it explicitly keeps these cases independent of the default
// locale.
const QLocale &english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// One ConvertDate case: the text, the format tried first, whether it should succeed and, if so,
// the date and the format reported back.
struct DateCase {
    const char *text;
    const char *firstFormat;
    bool ok;
    int y, m, d;
    const char *usedFormat;
};

// Lets gtest name a failing case by its text and first format instead of dumping raw bytes.
void PrintTo(const DateCase &c, std::ostream *os) { *os << '"' << c.text << "\" from " << c.firstFormat; }

class ConvertDateCases : public ::testing::TestWithParam<DateCase> {};

TEST_P(ConvertDateCases, Converts)
{
    const DateCase &c = GetParam();
    // A marker date, so a failure can be checked to leave it unchanged.
    QDate date(1999, 9, 9);
    QString format = QString::fromLatin1(c.firstFormat);
    // The empty list leaves the formats to ConvertDate. The table shows it falls back across
    // m/d/y, d/m/y and y/m/d, so 31/01/2020 fails month first and is taken day first.
    const bool ok = TDateHelper::ConvertDate(QString::fromUtf8(c.text), date, format, {}, english());
    ASSERT_EQ(ok, c.ok);
    if (ok) {
        EXPECT_EQ(date, QDate(c.y, c.m, c.d));
        EXPECT_EQ(format, QString::fromLatin1(c.usedFormat));
    } else {
        // Unchanged on failure.
        EXPECT_EQ(date, QDate(1999, 9, 9));
        EXPECT_EQ(format, QString::fromLatin1(c.firstFormat));
    }
}

// Six digits read as month, day and two-digit year, with 49 giving 2049 and 50 giving 1950.
// Uppercase D/M/Y comes back lowercase. A time or weekday after the date is ignored, but a weekday
// before it fails. Quotes around parts are dropped. February 30, all zeros and a five-digit year
// fail.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ConvertDateCases,
    ::testing::Values(
        DateCase{"31/01/2020", "m/d/y", true, 2020, 1, 31, "d/m/y"},
        DateCase{"01/02/2020", "m/d/y", true, 2020, 1, 2, "m/d/y"},
        DateCase{"01/02/2020", "d/m/y", true, 2020, 2, 1, "d/m/y"},
        DateCase{"01/02/2020", "D/M/Y", true, 2020, 2, 1, "d/m/y"},
        DateCase{"2020-01-31", "m/d/y", true, 2020, 1, 31, "y/m/d"},
        DateCase{"2020-01-31", "d/m/y", true, 2020, 1, 31, "y/m/d"},
        DateCase{"20200131", "m/d/y", true, 2020, 1, 31, "y/m/d"},
        DateCase{"123149", "m/d/y", true, 2049, 12, 31, "m/d/y"},
        DateCase{"123150", "m/d/y", true, 1950, 12, 31, "m/d/y"},
        DateCase{"12 Jan 2020", "m/d/y", true, 2020, 1, 12, "d/m/y"},
        DateCase{"12-JANUARY-2020", "d/m/y", true, 2020, 1, 12, "d/m/y"},
        DateCase{"01/31/2020 10:30", "m/d/y", true, 2020, 1, 31, "m/d/y"},
        DateCase{"01/31/2020 10:30:15", "m/d/y", true, 2020, 1, 31, "m/d/y"},
        DateCase{"01/31/2020 MON", "m/d/y", true, 2020, 1, 31, "m/d/y"},
        DateCase{"01/31/2020 fri", "m/d/y", true, 2020, 1, 31, "m/d/y"},
        DateCase{"TUE 01/31/2020", "m/d/y", false, 0, 0, 0, ""},
        DateCase{"01.31.2020", "m/d/y", true, 2020, 1, 31, "m/d/y"},
        DateCase{"1/31'2020", "m/d/y", true, 2020, 1, 31, "m/d/y"},
        DateCase{"\"01\"/\"31\"/\"20\"", "m/d/y", true, 2020, 1, 31, "m/d/y"},
        DateCase{"1/2/3/4", "m/d/y", false, 0, 0, 0, ""},
        DateCase{"1 2 3 4 5", "m/d/y", false, 0, 0, 0, ""},
        DateCase{"02/30/2020", "m/d/y", false, 0, 0, 0, ""},
        DateCase{"00/00/0000", "m/d/y", false, 0, 0, 0, ""},
        DateCase{"", "m/d/y", false, 0, 0, 0, ""},
        DateCase{"abc", "m/d/y", false, 0, 0, 0, ""},
        DateCase{"12/31/99999", "m/d/y", false, 0, 0, 0, ""},
        DateCase{"-1/-1/-1", "m/d/y", false, 0, 0, 0, ""},
        // An unknown first format starts with the first of the list.
        DateCase{"01/02/2020", "x/y/z", true, 2020, 1, 2, "m/d/y"}));

TEST(ConvertDate, TwoPartsTakeTheCurrentYear)
{
    // With only month and day, the year comes from today's date and the format stays as given.
    QDate date;
    QString format = QStringLiteral("m/d/y");
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("12/25"), date, format, {}, english()));
    EXPECT_EQ(date, QDate(QDate::currentDate().year(), 12, 25));
    EXPECT_EQ(format, QStringLiteral("m/d/y"));
}

// The search starts at the given format's place in the caller's list and wraps around. d/m/y
// (index 1) fails on 2020/31/01, so y/d/m (index 0) is tried and reported.
TEST(ConvertDate, OwnFormatListIsCycled)
{
    const QStringList formats{QStringLiteral("y/d/m"), QStringLiteral("d/m/y")};
    QDate date;
    QString format = QStringLiteral("d/m/y");
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("2020/31/01"), date, format, formats, english()));
    EXPECT_EQ(date, QDate(2020, 1, 31));
    EXPECT_EQ(format, QStringLiteral("y/d/m"));
    // A format without all three letters never succeeds.
    QString bad = QStringLiteral("d/d/y");
    EXPECT_FALSE(TDateHelper::ConvertDate(QStringLiteral("01/02/2020"), date, bad, {bad}, english()));
}

// The locale's own date separator comes first, followed by the rest of /, -, . and ' in that
// order. A German month abbreviation such as Mär is understood with a German locale.
TEST(ConvertDate, LocaleDateSeparatorIsKnown)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(TDateHelper::LocaleDateSeparator(german), QStringLiteral("."));
    EXPECT_EQ(TDateHelper::GetDateSeparators(english()),
              (QStringList{QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("."), QStringLiteral("'")}));
    EXPECT_EQ(TDateHelper::GetDateSeparators(german),
              (QStringList{QStringLiteral("."), QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("'")}));
    QDate date;
    QString format = QStringLiteral("d/m/y");
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("3. Mär 2021"), date, format, {}, german));
    EXPECT_EQ(date, QDate(2021, 3, 3));
}

// The chooser reads each text in both orders, as ConvertDate does with the
// order's format and then year first; plain texts take a quicker road to it.
TEST(DateOrderChooser, ReadsAsConvertDateInEachOrder)
{
    // The texts probe the edges: missing or extra parts, zero fields, leap days, two-digit years,
    // surrounding blanks, signs, a letter among the digits, and the eight- and six-digit forms.
    const char *const texts[] = {
        "1/2/2019", "01/02/2019", "13/1/2019", "1/13/2019", "31/12/99", "2/29/2020", "2/29/2019", "29/2/2020",
        "1/2/0049", "1/2/49", "1/2/50", "1/2/1", "0/5/2019", "5/0/2019", "5/5/0", "00/5/2019", "2019/1/2",
        "2019/13/1", "2019/2/30", "9999/12/31", "12345/1/1", "1/2/10000", "1/2/", "1//2", "/1/2", "1/2", "1/2/2019/3",
        "1-2-2019", "1.2.2019", " 1/2/2019", "1/2/2019 ", "1/2/2019 10:00", "+1/2/2019", "1/-2/2019", "1/2/2O19",
        "\xD9\xA1/\xD9\xA2/2019", "20190102", "010219", "", "/", "29/12/10", "10/12/29", "06/01/10",
    };
    // Remembers the default locale so it can be restored at the end.
    const QLocale saved;
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::Chinese, QLocale::China)}) {
        // The chooser's Read gets no locale argument, so each locale is applied as the default.
        QLocale::setDefault(locale);
        for (const char *raw : texts) {
            const QString text = QString::fromUtf8(raw);
            for (const TDateOrder order : {TDateOrder::MonthFirst, TDateOrder::DayFirst}) {
                const QString format = order == TDateOrder::DayFirst ? QStringLiteral("d/m/y") : QStringLiteral("m/d/y");
                QDate expected;
                QString used = format;
                // Year first only for a year of four digits (or the eight digits of 20190102).
                static const QRegularExpression leadingYear(QStringLiteral("^\\s*(\\d{4}|\\d{8})(\\D|$)"));
                // The expected result uses the order's own format first. It then tries y/m/d only
                // when the text starts with a four- or eight-digit number. If neither reads, the
                // date is invalid, which the chooser must report as not Ok.
                if (!TDateHelper::ConvertDate(text, expected, used, {format})
                    && !(leadingYear.match(text).hasMatch()
                         && TDateHelper::ConvertDate(text, expected, used, {QStringLiteral("y/m/d")})))
                    expected = QDate();
                // Chosen fixes the order, so the chooser must match ConvertDate for both orders on
                // every text and locale.
                TDateOrderChooser chooser(TDateOrderRequest::Chosen(order));
                const TDateOrderChooser::TRead read = chooser.Read(text);
                EXPECT_EQ(read.Ok, expected.isValid()) << raw << " " << format.toStdString() << " " << locale.name().toStdString();
                EXPECT_EQ(read.Date, expected) << raw << " " << format.toStdString() << " " << locale.name().toStdString();
            }
        }
    }
    QLocale::setDefault(saved);
}

TEST(DateFormats, DefaultListAndIndex)
{
    // GetDateFormatByIndex returns the first format for a negative index such as -3 and an empty
    // string past the end. Given a list of its own, it indexes that list instead.
    EXPECT_EQ(TDateHelper::GetDefaultDateFormats(),
              (QStringList{QStringLiteral("m/d/y"), QStringLiteral("d/m/y"), QStringLiteral("y/m/d")}));
    EXPECT_EQ(TDateHelper::GetDateFormatByIndex(0), QStringLiteral("m/d/y"));
    EXPECT_EQ(TDateHelper::GetDateFormatByIndex(1), QStringLiteral("d/m/y"));
    EXPECT_EQ(TDateHelper::GetDateFormatByIndex(-3), QStringLiteral("m/d/y"));
    EXPECT_EQ(TDateHelper::GetDateFormatByIndex(3), QString());
    EXPECT_EQ(TDateHelper::GetDateFormatByIndex(1, {QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("b"));
}

TEST(LocateMonth, FindsShortAndLongNames)
{
    // LocateMonth matches the start of a month name in either case and returns 1 to 12, or 0 for
    // empty or unknown text. MA gives 3, and the French locale finds the accented août.
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("JAN"), english()), 1);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("january"), english()), 1);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("MA"), english()), 3);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("Sept"), english()), 9);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("Dec"), english()), 12);
    EXPECT_EQ(TDateHelper::LocateMonth(QString(), english()), 0);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("XYZ"), english()), 0);
    const QLocale french(QLocale::French, QLocale::France);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("août"), french), 8);
}

} // namespace
