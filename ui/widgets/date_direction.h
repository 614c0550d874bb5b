#pragma once
// Date fields read left to right in every language.
class QDateTimeEdit;

// Lays the field out left to right for good, whatever the window does: in a window
// laid out right to left its digits would otherwise come out reversed ("26/13/12"
// for 12/13/26). The calendar pop-up, a window of its own, still follows the language.
void KeepDateLeftToRight(QDateTimeEdit *edit);
