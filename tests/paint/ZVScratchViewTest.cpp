/*
 * Checks which pixel of its picture a scratch view picks, which cursor it shows, and how its
 * picture is drawn. The fixture loads the view with a picture whose colours encode their own
 * coordinates, so the foreground colour left by a pick tells which pixel was read. Picks are made
 * by direct calls, whose y runs up, and by mouse events, whose y runs down. Cursor checks read
 * both the shared cursor controller and Qt's override cursor, so a push without its pop shows up
 * in either place.
 */
#include "PaintTestSupport.h"
#include "paint/ZVScratchView.h"
#include "support/TestEnvironment.h"
#include "tools/ZVCursors.h"

#include <QEnterEvent>

namespace ZVScratchViewTest {

using namespace painttest;
using C = ZVColorsController;

namespace {

// Each pixel tells its place: red = column, green = row (from the top), blue 7.
QImage placePicture(int width, int height)
{
    // qRgb keeps the low eight bits of each component, so a place can be read back only while
    // columns and rows stay within 0 to 255. A column 260 would read as 4.
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x, y, 7));
    }
    return picture;
}

class ScratchViewTest : public ColorsFixture {
protected:
    void SetUp() override
    {
        ColorsFixture::SetUp();
        view = colors().scratchView();
        // The picture gets the view's own size, so one view unit is one pixel and the tests can
        // write expected places straight from view coordinates.
        view->setPicture(placePicture(view->width(), view->height()));
        QWidget* window = colors().scratchWindow();
        window->show();
        // A fatal failure in SetUp makes gtest skip the test body, so no test sends events to a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // Column and row of the picked pixel.
    static QPoint pickedPlace()
    {
        const QColor color = colors().foregroundColor()->NSColorRepresentation();
        // Blue 7 marks a colour that came from the picture. This is an EXPECT because gtest's
        // ASSERT macros can't be used in a function that returns a value.
        EXPECT_EQ(color.blue(), 7);
        return {color.red(), color.green()};
    }
    static bool showsEyedropper()
    {
        const std::optional<QCursor>& shown = ZVCursorController::sharedInstance().cursorToShow();
        return shown && ZVCursorExtensions::isSameCursor(*shown, ZVCursorExtensions::eyedropperCursor());
    }
    void sendEnter()
    {
        QEnterEvent enter(QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), view->mapToGlobal(QPointF(5, 5)));
        // sendEvent delivers before it returns, so the cursor can be checked on the next line
        // without waiting.
        QApplication::sendEvent(view, &enter);
    }
    void sendLeave()
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view, &leave);
    }

    ZVScratchView* view = nullptr;
};

TEST_F(ScratchViewTest, picksMapTheViewsUpwardYToThePicturesRows)
{
    const int h = view->picture().height();
    const int w = view->picture().width();
    ASSERT_EQ(h, view->height());
    struct Case {
        QPointF point; // y up
        QPoint place;
    };
    // The expected row is floor(h - y), held within 0 to h - 1. So y = 10.5 gives row h - 11, y =
    // 1.2 gives h - 2, and y = 0 would give h, one past the end, and is held at h - 1. Columns are
    // floored and held the same way: 7.9 gives 7 and w gives w - 1.
    const Case cases[] = {
        {{3, 0}, {3, h - 1}},      {{3, double(h)}, {3, 0}},  {{3, 10.5}, {3, h - 11}},
        {{3, 500}, {3, 0}},        {{3, -40}, {3, h - 1}},    {{-5, 20}, {0, h - 20}},
        {{double(w), 20}, {w - 1, h - 20}}, {{w + 50.0, 20}, {w - 1, h - 20}}, {{7.9, 1.2}, {7, h - 2}},
    };
    for (const Case& c : cases) {
        view->changeColorToTheOneAtPoint(c.point);
        EXPECT_EQ(pickedPlace(), c.place) << c.point.x() << "," << c.point.y();
    }
}

TEST_F(ScratchViewTest, pressAndDragPastTheEdgesPickTheEdgePixels)
{
    const int h = view->height();
    const int w = view->width();
    NotificationCounter foregroundPosts(C::ForegroundColorChangedNotification);
    // Widget y runs down: y = h is the view's bottom edge.
    QTest::mousePress(view, Qt::LeftButton, {}, {3, h});
    EXPECT_EQ(pickedPlace(), QPoint(3, h - 1));
    QTest::mouseMove(view, {w + 40, 50});
    EXPECT_EQ(pickedPlace(), QPoint(w - 1, 50));
    QTest::mouseMove(view, {20, h + 30});
    EXPECT_EQ(pickedPlace(), QPoint(20, h - 1));
    QTest::mouseMove(view, {-10, -30});
    EXPECT_EQ(pickedPlace(), QPoint(0, 0));
    QTest::mouseRelease(view, Qt::LeftButton, {}, {-10, -30});
    // The press and the three moves post once each. The release repeats the last move's point and
    // adds no fifth post.
    EXPECT_EQ(foregroundPosts.count, 4);
}

