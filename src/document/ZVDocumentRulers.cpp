// The document's rulers dictionary: storing its keys with their side
// effects, the guides list and its undo, the moved and scaled copies of the
// guides, the colours of guides and grid, and ruler units in image pixels.

#include "document/ZVDocument.h"
#include "document/ZVDocumentServices.h"

#include "model/IMMagickWand.h"
#include "model/ZVUndoManager.h"
#include "platform/ColorArchive.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <cmath>

namespace {

// The position and orientation keys belong inside each guide's own map; the other keys sit at the
// top level of the rulers dictionary.
const QString kGuidesArrayKey = QStringLiteral("ZVGuidesArrayKey");
const QString kGuidePositionKey = QStringLiteral("ZVGuidePositionKey");
const QString kGuideOrientationKey = QStringLiteral("ZVGuideOrientationKey");
const QString kGuidesHiddenKey = QStringLiteral("ZVGuidesHiddenKey");
const QString kGridVisibleKey = QStringLiteral("ZVGridVisibleKey");
const QString kRulersOffsetKey = QStringLiteral("ZVRulersOffsetKey");
const QString kUnitKey = QStringLiteral("ZVRulersMeasurementUnitKey");

// Positions and origins beyond this many pixels come only from damaged data.
constexpr double kCoordinateLimit = 1000000.0;

// The value of a number (booleans included); nothing for text and the rest.
std::optional<double> numberValue(const QVariant& value)
{
    // The stored type decides, not whether a conversion would work: QVariant would turn the text
    // "12" into 12, and such an entry must count as no number here.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

// Any nonzero orientation is vertical. A guide without the key reads as 0 and so as horizontal.
bool isVertical(const QVariantMap& guide) { return guide.value(kGuideOrientationKey).toLongLong() != 0; }
float positionOf(const QVariantMap& guide) { return guide.value(kGuidePositionKey).toFloat(); }

bool guidesEqual(const QVariantMap& a, const QVariantMap& b)
{
    // Both values are compared as numbers, so a position stored as the integer 10 equals one
    // stored as 10.0.
    return a.value(kGuideOrientationKey).toLongLong() == b.value(kGuideOrientationKey).toLongLong()
           && a.value(kGuidePositionKey).toDouble() == b.value(kGuidePositionKey).toDouble();
}

// Whole positions from here on fit a 64-bit integer with room to spare.
constexpr double kLargestWholePosition = 9.0e18;

// A copy of each guide with the orientation (true: vertical) and position
// the function answers, the position made a whole number; an orientation
// that stays keeps its stored value. A guide at a place no opened document
// could have, or moved to one no whole number holds, is left out.
QVariantList copiedGuides(const QVariantList& guides, const ZVDocument::GuideTransform& transform)
{
    QVariantList copies;
    for (const QVariant& entry : guides) {
        const QVariantMap guide = entry.toMap();
        const bool vertical = isVertical(guide);
        const float from = positionOf(guide);
        // Checked before the call, so a transform is given only finite positions within the limit.
        if (!std::isfinite(from) || std::fabs(from) > kCoordinateLimit)
            continue;
        const auto [newVertical, position] = transform(vertical, from);
        // Written as a negated "<=" so that a NaN from the transform fails it too. The cast to
        // qint64 below is undefined for NaN and for values out of range.
        if (!(std::fabs(position) <= kLargestWholePosition))
            continue;
        QVariantMap copy;
        // An unchanged orientation stored as 5 stays 5; one that flips is written as plain 0 or 1.
        copy.insert(kGuideOrientationKey,
                    newVertical == vertical ? guide.value(kGuideOrientationKey) : QVariant(qint64(newVertical)));
        // Halves round away from zero: 10.5 becomes 11 and -10.5 becomes -11.
        copy.insert(kGuidePositionKey, qint64(std::round(position)));
        copies.append(copy);
    }
    return copies;
}

QColor colorFromDefaults(const QString& key, const QColor& fallback)
{
    const std::optional<platform::ArchivedColor> color
        = platform::unarchiveColor(platform::UserDefaults::standardUserDefaults().objectForKey(key));
    if (!color)
        return fallback;
    return QColor::fromRgbF(float(color->red), float(color->green), float(color->blue), float(color->alpha));
}

} // namespace

// An invalid value removes the key, while an empty list or a false is valid and is stored. The
// slices notifications go out only when a value is stored, not on removal.
void ZVDocument::setRulersValue(const QVariant& value, const QString& key)
{
    if (key.isEmpty())
        return;
    if (value.isValid()) {
        // The value goes in before the notification, so an observer that reads the dictionary
        // while handling it finds the new state.
        m_rulersDictionary.insert(key, value);
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
        if (key == QLatin1String("ZVSlicesVisibleKey"))
            center.postNotification(QStringLiteral("ZVSlicesVisibilityStateChangedNotificationName"),
                                    slicesController());
        else if (key == QLatin1String("ZVSlicesPreviewEnabledKey"))
            center.postNotification(QStringLiteral("ZVSlicesPreviewStateChangedNotificationName"), slicesController());
    } else {
        m_rulersDictionary.remove(key);
    }
    ZVDocumentWindowController* controller = mainWindowController();
    if (!controller)
        return;
    // A removed key arrives here as an invalid value, which reads as false: removing the hidden
    // key installs the guides drawer, and removing the grid key takes the grid drawer out.
    if (key == kGuidesHiddenKey)
        controller->setGuidesDrawerInstalled(!value.toBool());
    else if (key == kGridVisibleKey)
        controller->setGridDrawerInstalled(value.toBool());
}

// A copy of the stored list, empty when the key is missing. Whoever changes it must insert it into
// the dictionary again.
QVariantList ZVDocument::guides() const { return m_rulersDictionary.value(kGuidesArrayKey).toList(); }

bool ZVDocument::hasGuides() const { return !guides().isEmpty(); }

// Asked anew at each registration, because the answer changes when text editing on the canvas
// starts or ends.
platform::UndoManager* ZVDocument::guidesUndoManager() const
{
    return isTextEditingOnCanvas() ? _realUndoManager() : undoManager();
}

// Finds the very record first and an equal one second. With guides at 10, 5 and 10, all
// horizontal, a separate map for 10 gives index 2, the last equal one; a map that shares its data
// with the first entry gives 0. No match gives -1.
qsizetype ZVDocument::indexOfGuide(const QVariantMap& guide) const
{
    const QVariantList list = guides();
    qsizetype found = -1;
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const QVariantMap entry = list[i].toMap();
        // Maps copied from one another share their data until one is changed, so this recognises
        // the record itself among equal guides.
        if (entry.isSharedWith(guide))
            return i;
        if (found < 0 && guidesEqual(entry, guide))
            found = i;
    }
    return found;
}

