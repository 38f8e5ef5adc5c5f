// The dark pop-up button and slider: the pop-up's images, title and menu,
// the slider's track, tick marks and knobs, and the angle functions.
#include "HudKitTestSupport.h"

#include "controls/UmbraImageSlot.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraPopUpButtonCell.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraSliderCell.h"
#include "controls/UmbraStyle.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include <cmath>
#include <limits>

namespace UmbraPopUpButtonAndSliderTest {

namespace {

// Looks images up by the same names as the controls do, so the drawing tests compare with the real
// artwork and not with copies of it.
QImage named(const char* name)
{
    return UmbraImages::imageNamed(QString::fromLatin1(name));
}

std::unique_ptr<UmbraPopUpButton> makePopUp(const QStringList& titles, QSize size = {160, 20})
{
    auto popUp = std::make_unique<UmbraPopUpButton>();
    popUp->resize(size);
    popUp->addItemsWithTitles(titles);
    // Called last, once the items are in place, which is the order in which a loaded interface
    // would reach it. The first test below checks that the menu survives this call.
    popUp->awakeFromNib();
    return popUp;
}

// --- Pop-up ----------------------------------------------------------------------

TEST(UmbraPopUpButton, AwakeFromNibKeepsTheMenuAndSelectionAndIsNeverAPullDown)
{
    auto popUp = std::make_unique<UmbraPopUpButton>(nullptr);
    popUp->addItemsWithTitles({QStringLiteral("Normal"), QStringLiteral("Multiply"), QStringLiteral("Screen")});
    popUp->selectItemAtIndex(1);
    // Set to the wrong value on purpose: awakeFromNib must turn it off, while the three items, the
    // selection and the action stay.
    popUp->popUpCell()->setPullsDown(true);
    int actions = 0;
    popUp->setAction([&actions](QWidget*) { ++actions; });
    popUp->awakeFromNib();
    // The cell is fetched after awakeFromNib, and the checked cast proves its class. The tests
    // below rely on this and use static_cast.
    auto* cell = dynamic_cast<UmbraPopUpButtonCell*>(popUp->cell());
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->pullsDown());
    EXPECT_EQ(cell->numberOfItems(), 3);
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("Multiply"));
    popUp->sendAction();
    EXPECT_EQ(actions, 1);
}

TEST(UmbraPopUpButtonCell, LineBreaksBecomeSpacesAndALongTitleIsTruncated)
{
    // A carriage return followed by a line feed counts as one break and gives one space. In the
    // opposite order they are two breaks, hence the two spaces before the e.
    EXPECT_EQ(UmbraPopUpButtonCell::flattenedTitle(QStringLiteral("a\r\nb\rc\nd\n\re")), QStringLiteral("a b c d  e"));
    auto popUp = makePopUp({QStringLiteral("Soft\nLight"), QStringLiteral("A title far too long to fit this pop-up")});
    auto* cell = static_cast<UmbraPopUpButtonCell*>(popUp->cell());
    const QRectF rect = cell->titleRectForFrame(QRectF(popUp->rect()));
    // 9-point left cap; the fill's width less 4.
    EXPECT_EQ(rect.x(), 9);
    // From the 160 points go the left cap of 9, the right image of 20 and the 4 points kept free,
    // which leaves 127 for the title.
    EXPECT_EQ(rect.width(), 160 - 9 - 20 - 4);
    EXPECT_EQ(UmbraPopUpButtonCell::titleAttributes().displayedString(
                  UmbraPopUpButtonCell::flattenedTitle(popUp->titleOfSelectedItem()), rect.width()),
              QStringLiteral("Soft Light"));
    popUp->selectItemAtIndex(1);
    const QString shown = UmbraPopUpButtonCell::titleAttributes().displayedString(popUp->titleOfSelectedItem(), rect.width());
    // The character 0x2026 is the single ellipsis sign, so three separate dots would not pass.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
}

TEST(UmbraPopUpButtonCell, ImagesAreDrawnTwentyPointsHighFromTheTopWhateverTheHeight)
{
    auto popUp = makePopUp({QStringLiteral("Normal")}, {120, 40});
    const QImage drawn = hudtest::render(popUp.get());
    EXPECT_TRUE(hudtest::containsImageAt(drawn, named("hud_popupLeft-N"), {0, 0}));
    // The right image stands at 120 - 20 = 100. In the 40-point-high control the rows from 20 down
    // must stay fully transparent, so the images are neither stretched nor centred.
    EXPECT_TRUE(hudtest::containsImageAt(drawn, named("hud_popupRight-N"), {100, 0}));
    for (int y = 20; y < 40; ++y) {
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(qAlpha(drawn.pixel(x, y)), 0) << x << "," << y;
    }
    popUp->highlight(true);
    EXPECT_TRUE(hudtest::containsImageAt(hudtest::render(popUp.get()), named("hud_popupRight-P"), {100, 0}));
}

