/*
 * Picks short or single-letter day names for a QCalendarWidget. It compares the widest short day
 * name, drawn in the calendar's font, with the width of one column of the date grid. An event
 * filter parented to the calendar repeats the choice whenever the size, font, locale or style
 * changes.
 */
#include "calendar_day_names.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QTableView>

void FitCalendarDayNames(QCalendarWidget *calendar)
{
    const QWidget *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    // One extra column when week numbers are shown, so a cell is the view's width divided by 7 or
    // by 8.
    const int columns = 7 + (calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1);
    // If the internal view is not found by its object name, the whole calendar's width is used
    // instead.
    const int cell = (view ? view->width() : calendar->width()) / columns;
    // The names as drawn, with the margins a cell keeps around its text.
    const QFontMetrics metrics(calendar->font());
    int widest = 0;
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        widest = qMax(widest, metrics.horizontalAdvance(calendar->locale().dayName(day, QLocale::ShortFormat)));
    // Allows one focus-frame margin plus one pixel on each side of the text.
    const int margins = 2 * (calendar->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, calendar) + 1);
    const auto format = widest + margins <= cell ? QCalendarWidget::ShortDayNames : QCalendarWidget::SingleLetterDayNames;
    if (calendar->horizontalHeaderFormat() != format)
        calendar->setHorizontalHeaderFormat(format);
}

namespace {
class TDayNamesFit : public QObject
{
public:
    explicit TDayNamesFit(QCalendarWidget *calendar) : QObject(calendar), FCalendar(calendar)
    {
        calendar->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FCalendar
            && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange
                || event->type() == QEvent::LocaleChange || event->type() == QEvent::StyleChange))
            FitCalendarDayNames(FCalendar);
        // Returning false lets the calendar go on handling every event itself.
        return false;
    }

private:
    QCalendarWidget *FCalendar;
};
} // namespace

void KeepCalendarDayNamesFitted(QCalendarWidget *calendar)
{
    // The filter is parented to the calendar and is deleted with it.
    new TDayNamesFit(calendar);
    FitCalendarDayNames(calendar);
}
