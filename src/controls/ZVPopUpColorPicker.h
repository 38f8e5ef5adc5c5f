#pragma once

// A colour picker of 159 × 159 in a pop-up window. Mode 1 is a grid of
// swatches (a grey row, then rows of hues from light to dark); mode 0 a field
// with the hue across and the brightness down. A click picks the colour under
// the pointer, sends the action with the picker as sender and closes.

#include <QColor>
#include <QWidget>

#include <functional>

class ZVPopUpColorPicker final : public QWidget {
public:
    static constexpr int kSide = 159;
    static constexpr int kGridCells = 12;

    using Action = std::function<void(ZVPopUpColorPicker* sender)>;

    explicit ZVPopUpColorPicker(int mode, QWidget* parent = nullptr);

    int mode() const { return m_mode; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }
    void setAction(Action action) { m_action = std::move(action); }

    // The colour the picker offers at a point of its own.
    QColor colorAtPoint(QPointF point) const;
    static QColor swatchColor(int row, int column);

    // Shows the picker with its top-left corner at the screen point.
    void popUpAtScreenPoint(QPoint screenPoint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_mode;
    QColor m_color;
    Action m_action;
};
