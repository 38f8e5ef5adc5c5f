/*
 * Lets tests run a real IMMagickWand with recording objects around it and read afterwards what it
 * asked for. A shown model reaches its document through the view and then the window controller,
 * and makeShownModel links that chain. The collaborator factories, the undo store's presenter and
 * the shared palette are shared beyond one test, so the fixture and the palette install themselves
 * and undo that at the end. The free functions at the bottom work in canvas coordinates and
 * subtract the layer origin to find the pixel.
 */
#pragma once

// Stand-ins for what sits above the image model: a renderer, a selection
// model, a canvas view in a window, the layers palette and a document, each
// recording what the model asked of it. Installing the fixture's stand-ins
// (ImageModelFixture) makes every new model get them.

#include "LayerTestSupport.h"
#include "UndoStoreTestSupport.h"

#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandServices.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/ZVDocumentUndo.h"
#include "model/ZVUndoStoreManager.h"
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace imagemodeltest {

using layertest::Pixel;

class StandInRenderer : public IMMagickWandRenderer {
public:
    // The pointers are kept as identities only: compare them, but do not dereference them, since
    // the model is going away.
    void willDeallocIMMagickWand(IMMagickWand* magickWand) override { deallocatedModels.push_back(magickWand); }
    ci::Image _redrawnLayers(const IMLayerList& layers, bool isMergeOperation) override
    {
        // The layer list is stored in call order; the merge flag is not recorded, and the same
        // composite is returned for either value.
        redraws.push_back(layers);
        return composite;
    }
    IMBaseLayer::Pointer overlayLayer() const override { return overlay; }
    void setOverlayLayer(IMBaseLayer::Pointer layer) override { overlay = std::move(layer); }

    std::vector<IMMagickWand*> deallocatedModels;
    std::vector<IMLayerList> redraws;
    ci::Image composite;
    IMBaseLayer::Pointer overlay;
};

// Answers as if nothing were selected. Floating content is separate: setting the content field
// changes hasSelectionContent and selectionContentLayer together, while hasSelection stays false.
class StandInSelectionModel : public selectiontest::StandInSelectionServices {
public:
    bool hasSelection() const override { return false; }
    platform::Rect selectionRectInViewCoordinates() const override { return {}; }
    platform::Rect _localSelectionRect() const override { return {}; }
    std::vector<std::uint8_t> getMaskRegion(const platform::Rect&, bool) const override { return {}; }

    void setMagickWand(IMMagickWand* magickWand) override { models.push_back(magickWand); }
    void setImageSize(platform::Size size) override { sizes.push_back(size); }
    void selectionChanged() override { ++changes; }
    bool hasSelectionContent() const override { return bool(content); }
    std::shared_ptr<IMSelectionMoveLayer> selectionContentLayer() const override { return content; }

    std::vector<IMMagickWand*> models;
    std::vector<platform::Size> sizes;
    int changes = 0;
    std::shared_ptr<IMSelectionMoveLayer> content;
};

class StandInExpansionState : public IMLayersOutlineViewExpansionState {
public:
    // The counter belongs to the palette that made this state, so the state must not be restored
    // after that palette is gone.
    explicit StandInExpansionState(int* restores) : m_restores(restores) {}
    void restoreExpansionState() override { ++*m_restores; }

private:
    int* m_restores;
};

class StandInLayersPalette : public IMMagickWandLayersPalette {
public:
    // Keep one palette alive at a time: the destructor sets the shared pointer to null and does
    // not put an earlier palette back.
    StandInLayersPalette() { setShared(this); }
    ~StandInLayersPalette() override { setShared(nullptr); }

    std::optional<IMLayerList> selectedLayersForPropertiesChanging() override { return selection; }
    std::shared_ptr<IMLayersOutlineViewExpansionState> outlineViewItemsExpansionState() override
    {
        ++expansionStatesTaken;
        return std::make_shared<StandInExpansionState>(&expansionRestores);
    }
    void reloadTable() override { calls.push_back("reloadTable"); }
    void updateThumbnailOfLayersIfExists(const IMLayerList* layers) override
    {
        calls.push_back("updateThumbnails");
        // A null pointer is stored as an empty list, so a recorded empty entry does not tell a
        // null request from an empty one.
        thumbnailRequests.push_back(layers ? *layers : IMLayerList());
    }
    void selectLayers(const IMLayerList& layers) override
    {
        calls.push_back("selectLayers");
        selectedAgain.push_back(layers);
    }
    void scrollSelectedRowToVisible() override { calls.push_back("scroll"); }

    // Unset by default, which differs from an empty list: unset means the palette gives no answer,
    // empty means that no layer is selected.
    std::optional<IMLayerList> selection;
    int expansionStatesTaken = 0;
    int expansionRestores = 0;
    std::vector<const char*> calls;
    std::vector<IMLayerList> thumbnailRequests;
    std::vector<IMLayerList> selectedAgain;
};

// A document around the undo glue, with the answers the tests set.
class TestDocument : public ZVDocumentUndo {
public:
    // The overrides below read these fields at each call, so a test can change an answer midway,
    // for example by switching text editing on for one registration and off again.
    bool textEditing = false;
    platform::UndoManager* transformManager = nullptr;
    platform::UndoManager* quickMaskManager = nullptr;
    bool fileExists = false;
    bool createdNewOnOpen = false;
    std::vector<bool> editedStates;
    int imageChanges = 0;
    std::vector<QString> tips;

protected:
    bool isTextEditingOnCanvas() const override { return textEditing; }
    platform::UndoManager* activeTransformUndoManager() const override { return transformManager; }
    platform::UndoManager* quickMaskUndoManager() const override { return quickMaskManager; }
    bool hasFile() const override { return fileExists; }
    bool wasCreatedNewDocumentOnOpen() const override { return createdNewOnOpen; }
    void setWindowControllersDocumentEdited(bool edited) override { editedStates.push_back(edited); }
    void mainWindowControllerImageChanged() override { ++imageChanges; }
    void showActionTip(const QString& message) override { tips.push_back(message); }
};

class StandInWindowController : public IMMagickWandWindowController {
public:
    // Null until makeShownModel or the test sets a document.
    ZVDocumentUndo* document() const override { return shownDocument; }
    void imageChanged(const void* sender) override { imageChangedSenders.push_back(sender); }

    ZVDocumentUndo* shownDocument = nullptr;
    std::vector<const void*> imageChangedSenders;
};

class StandInView : public IMMagickWandView {
public:
    void didRedrawImage() override { ++redraws; }
    IMMagickWandWindowController* zvWindowController() const override { return windowController; }

    IMMagickWandWindowController* windowController = nullptr;
    int redraws = 0;
};

// Every model made while it lives gets a recording renderer and selection
// model (the last ones made are kept here); each test's undo groups start
// fresh, and the undo store's alerts are recorded.
class ImageModelFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // The previous factories are kept for TearDown. The new ones capture this fixture, so they
        // must not stay installed after it is destroyed.
        m_previousCollaborators = IMMagickWand::setCollaborators({
            [this](IMMagickWand&) {
                renderer = std::make_shared<StandInRenderer>();
                return renderer;
            },
            [this] {
                selection = std::make_shared<StandInSelectionModel>();
                return selection;
            },
        });
        presenter = std::make_shared<undostoretest::RecordingPresenter>();
        m_previousPresenter = ZVUndoStoreManager::sharedUndoStoreManager()->setAlertPresenter(presenter);
        // Runs actions still pending from earlier code, so that they cannot close or join an undo
        // group of this test.
        endTurn();
    }
    void TearDown() override
    {
        endTurn();
        // Cleared here as well, because a test that leaves early could otherwise pass its write
        // fault on to the next one.
        ZVUndoStoreManager::sharedUndoStoreManager()->setWriteFaultInjectorForTesting({});
        ZVUndoStoreManager::sharedUndoStoreManager()->setAlertPresenter(m_previousPresenter);
        IMMagickWand::setCollaborators(std::move(m_previousCollaborators));
    }

    // One end of an event-loop turn: the open undo group closes.
    static void endTurn() { platform::RunLoop::runPendingActionsForTesting(); }

    // A model shown in a window of `document`.
    std::unique_ptr<IMMagickWand> makeShownModel(ZVDocumentUndo* document)
    {
        auto model = std::make_unique<IMMagickWand>();
        windowController.shownDocument = document;
        view.windowController = &windowController;
        // The window controller and document are linked beforehand, so the view is complete when
        // the model receives it.
        model->setView(&view);
        model->setZVDocument(document);
        return model;
    }

    std::shared_ptr<StandInRenderer> renderer;
    std::shared_ptr<StandInSelectionModel> selection;
    std::shared_ptr<undostoretest::RecordingPresenter> presenter;
    StandInWindowController windowController;
    StandInView view;

