/*
 * Builds a dialog that opens a CSV file with a chosen separator, shows its rows in a read-only
 * grid and lets the user say which column holds each transaction field, either by hand or from
 * saved presets. PrepareView is the hub: it reopens the file and refills all nine mapping combos,
 * with an unused entry at index 0 followed by the file's field names, so a combo index minus one
 * is a column number and -1 means unused. It then applies a guessed mapping, and Config later
 * reads those indexes back. Presets come from a shared TCSVPresetChoices whose Rename, Delete and
 * Reload callbacks do the storage work. Any hand edit of the separator, a mapping or the
 * two-amount box drops the preset selection back to entry 0. GetCSVConfig runs the calls in order:
 * file name, caller adjustments, opening, presets, then the modal loop.
 */
#include "fm_csv_config.h"

#include "i18n/message_text.h"
#include "import/utils_csv.h"
#include "ui/widgets/named.h"
#include "ui/widgets/accessible_caption.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Fallback texts, used only while the translation callbacks below have not yet stored their own
// strings.
static TMessageText msgDoNotUse(u"TfmCSVConfig", 16010);
static TMessageText msgAmount(u"TfmCSVConfig", 16006);
static TMessageText msgPresetName(u"TfmCSVConfig", 16021);
static TMessageText msgDeletePreset(u"TfmCSVConfig", 16022);
static TMessageText msgNotCSV(u"TfmCSVConfig", 16024);

// The opened rows as the grid shows them, read from the data set on demand.
class TCSVGridModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The reset makes attached views ask for row and column counts again; passing null leaves an
    // empty grid.
    void setDataset(std::shared_ptr<TCSVDataset> data)
    {
        beginResetModel();
        m_data = std::move(data);
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The table is flat, so any valid parent has no rows; with no data set, both counts are 0.
        return parent.isValid() || !m_data ? 0 : m_data->RecordCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_data ? 0 : m_data->FieldCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !m_data || !index.isValid())
            return {};
        return m_data->Cell(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || !m_data)
            return {};
        // Column headers are the file's field names, guarded for sections beyond FieldCount; row
        // headers count from 1, so row 0 shows 1.
        if (orientation == Qt::Horizontal)
            return section < m_data->FieldCount() ? m_data->FieldNames().at(section) : QString();
        return section + 1;
    }

private:
    std::shared_ptr<TCSVDataset> m_data;
};

