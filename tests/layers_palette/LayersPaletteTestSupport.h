/*
 * Gives the tests a palette and documents whose selection they can steer from outside. SetUp
 * registers factories with IMMagickWand, so each document made afterwards gets a TestSelection
 * that the fixture also keeps in a list. makeLayeredDocument pairs a new document with the newest
 * entry of that list, and show() then points the palette at its window. The derived fixtures add
 * undo steps, drawn rows and recorded tips on top of this, so the base SetUp has to run first.
 */
#pragma once

// What the layers palette tests share: documents with windows (as the
// window tests make them) whose image models get a selection model the test
// drives, the process-wide palette made fresh for each test, and layers made
// by name.

#include "../model/SelectionTestSupport.h"
#include "../window/WindowTestSupport.h"

#include "controls/UmbraPanel.h"
#include "layers_palette/ZVLayersController.h"
#include "layers_palette/ZVLayersOutlineView.h"
#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMRootLayer.h"
#include "model/ZVLinkedLayersGroup.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "render/ZVView.h"

#include <QTest>

#include <memory>
#include <vector>

namespace layerspalettetest {

// Answers from public fields that a test writes directly, and records the calls that would change
// a selection.
class TestSelection : public selectiontest::StandInSelectionServices {
public:
    // Either a selection layer or a non-empty rectangle is enough. A test can set just the one
    // that its command asks for.
    bool hasSelection() const override { return bool(selection) || !platform::isEmptyRect(selectedRect); }
    // The same rectangle answers for view coordinates and for local ones, with no conversion
    // between them.
    platform::Rect selectionRectInViewCoordinates() const override { return selectedRect; }
    platform::Rect _localSelectionRect() const override { return selectedRect; }
    // Every pixel of the selected rectangle at this value.
    std::vector<std::uint8_t> getMaskRegion(const platform::Rect& rect, bool) const override
    {
        // Sized by the rectangle asked for, wherever it lies: a 4 by 4 request gives 16 equal
        // bytes, even outside selectedRect.
        return std::vector<std::uint8_t>(std::size_t(rect.size.width * rect.size.height), selectedValue);
    }
    std::shared_ptr<IMSelectionLayer> selectionLayer() override { return selection; }
    bool hasSelectionContent() const override { return bool(content); }
    std::shared_ptr<IMSelectionMoveLayer> selectionContentLayer() const override { return content; }
    std::shared_ptr<IMBitmapLayer> _layerWithSelectionContentLayerAttached() const override { return attached; }
    void endSelectionContentMove() override
    {
        // Counts each call, also when there is no content to commit.
        ++commits;
        content.reset();
        attached.reset();
    }
    void selectBitmap(std::span<const std::uint8_t> bitmap, const platform::Rect& rect, std::int32_t,
                      bool) override
    {
        // The span does not own its bytes, so they are copied to be readable after the call.
        selectedBitmaps.push_back({std::vector<std::uint8_t>(bitmap.begin(), bitmap.end()), rect});
    }

    struct SelectedBitmap {
        std::vector<std::uint8_t> bytes;
        platform::Rect rect;
    };
    std::vector<SelectedBitmap> selectedBitmaps;

    std::shared_ptr<IMSelectionLayer> selection;
    std::shared_ptr<IMSelectionMoveLayer> content;
    std::shared_ptr<IMBitmapLayer> attached;
    int commits = 0;
    platform::Rect selectedRect;
    // Zero until a test sets it, so setting selectedRect alone gives a mask of zeros.
    std::uint8_t selectedValue = 0;
};

class LayersPaletteFixture : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        // Has to be in place before a document is made, as the factories are what supplies its
        // renderer and selection.
        IMMagickWand::setCollaborators({.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); },
                                        .makeSelectionController =
                                            [this]() -> std::shared_ptr<IMSelectionServices> {
                                                auto selection = std::make_shared<TestSelection>();
                                                // Kept here as well as handed out, so that the test
                                                // can reach the very object the document uses.
                                                selections.push_back(selection);
                                                return selection;
                                            }});
        ZVLayersController::installPaletteWindowProvider();
        palette = &ZVLayersController::sharedInstance();
    }
    void TearDown() override
    {
        // The palette pointer must not be used after this. The next test's SetUp fetches a new
        // instance.
        ZVLayersController::releaseSharedInstance();
        WindowFixture::TearDown();
    }

    // Plain pointers that own nothing: the selection is held by the fixture's list, and all of
    // them are good only while the test runs.
    struct Document {
        ZVDrawWindowController* controller;
        ZVDocument* document;
        TestSelection* selection;
        IMRootLayer& root() const { return *document->magickWand().rootLayer(); }
    };
    // A document whose only layers are the given ones, top first.
    Document makeLayeredDocument(const std::vector<IMBaseLayer::Pointer>& layers)
    {
        ZVDrawWindowController& controller = makeDocument({40, 30});
        auto* document = dynamic_cast<ZVDocument*>(controller.document());
        IMRootLayer& root = *document->magickWand().rootLayer();
        // Whatever the new document starts with is removed, so that a test sees just its own
        // layers.
        root.removeAllSublayers();
        for (const auto& layer : layers)
            root.addSublayer(layer);
        // Relies on makeDocument having just added this document's selection at the end of the
        // list.
        return {&controller, document, selections.back().get()};
    }
    // With several documents, the one shown last is the one the palette works on.
    void show(const Document& document) { palette->setMainWindow(document.controller->window()); }

    static IMBitmapLayer::Pointer bitmap(const QString& name, int opacity = 100, int blend = 39)
    {
        auto layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(
                                                              ZVImageBuffer::initWithSize({4, 4})),
                                                          name);
        layer->setOpacity(opacity);
        layer->setCompositeOperator(blend);
        return layer;
    }
    static IMGroupLayer::Pointer group(const QString& name, const std::vector<IMBaseLayer::Pointer>& children)
    {
        auto layer = IMGroupLayer::create();
        layer->setName(name);
        for (const auto& child : children)
            layer->addSublayer(child);
        return layer;
    }
    static std::shared_ptr<IMBitmapLayerMask> addMask(const IMBitmapLayer::Pointer& layer, bool linked = true)
    {
        // The mask is set before the link flag that refers to it, and the return value is the mask
        // as the layer reports it.
        layer->setLayerMask(IMBitmapLayerMask::newLayerMask());
        layer->setIsLinkedWithMask(linked);
        return layer->layerMask();
    }

    ZVLayersOutlineView& outline() const { return *palette->layersOutlineView(); }

    ZVLayersController* palette = nullptr;
    // One entry for each selection the factory made, in the order of making.
    std::vector<std::shared_ptr<TestSelection>> selections;
};

