// Saving a Photoshop file: the layer list with group records and end
// markers, and each record's values and planes, as the framework's
// Photoshop callbacks ask for them. No callback changes a layer's pixels:
// planes are unpremultiplied row by row into the framework's buffers, so a
// save may run on any thread while the canvas draws.

// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include <tbb/parallel_for.h>

#include "document/IMMagickWandOpenSave.h"

#include "document/ZVDocument.h"
#include "document/ZVDocumentServices.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVLinkedLayersGroup.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QThread>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

// Blend codes with the format's keys; every other code is written "norm".
constexpr std::array<std::pair<int, const char*>, 28> kKeysOfCodes{{
    {39, "norm"}, {63, "pass"}, {20, "dark"}, {33, "lite"}, {31, "hue "}, {43, "sat "}, {10, "colr"},
    {34, "lum "}, {37, "mul "}, {44, "scrn"}, {62, "diss"}, {40, "over"}, {30, "hLit"}, {45, "sLit"},
    {26, "diff"}, {29, "smud"}, {9, "div "},  {8, "idiv"},  {54, "lbrn"}, {56, "lddg"}, {58, "vLit"},
    {59, "lLit"}, {60, "pLit"}, {61, "hMix"}, {64, "fdiv"}, {51, "fsub"}, {55, "dkCl"}, {57, "lgCl"},
}};

// A text layer that isn't an IMBitmapLayer counts as unrasterized too; callers that need its
// pixels test for the bitmap type themselves.
bool isUnrasterizedText(const IMBaseLayer& layer)
{
    const auto* bitmap = dynamic_cast<const IMBitmapLayer*>(&layer);
    return layer.isTextLayer() && !(bitmap && bitmap->TT_isRasterized());
}

// Null for a null layer as well, so end markers can be passed in without a test.
IMMaskableLayerProtocol* maskableOf(const std::shared_ptr<IMBaseLayer>& layer)
{
    return dynamic_cast<IMMaskableLayerProtocol*>(layer.get());
}

// Null for end markers, for layers that can't carry a mask and for those that have none. The mask
// callbacks below rely on this for their default answers.
std::shared_ptr<IMBitmapLayerMask> maskOf(const std::shared_ptr<IMBaseLayer>& layer)
{
    IMMaskableLayerProtocol* owner = maskableOf(layer);
    return owner && owner->hasLayerMask() ? owner->layerMask() : nullptr;
}

// The pixels the planes come from: a text layer's rasterized copy, a bitmap
// layer's own; none for groups and other layers.
ZVLayerPixelsHolder::Pointer planesHolderOf(const std::shared_ptr<IMBaseLayer>& layer)
{
    auto* bitmap = dynamic_cast<IMBitmapLayer*>(layer.get());
    if (!bitmap || layer->isGroupLayer())
        return nullptr;
    // This copy is made by ZVOSF_Save_PSD_PrepareRasterizedVersionIfNeededAtIndex and dropped by
    // its release counterpart, so a text layer's planes have to be read between those two calls.
    if (isUnrasterizedText(*layer))
        return bitmap->TT_getTempRasterizedPixelsHolder();
    return layer->isBitmapLayer() ? bitmap->layerPixelsHolder() : nullptr;
}

