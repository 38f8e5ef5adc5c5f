// Opening a layered document: the layers, masks, text layers and document
// state that the framework's layered callbacks build in the image model.

#include "document/IMMagickWandOpenSave.h"

#include "document/ZVDocument.h"
#include "document/ZVVersionsComparator.h"
#include "imagelib/ChannelPermute.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMMask.h"
#include "model/IMRootLayer.h"
#include "model/ZVLinkedLayersGroup.h"
#include "model/ZVSharedInfoManager.h"
#include "model/ZVTextToolInterface.h"
#include "opensave/DecodedPage.h"
#include "platform/UndoManager.h"

#include <cmath>

namespace {

using LoadAnswer = ZVOS_OpenSaveDelegate::LoadAnswer;

// Reports a value that cannot be used, with code 0 and the reason as the description.
// missingPixelData differs only in its code, ZVOSDamagedImageError, which lets a caller tell
// unusable pixels from other bad values.
platform::Error badLayerData(const QString& reason)
{
    return platform::Error(ZVOpenSaveErrorDomain, 0, {{platform::Error::LocalizedDescriptionKey, reason}});
}

platform::Error missingPixelData(const QString& reason)
{
    return platform::Error(ZVOpenSaveErrorDomain, ZVOSDamagedImageError,
                           {{platform::Error::LocalizedDescriptionKey, reason}});
}

bool isKnownBlendCode(int code, bool isGroup)
{
    // Code 63 passes for a group whatever the list of modes holds; for another layer it passes
    // only if the list has it.
    if (isGroup && code == 63)
        return true;
    // Separators stand in the same list as the modes, so a code that matches one of them must not
    // count.
    for (const ZVSharedInfoManager::BlendMode& mode : ZVSharedInfoManager::sharedInstance()->compositeModes()) {
        if (!mode.isSeparator() && mode.code == code)
            return true;
    }
    return false;
}

bool isFinitePoint(platform::Point point) { return std::isfinite(point.x) && std::isfinite(point.y); }

// The pixels as a holder over the bytes, which the buffer takes over; red and
// blue exchanged first for another architecture.
ZVLayerPixelsHolder::Pointer holderOverPixels(platform::Size size, std::int64_t rowBytes, int architecture,
                                              ZVOS_PixelsBuffer& bytes)
{
    // A size must be a whole number from 1 to 2^30 on each side, so the casts below lose nothing:
    // 100.5 is refused, and so is NaN, for which these comparisons fail.
    const bool whole = size.width >= 1 && size.height >= 1 && size.width == std::floor(size.width)
        && size.height == std::floor(size.height) && size.width <= double(1 << 30) && size.height <= double(1 << 30);
    // A row may be longer than its pixels but not shorter: 100 pixels of 4 bytes need rowBytes of
    // at least 400. On a refusal the bytes stay with the caller.
    if (!bytes || !whole || rowBytes < std::int64_t(size.width) * 4)
        return nullptr;
    const auto width = std::size_t(size.width);
    const auto height = std::size_t(size.height);
    if (architecture != 0) {
        const imagelib::BufferDescription pixels{bytes.get(), height, width, std::size_t(rowBytes)};
        // Works in place, source and target being the same description. It has to run before
        // release() below, after which the handle no longer gives the bytes.
        imagelib::permuteChannels(pixels, pixels, imagelib::kSwapFirstAndThirdChannel);
    }
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithPixelsData(bytes.release(), width, height,
                                                                      std::size_t(rowBytes));
    return buffer ? ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(std::move(buffer)) : nullptr;
}

// The checks every layer callback makes before it builds anything.
std::optional<platform::Error> checkLayerValues(const ZVOS_ZVMLayerInfo& layer, bool isGroup)
{
    // The first check that fails gives the answer, and std::nullopt means that all passed. The
    // callbacks run this before they take the pixels, so a refused layer costs no conversion.
    if (layer.layerOpacity < 0 || layer.layerOpacity > 100)
        return badLayerData(QStringLiteral("opacity %1 is outside 0 to 100").arg(layer.layerOpacity));
    if (!isKnownBlendCode(layer.compositeOp, isGroup))
        return badLayerData(QStringLiteral("blend code %1 is unknown").arg(layer.compositeOp));
    // The mask's origin matters only when there is a mask; without one its value is ignored and
    // cannot fail the layer.
    if (!isFinitePoint(layer.layerOrigin) || (layer.hasLayerMask && !isFinitePoint(layer.maskOrigin)))
        return badLayerData(QStringLiteral("the origin is not a number"));
    return std::nullopt;
}

// The mask of step 4: opacity 100, blend code 39, the mask's own ID,
// visibility and edge type (1 for a stored -1).
LoadAnswer attachLayerMask(ZVOS_ZVMLayerInfo& info, const std::shared_ptr<IMBaseLayer>& layer)
{
    auto* maskable = dynamic_cast<IMMaskableLayerProtocol*>(layer.get());
    // No mask in the file, or a layer that cannot carry one, is no error: the answer is the same
    // std::nullopt as after a mask was attached.
    if (!info.hasLayerMask || !maskable)
        return std::nullopt;
    // This empties the mask bytes in info, so the function can attach a given mask only once.
    ZVLayerPixelsHolder::Pointer holder = holderOverPixels(info.maskSize, info.maskRowBytes, info.fileArchitecture,
                                                           info.maskArchitectureBytes);
    if (!holder)
        return missingPixelData(QStringLiteral("the layer mask's pixels are missing"));
    const IMBitmapLayerMask::Pointer mask = IMBitmapLayerMask::initWithWandContainer(holder, info.maskName);
    mask->setLayerOrigin(info.maskOrigin);
    mask->setCompositeOperator(39);
    mask->setVisible(true);
    mask->setUniqueID(info.maskID);
    mask->setPreserveTransparency(false);
    mask->setIsClippingMaskLayer(false);
    mask->setIsEditingMask(false);
    mask->setVisible(info.maskVisible);
    // Keeps the low 32 bits and reads them as signed. A stored -1 widens to 64 one bits, is cut to
    // 32, reads as -1 again and becomes 1; a stored 2 stays 2.
    const std::int32_t edgeType = std::int32_t(std::uint32_t(std::uint64_t(info.layerMaskEdgeType)));
    mask->setEdgeType(edgeType == -1 ? 1 : edgeType);
    // The mask learns its layer before the layer takes it, so it is never attached without a
    // parent.
    mask->setMaskParentLayer(layer);
    maskable->setLayerMask(mask);
    return std::nullopt;
}

// All but the name and the origin, which a text layer takes when it is made.
void setLayerAppearance(IMBaseLayer& layer, const ZVOS_ZVMLayerInfo& info)
{
    layer.setOpacity(info.layerOpacity);
    layer.setCompositeOperator(info.compositeOp);
    layer.setVisible(info.isVisble);
    // placeLoadedLayer files the layer under this ID, so the appearance must be set before the
    // layer is placed.
    layer.setUniqueID(info.uniqueID);
}

void setLayerProperties(IMBaseLayer& layer, const ZVOS_ZVMLayerInfo& info)
{
    layer.setName(info.name);
    layer.setLayerOrigin(info.layerOrigin);
    setLayerAppearance(layer, info);
}

void setMaskFlags(IMBaseLayer& layer, const ZVOS_ZVMLayerInfo& info)
{
    // A layer without the mask protocol is left alone. The callers set the linked flag once more
    // after attachLayerMask, so the file's value stands whatever attaching the mask does to it.
    if (auto* maskable = dynamic_cast<IMMaskableLayerProtocol*>(&layer)) {
        maskable->setIsEditingMask(info.isEditingMask);
        maskable->setIsLinkedWithMask(info.linkedWithMask);
    }
}

} // namespace

