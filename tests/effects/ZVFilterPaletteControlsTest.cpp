// The filter palette controls on real widgets: the centre control's
// thumbnail geometry, clicks, drags and vector; the filter colour well's
// notification and alpha; the image well's drag frame, its one notification
// after a drop and its fitted image; and a panel holding each control.
#include "../window/WindowTestSupport.h"

#include "app/ZVPalettesController.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraContentView.h"
#include "effects/ZVFilterColorWell.h"
#include "effects/ZVFilterPaletteImahgeView.h"
#include "effects/ZVFiltersCenterControl.h"
#include "model/IMBitmapLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "paint/ZVDualColorWell.h"
#include "platform/NotificationCenter.h"

#include <QBuffer>
#include <QColorDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace ZVFilterPaletteControlsTest {

namespace {

// Counts one notification from one object.
struct Posts {
    // The observer captures this, so a Posts has to stay at one address while it is registered.
    // Notifications sent before it is constructed are not counted, so where a test declares it
    // decides which posts the count includes.
    Posts(const QString& name, const void* object)
    {
        token = platform::NotificationCenter::defaultCenter().addObserver(
            name, object, [this](const platform::Notification&) { ++count; });
    }
    // Takes the observer off before the count it writes to is gone.
    ~Posts() { platform::NotificationCenter::defaultCenter().removeObserver(token); }
    int count = 0;
    platform::NotificationCenter::Token token = 0;
};

// Builds an opaque layer whose two halves differ, so that a test can tell left from right in a
// thumbnail. The split uses integer division: a width of 400 gives 200 coloured columns, a width
// of 5 would give 2.
std::shared_ptr<IMBitmapLayer> layerOfSize(int width, int height, QColor colour = QColor(200, 40, 40))
{
    auto layer = IMBitmapLayer::create();
    auto buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The row start comes from rowBytes and not from 4 * width, because a buffer may pad
            // its rows.
            auto* p = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes() + 4 * x;
            // The left half in the colour, the right half white.
            const QColor c = x < width / 2 ? colour : QColor(Qt::white);
            // The bytes of a pixel go blue, green, red, alpha. The default colour (200, 40, 40) is
            // therefore stored as 40, 40, 200, 255.
            p[0] = std::uint8_t(c.blue()), p[1] = std::uint8_t(c.green()), p[2] = std::uint8_t(c.red()), p[3] = 255;
        }
    layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
    return layer;
}

// A press as the platform sends it (QTest takes the point (0, 0) for the widget's centre).
void press(QWidget& widget, QPoint at)
{
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(&widget, &down);
    // The release names the left button as the one that changed but reports no button as still
    // held, while the press reports it in both places.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton,
                   Qt::NoButton, {});
    QCoreApplication::sendEvent(&widget, &up);
}

TEST(FiltersCenterControl, TheThumbnailFitsByItsLongerSideAndClicksGiveImagePixels)
{
    ZVFiltersCenterControl control;
    control.resize(100, 100);
    control.setLayer(layerOfSize(400, 200));
    ASSERT_EQ(control.thumbnail().size(), QSize(400, 200));
    // The longer side decides: 100 / 400 gives 0.25, so the thumbnail is 100 by 50 and the 50
    // points left over are halved, 25 above and 25 below.
    const auto fit = ZVFiltersCenterControl::fitOf(QSizeF(400, 200), QSizeF(100, 100));
    EXPECT_EQ(fit.scale, 0.25f);
    EXPECT_EQ(fit.rect, QRectF(0, 25, 100, 50));
    // Taking the width here would give 100 / 300 and a thumbnail 100 high in a frame of 80.
    EXPECT_EQ(ZVFiltersCenterControl::fitOf(QSizeF(300, 300), QSizeF(100, 80)).scale, 80.0f / 300.0f)
        << "a square image uses the height";

    Posts posts(ZVFiltersCenterControl::VectorChangedNotification, &control);
    // The vector is in image pixels with y counted from the bottom. The click (50, 50) is 25 above
    // the thumbnail's lower edge at 75, so 25 / 0.25 gives 100, and 50 / 0.25 gives 200. The click
    // (20, 90) lies below that edge, so its y becomes 0.
    const struct {
        QPoint click;
        ci::Vector vector;
    } clicks[] = {{{50, 50}, ci::Vector(200, 100)}, {{0, 0}, ci::Vector(0, 200)},
                  // Outside the thumbnail: clamped to the image's edge.
                  {{99, 10}, ci::Vector(396, 200)}, {{20, 90}, ci::Vector(80, 0)}};
    int expected = 0;
    for (const auto& c : clicks) {
        press(control, c.click);
        // The control keeps the raw click; the clamping shows only in the vector worked out from
        // it.
        EXPECT_EQ(control.selectedPoint(), QPointF(c.click)) << "unclamped";
        EXPECT_EQ(control.vector(), c.vector) << c.click.x() << "," << c.click.y();
        // A press and its release together add exactly one post.
        EXPECT_EQ(posts.count, ++expected);
    }
}

