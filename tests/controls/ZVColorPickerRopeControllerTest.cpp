// What the colour picker's rope adds to the centre control: the grab of the
// screen at every crosshair move, the loupe that shows it magnified under the
// grey rope, and what a frame redraws with the rope hidden.
#include "controls/Rope.h"
#include "controls/UmbraImages.h"
#include "controls/ZVScreenGrab.h"

#include "RopeControlTestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <vector>

namespace ZVColorPickerRopeControllerTest {

namespace {

using namespace ropetest;

// 18 × 18 pixels, each of its own colour, so that any shift, flip or blur shows.
QImage patternImage()
{
    QImage image(ZVColorPickerRopeController::kGrabSide, ZVColorPickerRopeController::kGrabSide,
                 QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(20 + 12 * x, 230 - 11 * y, (x * 7 + y * 13) % 256));
    return image;
}

class ColorPickerRopeFixture : public RopeWithoutCompositorFixture {
protected:
    void SetUp() override
    {
        RopeWithoutCompositorFixture::SetUp();
        picker = static_cast<ZVColorPickerRopeController*>(control);
        ZVScreenGrab::setGrab([this](const QRect& rect) {
            grabs.push_back(rect);
            return realGrab ? ZVScreenGrab::screenImage(rect) : grabAnswer;
        });
        colourObserver = platform::NotificationCenter::defaultCenter().addObserver(
            ZVColorPickerRopeController::ColorChangedNotification, nullptr, [this](const platform::Notification& n) {
                if (n.object == control)
                    ++colourNotifications;
            });
    }
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(colourObserver);
        ZVScreenGrab::setGrab({});
        RopeWithoutCompositorFixture::TearDown();
    }
    Control kind() const override { return Control::ColorPicker; }

    QRect expectedGrabOfRopePoint(const QPointF& ropePoint) const
    {
        const QPointF screen = ropePoint + QPointF(ZVRopeControl::ropeWindowFrame().topLeft());
        return ZVColorPickerRopeController::grabRect(screen - QPointF(26, 40), ZVRopeControl::ropeWindowFrame());
    }

    // The rope window's drawing over a canvas-like picture.
    QImage drawnOver(const QImage& canvasPicture)
    {
        QImage drawn = canvasPicture;
        QPainter painter(&drawn);
        control->ropeContentView()->drawRope(painter);
        return drawn;
    }