// One channel of the straight (unpremultiplied) pixels, in rows of the
// layer's width packed. Pixels of another size (a text layer's copy) are
// placed at the top left and cut to the layer; the rest is 0.
bool unpremultipliedPlane(const ZVLayerPixelsHolder::Pointer& holder, platform::Size layerSize, int channel,
                          std::uint8_t* plane)
{
    const ZVImageBuffer::Pointer pixels = holder ? holder->_imageBuffer() : nullptr;
    // The negated comparisons also refuse NaN sizes, and the channel is checked because it indexes
    // kByteOfChannel below.
    if (!pixels || pixels->bytes() == nullptr || channel < 0 || channel > 3 || !(layerSize.width >= 1)
        || !(layerSize.height >= 1))
        return false;
    // Fractional sizes are cut down, so 10.7 gives rows of 10 bytes. The caller's plane must hold
    // planeWidth times planeHeight bytes.
    const std::size_t planeWidth = std::size_t(layerSize.width);
    const std::size_t planeHeight = std::size_t(layerSize.height);
    const std::size_t width = std::min(pixels->bufferWidth(), planeWidth);
    const std::size_t height = std::min(pixels->bufferHeight(), planeHeight);
    // Needed only when the pixels don't cover the layer, as the loops otherwise write every byte.
    // A text copy of 80 by 40 in a layer of 100 by 50 fills 80 bytes in each of the first 40 rows
    // and leaves the rest at 0.
    if (width != planeWidth || height != planeHeight)
        std::memset(plane, 0, planeWidth * planeHeight);
    // Blue, green, red, alpha in the buffer.
    constexpr std::array<int, 4> kByteOfChannel{2, 1, 0, 3};
    // Channel 0, red, is read from byte 2 of each pixel and channel 2, blue, from byte 0.
    const int byte = kByteOfChannel[std::size_t(channel)];
    const auto* bytes = static_cast<const std::uint8_t*>(pixels->bytes());
    // Straight colour by alpha and premultiplied colour, as imagelib's
    // unpremultiply gives it: min(255, round(c × 255 / a)), 0 where a is 0.
    static const std::vector<std::uint8_t> straightOf = [] {
        // One row of 256 entries for each alpha, found at a * 256 + c. The row for alpha 0 is
        // never filled and keeps its zeros. The table is built once, on the first call, and only
        // read afterwards, so the parallel rows share it without a lock.
        std::vector<std::uint8_t> table(256 * 256, 0);
        for (std::uint32_t a = 1; a < 256; ++a)
            for (std::uint32_t c = 0; c < 256; ++c)
                table[a * 256 + c] = std::uint8_t(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
        return table;
    }();
    // Rows can run in parallel because each task writes only its own rows of the plane and the
    // source is just read.
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, height, 16), [&](const tbb::blocked_range<std::size_t>& rows) {
        for (std::size_t y = rows.begin(); y < rows.end(); ++y) {
            const std::uint8_t* source = bytes + y * pixels->rowBytes();
            std::uint8_t* out = plane + y * planeWidth;
            // Alpha isn't premultiplied by anything, so it is copied as it is.
            if (channel == 3) {
                for (std::size_t x = 0; x < width; ++x)
                    out[x] = source[4 * x + 3];
                continue;
            }
            // Opaque pixels are their own straight colour: a run of them
            // is copied without the table.
            constexpr std::size_t kRun = 16;
            // Declared outside the loop so that the last loop goes on where the runs of 16 end: a
            // width of 40 takes two runs and then 8 single pixels.
            std::size_t x = 0;
            for (; x + kRun <= width; x += kRun) {
                const std::uint8_t* pixels = source + 4 * x;
                bool opaque = true;
                // One pixel that isn't opaque sends its whole run through the table. The result is
                // the same either way, as the table gives c back for alpha 255: (c * 255 + 127) /
                // 255 = c.
                for (std::size_t i = 0; i < kRun; ++i)
                    opaque &= pixels[4 * i + 3] == 255;
                if (opaque) {
                    for (std::size_t i = 0; i < kRun; ++i)
                        out[x + i] = pixels[4 * i + std::size_t(byte)];
                } else {
                    for (std::size_t i = 0; i < kRun; ++i)
                        out[x + i] = straightOf[std::size_t(pixels[4 * i + 3]) * 256 + pixels[4 * i + std::size_t(byte)]];
                }
            }
            for (; x < width; ++x)
                out[x] = straightOf[std::size_t(source[4 * x + 3]) * 256 + source[4 * x + std::size_t(byte)]];
        }
    });
    return true;
}

