/*
 * Implements the state shared by the layers of a document, and the text forms of rectangles.
 * Setters compare first and call setDirty only on a real change; setDirty then climbs the weak
 * parent links, so ancestors learn that they need compositing again. Copying is split into two
 * virtual steps, making an empty layer and filling it, which subclasses extend. Paging works
 * likewise: public methods decide whether to act and virtual ones do the work. Display rectangles
 * are kept as strings and go through the same conversion functions that points and sizes use.
 */
#include "model/IMBaseLayer.h"

#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

#include <QRegularExpression>
#include <QUuid>

#include <chrono>
#include <cmath>
#include <cxxabi.h>
#include <typeinfo>

const QString IMBaseLayer::willDeallocNotificationName = QStringLiteral("_ZVPrivateLayerWillDeallocNotificationName");
const QString IMBaseLayer::willDeallocForAutoFaultNotificationName =
    QStringLiteral("_ZVPrivateLayerWillDeallocForAutoFaultNotificationName");

namespace {

QString newUniqueString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString demangledClassName(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString result = (status == 0 && name) ? QString::fromLatin1(name) : QString::fromLatin1(type.name());
    // The demangler allocates its result with malloc, so it is released with free; a null result
    // is harmless there.
    std::free(name);
    return result;
}

} // namespace

IMBaseLayer::IMBaseLayer(ConstructionKey)
    : m_uniqueID(newUniqueString())
{
    m_layerName = ZVLocalizedString("Untitled Layer");
}

IMBaseLayer::~IMBaseLayer()
{
    // The renderer drops the layer from its cache-cleaning and paging lists.
    auto& center = platform::NotificationCenter::defaultCenter();
    // By now the subclass parts are gone and the weak self reference has expired: observers may
    // use the pointer as an identity, but shared_from_this() would throw. The caches are emptied
    // only after both posts.
    center.postNotification(willDeallocNotificationName, this);
    center.postNotification(willDeallocForAutoFaultNotificationName, this);
    m_ciCacheInfo = {};
    m_cachedCIImage = {};
    m_displayRects.clear();
    m_parentLayer.reset();
}

IMBaseLayer::Pointer IMBaseLayer::create()
{
    // make_shared needs a public constructor; the protected key type is what keeps outside code
    // from calling it.
    return std::make_shared<IMBaseLayer>(ConstructionKey{});
}

IMBaseLayer::Pointer IMBaseLayer::makeLayerOfSameClass() const
{
    return create();
}

IMBaseLayer::Pointer IMBaseLayer::copy() const
{
    Pointer layer = makeLayerOfSameClass();
    if (!layer)
        return nullptr;
    copyStateTo(*layer);
    return layer;
}

// The parent link, the renderer's cache and the display rectangles are not taken over, so the copy
// starts outside any group.
void IMBaseLayer::copyStateTo(IMBaseLayer& copy) const
{
    copy.setUniqueID(newUniqueString());
    copy.setVisible(isVisible());
    copy.setOpacity(opacity());
    copy.setCompositeOperator(compositeOperator());
    copy.setAutoFaultingDisabled(isAutoFaultingDisabled());

    // The mask interface is separate from this class, so both sides are asked for it at run time.
    // The mask is itself copied, so that edits to one layer's mask leave the other's alone.
    const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(this);
    auto* maskableCopy = dynamic_cast<IMMaskableLayerProtocol*>(&copy);
    if (maskable && maskableCopy) {
        maskableCopy->setIsEditingMask(maskable->isEditingMask());
        if (const auto mask = maskable->layerMask())
            maskableCopy->setLayerMask(std::dynamic_pointer_cast<IMBitmapLayerMask>(mask->copy()));
        maskableCopy->setIsLinkedWithMask(maskable->isLinkedWithMask());
    }
}

void IMBaseLayer::setUniqueID(const QString& uniqueID)
{
    if (uniqueID.isEmpty() || uniqueID == m_uniqueID)
        return;
    m_uniqueID = uniqueID;
}

void IMBaseLayer::setName(const QString& name)
{
    // Only a null string is refused; an empty but non-null one is stored.
    if (name.isNull()) {
        ZV_LOG(QStringLiteral("Can't set layer name to nil."));
        return;
    }
    m_layerName = name;
}

void IMBaseLayer::setOpacity(std::int32_t opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    setDirty(true);
}

void IMBaseLayer::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    setDirty(true);
}

void IMBaseLayer::setCompositeOperator(std::int32_t compositeOperator)
{
    // Pass Through means something only for groups.
    if (compositeOperator == 63)
        compositeOperator = 39;
    if (compositeOperator == m_compositeOp)
        return;
    m_compositeOp = compositeOperator;
    setDirty(true);
}

// Clearing a layer also marks its ancestors: setDirty(false) leaves this layer's mark count alone
// but calls setDirty(true) on the parent. Code that clears a whole tree must therefore do children
// before their parents.
void IMBaseLayer::setDirty(bool dirty)
{
    setDirtyField(dirty);
    if (const auto parent = parentLayer())
        parent->setDirty(true);
}

ZVThumbnailImage::Pointer IMBaseLayer::thumbnailWithImageSize(platform::Size, ZVThumbnailDelegate*)
{
    return nullptr;
}

