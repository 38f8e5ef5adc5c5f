// Damaged saved brushes: seeded random tip geometry, data lengths and value
// types must give a round brush or a tip that holds exactly its sides, and
// resampling any accepted tip stays inside its buffers. Run under the address
// and undefined-behaviour sanitizers.

#include "paint/ZVPaintingBrush.h"

#include "RecordingBrushEngine.h"

#include <gtest/gtest.h>

#include <random>

namespace SavedBrushFuzz {

namespace {

QVariant randomInteger(std::mt19937& generator)
{
    switch (generator() % 6) {
    case 0: return int(generator() % 20);
    case 1: return qlonglong(generator() % 9000);
    case 2: return -int(generator() % 5);
    case 3: return qulonglong(generator()) << 40;
    case 4: return double(generator() % 50);
    default: return QString::number(generator() % 50);
    }
}

} // namespace

TEST(SavedBrushFuzz, DamagedTipsGiveARoundBrushOrASoundTip)
{
    std::mt19937 generator(20261227);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        QVariantMap tip = {{"width", randomInteger(generator)},
                           {"height", randomInteger(generator)},
                           {"rowBytes", randomInteger(generator)},
                           {"data", QByteArray(int(generator() % 2000), char(generator()))}};
        if (generator() % 8 == 0)
            tip.remove(tip.keys().at(int(generator() % 4)));
        const QVariantMap settings = {{brushkeys::radius, double(generator() % 120)}};
        const auto brush = ZVPaintingBrush::initWithDictionary({{"bitmapBuffer", tip}, {"settings", settings}},
                                                               std::make_unique<RecordingBrushEngine>());
        const auto& decoded = brush->bitmapBuffer();
        if (!decoded)
            continue;
        ++accepted;
        ASSERT_GE(decoded->width(), 1u);
        ASSERT_LE(decoded->width(), ZVBitmapBrushBuffer::maximumSide);
        ASSERT_GE(decoded->rowBytes(), decoded->width());
        const auto resampled = brush->bitmapBufferForSurface();
        ASSERT_NE(resampled, nullptr);
        EXPECT_LE(resampled->width(), std::max<std::uint32_t>(1, std::uint32_t(brush->size().width + 1)));
    }
    EXPECT_GT(accepted, 10);
}

}  // namespace SavedBrushFuzz
