/*
 * Gives the reader and writer one spelling for each property-list key and one way to store
 * geometry. The constants are inline variables, so all files that include the header share the
 * same objects. The constants above the helpers name entries of a map, except for the last three,
 * which are values stored under kind. The helpers turn points, sizes and rectangles into plain
 * lists of numbers, and the order of those numbers is part of the file format.
 */
#pragma once

// The property-list keys of the layered format's DOCU, LAYR and MASK chunks,
// shared by its reader and writer, and how geometry is stored: a point or a
// size as an array of two numbers, a rectangle as an array of four.

#include "platform/Geometry.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace opensave::zvm::key {

// DOCU
inline const QString canvasSize = QStringLiteral("canvasSize");
inline const QString resolution = QStringLiteral("resolution");
inline const QString resolutionUnit = QStringLiteral("resolutionUnit");
inline const QString zoom = QStringLiteral("zoom");
inline const QString keywords = QStringLiteral("keywords");
inline const QString customMetadata = QStringLiteral("customMetadata");
inline const QString layerCount = QStringLiteral("layerCount");
inline const QString maskCount = QStringLiteral("maskCount");
inline const QString rulersVisible = QStringLiteral("rulersVisible");
inline const QString rulersUnit = QStringLiteral("rulersUnit");
inline const QString rulersOffset = QStringLiteral("rulersOffset");
inline const QString gridVisible = QStringLiteral("gridVisible");
inline const QString snapToGuides = QStringLiteral("snapToGuides");
inline const QString snapToGrid = QStringLiteral("snapToGrid");
inline const QString snapToLayers = QStringLiteral("snapToLayers");
inline const QString snapToBounds = QStringLiteral("snapToBounds");
inline const QString guidesHidden = QStringLiteral("guidesHidden");
inline const QString guidesLocked = QStringLiteral("guidesLocked");
inline const QString guides = QStringLiteral("guides");

// LAYR and MASK
inline const QString kind = QStringLiteral("kind");
inline const QString name = QStringLiteral("name");
inline const QString size = QStringLiteral("size");
inline const QString origin = QStringLiteral("origin");
inline const QString opacity = QStringLiteral("opacity");
inline const QString uniqueID = QStringLiteral("uniqueID");
inline const QString blendMode = QStringLiteral("blendMode");
inline const QString preserveTransparency = QStringLiteral("preserveTransparency");
inline const QString clipping = QStringLiteral("clipping");
inline const QString visible = QStringLiteral("visible");
inline const QString customInfo = QStringLiteral("customInfo");
inline const QString linkedIndexes = QStringLiteral("linkedIndexes");
inline const QString hasPixels = QStringLiteral("hasPixels");
inline const QString hasMask = QStringLiteral("hasMask");
inline const QString linkedWithMask = QStringLiteral("linkedWithMask");
inline const QString editingMask = QStringLiteral("editingMask");
inline const QString mask = QStringLiteral("mask"); // the layer mask's own values
inline const QString edgeType = QStringLiteral("edgeType");
inline const QString text = QStringLiteral("text");
// The stored key is "html", not the constant's name. It sits inside the map stored under text,
// next to the frame and the drawing values.
inline const QString richText = QStringLiteral("html");
inline const QString textViewFrame = QStringLiteral("frame");
inline const QString drawOffset = QStringLiteral("drawOffset");
inline const QString drawCenter100 = QStringLiteral("drawCenter100");

// These are values for the kind key, not keys. textKind has the same spelling as the text key, but
// the two don't clash because one is a value and the other names an entry.
inline const QString imageKind = QStringLiteral("image");
inline const QString groupKind = QStringLiteral("group");
inline const QString textKind = QStringLiteral("text");

} // namespace opensave::zvm::key

namespace opensave::zvm {

// Both numbers are stored as doubles, first value first, so a size of 640 by 480 becomes [640,
// 480] and a point becomes [x, y].
inline QVariantList pairValue(double first, double second) { return {first, second}; }
inline QVariantList pointValue(platform::Point point) { return pairValue(point.x, point.y); }
inline QVariantList sizeValue(platform::Size size) { return pairValue(size.width, size.height); }
// The origin comes before the size: a rectangle at (10, 20) that is 300 wide and 40 high becomes
// [10, 20, 300, 40].
inline QVariantList rectValue(const platform::Rect& rect)
{
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

} // namespace opensave::zvm
