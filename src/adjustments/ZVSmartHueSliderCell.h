#pragma once

// ZVSmartHueSliderCell: the cell of the hue wheel palettes' saturation and
// lightness sliders. It draws only its own track, by the slider's tag
// ("HueSaturationSlider" for tag 0, else "HueLightnessSlider"), 8 points in
// and 10 down, and the "hud_slider-knob" knob 5 points down. The images are
// shared by every cell and loaded by the first one made.

#include "controls/UmbraSliderCell.h"

#include <memory>

class ZVSmartHueSliderCell : public UmbraSliderCell {
public:
    explicit ZVSmartHueSliderCell(const QString& title);

    // The two kinds differ only in the tag the slider gives them.
    static std::unique_ptr<ZVSmartHueSliderCell> initSaturationTextCell(const QString& title);
    static std::unique_ptr<ZVSmartHueSliderCell> initLightnessTextCell(const QString& title);

    double knobThickness() const override;
    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
    void drawBarInside(QPainter& painter, const QRectF& rect, bool flipped) override;
    using UmbraSliderCell::drawKnob;
    void drawKnob(QPainter& painter, const QRectF& knobRect) override;

    // The track the cell draws for a tag.
    static QImage trackImageForTag(int tag);
};
