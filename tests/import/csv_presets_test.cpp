/*
 * Tests CSV import presets. After a mapped CSV import, the mapping is saved under a name derived
 * from the file name, together with the header line, column count and separator. A later file with
 * the same header is then mapped by that preset without asking. The Presets fixture drives
 * TImportSession through a scripted mapping dialog that counts how often it is asked and how many
 * presets it is offered. Other tests cover renaming and deleting presets, replacing a preset with
 * a new mapping, the text form of a mapping, and a ledger file that lacks the preset table or is
 * read-only.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "import/csv_presets.h"
#include "import/csv_reader.h"
#include "import/import_session.h"
#include "ledger/ledger_fixture.h"
#include "support/test_env.h"

namespace {


// A bank's semicolon layout, with money out and in in two columns.
const QByteArray kJanuary = "Booked;Text;Debit;Credit\r\n2024-01-05;RENT;700.00;\r\n2024-01-09;SALARY;;2500.00\r\n";
// It has the same header as kJanuary plus one more entry, BAKERY, which is the second row the test
// reads back.
const QByteArray kFebruary = "Booked;Text;Debit;Credit\r\n2024-02-05;RENT;700.00;\r\n2024-02-07;BAKERY;4.20;\r\n"
                             "2024-02-09;SALARY;;2500.00\r\n";

struct Presets : LedgerFixture
{
    void SetUp() override
    {
        LedgerFixture::SetUp();
        // Dropping the last path part leaves the folder holding the fixture's ledger file, where
        // the statements are written.
        dir = QDir(file).absolutePath().section(QLatin1Char('/'), 0, -2);
        // The dialog's answer: the semicolon, with the notes taken from the second column.
        ui.csvMapping = [this](const QString &f, TCSVConfig *config) {
            ++asked;
            // Holds -1 when no preset list comes with the request, and otherwise the number of
            // presets on offer.
            offered = config->Presets ? config->Presets->Presets.size() : -1;
            *config = GuessCSVConfig(f, QStringLiteral(";"));
            config->DateField = 0; // "Booked" is no name a date is guessed from
            config->Description1Field = 1;
            return config->complete;
        };
    }
    // Reads the file as the import window does, and stores every entry.
    TImportSession &import(const QString &statement, bool store = true)
    {
        // Every call makes a new session, so CountStored, PresetApplied and PresetSaved describe
        // this one file. With store false, the file is only read and mapped.
        session = std::make_unique<TImportSession>(*dm);
        EXPECT_TRUE(session->ShowFile(statement)) << session->Error.toStdString();
        if (store) {
            // Storing is the step after which PresetSaved reports the preset, as the first test
            // checks.
            session->AddImportedTransactions();
            EXPECT_TRUE(session->StoreError.isEmpty()) << session->StoreError.toStdString();
            // Every entry must be marked for import. A failure prints the entry's date and notes.
            for (const TImportEntry &e : session->Entries())
                EXPECT_TRUE(e.checked) << e.record->FDate.toString().toStdString() << e.record->FNotes.toStdString();
        }
        return *session;
    }
    QString dir;
    // Counts the dialog's calls, which is how the tests tell whether a preset took over.
    int asked = 0;
    qsizetype offered = 0;
    std::unique_ptr<TImportSession> session;
};

} // namespace

TEST_F(Presets, AMappedImportIsRememberedAndTheNextFileOfThatLayoutMapsItself)
{
    TImportSession &first = import(writeTestFile(dir, QStringLiteral("mybank-2024-01.csv"), kJanuary));
    EXPECT_EQ(asked, 1);
    // There were no presets, so the dialog got an empty list (0) rather than none at all (-1).
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(first.CountStored, 2);
    EXPECT_TRUE(first.PresetApplied.isEmpty());
    // The name drops the date part of "mybank-2024-01.csv".
    EXPECT_EQ(first.PresetSaved, QStringLiteral("mybank"));

    const QList<TCSVPreset> list = TCSVPresets(*dm).List();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].Header, QStringLiteral("Booked;Text;Debit;Credit"));
    EXPECT_EQ(list[0].Columns, 4);
    EXPECT_EQ(list[0].Separator, QLatin1Char(';'));
    EXPECT_EQ(list[0].Mapping.Description1Field, 1);
    // The preset keeps the layout with separate Debit and Credit columns.
    EXPECT_TRUE(list[0].Mapping.TwoAmountFields);
    EXPECT_TRUE(list[0].LastUsed.isValid());

    // Same header: no dialog, the preset's separator and columns read it.
    TImportSession &second = import(writeTestFile(dir, QStringLiteral("mybank-2024-02.csv"), kFebruary));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(second.PresetApplied, QStringLiteral("mybank"));
    ASSERT_EQ(second.Entries().size(), 3u);
    // Entry 1 is the February-only line. Its notes come from the preset's Text column, and its
    // amount out comes from Debit.
    const TTransaction &bakery = *second.Entries()[1].record;
    EXPECT_EQ(bakery.FNotes, QStringLiteral("BAKERY"));
    EXPECT_EQ(bakery.FAmountOut, *Money::parse(QStringLiteral("4.20")));
    EXPECT_EQ(second.Entries()[2].record->FAmountIn, *Money::parse(QStringLiteral("2500")));
    // Using a preset saves it again under its own name instead of adding a second preset.
    EXPECT_EQ(second.PresetSaved, QStringLiteral("mybank"));
    EXPECT_EQ(TCSVPresets(*dm).List().size(), 1);

    // Another header (a column renamed, or one more) is another layout: the dialog
    // is asked, and offered the preset to pick.
    const struct { const char *name; QByteArray text; } others[] = {
        {"other.csv", "Booked;Memo;Debit;Credit\r\n2024-03-01;X;1.00;\r\n"},
        {"wider.csv", "Booked;Text;Debit;Credit;Balance\r\n2024-03-01;X;1.00;;9.00\r\n"},
        {"comma.csv", "Booked,Text,Debit,Credit\r\n2024-03-01,X,1.00,\r\n"},
    };
    // The three files differ from mybank in one way each: a renamed column, an extra column, or
    // commas in place of semicolons.
    for (const auto &o : others) {
        SCOPED_TRACE(o.name);
        const int before = asked;
        TImportSession &s = import(writeTestFile(dir, QLatin1String(o.name), o.text), false);
        EXPECT_EQ(asked, before + 1);
        EXPECT_EQ(offered, 1);
        EXPECT_TRUE(s.PresetApplied.isEmpty());
        // These files were only read, not stored, so Match still finds no preset for them
        // afterwards.
        EXPECT_FALSE(TCSVPresets(*dm).Match(QDir(dir).filePath(QLatin1String(o.name))));
    }
}

// Two imports leave two presets, mybank and savings. The renames are then checked for a name
// clash, a blank name, an unknown name, and a change of letter case only.
TEST_F(Presets, RenamedPresetsStillMatchAndDeletedOnesAskAgain)
{
    import(writeTestFile(dir, QStringLiteral("mybank-2024-01.csv"), kJanuary));
    import(writeTestFile(dir, QStringLiteral("savings.csv"), "Day;What;Amount\r\n2024-01-02;INTEREST;1.50\r\n"));
    ASSERT_EQ(asked, 2);
    TCSVPresets presets(*dm);
    ASSERT_EQ(presets.List().size(), 2);

    const struct { const char *from; const char *to; bool ok; const char *error; } renames[] = {
        {"mybank", "savings", false, "exists already"},
        {"mybank", "  ", false, "needs a name"},
        {"nosuch", "x", false, "no preset named"},
        {"mybank", "Giro Account", true, ""},
        {"giro account", "Giro account", true, ""}, // letter case of its own name
    };
    for (const auto &r : renames) {
        SCOPED_TRACE(r.to);
        QString error;
        EXPECT_EQ(presets.Rename(QLatin1String(r.from), QLatin1String(r.to), &error), r.ok);
        // An empty expected error is contained in any string, so the rows that succeed check only
        // the return value.
        EXPECT_TRUE(error.contains(QLatin1String(r.error))) << error.toStdString();
    }
    const QString february = writeTestFile(dir, QStringLiteral("mybank-2024-02.csv"), kFebruary);
    // The renamed preset still matches February's header, which shows presets are found by layout
    // and not by name.
    EXPECT_EQ(import(february, false).PresetApplied, QStringLiteral("Giro account"));
    EXPECT_EQ(asked, 2);

    QString error;
    // After the rename the old name no longer exists, so deleting it fails.
    EXPECT_FALSE(presets.Delete(QStringLiteral("mybank"), &error));
    EXPECT_TRUE(presets.Delete(QStringLiteral("Giro account"), &error)) << error.toStdString();
    EXPECT_EQ(presets.List().size(), 1);
    // Without the preset, the dialog is asked again, raising the count to 3.
    EXPECT_TRUE(import(february, false).PresetApplied.isEmpty());
    EXPECT_EQ(asked, 3);
}

TEST_F(Presets, AskingAgainForAKnownLayoutOffersItsPresetAndTheNewMappingReplacesIt)
{
    import(writeTestFile(dir, QStringLiteral("mybank-2024-01.csv"), kJanuary));
    const QString february = writeTestFile(dir, QStringLiteral("mybank-2024-02.csv"), kFebruary);
    QString current;
    ui.csvMapping = [&](const QString &f, TCSVConfig *config) {
        ++asked;
        current = config->Presets ? config->Presets->Current : QStringLiteral("none offered");
        *config = GuessCSVConfig(f, QStringLiteral(";"));
        config->DateField = 0;
        config->Description1Field = -1; // the notes no longer wanted
        return true;
    };
    TImportSession s(*dm);
    s.BeginFile();
    // Passing true asks the dialog even though a preset matches. The dialog receives the preset
    // list with the matching one as current. The mapping it returns carries no preset list and no
    // preset name.
    const TCSVConfig changed = s.MapCSV(february, true);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(current, QStringLiteral("mybank"));
    ASSERT_TRUE(changed.complete);
    EXPECT_FALSE(changed.Presets);
    EXPECT_TRUE(changed.PresetName.isEmpty());

    // Remember writes over the preset with the same layout and returns its name, so the list still
    // holds a single preset.
    EXPECT_EQ(TCSVPresets(*dm).Remember(changed, february), QStringLiteral("mybank"));
    const QList<TCSVPreset> list = TCSVPresets(*dm).List();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].Mapping.Description1Field, -1);
    // Without asking, the preset as it is now.
    const TCSVConfig mapped = s.MapCSV(february);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(mapped.PresetName, QStringLiteral("mybank"));
    // The preset now carries the new mapping, with the notes column set to -1.
    EXPECT_EQ(mapped.Description1Field, -1);
}

TEST(CSVPresetText, MappingsRoundTripAndNamesComeFromTheFile)
{
    TCSVGuess g;
    g.DateField = 0;
    g.AmountInField = 3;
    g.AmountOutField = 2;
    g.TwoAmountFields = true;
    g.CategoryField = 7;
    for (const QChar sep : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')}) {
        QChar back;
        TCSVGuess read;
        // For comma, semicolon and tab alike, the mapping text must decode back to the same
        // separator and encode identically a second time.
        ASSERT_TRUE(DecodeCSVMapping(EncodeCSVMapping(sep, g), &back, &read));
        EXPECT_EQ(back, sep);
        EXPECT_EQ(EncodeCSVMapping(back, read), EncodeCSVMapping(sep, g));
    }
    QChar sep;
    TCSVGuess read;
    // Text with no sep entry, or with sep=x, does not decode.
    EXPECT_FALSE(DecodeCSVMapping(QStringLiteral("date=1"), &sep, &read));
    EXPECT_FALSE(DecodeCSVMapping(QStringLiteral("sep=x"), &sep, &read));

    // As these rows show, the folder, the extension and a trailing run of digits with its joining
    // marks are cut off. A name made only of such digits is kept whole.
    const struct { const char *file; const char *name; } names[] = {
        {"/tmp/mybank-2024-03.csv", "mybank"},
        {"Giro Statement 12.CSV", "Giro Statement"},
        {"export_20240131.csv", "export"},
        {"2024-01.csv", "2024-01"},
    };
    for (const auto &n : names)
        EXPECT_EQ(CSVPresetNameForFile(QLatin1String(n.file)), QLatin1String(n.name)) << n.file;
}

// A ledger file whose csvpreset table was dropped gets the table back on the next open, and its
// data is kept. Once the file is read-only the table is not added and presets cannot be written.
// An import still reads the file but stores nothing.
TEST(CSVPresetFile, AnOlderFileGainsTheTableAndAReadOnlyOneStillPreviews)
{
    const QString dir = freshTestDir();
    const QString older = QDir(dir).filePath(QStringLiteral("older.tlwf"));
    ASSERT_TRUE(TDbConnection::createFile(older, {}));
    TScriptedUi ui;
    ui.csvMapping = [](const QString &f, TCSVConfig *config) {
        *config = GuessCSVConfig(f, QStringLiteral(";"));
        return config->complete;
    };
    const auto open = [&ui](Tdm &dm, const QString &file) {
        dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("Older"));
        dm.InitData();
        // An ASSERT inside a void lambda only leaves the lambda, not the test.
        ASSERT_TRUE(dm.CheckConnection());
    };
    const auto hasTable = [](Tdm &dm) {
        return dm.Connection().tableNames().contains(QStringLiteral("csvpreset"), Qt::CaseInsensitive);
    };
    {
        // A file as an earlier version left it: the ledger's tables, no presets.
        Tdm dm(nullptr, &ui);
        open(dm, older);
        // Dropping the table and adding a category leaves a file without presets that still holds
        // data that must survive.
        dm.Connection().execute(QStringLiteral("DROP TABLE csvpreset"));
        dm.Connection().execute(QStringLiteral("INSERT INTO categories (name, typeid) VALUES ('Kept', 1)"));
    }
    {
        Tdm dm(nullptr, &ui);
        open(dm, older);
        EXPECT_TRUE(hasTable(dm));
        EXPECT_EQ(dm.GetOne(QStringLiteral("SELECT name FROM categories WHERE name = 'Kept'")).toString(),
                  QStringLiteral("Kept"));
        EXPECT_TRUE(TCSVPresets(dm).List().isEmpty());
        // The table is dropped again so that the read-only open below starts without it.
        dm.Connection().execute(QStringLiteral("DROP TABLE csvpreset"));
    }
    // Only read permissions are left, so the next open is read-only.
    ASSERT_TRUE(QFile::setPermissions(older, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    {
        Tdm dm(nullptr, &ui);
        open(dm, older);
        ASSERT_TRUE(dm.IsReadOnly());
        EXPECT_FALSE(hasTable(dm));
        TCSVPresets presets(dm);
        EXPECT_FALSE(presets.Writable());
        const QString csv = writeTestFile(dir, QStringLiteral("mybank.csv"), kJanuary);
        EXPECT_FALSE(presets.Match(csv));
        TImportSession session(dm);
        ASSERT_TRUE(session.ShowFile(csv)) << session.Error.toStdString();
        EXPECT_EQ(session.CountRead, 2);
        QString why;
        // Remember gives back no name and fills why with the reason.
        EXPECT_TRUE(presets.Remember(GuessCSVConfig(csv, QStringLiteral(";")), csv, &why).isEmpty());
        EXPECT_FALSE(why.isEmpty());
        session.AddImportedTransactions();
        // Nothing is stored, so PresetSaved stays empty and the table is still not created.
        EXPECT_EQ(session.CountStored, 0);
        EXPECT_TRUE(session.PresetSaved.isEmpty());
        EXPECT_FALSE(hasTable(dm));
    }
    // The owner's write permission is given back to the file after the checks.
    QFile::setPermissions(older, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
