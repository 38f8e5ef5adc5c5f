// Opening a Photoshop file: the layer tree with its groups, masks and links,
// and the document's state, as the framework's Photoshop callbacks build it.

#include "document/IMMagickWandOpenSave.h"

#include "document/ZVDocument.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVLinkedLayersGroup.h"
#include "platform/LocalizedString.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

using LoadAnswer = ZVOS_OpenSaveDelegate::LoadAnswer;

// The format's blend keys, compared exactly (case and trailing blank
// included), with the program's blend codes.
constexpr std::array<std::pair<const char*, int>, 28> kBlendKeys{{
    {"norm", 39}, {"pass", 63}, {"dark", 20}, {"lite", 33}, {"hue ", 31}, {"sat ", 43}, {"colr", 10},
    {"lum ", 34}, {"mul ", 37}, {"scrn", 44}, {"diss", 62}, {"over", 40}, {"hLit", 30}, {"sLit", 45},
    {"diff", 26}, {"smud", 29}, {"div ", 9},  {"idiv", 8},  {"lbrn", 54}, {"lddg", 56}, {"vLit", 58},
    {"lLit", 59}, {"pLit", 60}, {"hMix", 61}, {"fdiv", 64}, {"fsub", 51}, {"dkCl", 55}, {"lgCl", 57},
}};

// The pixels as a holder over the bytes, which the buffer takes over; none
// when they are missing or smaller than their size says.
ZVLayerPixelsHolder::Pointer holderOverNativePixels(platform::Size size, std::uint64_t rowBytes, ZVOS_PixelsBuffer& bytes)
{
    // Written so that a NaN size fails too, since NaN is never >= 1. A fractional size is refused
    // rather than cut down by the casts to std::size_t below, and the limit of 2^30 keeps width
    // times 4 within 64 bits.
    const bool whole = size.width >= 1 && size.height >= 1 && size.width == std::floor(size.width)
        && size.height == std::floor(size.height) && size.width <= double(1 << 30) && size.height <= double(1 << 30);
    // Rows may be padded but not short: a layer 100 pixels wide needs at least 400 bytes per row.
    if (!bytes || !whole || rowBytes < std::uint64_t(size.width) * 4)
        return nullptr;
    // The record gives up its bytes in this call, so the same record can't supply these pixels a
    // second time.
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithPixelsData(bytes.release(), std::size_t(size.width),
                                                                      std::size_t(size.height), std::size_t(rowBytes));
    return buffer ? ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(std::move(buffer)) : nullptr;
}

// Becomes a filled LoadAnswer in the callers below, where std::nullopt stands for success.
platform::Error missingPixels(const QString& what)
{
    return platform::Error(ZVOpenSaveErrorDomain, ZVOSDamagedImageError,
                           {{platform::Error::LocalizedDescriptionKey, what}});
}

// Layers that can't carry a mask are passed over. Both callers set the link flag once more after
// attachMask, so the record's value stands whatever setLayerMask does to it.
void setMaskFlags(IMBaseLayer& layer, const ZVOS_PSDLayerRecord& record)
{
    if (auto* maskable = dynamic_cast<IMMaskableLayerProtocol*>(&layer)) {
        maskable->setIsEditingMask(record.isEditingMask);
        maskable->setIsLinkedWithMask(record.isLinkedWithLayer);
    }
}

// Answers std::nullopt both when a mask was attached and when there is nothing to attach, because
// the record has none or the layer can't carry one. The one failure is a record that announces a
// mask whose pixels can't be used.
LoadAnswer attachMask(ZVOS_PSDLayerRecord& record, const std::shared_ptr<IMBaseLayer>& layer)
{
    auto* maskable = dynamic_cast<IMMaskableLayerProtocol*>(layer.get());
    if (!record.hasLayerMask || !maskable)
        return std::nullopt;
    ZVLayerPixelsHolder::Pointer holder
        = holderOverNativePixels(record.maskSize, record.maskRowBytes, record.maskNativePixelsBuffer);
    if (!holder)
        return missingPixels(QStringLiteral("the layer mask's pixels are missing"));
    const IMBitmapLayerMask::Pointer mask = IMBitmapLayerMask::initWithWandContainer(holder, ZVLocalizedString("Layer Mask"));
    mask->setLayerOrigin(record.maskOrigin);
    // The record supplies the mask's origin, visibility and default colour; its opacity and the
    // clipping, transparency and editing flags get fixed values.
    mask->setOpacity(100);
    mask->setVisible(true);
    mask->setPreserveTransparency(false);
    mask->setIsClippingMaskLayer(false);
    mask->setIsEditingMask(false);
    mask->setVisible(record.maskIsVisible);
    // Outside its rectangle the mask is its default colour: black hides.
    mask->setEdgeType(record.maskDefaultColor == 0 ? 1 : 0);
    // The mask learns its parent before the layer receives it, so it is complete when setLayerMask
    // runs.
    mask->setMaskParentLayer(layer);
    maskable->setLayerMask(mask);
    return std::nullopt;
}

} // namespace

