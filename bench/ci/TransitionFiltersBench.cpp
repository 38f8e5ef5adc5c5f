// The transitions at t = 0.5 on a 4000 x 3000 picture with the palettes'
// transparent target and defaults, beside libvips doing the same in one
// process, both on 8 threads with every result pixel written to memory:
// the warps (mod, page curl, ripple, bars swipe) as vips_mapim (bilinear)
// over the coordinate map that vips_xyz and arithmetic make by the same
// formula, the blends (copy machine, swipe, flash, disintegrate) as the same
// mask arithmetic on vips_xyz (and the disintegration's shadow through
// vips_gaussblur). Before libvips is timed the two results are checked to
// agree within 1/255. Then one tab-view frame of each style on a 600 x 400
// page beside a plain loop mixing the two pages.

#include "support/MedianTimesReporter.h"
#include "support/VipsRun.h"

#include "ci/Context.h"
#include "ci/Filter.h"
#include "ci/TransitionMaps.h"
#include "controls/AnimatingTabView.h"
#include "controls/TabViewAnimation.h"

#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <vips/vips.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// The cap holds on both sides: main passes it to startVips, and renderOurs opens its task arena
// with it. A change here keeps the two comparable.
constexpr int kThreads = 8;
constexpr double kTime = 0.5;
constexpr double pi = std::numbers::pi;

// Opaque, photo-like: gradients, a bright disc, dark stripes, a little noise.
const std::vector<std::uint8_t>& picture()
{
    // Built on first use and kept until the process ends. That lifetime matters because
    // vips_image_new_from_memory reads these bytes in place, without copying them.
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(std::size_t(kWidth) * kHeight * 4);
        tbb::parallel_for(0, kHeight, [&](int y) {
            // The noise is seeded from the row number, so the picture is the same however TBB
            // splits the rows among threads. The xorshift below would stay at zero if it began
            // there. For y below 3000 the product stays under 2^27, so the constant's top bit
            // survives and the seed is not zero.
            std::uint32_t state = 2654435761u ^ std::uint32_t(y) * 40503u;
            for (int x = 0; x < kWidth; ++x) {
                state ^= state << 13, state ^= state >> 17, state ^= state << 5;
                const float noise = float(state & 0xff) / 255.0f - 0.5f;
                const float u = float(x) / kWidth, v = float(y) / kHeight;
                float rgb[3] = {0.2f + 0.7f * u, 0.3f + 0.5f * v, 0.8f - 0.5f * u};
                // The distance is taken in fractions of the picture, so the disc is an ellipse in
                // pixels: 0.2 is 800 pixels across but 600 down.
                if (std::hypot(u - 0.35f, v - 0.4f) < 0.2f)
                    rgb[0] = 1, rgb[1] = 0.85f, rgb[2] = 0.1f;
                std::uint8_t* p = b.data() + (std::size_t(y) * kWidth + std::size_t(x)) * 4;
                for (int c = 0; c < 3; ++c)
                    p[c] = std::uint8_t(std::lround(std::clamp(rgb[c] + 0.06f * noise, 0.0f, 1.0f) * 255));
                // With alpha at full, premultiplied and straight colour are the same bytes. This
                // lets the libvips side work on the bands as premultiplied without converting them
                // first.
                p[3] = 255;
            }
        });
        return b;
    }();
    return bytes;
}

ci::Image ourSource()
{
    return ci::Image::imageWithBitmap(picture().data(), kWidth * 4, kWidth, kHeight, ci::PixelFormat::RGBA8);
}

const ci::Rect kWhole(0, 0, kWidth, kHeight);
// Reads kWhole, which must therefore stay defined above it: constants in one file are initialised
// from top to bottom.
const ci::Vector kExtent = ci::Vector::fromRect(kWhole);
const ci::Vector kCentre(kWidth / 2.0, kHeight / 2.0);

// One row of the comparison. The name is both the benchmark's prefix and the key that the closing
// table looks up, and ours() also tests it to decide who gets a mask.
struct Transition {
    std::string name;
    const char* filter;
    ci::ValueMap inputs;
    // The libvips pipeline, when it has one.
    std::function<VipsImage*(zvbench::VipsChain&, VipsImage* source)> theirs;
};

// ---- libvips helpers: each keeps its result in the chain ----

using Chain = zvbench::VipsChain;

