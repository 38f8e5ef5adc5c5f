#pragma once

// The stroke filter's kernels, written once and shared by every filter
// object. Iteration images carry raw values: alpha holds the spread v (from
// -1000 to above 100), red the carried correction c, green and blue 0.
// Nothing between passes clamps, premultiplies or converts them.
//
//   ci::Image start = ZVStrokeKernels::preparation(shape, domainGrownByOne);
//   ci::Image spread = ZVStrokeKernels::iterations(1, width, start, domain);
//   ci::Image band = ZVStrokeKernels::clampAlpha(spread, domain);
//
// Each function answers its kernel applied over `domain`; null in, null out.

#include "ci/Color.h"
#include "ci/Image.h"

#include <cstdint>

namespace ZVStrokeKernels {

inline constexpr float negativeInfinity = -1000.0f;
inline constexpr float k45 = 0.1765f;
inline constexpr float k60 = 0.2353f;
inline constexpr float k105 = 0.4118f;
inline constexpr float k210 = 0.8235f;

// The spread rules of one pass from a pixel's own value v, the largest of
// its four edge neighbours A and of its four corner neighbours D (each at
// least -1000).
float firstSpread(float v, float edges, float corners);
float firstCorrection(float v, float edges);
float evenSpread(float v, float edges, float corners);
float unevenSpread(float v, float edges, float corners);

// rgb 0; alpha kept where positive, else -1000.
ci::Image preparation(const ci::Image& image, const ci::Rect& domain);
// Passes first ... last (pass 1 is the first pass, then odd and even ones
// alternate), each reading the previous result by nearest pixel with its
// edges clamped, one pixel beyond the pixel it makes. Several passes are one
// step of the engine: they run together over the region a render needs, in
// bands over the cores (one pass runs tile by tile). The image itself when
// first > last.
ci::Image iterations(int first, int last, const ci::Image& image, const ci::Rect& domain);
// The same, one kernel per pass: the reference the banded run is held to.
ci::Image iterationsPassByPass(int first, int last, const ci::Image& image, const ci::Rect& domain);
// Passes 1 ... last (at least 1) over `domain` from the shape itself, the
// first pass merging the spread from the shape (over `domain`) with the
// spread from its inverse over `inverseDomain` (made over `insideDomain`):
// one banded step that reads the shape once.
ci::Image mergedIterations(int last, const ci::Image& shape, const ci::Rect& domain, const ci::Rect& insideDomain,
                           const ci::Rect& inverseDomain);
// Its first pass from the kernels one by one: the reference it is held to.
ci::Image mergedFirstPassByKernels(const ci::Image& shape, const ci::Rect& domain, const ci::Rect& insideDomain,
                                   const ci::Rect& inverseDomain);

ci::Image reverseIterations(const ci::Image& image, double count, const ci::Rect& domain);
ci::Image inverseAlpha(const ci::Image& image, const ci::Rect& domain);
ci::Image clampAlpha(const ci::Image& image, const ci::Rect& domain);
ci::Image cutHalfAlpha(const ci::Image& image, const ci::Rect& domain);
ci::Image substractAlpha(const ci::Image& image, const ci::Image& shape, const ci::Rect& domain);
ci::Image merge(const ci::Image& outside, const ci::Image& inside, const ci::Image& shape, const ci::Rect& domain);
ci::Image colorize(const ci::Image& image, const ci::Color& color, const ci::Rect& domain);
// The closing kernels in one: colorize(substractAlpha(clampAlpha(
// reverseIterations(image, surplus)), shape)), the subtraction left out
// when `shape` is null, and 0 wherever the shape's alpha is 1 or more
// (whatever the spread holds there, a NaN included) or the spread alone
// leaves +0 (whatever the shape holds there). Null when `image` is.
// Its rule on `count` pixels of a row; `shape` may be null. With `stream`
// the whole cache lines of the row are written past the caches.
void finishedRow(const float* in, const float* shape, float surplus, const float color[3], float* out, int count,
                 bool stream = false);
// The same over an 8-bit shape, its alpha at byte `alphaByte` of a pixel.
void finishedRowOverBytes(const float* in, const std::uint8_t* shape, int alphaByte, float surplus,
                          const float color[3], float* out, int count);
// The same rule into 8-bit pixels of `format`, over a float shape, an 8-bit
// one or none (both null): the bytes the engine's conversion of a row gives
// of the float pixels, but for a row's last pixels short of a vector of 8,
// which it may round one by one.
void finishedBytes(const float* in, const float* floatShape, const std::uint8_t* byteShape, int alphaByte,
                   float surplus, const float color[3], ci::PixelFormat format, std::uint8_t* out, int count);
ci::Image finishedStroke(const ci::Image& image, double surplus, const ci::Image& shape, const ci::Color& color,
                         const ci::Rect& domain);
ci::Image increaseEdgeOpacity(const ci::Image& image, double strokeOpacity, const ci::Rect& domain);
ci::Image decreaseEdgeOpacity(const ci::Image& image, double strokeOpacity, const ci::Rect& domain);

} // namespace ZVStrokeKernels
