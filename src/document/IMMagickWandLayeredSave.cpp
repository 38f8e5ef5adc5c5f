// Saving the layered format: the data source that describes the document's
// rulers, layers, masks and text layers to the framework, by index into the
// layer order that the layered loader rebuilds.

#include "document/IMMagickWandOpenSave.h"

#include "document/ZVDocument.h"
#include "document/ZVDocumentServices.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVLinkedLayersGroup.h"
#include "model/ZVTextToolInterface.h"

#include <algorithm>
#include <cmath>

namespace {

// A rulers dictionary flag: YES only when the stored value is YES.
std::optional<bool> rulersFlag(const ZVDocument* document, const char* key)
{
    // With no document the answer is a definite false, not an empty optional, so the flag getters
    // below answer in every case.
    if (!document)
        return false;
    const QVariant value = document->rulersDictionary().value(QString::fromLatin1(key));
    // The type test matters because QVariant::toBool also converts numbers and strings. A stored
    // integer 1 or the text "true" would convert to true, but counts as false here, and so does a
    // missing key.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

IMMaskableLayerProtocol* maskable(const std::shared_ptr<IMBaseLayer>& layer)
{
    // A dynamic_cast of a null pointer gives null, so a bad index and a layer that does not
    // support masks look the same to the callers, which need just one null test.
    return dynamic_cast<IMMaskableLayerProtocol*>(layer.get());
}

std::shared_ptr<IMBitmapLayerMask> layerMaskOf(const std::shared_ptr<IMBaseLayer>& layer)
{
    // Null comes back from any of three steps: no layer at the index, a layer that cannot have a
    // mask, or one that has none. The mask getters below turn all three into the same empty value.
    IMMaskableLayerProtocol* owner = maskable(layer);
    return owner ? owner->layerMask() : nullptr;
}

// What the text tool keeps of an unrasterized text layer; none for any other layer.
std::optional<ZVTextLayerRecord> textLayer(const std::shared_ptr<IMBaseLayer>& layer)
{
    if (!layer || !layer->isTextLayer())
        return std::nullopt;
    // The text tool may not be installed. A text layer then has no record, so the code below
    // handles it like other layers: if it is also a bitmap layer, it is saved with its pixels
    // instead of as text.
    ZVTextToolInterface* textTool = ZVTextToolInterface::installed();
    return textTool ? textTool->textLayerRecord(*layer) : std::nullopt;
}

// The pixels of a bitmap layer or mask (paged in); none otherwise.
ZVImageBuffer::Pointer bufferOf(const std::shared_ptr<IMBaseLayer>& layer)
{
    // The null test has to come first, and the isBitmapLayer() test is what permits the unchecked
    // static_cast below. Layers with a text record are refused although they may be bitmap layers,
    // so their pixels are not handed out beside their text.
    if (!layer || !layer->isBitmapLayer() || layer->isGroupLayer() || textLayer(layer))
        return nullptr;
    const ZVLayerPixelsHolder::Pointer& holder = static_cast<IMBitmapLayer&>(*layer).layerPixelsHolder();
    return holder ? holder->_imageBuffer() : nullptr;
}

// Whether the layers palette shows the layer's row expanded in the document.
bool isItemExpandedInDocument(const ZVDocument* document, const IMBaseLayer& layer)
{
    const ZVDocumentLayersPalette* palette = ZVDocumentLayersPalette::shared();
    // A missing document or palette counts as collapsed. The row is looked up by the document's
    // unique ID together with the layer.
    return document && palette && palette->isItemExpandedInDocument(document->uniqueID(), layer);
}

} // namespace

std::shared_ptr<IMBaseLayer> IMMagickWandOpenSave::layerAtSaveIndex(std::int32_t index)
{
    // The list is taken once and then reused, so an index means the same layer from one getter to
    // the next even if the model's tree changes in between. ZVOSF_Save_ZVM_LayersCount replaces
    // it; this line just covers a getter that is asked before the count.
    if (m_saveLayers.empty())
        m_saveLayers = m_magickWand.orderedLayersList();
    // With three layers, indexes 0 to 2 find a layer, while -1 and 3 give null. The getters rely
    // on that null and answer with a neutral value instead of failing.
    if (index < 0 || std::size_t(index) >= m_saveLayers.size())
        return nullptr;
    return m_saveLayers[std::size_t(index)];
}

std::shared_ptr<IMBitmapLayer> IMMagickWandOpenSave::maskAtSaveIndex(std::int32_t index) const
{
    // Masks are read straight from the model on each call, unlike the layers, which go through
    // m_saveLayers. The mask list must therefore keep its order while a save walks through it.
    const IMMagickWand::MaskList& masks = m_magickWand.masks();
    if (index < 0 || std::size_t(index) >= masks.size())
        return nullptr;
    return masks[std::size_t(index)];
}

// Rulers.

std::optional<QVariantMap> IMMagickWandOpenSave::ZVOSF_Save_ZVM_GetRulersInfoDictionary()
{
    return m_documentToUse ? m_documentToUse->ZVOSF_DocumentRulersInfo() : QVariantMap();
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_RulersVisible()
{
    return rulersFlag(m_documentToUse, "ZVRulersVisibleKey");
}

std::optional<std::int64_t> IMMagickWandOpenSave::ZVOSF_Save_ZVM_RulersMeasurementUnits()
{
    // A missing key gives an invalid QVariant, which converts to 0. No document, no stored unit
    // and a stored 0 therefore all read as 0.
    return m_documentToUse
        ? m_documentToUse->rulersDictionary().value(QStringLiteral("ZVRulersMeasurementUnitKey")).toLongLong()
        : 0;
}

std::optional<platform::Point> IMMagickWandOpenSave::ZVOSF_Save_ZVM_RulersOffset()
{
    if (!m_documentToUse)
        return platform::Point{};
    // The offset is kept in the dictionary as text, so it is parsed here instead of being
    // converted by QVariant.
    return pointFromString(m_documentToUse->rulersDictionary().value(QStringLiteral("ZVRulersOffsetKey")).toString());
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_GridVisible()
{
    // This flag and the snapping and guide flags that follow differ just in their dictionary key.
    // A key that does not match the one the document stores under raises no error; the flag simply
    // reads as false.
    return rulersFlag(m_documentToUse, "ZVGridVisibleKey");
}
std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_SnapTo_Guides()
{
    return rulersFlag(m_documentToUse, "ZVSnapToGuides");
}
std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_SnapTo_Grid() { return rulersFlag(m_documentToUse, "ZVSnapToGrid"); }
std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_SnapTo_Layers()
{
    return rulersFlag(m_documentToUse, "ZVSnapToLayers");
}
std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_SnapTo_Bounds()
{
    return rulersFlag(m_documentToUse, "ZVSnapToDocumentBounds");
}
std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_GuidesHidden()
{
    return rulersFlag(m_documentToUse, "ZVGuidesHiddenKey");
}
std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_GuidesLocked()
{
    return rulersFlag(m_documentToUse, "ZVGuidesLockedKey");
}

std::optional<QVariantList> IMMagickWandOpenSave::ZVOSF_Save_ZVM_GuidesArray()
{
    QVariantList guides;
    if (!m_documentToUse)
        return guides;
    // A missing guides key converts to an empty list, so the loop does not run and the result is
    // an empty list.
    for (const QVariant& entry : m_documentToUse->rulersDictionary().value(QStringLiteral("ZVGuidesArrayKey")).toList()) {
        const QVariantMap guide = entry.toMap();
        // Each guide is rewritten from the document's keys to the short keys of the saved form. An
        // entry that is not a map still adds a guide, with both values invalid, so the number of
        // guides stays the same.
        guides.append(QVariantMap{{QStringLiteral("_ORIENT_"), guide.value(QStringLiteral("ZVGuideOrientationKey"))},
                                  {QStringLiteral("_POS_"), guide.value(QStringLiteral("ZVGuidePositionKey"))}});
    }
    return guides;
}

// Layers.

std::optional<std::int64_t> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayersCount()
{
    // The order is taken afresh here even if a list is already held. Asking for the count
    // therefore starts a new numbering, and indexes obtained before it may no longer point to the
    // same layers.
    m_saveLayers = m_magickWand.orderedLayersList();
    return std::int64_t(m_saveLayers.size());
}

std::optional<platform::Size> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerSizeAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBaseLayer> layer = layerAtSaveIndex(index);
    // Groups and layers without a bitmap report a zero size. Text layers are not filtered out
    // here, so one that is a bitmap layer reports its size although bufferOf gives no pixels for
    // it.
    if (!layer || layer->isGroupLayer() || !layer->isBitmapLayer())
        return platform::Size{};
    return layer->layerSize();
}

std::optional<platform::Point> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerOriginAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBaseLayer> layer = layerAtSaveIndex(index);
    // Unlike the size, the origin is answered for groups too; a zero point is the fallback for a
    // bad index alone.
    return layer ? layer->layerOrigin() : platform::Point{};
}

std::optional<QString> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayernameAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBaseLayer> layer = layerAtSaveIndex(index);
    return layer ? layer->name() : QString();
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerVisibleAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBaseLayer> layer = layerAtSaveIndex(index);
    return layer && layer->isVisible();
}