TEST(FiltersCenterControl, ADragStaysInsideTheFrame)
{
    ZVFiltersCenterControl control;
    control.resize(100, 60);
    control.setLayer(layerOfSize(50, 30));
    Posts posts(ZVFiltersCenterControl::VectorChangedNotification, &control);
    QTest::mousePress(&control, Qt::LeftButton, {}, {50, 30});
    // In a frame of 100 by 60 a dragged point is kept one point inside: x from 1 to 98, y from 1
    // to 58. The move to (150, -20) thus ends at (98, 1), each axis being limited by itself.
    const struct {
        QPoint to;
        QPointF kept;
    } drags[] = {{{0, 0}, {1, 1}}, {{99, 59}, {98, 58}}, {{150, -20}, {98, 1}}, {{40, 20}, {40, 20}}};
    for (const auto& d : drags) {
        // A move changes no button, so the button is NoButton, while the held buttons still
        // include the left one and make it a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(d.to), control.mapToGlobal(QPointF(d.to)), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(&control, &move);
        EXPECT_EQ(control.selectedPoint(), d.kept) << d.to.x() << "," << d.to.y();
    }
    QTest::mouseRelease(&control, Qt::LeftButton, {}, {40, 20});
    // One post for the press and one for each of the four moves; the release adds none.
    EXPECT_EQ(posts.count, 5);
}

TEST(FiltersCenterControl, ResetCentresWithoutPostingAndNoThumbnailAnswersZero)
{
    ZVFiltersCenterControl control;
    control.resize(100, 100);
    control.setLayer(layerOfSize(300, 300));
    // Moves the point off the centre first, so that the reset has something to undo. The counter
    // is made after this click and so starts from zero.
    QTest::mouseClick(&control, Qt::LeftButton, {}, {10, 10});
    Posts posts(ZVFiltersCenterControl::VectorChangedNotification, &control);
    control.resetCenter();
    // The middle of a 300 by 300 image, whatever the scale of its thumbnail.
    EXPECT_EQ(control.vector(), ci::Vector(150, 150));
    EXPECT_EQ(posts.count, 0);
    control.setLayer(nullptr);
    EXPECT_TRUE(control.thumbnail().isNull());
    EXPECT_EQ(control.vector(), ci::Vector(0, 0));
}

class FilterColorWellTest : public ::testing::Test {
protected:
    void SetUp() override { zvtest::relaunchPalettes(); }
    // The active well is shared state. Letting it go here keeps a test that stops half way from
    // leaving its well tied to the colour dialog.
    void TearDown() override { ZVPlatformColorWell::deactivateActiveWell(); }
    static QColorDialog* dialog()
    {
        // The cast gives null when the shared panel is not a QColorDialog, which is why the test
        // asserts on it before use.
        return qobject_cast<QColorDialog*>(ZVPalettesController::sharedPalettesController()->sharedColorPanel());
    }
};

TEST_F(FilterColorWellTest, SettingTheColourPostsAndTheDialogShowsAlphaWhileActive)
{
    ZVFilterColorWell well;
    Posts posts(ZVFilterColorWell::ColorChangedNotification, &well);
    // Setting the colour from code posts too, with no dialog or click involved.
    well.setColor(QColor(1, 2, 3));
    EXPECT_EQ(posts.count, 1);
    ASSERT_TRUE(dialog());
    well.activate(true);
    EXPECT_TRUE(dialog()->testOption(QColorDialog::ShowAlphaChannel));
    dialog()->setCurrentColor(QColor(9, 8, 7, 100));
    EXPECT_EQ(well.color(), QColor(9, 8, 7, 100)) << "the dialog's change, with its alpha";
    EXPECT_GE(posts.count, 2) << "the dialog may report the colour and then its alpha";
    // The alpha option belongs to the shared dialog and not to the well, so the well has to take
    // it back when it lets go.
    well.deactivate();
    EXPECT_FALSE(dialog()->testOption(QColorDialog::ShowAlphaChannel));
}

// Drag events as the platform sends them.
template <class Event>
void send(QWidget& target, const QMimeData& data, QPoint at = {20, 20})
{
    // The event only points at the data. Sending it synchronously means that it is done with the
    // data before this returns.
    Event event(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&target, &event);
}

