#pragma once

// ZVLevelsSliderView: the Levels palette's track with three triangles, the
// black, grey and white points on the 0 to 255 scale, which the user drags.
// The points are single-precision floats; dragging keeps white at least 11
// above black and a dragged grey point at least 7 from either, and sends the
// action on every move, synchronously. Takes no keyboard focus. Drawn and
// hit-tested in y-up view coordinates.
//
//   slider->setAction([manager](ZVLevelsSliderView* sender) { manager->levels_sliderAction(sender); });

#include <QImage>
#include <QWidget>

#include <functional>

class ZVLevelsSliderView : public QWidget {
    Q_OBJECT
public:
    static constexpr float kBlackWhiteGap = 11;
    static constexpr float kGrayGap = 7;
    // A triangle's hit rectangle is (value, 0, 15, 16).
    static constexpr int kTriangleWidth = 15;
    static constexpr int kTriangleHeight = 16;

    explicit ZVLevelsSliderView(QWidget* parent = nullptr);

    float blackPointValue() const { return m_black; }
    float grayPointValue() const { return m_gray; }
    float whitePointValue() const { return m_white; }
    // Stored as given, no checks and no redraw.
    void setBlackPointValue(float value) { m_black = value; }
    void setGrayPointValue(float value) { m_gray = value; }
    void setWhitePointValue(float value) { m_white = value; }
    void setAction(std::function<void(ZVLevelsSliderView*)> action) { m_action = std::move(action); }

    // The triangles, drawn by code: 0 black, 1 grey, 2 white.
    static const QImage& triangleImage(int point);

    QSize sizeHint() const override { return {255 + kTriangleWidth + 1, kTriangleHeight + 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Point { None, Black, Gray, White };

    // Qt's y-down position to the view's y-up one.
    QPointF viewPoint(const QPointF& position) const { return {position.x(), height() - position.y()}; }
    void dragTo(float x);

    float m_black = 0;
    float m_gray = 128;
    float m_white = 255;
    Point m_dragged = Point::None;
    float m_grabOffset = 0;
    std::function<void(ZVLevelsSliderView*)> m_action;
};
