#pragma once
// A layout that sets its items in a row and starts another row where the width
// ends, so a strip of totals stays whole in a narrow window instead of being cut.
#include <QLayout>
#include <QList>

class TFlowLayout : public QLayout
{
public:
    explicit TFlowLayout(QWidget *parent = nullptr, int hSpacing = 12, int vSpacing = 2);
    ~TFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(FItems.size()); }
    QLayoutItem *itemAt(int index) const override { return FItems.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in rect (only measures when place is false); the height used.
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> FItems;
    int FHSpacing, FVSpacing;
};