// The two lists must be equally long, as only a's length is passed on. Several constants on a
// one-band image give as many bands out, which colourPixels uses to turn alpha into a colour. A
// byte image comes out as float, so later steps keep fractions.
VipsImage* linear(Chain& chain, VipsImage* in, std::vector<double> a, std::vector<double> b)
{
    return chain([&](VipsImage** out) { return vips_linear(in, out, a.data(), b.data(), int(a.size()), nullptr); });
}
VipsImage* linear1(Chain& chain, VipsImage* in, double a, double b) { return linear(chain, in, {a}, {b}); }
VipsImage* absolute(Chain& chain, VipsImage* in)
{
    return chain([&](VipsImage** out) { return vips_abs(in, out, nullptr); });
}
// Declared early because clamp01 needs it before its definition.
VipsImage* minus(Chain& chain, VipsImage* a, VipsImage* b);
// x kept to 0 to 1: (|x| − |x − 1| + 1) / 2.
VipsImage* clamp01(Chain& chain, VipsImage* in)
{
    // Plain arithmetic stands in for a clamp. For x = 1.5 the difference is 1.5 − 0.5 = 1, which
    // becomes 1. For x = −0.5 it is 0.5 − 1.5 = −1, which becomes 0. For x = 0.3 it is 0.3 − 0.7 =
    // −0.4, which becomes 0.3.
    VipsImage* difference = minus(chain, absolute(chain, in), absolute(chain, linear1(chain, in, 1, -1)));
    return linear1(chain, difference, 0.5, 0.5);
}
VipsImage* times(Chain& chain, VipsImage* a, VipsImage* b)
{
    return chain([&](VipsImage** out) { return vips_multiply(a, b, out, nullptr); });
}
VipsImage* plus(Chain& chain, VipsImage* a, VipsImage* b)
{
    return chain([&](VipsImage** out) { return vips_add(a, b, out, nullptr); });
}
VipsImage* minus(Chain& chain, VipsImage* a, VipsImage* b)
{
    return chain([&](VipsImage** out) { return vips_subtract(a, b, out, nullptr); });
}
VipsImage* band(Chain& chain, VipsImage* in, int first, int n = 1)
{
    return chain([&](VipsImage** out) { return vips_extract_band(in, out, first, "n", n, nullptr); });
}
// libvips's trigonometry works in degrees. Callers therefore scale a half turn by 180 rather than
// π, and what arcsine returns must be turned back to radians.
VipsImage* math(Chain& chain, VipsImage* in, VipsOperationMath op)
{
    return chain([&](VipsImage** out) { return vips_math(in, out, op, nullptr); });
}
VipsImage* math2(Chain& chain, VipsImage* in, VipsOperationMath2 op, double c)
{
    return chain([&](VipsImage** out) { return vips_math2_const1(in, out, op, c, nullptr); });
}
// vips_divide gives 0 where the divisor is 0, so an empty pixel yields 0 and not infinity. The
// page curl's last step relies on this.
VipsImage* divide(Chain& chain, VipsImage* a, VipsImage* b)
{
    return chain([&](VipsImage** out) { return vips_divide(a, b, out, nullptr); });
}
// 1 where x < c, else 0.
VipsImage* below(Chain& chain, VipsImage* in, double c)
{
    // A libvips comparison yields bytes of 0 or 255, so the result is scaled down to a factor that
    // can be multiplied in.
    VipsImage* mask = chain([&](VipsImage** out) {
        return vips_relational_const1(in, out, VIPS_OPERATION_RELATIONAL_LESS, c, nullptr);
    });
    return linear1(chain, mask, 1 / 255.0, 0);
}
// max(x, y) and min(x, y): (x + y ± |x − y|) / 2.
VipsImage* larger(Chain& chain, VipsImage* a, VipsImage* b)
{
    return linear1(chain, plus(chain, plus(chain, a, b), absolute(chain, minus(chain, a, b))), 0.5, 0);
}
VipsImage* largerThan(Chain& chain, VipsImage* in, double c)
{
    // max(x, c) through the excess d = x − c, of which the positive part is kept. With c = 75, x =
    // 80 gives 5 + 75 = 80, and x = 70 gives 0 + 75 = 75.
    VipsImage* d = linear1(chain, in, 1, -c);
    return linear1(chain, plus(chain, d, absolute(chain, d)), 0.5, c);
}
VipsImage* smallerThan(Chain& chain, VipsImage* in, double c)
{
    // The mirror of largerThan: d − |d| keeps the negative part of the excess, so the result does
    // not rise above c.
    VipsImage* d = linear1(chain, in, 1, -c);
    return linear1(chain, minus(chain, d, absolute(chain, d)), 0.5, c);
}
VipsImage* squareOf(Chain& chain, VipsImage* in) { return times(chain, in, in); }
// a · x + b · y + c over the pixel grid.
VipsImage* plane(Chain& chain, VipsImage* xyz, double a, double b, double c)
{
    // The constant goes to the x band alone, because the two bands are summed next and it must
    // count once.
    VipsImage* xy = linear(chain, xyz, {a, b}, {c, 0});
    return plus(chain, band(chain, xy, 0), band(chain, xy, 1));
}
// Back to bytes, rounded.
VipsImage* toBytes(Chain& chain, VipsImage* in)
{
    // The cast to bytes drops the fraction, so adding a half first rounds to nearest. Values
    // beyond 255 are clipped by the cast.
    VipsImage* rounded = linear1(chain, in, 1, 0.5);
    return chain([&](VipsImage** out) { return vips_cast(rounded, out, VIPS_FORMAT_UCHAR, nullptr); });
}
VipsImage* grid(Chain& chain)
{
    // vips_xyz makes unsigned whole coordinates, x in band 0 and y in band 1. As floats they can
    // be moved left of or above the picture without wrapping.
    VipsImage* xyz = chain([](VipsImage** out) { return vips_xyz(out, kWidth, kHeight, nullptr); });
    return chain([&](VipsImage** out) { return vips_cast(xyz, out, VIPS_FORMAT_FLOAT, nullptr); });
}

// The band's u for the sweeps (ci::transition::SweepBand), in libvips's grid
// (centres at whole numbers, y down): p = c (x + 0.5) + s (H − y − 0.5).
VipsImage* sweepU(Chain& chain, double angle, double width)
{
    const auto band = ci::transition::SweepBand::at(kWhole, angle, width, kTime);
    const double c = band.d.c, s = band.d.s;
    // p opens out to c · x − s · y + offset. So front − p has the factors −c and +s, and the
    // offset is taken from the front. The result is 0 ahead of the front and reaches 1 one band
    // width behind it.
    const double offset = 0.5 * c + (kHeight - 0.5) * s;
    return clamp01(chain, plane(chain, grid(chain), -c / band.width, s / band.width, (band.front - offset) / band.width));
}

