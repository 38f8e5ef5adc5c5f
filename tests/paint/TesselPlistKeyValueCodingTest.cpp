/*
 * Turns gradients, colour stops, colours and plain values into property-list dictionaries and
 * back, and pins down both the stored form and how decoding treats unexpected input. Gradient
 * entries are first sent through XML bytes, so key sets and value types are checked as a reader of
 * a file would meet them. One test fixes the exact keys of a simple entry, the next compares a
 * fully set gradient with its decoded copy, and a table of altered entries covers fallbacks and
 * dropped values. The last test calls the encode and decode functions and the coder directly. The
 * tests share helper functions but no state, so their order does not matter.
 */
#include "paint/TesselPlistKeyValueCoding.h"
#include "paint/TinctGradient.h"
#include "paint/TinctWavelengthStop.h"
#include "platform/ColorArchive.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cmath>
#include <functional>
#include <limits>

namespace TesselPlistKeyValueCodingTest {

namespace {

// One 16-bit step is 1/65535, about 1.5e-5. A value such as 0.5 falls between two steps and comes
// back about 7.6e-6 off, well inside this margin, so channels compared after conversion need
// EXPECT_NEAR.
constexpr double kTolerance = 1e-4; // QColor keeps 16 bits a channel

ZVColor::Pointer rgb(float red, float green, float blue, float alpha = 1)
{
    return ZVColor::colorWithRed(red, green, blue, alpha);
}

// List equality goes position by position, so expected key lists in the tests must be written in
// ascending order.
QStringList sortedKeys(const QVariantMap& map)
{
    QStringList keys = map.keys();
    keys.sort();
    return keys;
}

// The entry as a file holds it: through XML bytes and back.
QVariantMap throughXML(const QVariantMap& entry)
{
    const QByteArray xml = platform::PropertyList::toData(entry, platform::PropertyListFormat::XML);
    EXPECT_FALSE(xml.isEmpty());
    // Unreadable bytes end as an empty map instead of a dereferenced empty optional, so a failure
    // shows up in the caller's comparisons.
    return platform::PropertyList::fromData(xml).value_or(QVariant()).toMap();
}

// Builds a real 2x2 PNG, then overwrites only the eight header bytes that state its size. The
// result claims large dimensions without the cost of allocating or encoding such an image.
QByteArray pngHeaderClaiming(quint32 width, quint32 height)
{
    QImage small(2, 2, QImage::Format_ARGB32);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // PNG stores its integers with the high byte first: i = 0 shifts by 24 and i = 3 by 0, so 5000
    // (0x1388) is written as 00 00 13 88.
    auto put = [&](int offset, quint32 value) {
        for (int i = 0; i < 4; ++i)
            png[offset + i] = char((value >> (24 - 8 * i)) & 0xFF);
    };
    // The width starts at byte 16, after the 8-byte signature and the first chunk's 4-byte length
    // and 4-byte type; the height follows it at 20.
    put(16, width);
    put(20, height);
    return png;
}

} // namespace

// The key comparison is exact, so a new key written for a plain gradient breaks this test.
// Optional entries such as "thumbnail" and "extension_data" must stay out when there is nothing to
// store.
TEST(TesselPlistKeyValueCoding, BlackToWhiteEntryHoldsExactlyTheModelKeys)
{
    const QVariantMap entry = throughXML(TinctGradient::defaultGradient()->plistRepresentation());
    EXPECT_EQ(sortedKeys(entry), (QStringList{"blending", "gradientAngle", "gradientStops", "gradientType",
                                              "interpolation", "isa", "tracksAngle"}));
    EXPECT_EQ(entry.value("isa").toString(), "TinctGradient");
    // Booleans are stored as text, not as a property-list boolean.
    EXPECT_EQ(entry.value("tracksAngle").toString(), "YES");
    // After the XML trip a whole number reads back as LongLong and a real as Double, so these
    // types show which kind of number the encoder wrote.
    EXPECT_EQ(entry.value("gradientType").typeId(), QMetaType::LongLong);
    EXPECT_EQ(entry.value("gradientAngle").typeId(), QMetaType::Double);
    const QVariantList stops = entry.value("gradientStops").toList();
    ASSERT_EQ(stops.size(), 2);
    // Serves as both position and grey level: the stop at 0 is black and the stop at 1 is white.
    const double expectedGrey[] = {0, 1};
    for (int index = 0; index < 2; ++index) {
        const QVariantMap stop = stops[index].toMap();
        EXPECT_EQ(sortedKeys(stop), (QStringList{"color", "isa", "position"}));
        EXPECT_EQ(stop.value("isa").toString(), "TinctColorStop");
        EXPECT_DOUBLE_EQ(stop.value("position").toDouble(), expectedGrey[index]);
        // The colour is our colour archive, as a binary property list.
        ASSERT_EQ(stop.value("color").typeId(), QMetaType::QByteArray);
        // The colour is nested: the stop holds bytes, the bytes are a property list of their own,
        // and only that inner list goes to unarchiveColor.
        const auto archive = platform::PropertyList::fromData(stop.value("color").toByteArray());
        ASSERT_TRUE(archive);
        const auto colour = platform::unarchiveColor(*archive);
        ASSERT_TRUE(colour);
        EXPECT_EQ(*colour, (platform::ArchivedColor{platform::CalibratedRGBColorSpace, expectedGrey[index],
                                                    expectedGrey[index], expectedGrey[index], 1}));
    }
}

TEST(TesselPlistKeyValueCoding, RoundTripKeepsTheGradientWithANewIdentity)
{
    TinctGradient gradient;
    // The positions run 0.9, 0.1, 0.5 on purpose: a decoder that sorted the stops would fail the
    // order checks below.
    gradient.setColorStops({TinctColorStop::initWithColor(rgb(0, 0, 1), 0.9f),
                            TinctColorStop::initWithColor(rgb(1, 0.25f, 0, 0.5f), 0.1f),
                            TinctWavelengthStop::initWithWavelength(530, 0.5f)});
    gradient.setGradientType(TinctGradient::RadialType);
    gradient.setRadialEndingRadius(0.75f);
    gradient.setNumberOfAngularSegments(12);
    gradient.setAngle(1.25f);
    gradient.setGradientBlending(TinctGradient::HSBBlending);
    gradient.setGradientInterpolation(3);
    gradient.setTracksObjectAngle(false);
    // Gives the source an identity, so that the inequality below compares two real IDs.
    gradient.generateUniqueID();
    // Unequal sides reveal swapped dimensions, and the opaque fill keeps its exact colour in the
    // premultiplied format.
    QImage thumbnail(5, 3, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(QColor(10, 200, 30));
    gradient.setThumbnail(thumbnail);

    const QVariantMap entry = throughXML(gradient.plistRepresentation());
    EXPECT_EQ(entry.value("thumbnail").typeId(), QMetaType::QByteArray);
    const auto decoded = TinctGradient::gradientWithPlist(entry);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->gradientType(), TinctGradient::RadialType);
    EXPECT_EQ(decoded->angle(), 1.25f);
    EXPECT_EQ(decoded->gradientBlending(), TinctGradient::HSBBlending);
    EXPECT_EQ(decoded->gradientInterpolation(), 3);
    EXPECT_FALSE(decoded->tracksObjectAngle());
    ASSERT_TRUE(decoded->extensionData());
    // The segment count is read from the extension data under its own key, while the radius below
    // is read through its accessor.
    EXPECT_EQ(decoded->extensionData()->value("angularsegments").toInt(), 12);
    EXPECT_FLOAT_EQ(decoded->radialEndingRadius(), 0.75f);
    EXPECT_TRUE(decoded->hasRadialSettings());
    EXPECT_EQ(decoded->thumbnail().size(), QSize(5, 3));
    EXPECT_EQ(decoded->thumbnail().pixelColor(4, 2), QColor(10, 200, 30));
    EXPECT_FALSE(decoded->uniqueID().isEmpty());
    EXPECT_NE(decoded->uniqueID(), gradient.uniqueID());
    // Matching settings do not make the copy equal to its source.
    EXPECT_FALSE(decoded->isEqualToGradient(gradient));

    // The stored order, each stop of its own kind.
    ASSERT_EQ(decoded->countOfColorStops(), 3);
    // Positions are compared exactly, so a float such as 0.9f must survive being written as text
    // and read again without losing a bit.
    for (int index = 0; index < 3; ++index) {
        const auto& original = gradient.colorStops()[std::size_t(index)];
        const auto& stop = decoded->colorStops()[std::size_t(index)];
        EXPECT_EQ(stop->position(), original->position()) << index;
        EXPECT_TRUE(stop->isEqual(original.get())) << index;
    }
    // The cast gives null for a plain colour stop, so this proves that the class was restored and
    // not just the colour and position.
    const auto wavelength = std::dynamic_pointer_cast<TinctWavelengthStop>(decoded->objectInColorStopsAtIndex(2));
    ASSERT_NE(wavelength, nullptr);
    EXPECT_EQ(wavelength->wavelength(), 530);
    EXPECT_EQ(entry.value("gradientStops").toList()[2].toMap().value("isa").toString(), "TinctWavelengthStop");
    EXPECT_NEAR(decoded->objectInColorStopsAtIndex(1)->color()->alpha(), 0.5, kTolerance);
}

// Each case changes the black-to-white entry and checks what decodes.
TEST(TesselPlistKeyValueCoding, DecodingTakesOnlyWhatItExpects)
{
    const QVariantMap base = throughXML(TinctGradient::defaultGradient()->plistRepresentation());
    const QVariantMap whiteStop = base.value("gradientStops").toList()[1].toMap();
    // Extras go after the two original stops, so the first lands at index 2, and a final count of
    // 2 means that each extra was dropped.
    auto withStops = [&](QVariantList extra) {
        QVariantList stops = base.value("gradientStops").toList();
        stops.append(extra);
        QVariantMap entry = base;
        entry.insert("gradientStops", stops);
        return entry;
    };
    // An invalid value, written as {} in the table, removes the key; a valid one replaces or adds
    // it. The copy leaves the base entry untouched for the next case.
    auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap entry = base;
        if (value.isValid())
            entry.insert(key, value);
        else
            entry.remove(key);
        return entry;
    };
    // Two ways for colour data to fail: bytes that are no property list, and a readable property
    // list that describes no usable colour.
    QVariantMap foreignColour = whiteStop;
    foreignColour.insert("color", QByteArray("not an archive of ours"));
    QVariantMap plistButNotColour = whiteStop;
    plistButNotColour.insert("color", platform::PropertyList::toData(QVariantMap{{"colorSpace", "NSPatternColorSpace"}},
                                                                      platform::PropertyListFormat::Binary));
    QVariantMap farStop = whiteStop;
    farStop.insert("position", 7.5);
    QVariantMap hugeThumbnail = base;
    hugeThumbnail.insert("thumbnail", pngHeaderClaiming(5000, 2));

