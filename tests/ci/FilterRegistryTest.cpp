/*
 * Checks how filters are registered, looked up by name or category, described, and given their
 * default values. The built-in filters are reached through Filter's static lookups, while a small
 * filter defined here goes through registration first, so one static description serves its
 * constructor, the registry and the assertions. Registration changes state shared by the whole
 * process, and no test undoes it, so the added filter stays listed for tests that run later.
 * Failed lookups and undeclared keys are seen in two ways: by the null result and by the text
 * captured from stderr.
 */
#include "EngineTestSupport.h"

#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <thread>

namespace FilterRegistryTest {

using namespace ci;

namespace {

// A filter of the program's own, registered on first use.
class TestDoublingFilter final : public Filter {
public:
    // The description is a function-local static, so it is ready before the base class is built
    // and has the same address for every instance.
    TestDoublingFilter() : Filter(description()) {}
    static const FilterDescription& description()
    {
        // Initialised once even when several threads arrive together, which the eight-thread test
        // below depends on.
        static const FilterDescription d{
            .name = "TestDoublingFilter",
            .displayName = "Doubling",
            .categories = {"CICategoryCompositeOperation", "CICategoryVideo"},
            .inputs = {imageInput("inputImage"), numberInput("inputFactor", "CIAttributeTypeScalar", 2, 0, 10),
                       valueInput("inputUnused", Value::Kind::Vector)},
        };
        return d;
    }
    Image outputImage() const override
    {
        if (!hasRequiredInputs())
            return {};
        // The image passes through untouched and inputFactor is not read, so a test can compare
        // output and input with plain equality.
        return imageValue("inputImage");
    }
};

} // namespace

TEST(CIFilterRegistry, UnknownNamesGiveNoFilterAndAreLogged)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(Filter::filterWithName("CINoSuchFilter"), nullptr);
    // Fetching the text also ends the capture, so the lookup on the next line is checked for its
    // null result only.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("CINoSuchFilter"), std::string::npos);
    EXPECT_EQ(Filter::attributesForFilterName("CINoSuchFilter"), nullptr);
}

TEST(CIFilterRegistry, FiltersComeWithTheirDefaults)
{
    auto checker = Filter::filterWithName("CICheckerboardGenerator");
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->valueForKey("inputWidth").toNumber(), 80);
    EXPECT_EQ(checker->valueForKey("inputCenter").toVector(), Vector(150, 150));
    EXPECT_EQ(checker->valueForKey("inputColor1").toColor(), Color(0, 0, 0, 1));
    checker->setValue(12.5, "inputWidth");
    EXPECT_EQ(checker->valueForKey("inputWidth").toNumber(), 12.5);
    // Drops the value set above: the width goes 80, 12.5 and back to 80.
    checker->setDefaults();
    EXPECT_EQ(checker->valueForKey("inputWidth").toNumber(), 80);

    auto matrix = Filter::filterWithName("CIColorMatrix");
    // This row picks green alone, so with its defaults the matrix leaves that channel as it is.
    EXPECT_EQ(matrix->valueForKey("inputGVector").toVector(), Vector(0, 1, 0, 0));
    // An image input has no default and reads as a null value until one is set.
    EXPECT_TRUE(matrix->valueForKey("inputImage").isNull());
    EXPECT_EQ(Filter::filterWithName("CICrop")->valueForKey("inputRectangle").toVector(), Vector(0, 0, 300, 300));
}

TEST(CIFilterRegistry, AttributesDescribeEveryInput)
{
    auto filter = Filter::filterWithName("CICheckerboardGenerator");
    const FilterDescription& a = filter->attributes();
    EXPECT_EQ(a.name, "CICheckerboardGenerator");
    EXPECT_EQ(a.displayName, "Checkerboard");
    EXPECT_TRUE(a.categories.contains("CICategoryGenerator"));
    // List equality covers the order of the keys as well as their names.
    EXPECT_EQ(filter->inputKeys(),
              QStringList({"inputCenter", "inputColor0", "inputColor1", "inputWidth", "inputSharpness"}));
    const InputDescription* width = a.input("inputWidth");
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->className(), "NSNumber");
    EXPECT_EQ(width->type, "CIAttributeTypeDistance");
    EXPECT_EQ(width->minimum.toNumber(), 0);
    EXPECT_EQ(width->maximum.toNumber(), 800);
    EXPECT_EQ(width->sliderMaximum.toNumber(), 800);
    EXPECT_EQ(width->displayName, "Width");
    EXPECT_EQ(a.input("inputCenter")->className(), "CIVector");
    EXPECT_EQ(a.input("inputColor0")->className(), "CIColor");
    EXPECT_EQ(Filter::attributesForFilterName("CISourceAtopCompositing")->input("inputBackgroundImage")->displayName,
              "Background Image");
    EXPECT_EQ(Filter::attributesForFilterName("CIAffineTransform")->input("inputTransform")->className(),
              "NSAffineTransform");
}

