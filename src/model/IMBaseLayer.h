#pragma once

// Every layer of a document derives from IMBaseLayer: a plain model object
// holding what the renderer composites, the layers palette shows and the
// layered-document saver writes (name, opacity in percent, visibility,
// blend-mode code, dirty flag, unique ID, origin in canvas pixels, weak
// parent link, link group), plus the renderer's per-layer cache and the
// paging flags.
//
// Layers are shared (std::shared_ptr) and made only through their class's
// create() (or newLayer()), so that parent and mask back links can be weak:
//
//   auto group = IMGroupLayer::create();
//   auto layer = IMBitmapLayer::create();
//   group->addSublayer(layer);          // layer->parentLayer() == group
//   auto copy = layer->copy();          // same class, new unique ID
//
// Subclasses repeat the plain creation in makeLayerOfSameClass() and add
// their own state in copyStateTo(), calling their parent's first.

#include "ci/Image.h"
#include "model/ZVThumbnailImage.h"
#include "platform/Geometry.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class IMBaseLayer;
class IMGroupLayer;
class ZVLinkedLayersGroup;

// Told on the main thread when a layer has handed back a new thumbnail.
class ZVThumbnailDelegate {
public:
    virtual ~ZVThumbnailDelegate() = default;
    virtual void thumbnailChangedOfLayer(const std::shared_ptr<IMBaseLayer>& layer) = 0;
};

class IMBaseLayer : public std::enable_shared_from_this<IMBaseLayer> {
protected:
    // Only the classes' own factories make layers.
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    using Pointer = std::shared_ptr<IMBaseLayer>;

    // The renderer's cache of the image it last made of this layer.
    struct CICacheInfo {
        float zoom = 0;
        platform::Rect cachedArea;
    };

    // Posted while a layer is destroyed, with the layer as object.
    static const QString willDeallocNotificationName;             // "_ZVPrivateLayerWillDeallocNotificationName"
    static const QString willDeallocForAutoFaultNotificationName; // "_ZVPrivateLayerWillDeallocForAutoFaultNotificationName"

    explicit IMBaseLayer(ConstructionKey);
    virtual ~IMBaseLayer();
    IMBaseLayer(const IMBaseLayer&) = delete;
    IMBaseLayer& operator=(const IMBaseLayer&) = delete;

    static Pointer create();
    // The base class makes no layer of its own here.
    static Pointer newLayer() { return nullptr; }

    // A new, independent layer of the same class (see copyStateTo).
    Pointer copy() const;

    const QString& uniqueID() const { return m_uniqueID; }
    // An empty or equal ID is ignored.
    void setUniqueID(const QString& uniqueID);

    virtual QString name() const { return m_layerName; }
    // A null name is refused (logged); naming does not mark the layer dirty.
    virtual void setName(const QString& name);

    // Percent, 0 to 100, not clamped here. Changes mark the layer dirty.
    virtual std::int32_t opacity() const { return m_opacity; }
    virtual void setOpacity(std::int32_t opacity);
    virtual bool isVisible() const { return m_visible; }
    virtual void setVisible(bool visible);
    // The blend-mode code (ZVSharedInfoManager); 63 (Pass Through) is kept
    // by groups only and stored as 39 (Normal) here.
    virtual std::int32_t compositeOperator() const { return m_compositeOp; }
    virtual void setCompositeOperator(std::int32_t compositeOperator);

    virtual bool isDirty() const { return m_isDirty; }
    // Stores the flag, then marks the parent dirty whatever the flag, so the
    // mark always travels up to the root.
    virtual void setDirty(bool dirty);
    // How many times the layer was marked dirty. Every draw clears the flag;
    // what keeps a composite across draws compares this instead.
    std::uint64_t dirtyMarkCount() const { return m_dirtyMarks; }

    const std::shared_ptr<ZVLinkedLayersGroup>& linkedLayersGroup() const { return m_linkedLayersGroup; }
    void setLinkedLayersGroup(std::shared_ptr<ZVLinkedLayersGroup> group) { m_linkedLayersGroup = std::move(group); }
    // Used only while Photoshop files are read and written.
    void setLinkGroupID(std::int32_t linkGroupID) { m_linkGroupID = linkGroupID; }
    std::int32_t getLinkGroupID() const { return m_linkGroupID; }

    // The layer's picture for the palettes; none in the base class.
    virtual ZVThumbnailImage::Pointer thumbnailWithImageSize(platform::Size imageSize, ZVThumbnailDelegate* delegate);

    std::shared_ptr<IMGroupLayer> parentLayer() const { return m_parentLayer.lock(); }
    // Only groups set the parent link.
    void _setParentLayer(const std::shared_ptr<IMGroupLayer>& parent) { m_parentLayer = parent; }
    // The number of ancestors.
    std::int32_t childLevel() const;
    // The ancestors, nearest first, up to and including the root.
    std::vector<std::shared_ptr<IMGroupLayer>> allSuperlayers() const;

    // Whole canvas pixels, top left.
    virtual platform::Point layerOrigin() const { return m_origin; }
    // Each coordinate rounded (in single precision, halves away from zero).
    virtual void setLayerOrigin(platform::Point origin);
    virtual platform::Size layerSize() const { return {}; }
    virtual platform::Rect layerRect() const { return {layerOrigin(), layerSize()}; }