    struct Case {
        const char* name;
        QVariantMap entry;
        std::function<void(const TinctGradient&)> check;
    };
    // Entries are altered after the XML trip, so odd values reach the decoder with the Qt type
    // given here. Numbers out of range saturate or fall back: 2^40 becomes the largest int, where
    // keeping the low 32 bits would give 0; 2.75 is cut to 2, not rounded to 3; 1e300 does not fit
    // a float and gives 0.
    const std::vector<Case> cases{
        {"tracksAngle the number 1", with("tracksAngle", 1), [](auto& g) { EXPECT_FALSE(g.tracksObjectAngle()); }},
        {"tracksAngle \"yes\"", with("tracksAngle", "yes"), [](auto& g) { EXPECT_TRUE(g.tracksObjectAngle()); }},
        {"tracksAngle \"Yes\"", with("tracksAngle", "Yes"), [](auto& g) { EXPECT_FALSE(g.tracksObjectAngle()); }},
        {"tracksAngle missing", with("tracksAngle", {}), [](auto& g) { EXPECT_FALSE(g.tracksObjectAngle()); }},
        {"gradientStops missing", with("gradientStops", {}), [](auto& g) { EXPECT_EQ(g.countOfColorStops(), 0); }},
        {"gradientStops not an array", with("gradientStops", "stops"),
         [](auto& g) { EXPECT_EQ(g.countOfColorStops(), 0); }},
        {"a foreign stop class", withStops({QVariantMap{{"isa", "NSObject"}, {"position", 0.5}}}),
         [](auto& g) { EXPECT_EQ(g.countOfColorStops(), 2); }},
        {"a gradient among the stops", withStops({base}), [](auto& g) { EXPECT_EQ(g.countOfColorStops(), 2); }},
        {"\"null\" and other values among the stops", withStops({"null", 4, QVariantList{whiteStop}}),
         [](auto& g) { EXPECT_EQ(g.countOfColorStops(), 2); }},
        {"colour data that is not ours", withStops({foreignColour, plistButNotColour}),
         [](auto& g) {
             // A stop with unreadable colour data is kept with a null colour, so code that uses
             // decoded stops must allow for one. The assertion guards the index access below.
             ASSERT_EQ(g.countOfColorStops(), 4);
             EXPECT_EQ(g.objectInColorStopsAtIndex(2)->color(), nullptr);
             EXPECT_EQ(g.objectInColorStopsAtIndex(3)->color(), nullptr);
         }},
        {"a position past 1", withStops({farStop}),
         [](auto& g) { EXPECT_EQ(g.objectInColorStopsAtIndex(2)->position(), 1); }},
        {"the type as text", with("gradientType", "2"), [](auto& g) { EXPECT_EQ(g.gradientType(), 0); }},
        {"a type beyond 32 bits", with("gradientType", qint64(1) << 40),
         [](auto& g) { EXPECT_EQ(g.gradientType(), std::numeric_limits<int>::max()); }},
        {"a real type", with("gradientType", 2.75), [](auto& g) { EXPECT_EQ(g.gradientType(), 2); }},
        {"an angle that is not a number", with("gradientAngle", std::numeric_limits<double>::quiet_NaN()),
         [](auto& g) { EXPECT_EQ(g.angle(), 0); }},
        {"an angle beyond single precision", with("gradientAngle", 1e300), [](auto& g) { EXPECT_EQ(g.angle(), 0); }},
        {"extension data not a dictionary", with("extension_data", QVariantList{1, 2}),
         [](auto& g) { EXPECT_FALSE(g.extensionData()); }},
        {"a thumbnail claiming 5000 pixels", hugeThumbnail, [](auto& g) { EXPECT_TRUE(g.thumbnail().isNull()); }},
        {"a thumbnail that is a colour", with("thumbnail", whiteStop.value("color")),
         [](auto& g) { EXPECT_TRUE(g.thumbnail().isNull()); }},
    };
    // An ASSERT inside a check leaves only that lambda, so later cases still run; a null gradient
    // here ends the whole test. The trace names the failing case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto gradient = TinctGradient::gradientWithPlist(c.entry);
        ASSERT_NE(gradient, nullptr);
        c.check(*gradient);
    }

    // Only the three model classes come back from "isa".
    EXPECT_EQ(TinctGradient::gradientWithPlist(with("isa", "NSObject")), nullptr);
    EXPECT_EQ(TinctGradient::gradientWithPlist(with("isa", 3)), nullptr);
    // A valid entry of another model class is refused too: a stop does not come back as a
    // gradient.
    EXPECT_EQ(TinctGradient::gradientWithPlist(whiteStop), nullptr);
    // Unknown classes vanish from a list instead of leaving a gap: three entries become two, and
    // the stop moves from index 2 to index 1.
    const QVariant list = TesselKeyValueDecodeObject(QVariantList{base, QVariantMap{{"isa", "NSData"}}, whiteStop});
    ASSERT_EQ(list.toList().size(), 2);
    EXPECT_EQ(list.toList()[0].typeId(), qMetaTypeId<TinctGradient::Pointer>());
    EXPECT_EQ(list.toList()[1].typeId(), qMetaTypeId<TinctColorStop::Pointer>());
}

