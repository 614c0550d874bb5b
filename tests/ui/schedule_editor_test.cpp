/*
 * Tests the schedule editor dialog TfmSchedule against a budget fixture. It covers which save
 * button is enabled and default for a given start date, how each transaction type and schedule
 * code loads and stores, and the zero-amount question and cancel path through EditSchedule. It
 * also checks the Save and Process accessible name in each language, that nothing overlaps across
 * languages and font sizes, and the tab order. Each test gets a fresh editor built in SetUp on the
 * fixture's data module and destroyed before the fixture tears down. Tests that switch the
 * language or the application font set them back at the end.
 */
#include "support/ui_budget_fixture.h"
#include "i18n/translator.h"
#include "ui/fm_schedule.h"
#include "ui/widgets/transaction_fields.h"
#include "ui/widgets/calc_edit.h"
#include "ui/widgets/category_combo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

struct ScheduleEditorTest : TUiBudgetFixture
{
    void SetUp() override
    {
        TUiBudgetFixture::SetUp();
        // The editor needs the fixture's data module, so it is built only after
        // TUiBudgetFixture::SetUp has run.
        editor = std::make_unique<TfmSchedule>(*dm);
    }
    void TearDown() override
    {
        // The editor goes first so it never outlives the data module the fixture tears down.
        editor.reset();
        TUiBudgetFixture::TearDown();
    }
    std::unique_ptr<TfmSchedule> editor;
};

TEST_F(ScheduleEditorTest, SaveAndProcessOnlyForAStartDateThatHasCome)
{
    struct Case
    {
        QDate start;
        QDate end; // null: no end date
        bool enabled;
    };
    // Read against a today of 2024-05-15, as the Today button shows below. A start after today
    // disables Save and Process and makes Save the default. A start today or earlier enables it,
    // unless the end date falls before the start: 03-31 before 04-01 disables, while an end equal
    // to the start still enables.
    const Case cases[] = {
        {QDate(2024, 5, 16), {}, false},
        {QDate(2024, 5, 15), {}, true},
        {QDate(2024, 4, 1), {}, true},
        {QDate(2024, 4, 1), QDate(2024, 3, 31), false},
        {QDate(2024, 4, 1), QDate(2024, 4, 1), true},
    };
    for (const Case &c : cases) {
        TSchedule s;
        s.FDate = c.start;
        s.FEndDate = c.end;
        s.FScheduleType = stMonthly;
        editor->LoadSchedule(s);
        EXPECT_EQ(editor->btSaveAndProcess->isEnabled(), c.enabled) << c.start.toString().toStdString();
        EXPECT_EQ(editor->btSaveAndProcess->isDefault(), c.enabled);
        EXPECT_EQ(editor->btSave->isDefault(), !c.enabled);
        // isVisibleTo is used because the editor is never shown; the end date field and the "no
        // end date" label take turns in the same place.
        EXPECT_EQ(editor->edDateEnd->isVisibleTo(editor.get()), c.end.isValid());
        EXPECT_EQ(editor->laNoEndDate->isVisibleTo(editor.get()), !c.end.isValid());
    }
    // "Today" brings a later start back to today.
    editor->edDate->setDate(QDate(2024, 6, 1));
    // setChecked does not emit clicked, so the click handler is called by hand to update the end
    // date controls.
    editor->ckEndDate->setChecked(false);
    editor->ckEndDateClick();
    EXPECT_FALSE(editor->btSaveAndProcess->isEnabled());
    editor->btToday->click();
    EXPECT_EQ(editor->edDate->date(), QDate(2024, 5, 15));
    EXPECT_TRUE(editor->btSaveAndProcess->isEnabled());
}

