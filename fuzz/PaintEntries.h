#pragma once

// The entries of the brush and gradient readers, as their fuzz targets and the
// regression test of the findings call them (zvfuzz::Entry).

#include "Check.h"

#include "paint/TinctGradient.h"
#include "paint/TinctGradientMimeData.h"
#include "paint/ZVABRParsing.h"
#include "paint/ZVBrushAttributesHolder.h"
#include "paint/ZVBrushHolder.h"
#include "paint/ZVBrushStore.h"

#include <QImage>

namespace zvfuzz {

// Takes each sample the reader hands over: within the largest tip, and read
// to its end.
class CheckingBrushDelegate : public abr::BrushDelegate {
public:
    void didReadBrushData(const std::uint8_t* data, QSizeF size, std::int32_t,
                          const std::optional<QVariantMap>&) override
    {
        if (!data)
            return;
        ZV_FUZZ_CHECK(size.width() >= 1 && size.width() <= 8192 && size.height() >= 1 && size.height() <= 8192);
        readToEnd(data, std::size_t(size.width()) * std::size_t(size.height()));
    }
};

// Brush files of every version.
inline bool readABR(const std::uint8_t* data, std::size_t size)
{
    CheckingBrushDelegate delegate;
    abr::Fault fault;
    return abr::readAbr({data, size}, &delegate, &fault) > 0;
}

// Brush collections, read from a file as the brush palette reads them.
inline bool readBrushCollection(const std::uint8_t* data, std::size_t size)
{
    platform::Error error;
    const std::optional<ZVBrushList> brushes
        = ZVBrushStore::brushesFromFile(scratchFile(QStringLiteral("brushes.zvbrushes"), data, size), &error);
    ZV_FUZZ_CHECK(brushes.has_value() || !error.localizedDescription().isEmpty());
    return brushes.has_value();
}

// One saved brush: its attributes and its thumbnail, each as the brush
// collection stores it. The first byte says which of the two the rest is.
inline bool readBrushRecord(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return false;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString reason;
    if (data[0] & 1) {
        const QImage thumbnail = ZVBrushHolder::thumbnailFromData(rest, &reason);
        ZV_FUZZ_CHECK(thumbnail.isNull()
                      || (thumbnail.width() <= ZVBrushHolder::thumbnailSide
                          && thumbnail.height() <= ZVBrushHolder::thumbnailSide));
        return !thumbnail.isNull();
    }
    const std::optional<QVariantMap> attributes = ZVBrushAttributesHolder::decodeAttributes(rest, &reason);
    if (attributes) {
        for (const QString& key : attributes->keys())
            ZV_FUZZ_CHECK(key == QStringLiteral("settings") || key == QStringLiteral("bitmapBuffer"));
    }
    return attributes.has_value();
}

// Gradient libraries read from a file, and the gradient pasteboard entry:
// whatever reads evaluates and encodes again. The first byte says which of the
// two the rest is. Needs a GUI application (thumbnails are drawn).
inline bool readGradients(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return false;
    const auto exercise = [](const TinctGradient& gradient) {
        gradient.colorAtValue(0.5f);
        gradient.copy()->plistRepresentation();
    };
    if (data[0] & 1) {
        TinctGradientMimeData pasteboard;
        pasteboard.setData(TinctGradient::PasteboardType,
                           QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
        const TinctGradient::Pointer gradient = TinctGradient::gradientWithPasteboard(&pasteboard);
        if (gradient)
            exercise(*gradient);
        return gradient != nullptr;
    }
    const std::vector<TinctGradient::Pointer> gradients
        = TinctGradient::gradientsWithContentsOfLibraryFile(scratchFile(QStringLiteral("gradients.zvg"), data + 1, size - 1));
    for (const TinctGradient::Pointer& gradient : gradients)
        exercise(*gradient);
    return !gradients.empty();
}

} // namespace zvfuzz
