// The image preset record: identity, dictionary form, copies, equality and texts.
#include "app/ZVImagePreset.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace ZVImagePresetTest {

namespace {

using P = ZVImagePreset;

// Checks the preset record as a plain value: how it is created, written to a dictionary, read
// back, copied and compared. The dictionary is the centre of most tests, since a preset is stored
// in that form and rebuilt from it, with a null result when the contents are refused. The function
// here supplies a valid dictionary, and the tests for refusals and conversions change entries in a
// fresh copy of it, so a failure points to the changed entry. The remaining tests cover generated
// IDs, default titles and the texts for people and file names. No state is shared between tests.
QVariantMap letterDictionary()
{
    return P::newPresetWithTitle(QStringLiteral("Letter"), P::PrintGroup, {8.5, 11}, P::Inches, 300, P::PixelsPerInch)
        ->representationDictionary();
}

TEST(ZVImagePreset, GeneratedIDsHaveOneFormAndLength)
{
    // The length follows from the form: a prefix of 24 characters, a UUID of 36, then a hyphen
    // with 8 digits and a hyphen with 9, which makes 79.
    static const QRegularExpression form(QStringLiteral(
        "^ZANVORA-PRESET-IMAGE-ID-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}-\\d{8}-\\d{9}$"));
    const QString a = P::_generateID();
    const QString b = P::_generateID();
    EXPECT_EQ(a.length(), P::generatedIDLength);
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    // Two IDs made directly after one another must still differ.
    EXPECT_NE(a, b);

    const auto group = P::newGroupTitlePreset(QStringLiteral("Print"));
    EXPECT_TRUE(group->isGroupTitlePreset());
    EXPECT_EQ(group->getID().length(), 79);
    EXPECT_EQ(group->getSize(), (platform::Size{0, 0}));
    EXPECT_EQ(group->getResolution(), 0);
    EXPECT_EQ(group->getGroup(), 0);
}

TEST(ZVImagePreset, AMissingTitleIsTheRoundedSize)
{
    // A null and an empty title both count as missing. Halves round away from zero, so 2.5 gives 3
    // and -0.5 gives -1, and 1e12 is held at the largest 32-bit integer.
    const std::tuple<QString, platform::Size, QString> cases[] = {
        {QString(), {640.4, 480.6}, QStringLiteral("640 x 481")},
        {QStringLiteral(""), {0.5, 2.5}, QStringLiteral("1 x 3")},
        {QString(), {-0.5, 1e12}, QStringLiteral("-1 x 2147483647")},
        {QStringLiteral("Banner"), {468, 60}, QStringLiteral("Banner")},
    };
    for (const auto& [title, size, expected] : cases)
        EXPECT_EQ(P::newPresetWithTitle(title, P::WebGroup, size, P::Pixels, 72, P::PixelsPerInch)->getTitle(), expected);
}

TEST(ZVImagePreset, DictionaryFormRoundTripsThroughAPropertyList)
{
    const auto letter = P::newPresetWithTitle(QStringLiteral("Letter"), P::PrintGroup, {8.5, 11}, P::Inches, 300,
                                              P::PixelsPerInch);
    const QVariantMap stored = letter->representationDictionary();
    // QVariantMap keeps its keys sorted, so the list can be compared in alphabetical order
    // whatever the order of insertion.
    EXPECT_EQ(stored.keys(), (QStringList{"GROUP", "ID", "ISGROUP", "RESOLUTION", "RESOLUTIONUNITS", "SIZE",
                                          "SIZEUNITS", "TITLE"}));
    EXPECT_EQ(stored.value("SIZE").toString(), QStringLiteral("{8.5, 11}"));
    EXPECT_EQ(P::stringFromSize({640, 480}), QStringLiteral("{640, 480}"));
    // Reading is more lenient than writing: extra spaces and exponents are accepted, so 2e3
    // becomes 2000.
    EXPECT_EQ(P::sizeFromString(QStringLiteral(" { 0.1 ,2e3 } ")), (platform::Size{0.1, 2000}));
    // Text without the braces gives no size at all rather than a zero one.
    EXPECT_FALSE(P::sizeFromString(QStringLiteral("640 x 480")));

    // Goes through real XML, so the test also covers what the property list format does to the
    // types of the values.
    const QByteArray xml = platform::PropertyList::toData(stored, platform::PropertyListFormat::XML);
    const auto read = P::newPresetWithDictionary(platform::PropertyList::fromData(xml)->toMap());
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEqualTo(letter.get()));
    EXPECT_EQ(read->getID(), letter->getID()); // a generated ID survives a reload
}