TEST_F(ScratchViewTest, aPixelWithAlphaGivesAnOpaqueColourOfTheSameRGB)
{
    QImage picture(4, 4, QImage::Format_ARGB32);
    // ARGB32 stores colour without multiplying it by alpha, so 200, 100, 50 stay in the pixel as
    // written and are what the pick must return.
    picture.fill(qRgba(200, 100, 50, 128));
    view->setPicture(picture);
    view->changeColorToTheOneAtPoint({1, 1});
    const QColor picked = colors().foregroundColor()->NSColorRepresentation();
    EXPECT_EQ(picked.rgb(), qRgb(200, 100, 50));
    EXPECT_FLOAT_EQ(colors().foregroundColor()->alpha(), 1.0f);
}

TEST_F(ScratchViewTest, inMode1PicksLeaveThePanelAlone)
{
    C& service = colors();
    service.setMode(1);
    service.updateColorPanel();
    view->changeColorToTheOneAtPoint({10, 10});
    EXPECT_EQ(pickedPlace(), QPoint(10, view->height() - 10));
    EXPECT_EQ(service.colorPanel()->currentColor(), QColor(255, 255, 255));
    // Back in mode 0 the same kind of pick does reach the panel, which shows that the white found
    // above was due to the mode.
    service.setMode(0);
    view->changeColorToTheOneAtPoint({11, 10});
    EXPECT_EQ(service.colorPanel()->currentColor(), service.foregroundColor()->NSColorRepresentation());
}

TEST_F(ScratchViewTest, theEyedropperCursorFollowsEnteringPressingAndCrossingTheEdges)
{
    sendEnter();
    EXPECT_TRUE(showsEyedropper());
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    sendLeave();
    EXPECT_FALSE(showsEyedropper());
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    // No enter event comes before this press, so the press has to bring up the cursor by itself.
    QTest::mousePress(view, Qt::LeftButton, {}, {20, 20});
    EXPECT_TRUE(showsEyedropper());
    QTest::mouseMove(view, {20, -20}); // out
    EXPECT_FALSE(showsEyedropper());
    QTest::mouseMove(view, {20, 30}); // back in
    EXPECT_TRUE(showsEyedropper());
    // Leaving during the press keeps it; letting go outside takes it away.
    sendLeave();
    EXPECT_TRUE(showsEyedropper());
    QTest::mouseMove(view, {20, -20});
    QTest::mouseMove(view, {20, 30});
    // The last move ended inside the view, so the cursor is still up here and the release has to
    // take it away.
    QTest::mouseRelease(view, Qt::LeftButton, {}, {-20, 30});
    EXPECT_FALSE(showsEyedropper());
    // Every push was matched by a pop.
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST_F(ScratchViewTest, noEyedropperIsPushedWhileAModalWindowRuns)
{
    QWidget modal;
    modal.resize(100, 100);
    zvtest::runModal(&modal, [&] {
        sendEnter();
        EXPECT_FALSE(showsEyedropper());
        EXPECT_FALSE(QGuiApplication::overrideCursor());
        zvtest::app().stopModal();
    });
    // The same event outside the modal run does push the cursor, so it was the modal window that
    // held it back.
    sendEnter();
    EXPECT_TRUE(showsEyedropper());
}

TEST_F(ScratchViewTest, theDrawnPictureFillsTheViewWithHuesOverAGreyStrip)
{
    const QImage picture = ZVScratchView::drawScratchPicture(194, 110);
    ASSERT_EQ(picture.size(), QSize(194, 110));
    // The band's middle row is the full hue; the top is white, the band's bottom black.
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(0, 97), qRgb(0, 0, 0));
    EXPECT_EQ(QColor(picture.pixel(0, 49)).hsvSaturation(), 255);
    // Column 64 of 194 is 64 / 194 × 360, about 119 degrees, hence the tolerance of 2 around pure
    // green.
    EXPECT_NEAR(QColor(picture.pixel(64, 49)).hsvHue(), 120, 2); // a third of the way: green
    // The strip: white at the left to black at the right.
    EXPECT_EQ(picture.pixel(0, 105), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(193, 105), qRgb(0, 0, 0));
    // On screen, with the rounded bottom corners cut away.
    view->setPicture(picture);
    const QImage shown = view->grab().toImage();
    shown.save(zvtest::isolatedRoot() + QStringLiteral("/scratch.png"));
    EXPECT_EQ(shown.pixel(100, 5), picture.pixel(100, 5));
    // Both points lie on the bottom row, at its two ends, where the rounding leaves something
    // other than the picture showing.
    EXPECT_NE(shown.pixel(0, 109), picture.pixel(0, 109));
    EXPECT_NE(shown.pixel(193, 109), picture.pixel(193, 109));
}

} // namespace

}  // namespace ZVScratchViewTest
