// A grid's date column is wide enough for the dates as the locale writes them.
#include "support/main_window_fixture.h"

#include <QFontMetrics>
#include <QStyle>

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

// A larger desktop font, and a layout saved when the font was smaller: the date
// column grows to the dates, in bold rows too, with the style's cell margins.
TEST_F(MainWindowFixture, DateColumnsGrowWithTheFontAndOverASavedLayout)
{
    TDataGrid *grid = this->grid();
    const int column = grid->columnOfField(QStringLiteral("tdate"));
    ASSERT_GE(column, 0);
    const QString date = QLocale().toString(QDate(2024, 12, 28), QLocale::ShortFormat);
    auto needed = [&] {
        QFont bold = grid->font();
        bold.setBold(true);
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        return QFontMetrics(bold).horizontalAdvance(date) + 2 * margin;
    };
    const QFont before = grid->font();
    for (const qreal points : {9.0, 12.0, 16.0}) {
        QFont f = before;
        f.setPointSizeF(points);
        grid->setFont(f);
        EXPECT_GE(grid->columnWidth(column), needed()) << points;
        // A layout from a smaller font is restored under this one.
        grid->setColumnWidth(column, 20);
        ASSERT_TRUE(grid->restoreLayout(grid->saveLayout()));
        EXPECT_GE(grid->columnWidth(column), needed()) << points << " after a saved layout";
    }
    grid->setFont(before);
}