private:
    IMMagickWand::Collaborators m_previousCollaborators;
    std::shared_ptr<ZVUndoStoreAlertPresenter> m_previousPresenter;
};

// A bitmap layer of the size at the origin, filled with one pixel value.
inline IMBitmapLayer::Pointer bitmapLayer(int width, int height, Pixel fill, platform::Point origin = {0, 0},
                                          const QString& name = QStringLiteral("Layer"))
{
    auto layer = IMBitmapLayer::initWithWandContainer(layertest::holderOfSize(width, height, fill), name);
    layer->setLayerOrigin(origin);
    return layer;
}

// The pixel under a canvas position, or transparent outside the layer.
inline Pixel pixelAtCanvas(const IMBitmapLayer& layer, int x, int y)
{
    const platform::Rect rect = layer.layerRect();
    // For an origin of (10, 5), canvas (12, 12) becomes layer pixel (2, 7). The casts drop
    // fractions, so whole-number origins are expected.
    const int localX = x - int(rect.origin.x);
    const int localY = y - int(rect.origin.y);
    // The right and bottom edges are exclusive: in a layer 20 wide, local x 19 is the last one
    // read and 20 already gives the transparent pixel.
    if (localX < 0 || localY < 0 || localX >= int(rect.size.width) || localY >= int(rect.size.height))
        return {0, 0, 0, 0};
    return layertest::pixelAt(layer.layerPixelsHolder(), localX, localY);
}

// The rectangle has to lie wholly inside the layer, as it is not clipped. The layer can be const
// because the writes go to the pixel holder it refers to.
inline void fillCanvasRect(const IMBitmapLayer& layer, int x, int y, int width, int height, Pixel pixel)
{
    const platform::Point origin = layer.layerOrigin();
    layertest::fillRect(layer.layerPixelsHolder(), x - int(origin.x), y - int(origin.y), width, height, pixel);
}

} // namespace imagemodeltest