TfmCSVConfig::TfmCSVConfig(QWidget *parent) : QDialog(parent), TTranslatableObject(QStringLiteral("TfmCSVConfig"))
{
    setObjectName(QStringLiteral("fmCSVConfig"));
    setSizeGripEnabled(true);
    resize(720, 460);
    // A 14-character minimum contents length keeps long column names from widening the dialog.
    auto combo = [this](const char *name) {
        auto *c = named(new QComboBox(this), name);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(14);
        return c;
    };
    auto label = [this](const char *name) { return named(new QLabel(this), name); };
    cbFieldSeparator = combo("cbFieldSeparator");
    // A tab is shown as the text "[Tab]", which SelectSeparator writes and CSVSeparatorFromChoice
    // reads back.
    cbFieldSeparator->addItems({QStringLiteral(","), QStringLiteral(";"), QStringLiteral("[Tab]"), QStringLiteral(":"),
                                QStringLiteral("@")});
    cbDate = combo("cbDate");
    cbAccountNumber = combo("cbAccountNumber");
    cbCheckNumber = combo("cbCheckNumber");
    cbAmountIn = combo("cbAmountIn");
    cbAmountOut = combo("cbAmountOut");
    cbDescription1 = combo("cbDescription1");
    cbDescription2 = combo("cbDescription2");
    cbReference = combo("cbReference");
    cbCategory = combo("cbCategory");
    ckTwoAmounts = named(new QCheckBox(this), "ckTwoAmounts");
    cbPreset = combo("cbPreset");
    laPreset = label("laPreset");
    btRenamePreset = named(new QPushButton(this), "btRenamePreset");
    btDeletePreset = named(new QPushButton(this), "btDeletePreset");
    Label1 = label("Label1");
    Label2 = label("Label2");
    Label4 = label("Label4");
    Label5 = label("Label5");
    Label6 = label("Label6");
    Label7 = label("Label7");
    laAmountIn = label("laAmountIn");
    laAmountOut = label("laAmountOut");
    laCategory = label("laCategory");
    laDescription2 = label("laDescription2");
    CSVGrid = named(new QTableView(this), "CSVGrid");
    CSVGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CSVGrid->setWordWrap(false);
    m_grid = new TCSVGridModel(this);
    CSVGrid->setModel(m_grid);
    Button1 = named(new QPushButton(this), "Button1");
    Button1->setDefault(true);
    Button2 = named(new QPushButton(this), "Button2");

    // Buddies let each label's mnemonic move focus to its combo.
    const std::pair<QLabel *, QWidget *> buddies[] = {
        {Label7, cbFieldSeparator}, {Label1, cbDate},         {Label2, cbAccountNumber}, {Label5, cbCheckNumber},
        {laAmountIn, cbAmountIn},   {laAmountOut, cbAmountOut}, {Label4, cbDescription1}, {Label6, cbReference},
        {laDescription2, cbDescription2}, {laCategory, cbCategory}, {laPreset, cbPreset}};
    for (const auto &[l, w] : buddies)
        l->setBuddy(w);

    auto *presetRow = new QHBoxLayout;
    presetRow->addWidget(laPreset);
    presetRow->addWidget(cbPreset, 1);
    presetRow->addWidget(btRenamePreset);
    presetRow->addWidget(btDeletePreset);
    auto *map = new QGridLayout;
    map->addWidget(Label7, 0, 0);
    map->addWidget(cbFieldSeparator, 0, 1);
    map->addWidget(ckTwoAmounts, 0, 2, 1, 2);
    map->addWidget(Label1, 1, 0);
    map->addWidget(cbDate, 1, 1);
    map->addWidget(laAmountIn, 1, 2);
    map->addWidget(cbAmountIn, 1, 3);
    map->addWidget(Label2, 2, 0);
    map->addWidget(cbAccountNumber, 2, 1);
    map->addWidget(laAmountOut, 2, 2);
    map->addWidget(cbAmountOut, 2, 3);
    map->addWidget(Label5, 3, 0);
    map->addWidget(cbCheckNumber, 3, 1);
    map->addWidget(Label4, 3, 2);
    map->addWidget(cbDescription1, 3, 3);
    map->addWidget(Label6, 4, 0);
    map->addWidget(cbReference, 4, 1);
    map->addWidget(laDescription2, 4, 2);
    map->addWidget(cbDescription2, 4, 3);
    map->addWidget(laCategory, 5, 0);
    map->addWidget(cbCategory, 5, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(presetRow);
    layout->addLayout(map);
    layout->addWidget(CSVGrid, 1);
    layout->addLayout(buttons);

    // Plain text keeps file names and error messages from being read as rich text.
    ShowError = [this](const QString &text) {
        QMessageBox box(QMessageBox::Critical, QString(), text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    connect(Button1, &QPushButton::clicked, this, &TfmCSVConfig::Proceed);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ckTwoAmounts, &QCheckBox::toggled, this, &TfmCSVConfig::twoAmountsChanged);
    // A mapping changed by hand is no longer the preset's.
    connect(cbFieldSeparator, &QComboBox::activated, this, [this] {
        PrepareView();
        cbPreset->setCurrentIndex(0);
        presetButtons();
    });
    // Each mapping combo turns red on index 0 (unused) as soon as the user picks it.
    for (QComboBox *box : mappingBoxes())
        connect(box, &QComboBox::activated, this, [this, box] {
            markUnused(box);
            cbPreset->setCurrentIndex(0);
            presetButtons();
        });
    // clicked fires only on user action, so the programmatic setChecked calls in PrepareView and
    // ApplyPreset leave the preset selection alone.
    connect(ckTwoAmounts, &QCheckBox::clicked, this, [this] {
        cbPreset->setCurrentIndex(0);
        presetButtons();
    });
    // Entry 0 is the no-preset entry; choosing it keeps the current mapping.
    connect(cbPreset, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            ApplyPreset(cbPreset->itemText(index));
        presetButtons();
    });
    connect(btRenamePreset, &QPushButton::clicked, this, &TfmCSVConfig::RenamePreset);
    connect(btDeletePreset, &QPushButton::clicked, this, &TfmCSVConfig::DeletePreset);
    // Returns an empty string on cancel, which RenamePreset treats as no change.
    AskPresetName = [this](const QString &prompt, const QString &name) {
        QInputDialog ask(this);
        ask.setObjectName(QStringLiteral("dlPresetName"));
        ask.setLabelText(prompt);
        ask.setTextValue(name);
        return ask.exec() == QDialog::Accepted ? ask.textValue() : QString();
    };
    ConfirmDeletePreset = [this](const QString &question) {
        QMessageBox box(QMessageBox::Question, QString(), question,
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setTextFormat(Qt::PlainText);
        return box.exec() == QMessageBox::Yes;
    };

    // Sets the caption through the "text" property, so it works for labels, buttons and the check
    // box alike; the accessible name goes on the widget the caption describes.
    auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            w->setProperty("text", v);
            accessible->setAccessibleName(AccessibleCaption(v));
        });
    };
    Texts().property(16001, this, "windowTitle");
    caption(16002, Button1, Button1);
    caption(16003, Button2, Button2);
    caption(16004, Label1, cbDate);
    caption(16005, Label2, cbAccountNumber);
    // The amount text is stored rather than shown directly, because laAmountIn switches between it
    // and the credit text depending on the two-amount box.
    Texts().text(16006, [this](const QString &v) {
        m_amountText = v;
        cbAmountIn->setAccessibleName(QString(v).remove(QLatin1Char(':')));
        twoAmountsChanged();
    });
    caption(16007, Label4, cbDescription1);
    caption(16008, Label5, cbCheckNumber);
    caption(16009, Label6, cbReference);
    // On a language change, only entry 0 of each mapping combo is renamed, so current selections
    // stay.
    Texts().text(16010, [this](const QString &v) {
        m_doNotUse = v;
        for (QComboBox *box : mappingBoxes())
            if (box->count() > 0)
                box->setItemText(0, v);
    });
    caption(16011, laCategory, cbCategory);
    caption(16012, laDescription2, cbDescription2);
    caption(16013, Label7, cbFieldSeparator);
    caption(16014, ckTwoAmounts, ckTwoAmounts);
    caption(16015, laAmountOut, cbAmountOut);
    Texts().text(16016, [this](const QString &v) {
        m_creditText = v;
        twoAmountsChanged();
    });
    caption(16017, laPreset, cbPreset);
    // Same for the preset combo's no-preset entry.
    Texts().text(16018, [this](const QString &v) {
        m_noPreset = v;
        if (cbPreset->count() > 0)
            cbPreset->setItemText(0, v);
    });
    caption(16019, btRenamePreset, btRenamePreset);
    caption(16020, btDeletePreset, btDeletePreset);
    Texts().text(16023, [this](const QString &v) { CSVGrid->setAccessibleName(v); });
    Texts().message(msgPresetName).message(msgDeletePreset).message(msgNotCSV);
    StartTranslation();
    // With no presets the preset row is hidden, and the combo holds only the no-preset entry.
    SetPresets(nullptr);

    // The locale's list separator until a file shows its own.
    SelectSeparator(CSVListSeparator());
    // Sets the initial amount label and hides the amount-out pair, since the box starts unchecked.
    twoAmountsChanged();
}

