/*
 * Gives tests a document with an empty layer tree and helpers that fill it with predictable
 * pixels, then read its state back as plain values that compare with ==. SetUp installs the
 * collaborators of the model and of the document before it makes the document, because making it
 * calls back into the fixture for a window. A test adds layers, slices or a selection, runs a
 * command inside step and compares the states before and after. TearDown undoes this in reverse
 * order, since the model's collaborators are static and would otherwise reach the next test.
 */
#pragma once

// What the tests of the whole-image commands share: layers of known pixels,
// masks, guides and slices, and a document with a stand-in window whose
// commands run as one undo step each.

#include "DocumentTestSupport.h"
#include "LayeredDocumentFixture.h"

#include "model/IMSelectionServices.h"
#include "platform/UndoManager.h"
#include "slices/ZVSlicesController.h"
#include "tools/ZVSelectionController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

namespace geometrytest {

using namespace documenttest;

// A layer's place and bytes, rows packed.
struct LayerState {
    platform::Rect rect;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const LayerState&, const LayerState&) = default;
};

// Copies width * 4 bytes from the start of a row and skips whatever rowBytes adds beyond that, so
// buffers with different strides but equal pixels compare equal. A null buffer gives an empty
// vector.
inline std::vector<std::uint8_t> packedBytes(const ZVImageBuffer::Pointer& buffer)
{
    std::vector<std::uint8_t> bytes;
    if (!buffer)
        return bytes;
    const auto* data = static_cast<const std::uint8_t*>(buffer->bytes());
    for (std::size_t row = 0; row < buffer->bufferHeight(); ++row)
        bytes.insert(bytes.end(), data + row * buffer->rowBytes(), data + row * buffer->rowBytes() + buffer->bufferWidth() * 4);
    return bytes;
}

inline LayerState stateOf(const IMBitmapLayer& layer)
{
    // A layer without a pixels holder still reports its rectangle, with no bytes.
    const ZVLayerPixelsHolder::Pointer& holder = layer.layerPixelsHolder();
    return {layer.layerRect(), packedBytes(holder ? holder->_imageBuffer() : nullptr)};
}

// Opaque pixels that differ everywhere: (x, y, seed, 255), premultiplied.
inline ZVImageBuffer::Pointer patternBuffer(platform::Size size, std::uint8_t seed)
{
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize(size);
    auto* data = static_cast<std::uint8_t*>(buffer->bytes());
    for (std::size_t y = 0; y < buffer->bufferHeight(); ++y) {
        for (std::size_t x = 0; x < buffer->bufferWidth(); ++x) {
            std::uint8_t* pixel = data + y * buffer->rowBytes() + x * 4;
            // The casts keep the low eight bits, so column 256 stores 0 again; pixels are unique
            // within 256 columns and 256 rows. With alpha at 255, whatever colour stands here is
            // valid as premultiplied.
            pixel[0] = std::uint8_t(x);
            pixel[1] = std::uint8_t(y);
            pixel[2] = seed;
            pixel[3] = 255;
        }
    }
    return buffer;
}

inline ZVImageBuffer::Pointer uniformBuffer(platform::Size size, std::uint8_t value)
{
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize(size);
    // Fills the four channels and any row padding with one value. Colour equals alpha, so the
    // pixels stay valid as premultiplied: 128 gives (128, 128, 128, 128).
    std::memset(buffer->bytes(), value, buffer->rowBytes() * buffer->bufferHeight());
    return buffer;
}

inline IMBitmapLayer::Pointer bitmap(const ZVImageBuffer::Pointer& buffer, platform::Point origin)
{
    auto layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer),
                                                      QStringLiteral("Layer"));
    layer->setLayerOrigin(origin);
    return layer;
}

inline IMBitmapLayerMask::Pointer maskOn(const IMBitmapLayer::Pointer& layer, const platform::Rect& rect, std::uint8_t value)
{
    auto mask = IMBitmapLayerMask::initWithWandContainer(
        ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(uniformBuffer(rect.size, value)), QStringLiteral("Mask"));
    // The buffer takes just the size of the rectangle, so its place has to be set separately.
    mask->setLayerOrigin(rect.origin);
    layer->setLayerMask(mask);
    return mask;
}

inline QVariantMap guide(double position, qint64 orientation)
{
    return {{"ZVGuidePositionKey", position}, {"ZVGuideOrientationKey", orientation}};
}

// The guides as (orientation, position) pairs.
inline std::vector<std::pair<qint64, double>> guidePairs(const QVariantList& guides)
{
    // Keeps the order of the list, so a comparison also notices guides that changed places. A
    // missing key reads as 0.
    std::vector<std::pair<qint64, double>> pairs;
    for (const QVariant& entry : guides) {
        const QVariantMap g = entry.toMap();
        pairs.emplace_back(g.value("ZVGuideOrientationKey").toLongLong(), g.value("ZVGuidePositionKey").toDouble());
    }
    return pairs;
}

class DocumentGeometryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Installing an empty set is the way to get hold of the current one, which is returned.
        // The copy then changes the factories named here, keeps the rest and goes in as the new
        // set; the untouched original waits in m_previousModel for TearDown.
        IMMagickWand::Collaborators model = IMMagickWand::setCollaborators({});
        m_previousModel = model;
        model.makeSelectionController = [] { return ZVSelectionController::create(); };
        if (m_withRenderer)
            model.makeRenderer = [](IMMagickWand& wand) { return std::make_shared<ZVRenderer>(&wand); };
        IMMagickWand::setCollaborators(std::move(model));
        ZVDocumentCollaborators collaborators;
        // Runs during makeWindowControllers and leaves the window in m_window, where makeDocument
        // picks it up.
        collaborators.makeWindowController = [this](ZVDocument&) {
            m_window = std::make_shared<StandInWindowController>();
            return m_window;
        };
        collaborators.showActionTip = [this](ZVDocument&, const QString& message) { tips.append(message); };
        collaborators.commitTextEditing = [this] { ++textCommits; };
        collaborators.makeSlicesController = [](ZVDocument&) { return std::make_shared<ZVSlicesController>(); };
        m_collaborators.emplace(std::move(collaborators));
        // Comes last, since the document is made with the collaborators installed above.
        document = makeDocument({300, 200});
    }
    void TearDown() override
    {
        // The document is released while its collaborators are still installed, then these go, and
        // the model's earlier ones return at the end.
        document.reset();
        m_collaborators.reset();
        IMMagickWand::setCollaborators(std::move(m_previousModel));
    }

    // Can be called again for a second document, but m_window then refers to the window of the
    // newest one.
    std::shared_ptr<ZVDocument> makeDocument(platform::Size size)
    {
        auto made = std::make_shared<ZVDocument>();
        made->magickWand().newImageWithSize(size, 72, 1, nullptr, true);
        // Drops whatever layers the new image starts with, so a test sees just those it adds.
        made->magickWand().rootLayer()->removeAllSublayers();
        made->makeWindowControllers();
        // Needs makeWindowControllers to have run, as that call sets m_window through the factory
        // in SetUp.
        m_window->view.imageSize = size;
        return made;
    }
    IMMagickWand& model() { return document->magickWand(); }
    IMSelectionServices& selection() { return *model().selectionController(); }
    platform::UndoManager& undo() { return *document->_realUndoManager(); }
    template <class Layer>
    std::shared_ptr<Layer> add(std::shared_ptr<Layer> layer)
    {
        // Hands the layer back with its own type, so a test can create, add and keep it in one
        // expression.
        model().rootLayer()->addSublayer(layer);
        return layer;
    }
    // One closed undo group per command, as one event makes.
    void step(const std::function<void()>& command)
    {
        undo().beginUndoGrouping();
        command();
        undo().endUndoGrouping();
    }
    void select(const platform::Rect& rect)
    {
        // One byte per pixel of the rectangle, fully selected: 100 by 50 gives 5000 bytes of 255.
        // The product is cut to a whole number, so use whole, non-negative sizes.
        const std::vector<std::uint8_t> bits(std::size_t(rect.size.width * rect.size.height), 255);
        selection().selectBitmap(bits, rect, IMSelectionServices::kModeNew, false);
    }
    // The selection's bounds in canvas pixels and its bytes.
    LayerState selectionState()
    {
        platform::Point origin;
        const ZVImageBuffer::Pointer buffer = model().bufferFromCurrentSelectionClipToView(false, &origin);
        // The call also fills in origin, which becomes the place of the returned rectangle. With
        // no buffer the result is a default LayerState, which compares equal to another empty one.
        if (!buffer)
            return {};
        return {{origin, {double(buffer->bufferWidth()), double(buffer->bufferHeight())}}, packedBytes(buffer)};
    }
    void addSlice(qint32 uniqueID, const platform::Rect& rect)
    {
        ZVSliceInfo info;
        info.uniqueID = uniqueID;
        document->slicesController()->addSliceWithRect(rect, info, false);
    }
    platform::Rect sliceRect(qint32 uniqueID)
    {
        // The slice must exist, because the result of the lookup is dereferenced unchecked.
        return document->slicesController()->sliceWithUniqueID(uniqueID)->rect;
    }
    // The default resolution is the same 72 that makeDocument passes, so a plain call varies just
    // the size.
    void resize(platform::Size size, double resolution = 72, int type = 0)
    {
        document->resizeImageWithInfo(
            {{"size", stringFromSize(size)}, {"resolution", resolution}, {"resolutionType", type}});
    }

    // Set by a test class that reads merged pixels, before SetUp.
    bool m_withRenderer = false;
    // The window of the document made last, shared with that document.
    std::shared_ptr<StandInWindowController> m_window;
    IMMagickWand::Collaborators m_previousModel;
    // Optional so that the installation starts in SetUp and ends in TearDown at a chosen moment,
    // not when the fixture is destroyed.
    std::optional<InstalledCollaborators> m_collaborators;
    std::shared_ptr<ZVDocument> document;
    QStringList tips;
    int textCommits = 0;
};

} // namespace geometrytest
