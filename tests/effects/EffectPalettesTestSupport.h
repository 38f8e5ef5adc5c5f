#pragma once

// What the effect palette tests share: a real document window over a small
// two-colour layer, made current, with the layer selected for editing; the
// filters controller opening palettes of managers that record their
// operations and chains; and a helper that runs a palette modally while the
// test drives it.

#include "../window/WindowTestSupport.h"

#include "app/ZVApplicationDelegate.h"
#include "app/ZVDocumentController.h"
#include "app/ZVShellServices.h"
#include "ci/Context.h"
#include "ci/Filter.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVPlatformButton.h"
#include "effects/ZVEffectFilterManager.h"
#include "filters/ZVFiltersController.h"
#include "model/IMBitmapLayer.h"
#include "model/IMCIImageHolderLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerEditor.h"
#include "model/ZVLayerPixelsHolder.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "tools/ZVSelectionController.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace effectstest {

using Chain = ZVFilterOperation::FilterChain;

// The manager as it is, recording what it runs.
template <class Manager>
class Recording : public Manager {
public:
    QStringList operations;
    std::vector<Chain> previews;
    std::vector<Chain> commits;
    // Per chain run, the rectangle of its final crop before the run filled
    // its marker in; empty without a crop.
    QStringList previewCrops, commitCrops;
    // Called once, inside the next preview step.
    std::function<void()> duringNextPreview;

    int count(const QString& name) const { return int(operations.count(name)); }

protected:
    void operationPerformed(const QString& name) override
    {
        operations << name;
        Manager::operationPerformed(name);
    }
    void chainWillRun(std::size_t filter, const Chain& chain, bool commit) override
    {
        (commit ? commits : previews).push_back(chain);
        const bool crop = !chain.empty() && chain.back()->name() == QLatin1String("CICrop");
        (commit ? commitCrops : previewCrops)
            << (crop ? chain.back()->valueForKey(QStringLiteral("inputRectangle")).toVector().stringRepresentation()
                     : QString());
        if (!commit && duringNextPreview)
            std::exchange(duringNextPreview, {})();
        Manager::chainWillRun(filter, chain, commit);
    }
};

// The shared colours, red and blue until a test sets others.
class SharedColors : public ZVShellColors {
public:
    ZVColor::Pointer foregroundColor() const override { return foreground; }
    ZVColor::Pointer backgroundColor() const override { return background; }
    ZVColor::Pointer foreground = ZVColor::colorWithRed(1, 0, 0, 1);
    ZVColor::Pointer background = ZVColor::colorWithRed(0, 0, 1, 1);
};

// For a fixture's prepareModel(): the next models get a selection controller.
inline void giveModelsASelectionController()
{
    IMMagickWand::Collaborators model = IMMagickWand::setCollaborators({});
    model.makeSelectionController = [] { return ZVSelectionController::create(); };
    IMMagickWand::setCollaborators(std::move(model));
}

// The layers service: one layer selected for editing.
class SelectedLayer : public ZVShellLayers {
public:
    ZVLayerList selectedLayers() const override { return {layer}; }
    ZVLayerList selectedLayersForEditingWithMasksFiltered() const override { return {layer}; }
    std::shared_ptr<IMBaseLayer> selectedLayerForEditing() const override { return layer; }

    std::shared_ptr<IMBaseLayer> layer;
};

inline double number(const ZVFilterOperation::FilterPointer& filter, const char* key)
{
    return filter->valueForKey(QLatin1String(key)).toNumber();
}

// An engine image's extent rendered, top row first; null for an image
// without a finite extent.
inline QImage rendered(const ci::Image& image)
{
    const platform::Rect extent = image.extent();
    if (!image || image.isInfinite() || extent.size.width < 1 || extent.size.height < 1)
        return {};
    QImage out(int(extent.size.width), int(extent.size.height), QImage::Format_ARGB32_Premultiplied);
    ci::Context().render(image, out.bits(), out.bytesPerLine(), extent, ci::PixelFormat::BGRA8);
    return out;
}

inline QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A drag that enters the widget and drops there, as the platform sends it.
inline void dropOn(QWidget* target, const QMimeData& data)
{
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
}

