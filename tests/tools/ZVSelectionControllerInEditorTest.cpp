// The selection model in the real editor: a document opened from a file in
// its window, the canvas served through its view interface controller, and
// the ants drawn in the overlay over the canvas.

#include "../window/WindowTestSupport.h"

#include "app/ZVDocumentController.h"
#include "support/TestEnvironment.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVZoomTool.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVViewInterfaceController.h"

#include <QDir>
#include <QImage>
#include <QPainter>

namespace {

QString writePhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    const QString path = QDir(zvtest::isolatedRoot()).filePath(QStringLiteral("ants-%1x%2.png").arg(width).arg(height));
    image.save(path);
    return path;
}

bool isAntColour(QRgb pixel)
{
    return pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255);
}

class ZVSelectionControllerInEditor : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        // As the editor installs it.
        IMMagickWand::Collaborators collaborators = IMMagickWand::setCollaborators({});
        collaborators.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(collaborators));
    }
    void TearDown() override
    {
        if (!canShowOpenGL())
            return;
        for (const auto& document : controller.documents())
            document->close();
        WindowFixture::TearDown();
    }

    // The window's pixels over the canvas, top row first.
    QImage canvasShot(ZVDrawWindowController& windowController)
    {
        QApplication::processEvents();
        ZVView* view = windowController.view();
        const QImage shot = windowController.documentWindow()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint topLeft = view->mapTo(windowController.documentWindow(), QPoint(0, 0));
        return shot.copy(QRect(topLeft, view->size()));
    }
    static void save(const QImage& image, const QString& name)
    {
        QDir().mkpath(QStringLiteral("/tmp/i34-shots"));
        // Enlarged, so a person can see single pixels.
        image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(QStringLiteral("/tmp/i34-shots/%1.png").arg(name));
    }

    ZVDocumentController controller;
};

TEST_F(ZVSelectionControllerInEditor, SelectAllShowsTheAntsAroundTheImageAndDeselectRemovesThem)
{
    platform::Error error;
    const auto document = std::dynamic_pointer_cast<ZVDocument>(
        controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(writePhoto(64, 48)), true, &error));
    ASSERT_TRUE(document);
    auto& windowController = *static_cast<ZVDrawWindowController*>(document->mainWindowController());
    ZVDocumentWindow* window = windowController.documentWindow();
    window->raise();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    auto* selection = dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController());
    ASSERT_TRUE(selection);
    ZVViewInterfaceController* chain = windowController.viewInterfaceController();
    selection->selectAll();
    ASSERT_TRUE(chain->hasDelegateWithName(ZVSelectionController::viewInterfaceDelegateName));
    ASSERT_TRUE(chain->interfaceOverlayContentView());
    EXPECT_TRUE(selection->isSelectionAnimationRunning());
    // Between the selection tools' trackers and the modal operations.
    const auto sorted = chain->sortedDelegates();
    const auto* ants = chain->delegateWithName(ZVSelectionController::viewInterfaceDelegateName);
    ASSERT_TRUE(std::find_if(sorted.begin(), sorted.end(), [&](const auto& d) { return d.get() == ants; })
                != sorted.end());

    // The outline lies on the image's outermost pixels, in the pattern's two colours.
    selection->pauseSelectionAnimation();
    ZVView* view = windowController.view();
    for (const int zoom : {1, 4}) {
        view->setZoom(float(zoom));
        view->updateFrameWithNewZoomValue();
        QApplication::processEvents();
        for (const int state : {0, 4}) {
            selection->_setSelectionAnimationState(state);
            chain->interfaceOverlayContentView()->repaint();
            const QImage shot = canvasShot(windowController);
            save(shot, QStringLiteral("ants-zoom%1-phase%2").arg(zoom).arg(state));
            // The bottom-left corner of the image in the canvas widget.
            const platform::Rect frame = view->frame();
            const QPointF corner = view->widgetPointFromViewPoint({0, 0});
            const int left = int(std::lround(corner.x()));
            const int bottom = int(std::lround(corner.y())) - 1;
            ASSERT_TRUE(shot.rect().contains(left, bottom)) << frame.size.width;
            EXPECT_TRUE(isAntColour(shot.pixel(left, bottom))) << "zoom " << zoom;
            // One overlay pixel thick: the next pixel inside shows the photo.
            EXPECT_EQ(shot.pixel(left + 1, bottom - 1), qRgb(200, 40, 40)) << "zoom " << zoom;
        }
    }
    selection->resumeSelectionAnimation();

    // Hide Selection: the ants go, the photo shows.
    view->setZoom(1);
    view->updateFrameWithNewZoomValue();
    selection->setSelectionDrawingDisabled(true);
    {
        const QPointF corner = view->widgetPointFromViewPoint({0, 0});
        const QImage hidden = canvasShot(windowController);
        EXPECT_EQ(hidden.pixel(int(std::lround(corner.x())), int(std::lround(corner.y())) - 1), qRgb(200, 40, 40));
    }
    selection->setSelectionDrawingDisabled(false);

    selection->deselect();
    EXPECT_FALSE(chain->hasDelegateWithName(ZVSelectionController::viewInterfaceDelegateName));
    EXPECT_FALSE(selection->isSelectionAnimationRunning());
}

TEST_F(ZVSelectionControllerInEditor, TheZoomToolHoldsTheAntsWhileItsButtonIsDown)
{
    auto& windowController = makeDocument({32, 24});
    auto* selection = dynamic_cast<ZVSelectionController*>(documents.back()->magickWand().selectionController());
    ASSERT_TRUE(selection);
    selection->selectAll();
    ASSERT_TRUE(selection->isSelectionAnimationRunning());
    ZVZoomTool tool;
    ZVView& view = *windowController.view();
    ZVViewEvent event;
    tool.mouseDownAt({4, 4}, 0, event, view);
    EXPECT_FALSE(selection->isSelectionAnimationRunning());
    tool.mouseUpAt({4, 4}, 0, event, view);
    EXPECT_TRUE(selection->isSelectionAnimationRunning());
}

} // namespace
