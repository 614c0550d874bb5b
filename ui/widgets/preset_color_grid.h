#pragma once
// The category editor's grid of preset colours: flat squares, nine to a row,
// at most one of them selected.
#include "ledger/colors.h"

#include <QList>
#include <QWidget>

class TPresetColorGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Columns = 9;
    static constexpr int Square = 12;
    static constexpr int Gap = 3;

    explicit TPresetColorGrid(QWidget *parent = nullptr);

    const QList<TColor> &colors() const { return m_colors; }
    // -1 when none is selected.
    int currentIndex() const { return m_current; }
    TColor currentColor() const { return m_current >= 0 ? m_colors[m_current] : clWindow; }
    // Selects the preset (or none with -1) without signalling.
    void setCurrentIndex(int index);
    // Position of a preset value, -1 when the value is no preset.
    int indexOf(TColor value) const { return int(m_colors.indexOf(value)); }
    // The square under a point, -1 between squares.
    int indexAt(const QPoint &pos) const;
    QRect squareRect(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The user clicked a preset.
    void presetChosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<TColor> m_colors;
    int m_current = -1;
};
