#pragma once
// Adding, editing and deleting categories, wherever the window offers it: the
// quick entry's combo, the categories page, the popup menus and the editors.
#include "i18n/message_text.h"

#include <QtGlobal>

class TMainContext;
class TTranslationTable;

class TCategoryCommands
{
public:
    TCategoryCommands(TMainContext &main, TTranslationTable &texts);

    // The category editor for a new category of that type; the id of the last one
    // saved, -1 when none was.
    qint32 AddCategory(int type);
    void EditCategory(qint32 id);
    // Asks, or asks for the category taking over its transactions, then deletes.
    void DeleteCategoryWithConfirmation(qint32 id);

private:
    TMainContext &FMain;
    TMessageText msgDeleteCategory{u"TfmMain", 29086};
    TMessageText msgNoCategory{u"TfmMain", 29119};
};
