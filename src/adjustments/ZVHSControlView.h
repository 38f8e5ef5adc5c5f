#pragma once

// ZVHSControlView: the hue wheel of the Hue and Saturation, Colorize and
// Replace Color palettes. For seven channels (0 Master, 1 Reds … 6 Magentas)
// it keeps a hue turn, a saturation, a lightness and four band angles, plus
// one set of Master values for its one-colour mode. It draws a colour wheel
// with knobs on a ring around it, the selected colour channel's band with
// two handles, and a floating degree label while a drag runs.
//
// Two angle conventions, both in degrees:
//   view angle θ: clockwise from the top; a point at radius r lies at
//     centre + (r sin θ, r cos θ). Knob angles and hue turns use it.
//   hue angle φ: counter-clockwise from red at the right (60 yellow, 120
//     green…). Band angles use it. θ = 450 − φ and φ = 450 − θ, modulo 360.
// Points are in the view's own y-up coordinates (origin at the bottom left).
//
//   auto* wheel = new ZVHSControlView(palette);
//   wheel->awakeFromNib();
//   wheel->setZvHSTabView(tabs);     // optional: without one, channel 0 alone
//   wheel->prepareLabelsWindow();    // each time the palette opens
//   wheel->resetParams();
//
// Posts HueChangedNotification after every drag step that moved a knob or a
// handle; the tab row posts ChannelChangedNotification. Main thread only.

#include "adjustments/ZVHSControl_LabelsWindow.h"
#include "adjustments/ZVHSTabView.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <vector>

class ZVHSControlView : public QWidget {
    Q_OBJECT

public:
    static inline const QString HueChangedNotification = QStringLiteral("ZVSmartHue_HueChanged");
    static inline const QString ChannelChangedNotification = QStringLiteral("ZVSmartHue_ChannelChanged");

    static constexpr int kChannelCount = 7;
    // How the hue label reads (setHControllType).
    enum ControllType : int { HueAndSaturationControll = 0, ColorizeControll = 1, ReplaceColorControll = 2 };

    // Geometry, in points about the centre.
    static constexpr float kKnobTrackRadius = 110;
    static constexpr float kHueRingInnerRadius = 103;
    static constexpr float kHueRingOuterRadius = 117;
    static constexpr float kRangeHandleRadius = 93;
    static constexpr float kBandSectorRadius = 25;
    static constexpr float kWashedOutRadius = 96;
    static constexpr int kDefaultSide = 250;
    // The label window reaches this far beyond the view on every side.
    static constexpr int kLabelsMargin = 50;
    // The knobs' view angles at turn 0: red, yellow, green, cyan, blue, magenta.
    static constexpr std::array<float, 6> kKnobBaseAngles = {90, 390, 330, 270, 210, 150};
    static constexpr float kOneColorKnobBaseAngle = 90;

    explicit ZVHSControlView(QWidget* parent = nullptr);
    ~ZVHSControlView() override;

    // Loads the images, takes the centre from the size, leaves one-colour
    // mode and watches the application becoming active.
    void awakeFromNib();

    ZVHSTabView* zvHSTabView() const { return m_colorsTabView; }
    void setZvHSTabView(ZVHSTabView* tabView) { m_colorsTabView = tabView; }
    // The selected channel: the tab row's tag, 0 without a tab row.
    int zvHS_selectedTag() const;

    void setMasterOneColorMode(bool oneColor);
    bool isMasterOneColorMode() const { return m_masterOneColorMode; }
    // Takes a hue angle h and keeps 360 − h as the start turn.
    void setOneColorModeStartHue(float hue) { m_oneColorStartHue = 360 - hue; }
    float getOneColorModeStartHue() const { return m_oneColorStartHue; }

    // The view angle of a point relative to the centre, in [0, 360).
    static float degreeForPoint(QPointF relative);
    static float distanceFromPoint(QPointF from, QPointF to);
    // The point at the handle radius at a view angle.
    QPointF getRangeControlPointForAngle(float viewAngle) const;
    // The lower-left corner that centres an image of `size` on the knob track.
    QPointF knobPointForRealAngle(float viewAngle, QSizeF size, bool needToRound = true) const;
    QPointF centerPoint() const { return m_globalCenterPoint; }

    void selectedTagChanged() { update(); }

    // Master tab, default turns and bands; in one-colour mode the start turn
    // with saturation 50 and lightness 0. Posts nothing.
    void resetParams();

