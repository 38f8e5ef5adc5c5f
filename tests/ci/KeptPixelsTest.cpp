// Context::imageByKeepingPixels: renders that see the kept image through the
// transform it was kept for, within its bounds, read the pixels of the time
// it was kept; every other render computes the source. The source here is a
// bitmap over memory the test changes afterwards, so each render shows
// which of the two it read.

#include "EngineTestSupport.h"

#include "ci/Context.h"

#include <gtest/gtest.h>

#include <vector>

namespace KeptPixelsTest {

using namespace ci;
using citest::Pixel;

namespace {

constexpr int kSide = 40;

struct ChangingSource {
    std::vector<float> pixels = std::vector<float>(std::size_t(kSide) * kSide * 4);
    Image image = Image::imageWithBitmap(pixels.data(), kSide * 16, kSide, kSide, PixelFormat::RGBAf);

    void fill(float red)
    {
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = red;
            pixels[i + 1] = 0.25f;
            pixels[i + 2] = 0;
            pixels[i + 3] = 1;
        }
    }
};

// The red of pixel (x, y) of Core Image space, rendered through `transform`.
float redSeen(const Image& image, const AffineTransform& transform, int x, int y)
{
    const Image seen = transform.isIdentity() ? image : image.imageByApplyingTransform(transform);
    return citest::renderFloats(seen, Rect(x, y, 1, 1)).at(0, 0)[0];
}

} // namespace

TEST(CIKeptPixels, ReadWhereSeenAsKeptAndComputedElsewhere)
{
    const Context context;
    const AffineTransform half = AffineTransform::scale(0.5, 0.5);
    struct Case {
        const char* name;
        AffineTransform keptFor;
        Rect bounds;
    };
    const Case cases[] = {
        {"untransformed", AffineTransform::identity(), Rect(0, 0, 30, 20)},
        {"zoomed out", half, Rect(0, 0, 15, 10)},
    };
    for (const Case& c : cases) {
        ChangingSource source;
        source.fill(0.5f);
        const Image kept = context.imageByKeepingPixels(source.image, c.keptFor, c.bounds);
        ASSERT_FALSE(kept.isNull()) << c.name;
        EXPECT_EQ(kept.extent(), source.image.extent()) << c.name;
        source.fill(1.0f);

        // Inside the bounds, through the same transform: the kept pixels.
        EXPECT_FLOAT_EQ(redSeen(kept, c.keptFor, 2, 3), 0.5f) << c.name;
        // Outside them, through another transform: the source as it is now.
        EXPECT_FLOAT_EQ(redSeen(kept, c.keptFor, 35 * c.keptFor.a, 5), 1.0f) << c.name;
        const AffineTransform other = c.keptFor.isIdentity() ? half : AffineTransform::identity();
        EXPECT_FLOAT_EQ(redSeen(kept, other, 2, 3), 1.0f) << c.name;
        // Further up the graph, as a backdrop: the same.
        const Image over = citest::solidImage(kSide, kSide, {0, 0, 0, 0}).imageByCompositingOverImage(kept);
        EXPECT_FLOAT_EQ(redSeen(over, c.keptFor, 2, 3), 0.5f) << c.name;
    }
}

TEST(CIKeptPixels, NullAndInfiniteImagesComeBackAsTheyWere)
{
    const Context context;
    EXPECT_TRUE(context.imageByKeepingPixels(Image(), AffineTransform::identity(), Rect(0, 0, 4, 4)).isNull());
    const Image infinite = Image::imageWithColor(Color(1, 0, 0, 1));
    EXPECT_EQ(context.imageByKeepingPixels(infinite, AffineTransform::identity(), infiniteRect()), infinite);
}

}  // namespace KeptPixelsTest
