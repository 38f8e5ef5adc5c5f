#pragma once

// Blurs and Lanczos resampling as plain functions over premultiplied float
// RGBA buffers. The blur and scale filters call them on the tiles the context
// renders; tests call them directly.
//
// A source and a destination region lie on one integer pixel grid: the region
// covers the pixels (x, y) to (x + width - 1, y + height - 1), row r holds
// pixel row y + r. The source is transparent outside its region. Each
// operation writes every destination pixel. `ConvolutionPath::Reference` is
// the plain scalar code; `ConvolutionPath::Fast` is the vectorised, parallel
// code that has to agree with it.

#include <cstddef>
#include <span>
#include <vector>

namespace ci {

struct FloatPixelRegion {
    float* pixels = nullptr;      // the pixel (x, y): four floats, R G B A
    std::ptrdiff_t rowStride = 0; // floats from row y to row y + 1; negative for top-first storage
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    float* pixelAt(int px, int py) const
    {
        return pixels + std::ptrdiff_t(py - y) * rowStride + std::ptrdiff_t(px - x) * 4;
    }
};

struct ConstFloatPixelRegion {
    const float* pixels = nullptr;
    std::ptrdiff_t rowStride = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    ConstFloatPixelRegion() = default;
    ConstFloatPixelRegion(const float* p, std::ptrdiff_t stride, int px, int py, int w, int h)
        : pixels(p), rowStride(stride), x(px), y(py), width(w), height(h) {}
    ConstFloatPixelRegion(const FloatPixelRegion& r)
        : pixels(r.pixels), rowStride(r.rowStride), x(r.x), y(r.y), width(r.width), height(r.height) {}

    const float* pixelAt(int px, int py) const
    {
        return pixels + std::ptrdiff_t(py - y) * rowStride + std::ptrdiff_t(px - x) * 4;
    }
};

enum class ConvolutionPath { Reference, Fast };

// Past these limits the work, and the pixel arithmetic in ints, stop making
// sense: larger blur radii are taken as this one, and a Lanczos scale nearer
// zero gives a transparent result.
inline constexpr double maximumBlurRadius = 10000;
inline constexpr double minimumLanczosScale = 1e-4;

// Where a recursive blur's source region was cut out of a larger image, the
// image goes on past that edge: the filter then assumes the edge pixels
// repeat instead of transparency. Only the recursive blur needs this (its
// response has no end); every other operation reads its whole support.
struct SourceEdges {
    bool minXContinues = false;
    bool maxXContinues = false;
    bool minYContinues = false;
    bool maxYContinues = false;
};

// Gaussian blur with standard deviation sigma. Small sigmas use the sampled
// Gaussian cut at gaussianBlurReach(sigma) pixels and normalised; larger ones
// a fourth-order recursive filter (Deriche), whose cost does not grow with
// sigma. Sigma 0 (or less) copies.
void gaussianBlur(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    double sigma, SourceEdges edges = {}, ConvolutionPath path = ConvolutionPath::Fast);

// How many pixels away a blurred pixel reads: ceil(3 sigma).
int gaussianBlurReach(double sigma);
bool gaussianBlurIsRecursive(double sigma);
std::vector<float> gaussianKernelWeights(double sigma);

// The two ways gaussianBlur works, open to tests.
void convolveSeparable(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    std::span<const float> weights, ConvolutionPath path = ConvolutionPath::Fast);
void recursiveGaussianBlur(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    double sigma, SourceEdges edges = {}, ConvolutionPath path = ConvolutionPath::Fast);

// Box blur: the mean over a square of side 2 radius + 1; a fractional radius
// weighs the outermost row and column by its fraction. The fast path keeps
// running sums, so its cost does not grow with the radius.
void boxBlur(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    double radius, ConvolutionPath path = ConvolutionPath::Fast);
int boxBlurReach(double radius);
std::vector<float> boxKernelWeights(double radius);

// Motion blur: the mean of linear samples at unit spacing along a segment
// of length 2 radius centred on the pixel, at `angle` radians (0 along +x,
// counter-clockwise); the end samples weigh the radius's fraction. The
// samples make a fixed line of weights, which the fast path applies as a
// sparse convolution.
void motionBlur(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    double radius, double angle, ConvolutionPath path = ConvolutionPath::Fast);
// How far a motion-blurred pixel reads along x and y.
struct PixelReach {
    int x = 0;
    int y = 0;
};
PixelReach motionBlurReach(double radius, double angle);
// The same weights as a dense mask of (2 reach.x + 1) columns by
// (2 reach.y + 1) rows, rows y up, adding up to 1: for peers to compare with.
std::vector<float> motionKernelWeights(double radius, double angle);

// Disc blur: the mean over a disc of `radius`, each pixel weighed by its
// coverage clamp(radius + 0.5 - d, 0, 1), d the distance of its centre. The
// fast path sums each row's chord of whole pixels from prefix sums.
void discBlur(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    double radius, ConvolutionPath path = ConvolutionPath::Fast);
int discBlurReach(double radius);
// The weights as a dense square mask of side 2 discBlurReach + 1, adding up to 1.
std::vector<float> discKernelWeights(double radius);

// Zoom blur: the mean over s in [0, k] of the source at
// c + (p - c)(1 - s), p the pixel's centre; k is clamped to [0, 1].
// The reference path takes linear samples at most a quarter of a pixel apart
// along each streak. The fast path does so for streaks shorter than
// zoomBlurDirectStreak pixels; longer ones come from running integrals
// along a fan of rays from the centre, shared by the pixels between them.
// Its pieces run outwards from the centre, so its cost does not grow with
// the streaks' length; it splits a large destination over threads itself.
inline constexpr double zoomBlurDirectStreak = 8;
void zoomBlur(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    double centerX, double centerY, double k, ConvolutionPath path = ConvolutionPath::Fast);

// The 3 x 3 median of each channel. On premultiplied colour it keeps colour
// within alpha, since each order statistic of a colour is at most alpha's.
void medianFilter(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    ConvolutionPath path = ConvolutionPath::Fast);

// The mean of the pixel and those of its 8 neighbours whose luma
// (0.2125 R + 0.7154 G + 0.0721 B, unpremultiplied) differs from its own by
// less than `noiseLevel`.
void noiseReductionMean(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    double noiseLevel, ConvolutionPath path = ConvolutionPath::Fast);
// 0 where alpha is 0. Inline: it runs once or twice a pixel in the filters' hot loops.
inline double unpremultipliedLuma(const float* p)
{
    if (!(p[3] > 0))
        return 0;
    return (0.2125 * p[0] + 0.7154 * p[1] + 0.0721 * p[2]) / p[3];
}

// Lanczos-3 resampling: the destination pixel centred at (u, v) takes the
// source around (u / scaleX, v / scaleY); a negative scale mirrors. When the
// image shrinks, the kernel widens by 1 / |scale| so it does not alias.
// Results are clamped to valid premultiplied colour (the kernel rings).
void lanczosScale(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    double scaleX, double scaleY, ConvolutionPath path = ConvolutionPath::Fast);

// False for scales nearer zero than minimumLanczosScale, and for infinities.
bool isUsableLanczosScale(double scale);

// The source pixel columns (or rows) [first, end) that destination columns
// [outputFirst, outputEnd) read at the given scale.
struct PixelSpan {
    int first = 0;
    int end = 0;
};
PixelSpan lanczosSourceSpan(int outputFirst, int outputEnd, double scale);

} // namespace ci
