#pragma once
// Help > Save a Log of This Run: writes what the program logged since it started to a
// file the user picks, for a bug report (base/log.h says what a log holds).
#include "i18n/message_text.h"

#include <QObject>
#include <functional>

class TDataModuleUi;
class TTranslationTable;

class TRunLogCommand : public QObject
{
    Q_OBJECT
public:
    TRunLogCommand(TTranslationTable &texts, QObject *parent);

    // The name offered in the save dialog: the documents folder, the program and the moment.
    static QString SuggestedFileName();
    // askFile gets the suggested name and gives the chosen one (empty: cancelled);
    // the user is told where the log went, or why it could not be written.
    void Save(const std::function<QString(const QString &suggested)> &askFile, TDataModuleUi &ui);

    TMessageText msgSaved{u"TfmMain", 29196};
    TMessageText msgNotSaved{u"TfmMain", 29197};
};
