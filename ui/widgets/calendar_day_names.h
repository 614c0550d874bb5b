#pragma once
// A calendar of fixed width whose day names ("Mon", "Tue") would be cut ("M…")
// under a larger desktop font or a language with long short names shows single
// letters instead, and the short names again once they fit.
class QCalendarWidget;

// Chooses the names for the calendar as it is now.
void FitCalendarDayNames(QCalendarWidget *calendar);
// Chooses them again whenever the calendar's size, font or language changes.
void KeepCalendarDayNamesFitted(QCalendarWidget *calendar);
