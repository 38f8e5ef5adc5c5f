#pragma once

// A small layered document that uses everything the layered format carries,
// written and reopened through the image model's open/save side, and the
// pixels its renderer draws of it.

#include "ci/Context.h"
#include "document/IMMagickWandOpenSave.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMMask.h"
#include "model/IMRootLayer.h"
#include "model/ZVLinkedLayersGroup.h"
#include "opensave/ZVMFormat.h"
#include "opensave/ZVMValues.h"
#include "platform/PropertyList.h"
#include "render/ZVRenderer.h"
#include "support/TestEnvironment.h"
#include "text/ZVTextTool.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace layeredtest {

// The text tool the loader and the saver reach, installed for the program.
inline ZVTextTool& textTool()
{
    // Made and installed on the first call and not deleted afterwards, so the installed pointer
    // stays valid until the program ends. Later calls return the same tool.
    static ZVTextTool* tool = [] {
        auto* made = new ZVTextTool;
        ZVTextToolInterface::install(made);
        return made;
    }();
    return *tool;
}

// A point or box text layer of the HTML, made as the loader makes them.
inline IMTextLayer_Cadra::Pointer textLayer(const QString& name, const QString& html, platform::Point origin,
                                            platform::Size size, platform::Point drawOffset)
{
    ZVTextLayerRecord record;
    record.layerOrigin = origin;
    record.layerSize = size;
    record.drawOffset = drawOffset;
    // The anchor is the origin moved by the draw offset: origin {1, 1} with offset {50, 50} gives
    // {51, 51}.
    record.originalMouseDownPoint = platform::Point{origin.x + drawOffset.x, origin.y + drawOffset.y};
    record.attributedString = std::make_shared<QTextDocument>();
    record.attributedString->setHtml(html);
    QString whyRefused;
    const auto layer = std::static_pointer_cast<IMTextLayer_Cadra>(textTool().makeTextLayer(record, name, &whyRefused));
    // A refusal is recorded as a test failure with its reason, but the test goes on and the caller
    // receives null.
    EXPECT_TRUE(layer) << whyRefused.toStdString();
    return layer;
}

// The layer's rich text; none for a layer that holds no text.
inline QTextDocument* textOf(const IMBaseLayer::Pointer& layer)
{
    // The cast gives null for other kinds of layer and for a null pointer, so callers may pass
    // either. The returned text belongs to the layer's text view; do not keep it longer than the
    // layer.
    const auto text = std::dynamic_pointer_cast<IMTextLayer_Cadra>(layer);
    return text && text->TT_getTextView() ? text->TT_getTextView()->textStorage() : nullptr;
}

// What a whole-image command may change of live text: its box, draw offset,
// anchor, rich text and rendering.
struct TextLayerState {
    platform::Rect frame;
    platform::Point drawOffset;
    platform::Point anchor;
    QString html;
    QByteArray rendering;
    friend bool operator==(const TextLayerState&, const TextLayerState&) = default;
    // GoogleTest finds this by argument-dependent lookup when a comparison fails. It prints sizes
    // and a hash in place of the HTML and the pixels, which keeps messages short yet still shows
    // when two renderings of equal size differ.
    friend void PrintTo(const TextLayerState& state, std::ostream* out)
    {
        *out << "frame " << stringFromRect(state.frame).toStdString() << " offset "
             << stringFromPoint(state.drawOffset).toStdString() << " anchor "
             << stringFromPoint(state.anchor).toStdString() << " text " << state.html.size() << " chars, rendering "
             << state.rendering.size() << " bytes " << qHash(state.rendering);
    }
};

// The layer must be owned by a shared pointer and hold text, since shared_from_this is used and
// the result of textOf is dereferenced.
inline TextLayerState textLayerState(IMTextLayer_Cadra& layer)
{
    TextLayerState state{layer.TT_getLayerFrame(false), layer.TT_getDrawOffsetPoint(),
                         layer.TT_getOriginalMouseDownPoint(), textOf(layer.shared_from_this())->toHtml(), {}};
    // Rows are appended without padding, so the stride does not count in a comparison. A layer
    // with no rendering leaves the array empty.
    if (const ZVLayerPixelsHolder::Pointer rendering = layer.TT_rasterizedLayerPixelsHolder()) {
        const ZVImageBuffer::Pointer buffer = rendering->_imageBuffer();
        for (std::size_t y = 0; y < buffer->bufferHeight(); ++y)
            state.rendering.append(static_cast<const char*>(buffer->bytes()) + y * buffer->rowBytes(),
                                   qsizetype(buffer->bufferWidth() * 4));
    }
    return state;
}