// Maps 0 to 255 onto 0 to 100, rounded: 255 gives 100, 128 gives 50 (50.2) and 1 gives 0. Several
// bytes share a percent, so the original byte can't be recovered from the layer.
int IMMagickWandOpenSave::percentOfPSDOpacity(std::uint8_t opacity)
{
    return int(std::round(float(double(opacity) / 2.55)));
}

// An unknown key falls back to 39, the code of "norm", so the answer is never empty. The blanks
// count: "hue" without its trailing blank is unknown and comes out as 39.
std::optional<int> IMMagickWandOpenSave::ZVOSF_Open_PSD_Layer_CompositeOperatorFromPSDstring(const QString& key)
{
    for (const auto& [name, code] : kBlendKeys) {
        if (key == QLatin1String(name))
            return code;
    }
    return 39;
}

// Opens an empty member list on top of the stack. Layers delivered from now on are noted in it
// until ZVOS_PSD_AddLayerGroupWithSize brings the group's own record and closes the list, so a
// group's record comes after its members. Nested groups stack up, the innermost on top.
bool IMMagickWandOpenSave::ZVOSF_Open_PSD_StartNewGroup()
{
    // All four callbacks make this test first, so while a temporary document is open the whole
    // tree is built by the other object and this one's stack stays untouched.
    if (m_tempNewDocumentToOpen)
        return ZVOSF_magickWandToUse().ZVOSF_Open_PSD_StartNewGroup();
    beginLayeredOpenIfNeeded();
    m_layerGroupsStack.emplace_back();
    return true;
}

LoadAnswer IMMagickWandOpenSave::ZVOS_PSD_AddLayerWithSize(ZVOS_PSDLayerRecord& record)
{
    if (m_tempNewDocumentToOpen)
        return ZVOSF_magickWandToUse().ZVOS_PSD_AddLayerWithSize(record);
    beginLayeredOpenIfNeeded();
    ZVLayerPixelsHolder::Pointer holder = holderOverNativePixels(record.size, record.rowBytes, record.nativePixelsBuffer);
    if (!holder)
        return missingPixels(QStringLiteral("the layer's pixels are missing"));
    const IMBitmapLayer::Pointer layer = IMBitmapLayer::initWithWandContainer(holder, record.name);
    layer->setLayerOrigin(record.layerOrigin);
    layer->setOpacity(percentOfPSDOpacity(record.layerOpacity));
    layer->setVisible(record.isVisible);
    layer->setCompositeOperator(record.compositeOP);
    layer->setPreserveTransparency(record.preserveTransparency);
    layer->setIsClippingMaskLayer(record.isCLippingLayer);
    setMaskFlags(*layer, record);
    // Only the number is kept for now; the links are made in ZVOSF_Open_PSD_LoadImage_Size, once
    // all layers are there.
    layer->setLinkGroupID(record.linkedGroupID);
    // A mask that fails ends the call before the layer enters the root or the open group's list.
    if (LoadAnswer failed = attachMask(record, layer))
        return failed;
    layer->setIsLinkedWithMask(record.isLinkedWithLayer);
    // Index 0 is the top, so each layer lands above those delivered before it. It goes into the
    // root even inside an open group and is moved out when that group closes.
    m_magickWand.rootLayer()->insertSublayer(layer, 0);
    if (!m_layerGroupsStack.empty())
        m_layerGroupsStack.back().push_back(layer);
    return std::nullopt;
}

LoadAnswer IMMagickWandOpenSave::ZVOS_PSD_AddLayerGroupWithSize(ZVOS_PSDLayerRecord& record, bool isExpanded)
{
    if (m_tempNewDocumentToOpen)
        return ZVOSF_magickWandToUse().ZVOS_PSD_AddLayerGroupWithSize(record, isExpanded);
    // A group record with no open list is loaded as a plain layer, and then needs usable pixels
    // like any other.
    if (m_layerGroupsStack.empty())
        return ZVOS_PSD_AddLayerWithSize(record);
    beginLayeredOpenIfNeeded();
    const IMGroupLayer::Pointer group = IMGroupLayer::create();
    group->setName(record.name);
    group->setLayerOrigin(record.layerOrigin);
    group->setOpacity(percentOfPSDOpacity(record.layerOpacity));
    group->setCompositeOperator(record.compositeOP);
    group->setVisible(record.isVisible);
    group->setLinkGroupID(record.linkedGroupID);
    setMaskFlags(*group, record);
    m_layerID2LayerMapping[group->uniqueID()] = group;
    // Added at the front: an enclosing group closes after its inner ones and so stands before them
    // in the list.
    m_expandedGroups.insert(m_expandedGroups.begin(), {group, isExpanded});
    if (LoadAnswer failed = attachMask(record, group))
        return failed;
    group->setIsLinkedWithMask(record.isLinkedWithLayer);

    // The last member delivered ends on top: each is appended below the ones
    // already moved in, from the last to the first.
    const std::vector<std::shared_ptr<IMBaseLayer>> members = std::move(m_layerGroupsStack.back());
    // Popped before the group is noted below; otherwise the group would be added to its own member
    // list instead of the enclosing one.
    m_layerGroupsStack.pop_back();
    // With A, B and C delivered in that order, C is added first and A last, so the sublayers read
    // C, B, A from the top.
    for (auto member = members.rbegin(); member != members.rend(); ++member)
        group->addSublayer(*member);
    if (!m_layerGroupsStack.empty())
        m_layerGroupsStack.back().push_back(group);
    // A nested group also goes into the root at first, and its enclosing group takes it over on
    // closing.
    m_magickWand.rootLayer()->insertSublayer(group, 0);
    return std::nullopt;
}