std::optional<std::int64_t> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerOpacityAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBaseLayer> layer = layerAtSaveIndex(index);
    // The fallback 100 is the same opacity that loadFlatImage gives the layers it adds for further
    // pages.
    return layer ? layer->opacity() : 100;
}

std::optional<std::int64_t> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerBlendingModeAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBaseLayer> layer = layerAtSaveIndex(index);
    // The fallback 39 is likewise the operator that loadFlatImage sets on added layers; the two
    // places should change together.
    return layer ? layer->compositeOperator() : 39;
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerIsClippingAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBaseLayer> layer = layerAtSaveIndex(index);
    const auto* clipping = dynamic_cast<const IMClippingMaskProtocol*>(layer.get());
    // The cast accepts a null layer, so the tests can follow in one expression. Groups and layers
    // that are not editable answer false even when they implement the clipping protocol.
    return layer && layer->isEditableLayer() && !layer->isGroupLayer() && clipping && clipping->isClippingMaskLayer();
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerPreserveTransparencyAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBaseLayer> layer = layerAtSaveIndex(index);
    const auto* bitmap = dynamic_cast<const IMBitmapLayer*>(layer.get());
    return bitmap && bitmap->preserveTransparency();
}

std::optional<QString> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerIDAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBaseLayer> layer = layerAtSaveIndex(index);
    return layer ? layer->uniqueID() : QString();
}