// A model that gets a renderer, for the time of one test.
class RendererInstalled {
public:
    // Replaces the whole set, with null as the second collaborator, instead of adding a renderer
    // to what was there. The destructor puts the previous set back, so objects of this class must
    // end in the reverse order of their creation.
    RendererInstalled()
    {
        m_previous = IMMagickWand::setCollaborators(
            {[](IMMagickWand& model) { return std::make_shared<ZVRenderer>(&model); }, nullptr});
    }
    ~RendererInstalled() { IMMagickWand::setCollaborators(std::move(m_previous)); }

private:
    IMMagickWand::Collaborators m_previous;
};

// Premultiplied blue, green, red, alpha: a gradient with a seed, alpha varying.
inline ZVLayerPixelsHolder::Pointer patternHolder(int width, int height, int seed)
{
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
    auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bytes + std::size_t(y) * buffer->rowBytes() + std::size_t(x) * 4;
            // The remainder is 0 to 200, so alpha runs from 55 to 255 and no pixel is fully
            // transparent.
            const int alpha = 55 + (x * 37 + y * 11 + seed * 29) % 201;
            p[3] = std::uint8_t(alpha);
            // Scaling by alpha / 255 keeps each colour at or below alpha, as premultiplied pixels
            // need. For x 1, y 0, seed 1: alpha is 55 + 66 = 121, and the colours are 121 * 14 /
            // 255 = 6, 121 * 3 / 255 = 1 and 121 * 7 / 255 = 3.
            p[0] = std::uint8_t(alpha * ((x * 13 + seed) % 256) / 255);
            p[1] = std::uint8_t(alpha * ((y * 17 + seed * 3) % 256) / 255);
            p[2] = std::uint8_t(alpha * ((x * y + seed * 7) % 256) / 255);
        }
    }
    return ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer);
}

inline IMBitmapLayer::Pointer bitmapLayer(const QString& name, int width, int height, platform::Point origin, int seed)
{
    IMBitmapLayer::Pointer layer = IMBitmapLayer::initWithWandContainer(patternHolder(width, height, seed), name);
    layer->setLayerOrigin(origin);
    return layer;
}

inline IMBitmapLayerMask::Pointer layerMask(int width, int height, platform::Point origin, int edgeType, int seed)
{
    // A mask gets the same four-channel pattern as a layer; a different seed makes masks of equal
    // size tell apart.
    IMBitmapLayerMask::Pointer mask = IMBitmapLayerMask::initWithWandContainer(patternHolder(width, height, seed), "");
    mask->setLayerOrigin(origin);
    mask->setEdgeType(edgeType);
    return mask;
}

