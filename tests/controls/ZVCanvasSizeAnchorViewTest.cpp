// The Canvas Size anchor picker with QTest: presses, drags and releases in
// its y-up geometry, its arrows for every anchor, and a screenshot.

#include "controls/ZVCanvasSizeAnchorView.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <map>

namespace ZVCanvasSizeAnchorViewTest {

namespace {

using View = ZVCanvasSizeAnchorView;

// A y-up point of the view as a Qt position.
QPoint at(double x, double y) { return QPoint(int(x), View::viewSide - int(y)); }

// The middle of a square, y-up.
QPoint middleOf(int position)
{
    const platform::Point p = View::drawingPointOfPosition(position);
    return at(p.x + 17, p.y + 17);
}

void drag(View& view, QPoint from, QPoint to)
{
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
}

TEST(CanvasSizeAnchorView, HitRangesIncludeTheLowerEndsAndOneHundredAndNine)
{
    EXPECT_EQ(View::positionAtPoint({109, 109}), 2);
    EXPECT_EQ(View::positionAtPoint({110, 50}), -1);
    EXPECT_EQ(View::positionAtPoint({4, 50}), -1);
    EXPECT_EQ(View::positionAtPoint({5, 5}), 6);
    EXPECT_EQ(View::positionAtPoint({40, 40}), 4);
    EXPECT_EQ(View::positionAtPoint({39.9, 74.9}), 3);
    EXPECT_EQ(View::positionAtPoint({75, 75}), 2);
}

TEST(CanvasSizeAnchorView, ClicksPressesDragsAndReleases)
{
    View view;
    view.show();
    // A click on the anchor itself shows no press mark and changes nothing.
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, middleOf(4));
    EXPECT_EQ(view.pressedPosition(), -1);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, middleOf(4));
    EXPECT_EQ(view.selectedPosition(), 4);

    // Pressed on one square, released on another: the second is the anchor.
    drag(view, middleOf(0), middleOf(8));
    EXPECT_EQ(view.pressedPosition(), 8);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, middleOf(8));
    EXPECT_EQ(view.selectedPosition(), 8);
    EXPECT_EQ(view.pressedPosition(), -1);

    // Dragged out: the mark goes, and a release outside changes nothing.
    drag(view, middleOf(1), at(112, 50));
    EXPECT_EQ(view.pressedPosition(), -1);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at(112, 50));
    EXPECT_EQ(view.selectedPosition(), 8);

    // A click at (109, 109) takes square 2.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at(109, 109));
    EXPECT_EQ(view.selectedPosition(), 2);

    // A reset while pressed clears the mark and centres the anchor.
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, middleOf(6));
    EXPECT_EQ(view.pressedPosition(), 6);
    view.resetPositions();
    EXPECT_EQ(view.pressedPosition(), -1);
    EXPECT_EQ(view.selectedPosition(), 4);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, middleOf(6));
    EXPECT_EQ(view.selectedPosition(), 4);
}

TEST(CanvasSizeAnchorView, ArrowsPointAwayWhereTheCanvasGrowsAndTowardsWhereItShrinks)
{
    View view;
    std::map<int, QString> arrows;
    const auto arrowsOf = [&](int anchor) {
        const platform::Point p = View::drawingPointOfPosition(anchor);
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at(p.x + 17, p.y + 17));
        std::map<int, QString> byPosition;
        for (const auto& [position, name] : view.arrows())
            byPosition[position] = name;
        return byPosition;
    };
    view.show();
    // Every anchor, both flags false: each arrow points at the anchor.
    view.setWidthExpanding(false);
    view.setHeightExpanding(false);
    static const char* towards[3][3] = {
        {"CSA_DownRight", "CSA_Down", "CSA_DownLeft"},
        {"CSA_Right", "", "CSA_Left"},
        {"CSA_UpRight", "CSA_Up", "CSA_UpLeft"},
    };
    for (int anchor = 0; anchor < 9; ++anchor) {
        for (const auto& [position, name] : arrowsOf(anchor)) {
            const int dx = position % 3 - anchor % 3;
            const int dy = position / 3 - anchor / 3;
            EXPECT_EQ(name, towards[dy + 1][dx + 1]) << anchor << " " << position;
        }
    }
    // Centre: eight; a middle edge: five; a corner: three.
    view.setWidthExpanding(true);
    view.setHeightExpanding(true);
    EXPECT_EQ(arrowsOf(4).size(), 8u);
    EXPECT_EQ(arrowsOf(1).size(), 5u);
    EXPECT_EQ(arrowsOf(8).size(), 3u);
    EXPECT_EQ(arrowsOf(4).at(0), "CSA_UpLeft");

    // Anchor 0, width growing, height shrinking.
    view.setHeightExpanding(false);
    arrows = arrowsOf(0);
    EXPECT_EQ(arrows.at(1), "CSA_Right");
    EXPECT_EQ(arrows.at(3), "CSA_Up");
    EXPECT_EQ(arrows.at(4), "CSA_UpLeft");
}

TEST(CanvasSizeAnchorView, Screenshot)
{
    View view;
    view.setWidthExpanding(true);
    view.setHeightExpanding(false);
    view.show();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, middleOf(0));
    const QImage shot = view.grab().toImage();
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at(112, 50));
    EXPECT_EQ(shot.size(), QSize(View::viewSide, View::viewSide));
    EXPECT_TRUE(zvtest::saveScreenshot(shot, QStringLiteral("canvas-size-anchor.png")));
}

} // namespace

}  // namespace ZVCanvasSizeAnchorViewTest