TEST_F(ScheduleEditorTest, OpensAndSavesEveryTypeAndScheduleCode)
{
    struct Case
    {
        int type, code;
        const char *in, *out;
        qint32 catid;
        const char *radio, *schedule, *amount;
        int savedType;
    };
    // Columns: stored type, schedule code, amounts in and out as text, category, expected radio,
    // combo text, shown amount and the type stored back. Types 0 and 7 both open as Expense and
    // save as 1. Code 20 is not a known schedule type, so it shows as Monthly and is stored back
    // as stMonthly.
    const Case cases[] = {
        {1, stWeekly, "0", "25.00", food, "rbOutFlow", "Weekly", "25.00", 1},
        {2, stYearly, "900.00", "0", salary, "rbInFlow", "Yearly", "900.00", 2},
        {3, stMonthly, "12.00", "0", rent, "rbRefund", "Monthly", "12.00", 3},
        {0, 20, "0", "8.00", food, "rbOutFlow", "Monthly", "8.00", 1},  // an unknown code opens as Monthly
        {7, stRandom, "0", "8.00", food, "rbOutFlow", "Random", "8.00", 1},
    };
    for (const Case &c : cases) {
        TSchedule s;
        s.FId = 5;
        s.FDate = QDate(2024, 5, 1);
        s.FTransactionType = c.type;
        s.FScheduleType = c.code;
        s.FAmountIn = money(c.in);
        s.FAmountOut = money(c.out);
        s.FCategory = c.catid;
        // Hold is set only for the income case, so the check box check tells the cases apart.
        s.FHold = c.type == 2;
        s.FNotes = QStringLiteral("n");
        editor->LoadSchedule(s);
        const char *radio = editor->rbInFlow->isChecked() ? "rbInFlow"
                            : editor->rbRefund->isChecked() ? "rbRefund" : "rbOutFlow";
        EXPECT_STREQ(radio, c.radio) << c.type;
        EXPECT_EQ(editor->cbScheduleType->currentText(), QLatin1String(c.schedule)) << c.code;
        EXPECT_EQ(editor->edAmount->value(), money(c.amount)) << c.type;
        EXPECT_EQ(editor->cbCategory->categoryId(), c.catid) << c.type;
        EXPECT_EQ(editor->ckScheduleHold->isChecked(), c.type == 2);
        TSchedule saved;
        editor->StoreSchedule(saved);
        EXPECT_EQ(saved.FTransactionType, c.savedType) << c.type;
        EXPECT_EQ(saved.FCategory, c.catid) << c.type;
        // The amount is read from FAmountIn for inflow types and from FAmountOut otherwise,
        // matching the side the saved type puts it on.
        EXPECT_EQ(isInflowType(c.savedType) ? saved.FAmountIn : saved.FAmountOut, money(c.amount)) << c.type;
        EXPECT_EQ(saved.FScheduleType, c.code == 20 ? stMonthly : c.code);
        EXPECT_EQ(saved.FDate, QDate(2024, 5, 1));
        EXPECT_FALSE(saved.FEndDate.isValid());
        EXPECT_EQ(saved.FHold, c.type == 2);
    }
    // After every case the combo still holds ScheduleTypeCount entries, so loading an unknown code
    // added none.
    EXPECT_EQ(editor->cbScheduleType->count(), ScheduleTypeCount);
}

TEST_F(ScheduleEditorTest, AZeroAmountNeedsAYesAndTheEndDateIsKept)
{
    TSchedule s;
    s.FDate = QDate(2024, 5, 1);
    s.FScheduleType = stMonthly;
    // The answers to the zero-amount question, in turn: 0 is No, then 1 is Yes. asked both counts
    // the questions and indexes into this list.
    QList<int> answers{0, 1};
    int asked = 0;
    // The first callback installs the zero-amount confirmation on the dialog. The second drives
    // the dialog in place of the user, and its return value is the result EditSchedule reports.
    const int result = TfmSchedule::EditSchedule(
        *dm, s, nullptr, [&](TfmSchedule &e) { e.ConfirmZeroAmount = [&] { return answers.at(asked++) == 1; }; },
        [&](TfmSchedule &e) {
            e.ckEndDate->setChecked(true);
            e.ckEndDateClick();
            e.edDateEnd->setDate(QDate(2024, 12, 31));
            e.btSaveAndProcess->click(); // No: stays open
            EXPECT_EQ(e.result(), 0);
            e.btSaveAndProcess->click(); // Yes
            return e.result();
        });
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(result, int(TfmSchedule::srSaveAndProcess));
    // The accepted dialog writes back into s, including the end date set in the dialog.
    EXPECT_EQ(s.FEndDate, QDate(2024, 12, 31));

    // Cancel leaves the record as it was.
    TSchedule other = s;
    // No setup callback is given. The notes are changed and then Cancel is clicked, so srCancel
    // must come back with the copy untouched.
    EXPECT_EQ(TfmSchedule::EditSchedule(*dm, other, nullptr, {},
                                        [](TfmSchedule &e) {
                                            e.edNotes->setPlainText(QStringLiteral("changed"));
                                            e.btCancel->click();
                                            return e.result();
                                        }),
              int(TfmSchedule::srCancel));
    // s never had notes, so an empty FNotes shows that the change typed before Cancel was not
    // written back.
    EXPECT_TRUE(other.FNotes.isEmpty());
}

// "Save && &Process" reaches a screen reader as the button shows it, in each language.
TEST_F(ScheduleEditorTest, SaveAndProcessIsNamedAsShown)
{
    // The expected names drop the mnemonic ampersand and show the doubled "&&" as a single "&";
    // the zh-cn text has no ampersand at all.
    const std::pair<const char *, const char *> cases[] = {
        {"en", "Save & Process"}, {"de-de", "Speichern & verarbeiten"}, {"zh-cn", "保存并处理"}};
    for (auto [code, name] : cases) {
        ASSERT_TRUE(ParlexTranslator().SetLanguage(QLatin1String(code)));
        // A fresh dialog is built after each switch, so its texts come from that language.
        TfmSchedule dialog(*dm);
        EXPECT_EQ(dialog.btSaveAndProcess->accessibleName(), QString::fromUtf8(name)) << code;
    }
    // Back to English so later tests start in it.
    ParlexTranslator().SetLanguage(QStringLiteral("en"));
}