// The tree, top first:
//   top           bitmap, Multiply, clipping, linked with background
//   Group         pass-through group with a mask (edge type 1), expanded
//     inner       bitmap, 60 %, mask (edge type 0) hidden from view
//     Nested      group, Screen, hidden
//       deep      bitmap, preserve transparency
//     Caption     text layer (paragraph text)
//   background    bitmap, linked with top
// and one saved mask, guides, rulers values, slices, print settings,
// palette state, keywords and file properties.
// A layers palette that keeps the file's values per document, as the real
// one does for the documents it showed.
class FileStateLayersPalette : public ZVDocumentLayersPalette {
public:
    // Becomes the shared palette for as long as it lives. Keep one at a time: the destructor sets
    // the shared pointer to null, whichever palette was installed by then.
    FileStateLayersPalette() { setShared(this); }
    ~FileStateLayersPalette() override { setShared(nullptr); }
    void loadLayers() override {}
    void reloadTable() override {}
    // Does nothing, so the values of a document can still be read here after it is gone.
    void _documentWithUniqueIDWillDealloc(const QString&) override {}
    void setOpenSelectionIndexes(const QString& id, const QList<qint64>& rows) override { selection[id] = rows; }
    void setVisibleTableRect(const QString& id, const platform::Rect& rect) override { visibleRect[id] = rect; }
    void setOpenExpansionStates(const QString& id, const ExpansionStates& states) override
    {
        // Merges into the states already held for this document; layers not named keep theirs. The
        // key is a bare address that does not keep the layer alive, so a state means something
        // just while its layer exists.
        for (const auto& [layer, state] : states)
            expanded[id][layer.get()] = state;
    }
    std::optional<QList<qint64>> selectionIndexesForDocument(const QString& id) const override
    {
        const auto found = selection.find(id);
        // No value means that nothing was set for this document, which differs from an empty
        // selection that was set.
        return found == selection.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<platform::Rect> tableVisibleRectForDocument(const QString& id) const override
    {
        const auto found = visibleRect.find(id);
        return found == visibleRect.end() ? std::nullopt : std::optional(found->second);
    }
    bool isItemExpandedInDocument(const QString& id, const IMBaseLayer& layer) const override
    {
        // An unknown document or layer counts as collapsed. Looking up with find avoids adding
        // entries, which a const method could not do.
        const auto found = expanded.find(id);
        if (found == expanded.end())
            return false;
        const auto state = found->second.find(&layer);
        return state != found->second.end() && state->second;
    }

    std::map<QString, QList<qint64>> selection;
    std::map<QString, platform::Rect> visibleRect;
    std::map<QString, std::map<const IMBaseLayer*, bool>> expanded;
};

// The masks palette's values as a save asks for them and an open hands them over.
class FileStateMasksPalette : public ZVDocumentMasksPalette {
public:
    // Follows the same lifetime rule as the layers palette, but holds a single set of values with
    // no document ID, so opening a second document overwrites those of the first.
    FileStateMasksPalette() { setShared(this); }
    ~FileStateMasksPalette() override { setShared(nullptr); }
    void setMainWindow(QWidget*) override {}
    void loadMasks() override {}
    void selectionChanged() override {}
    void setOpenSelectionIndexes(const QList<qint64>& rows) override { selection = rows; }
    void setVisibleTableRect(const platform::Rect& rect) override { visibleRect = rect; }
    QList<qint64> selectionIndexesWithoutQuickMask() const override { return selection; }
    platform::Rect tableVisibleRect() const override { return visibleRect; }