TEST(ZVImagePreset, ResolutionIsStoredInSinglePrecision)
{
    const auto preset = P::newPresetWithTitle(QStringLiteral("Odd"), P::OtherGroup, {100, 100}, P::Pixels, 1, 0);
    // The preset is created with resolution 1, and the value under test comes in through the
    // setter.
    preset->setResolution(72.1);
    const QByteArray xml = platform::PropertyList::toData(preset->representationDictionary(), platform::PropertyListFormat::XML);
    const auto read = P::newPresetWithDictionary(platform::PropertyList::fromData(xml)->toMap());
    ASSERT_TRUE(read);
    // 72.1 has no exact binary form, and its nearest float differs from its nearest double. The
    // value read back is the float one.
    EXPECT_EQ(read->getResolution(), double(72.1f));
    // The preset in memory still holds the double, so after one trip through storage the two no
    // longer compare equal.
    EXPECT_FALSE(read->isEqualTo(preset.get()));
}

TEST(ZVImagePreset, ShortIDsAreReplacedLongOnesKept)
{
    QVariantMap stored = letterDictionary();
    // A bare UUID has 36 characters, fewer than the 79 of a generated ID, so it is replaced on
    // reading.
    const QString bareUUID = QStringLiteral("8B5690CB-7405-4839-9A71-92898231D76D");
    stored.insert("ID", bareUUID);
    const auto regenerated = P::newPresetWithDictionary(stored);
    ASSERT_TRUE(regenerated);
    EXPECT_EQ(regenerated->getID().length(), 79);
    EXPECT_TRUE(regenerated->getID().startsWith(QStringLiteral("ZANVORA-PRESET-IMAGE-ID-")));

    // One character longer than a generated ID and without its prefix, yet it is kept as it
    // stands.
    const QString foreign = QString(80, QLatin1Char('x'));
    stored.insert("ID", foreign);
    EXPECT_EQ(P::newPresetWithDictionary(stored)->getID(), foreign); // only the length is tested
}

TEST(ZVImagePreset, EveryKeyIsRequired)
{
    for (const QString& key : letterDictionary().keys()) {
        // Built anew in each round, so exactly one key is missing at a time.
        QVariantMap stored = letterDictionary();
        stored.remove(key);
        EXPECT_FALSE(P::newPresetWithDictionary(stored)) << key.toStdString();
    }
}

TEST(ZVImagePreset, PresetsThatDescribeNoCanvasAreRefused)
{
    // Each entry spoils one key of a valid dictionary. The unit numbers lie just outside the valid
    // range: size unit 2 is still read as centimetres, 3 is refused. The last four have a value of
    // the wrong type.
    const std::pair<QString, QVariant> refused[] = {
        {"RESOLUTION", 0.0},
        {"RESOLUTION", -72.0},
        {"RESOLUTION", QStringLiteral("lots")},
        {"RESOLUTION", 1e300}, // infinite in single precision
        {"SIZE", QStringLiteral("{0, 480}")},
        {"SIZE", QStringLiteral("{640, -1}")},
        {"SIZE", QStringLiteral("640 x 480")},
        {"SIZEUNITS", 3},
        {"SIZEUNITS", -1},
        {"RESOLUTIONUNITS", 2},
        {"ID", 12},
        {"TITLE", QVariantList{}},
        {"GROUP", QVariantList{1}},
        {"ISGROUP", QVariantMap{}},
    };
    for (const auto& [key, value] : refused) {
        QVariantMap stored = letterDictionary();
        stored.insert(key, value);
        EXPECT_FALSE(P::newPresetWithDictionary(stored)) << key.toStdString() << " " << value.toString().toStdString();
    }
}

