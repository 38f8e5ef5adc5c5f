// Gradient thumbnails: the lines of the three types, the gamma of 1.8, the
// stored 40 x 40 picture and the sizes that leave the thumbnail as it was.

#include "paint/ZVGradientThumbnails.h"

#include "paint/ZVGradientKernels.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

namespace ZVGradientThumbnailsTest {

namespace {

// Two stops at the ends, 0 and 1, so colours in between depend only on the type's geometry and the
// interpolation.
TinctGradient::Pointer gradientOfType(int type, ZVColor::Pointer first, ZVColor::Pointer last)
{
    auto gradient = std::make_shared<TinctGradient>();
    gradient->addColor(first, 0);
    gradient->addColor(last, 1);
    gradient->setGradientType(type);
    return gradient;
}

// The stored picture's pixel at (x, y) of Core Image space (y up).
QColor at(const QImage& image, int x, int y)
{
    // With 40 rows, y = 0 is image row 39 and y = 39 is row 0.
    return image.pixelColor(x, image.height() - 1 - y);
}

TEST(ZVGradientThumbnails, LinearRunsFromTheLeftToTheRightEdgeWithGamma)
{
    auto gradient = gradientOfType(TinctGradient::LinearType, ZVColor::colorWithRed(0, 0, 0, 1),
                                   ZVColor::colorWithRed(1, 1, 1, 1));
    generateThumbnailForGradient(*gradient);
    const QImage& thumbnail = gradient->thumbnail();
    ASSERT_EQ(thumbnail.size(), QSize(40, 40));
    for (int x : {0, 7, 20, 33, 39}) {
        // The value is taken at the pixel's centre: column 20 lies at 20.5 / 40 = 0.5125 along the
        // line. The curve is applied first and the gamma after it. Three heights per column show
        // that y plays no part.
        const double expected = 255 * std::pow(zvgradient::cubic((x + 0.5) / 40), 1.8);
        for (int y : {0, 20, 39})
            EXPECT_NEAR(at(thumbnail, x, y).red(), expected, 1.0) << x << "," << y;
    }
}

TEST(ZVGradientThumbnails, RadialFromTheCentreAndAngleTowardsTheBottom)
{
    const ZVColor::Pointer red = ZVColor::colorWithRed(1, 0, 0, 1);
    const ZVColor::Pointer blue = ZVColor::colorWithRed(0, 0, 1, 1);
    auto radial = gradientOfType(TinctGradient::RadialType, red, blue);
    generateThumbnailForGradient(*radial);
    EXPECT_GT(at(radial->thumbnail(), 20, 20).red(), 240) << "the centre";
    // Measured from the centre at (20, 20), the corner pixel is about 27.6 away and the middle of
    // the right edge 19.5. The corner is therefore exactly the last colour, while the edge is only
    // close to it and gets a tolerance.
    EXPECT_EQ(at(radial->thumbnail(), 0, 0), QColor(0, 0, 255)) << "a corner lies beyond the radius";
    EXPECT_GT(at(radial->thumbnail(), 39, 20).blue(), 240) << "the middle of the right edge";
    EXPECT_LT(at(radial->thumbnail(), 39, 20).red(), 10);

    auto angle = gradientOfType(TinctGradient::AngularType, red, blue);
    generateThumbnailForGradient(*angle);
    // Just clockwise of the downward ray (y up: to its left) position 0; just
    // counter-clockwise position 1.
    EXPECT_GT(at(angle->thumbnail(), 19, 5).red(), 250);
    // Columns 19 and 20 lie on either side of the vertical through the centre, and y = 5 is below
    // it, so these neighbours straddle the seam where the last colour meets the first.
    EXPECT_GT(at(angle->thumbnail(), 20, 5).blue(), 245);
    EXPECT_LT(at(angle->thumbnail(), 20, 5).red(), 5);
}

TEST(ZVGradientThumbnails, SizesOutsideTheRuleLeaveTheThumbnail)
{
    auto gradient = gradientOfType(TinctGradient::LinearType, ZVColor::colorWithRed(1, 0, 0, 1),
                                   ZVColor::colorWithRed(0, 0, 1, 1));
    // A 3 by 3 green picture differs from a generated one in size and colour, so any write would
    // show.
    QImage marker(3, 3, QImage::Format_ARGB32_Premultiplied);
    marker.fill(Qt::green);
    // Each entry breaks the rule on one side only: zero, above 100, or negative.
    for (platform::Size size : {platform::Size{0, 40}, {40, 0}, {101, 40}, {40, 101}, {-20, 40}}) {
        gradient->setThumbnail(marker);
        generateThumbnailForGradient(*gradient, size);
        EXPECT_EQ(gradient->thumbnail(), marker) << size.width << " x " << size.height;
    }
    // 100 and 1 are both still accepted, which fixes the limits from the inside.
    generateThumbnailForGradient(*gradient, {100, 1});
    EXPECT_EQ(gradient->thumbnail().size(), QSize(100, 1));
}

TEST(ZVGradientThumbnails, TheImageCoversTheSizeAsked)
{
    auto gradient = gradientOfType(TinctGradient::ShapeType, ZVColor::colorWithRed(1, 0, 0, 1),
                                   ZVColor::colorWithRed(0, 0, 1, 1));
    // Unequal sides would reveal a swapped width and height. The type is passed apart from the
    // gradient.
    EXPECT_EQ(getGradient(*gradient, gradient->gradientType(), {40, 30}).extent(), ci::Rect(0, 0, 40, 30));
}

} // namespace

}  // namespace ZVGradientThumbnailsTest
