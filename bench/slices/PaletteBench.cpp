// Palette PNGs of 1920 × 1080 pictures (a generated photo, a gradient and a
// flat interface picture) at 256 and 16 colours, one thread: our quantiser
// and writer beside libvips's palette PNG (libimagequant inside, bit depth 8
// or 4, no dithering) and giflib's GifQuantizeBuffer for the palette alone.
// Each prints its bytes, the colours its decoded picture uses and its PSNR
// against the source over every pixel's red, green and blue. giflib's
// palette keeps 5 bits a channel (an entry is a histogram cell's corner), so
// even a picture of fewer colours than asked loses up to 7 levels a channel.

#include "opensave/GeneratedPhoto.h"
#include "support/VipsRun.h"

#include "opensave/ZVQuantizer.h"
#include "opensave/ZVSWOptimizers.h"

#include <gif_lib.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr std::size_t kWidth = 1920;
constexpr std::size_t kHeight = 1080;

// The values travel as benchmark arguments and index kPictureNames, so the names must keep this
// order.
enum Picture { Photo, Gradient, Interface };
const char* const kPictureNames[] = {"photo", "gradient", "interface"};

// Packed red, green, blue, alpha (opaque).
std::vector<std::uint8_t> picture(Picture kind)
{
    if (kind == Photo)
        return generatedphoto::photo(4, kWidth, kHeight);
    // Every byte starts at 255 and the loops write only the first three of each pixel, which
    // leaves alpha opaque.
    std::vector<std::uint8_t> pixels(kWidth * kHeight * 4, 255);
    for (std::size_t y = 0; y < kHeight; ++y)
        for (std::size_t x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &pixels[(y * kWidth + x) * 4];
            if (kind == Gradient) {
                // Dividing by the last index makes the ramp reach both ends: x = 0 gives 0 and x =
                // 1919 gives 255. Blue runs the other way along the diagonal, from 255 down to 1
                // at x + y = 2998, so it never wraps below zero.
                p[0] = std::uint8_t(x * 255 / (kWidth - 1));
                p[1] = std::uint8_t(y * 255 / (kHeight - 1));
                p[2] = std::uint8_t(255 - (x + y) * 255 / (kWidth + kHeight));
            } else {
                // Panels, a title bar, buttons and dark text strokes, edges blended.
                const bool bar = y < 60;
                const bool panel = x > 1500;
                // Buttons fill every third band of 90 rows (90 to 179, 360 to 449 and so on) and
                // columns 41 to 239 of each 300.
                const bool button = (y / 90) % 3 == 1 && (x % 300) > 40 && (x % 300) < 240;
                const bool stroke = !bar && (x % 11 == 0 || (y % 23 < 2 && x % 97 < 60)) && y > 100 && y < 900;
                std::uint8_t r = 236, g = 238, b = 242;
                if (bar) r = 45, g = 48, b = 56;
                else if (panel) r = 250, g = 250, b = 250;
                // The order of these steps decides what lies on top. A button replaces the bar or
                // panel colour, and a stroke then divides whatever is there by three, so on a
                // button 30, 110, 220 becomes 10, 36, 73.
                if (button) r = 30, g = 110, b = 220;
                if (stroke) r = std::uint8_t(r / 3), g = std::uint8_t(g / 3), b = std::uint8_t(b / 3);
                // These two columns are averaged with the background 236, 238, 242 on every row:
                // red 45 in the title bar becomes 140, while plain background stays 236.
                const bool edge = (x % 300) == 40 || (x % 300) == 240;
                if (edge) r = std::uint8_t((r + 236) / 2), g = std::uint8_t((g + 238) / 2), b = std::uint8_t((b + 242) / 2);
                p[0] = r, p[1] = g, p[2] = b;
            }
        }
    return pixels;
}

