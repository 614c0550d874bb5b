#pragma once
// Before a category in use is deleted: the category its transactions and
// recurring transactions move to. The dialog changes nothing itself.
#include "i18n/message_text.h"
#include "i18n/translatable.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class TCategoryCombo;
class TdmCategories;

class TfmReplaceDeletingCategory : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    // addCategory: the category editor for a new category of a type; the new id, or 0 or less.
    TfmReplaceDeletingCategory(TdmCategories &dm, std::function<qint32(int type)> addCategory,
                               QWidget *parent = nullptr);

    // True with the chosen id (0: no category) when the user confirmed.
    static bool ReplaceDeletingCategory(TdmCategories &dm, std::function<qint32(int type)> addCategory,
                                        qint32 catid, qint32 &newcatid, QWidget *parent = nullptr);

    // The steps of ReplaceDeletingCategory around exec().
    void LoadCategory(qint32 catid);
    // The chosen id when the selected entry is a category record (or "Unknown"), else false.
    bool ChosenCategory(qint32 &newcatid) const;
    // Enables "Replace && Delete" unless the category would replace itself.
    void cbCategoryChange();

    qint32 categoryid = 0;
    int categoryType = 1;
    int lastFirstItemIndex = 0;

    QLabel *laDeletingCaption, *laCategoryToBeDeleted, *laExplanation, *laReplacement;
    TCategoryCombo *cbCategory;
    QPushButton *btOk, *btCancel;

private:
    void addNewChosen(int previousIndex);

    TdmCategories &FDm;
    std::function<qint32(int type)> FAddCategory;
    bool FLoaded = false;
    TMessageText msgUnknownCategory{u"TfmReplaceDeletingCategory", 18008};
};