void IMMagickWandOpenSave::beginLayeredOpenIfNeeded()
{
    // The callbacks that add layers or masks, and the one that loads the image, call this first.
    // Only the first call of an open gets past this line; a later one would wipe the layers
    // already placed. endLayeredOpenOrSave clears the flag, which lets the next open start afresh.
    if (m_layeredOpenStarted)
        return;
    m_layeredOpenStarted = true;
    m_layeredPixelsTaken = 0;
    m_layerID2LayerMapping.clear();
    m_layerGroupsStack.clear();
    m_expandedGroups.clear();
    // The file's layers replace whatever the model held, as in a revert.
    m_magickWand._newLoadCommonWithBuffer(ZVImageBuffer::initWithSize({1, 1}), false);
    // Whatever sublayers the load from the 1×1 buffer leaves under the root go, so that the tree
    // holds the file's layers alone.
    m_magickWand.rootLayer()->removeAllSublayers();
}

bool IMMagickWandOpenSave::takeLayeredPixels(platform::Size size)
{
    // Sides are rounded up before they are multiplied: 10.2 × 5 counts as 11 × 5 = 55 pixels. The
    // sum grows even when the answer is false, and a total exactly at the maximum still passes.
    // Only the text layers act on the answer.
    m_layeredPixelsTaken += std::ceil(size.width) * std::ceil(size.height);
    return m_layeredPixelsTaken <= double(opensave::kMaximumPixels);
}

