#pragma once
// The editor of the learned category rules: the list with each rule's category,
// use and conflicts, changes through the write layer (each one undoable step of
// the history), and a try of the import's own matching on a text.
#include "i18n/translatable.h"

#include <QDialog>
#include <functional>

class Tdm;
class TLedgerEdits;
struct TEditResult;
class TCategoryCombo;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TfmRuleEditor : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    enum TColumn { colText, colCategory, colMatches, colLastUsed, colConflict, colCount };

    // changed is told of every change made (the main window's Edit menu follows it).
    TfmRuleEditor(Tdm &dm, TLedgerEdits &edits, QWidget *parent = nullptr);
    static void ShowRuleEditor(Tdm &dm, TLedgerEdits &edits, QWidget *parent,
                               const std::function<void(const TEditResult &)> &changed = {});

    std::function<void(const TEditResult &)> Changed;

    // Lists the rules again, keeping the rule with this id selected (0: the first).
    void Reload(qint32 selectId = 0);
    // The id of the selected rule, 0 when none.
    qint32 SelectedId() const;
    bool SelectRule(qint32 id);
    void AddClick();
    void SaveClick();
    void DeleteClick();
    void TryClick();

    QTableView *lvRules;
    QStandardItemModel *Rules;
    QLabel *laIntro, *laText, *laCategory, *laConflict, *laConflicts, *laTry, *laTryResult;
    QLineEdit *edText, *edTry;
    TCategoryCombo *cbCategory;
    QPushButton *btAdd, *btSave, *btDelete, *btTry;
    QDialogButtonBox *ButtonBox;

private:
    bool apply(const TEditResult &result);
    void selectionChanged();
    QStringList m_titles;
    QString m_conflictMark, m_never;
    Tdm &m_dm;
    TLedgerEdits &m_edits;
};