TEST(UmbraPopUpButtonCell, AnItemImageGoesLeftOfTheTitleWhichMovesRight)
{
    auto popUp = std::make_unique<UmbraPopUpButton>();
    popUp->resize(160, 20);
    ZVMenuItem item;
    item.title = QStringLiteral("Red");
    item.image = QImage(12, 10, QImage::Format_ARGB32_Premultiplied);
    item.image.fill(Qt::red);
    popUp->addItem(item);
    popUp->awakeFromNib();
    auto* cell = static_cast<UmbraPopUpButtonCell*>(popUp->cell());
    // The title moves by the image's 12 points plus a gap of 6. Its rectangle starts that much
    // later and is narrower by the same 18, so its right edge stays where it was.
    EXPECT_EQ(cell->titleOffset(), 18);
    const QRectF rect = cell->titleRectForFrame(QRectF(popUp->rect()));
    EXPECT_EQ(rect.x(), 9 + 18);
    EXPECT_EQ(rect.width(), (160 - 9 - 20) - 18 - 4);
    // The image starts where the title would have, at 9, and is centred in the 20-point height:
    // (20 - 10) / 2 = 5.
    EXPECT_TRUE(hudtest::containsImageAt(hudtest::render(popUp.get()), item.image, {9, 5}));
}

TEST(UmbraPopUpButtonCell, ADisabledPopUpUsesTheGreyTitle)
{
    EXPECT_EQ(UmbraPopUpButtonCell::titleAttributes().color(), QColor(255, 255, 255, 204));
    EXPECT_EQ(UmbraPopUpButtonCell::disabledTitleAttributes().color(), UmbraStyle::calibratedWhite(0.7f, 0.8f));
    auto popUp = makePopUp({QStringLiteral("Normal")});
    const QImage enabled = hudtest::render(popUp.get());
    popUp->setControlEnabled(false);
    // Asks only for some difference between the two renderings; the exact colours are covered by
    // the attribute checks above.
    EXPECT_NE(hudtest::render(popUp.get()), enabled);
}

TEST(UmbraPopUpButton, AClickOpensTheMenuAndChoosingAnItemSelectsItAndSendsTheAction)
{
    auto popUp = makePopUp({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    QList<int> chosen;
    // Records the selected index at the moment the action arrives, which proves that the selection
    // changes before the action is sent.
    popUp->setAction([&chosen, &popUp](QWidget*) { chosen.append(popUp->indexOfSelectedItem()); });
    popUp->show();
    // The click has to return while the menu is still open. A menu that blocked until closed would
    // keep the test from ever reaching the next line.
    QTest::mouseClick(popUp.get(), Qt::LeftButton, {}, QPoint(20, 10));
    QMenu* menu = popUp->openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(popUp->isHighlighted());
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    menu->actions()[2]->trigger();
    // Triggering an action from code does not close the menu as a user's click would. Closing it
    // here lets the pop-up drop its highlight.
    menu->close();
    EXPECT_EQ(chosen, (QList<int>{2}));
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("Three"));
    EXPECT_FALSE(popUp->isHighlighted());
}

// --- Slider -----------------------------------------------------------------------

std::unique_ptr<UmbraSlider> makeSlider(int type, QSize size)
{
    auto slider = std::make_unique<UmbraSlider>();
    slider->resize(size);
    slider->setSliderType(type);
    slider->setMinValue(0);
    slider->setMaxValue(100);
    // A quarter of the range from 0 to 100. The knob positions below build on it: 0.25 of the
    // linear travel, and 90 degrees on the wheel.
    slider->setDoubleValue(25);
    slider->awakeFromNib();
    return slider;
}

TEST(UmbraSlider, AwakeFromNibCopiesTheSettingsIntoTheDarkCell)
{
    auto slider = std::make_unique<UmbraSlider>();
    slider->setMinValue(-50);
    slider->setMaxValue(50);
    slider->setDoubleValue(12.5);
    slider->setNumberOfTickMarks(5);
    slider->setTag(7);
    slider->setContinuous(false);
    slider->sliderCell()->setAltIncrementValue(2.5);
    // Five marks over -50 to 50 stand at -50, -25, 0, 25 and 50, so 12.5 falls between two of them
    // and must not be tied to a mark.
    slider->sliderCell()->setAllowsTickMarkValuesOnly(false);
    int actions = 0;
    slider->setAction([&actions](QWidget*) { ++actions; });
    // This one setting is not carried over: awakeFromNib resets it to false. Code that wants tick
    // marks has to ask for them after that call, as the tick mark test does.
    slider->setNeedsToDrawThickmarks(true);
    slider->awakeFromNib();
    auto* cell = dynamic_cast<UmbraSliderCell*>(slider->cell());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->minValue(), -50);
    EXPECT_EQ(cell->maxValue(), 50);
    EXPECT_EQ(cell->doubleValue(), 12.5);
    EXPECT_EQ(cell->numberOfTickMarks(), 5);
    EXPECT_EQ(cell->tag(), 7);
    EXPECT_FALSE(cell->isContinuous());
    EXPECT_EQ(cell->altIncrementValue(), 2.5);
    EXPECT_FALSE(slider->needsToDrawThickmarks());
    slider->sendAction();
    EXPECT_EQ(actions, 1);
}