void IMMagickWandOpenSave::endLayeredOpenOrSave()
{
    // Resets the state of opening and saving alike. ZVOS_ZVM_LoadImage_ofImageSize still looks
    // layers up in this map to restore the expanded groups, so an open may end only after it. The
    // pixel count is not touched here; the next open sets it to zero.
    m_layerID2LayerMapping.clear();
    m_layeredOpenStarted = false;
    m_saveLayers.clear();
    m_savePSDStarted = false;
    m_savePSDLayers.clear();
    m_savePSDExpanded.clear();
    m_savePSDLinkIDs.clear();
    m_layerGroupsStack.clear();
    m_expandedGroups.clear();
}

LoadAnswer IMMagickWandOpenSave::placeLoadedLayer(const std::shared_ptr<IMBaseLayer>& layer,
                                                  const QVariantMap& customInfo)
{
    // Checked before the layer is filed or added, so a second layer with the same ID cannot take
    // the first one's place in the map, which later children use to find their parent.
    if (m_layerID2LayerMapping.count(layer->uniqueID()) != 0)
        return badLayerData(QStringLiteral("the unique ID %1 is used twice").arg(layer->uniqueID()));
    m_layerID2LayerMapping[layer->uniqueID()] = layer;
    std::shared_ptr<IMGroupLayer> parent;
    // The parent must have been placed already, so a group has to arrive before its children. The
    // layer itself is in the map by now; the comparison with it keeps a layer that names itself as
    // parent from being added to itself.
    const auto found = m_layerID2LayerMapping.find(customInfo.value(QStringLiteral("_PARENT_LAYER_ID_")).toString());
    if (found != m_layerID2LayerMapping.end() && found->second != layer)
        parent = std::dynamic_pointer_cast<IMGroupLayer>(found->second);
    // An ID that is missing or unknown, or that belongs to a layer other than a group, puts the
    // layer directly under the root instead of failing the open.
    if (!parent)
        parent = m_magickWand.rootLayer();
    parent->addSublayer(layer);
    return std::nullopt;
}

LoadAnswer IMMagickWandOpenSave::ZVOS_ZVM_AddImageLayer_Name(ZVOS_ZVMLayerInfo& info)
{
    beginLayeredOpenIfNeeded();
    if (std::optional<platform::Error> bad = checkLayerValues(info, false))
        return bad;
    // On success the pixels move out of info into the holder, which the new layer is then built
    // on.
    ZVLayerPixelsHolder::Pointer holder
        = holderOverPixels(info.layerSize, info.layerRowBytes, info.fileArchitecture, info.architectureBytes);
    if (!holder)
        return missingPixelData(QStringLiteral("the layer's pixels are missing"));
    // The reader has budgeted these already: they count against the text layers still to come.
    takeLayeredPixels(info.layerSize);
    if (info.hasLayerMask)
        takeLayeredPixels(info.maskSize);
    const IMBitmapLayer::Pointer layer = IMBitmapLayer::initWithWandContainer(holder, info.name);
    setLayerProperties(*layer, info);
    layer->setPreserveTransparency(info.preserveTransparency);
    layer->setIsClippingMaskLayer(info.isClippingLayer);
    setMaskFlags(*layer, info);
    // A mask that fails ends the callback before placeLoadedLayer, so the half-built layer never
    // enters the tree or the ID map.
    if (LoadAnswer failed = attachLayerMask(info, layer))
        return failed;
    layer->setIsLinkedWithMask(info.linkedWithMask);
    return placeLoadedLayer(layer, info.layerCustomInfoDict);
}