// rgb += k · f(b) on the mixed pixels b, with f the light (screen) or the tint.
VipsImage* colourPixels(Chain& chain, VipsImage* b, VipsImage* k, const double colour[3], bool screen)
{
    VipsImage* rgb = band(chain, b, 0, 3);
    VipsImage* alpha = band(chain, b, 3);
    VipsImage* change = screen ? minus(chain, alpha, rgb)
                               : minus(chain, linear(chain, alpha, {colour[0], colour[1], colour[2]}, {0, 0, 0}), rgb);
    if (screen)
        change = linear(chain, change, {colour[0], colour[1], colour[2]}, {0, 0, 0});
    VipsImage* lit = plus(chain, rgb, times(chain, change, k));
    VipsImage* joined = chain([&](VipsImage** out) { return vips_bandjoin2(lit, alpha, out, nullptr); });
    return toBytes(chain, joined);
}

// b = source (1 − u), the sweeps' mix into the transparent target.
VipsImage* sweepPixels(Chain& chain, VipsImage* source, VipsImage* u, VipsImage* k, const double colour[3], bool screen)
{
    // A transparent target adds nothing to the mix, so fading the source means scaling its four
    // bands, alpha included, by 1 − u.
    return colourPixels(chain, times(chain, source, linear1(chain, u, -1, 1)), k, colour, screen);
}

VipsImage* mapped(Chain& chain, VipsImage* source, VipsImage* mapX, VipsImage* mapY)
{
    // vips_mapim takes one image with the x to read in the first band and the y in the second, and
    // its result has that image's size.
    VipsImage* index = chain([&](VipsImage** out) { return vips_bandjoin2(mapX, mapY, out, nullptr); });
    return chain([&](VipsImage** out) {
        // The premultiplied flag stops vips_mapim from multiplying and dividing by alpha itself.
        // The interpolator is a shared static object of libvips and is not ours to unref.
        return vips_mapim(source, out, index, "interpolate", vips_interpolate_bilinear_static(), "premultiplied",
                          TRUE, nullptr);
    });
}

// The disintegration's mask: soft grey blobs.
const std::vector<std::uint8_t>& maskBytes()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(std::size_t(kWidth) * kHeight * 4);
        tbb::parallel_for(0, kHeight, [&](int y) {
            for (int x = 0; x < kWidth; ++x) {
                // The wave stays between 0.5 and 254.5, so the rounded value fits a byte without a
                // clamp. The blobs repeat about every 628 pixels across and 483 down.
                const auto l = std::uint8_t(std::lround(127.5 + 127 * std::sin(x * 0.01) * std::cos(y * 0.013)));
                std::uint8_t* p = b.data() + (std::size_t(y) * kWidth + std::size_t(x)) * 4;
                p[0] = p[1] = p[2] = l;
                p[3] = 255;
            }
        });
        return b;
    }();
    return bytes;
}

ci::Image maskImage()
{
    return ci::Image::imageWithBitmap(maskBytes().data(), kWidth * 4, kWidth, kHeight, ci::PixelFormat::RGBA8);
}

// A 4-band picture of bytes in memory, as libvips reads it.
VipsImage* fromMemory(Chain& chain, const std::vector<std::uint8_t>& bytes)
{
    // The constructor returns the image instead of a status, so the lambda turns a null into the
    // −1 that reports failure. The bytes are not copied and must outlive the pipeline; both
    // callers pass function statics.
    VipsImage* raw = chain([&](VipsImage** out) {
        *out = vips_image_new_from_memory(bytes.data(), bytes.size(), kWidth, kHeight, 4, VIPS_FORMAT_UCHAR);
        return *out ? 0 : -1;
    });
    return chain([&](VipsImage** out) { return vips_copy(raw, out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr); });
}

// The offset from a centre in libvips's grid: (x − vx, y − vy), y down, so
// its second band is −dy.
struct Offset {
    VipsImage* dx;
    VipsImage* dy;
    double vx, vy;
};
Offset offsetFrom(Chain& chain, double cx, double cy)
{
    // Half a pixel comes off because whole numbers are pixel centres here, and y is flipped. The
    // centre (2000, 1500) becomes (1999.5, 1499.5), so no pixel lies exactly on it.
    const double vx = cx - 0.5, vy = kHeight - cy - 0.5;
    VipsImage* d = linear(chain, grid(chain), {1, 1}, {-vx, -vy});
    return {band(chain, d, 0), band(chain, d, 1), vx, vy};
}

