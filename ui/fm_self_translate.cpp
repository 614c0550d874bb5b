/*
 * Lets the user write a language file for the translator: either a new language or an existing
 * translation is chosen, a two-column grid pairs each reference text with its editable
 * translation, and Save writes the lines, reloads the active language when its own file was
 * replaced, and offers to upload it. ShowSelfTranslate sets the call order: application details,
 * FillLists, LoadClick, a mode switch for a non-default language, then the dialog, returning the
 * written language when accepted. FFilling mutes combo and grid signals during programmatic fills,
 * and FDirty stops a combo change from reloading over edited rows. Message, AskYesNo,
 * AskSaveFileName and SendFile are replaceable hooks, so the whole flow can run without real
 * dialogs.
 */
#include "fm_self_translate.h"
#include "widgets/button_row.h"
#include "message_box.h"
#include "widgets/named.h"

#include "i18n/message_text.h"
#include "i18n/translator.h"
#include "update/language_upload.h"
#include "update/support_address.h"
#include "ui/widgets/accessible_caption.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
TMessageText msgCannotSave(u"TfmSelfTranslate", 32011);
TMessageText msgReceivedResponse(u"TfmSelfTranslate", 32012);
TMessageText msgCannotSend(u"TfmSelfTranslate", 32013);
TMessageText msgSendToUs(u"TfmSelfTranslate", 32014);

// Each item keeps its language code as data; the chosen code is matched case-insensitively, so
// "DE" selects the item "de".
void fillCombo(QComboBox *combo, const QList<TLanguageItem> &items, const QString &chosen)
{
    combo->clear();
    for (const TLanguageItem &item : items)
        combo->addItem(item.Caption, item.Language);
    int index = -1;
    // The index < 0 condition stops the loop at the first match.
    for (int i = 0; i < combo->count() && index < 0; ++i)
        if (combo->itemData(i).toString().compare(chosen, Qt::CaseInsensitive) == 0)
            index = i;
    // Without a match (the built-in texts, "default"), English.
    if (index < 0)
        index = combo->findData(QStringLiteral("en"));
    // Falls back to the first item, or to no selection (-1) when the combo is empty.
    combo->setCurrentIndex(index >= 0 ? index : (combo->count() > 0 ? 0 : -1));
}
} // namespace