LoadAnswer IMMagickWandOpenSave::ZVOS_ZVM_AddGroupLayer_Name(ZVOS_ZVMLayerInfo& info)
{
    beginLayeredOpenIfNeeded();
    if (std::optional<platform::Error> bad = checkLayerValues(info, true))
        return bad;
    // Groups take the same steps as image layers, but without pixels of their own: only a mask can
    // bring some, and only a mask is counted against the budget.
    const IMGroupLayer::Pointer group = IMGroupLayer::create();
    setLayerProperties(*group, info);
    setMaskFlags(*group, info);
    if (LoadAnswer failed = attachLayerMask(info, group))
        return failed;
    if (info.hasLayerMask)
        takeLayeredPixels(info.maskSize);
    group->setIsLinkedWithMask(info.linkedWithMask);
    return placeLoadedLayer(group, info.layerCustomInfoDict);
}

LoadAnswer IMMagickWandOpenSave::ZVOS_ZVM_AddTextLayer_Name(ZVOS_ZVMLayerInfo& info,
                                                            const ZVOS_ZVMTextLayerInfo& text)
{
    beginLayeredOpenIfNeeded();
    // The frame holds the size, the draw offset and a shift of the origin, all worked out from the
    // stored size and offset. No frame means that they cannot be used, and the layer is refused
    // before the text tool is asked for anything.
    const std::optional<ZVOS_ZVMTextLayerFrame> frame = ZVOS_ZVMTextLayerFrameOf(info.layerSize, text.layerDrawOffsetPoint);
    if (!frame)
        return badLayerData(QStringLiteral("the text layer's size is out of range"));
    if (std::optional<platform::Error> bad = checkLayerValues(info, false))
        return bad;
    const platform::Size size = frame->size;
    ZVTextLayerRecord record;
    // If the map or one of its flags is absent, the text counts as boxed and as accepting a
    // dynamic name.
    const QVariantMap flags = info.layerCustomInfoDict.value(QStringLiteral("TEXT_TOOL__KEY__TEXT_LAYER__KEY")).toMap();
    record.hasBox = flags.value(QStringLiteral("TEXT_TOOL__KEY__TEXT_LAYER__IS_BOX"), true).toBool();
    record.acceptsDynamicName
        = flags.value(QStringLiteral("TEXT_TOOL__KEY__TEXT_LAYER__ACCEPTS_DYNAMIC_NAME"), true).toBool();
    const QString clicked = flags.value(QStringLiteral("TEXTTOOL_KEY_TL_ORIGINALMOUSEDOWN")).toString();
    // The point is set only when the file has one; otherwise the record keeps its default.
    if (!clicked.isEmpty())
        record.originalMouseDownPoint = pointFromString(clicked);
    // The shift found with the frame moves the layer: an origin of (10, 20) with a shift of (-3,
    // 0) becomes (7, 20).
    const platform::Point origin{info.layerOrigin.x + frame->originShift.x, info.layerOrigin.y + frame->originShift.y};
    record.layerOrigin = origin;
    record.layerSize = size;
    record.drawOffset = frame->drawOffset;
    record.textViewFrame = text.textViewFrame;
    // The centre is stored in hundredths, so 1250 becomes 12.5. It is used only for text without a
    // box.
    if (!record.hasBox)
        record.containerCenter = float(text.layerDrawCenter100) / 100.0f;
    record.attributedString = text.layerAttributedString;
    // Only the text tool can turn the record into a layer, so without one the callback reports an
    // error and does not drop the text silently.
    ZVTextToolInterface* textTool = ZVTextToolInterface::installed();
    if (!textTool)
        return badLayerData(QStringLiteral("text layers are not available"));
    QString whyRefused;
    platform::Size rendered;
    // The tool also gives back the size it rendered, which the budget below needs, or the reason
    // for its refusal, which becomes the error's text.
    const IMBitmapLayer::Pointer layer = textTool->makeTextLayer(record, info.name, &whyRefused, &rendered);
    if (!layer)
        return badLayerData(whyRefused);
    // The cost of a text layer is known only once it is rendered, so the limit is tested here and
    // not earlier. Image layers and masks taken before count towards the same sum. This layer's
    // mask is added only if the text itself still fits.
    if (!takeLayeredPixels(rendered) || (info.hasLayerMask && !takeLayeredPixels(info.maskSize)))
        return badLayerData(QStringLiteral("the document's text layers take more pixels than can be opened"));
    setLayerAppearance(*layer, info);
    layer->setIsClippingMaskLayer(info.isClippingLayer);
    setMaskFlags(*layer, info);

    if (LoadAnswer failed = attachLayerMask(info, layer))
        return failed;
    layer->setIsLinkedWithMask(info.linkedWithMask);
    return placeLoadedLayer(layer, info.layerCustomInfoDict);
}