// For the commands: a shown document, its undo manager and the end of the
// event-loop turn that closes a step.
class LayersCommandsFixture : public LayersPaletteFixture {
protected:
    Document showLayers(const std::vector<IMBaseLayer::Pointer>& layers)
    {
        Document doc = makeLayeredDocument(layers);
        show(doc);
        // Runs what making and showing the document left pending, so that it does not end up in
        // the step of the first command.
        endTurn();
        // Follows the latest document shown. A test with two documents must take the other manager
        // from its Document.
        undo = doc.document->undoManager();
        return doc;
    }
    // The same, with the palette on screen and its rows drawn.
    Document showOnPalette(const std::vector<IMBaseLayer::Pointer>& layers)
    {
        Document doc = showLayers(layers);
        palette->window()->show();
        // An ASSERT cannot be used in a function that returns a value, so a window that does not
        // appear is reported and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(palette->window()));
        // Positions are known only after drawing, so this comes before a test clicks on a row.
        drawRows();
        return doc;
    }
    // The rows record their hit rectangles as they draw.
    void drawRows() { outline().viewport()->repaint(); }
    // A point of the list's content in its viewport.
    QPoint at(const QPointF& content) const { return (content - outline().contentOffset()).toPoint(); }
    // What one user action registered becomes one step.
    static void endTurn() { platform::RunLoop::runPendingActionsForTesting(); }
    void select(const ZVLayersController::LayerList& layers) { palette->selectLayers(layers); }
    // The tree top first: a group as name(children); with marks, a hidden
    // layer as ~name and a clipping one as name^.
    static std::string tree(const IMGroupLayer& group, bool withMarks = false)
    {
        return treeText(group, withMarks).toStdString();
    }
    // Calls itself for each group. A group g with a hidden a and a clipping b reads g(a b), or
    // g(~a b^) with marks; an empty group reads g().
    static QString treeText(const IMGroupLayer& group, bool withMarks = false)
    {
        QStringList names;
        for (const auto& layer : group.sublayers()) {
            QString name = layer->name();
            if (withMarks && !layer->isVisible())
                name.prepend(QLatin1Char('~'));
            // Only layers that implement the protocol can carry this mark; for others the cast
            // gives null. It is added before the children, so a clipping group would read g^(a).
            if (const auto* clipping = dynamic_cast<const IMClippingMaskProtocol*>(layer.get());
                withMarks && clipping && clipping->isClippingMaskLayer())
                name += QLatin1Char('^');
            if (layer->isGroupLayer())
                name += QLatin1Char('(') + treeText(static_cast<IMGroupLayer&>(*layer), withMarks) + QLatin1Char(')');
            names.append(name);
        }
        return names.join(QLatin1Char(' '));
    }

    // Null until showLayers has run.
    platform::UndoManager* undo = nullptr;
};

// For the commands that show an action tip: the tips they asked for.
class LayersCommandsWithTipsFixture : public LayersCommandsFixture {
protected:
    void SetUp() override
    {
        LayersCommandsFixture::SetUp();
        if (IsSkipped())
            return;
        // Takes the current set and replaces one entry, so that the other collaborators stay as
        // the base fixture left them.
        ZVViewCollaborators view = ZVView::collaborators();
        view.startActionTip = [this](ZVView&, const QString& message) { tips.push_back(message); };
        ZVView::setCollaborators(std::move(view));
    }

    std::vector<QString> tips;
};

} // namespace layerspalettetest
