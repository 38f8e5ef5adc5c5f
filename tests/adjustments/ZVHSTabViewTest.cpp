/*
 * Sends clicks and key events to the row of seven hue tabs and checks that the row and the hue
 * wheel agree on the selected channel. A tab picked by mouse or key posts the wheel's change
 * notification, while a tag set from code selects the channel silently. The slider test at the end
 * does not use that fixture: it renders a slider into an image and compares single pixels with the
 * named track and knob images.
 */
#include "HueWheelTestSupport.h"

#include "adjustments/ZVSmartHueSlider.h"
#include "adjustments/ZVSmartHueSliderCell.h"
#include "controls/ZVPlatformButton.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ZVHSTabViewTest {

using namespace huewheeltest;
using W = ZVHSControlView;

namespace {

class HSTabViewTest : public HueWheelFixture {};

TEST_F(HSTabViewTest, SevenImageButtonsWithTheirTooltips)
{
    const char* const tips[] = {"Master", "Reds", "Yellows", "Greens", "Cyans", "Blues", "Magentas"};
    const char* const images[] = {"MasterHue", "RedHue", "YellowHue", "GreenHue", "CyanHue", "BlueHue", "Magenta"};
    ASSERT_EQ(tabs->size(), QSize(205, 22));
    // The tag is both the index in the row and the channel number. Tag 6, for example, starts at x
    // = 2 + 29 * 6 = 176 and ends at 204, just inside the 205-point row.
    for (int tag = 0; tag < 7; ++tag) {
        ZVPlatformButton* button = tabs->tabButton(tag);
        ASSERT_TRUE(button) << tag;
        // y-up x = 2 + 29 i, y = 3: 3 points from the bottom of the 22-point row.
        EXPECT_EQ(button->geometry(), QRect(2 + 29 * tag, 22 - 3 - 16, 28, 16)) << tag;
        EXPECT_EQ(button->toolTip(), QLatin1String(tips[tag]));
        EXPECT_EQ(button->tag(), tag);
        EXPECT_TRUE(button->title().isEmpty());
        EXPECT_FALSE(button->isBordered());
        EXPECT_EQ(button->image(), UmbraImages::imageNamed(QLatin1String(images[tag])));
    }
    // Seven is one past the last tag, and the lookup has to give null for it.
    EXPECT_FALSE(tabs->tabButton(7));
}

TEST_F(HSTabViewTest, AClickedTabSelectsItsChannelAndPosts)
{
    NotificationCounter channels(W::ChannelChangedNotification);
    // The order jumps about and takes in 0, so a tab that moves by one step or ignores Master
    // would show up. Each click has to post once, which gives the count of 3 below.
    for (const int tag : {4, 0, 6}) {
        ZVPlatformButton* button = tabs->tabButton(tag);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_EQ(tabs->selectedTag(), tag);
        EXPECT_EQ(wheel->zvHS_selectedTag(), tag);
    }
    EXPECT_EQ(channels.count, 3);
    EXPECT_EQ(channels.lastObject, wheel);
    // The selector frames the selected tab.
    const QImage shown = tabs->grab().toImage();
    const QImage selector = UmbraImages::imageNamed(QStringLiteral("HueTabSelector"));
    const QImage frame = UmbraImages::imageNamed(QStringLiteral("HueTab"));
    // Both points have the same offset inside their tabs, x = 177 in the selected tab 6 and x =
    // 148 in tab 5, so a difference comes from the selection and not from the position.
    EXPECT_NE(shown.pixelColor(2 + 29 * 6 + 1, 22 - 3 - 8), shown.pixelColor(2 + 29 * 5 + 1, 22 - 3 - 8));
    EXPECT_FALSE(selector.isNull());
    EXPECT_EQ(frame.size(), QSize(205, 22));
}

TEST_F(HSTabViewTest, CtrlDigitsPickTabsByKeyPositionAnywhereInTheWindow)
{
    auto* field = new QLineEdit(palette.get());
    field->setGeometry(10, 395, 100, 20);
    field->show();
    // The text field has the focus, so the shortcuts must work although another widget of the
    // window receives the keys.
    field->setFocus();
    palette->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(palette.get()));
    NotificationCounter channels(W::ChannelChangedNotification);