TEST(UmbraSliderCell, TheTrackIsInsetEightPointsAndTenDownWithTheKnobFiveDown)
{
    auto slider = makeSlider(ZVLinearSlider, {120, 24});
    const QImage drawn = hudtest::render(slider.get());
    EXPECT_TRUE(hudtest::containsImageAt(drawn, named("HUD-SliderTrack-leftCap"), {8, 10}));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, named("HUD-SliderTrack-rightCap"), {109, 10}));
    // The track starts at 10, so row 12 of the drawing is row 2 of the fill image.
    EXPECT_EQ(drawn.pixel(60, 12), named("HUD-SliderTrack-fill").pixel(0, 2));
    auto* cell = slider->sliderCell();
    const QRectF knob = cell->knobRectFlipped(true);
    // The knob travels the width less its own 14 points: 0.25 × 106 = 26.5. The image origin is
    // rounded to a whole point, with the half going up to 27.
    EXPECT_EQ(knob, QRectF(0.25 * (120 - 14), 0, 14, 24));
    EXPECT_EQ(static_cast<UmbraSliderCell*>(cell)->knobImageOrigin(knob), QPointF(std::round(26.5f), 5));
    EXPECT_EQ(qAlpha(drawn.pixel(60, 3)), 0);
}

TEST(UmbraSliderCell, TickMarksAreDrawnOnlyWhenTheSliderAsksAndHasSome)
{
    const auto tickPixels = [](UmbraSlider& slider) {
        const QImage drawn = hudtest::render(&slider);
        int count = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            // Adds one for each pixel of exactly this opaque grey, so a mark blended with its
            // surroundings would not be counted.
            for (int x = 0; x < drawn.width(); ++x)
                count += drawn.pixel(x, y) == qRgb(153, 153, 153);
        }
        return count;
    };
    auto slider = makeSlider(ZVLinearSlider, {120, 26});
    slider->setNumberOfTickMarks(5);
    // Five marks are set but none is drawn, because drawing also needs the slider's own flag. With
    // both in place each mark covers 1 × 4 pixels, 20 in all.
    EXPECT_EQ(tickPixels(*slider), 0);
    slider->setNeedsToDrawThickmarks(true);
    EXPECT_EQ(tickPixels(*slider), 5 * 4);
    EXPECT_EQ(slider->sliderCell()->rectOfTickMarkAtIndex(0), QRectF(7, 20, 1, 4));
    slider->setNumberOfTickMarks(0);
    EXPECT_EQ(tickPixels(*slider), 0);
}

