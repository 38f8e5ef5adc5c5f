#pragma once

// The colour-range slider of the Replace Color and Select Color palettes:
// the kit's dark slider whose cell drives the palette's mask preview
// (ZVSmartColorAnimator) while it is pressed, and whose ring window, laid
// over the palette 20 points beyond the slider on every side, shows three
// rings beside the knob that grow as the mask fades in and shrink as it
// fades out.
//
//   auto* slider = new ZVSmartReplaceColorSlider(panel);   // 0 to 200
//   slider->setDoubleValue(50);
//   slider->awakeFromNib();                 // installs the range cell
//   slider->setTargetColorWell(well);       // the palette's target colour
//
// The ring window is a see-through child of the palette, raised over its
// other controls and taking no input: clicks in the margin reach whatever
// the palette has there. The palette keeps the margin inside its own
// bounds, or the rings are cut at its edge.

#include "adjustments/ZVSmartColorAnimator.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraSliderCell.h"

#include <QPointer>

class ZVSmartColorWellView;
class ZVSmartColorSliderAnimationWindowContentView;

class ZVSmartColorRangeSlider : public UmbraSlider {
    Q_OBJECT

public:
    // How far the ring window reaches beyond the slider on every side.
    static constexpr int kRingMargin = 20;
    // The range runs from 0 to this, as the palettes' filters read it.
    static constexpr double kMaximum = 200;

    ~ZVSmartColorRangeSlider() override;

    // The mask preview this slider drives.
    virtual ZVSmartColorAnimator& animator() const = 0;

    // Pressed: sets up the ring window. Released: forgets the knob point;
    // the ring window stays and draws nothing once the rings are gone.
    void setMouseDowned(bool mouseDowned);
    bool isMouseDowned() const { return m_mouseDowned; }
    // Where the cell last drew the knob image, in the slider's coordinates;
    // the rings follow it.
    void setLastCellKnobDrawPoint(const QPointF& point);
    QPointF getLastCellKnobDrawPoint() const { return m_lastCellKnobDrawPoint; }
    // Not owned; the slider only reads its colour.
    void setTargetColorWell(ZVSmartColorWellView* well);
    ZVSmartColorWellView* getTargetColorWell() const;
    // The well's colour in the working space; none without a well.
    std::optional<ci::Color> targetColor() const;

    void setupAnimationWindow();
    // Null before the first press.
    QWidget* animationWindow() const { return m_transparentAnimationWindow; }
    ZVSmartColorSliderAnimationWindowContentView* ringView() const;

protected:
    explicit ZVSmartColorRangeSlider(QWidget* parent);
    std::unique_ptr<UmbraSliderCell> newSliderCell() const override;

private:
    bool m_mouseDowned = false;
    QPointer<QWidget> m_transparentAnimationWindow;
    QPointF m_lastCellKnobDrawPoint;
    QPointer<ZVSmartColorWellView> m_targetColorWell;
};

class ZVSmartReplaceColorSlider final : public ZVSmartColorRangeSlider {
    Q_OBJECT

public:
    explicit ZVSmartReplaceColorSlider(QWidget* parent = nullptr) : ZVSmartColorRangeSlider(parent) {}
    ZVSmartColorAnimator& animator() const override { return ZVSmartReplaceColorAnimator::sharedInstance(); }
};

class ZVSmartSelectColorSlider final : public ZVSmartColorRangeSlider {
    Q_OBJECT

public:
    explicit ZVSmartSelectColorSlider(QWidget* parent = nullptr) : ZVSmartColorRangeSlider(parent) {}
    ZVSmartColorAnimator& animator() const override { return ZVSmartSelectColorAnimator::sharedInstance(); }
};

// The range slider's cell: the kit's track, the "RadiusButtonN" knob
// ("RadiusButtonP" while pressed) 6 points down, and the tracking that
// drives the animator: the press dissolves into the mask, each drag step
// shows the mask of the new range, the release dissolves back.
class ZVSmartColorRangeSliderCell final : public UmbraSliderCell {
public:
    explicit ZVSmartColorRangeSliderCell(const QString& title);

    double knobThickness() const override;
    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
    using UmbraSliderCell::drawKnob;
    void drawKnob(QPainter& painter, const QRectF& knobRect) override;
    QPointF lastKnobDrawPoint() const { return m_lastKnobDrawPoint; }

    bool startTrackingAt(const QPointF& startPoint, QWidget* controlView) override;
    // Refused, touching nothing, while the slider is not pressed.
    bool continueTracking(const QPointF& lastPoint, const QPointF& currentPoint, QWidget* controlView) override;
    void stopTracking(const QPointF& lastPoint, const QPointF& stopPoint, QWidget* controlView, bool mouseIsUp) override;

private:
    ZVSmartColorRangeSlider* slider() const;
    // The range for a slider value, handed to the animator with the colour.
    void updateAnimator(double value) const;
    // The value the slider takes for a tracked point, once the cell has
    // answered: the mask shows it from the same event on.
    double valueForTrackingPoint(const QPointF& point);

    QPointF m_lastKnobDrawPoint;
};

// The ring window: a see-through overlay of the palette that takes no input.
class ZVSmartColorSliderAnimationWindow final : public QWidget {
    Q_OBJECT

public:
    explicit ZVSmartColorSliderAnimationWindow(QWidget* palette);
    ZVSmartColorSliderAnimationWindowContentView* contentView() const { return m_contentView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZVSmartColorSliderAnimationWindowContentView* m_contentView;
};

// The rings: small, middle and big, fading in one after the other over the
// thirds of the progress, centred on the knob.
class ZVSmartColorSliderAnimationWindowContentView final : public QWidget, public ZVSmartColorRangeRings {
    Q_OBJECT

public:
    explicit ZVSmartColorSliderAnimationWindowContentView(QWidget* parent);

    // Progress clamped to 0 to 1; the point is the knob image's top left in
    // this view's coordinates.
    void updateRingsWithProgress(float progress, const QPointF& point);
    void _update_rings_with_progress(float progress) override;
    // Moves the rings with the knob, redrawing when it moved.
    void updatePositionOnly(const QPointF& point);

    float animationProgress() const { return m_animationProgress; }
    QPointF baseRingsPoint() const { return m_baseRingsPoint; }
    float fractionR1() const { return m_fractionR1; }
    float fractionR2() const { return m_fractionR2; }
    float fractionR3() const { return m_fractionR3; }
    // The centre the rings are drawn around.
    QPointF ringsCentre() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_ring1, m_ring2, m_ring3;
    float m_animationProgress = 0;
    QPointF m_baseRingsPoint;
    float m_fractionR1 = 0, m_fractionR2 = 0, m_fractionR3 = 0;
};

namespace ZVSmartColorRangeImages {
// Registers "RadiusButtonN", "RadiusButtonP" and the three rings once.
void registerImages();
} // namespace ZVSmartColorRangeImages