// An empty guide only makes sure that the list exists; nothing is appended and no undo is
// registered.
void ZVDocument::addGuide(const QVariantMap& guide)
{
    if (!m_rulersDictionary.contains(kGuidesArrayKey))
        setRulersValue(QVariantList(), kGuidesArrayKey);
    if (guide.isEmpty())
        return;
    QVariantList list = guides();
    list.append(guide);
    m_rulersDictionary.insert(kGuidesArrayKey, list);
    // The record's guide shares its data with the entry just appended, which is how indexOfGuide
    // can tell it from an equal guide when the add is undone.
    const QVariantMap record{{QStringLiteral("guide"), guide}, {QStringLiteral("shouldRemove"), true}};
    platform::UndoManager* manager = guidesUndoManager();
    if (!manager)
        return;
    // The undo manager may still hold the closure after the document is gone, so the closure
    // carries a weak pointer and does nothing once that has expired.
    std::weak_ptr<ZVDocument*> lifetime = m_lifetime;
    manager->registerUndoWithTarget(this, [lifetime, record] {
        if (const auto document = lifetime.lock())
            (*document)->_undoGuidesAddRemove(record);
    });
    manager->setActionName(ZVLocalizedString("Add Guide"));
}

// Serves undo and redo alike by registering its own opposite each time. After an add, undo removes
// the guide and registers an append; redo appends it and registers a removal. A guide that comes
// back goes to the end of the list, not to its old index.
void ZVDocument::_undoGuidesAddRemove(const QVariantMap& record)
{
    const QVariantMap guide = record.value(QStringLiteral("guide")).toMap();
    const bool shouldRemove = record.value(QStringLiteral("shouldRemove")).toBool();
    QVariantList list = guides();
    if (shouldRemove) {
        // Only the record the add appended goes. An equal guide that was
        // there before the add stays.
        const qsizetype found = indexOfGuide(guide);
        if (found >= 0)
            list.removeAt(found);
    } else {
        list.append(guide);
    }
    m_rulersDictionary.insert(kGuidesArrayKey, list);

    if (platform::UndoManager* manager = guidesUndoManager()) {
        QVariantMap inverse = record;
        inverse.insert(QStringLiteral("shouldRemove"), !shouldRemove);
        std::weak_ptr<ZVDocument*> lifetime = m_lifetime;
        manager->registerUndoWithTarget(this, [lifetime, inverse] {
            if (const auto document = lifetime.lock())
                (*document)->_undoGuidesAddRemove(inverse);
        });
        // The same name in both directions, kept by the undo or redo.
        manager->setOwnActionName(ZVLocalizedString("Remove Guide"));
    }
    if (ZVDocumentWindowController* controller = mainWindowController()) {
        if (ZVDocumentCanvasView* view = controller->mainView())
            view->setClipViewNeedsDisplay();
    }
}

