#include "date_direction.h"

#include <QDateTimeEdit>

void KeepDateLeftToRight(QDateTimeEdit *edit)
{
    // An explicit direction is not overwritten when the language turns the windows.
    edit->setLayoutDirection(Qt::LeftToRight);
}
