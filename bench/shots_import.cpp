// The statement import window, the CSV column mapping dialog and the loading window.
#include "import/csv_presets.h"
#include "import/csv_reader.h"
#include "import/data_module.h"
#include "shots.h"
#include "ui/main/fm_main.h"
#include "ui/import/fm_csv_config.h"
#include "ui/import/fm_import_loading.h"
#include "ui/import/fm_import_transactions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QEventLoop>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A checking account statement of a dozen entries; two of them are already in
// the ledger (their FITID is a stored reference).
QString writeStatement(const QString &folder, const QDate &month)
{
    // The twelve payees pair by index with amounts[i]; entries 0 and 1, GROCERY MART at -54.20 and
    // CITY POWER at -88.10, are the two that importWindowShot also stores in the ledger.
    const char *payees[] = {"GROCERY MART",   "CITY POWER",    "ACME PAYROLL", "CORNER CAFE",  "GROCERY MART",
                            "FUEL STATION",   "BOOK SHOP",     "CORNER CAFE",  "PHARMACY",     "GROCERY MART",
                            "TRANSFER SAVINGS", "CINEMA"};
    // The sign picks the entry's type in the loop below: a leading '-' gives DEBIT and anything
    // else CREDIT, so index 2, "2450.00", is the only credit.
    const char *amounts[] = {"-54.20", "-88.10", "2450.00", "-4.80", "-31.75", "-60.00",
                             "-22.95", "-5.20",  "-12.40",  "-47.30", "-200.00", "-18.00"};
    // The header and opening tags of one checking account statement; the loop appends the
    // transaction list, and the closing tags are added after it.
    QByteArray ofx = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
                     "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n"
                     "<TRNUID>1\n<STMTRS>\n<CURDEF>USD\n<BANKACCTFROM>\n<BANKID>123456789\n<ACCTID>000111222\n"
                     "<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n<BANKTRANLIST>\n";
    // Entries fall two days apart from month, so the last one (i = 11) is month plus 22 days. Each
    // FITID is SHOT plus the index, so SHOT0 and SHOT1 equal the references stored for the two
    // known entries.
    for (int i = 0; i < 12; ++i) {
        const QDate d = month.addDays(i * 2);
        ofx += "<STMTTRN>\n<TRNTYPE>" + QByteArray(amounts[i][0] == '-' ? "DEBIT" : "CREDIT") + "\n<DTPOSTED>"
               + d.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\n<TRNAMT>" + amounts[i] + "\n<FITID>SHOT"
               + QByteArray::number(i) + "\n<NAME>" + payees[i] + "\n</STMTTRN>\n";
    }
    // Closes the tags opened in the header, in reverse order.
    ofx += "</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
    const QString file = folder + QStringLiteral("/statement.ofx");
    QFile f(file);
    // An empty path tells the caller the statement could not be written.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(ofx);
    return file;
}

