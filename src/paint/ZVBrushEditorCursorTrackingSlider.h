#pragma once

// The brush size slider that tells whether its knob is held. While the
// person holds it, isMouseDown() is true for every action the drag sends;
// letting go always sends one more action with isMouseDown() false, also
// when the knob did not move, so that a live preview can end on it.

#include "controls/UmbraSlider.h"

class ZVBrushEditorCursorTrackingSlider : public UmbraSlider {
    Q_OBJECT

public:
    explicit ZVBrushEditorCursorTrackingSlider(QWidget* parent = nullptr);

    bool isMouseDown() const { return m_mDown; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void endMouseDown();

    bool m_mDown = false;
};
