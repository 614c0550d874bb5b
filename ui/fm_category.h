#pragma once
// Creates or edits one category: name, type, group, colour. The dialog never
// touches the database; the caller stores the record.
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "ledger/business_model.h"

#include <QColor>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TColorShape;
class TPresetColorGrid;

class TfmCategory : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    // Results of GetCategory.
    static constexpr int mrSaved = 1;
    static constexpr int mrSavedAddMore = 6;
    static constexpr int mrClosed = 2;

    explicit TfmCategory(QWidget *parent = nullptr);

    // Shows the editor for the record; 1 saved, 6 saved and add another, 2 closed.
    // On 1 and 6 the record holds the new values.
    static int GetCategory(TCategory &record, const QList<TCategory *> &ExistingList, const QStringList &Groups,
                           bool isNew, QWidget *parent = nullptr);

    // The steps of GetCategory around exec().
    void LoadCategory(const TCategory &record, const QList<TCategory *> &ExistingList, const QStringList &Groups,
                      bool isNew);
    void StoreCategory(TCategory &record) const;
    // Both save buttons: checks the name and closes with 6 for tag 1, else 1.
    void SaveClick(int tag);
    void ckColorClick();
    void PresetChosen(int index);
    void shColorReleased();

    // The colour dialog's custom colours, "ColorA=4CC99FF" and so on.
    QStringList CustomColorEntries() const { return FCustomColors; }

    // Message box and colour dialog; replaced by tests.
    std::function<void(const QString &text)> ShowMessageHook;
    std::function<std::optional<QColor>(const QColor &current, const QStringList &customColors)> ChooseColorHook;

    QString existingName;
    QString cName;

    QRadioButton *rbOutFlow, *rbInFlow;
    QLabel *laName, *laGroup, *laColor;
    QLineEdit *edName;
    QComboBox *edGroupName;
    QCheckBox *ckColor;
    TColorShape *shColor;
    TPresetColorGrid *ColorGroup;
    QPushButton *btSaveAndAddAnother, *btOk, *btCancel;

private:
    void setSwatch(TColor value);

    // Names of every category, copied: a reload of the cache frees the records.
    QStringList FNames;
    QStringList FCustomColors;
    TMessageText msgEmptyName{u"TfmCategory", 15012};
    TMessageText msgNameExists{u"TfmCategory", 15013};
    TMessageText msgNoGroups{u"TfmCategory", 15011};
    TMessageText msgTitle{u"TfmCategory", 15001};
    TMessageText msgTitleNew{u"TfmCategory", 15014};
    TMessageText msgTitleEdit{u"TfmCategory", 15015};
};
