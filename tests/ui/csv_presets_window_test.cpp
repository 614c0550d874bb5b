/*
 * Drives the transaction import window and the CSV mapping dialog through real files to check how
 * saved column presets are reused. The fixture swaps the mapping prompt for a scripted dialog.
 * That dialog counts its calls, records how many presets were offered and which one was
 * preselected, and maps the date and description columns. Files are written into the fixture's
 * directory. Windows open without a file chooser, and each load waits for loadFinished before the
 * checks run. The tests cover reuse of a preset for a second file of the same layout, renaming and
 * deleting presets inside the dialog, and Enter on the list toggling a tick without closing the
 * window.
 */
#include "support/ui_budget_fixture.h"
#include "import/csv_presets.h"
#include "import/csv_reader.h"
#include "ui/import/fm_csv_config.h"
#include "ui/import/fm_import_transactions.h"
#include "ui/import/import_list_model.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

// Both files share one layout: semicolon separated, with separate debit and credit columns.
// Finishing an import of the first can therefore save a preset that the second file matches.
const QByteArray kJanuary = "Booked;Text;Debit;Credit\n2024-01-05;RENT;700.00;\n2024-01-09;SALARY;;2500.00\n";
const QByteArray kFebruary = "Booked;Text;Debit;Credit\n2024-02-05;RENT;700.00;\n2024-02-07;BAKERY;4.20;\n";

