// Alt+letter reaches every button of the main window, in every language: the
// buttons shown together and the menu bar never share a letter, since Qt then
// triggers none of them.
#include "i18n/translator.h"
#include "support/main_window_fixture.h"
#include "ui/widgets/accessible_caption.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

namespace {

// The letter Qt grabs for a caption (QKeySequence::mnemonic upper-cases it).
QChar mnemonicOf(QString text)
{
    text.replace(QStringLiteral("&&"), QString());
    const int at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toUpper() : QChar();
}

struct ButtonMnemonicsTest : MainWindowFixture
{
    void TearDown() override
    {
        if (window)
            window->SwitchLanguage(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        MainWindowFixture::TearDown();
    }
    // The shown page's sub-pages each stand alone: the overview shows one chart at a time.
    QList<std::pair<QString, std::function<void()>>> views()
    {
        auto *pages = child<QTabWidget>("pcMain");
        auto *charts = child<QTabWidget>("pcCharts");
        auto show = [pages, charts](int page, int chart) {
            return [pages, charts, page, chart] {
                pages->setCurrentIndex(page);
                charts->setCurrentIndex(chart);
                QApplication::processEvents();
            };
        };
        return {{QStringLiteral("transactions"), show(0, 0)},
                {QStringLiteral("recurring"), show(1, 0)},
                {QStringLiteral("categories"), show(2, 0)},
                {QStringLiteral("totals overview"), show(3, 0)},
                {QStringLiteral("expenses overview"), show(3, 1)},
                {QStringLiteral("budget"), show(4, 0)}};
    }
    // The Edit menu's caption is the data module's text, which this window's
    // data module is not translated to here: read from the language file.
    QString editMenuCaption()
    {
        for (const QString &line : ParlexTranslator().GetTranslateStrings(QStringLiteral("TDM")))
            if (line.startsWith(QLatin1String("30124=")))
                return line.mid(6);
        return QStringLiteral("&Edit");
    }
    // Buttons a user sees now; Qt's own parts (calendar arrows, clear buttons,
    // tab scrollers) are named "qt_..." or have no caption.
    QList<QAbstractButton *> shownButtons()
    {
        QList<QAbstractButton *> out;
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || b->objectName().startsWith(QLatin1String("qt_")))
                continue;
            if (QString(b->text()).remove(QLatin1Char('&')).trimmed().isEmpty())
                continue;
            if (b->objectName() == QLatin1String("sbClose"))
                continue; // the help panel's "x" is a sign, not a word; Tab reaches it
            out << b;
        }
        return out;
    }
};

