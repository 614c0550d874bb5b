#pragma once
// A rounded rectangle filled with one colour; the totals labels sit on it.
#include "ledger/colors.h"

#include <QWidget>

class TShape : public QWidget
{
    Q_OBJECT
public:
    explicit TShape(const QString &name, QWidget *parent = nullptr);

    TColor fill() const { return m_fill; }
    void setFill(TColor value);
    // The colour painted for the fill under the widget's palette.
    QColor paintedFill() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Red 170, green 255, blue 170 until a verdict is known.
    TColor m_fill = 0xAAFFAA;
};
