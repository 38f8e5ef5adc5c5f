#pragma once

// A document window whose canvas shows the slices: the document's real
// slices controller installed on the canvas as the slice tool installs it,
// a slice colour of pure green, and the canvas read back at view pixels
// counted from its top-left corner.

#include "../window/WindowTestSupport.h"

#include "model/IMBitmapLayer.h"
#include "model/IMRootLayer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "platform/ColorArchive.h"
#include "platform/UserDefaults.h"
#include "slices/ZVSlicesController.h"
#include "support/SlicesControllerInstalled.h"
#include "support/TestEnvironment.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVViewInterfaceController.h"

namespace slicestest {

inline const QRgb kSliceGreen = qRgb(0, 255, 0);
inline const QRgb kWhite = qRgb(255, 255, 255);
inline const QRgb kBlack = qRgb(0, 0, 0);

// Opaque pixels of one colour, as a layer holds them.
inline ZVImageBuffer::Pointer filledBuffer(platform::Size size, QRgb color)
{
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize(size);
    auto* data = static_cast<std::uint8_t*>(buffer->bytes());
    for (std::size_t y = 0; y < std::size_t(size.height); ++y)
        for (std::size_t x = 0; x < std::size_t(size.width); ++x) {
            std::uint8_t* pixel = data + y * buffer->rowBytes() + x * 4; // blue, green, red, alpha
            pixel[0] = std::uint8_t(qBlue(color));
            pixel[1] = std::uint8_t(qGreen(color));
            pixel[2] = std::uint8_t(qRed(color));
            pixel[3] = 255;
        }
    return buffer;
}

class SlicesCanvasFixture : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        m_installed = std::make_unique<SlicesControllerInstalled>();
        platform::UserDefaults::standardUserDefaults().setObject(
            platform::archiveColor({platform::DeviceRGBColorSpace, 0, 1, 0, 1}), "ZVSlicesColorKey");
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            documents.clear();
            m_installed.reset();
            platform::UserDefaults::standardUserDefaults().removeObjectForKey("ZVSlicesColorKey");
        }
        WindowFixture::TearDown();
    }

    // A white image of the size in a shown window, at the zoom, with the
    // slices drawn over it.
    void open(platform::Size size, float zoom = 1, QSize windowSize = {700, 600}, QRgb color = kWhite)
    {
        controller = &makeDocument(size);
        document = controller->zvDocument();
        replaceLayer(color);
        slices = dynamic_cast<ZVSlicesController*>(document->slicesController());
        ASSERT_TRUE(slices);
        window = controller->documentWindow();
        window->resize(windowSize);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        view = controller->view();
        view->setZoom(zoom);
        view->updateFrameWithNewZoomValue();
        chain()->addDelegate(std::static_pointer_cast<ZVViewInterfaceProtocol>(slices->shared_from_this()),
                             ZVSlicesController::slicesTrackerPriority, ZVSlicesController::slicesTrackerName);
    }
    ZVViewInterfaceController* chain() const { return controller->viewInterfaceController(); }

    // The one layer becomes opaque pixels of the colour, to be redrawn.
    void replaceLayer(QRgb color)
    {
        IMMagickWand& model = document->magickWand();
        model.rootLayer()->removeAllSublayers();
        auto layer = IMBitmapLayer::initWithWandContainer(
            ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(filledBuffer(model.imageSize(), color)),
            QStringLiteral("Layer"));
        model.rootLayer()->addSublayer(layer);
        layer->setDirty(true);
    }

    ZVSliceRecord::Pointer add(const platform::Rect& rect, const QString& name, QVariantMap settings = {})
    {
        ZVSliceInfo info;
        info.name = name;
        if (!settings.isEmpty())
            info.settings = settings;
        return slices->addSliceWithRect(rect, info, false);
    }

    // A frame drawn now; pixel (x, y) of the view counted from its top-left corner.
    void grab(const QString& screenshot = {})
    {
        frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        if (!screenshot.isEmpty())
            // Four times larger, to be looked at pixel by pixel.
            zvtest::saveScreenshot(frame.scaled(frame.size() * 4), screenshot);
    }
    QRgb at(int x, int y) const
    {
        const double height = view->frame().size.height;
        const QPointF p = view->widgetPointFromViewPoint({x + 0.5, height - y - 0.5});
        return frame.pixel(int(std::floor(p.x())), int(std::floor(p.y())));
    }

    ZVDrawWindowController* controller = nullptr;
    ZVDocument* document = nullptr;
    ZVSlicesController* slices = nullptr;
    ZVDocumentWindow* window = nullptr;
    ZVView* view = nullptr;
    QImage frame;

private:
    std::unique_ptr<SlicesControllerInstalled> m_installed;
};

} // namespace slicestest