TfmCSVConfig::~TfmCSVConfig() = default;

// A separator not in the list is appended: for example '|' becomes a sixth item and is selected.
void TfmCSVConfig::SelectSeparator(QChar separator)
{
    const QString choice = separator == u'\t' ? QStringLiteral("[Tab]") : QString(separator);
    int at = cbFieldSeparator->findText(choice);
    if (at < 0) {
        cbFieldSeparator->addItem(choice);
        at = cbFieldSeparator->count() - 1;
    }
    cbFieldSeparator->setCurrentIndex(at);
}

void TfmCSVConfig::SetFileName(const QString &fileName)
{
    m_fileName = fileName;
    SelectSeparator(GuessCSVFileSeparator(fileName));
}

// The same nine boxes, in this order, serve refilling, translation and the activation handlers.
QList<QComboBox *> TfmCSVConfig::mappingBoxes() const
{
    return {cbDate,         cbAccountNumber, cbCheckNumber, cbAmountIn, cbAmountOut,
            cbDescription1, cbDescription2,  cbReference,   cbCategory};
}

void TfmCSVConfig::twoAmountsChanged()
{
    const bool two = ckTwoAmounts->isChecked();
    // In two-amount mode the first amount label shows the credit text; otherwise it shows the
    // amount text, or the fallback before translation.
    laAmountIn->setText(two ? m_creditText : (m_amountText.isEmpty() ? msgAmount.text() : m_amountText));
    cbAmountIn->setAccessibleName(QString(laAmountIn->text()).remove(QLatin1Char(':')));
    // Only the visibility changes; Config still reads cbAmountOut.
    laAmountOut->setVisible(two);
    cbAmountOut->setVisible(two);
}

void TfmCSVConfig::markUnused(QComboBox *box)
{
    // Index 0 paints the text red; any other index restores the dialog's own colour.
    QPalette p = box->palette();
    p.setColor(QPalette::ButtonText, box->currentIndex() == 0 ? QColor(Qt::red) : palette().color(QPalette::ButtonText));
    p.setColor(QPalette::Text, box->currentIndex() == 0 ? QColor(Qt::red) : palette().color(QPalette::Text));
    box->setPalette(p);
}

