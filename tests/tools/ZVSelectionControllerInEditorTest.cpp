// The selection model in the real editor: a document opened from a file in
// its window, the canvas served through its view interface controller, and
// the ants drawn in the overlay over the canvas.

#include "../window/WindowTestSupport.h"

#include "app/ZVDocumentController.h"
#include "app/ZVShellServices.h"
#include "model/IMBitmapLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "platform/UndoManager.h"
#include "support/TestEnvironment.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVToolsController.h"
#include "tools/ZVZoomTool.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVViewInterfaceController.h"

#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QPainter>

namespace ZVSelectionControllerInEditorTest {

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

// The layers palette as far as the Edit commands ask it: the layer being edited.
class EditedLayerPalette : public ZVShellLayers {
public:
    IMBaseLayer::Pointer selectedLayerForEditing() const override { return layer; }

    IMBaseLayer::Pointer layer;
};

// Cut, and Clear from the Delete key on the canvas, with and without
// selected pixels floating after a move: the selected place is cleared once;
// floating pixels are discarded, not set down at their new place; the step
// keeps the command's name, and one undo brings back what was before it.
TEST_F(ZVSelectionControllerInEditor, CutAndClearDiscardFloatingPixelsAndClearTheSelectedPlace)
{
    // The canvas holds the real trackers; Delete reaches the window as the editor sends it.
    ZVViewCollaborators viewCollaborators = ZVView::collaborators();
    addToolsCollaborators(viewCollaborators);
    ZVView::setCollaborators(std::move(viewCollaborators));
    ZVToolsController::resetSharedInstance();
    ZVToolsController::services().deleteCommand = [](ZVViewWindowController& controller) {
        if (auto* window = dynamic_cast<ZVDrawWindowController*>(&controller))
            window->delete_();
    };
    EditedLayerPalette palette;
    ZVShellService<ZVShellLayers>::install(&palette);

    struct Case {
        bool cutting;
        bool floating;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::string(c.cutting ? "Cut" : "Clear") + (c.floating ? " while floating" : ""));
        auto& windowController = makeDocument({32, 24});
        ZVDocumentWindow* window = windowController.documentWindow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        IMMagickWand& model = documents.back()->magickWand();
        auto* selection = dynamic_cast<ZVSelectionController*>(model.selectionController());
        ASSERT_TRUE(selection);
        const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(model.layersList().front());
        ASSERT_TRUE(layer);
        palette.layer = layer;
        // Opaque pixels that differ along each row, so content set down
        // 10 pixels to the right would show.
        // Undo may give the layer other pixels: asked each time.
        const auto pixelAt = [&](int x, int y) {
            const ZVImageBuffer::Pointer buffer = layer->layerPixelsHolder()->_imageBuffer();
            return static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes() + std::size_t(x) * 4;
        };
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                std::uint8_t* pixel = pixelAt(x, y);
                pixel[0] = std::uint8_t(x * 7);
                pixel[1] = std::uint8_t(y * 9);
                pixel[2] = 100;
                pixel[3] = 255;
            }
        const std::vector<std::uint8_t> before(pixelAt(0, 0), pixelAt(0, 24));
        QGuiApplication::clipboard()->clear();

        // Each command one undo step.
        platform::UndoManager& undo = *windowController.undoManager();
        undo.setGroupsByEvent(false);
        const auto step = [&](const auto& command) {
            undo.beginUndoGrouping();
            command();
            undo.endUndoGrouping();
        };
        step([&] { selection->selectRect({4, 4, 8, 6}, IMSelectionServices::kModeNew); });
        if (c.floating) {
            step([&] { ASSERT_TRUE(selection->createSelectionContentLayerWithCurrentSelectionAndLayer(layer, true)); });
            selection->shiftSelectionMaskByOffset({10, 0}, false);
            ASSERT_TRUE(selection->hasSelectionContent());
        }
        const platform::Point offset = selection->maskOffset();

        step([&] {
            if (c.cutting)
                windowController.cut();
            else
                QTest::keyClick(windowController.view(), Qt::Key_Backspace);
        });
        EXPECT_FALSE(selection->hasSelectionContent());
        // Only a Clear of pixels in place keeps the selection.
        EXPECT_EQ(selection->hasSelection(), !c.cutting && !c.floating);
        int cleared = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                const std::uint8_t* pixel = pixelAt(x, y);
                const std::uint8_t* old = before.data() + (pixel - pixelAt(0, 0));
                if (pixel[3] == 0 && pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0)
                    ++cleared;
                else
                    ASSERT_TRUE(std::equal(pixel, pixel + 4, old)) << x << ", " << y;
            }
        EXPECT_EQ(cleared, 48);
        EXPECT_EQ(undo.undoActionName(), c.cutting ? QStringLiteral("Cut") : QStringLiteral("Clear"));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        EXPECT_EQ(data && data->hasFormat(QStringLiteral("image/tiff")), c.cutting);

        // One step back: the content floats again where it was moved to, or
        // the layer and the selection are as before.
        undo.undo();
        EXPECT_TRUE(selection->hasSelection());
        EXPECT_EQ(selection->maskOffset(), offset);
        EXPECT_EQ(selection->hasSelectionContent(), c.floating);
        if (c.floating) {
            EXPECT_EQ(undo.undoActionName(), QStringLiteral("Move Selection Content"));
            selection->endSelectionContentMoveWithCompositing(false, false);
        } else {
            EXPECT_TRUE(std::equal(before.begin(), before.end(), pixelAt(0, 0)));
        }
    }
    ZVShellService<ZVShellLayers>::install(nullptr);
    ZVToolsController::resetSharedInstance();
    ZVToolsController::services() = {};
}

} // namespace

}  // namespace ZVSelectionControllerInEditorTest
