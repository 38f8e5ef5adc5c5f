// Damaged collection records: seeded random changes to a brush's saved form,
// to its encoded bytes and to thumbnail PNGs must give the empty saved form,
// a form whose brush builds, or an ignored thumbnail, never a crash. Run
// under the address and undefined-behaviour sanitizers.

#include "paint/ZVBrushAttributesHolder.h"
#include "paint/ZVBrushHolder.h"
#include "paint/ZVPaintingBrush.h"
#include "platform/PropertyList.h"

#include "RecordingBrushEngine.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <random>

namespace BrushCollectionFuzz {

namespace {

// Works on its own copy and may return an empty array: truncating at position 0 leaves nothing,
// which also ends the loop.
QByteArray mutated(QByteArray data, std::mt19937& generator)
{
    const int changes = 1 + int(generator() % 8);
    for (int i = 0; i < changes && !data.isEmpty(); ++i) {
        const auto at = qsizetype(generator() % quint32(data.size()));
        switch (generator() % 4) {
        case 0: data[at] = char(generator()); break;
        case 1: data.truncate(at); break;
        case 2: data.insert(at, char(generator())); break;
        default: data[at] = char(0xff); break;
        }
    }
    return data;
}

// Builds a form that can be inconsistent before any damage, so that the decoder also meets
// well-formed property lists with a wrong buffer size.
QByteArray savedFormBytes(std::mt19937& generator)
{
    QVariantMap settings = {{brushkeys::radius, double(generator() % 200)}, {brushkeys::hardness, 50}};
    QVariantMap form = {{"settings", settings}};
    if (generator() % 2) {
        const int width = 1 + int(generator() % 40);
        const int height = 1 + int(generator() % 40);
        // Rounding up to 64 gives rowBytes 64 for each width from 1 to 40. The data length is
        // drawn separately: 40 rows need 2560 bytes but may get anything from 0 to 2999.
        form.insert("bitmapBuffer", QVariantMap{{"width", width},
                                                {"height", height},
                                                {"rowBytes", (width + 63) / 64 * 64},
                                                {"data", QByteArray(int(generator() % 3000), char(generator()))}});
    }
    // Three of the four remainders choose binary, the remaining one XML.
    return platform::PropertyList::toData(form, generator() % 4 ? platform::PropertyListFormat::Binary
                                                                : platform::PropertyListFormat::XML);
}

} // namespace

TEST(BrushCollectionFuzz, DamagedAttributesDecodeToAFormOrNothing)
{
    std::mt19937 generator(20261228);
    int decoded = 0;
    for (int round = 0; round < 4000; ++round) {
        const QByteArray bytes = mutated(savedFormBytes(generator), generator);
        const std::optional<QVariantMap> form = ZVBrushAttributesHolder::decodeAttributes(bytes);
        if (!form)
            continue;
        ++decoded;
        // Damage can alter a key's name, and such a key must not get through the decoder.
        for (const QString& key : form->keys())
            ASSERT_TRUE(key == "settings" || key == "bitmapBuffer");
        // A form that was let through has to be usable: the brush must build, and a bitmap that
        // survived decoding must arrive in it as a buffer.
        const auto brush = ZVPaintingBrush::initWithDictionary(*form, std::make_unique<RecordingBrushEngine>());
        ASSERT_NE(brush, nullptr);
        if (form->contains("bitmapBuffer"))
            ASSERT_NE(brush->bitmapBuffer(), nullptr);
    }
    // Refused rounds are skipped above, so a decoder that refused everything would pass without
    // this minimum.
    EXPECT_GT(decoded, 10);
}

TEST(BrushCollectionFuzz, DamagedThumbnailsAreSmallOrIgnored)
{
    // The fixed seed repeats the same sequence, so a failing round comes up again on the next run.
    std::mt19937 generator(20261229);
    int taken = 0;
    for (int round = 0; round < 4000; ++round) {
        QImage image(1 + int(generator() % 40), 1 + int(generator() % 40), QImage::Format_ARGB32);
        image.fill(QColor::fromRgba(generator()));
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // About two in three PNGs are damaged; the others go in as encoded, so the size limit is
        // tested on intact images as well.
        const QImage thumbnail = ZVBrushHolder::thumbnailFromData(generator() % 3 ? mutated(data, generator) : data);
        if (thumbnail.isNull())
            continue;
        ++taken;
        ASSERT_LE(thumbnail.width(), ZVBrushHolder::thumbnailSide);
        ASSERT_LE(thumbnail.height(), ZVBrushHolder::thumbnailSide);
    }
    // Null thumbnails are skipped above; this makes sure that the size checks really ran.
    EXPECT_GT(taken, 10);
}

}  // namespace BrushCollectionFuzz
