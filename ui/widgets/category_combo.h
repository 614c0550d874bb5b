#pragma once
// A category drop-down: "Unknown" first, the categories of one kind with their
// colour swatches, "Add new..." last. Choosing "Add new..." is only signalled;
// the window that owns the combo decides what to do.
#include <QComboBox>

class TCategoryListModel;
class TdmCategories;

class TCategoryCombo : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int ItemHeight = 15;
    static constexpr int VisibleItems = 12;

    // kind: 1 expense, 2 income (the combo's tag).
    explicit TCategoryCombo(TdmCategories &dm, int kind = 1, QWidget *parent = nullptr);

    int kind() const;
    // Shows the list of the kind, without selection.
    void setKind(int kind);
    TCategoryListModel *listModel() const { return m_model; }

    // Id of the selected category: 0 for "Unknown" and for no selection, -1 for "Add new...".
    qint32 categoryId() const;
    // Selects the category; false (selection unchanged) when it is not in the list.
    bool selectCategory(qint32 id);
    bool isAddNewIndex(int index) const { return index >= 0 && index == count() - 1; }
    // Position before the list was last dropped down.
    int lastFirstItemIndex() const { return m_lastFirstItemIndex; }

    void showPopup() override;

Q_SIGNALS:
    // The user chose "Add new..."; previousIndex is the position before the list opened.
    void addNewChosen(int previousIndex);

private:
    TCategoryListModel *m_model;
    int m_lastFirstItemIndex = 0;
};
