#pragma once

// The tolerance indicator around the pointer while a fill tool's button is
// held: a small centre circle that grows with the tolerance t (radius
// t / 100 × 3 + 2) and, from t = 5 on, a faint ring of radius t. A
// click-through child of the document window, 520 × 520 points centred on
// the pointer; the window clips it at its edges.

#include <QWidget>

#include <cstdint>

class _ZVPaintBucketOverlayView : public QWidget {
public:
    static constexpr int kSide = 520;

    explicit _ZVPaintBucketOverlayView(QWidget* parent = nullptr);

    std::uint8_t tolerance() const { return m_tolerance; }
    void setTolerance(std::uint8_t tolerance);
    // Centres the view on a point of its parent.
    void centreOn(QPoint pointInParent);
    // A new overlay at tolerance 0 over the widget's window, centred on the
    // screen point and shown; none without a window.
    static _ZVPaintBucketOverlayView* showInWindowOf(QWidget& widget, QPointF screenPoint);

    static float centreRadius(std::uint8_t tolerance) { return float(tolerance) / 100.0f * 3.0f + 2.0f; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint8_t m_tolerance = 0;
};