TEST(UmbraSliderCell, ACircularKnobTurnsAroundTheWheelCentre)
{
    auto wheelSized = makeSlider(ZVCircularSlider, {21, 21});
    auto* cell = static_cast<UmbraSliderCell*>(wheelSized->cell());
    // At 21 × 21 the centre lies one point above the middle, at 9.5 instead of 10.5. The 40 × 30
    // slider below has its centre exactly in the middle.
    EXPECT_EQ(cell->wheelCentre(), QPointF(10.5, 9.5));
    auto larger = makeSlider(ZVCircularSlider, {40, 30});
    EXPECT_EQ(static_cast<UmbraSliderCell*>(larger->cell())->wheelCentre(), QPointF(20, 15));

    // At a quarter of the range the knob points right: 6 points from the centre.
    const QRectF knob = larger->sliderCell()->knobRectFlipped(true);
    const QPointF origin = static_cast<UmbraSliderCell*>(larger->cell())->knobImageOrigin(knob);
    // The knob image is 5 points wide, so adding 2.5 to its origin gives its centre: 20 + 6 = 26
    // across and the wheel's own 15 down.
    EXPECT_NEAR(origin.x() + 2.5, 26.0, 1e-9);
    EXPECT_NEAR(origin.y() + 2.5, 15.0, 1e-9);
    // The wheel stands centred in the bounds: (10, 5) here.
    const QImage drawn = hudtest::render(larger.get());
    // Subtracting the wheel's origin 10, 5 gives the image pixel: 20, 6 becomes 10, 1 and 12, 15
    // becomes 2, 10. The pixel at 9, 15 is just left of the wheel and must be clear.
    EXPECT_EQ(drawn.pixel(20, 6), named("AngleWheel").pixel(10, 1));
    EXPECT_EQ(drawn.pixel(12, 15), named("AngleWheel").pixel(2, 10));
    EXPECT_EQ(qAlpha(drawn.pixel(9, 15)), 0);
}

TEST(UmbraSliderCell, DegreesForPointsAndPointsForAngles)
{
    // Angles start at 0 for a point straight up, with y growing upwards, and run clockwise: right
    // is 90, down 180, left 270. Results stay positive, so up and left gives 315, not -45.
    EXPECT_DOUBLE_EQ(UmbraSliderCell::degreeForPoint({0, 1}), 0);
    EXPECT_DOUBLE_EQ(UmbraSliderCell::degreeForPoint({1, 0}), 90);
    EXPECT_DOUBLE_EQ(UmbraSliderCell::degreeForPoint({0, -1}), 180);
    EXPECT_DOUBLE_EQ(UmbraSliderCell::degreeForPoint({-1, 0}), 270);
    EXPECT_NEAR(UmbraSliderCell::degreeForPoint({-1, 1}), 315, 1e-9);
    // The function accepts angles from 0 up to but not including 360. Everything else, 360 itself
    // and NaN included, gives the centre point instead of being wrapped round. QPointF compares
    // with a small tolerance, which absorbs the rounding of sine and cosine.
    const struct {
        double degrees;
        QPointF expected;
    } cases[] = {
        {0, {0, 6}}, {90, {6, 0}}, {180, {0, -6}}, {270, {-6, 0}}, {360, {0, 0}}, {-10, {0, 0}}, {720, {0, 0}},
        {std::numeric_limits<double>::quiet_NaN(), {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UmbraSliderCell::pointForAngle(c.degrees, 6), c.expected) << c.degrees;
    const QPointF diagonal = UmbraSliderCell::pointForAngle(45, 6);
    EXPECT_NEAR(diagonal.x(), 6 * std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(diagonal.y(), 6 * std::sqrt(0.5), 1e-12);
}

TEST(UmbraSliderCell, KnobThicknessComesFromTheKnobImageOfTheType)
{
    UmbraSliderCell cell;
    EXPECT_EQ(cell.knobThickness(), 14);
    cell.setSliderType(ZVCircularSlider);
    EXPECT_EQ(cell.knobThickness(), 5);
    cell.setSliderType(2);
    // A type that is neither linear nor circular has no knob image, so its thickness is 0.
    EXPECT_EQ(cell.knobThickness(), 0);
    QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so both images are filled before they can be compared.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    cell.drawWithFrame(painter, QRectF(0, 0, 30, 30), nullptr); // another type draws nothing
    // Painting has to be finished before the image is read for the comparison.
    painter.end();
    QImage blank(30, 30, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    EXPECT_EQ(image, blank);
}

TEST(UmbraSlider, APressMovesTheKnobAndADragFollowsIt)
{
    // The width of 114 leaves 114 - 14 = 100 points of travel, one for each unit of the range.
    // With the knob centred under the pointer, 57 gives 57 - 7 = 50 and 7 gives 0.
    auto slider = makeSlider(ZVLinearSlider, {114, 24});
    QList<double> values;
    slider->setAction([&values, &slider](QWidget*) { values.append(slider->doubleValue()); });
    hudtest::press(slider.get(), {57, 12});
    hudtest::drag(slider.get(), {7, 12});
    hudtest::drag(slider.get(), {500, 12});
    hudtest::release(slider.get(), {500, 12});
    // The drag to 500, far past the end, is held at the maximum of 100. Three values for four
    // events show that the press and both drags send the action and the release does not.
    EXPECT_EQ(values, (QList<double>{50, 0, 100}));
}

} // namespace

}  // namespace UmbraPopUpButtonAndSliderTest
