// The optimise panel's small views: the preview picture's placement, the
// colour table's layout and clicks, the slider ticks and the container that
// lets clicks through.

#include "slices/ZVOptimizePanelViews.h"

#include <QPushButton>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace OptimizePanelViewsTest {

namespace {

// Holds no state: the tests build their own widgets, so none depends on what another left behind.
class OptimizePanelViewsTest : public ::testing::Test {};

TEST_F(OptimizePanelViewsTest, ThePictureFillsTheInsetBoundsInOneDirectionAndIsCentred)
{
    ZVCGImageView view;
    view.resize(110, 110);
    // The inset leaves a 100 × 100 box at (5, 5). A 400 × 100 picture scales by 0.25 to 100 × 25
    // and centres at y = 5 + 37.5 = 42.5, expected as 42, so the fraction is dropped.
    EXPECT_EQ(view.pictureRectForSize({400, 100}), QRectF(5, 42, 100, 25));
    EXPECT_EQ(view.pictureRectForSize({20, 10}), QRectF(5, 30, 100, 50)) << "enlarged";
    // Scaled by 110 / 400 the height is 27.5 and the top edge 41.25; both are expected without
    // their fraction.
    EXPECT_EQ(view.thumbnailRectForSize({400, 100}), QRectF(0, 41, 110, 27)) << "the drag's rectangle, no inset";

    // setImage leaves the picture; setCGImage changes it.
    QImage picture(4, 2, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    view.setCGImage(picture);
    // An empty image here would wipe the 4 × 2 picture if both setters wrote to the same place.
    view.setImage(QImage());
    EXPECT_EQ(view.cgImage().size(), QSize(4, 2));
}

ZVIndexedColorsInfo table(int count)
{
    ZVIndexedColorsInfo info;
    info.count = count;
    // Colour k is (k, 255 − k, 7), three bytes each, so a sampled pixel tells which index was
    // drawn.
    for (int k = 0; k < count; ++k)
        info.data.append(char(k)).append(char(255 - k)).append(char(7));
    return info;
}

TEST_F(OptimizePanelViewsTest, ColourTableRowsAndTheIgnoredColoursRow)
{
    ZVIndexedColorsView view;
    view.resize(221, 60);
    EXPECT_EQ(ZVIndexedColorsView::cellRect(21), QRect(210, 0, 10, 10));
    EXPECT_EQ(ZVIndexedColorsView::cellRect(22), QRect(0, 10, 10, 10));
    EXPECT_EQ(ZVIndexedColorsView::cellRect(29), QRect(70, 10, 10, 10)) << "30 colours: rows of 22 and 8";
    // Colours → the row of the first ignored square.
    for (const auto& [count, row] : std::vector<std::pair<int, int>>{{30, 2}, {21, 1}, {22, 2}}) {
        ZVIndexedColorsInfo info = table(count);
        info.ignoredColors = {1, 2};
        view.setColorsInfo(info);
        // The expected rows fit count / 22 + 1 in whole numbers: 30 gives 2, 21 gives 1, and 22
        // gives 2 although its colours exactly fill row 0.
        EXPECT_EQ(view.ignoredSquareRect(0), QRect(0, 10 * row, 10, 10)) << count;
        EXPECT_EQ(view.ignoredSquareRect(1), QRect(10, 10 * row, 10, 10)) << count;
    }

    // Drawn: the colour inside a cell, the red ignored squares below.
    ZVIndexedColorsInfo info = table(30);
    info.ignoredColors = {5};
    view.setColorsInfo(info);
    // Cell 3 spans x 30 to 39, so the pixel (31, 1) sampled below lies just inside its corner.
    view.setSelectedIndex(3);
    const QImage drawn = view.grab().toImage();
    EXPECT_EQ(QColor(drawn.pixel(15, 15)), QColor(23, 232, 7)) << "colour 23 at column 1 of row 1";
    EXPECT_EQ(QColor(drawn.pixel(5, 25)), QColor(Qt::red));
    EXPECT_EQ(QColor(drawn.pixel(0, 0)), QColor(Qt::black)) << "the frame";
    EXPECT_EQ(QColor(drawn.pixel(31, 1)), QColor(Qt::white)) << "the selected cell's white frame";
}

TEST_F(OptimizePanelViewsTest, ClicksSelectInsideTheTableAndASmallerTableResetsTheSelection)
{
    ZVIndexedColorsView view;
    // Larger than the 220 × 20 that 30 colours take, so clicks can land on the view yet outside
    // the cells.
    view.resize(300, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setColorsInfo(table(30));
    // x = 280 would be column 28; it is held at the last column, 21, instead of running on into
    // row 1.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(280, 5));
    EXPECT_EQ(view.selectedIndex(), 21) << "right of the last column";
    // Column 9 of row 1 would be index 22 + 9 = 31, past the end, and comes back as the last
    // index, 29.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(95, 15));
    EXPECT_EQ(view.selectedIndex(), 29) << "below the last colour of its row";
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 80));
    EXPECT_EQ(view.selectedIndex(), 29) << "below the last colour";
    // Column 3 of row 1 is 22 + 3 = 25: the last index of the 26-colour table set next, and
    // outside the 10-colour one after it.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(35, 12));
    EXPECT_EQ(view.selectedIndex(), 25);

    view.setColorsInfo(table(26));
    EXPECT_EQ(view.selectedIndex(), 25) << "still inside the table";
    view.setColorsInfo(table(10));
    EXPECT_EQ(view.selectedIndex(), 0);
    view.setColorsInfo(std::nullopt);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(35, 12));
    EXPECT_EQ(view.selectedIndex(), 0) << "no table, no selection change";
}

