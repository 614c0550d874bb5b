#pragma once
// Messages a dialog shows from another window's section of the language file
// (the main window's questions), translated with that section.
#include "i18n/message_text.h"
#include "i18n/translatable.h"

#include <initializer_list>

class TSectionMessages : public TTranslatableObject
{
public:
    TSectionMessages(const QString &section, std::initializer_list<TMessageText *> messages)
        : TTranslatableObject(section)
    {
        for (TMessageText *m : messages)
            Texts().message(*m);
        StartTranslation();
    }
};
