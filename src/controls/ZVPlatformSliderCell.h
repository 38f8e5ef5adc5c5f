#pragma once

// The slider cell the dark slider derives from: range, value, tick marks and
// the two slider types (linear, left to right; circular, 0 at the top and
// growing clockwise), the knob rectangle for the value, the value for a
// point, and tracking hooks a subclass can extend.

#include "controls/ZVPlatformCell.h"

#include <QPointF>

enum ZVSliderType : int { ZVLinearSlider = 0, ZVCircularSlider = 1 };
enum ZVTickMarkPosition : int { ZVTickMarkBelow = 0, ZVTickMarkAbove = 1 };

class ZVPlatformSliderCell : public ZVPlatformCell {
public:
    ZVPlatformSliderCell();
    explicit ZVPlatformSliderCell(const QString& title);

    double minValue() const { return m_minValue; }
    void setMinValue(double value);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value);
    // Clamped to the range; snapped to a tick mark when only tick values are allowed.
    double doubleValue() const { return m_value; }
    void setDoubleValue(double value);
    float floatValue() const { return static_cast<float>(m_value); }
    double altIncrementValue() const { return m_altIncrementValue; }
    void setAltIncrementValue(double value) { m_altIncrementValue = value; }
    int numberOfTickMarks() const { return m_numberOfTickMarks; }
    void setNumberOfTickMarks(int count) { m_numberOfTickMarks = std::max(0, count); }
    int tickMarkPosition() const { return m_tickMarkPosition; }
    void setTickMarkPosition(int position) { m_tickMarkPosition = position; }
    bool allowsTickMarkValuesOnly() const { return m_allowsTickMarkValuesOnly; }
    void setAllowsTickMarkValuesOnly(bool only) { m_allowsTickMarkValuesOnly = only; }
    int sliderType() const { return m_sliderType; }
    void setSliderType(int type) { m_sliderType = type; }
    // The stored thickness; subclasses answer from their knob image.
    virtual double knobThickness() const { return m_knobThickness; }
    void setKnobThickness(double thickness) { m_knobThickness = thickness; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }

    // In the control's bounds; `flipped` is accepted for symmetry and unused.
    virtual QRectF knobRectFlipped(bool flipped) const;
    QRectF rectOfTickMarkAtIndex(int index) const;
    double tickMarkValueAtIndex(int index) const;
    double closestTickMarkValueToValue(double value) const;
    // The value a press at `point` (control coordinates) asks for.
    double valueForPoint(const QPointF& point) const;

    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
    virtual void drawBarInside(QPainter& painter, const QRectF& rect, bool flipped);
    // Draws the knob in the knob rectangle of the present value.
    void drawKnob(QPainter& painter);
    virtual void drawKnob(QPainter& painter, const QRectF& knobRect);

    // Tracking: start answers whether to track at all, continue whether to go on.
    virtual bool startTrackingAt(const QPointF& startPoint, QWidget* controlView);
    virtual bool continueTracking(const QPointF& lastPoint, const QPointF& currentPoint, QWidget* controlView);
    virtual void stopTracking(const QPointF& lastPoint, const QPointF& stopPoint, QWidget* controlView, bool mouseIsUp);

private:
    QRectF bounds() const;
    double fractionOfValue() const;

    double m_minValue = 0;
    double m_maxValue = 1;
    double m_value = 0;
    double m_altIncrementValue = -1;
    int m_numberOfTickMarks = 0;
    int m_tickMarkPosition = ZVTickMarkBelow;
    bool m_allowsTickMarkValuesOnly = false;
    int m_sliderType = ZVLinearSlider;
    double m_knobThickness = 14;
    int m_type = 0;
};
