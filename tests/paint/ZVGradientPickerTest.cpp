// The gradient tool's picker over a real canvas, driven through the
// application's event routing; its line overlay; and its two icons.

#include "GradientToolTestSupport.h"

#include "paint/ZVGradientContextWindow.h"
#include "paint/ZVPaintShellTools.h"
#include "paint/_ZVGradientOverlayContentView.h"
#include "render/ZVZoomLevels.h"
#include "tools/ZVToolAnimator.h"
#include "tools/ZVToolsMatrix.h"

#include <QBuffer>
#include <QPainter>

namespace ZVGradientPickerTest {

namespace {

using gradienttooltest::GradientToolTest;

// The default size is the 40 by 40 of a stored thumbnail, so the result can be handed to
// setThumbnail() in place of a generated one.
QImage solid(QColor colour, QSize size = {40, 40})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Extends the gradient tool's fixture with what the picker needs: seven gradients, the shell
// service and an active, focused canvas window. Tests open the picker by right-clicking the
// canvas, then act on it through helpers that take points in the content view's own coordinates.
class GradientPickerTest : public GradientToolTest {
protected:
    void SetUp() override
    {
        // A skip inside the base SetUp() only leaves that function, so the flag is tested here
        // before the library or the view is touched.
        GradientToolTest::SetUp();
        if (IsSkipped())
            return;
        // Seven gradients: two rows.
        auto& gradients = ZVGradientsController::library();
        while (gradients.size() < 7) {
            // The copies share the first gradient's colours, so tests tell them apart by index.
            // generateUniqueID() gives each one an identity of its own.
            auto copy = gradients.front()->copy();
            copy->generateUniqueID();
            gradients.push_back(copy);
        }
        ZVShellService<ZVShellTools>::install(&shellTools);
        view->window()->activateWindow();
        // The picker closes when its window loses the focus, so the activation has to be over
        // before a test opens it; one that arrived later could shut it halfway through.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
        view->setFocus();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown() after a skipped SetUp() as well, hence the condition. The
        // cached picture is removed because the icon test relies on finding none at first.
        if (canShowOpenGL())
            painttest::defaults().removeObjectForKey(ZVGradientsController::SelectedGradientThumbnailKey);
        GradientToolTest::TearDown();
    }

    ZVGradientContextWindow* picker() const { return ZVGradientContextWindow::shared(); }
    // shared() may return null, so the pointer is tested before anything is asked of the picker.
    bool pickerShown() const { return picker() && picker()->isShown() && picker()->isVisible(); }
    void rightClickOnCanvas(double x, double y)
    {
        QTest::mouseClick(view, Qt::RightButton, {}, pointAt(x, y));
        endTurn();
    }
    // A click at a point of the picker (y down), the pointer moved there first.
    void clickPicker(QPoint local)
    {
        // The real pointer is placed as well as the synthetic event sent, because the picker may
        // be asked about either; the short wait lets the move be delivered before the click.
        QCursor::setPos(picker()->contentView()->mapToGlobal(local));
        QTest::qWait(5);
        QTest::mouseClick(picker()->contentView(), Qt::LeftButton, {}, local);
        endTurn();
    }
    void hoverPicker(QPoint local)
    {
        QCursor::setPos(picker()->contentView()->mapToGlobal(local));
        QTest::qWait(5);
        // The event lives on the stack, so it is valid only until postNotification() returns. It
        // goes out as the application's mouse-moved notification and not to the widget, which is
        // how points outside the picker can be reported too.
        QMouseEvent move(QEvent::MouseMove, local, QCursor::pos(), Qt::NoButton, Qt::NoButton, {});
        platform::NotificationCenter::defaultCenter().postNotification(ZVApplication::MouseMovedNotification, &move);
    }

