// One saved brush: its attributes and its thumbnail, each as the brush
// collection stores it. The first byte says which of the two the rest is.

#include "FuzzChecks.h"

#include "paint/ZVBrushAttributesHolder.h"
#include "paint/ZVBrushHolder.h"

#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString reason;
    if (data[0] & 1) {
        const QImage thumbnail = ZVBrushHolder::thumbnailFromData(rest, &reason);
        ZV_FUZZ_CHECK(thumbnail.isNull()
                      || (thumbnail.width() <= ZVBrushHolder::thumbnailSide
                          && thumbnail.height() <= ZVBrushHolder::thumbnailSide));
    } else {
        const std::optional<QVariantMap> attributes = ZVBrushAttributesHolder::decodeAttributes(rest, &reason);
        if (attributes) {
            for (const QString& key : attributes->keys())
                ZV_FUZZ_CHECK(key == QStringLiteral("settings") || key == QStringLiteral("bitmapBuffer"));
        }
    }
    return 0;
}