// The window over the statement, at that size, saved under name.
bool importWindowShot(TShotSession &s, const QString &name, const QSize &size)
{
    // The folder and the statement inside it live until this function returns, which is after
    // ShowForImport and the saved picture.
    QTemporaryDir dir;
    // The statement and the stored entries both count their days from the data module's FromDate,
    // so they can be matched.
    const QDate month = s.dm.FromDate;
    const QString file = writeStatement(dir.path(), month);
    if (file.isEmpty())
        return false;
    // The ids of the stored entries, so the cleanup below can remove them.
    QList<qint32> added;
    // Mirrors statement entries 0 and 1: the same dates (month and month plus 2), the same amounts
    // as money out, and references equal to their FITIDs.
    for (int i : {0, 1}) {
        TTransaction known;
        known.FDate = month.addDays(i * 2);
        known.FTransactionType = 1;
        known.FAmountOut = *Money::parse(i == 0 ? QStringLiteral("54.20") : QStringLiteral("88.10"));
        known.FReference = QStringLiteral("SHOT%1").arg(i);
        known.FNotes = QStringLiteral("imported before");
        added << s.dm.AddTransactionToDB(known);
    }
    // The category is wanted only when the list has more than two entries; then the second one
    // (index 1) is used, otherwise 0 skips the category step in the slot below.
    const QList<TCategory *> *expenses = s.dm.GetCategoryList(1);
    const qint32 firstExpense = expenses && expenses->size() > 2 ? expenses->at(1)->FId : 0;
    bool ok = false;
    // The callback prepares the window before it runs. ChooseFile returns the written statement,
    // so no file dialog is asked.
    TfmImportTransactions::ShowForImport(s.dm, &s.fmMain, [&](TfmImportTransactions &w) {
        w.ChooseFile = [file] { return file; };
        w.resize(size);
        // Queued, the slot runs on a later pass of the event loop, after the code that emitted
        // loadFinished has finished.
        QObject::connect(&w, &TfmImportTransactions::loadFinished, &w, [&] {
            if (firstExpense > 0) {
                w.ckLearn->setChecked(false); // the picture teaches the budget file nothing
                // The fifth row gets the category, and its selection is cleared before the save so
                // no highlight shows.
                w.lvImport->selectRow(4);
                w.SetCategoryItem(firstExpense);
            }
            w.lvImport->clearSelection();
            ok = s.save(w, name);
            // Clicked after the save, so the window goes on without a user.
            w.Button2->click();
        }, Qt::QueuedConnection);
    });
    // The other pictures show the ledger as it was.
    for (qint32 id : added)
        if (id > 0)
            s.dm.DeleteTransaction(id);
    // ok stays false if loadFinished never fired. The stored entries have been removed by now,
    // whether or not the save worked.
    return ok;
}

// The default English picture at 820x460.
const TShotRegistration importWindow("import-window", [](TShotSession &s) {
    return importWindowShot(s, QStringLiteral("import-window"), QSize(820, 460));
});

// A 1024x576 screen less a panel and the window's frame, in a wide language.
const TShotRegistration importWindowGerman("import-window-de", [](TShotSession &s) {
    // German is switched on before the window is built, so its labels come out German. English is
    // set again afterwards, so the pictures that follow are English.
    s.fmMain.SwitchLanguage(QStringLiteral("de-de"));
    const bool ok = importWindowShot(s, QStringLiteral("import-window-1024x576-de"), QSize(1020, 502));
    s.fmMain.SwitchLanguage(QStringLiteral("en"));
    return ok;
});

// A QIF statement whose dates read both ways, with one entry the ledger already holds
// without a reference: the notice above the list and a possible duplicate.
const TShotRegistration importDates("import-window-dates", [](TShotSession &s) {
    QTemporaryDir dir;
    const QDate month = s.dm.FromDate;
    const QString file = dir.path() + QStringLiteral("/statement.qif");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A bank QIF: for each entry, D is the date, T the amount and P the payee, and ^ ends the
    // entry.
    QByteArray qif = "!Type:Bank\n";
    const char *payees[] = {"CORNER CAFE", "GROCERY MART", "BOOK SHOP", "PHARMACY"};
    const char *amounts[] = {"-4.80", "-31.75", "-22.95", "-12.40"};
    // Dates are written MM/dd/yyyy, two days apart from month. While both the day and the month
    // stay at 12 or below, a date such as 02/04/2024 also reads as day/month.
    for (int i = 0; i < 4; ++i)
        qif += "D" + month.addDays(i * 2).toString(QStringLiteral("MM/dd/yyyy")).toLatin1() + "\nT" + amounts[i]
               + "\nP" + payees[i] + "\n^\n";
    f.write(qif);
    f.close();
    // The known entry matches CORNER CAFE's 4.80 but falls one day later and has no reference, so
    // it can only be a possible duplicate, not a sure one.
    TTransaction known;
    known.FDate = month.addDays(1);
    known.FTransactionType = 1;
    known.FAmountOut = *Money::parse(QStringLiteral("4.80"));
    known.FNotes = QStringLiteral("Corner Cafe");
    const qint32 added = s.dm.AddTransactionToDB(known);
    bool ok = false;
    TfmImportTransactions::ShowForImport(s.dm, &s.fmMain, [&](TfmImportTransactions &w) {
        w.ChooseFile = [file] { return file; };
        w.resize(820, 460);
        QObject::connect(&w, &TfmImportTransactions::loadFinished, &w, [&] {
            ok = s.save(w, QStringLiteral("import-window-dates"));
            w.Button2->click();
        }, Qt::QueuedConnection);
    });
    // An id of 0 or less means nothing was stored, so there is nothing to delete.
    if (added > 0)
        s.dm.DeleteTransaction(added);
    return ok;
});