TEST(TesselPlistKeyValueCoding, PlainValuesAndTheNullObject)
{
    // "null" becomes the null object anywhere in a dictionary; the encoder
    // never writes it back.
    const QVariant decoded = TesselKeyValueDecodeObject(
        QVariantMap{{"a", "null"}, {"b", QVariantMap{{"c", "null"}, {"d", "text"}}}, {"e", QByteArray("junk")}});
    const QVariantMap map = decoded.toMap();
    // The undecodable bytes under "e" take their key with them.
    EXPECT_EQ(sortedKeys(map), (QStringList{"a", "b"}));
    // The null object is a valid variant of type Nullptr, which sets it apart from a missing key.
    EXPECT_EQ(map.value("a").typeId(), QMetaType::Nullptr);
    EXPECT_EQ(map.value("b").toMap().value("c").typeId(), QMetaType::Nullptr);
    EXPECT_EQ(map.value("b").toMap().value("d").toString(), "text");
    // Encoding drops "a" and the nested "c", so decoding and encoding again can shrink a
    // dictionary.
    EXPECT_EQ(TesselKeyValueEncodeObject(decoded).toMap(), (QVariantMap{{"b", QVariantMap{{"d", "text"}}}}));

    // Strings, numbers and data pass through; colours and images become data
    // that decodes back; anything else is left out.
    EXPECT_EQ(TesselKeyValueEncodeObject(QString("text")), QVariant(QString("text")));
    EXPECT_EQ(TesselKeyValueEncodeObject(2.5), QVariant(2.5));
    // Encoding passes bytes on as they are; only decoding tries to read them as a colour or image.
    EXPECT_EQ(TesselKeyValueEncodeObject(QByteArray("\x01\x02")), QVariant(QByteArray("\x01\x02")));
    EXPECT_FALSE(TesselKeyValueEncodeObject(QPointF(1, 2)).isValid());
    EXPECT_FALSE(TesselKeyValueEncodeObject(QVariant::fromValue(TinctGradient::Pointer())).isValid());
    const QVariant colourData = TesselKeyValueEncodeObject(QVariant::fromValue(rgb(0.25f, 0.5f, 0.75f, 1)));
    ASSERT_EQ(colourData.typeId(), QMetaType::QByteArray);
    const auto colour = TesselKeyValueDecodeObject(colourData).value<ZVColor::Pointer>();
    ASSERT_NE(colour, nullptr);
    EXPECT_NEAR(colour->blue(), 0.75, kTolerance);
    // The invalid value and the unsupported point are left out, so positions in an encoded list
    // may differ from the source.
    EXPECT_EQ(TesselKeyValueEncodeObject(QVariantList{QVariant(), 1, QPointF()}), QVariant(QVariantList{1}));

    // The coder decodes from the same dictionary it encodes into, so no separate reader is needed
    // here.
    TesselPlistKeyValueCoding coder;
    coder.encodeBool(false, "flag");
    // An invalid object adds no key, as the dictionary comparison below shows.
    coder.encodeObject(QVariant(), "nothing");
    coder.encodeInt(-7, "number");
    EXPECT_EQ(coder.dictionary(), (QVariantMap{{"flag", "NO"}, {"number", -7}}));
    EXPECT_FALSE(coder.decodeBoolForKey("flag"));
    EXPECT_EQ(coder.decodeIntForKey("number"), -7);
    // "flag" holds the text "NO", and text read as a number gives 0, the same result as a missing
    // key.
    EXPECT_EQ(coder.decodeFloatForKey("flag"), 0);
    EXPECT_EQ(coder.decodeIntForKey("missing"), 0);
    EXPECT_FALSE(coder.decodeObjectForKey("missing").isValid());
}

}  // namespace TesselPlistKeyValueCodingTest
