/*
 * Turns a slice into the dictionary kept in a layered file, and reads such a dictionary back with
 * checks. Reading stops at the first value it refuses, so a half-read slice never comes out. Only
 * the rectangle is required; the other values stay empty optionals when absent.
 */
#include "document/ZVSliceRecord.h"

#include "model/IMBaseLayer.h"

#include <cmath>
#include <limits>

QVariantMap ZVSliceRecord::sliceWithoutCacheInfo() const
{
    return {{ZVSliceKeys::name, name},
            {ZVSliceKeys::rect, stringFromRect(rect)},
            {ZVSliceKeys::uniqueID, qint64(uniqueID)},
            {ZVSliceKeys::optimizationInfo, settings}};
}

namespace {

std::optional<ZVSavedSlice> refused(QString* problem, const QString& why)
{
    if (problem)
        *problem = why;
    return std::nullopt;
}

} // namespace

std::optional<ZVSavedSlice> ZVSavedSlice::fromSavedForm(const QVariantMap& saved, QString* problem)
{
    const QVariant rectValue = saved.value(ZVSliceKeys::rect);
    // A missing key gives an invalid variant, which fails the type test too, so both cases end in
    // the same refusal.
    const std::optional<platform::Rect> rect
        = rectValue.typeId() == QMetaType::QString ? checkedRectFromString(rectValue.toString()) : std::nullopt;
    if (!rect)
        return refused(problem, QStringLiteral("the rectangle is missing or not a rectangle"));
    // The finite test is needed beside the limit: NaN compares false with everything, so the size
    // test alone would let it through.
    for (double value : {rect->origin.x, rect->origin.y, rect->size.width, rect->size.height}) {
        if (!std::isfinite(value) || std::abs(value) > largestCoordinate)
            return refused(problem, QStringLiteral("the rectangle is not finite or too large"));
    }

    ZVSavedSlice slice;
    // Raised only after the range check: a size of -5 × 0.25 becomes 1 × 1, while the origin stays
    // as saved.
    slice.rect = {rect->origin, {std::max(1.0, rect->size.width), std::max(1.0, rect->size.height)}};
    if (saved.contains(ZVSliceKeys::uniqueID)) {
        const QVariant id = saved.value(ZVSliceKeys::uniqueID);
        if (id.typeId() != QMetaType::LongLong && id.typeId() != QMetaType::Int)
            return refused(problem, QStringLiteral("the unique ID is not an integer"));
        const qint64 value = id.toLongLong();
        // An ID outside 0 to 2147483647, such as 3000000000, is dropped without refusing the
        // slice.
        if (value >= 0 && value <= std::numeric_limits<qint32>::max())
            slice.info.uniqueID = qint32(value);
    }
    if (saved.contains(ZVSliceKeys::name)) {
        const QVariant name = saved.value(ZVSliceKeys::name);
        if (name.typeId() != QMetaType::QString)
            return refused(problem, QStringLiteral("the name is not a text"));
        slice.info.name = name.toString();
    }
    if (saved.contains(ZVSliceKeys::optimizationInfo)) {
        const QVariant settings = saved.value(ZVSliceKeys::optimizationInfo);
        if (settings.typeId() != QMetaType::QVariantMap)
            return refused(problem, QStringLiteral("the optimisation settings are not a dictionary"));
        // Taken over whole; the keys inside are not checked here.
        slice.info.settings = settings.toMap();
    }
    return slice;
}