// Without an application object there is no main thread to compare with, and every thread counts
// as it.
bool onMainThread()
{
    return QCoreApplication::instance() == nullptr || QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

// The reverse of ZVOSF_Open_PSD_Layer_CompositeOperatorFromPSDstring for the codes both tables
// know. A code outside the table is logged and written as "norm", so its blend mode is lost in the
// file.
QString IMMagickWandOpenSave::psdKeyOfCompositeOperator(int code)
{
    for (const auto& [known, key] : kKeysOfCodes) {
        if (known == code)
            return QString::fromLatin1(key);
    }
    ZV_LOG(QStringLiteral("Unsuported CompositeOperator found: %1. Changing to Normal.").arg(code));
    return QStringLiteral("norm");
}

// Collects the palette's states by layer address, the kind of key beginPSDSaveIfNeeded uses to
// search m_groupExpansionToUse when it can't ask the palette itself. An address means something
// only while its layer lives. The map is empty off the main thread, without a document or without
// a palette.
std::map<const void*, bool> IMMagickWandOpenSave::groupExpansionSnapshot() const
{
    std::map<const void*, bool> states;
    const ZVDocumentLayersPalette* palette = onMainThread() ? ZVDocumentLayersPalette::shared() : nullptr;
    if (!m_documentToUse || !palette)
        return states;
    // Calls itself for nested groups, so groups inside a collapsed group are recorded too.
    const std::function<void(const IMGroupLayer&)> add = [&](const IMGroupLayer& parent) {
        for (const IMBaseLayer::Pointer& layer : parent.sublayers()) {
            if (const auto* group = dynamic_cast<const IMGroupLayer*>(layer.get())) {
                states[layer.get()] = palette->isItemExpandedInDocument(m_documentToUse->uniqueID(), *layer);
                add(*group);
            }
        }
    };
    add(*m_magickWand.rootLayer());
    return states;
}

// Flattens the layer tree once per save, at the first callback that needs it; later calls return
// at once. The layers, expansion states and link numbers end up in three lists of the same length
// with a shared index, which is the index the callbacks receive.
void IMMagickWandOpenSave::beginPSDSaveIfNeeded()
{
    if (m_savePSDStarted)
        return;
    m_savePSDStarted = true;
    m_savePSDLayers.clear();
    // Groups are followed by their members, top first, and an end marker.
    const std::function<void(const IMGroupLayer&)> add = [&](const IMGroupLayer& parent) {
        // A root holding A, a group G with B and C, and D gives the six records A, G, B, C, null,
        // D. The root itself gets neither a record nor a marker.
        for (const IMBaseLayer::Pointer& layer : parent.sublayers()) {
            m_savePSDLayers.push_back(layer);
            if (const auto* group = dynamic_cast<const IMGroupLayer*>(layer.get())) {
                add(*group);
                // The null entry is the end marker; everything that reads the list has to expect
                // it. An empty group still yields two records, itself and its marker.
                m_savePSDLayers.push_back(nullptr);
            }
        }
    };
    add(*m_magickWand.rootLayer());

    // The expansion states as the palette shows them when the save starts;
    // the palette belongs to the main thread.
    m_savePSDExpanded.assign(m_savePSDLayers.size(), false);
    const ZVDocumentLayersPalette* palette = onMainThread() ? ZVDocumentLayersPalette::shared() : nullptr;
    if (m_documentToUse && palette) {
        for (std::size_t index = 0; index < m_savePSDLayers.size(); ++index) {
            if (m_savePSDLayers[index] && m_savePSDLayers[index]->isGroupLayer())
                m_savePSDExpanded[index]
                    = palette->isItemExpandedInDocument(m_documentToUse->uniqueID(), *m_savePSDLayers[index]);
        }
    } else if (m_groupExpansionToUse) {
        for (std::size_t index = 0; index < m_savePSDLayers.size(); ++index) {
            // Markers search with a null key here; the test of the layer itself keeps them from
            // taking a state.
            const auto found = m_groupExpansionToUse->find(m_savePSDLayers[index].get());
            if (m_savePSDLayers[index] && found != m_groupExpansionToUse->end())
                m_savePSDExpanded[index] = found->second;
        }
    }

    // Linked sets numbered 1, 2, … in the order of their first layer.
    std::map<const ZVLinkedLayersGroup*, std::int32_t> numbers;
    std::int32_t counter = 1;
    m_savePSDLinkIDs.assign(m_savePSDLayers.size(), 0);
    for (std::size_t index = 0; index < m_savePSDLayers.size(); ++index) {
        const IMBaseLayer::Pointer& layer = m_savePSDLayers[index];
        // The conditional gives a temporary pointer, which this reference keeps alive until the
        // end of the pass.
        const std::shared_ptr<ZVLinkedLayersGroup>& linked = layer ? layer->linkedLayersGroup() : nullptr;
        if (!linked)
            continue;
        const IMMagickWand::LayerList members = linked->linkedLayers();
        // A set whose only member is this layer links nothing, so the layer keeps 0, the value for
        // unlinked.
        const bool alone = members.empty() || (members.size() == 1 && members.front() == layer);
        if (alone)
            continue;
        // An entry that already exists is left alone and its number reused; the counter moves only
        // for a new set. Layers from sets X, Y, X are numbered 1, 2, 1.
        auto [found, added] = numbers.emplace(linked.get(), counter);
        if (added)
            ++counter;
        m_savePSDLinkIDs[index] = found->second;
    }
}

// Null means either an end marker or an index outside the list, and callers can't tell the two
// apart: the callbacks below answer both alike. It also starts the save if no callback has done so
// yet.
std::shared_ptr<IMBaseLayer> IMMagickWandOpenSave::psdLayerAtSaveIndex(std::int32_t index)
{
    beginPSDSaveIfNeeded();
    if (index < 0 || std::size_t(index) >= m_savePSDLayers.size())
        return nullptr;
    return m_savePSDLayers[std::size_t(index)];
}

// Both conversions are answered with true and leave the layers alone, because unpremultipliedPlane
// converts while it copies into the caller's buffer. Nothing has to be turned back afterwards.
std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_UnpremultiplyLayers() { return true; }
std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_PremultiplyLayers() { return true; }

// Counts records, not layers: each group adds one more for its end marker.
std::optional<std::int64_t> IMMagickWandOpenSave::ZVOSF_Save_PSD_LayersCount()
{
    beginPSDSaveIfNeeded();
    return std::int64_t(m_savePSDLayers.size());
}

std::optional<platform::Point> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_Origin_atIndex(std::int32_t index)
{
    const IMBaseLayer::Pointer layer = psdLayerAtSaveIndex(index);
    return layer ? layer->layerOrigin() : platform::Point{};
}

std::optional<platform::Size> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_Size_atIndex(std::int32_t index)
{
    const IMBaseLayer::Pointer layer = psdLayerAtSaveIndex(index);
    return layer ? layer->layerSize() : platform::Size{};
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_HasLayerMask_atIndex(std::int32_t index)
{
    return maskOf(psdLayerAtSaveIndex(index)) != nullptr;
}

std::optional<QString> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_CompositeString_atIndex(std::int32_t index)
{
    const IMBaseLayer::Pointer layer = psdLayerAtSaveIndex(index);
    return layer ? psdKeyOfCompositeOperator(layer->compositeOperator()) : QStringLiteral("norm");
}

// The value is on the layer's own scale, the percent that percentOfPSDOpacity yields on opening,
// and isn't brought back to 0 to 255 here. Markers answer 0.
std::optional<int> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_Opacity_atIndex(std::int32_t index)
{
    const IMBaseLayer::Pointer layer = psdLayerAtSaveIndex(index);
    return layer ? int(layer->opacity()) : 0;
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_isClipping_atIndex(std::int32_t index)
{
    const IMBaseLayer::Pointer layer = psdLayerAtSaveIndex(index);
    const auto* clipping = dynamic_cast<const IMClippingMaskProtocol*>(layer.get());
    // Groups and layers that can't be edited are written as not clipping whatever their flag says.
    return layer && layer->isEditableLayer() && !layer->isGroupLayer() && clipping && clipping->isClippingMaskLayer();
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_preserveTr_atIndex(std::int32_t index)
{
    const IMBaseLayer::Pointer layer = psdLayerAtSaveIndex(index);
    const auto* bitmap = dynamic_cast<const IMBitmapLayer*>(layer.get());
    // A bitmap that isn't null implies a layer that isn't null, so the first test must stay ahead
    // of the calls on the layer.
    return bitmap && layer->isBitmapLayer() && !layer->isGroupLayer() && bitmap->preserveTransparency();
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_visible_atIndex(std::int32_t index)
{
    const IMBaseLayer::Pointer layer = psdLayerAtSaveIndex(index);
    return layer && layer->isVisible();
}

// Markers have no layer to take a name from and get this fixed one.
std::optional<QString> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_name_atIndex(std::int32_t index)
{
    const IMBaseLayer::Pointer layer = psdLayerAtSaveIndex(index);
    return layer ? layer->name() : QStringLiteral("End of layer group");
}

std::optional<platform::Point> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_Mask_Origin_atIndex(std::int32_t index)
{
    const std::shared_ptr<IMBitmapLayerMask> mask = maskOf(psdLayerAtSaveIndex(index));
    return mask ? mask->layerOrigin() : platform::Point{};
}

std::optional<platform::Size> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_Mask_Size_atIndex(std::int32_t index)
{
    const std::shared_ptr<IMBitmapLayerMask> mask = maskOf(psdLayerAtSaveIndex(index));
    return mask ? mask->layerSize() : platform::Size{};
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_MaskVisible_atIndex(std::int32_t index)
{
    const std::shared_ptr<IMBitmapLayerMask> mask = maskOf(psdLayerAtSaveIndex(index));
    return mask && mask->isVisible();
}

// Mirrors attachMask, which turns colour 0 into edge type 1 and any other colour into 0. A mask
// opened with a default colour of 128 is therefore saved with 255, as is a record without a mask.
std::optional<int> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_MaskDefaultColor_atIndex(std::int32_t index)
{
    const std::shared_ptr<IMBitmapLayerMask> mask = maskOf(psdLayerAtSaveIndex(index));
    // Edge type 1 hides what lies outside the mask.
    return mask && mask->edgeType() == 1 ? 0 : 255;
}

// The flag belongs to the layer, not to the mask, so it is answered even for a layer that has no
// mask at present.
std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_MaskLinked_atIndex(std::int32_t index)
{
    const IMMaskableLayerProtocol* owner = maskableOf(psdLayerAtSaveIndex(index));
    return owner && owner->isLinkedWithMask();
}

// Reads m_saveImagePixelsHolder and not the layer list, so it doesn't start the list. Without a
// buffer or a holder the answer is false.
std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_Preview_GetBytesOfRGBAForChannel(int channel,
                                                                                        std::uint8_t* intoBuffer)
{
    return intoBuffer && m_saveImagePixelsHolder
        && m_saveImagePixelsHolder->ZVOSF_Save_PSD_Preview_GetBytesOfRGBAForChannel(channel, intoBuffer);
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_GetBytesOfLayerAtIndex(std::int32_t index,
                                                                                    int ofRGBAForChannel,
                                                                                    std::uint8_t* intoBuffer)
{
    if (!intoBuffer)
        return false;
    const IMBaseLayer::Pointer layer = psdLayerAtSaveIndex(index);
    // Groups and markers have no pixels of their own; this counts as success and leaves the buffer
    // as the caller passed it.
    if (!layer || layer->isGroupLayer())
        return true;
    // Fails for layers without a pixel holder, among them a text layer whose rasterized copy
    // hasn't been prepared.
    return unpremultipliedPlane(planesHolderOf(layer), layer->layerSize(), ofRGBAForChannel, intoBuffer);
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_Layer_GetMaskBytesOfLayerAtIndex(std::int32_t index,
                                                                                        std::uint8_t* intoBuffer)
{
    if (!intoBuffer)
        return false;
    const IMBaseLayer::Pointer layer = psdLayerAtSaveIndex(index);
    // Only markers are let through here. A group goes on, because unlike its pixels its mask is
    // real and has to be written.
    if (!layer)
        return true;
    const std::shared_ptr<IMBitmapLayerMask> mask = maskOf(layer);
    // A layer without a mask is a failure here, so ZVOSF_Save_PSD_Layer_HasLayerMask_atIndex is
    // the question to ask first.
    if (!mask || !mask->isBitmapLayer() || !mask->layerPixelsHolder())
        return false;
    // The second argument follows the same rule as the default colour answered above, which keeps
    // the plane and the record in agreement.
    return mask->layerPixelsHolder()->ZVOSF_Save_PSD_Layer_GetMaskBytesintoBuffer(intoBuffer,
                                                                                 mask->edgeType() == 1 ? 0 : 255);
}

std::optional<platform::Size> IMMagickWandOpenSave::ZVOSF_Save_PSD_GetImageResolution()
{
    return m_magickWand.imageResolution();
}

std::optional<int> IMMagickWandOpenSave::ZVOSF_Save_PSD_GetImageResolutionUnits()
{
    return int(m_magickWand.imageUnits());
}

std::optional<QVariantList> IMMagickWandOpenSave::ZVOSF_Save_PSD_GuidesArray() { return ZVOSF_Save_ZVM_GuidesArray(); }

// Has to run before the planes of a text layer are asked for, since they are read from the copy
// made here. Other layers, groups and markers need nothing and answer true.
std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_PrepareRasterizedVersionIfNeededAtIndex(std::int32_t index)
{
    const IMBaseLayer::Pointer layer = psdLayerAtSaveIndex(index);
    auto* bitmap = dynamic_cast<IMBitmapLayer*>(layer.get());
    if (!layer || !bitmap || !isUnrasterizedText(*layer))
        return true;
    bitmap->TT_saveTempRasterizedPixelsHolder();
    // Success is judged by whether the copy exists now, not by a result of the call before.
    return bitmap->TT_getTempRasterizedPixelsHolder() != nullptr;
}

// Picks layers by the same test as the preparation, so it drops copies for those layers only. It
// answers true even when there was nothing to drop.
std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_RelaseRasterizedVersionIfNeededAtIndex(std::int32_t index)
{
    const IMBaseLayer::Pointer layer = psdLayerAtSaveIndex(index);
    auto* bitmap = dynamic_cast<IMBitmapLayer*>(layer.get());
    if (layer && bitmap && isUnrasterizedText(*layer))
        bitmap->TT_releaseTempRasterizedPixelsHolder();
    return true;
}

// Gives one number per record, in record order, with 0 for markers and unlinked layers.
std::optional<std::vector<std::uint16_t>> IMMagickWandOpenSave::ZVOSF_Save_PSD_LinkedLayersGroupsIDs()
{
    beginPSDSaveIfNeeded();
    std::vector<std::uint16_t> ids;
    ids.reserve(m_savePSDLinkIDs.size());
    for (std::int32_t id : m_savePSDLinkIDs)
        ids.push_back(std::uint16_t(id));
    // Only a save on the main thread keeps the numbers in the layers: one
    // on another thread must not touch the model.
    if (onMainThread()) {
        // Unlinked layers get 0 here, which replaces a number they may still carry from an earlier
        // opening or save.
        for (std::size_t index = 0; index < m_savePSDLayers.size(); ++index) {
            if (m_savePSDLayers[index])
                m_savePSDLayers[index]->setLinkGroupID(m_savePSDLinkIDs[index]);
        }
    }
    return ids;
}

// True for a group's record and for its end marker; ZVOSF_Save_PSD_LayerIsGroupEnd_AtIndex tells
// them apart. In the list A, G, B, C, null, D that means indexes 1 and 4, of which only 4 is an
// end.
std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_LayerIsGroup_AtIndex(std::int32_t index)
{
    const IMBaseLayer::Pointer layer = psdLayerAtSaveIndex(index);
    return !layer || layer->isGroupLayer();
}

// An index outside the list also answers true, so the caller has to stay below the layer count.
std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_LayerIsGroupEnd_AtIndex(std::int32_t index)
{
    return psdLayerAtSaveIndex(index) == nullptr;
}

// Reads the states stored at the start, so folding a group in the palette during the save doesn't
// change the file. Plain layers, markers and indexes outside the list answer false.
std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_PSD_LayerIsExpanded_AtIndex(std::int32_t index)
{
    beginPSDSaveIfNeeded();
    return index >= 0 && std::size_t(index) < m_savePSDExpanded.size() && m_savePSDExpanded[std::size_t(index)];
}