bool TfmCSVConfig::PrepareView()
{
    // The old data and grid are dropped first, so a failed open leaves no stale rows and HasData
    // turns false.
    m_data.reset();
    m_grid->setDataset(nullptr);
    QString error;
    std::unique_ptr<TCSVDataset> opened =
        OpenCSVDataset(m_fileName, CSVSeparatorFromChoice(cbFieldSeparator->currentText()), &error);
    // When opening fails, every box ends up with only its unused entry.
    const QStringList names = opened ? opened->FieldNames() : QStringList();
    for (QComboBox *box : mappingBoxes()) {
        box->clear();
        box->addItem(m_doNotUse.isEmpty() ? msgDoNotUse.text() : m_doNotUse);
        box->addItems(names);
    }
    if (!opened) {
        if (ShowError)
            ShowError(error.isEmpty() ? m_fileName : error);
        return false;
    }
    m_data = std::move(opened);
    m_grid->setDataset(m_data);
    // Each column starts 20 digit-widths wide.
    const int width = CSVGrid->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 20;
    for (int c = 0; c < m_data->FieldCount(); ++c)
        CSVGrid->setColumnWidth(c, width);

    // A guessed field of -1 selects index 0 (unused); a DateField of 2 selects index 3, the third
    // column.
    const TCSVGuess g = GuessCSVMapping(names);
    const std::pair<QComboBox *, int> guesses[] = {
        {cbDate, g.DateField},           {cbAccountNumber, g.AccountField},   {cbCheckNumber, g.CheckNumField},
        {cbAmountOut, g.AmountOutField}, {cbAmountIn, g.AmountInField},       {cbDescription1, g.Description1Field},
        {cbDescription2, g.Description2Field}, {cbReference, g.ReferenceField}, {cbCategory, g.CategoryField}};
    for (const auto &[box, field] : guesses)
        box->setCurrentIndex(field + 1);
    ckTwoAmounts->setChecked(g.TwoAmountFields);
    twoAmountsChanged();
    return true;
}

// Each field is the combo index minus one: index 0 gives -1 (not used), index 3 gives column 2.
TCSVConfig TfmCSVConfig::Config() const
{
    TCSVConfig c;
    c.DateField = cbDate->currentIndex() - 1;
    c.AccountField = cbAccountNumber->currentIndex() - 1;
    c.CheckNumField = cbCheckNumber->currentIndex() - 1;
    c.TwoAmountFields = ckTwoAmounts->isChecked();
    c.AmountInField = cbAmountIn->currentIndex() - 1;
    c.AmountOutField = cbAmountOut->currentIndex() - 1;
    c.Description1Field = cbDescription1->currentIndex() - 1;
    c.Description2Field = cbDescription2->currentIndex() - 1;
    c.ReferenceField = cbReference->currentIndex() - 1;
    c.CategoryField = cbCategory->currentIndex() - 1;
    c.CSVDataset = m_data;
    c.complete = bool(m_data);
    // The preset name and date order are filled in only while a preset is still selected; a hand
    // edit since then leaves them at their defaults.
    if (cbPreset->currentIndex() > 0) {
        c.PresetName = cbPreset->currentText();
        c.DateOrder = m_presetDateOrder;
    }
    return c;
}

void TfmCSVConfig::SetPresets(std::shared_ptr<TCSVPresetChoices> presets)
{
    m_presets = std::move(presets);
    const bool offered = bool(m_presets);
    for (QWidget *w : std::initializer_list<QWidget *>{laPreset, cbPreset, btRenamePreset, btDeletePreset})
        w->setVisible(offered);
    // Fills the combo first so that ApplyPreset can select the current name; applying it reopens
    // the file.
    fillPresets(m_presets ? m_presets->Current : QString());
    if (m_presets && !m_presets->Current.isEmpty())
        ApplyPreset(m_presets->Current);
}

// Entry 0 is always the no-preset entry; a name that is not found gives -1, which clamps to 0.
void TfmCSVConfig::fillPresets(const QString &current)
{
    cbPreset->clear();
    cbPreset->addItem(m_noPreset);
    if (m_presets)
        for (const TCSVPreset &p : m_presets->Presets)
            cbPreset->addItem(p.Name);
    const int at = current.isEmpty() ? 0 : cbPreset->findText(current);
    cbPreset->setCurrentIndex(std::max(0, at));
    presetButtons();
}

void TfmCSVConfig::presetButtons()
{
    const bool chosen = cbPreset->currentIndex() > 0;
    btRenamePreset->setEnabled(chosen);
    btDeletePreset->setEnabled(chosen);
}