TfmSelfTranslate::TfmSelfTranslate(TParlexTranslator &translator, QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmSelfTranslate")), FTranslator(translator)
{
    setObjectName(QStringLiteral("fmSelfTranslate"));
    rbCreateNewTranslation = named(new QRadioButton(this), "rbCreateNewTranslation");
    rbEditExistingTranslation = named(new QRadioButton(this), "rbEditExistingTranslation");
    rbCreateNewTranslation->setChecked(true);
    cbLanguageLocale = named(new QComboBox(this), "cbLanguageLocale");
    cbExistingLanguageLocale = named(new QComboBox(this), "cbExistingLanguageLocale");
    // This label and the combo's accessible name are fixed English texts, not taken from the
    // translation table.
    laBasedOn = named(new QLabel(QStringLiteral("Based on:"), this), "laBasedOn");
    laBasedOn->setBuddy(cbExistingLanguageLocale);
    cbExistingLanguageLocale->setAccessibleName(QStringLiteral("Based on"));
    btLoad = named(new QPushButton(this), "btLoad");
    laTranslation = named(new QLabel(this), "laTranslation");
    // Column 0 holds the reference text and column 1 the translation, as fillGrid fills them.
    listTranslation = named(new QTableWidget(0, 2, this), "listTranslation");
    listTranslation->verticalHeader()->hide();
    listTranslation->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    listTranslation->setSelectionBehavior(QAbstractItemView::SelectItems);
    listTranslation->setSelectionMode(QAbstractItemView::SingleSelection);
    laTranslation->setBuddy(listTranslation);
    auto *buttons = NewButtonRow(this);
    btSave = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btSave");
    btSave->setDefault(true);

    connect(rbCreateNewTranslation, &QRadioButton::toggled, this, [this] { modeChanged(); });
    connect(cbLanguageLocale, &QComboBox::currentIndexChanged, this, [this] { listChanged(); });
    connect(cbExistingLanguageLocale, &QComboBox::currentIndexChanged, this, [this] { listChanged(); });
    connect(btLoad, &QPushButton::clicked, this, [this] { LoadClick(); });
    connect(btSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(listTranslation, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Only user edits of column 1 count: FFilling skips the itemChanged signals from
        // fillGrid's own setItem calls, and the row check keeps FRows in range. Any such edit sets
        // FDirty.
        if (FFilling || item->column() != 1 || item->row() >= FRows.size())
            return;
        FRows[item->row()].Value = item->text();
        FDirty = true;
    });

    auto *choice = new QGridLayout;
    choice->addWidget(rbCreateNewTranslation, 0, 0);
    choice->addWidget(cbLanguageLocale, 0, 1);
    choice->addWidget(rbEditExistingTranslation, 1, 0);
    choice->addWidget(laBasedOn, 2, 0, Qt::AlignRight);
    choice->addWidget(cbExistingLanguageLocale, 2, 1);
    choice->addWidget(btLoad, 2, 2);
    choice->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(laTranslation);
    layout->addWidget(listTranslation, 1);
    layout->addWidget(buttons);
    resize(760, 560);

    // The default hooks use real message boxes, file dialogs and the upload.
    Message = [this](const QString &text, QMessageBox::Icon icon) { ShowMessage(this, text, icon); };
    AskYesNo = [this](const QString &question) {
        QMessageBox box(QMessageBox::Question, QString(), question, QMessageBox::Yes | QMessageBox::No, this);
        box.setTextFormat(Qt::PlainText);
        return box.exec() == QMessageBox::Yes;
    };
    AskSaveFileName = [this](const QString &proposed) {
        // QFileDialog asks before replacing a file.
        return QFileDialog::getSaveFileName(this, QStringLiteral("Save the language file"), proposed,
                                            QStringLiteral("*.lng"));
    };
    SendFile = [this](const QString &language, const QString &fileName) {
        return sendLanguageFile(language, fileName);
    };

    auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            w->setProperty("text", v);
            accessible->setAccessibleName(AccessibleCaption(v));
        });
    };
    Texts().property(32001, this, "windowTitle");
    caption(32002, rbCreateNewTranslation, rbCreateNewTranslation);
    caption(32003, rbEditExistingTranslation, rbEditExistingTranslation);
    caption(32005, laTranslation, listTranslation);
    caption(32007, btLoad, btLoad);
    Texts().text(32008, [this](const QString &v) {
        listTranslation->setHorizontalHeaderItem(0, new QTableWidgetItem(v));
    });
    Texts().text(32009, [this](const QString &v) {
        listTranslation->setHorizontalHeaderItem(1, new QTableWidgetItem(v));
    });
    caption(32010, btSave, btSave);
    Texts().message(msgCannotSave).message(msgReceivedResponse).message(msgCannotSend).message(msgSendToUs);
    // Read once here, so this accessible name does not follow a later change of the radio button's
    // text.
    cbLanguageLocale->setAccessibleName(QString(rbCreateNewTranslation->text()).remove(QLatin1Char('&')));
    StartTranslation(FTranslator);
    // Sets the visibility for the initial mode and, with FDirty still false, loads the grid
    // through listChanged.
    modeChanged();
}

bool TfmSelfTranslate::IsCreateMode() const { return rbCreateNewTranslation->isChecked(); }

QString TfmSelfTranslate::ReferenceLanguage() const { return cbExistingLanguageLocale->currentData().toString(); }

QString TfmSelfTranslate::WrittenLanguage() const
{
    return IsCreateMode() ? cbLanguageLocale->currentData().toString() : ReferenceLanguage();
}

void TfmSelfTranslate::FillLists(const QString &currentLanguage)
{
    const QList<TLanguageItem> all = AllLocaleLanguageItems();
    // Clearing and refilling the combos emits currentIndexChanged; with FFilling set, listChanged
    // does not reload for a half-filled list.
    FFilling = true;
    // The target combo preselects the translator's default language, the reference combo the
    // current language among the existing translations.
    fillCombo(cbLanguageLocale, all, FTranslator.GetDefaultLanguage());
    fillCombo(cbExistingLanguageLocale, ExistingTranslationItems(FTranslator, all), currentLanguage);
    FFilling = false;
}

void TfmSelfTranslate::LoadClick()
{
    QStringList reference, target;
    const QString referenceCode = ReferenceLanguage();
    const QString targetCode = WrittenLanguage();
    // A file is read only for a non-empty, available code; otherwise that list stays empty and
    // TranslationRows works from what is present.
    if (!referenceCode.isEmpty() && FTranslator.IsTranslationAvailable(referenceCode))
        FTranslator.GetLanguageFile(referenceCode, reference);
    if (!targetCode.isEmpty() && FTranslator.IsTranslationAvailable(targetCode))
        FTranslator.GetLanguageFile(targetCode, target);
    // Replaces every row, so edits shown in the grid are dropped; FDirty is left as it was.
    FRows = TranslationRows(target, reference);
    fillGrid();
}