    QList<qint64> selection;
    platform::Rect visibleRect;
};

inline void buildRichDocument(ZVDocument& document)
{
    IMMagickWand& model = document.magickWand();
    model.newImageWithSize({24, 20}, 144, 2, nullptr, true);
    const std::shared_ptr<IMRootLayer> root = model.rootLayer();
    // Clears the layers the new image came with, so the tree holds just what is added below.
    root->removeAllSublayers();

    const IMBitmapLayer::Pointer top = bitmapLayer("top", 10, 8, {3, 2}, 1);
    top->setCompositeOperator(37);
    top->setIsClippingMaskLayer(true);
    const IMGroupLayer::Pointer group = IMGroupLayer::create();
    group->setName("Group");
    group->setCompositeOperator(63);
    group->setLayerMask(layerMask(12, 12, {2, 3}, 1, 9));
    const IMBitmapLayer::Pointer inner = bitmapLayer("inner", 14, 9, {5, 6}, 2);
    inner->setOpacity(60);
    inner->setLayerMask(layerMask(6, 5, {6, 7}, 0, 3));
    // The mask has to be attached first, because this reaches it through the layer.
    inner->layerMask()->setVisible(false);
    inner->setIsLinkedWithMask(false);
    const IMGroupLayer::Pointer nested = IMGroupLayer::create();
    nested->setName("Nested");
    nested->setCompositeOperator(44);
    nested->setVisible(false);
    const IMBitmapLayer::Pointer deep = bitmapLayer("deep", 4, 4, {0, 0}, 4);
    deep->setPreserveTransparency(true);
    const IMTextLayer_Cadra::Pointer caption
        = textLayer("Caption", QStringLiteral("<p align=\"center\">Hello <b>layers</b></p>"), {1, 1}, {30, 12}, {50, 50});
    // From here on, values the text layer was created with are replaced by ones that cannot be
    // derived from each other. The anchor, for one, was {51, 51} from origin and offset and
    // becomes {7, 9}, so code that recomputed it instead of storing it would show a difference.
    caption->TT_setHasBox(false);
    caption->TT_setAcceptsDynamicName(false);
    caption->TT_setOriginalMouseDownPoint({7, 9});
    auto typesetter = std::make_shared<ZVTT_TypeSetter>();
    typesetter->TT_setContainerCenter(123.456f);
    caption->TT_getTextView()->setTypesetter(typesetter);
    caption->TT_getTextView()->TT_setRealFrame({1, 1, 30, 12});
    const IMBitmapLayer::Pointer background = bitmapLayer("background", 24, 20, {0, 0}, 5);

    // Layers are added in the order of the drawn tree, top first. Changing the order changes the
    // stacking, and with it what is drawn.
    root->addSublayer(top);
    root->addSublayer(group);
    group->addSublayer(inner);
    group->addSublayer(nested);
    nested->addSublayer(deep);
    group->addSublayer(caption);
    root->addSublayer(background);
    const ZVLinkedLayersGroup::Pointer link = ZVLinkedLayersGroup::newGroup();
    // The two linked layers are not neighbours: the group lies between them.
    link->addLayers({top, background});

    const IMMask::Pointer saved = IMMask::initWithWandContainer(patternHolder(5, 3, 8), "Saved selection");
    saved->setLayerOrigin({4, 4});
    // A saved mask belongs to the model's own list, not to the layer tree.
    model.masks().push_back(saved);

    // One guide for each orientation value, 0 and 1, and one of the positions is not a whole
    // number, so rounding would be noticed.
    document.setRulersValue(QVariantList{QVariantMap{{"ZVGuidePositionKey", 12.5}, {"ZVGuideOrientationKey", 0}},
                                         QVariantMap{{"ZVGuidePositionKey", 3.0}, {"ZVGuideOrientationKey", 1}}},
                            "ZVGuidesArrayKey");
    document.setRulersValue(true, "ZVRulersVisibleKey");
    document.setRulersValue(qint64(2), "ZVRulersMeasurementUnitKey");
    document.setRulersValue(QStringLiteral("{4, -2.5}"), "ZVRulersOffsetKey");
    document.setRulersValue(true, "ZVGridVisibleKey");
    document.setRulersValue(true, "ZVSnapToGuides");
    document.setRulersValue(false, "ZVSnapToGrid");
    document.setRulersValue(true, "ZVSnapToLayers");
    document.setRulersValue(true, "ZVSnapToDocumentBounds");
    document.setRulersValue(true, "ZVGuidesHiddenKey");
    document.setRulersValue(true, "ZVGuidesLockedKey");
    document.setRulersValue(false, "ZVSlicesVisibleKey");

    // The two slices lie side by side, x 0 to 12 and 12 to 24, and cover the upper half of the 24
    // by 20 canvas. The first carries options and cached data; the second has neither set, which
    // covers the absent case.
    if (ZVDocumentSlices* slices = document.slicesController()) {
        const ZVSliceRecord::Pointer header
            = slices->addSliceWithRect({0, 0, 12, 10}, {41, "header", QVariantMap{{"quality", 80}}}, false);
        header->cache.optimizedData = "x";
        slices->addSliceWithRect({12, 0, 12, 10}, {42, "side", std::nullopt}, false);
        slices->_setDocumentLastSliceInfo({{"format", "PNG"}});
    }
    // The cast gives null when no palette is shared or another kind is, and the values are then
    // left out.
    if (auto* masks = dynamic_cast<FileStateMasksPalette*>(ZVDocumentMasksPalette::shared())) {
        masks->setOpenSelectionIndexes({0});
        masks->setVisibleTableRect({0, 0, 200, 40});
    }
    if (auto* layers = dynamic_cast<FileStateLayersPalette*>(ZVDocumentLayersPalette::shared())) {
        layers->setOpenSelectionIndexes(document.uniqueID(), {1, 3});
        layers->setVisibleTableRect(document.uniqueID(), {0, 10, 200, 300});
        // Records the outer group alone; Nested has no entry and so reads as collapsed.
        layers->setOpenExpansionStates(document.uniqueID(), {{group, true}});
    }
    if (ZVDocumentInfoPanelController* info = document.documentInfoPanelController())
        info->setDocumentKeywordList({"sky", "sea"});
    document.setPrintInfo({{"orientation", 1}, {"scale", 0.5}});
}

// What the renderer draws of the whole canvas, as premultiplied bytes.
inline std::vector<std::uint8_t> renderedCanvas(IMMagickWand& model)
{
    // Without a ZVRenderer the result is zero bytes of the full size, 24 * 20 * 4 = 1920 for the
    // rich document, so a size check does not reveal that nothing was drawn. RendererInstalled
    // provides the renderer.
    auto* renderer = dynamic_cast<ZVRenderer*>(model.renderer());
    const platform::Size size = model.imageSize();
    std::vector<std::uint8_t> bytes(std::size_t(size.width * size.height * 4));
    if (!renderer)
        return bytes;
    model.setDirty(true);
    // One context serves the calls of the whole program run.
    static const ci::Context context;
    // The row length is exactly width * 4, so the result has no padding and two canvases of equal
    // size compare byte by byte.
    context.render(renderer->imageForRenderingRect({0, 0, size.width, size.height}), bytes.data(),
                   std::ptrdiff_t(size.width * 4), ci::Rect(0, 0, size.width, size.height), ci::PixelFormat::BGRA8);
    return bytes;
}

inline QString layeredFilePath(const QString& name) { return QDir(zvtest::isolatedRoot()).filePath(name); }

inline bool saveLayered(ZVDocument& document, const QString& path, platform::Error* error)
{
    // The open/save side works on the document named here, which is therefore set before the save
    // and cleared after it, whether or not the save succeeded. That leaves no pointer to a
    // document that may soon be gone.
    document.magickWandOpenSave().setZVDocumentToUse(&document);
    const bool saved = document.magickWandOpenSave().ZVOSF_SaveFileAtURL(QUrl::fromLocalFile(path),
                                                                         ZVDocument::layeredFormatUTI, "ZVM", error);
    document.magickWandOpenSave().setZVDocumentToUse(nullptr);
    return saved;
}

inline bool openLayered(ZVDocument& document, const QString& path, platform::Error* error)
{
    // Makes sure the text tool is installed before reading, since the loader needs it to make text
    // layers.
    textTool();
    return document.readFromURL(QUrl::fromLocalFile(path), QStringLiteral("ZVM"), error);
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, just as an empty file does.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Replaces the former content, and a partial write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A layer's pixels as tightly packed bytes.
inline QByteArray packedPixels(const IMBitmapLayer& layer)
{
    // The layer must have a pixels holder with a buffer; neither is checked. The stride is
    // dropped, so just pixel bytes are compared.
    const ZVImageBuffer::Pointer buffer = layer.layerPixelsHolder()->_imageBuffer();
    QByteArray packed;
    for (std::size_t y = 0; y < buffer->bufferHeight(); ++y)
        packed.append(static_cast<const char*>(buffer->bytes()) + y * buffer->rowBytes(),
                      qsizetype(buffer->bufferWidth() * 4));
    return packed;
}

// Chunks of a saved file, to write again changed: the end chunk is made anew.
namespace zvm = opensave::zvm;
// Owns a copy of the payload, so it can be edited without touching the bytes of the file it came
// from.
struct RewrittenChunk {
    zvm::ChunkType type;
    QByteArray payload;
};

inline std::vector<RewrittenChunk> chunksOf(const QByteArray& file)
{
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(file.constData()), std::size_t(file.size()));
    const zvm::ChunkList list = zvm::readChunks(bytes);
    // A broken file is recorded as a test failure, and the chunks listed up to then are still
    // returned.
    EXPECT_TRUE(list.failure.isEmpty()) << list.failure.toStdString();
    std::vector<RewrittenChunk> chunks;
    // The end chunk is kept in the list as its last entry; fileOfChunks counts on that.
    for (const zvm::Chunk& chunk : list.chunks)
        chunks.push_back({chunk.type, QByteArray(reinterpret_cast<const char*>(chunk.payload.data()),
                                                 qsizetype(chunk.payload.size()))});
    return chunks;
}

// Writes the lowest byte first: 300 in 4 bytes becomes 2C 01 00 00. The count may be at most 8, as
// a larger shift is undefined for a 64-bit value.
inline void appendLittleEndian(QByteArray& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * i)));
}

