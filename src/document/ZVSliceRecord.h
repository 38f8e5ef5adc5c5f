#pragma once

// One web slice of a document. The same record is shared by the slices, the
// selection of slices, undo records and the slice grid's entries, and is
// changed in place; its unique ID is its identity.

#include "platform/Geometry.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace ZVSliceKeys {
inline const QString uniqueID = QStringLiteral("ZVSliceUniqueIDKey");
inline const QString name = QStringLiteral("ZVSliceNameKey");
inline const QString rect = QStringLiteral("ZVSliceRectKey");
inline const QString optimizationInfo = QStringLiteral("ZVSliceOptimizationInfoKey");
// Of the optimisation settings.
inline const QString format = QStringLiteral("ZVSliceFormatKey");
inline const QString formatJPEG = QStringLiteral("ZVSliceFormatJPEG");
inline const QString formatPNG24 = QStringLiteral("ZVSliceFormatPNG24");
inline const QString formatPNGIndexed = QStringLiteral("ZVSliceFormatPNGIndexed");
inline const QString formatGIF = QStringLiteral("ZVSliceFormatGIF");
inline const QString formatWebP = QStringLiteral("ZVSliceFormatWebP");
inline const QString quality = QStringLiteral("quality");
inline const QString transparent = QStringLiteral("transparent");
inline const QString targetNumOfColors = QStringLiteral("targetNumOfColors");
// An archived colour (platform/ColorArchive.h); absent means white.
inline const QString matteColor = QStringLiteral("ZVSliceMatteColorKey");
} // namespace ZVSliceKeys

// What encoding a slice's preview leaves on it; never saved.
struct ZVSliceCache {
    QByteArray optimizedData;
    quint64 filesize = 0;
    std::optional<platform::Rect> generatedPreviewRect;
    QImage optimizedDataCachedImage;
    bool hasOpenGLCache = false;
    // The last GIF encoding's colour table, 3 bytes a colour, and its count.
    QByteArray gifTableData;
    qint64 gifTableCount = 0;
    // Colours packed as red × 65536 + green × 256 + blue.
    QList<quint32> lockedColors;
    QList<quint32> ignoredColors;
};

class ZVSliceRecord {
public:
    using Pointer = std::shared_ptr<ZVSliceRecord>;

    qint32 uniqueID = 0;
    QString name;
    // Image pixels, origin at the image's top-left corner, y down; may reach
    // outside the image.
    platform::Rect rect;
    // The format and optimisation settings ("ZVSliceFormatKey", "quality",
    // "transparent", "targetNumOfColors", "ZVSliceMatteColorKey" as an archived
    // colour, and whatever else the optimise panel keeps there).
    QVariantMap settings;
    ZVSliceCache cache;

    // The saved form: the four saved keys, the rectangle as a rectangle
    // string.
    QVariantMap sliceWithoutCacheInfo() const;
};

// What an added slice takes over from a given dictionary; an absent value
// keeps the fresh one.
struct ZVSliceInfo {
    std::optional<qint32> uniqueID;
    std::optional<QString> name;
    std::optional<QVariantMap> settings;
};

// A slice as a layered file keeps it, checked: none when a value is of the
// wrong kind or the rectangle is not finite or reaches past the largest
// coordinate; a width or height below 1 reads as 1. A negative ID is left
// out, so the slice gets a fresh one. The problem is said in `problem`.
struct ZVSavedSlice {
    platform::Rect rect;
    ZVSliceInfo info;

    static constexpr double largestCoordinate = 1 << 20;
    static std::optional<ZVSavedSlice> fromSavedForm(const QVariantMap& saved, QString* problem = nullptr);
};