    ZVColorPickerRopeController* picker = nullptr;
    std::vector<QRect> grabs;
    QImage grabAnswer = patternImage();
    bool realGrab = false;
    platform::NotificationCenter::Token colourObserver = 0;
    int colourNotifications = 0;
};

// The rope window shown over the screen, as with a compositing manager.
class ColorPickerRopeWindowFixture : public ColorPickerRopeFixture {
protected:
    bool compositing() const override { return true; }
};

TEST(ColorPickerRopeGrab, TheSquareLiesInsideTheScreenAndKeepsItsSize)
{
    const QRect screen(0, 0, 1920, 1200);
    struct Case {
        QPointF centre;
        QPoint corner;
    };
    const Case cases[] = {
        {{500.4, 300.4}, {491, 291}},
        // Halves round up across and, as the bottom edge rounds up in y-up
        // coordinates, the top edge down here.
        {{500.5, 300.5}, {492, 291}},
        {{500.6, 300.6}, {492, 292}},
        {{3, 600}, {0, 591}},         // left edge
        {{1915, 600}, {1902, 591}},   // right edge
        {{700, 2}, {691, 0}},         // top edge
        {{700, 1199}, {691, 1182}},   // bottom edge
        {{-50, -50}, {0, 0}},
        {{5000, 5000}, {1902, 1182}},
    };
    for (const Case& c : cases) {
        const QRect square = ZVColorPickerRopeController::grabRect(c.centre, screen);
        EXPECT_EQ(square, QRect(c.corner, QSize(18, 18))) << c.centre.x() << ", " << c.centre.y();
    }
    // Flush with the screen's own edges where it does not start at 0.
    EXPECT_EQ(ZVColorPickerRopeController::grabRect({1900, 5}, QRect(1920, 0, 1280, 1024)), QRect(1920, 0, 18, 18));
}

TEST_F(ColorPickerRopeFixture, aNewGrabPointGrabsOnceAndPostsTheColourChange)
{
    EXPECT_EQ(picker->sampleSize(), 1);
    picker->setGrabPoint({640, 480});
    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_EQ(grabs[0], ZVColorPickerRopeController::grabRect({614, 440}, ZVRopeControl::ropeWindowFrame()));
    EXPECT_EQ(picker->pointToGrab(), QPointF(614, 440));
    EXPECT_EQ(colourNotifications, 1);
    EXPECT_EQ(ZVColorPickerRopeController::getSnapshot(), patternImage());

    picker->setGrabPoint({640, 480}); // the same point again
    EXPECT_EQ(grabs.size(), 1u);
    EXPECT_EQ(colourNotifications, 1);

    // A grab that fails leaves no snapshot, and still tells the observers.
    grabAnswer = QImage();
    picker->setGrabPoint({641, 480});
    EXPECT_EQ(grabs.size(), 2u);
    EXPECT_EQ(colourNotifications, 2);
    EXPECT_TRUE(ZVColorPickerRopeController::getSnapshot().isNull());
}

TEST_F(ColorPickerRopeFixture, everyDragStepPostsTheChangeAndGrabsOnce)
{
    control->setLayer(newLayer());
    EXPECT_TRUE(grabs.empty()); // placing the crosshair on a layer point grabs nothing
    RopeWindowContentView* view = control->ropeContentView();
    const QPointF end = control->rope()->lastLinkPos().toQPointF();

    hudtest::press(view, end + QPointF(20, 0)); // outside the crosshair
    hudtest::drag(view, end + QPointF(30, 0));
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(grabs.empty());

    hudtest::press(view, end + QPointF(-4, 5));
    for (int step = 1; step <= 3; ++step) {
        hudtest::drag(view, end + QPointF(-4 + 10 * step, 5));
        EXPECT_EQ(notifications, step);
        EXPECT_EQ(colourNotifications, step);
        ASSERT_EQ(grabs.size(), std::size_t(step));
        EXPECT_EQ(grabs.back(), expectedGrabOfRopePoint(end + QPointF(10 * step, 0)));
        // 10 points at zoom 2 are 5 layer pixels from the centre (150, 500).
        EXPECT_EQ(control->selectedPoint(), (platform::Point{150.0 + 5 * step, 500}));
    }
}

TEST_F(ColorPickerRopeWindowFixture, draggingTheCrosshairOnTheShownRopeWindow)
{
    control->setLayer(newLayer());
    palette.show();
    control->_ropeBecameVisible();
    RopeWindow* window = control->ropeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    RopeWindowContentView* view = control->ropeContentView();
    const QPoint end = control->rope()->lastLinkPos().toQPointF().toPoint();

    QTest::mousePress(view, Qt::LeftButton, {}, end + QPoint(9, 0)); // just outside the 14 × 14 square
    QTest::mouseMove(view, end + QPoint(19, 0));
    QTest::mouseRelease(view, Qt::LeftButton, {}, end + QPoint(19, 0));
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(grabs.empty());

    QTest::mousePress(view, Qt::LeftButton, {}, end + QPoint(6, -6));
    QTest::mouseMove(view, end + QPoint(16, -6));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(colourNotifications, 1);
    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_EQ(grabs[0], expectedGrabOfRopePoint(QPointF(end + QPoint(10, 0))));
    EXPECT_EQ(control->selectedPoint(), (platform::Point{155, 500}));
    // The window takes the mouse where the crosshair went.
    EXPECT_EQ(window->inputRegion(), QRect(end + QPoint(10 - 7, -7), QSize(14, 14)));
    QTest::mouseRelease(view, Qt::LeftButton, {}, end + QPoint(16, -6));
}

TEST_F(ColorPickerRopeFixture, theGrabOfAPaintedWindowIsItsPatternTopRowFirst)
{
    realGrab = true;
    const QImage pattern = patternImage();
    QLabel window(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    window.setPixmap(QPixmap::fromImage(pattern));
    window.setGeometry(600, 400, 18, 18);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect square(600, 400, 18, 18);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ZVScreenGrab::screenImage(square) == pattern; }));

    EXPECT_EQ(grabSnapshotViaOpenGL(square), pattern);
    grabs.clear();
    // The crosshair 26 to the right of and 40 below the square's centre (609, 409).
    picker->setGrabPoint({635, 449});
    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_EQ(grabs[0], square);
    EXPECT_EQ(ZVColorPickerRopeController::getSnapshot(), pattern);
}

