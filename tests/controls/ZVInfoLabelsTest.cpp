// The label near the pointer: its geometry, the preference that gates it and
// its fade and hide states.
#include "controls/ZVInfoLabelsController.h"
#include "controls/ZVInfoLabelsWindowContentView.h"
#include "platform/UserDefaults.h"

#include "HudKitTestSupport.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

namespace ZVInfoLabelsTest {

namespace {

const QString kEnabledKey = QStringLiteral("preferences_general_infoLabelsEnabled");

// The controller is one shared object that outlives each test, so the fixture sets the preference
// and a hidden label before a test and clears up after it.
class InfoLabelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::UserDefaults::standardUserDefaults().setBool(true, kEnabledKey);
        labels = ZVInfoLabelsController::sharedInstance();
        labels->hideLabelAnimated(false);
    }
    void TearDown() override
    {
        labels->hideLabelAnimated(false);
        // hideLabelAnimated leaves a pending hide running, so a short one could otherwise fire in
        // the middle of a later test. While the preference is on, this call pushes it a minute
        // away.
        labels->hideLabelAfterDelay(60, false); // replace any pending hide...
        labels->hideLabelAnimated(false);
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(kEnabledKey);
    }

    static QWidget* window() { return ZVInfoLabelsController::sharedInstance()->infoLabelWindow(); }

    ZVInfoLabelsController* labels = nullptr;
};

TEST(ZVInfoLabelsGeometryTest, WindowFrameHoldsTheTextAnEvenLabelAndTheShadowMargin)
{
    // The label's bottom-left corner sits at point + offset: (500, 300) + (15, 25).
    const QRect frame = ZVInfoLabelsController::labelWindowFrame({500, 300}, {15, 25}, QSizeF(40.4, 11.2), false);
    const int h = 18; // round(11.2) = 11, + 6 = 17, odd, + 1
    // The width is the rounded text, 40, plus the label's height of 18 and a margin of 10 on
    // either side, 78 in all; the height is 18 + 20 = 38.
    EXPECT_EQ(frame.size(), QSize(40 + h + 20, h + 20));
    // 500 + 15 puts the label's left edge at 515, and the margin moves the window's to 505.
    EXPECT_EQ(frame.left(), 505);
    // y grows downwards: 300 + 25 + 10 = 335, so the top is at 297. The sum is used because
    // QRect::bottom() is one less than top plus height.
    EXPECT_EQ(frame.top() + frame.height(), 335); // bottom edge 10 below the label's corner

    const QRect even = ZVInfoLabelsController::labelWindowFrame({0, 0}, {0, 0}, QSizeF(10, 12), false);
    // 12 + 6 = 18 is even already, so no extra point is added.
    EXPECT_EQ(even.height(), 12 + 6 + 20);

    const QRect withColour = ZVInfoLabelsController::labelWindowFrame({500, 300}, {15, 25}, QSizeF(40.4, 11.2), true);
    // Room for the colour square is added on the right only, so the label's corner keeps its
    // distance from the pointer.
    EXPECT_EQ(withColour.width(), frame.width() + 16);
    EXPECT_EQ(withColour.height(), frame.height());
    EXPECT_EQ(withColour.topLeft(), frame.topLeft());
}

TEST(ZVInfoLabelsGeometryTest, EyeDropperSwatchFramesTheColour)
{
    // An invalid colour gives a null image, not an empty frame.
    EXPECT_TRUE(ZVInfoLabelsController::eyeDropperImageForColor(QColor()).isNull());
    const QImage swatch = ZVInfoLabelsController::eyeDropperImageForColor(QColor(10, 200, 30));
    EXPECT_EQ(swatch.size(), QSize(8, 8));
    // Opposite corners of the frame and of the inside together fix a border one pixel wide around
    // a 6 x 6 area of colour.
    EXPECT_EQ(swatch.pixel(0, 0), qRgb(211, 211, 212));
    EXPECT_EQ(swatch.pixel(7, 7), qRgb(211, 211, 212));
    EXPECT_EQ(swatch.pixel(1, 1), qRgb(10, 200, 30));
    EXPECT_EQ(swatch.pixel(6, 6), qRgb(10, 200, 30));
}