std::optional<QList<qint64>> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerLinkedIndexesAtIndex(std::int32_t index)
{
    QList<qint64> indexes;
    const std::shared_ptr<IMBaseLayer> layer = layerAtSaveIndex(index);
    // The early return gives an empty list for a bad index as well as for an unlinked layer. The
    // call to layerAtSaveIndex above also fills m_saveLayers, which the search below depends on.
    if (!layer || !layer->linkedLayersGroup())
        return indexes;
    for (const std::shared_ptr<IMBaseLayer>& member : layer->linkedLayersGroup()->linkedLayers()) {
        // Members are matched by pointer identity and turned into positions in the save order.
        // With saved layers A, B, C and a group of A and C, the result is 0 and 2. The layer's own
        // index is included if its group lists it, and a member that is not in the saved list is
        // left out.
        const auto found = std::find(m_saveLayers.begin(), m_saveLayers.end(), member);
        if (found != m_saveLayers.end())
            indexes.append(qint64(found - m_saveLayers.begin()));
    }
    return indexes;
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerIsTextAtIndex(std::int32_t index)
{
    // This uses the same record as the attributed string, frame and offset getters, so a layer is
    // called text exactly when those have something to give.
    return textLayer(layerAtSaveIndex(index)).has_value();
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerHasPixelDataAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBaseLayer> layer = layerAtSaveIndex(index);
    // These are the tests that bufferOf makes, so a false here goes with empty pixel data. A true
    // does not promise bytes, because the layer may still have no pixels holder or buffer.
    return layer && !layer->isGroupLayer() && !textLayer(layer) && layer->isBitmapLayer();
}

std::optional<std::shared_ptr<QTextDocument>> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerAttributedStringAtIndex(
    std::int32_t index)
{
    const std::optional<ZVTextLayerRecord> text = textLayer(layerAtSaveIndex(index));
    return text ? text->attributedString : nullptr;
}

std::optional<float> IMMagickWandOpenSave::ZVOSF_Save_ZVM_DocumentZoom()
{
    // The controller and the view may each be missing, for instance when the document has no
    // window. The zoom is then written as 1.
    const ZVDocumentWindowController* controller = m_documentToUse ? m_documentToUse->mainWindowController() : nullptr;
    const ZVDocumentCanvasView* view = controller ? controller->mainView() : nullptr;
    return view ? view->zoom() : 1.0f;
}

std::optional<QVariantMap> IMMagickWandOpenSave::ZVOSF_Save_ZVM_CustomMetaDataDict()
{
    QVariantMap metadata = m_documentToUse ? m_documentToUse->ZVOSF_CustomClearedMetadata() : QVariantMap();
    QVariantList expansion;
    // The layers come from the model and not from m_saveLayers, so this getter does not depend on
    // the count having been asked. Each layer gets an entry, not just the groups, and is
    // identified by its unique ID because no index is stored.
    for (const std::shared_ptr<IMBaseLayer>& layer : m_magickWand.orderedLayersList()) {
        const bool expanded = isItemExpandedInDocument(m_documentToUse, *layer);
        expansion.append(QVariantMap{{QStringLiteral("_STATE_"), expanded}, {QStringLiteral("_ID_"), layer->uniqueID()}});
    }
    // QVariantMap::insert replaces a value under the same key, so expansion states left in the
    // document's metadata from before are overwritten by the current ones.
    metadata.insert(QStringLiteral("_LAYERGROUPS_EXPANSION_STATES_"), expansion);
    return metadata;
}

std::optional<QVariantMap> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerCustomInfoDictAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBaseLayer> layer = layerAtSaveIndex(index);
    if (!layer)
        return QVariantMap();
    QVariantMap info = layer->ZVOSF_LayerCustomInfoDictionary();
    // Just groups carry the expanded flag. It comes from the layers palette at the time of saving
    // and overrides any value the layer's own dictionary holds under that key.
    if (layer->isGroupLayer())
        info.insert(QStringLiteral("_GROUP_IS_EXPANDED_"),
                    isItemExpandedInDocument(m_documentToUse, *layer));
    return info;
}

