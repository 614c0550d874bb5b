/*
 * A dialog shown before a category is deleted. It names that category and offers a combo of
 * replacement categories of the same kind. LoadCategory fixes the kind (2, or 1 for anything else)
 * and selects the first entry. The OK button stays off while the choice is empty or is the
 * category itself. Choosing the combo's "add new" entry runs the caller's addCategory, rebuilds
 * the list and selects the new category. ReplaceDeletingCategory runs the dialog, and the id comes
 * back through ChosenCategory only when an actual entry was chosen.
 */
#include "fm_replace_deleting_category.h"
#include "widgets/button_row.h"
#include "widgets/category_combo.h"
#include "widgets/named.h"

#include "ledger/dm_categories.h"
#include "ui/widgets/accessible_caption.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmReplaceDeletingCategory::TfmReplaceDeletingCategory(TdmCategories &dm, std::function<qint32(int type)> addCategory,
                                                       QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmReplaceDeletingCategory")), FDm(dm),
      FAddCategory(std::move(addCategory))
{
    setObjectName(QStringLiteral("fmReplaceDeletingCategory"));
    laDeletingCaption = named(new QLabel(this), "Label1");
    laCategoryToBeDeleted = named(new QLabel(this), "laCategoryToBeDeleted");
    laCategoryToBeDeleted->setTextFormat(Qt::PlainText);
    QFont bold = laCategoryToBeDeleted->font();
    bold.setBold(true);
    bold.setPointSize(12);
    laCategoryToBeDeleted->setFont(bold);
    laExplanation = named(new QLabel(this), "Label4");
    laExplanation->setWordWrap(true);
    laReplacement = named(new QLabel(this), "Label2");
    // The combo starts on kind 1; LoadCategory resets it to the kind of the category being
    // deleted.
    cbCategory = named(new TCategoryCombo(dm, 1, this), "cbCategory");
    laReplacement->setBuddy(cbCategory);
    auto *buttons = NewButtonRow(this);
    btOk = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btOk");
    btOk->setDefault(true);
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "btCancel");
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbCategory, &QComboBox::currentIndexChanged, this, &TfmReplaceDeletingCategory::cbCategoryChange);
    connect(cbCategory, &TCategoryCombo::addNewChosen, this, &TfmReplaceDeletingCategory::addNewChosen);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laDeletingCaption);
    layout->addWidget(laCategoryToBeDeleted);
    layout->addWidget(laExplanation);
    layout->addWidget(laReplacement);
    layout->addWidget(cbCategory);
    layout->addWidget(buttons);
    laExplanation->setMinimumWidth(320);

    auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            w->setProperty("text", v);
            accessible->setAccessibleName(AccessibleCaption(v));
        });
    };
    Texts().property(18001, this, "windowTitle");
    caption(18002, laDeletingCaption, laDeletingCaption);
    // The placeholder stands until a category is loaded; then the label shows, and is read as, its name.
    Texts().text(18004, [this](const QString &v) {
        // Once LoadCategory has set FLoaded, a later delivery of this text leaves the category's
        // name in place.
        if (FLoaded)
            return;
        laCategoryToBeDeleted->setText(v);
        laCategoryToBeDeleted->setAccessibleName(v);
    });
    // Uses the same key as the caption above it, so the bold name is described by that caption.
    Texts().text(18002, [this](const QString &v) {
        laCategoryToBeDeleted->setAccessibleDescription(AccessibleCaption(v));
    });
    caption(18005, laExplanation, laExplanation);
    caption(18003, laReplacement, cbCategory);
    caption(18006, btOk, btOk);
    caption(18007, btCancel, btCancel);
    Texts().message(msgUnknownCategory);
    StartTranslation();
}

void TfmReplaceDeletingCategory::LoadCategory(qint32 catid)
{
    // A missing category is treated as kind 1.
    categoryid = catid;
    // Id and type only: "Add new..." reloads the cache and frees its records.
    const TCategory *category = FDm.GetCategoryById(0, catid);
    categoryType = category && category->FCategoryType == 2 ? 2 : 1;
    cbCategory->setKind(categoryType);
    // For example, a missing id 42 shows the "unknown" message followed by " 42".
    laCategoryToBeDeleted->setText(category ? category->FName
                                            : msgUnknownCategory.text() + QLatin1Char(' ') + QString::number(catid));
    laCategoryToBeDeleted->setAccessibleName(laCategoryToBeDeleted->text());
    FLoaded = true;
    if (cbCategory->count() > 0)
        cbCategory->setCurrentIndex(0);
    cbCategoryChange();
}

bool TfmReplaceDeletingCategory::ChosenCategory(qint32 &newcatid) const
{
    const int index = cbCategory->currentIndex();
    // Fails when nothing is chosen, or when the combo's "add new" entry is current.
    if (index < 0 || cbCategory->isAddNewIndex(index))
        return false;
    newcatid = cbCategory->categoryId();
    return true;
}

void TfmReplaceDeletingCategory::cbCategoryChange()
{
    const int index = cbCategory->currentIndex();
    // OK is off when nothing is chosen, or when the chosen id equals the category being deleted.
    btOk->setEnabled(index >= 0 && cbCategory->categoryId() != categoryid);
}

void TfmReplaceDeletingCategory::addNewChosen(int previousIndex)
{
    lastFirstItemIndex = previousIndex;
    // With no callback, the id is 0 and the list falls back to the earlier entry.
    const qint32 id = FAddCategory ? FAddCategory(categoryType) : 0;
    // The cache was reloaded under the combo: show the list again.
    cbCategory->setKind(categoryType);
    // When the new id is 0 or less, or cannot be selected, the entry that was current before "add
    // new" is restored, but only if it lies below the last index; otherwise the first entry is
    // used. For example, count 5 with a previous index of 4 gives 0.
    if (id <= 0 || !cbCategory->selectCategory(id))
        cbCategory->setCurrentIndex(lastFirstItemIndex >= 0 && lastFirstItemIndex < cbCategory->count() - 1
                                        ? lastFirstItemIndex
                                        : 0);
    cbCategoryChange();
}

bool TfmReplaceDeletingCategory::ReplaceDeletingCategory(TdmCategories &dm, std::function<qint32(int type)> addCategory,
                                                         qint32 catid, qint32 &newcatid, QWidget *parent)
{
    TfmReplaceDeletingCategory dialog(dm, std::move(addCategory), parent);
    dialog.LoadCategory(catid);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return dialog.ChosenCategory(newcatid);
}