TEST(FilterPaletteImageView, TheDragFrameShowsWhileADropIsPossible)
{
    ZVFilterPaletteImahgeView well;
    Posts posts(ZVFilterPaletteImahgeView::ImageChangedNotification, &well);
    QMimeData data;
    // The sides differ so that the size check after the drop proves that this picture arrived, and
    // with its sides the right way round.
    QImage red(40, 20, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    data.setData(QStringLiteral("image/png"), png);

    send<QDragEnterEvent>(well, data);
    EXPECT_TRUE(well.dragMode());
    send<QDragMoveEvent>(well, data);
    EXPECT_TRUE(well.dragMode());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&well, &leave);
    EXPECT_FALSE(well.dragMode()) << "the normal frame again";
    EXPECT_EQ(posts.count, 0);

    QImage seen;
    // Reads the image from inside the notification. If the post came before the change, seen would
    // hold the earlier image and its size would not be 40 by 20.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        ZVFilterPaletteImahgeView::ImageChangedNotification, &well,
        [&](const platform::Notification&) { seen = well.image(); });
    send<QDragEnterEvent>(well, data);
    send<QDropEvent>(well, data);
    // The observer's closure refers to locals of this test, so it is removed before they go out of
    // scope.
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posts.count, 1);
    EXPECT_EQ(seen.size(), QSize(40, 20)) << "posted after the image changed";
    EXPECT_FALSE(well.dragMode());
}

TEST(FilterPaletteImageView, TheImageIsFittedByItsRatioInsideTheInnerRectangle)
{
    // The inner rectangle leaves 4 on each side: 87 - 8 is 79 wide and 86 - 8 is 78 high.
    const QRectF bounds(0, 0, 87, 86);
    // A ratio of 2 fills the width: 79 by 39.5. The top is 4 + 19.25, rounded to 23; only the
    // origin is rounded, the height keeps its half.
    EXPECT_EQ(ZVFilterPaletteImahgeView::fittedImageRect({200, 100}, bounds), QRectF(4, std::round(4 + (78 - 39.5) / 2), 79, 39.5));
    // The tall image fills the height instead: 78 high and 39 wide, with its left edge at 4 + 20 =
    // 24.
    EXPECT_EQ(ZVFilterPaletteImahgeView::fittedImageRect({100, 200}, bounds), QRectF(std::round(4 + (79 - 39) / 2), 4, 39, 78));
    // A square is limited by the height of 78. The one spare point across gives a left edge of
    // 4.5, which std::round takes up to 5.
    EXPECT_EQ(ZVFilterPaletteImahgeView::fittedImageRect({50, 50}, bounds), QRectF(std::round(4 + (79 - 78) / 2.0), 4, 78, 78));
}

// One panel with each control, for the eye and against the rectangles.
TEST(FilterPaletteControls, APanelHoldingEachControl)
{
    zvtest::relaunchPalettes();
    UmbraPanel panel(platform::Rect(0, 0, 320, 140), UmbraTitledWindowMask);
    panel.setTitle(QStringLiteral("Controls"));
    QWidget* view = panel.contentView();
    // The controls are children of the content view, so Qt deletes them with it and the test frees
    // nothing.
    auto* dual = new ZVDualColorWell(view);
    dual->move(12, 40);
    auto* centre = new ZVFiltersCenterControl(view);
    centre->setGeometry(70, 30, 100, 100);
    centre->setLayer(layerOfSize(400, 200));
    QTest::mouseClick(centre, Qt::LeftButton, {}, {30, 40});
    auto* colour = new ZVFilterColorWell(view);
    colour->move(184, 40);
    colour->setColor(QColor(40, 160, 90));
    auto* image = new ZVFilterPaletteImahgeView(view);
    image->move(226, 36);
    QImage picture(60, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(230, 180, 40));
    image->setImage(picture);
    panel.move(100, 100);
    panel.show();
    // Waits for the panel to be on screen, and then a little longer for its painting, before the
    // picture is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTest::qWait(50);
    const QImage shot = panel.grab().toImage();
    // The centre control's thumbnail (0, 25, 100, 50) inside it: its left half red.
    EXPECT_EQ(shot.pixelColor(70 + 10, 30 + 40), QColor(200, 40, 40));
    // The point (80, 70) inside the control is right of the middle at 50 and above the thumbnail's
    // lower edge at 75, so it shows the white half.
    EXPECT_EQ(shot.pixelColor(70 + 80, 30 + 70), QColor(255, 255, 255));
    // The mini well's colour strip, the image inside the frame.
    EXPECT_EQ(shot.pixelColor(184 + 18, 40 + ZVColorWell::kHeight - 8 - 3), QColor(40, 160, 90));
    EXPECT_EQ(shot.pixelColor(226 + 43, 36 + 43), QColor(230, 180, 40));
    // The picture is written to disk only when this variable names a folder; the checks above do
    // not depend on it.
    const QString folder = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        shot.save(QDir(folder).filePath(QStringLiteral("filter-palette-controls.png")));
}

} // namespace

}  // namespace ZVFilterPaletteControlsTest