LoadAnswer IMMagickWandOpenSave::ZVOS_ZVM_AddMask_Name(const QString& name, platform::Size layerSize,
                                                       platform::Point layerOrigin, const QString& uniqueID,
                                                       int fileArchitecture, std::int64_t layerRowBytes,
                                                       ZVOS_PixelsBuffer architectureBytes)
{
    beginLayeredOpenIfNeeded();
    // The origin is tested before the pixels are taken, and the pixels before a mask is made, so a
    // failure leaves the list of masks as it was.
    if (!isFinitePoint(layerOrigin))
        return badLayerData(QStringLiteral("the saved mask's origin is not a number"));
    ZVLayerPixelsHolder::Pointer holder = holderOverPixels(layerSize, layerRowBytes, fileArchitecture, architectureBytes);
    if (!holder)
        return missingPixelData(QStringLiteral("the saved mask's pixels are missing"));
    takeLayeredPixels(layerSize);
    const IMMask::Pointer mask = IMMask::initWithWandContainer(holder, name);
    mask->setLayerOrigin(layerOrigin);
    mask->setUniqueID(uniqueID);
    // A saved mask belongs to the document and not to a layer: it goes into the model's list of
    // masks, outside the layer tree and the map of IDs.
    m_magickWand.masks().push_back(mask);
    return std::nullopt;
}

LoadAnswer IMMagickWandOpenSave::ZVOS_ZVM_LoadRulersInfo(const ZVOS_ZVMRulersInfo& rulers)
{
    // Rulers belong to the document window's state. With no document to receive them the values
    // are dropped and the open goes on.
    if (!m_documentToUse)
        return std::nullopt;
    ZVDocument& document = *m_documentToUse;
    document.setRulersValue(rulers.rulersVisible, QStringLiteral("ZVRulersVisibleKey"));
    // The unit and the offset come from the file, so both go through the document's own checks
    // before they are stored. The switches are stored as they come.
    document.setRulersValue(qint64(ZVDocument::checkedRulersUnit(qint64(rulers.rulersMeasurementUnits))),
                            QStringLiteral("ZVRulersMeasurementUnitKey"));
    document.setRulersValue(stringFromPoint(ZVDocument::checkedRulersOffset(rulers.rulersOffset)),
                            QStringLiteral("ZVRulersOffsetKey"));
    document.setRulersValue(rulers.gridVisible, QStringLiteral("ZVGridVisibleKey"));
    document.setRulersValue(rulers.snapToGuides, QStringLiteral("ZVSnapToGuides"));
    document.setRulersValue(rulers.snapToGrid, QStringLiteral("ZVSnapToGrid"));
    document.setRulersValue(rulers.snapToLayers, QStringLiteral("ZVSnapToLayers"));
    document.setRulersValue(rulers.snapToBounds, QStringLiteral("ZVSnapToDocumentBounds"));
    document.setRulersValue(rulers.guidesHidden, QStringLiteral("ZVGuidesHiddenKey"));
    document.setRulersValue(rulers.guidesLocked, QStringLiteral("ZVGuidesLockedKey"));
    return std::nullopt;
}