// The flash at the palettes' settings (ci::transition::Flash): the light L
// from the radius and the striations of atan2, tinting b = source (1 − m).
VipsImage* flashPeer(Chain& chain, VipsImage* source)
{
    // These repeat the inputs in the Flash row of transitions(). Change both together, or the
    // agreement check will skip the libvips timing.
    const double maxRadius = 2.58, strength = 0.5, contrast = 1.38, threshold = 0.85;
    const double colour[3] = {0, 0, 0};
    // At 0.5 of a 0.85 threshold the growth is about 0.59. The fade is written as a constant and
    // does not follow kTime.
    const double growth = kTime / threshold, fade = 0;
    const double reach = ci::transition::farthestCorner(kWhole, kCentre.X(), kCentre.Y());
    const Offset o = offsetFrom(chain, kCentre.X(), kCentre.Y());
    VipsImage* radius = math2(chain, plus(chain, squareOf(chain, o.dx), squareOf(chain, o.dy)), VIPS_OPERATION_MATH2_POW, 0.5);
    // cos 12φ is even in φ: atan2 of −dy serves.
    VipsImage* phi = chain([&](VipsImage** out) { return vips_math2(o.dy, o.dx, out, VIPS_OPERATION_MATH2_ATAN2, nullptr); });
    VipsImage* wave = math(chain, linear1(chain, phi, 12, 0), VIPS_OPERATION_MATH_COS);
    // The cosine is moved from −1 to 1 into 0 to 1 before the power, since a negative base with
    // the exponent 1.38 has no real result.
    VipsImage* ray = math2(chain, linear1(chain, wave, 0.5, 0.5), VIPS_OPERATION_MATH2_POW, contrast);
    VipsImage* rho = linear1(chain, ray, 1.25 * growth * maxRadius * strength, 1.25 * growth);
    // The light falls from 1 to 0 over a quarter of the reach. Between striations ρ is 1.25 ·
    // 0.588, about 0.735, so the light is full up to a radius of 0.485 of the reach and gone at
    // 0.735. On a striation's peak ρ is about 1.68.
    VipsImage* light = clamp01(chain, linear1(chain, minus(chain, rho, linear1(chain, radius, 1 / reach, 0)), 4, 0));
    return colourPixels(chain, linear1(chain, source, 1 - fade, 0), light, colour, false);
}

// The mod rings (ci::transition::ModRings) as a map: ρ, the ring offset m,
// the cover, the point pressed to, read by vips_mapim.
VipsImage* modPeer(Chain& chain, VipsImage* source)
{
    // The angle uses the same rounded degree, 0.0174, as the table; π / 180 would turn the rings
    // slightly away from ours. The squeeze comes to 2 and half a ring to 75.
    const double angle = 115 * 0.0174, radius = 150, squeeze = 300 / radius, half = radius / 2;
    const ci::transition::Direction d = ci::transition::Direction::at(angle);
    const Offset o = offsetFrom(chain, kCentre.X(), kCentre.Y());
    // along = c dx + s dy, across = dy c − dx s, with dy = −o.dy.
    VipsImage* along = minus(chain, linear1(chain, o.dx, d.c, 0), linear1(chain, o.dy, d.s, 0));
    // Stretching this axis by the squeeze before taking the length makes the rings ellipses, half
    // as wide across as along.
    VipsImage* across = plus(chain, linear1(chain, o.dy, -d.c * squeeze, 0), linear1(chain, o.dx, -d.s * squeeze, 0));
    VipsImage* rho = math2(chain, plus(chain, squareOf(chain, along), squareOf(chain, across)), VIPS_OPERATION_MATH2_POW, 0.5);
    VipsImage* m = chain([&](VipsImage** out) { return vips_remainder_const1(rho, out, radius, nullptr); });
    // At t = 0.5 this is 38 − |m − 75| kept to 0 to 1. The source is fully gone within 37 pixels
    // of a ring's middle, and the edge is one pixel soft. The + 1 lets the cover reach the whole
    // ring at t = 1.
    VipsImage* cover = clamp01(chain, linear1(chain, absolute(chain, linear1(chain, m, 1, -half)), -1, kTime * (half + 1)));
    // The inner strip of a ring holds its inner half squeezed: m = 30 reads from 60, capped at 75.
    // The division needs kTime below 1.
    VipsImage* inner = smallerThan(chain, linear1(chain, m, 1 / (1 - kTime), 0), half);
    // The outer strip is pressed towards the ring's far edge: m = 140 reads from 2 · 140 − 150 =
    // 130, and nothing reads from below 75.
    VipsImage* outer = largerThan(chain, linear1(chain, m, 1 / (1 - kTime), radius - radius / (1 - kTime)), half);
    VipsImage* isInner = below(chain, m, half);
    // A choice without branching: isInner is 1 or 0, so the sum is inner in the first half of the
    // ring and outer in the second.
    VipsImage* from = plus(chain, outer, times(chain, isInner, minus(chain, inner, outer)));
    // ρ − m is where the ring starts, so k is the radius to read over the radius we are at. For ρ
    // = 290, m is 140 and from is 130, so k = 280 / 290. The tiny addend keeps the divisor off
    // zero.
    VipsImage* k = divide(chain, plus(chain, minus(chain, rho, m), from), linear1(chain, rho, 1, 1e-9));
    VipsImage* mapX = linear1(chain, times(chain, o.dx, k), 1, o.vx);
    VipsImage* mapY = linear1(chain, times(chain, o.dy, k), 1, o.vy);
    return toBytes(chain, times(chain, mapped(chain, source, mapX, mapY), linear1(chain, cover, -1, 1)));
}

// How much of a pixel read at (x, y) in libvips's grid the whole picture
// covers (ci::transition::inside).
VipsImage* insidePicture(Chain& chain, VipsImage* x, VipsImage* y)
{
    // Each side fades over one pixel. Reading at x = −0.5 or x = kWidth − 0.5 counts half, and the
    // centres from 0 to kWidth − 1 count in full.
    VipsImage* across = times(chain, clamp01(chain, linear1(chain, x, 1, 1)), clamp01(chain, linear1(chain, x, -1, kWidth)));
    VipsImage* down = times(chain, clamp01(chain, linear1(chain, y, -1, kHeight)), clamp01(chain, linear1(chain, y, 1, 1)));
    return times(chain, across, down);
}