// Frames a payload with 4 bytes of type, 8 of length and 8 of checksum, 20 bytes in all. The
// checksum is worked out from type and payload, so it is made anew here for a payload that was
// edited.
inline void appendChunk(QByteArray& out, const zvm::ChunkType& type, const QByteArray& payload)
{
    out.append(type.data(), 4);
    appendLittleEndian(out, std::uint64_t(payload.size()), 8);
    out.append(payload);
    appendLittleEndian(out,
                       zvm::chunkChecksum(type, std::span(reinterpret_cast<const std::uint8_t*>(payload.constData()),
                                                          std::size_t(payload.size()))),
                       8);
}

// The chunks as a file, the last one (the old end chunk) replaced by one that
// counts them and the file's length.
inline QByteArray fileOfChunks(const std::vector<RewrittenChunk>& chunks, std::uint32_t version = zvm::kFormatVersion)
{
    // Signature and version take 12 bytes. Passing another version gives a file that differs from
    // a current one in that field.
    QByteArray out(reinterpret_cast<const char*>(zvm::kSignature.data()), 8);
    appendLittleEndian(out, version, 4);
    // Stops before the last chunk. Writing the test as i + 1 < size avoids the wrap that size - 1
    // would have on an empty list.
    for (std::size_t i = 0; i + 1 < chunks.size(); ++i)
        appendChunk(out, chunks[i].type, chunks[i].payload);
    QByteArray end;
    // The number includes the end chunk: of 5 chunks, 4 were written above and the new end chunk
    // is the fifth.
    appendLittleEndian(end, chunks.size(), 8);
    // The length must cover the end chunk before it is appended: 20 bytes of frame and 16 of
    // payload, two 8-byte numbers. With a single chunk of 100 bytes before it, out holds 12 + 120
    // = 132 and the value is 168.
    appendLittleEndian(end, std::uint64_t(out.size()) + 20 + 16, 8);
    appendChunk(out, zvm::kEndChunk, end);
    return out;
}