// The stored guides stay as they are; only the returned list is moved. Vertical guides take the x
// offset and horizontal ones the y offset: with (15.4, -20), a vertical guide at 100 lands at 115
// and a horizontal one at 80.
QVariantList ZVDocument::guidesMovedByOffset(platform::Point offset) const
{
    return copiedGuides(guides(), [offset](bool vertical, float position) {
        return std::pair{vertical, double(float(double(position) + (vertical ? offset.x : offset.y)))};
    });
}

// Vertical guides scale with the width and horizontal ones with the height. With ratios 1.5 and
// 0.5, a vertical guide at 50 goes to 75, and a horizontal one at 33 goes to 16.5, rounded to 17.
QVariantList ZVDocument::guidesCopyWithWRatio(float wRatio, float hRatio) const
{
    return copiedGuides(guides(), [wRatio, hRatio](bool vertical, float position) {
        return std::pair{vertical, double(position * (vertical ? wRatio : hRatio))};
    });
}

// The transform may also answer another orientation, as a quarter turn needs, where a vertical
// guide becomes horizontal.
QVariantList ZVDocument::guidesCopyWithTransform(const GuideTransform& transform) const
{
    return copiedGuides(guides(), transform);
}

void ZVDocument::setupGuidesWithInfo(const std::optional<QVariantList>& info)
{
    // No info leaves the present guides alone, whereas an empty list replaces them with none.
    if (!info)
        return;
    QVariantList list;
    for (const QVariant& entry : *info) {
        const QVariantMap record = entry.toMap();
        // The record tells horizontal, the guide stores vertical, hence the negation. A record
        // without "_horizontal" becomes a vertical guide.
        list.append(QVariantMap{
            {kGuideOrientationKey, !record.value(QStringLiteral("_horizontal")).toBool()},
            {kGuidePositionKey, record.value(QStringLiteral("_position"))},
        });
    }
    m_rulersDictionary.insert(kGuidesArrayKey, list);
}

QColor ZVDocument::_defaultGuidesColor() { return QColor::fromRgbF(0.4f, 0.8f, 1.0f, 1.0f); }

QColor ZVDocument::guidesColor() const
{
    return colorFromDefaults(QStringLiteral("ZVGuidesColorKey"), _defaultGuidesColor());
}

QColor ZVDocument::gridColor() const
{
    return colorFromDefaults(QStringLiteral("ZVGridColorKey"), QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f));
}

