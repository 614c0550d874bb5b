#pragma once
// The category editor's colour swatch: a rounded rectangle filled with the
// category's colour and outlined in its text colour; a click picks a colour.
#include "ledger/colors.h"

#include <QWidget>

class TColorShape : public QWidget
{
    Q_OBJECT
public:
    explicit TColorShape(QWidget *parent = nullptr);

    TColor fill() const { return m_fill; }
    void setFill(TColor value);
    TColor outline() const { return m_outline; }
    void setOutline(TColor value);
    // 2 while the mouse is over the swatch, else 1.
    int outlineWidth() const { return m_hover ? 2 : 1; }

    QSize sizeHint() const override { return {60, 22}; }

Q_SIGNALS:
    void released();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TColor m_fill = clWindow;
    TColor m_outline = clWindowText;
    bool m_hover = false;
};