// The page curl (ci::transition::PageCurl) without shading and with the
// source as its back: the front and the back each read by vips_mapim where
// the fold puts them, weighted by the picture's cover, the back laid over
// the front keeping the larger alpha.
VipsImage* pageCurlPeer(Chain& chain, VipsImage* source)
{
    const double angle = 0, radius = 100;
    const auto curl = ci::transition::PageCurl::at(kWhole, angle, radius, kTime);
    const double c = curl.d.c, s = curl.d.s;
    VipsImage* xyz = grid(chain);
    VipsImage* x = band(chain, xyz, 0);
    VipsImage* y = band(chain, xyz, 1);
    // The signed distance past the fold, along the curl's direction. Negative is the part still
    // lying flat, 0 to the radius is under the cylinder, and beyond that the sheet mask removes
    // both sides of the page.
    VipsImage* d = plane(chain, xyz, c, -s, 0.5 * c + (kHeight - 0.5) * s - curl.fold);
    VipsImage* sheet = below(chain, d, curl.radius);
    // r · asin(d / r) on the cylinder, 0 before it; d's positive and negative parts.
    VipsImage* arc = linear1(chain, math(chain, clamp01(chain, linear1(chain, d, 1 / curl.radius, 0)), VIPS_OPERATION_MATH_ASIN),
                             curl.radius * pi / 180, 0);
    VipsImage* size = absolute(chain, d);
    VipsImage* ahead = linear1(chain, plus(chain, d, size), 0.5, 0);
    VipsImage* behind = linear1(chain, minus(chain, d, size), 0.5, 0);
    // Reads the source at the pixel moved by the given distance along the curl's direction; the
    // sign of s is turned because y runs down. The weight removes reads outside the picture and
    // pixels past the cylinder.
    const auto side = [&](VipsImage* move) {
        VipsImage* readX = plus(chain, x, linear1(chain, move, c, 0));
        VipsImage* readY = plus(chain, y, linear1(chain, move, -s, 0));
        VipsImage* weight = times(chain, insidePicture(chain, readX, readY), sheet);
        return times(chain, mapped(chain, source, readX, readY), weight);
    };
    // The front reads from arc instead of d on the cylinder, a move of 2.4 for d = 50, and from
    // its own place where d is negative.
    VipsImage* under = side(minus(chain, arc, ahead));
    // The back reads from π r − arc on the cylinder, about 261.8 for d = 50. Before the fold it
    // reads from π r + |d|, which is the sheet lying flat again after its half turn.
    VipsImage* top = side(linear1(chain, plus(chain, plus(chain, arc, behind), d), -1, pi * curl.radius));
    VipsImage* topAlpha = band(chain, top, 3);
    VipsImage* underAlpha = band(chain, under, 3);
    VipsImage* out = plus(chain, top, times(chain, under, linear1(chain, topAlpha, -1 / 255.0, 1)));
    // Laying one over the other adds up partial alphas: two of 128 give about 192. Scaling by the
    // larger alpha over that sum brings the pixel back to 128. Where both are empty the division
    // gives 0 and the pixel stays transparent.
    VipsImage* scale = divide(chain, larger(chain, topAlpha, underAlpha), band(chain, out, 3));
    return toBytes(chain, times(chain, out, scale));
}

// The disintegration at its default shadow: the cover from the mask's
// luminance, the shadow of what is left of the source moved and blurred
// (vips_gaussblur, transparent outside) darkening the target, the two mixed.
VipsImage* disintegratePeer(Chain& chain, VipsImage* source)
{
    // The Disintegrate row passes no such inputs, so these values have to equal the filter's own
    // defaults for the results to agree.
    const double ramp = 1.0 / 16, density = 0.65, sigma = 8, drop = 10;
    // Three sigmas are 24 pixels. The blur's smallest amplitude of 0.011 cuts its kernel at the
    // same distance, since exp(−4.5) is about 0.0111, so the border holds its full reach.
    const int border = int(std::ceil(3 * sigma));
    // Dividing by 255 here makes the luminance come out from 0 to 1. Being static, the array can
    // be used in the lambda below, which captures nothing.
    static const double weights[3] = {0.2125 / 255, 0.7154 / 255, 0.0721 / 255};
    VipsImage* matrix = chain([](VipsImage** out) {
        *out = vips_image_new_matrix_from_array(3, 1, weights, 3);
        return *out ? 0 : -1;
    });
    VipsImage* maskColour = band(chain, fromMemory(chain, maskBytes()), 0, 3);
    VipsImage* luminance = clamp01(chain, chain([&](VipsImage** out) { return vips_recomb(maskColour, out, matrix, nullptr); }));
    // The dark parts of the mask go first. At t = 0.5 the cover is 1 up to a luminance of 0.469
    // and 0 from 0.531. Widening the time by 1 + ramp lets the cover start at nothing and end
    // complete.
    VipsImage* cover = clamp01(chain, linear1(chain, luminance, -1 / ramp, kTime * (1 + ramp) / ramp));
    VipsImage* left = linear1(chain, cover, -1, 1);
    VipsImage* caster = times(chain, linear1(chain, band(chain, source, 3), 1 / 255.0, 0), left);
    // Dropped by the offset (y down here) onto a transparent border, blurred, cropped back.
    VipsImage* framed = chain([&](VipsImage** out) {
        // The caster is placed 10 pixels lower than the area cut out later, and that difference is
        // the drop. Its last row, 3034, still fits in the 3048 of the canvas.
        return vips_embed(caster, out, border, border + int(drop), kWidth + 2 * border, kHeight + 2 * border, "extend",
                          VIPS_EXTEND_BLACK, nullptr);
    });
    VipsImage* blurred = chain([&](VipsImage** out) {
        return vips_gaussblur(framed, out, sigma, "precision", VIPS_PRECISION_FLOAT, "min_ampl", 0.011, nullptr);
    });
    VipsImage* shadow = chain([&](VipsImage** out) { return vips_extract_area(blurred, out, border, border, kWidth, kHeight, nullptr); });
    VipsImage* keep = linear1(chain, clamp01(chain, shadow), -density, 1);
    VipsImage* keepColour = chain([&](VipsImage** out) {
        VipsImage* three[3] = {keep, keep, keep};
        return vips_bandjoin(three, out, 3, nullptr);
    });
    // The fourth band is a constant 1, so the shadow darkens the target's colour and leaves its
    // alpha alone.
    VipsImage* keepAll = chain([&](VipsImage** out) { return vips_bandjoin_const1(keepColour, out, 1, nullptr); });
    VipsImage* target = chain([](VipsImage** out) { return vips_black(out, kWidth, kHeight, "bands", 4, nullptr); });
    // The target is zero in its four bands, so this product is zero too. The blur is still
    // computed, and so is part of the time measured.
    VipsImage* darkened = times(chain, target, keepAll);
    return toBytes(chain, plus(chain, times(chain, source, left), times(chain, darkened, cover)));
}