    QTest::keyClick(field, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(tabs->selectedTag(), 3) << "Ctrl-3: Greens";
    EXPECT_EQ(channels.count, 1);
    EXPECT_EQ(channels.lastObject, wheel);
    // The field stays empty because the shortcut types nothing.
    EXPECT_TRUE(field->text().isEmpty());

    QTest::keyClick(field, Qt::Key_QuoteLeft, Qt::ControlModifier);
    EXPECT_EQ(tabs->selectedTag(), 0) << "Ctrl-`: Master";

    // A layout that puts '"' on the key of the digit 3 (X11 keycode 12) still picks Greens.
    QKeyEvent byPosition(QEvent::KeyPress, Qt::Key_QuoteDbl, Qt::ControlModifier, 12, 0, 0, QStringLiteral("\""));
    // sendEvent delivers before it returns. The row stood at 0 after Ctrl-`, so a 3 here can come
    // from this event alone.
    QApplication::sendEvent(field, &byPosition);
    EXPECT_EQ(tabs->selectedTag(), 3);

    // Without Ctrl, or with Shift as well, the keys are the field's.
    QTest::keyClick(field, Qt::Key_5);
    QTest::keyClick(field, Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->selectedTag(), 3);
    // Ctrl-3, Ctrl-` and the key chosen by position make three posts. The two presses of 5 add
    // none.
    EXPECT_EQ(channels.count, 3);

    // Another window's keys are not the tab row's.
    QWidget other;
    auto* otherField = new QLineEdit(&other);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTest::keyClick(otherField, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(tabs->selectedTag(), 3);
}

TEST_F(HSTabViewTest, SetSelectedTagSelectsWithoutPosting)
{
    NotificationCounter channels(W::ChannelChangedNotification);
    tabs->setSelectedTag(5);
    EXPECT_EQ(wheel->zvHS_selectedTag(), 5);
    // A tag beyond the last tab is clamped: 12 becomes 6.
    tabs->setSelectedTag(12);
    EXPECT_EQ(tabs->selectedTag(), 6);
    EXPECT_EQ(channels.count, 0);
    // The row still holds 6 when it is detached, so the 0 shows that the wheel reads its channel
    // from the row and keeps no copy.
    wheel->setZvHSTabView(nullptr);
    EXPECT_EQ(wheel->zvHS_selectedTag(), 0) << "a wheel without a tab row works on channel 0";
}

// Sliders.

class SmartHueSliderTest : public testing::Test {};

TEST_F(SmartHueSliderTest, TagZeroDrawsTheSaturationTrackAnyOtherTheLightnessTrack)
{
    const QImage saturation = ZVSmartHueSliderCell::trackImageForTag(0);
    const QImage lightness = ZVSmartHueSliderCell::trackImageForTag(1);
    ASSERT_FALSE(saturation.isNull());
    ASSERT_NE(saturation, lightness);
    EXPECT_EQ(saturation, UmbraImages::imageNamed(QStringLiteral("HueSaturationSlider")));
    EXPECT_EQ(lightness, UmbraImages::imageNamed(QStringLiteral("HueLightnessSlider")));
    const QImage knob = UmbraImages::imageNamed(QStringLiteral("hud_slider-knob"));

    // Tags 2 and -1 show that the choice is zero against anything else, not 0 against 1 or the
    // sign.
    for (const int tag : {0, 1, 2, -1}) {
        QWidget panel;
        auto* slider = new ZVSmartHueSlider(&panel);
        slider->setGeometry(0, 0, 200, 22);
        slider->setTag(tag);
        slider->setMinValue(-100);
        slider->setMaxValue(100);
        slider->setDoubleValue(100);
        slider->setContinuous(true);
        // The settings above must come before this call, because it puts the special cell in place
        // and carries them over from the cell that was there.
        slider->awakeFromNib();
        ASSERT_TRUE(dynamic_cast<ZVSmartHueSliderCell*>(slider->sliderCell())) << tag;
        EXPECT_EQ(slider->tag(), tag);
        EXPECT_EQ(slider->minValue(), -100) << "the old cell's settings";
        EXPECT_EQ(slider->doubleValue(), 100);
        EXPECT_TRUE(slider->isContinuous());
        EXPECT_EQ(slider->knobThickness(), knob.width());

        QImage shown(slider->size(), QImage::Format_ARGB32_Premultiplied);
        // Starting from transparent pixels keeps uninitialised memory out of the comparison.
        shown.fill(Qt::transparent);
        slider->render(&shown);
        // The track whole at (8, 10); the knob sits at the right end, so the left part shows.
        const QImage& track = tag == 0 ? saturation : lightness;
        // The samples run from x = 1 to x = 103 in the track, well left of the knob, which the
        // maximum value puts at the far end.
        for (int x = 1; x < 120; x += 17)
            EXPECT_EQ(shown.pixelColor(8 + x, 10 + 2), track.pixelColor(x, 2)) << "tag " << tag << " x " << x;
        // The knob image is centred across the cell's knob rectangle, so its left edge is the
        // rectangle's x plus half of the spare width.
        const QRectF knobRect = slider->sliderCell()->knobRectFlipped(false);
        const QPoint knobAt(int(std::round(knobRect.x() + (knobRect.width() - knob.width()) / 2)),
                            int(std::round(knobRect.y() + 5)));
        EXPECT_EQ(shown.pixelColor(knobAt + QPoint(7, 7)), knob.pixelColor(7, 7)) << tag;
    }
}

} // namespace

}  // namespace ZVHSTabViewTest
