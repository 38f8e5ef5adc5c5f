/*
 * Drives a hue wheel widget with simulated mouse gestures and direct setter calls, then checks the
 * stored values, the knob and label layout, the posted notifications and the drawn pixels. A
 * gesture goes press, drag, release: the press decides whether the ring or a band handle is taken,
 * drags change the value in progress, and the release ends it. The tests use the fixture's wheel,
 * tabs and palette, and the selected tab decides which channel a gesture or setter changes. Two
 * angle scales meet here: view angles run clockwise from the top, while hues run counter-clockwise
 * from the right, so a view angle is 450 − hue, modulo 360.
 */
#include "HueWheelTestSupport.h"

#include "adjustments/ZVHSControl_LabelsWindow.h"

#include <QLabel>

namespace ZVHSControlViewTest {

using namespace huewheeltest;
using W = ZVHSControlView;

namespace {

class HSControlViewTest : public HueWheelFixture {
protected:
    // The drawn colour at the middle of a knob whose image has its lower-left corner there.
    QColor knobMiddle(const QImage& shown, QPointF corner) const { return shown.pixelColor(widgetPoint(corner + QPointF(7, 8))); }
    // Reads the same pixel of the art that knobMiddle reads on screen: in a knob 15 pixels high, 8
    // up from the lower edge is 15 − 8 = 7 down from the top.
    static QColor artMiddle(const char* name) { return UmbraImages::imageNamed(QLatin1String(name)).pixelColor(7, 7); }
};

// a − b in (−180, 180].
float angularGap(float a, float b)
{
    // Adding 540 (360 + 180) keeps the fmod argument from going negative for differences down to
    // −540, since fmod keeps the sign of its argument. For a = 350 and b = 10: 340 + 540 = 880,
    // modulo 360 is 160, less 180 gives −20.
    const float gap = std::fmod(a - b + 540.0f, 360.0f) - 180;
    // Exactly opposite angles come out of the fmod as 0 and so as −180; they are reported as 180
    // to keep the range open at the lower end.
    return gap == -180 ? 180 : gap;
}

TEST_F(HSControlViewTest, APressOnTheRingStartsAHueDragAndNowhereElse)
{
    // Distances from the centre, on and between knobs, in the Master tab (no handles).
    const struct {
        // The radii bracket the ring from both sides: 103 and 116 still take the press, 102 and
        // 117 do not. The angle plays no part, as 60 lies midway between two knobs and drags all
        // the same.
        double viewAngle;
        double radius;
        bool drags;
    } cases[] = {
        {90, 110, true},  {60, 110, true},  {0, 110, true},   {270, 103, true}, {180, 116, true},
        {60, 100, false}, {60, 120, false}, {90, 102, false}, {90, 117, false}, {200, 20, false},
    };
    for (const auto& c : cases) {
        press(onCircle(c.viewAngle, c.radius));
        EXPECT_EQ(wheel->isHueDragging(), c.drags) << c.viewAngle << " at " << c.radius;
        // The button goes up where it went down, so the turn, which is the end angle minus the
        // start angle, stays 0 for the check after the loop.
        release(onCircle(c.viewAngle, c.radius));
        EXPECT_FALSE(wheel->isHueDragging());
    }
    EXPECT_FLOAT_EQ(wheel->hueForChannel(0), 0) << "presses without a move turn nothing";
}

TEST_F(HSControlViewTest, TheNearestMasterKnobIsPressedTiesGoingToTheEarlierOne)
{
    // Knobs: red 90, yellow 30, green 330, cyan 270, blue 210, magenta 150.
    const struct {
        // The last four rows sit one or five degrees off a halfway point. View angle 119 is 29
        // from red and 31 from magenta, so it gives knob 0; 359 is 29 from green and, measured
        // across the top, 31 from yellow, so it gives knob 2.
        double viewAngle;
        int knob;
    } cases[] = {
        {90, 0}, {30, 1}, {330, 2}, {270, 3}, {210, 4}, {150, 5},
        {0, 1},   // halfway between yellow and green
        {180, 4}, // halfway between blue and magenta
        {1, 1},   {359, 2}, {175, 5}, {119, 0},
    };
    for (const auto& c : cases) {
        press(onCircle(c.viewAngle, 110));
        EXPECT_EQ(wheel->pressedBlobIndex(), c.knob) << c.viewAngle;
        release(onCircle(c.viewAngle, 110));
        // −1 means that no knob is pressed; the index must not outlive the mouse-up.
        EXPECT_EQ(wheel->pressedBlobIndex(), -1);
    }
}

TEST_F(HSControlViewTest, ADragFromAMasterKnobTurnsAllSixAndShowsOnlyThatOnePressed)
{
    press(onCircle(30, 110));
    drag(onCircle(60, 110));
    ASSERT_TRUE(wheel->isHueDragging());
    // The turn is known only to within half a degree of 30, so the later checks compare with this
    // measured value and not with 30 itself.
    const float turn = wheel->dragHueAngle();
    EXPECT_NEAR(turn, 30, 0.5);
    const W::KnobLayout layout = wheel->knobLayout();
    ASSERT_EQ(layout.knobs.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        // Knob angles are the base angle plus the turn. With a turn of about 30, yellow moves from
        // 30 to 60 and red from 90 to 120, so the knobs keep their 60-degree spacing.
        EXPECT_FLOAT_EQ(layout.knobs[i].viewAngle, W::kKnobBaseAngles[i] + turn) << i;
        EXPECT_EQ(layout.knobs[i].pressed, i == 1) << i;
    }
    // What is drawn: the pressed yellow knob where the yellow knob now is, the others at rest.
    QTest::qWait(20);
    // The grab has to happen before the release, because the pressed art is expected only while
    // the drag lasts.
    const QImage shown = wheel->grab().toImage();
    const auto drawnAt = [&](int index) {
        return knobMiddle(shown, wheel->knobPointForRealAngle(layout.knobs[index].viewAngle, {15, 15}));
    };
    EXPECT_EQ(drawnAt(1), artMiddle("YellowHueBlob_P"));
    EXPECT_EQ(drawnAt(0), artMiddle("RedHueBlob"));
    EXPECT_EQ(drawnAt(4), artMiddle("BlueHueBlob"));
    release(onCircle(60, 110));
    // The mouse-up moves the turn in progress into the channel's stored hue, so the value read
    // after it equals the one shown during the drag, with no jump.
    EXPECT_FLOAT_EQ(wheel->hueForChannel(0), turn);
    for (const W::Knob& knob : wheel->knobLayout().knobs)
        EXPECT_FALSE(knob.pressed);
}

TEST_F(HSControlViewTest, ATurnIsTheEndAngleMinusTheStartAngleAndAccumulatesUnwrapped)
{
    // Counter-clockwise across the top: 10 → 350 adds 340, not −20.
    const float once = angleAt(onCircle(350, 110)) - angleAt(onCircle(10, 110));
    EXPECT_NEAR(once, 340, 0.5);
    // The stored hue is a running sum that is not reduced modulo 360. Two of these turns give
    // about 340 + 340 = 680, and the turn back adds 10 − 350 = −340, which leaves the first value
    // again.
    turn(10, 350);
    EXPECT_FLOAT_EQ(wheel->hueForChannel(0), once);
    turn(10, 350);
    EXPECT_FLOAT_EQ(wheel->hueForChannel(0), 2 * once);
    EXPECT_NEAR(wheel->hueForChannel(0), 680, 1);
    // Clockwise the other way gives back the negative.
    turn(350, 10);
    EXPECT_FLOAT_EQ(wheel->hueForChannel(0), once);
}

TEST_F(HSControlViewTest, AKnobAtExactly360IsDrawnAtTheTop)
{
    const QSizeF knob(15, 15);
    // The point returned for a knob is its lower-left corner, not its middle: 110 up from the
    // centre, then half of the 15-pixel knob, 7.5, back on both axes. View angle 90 puts the 110
    // on the x axis instead.
    const QPointF top = wheel->centerPoint() + QPointF(-7.5, 110 - 7.5);
    EXPECT_EQ(wheel->knobPointForRealAngle(360, knob, false), top);
    EXPECT_EQ(wheel->knobPointForRealAngle(0, knob, false), top);
    EXPECT_EQ(wheel->knobPointForRealAngle(-360, knob, false), top);
    EXPECT_EQ(wheel->knobPointForRealAngle(720, knob, false), top);
    EXPECT_EQ(wheel->knobPointForRealAngle(90, knob, false), wheel->centerPoint() + QPointF(110 - 7.5, -7.5));
    // From the top to the left is exactly 270: the red knob turns to 90 + 270 = 360.
    turn(0, 270);
    ASSERT_FLOAT_EQ(wheel->hueForChannel(0), 270);
    const W::KnobLayout layout = wheel->knobLayout();
    EXPECT_FLOAT_EQ(layout.knobs[0].viewAngle, 360);
    // The layout holds the position rounded to whole coordinates, whereas the calls above that
    // pass false are compared with the unrounded point.
    EXPECT_EQ(layout.knobs[0].position, QPointF(std::round(top.x()), std::round(top.y())));
    EXPECT_EQ(knobMiddle(wheel->grab().toImage(), layout.knobs[0].position), artMiddle("RedHueBlob"));
}

TEST_F(HSControlViewTest, TheTurnInProgressCountsForTheSelectedChannelOnly)
{
    tabs->tabButton(3)->performClick();
    ASSERT_EQ(wheel->zvHS_selectedTag(), 3);
    // The press at 90 is far from this tab's own knob at 330. A press on the ring turns the
    // selected channel wherever it lands, and the knob follows by the same angle.
    press(onCircle(90, 110));
    drag(onCircle(180, 110));
    EXPECT_FLOAT_EQ(wheel->hueForChannel(3), 90);
    for (int other : {0, 1, 2, 4, 5, 6})
        EXPECT_FLOAT_EQ(wheel->hueForChannel(other), 0) << other;
    // A colour tab shows its own knob alone, pressed while it turns.
    const W::KnobLayout layout = wheel->knobLayout();
    ASSERT_EQ(layout.knobs.size(), 1u);
    // The knob index is the channel less one, because channel 0 is Master and has no colour knob
    // of its own: channel 3 shows knob 2, based at 330. Its view angle becomes 420 and is not
    // wrapped to 60.
    EXPECT_EQ(layout.knobs[0].index, 2);
    EXPECT_FLOAT_EQ(layout.knobs[0].viewAngle, 330 + 90);
    EXPECT_TRUE(layout.knobs[0].pressed);
    release(onCircle(180, 110));
    EXPECT_FLOAT_EQ(wheel->hueForChannel(3), 90);
    EXPECT_FLOAT_EQ(wheel->hueForChannel(0), 0);
    // Valid channels are 0 to 6. The getters answer 0 for a number on either side of that range,
    // here −1, 7 and 100.
    for (int outside : {-1, 7, 100}) {
        EXPECT_EQ(wheel->hueForChannel(outside), 0) << outside;
        EXPECT_EQ(wheel->satForChannel(outside), 0) << outside;
        EXPECT_EQ(wheel->lghForChannel(outside), 0) << outside;
        EXPECT_EQ(wheel->getRangeIndex(0, outside), 0) << outside;
    }
}

TEST_F(HSControlViewTest, MovingABandEdgeKeepsFiveDegreesAndTheInnerAnglesAtTheThirds)
{
    using Band = std::array<float, 4>;
    // A band is outer left, inner left, inner right, outer right. Moving the Reds' left edge to
    // 300 leaves 300 to 45, a span of 105, so the inner angles lie 35 apart at 335 and 10. Moving
    // it to 44 would leave 1 degree, so the right edge goes to 49 and the thirds 45.67 and 47.33
    // round to 46 and 47. At 50 it has passed the right edge at 45; this pushes that edge to 55
    // and does not make a band of 355 degrees.
    const struct {
        int channel;
        bool left;
        float to;
        Band expected;
    } cases[] = {
        {1, true, 300, {300, 335, 10, 45}},  {1, true, 44, {44, 46, 47, 49}},     {1, true, 50, {50, 52, 53, 55}},
        {1, false, 90, {315, 0, 45, 90}},    {1, false, 310, {305, 307, 308, 310}}, {2, true, 103, {103, 105, 106, 108}},
        {1, true, 300 - 720, {300, 335, 10, 45}}, {6, false, 345 + 360, {255, 285, 315, 345}},
        // Landing exactly on the other edge pushes it on, from either side.
        {1, true, 45, {45, 47, 48, 50}},     {1, false, 315, {310, 312, 313, 315}},
    };
    for (const auto& c : cases) {
        wheel->resetParams();
        // The tab must be selected after the reset, since resetParams goes back to Master, where
        // the edge setters change nothing. The reset also gives each case the default band to
        // start from.
        tabs->setSelectedTag(c.channel);
        c.left ? wheel->setWorkLeftRangeAngle(c.to) : wheel->setWorkRightRangeAngle(c.to);
        const Band got = {wheel->getRangeIndex(0, c.channel), wheel->getRangeIndex(1, c.channel),
                          wheel->getRangeIndex(2, c.channel), wheel->getRangeIndex(3, c.channel)};
        EXPECT_EQ(got, c.expected) << "channel " << c.channel << (c.left ? " left to " : " right to ") << c.to;
    }
    // Master has no band to move.
    wheel->resetParams();
    wheel->setWorkLeftRangeAngle(100);
    wheel->setWorkRightRangeAngle(200);
    const Band master = {wheel->getRangeIndex(0, 0), wheel->getRangeIndex(1, 0), wheel->getRangeIndex(2, 0),
                         wheel->getRangeIndex(3, 0)};
    EXPECT_EQ(master, (Band{0, 0, 359, 359}));
}

TEST_F(HSControlViewTest, DraggingTheLeftHandleOntoTheRightOnePushesItAlong)
{
    tabs->tabButton(1)->performClick();
    // Counting starts after the tab click, so the total below belongs to the drag alone.
    NotificationCounter changes(W::HueChangedNotification);
    // The Reds handles: outer left at hue 315 (view 135), outer right at hue 45 (view 45).
    press(onCircle(135, 93));
    ASSERT_TRUE(wheel->isRangeDragging());
    ZVHSControl_LabelsWindow* labels = wheel->labelsWindow();
    ASSERT_TRUE(labels);
    // View angles 130 down to 10 in steps of 5 make 25 steps, and the hue of the left edge rises
    // from 320 to 80. It meets the right edge at view 45, and from there on both edges move. The
    // pointer stays at radius 80, off the handle's own radius of 93, since a handle once taken
    // follows the angle.
    for (double view = 130; view >= 10; view -= 5) {
        drag(onCircle(view, 80));
        const float left = wheel->getRangeIndex(0, 1);
        const float right = wheel->getRangeIndex(3, 1);
        // The 360 is added for bands that run through hue 0: left 320 and right 45 give 45 − 320 +
        // 360 = 85.
        const float span = std::fmod(right - left + 360, 360.0f);
        EXPECT_GE(span, 5) << view;
        // The thirds of the unrounded band, so within a degree of those of the stored one.
        EXPECT_LE(std::fabs(angularGap(wheel->getRangeIndex(1, 1), left + span / 3)), 1) << view;
        EXPECT_LE(std::fabs(angularGap(wheel->getRangeIndex(2, 1), left + 2 * span / 3)), 1) << view;
        // The label shows just above the dragged handle.
        EXPECT_FALSE(labels->labelsImageView()->isHidden());
        // Turns the hue back into a view angle: a left edge at 320 gives 130, and one at 80 gives
        // 370, which is the same direction as 10.
        const QPointF handle = wheel->getRangeControlPointForAngle(450 - left);
        EXPECT_EQ(labels->imageViewOrigin(), QPointF(std::lround(handle.x() + 25), std::lround(handle.y() + 44)));
    }
    // The left edge ended near hue 80, the right one pushed 5 degrees ahead of it.
    EXPECT_NEAR(wheel->getRangeIndex(0, 1), 80, 1);
    EXPECT_FLOAT_EQ(wheel->getRangeIndex(3, 1), wheel->getRangeIndex(0, 1) + 5);
    const int posted = changes.count;
    // One post for each of the 25 steps, as each moves the edge by about 5 degrees.
    EXPECT_EQ(posted, 25);
    release(onCircle(10, 80));
    EXPECT_EQ(changes.count, posted) << "the mouse-up posts nothing";
    EXPECT_TRUE(labels->labelsImageView()->isHidden());
    EXPECT_FALSE(wheel->isRangeDragging());
    EXPECT_FLOAT_EQ(wheel->hueForChannel(1), 0) << "a handle drag turns nothing";
}

TEST_F(HSControlViewTest, HandlesTakePressesOnlyInAColourTab)
{
    // Where the Reds left handle lies, between the wheel and the ring.
    const QPointF handle = onCircle(135, 93);
    press(handle);
    EXPECT_FALSE(wheel->isRangeDragging()) << "Master shows no handles";
    release(handle);
    tabs->setSelectedTag(1);
    // The handle's image takes a press 5 to the side of its middle but not one 6.5 away, which
    // fixes its half-width between those two.
    press(handle + QPointF(5, 0));
    EXPECT_TRUE(wheel->isRangeDragging());
    release(handle);
    press(handle + QPointF(6.5, 0));
    EXPECT_FALSE(wheel->isRangeDragging()) << "outside the handle's image";
    release(handle);
    // At radius 100 the right handle (view 45) still reaches; away from it neither ring nor handle does.
    press(onCircle(45, 100));
    EXPECT_TRUE(wheel->isRangeDragging());
    release(onCircle(45, 100));
    press(onCircle(60, 100));
    EXPECT_FALSE(wheel->isRangeDragging());
    EXPECT_FALSE(wheel->isHueDragging());
    release(onCircle(60, 100));
}

TEST_F(HSControlViewTest, TheHueLabelReadsTheShiftOrTheHueAndSitsAboveTheKnob)
{
    // For the first two types the label is 90 minus the value, wrapped into (−180, 180]: 770 gives
    // −680, and two full turns more make 40. Colorize wraps the same difference into 0 to 359, so
    // 91 gives −1 and reads 359. A type that is none of these, such as 7, shows the value itself
    // as a whole number.
    const struct {
        float value;
        int type;
        int shown;
    } readings[] = {
        {90, W::HueAndSaturationControll, 0},   {120, W::HueAndSaturationControll, -30},
        {60, W::HueAndSaturationControll, 30},  {270, W::HueAndSaturationControll, 180},
        {269, W::HueAndSaturationControll, -179}, {90 + 680, W::HueAndSaturationControll, 40},
        {90 - 700, W::HueAndSaturationControll, -20}, {120, W::ReplaceColorControll, -30},
        {450, W::ColorizeControll, 0},          {91, W::ColorizeControll, 359},
        {330, W::ColorizeControll, 120},        {90 - 700, W::ColorizeControll, 340},
        {123.4f, 7, 123},
    };
    for (const auto& r : readings)
        EXPECT_EQ(W::hueLabelDegrees(r.value, r.type), r.shown) << r.value << " type " << r.type;

    ZVHSControl_LabelsWindow* labels = wheel->labelsWindow();
    ASSERT_TRUE(labels);
    EXPECT_EQ(labels->parentWidget(), palette.get());
    // The label window reaches 50 beyond the wheel on all four sides, which leaves room for a
    // label above a knob at the ring's edge. As it covers the wheel, it has to let mouse events
    // through.
    EXPECT_EQ(labels->geometry(), wheel->geometry().adjusted(-50, -50, 50, 50));
    EXPECT_TRUE(labels->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(labels->labelsImageView()->isHidden()) << "shown only during a drag";

    const struct {
        double to;
        int shown;
    } drags[] = {{90, 0}, {120, -30}, {60, 30}};
    for (const auto& d : drags) {
        // Without the reset the turns would add up, and the third drag would start from the 30
        // degrees left by the second.
        wheel->resetParams();
        press(onCircle(90, 110));
        drag(onCircle(d.to, 110));
        const W::KnobLayout layout = wheel->knobLayout();
        EXPECT_EQ(W::hueLabelDegrees(layout.hueLabelValue, W::HueAndSaturationControll), d.shown) << d.to;
        // The label appears with the first drag step even when that step moves nothing, as in the
        // case that drags from 90 to 90.
        EXPECT_FALSE(labels->labelsImageView()->isHidden());
        const QPointF red = layout.knobs[0].position;
        EXPECT_EQ(layout.hueLabelPoint, red);
        EXPECT_EQ(labels->imageViewOrigin(), QPointF(std::round(red.x() + 32), std::round(red.y() + 54))) << d.to;
        release(onCircle(d.to, 110));
        EXPECT_TRUE(labels->labelsImageView()->isHidden());
    }

    // Destroying only takes the window out of the palette and hides it. The object lives on, so
    // the labels pointer stays valid here and preparing again gives the same window back to the
    // palette.
    wheel->destroyLabelsWindow();
    EXPECT_FALSE(labels->parentWidget());
    EXPECT_FALSE(labels->isVisible());
    wheel->prepareLabelsWindow();
    EXPECT_EQ(wheel->labelsWindow(), labels) << "made once and kept";
    EXPECT_EQ(labels->parentWidget(), palette.get());
}

TEST_F(HSControlViewTest, TheColorizeLabelReadsTheHueOfTheOneColourKnob)
{
    for (const float hue : {0.0f, 120.0f, 200.0f, 359.0f}) {
        becomeOneColorWheel(hue, W::ColorizeControll);
        // The one-colour hue is stored as a turn, 360 − hue, because view angles run against hues.
        // Hue 120 is stored as 240, which puts the knob at 90 + 240 = 330, and the label reads 90
        // − 330 modulo 360 = 120 again. Hue 0 is stored as 360, not as 0.
        EXPECT_FLOAT_EQ(wheel->hueForChannel(0), 360 - hue);
        EXPECT_FLOAT_EQ(wheel->getWorkSaturation(), 50);
        EXPECT_FLOAT_EQ(wheel->getWorkLightness(), 0);
        const W::KnobLayout atRest = wheel->knobLayout();
        ASSERT_EQ(atRest.knobs.size(), 1u);
        // The one-colour knob carries index −1 in the layout, as it is none of the six colour
        // knobs, yet while held it is reported as pressed knob 0.
        EXPECT_EQ(atRest.knobs[0].index, -1);
        const QPointF knob = atRest.knobs[0].position + QPointF(7.5, 7.5);
        press(knob);
        ASSERT_TRUE(wheel->isHueDragging()) << hue;
        EXPECT_EQ(wheel->pressedBlobIndex(), 0);
        EXPECT_EQ(W::hueLabelDegrees(wheel->knobLayout().hueLabelValue, W::ColorizeControll), int(hue)) << hue;
        EXPECT_TRUE(wheel->knobLayout().knobs[0].pressed);
        release(knob);
    }
    // Turns of the one-colour knob go to the one-colour values, not to Master's.
    becomeOneColorWheel(0, W::ColorizeControll);
    turn(90, 180);
    EXPECT_FLOAT_EQ(wheel->hueForChannel(0), 360 + 90);
    wheel->setMasterOneColorMode(false);
    EXPECT_FLOAT_EQ(wheel->hueForChannel(0), 0);
}

TEST_F(HSControlViewTest, ResetRestoresTheDefaultsAndSelectsMasterWithoutPosting)
{
    tabs->tabButton(2)->performClick();
    wheel->setWorkSaturation(40);
    wheel->setWorkLightness(-20);
    wheel->setWorkLeftRangeAngle(0);
    turn(90, 180);
    // Both counters are made after the tab click and the edits, which may post themselves, so they
    // count what the reset does.
    NotificationCounter channels(W::ChannelChangedNotification);
    NotificationCounter hues(W::HueChangedNotification);
    wheel->resetParams();
    EXPECT_EQ(tabs->selectedTag(), 0);
    EXPECT_EQ(channels.count, 0);
    EXPECT_EQ(hues.count, 0);
    // Colour bands are 90 degrees wide, 60 apart, and overlap their neighbours: the right-hand
    // pair of the Reds, 15 and 45, is the left-hand pair of channel 2. The last band closes the
    // circle, as its 315 and 345 begin the Reds.
    const std::array<std::array<float, 4>, 7> defaults = {{{0, 0, 359, 359},
                                                          {315, 345, 15, 45},
                                                          {15, 45, 75, 105},
                                                          {75, 105, 135, 165},
                                                          {135, 165, 195, 225},
                                                          {195, 225, 255, 285},
                                                          {255, 285, 315, 345}}};
    for (int channel = 0; channel < 7; ++channel) {
        EXPECT_EQ(wheel->hueForChannel(channel), 0);
        EXPECT_EQ(wheel->satForChannel(channel), 0);
        EXPECT_EQ(wheel->lghForChannel(channel), 0);
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(wheel->getRangeIndex(index, channel), defaults[channel][index]) << channel << "/" << index;
    }
}

TEST_F(HSControlViewTest, TheWorkingSaturationAndLightnessFollowTheSelectedChannel)
{
    tabs->setSelectedTag(1);
    wheel->setWorkSaturation(40);
    wheel->setWorkLightness(-10);
    // A new tab switches which channel the working values read and write. Channel 3 starts at 0,
    // and the 40 and −10 of channel 1 wait unchanged until its tab is selected again.
    tabs->setSelectedTag(3);
    EXPECT_EQ(wheel->getWorkSaturation(), 0);
    wheel->setWorkSaturation(-25);
    tabs->setSelectedTag(1);
    EXPECT_EQ(wheel->getWorkSaturation(), 40);
    EXPECT_EQ(wheel->getWorkLightness(), -10);
    EXPECT_EQ(wheel->satForChannel(1), 40);
    EXPECT_EQ(wheel->satForChannel(3), -25);
    EXPECT_EQ(wheel->lghForChannel(1), -10);

    becomeOneColorWheel(120, W::ColorizeControll);
    wheel->setWorkSaturation(75);
    wheel->setWorkLightness(5);
    EXPECT_EQ(wheel->getWorkSaturation(), 75);
    EXPECT_EQ(wheel->getWorkLightness(), 5);
    // Channel 0 answers the one-colour values, Master's own stay.
    EXPECT_EQ(wheel->satForChannel(0), 75);
    EXPECT_EQ(wheel->lghForChannel(0), 5);
    wheel->setMasterOneColorMode(false);
    EXPECT_EQ(wheel->getWorkSaturation(), 0);
    EXPECT_EQ(wheel->satForChannel(0), 0);
    EXPECT_EQ(wheel->lghForChannel(0), 0);
}

TEST_F(HSControlViewTest, EveryDragStepThatMovesSomethingPostsAndTheMouseUpDoesNot)
{
    NotificationCounter changes(W::HueChangedNotification);
    press(onCircle(90, 110));
    EXPECT_EQ(changes.count, 0) << "the press only";
    drag(onCircle(100, 110));
    drag(onCircle(110, 110));
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(changes.lastObject, wheel);
    // Repeating the same point leaves the turn at 20 degrees, and a post goes out only when the
    // value changes.
    drag(onCircle(110, 110));
    EXPECT_EQ(changes.count, 2) << "a step that moved nothing";
    release(onCircle(110, 110));
    EXPECT_EQ(changes.count, 2);
    // Away from the ring and the handles, a drag is no drag.
    drag(onCircle(10, 50));
    press(onCircle(10, 50));
    drag(onCircle(40, 50));
    release(onCircle(40, 50));
    EXPECT_EQ(changes.count, 2);
}

TEST_F(HSControlViewTest, TheWheelArtHasRedAtTheRightAndHuesGrowingCounterClockwise)
{
    const QImage art = UmbraImages::imageNamed(QStringLiteral("HSColorWheelSmall"));
    const QImage washed = UmbraImages::imageNamed(QStringLiteral("HSColorWheelSmallDesaturated"));
    ASSERT_EQ(art.size(), QSize(196, 196));
    ASSERT_EQ(washed.size(), art.size());
    // At radius 90 (y up), the hue of each direction.
    for (const int hue : {0, 60, 120, 180, 240, 300}) {
        const double radians = hue * M_PI / 180;
        // Image rows count downwards, so the sine is subtracted: hue 60 lands at column 143 and
        // row 20, in the upper right.
        const QPoint at(int(98 + 90 * std::cos(radians)), int(98 - 90 * std::sin(radians)));
        const QColor color = art.pixelColor(at);
        // The difference is taken round the circle, because red may read as 359 as well as 0; a
        // plain subtraction would call that 359 degrees off.
        EXPECT_LE(std::fabs(angularGap(color.hsvHue(), hue)), 4) << hue;
        EXPECT_GT(color.hsvSaturation(), 220) << hue;
        EXPECT_LT(washed.pixelColor(at).hsvSaturation(), 60) << hue;
    }
    EXPECT_LT(art.pixelColor(98, 98).hsvSaturation(), 10) << "white at the centre";
    // The corner lies about 137 from the middle of the 196-pixel square, well beyond the wheel's
    // greatest radius of 98, so it must be transparent.
    EXPECT_EQ(art.pixelColor(1, 1).alpha(), 0);
}

TEST_F(HSControlViewTest, AColourTabWashesOutTheHuesOutsideItsBand)
{
    const auto pixelsAt = [&](const QImage& shown, double hue, double radius) {
        return shown.pixelColor(widgetPoint(onCircle(450 - hue, radius)));
    };
    // Taken while Master is still selected, this is the reference for the unwashed wheel; the tab
    // change below alters what is drawn.
    const QImage master = wheel->grab().toImage();
    tabs->setSelectedTag(1);
    const QImage reds = wheel->grab().toImage();
    // Reds run from hue 315 through 0 to 45: the wheel shows there as it is, washed out elsewhere.
    for (const double hue : {0.0, 30.0, 330.0})
        EXPECT_EQ(pixelsAt(reds, hue, 80), pixelsAt(master, hue, 80)) << hue;
    for (const double hue : {90.0, 180.0, 270.0}) {
        EXPECT_GT(pixelsAt(master, hue, 80).hsvSaturation(), 200) << hue;
        EXPECT_LT(pixelsAt(reds, hue, 80).hsvSaturation(), pixelsAt(master, hue, 80).hsvSaturation() - 60) << hue;
    }
    // The sector at the centre shades the band's span only.
    EXPECT_LT(pixelsAt(reds, 0, 18).lightness(), pixelsAt(master, 0, 18).lightness() - 30);
    EXPECT_GT(pixelsAt(reds, 180, 18).lightness(), pixelsAt(reds, 0, 18).lightness() + 30);
}

TEST_F(HSControlViewTest, TheApplicationBecomingActiveRedrawsAVisibleWheel)
{
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Adds 1 for a paint event and 0 for other events. Returning false passes the event
            // on, so the wheel still paints as usual.
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    wheel->installEventFilter(&counter);
    QTest::qWait(20);
    // Cleared after the short wait, so that paints already pending from showing the window are not
    // taken for the redraw under test.
    counter.paints = 0;
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000));
    palette->hide();
    counter.paints = 0;
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // Nothing signals that a paint did not come, so the test gives the event loop 50 ms in which a
    // wrong one could arrive.
    QTest::qWait(50);
    EXPECT_EQ(counter.paints, 0);
}

TEST_F(HSControlViewTest, Screenshots)
{
    screenshot(QStringLiteral("hue-wheel-master"));
    press(onCircle(30, 110));
    // The pictures of drags are taken before the release, while the knob is still pressed and the
    // label still shows.
    drag(onCircle(5, 110));
    screenshot(QStringLiteral("hue-wheel-master-dragging"));
    release(onCircle(5, 110));
    tabs->tabButton(1)->performClick();
    press(onCircle(45, 93));
    // Moves the right edge of the Reds from view 45 to view 70, which is hue 380 − 360 = 20, so
    // the band in the picture narrows from 90 degrees to about 65.
    drag(onCircle(70, 80));
    screenshot(QStringLiteral("hue-wheel-reds-band"));
    release(onCircle(70, 80));
    becomeOneColorWheel(200, W::ColorizeControll);
    const QPointF knob = wheel->knobLayout().knobs[0].position + QPointF(7.5, 7.5);
    press(knob);
    screenshot(QStringLiteral("hue-wheel-one-colour"));
    release(knob);
}

} // namespace

}  // namespace ZVHSControlViewTest