std::vector<Transition> transitions()
{
    const ci::Image clear = ci::Image::imageWithColor(ci::Color::clear());
    const ci::Color foreground(0, 0, 0, 1);
    const double degree = 0.0174;
    std::vector<Transition> list = {
        {"CopyMachine", "CICopyMachineTransition",
         {{"inputAngle", 0.0}, {"inputWidth", 200.0}, {"inputOpacity", 1.3}, {"inputColor", ci::Color(0.6, 1, 0.8)}},
         [](Chain& chain, VipsImage* source) {
             VipsImage* u = sweepU(chain, 0.0, 200);
             // The light is a half sine over the band, strengthened by 1.3 and cut at 1, so it has
             // a flat top around the middle.
             VipsImage* k = clamp01(chain, linear1(chain, math(chain, linear1(chain, u, 180, 0), VIPS_OPERATION_MATH_SIN), 1.3, 0));
             const double colour[3] = {0.6, 1, 0.8};
             return sweepPixels(chain, source, u, k, colour, true);
         }},
        {"Swipe", "CISwipeTransition",
         {{"inputAngle", 0.3}, {"inputWidth", 300.0}, {"inputOpacity", 0.5}, {"inputColor", ci::Color(1, 1, 1)}},
         [](Chain& chain, VipsImage* source) {
             VipsImage* u = sweepU(chain, 0.3, 300);
             // 4 · 0.5 · u (1 − u): the tint peaks at the opacity, 0.5, in the middle of the band
             // and is 0 at both ends.
             VipsImage* k = clamp01(chain, times(chain, linear1(chain, u, 2.0, 0), linear1(chain, u, -1, 1)));
             const double colour[3] = {1, 1, 1};
             return sweepPixels(chain, source, u, k, colour, false);
         }},
        {"Flash", "CIFlashTransition",
         {{"inputCenter", kCentre}, {"inputColor", foreground}, {"inputMaxStriationRadius", 2.58},
          {"inputStriationStrength", 0.5}, {"inputStriationContrast", 1.38}, {"inputFadeThreshold", 0.85}},
         flashPeer},
        {"Mod", "CIModTransition",
         {{"inputCenter", kCentre}, {"inputAngle", 115 * degree}, {"inputRadius", 150.0}, {"inputCompression", 300.0}},
         modPeer},
        {"PageCurl", "CIPageCurlTransition", {{"inputAngle", 0.0}, {"inputRadius", 100.0}}, pageCurlPeer},
        {"Ripple", "CIRippleTransition", {{"inputCenter", kCentre}, {"inputWidth", 100.0}, {"inputScale", 50.0}},
         [](Chain& chain, VipsImage* source) {
             // λ = (r − scale · sin²(πu)) / r with u kept to 0 to 1; the weight 1 − u.
             const double width = 100, scale = 50;
             // The front travels one width further than the farthest corner, so the whole band has
             // left the picture at t = 1.
             const double front = kTime * (ci::transition::farthestCorner(kWhole, kCentre.X(), kCentre.Y()) + width);
             const double vx = kCentre.X() - 0.5, vy = kHeight - kCentre.Y() - 0.5;
             VipsImage* d = linear(chain, grid(chain), {1, 1}, {-vx, -vy});
             VipsImage* r2 = plus(chain, times(chain, band(chain, d, 0), band(chain, d, 0)),
                                  times(chain, band(chain, d, 1), band(chain, d, 1)));
             VipsImage* radius = chain([&](VipsImage** out) { return vips_math2_const1(r2, out, VIPS_OPERATION_MATH2_POW, 0.5, nullptr); });
             VipsImage* u = clamp01(chain, linear1(chain, radius, -1 / width, front / width));
             VipsImage* wave = math(chain, linear1(chain, u, 180, 0), VIPS_OPERATION_MATH_SIN);
             VipsImage* moved = linear1(chain, times(chain, wave, wave), -scale, 0);
             VipsImage* safe = linear1(chain, radius, 1, 1e-9);
             // moved is already negative, so λ = 1 + moved / r. At the wave's crest with r = 1000
             // it is 0.95, reading 50 pixels nearer the centre.
             VipsImage* lambda = linear1(chain, chain([&](VipsImage** out) { return vips_divide(moved, safe, out, nullptr); }), 1, 1);
             VipsImage* mapX = linear1(chain, times(chain, band(chain, d, 0), lambda), 1, vx);
             VipsImage* mapY = linear1(chain, times(chain, band(chain, d, 1), lambda), 1, vy);
             VipsImage* read = mapped(chain, source, mapX, mapY);
             return toBytes(chain, times(chain, read, linear1(chain, u, -1, 1)));
         }},
        {"BarsSwipe", "CIBarsSwipeTransition", {{"inputAngle", pi}, {"inputWidth", 30.0}, {"inputBarOffset", 10.0}},
         [](Chain& chain, VipsImage* source) {
             const double width = 30, offset = 10;
             const ci::transition::Direction d = ci::transition::Direction::at(pi);
             const ci::transition::Span span = ci::transition::spanAlong(kWhole, d);
             // The path is longer by the bar offset, so the bars that run behind also clear the
             // picture at t = 1.
             const double lead = kTime * (span.length() + offset);
             VipsImage* xyz = grid(chain);
             // across = Y c − X s; bar parity; shift = lead − parity · offset.
             VipsImage* across = plane(chain, xyz, -d.s / width, -d.c / width,
                                       ((kHeight - 0.5) * d.c - 0.5 * d.s) / width);
             VipsImage* bar = chain([&](VipsImage** out) { return vips_floor(across, out, nullptr); });
             VipsImage* rest = chain([&](VipsImage** out) { return vips_remainder_const1(bar, out, 2.0, nullptr); });
             // Bar numbers can be negative; the absolute value gives 1 for an odd bar whatever
             // sign the remainder has.
             VipsImage* odd = chain([&](VipsImage** out) { return vips_abs(rest, out, nullptr); });
             VipsImage* shift = linear1(chain, odd, -offset, lead);
             VipsImage* mapX = plus(chain, band(chain, xyz, 0), linear1(chain, shift, -d.c, 0));
             VipsImage* mapY = plus(chain, band(chain, xyz, 1), linear1(chain, shift, d.s, 0));
             const double offsetP = 0.5 * d.c + (kHeight - 0.5) * d.s;
             VipsImage* p = plane(chain, xyz, d.c, -d.s, offsetP - span.low + 0.5);
             // The slid source begins where p passes the shift. The half added to p above gives a
             // pixel whose centre lies on that edge a cover of one half.
             VipsImage* weight = clamp01(chain, minus(chain, p, shift));
             return toBytes(chain, times(chain, mapped(chain, source, mapX, mapY), weight));
         }},
        {"Disintegrate", "CIDisintegrateWithMaskTransition", {}, disintegratePeer},
    };
    for (Transition& t : list) {
        t.inputs["inputTargetImage"] = clear;
        // filter is a C string, so one side is made a std::string to compare the text and not the
        // pointers. The extent goes to the five filters named here; the others are left without
        // it.
        if (t.filter == std::string("CICopyMachineTransition") || t.filter == std::string("CISwipeTransition")
            || t.filter == std::string("CIPageCurlTransition") || t.filter == std::string("CIFlashTransition")
            || t.filter == std::string("CIRippleTransition"))
            t.inputs["inputExtent"] = kExtent;
        t.inputs["inputTime"] = kTime;
    }
    return list;
}