    // 0 for a channel outside 0 to 6. The hue includes the turn in progress
    // for the selected channel; in one-colour mode channel 0 answers the
    // one-colour values.
    float hueForChannel(int channel) const;
    float satForChannel(int channel) const;
    float lghForChannel(int channel) const;
    // The selected channel's values (the one-colour values in one-colour mode).
    void setWorkSaturation(float saturation);
    void setWorkLightness(float lightness);
    float getWorkSaturation() const;
    float getWorkLightness() const;
    // Band angle `index` (0 outer left, 1 inner left, 2 inner right, 3 outer
    // right) of a channel; 0 outside 0 to 6.
    float getRangeIndex(int index, int channel) const;
    // Moves the selected colour channel's outer left or right angle (a hue
    // angle), keeping 5 degrees between the two and the inner angles at the
    // thirds. Channel 0 stores nothing.
    void setWorkLeftRangeAngle(float hueAngle);
    void setWorkRightRangeAngle(float hueAngle);

    void setHControllType(int type) { m_controllType = type; }
    int getHControllType() const { return m_controllType; }

    // The floating label: an overlay of the view's window, the view's frame
    // grown by kLabelsMargin on each side. Made on first use.
    void prepareLabelsWindow();
    void destroyLabelsWindow();
    ZVHSControl_LabelsWindow* labelsWindow() const { return m_transparentLabelsWindow; }

    // The drag under way.
    bool isHueDragging() const { return m_drag == Drag::Hue; }
    bool isRangeDragging() const { return m_drag == Drag::LeftRange || m_drag == Drag::RightRange; }
    float dragHueAngle() const { return m_dragHueAngle; }
    // The Master knob a hue drag took (0 red … 5 magenta), −1 after the mouse-up.
    int pressedBlobIndex() const { return m_pressedBlobIndex; }

    // What the wheel shows, for the drawing and the label: each knob with its
    // image and lower-left corner (unrounded), and the hue label's point and value.
    struct Knob {
        int index;         // 0 red … 5 magenta; −1 the one-colour knob
        float viewAngle;
        QPointF position;  // lower-left corner, sized for the red knob
        bool pressed;
    };
    struct KnobLayout {
        std::vector<Knob> knobs;
        QPointF hueLabelPoint;
        float hueLabelValue = 0;
    };
    KnobLayout knobLayout() const;
    // The hue label's and the range label's text values.
    static int hueLabelDegrees(float labelValue, int controllType);
    static int rangeLabelDegrees(float labelValue);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { None, Hue, LeftRange, RightRange };
    struct Channel {
        float hue = 0;
        float saturation = 0;
        float lightness = 0;
        std::array<float, 4> ranges{};
    };
    struct RangeControls {
        float left = 0;   // hue angles of the outer left and right
        float right = 0;
        QPointF leftPoint;
        QPointF rightPoint;
    };

    void appBecomeActive();
    bool isColorChannel(int channel) const { return channel >= 1 && channel < kChannelCount; }
    // The y-up point of an event.
    QPointF viewPoint(const QMouseEvent& event) const;
    void moveOuterRangeAngle(float hueAngle, bool left);
    int nearestMasterKnob(QPointF point) const;
    RangeControls rangeControls() const;
    QRectF rangeHandleRect(QPointF centre) const;

    void drawColorsKnobs(QPainter& painter, const KnobLayout& layout);
    void drawRangeControlls(QPainter& painter);
    // Puts the label over the knob or handle being dragged.
    void drawDegreeLabelIfNeeded();
    void drawImage(QPainter& painter, const QImage& image, QPointF lowerLeft, double opacity = 1.0) const;
    QPointF centredImageOrigin(const QImage& image) const;
    QPointF toWidget(QPointF viewPoint) const;

    QPointer<ZVHSTabView> m_colorsTabView;
    std::array<Channel, kChannelCount> m_channels;
    bool m_masterOneColorMode = false;
    float m_masterHueOneColor = 0;
    float m_masterSatOneColor = 0;
    float m_masterLghOneColor = 0;
    float m_oneColorStartHue = 0;
    int m_controllType = HueAndSaturationControll;

    QPointF m_globalCenterPoint;
    Drag m_drag = Drag::None;
    float m_mouseDownAngleHue = 0;
    float m_dragHueAngle = 0;
    int m_pressedBlobIndex = -1;

    QPointer<ZVHSControl_LabelsWindow> m_transparentLabelsWindow;
    bool m_observingApplication = false;
};