TEST_F(ButtonMnemonicsTest, ShownButtonsAndMenuBarHaveDistinctLettersInEveryLanguage)
{
    QStringList codes;
    for (const TLanguageMenuItem &item : ParlexTranslator().GetLanguageMenuItems())
        codes << item.Code;
    ASSERT_GE(codes.size(), 27);
    QStringList problems;
    int checked = 0;
    for (const QString &code : codes) {
        window->SwitchLanguage(code);
        ASSERT_EQ(ParlexTranslator().GetLanguage(), code);
        for (const auto &[view, show] : views()) {
            show();
            QHash<QChar, QString> taken;
            auto take = [&](const QString &text, const QString &what) {
                const QChar m = mnemonicOf(text);
                if (m.isNull() || !m.isLetterOrNumber())
                    problems << QStringLiteral("%1 %2: no letter in %3 \"%4\"").arg(code, view, what, text);
                else if (taken.contains(m))
                    problems << QStringLiteral("%1 %2: '%3' in \"%4\" and in %5 \"%6\"")
                                    .arg(code, view, m, taken[m], what, text);
                else
                    taken.insert(m, text);
            };
            for (QAction *a : window->menuBar()->actions())
                if (a->isVisible())
                    take(a->menu()->objectName() == QLatin1String("mnEdit") ? editMenuCaption() : a->text(),
                         QStringLiteral("the menu"));
            for (QAbstractButton *b : shownButtons()) {
                take(b->text(), b->objectName());
                ++checked;
            }
        }
        // Menus of the pages' commands hold the same texts, and the File menu many: their letters differ within each menu.
        for (const char *name : {"pmTransCategory", "pmSchedule", "pmCategoriesGrid", "pmTransCatCategory",
                                 "pmCategoryEdit", "pmNewCategory", "File1"}) {
            QHash<QChar, QString> inMenu;
            for (QAction *a : child<QMenu>(name)->actions()) {
                const QChar m = mnemonicOf(a->text());
                if (a->isSeparator() || !a->isVisible() || m.isNull())
                    continue;
                if (inMenu.contains(m))
                    problems << QStringLiteral("%1 %2: \"%3\" and \"%4\"").arg(code, QLatin1String(name), inMenu[m], a->text());
                inMenu.insert(m, a->text());
            }
        }
    }
    EXPECT_GT(checked, 27 * 40);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The letter pressed with Alt adds the receipt typed in the quick entry, in
// English and in German.
TEST_F(ButtonMnemonicsTest, AltLetterPressesAddTransaction)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const std::pair<const char *, const char *> cases[] = {{"en", "Add Transaction"}, {"de-de", "Buchung hinzufügen"}};
    for (auto [code, caption] : cases) {
        SCOPED_TRACE(code);
        window->SwitchLanguage(QLatin1String(code));
        auto *add = child<QPushButton>("btAddTransaction");
        EXPECT_EQ(add->text().remove(QLatin1Char('&')), QString::fromUtf8(caption));
        const QChar letter = mnemonicOf(add->text());
        ASSERT_FALSE(letter.isNull()) << add->text().toStdString();
        combo()->setCurrentIndex(combo()->findText(QStringLiteral("Food")));
        child<QPlainTextEdit>("edNotes")->setPlainText(QStringLiteral("by the keyboard"));
        child<TCalcEdit>("edAmount")->setValue(money("4.50"));
        const int before = stored();
        child<QWidget>("edNotes")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(letter.unicode()), Qt::AltModifier);
        QTRY_COMPARE(stored(), before + 1);
    }
}

// A screen reader says a caption as it is shown: the mnemonic's mark goes, a
// doubled "&&" is the one "&" shown.
TEST(AccessibleCaption, SaysWhatTheCaptionShows)
{
    const std::pair<const char *, const char *> cases[] = {
        {"&Save", "Save"},
        {"Save && &Process", "Save & Process"},
        {"Speichern && &verarbeiten", "Speichern & verarbeiten"},
        {"保存并处理(&P)", "保存并处理"},
        {"打开(&O)...", "打开..."},
        {"Datei&name:", "Dateiname"},
        {"&Notes:", "Notes"},
        {"R&&D", "R&D"},
        {"Ends in &", "Ends in"},
        {"(&)", "()"},
        {"", ""},
    };
    for (const auto &[caption, said] : cases)
        EXPECT_EQ(AccessibleCaption(QString::fromUtf8(caption)), QString::fromUtf8(said)) << caption;
}

// The search boxes' names follow the language the window is switched to.
TEST_F(ButtonMnemonicsTest, SearchBoxesAreNamedInTheLanguage)
{
    const std::pair<const char *, const char *> cases[] = {{"de-de", "Suchen"}, {"fr-fr", "Rechercher"}, {"en", "Search"}};
    for (auto [code, name] : cases) {
        window->SwitchLanguage(QLatin1String(code));
        for (const char *box : {"edSearchTransactions", "edSearchCategories"})
            EXPECT_EQ(child<QLineEdit>(box)->accessibleName(), QString::fromUtf8(name)) << code << " " << box;
        if (QLatin1String(code) == QLatin1String("de-de")) {
            EXPECT_EQ(child<QWidget>("Splitter1")->accessibleName(), QStringLiteral("Kategorien und ihre Buchungen"));
            EXPECT_EQ(child<QWidget>("grTransCat")->accessibleName(), QStringLiteral("Buchungen der Kategorie"));
        }
    }
}

} // namespace
