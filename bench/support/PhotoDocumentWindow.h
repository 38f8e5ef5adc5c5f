#pragma once

// What the canvas-preview benchmarks share: a real document window over
// one photo-like layer (PhotoLayer.h), its canvas grown to show a given
// size, the layer selected for editing, and a change waited on until the
// canvas frame after it reaches the display. Run under Xvfb with a screen
// larger than the canvas.
//
//   zvbench::prepareDisplay(8);        // before the application exists
//   zvbench::openPhotoDocument(4000, 3000, 1920, 1080);
//   zvbench::setCanvasZoom(0.25f);
//   zvbench::changeAndPresent([&] { ... }, &composedMilliseconds);
//   zvbench::closePhotoDocument();     // before the application goes

#include "app/ZVDocumentController.h"
#include "app/ZVShellServices.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "support/PhotoLayer.h"
#include "window/ZVDocumentWindows.h"
#include "window/ZVDrawWindowController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QSurfaceFormat>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zvbench {

// Before the application exists: Mesa's rasteriser threads, and frames
// presented without waiting for a display refresh.
inline void prepareDisplay(int threads)
{
    ::setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
}

class SelectedLayer : public ZVShellLayers {
public:
    ZVLayerList selectedLayers() const override { return {layer}; }
    ZVLayerList selectedLayersForEditingWithMasksFiltered() const override { return {layer}; }
    std::shared_ptr<IMBaseLayer> selectedLayerForEditing() const override { return layer; }
    std::shared_ptr<IMBaseLayer> layer;
};

struct PhotoDocumentWindow {
    std::unique_ptr<ZVDocumentController> documents;
    std::shared_ptr<ZVDocument> document;
    ZVDrawWindowController* window = nullptr;
    ZVView* view = nullptr;
    SelectedLayer selection;
};

inline PhotoDocumentWindow& photoDocumentWindow()
{
    static PhotoDocumentWindow made;
    return made;
}

inline void openPhotoDocument(int width, int height, int canvasWidth, int canvasHeight)
{
    PhotoDocumentWindow& s = photoDocumentWindow();
    IMMagickWand::setCollaborators({.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); }});
    ZVViewCollaborators view;
    addDocumentWindowCollaborators(view);
    ZVView::setCollaborators(std::move(view));
    installDocumentWindowFactory();
    s.documents = std::make_unique<ZVDocumentController>();

    s.document = std::make_shared<ZVDocument>();
    s.document->magickWand().newImageWithSize({double(width), double(height)}, 72, 1, nullptr, true);
    s.document->makeWindowControllers();
    s.documents->addDocument(s.document);
    auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(s.document->magickWand().layersList().front());
    const std::vector<std::uint8_t> photo = photoLayer(width, height);
    auto buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes(),
                    photo.data() + std::size_t(y) * std::size_t(width) * 4, std::size_t(width) * 4);
    layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
    layer->setDirty(true);
    s.selection.layer = layer;
    ZVShellService<ZVShellLayers>::install(&s.selection);

    s.window = static_cast<ZVDrawWindowController*>(s.document->mainWindowController());
    QWidget* window = s.window->window();
    s.view = window->findChild<ZVView*>();
    window->move(0, 0);
    window->show();
    window->activateWindow();
    // Grow the window until its canvas shows the wanted size.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const platform::Rect visible = s.view->visibleRect();
        const int dw = canvasWidth - int(visible.size.width), dh = canvasHeight - int(visible.size.height);
        if (dw == 0 && dh == 0 && window->isActiveWindow())
            break;
        window->resize(window->width() + dw, window->height() + dh);
    }
}

inline void closePhotoDocument()
{
    ZVShellService<ZVShellLayers>::install(nullptr);
    PhotoDocumentWindow& s = photoDocumentWindow();
    s.documents->removeDocument(s.document.get());
    s.document.reset();
    s.documents.reset();
}

inline void setCanvasZoom(float zoom)
{
    ZVView& view = *photoDocumentWindow().view;
    view.setZoom(zoom);
    view.updateFrameWithNewZoomValue();
    view.centerScrollView();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Counts the canvas's paint events.
class PaintCounter : public QObject {
public:
    int painted = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++painted;
        return false;
    }
};

// Makes the change and waits for the canvas frame after it to reach the
// display; adds the milliseconds of the wait for the display server, after
// the paint, to `composed`.
inline bool changeAndPresent(const std::function<void()>& change, double* composed = nullptr)
{
    ZVView& view = *photoDocumentWindow().view;
    PaintCounter counter;
    view.installEventFilter(&counter);
    QElapsedTimer waited;
    waited.start();
    change();
    while (counter.painted == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    view.removeEventFilter(&counter);
    const qint64 painted = waited.nsecsElapsed();
    // A round trip: the server has drawn what the window sent before it.
    QGuiApplication::sync();
    if (composed && counter.painted > 0)
        *composed += double(waited.nsecsElapsed() - painted) * 1e-6;
    return counter.painted > 0;
}

} // namespace zvbench
