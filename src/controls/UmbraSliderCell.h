#pragma once

// The dark slider cell: a linear track of three images (inset 8 points at
// each end, 10 points down) with the "hud_slider-knob" knob 5 points down,
// or the "AngleWheel" wheel with the "AnglePoint" knob 6 points from its
// centre. Tick marks are drawn only when the slider asks for them.

#include "controls/ZVPlatformSliderCell.h"

class UmbraImageSlot;

class UmbraSliderCell : public ZVPlatformSliderCell {
public:
    UmbraSliderCell();
    explicit UmbraSliderCell(const QString& title);

    // The knob image's width: "hud_slider-knob" when linear, "AnglePoint" when circular, else 0.
    double knobThickness() const override;

    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
    void drawBarInside(QPainter& painter, const QRectF& rect, bool flipped) override;
    using ZVPlatformSliderCell::drawKnob;
    void drawKnob(QPainter& painter, const QRectF& knobRect) override;

    // Degrees in [0, 360) of a point relative to the wheel centre: 0 along
    // +y, 90 along +x.
    static double degreeForPoint(const QPointF& point);
    // (distance × sin θ, distance × cos θ); exact at the quarter turns; the
    // zero point below 0, from 360 on, and for NaN.
    static QPointF pointForAngle(double degrees, double distance);

    // Where the pieces are drawn, for tests and subclasses.
    QPointF wheelCentre() const;
    QPointF knobImageOrigin(const QRectF& knobRect) const;

    static const UmbraImageSlot& knobImage();
    static const UmbraImageSlot& wheelImage();
    static const UmbraImageSlot& anglePointImage();
    static const UmbraImageSlot& trackLeftCapImage();
    static const UmbraImageSlot& trackFillImage();
    static const UmbraImageSlot& trackRightCapImage();

private:
    static void loadImages();
};