std::optional<platform::Rect> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerTextViewFrameAtIndex(std::int32_t index)
{
    const std::optional<ZVTextLayerRecord> text = textLayer(layerAtSaveIndex(index));
    return text ? text->textViewFrame : platform::zeroRect;
}

std::optional<std::int64_t> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerRowBytesAtIndex(std::int32_t index)
{
    // The row length and the pixel data both come through bufferOf, so they describe the same
    // buffer. Taking one of them from elsewhere could give a stride that does not fit the bytes.
    const ZVImageBuffer::Pointer buffer = bufferOf(layerAtSaveIndex(index));
    return buffer ? std::int64_t(buffer->rowBytes()) : 0;
}

std::optional<QByteArray> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerNativePixelsDataAtIndex(std::int32_t index)
{
    const ZVImageBuffer::Pointer buffer = bufferOf(layerAtSaveIndex(index));
    return buffer ? buffer->ZVOSF_NativePixelsDataNoCopy() : QByteArray();
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerLinkedWithmaskAtIndex(std::int32_t index)
{
    // The shared pointer returned by layerAtSaveIndex is gone after this statement. The raw owner
    // stays valid because m_saveLayers still holds the layer, so that list must not be changed
    // before the next line.
    const IMMaskableLayerProtocol* owner = maskable(layerAtSaveIndex(index));
    return owner && owner->isLinkedWithMask();
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerHasMaskAtIndex(std::int32_t index)
{
    const IMMaskableLayerProtocol* owner = maskable(layerAtSaveIndex(index));
    return owner && owner->hasLayerMask();
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerMaskVisibleAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBitmapLayerMask> mask = layerMaskOf(layerAtSaveIndex(index));
    // False means either a hidden mask or no mask at all; ZVOSF_Save_ZVM_LayerHasMaskAtIndex tells
    // the two apart.
    return mask && mask->isVisible();
}

std::optional<bool> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerIsEditingMaskAtIndex(std::int32_t index)
{
    const IMMaskableLayerProtocol* owner = maskable(layerAtSaveIndex(index));
    return owner && owner->isEditingMask();
}

std::optional<platform::Size> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerMaskSizeAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBitmapLayerMask> mask = layerMaskOf(layerAtSaveIndex(index));
    return mask ? mask->layerSize() : platform::Size{};
}

std::optional<platform::Point> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerMaskOriginAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBitmapLayerMask> mask = layerMaskOf(layerAtSaveIndex(index));
    return mask ? mask->layerOrigin() : platform::Point{};
}

std::optional<QString> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerMaskNameAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBitmapLayerMask> mask = layerMaskOf(layerAtSaveIndex(index));
    return mask ? mask->name() : QString();
}

