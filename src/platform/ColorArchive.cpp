/*
 * Turns a colour into a two-entry dictionary and back; both directions share the same two keys,
 * and reading checks the whole value before it hands out a colour.
 */
#include "platform/ColorArchive.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

const QString kColorSpaceKey = QStringLiteral("colorSpace");
const QString kComponentsKey = QStringLiteral("components");

} // namespace

QVariantMap archiveColor(const ArchivedColor& color)
{
    return {
        {kColorSpaceKey, color.colorSpace},
        {kComponentsKey, QVariantList{color.red, color.green, color.blue, color.alpha}},
    };
}

std::optional<ArchivedColor> unarchiveColor(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const QString space = map.value(kColorSpaceKey).toString();
    if (space != CalibratedRGBColorSpace && space != DeviceRGBColorSpace)
        return std::nullopt;
    const QVariantList components = map.value(kComponentsKey).toList();
    // Exactly red, green, blue and alpha, in the order archiveColor writes them.
    if (components.size() != 4)
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = components[i].toDouble(&ok);
        // NaN is refused here because clamping cannot bring it into range; an infinity passes and
        // becomes 0 or 1, and 1.5 becomes 1.
        if (!ok || std::isnan(values[i]))
            return std::nullopt;
        values[i] = std::clamp(values[i], 0.0, 1.0);
    }
    return ArchivedColor{space, values[0], values[1], values[2], values[3]};
}

} // namespace platform
