/*
 * Edits one category record in a modal dialog and reports which button closed it. GetCategory runs
 * three steps around exec, in this order: LoadCategory fills the fields and copies the other
 * categories' names and distinct colours, SaveClick checks the name and closes with a result code,
 * and StoreCategory writes the fields back. ckColorClick, PresetChosen and shColorReleased keep
 * the swatch, its checkbox and the preset grid in step. clWindow in the swatch means the category
 * has no colour.
 */
#include "fm_category.h"
#include "message_box.h"
#include "widgets/button_row.h"
#include "widgets/color_shape.h"
#include "widgets/named.h"
#include "widgets/paint_color.h"
#include "widgets/preset_color_grid.h"
#include "ui/widgets/accessible_caption.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const char *const kTag = "tag";

// Only trailing whitespace is stripped and leading blanks stay, so " Food  " becomes " Food".
QString withoutTrailingBlanks(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}
} // namespace

TfmCategory::TfmCategory(QWidget *parent) : QDialog(parent), TTranslatableObject(QStringLiteral("TfmCategory"))
{
    setObjectName(QStringLiteral("fmCategory"));
    rbOutFlow = named(new QRadioButton(this), "rbOutFlow");
    rbInFlow = named(new QRadioButton(this), "rbInFlow");
    rbOutFlow->setProperty(kTag, 1);
    rbInFlow->setProperty(kTag, 2);
    rbOutFlow->setChecked(true);
    laName = named(new QLabel(this), "laName");
    edName = named(new QLineEdit(this), "edName");
    edName->setMaxLength(MaxCategoryNameLength);
    laName->setBuddy(edName);
    laGroup = named(new QLabel(this), "laGroup");
    edGroupName = named(new QComboBox(this), "edGroupName");
    edGroupName->setEditable(true);
    edGroupName->setInsertPolicy(QComboBox::NoInsert);
    edGroupName->lineEdit()->setMaxLength(MaxCategoryNameLength);
    edGroupName->completer()->setCompletionMode(QCompleter::PopupCompletion);
    laGroup->setBuddy(edGroupName);
    laColor = named(new QLabel(this), "laColor");
    ckColor = named(new QCheckBox(this), "ckColor");
    laColor->setBuddy(ckColor);
    shColor = new TColorShape(this);
    ColorGroup = new TPresetColorGrid(this);
    auto *buttons = NewButtonRow(this);
    btSaveAndAddAnother = AddRowButton(buttons, QDialogButtonBox::ActionRole, "btSaveAndAddAnother");
    btSaveAndAddAnother->setProperty(kTag, 1);
    btOk = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btOk");
    btOk->setDefault(true);
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "btCancel");

    connect(btSaveAndAddAnother, &QPushButton::clicked, this, [this] { SaveClick(1); });
    connect(btOk, &QPushButton::clicked, this, [this] { SaveClick(0); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(mrClosed); });
    connect(ckColor, &QCheckBox::clicked, this, &TfmCategory::ckColorClick);
    connect(ColorGroup, &TPresetColorGrid::presetChosen, this, &TfmCategory::PresetChosen);
    connect(shColor, &TColorShape::released, this, &TfmCategory::shColorReleased);

    auto *types = new QHBoxLayout;
    types->addWidget(rbOutFlow);
    types->addWidget(rbInFlow);
    types->addStretch();
    auto *form = new QGridLayout;
    form->addWidget(laName, 0, 0);
    form->addWidget(edName, 0, 1, 1, 3);
    form->addWidget(laGroup, 1, 0);
    form->addWidget(edGroupName, 1, 1, 1, 3);
    form->addWidget(laColor, 2, 0);
    form->addWidget(ckColor, 2, 1);
    form->addWidget(shColor, 2, 2);
    form->addWidget(ColorGroup, 3, 1, 1, 3);
    form->setColumnStretch(3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(types);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // With w null only the accessible name is set; the swatch uses this because its caption also
    // serves as its tool tip.
    auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            if (w)
                w->setProperty("text", v);
            accessible->setAccessibleName(AccessibleCaption(v));
        });
    };
    caption(15008, rbOutFlow, rbOutFlow);
    caption(15009, rbInFlow, rbInFlow);
    caption(15002, laName, edName);
    caption(15005, laGroup, edGroupName);
    caption(15003, laColor, ckColor);
    caption(15010, btSaveAndAddAnother, btSaveAndAddAnother);
    caption(15006, btOk, btOk);
    caption(15007, btCancel, btCancel);
    Texts().property(15004, shColor, "toolTip");
    caption(15004, nullptr, shColor);
    ColorGroup->setAccessibleName(QStringLiteral("Preset colors"));
    Texts().message(msgEmptyName).message(msgNameExists).message(msgNoGroups);
    Texts().message(msgTitle).message(msgTitleNew).message(msgTitleEdit);
    StartTranslation();
    setWindowTitle(msgTitle.text());

    ShowMessageHook = [this](const QString &text) { ShowMessage(this, text); };
    ChooseColorHook = [this](const QColor &current, const QStringList &custom) -> std::optional<QColor> {
        // The text after '=' in each entry gets a "$" prefix and is parsed as a colour, falling
        // back to white; entries beyond the dialog's custom slots are dropped.
        for (int i = 0; i < custom.size() && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, PaintColor(stringToColorOr(QStringLiteral("$") + custom[i].section(QLatin1Char('='), 1), clWhite)));
        QColorDialog dialog(current, this);
        dialog.setObjectName(QStringLiteral("ColorDialog1"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.selectedColor();
    };
}

void TfmCategory::LoadCategory(const TCategory &record, const QList<TCategory *> &ExistingList,
                               const QStringList &Groups, bool isNew)
{
    setWindowTitle(isNew ? msgTitleNew.text() : msgTitleEdit.text());
    btSaveAndAddAnother->setVisible(isNew);
    (record.FCategoryType == 2 ? rbInFlow : rbOutFlow)->setChecked(true);
    // This is trimmed like the typed name in SaveClick, so keeping the old name with extra
    // trailing blanks passes the duplicate check.
    existingName = withoutTrailingBlanks(record.FName);

    FNames.clear();
    FCustomColors.clear();
    QStringList seen;
    for (const TCategory *c : ExistingList) {
        // Null entries are skipped. For colours, clWindow is not offered, each colour is listed
        // once, and at most 16 are kept, lettered from A; the second distinct colour becomes
        // "ColorB=" followed by its hex.
        if (!c)
            continue;
        FNames << c->FName;
        if (c->FBackColor == clWindow)
            continue;
        const QString hex = ColorHex(c->FBackColor);
        if (seen.contains(hex) || seen.size() >= 16)
            continue;
        FCustomColors << QStringLiteral("Color%1=%2").arg(QChar(char16_t(u'A' + seen.size())), hex);
        seen << hex;
    }

    edName->setText(record.FName);
    edGroupName->clear();
    // An empty group list still shows one placeholder item; setEditText then shows the record's
    // own group whatever the list holds.
    edGroupName->addItems(Groups.isEmpty() ? QStringList{msgNoGroups.text()} : Groups);
    edGroupName->setEditText(record.FGroupName);

    shColor->setOutline(record.FColor);
    setSwatch(record.FBackColor);
    // ckColorClick treats a negative index here as no preset chosen.
    const int preset = ColorGroup->indexOf(record.FBackColor);
    ColorGroup->setCurrentIndex(preset);
    ckColor->setChecked(record.FBackColor != clWindow);
    edName->setFocus();
}

void TfmCategory::StoreCategory(TCategory &record) const
{
    // Only a successful SaveClick sets cName, so this must run after the dialog closed with a
    // saved result.
    record.FName = cName;
    record.FGroupName = edGroupName->currentText().trimmed();
    // If neither radio button is checked, the record keeps its old type.
    if (rbOutFlow->isChecked())
        record.FCategoryType = 1;
    else if (rbInFlow->isChecked())
        record.FCategoryType = 2;
    record.FBackColor = shColor->fill();
    record.FColor = shColor->outline();
}

int TfmCategory::GetCategory(TCategory &record, const QList<TCategory *> &ExistingList, const QStringList &Groups,
                             bool isNew, QWidget *parent)
{
    TfmCategory dialog(parent);
    dialog.LoadCategory(record, ExistingList, Groups, isNew);
    const int result = dialog.exec();
    // Cancel gives mrClosed, and Escape gives QDialog's reject result; both return mrClosed and
    // leave the record untouched.
    if (result == mrSaved || result == mrSavedAddMore) {
        dialog.StoreCategory(record);
        return result;
    }
    return mrClosed;
}

void TfmCategory::SaveClick(int tag)
{
    const QString name = withoutTrailingBlanks(edName->text());
    if (name.isEmpty()) {
        ShowMessageHook(msgEmptyName.text());
        return;
    }
    // The record's own name is exempt when it is kept. Any other name equal to an existing one,
    // ignoring case, is refused and the field gets the focus.
    if (name != existingName) {
        for (const QString &other : FNames) {
            if (other.compare(name, Qt::CaseInsensitive) == 0) {
                ShowMessageHook(msgNameExists.format({name}));
                edName->setFocus();
                return;
            }
        }
    }
    cName = name;
    done(tag == 1 ? mrSavedAddMore : mrSaved);
}

void TfmCategory::setSwatch(TColor value)
{
    shColor->setFill(value);
}

void TfmCategory::ckColorClick()
{
    // Unchecking sets the swatch to no colour but keeps the preset selection, so checking again
    // restores that preset's colour.
    if (!ckColor->isChecked()) {
        setSwatch(clWindow);
        return;
    }
    // With no preset selected, checking falls back to the grid's entry for LastPresetColor.
    if (ColorGroup->currentIndex() < 0)
        PresetChosen(ColorGroup->indexOf(LastPresetColor));
    else
        setSwatch(ColorGroup->currentColor());
}

void TfmCategory::PresetChosen(int index)
{
    ColorGroup->setCurrentIndex(index);
    setSwatch(ColorGroup->currentColor());
    ckColor->setChecked(true);
}

void TfmCategory::shColorReleased()
{
    // With no colour set, the swatch first takes LastPresetColor's preset, so the colour dialog
    // opens on it; cancelling keeps that preset and the ticked box.
    if (!ckColor->isChecked())
        PresetChosen(ColorGroup->indexOf(LastPresetColor));
    // The swatch's TColor is painted with this widget's palette before the dialog gets it as its
    // starting colour.
    const std::optional<QColor> chosen = ChooseColorHook(PaintColor(shColor->fill(), palette()), FCustomColors);
    if (!chosen)
        return;
    setSwatch(ToTColor(*chosen));
    // If the chosen colour matches a preset, that preset is selected in the grid.
    ColorGroup->setCurrentIndex(ColorGroup->indexOf(shColor->fill()));
    ckColor->setChecked(true);
}