LoadAnswer IMMagickWandOpenSave::ZVOS_ZVM_LoadImage_ofImageSize(
    platform::Size imageSize, float imageResolution, int imageResolutionType, float zoomValue,
    const QByteArray& colorsyncProfileData, platform::Rect documentVisibleRect, const QList<qint64>& masksInfo_selection,
    platform::Rect masksVisibleRect, const QList<qint64>& layersInfo_selection, platform::Rect layersVisibleRect,
    const QStringList& keywordsList, const QVariantMap& customMetadataDict, const QVariantMap& layersLinkingInfo)
{
    // Needed here as well: a file that brought no layers or masks has not yet replaced what the
    // model held. Otherwise the layers must all be placed by now, since the links and the expanded
    // groups below refer to them.
    beginLayeredOpenIfNeeded();
    // Zero, negative, infinite and NaN resolutions are refused, before the document or its
    // controllers are changed.
    if (!(std::isfinite(imageResolution) && imageResolution > 0))
        return badLayerData(QStringLiteral("the resolution %1 is not usable").arg(imageResolution));
    // The flag is set on each open with a text tool, to true or to false, so the value from an
    // earlier file does not linger: version 1.5 sets it, version 1.6 clears it.
    const QString version = customMetadataDict.value(QStringLiteral("_ZV_VERSION_")).toString();
    // This build records an empty version (the application sets none): that
    // is no older version, and its text keeps the baseline fix.
    if (ZVTextToolInterface* textTool = ZVTextToolInterface::installed())
        textTool->setG_ignoreBaselineFixOnOpen(
            !version.isEmpty()
            && ZVVersionsComparator::defaultComparator()->compareVersion(version, QStringLiteral("1.6")) < 0);

    ZVDocument* document = m_documentToUse;
    if (document) {
        document->readGuidesFromMetadataIfNeeded(customMetadataDict);
        // The file brings its own zoom and visible rectangle, which are handed to the document
        // further down.
        document->_setShouldFitImageOnSTartup(false);
    }
    if (m_colorSyncController) {
        m_colorSyncController->setProfileData(colorsyncProfileData);
        m_colorSyncController->colorSpaceWasChangedToGenericRGB(false, false);
    }
    const QVariantMap properties = customMetadataDict.value(QStringLiteral("_ORIGINAL_EXIF_")).toMap();
    if (m_documentInfoController) {
        // Emptied first, so that a file without the entry does not keep the properties of whatever
        // was open before.
        m_documentInfoController->setDocumentPropertiesDict(QVariantMap());
        if (customMetadataDict.contains(QStringLiteral("_ORIGINAL_EXIF_")))
            m_documentInfoController->setDocumentPropertiesDict(properties);
        m_documentInfoController->setDocumentKeywordList(keywordsList);
    }

    // The file has a single resolution, used for both directions.
    m_magickWand.setImageResolution({imageResolution, imageResolution});
    m_magickWand.setImageUnits(imageResolutionType);
    m_magickWand.setImageSize(imageSize);

    if (document) {
        document->setLoadedZVMzoom(zoomValue);
        document->setLoadedZVMvisibleRect(documentVisibleRect);
        document->setLoadedZVMWindowRect(
            rectFromString(customMetadataDict.value(QStringLiteral("_DOCUMENT_WINDOW_RECT_")).toString()));
        document->loadSlicesFromFileInfo(customMetadataDict.value(QStringLiteral("_DOCUMENT_SLICES_")).toList());
        document->loadSlicesInfo(customMetadataDict.value(QStringLiteral("_DOCUMENT_SLICES_INFO_")).toMap());
        const QVariant last = customMetadataDict.value(QStringLiteral("_DOCUMENT_LAST_SLICE_INFO_"));
        // The last slice is restored only if there is a slices controller and the entry really is
        // a map; anything else leaves the controller as it is.
        if (ZVDocumentSlices* slices = document->slicesController(); slices && last.typeId() == QMetaType::QVariantMap)
            slices->_setDocumentLastSliceInfo(last.toMap());
    }

    // Layers that share a set end in one link group.
    const IMMagickWand::LayerList layers = m_magickWand.orderedLayersList();
    // The keys are positions in the ordered list, written as decimal text. With four layers, key
    // "0" and the entries 2 and 5 link layers 0 and 2; 5 is out of range and is left out.
    for (std::size_t index = 0; index < layers.size(); ++index) {
        const QVariantList linked = layersLinkingInfo.value(QString::number(index)).toList();
        if (linked.isEmpty())
            continue;
        ZVLinkedLayersGroup::LayerList members;
        for (const QVariant& entry : linked) {
            bool isNumber = false;
            // An entry that is not a number is skipped too, and the range is tested before the
            // value is used as an index.
            const qint64 member = entry.toLongLong(&isNumber);
            if (isNumber && member >= 0 && member < qint64(layers.size()))
                members.push_back(layers[std::size_t(member)]);
        }
        const ZVLinkedLayersGroup::Pointer group = ZVLinkedLayersGroup::newGroup();
        group->addLayer(layers[index]);
        group->addLayers(members);
    }
    // Comes after the resolution, the size and the links, so whatever reacts to the change finds
    // them in place.
    m_magickWand.imageChanged();

    if (document) {
        ZVDocumentLayersPalette::ExpansionStates expansion;
        for (const QVariant& entry : customMetadataDict.value(QStringLiteral("_LAYERGROUPS_EXPANSION_STATES_")).toList()) {
            const QVariantMap stored = entry.toMap();
            // States are matched by layer ID. An entry whose ID no placed layer has is passed
            // over.
            const auto found = m_layerID2LayerMapping.find(stored.value(QStringLiteral("_ID_")).toString());
            if (found != m_layerID2LayerMapping.end())
                expansion.emplace_back(found->second, stored.value(QStringLiteral("_STATE_")).toBool());
        }
        if (ZVDocumentLayersPalette* layers = ZVDocumentLayersPalette::shared()) {
            // The layers palette is shared and files this state under the document's ID.
            layers->setOpenSelectionIndexes(document->uniqueID(), layersInfo_selection);
            layers->setVisibleTableRect(document->uniqueID(), layersVisibleRect);
            layers->setOpenExpansionStates(document->uniqueID(), expansion);
        }
        if (ZVDocumentMasksPalette* masks = ZVDocumentMasksPalette::shared()) {
            const ZVDocumentWindowController* controller = document->mainWindowController();
            // The calls to the masks palette carry no document ID, so the window is set ahead of
            // them. Without a window controller it is set to null.
            masks->setMainWindow(controller ? controller->window() : nullptr);
            masks->setOpenSelectionIndexes(masksInfo_selection);
            masks->setVisibleTableRect(masksVisibleRect);
            masks->loadMasks();
            masks->selectionChanged();
        }
        if (customMetadataDict.contains(QStringLiteral("_PRINT_INFO_"))) {
            // Registration is off around setPrintInfo, so that opening a file leaves no undo step
            // for the print settings. The two calls must stay paired, or later edits could not be
            // undone.
            platform::UndoManager* undo = document->undoManager();
            if (undo)
                undo->disableUndoRegistration();
            document->setPrintInfo(customMetadataDict.value(QStringLiteral("_PRINT_INFO_")).toMap());
            if (undo)
                undo->enableUndoRegistration();
        }
    }
    return std::nullopt;
}