// The file with every layer's values passed through `edit`.
inline QByteArray withLayerValues(const QByteArray& file, const std::function<void(QVariantMap&)>& edit)
{
    std::vector<RewrittenChunk> chunks = chunksOf(file);
    for (RewrittenChunk& chunk : chunks) {
        // Other chunks pass through with their payload unchanged.
        if (chunk.type != zvm::kLayerChunk)
            continue;
        // A payload that cannot be read as a property list becomes an empty map, and edit is still
        // called with it.
        QVariantMap values = platform::PropertyList::fromData(chunk.payload).value_or(QVariant()).toMap();
        edit(values);
        chunk.payload = platform::PropertyList::toData(values, platform::PropertyListFormat::Binary);
    }
    // Assembling the file again is what brings checksums and lengths in line with the edited
    // payloads. The result carries the current format version, whatever the input had.
    return fileOfChunks(chunks);
}

// Every text layer's stored HTML replaced.
inline QByteArray withLayerText(const QByteArray& file, const QString& html)
{
    return withLayerValues(file, [&html](QVariantMap& values) {
        // Layers of other kinds keep their values, though their property list is still written
        // again.
        if (values.value(zvm::key::kind).toString() != zvm::key::textKind)
            return;
        // The map taken out is a copy, so the changed text has to be inserted back into values to
        // take effect.
        QVariantMap text = values.value(zvm::key::text).toMap();
        text.insert(zvm::key::richText, html);
        values.insert(zvm::key::text, text);
    });
}

} // namespace layeredtest
