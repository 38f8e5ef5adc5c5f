#pragma once

// What the document window's command tests share: the editor's own pieces as
// the executable installs them (the real selection model, the layers palette
// answering for the shell, the document windows' shell service and the main
// menu), a document opened from a PNG file in its window, and stand-ins that
// record the action tips and the fill requests.

#include "LayersPaletteTestSupport.h"

#include "app/ZVApplicationDelegate.h"
#include "app/ZVMainMenu.h"
#include "app/ZVShellServices.h"
#include "layers_palette/ZVLayersShellService.h"
#include "support/TestEnvironment.h"
#include "tools/ZVSelectionController.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVWindowsShellService.h"

#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>

#include <vector>

namespace windowcommandstest {

class RecordingTips : public ZVShellActionTips {
public:
    void startAnimationWithZVDocument(platform::Document*, const QString& message) override
    {
        messages.push_back(message);
    }
    std::vector<QString> messages;
};

class RecordingFill : public ZVShellTools {
public:
    void showFillPanel() override { calls.push_back(QStringLiteral("showFillPanel")); }
    void generateMaskImageFromCurrentLayer() override { calls.push_back(QStringLiteral("generateMask")); }
    void fillOkAction(const QVariantMap& options) override
    {
        calls.push_back(QStringLiteral("fillOkAction"));
        requests.push_back(options);
    }
    std::vector<QString> calls;
    std::vector<QVariantMap> requests;
};

class WindowCommandsFixture : public windowtest::OpenedDocumentsFixture {
protected:
    void SetUp() override
    {
        OpenedDocumentsFixture::SetUp();
        if (IsSkipped())
            return;
        IMMagickWand::setCollaborators({.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); },
                                        .makeSelectionController = [] { return ZVSelectionController::create(); }});
        ZVLayersController::installPaletteWindowProvider();
        palette = &ZVLayersController::sharedInstance();
        ZVShellService<ZVShellLayers>::install(&shellLayers);
        ZVShellService<ZVShellWindows>::install(&shellWindows);
        ZVShellService<ZVShellActionTips>::install(&tips);
        ZVShellService<ZVShellTools>::install(&fill);
        menu = std::make_unique<ZVMainMenu>(bar.menuBar(), delegate);
        windowtest::TestApplication::beeps = 0;
    }
    void TearDown() override
    {
        if (!canShowOpenGL())
            return;
        menu.reset();
        OpenedDocumentsFixture::TearDown();
        ZVShellService<ZVShellTools>::install(nullptr);
        ZVShellService<ZVShellActionTips>::install(nullptr);
        ZVShellService<ZVShellWindows>::install(nullptr);
        ZVShellService<ZVShellLayers>::install(nullptr);
        ZVLayersController::releaseSharedInstance();
    }

    // A document opened from a PNG of the size, each pixel opaque with blue
    // x, green y and red 100, in its window in front, shown on the palette.
    ZVDrawWindowController& openPicture(int width, int height)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgba(100, y % 256, x % 256, 255));
        const QString path = QDir(zvtest::isolatedRoot())
                                 .filePath(QStringLiteral("commands-%1x%2-%3.png").arg(width).arg(height).arg(++opened));
        image.save(path);
        document = open(path);
        auto& controller = *static_cast<ZVDrawWindowController*>(document->mainWindowController());
        ZVDocumentWindow* window = controller.documentWindow();
        window->show();
        window->raise();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // The menus and the shell go to the document whose window was last
        // key; other programs on the display may take the focus meanwhile,
        // so it is asked for until it is had once.
        for (int attempt = 0; attempt < 200 && ZVApplication::currentDocument() != document.get(); ++attempt) {
            window->activateWindow();
            QTest::qWait(10);
        }
        EXPECT_EQ(ZVApplication::currentDocument(), document.get());
        palette->setMainWindow(window);
        endTurn();
        return controller;
    }

    IMMagickWand& model() const { return document->magickWand(); }
    ZVSelectionController& selection() const
    {
        return *dynamic_cast<ZVSelectionController*>(model().selectionController());
    }
    platform::UndoManager& undo() const { return *document->undoManager(); }
    IMGroupLayer& root() const { return *model().rootLayer(); }
    static IMBitmapLayer::Pointer asBitmap(const IMBaseLayer::Pointer& layer)
    {
        return std::dynamic_pointer_cast<IMBitmapLayer>(layer);
    }
    IMBitmapLayer::Pointer background() const { return asBitmap(model().layersList().back()); }
    static IMBitmapLayer::Pointer bitmap(const QString& name)
    {
        return IMBitmapLayer::initWithWandContainer(
            ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize({4, 4})), name);
    }
    static IMGroupLayer::Pointer group(const QString& name, const std::vector<IMBaseLayer::Pointer>& children)
    {
        auto layer = IMGroupLayer::create();
        layer->setName(name);
        for (const auto& child : children)
            layer->addSublayer(child);
        return layer;
    }

    // The four stored bytes (blue, green, red, alpha) of a layer pixel.
    static std::vector<std::uint8_t> pixel(const IMBitmapLayer& layer, int x, int y)
    {
        const ZVImageBuffer::Pointer buffer = layer.layerPixelsHolder()->_imageBuffer();
        const auto* bytes = static_cast<const std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes() +
                            std::size_t(x) * 4;
        return {bytes, bytes + 4};
    }
    // The rows of a rectangle of a layer's pixels, in layer pixels.
    static std::vector<std::uint8_t> pixels(const IMBitmapLayer& layer, const QRect& rect)
    {
        std::vector<std::uint8_t> bytes;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const auto one = pixel(layer, x, y);
                bytes.insert(bytes.end(), one.begin(), one.end());
            }
        return bytes;
    }

    // A menu item of the Edit menu, validated and performed as a click would.
    bool perform(int tag) { return menu->performItemWithTag(tag, 3000); }
    bool enabled(int tag)
    {
        QAction* item = menu->itemWithTag(tag);
        EXPECT_TRUE(item) << tag;
        return item && menu->validateItem(item);
    }
    // What one user action registered becomes one step.
    static void endTurn() { platform::RunLoop::runPendingActionsForTesting(); }
    static int beeps() { return windowtest::TestApplication::beeps; }

    ZVLayersController* palette = nullptr;
    ZVLayersShellService shellLayers;
    ZVWindowsShellService shellWindows;
    RecordingTips tips;
    RecordingFill fill;
    ZVApplicationDelegate delegate;
    QMainWindow bar;
    std::unique_ptr<ZVMainMenu> menu;
    std::shared_ptr<ZVDocument> document;
    int opened = 0;
};

} // namespace windowcommandstest