TEST(CIFilterRegistry, CategoriesListTheirFiltersSorted)
{
    const QStringList compositing = Filter::filterNamesInCategory("CICategoryCompositeOperation");
    for (const char* name : {"CIMinimumCompositing", "CISourceAtopCompositing", "CISourceOverCompositing"})
        EXPECT_TRUE(compositing.contains(name)) << name;
    EXPECT_FALSE(compositing.contains("CIColorInvert"));
    // Sorts a copy and compares, so the list must already arrive in QString's own order.
    QStringList sorted = compositing;
    sorted.sort();
    EXPECT_EQ(compositing, sorted);
    // Several categories narrow the list: as in Core Image, a filter must belong to all of them.
    const QStringList both = Filter::filterNamesInCategories({"CICategoryGenerator", "CICategoryStillImage"});
    EXPECT_TRUE(both.contains("CIConstantColorGenerator"));
    EXPECT_FALSE(both.contains("CICrop"));
}

TEST(CIFilterRegistry, UndeclaredKeysAreIgnoredAndLogged)
{
    auto invert = Filter::filterWithName("CIColorInvert");
    testing::internal::CaptureStderr();
    invert->setValue(3.0, "inputRadius");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("inputRadius"), std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(invert->valueForKey("inputRadius").isNull());
    // The text is dropped; the call is needed because googletest allows only one stderr capture at
    // a time.
    testing::internal::GetCapturedStderr();
}

TEST(CIFilterRegistry, OwnFiltersRegisterOnceFromAnyThread)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] { registerFilterClass<TestDoublingFilter>(); });
    // Every thread must be joined before the lookup, and a joinable std::thread that is destroyed
    // ends the program.
    for (std::thread& t : threads)
        t.join();
    const Image image = citest::solidImage(1, 1, {1, 1, 1, 1});
    auto filter = Filter::filterWithName("TestDoublingFilter", {{"inputImage", image}, {"inputFactor", 4}});
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->valueForKey("inputFactor").toNumber(), 4);
    EXPECT_EQ(filter->outputImage(), image);
    // The output can also be read by key, like an input.
    EXPECT_EQ(filter->valueForKey("outputImage").toImage(), image);
    // A second registration under the same name does not replace the first.
    FilterDescription other = TestDoublingFilter::description();
    other.displayName = "Other";
    // This factory would make null filters, so it must not displace the working one registered
    // above.
    registerFilter(other, [] { return std::shared_ptr<Filter>(); });
    EXPECT_EQ(Filter::attributesForFilterName("TestDoublingFilter")->displayName, "Doubling");
    EXPECT_TRUE(Filter::filterNamesInCategory("CICategoryCompositeOperation").contains("TestDoublingFilter"));
}

// Nil in, nil out: without its image inputs a filter answers no image.
TEST(CIFilterRegistry, MissingRequiredImagesGiveNoImage)
{
    const Image image = citest::solidImage(2, 2, {1, 1, 1, 1});
    // A filter and the image inputs it cannot do without; optional ones are left out.
    struct Case {
        const char* name;
        std::vector<const char*> imageKeys;
    };
    const std::vector<Case> cases = {
        {"CICrop", {"inputImage"}},
        {"CIAffineTransform", {"inputImage"}},
        {"CIAffineClamp", {"inputImage"}},
        {"CISourceOverCompositing", {"inputImage", "inputBackgroundImage"}},
        {"CISourceAtopCompositing", {"inputImage", "inputBackgroundImage"}},
        {"CIMinimumCompositing", {"inputImage", "inputBackgroundImage"}},
        {"CIBlendWithMask", {"inputImage", "inputMaskImage"}},
        {"CIMaskToAlpha", {"inputImage"}},
        {"CIColorMatrix", {"inputImage"}},
        {"CIColorInvert", {"inputImage"}},
    };
    for (const Case& c : cases) {
        auto filter = Filter::filterWithName(c.name);
        ASSERT_NE(filter, nullptr) << c.name;
        EXPECT_TRUE(filter->outputImage().isNull()) << c.name;
        // Each image alone is not enough when there are several.
        for (const char* key : c.imageKeys) {
            // A fresh filter for each key keeps images set in earlier rounds from adding up.
            auto partial = Filter::filterWithName(c.name);
            partial->setValue(image, key);
            // With one required key the filter is now complete and must answer an image; with two,
            // as for CIBlendWithMask, it must still answer none.
            EXPECT_EQ(partial->outputImage().isNull(), c.imageKeys.size() > 1) << c.name << " " << key;
        }
        for (const char* key : c.imageKeys)
            filter->setValue(image, key);
        EXPECT_FALSE(filter->outputImage().isNull()) << c.name;
    }
    // Generators take no image, so their defaults alone are enough for an output.
    EXPECT_FALSE(Filter::filterWithName("CIConstantColorGenerator")->outputImage().isNull());
    EXPECT_FALSE(Filter::filterWithName("CICheckerboardGenerator")->outputImage().isNull());
}

}  // namespace FilterRegistryTest