void TfmSelfTranslate::fillGrid()
{
    FFilling = true;
    // clearContents removes the items but keeps the header texts set by the translation callbacks.
    listTranslation->clearContents();
    listTranslation->setRowCount(int(FRows.size()));
    for (int r = 0; r < FRows.size(); ++r) {
        const TTranslationRow &row = FRows[r];
        auto *original = new QTableWidgetItem(row.Original);
        original->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        original->setToolTip(row.Key);
        listTranslation->setItem(r, 0, original);
        // Rows that are not editable show their original in bold and an empty, non-selectable
        // translation cell.
        auto *value = new QTableWidgetItem(row.Editable ? row.Value : QString());
        value->setFlags(row.Editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                     : Qt::ItemIsEnabled);
        if (!row.Editable) {
            QFont bold = original->font();
            bold.setBold(true);
            original->setFont(bold);
        }
        listTranslation->setItem(r, 1, value);
    }
    FFilling = false;
}

void TfmSelfTranslate::modeChanged()
{
    const bool create = IsCreateMode();
    laBasedOn->setVisible(create);
    cbLanguageLocale->setVisible(create);
    listChanged();
}

void TfmSelfTranslate::listChanged()
{
    // Reloads only outside a programmatic fill and while nothing has been edited.
    if (!FFilling && !FDirty)
        LoadClick();
}

bool TfmSelfTranslate::SaveClick()
{
    const QString code = WrittenLanguage();
    const QStringList lines = TranslationLines(FRows);
    QString target = TranslationTargetFile(FTranslator, code);
    // First tries the translator's target path; no lines, no path or a failed write leads to the
    // loop below, and the error is shown only when there were lines to write.
    bool saved = !lines.isEmpty() && !target.isEmpty() && WriteLanguageFile(target, lines);
    if (!saved && !lines.isEmpty())
        Message(msgCannotSave.text(), QMessageBox::Critical);
    // Keeps asking for a file name until a write succeeds; an empty answer returns false and
    // leaves the dialog open.
    while (!saved) {
        if (target.isEmpty())
            target = code + QStringLiteral(".lng");
        const QString chosen = AskSaveFileName(target);
        if (chosen.isEmpty())
            return false;
        target = chosen;
        saved = !lines.isEmpty() && WriteLanguageFile(target, lines);
        if (!saved && !lines.isEmpty())
            Message(msgCannotSave.text(), QMessageBox::Critical);
    }
    FSavedFile = target;
    // The language in use was rewritten where the translator reads it: the open
    // windows take the new texts now, not at the next switch.
    if (code == FTranslator.GetLanguage() && QFileInfo(FTranslator.GetFileName(code)) == QFileInfo(target))
        FTranslator.ReloadLanguage();
    // The upload is offered only after a successful write, and its outcome does not change the
    // result: the dialog is accepted either way.
    if (AskYesNo(msgSendToUs.text()))
        SendFile(code, target);
    accept();
    return true;
}

bool TfmSelfTranslate::sendLanguageFile(const QString &language, const QString &fileName)
{
    const TLanguageUploadResult result = SendLanguageFile(language, fileName, AppName, QUrl(UrlHome), AppVer, AllowLoopbackHttp);
    if (result.ok)
        Message(msgReceivedResponse.text() + u'\n' + result.response, QMessageBox::Information);
    else
        Message(msgCannotSend.format({SupportEmailAddress()}), QMessageBox::Critical);
    return result.ok;
}

QString TfmSelfTranslate::ShowSelfTranslate(const QString &currentLanguage, const QString &appName,
                                            const QString &appVer, const QUrl &urlHome, QWidget *parent,
                                            const std::function<int(TfmSelfTranslate &)> &exec)
{
    TParlexTranslator &translator = ParlexTranslator();
    TfmSelfTranslate dialog(translator, parent);
    dialog.AppName = appName;
    dialog.AppVer = appVer;
    dialog.UrlHome = urlHome.toString();
    dialog.FillLists(currentLanguage);
    dialog.LoadClick();
    // Checking this radio emits toggled, which runs modeChanged and, with nothing edited yet,
    // reloads the grid for edit mode.
    if (currentLanguage != translator.GetDefaultLanguage())
        dialog.rbEditExistingTranslation->setChecked(true);
    const int result = exec ? exec(dialog) : dialog.exec();
    // SaveClick calls accept() only after a write, so any other ending returns currentLanguage
    // unchanged.
    return result == QDialog::Accepted ? dialog.WrittenLanguage() : currentLanguage;
}