TEST_F(OptimizePanelViewsTest, TwelveTicks)
{
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(ZVSlicesJPEGSliderMarkerView::tickRect(i), QRect(int(std::lround(14.0 * i)), 0, 1, 6));
    ZVSlicesJPEGSliderMarkerView ticks;
    ticks.resize(160, 6);
    ticks.setAttribute(Qt::WA_TranslucentBackground);
    QImage drawn(160, 6, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise be painted over
    // the transparent picture and hide whether the gaps stay clear.
    ticks.render(&drawn, {}, {}, QWidget::DrawChildren);
    // Tick 1 stands at x = 14 and has alpha 0.8 × 255 = 204; x = 7 is halfway between ticks 0 and
    // 1 and must stay untouched.
    EXPECT_EQ(QColor::fromRgba(drawn.pixel(14, 3)).alpha(), 204);
    EXPECT_EQ(qAlpha(drawn.pixel(7, 3)), 0);
}

TEST_F(OptimizePanelViewsTest, ClicksOnTheEmptyContainerReachWhatLiesBeneath)
{
    QWidget window;
    window.resize(200, 100);
    auto* beneath = new QPushButton(&window);
    beneath->setGeometry(0, 0, 200, 100);
    // Made after the button and of the same size, the container lies above it and would take its
    // clicks unless it lets them through.
    auto* container = new ZVInvisibleSlicesSuperview(&window);
    container->setGeometry(0, 0, 200, 100);
    auto* inside = new QPushButton(container);
    inside->setGeometry(10, 10, 40, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(container->hitTest(QPoint(20, 20)), inside);
    EXPECT_EQ(container->hitTest(QPoint(150, 80)), nullptr);

    int beneathClicks = 0;
    int insideClicks = 0;
    QObject::connect(beneath, &QPushButton::clicked, [&] { ++beneathClicks; });
    QObject::connect(inside, &QPushButton::clicked, [&] { ++insideClicks; });
    // Sent to the window rather than to a widget, so that Qt's own lookup decides which widget
    // gets the click.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(150, 80));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(beneathClicks, 1);
    EXPECT_EQ(insideClicks, 1);
}

} // namespace

namespace {

TEST_F(OptimizePanelViewsTest, TheNameFieldDrawsItsBackgroundOnlyWhileEdited)
{
    QWidget window;
    window.resize(200, 40);
    auto* field = new ZVSlicesNameTextField(&window);
    field->setGeometry(10, 10, 120, 19);
    // Called by hand, since the field is built in code and no nib loads it.
    field->awakeFromNib();
    field->setStringValue(QStringLiteral("A slice name much too long for the field"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Grabs the field afresh at each call and samples a pixel near the right edge at mid-height,
    // so one probe serves both outside and during editing.
    const auto background = [field] { return QColor(field->grab().toImage().pixel(field->width() - 3, 9)); };
    EXPECT_NE(background(), UmbraTextFieldCell::bezelFillColor()) << "plain text outside editing";
    EXPECT_EQ(static_cast<ZVSlicesNameTextFieldCell*>(field->cell())->lineBreakMode(), Qt::ElideRight);

    window.activateWindow();
    // Keyboard focus needs an active window, so the test waits for the activation first and then
    // for the focus itself.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
    // Puts the caret at the far left, away from the pixel sampled near the right edge.
    field->setCursorPosition(0);
    EXPECT_EQ(background(), UmbraTextFieldCell::bezelFillColor()) << "the dark field while edited";
    field->abortEditing();
    EXPECT_FALSE(field->hasFocus());
}

} // namespace

}  // namespace OptimizePanelViewsTest
