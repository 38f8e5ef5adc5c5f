// Select Color's OK on a 4000 x 3000 layer: the range filter rendered into
// the ARGB rows, the alpha bytes taken as the mask and handed to the
// selection model (selectBitmap, mode new), on 8 threads; beside libvips
// computing the same weight into an 8-bit one-band image in memory (the
// mask preview benchmark's pipeline), and a memcpy of the layer's bytes as
// the memory bound. The two masks are compared (within 1/255) first.

#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVImageGroupFiltersManager.h"
#include "model/IMCIHelpers.h"
#include "render/ZVRendererFilters.h"
#include "tools/ZVSelectionController.h"
#include "ColourRangeVips.h"
#include "support/EngineBenchSupport.h"

namespace bench {
namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kTarget[3] = {0.65, 0.45, 0.4};
// The palette's opening range.
constexpr double kDiameter = 50;

ci::Image layerImage()
{
    return ci::Image::imageWithBitmap(picture().data(), kRowBytes, kWidth, kHeight, ci::PixelFormat::RGBA8);
}

ZVImageGroupFiltersManager::SelectColorBitmap ourMask()
{
    return ZVImageGroupFiltersManager::selectcolor_bitmap(
        layerImage(), {}, {0, 0, kWidth, kHeight}, kHeight, ci::Color(kTarget[0], kTarget[1], kTarget[2]), kDiameter,
        IMCIRenderingContext(), ci::ColorSpace());
}

VipsImage* theirMask(VipsChain& chain)
{
    VipsImage* in = chain.keep(theirImage(picture()));
    VipsImage* layer = runVips(chain, [&](VipsImage** out) { return vips_extract_area(in, out, 0, 0, kWidth, kHeight, nullptr); });
    return layer ? colourRangeWeight(chain, layer, {kTarget[0], kTarget[1], kTarget[2]}, kDiameter) : nullptr;
}

int worstDifference()
{
    tbb::task_arena arena(kThreads);
    ZVImageGroupFiltersManager::SelectColorBitmap ours;
    arena.execute([&] { ours = ourMask(); });
    VipsChain chain;
    VipsImage* out = theirMask(chain);
    if (!out)
        return -1;
    std::size_t length = 0;
    auto* theirs = static_cast<std::uint8_t*>(vips_image_write_to_memory(out, &length));
    int worst = length == ours.bytes.size() ? 0 : 256;
    for (std::size_t i = 0; i < length && i < ours.bytes.size(); ++i)
        worst = std::max(worst, std::abs(int(ours.bytes[i]) - int(theirs[i])));
    g_free(theirs);
    return worst;
}

void selectColorOK(benchmark::State& state)
{
    const int worst = worstDifference();
    if (worst < 0 || worst > 1) {
        state.SkipWithError(("ours and libvips differ by " + std::to_string(worst) + "/255").c_str());
        return;
    }
    const auto selection = ZVSelectionController::create();
    selection->setImageSize({kWidth, kHeight});
    tbb::task_arena arena(kThreads);
    for (auto _ : state) {
        arena.execute([&] {
            const ZVImageGroupFiltersManager::SelectColorBitmap mask = ourMask();
            selection->selectBitmap(mask.bytes, mask.rect, IMSelectionServices::kModeNew, false);
        });
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = megapixelRate(double(kWidth) * kHeight);
}

void theirWeight(benchmark::State& state) { renderTheirs(state, theirMask); }

void layerMemcpy(benchmark::State& state)
{
    static const std::vector<std::uint8_t> bytes(picture().begin(), picture().begin() + std::ptrdiff_t(kWidth) * 4 * kHeight);
    memcpyOf(state, bytes, double(kWidth) * kHeight);
}

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    registerRendererFilters();
    registerAdjustmentsFilters();
    return bench::runEngineBenchmarks(argc, argv, {{"SelectColorOK", bench::selectColorOK, bench::theirWeight}},
                                      {{"Memcpy", bench::layerMemcpy}});
}
