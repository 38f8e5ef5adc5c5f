/*
 * Checks how large a texture may be, from the live renderer down to the tiles a picture is cut
 * into. The probe is asked for the renderer's limit, the limit drives the tiling, and a cache
 * holds tilings by size; GraphicsLimits then hands the same limit to lower layers through a
 * provider function. The probe and that provider are shared by the whole process, so a test that
 * forces either one has to put the real one back before it ends.
 */
#include "app/ZVOpenGLInfoProvider.h"
#include "platform/GraphicsLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ZVOpenGLInfoProviderTest {

using platform::Rect;
using platform::Size;

namespace {

using Regions = std::vector<Rect>;

TEST(ZVOpenGLInfoProvider, AsksTheRealRenderer)
{
    ZVOpenGLInfoProvider& probe = ZVOpenGLInfoProvider::sharedInstance();
    const QString renderer = probe.rendererName();
    // Without an OpenGL context the name is empty and there is no limit to check, so the test is
    // skipped rather than failed.
    if (renderer.isEmpty())
        GTEST_SKIP() << "no OpenGL context here";
    EXPECT_TRUE(renderer.contains(QStringLiteral("llvmpipe"))) << renderer.toStdString(); // Mesa under Xvfb
    const int limit = probe.maxTextureSize();
    RecordProperty("renderer", renderer.toStdString());
    RecordProperty("maxTextureSize", limit);
    EXPECT_GE(limit, 2048);
    EXPECT_EQ(probe.maxTextureSize(), limit);
    EXPECT_TRUE(probe.supportsRectangularTextures());
    EXPECT_TRUE(probe.isExtensionSupported(QStringLiteral("GL_ARB_anything")));
    // The layers below the application read the same answer.
    EXPECT_EQ(platform::GraphicsLimits::maxTextureSize(), limit);
}

TEST(ZVOpenGLInfoProvider, OneRendererGetsALowerLimit)
{
    // Only the full name lowers the limit: with a 2 appended, the reported 8192 passes through
    // unchanged.
    EXPECT_EQ(ZVOpenGLInfoProvider::textureSizeForRenderer(QStringLiteral("NVIDIA GeForce 9400M OpenGL Engine"), 8192), 2000);
    EXPECT_EQ(ZVOpenGLInfoProvider::textureSizeForRenderer(QStringLiteral("NVIDIA GeForce 9400M OpenGL Engine 2"), 8192), 8192);
    EXPECT_EQ(ZVOpenGLInfoProvider::textureSizeForRenderer(QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"), 16384), 16384);
}

TEST(ZVOpenGLInfoProvider, TilesColumnByColumnBottomRowFirst)
{
    const struct {
        Size size;
        int limit;
        Regions expected;
    } cases[] = {
        {{4500, 1000}, 2000, {{0, 0, 2000, 1000}, {2000, 0, 2000, 1000}, {4000, 0, 500, 1000}}},
        {{2000, 2000}, 2000, {{0, 0, 2000, 2000}}},
        {{2001, 2000}, 2000, {{0, 0, 2000, 2000}, {2000, 0, 1, 2000}}},
        {{2500, 2500}, 2000, {{0, 0, 2000, 2000}, {0, 2000, 2000, 500}, {2000, 0, 500, 2000}, {2000, 2000, 500, 500}}},
        {{0, 100}, 2000, {}},
        {{100, 0}, 2000, {}},
        {{-5, 100}, 2000, {}},
        {{std::nan(""), 100}, 2000, {}},
        {{std::numeric_limits<double>::infinity(), 100}, 2000, {}},
        {{2e9, 2e9}, 1, {}}, // no tiling has that many tiles
    };
    // For 2500 x 2500 at limit 2000 the first column gives heights 2000 and 500, then the column
    // at x 2000 gives the same pair, 500 wide. Empty, negative, NaN and infinite sizes give no
    // tiles.
    for (const auto& each : cases) {
        EXPECT_EQ(ZVOpenGLInfoProvider::textureRegionsForSize(each.size, each.limit), each.expected)
            << each.size.width << " x " << each.size.height;
    }
}

TEST(ZVOpenGLInfoProvider, TwentyTwoSizesEmptyTheCacheOnce)
{
    ZVOpenGLInfoProvider& probe = ZVOpenGLInfoProvider::sharedInstance();
    probe.setMaxTextureSizeForTesting(2000);
    EXPECT_EQ(probe.cachedSizeCount(), 0);

    const ZVOpenGLInfoProvider::TextureRegions first = probe.textureRegionsWithBaseSize({4500, 1000});
    EXPECT_EQ(first->size(), 3u);
    EXPECT_EQ(probe.textureRegionsWithBaseSize({4500, 1000}), first); // from the cache
    for (int i = 1; i < 21; ++i)
        probe.textureRegionsWithBaseSize({100.0 + i, 100});
    EXPECT_EQ(probe.cachedSizeCount(), 21);

    // The 22nd size empties the cache and is then stored alone. 5000 at limit 2000 needs three
    // columns and three rows, so nine tiles.
    const ZVOpenGLInfoProvider::TextureRegions last = probe.textureRegionsWithBaseSize({5000, 5000});
    EXPECT_EQ(probe.cachedSizeCount(), 1);
    EXPECT_EQ(last->size(), 9u);
    EXPECT_EQ(first->size(), 3u); // a held tiling outlives the cache
    // first is still held, so its address cannot be reused and a rebuilt tiling must compare
    // unequal.
    EXPECT_NE(probe.textureRegionsWithBaseSize({4500, 1000}), first);
    EXPECT_EQ(probe.cachedSizeCount(), 2);

    // Give the real answer back to the tests that follow.
    ZVOpenGLInfoProvider::releaseSharedInstance();
}

TEST(GraphicsLimits, TheProviderIsAskedOnce)
{
    int asked = 0;
    // The lambda refers to a local, so it has to be replaced before this test returns.
    platform::GraphicsLimits::setMaxTextureSizeProvider([&] {
        ++asked;
        return 4096;
    });
    EXPECT_EQ(platform::GraphicsLimits::maxTextureSize(), 4096);
    EXPECT_EQ(platform::GraphicsLimits::maxTextureSize(), 4096);
    EXPECT_EQ(asked, 1);

    // Setting a provider also drops the remembered 4096; otherwise the default could not appear
    // here.
    platform::GraphicsLimits::setMaxTextureSizeProvider([] { return 0; }); // cannot tell
    EXPECT_EQ(platform::GraphicsLimits::maxTextureSize(), platform::GraphicsLimits::DefaultMaxTextureSize);
    platform::GraphicsLimits::setMaxTextureSizeProvider({});
    EXPECT_EQ(platform::GraphicsLimits::maxTextureSize(), platform::GraphicsLimits::DefaultMaxTextureSize);

    // The application's own probe, as at start-up.
    platform::GraphicsLimits::setMaxTextureSizeProvider(
        [] { return ZVOpenGLInfoProvider::sharedInstance().maxTextureSize(); });
}

} // namespace

}  // namespace ZVOpenGLInfoProviderTest