std::int32_t IMBaseLayer::childLevel() const
{
    std::int32_t level = 0;
    for (auto parent = parentLayer(); parent; parent = parent->parentLayer())
        ++level;
    return level;
}

std::vector<std::shared_ptr<IMGroupLayer>> IMBaseLayer::allSuperlayers() const
{
    std::vector<std::shared_ptr<IMGroupLayer>> superlayers;
    for (auto parent = parentLayer(); parent; parent = parent->parentLayer())
        superlayers.push_back(parent);
    return superlayers;
}

void IMBaseLayer::setLayerOrigin(platform::Point origin)
{
    // Going through float changes results close to a half: 2.4999999999 becomes 2.5f and rounds to
    // 3, where a double would give 2. -2.5 gives -3.
    const platform::Point rounded{std::round(double(float(origin.x))), std::round(double(float(origin.y)))};
    if (rounded != m_origin)
        setDirty(true);
    m_origin = rounded;
}

void IMBaseLayer::setDisplayRectValue(const platform::Rect& rect, const QString& key)
{
    if (key.isNull())
        return;
    m_displayRects.insert(key, stringFromRect(rect));
}

platform::Rect IMBaseLayer::displayRectValueForKey(const QString& key) const
{
    const auto found = m_displayRects.constFind(key);
    if (found == m_displayRects.constEnd())
        return platform::zeroRect;
    return rectFromString(found->toString());
}

// The longer side becomes 40 and the other follows the proportions, cut to a whole and then to an
// even number. 256 × 176 gives 27.5, then 27, then 26, so 40 × 26. 1000 × 10 gives 0.4, then 0,
// raised to 1.
platform::Size IMBaseLayer::_thumbnailSizeFromImageSize(platform::Size imageSize)
{
    const double w = imageSize.width;
    const double h = imageSize.height;
    double width = 40;
    double height = 40;
    if (w > h)
        height = std::trunc(40 / (w / h));
    else
        width = std::trunc(40 / (h / w));
    auto evenAtLeastOne = [](double side) {
        const double even = 2 * std::floor(side / 2);
        // Also catches the NaN of a 0 × 0 image.
        return even >= 1 ? even : 1.0;
    };
    return {evenAtLeastOne(width), evenAtLeastOne(height)};
}

QVariantMap IMBaseLayer::ZVOSF_LayerCustomInfoDictionary() const
{
    QVariantMap info;
    if (const auto parent = parentLayer())
        info.insert(QStringLiteral("_PARENT_LAYER_ID_"), parent->uniqueID());
    return info;
}

void IMBaseLayer::_clearCICache()
{
    m_ciCacheInfo = {};
    m_cachedCIImage = {};
}

// Disabling automatic paging blocks only this direction; a layer that is already a fault can still
// be restored.
void IMBaseLayer::turnLayerIntoFaultIfNeeded()
{
    if (m_autoFaultDisabled || _isLayerFault())
        return;
    _turnIntoFault();
}

void IMBaseLayer::restoreLayerFromFaultIfNeeded()
{
    if (_isLayerFault())
        _restoreFromFault();
}

// The cached image is dropped too, as it would otherwise keep memory in use for a paged-out layer.
void IMBaseLayer::_turnIntoFault()
{
    m_isLayerFault = true;
    _clearCICache();
}

void IMBaseLayer::_restoreFromFault()
{
    m_isLayerFault = false;
}

QString IMBaseLayer::description() const
{
    // typeid on the object gives the dynamic class, so subclasses are named correctly without an
    // override.
    return QStringLiteral("<%1: 0x%2>")
        .arg(demangledClassName(typeid(*this)))
        .arg(quintptr(this), 0, 16);
}

double IMBaseLayer::currentTime()
{
    using namespace std::chrono;
    constexpr double referenceDateUnixSeconds = 978307200;
    // Moves the Unix epoch to the reference date: Unix time 978307260 gives 60. It follows the
    // wall clock, so it can jump when the clock is set.
    return duration<double>(system_clock::now().time_since_epoch()).count() - referenceDateUnixSeconds;
}

// Seventeen significant digits let a finite double survive the trip through text and back
// unchanged.
QString stringFromRect(const platform::Rect& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(rect.origin.x, 0, 'g', 17)
        .arg(rect.origin.y, 0, 'g', 17)
        .arg(rect.size.width, 0, 'g', 17)
        .arg(rect.size.height, 0, 'g', 17);
}

platform::Rect rectFromString(const QString& text)
{
    return checkedRectFromString(text).value_or(platform::zeroRect);
}

// Takes the first four numbers wherever they stand; braces are not checked and further numbers are
// ignored. "{{1, 2}, {3, 4}}" gives 1, 2, 3, 4, while "{{1, 2}, {3}}" gives none. pointFromString
// relies on this: it adds two zeros, so "{5, 6}" has four numbers, but a lone "7" has three and
// reads as zero.
std::optional<platform::Rect> checkedRectFromString(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    double values[4] = {0, 0, 0, 0};
    int count = 0;
    for (auto it = number.globalMatch(text); it.hasNext() && count < 4;)
        values[count++] = it.next().captured().toDouble();
    if (count < 4)
        return std::nullopt;
    return platform::Rect{values[0], values[1], values[2], values[3]};
}