TEST(ZVImagePreset, NumbersMayComeAsStrings)
{
    QVariantMap stored = letterDictionary();
    // The strings are converted to the type each key needs: "2" to a group or unit number, "150.5"
    // to a fraction and "YES" to true.
    stored.insert("GROUP", QStringLiteral("2"));
    stored.insert("RESOLUTION", QStringLiteral("150.5"));
    stored.insert("SIZEUNITS", QStringLiteral("2"));
    stored.insert("ISGROUP", QStringLiteral("YES"));
    const auto read = P::newPresetWithDictionary(stored);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getGroup(), P::PhotoGroup);
    EXPECT_EQ(read->getResolution(), 150.5);
    EXPECT_EQ(read->getSizeUnit(), P::Centimeters);
    EXPECT_TRUE(read->isGroupTitlePreset());
}

TEST(ZVImagePreset, TitlesAndFileTitles)
{
    const auto preset = P::newGroupTitlePreset(QString());
    // A group title without text stays empty. It does not get the size as its title, as an
    // ordinary preset does. QString compares null and empty as equal, so either would pass.
    EXPECT_EQ(preset->getTitle(), QString(""));
    EXPECT_EQ(preset->representationDictionary().value("TITLE"), QVariant(QString("")));
    preset->setTitle(QStringLiteral(""));
    EXPECT_EQ(preset->getTitle(), QString(""));

    // Colons and semicolons are dropped and nothing takes their place, so "4:3" becomes "43". The
    // slash stays.
    const std::pair<QString, QString> cases[] = {
        {"A4: portrait; 300", "A4 portrait 300"},
        {"Photo 4:3", "Photo 43"},
        {"Web/Print", "Web/Print"},
    };
    for (const auto& [title, fileTitle] : cases) {
        preset->setTitle(title);
        EXPECT_EQ(preset->getFileTitle(), fileTitle);
    }
}

TEST(ZVImagePreset, CopiesKeepTheIDAndCompareByValue)
{
    const auto source = P::newPresetWithTitle(QStringLiteral("VGA"), P::ScreenGroup, {640, 480}, P::Pixels, 72,
                                              P::PixelsPerInch);
    const auto copy = source->copy();
    EXPECT_NE(copy.get(), source.get());
    EXPECT_TRUE(copy->isEqualTo(source.get()));
    // A null argument is allowed and simply counts as not equal.
    EXPECT_FALSE(copy->isEqualTo(nullptr));
    // Changes the copy alone. The two then differ in value but still share their ID, so an equal
    // ID does not mean equal presets.
    copy->setResolution(96);
    EXPECT_FALSE(copy->isEqualTo(source.get()));
    EXPECT_EQ(copy->getID(), source->getID());

    source->setSizeUnit(P::Inches); // the unit alone: no conversion
    EXPECT_EQ(source->getSize(), (platform::Size{640, 480}));
    // 8.5 is exact in both float and double, so the width can be compared without a tolerance in
    // either type.
    source->setWidth(8.5f);
    EXPECT_EQ(source->getWidth(), 8.5f);
    EXPECT_EQ(source->getSize().width, 8.5);
}

TEST(ZVImagePreset, DescriptionAndUnitNames)
{
    const auto preset = P::newPresetWithTitle(QStringLiteral("A4"), P::PrintGroup, {21, 29.7}, P::Centimeters, 300,
                                              P::PixelsPerInch);
    // The size uses the same braces as the stored form, while the resolution is printed with six
    // decimals.
    EXPECT_EQ(preset->description(), QStringLiteral("Zanvora image preset [A4]\n\t Group: Print\n\t Size: {21, 29.7} cm\n\t "
                                                    "Resolution: 300.000000 pixels/inch\n\t Is Group: NO"));
    // Numbers outside the known groups and units give an empty text, here and in the two checks
    // like it below.
    EXPECT_EQ(P::_stringRepresentationOfGroup(5), QString());
    EXPECT_EQ(P::_stringRepresentationOfSizeUnit(0), QStringLiteral("px"));
    EXPECT_EQ(P::_stringRepresentationOfSizeUnit(1), QStringLiteral("inches"));
    EXPECT_EQ(P::_stringRepresentationOfSizeUnit(7), QString());
    EXPECT_EQ(P::_stringRepresentationOfResolutionUnit(1), QStringLiteral("pixels/cm"));
    EXPECT_EQ(P::_stringRepresentationOfResolutionUnit(2), QString());
}

} // namespace

}  // namespace ZVImagePresetTest
