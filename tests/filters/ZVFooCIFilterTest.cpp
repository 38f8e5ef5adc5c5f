/*
 * Checks a filter that is registered under its class name and hands its input image on unchanged,
 * read both through the typed accessor and by key.
 */
#include "filters/ZVFooCIFilter.h"

#include <gtest/gtest.h>

namespace ZVFooCIFilterTest {

TEST(ZVFooCIFilter, IsRegisteredUnderItsClassNameWithItsAttributes)
{
    // The argument does not pick the filter: even with this name, the result must report
    // ZVFooCIFilter.
    const auto foo = ZVFooCIFilter::filterWithName("any name at all");
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(foo->name(), "ZVFooCIFilter");
    const ci::FilterDescription* attributes = ci::Filter::attributesForFilterName("ZVFooCIFilter");
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes->displayName, "Custom Foo Filter");
    EXPECT_EQ(attributes->categories, (QStringList{"CICategoryCompositeOperation", "CICategoryStillImage",
                                                   "CICategoryInterlaced", "CICategoryNonSquarePixels"}));
    EXPECT_EQ(foo->inputKeys(), QStringList{"inputImage"});
    EXPECT_NE(ci::Filter::filterWithName("ZVFooCIFilter"), nullptr);
}

TEST(ZVFooCIFilter, PassesItsInputImageThrough)
{
    const auto foo = ZVFooCIFilter::filterWithName();
    // With no input set the output is a null image, so this check has to come before setValue.
    EXPECT_TRUE(foo->outputImage().isNull());
    const ci::Image image = ci::Image::imageWithColor(ci::Color(1, 0, 0)).imageByCroppingToRect(ci::Rect(0, 0, 4, 4));
    foo->setValue(image, "inputImage");
    EXPECT_EQ(foo->outputImage(), image);
    EXPECT_EQ(foo->valueForKey("outputImage").toImage(), image);
}

}  // namespace ZVFooCIFilterTest
