// A grid's date column is wide enough for the dates as the locale writes them.
#include "support/main_window_fixture.h"

#include <QFontMetrics>

TEST_F(MainWindowFixture, DateColumnsHoldTheLocalesWidestDate)
{
    const QLocale saved;
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::Finnish, QLocale::Finland),
                                  QLocale(QLocale::Hungarian, QLocale::Hungary)}) {
        QLocale::setDefault(locale);
        TDataGrid grid(QStringLiteral("grDates"));
        grid.setTable(&dm->tmTransactions());
        const QFontMetrics metrics(grid.font());
        const int column = grid.columnOfField(QStringLiteral("tdate"));
        ASSERT_GE(column, 0);
        for (const QDate &day : {QDate(2024, 12, 28), QDate(2024, 5, 17), QDate(2024, 11, 30)}) {
            const QString text = locale.toString(day, QLocale::ShortFormat);
            // The text plus the cell's margins on both sides.
            EXPECT_GE(grid.columnWidth(column), metrics.horizontalAdvance(text) + 8)
                << locale.name().toStdString() << " " << text.toStdString();
        }
    }
    QLocale::setDefault(saved);
}