TEST_F(InfoLabelFixture, ShowsOnlyWhileThePreferenceIsOn)
{
    platform::UserDefaults::standardUserDefaults().setBool(false, kEnabledKey);
    EXPECT_FALSE(labels->infoLabelsAreEnabled());
    labels->showLabelAtScreenPoint({400, 400}, QStringLiteral("100 x 50"), {15, 25}, false, 0, false);
    EXPECT_FALSE(labels->currentlyDisplayedAttributedString().has_value());

    platform::UserDefaults::standardUserDefaults().setBool(true, kEnabledKey);
    // The 0 here sets no timed hide, and the label stays up. In hideLabelAfterDelay a delay of 0
    // hides at once instead.
    labels->showLabelAtScreenPoint({400, 400}, QStringLiteral("100 x 50"), {15, 25}, false, 0, false);
    ASSERT_TRUE(labels->currentlyDisplayedAttributedString().has_value());
    EXPECT_EQ(labels->currentlyDisplayedAttributedString()->string, QStringLiteral("100 x 50"));
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->windowOpacity(), 1.0);
    const QSizeF textSize = labels->defaultLabelStringAttributes().sizeOfString(QStringLiteral("100 x 50"));
    EXPECT_EQ(window()->geometry(), ZVInfoLabelsController::labelWindowFrame({400, 400}, {15, 25}, textSize, false));
    EXPECT_EQ(labels->defaultLabelStringAttributes().font().pixelSize(), 9);

    // With the preference off, hides do nothing either; the label stays until hidden directly.
    platform::UserDefaults::standardUserDefaults().setBool(false, kEnabledKey);
    // This call checks the preference and gives up, while hideLabelAnimated below doesn't check
    // it. A label on screen when the preference goes off can therefore still be removed.
    labels->hideLabelAfterDelay(0, false);
    EXPECT_TRUE(window()->isVisible());
    labels->hideLabelAnimated(false);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(window()->windowOpacity(), 1.0);
}

TEST_F(InfoLabelFixture, ShowingAgainMovesWithoutANewFade)
{
    labels->showLabelAtScreenPoint({100, 100}, QStringLiteral("12°"), {15, 25}, true, 0, false);
    // Has to be read before the event loop runs again, since the wait that follows lets the fade
    // finish.
    EXPECT_TRUE(labels->isFading());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window()->windowOpacity() == 1.0; }));
    EXPECT_FALSE(labels->isFading());

    // Asks for a fade as before, but the label is already up, so only its text and place change: x
    // = 300 + 15 - 10 = 305.
    labels->showLabelAtScreenPoint({300, 120}, QStringLiteral("13°"), {15, 25}, true, 0, false);
    EXPECT_FALSE(labels->isFading());
    EXPECT_EQ(window()->windowOpacity(), 1.0);
    EXPECT_EQ(labels->currentlyDisplayedAttributedString()->string, QStringLiteral("13°"));
    EXPECT_EQ(window()->x(), 305);
}

TEST_F(InfoLabelFixture, ShowingDuringAFadeOutKeepsTheLabelAndFadesItBack)
{
    labels->showLabelAtScreenPoint({100, 100}, QStringLiteral("50%"), {15, 25}, false, 0, false);
    labels->hideLabelAnimated(true);
    EXPECT_TRUE(labels->isHidding());
    // Lets the fade-out get under way, so the next show has to reverse it from a partly faded
    // window.
    QTest::qWait(50);
    labels->showLabelAtScreenPoint({100, 100}, QStringLiteral("51%"), {15, 25}, true, 0, false);
    EXPECT_FALSE(labels->isHidding());
    // Waits longer than a whole fade: a fade-out that had not been cancelled would have ended by
    // then and taken the window away.
    QTest::qWait(ZVInfoLabelsController::kFadeMilliseconds + 150);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->windowOpacity(), 1.0);

    // A fade-out left alone orders the label out and restores the alpha.
    labels->hideLabelAnimated(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window()->isVisible(); }));
    EXPECT_FALSE(labels->isHidding());
    EXPECT_EQ(window()->windowOpacity(), 1.0);
    EXPECT_FALSE(labels->currentlyDisplayedAttributedString().has_value());
}

// A tool hides the label on every release, shown or not; the next drag's
// label shows at once, as does one whose window was ordered out mid-fade.
TEST_F(InfoLabelFixture, ShowingRightAfterAHideOfAHiddenLabelShowsIt)
{
    labels->showLabelAtScreenPoint({100, 100}, QStringLiteral("a"), {0, 0}, false, 0, false);
    labels->hideLabelAnimated(false);
    // There is nothing to fade, so no hiding state may begin; if one did, the next show would have
    // to deal with a fade-out that has no visible window.
    labels->hideLabelAnimated(true);
    EXPECT_FALSE(labels->isHidding());
    EXPECT_FALSE(labels->isFading());
    labels->showLabelAtScreenPoint({100, 100}, QStringLiteral("b"), {0, 0}, false, 0, false);
    ASSERT_TRUE(labels->currentlyDisplayedAttributedString().has_value());
    EXPECT_EQ(labels->currentlyDisplayedAttributedString()->string, QStringLiteral("b"));

    labels->hideLabelAnimated(true);
    EXPECT_TRUE(labels->isHidding());
    // Hides the window directly, without telling the controller, which still counts itself as
    // hiding. The next show has to clear that state and bring the window back at full opacity.
    window()->hide();
    labels->showLabelAtScreenPoint({100, 100}, QStringLiteral("c"), {0, 0}, false, 0, false);
    EXPECT_FALSE(labels->isHidding());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->windowOpacity(), 1.0);
    // Gives the interrupted fade time to end, in case its completion still hides the label or
    // clears the new text.
    QTest::qWait(ZVInfoLabelsController::kFadeMilliseconds + 100);
    ASSERT_TRUE(labels->currentlyDisplayedAttributedString().has_value());
    EXPECT_EQ(labels->currentlyDisplayedAttributedString()->string, QStringLiteral("c"));
}