// Finishes the opening and must come after all layers and groups, since it reads the complete
// layer list for the links and hands over the expansion states gathered on the way.
LoadAnswer IMMagickWandOpenSave::ZVOSF_Open_PSD_LoadImage_Size(platform::Size size, float imageResolution,
                                                              int resolutionType, const QByteArray& colorSyncData,
                                                              const QVariantMap& filePropertiesDict,
                                                              const QStringList& keywords,
                                                              const QVariantList& guidesInfo, bool modeChangedToRGB,
                                                              bool fileModeIsNotRGB)
{
    if (m_tempNewDocumentToOpen)
        return ZVOSF_magickWandToUse().ZVOSF_Open_PSD_LoadImage_Size(size, imageResolution, resolutionType,
                                                                     colorSyncData, filePropertiesDict, keywords,
                                                                     guidesInfo, modeChangedToRGB, fileModeIsNotRGB);
    // A file that delivered no layers or groups gets its start here.
    beginLayeredOpenIfNeeded();
    // Zero, negative, infinite and NaN resolutions all become 72.
    if (!(std::isfinite(imageResolution) && imageResolution > 0))
        imageResolution = 72;
    // May be null. The steps that need a document are skipped then, while links, resolution, units
    // and size are still set.
    ZVDocument* document = m_documentToUse;

    QVariantList guides;
    for (const QVariant& entry : guidesInfo) {
        const QVariantMap info = entry.toMap();
        QVariantMap guide;
        // Each value is copied only if present; an entry without them still adds a guide, so the
        // count stays the same.
        if (info.contains(QStringLiteral("_position")))
            guide.insert(QStringLiteral("ZVGuidePositionKey"), info.value(QStringLiteral("_position")));
        if (info.contains(QStringLiteral("_horizontal")))
            guide.insert(QStringLiteral("ZVGuideOrientationKey"),
                         info.value(QStringLiteral("_horizontal")).toBool() ? 0 : 1);
        guides.append(guide);
    }
    if (document) {
        document->readGuidesFromMetadataIfNeeded(
            QVariantMap{{QStringLiteral("ZVRulersMetadataKey"), QVariantMap{{QStringLiteral("ZVGuidesArrayKey"), guides}}}},
            true);
        document->_setShouldFitImageOnSTartup(true);
    }

    // Layers that share a non-zero link group ID move together.
    const IMMagickWand::LayerList layers = m_magickWand.orderedLayersList();
    // Each linked layer builds a new group from all sharers of its ID, itself added last. If A and
    // B share 5, A's turn makes a group of B and A, and B's turn another of A and B.
    for (const IMBaseLayer::Pointer& layer : layers) {
        if (layer->getLinkGroupID() == 0)
            continue;
        const ZVLinkedLayersGroup::Pointer linked = ZVLinkedLayersGroup::newGroup();
        bool added = false;
        for (const IMBaseLayer::Pointer& other : layers) {
            if (other != layer && other->getLinkGroupID() == layer->getLinkGroupID()) {
                linked->addLayer(other);
                added = true;
            }
        }
        // A layer whose ID nobody else uses has no partner and ends up without a group.
        if (added)
            linked->addLayer(layer);
        else
            layer->setLinkedLayersGroup(nullptr);
    }

    if (m_colorSyncController) {
        m_colorSyncController->setProfileData(colorSyncData);
        m_colorSyncController->colorSpaceWasChangedToGenericRGB(modeChangedToRGB, fileModeIsNotRGB);
    }
    if (m_documentInfoController) {
        m_documentInfoController->setDocumentPropertiesDict(filePropertiesDict);
        m_documentInfoController->setDocumentKeywordList(keywords);
    }
    if (document) {
        if (ZVDocumentLayersPalette* palette = ZVDocumentLayersPalette::shared())
            palette->setOpenExpansionStates(document->uniqueID(), m_expandedGroups);
    }

    m_magickWand.setImageResolution({imageResolution, imageResolution});
    m_magickWand.setImageUnits(resolutionType);
    m_magickWand.setImageSize(size);
    // Announced after resolution, units and size are set, so that whoever reacts reads the new
    // values.
    m_magickWand.imageChanged();

    if (document) {
        if (ZVDocumentMasksPalette* masks = ZVDocumentMasksPalette::shared()) {
            const ZVDocumentWindowController* controller = document->mainWindowController();
            masks->setMainWindow(controller ? controller->window() : nullptr);
            masks->loadMasks();
            masks->selectionChanged();
        }
    }
    // Emptied after the palette got the states, so the next opening doesn't inherit these groups.
    m_expandedGroups.clear();
    return std::nullopt;
}
