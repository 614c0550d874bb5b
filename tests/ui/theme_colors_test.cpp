// Colours with a meaning read well under a light and a dark desktop theme: every text
// keeps a contrast of at least 4.5 to what it is drawn on.
#include "ledger/totals_color.h"
#include "support/main_window_fixture.h"
#include "ui/main/charts_page.h"
#include "ui/widgets/shape.h"
#include "ui/widgets/theme_colors.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QStyle>
#include <QTextCharFormat>

namespace {

QPalette lightPalette() { return QApplication::style()->standardPalette(); }

// Light text on near-black bases, as dark desktop themes have it.
QPalette darkPalette()
{
    // Starts from the light palette so roles not set here keep their light values; all three
    // colour groups are set so inactive and disabled widgets are dark too.
    QPalette p = lightPalette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, QColor(0x2D, 0x2D, 0x30));
        p.setColor(group, QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
        p.setColor(group, QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        p.setColor(group, QPalette::AlternateBase, QColor(0x2A, 0x2A, 0x2A));
        p.setColor(group, QPalette::Text, QColor(0xE6, 0xE6, 0xE6));
        p.setColor(group, QPalette::Button, QColor(0x3A, 0x3A, 0x3D));
        p.setColor(group, QPalette::ButtonText, QColor(0xE6, 0xE6, 0xE6));
        p.setColor(group, QPalette::Mid, QColor(0x60, 0x60, 0x60));
        p.setColor(group, QPalette::Highlight, QColor(0x3D, 0x6F, 0xB4));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return p;
}

// TColor holds red in its lowest byte, green in the next and blue in the third, so 0x00FFFF
// becomes QColor(255, 255, 0), as the grid colour test expects.
QColor rgbColor(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Dereferences the parse result unchecked, so only well-formed literal amounts are passed in.
Money amount(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

} // namespace

// The greys 0x76 and 0x77 sit on either side of the 4.5 threshold (4.54 and 4.48), and white on
// black and black on white both give 21, so the ratio must not depend on argument order; each case
// allows 0.01 of rounding.
TEST(ThemeColors, ContrastRatioAsTheGuidelinesCountIt)
{
    const struct
    {
        QColor a, b;
        double ratio;
    } cases[] = {
        {Qt::black, Qt::white, 21.0}, {Qt::white, Qt::white, 1.0}, {QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48}, {Qt::red, Qt::white, 4.0}, {Qt::white, Qt::black, 21.0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01) << c.a.name().toStdString() << " " << c.b.name().toStdString();
}

TEST(ThemeColors, MeaningsReadUnderLightAndDarkPalettes)
{
    // Fixed colours the program gives a meaning to, including pure black and white at the
    // extremes; the totals verdict colours are appended below.
    QList<QColor> meanings{QColor(0xCC, 0xFF, 0xCC), QColor(255, 255, 0), QColor(255, 0, 255), QColor(0, 255, 0),
                           QColor(0xAA, 0xFF, 0xAA), QColor(0, 0, 128), Qt::black, Qt::white};
    // The verdicts of the totals panels: balanced, surplus, shortfall and the shades between.
    for (const auto &[in, out] : {std::pair{"100", "100"}, {"100", "60"}, {"100", "80"}, {"80", "100"}, {"50", "100"}})
        meanings << rgbColor(TotalsColor(amount(in), amount(out)));
    // Under each palette, the background derived for every meaning must reach kReadableContrast
    // against that palette's Text colour, the colour drawn on it.
    for (const QPalette &palette : {lightPalette(), darkPalette()}) {
        const bool dark = IsDarkPalette(palette);
        for (const QColor &meaning : meanings) {
            const QColor back = MeaningBackground(meaning, palette);
            EXPECT_GE(ContrastRatio(back, palette.color(QPalette::Text)), kReadableContrast)
                << (dark ? "dark " : "light ") << meaning.name().toStdString() << " -> " << back.name().toStdString();
        }
    }
    // The two test palettes must classify as intended, or the loop above would test only one
    // theme.
    EXPECT_TRUE(IsDarkPalette(darkPalette()));
    EXPECT_FALSE(IsDarkPalette(lightPalette()));
    // On a light desktop the colours are the ones the program always had.
    EXPECT_EQ(MeaningBackground(QColor(0xCC, 0xFF, 0xCC), lightPalette()), QColor(0xCC, 0xFF, 0xCC));
    // On a light palette MeaningBackground returns its input unchanged, checked here for the light
    // green and the yellow.
    EXPECT_EQ(MeaningBackground(QColor(255, 255, 0), lightPalette()), QColor(255, 255, 0));
    // On a dark one the hue stays: green stays greener than it is red.
    const QColor green = MeaningBackground(QColor(0, 255, 0), darkPalette());
    // On the dark palette pure green must stay more green than red after being darkened.
    EXPECT_GT(green.green(), green.red());
}

TEST(ThemeColors, ReadableOnKeepsWhatReadsAndMendsWhatDoesNot)
{
    const struct
    {
        QColor text, back;
        bool kept;
    } cases[] = {
        {Qt::black, Qt::white, true},
        {QColor(0xE6, 0xE6, 0xE6), QColor(0x1E, 0x1E, 0x1E), true},
        {QColor(0xE6, 0xE6, 0xE6), QColor(0xCC, 0xFF, 0xCC), false}, // dark theme text on the old light green
        {QColor(128, 128, 128), QColor(0x1E, 0x1E, 0x1E), false},   // "finished" grey on a dark base
        {Qt::red, QColor(0x1E, 0x1E, 0x1E), false},
        {Qt::yellow, Qt::white, false},
    };
    // ReadableOn must always return a colour that reaches kReadableContrast on the background, and
    // must return the text unchanged exactly when kept is true; grey 128 on 0x1E1E1E, for example,
    // falls short and must be replaced.
    for (const auto &c : cases) {
        const QColor r = ReadableOn(c.text, c.back);
        EXPECT_GE(ContrastRatio(r, c.back), kReadableContrast) << c.text.name().toStdString() << " on " << c.back.name().toStdString();
        EXPECT_EQ(r == c.text, c.kept) << c.text.name().toStdString() << " on " << c.back.name().toStdString();
    }
}

TEST(ThemeColors, TheUsersOwnGridColourIsKept)
{
    for (const QPalette &palette : {lightPalette(), darkPalette()}) {
        // A colour the user set (0x00FFFF as a TColor, yellow) is used as given under both
        // palettes; only the default is replaced by a derived colour.
        EXPECT_EQ(AlternateRowPaint(0x00FFFF, DefaultAlternateRowColor, palette), QColor(255, 255, 0));
        // The derived stripe must carry Text readably and still differ from Base by a ratio above
        // 1.1, so alternate rows stay visible.
        const QColor derived = AlternateRowPaint(DefaultAlternateRowColor, DefaultAlternateRowColor, palette);
        EXPECT_GE(ContrastRatio(derived, palette.color(QPalette::Text)), kReadableContrast);
        // Still a visible stripe against the plain rows.
        EXPECT_GT(ContrastRatio(derived, palette.color(QPalette::Base)), 1.1);
    }
}

namespace {

// The main window as it shows under a dark desktop theme.
struct DarkMainWindow : MainWindowFixture
{
    void SetUp() override
    {
        // The application palette is saved before it is replaced, and replaced before the base
        // SetUp, so the window is built under the dark palette.
        saved = QApplication::palette();
        QApplication::setPalette(darkPalette());
        MainWindowFixture::SetUp();
    }
    void TearDown() override
    {
        // The window fixture is torn down before the saved palette is restored, the reverse of
        // SetUp.
        MainWindowFixture::TearDown();
        QApplication::setPalette(saved);
    }
    QPalette saved;
};

} // namespace

TEST_F(DarkMainWindow, GridsTotalsCalendarAndChartsRead)
{
    // Each grid's alternate-row colour must carry the palette's Text colour readably.
    for (const char *name : {"grTransactions", "grSchedule", "grCategories", "grTransCat"}) {
        auto *g = child<TDataGrid>(name);
        ASSERT_NE(g, nullptr) << name;
        EXPECT_GE(ContrastRatio(g->palette().color(QPalette::AlternateBase), g->palette().color(QPalette::Text)),
                  kReadableContrast)
            << name;
    }
    // May: 1000.00 in, 50.00 out, a surplus; the running total too.
    for (const char *shape : {"ShapeNetIncome", "ShapeRunningTotal", "ShapeExpectedTotal"}) {
        auto *s = child<TShape>(shape);
        ASSERT_NE(s, nullptr) << shape;
        // paintedFill is the colour the shape actually draws, checked against the WindowText it
        // sits under.
        EXPECT_GE(ContrastRatio(s->paintedFill(), s->palette().color(QPalette::WindowText)), kReadableContrast) << shape;
    }
    auto *calendar = child<QCalendarWidget>("mcActivityCalendar");
    // 2 May 2024 is expected to be marked with a background brush; its own foreground must read on
    // it.
    const QTextCharFormat marked = calendar->dateTextFormat(QDate(2024, 5, 2));
    ASSERT_TRUE(marked.background().style() != Qt::NoBrush);
    EXPECT_GE(ContrastRatio(marked.background().color(), marked.foreground().color()), kReadableContrast);
    const QColor base = calendar->palette().color(QPalette::Base);
    EXPECT_GE(ContrastRatio(calendar->weekdayTextFormat(Qt::Sunday).foreground().color(), base), kReadableContrast);

    // The pie chart is drawn explicitly after showing the page, so its slices exist when they are
    // checked.
    window->ShowPage(3);
    window->ChartsPage().DrawExpensesPieChart();
    for (const char *name : {"Chart2", "PieChartExpenses"}) {
        auto *view = child<QChartView>(name);
        ASSERT_NE(view, nullptr) << name;
        QChart *chart = view->chart();
        const QColor back = view->palette().color(QPalette::Window);
        // Axis labels are checked against the plot area's brush, while the title, legend and slice
        // labels are checked against the view's Window colour.
        const QColor plot = chart->plotAreaBackgroundBrush().color();
        EXPECT_GE(ContrastRatio(chart->titleBrush().color(), back), kReadableContrast) << name;
        EXPECT_GE(ContrastRatio(chart->legend()->labelColor(), back), kReadableContrast) << name;
        for (QAbstractAxis *axis : chart->axes())
            EXPECT_GE(ContrastRatio(axis->labelsBrush().color(), plot), kReadableContrast) << name;
        for (QAbstractSeries *series : chart->series())
            if (auto *pie = qobject_cast<QPieSeries *>(series))
                for (QPieSlice *slice : pie->slices())
                    EXPECT_GE(ContrastRatio(slice->labelColor(), back), kReadableContrast) << name;
    }
}