// An empty entry means the picture has not been made yet. Map nodes don't move, so a returned
// reference stays valid when another kind is added. Nothing guards the map, so the benchmarks must
// go on calling this from one thread.
const std::vector<std::uint8_t>& cachedPicture(Picture kind)
{
    static std::map<int, std::vector<std::uint8_t>> pictures;
    auto& entry = pictures[kind];
    if (entry.empty())
        entry = picture(kind);
    return entry;
}

// Source pixels are four bytes apart and decoded ones three, so alpha takes no part. A decoded
// picture of the wrong size, such as the empty one decodePNG gives on failure, yields 0. Equal
// pictures yield 99, since their error of zero would make the ratio infinite. An error of one
// level in every channel gives a mean of 1 and about 48.1 dB.
double psnr(const std::vector<std::uint8_t>& rgba, const std::vector<std::uint8_t>& rgb)
{
    if (rgb.size() != kWidth * kHeight * 3)
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < kWidth * kHeight; ++i)
        for (int c = 0; c < 3; ++c) {
            const double d = double(rgba[i * 4 + std::size_t(c)]) - double(rgb[i * 3 + std::size_t(c)]);
            sum += d * d;
        }
    const double mse = sum / double(kWidth * kHeight * 3);
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

std::vector<std::uint8_t> decodePNG(const void* bytes, std::size_t size)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return {};
    // Set before PNG_IMAGE_SIZE, which depends on it. libpng expands the palette to three bytes a
    // pixel, and the stride of 0 below asks for rows without padding, the layout psnr and
    // distinctColors index into.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        rgb.clear();
    png_image_free(&image);
    return rgb;
}

// Marks one flag for each of the 2^24 possible colours, about 2 MB when packed as bits, so no
// sorting or hashing is needed. Red 1, green 2, blue 3 becomes flag 0x010203. An empty picture
// counts 0 colours.
std::size_t distinctColors(const std::vector<std::uint8_t>& rgb)
{
    std::vector<bool> seen(std::size_t(1) << 24);
    std::size_t count = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const std::size_t color = std::size_t(rgb[i]) << 16 | std::size_t(rgb[i + 1]) << 8 | rgb[i + 2];
        if (!seen[color]) {
            seen[color] = true;
            ++count;
        }
    }
    return count;
}

// The figures of the decoded result against the source.
void report(benchmark::State& state, double bytes, const std::vector<std::uint8_t>& source,
            const std::vector<std::uint8_t>& decodedRGB)
{
    // Callers run this after their timed loop, so decoding and measuring cost the benchmark
    // nothing. A value of 0 bytes comes from the giflib run, which writes no file.
    state.counters["bytes"] = bytes;
    state.counters["colours"] = double(distinctColors(decodedRGB));
    state.counters["PSNR"] = psnr(source, decodedRGB);
}

void BM_Ours(benchmark::State& state)
{
    const Picture kind = Picture(state.range(0));
    const int colors = int(state.range(1));
    // A copy of its own, where the other two benchmarks take a reference: the quantiser is handed
    // a pointer to these bytes, and the cached picture stays as it was made.
    std::vector<std::uint8_t> source = cachedPicture(kind);
    const imagelib::BufferDescription rgba{source.data(), kHeight, kWidth, kWidth * 4};
    std::vector<std::uint8_t> indexes(kWidth * kHeight);
    std::uint8_t table[opensave::ZVQuantizer::kColorTableBytes];
    QByteArray file;
    int returned = 0;
    for (auto _ : state) {
        int transparent = -1;
        opensave::ZVQuantizer::quantizeRGBBuffer(rgba, colors, indexes.data(), table, &returned, false, &transparent);
        // Rounds the number of returned colours up to a power of two, at least 2, for the writer's
        // table: 1 gives 2, 13 gives 16 and 200 gives 256.
        int size = 2;
        while (size < returned)
            size *= 2;
        file = opensave::ZVSWPNGOptimizer::writePaletteBuffer({indexes.data(), kHeight, kWidth, kWidth}, false, table,
                                                              size, -1);
        benchmark::DoNotOptimize(file.data());
    }
    report(state, double(file.size()), source, decodePNG(file.constData(), std::size_t(file.size())));
    state.SetLabel(std::string(kPictureNames[kind]) + ", " + std::to_string(returned) + " colours");
}