TEST_F(ColorPickerRopeFixture, theLoupeShowsTheSnapshotInSharpBlocksInItsLensUnderTheGreyRope)
{
    control->setLayer(newLayer());
    ZVColorPickerRopeController::setSnapshot(patternImage());
    // A rope along row 700, then up column 600 to the crosshair at (600, 500).
    Rope* rope = control->rope();
    for (int i = 0; i + 2 < rope->numLinks(); ++i) {
        rope->linkAt(i).x = float(100 + 10 * i);
        rope->linkAt(i).y = 700.5f;
    }
    rope->linkAt(rope->numLinks() - 2).x = 600.0f;
    rope->linkAt(rope->numLinks() - 2).y = 700.5f;
    rope->setLastLinkPosTo({600, 500});
    const QPointF end(600, 500);
    const QImage canvas = hudtest::desktopPicture(QSize(900, 800));
    const QImage drawn = drawnOver(canvas);
    ASSERT_TRUE(zvtest::saveScreenshot(drawn, QStringLiteral("colour-picker-rope.png")));

    const QRectF frame = ZVColorPickerRopeController::loupeImageRect(end);
    EXPECT_EQ(frame, QRectF(522, 420, 160, 160));
    const QRectF picture = ZVColorPickerRopeController::loupePictureRect(end);
    EXPECT_EQ(picture, QRectF(522, 420, 288, 288));
    const QRectF lens = ZVColorPickerRopeController::loupeLensRect(end);
    EXPECT_EQ(lens, QRectF(527, 425, 148, 148));

    // Inside the lens, clear of its rim, the crosshair and the rope: the
    // snapshot, each pixel a block of 16 × 16 of exactly its colour.
    const QImage pattern = patternImage();
    const QPointF centre = lens.center();
    const double radius = lens.width() / 2 - 5;
    int checked = 0;
    for (int y = int(lens.top()); y < int(lens.bottom()); ++y) {
        for (int x = int(lens.left()); x < int(lens.right()); ++x) {
            const QPointF p(x + 0.5, y + 0.5);
            if (QLineF(p, centre).length() > radius || QRectF(end - QPointF(16, 16), QSizeF(32, 32)).contains(p)
                || std::abs(p.x() - end.x()) < 6)
                continue;
            const QRgb expected = pattern.pixel(int((x - picture.x()) / 16), int((y - picture.y()) / 16));
            ASSERT_EQ(drawn.pixel(x, y), expected) << x << ", " << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 12000);

    // The picture does not reach past the lens, nor does anything else.
    for (const QPoint outside : {QPoint(760, 650), QPoint(690, 440), QPoint(523, 421), QPoint(523, 578)})
        EXPECT_EQ(drawn.pixel(outside), canvas.pixel(outside)) << outside.x() << ", " << outside.y();
    // The frame's dark bezel round the lens.
    for (const QPoint rim : {QPoint(601, 422), QPoint(601, 576), QPoint(524, 499), QPoint(678, 499)})
        EXPECT_LT(qGray(drawn.pixel(rim)), 110) << rim.x() << ", " << rim.y();

    // The rope: grey 0.1333 at 0.93 over its black shadow.
    const QPoint onRope(205, 700); // half way along a link
    const QRgb under = canvas.pixel(onRope);
    const double shadowed = (1 - 0.10 * 0.93) * (1 - 0.16 * 0.93) * (1 - 0.24 * 0.93);
    const auto expectedChannel = [&](int channel) { return 0.1333 * 255 * 0.93 + channel * shadowed * 0.07; };
    const QRgb ropePixel = drawn.pixel(onRope);
    EXPECT_NEAR(qRed(ropePixel), expectedChannel(qRed(under)), 2.0);
    EXPECT_NEAR(qGreen(ropePixel), expectedChannel(qGreen(under)), 2.0);
    EXPECT_NEAR(qBlue(ropePixel), expectedChannel(qBlue(under)), 2.0);

    // What was drawn: the rope's bounds and the loupe's frame.
    EXPECT_EQ(control->ropeContentView()->lastRopeBounds(), rope->chainBezier().boundingRect().united(frame));
}

TEST_F(ColorPickerRopeFixture, withoutASnapshotTheLoupeShowsOnlyItsFrame)
{
    control->setLayer(newLayer());
    control->setShowRope(false);
    const QPointF end = control->rope()->lastLinkPos().toQPointF();
    QImage clear(ZVRopeControl::ropeWindowFrame().size(), QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    const QImage drawn = drawnOver(clear);

    QImage frameOnly = clear;
    {
        QPainter painter(&frameOnly);
        painter.drawImage(ZVColorPickerRopeController::loupeImageRect(end).topLeft(), UmbraImages::imageNamed("RCLoupeON"));
    }
    const QRect loupe = ZVColorPickerRopeController::loupeImageRect(end).toRect();
    const QRect crosshair = QRectF(end - QPointF(16, 16), QSizeF(32, 32)).toRect(); // with its shadow
    for (int y = loupe.top(); y <= loupe.bottom(); ++y) {
        for (int x = loupe.left(); x <= loupe.right(); ++x) {
            if (crosshair.contains(x, y))
                continue;
            ASSERT_EQ(drawn.pixel(x, y), frameOnly.pixel(x, y)) << x << ", " << y;
        }
    }
}

TEST_F(ColorPickerRopeFixture, theIconHidesTheRopeWhileTheCrosshairAndLoupeFollowDrags)
{
    control->setLayer(newLayer());
    palette.show();
    control->_ropeBecameVisible();
    ASSERT_TRUE(control->ropeAnimator()->isAnimating());
    hudtest::press(control, {7, 7});
    EXPECT_FALSE(control->showsRope());

    // A frame with the crosshair still redraws only its areas grown by 5.
    const QPointF end = control->rope()->lastLinkPos().toQPointF();
    const QRectF crosshair(end.x() - 10, end.y() - 10, 20, 20);
    for (int frame = 0; frame < 2; ++frame) {
        const QRectF last = control->lastRopeCrosshairRect();
        canvas.overlayDirty = QRectF();
        control->animationProgressChanged(control->ropeAnimator());
        EXPECT_EQ(canvas.overlayDirty, crosshair.united(last).adjusted(-5, -5, 5, 5));
    }

    // A drag moves crosshair and loupe, and redraws the loupe where it was and is.
    canvas.overlayDirty = QRectF();
    RopeWindowContentView* view = control->ropeContentView();
    hudtest::press(view, end);
    hudtest::drag(view, end + QPointF(40, 30));
    const QPointF moved = end + QPointF(40, 30);
    EXPECT_EQ(control->rope()->lastLinkPos().toQPointF(), moved);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(grabs.size(), 1u);
    EXPECT_TRUE(canvas.overlayDirty.contains(ZVColorPickerRopeController::loupeImageRect(end)));
    EXPECT_TRUE(canvas.overlayDirty.contains(ZVColorPickerRopeController::loupeImageRect(moved)));

    QImage clear(ZVRopeControl::ropeWindowFrame().size(), QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    const QImage drawn = drawnOver(clear);
    const QPointF lensCentre = ZVColorPickerRopeController::loupeLensRect(moved).center();
    const QPointF inLens = lensCentre - QPointF(30, 30);
    const QPointF picture = ZVColorPickerRopeController::loupePictureRect(moved).topLeft();
    EXPECT_EQ(drawn.pixel(inLens.toPoint()),
              patternImage().pixel(int((inLens.x() - picture.x()) / 16), int((inLens.y() - picture.y()) / 16)));
    EXPECT_EQ(qAlpha(drawn.pixel((end - QPointF(30, 30)).toPoint() + QPoint(-40, -40))), 0);
    EXPECT_EQ(view->lastRopeBounds(), QRectF(moved.x() - 8, moved.y() - 8, 20, 20));

    // Clicking again restarts the swing.
    control->ropeAnimator()->stopAnimation();
    hudtest::press(control, {7, 7});
    EXPECT_TRUE(control->showsRope());
    EXPECT_TRUE(control->ropeAnimator()->isAnimating());

    control->setLayer(nullptr);
    EXPECT_EQ(control->ropeWindow(), nullptr);
    EXPECT_EQ(control->ropeAnimator(), nullptr);
    EXPECT_EQ(canvas.overlay, nullptr);
}

} // namespace

}  // namespace ZVColorPickerRopeControllerTest
