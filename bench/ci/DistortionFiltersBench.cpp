// The twelve distortions beside libvips's mapim (bilinear), in one process,
// on the same 4096 x 4096 premultiplied RGBA8 picture, both on 8 threads and
// both made to write every result pixel to memory. Each distorts a centred
// disc of radius 1500 (a band, ring or capsule of about that size). libvips
// gets the coordinate map made beforehand by the same mapping the filter
// runs, so its time leaves the map out while ours includes it. Before
// libvips is timed, the two results are checked once to agree within 2/255.

#include "support/EngineBenchSupport.h"

#include "ci/DistortionMaps.h"

#include <algorithm>
#include <memory>

namespace bench {
namespace {

// 2048, the corner shared by the four middle pixels. A disc of kRadius about it stays 548 pixels
// clear of the borders.
constexpr double kCentre = kSide / 2.0;
constexpr double kRadius = 1500;
constexpr int kTextureSide = 256;

// The glass texture: soft ripples, opaque.
const std::vector<std::uint8_t>& textureBytes()
{
    // Kept for the whole process, and read by both textureImage and glassMapping, so the filter
    // and the map made for libvips see the same texture.
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(std::size_t(kTextureSide) * kTextureSide * 4);
        for (int y = 0; y < kTextureSide; ++y)
            for (int x = 0; x < kTextureSide; ++x) {
                // One period across and two periods up fit the side exactly, so the tiles join
                // without a seam.
                const double u = 2 * std::numbers::pi * x / kTextureSide, v = 2 * std::numbers::pi * y / kTextureSide;
                // The swing of 120 about 127.5 stays inside a byte without clamping: x = 64, y = 0
                // gives 247.5, rounded to 248, and x = y = 64 gives 7.5, rounded to 8.
                const auto value = std::uint8_t(std::lround(127.5 + 120 * std::sin(u) * std::cos(2 * v)));
                std::uint8_t* p = b.data() + (std::size_t(y) * kTextureSide + std::size_t(x)) * 4;
                p[0] = p[1] = p[2] = value;
                p[3] = 255;
            }
        return b;
    }();
    return bytes;
}

ci::Image textureImage()
{
    return ci::Image::imageWithBitmap(textureBytes().data(), kTextureSide * 4, kTextureSide, kTextureSide,
                                      ci::PixelFormat::RGBA8);
}

// A picture's premultiplied channel at Core Image pixel (x, y), tiled, as the engine reads it.
double channelAt(const std::uint8_t* bytes, int side, int x, int y, int c)
{
    // The remainder in C++ keeps the sign of x, so the side is added and the remainder taken
    // again: with a side of 256, x = -1 gives -1, then 255, the last column.
    const int i = ((x % side) + side) % side, j = ((y % side) + side) % side;
    // Rows lie top first in memory while y runs up, so j = 0 reads the last row.
    return bytes[(std::size_t(side - 1 - j) * std::size_t(side) + std::size_t(i)) * 4 + std::size_t(c)] / 255.0;
}

using Mapping = std::function<ci::Point(double x, double y)>;

// Moves a point by the red and green of the overlay pixel it falls in. A value of 0.5 means no
// shift; with a scale of 50, a red of 1 reads 25 pixels to the right and a red of 0 reads 25 to
// the left.
Mapping displacementMapping(double scale)
{
    return [scale](double x, double y) {
        const std::uint8_t* map = overlayPicture().data();
        const int i = int(std::floor(x)), j = int(std::floor(y));
        const double a = channelAt(map, kSide, i, j, 3);
        // A transparent pixel has no colour to recover and would divide by zero, so the point
        // stays where it is.
        if (!(a > 0))
            return ci::Point{x, y};
        // Dividing by alpha undoes the premultiplication. The clamp holds the shift to half the
        // scale either way, even where a colour byte exceeds alpha.
        const double r = std::clamp(channelAt(map, kSide, i, j, 0) / a, 0.0, 1.0);
        const double g = std::clamp(channelAt(map, kSide, i, j, 1) / a, 0.0, 1.0);
        return ci::Point{x + scale * (r - 0.5), y + scale * (g - 0.5)};
    };
}

// Shifts a point along the slope of the texture's luminance, taken as half the difference between
// the two neighbours on each axis. With a scale of 200, neighbours that differ by 0.02 shift it by
// 200 * 0.02 / 2 = 2 pixels.
Mapping glassMapping(double cx, double cy, double scale)
{
    return [=](double x, double y) {
        const auto luma = [&](int i, int j) {
            const std::uint8_t* t = textureBytes().data();
            // Measures from (cx, cy), so the texture's first pixel lies at the centre and the
            // tiles repeat from there. The texture is opaque, so its bytes need no division by
            // alpha.
            const int ti = int(std::floor(i - cx)), tj = int(std::floor(j - cy));
            return std::clamp(0.2125 * channelAt(t, kTextureSide, ti, tj, 0) + 0.7154 * channelAt(t, kTextureSide, ti, tj, 1)
                                  + 0.0721 * channelAt(t, kTextureSide, ti, tj, 2),
                              0.0, 1.0);
        };
        // The slope is taken at the whole pixel, so every point inside one pixel gets the same
        // shift.
        const int i = int(std::floor(x)), j = int(std::floor(y));
        return ci::Point{x + scale * (luma(i + 1, j) - luma(i - 1, j)) / 2,
                         y + scale * (luma(i, j + 1) - luma(i, j - 1)) / 2};
    };
}

// One distortion described twice: filter and inputs drive our render, while map gives, for an
// output point, the input point to read. Both must stand for the same geometry, or the comparison
// before the libvips run fails.
struct Distortion {
    std::string name;
    const char* filter;
    ci::ValueMap inputs;
    Mapping map;
};

// The numbers appear both in the filter's inputs and in the map's arguments, so a change to one
// needs the same change in the other.
std::vector<Distortion> distortions()
{
    using namespace ci::distortion;
    const ci::Vector centre(kCentre, kCentre);
    // The same bytes that displacementMapping reads, so filter and map take their shifts from one
    // source.
    const ci::Image displacement = ourImage(overlayPicture());
    return {
        {"Bump", "CIBumpDistortion", {{"inputCenter", centre}, {"inputRadius", kRadius}, {"inputScale", 0.5}},
         BumpMap{kCentre, kCentre, kRadius, 0.5}},
        {"LinearBump", "CIBumpDistortionLinear",
         {{"inputCenter", centre}, {"inputRadius", kRadius}, {"inputAngle", 0.5}, {"inputScale", 0.5}},
         LinearBumpMap{kCentre, kCentre, kRadius, 0.5, 0.5}},
        {"Pinch", "CIPinchDistortion", {{"inputCenter", centre}, {"inputRadius", kRadius}, {"inputScale", 0.5}},
         PinchMap{kCentre, kCentre, kRadius, 0.5}},
        {"Twirl", "CITwirlDistortion", {{"inputCenter", centre}, {"inputRadius", kRadius}, {"inputAngle", 3.14}},
         TwirlMap{kCentre, kCentre, kRadius, 3.14}},
        {"Vortex", "CIVortexDistortion", {{"inputCenter", centre}, {"inputRadius", kRadius}, {"inputAngle", 3.14}},
         VortexMap{kCentre, kCentre, kRadius, 3.14}},
        {"Hole", "CIHoleDistortion", {{"inputCenter", centre}, {"inputRadius", kRadius}},
         HoleMap{kCentre, kCentre, kRadius}},
        {"CircleSplash", "CICircleSplashDistortion", {{"inputCenter", centre}, {"inputRadius", kRadius}},
         CircleSplashMap{kCentre, kCentre, kRadius}},
        {"CircularWrap", "CICircularWrap", {{"inputCenter", centre}, {"inputRadius", kRadius}, {"inputAngle", 0.3}},
         CircularWrapMap{kCentre, kCentre, kRadius, 0.3}},
        {"TorusLens", "CITorusLensDistortion",
         {{"inputCenter", centre}, {"inputRadius", kRadius}, {"inputWidth", 600.0}, {"inputRefraction", 1.7}},
         TorusLensMap{kCentre, kCentre, kRadius, 600, 1.7}},
        {"GlassLozenge", "CIGlassLozenge",
         {{"inputPoint0", ci::Vector(kCentre - 500, kCentre)}, {"inputPoint1", ci::Vector(kCentre + 500, kCentre)},
          {"inputRadius", 1000.0}, {"inputRefraction", 1.7}},
         GlassLozengeMap{kCentre - 500, kCentre, kCentre + 500, kCentre, 1000, 1.7}},
        {"Displacement", "CIDisplacementDistortion", {{"inputDisplacementImage", displacement}, {"inputScale", 50.0}},
         displacementMapping(50)},
        {"Glass", "CIGlassDistortion",
         {{"inputTexture", textureImage()}, {"inputCenter", centre}, {"inputScale", 200.0}},
         glassMapping(kCentre, kCentre, 200)},
    };
}

ci::Image ours(const Distortion& d)
{
    // The description is shared and constant, so the picture is added to a copy of its inputs.
    ci::ValueMap inputs = d.inputs;
    inputs["inputImage"] = ourImage(picture());
    return applyFilter(d.filter, inputs);
}

// libvips's index image: for each output pixel (rows top first, centres at
// whole numbers) the input coordinate the mapping reads. Sources far
// outside are kept a few pixels out, where libvips reads its background.
std::vector<float> coordinateMap(const Mapping& map)
{
    // Two floats for each pixel, x then y: 4096 * 4096 * 2 * 4 bytes = 128 MiB.
    std::vector<float> index(std::size_t(kSide) * kSide * 2);
    // Rows are computed in parallel and each writes its own part of the index, so no lock is
    // needed. The mapping is called from several threads at once and must not change shared state.
    tbb::parallel_for(0, kSide, [&](int row) {
        float* out = index.data() + std::size_t(row) * kSide * 2;
        // Centre of the row with y up: row 0, the top, is y = 4095.5.
        const double y = kSide - row - 0.5;
        for (int x = 0; x < kSide; ++x) {
            const ci::Point s = map(x + 0.5, y);
            // Taking off the half turns pixel centres into libvips's whole numbers, and the line
            // below also flips y. An unmoved point in row 0 has s.y = 4095.5 and gives 4096 -
            // 4095.5 - 0.5 = 0, its own row.
            out[2 * x] = float(std::clamp(s.x - 0.5, -8.0, kSide + 8.0));
            out[2 * x + 1] = float(std::clamp(kSide - s.y - 0.5, -8.0, kSide + 8.0));
        }
    });
    return index;
}

// libvips reads the index in place and computes pixels when they are asked for, so the vector must
// stay alive and unchanged until the result has been written, not just until this returns.
VipsImage* theirs(VipsChain& chain, const std::vector<float>& index)
{
    VipsImage* in = chain.keep(theirImage(picture()));
    VipsImage* coordinates = chain.keep(vips_image_new_from_memory(index.data(), index.size() * sizeof(float), kSide,
                                                                   kSide, 2, VIPS_FORMAT_FLOAT));
    VipsImage* out = nullptr;
    // The picture is already premultiplied, and saying so stops libvips from multiplying by alpha
    // a second time. The static interpolator belongs to libvips and must not be released here.
    if (vips_mapim(in, &out, coordinates, "interpolate", vips_interpolate_bilinear_static(), "premultiplied", TRUE,
                   nullptr))
        return nullptr;
    return chain.keep(out);
}

// The largest difference in 255ths between our render and libvips's; a
// negative number when libvips failed.
int worstDifference(const ci::Image& image, const std::vector<float>& index)
{
    std::vector<std::uint8_t> a(std::size_t(kRowBytes) * kSide);
    tbb::task_arena arena(kThreads);
    arena.execute([&] { ci::Context().render(image, a.data(), kRowBytes, kWhole, ci::PixelFormat::RGBA8); });
    // The chain is declared in this scope so that it is still alive when the comparison makes
    // libvips compute its pixels.
    VipsChain chain;
    VipsImage* out = theirs(chain, index);
    return zvbench::largestDifference(a, out);
}

std::vector<Case> cases()
{
    std::vector<Case> list;
    // The vector from distortions() is gone after the loop, so both lambdas hold their own copy of
    // d for the later run.
    for (const Distortion& d : distortions()) {
        list.push_back({d.name, [d](benchmark::State& s) { renderOurs(s, [&d] { return ours(d); }, kWhole); },
                        [d](benchmark::State& s) {
                            // Made before renderTheirs is called and held until it returns, as the
                            // lambda below refers to it and libvips reads its memory.
                            const std::vector<float> index = coordinateMap(d.map);
                            const int worst = worstDifference(ours(d), index);
                            // A difference of 2 passes and 3 does not. A negative value means
                            // libvips failed; the return then keeps renderTheirs from timing a
                            // result that does not match.
                            if (worst < 0 || worst > 2) {
                                s.SkipWithError(("ours and libvips differ by " + std::to_string(worst) + "/255").c_str());
                                return;
                            }
                            renderTheirs(s, [&index](VipsChain& chain) { return theirs(chain, index); });
                        }});
    }
    return list;
}

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    return bench::runEngineBenchmarks(argc, argv, bench::cases());
}
