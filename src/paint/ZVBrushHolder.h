#pragma once

// One brush of a collection, as the collection file stores it: its place
// "num", its palette thumbnail as PNG ("thumbnailData"), the radius it had
// when last written ("sizeForThumbnail") and its description
// ("attributesHolder"). "thumbnail" lives in memory only.
//
//   auto holder = ZVBrushHolder::create();    // with its attributes holder
//   ZVBrushController::updateSettingsOfBrushHolder(*holder, *brush);
//   QImage picture = holder->thumbnail();     // decoded from the PNG when needed

#include "paint/ZVBrushAttributesHolder.h"

#include <QByteArray>
#include <QImage>
#include <QVariant>

#include <memory>

class ZVBrushHolder {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    using Pointer = std::shared_ptr<ZVBrushHolder>;

    // Thumbnails are this many pixels square at most.
    static constexpr int thumbnailSide = 28;

    explicit ZVBrushHolder(ConstructionKey) {}

    // A holder is never without its attributes holder.
    static Pointer create();

    qint64 num() const { return m_num; }
    void setNum(qint64 num) { m_num = num; }

    const QByteArray& thumbnailData() const { return m_thumbnailData; }
    // Data that is not a PNG of at most 28 × 28 pixels is ignored.
    void setThumbnailData(const QByteArray& data);
    // The picture itself; its PNG becomes "thumbnailData".
    void setThumbnail(const QImage& thumbnail);
    // Decoded from "thumbnailData" when not in memory; null when there is none.
    QImage thumbnail() const;

    // A number, or invalid.
    const QVariant& sizeForThumbnail() const { return m_sizeForThumbnail; }
    void setSizeForThumbnail(const QVariant& size) { m_sizeForThumbnail = size; }

    ZVBrushAttributesHolder& attributesHolder() const { return *m_attributesHolder; }

    // The header is checked before the pixels are decoded. Null, with the
    // reason, for anything but a PNG of 1 to 28 pixels each way.
    static QImage thumbnailFromData(const QByteArray& data, QString* reason = nullptr);
    static QByteArray dataFromThumbnail(const QImage& thumbnail);

private:
    qint64 m_num = 0;
    QByteArray m_thumbnailData;
    mutable QImage m_thumbnail;
    QVariant m_sizeForThumbnail;
    ZVBrushAttributesHolder::Pointer m_attributesHolder = std::make_shared<ZVBrushAttributesHolder>();
};