TEST_F(ScheduleEditorTest, NothingOverlapsInEveryLanguageAndFontSize)
{
    // The current language and font are kept so the end of the test can restore them.
    const QString language = ParlexTranslator().GetLanguage();
    const QFont font = QApplication::font();
    const struct
    {
        const char *language;
        // A pointSize of 0 leaves the application font as it is.
        int pointSize; // 0: the default
        bool endDate;
    } cases[] = {{"en", 0, false}, {"en", 20, false}, {"de-de", 0, false}, {"de-de", 20, false}, {"de-de", 20, true}};
    for (const auto &c : cases) {
        ASSERT_TRUE(ParlexTranslator().SetLanguage(QLatin1String(c.language)));
        QFont f = font;
        if (c.pointSize)
            f.setPointSize(c.pointSize);
        QApplication::setFont(f);
        TfmSchedule dialog(*dm);
        TSchedule s;
        s.FDate = QDate(2024, 5, 1);
        s.FEndDate = c.endDate ? QDate(2024, 12, 31) : QDate();
        s.FScheduleType = stMonthly;
        dialog.LoadSchedule(s);
        // The dialog must be shown and exposed so the layout has placed its widgets; the
        // visibility and geometry checks below depend on this.
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const std::string what = std::string(c.language) + " " + std::to_string(c.pointSize);
        // Maps a widget's rectangle into dialog coordinates, so widgets with different parents can
        // be compared.
        auto place = [&](QWidget *w) { return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()); };

        QLabel *noEnd = dialog.laNoEndDate;
        EXPECT_EQ(noEnd->isVisible(), !c.endDate) << what;
        EXPECT_EQ(dialog.edDateEnd->isVisible(), c.endDate) << what;
        // "no end date" stands in the end date's row, after its check box, clear of the type buttons.
        QWidget *endPlace = c.endDate ? static_cast<QWidget *>(dialog.edDateEnd) : noEnd;
        EXPECT_GT(place(endPlace).left(), place(dialog.ckEndDate).right()) << what;
        for (QWidget *w : std::initializer_list<QWidget *>{dialog.shMarker, dialog.rbOutFlow, dialog.rbInFlow,
                                                           dialog.rbRefund})
            EXPECT_FALSE(place(endPlace).intersects(place(w))) << what << ' ' << w->objectName().toStdString();

        // Every control the user sees has a place of its own inside the window.
        QList<QWidget *> shown;
        // Only direct children of the dialog, of its fields container or of a button box count as
        // controls. The button box and the fields container are left out because they enclose
        // other controls and would always overlap them.
        for (QWidget *w : dialog.findChildren<QWidget *>()) {
            QWidget *parent = w->parentWidget();
            const bool control = parent == &dialog || parent == dialog.fields
                                 || qobject_cast<QDialogButtonBox *>(parent);
            if (control && w->isVisible() && !qobject_cast<QDialogButtonBox *>(w) && w != dialog.fields)
                shown << w;
        }
        // A floor on the number of controls, so the pairwise check cannot pass vacuously on a
        // nearly empty list.
        EXPECT_GE(shown.size(), 20) << what;
        // Each control must lie inside the dialog, and each pair is checked once for overlap.
        for (int i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(dialog.rect().contains(place(shown[i]))) << what << ' ' << shown[i]->objectName().toStdString();
            for (int j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(place(shown[i]).intersects(place(shown[j])))
                    << what << ' ' << shown[i]->objectName().toStdString() << " over "
                    << shown[j]->objectName().toStdString();
        }
    }
    QApplication::setFont(font);
    EXPECT_TRUE(ParlexTranslator().SetLanguage(language));
}

TEST_F(ScheduleEditorTest, TabGoesDownTheWindow)
{
    TSchedule s;
    s.FDate = QDate(2024, 5, 1);
    s.FEndDate = QDate(2024, 12, 31);
    s.FScheduleType = stMonthly;
    editor->LoadSchedule(s);
    // The expected order runs down the window. edDateEnd is included because the loaded schedule
    // has an end date.
    const QList<QWidget *> expected{editor->rbOutFlow, editor->edDate,        editor->btToday,  editor->ckEndDate,
                                    editor->edDateEnd, editor->cbScheduleType, editor->cbCategory, editor->edNotes,
                                    editor->edAmount,  editor->ckScheduleHold, editor->btSaveAndProcess,
                                    editor->btSave,    editor->btCancel};
    QList<QWidget *> reached;
    // Walks the focus chain from the first widget until it comes round again, keeping each
    // expected widget the first time it is reached and ignoring all others. The lists are compared
    // by object name so a failure prints readable names.
    QWidget *w = expected.first();
    do {
        if (expected.contains(w) && !reached.contains(w))
            reached << w;
        w = w->nextInFocusChain();
    } while (w != expected.first());
    QStringList names, expectedNames;
    for (QWidget *r : reached)
        names << r->objectName();
    for (QWidget *e : expected)
        expectedNames << e->objectName();
    EXPECT_EQ(names, expectedNames);
}

} // namespace