// Answers how many image pixels one ruler unit covers. At 300 pixels per inch, index 1 gives 300,
// index 2 about 118.11, index 3 about 11.81, index 4 about 4.17 and index 5 gives 50. Index 0 and
// unknown ones give 1, plain pixels.
float ZVDocument::unitConversionFactorFromIndex(std::int32_t index, std::uint64_t orientation) const
{
    const IMMagickWand& model = *m_magickWand;
    float resolution = float(model.imageResolution().width);
    // Written this way round so that NaN falls back to 72 as well as zero and negative values. The
    // divisions below then never start from zero.
    if (!(resolution > 0))
        resolution = 72;
    // Here the resolution counts pixels per centimetre; 118.11 becomes about 300 per inch, the
    // base for the cases below.
    if (model.imageUnits() == 2)
        resolution = float(double(resolution) * 2.54);
    switch (index) {
    case 1:
        return resolution;
    case 2:
        return float(double(resolution) / 2.54);
    case 3:
        return float(double(resolution) / 25.4);
    case 4:
        return resolution / 72;
    case 5:
        return resolution / 6;
    case 6: {
        const platform::Size size = model.imageSize();
        // One percent of the image side: an 800 pixel width gives 8 for orientation 0.
        return float((orientation == 0 ? size.width : size.height) / 100);
    }
    default:
        return 1;
    }
}

float ZVDocument::guidePositionFromAbsolutePosition(float position, std::uint64_t orientation) const
{
    // With the origin at (10, 20), position 100 becomes 110 for a nonzero orientation and 80 for
    // orientation 0.
    const platform::Point origin = rulersOffset();
    return float(orientation != 0 ? double(position) + origin.x : double(position) - origin.y);
}

// Checked at each read, not only when stored, so a damaged entry in the dictionary answers 0
// instead of an unknown unit.
std::int32_t ZVDocument::rulersMeasurementUnit() const { return checkedRulersUnit(m_rulersDictionary.value(kUnitKey)); }

platform::Point ZVDocument::rulersOffset() const
{
    return checkedRulersOffset(pointFromString(m_rulersDictionary.value(kRulersOffsetKey).toString()));
}

std::int32_t ZVDocument::checkedRulersUnit(const QVariant& value)
{
    const std::optional<double> unit = numberValue(value);
    // Only whole numbers from 0 to 6 pass: 3.0 gives 3, while 2.5, 7 and the text "3" give 0. The
    // negated range also turns NaN away before the cast.
    if (!unit || !(*unit >= 0 && *unit <= 6) || *unit != std::trunc(*unit))
        return 0;
    return std::int32_t(*unit);
}

platform::Point ZVDocument::checkedRulersOffset(platform::Point offset)
{
    const auto usable = [](double v) { return std::isfinite(v) && std::fabs(v) <= kCoordinateLimit; };
    // One unusable coordinate drops both, so a good x is never paired with a replaced y.
    return usable(offset.x) && usable(offset.y) ? offset : platform::Point{};
}

// Answers a new map with just the two known keys, in their stored types; whatever else the guide
// held is dropped. A missing key or a text value gives nothing.
std::optional<QVariantMap> ZVDocument::checkedGuide(const QVariantMap& guide)
{
    const std::optional<double> position = numberValue(guide.value(kGuidePositionKey));
    const std::optional<double> orientation = numberValue(guide.value(kGuideOrientationKey));
    if (!position || !std::isfinite(*position) || std::fabs(*position) > kCoordinateLimit)
        return std::nullopt;
    // A position may be fractional, but an orientation must be whole: 1 passes, 1.5 does not. The
    // bound keeps it in the range of a 32-bit integer.
    if (!orientation || !std::isfinite(*orientation) || *orientation != std::trunc(*orientation)
        || std::fabs(*orientation) > 2147483647.0)
        return std::nullopt;
    return QVariantMap{{kGuidePositionKey, guide.value(kGuidePositionKey)},
                       {kGuideOrientationKey, guide.value(kGuideOrientationKey)}};
}