    // Installed by address in SetUp(), so it is a member of the fixture and not a local there: it
    // has to outlive that function.
    ZVPaintShellTools shellTools;
};

TEST(GradientPickerGeometry, rowsSwatchesAndHitTests)
{
    struct Case {
        int count, rows, height;
    };
    // Six swatches make a row and each row takes 33 pixels, less one for the separator the last
    // row lacks. So 7 gradients need 2 rows and 2 * 33 - 1 = 65 pixels, and 37 need 7 rows and
    // 230. An empty library still gets the height of one row.
    for (const Case& c : {Case{0, 1, 32}, Case{1, 1, 32}, Case{6, 1, 32}, Case{7, 2, 65}, Case{37, 7, 230}}) {
        EXPECT_EQ(ZVGradientContextWindow::rowsForCount(c.count), c.rows) << c.count;
        EXPECT_EQ(ZVGradientContextWindow::heightForCount(c.count), c.height) << c.count;
    }
    // Six columns by the same rule: 6 * 33 - 1 = 197.
    EXPECT_EQ(ZVGradientContextWindow::width, 197);
    // Each swatch is 20 × 20, centred in its 32 × 32 cell.
    for (const int k : {0, 5, 6, 13}) {
        const QRect cell = ZVGradientContextWindow::cellRect(k), swatch = ZVGradientContextWindow::swatchRect(k);
        EXPECT_EQ(cell.size(), QSize(32, 32));
        EXPECT_EQ(swatch.size(), QSize(20, 20));
        EXPECT_EQ(swatch.center(), cell.center());
        EXPECT_EQ(ZVGradientContextWindow::indexAtPoint(QPointF(swatch.center()), 14), k);
    }
    // Index 7 is row 1, column 1, and cells repeat every 33 pixels.
    EXPECT_EQ(ZVGradientContextWindow::cellRect(7).topLeft(), QPoint(33, 33));
    // The empty cells of the last row, outside, and an empty library pick nothing.
    EXPECT_EQ(ZVGradientContextWindow::indexAtPoint({2 * 33 + 5, 33 + 5}, 7), -1);
    EXPECT_EQ(ZVGradientContextWindow::indexAtPoint({-1, 5}, 7), -1);
    // The height for 7 gradients is 65, so y = 65 is the first row of pixels below the picker.
    EXPECT_EQ(ZVGradientContextWindow::indexAtPoint({5, 65}, 7), -1);
    EXPECT_EQ(ZVGradientContextWindow::indexAtPoint({5, 5}, 0), -1);
}

TEST_F(GradientPickerTest, aRightClickOpensItAtThePointerAndAClickOnASwatchPicksIt)
{
    rightClickOnCanvas(20, 20);
    ASSERT_TRUE(pickerShown());
    // The fixture's seven gradients give the 197 by 65 size. The position is compared with the
    // pointer's real place and not with the canvas point that was clicked.
    EXPECT_EQ(picker()->geometry(), QRect(QCursor::pos(), QSize(197, 65))) << "its top-left corner at the pointer";
    EXPECT_EQ(picker()->canvasView(), view);

    // The highlight follows the pointer and stays on the last swatch after it leaves.
    EXPECT_EQ(picker()->hoveredIndex(), -1);
    hoverPicker(ZVGradientContextWindow::cellRect(3).center());
    EXPECT_EQ(picker()->hoveredIndex(), 3);
    // This is inside the picker but over index 11, an empty cell with seven gradients, so the
    // highlight must not move there.
    hoverPicker({190, 60});
    EXPECT_EQ(picker()->hoveredIndex(), 3);
    // With a width of 197, x = 250 is outside the picker altogether.
    hoverPicker({250, 10});
    EXPECT_EQ(picker()->hoveredIndex(), 3);

    clickPicker(ZVGradientContextWindow::swatchRect(4).center());
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(ZVGradientsController::sharedInstance().selectedIndex(), 4);
    EXPECT_FALSE(tool->paletteIcon().isNull()) << "the palette icon is refreshed";
    // The same mouse press must not reach the canvas tool, where it would start a line.
    EXPECT_FALSE(tool->isGradientActive()) << "the click went no further";

    // An empty cell only closes it.
    rightClickOnCanvas(20, 20);
    ASSERT_TRUE(pickerShown());
    // Column 2 of row 1 is index 8, past the seven gradients: the selection made above has to
    // survive the click.
    clickPicker({2 * 33 + 10, 33 + 10});
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(ZVGradientsController::sharedInstance().selectedIndex(), 4);
}

TEST_F(GradientPickerTest, everyRowBoundaryOfALongLibraryHasItsSeparator)
{
    auto& gradients = ZVGradientsController::library();
    while (gradients.size() < 40)
        gradients.push_back(gradients.front()->copy());
    rightClickOnCanvas(5, 5);
    ASSERT_TRUE(pickerShown());
    // 40 gradients fill six rows of six and four cells of a seventh, so the height is 230.
    ASSERT_EQ(picker()->height(), 7 * 33 - 1);
    const QImage drawn = picker()->contentView()->grab().toImage();
    // Between two swatches of a column: the separator is lighter than the body beside it.
    for (int row = 1; row < 7; ++row) {
        // The separator is the last pixel of each 33-pixel step: y = 32 for row 1, 65 for row 2.
        // Three pixels above it is still the cell, but below its swatch, which ends six pixels
        // before the cell does. The comparison is thus with the plain body and not with a
        // gradient's colours.
        const int y = 33 * row - 1;
        EXPECT_GT(qGreen(drawn.pixel(16, y)), qGreen(drawn.pixel(16, y - 3)) + 30) << row;
    }
    // The same check across the first row, where y = 16 runs through the middle of the swatches
    // and x - 3 falls into the margin beside one.
    for (int column = 1; column < 6; ++column)
        EXPECT_GT(qGreen(drawn.pixel(33 * column - 1, 16)), qGreen(drawn.pixel(33 * column - 4, 16)) + 30) << column;
    picker()->removeContext();
}

TEST_F(GradientPickerTest, aPickDuringAGradientRendersThePreviewWithTheNewGradient)
{
    drag(0, 24, 63, 24);
    release(63, 24);
    // The first undo takes back the committed gradient, the second the step recorded when the line
    // was started, so the canvas is as it was before the drag.
    undo->undo();
    undo->undo();
    // Placing by the pointer: the contextual path opens nothing.
    press(0, 24);
    release(0, 24);
    pointerMovedTo(63, 24);
    ASSERT_TRUE(tool->isGradientActive());
    rightClickOnCanvas(30, 24);
    EXPECT_FALSE(pickerShown());

    // Red to blue at index 1, picked with the gradient in progress.
    ZVGradientContextWindow::shared(true)->openAt(QCursor::pos(), view);
    clickPicker(ZVGradientContextWindow::swatchRect(1).center());
    // Picking must neither commit nor cancel the line. The editor on the layer shows that the
    // preview is still there before the commit is made by hand.
    ASSERT_TRUE(tool->isGradientActive());
    ASSERT_TRUE(layer->layerEditor());
    tool->commitGradient();
    // The gradient selected at first runs from black to white, so strong red on the left can only
    // come from the one just picked.
    EXPECT_GE(pixelAt(2, 24).red, 240);
    EXPECT_LE(pixelAt(2, 24).blue, 16);
    EXPECT_GE(pixelAt(61, 24).blue, 240);
}

TEST_F(GradientPickerTest, whileShownEachEventClosesOrMovesIt)
{
    QWidget elsewhere;
    // Placed apart from the canvas so that clicks on it and its activation concern another window.
    elsewhere.setGeometry(1400, 700, 100, 100);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    ZVGradientsController& library = ZVGradientsController::sharedInstance();

    // One way to close the picker: run does it, and check, which may be empty, looks at the side
    // effects after the picker has been found closed.
    struct Case {
        const char* name;
        std::function<void()> run;
        std::function<void()> check;
    };
    // The order matters, because the cases share one library. The right bracket turns gradient 0
    // from type 0 to 1 and the left bracket turns it back; the period selects index 1 and the
    // comma returns to 0.
    const std::vector<Case> cases = {
        {"Escape", [&] { QTest::keyClick(keysView(), Qt::Key_Escape); }, nullptr},
        {"right bracket", [&] { QTest::keyClick(keysView(), Qt::Key_BracketRight); },
         [&] { EXPECT_EQ(library.gradientAtIndex(0)->gradientType(), 1); }},
        {"left bracket", [&] { QTest::keyClick(keysView(), Qt::Key_BracketLeft); },
         [&] { EXPECT_EQ(library.gradientAtIndex(0)->gradientType(), 0); }},
        {"period", [&] { QTest::keyClick(keysView(), Qt::Key_Period); },
         [&] { EXPECT_EQ(library.selectedIndex(), 1); }},
        {"comma", [&] { QTest::keyClick(keysView(), Qt::Key_Comma); },
         [&] { EXPECT_EQ(library.selectedIndex(), 0); }},
        {"main-menu validation",
         [&] {
             platform::NotificationCenter::defaultCenter().postNotification(
                 ZVApplicationDelegate::MainMenuValidationNotification);
         },
         nullptr},
        {"mouse-down on the canvas", [&] { press(40, 30); release(40, 30); },
         [&] { EXPECT_FALSE(tool->isGradientActive()) << "the press only closed the picker"; }},
        {"right click elsewhere", [&] { QTest::mouseClick(&elsewhere, Qt::RightButton, {}, QPoint(50, 50)); }, nullptr},
        {"the window losing focus",
         [&] {
             // A failed assertion in a lambda leaves only the lambda, so the loop goes on to its
             // own checks.
             elsewhere.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
         },
         [&] {
             // Gives the canvas its focus back. This belongs in check and not in run, since the
             // picker must first be seen to have closed on the loss of focus.
             view->window()->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
             view->setFocus();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rightClickOnCanvas(20, 20);
        ASSERT_TRUE(pickerShown());
        // The picker is opened anew for each case, so a case that fails to close it does not hide
        // the result of the next.
        c.run();
        endTurn();
        EXPECT_FALSE(pickerShown());
        if (c.check)
            c.check();
    }

    // A right click on the canvas moves it to the pointer.
    rightClickOnCanvas(20, 20);
    const QPoint first = picker()->pos();
    rightClickOnCanvas(40, 35);
    EXPECT_TRUE(pickerShown());
    EXPECT_EQ(picker()->pos(), QCursor::pos());
    // Guards the line above: had the pointer stayed where it was, a picker that never moved would
    // pass too.
    EXPECT_NE(picker()->pos(), first);
    picker()->removeContext();
}

TEST_F(GradientPickerTest, theOverlayDrawsTheLineItsRaysAndItsHandles)
{
    // The button stays down after drag(), so the overlay can be looked at while the line is in
    // progress.
    drag(10, 10, 40, 10);
    const _ZVGradientOverlayContentView* overlay = tool->overlay();
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->isOpaque());
    // The overlay works in whole view units: the tool's points are rounded before they are stored.
    EXPECT_EQ(overlay->sPoint(), (platform::Point{std::round(tool->startPoint().x), std::round(tool->startPoint().y)}));
    EXPECT_EQ(overlay->ePoint(), (platform::Point{std::round(tool->currentPoint().x), std::round(tool->currentPoint().y)}));

    // Two rays away from each other, each as long as the image's diagonal (80).
    const QPainterPath& rays = overlay->drawInfo().bezier;
    // Two separate strokes, each a move and a line: elements 0 and 1 run left from the start, 2
    // and 3 right from the end.
    ASSERT_EQ(rays.elementCount(), 4);
    // The half units put the stroke in the middle of a pixel. The 9 by 9 handle below has the same
    // centre: x - 4 + 4.5 = x + 0.5 and y - 5 + 4.5 = y - 0.5.
    const QPointF s(overlay->sPoint().x + 0.5, overlay->sPoint().y - 0.5);
    const QPointF e(overlay->ePoint().x + 0.5, overlay->ePoint().y - 0.5);
    EXPECT_EQ(QPointF(rays.elementAt(0)), s);
    EXPECT_NEAR(rays.elementAt(1).x, s.x() - 80, 1e-3);
    EXPECT_EQ(QPointF(rays.elementAt(2)), e);
    EXPECT_NEAR(rays.elementAt(3).x, e.x() + 80, 1e-3);
    EXPECT_EQ(_ZVGradientOverlayContentView::handleRect(overlay->sPoint()),
              (platform::Rect{overlay->sPoint().x - 4, overlay->sPoint().y - 5, 9, 9}));

    // Drawn into an image of the view's size (y flipped): the handles, the line, the faint rays.
    const int h = int(view->baseSize().height);
    QImage image(200, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // The transform maps y to h - y, so a handle centred on sPoint().y - 0.5 comes out at h -
        // sPoint().y + 0.5, the middle of the row read below.
        overlay->draw(painter, QTransform(1, 0, 0, -1, 0, h));
    }
    const int row = h - int(overlay->sPoint().y);
    EXPECT_EQ(qAlpha(image.pixel(int(overlay->sPoint().x), row)), 255) << "a handle";
    // With ends at 10 and 40, x = 25 is on the line itself and clear of both handles.
    EXPECT_NEAR(qAlpha(image.pixel(25, row)), 128, 8) << "the line at half opacity";
    EXPECT_NEAR(qAlpha(image.pixel(2, row)), 26, 6) << "a ray, faint";
    // The second ray starts at 40.5 and is 80 long, so it still covers x = 110, ends near 120 and
    // leaves x = 130 empty. That is why the image is 200 wide.
    EXPECT_NEAR(qAlpha(image.pixel(110, row)), 26, 6) << "the other ray, past the canvas";
    EXPECT_EQ(qAlpha(image.pixel(130, row)), 0) << "the ray ends";

    // On the canvas itself: the start's handle is white over the black start of the ramp.
    view->repaint();
    const QImage drawn = view->grabFramebuffer();
    // The framebuffer is in device pixels, so the widget point is multiplied by the pixel ratio.
    const QPointF handle = view->widgetPointFromViewPoint(overlay->sPoint()) * drawn.devicePixelRatio();
    EXPECT_GT(qRed(drawn.pixel(handle.toPoint())), 200) << "the handle where the line starts";
    // The handle reaches four units from its centre and the line is horizontal, so eight pixels
    // down shows the gradient alone.
    EXPECT_LT(qRed(drawn.pixel(handle.toPoint() + QPoint(0, 8))), 60) << "the ramp below it";

    // A zoom hides it until the next update.
    platform::NotificationCenter::defaultCenter().postNotification(ZVZoomLevels::viewDidZoomNotificationName, view);
    // From here on the tool is asked again each time; the overlay pointer taken earlier must not
    // be used any more.
    EXPECT_FALSE(tool->overlay());
    dragTo(45, 20);
    EXPECT_TRUE(tool->overlay());
    release(45, 20);
    EXPECT_FALSE(tool->overlay()) << "the commit removes it";

    // Coincident ends draw no rays and nothing undefined.
    const QPainterPath none = _ZVGradientOverlayContentView::gradientLineBetweenPoints({3, 4}, {3, 4}, 80);
    EXPECT_EQ(none.elementCount(), 0);
}

TEST_F(GradientPickerTest, theIconsShowTheSelectedGradientOverACheckerboard)
{
    // The top three and bottom three rows of the source are left out of the cell icon.
    QImage source = solid(Qt::red);
    {
        QPainter p(&source);
        p.fillRect(QRect(0, 0, 40, 3), Qt::green);
        p.fillRect(QRect(0, 37, 40, 3), Qt::green);
    }
    const QImage cell = ZVGradientTool::paletteIconFromImage(source);
    ASSERT_EQ(cell.size(), QSize(16, 16));
    // Any green in this area would mean that the outer rows of the source had been drawn. The
    // loops stay inside the swatch, away from its edges.
    for (int y = 4; y < 12; ++y)
        for (int x = 3; x < 13; ++x) {
            const QRgb p = cell.pixel(x, y);
            ASSERT_TRUE(qRed(p) > 200 && qGreen(p) < 40) << x << ", " << y;
        }
    EXPECT_EQ(qRed(cell.pixel(7, 0)), 0) << "above the swatch";
    const QImage big = ZVGradientTool::iconUsingThumbnail(source);
    ASSERT_EQ(big.size(), QSize(48, 48));
    // The large icon is held to the same rule: no green from the outer rows within the area
    // tested.
    for (int y = 9; y < 40; ++y)
        for (int x = 7; x < 44; ++x) {
            const QRgb p = big.pixel(x, y);
            ASSERT_TRUE(qRed(p) > 200 && qGreen(p) < 40) << x << ", " << y;
        }
    EXPECT_EQ(qRed(big.pixel(24, 2)), 0);

    // The cell icon comes from the library, else the cached default, else stays.
    ZVGradientsController::library()[0]->setThumbnail(solid(Qt::blue));
    ZVGradientsController::sharedInstance().setSelectedGradientAtIndex(0);
    tool->updateToolsPaletteGradientsThumbnail();
    EXPECT_GT(qBlue(tool->paletteIcon().pixel(7, 7)), 200);
    EXPECT_FALSE(ZVToolsController::sharedInstance().toolsMatrix()->cellWithTag(11)->image().isNull());
    const QImage fromLibrary = tool->paletteIcon();
    // Passing true skips the library and looks only at the cached default, which has not been
    // stored yet.
    tool->updateToolsPaletteGradientsThumbnailIgnoringGradientsControllerExistance(true);
    EXPECT_EQ(tool->paletteIcon(), fromLibrary) << "no cached default: unchanged";
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Yellow has full green and no blue, so it cannot be confused with the blue thumbnail that the
    // library still holds.
    solid(Qt::yellow).save(&buffer, "PNG");
    painttest::defaults().setObject(png, ZVGradientsController::SelectedGradientThumbnailKey);
    tool->updateToolsPaletteGradientsThumbnailIgnoringGradientsControllerExistance(true);
    EXPECT_GT(qGreen(tool->paletteIcon().pixel(7, 7)), 200);
    EXPECT_LT(qBlue(tool->paletteIcon().pixel(7, 7)), 40);

    // The animation icon: the thumbnail, else the cached one, else the stand-in.
    EXPECT_GT(qBlue(tool->iconForAnimation().pixel(24, 24)), 200);
    // Emptying the thumbnail uncovers the cached yellow picture; removing that key afterwards
    // uncovers the last choice. Each step takes away the source that came first.
    ZVGradientsController::library()[0]->setThumbnail({});
    EXPECT_LT(qBlue(tool->iconForAnimation().pixel(24, 24)), 40);
    EXPECT_GT(qGreen(tool->iconForAnimation().pixel(24, 24)), 200);
    painttest::defaults().removeObjectForKey(ZVGradientsController::SelectedGradientThumbnailKey);
    const QImage standIn = tool->iconForAnimation();
    EXPECT_LT(qRed(standIn.pixel(8, 24)), qRed(standIn.pixel(40, 24))) << "black to white";

    // The animation follows only while the gradient tool is selected.
    ZVToolsController& tools = ZVToolsController::sharedInstance();
    ASSERT_TRUE(tools.toolAnimator());
    tools.changeToolTo(ZVGradientTool::staticClassName, true, true);
    ASSERT_TRUE(tools.toolAnimator()->hasActiveIcon());
    // A different colour before each call shows which of the two updated the icon: blue for
    // animateGradients(), red for gradientsControllerLoaded().
    ZVGradientsController::library()[0]->setThumbnail(solid(Qt::blue));
    tool->animateGradients();
    EXPECT_GT(qBlue(tools.toolAnimator()->activeIcon().pixel(24, 24)), 200);
    ZVGradientsController::library()[0]->setThumbnail(solid(Qt::red));
    tool->gradientsControllerLoaded();
    EXPECT_GT(qRed(tools.toolAnimator()->activeIcon().pixel(24, 24)), 200);
    tools.changeToolTo(QStringLiteral("ZVHandTool"), true, true);
    // Taken after the change of tool, so any difference later on could only come from the two
    // gradient calls.
    const QImage handIcon = tools.toolAnimator()->activeIcon();
    tool->animateGradients();
    tool->gradientsControllerLoaded();
    EXPECT_EQ(tools.toolAnimator()->activeIcon(), handIcon);
}

} // namespace

}  // namespace ZVGradientPickerTest