TEST_F(InfoLabelFixture, HideDelaysHideAtOnceOrLaterAndRestart)
{
    labels->showLabelAtScreenPoint({100, 100}, QStringLiteral("x"), {0, 0}, false, 0, false);
    // With no delay the window is gone when the call returns, without a turn of the event loop.
    labels->hideLabelAfterDelay(0, false);
    EXPECT_FALSE(window()->isVisible());

    // The controller's delays are in seconds, while qWait takes milliseconds.
    labels->showLabelAtScreenPoint({100, 100}, QStringLiteral("x"), {0, 0}, false, 0.4, false);
    EXPECT_TRUE(labels->hasPendingHide());
    QTest::qWait(250);
    // Called about 250 ms in, this moves the hide from 400 ms to about 650. The check near 500 ms
    // thus falls after the old time and before the new one, with some 150 ms to spare on a slow
    // machine.
    labels->hideLabelAfterDelay(0.4, false); // restarts the wait
    QTest::qWait(250);
    EXPECT_TRUE(window()->isVisible()); // 500 ms after the first delay began
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window()->isVisible(); }));
    EXPECT_FALSE(labels->hasPendingHide());

    // An immediate hide leaves a pending one in place.
    labels->showLabelAtScreenPoint({100, 100}, QStringLiteral("x"), {0, 0}, false, 5, false);
    labels->hideLabelAnimated(false);
    // The hide set for 5 seconds is still waiting when the test ends, which is the case TearDown's
    // long delay is there for.
    EXPECT_TRUE(labels->hasPendingHide());
}

TEST_F(InfoLabelFixture, MissingTextIsAProgrammingError)
{
    // Has to exist before the two calls to collect their messages. A null string and a missing
    // attributed string are reported separately, in call order.
    hudtest::AssertionRecorder recorder;
    labels->showLabelAtScreenPoint({1, 1}, QString(), {0, 0}, false, 0, false);
    labels->showLabelAtScreenPointWithAttributedString({1, 1}, std::nullopt, {0, 0}, false, 0, false);
    EXPECT_EQ(recorder.messages(), (QStringList{"No string to draw", "No att string to draw"}));
}

TEST(ZVInfoLabelsWindowContentViewTest, DrawsAPlateAndShiftsTheTextForAColourSquare)
{
    // White text stands out from the dark plate, which is what the search for red above 200 below
    // relies on.
    const UmbraTextAttributes attributes(QFont(), Qt::white);
    ZVInfoLabelsWindowContentView plain(QRect(0, 0, 90, 38));
    plain.setAttributtedStringToDraw(ZVAttributedString{QStringLiteral("IIII"), attributes, std::nullopt});
    const QImage without = hudtest::render(&plain);
    // The plate: grey 28 at alpha 0.91 over its shadow inside the 10-point margin, the shadow outside.
    const QRgb plate = without.pixelColor(14, 19).rgba();
    // 0.91 of 255 is about 232, and the shadow beneath can only add to it.
    EXPECT_GE(qAlpha(plate), 232);
    EXPECT_NEAR(qRed(plate), 26, 3);
    // Row 35 lies below the plate, which ends 10 rows above the bottom edge, so any alpha here
    // comes from the shadow. The corner is too far out for it to reach.
    EXPECT_GT(qAlpha(without.pixel(45, 35)), 0);
    EXPECT_EQ(qAlpha(without.pixel(1, 1)), 0);

    ZVInfoLabelsWindowContentView coloured(QRect(0, 0, 90, 38));
    coloured.setAttributtedStringToDraw(ZVAttributedString{QStringLiteral("IIII"), attributes, std::nullopt});
    coloured.setColor(QColor(0, 0, 255));
    const QImage with = hudtest::render(&coloured);
    // Border square at (20, 15) from the bottom, the colour inside it.
    EXPECT_EQ(with.pixel(20, 38 - 15 - 8), coloured.eyeDropperBorderColor().rgb());
    // The square covers columns 20 to 27 and rows 15 to 22, so (23, 19) is well inside its border.
    EXPECT_EQ(with.pixel(23, 38 - 16 - 3), qRgb(0, 0, 255));

    // The text moves 8 points right: its first white column moves with it.
    const auto firstTextColumn = [](const QImage& image) {
        // Starting at column 30 passes over the colour square, whose border could otherwise be
        // taken for text.
        for (int x = 30; x < image.width(); ++x)
            for (int y = 12; y < 26; ++y)
                if (qRed(image.pixel(x, y)) > 200)
                    return x;
        // Finding no text can't pass unnoticed: if both searches gave -1, the comparison would be
        // -1 against 7.
        return -1;
    };
    EXPECT_EQ(firstTextColumn(with), firstTextColumn(without) + 8);
}

} // namespace

}  // namespace ZVInfoLabelsTest