std::optional<QString> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerMaskIDAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBitmapLayerMask> mask = layerMaskOf(layerAtSaveIndex(index));
    return mask ? mask->uniqueID() : QString();
}

std::optional<std::int64_t> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerMaskEdgeTypeAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBitmapLayerMask> mask = layerMaskOf(layerAtSaveIndex(index));
    // The edge type passes through a signed 32-bit integer before it is widened, so a negative
    // value keeps its sign. A layer without a mask answers 0.
    return mask ? std::int64_t(std::int32_t(mask->edgeType())) : 0;
}

std::optional<std::int64_t> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerMaskRowBytesAtIndex(std::int32_t index)
{
    // A layer mask goes through the same tests as a layer, so it must report itself as a bitmap
    // layer for its row length and pixels to be saved.
    const ZVImageBuffer::Pointer buffer = bufferOf(layerMaskOf(layerAtSaveIndex(index)));
    return buffer ? std::int64_t(buffer->rowBytes()) : 0;
}

std::optional<QByteArray> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerMaskNativePixelsDataAtIndex(std::int32_t index)
{
    const ZVImageBuffer::Pointer buffer = bufferOf(layerMaskOf(layerAtSaveIndex(index)));
    return buffer ? buffer->ZVOSF_NativePixelsDataNoCopy() : QByteArray();
}

std::optional<platform::Point> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerDrawOffsetPointAtIndex(std::int32_t index)
{
    const std::optional<ZVTextLayerRecord> text = textLayer(layerAtSaveIndex(index));
    return text ? text->drawOffset : platform::Point{};
}

std::optional<std::int64_t> IMMagickWandOpenSave::ZVOSF_Save_ZVM_LayerCenterPointAtIndex(std::int32_t index)
{
    const std::optional<ZVTextLayerRecord> text = textLayer(layerAtSaveIndex(index));
    if (!text || !text->containerCenter)
        return 0;
    // The centre is stored as whole hundredths, cut towards zero: 10.259 becomes 1025 and -2.718
    // becomes -271, not -272. A result of 0 can also mean that the text has no container centre.
    return std::int64_t(std::trunc(*text->containerCenter * 100.0f));
}

// Saved masks.

std::optional<std::int64_t> IMMagickWandOpenSave::ZVOSF_Save_ZVM_MasksCount()
{
    // This count and maskAtSaveIndex read the same live list, so a count stays valid only while no
    // mask is added or removed.
    return std::int64_t(m_magickWand.masks().size());
}

std::optional<platform::Size> IMMagickWandOpenSave::ZVOSF_Save_ZVM_MaskSizeAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBitmapLayer> mask = maskAtSaveIndex(index);
    // As with layers, an index out of range gives a neutral value here and in the getters below:
    // zero geometry, an empty string, 0 or no bytes.
    return mask ? mask->layerSize() : platform::Size{};
}

std::optional<platform::Point> IMMagickWandOpenSave::ZVOSF_Save_ZVM_MaskOriginAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBitmapLayer> mask = maskAtSaveIndex(index);
    return mask ? mask->layerOrigin() : platform::Point{};
}

std::optional<QString> IMMagickWandOpenSave::ZVOSF_Save_ZVM_MaskNameAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBitmapLayer> mask = maskAtSaveIndex(index);
    return mask ? mask->name() : QString();
}

std::optional<QString> IMMagickWandOpenSave::ZVOSF_Save_ZVM_MaskIDAtIndex(std::int32_t index)
{
    const std::shared_ptr<IMBitmapLayer> mask = maskAtSaveIndex(index);
    return mask ? mask->uniqueID() : QString();
}

std::optional<std::int64_t> IMMagickWandOpenSave::ZVOSF_Save_ZVM_MaskRowBytesAtIndex(std::int32_t index)
{
    // Saved masks share bufferOf with layers and layer masks, so a change to its tests affects all
    // three kinds of pixel data.
    const ZVImageBuffer::Pointer buffer = bufferOf(maskAtSaveIndex(index));
    return buffer ? std::int64_t(buffer->rowBytes()) : 0;
}

std::optional<QByteArray> IMMagickWandOpenSave::ZVOSF_Save_ZVM_MaskNativePixelsDataAtIndex(std::int32_t index)
{
    const ZVImageBuffer::Pointer buffer = bufferOf(maskAtSaveIndex(index));
    return buffer ? buffer->ZVOSF_NativePixelsDataNoCopy() : QByteArray();
}
