#pragma once
// The registry of budget files: add, edit, remove, mark the default, pick one to open.
#include "i18n/message_text.h"
#include "i18n/translatable.h"

#include <QDialog>

class TdmStore;
struct TBudgetFile;
class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class TfmBudgetFileManager : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmBudgetFileManager(TdmStore &dm, QWidget *parent = nullptr);

    // Every change is in the registry and the settings file when this returns.
    // The entry picked with "Open selected", or none.
    static TBudgetFile *GetBudgetFile(TdmStore &dm, TBudgetFile *current, QWidget *parent = nullptr);

    void UpdateBudgetFilesView(const TBudgetFile *selected);
    TBudgetFile *SelectedBudgetFile() const;
    void btAddClick();
    void btEditClick();
    void btDeleteClick();
    void btOpenSelectedClick();

    QLabel *laBudgetFiles;
    QTreeWidget *lvBudgetFiles;
    QPushButton *btAdd, *btEdit, *btDelete, *btOpenSelected;
    QCheckBox *cbMarkDefault;

    TMessageText msgDeleteFile{u"TfmBudgetFileManager", 13010};
    TMessageText msgLocked{u"TfmBudgetFileManager", 13011};
    TMessageText msgMissing{u"TfmBudgetFileManager", 13012};

private:
    void updateDefaultBox();
    void cbMarkDefaultClick();

    TdmStore &FDm;
};