    virtual bool isGroupLayer() const { return false; }
    virtual bool isTextLayer() const { return false; }
    virtual bool isBitmapLayer() const { return false; }
    virtual bool isSelectionMoveLayer() const { return false; }
    virtual bool isEditableLayer() const { return false; }
    virtual bool isMaskLayer() const { return false; }
    virtual bool isQuickMask() const { return false; }
    virtual bool isCIImageHolderLayer() const { return false; }
    virtual bool isSelectionLayer() const { return false; }

    // Where a palette row last drew parts of this layer ("thumbnailFrame",
    // "maskFrame", "isMaskLinkedFrame", "titleRect"); the zero rectangle
    // when not stored. A null key is ignored.
    void setDisplayRectValue(const platform::Rect& rect, const QString& key);
    platform::Rect displayRectValueForKey(const QString& key) const;
    // Key → rectangle in its string form; empty until the first rectangle.
    const QVariantMap& _displayRects() const { return m_displayRects; }

    // The thumbnail's size for an image: fitted into 40 × 40, each side
    // even and at least 1.
    static platform::Size _thumbnailSizeFromImageSize(platform::Size imageSize);

    virtual bool isRegionOpaque(const platform::Rect& rect) const { return false; }

    // What the layered format stores about the layer besides its pixels.
    virtual QVariantMap ZVOSF_LayerCustomInfoDictionary() const;
    // Free-form; never copied.
    QVariantMap& infoDictionary() { return m_infoDictionary; }
    const QVariantMap& infoDictionary() const { return m_infoDictionary; }

    const ci::Image& _cachedCIImage() const { return m_cachedCIImage; }
    void _setCachedCIImage(const ci::Image& image) { m_cachedCIImage = image; }
    void _setCachedArea(const platform::Rect& area) { m_ciCacheInfo.cachedArea = area; }
    void _setCachedZoom(float zoom) { m_ciCacheInfo.zoom = zoom; }
    CICacheInfo _cachedInfo() const { return m_ciCacheInfo; }
    virtual void _clearCICache();

    // Paging of the pixels to the undo store.
    bool isAutoFaultingDisabled() const { return m_autoFaultDisabled; }
    void setAutoFaultingDisabled(bool disabled) { m_autoFaultDisabled = disabled; }
    void turnLayerIntoFaultIfNeeded();
    void restoreLayerFromFaultIfNeeded();
    virtual void _turnIntoFault();
    virtual bool _isLayerFault() const { return m_isLayerFault; }
    virtual void _restoreFromFault();

    // "<Class: address>".
    virtual QString description() const;

protected:
    // The layer as its class's plain creation makes it; each class with a
    // create() of its own answers it here.
    virtual Pointer makeLayerOfSameClass() const;
    // The state that a copy takes over; overrides call their parent's first.
    virtual void copyStateTo(IMBaseLayer& copy) const;

    // Seconds since the platform's reference date (1 January 2001).
    static double currentTime();

    // For subclasses whose creation sets fields without the setters' side effects.
    void setNameField(const QString& name) { m_layerName = name; }
    void setOpacityField(std::int32_t opacity) { m_opacity = opacity; }
    void setVisibleField(bool visible) { m_visible = visible; }
    void setCompositeOperatorField(std::int32_t compositeOp) { m_compositeOp = compositeOp; }
    void setDirtyField(bool dirty)
    {
        m_isDirty = dirty;
        m_dirtyMarks += dirty ? 1 : 0;
    }
    void setOriginField(platform::Point origin) { m_origin = origin; }

private:
    QString m_layerName;
    std::int32_t m_opacity = 100;
    bool m_visible = true;
    std::int32_t m_compositeOp = 39;
    bool m_isDirty = true;
    std::uint64_t m_dirtyMarks = 0;
    QString m_uniqueID;
    std::shared_ptr<ZVLinkedLayersGroup> m_linkedLayersGroup;
    std::int32_t m_linkGroupID = 0;
    QVariantMap m_displayRects;
    QVariantMap m_infoDictionary;
    std::weak_ptr<IMGroupLayer> m_parentLayer;
    platform::Point m_origin;
    CICacheInfo m_ciCacheInfo;
    ci::Image m_cachedCIImage;
    bool m_isLayerFault = false;
    bool m_autoFaultDisabled = false;
};

// The rectangle in the platform's string form, "{{x, y}, {w, h}}", and back
// (the zero rectangle when the text is not one; none from the checked form).
QString stringFromRect(const platform::Rect& rect);
platform::Rect rectFromString(const QString& text);
std::optional<platform::Rect> checkedRectFromString(const QString& text);

// Points and sizes in the same form, "{x, y}" and "{w, h}", as the rulers
// dictionary, text layers and the metadata keep them; a text that is not one
// reads as the zero point.
inline QString stringFromPair(double first, double second)
{
    return QStringLiteral("{%1, %2}").arg(first, 0, 'g', 17).arg(second, 0, 'g', 17);
}
inline QString stringFromPoint(platform::Point point) { return stringFromPair(point.x, point.y); }
inline QString stringFromSize(platform::Size size) { return stringFromPair(size.width, size.height); }
inline platform::Point pointFromString(const QString& text)
{
    return rectFromString(QStringLiteral("{%1, {0, 0}}").arg(text)).origin;
}
inline platform::Size sizeFromString(const QString& text)
{
    const platform::Point pair = pointFromString(text);
    return {pair.x, pair.y};
}
