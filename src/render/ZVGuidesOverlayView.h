#pragma once

// ZVGuidesOverlayView: the transparent layer over a canvas's clip view in
// which the guide being dragged out of a ruler is shown. It never takes the
// pointer; its position is a screen coordinate (a screen y for a horizontal
// guide, a screen x for a vertical one), mapped into the widget.
//
//   view.addGuidesOverlayWindow();
//   view.guidesView()->setGuideColor(color);
//   view.guidesView()->setEnableTemporaryGuide(true);
//   view.guidesView()->setTemporaryGuidePosition(screenY, 0);
//
// Main thread only.

#include "platform/Geometry.h"

#include <QColor>
#include <QWidget>

#include <cstdint>

class ZVGuidesOverlayView : public QWidget {
    Q_OBJECT

public:
    explicit ZVGuidesOverlayView(QWidget* parent = nullptr);

    void setGuideColor(const QColor& color) { m_color = color; }
    const QColor& guideColor() const { return m_color; }
    void setEnableTemporaryGuide(bool enable);
    bool temporaryGuidesEnabled() const { return m_tempGuideEnabled; }
    // Orientation 0 is a horizontal guide.
    void setTemporaryGuidePosition(float position, std::uint64_t orientation);
    float temporaryGuidePosition() const { return m_tempGuidePosition; }
    std::uint64_t temporaryGuideOrientation() const { return m_tempGuideOrientation; }
    // The line in the widget's coordinates (y down).
    QRectF rectForCurrentPositionAndOrientation() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    bool m_tempGuideEnabled = false;
    std::uint64_t m_tempGuideOrientation = 0;
    float m_tempGuidePosition = 0;
};