// Returns false with no presets, with an unknown name, or when the file cannot be opened; with
// duplicate names, the last match wins.
bool TfmCSVConfig::ApplyPreset(const QString &name)
{
    if (!m_presets)
        return false;
    const TCSVPreset *preset = nullptr;
    for (const TCSVPreset &p : m_presets->Presets)
        if (p.Name == name)
            preset = &p;
    if (!preset)
        return false;
    // The separator must be set before PrepareView, which opens the file with the selected
    // separator.
    SelectSeparator(preset->Separator);
    if (!PrepareView())
        return false;
    const TCSVGuess &g = preset->Mapping;
    const std::pair<QComboBox *, int> fields[] = {
        {cbDate, g.DateField},           {cbAccountNumber, g.AccountField},   {cbCheckNumber, g.CheckNumField},
        {cbAmountOut, g.AmountOutField}, {cbAmountIn, g.AmountInField},       {cbDescription1, g.Description1Field},
        {cbDescription2, g.Description2Field}, {cbReference, g.ReferenceField}, {cbCategory, g.CategoryField}};
    // Columns the file lacks stay unused.
    for (const auto &[box, field] : fields) {
        // A preset column beyond the file's columns falls back to unused: field 7 in a 5-column
        // file gives 8, which is not below the count of 6, so index 0.
        box->setCurrentIndex(field + 1 < box->count() ? field + 1 : 0);
        markUnused(box);
    }
    ckTwoAmounts->setChecked(g.TwoAmountFields);
    twoAmountsChanged();
    // Kept for Config, which passes it on only while this preset stays selected.
    m_presetDateOrder = g.DateOrder;
    // Reselects the preset by name, because applying it through the combo's handlers would have
    // reset it to entry 0.
    cbPreset->setCurrentIndex(std::max(0, cbPreset->findText(name)));
    presetButtons();
    return true;
}

void TfmCSVConfig::RenamePreset()
{
    // A preset must be selected and a name prompt must exist; otherwise nothing happens.
    if (!m_presets || cbPreset->currentIndex() <= 0 || !AskPresetName)
        return;
    const QString old = cbPreset->currentText();
    const QString wanted = AskPresetName(msgPresetName.text(), old).trimmed();
    // A blank or unchanged name, or a cancelled prompt, changes nothing.
    if (wanted.isEmpty() || wanted == old)
        return;
    QString error;
    // A missing Rename callback counts as failure; the message may then be empty.
    if (!m_presets->Rename || !m_presets->Rename(old, wanted, &error)) {
        if (ShowError)
            ShowError(error);
        return;
    }
    // The list is reloaded from storage, and the renamed entry is selected again.
    if (m_presets->Reload)
        m_presets->Presets = m_presets->Reload();
    fillPresets(wanted);
}

void TfmCSVConfig::DeletePreset()
{
    if (!m_presets || cbPreset->currentIndex() <= 0)
        return;
    const QString name = cbPreset->currentText();
    // Without a confirmation callback, the preset is deleted without asking.
    if (ConfirmDeletePreset && !ConfirmDeletePreset(msgDeletePreset.format({name})))
        return;
    QString error;
    if (!m_presets->Delete || !m_presets->Delete(name, &error)) {
        if (ShowError)
            ShowError(error);
        return;
    }
    if (m_presets->Reload)
        m_presets->Presets = m_presets->Reload();
    // After deletion no preset is selected, but the mapping in the combos stays.
    fillPresets(QString());
}

void TfmCSVConfig::Proceed()
{
    if (!m_data) {
        // Nothing could be opened with the chosen separator: there are no rows to map.
        if (ShowError)
            ShowError(msgNotCSV.text());
        return;
    }
    accept();
}

// Order matters: SetFileName picks the separator the file's header uses, prepare can then replace
// hooks or the separator, the file is opened, and only then are presets set, so a current preset's
// separator wins.
TCSVConfig TfmCSVConfig::GetCSVConfig(const QString &fileName, QWidget *parent,
                                      const std::function<void(TfmCSVConfig &)> &prepare,
                                      std::shared_ptr<TCSVPresetChoices> presets)
{
    TfmCSVConfig dialog(parent);
    dialog.SetFileName(fileName);
    if (prepare)
        prepare(dialog);
    // A missing or unopenable file returns a default-constructed config without showing the
    // dialog.
    if (!QFileInfo::exists(fileName) || !dialog.PrepareView())
        return {};
    dialog.SetPresets(std::move(presets));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    TCSVConfig c = dialog.Config();
    // Complete requires data at the moment the dialog closed.
    c.complete = c.complete && dialog.HasData();
    return c;
}