// Runs inside the timed loop, so building the source image and the filter counts in our time. The
// row's inputs are copied, and an unknown filter name gives an empty image.
ci::Image ours(const Transition& t)
{
    ci::ValueMap inputs = t.inputs;
    inputs["inputImage"] = ourSource();
    if (t.name == "Disintegrate")
        inputs["inputMaskImage"] = maskImage();
    auto filter = ci::Filter::filterWithName(t.filter, inputs);
    return filter ? filter->outputImage() : ci::Image();
}

void renderOurs(const ci::Image& image, std::vector<std::uint8_t>& out)
{
    // The context is made at the first render and shared by the later ones. The output must hold
    // kWidth · kHeight · 4 bytes.
    static const ci::Context context;
    tbb::task_arena arena(kThreads);
    arena.execute([&] { context.render(image, out.data(), kWidth * 4, kWhole, ci::PixelFormat::RGBA8); });
}

VipsImage* theirSource(Chain& chain) { return fromMemory(chain, picture()); }

int worstDifference(const Transition& t)
{
    std::vector<std::uint8_t> a(std::size_t(kWidth) * kHeight * 4);
    renderOurs(ours(t), a);
    // The chain holds the pipeline's images, so it has to live until the comparison has read the
    // last pixel.
    Chain chain;
    VipsImage* out = t.theirs(chain, theirSource(chain));
    return zvbench::largestDifference(a, out);
}

// ---- The tab view's frames ----

QWidget* page(const QString& text, const QColor& colour)
{
    auto* p = new QWidget;
    auto* layout = new QVBoxLayout(p);
    auto* label = new QLabel(text);
    // Without this a label does not paint its palette's window colour, and the two pages would
    // look alike.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, colour);
    label->setPalette(palette);
    layout->addWidget(label);
    return p;
}