struct CsvPresetWindow : TUiBudgetFixture
{
    void SetUp() override
    {
        TUiBudgetFixture::SetUp();
        // If the base setup already failed fatally, the mapping hook is not installed on top of
        // it.
        if (HasFatalFailure())
            return;
        // The mapping dialog as the user sees it: the separator set to ";", the text as notes.
        ui.csvMapping = [this](const QString &file, TCSVConfig *config) {
            ++asked;
            TfmCSVConfig d;
            d.SetFileName(file);
            d.cbFieldSeparator->setCurrentText(QStringLiteral(";"));
            // PrepareView reads the file with the separator just set; if it fails, the prompt
            // reports that no mapping was made.
            if (!d.PrepareView())
                return false;
            d.SetPresets(config->Presets);
            // The preset box starts with a "(none)" entry, so count minus one is the number of
            // presets offered. The value -1 records that the box was hidden.
            offered = d.cbPreset->isVisibleTo(&d) ? d.cbPreset->count() - 1 : -1;
            preselected = d.cbPreset->currentText();
            // Columns are chosen by index, so that with these files the notes come from the Text
            // column, as the BAKERY check relies on.
            d.cbDate->setCurrentIndex(1);
            d.cbDescription1->setCurrentIndex(2);
            *config = d.Config();
            // The dialog's configuration is copied into the caller's config. The result is whether
            // that mapping is complete.
            return config->complete;
        };
    }
    QString write(const char *name, const QByteArray &text)
    {
        QFile f(QDir(dir).filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    // A ChooseFile that returns an empty name lets Open finish without picking a file; files are
    // loaded later through load.
    std::unique_ptr<TfmImportTransactions> window()
    {
        auto w = std::make_unique<TfmImportTransactions>(*dm);
        w->ChooseFile = [] { return QString(); };
        w->Open();
        return w;
    }
    // start, when given, must itself trigger a load. The spy is created before either path runs,
    // so a loadFinished emitted synchronously is already counted and no wait is needed.
    void load(TfmImportTransactions &w, const QString &file, const std::function<void()> &start = {})
    {
        QSignalSpy ended(&w, &TfmImportTransactions::loadFinished);
        w.edFileName->setText(file);
        if (start)
            start();
        else
            w.ShowFile(file);
        if (ended.isEmpty())
            ASSERT_TRUE(ended.wait(10000));
        ASSERT_FALSE(w.IsLoading());
    }
    QString notes(TfmImportTransactions &w, int row)
    {
        return w.lvImport->model()->index(row, TImportListModel::colNotes).data().toString();
    }
    int asked = 0;
    int offered = 0;
    QString preselected;
};

} // namespace

TEST_F(CsvPresetWindow, TheSecondFileOfALayoutIsMappedByItsPresetWithANoteAndAWayToChange)
{
    {
        // The first window lives in an inner scope and is destroyed before the second opens.
        // Finish(true) imports its rows, after which exactly one preset is expected.
        auto w = window();
        load(*w, write("giro-2024-01.csv", kJanuary));
        EXPECT_EQ(asked, 1);
        // No preset exists yet, so none is offered and no notice is shown.
        EXPECT_EQ(offered, 0);
        EXPECT_FALSE(w->laPresetNotice->isVisibleTo(w.get()));
        EXPECT_GT(w->Finish(true), 0);
    }
    ASSERT_EQ(TCSVPresets(*dm).List().size(), 1);

    auto w = window();
    // The window is shown so that isVisible reports the notice's own state.
    w->show();
    load(*w, write("giro-2024-02.csv", kFebruary));
    // asked stays at 1 because the February file matches the saved preset and the prompt is not
    // run.
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(w->lvImport->model()->rowCount(), 2);
    EXPECT_EQ(notes(*w, 1), QStringLiteral("BAKERY"));
    ASSERT_TRUE(w->laPresetNotice->isVisible());
    EXPECT_EQ(w->laPresetNotice->text(), QStringLiteral("The columns of this file are mapped by the preset \"giro\"."));
    EXPECT_EQ(w->btChangeMapping->text(), QStringLiteral("Change Mapping..."));
    EXPECT_FALSE(w->btChangeMapping->accessibleName().isEmpty());
    // The button is the label's buddy, which ties the notice to the control that changes the
    // mapping.
    EXPECT_EQ(w->laPresetNotice->buddy(), w->btChangeMapping);

    // Change: the dialog, offered the preset, which it shows chosen.
    load(*w, w->edFileName->text(), [&w] { w->btChangeMapping->click(); });
    // Change Mapping runs the prompt even though a preset matches. It offers the one preset and
    // shows it chosen.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(preselected, QStringLiteral("giro"));
    EXPECT_EQ(w->lvImport->model()->rowCount(), 2);
    EXPECT_TRUE(w->laPresetNotice->isVisible()); // still the preset's mapping as chosen

    // A file of another layout is asked for.
    load(*w, write("cards.csv", "Day;Payee;Amount\n2024-02-10;SHOP;-9.99\n"));
    // The new three-column layout matches no preset, so the prompt runs again and the notice goes
    // away.
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(w->laPresetNotice->isVisible());
}

TEST_F(CsvPresetWindow, TheMappingDialogAppliesRenamesAndDeletesPresets)
{
    {
        auto w = window();
        load(*w, write("giro-2024-01.csv", kJanuary));
        w->Finish(true);
    }
    TCSVPresets presets(*dm);
    const QString february = write("other-layout.csv", "Text;Booked;Value\nX;2024-02-01;1.00\n");
    // Choices for an empty name, wrapped in a shared pointer because that is what SetPresets
    // takes.
    auto choices = std::make_shared<TCSVPresetChoices>(presets.Choices(QString()));
    TfmCSVConfig d;
    QStringList errors;
    d.ShowError = [&errors](const QString &text) { errors << text; };
    d.SetFileName(write("giro-2024-02.csv", kFebruary));
    // With a comma, each semicolon line reads as a single column, so picking the preset below
    // visibly changes the grid from 1 column to 4.
    d.cbFieldSeparator->setCurrentText(QStringLiteral(","));
    ASSERT_TRUE(d.PrepareView());
    d.SetPresets(choices);
    EXPECT_EQ(d.cbPreset->itemText(0), QStringLiteral("(none)"));
    EXPECT_EQ(d.cbPreset->currentIndex(), 0);
    EXPECT_FALSE(d.btRenamePreset->isEnabled());
    EXPECT_EQ(d.CSVGrid->model()->columnCount(), 1); // read with ","

    // Picking the preset reads the file with its separator and maps its columns.
    d.cbPreset->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, the user-choice signal the dialog reacts to,
    // so it is emitted by hand.
    Q_EMIT d.cbPreset->activated(1);
    EXPECT_EQ(d.cbFieldSeparator->currentText(), QStringLiteral(";"));
    EXPECT_EQ(d.CSVGrid->model()->columnCount(), 4);
    EXPECT_EQ(d.cbDescription1->currentText(), QStringLiteral("Text"));
    EXPECT_TRUE(d.ckTwoAmounts->isChecked());
    EXPECT_EQ(d.Config().PresetName, QStringLiteral("giro"));
    EXPECT_TRUE(d.btRenamePreset->isEnabled());
    // A box changed by hand: the mapping is no longer the preset's.
    d.cbReference->setCurrentIndex(1);
    // Any hand-made change to a box drops the preset name from the resulting configuration.
    Q_EMIT d.cbReference->activated(1);
    EXPECT_TRUE(d.Config().PresetName.isEmpty());

    // Picking the preset again restores it, so the rename and delete below act on a chosen preset.
    d.cbPreset->setCurrentIndex(1);
    Q_EMIT d.cbPreset->activated(1);
    QString prompt;
    // The stub stands in for the name prompt: it records the question and answers with the new
    // name.
    d.AskPresetName = [&prompt](const QString &text, const QString &) {
        prompt = text;
        return QStringLiteral("Main account");
    };
    d.btRenamePreset->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompt, QStringLiteral("New name of the preset:"));
    EXPECT_EQ(d.cbPreset->currentText(), QStringLiteral("Main account"));
    EXPECT_TRUE(presets.Find(QStringLiteral("Main account")));

