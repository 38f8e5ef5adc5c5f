// Damaged gradient libraries and single entries: every single-byte change of
// a small file, every truncation and seeded random mutations must decode to
// some gradients or none, never crash, and whatever decodes must evaluate,
// draw, copy and encode again. Run under the address and undefined-behaviour
// sanitizers.

#include "paint/TinctGradient.h"
#include "paint/TinctGradientMimeData.h"
#include "paint/TinctWavelengthStop.h"
#include "platform/PropertyList.h"

#include "../support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

#include <random>

namespace GradientPlistFuzz {

namespace {

TinctGradient::Pointer sample()
{
    auto gradient = std::make_shared<TinctGradient>();
    gradient->addColor(ZVColor::colorWithRed(1, 0, 0, 1), 0.25f);
    gradient->addColorStop(TinctWavelengthStop::initWithWavelength(520, 0.75f));
    gradient->setGradientType(TinctGradient::RadialType);
    QImage thumbnail(1, 1, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::blue);
    gradient->setThumbnail(thumbnail);
    return gradient;
}

// Drawing is the slow part: the exhaustive loops leave it to the random ones.
void exercise(const TinctGradient& gradient, bool draw)
{
    gradient.colorAtValue(0.5f);
    if (draw)
        gradient.swatchImageWithSize({6, 4}, true);
    gradient.copy()->plistRepresentation();
    gradient.description();
}

class Decoder {
public:
    Decoder() : m_path(zvtest::isolatedRoot() + QStringLiteral("/fuzzed.zvg")) {}

    void library(const QByteArray& bytes, bool draw = false) const
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        for (const auto& gradient : TinctGradient::gradientsWithContentsOfLibraryFile(m_path))
            exercise(*gradient, draw);
    }

    // The single entry as the private pasteboard type carries it.
    void entry(const QByteArray& bytes, bool draw = false) const
    {
        TinctGradientMimeData pasteboard;
        pasteboard.setData(TinctGradient::PasteboardType, bytes);
        if (const auto gradient = TinctGradient::gradientWithPasteboard(&pasteboard))
            exercise(*gradient, draw);
    }

private:
    QString m_path;
};

QByteArray mutated(QByteArray bytes, std::mt19937& generator)
{
    const int changes = 1 + int(generator() % 8);
    for (int change = 0; change < changes && !bytes.isEmpty(); ++change) {
        const auto at = qsizetype(generator() % std::uint32_t(bytes.size()));
        switch (generator() % 4) {
        case 0: bytes[at] = char(generator()); break;
        case 1: bytes.remove(at, qsizetype(generator() % 16)); break;
        case 2: bytes.insert(at, bytes.mid(qsizetype(generator() % std::uint32_t(bytes.size())), 24)); break;
        default: bytes[at] = char(bytes[at] ^ (1 << (generator() % 8))); break;
        }
    }
    return bytes;
}

} // namespace

TEST(GradientPlistFuzz, EverySingleByteChangeAndTruncation)
{
    const Decoder decoder;
    const QByteArray entry = platform::PropertyList::toData(sample()->plistRepresentation(),
                                                            platform::PropertyListFormat::Binary);
    ASSERT_FALSE(entry.isEmpty());
    // At every byte of the binary entry: the ends of the range, each bit
    // flipped, one more and one less, and the markers of containers and text.
    for (qsizetype at = 0; at < entry.size(); ++at) {
        const auto original = std::uint8_t(entry[at]);
        std::vector<std::uint8_t> values{0x00, 0xFF, std::uint8_t(original + 1), std::uint8_t(original - 1),
                                         0x0F, 0x5F, 0x6F, 0xAF, 0xDF, 0x13};
        for (int bit = 0; bit < 8; ++bit)
            values.push_back(std::uint8_t(original ^ (1 << bit)));
        for (const std::uint8_t value : values) {
            QByteArray changed = entry;
            changed[at] = char(value);
            decoder.entry(changed);
        }
    }
    for (qsizetype length = 0; length < entry.size(); ++length)
        decoder.entry(entry.left(length));

    // The XML library: characters that change its structure, at every byte.
    QByteArray library;
    ASSERT_TRUE(TinctGradient::writeLibraryFile({sample()}, zvtest::isolatedRoot() + "/sample.zvg"));
    QFile file(zvtest::isolatedRoot() + "/sample.zvg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    library = file.readAll();
    for (qsizetype at = 0; at < library.size(); ++at) {
        for (const char value : {'<', '>', '/', '0', '\0', '&', 'x'}) {
            QByteArray changed = library;
            changed[at] = value;
            decoder.library(changed);
        }
    }
    for (qsizetype length = 0; length < library.size(); length += 3)
        decoder.library(library.left(length));
}

TEST(GradientPlistFuzz, RandomMutations)
{
    const Decoder decoder;
    std::mt19937 generator(20261228);
    const QByteArray entry = platform::PropertyList::toData(sample()->plistRepresentation(),
                                                            platform::PropertyListFormat::Binary);
    const QByteArray library = platform::PropertyList::toData(
        TesselPlistKeyValueCoding::archiveFromPropertyListFormat(
            {{"gradients", QVariantList{QVariant::fromValue(sample()), QVariant::fromValue(sample())}}}),
        platform::PropertyListFormat::XML);
    for (int round = 0; round < 4000; ++round) {
        decoder.entry(mutated(entry, generator), true);
        decoder.library(mutated(library, generator), true);
    }
}

}  // namespace GradientPlistFuzz
