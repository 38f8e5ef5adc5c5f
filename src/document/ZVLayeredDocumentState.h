#pragma once

// What the slices controller and the print settings keep of one document, held here as plain values until those parts
// exist: a layered save reads them and a layered open sets them, so a file
// carries them through unchanged.

#include "model/IMBaseLayer.h"
#include "platform/Geometry.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Points and sizes in the platform's string form, "{x, y}" and "{w, h}", as the
// rulers dictionary, text layers and the metadata keep them; a text that is
// not one reads as the zero point.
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

class ZVLayeredDocumentState {
public:
    // The slices, each as its information dictionary ("ZVSliceRectKey" a
    // rectangle string), in order.
    QVariantList slices;
    std::optional<QVariantMap> documentLastSliceInfo;
    // The slices controller's addSliceWithRect:infoDict:registerUndo:.
    void addSliceWithRect(const platform::Rect& rect, const QVariantMap& infoDict)
    {
        QVariantMap slice = infoDict;
        slice.insert(QStringLiteral("ZVSliceRectKey"), stringFromRect(rect));
        slices.append(slice);
    }
    // The slices controller's sliceWithUniqueID:, none when no slice has the ID.
    std::optional<QVariantMap> sliceWithUniqueID(qint64 uniqueID) const
    {
        const qsizetype index = indexOfSlice(uniqueID);
        return index < 0 ? std::nullopt : std::optional<QVariantMap>(slices[index].toMap());
    }
    // Its setRect:ofSlice:, the slice found by its ID: each component rounded
    // to a whole pixel, the width and the height at least 1.
    void setRectOfSlice(const platform::Rect& rect, const QVariantMap& slice)
    {
        const qsizetype index = indexOfSlice(slice.value(QStringLiteral("ZVSliceUniqueIDKey")).toLongLong());
        if (index < 0)
            return;
        const platform::Rect rounded{std::round(rect.origin.x), std::round(rect.origin.y),
                                     std::max(1.0, std::round(rect.size.width)),
                                     std::max(1.0, std::round(rect.size.height))};
        QVariantMap changed = slices[index].toMap();
        changed.insert(QStringLiteral("ZVSliceRectKey"), stringFromRect(rounded));
        slices[index] = changed;
    }
    // Its removeSlices:registerUndo: without the undo: the slices of those IDs go.
    void removeSlicesWithUniqueIDs(const QList<qint64>& uniqueIDs)
    {
        slices.removeIf([&uniqueIDs](const QVariant& slice) {
            return uniqueIDs.contains(slice.toMap().value(QStringLiteral("ZVSliceUniqueIDKey")).toLongLong());
        });
    }
    // Its _insertSlice:atIndex:; a negative index or one past the end appends.
    void _insertSliceAtIndex(const QVariantMap& slice, qsizetype index)
    {
        if (index < 0 || index > slices.size())
            index = slices.size();
        slices.insert(index, slice);
    }
    // The stacking index of the slice of the ID, -1 when none has it.
    qsizetype indexOfSlice(qint64 uniqueID) const
    {
        for (qsizetype i = 0; i < slices.size(); ++i) {
            if (slices[i].toMap().value(QStringLiteral("ZVSliceUniqueIDKey")).toLongLong() == uniqueID)
                return i;
        }
        return -1;
    }
    // What a saved slice keeps: its name, rectangle, ID and optimisation settings.
    static QVariantMap sliceWithoutCacheInfo(const QVariantMap& slice)
    {
        QVariantMap kept;
        for (const char* key : {"ZVSliceNameKey", "ZVSliceRectKey", "ZVSliceUniqueIDKey", "ZVSliceOptimizationInfoKey"}) {
            const QString name = QString::fromLatin1(key);
            if (slice.contains(name))
                kept.insert(name, slice.value(name));
        }
        return kept;
    }

};
