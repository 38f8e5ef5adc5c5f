#pragma once

// The slider control: a press moves the knob to the pointer, dragging
// follows it, and the action is sent on every change while the cell is
// continuous (otherwise once, at the release). The arrow keys step the value
// while the slider has the keyboard focus.

#include "controls/ZVPlatformControl.h"
#include "controls/ZVPlatformSliderCell.h"

class ZVPlatformSlider : public ZVPlatformControl {
    Q_OBJECT
    // What a plug-in writes to show a value.
    Q_PROPERTY(double doubleValue READ doubleValue WRITE setDoubleValue USER true)

public:
    explicit ZVPlatformSlider(QWidget* parent = nullptr);

    ZVPlatformSliderCell* sliderCell() const;
    void setCell(std::unique_ptr<ZVPlatformCell> cell) override;

    double doubleValue() const { return sliderCell()->doubleValue(); }
    void setDoubleValue(double value);
    float floatValue() const { return sliderCell()->floatValue(); }
    double minValue() const { return sliderCell()->minValue(); }
    void setMinValue(double value);
    double maxValue() const { return sliderCell()->maxValue(); }
    void setMaxValue(double value);
    int numberOfTickMarks() const { return sliderCell()->numberOfTickMarks(); }
    void setNumberOfTickMarks(int count);
    int sliderType() const { return sliderCell()->sliderType(); }
    void setSliderType(int type);
    double knobThickness() const { return sliderCell()->knobThickness(); }

    bool isTracking() const { return m_tracking; }

    QSize sizeHint() const override { return {120, 22}; }

protected:
    ZVPlatformSlider(std::unique_ptr<ZVPlatformSliderCell> cell, QWidget* parent);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void trackTo(const QPointF& point);

    bool m_tracking = false;
    QPointF m_lastPoint;
};