class EffectPaletteFixture : public windowtest::WindowFixture {
protected:
    static constexpr int kCanvas = 20;

    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        // The document controller reads the program's own formats table.
        platform::Bundle::mainBundle().setSearchPathsForTesting({});
        prepareModel();
        documentController = std::make_unique<ZVDocumentController>();
        openDocument({kCanvas, kCanvas});
        ZVShellService<ZVShellLayers>::install(&selection);
        controller = ZVFiltersController::sharedInstance();
        controller->releaseFilterManagers();
    }

    void TearDown() override
    {
        if (controller)
            controller->releaseFilterManagers();
        for (const QString& name : registered)
            ZVFilterManager::registerClass(name, {});
        ZVShellService<ZVShellLayers>::install(nullptr);
        if (documentController) {
            for (const auto& made : documents)
                documentController->removeDocument(made.get());
        }
        WindowFixture::TearDown();
        documentController.reset();
    }

    // Before the first document: a fixture may give the model more collaborators.
    virtual void prepareModel() {}

    // A document whose window is the active one, its layer selected: left
    // half red, right half blue, opaque.
    void openDocument(platform::Size size)
    {
        ZVDrawWindowController& made = makeDocument(size);
        documentController->addDocument(documents.back());
        document = dynamic_cast<ZVDocument*>(made.document());
        layer = std::dynamic_pointer_cast<IMBitmapLayer>(document->magickWand().layersList().front());
        const int width = int(size.width);
        const int height = int(size.height);
        auto buffer = ZVImageBuffer::initWithSize(size);
        auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = bytes + std::size_t(y) * buffer->rowBytes() + 4 * x;
                const bool left = x < width / 2;
                p[0] = left ? 0 : 255, p[1] = 0, p[2] = left ? 255 : 0, p[3] = 255;
            }
        layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
        layer->setDirty(true);
        selection.layer = layer;
        window = made.window();
        view = window->findChild<ZVView*>();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_EQ(ZVApplication::currentDocument(), document);
    }

    template <class Manager>
    void useRecording(const QString& className)
    {
        ZVFilterManager::registerClass(className, [] { return std::make_unique<Recording<Manager>>(); });
        registered << className;
    }

    template <class Manager>
    Recording<Manager>* managerOf(const QString& className) const
    {
        return dynamic_cast<Recording<Manager>*>(controller->filterManagerOfClass(className));
    }

    // Opens the filter from the menus and runs `whileUp` inside its modal
    // run; a palette still open afterwards is cancelled.
    void runPalette(const QString& filterID, const std::function<void()>& whileUp)
    {
        runModal([&] { controller->showPalleteOfFilter(filterID); }, whileUp);
    }

    // The same for a palette opened by `open`.
    static void runModal(const std::function<void()>& open, const std::function<void()>& whileUp)
    {
        QObject scope;
        bool ran = false;
        QTimer::singleShot(0, &scope, [&] {
            ran = true;
            whileUp();
            if (QWidget* modal = ZVApplication::sharedApplication()->modalWindow()) {
                ADD_FAILURE() << "the palette was left open";
                for (ZVPlatformButton* button : modal->findChildren<ZVPlatformButton*>()) {
                    if (button->objectName().endsWith(QLatin1String("_cancelButton")))
                        button->performClick();
                }
            }
        });
        open();
        EXPECT_TRUE(ran);
        EXPECT_EQ(ZVApplication::sharedApplication()->modalWindow(), nullptr);
    }

    // Lets the queued ends of previews run.
    static void drain()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    static void slide(UmbraSlider* slider, double value)
    {
        slider->setDoubleValue(value);
        slider->sendAction();
    }
    static void click(ZVPlatformButton* button) { button->performClick(); }

    std::vector<std::uint8_t> bytes() const
    {
        std::vector<std::uint8_t> out;
        const auto& holder = layer->layerPixelsHolder();
        const platform::Rect rect = layer->layerRect();
        for (int y = 0; y < int(rect.size.height); ++y) {
            const auto* row = static_cast<const std::uint8_t*>(holder->bytes()) + std::size_t(y) * holder->rowBytes();
            out.insert(out.end(), row, row + 4 * int(rect.size.width));
        }
        return out;
    }
    platform::UndoManager& undo() const { return *document->undoManager(); }
    // What the canvas shows of the layer while a preview is on it.
    ci::Image previewImage() const
    {
        const auto editor = layer->layerEditor();
        auto* holder = editor ? dynamic_cast<IMCIImageHolderLayer*>(editor->layer().get()) : nullptr;
        return holder ? holder->ciImage() : ci::Image();
    }
    // How many progress values the document window received.
    int progressValues() const
    {
        QCoreApplication::processEvents();
        auto* made = dynamic_cast<ZVDrawWindowController*>(document->mainWindowController());
        return made ? made->progressValuesReceived() : -1;
    }

    ZVApplicationDelegate delegate;
    QStringList registered;
    std::unique_ptr<ZVDocumentController> documentController;
    SelectedLayer selection;
    ZVFiltersController* controller = nullptr;
    ZVDocument* document = nullptr;
    std::shared_ptr<IMBitmapLayer> layer;
    QWidget* window = nullptr;
    ZVView* view = nullptr;
};

} // namespace effectstest