void BM_Vips(benchmark::State& state)
{
    const Picture kind = Picture(state.range(0));
    const int colors = int(state.range(1));
    const std::vector<std::uint8_t>& source = cachedPicture(kind);
    // Alpha is stripped before the loop, so libvips is timed on three bands. The image made in the
    // loop only points at this vector, which has to outlive it.
    std::vector<std::uint8_t> rgb(kWidth * kHeight * 3);
    for (std::size_t i = 0; i < kWidth * kHeight; ++i)
        std::memcpy(&rgb[i * 3], &source[i * 4], 3);
    std::vector<std::uint8_t> last;
    for (auto _ : state) {
        VipsImage* in = vips_image_new_from_memory(rgb.data(), rgb.size(), int(kWidth), int(kHeight), 3,
                                                   VIPS_FORMAT_UCHAR);
        void* buffer = nullptr;
        std::size_t length = 0;
        const int failed = vips_pngsave_buffer(in, &buffer, &length, "palette", TRUE, "bitdepth", colors > 16 ? 8 : 4,
                                               "dither", 0.0, "Q", 100, "strip", TRUE, nullptr);
        // Released before the result is looked at, so the failure path doesn't leak the image.
        g_object_unref(in);
        if (failed) {
            state.SkipWithError(vips_error_buffer());
            return;
        }
        // Each iteration frees libvips's buffer, so the bytes are copied out for report to decode
        // after the loop.
        last.assign(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
        g_free(buffer);
    }
    report(state, double(last.size()), source, decodePNG(last.data(), last.size()));
    state.SetLabel(kPictureNames[kind]);
}

void BM_GifQuantizeBuffer(benchmark::State& state)
{
    const Picture kind = Picture(state.range(0));
    const int colors = int(state.range(1));
    const std::vector<std::uint8_t>& source = cachedPicture(kind);
    // giflib wants each channel in its own plane; the split is done off the clock.
    std::vector<GifByteType> r(kWidth * kHeight), g(r.size()), b(r.size()), out(r.size());
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = source[i * 4], g[i] = source[i * 4 + 1], b[i] = source[i * 4 + 2];
    std::vector<GifColorType> map(256);
    int size = colors;
    for (auto _ : state) {
        // The call takes the wanted number of entries and writes back the number it made, so
        // without this reset a later iteration would ask for the earlier result.
        size = colors;
        if (GifQuantizeBuffer(int(kWidth), int(kHeight), &size, r.data(), g.data(), b.data(), out.data(), map.data())
            == GIF_ERROR) {
            state.SkipWithError("GifQuantizeBuffer failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    // There is no file to decode here, so the picture is rebuilt by looking up each pixel's index
    // in the last palette.
    std::vector<std::uint8_t> rgb(kWidth * kHeight * 3);
    for (std::size_t i = 0; i < out.size(); ++i)
        rgb[i * 3] = map[out[i]].Red, rgb[i * 3 + 1] = map[out[i]].Green, rgb[i * 3 + 2] = map[out[i]].Blue;
    report(state, 0, source, rgb);
    state.SetLabel(std::string(kPictureNames[kind]) + ", " + std::to_string(size) + " entries, palette only");
}

// Gives each benchmark six runs, three pictures by two palette sizes. The picture comes first and
// the colours second, which is how the benchmarks read range(0) and range(1).
void pictures(benchmark::internal::Benchmark* b)
{
    for (int kind : {Photo, Gradient, Interface})
        for (int colors : {256, 16})
            b->Args({kind, colors});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Ours)->Apply(pictures);
BENCHMARK(BM_Vips)->Apply(pictures);
BENCHMARK(BM_GifQuantizeBuffer)->Apply(pictures);

} // namespace

int main(int argc, char** argv)
{
    if (!zvbench::startVips(argv[0], 1))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