    bool confirmed = false;
    d.ConfirmDeletePreset = [&confirmed](const QString &question) {
        confirmed = question == QStringLiteral("Delete the preset \"Main account\"?");
        // Declining the confirmation must leave the preset in place; the exact question text is
        // checked as well.
        return false;
    };
    d.btDeletePreset->click();
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(presets.List().size(), 1);
    d.ConfirmDeletePreset = [](const QString &) { return true; };
    d.btDeletePreset->click();
    EXPECT_TRUE(presets.List().isEmpty());
    // Only "(none)" is left and it is selected.
    EXPECT_EQ(d.cbPreset->count(), 1);
    EXPECT_EQ(d.cbPreset->currentIndex(), 0);
    Q_UNUSED(february);
}

TEST_F(CsvPresetWindow, EnterOnTheListTicksTheEntryAndNeverProceeds)
{
    auto w = window();
    w->show();
    load(*w, write("giro-2024-01.csv", kJanuary));
    ASSERT_EQ(w->lvImport->model()->rowCount(), 2);
    QSignalSpy accepted(w.get(), &QDialog::accepted);
    w->lvImport->setFocus();
    // The current cell is in the notes column, not the tick column, so the test shows that Enter
    // toggles the row's tick from any cell.
    w->lvImport->setCurrentIndex(w->lvImport->model()->index(0, TImportListModel::colNotes));
    const auto isChecked = [&w] {
        // The tick lives in column 0 as the check-state role.
        return w->lvImport->model()->index(0, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    ASSERT_TRUE(isChecked());
    // Each key is pressed twice: the first press clears the tick and the second sets it again, so
    // both keys end where they began.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(w->lvImport, key);
        EXPECT_FALSE(isChecked());
        QTest::keyClick(w->lvImport, key);
        EXPECT_TRUE(isChecked());
    }
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_TRUE(w->isVisible());
    // Only the button accepts the dialog; the key presses above never did.
    w->Button1->click();
    EXPECT_EQ(accepted.count(), 1);
}