const TShotRegistration csvConfig("import-csv-mapping", [](TShotSession &s) {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/statement.csv");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // German-style numbers: dots group thousands and the comma is the decimal mark, with dates as
    // dd.MM.yyyy. The fourth row leaves the memo empty.
    f.write("Date;Description;Memo;Amount (EUR);Reference\n"
            "31.01.2024;Bakery Sun;Bread;-3,20;R-1\n"
            "01.02.2024;Employer Ltd;Salary February;2.500,00;R-2\n"
            "02.02.2024;City Power;Invoice 4471;-88,10;R-3\n"
            "03.02.2024;Corner Cafe;;-4,80;R-4\n");
    f.close();
    // Two presets kept from earlier statements, none of them for this header.
    auto presets = std::make_shared<TCSVPresetChoices>();
    // Each preset sets only a name and the ';' separator.
    for (const char *name : {"Giro account", "Credit card"}) {
        TCSVPreset p;
        p.Name = QLatin1String(name);
        p.Separator = QLatin1Char(';');
        presets->Presets << p;
    }
    // The callback sets the field separator to ';' on the dialog before the modal picture is
    // taken.
    return s.saveModal(QStringLiteral("import-csv-mapping"), [&] {
        TfmCSVConfig::GetCSVConfig(
            file, &s.fmMain, [](TfmCSVConfig &d) { d.cbFieldSeparator->setCurrentText(QStringLiteral(";")); },
            presets);
    });
});

// Both files hold the same rows. A mapping is remembered for the first, and the window then opens
// the second, so the window can offer the remembered preset.
const TShotRegistration presetApplied("import-window-preset", [](TShotSession &s) {
    QTemporaryDir dir;
    const QString first = dir.path() + QStringLiteral("/giro-2024-01.csv");
    const QString second = dir.path() + QStringLiteral("/giro-2024-02.csv");
    for (const QString &name : {first, second}) {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("Booked;Text;Debit;Credit\n2024-02-01;Bakery Sun;3.20;\n2024-02-02;Employer Ltd;;2500.00\n"
                "2024-02-03;City Power;88.10;\n");
    }
    // The guessed mapping is overridden so that column 0 is the date and column 1 the description,
    // with Debit and Credit left to the guess.
    TCSVConfig mapping = GuessCSVConfig(first, QStringLiteral(";"));
    mapping.DateField = 0;
    mapping.Description1Field = 1;
    TCSVPresets presets(s.dm);
    // The returned name is kept so that the preset can be deleted afterwards and the later
    // pictures do not see it.
    const QString name = presets.Remember(mapping, first);
    bool ok = false;
    TfmImportTransactions::ShowForImport(s.dm, &s.fmMain, [&](TfmImportTransactions &w) {
        w.ChooseFile = [second] { return second; };
        w.resize(820, 420);
        QObject::connect(&w, &TfmImportTransactions::loadFinished, &w, [&] {
            ok = s.save(w, QStringLiteral("import-window-preset"));
            w.Button2->click();
        }, Qt::QueuedConnection);
    });
    presets.Delete(name);
    return ok;
});

// now is a clock that the test controls. The first Loading call is at time 0, the second 800
// later.
const TShotRegistration loading("import-loading", [](TShotSession &s) {
    qint64 now = 0;
    TImportLoadingProgress progress(&s.fmMain, [&now] { return now; });
    progress.Loading(0, 0);
    now = 800;
    progress.Loading(1, 12840);
    // Gives false when no window exists after these two calls.
    return progress.Window() && s.save(*progress.Window(), QStringLiteral("import-loading"));
});

} // namespace
