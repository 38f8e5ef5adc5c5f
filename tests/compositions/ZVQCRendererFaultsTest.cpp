#include "Frei0rTestSupport.h"

#include "plugins/compositions/ZVQCRenderer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ZVQCRendererFaultsTest {

namespace {

using namespace zvtest;

// An effect that crashes or hangs in its update: the call fails with an
// alert naming it, the helper is started again and the next render works.
TEST(ZVQCRendererFaultsTest, aCrashOrHangFailsTheCallAndTheNextRenderWorks)
{
    auto host = frei0rTestHost();
    const auto limit = std::chrono::milliseconds(500);
    host->setTimeLimitForTesting(limit);
    auto renderer = ZVQCRenderer::initWithComposition(
        frei0rComposition(host, frei0rTestFolder("frei0r-faults") + "/TestFaults.so"), 24, 24, 4096,
        ci::ColorSpace::sRGB(), host);
    ASSERT_TRUE(renderer);
    Picture picture{24, 24, std::vector<Pixel>(24 * 24, Pixel{10, 20, 30, 255})};
    ASSERT_TRUE(renderer->setValue(picture.image(), QCCompositionInputImageKey));
    ASSERT_TRUE(renderer->renderAtTime(0.5, {}));

    for (const char* fault : {"inputParameter0", "inputParameter1"}) {
        SCOPED_TRACE(fault);
        const pid_t helper = host->hostProcessID();
        ASSERT_NE(helper, 0);
        ASSERT_TRUE(renderer->setValue(true, fault));
        AlertRecorder alerts;
        testing::internal::CaptureStderr();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(renderer->renderAtTime(0.5, {}));
        EXPECT_FALSE(renderer->valueForOutputKey(QCCompositionOutputImageKey, "CIImage"));
        const auto took = std::chrono::steady_clock::now() - started;
        testing::internal::GetCapturedStderr();
        // The limit bounds the call, with room for a loaded machine.
        EXPECT_LT(took, limit + std::chrono::seconds(5));
        EXPECT_EQ(host->lastFailure(), fault == std::string("inputParameter0")
                                           ? ZVFrei0rHostConnection::Failure::Crashed
                                           : ZVFrei0rHostConnection::Failure::TimedOut);
        ASSERT_EQ(alerts.messages.size(), 1);
        EXPECT_TRUE(alerts.messages[0].contains("Test Faults")) << alerts.messages[0].toStdString();

        // A new helper, a new instance with the values set so far, then the fault cleared.
        ASSERT_TRUE(renderer->setValue(false, fault));
        EXPECT_NE(host->hostProcessID(), helper);
        ASSERT_TRUE(renderer->renderAtTime(0.5, {}));
        const Picture result =
            Picture::of(renderer->valueForOutputKey(QCCompositionOutputImageKey, "CIImage"), 24, 24);
        EXPECT_EQ(result.at(3, 3), (Pixel{245, 235, 225, 255})); // inverted
        EXPECT_TRUE(alerts.messages.size() == 1);
    }
}

} // namespace

}  // namespace ZVQCRendererFaultsTest
