#pragma once

// The dark text cell: when bezeled, a slate fill framed by a lighter
// one-point line instead of the platform's bezel, then the text. Cells of
// other parts of the editor call drawCustomBackground for the same bezel.

#include "controls/ZVPlatformCell.h"

#include <QColor>

class UmbraTextFieldCell : public ZVPlatformCell {
public:
    UmbraTextFieldCell();
    explicit UmbraTextFieldCell(const QString& title);

    bool isBezeled() const { return m_bezeled; }
    void setBezeled(bool bezeled) { m_bezeled = bezeled; }
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered) { m_bordered = bordered; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color) { m_textColor = color; }

    static QColor bezelFillColor();
    static QColor bezelLineColor();

    // The bezel when bezeled (never the platform's), then the interior.
    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
    void _drawCustomBackgroundWithCellFrame(QPainter& painter, const QRectF& frame) const;
    // The title in the cell's font and text colour.
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;

private:
    bool m_bezeled = false;
    bool m_bordered = false;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QColor m_textColor = Qt::white;
};
