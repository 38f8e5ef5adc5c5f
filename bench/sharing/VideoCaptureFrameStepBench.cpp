// The camera sheet's frame step for a 1280 × 720 frame: the latest frame
// taken under the controller's lock, converted with QVideoFrame::toImage,
// mirrored and painted to fill the 640 × 480 view, as each repaint of the
// live picture does. Beside it one memcpy of the frame's bytes, the least
// any step could cost. Target: at most 16 ms a step.

#include "support/MedianTimesReporter.h"
#include "support/WholeRuns.h"

#include "sharing/ZVVideoCaptureController.h"
#include "sharing/ZVVideoCaptureView.h"

#include <QApplication>
#include <QPainter>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr QSize kFrameSize{1280, 720};

// A source that only holds the frame it is told to hand over.
class HeldFrameSource : public ZVVideoFrameSource {
public:
    bool open() override { return true; }
    void start() override {}
    void stop() override {}
    bool isRunning() const override { return true; }
    void deliver(const QVideoFrame& frame) { deliverFrame(frame); }
};

QImage framePicture()
{
    QImage picture(kFrameSize, QImage::Format_RGBA8888);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            row[4 * x] = std::uint8_t(x);
            row[4 * x + 1] = std::uint8_t(y);
            row[4 * x + 2] = std::uint8_t(x + y);
            row[4 * x + 3] = 255;
        }
    }
    return picture;
}

void frameStep(benchmark::State& state)
{
    auto source = std::make_unique<HeldFrameSource>();
    HeldFrameSource* held = source.get();
    ZVVideoCaptureController controller(std::move(source), ZVCaptureServices{});
    held->deliver(ZVVideoFrameSource::frameWithImage(framePicture()));
    QImage view(ZVVideoCaptureView::kSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const QImage frame = controller.latestFrameImage();
        QPainter painter(&view);
        ZVVideoCaptureView::drawAspectFill(painter, frame, view.rect(), true);
        painter.end();
        benchmark::DoNotOptimize(view.constBits());
    }
}

void frameCopy(benchmark::State& state)
{
    const std::size_t bytes = std::size_t(kFrameSize.width()) * kFrameSize.height() * 4;
    std::vector<std::uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const auto repeat = zvbench::wholeRuns;
    repeat(benchmark::RegisterBenchmark("FrameStep1280x720", frameStep)->Unit(benchmark::kMillisecond), 7);
    repeat(benchmark::RegisterBenchmark("FrameCopy1280x720", frameCopy)->Unit(benchmark::kMillisecond), 7);
    zvbench::MedianTimesReporter reporter;
    if (!zvbench::runBenchmarks(argc, argv, reporter))
        return 1;
    std::printf("\nRatio of median times (target: a frame step of at most 16 ms)\n");
    reporter.printRatio("Frame step / memcpy, 1280 x 720 ", "FrameStep1280x720", "FrameCopy1280x720");
    return 0;
}