struct TabViewFrames {
    QWidget window;
    AnimatingTabView* tabs = nullptr;
    QImage first, second;

    TabViewFrames()
    {
        window.resize(600, 400);
        // The window is the parent and deletes the tab view with itself, which is why a plain
        // pointer is enough.
        tabs = new AnimatingTabView(&window);
        tabs->setGeometry(0, 0, 600, 400);
        tabs->addTabViewItem(page("Old", QColor(160, 30, 30)), "old");
        tabs->addTabViewItem(page("New", QColor(30, 60, 160)), "new");
        window.show();
    }
    // Starts a page change of the style; its frames follow.
    void start(int style)
    {
        tabs->setTransitionStyle(style);
        tabs->selectTabViewItem(tabs->currentIndex() == 0 ? 1 : 0);
        first = tabs->transitionImageAtTime(0);
        second = tabs->transitionImageAtTime(1);
    }
};

// Made on first use and ended in main: its widgets must go before the application does.
std::unique_ptr<TabViewFrames> theFrames;

TabViewFrames& frames()
{
    // Made late because widgets need the QApplication that main creates. A call after main's reset
    // would build the window again.
    if (!theFrames)
        theFrames = std::make_unique<TabViewFrames>();
    return *theFrames;
}

// The plain loop the stand-in ran: the two pages mixed byte by byte.
QImage mixLoop(const QImage& a, const QImage& b, float t)
{
    QImage out(a.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        const std::uint8_t* p = a.constScanLine(y);
        const std::uint8_t* q = b.constScanLine(y);
        std::uint8_t* o = out.scanLine(y);
        for (int i = 0; i < out.width() * 4; ++i)
            o[i] = std::uint8_t(std::lround(p[i] + (q[i] - p[i]) * t));
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application, which picks its platform plugin as it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!zvbench::startVips(argv[0], kThreads))
        vips_error_exit("cannot start libvips");
    std::vector<std::string> names;
    for (const Transition& t : transitions()) {
        names.push_back(t.name);
        // t is captured by copy because the list is a temporary that ends with this loop, while
        // the benchmarks run later. Wall time is used since the work is spread over threads that
        // the calling thread's CPU time would miss.
        benchmark::RegisterBenchmark((t.name + "/ours").c_str(), [t](benchmark::State& state) {
            std::vector<std::uint8_t> out(std::size_t(kWidth) * kHeight * 4);
            for (auto _ : state) {
                renderOurs(ours(t), out);
                benchmark::DoNotOptimize(out.data());
            }
        })->Unit(benchmark::kMillisecond)->UseRealTime();
        if (!t.theirs)
            continue;
        benchmark::RegisterBenchmark((t.name + "/libvips").c_str(), [t](benchmark::State& state) {
            // Runs before the timed part, so the check costs no measured time. A negative result
            // is refused like a difference above 1.
            const int worst = worstDifference(t);
            if (worst < 0 || worst > 1) {
                state.SkipWithError(("ours and libvips differ by " + std::to_string(worst) + "/255").c_str());
                return;
            }
            zvbench::VipsResult last;
            zvbench::runVipsPipeline(state, [&t](Chain& chain) { return t.theirs(chain, theirSource(chain)); }, last);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    for (int style = 0; style <= 8; ++style) {
        const std::string name = "TabViewFrame/style" + std::to_string(style);
        names.push_back(name);
        benchmark::RegisterBenchmark((name + "/ours").c_str(), [style](benchmark::State& state) {
            // The page change starts outside the loop, so a pass measures one frame halfway
            // through it and not the setup.
            frames().start(style);
            for (auto _ : state)
                benchmark::DoNotOptimize(frames().tabs->transitionImageAtTime(0.5f));
            // Ends the change that start() began, before another benchmark starts its own.
            frames().tabs->animationDidEnd(frames().tabs->animation());
        })->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(1);
    }
    benchmark::RegisterBenchmark("TabViewFrame/MixLoop", [](benchmark::State& state) {
        // The loop mixes the start and end frames of this change, which have the same size as the
        // frames it is compared with.
        frames().start(2);
        for (auto _ : state)
            benchmark::DoNotOptimize(mixLoop(frames().first, frames().second, 0.5f));
        frames().tabs->animationDidEnd(frames().tabs->animation());
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    zvbench::MedianTimesReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-28s %12s %12s %10s\n", "case", "ours (ms)", "libvips (ms)", "ratio");
    // The divisor for the tab-view rows. It may be 0 when a command-line filter leaves the loop
    // out, hence the test before dividing.
    const double loop = reporter.medianOf("TabViewFrame/MixLoop");
    for (const std::string& n : names) {
        const double a = reporter.medianOf(n + "/ours");
        const double b = reporter.medianOf(n + "/libvips");
        // rfind from position 0 is a test for the prefix. Tab-view rows are set against the mix
        // loop, the others against libvips, where a ratio above 1 means ours is slower.
        if (n.rfind("TabViewFrame", 0) == 0)
            std::printf("%-28s %12.2f %12s %9.2fx of the mix loop (%.2f ms)\n", n.c_str(), a, "-", loop > 0 ? a / loop : 0, loop);
        else if (b > 0)
            std::printf("%-28s %12.2f %12.2f %10.2f\n", n.c_str(), a, b, a / b);
        else
            std::printf("%-28s %12.2f %12s %10s\n", n.c_str(), a, "-", "-");
    }
    benchmark::Shutdown();
    theFrames.reset();
    vips_shutdown();
    return 0;
}
