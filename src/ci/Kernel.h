#pragma once

// Kernels: C++ callables that the engine runs over spans of pixels. Pixels
// are float RGBA, premultiplied, 4 floats per pixel, in the working colour
// space. Three kinds:
//
// Colour kernel: each output pixel from the same pixel of 1 to 3 inputs (and
// its coordinate). The routine gets a span (part of one row) at a time;
// consecutive colour kernels are fused into one pass over a tile.
//
//   static const ci::ColorKernel invert("CIColorInvert", 1, [](const ci::ColorKernelSpan& s) {
//       const float* in = s.inputs[0];
//       for (int i = 0; i < s.count; ++i, in += 4) {
//           const float a = in[3];
//           s.output[4 * i + 0] = a - in[0]; ...
//       }
//   });
//   ci::Image out = invert.apply(input.extent(), {input});
//
// Parameters: capture them in a lambda and build the kernel where the filter
// makes its output (building a kernel is cheap; nothing is compiled).
//
// A render may move a transform that reduces from above a colour kernel to
// its inputs, so the kernel runs on the output's pixels: a routine that reads
// the span's position (x, y) says so when it is built, and keeps its own
// pixel grid:
//
//   ci::ColorKernel dots("Dots", 1, routine, ci::ColorKernelReads::ColorsAndPosition);
//
// Warp kernel: destination point -> source point, for a span at a time; the
// engine samples the input there.
//
// General kernel: writes a region of its output, reading its inputs anywhere
// through ci::Sampler. It declares which input rectangle it needs for an
// output rectangle (region of interest, per input) and the rectangle where
// its output can be non-transparent (domain of definition). The engine
// renders each input over the ROI before calling the routine.
//
//   ci::GeneralKernel box("BoxRow", [](const ci::KernelOutput& out, std::span<const ci::Sampler> in) {
//       for (int y = out.region.y; y < out.region.maxY(); ++y) { float* o = out.row(y); ... }
//   });
//   ci::Image out = box.apply(ci::outsetRect(src.extent(), r, 0), {ci::Sampler(src)},
//       [r](int, const ci::Rect& dest) { return ci::outsetRect(dest, r, 0); });
// applyOnce instead of apply runs the routine once over everything a render
// needs of the output (see below). A routine built with
// KernelInputs::BytesWhereHeld reads the inputs held as 8-bit pixels from
// their own bytes (KernelOutput::inputBytes) instead of floats rendered over
// its regions of interest, so wide margins cost it nothing (tile by tile;
// applyOnce gives floats).
//
// A render of 8-bit pixels to 8-bit memory may skip the float rows: a colour
// kernel of one input over a bitmap, or a general kernel, can also be given
// a routine over bytes (ColorKernelByteRoutine, GeneralKernelByteRoutine),
// which must give the very bytes that its float routine's output rounds to
// (a general kernel's 8-bit bitmap inputs come as their own bytes); a colour
// kernel's bytes for a pixel must not depend on the span it falls in, as a
// render may split its rows anywhere.
//
// Every kernel answers a null image when any of its inputs is null.
// Routines run on many threads at once: keep them free of shared mutable state.

#include "ci/Image.h"
#include "ci/Sampler.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace ci {

class ImageNode;

inline constexpr int maximumColorKernelInputs = 3;

// One span of a row for a colour kernel. Output and inputs do not overlap.
struct ColorKernelSpan {
    int count = 0;                                       // pixels
    float* output = nullptr;                             // count × 4 floats
    const float* inputs[maximumColorKernelInputs] = {}; // count × 4 floats each
    int inputCount = 0;
    // Centre of the first pixel in Core Image space; pixel i lies at (x + i, y).
    double x = 0;
    double y = 0;
};

using ColorKernelRoutine = std::function<void(const ColorKernelSpan& span)>;

// One span of a row of 8-bit pixels (BGRA8, ARGB8 or RGBA8, premultiplied)
// for a colour kernel of one input. Output and input do not overlap.
struct ColorKernelByteSpan {
    int count = 0;
    std::uint8_t* output = nullptr; // count × 4 bytes
    PixelFormat outputFormat = PixelFormat::RGBA8;
    const std::uint8_t* input = nullptr; // count × 4 bytes
    PixelFormat inputFormat = PixelFormat::RGBA8;
    // Where the output is not read again soon (a large render): stores may
    // go past the caches.
    bool outputUncached = false;
    // The input of the row below where the region has one, else null: the
    // routine fetches it ahead as it computes.
    const std::uint8_t* nextInput = nullptr;
    // The output of the row below where the region has one, else null: the
    // routine may fetch a line of it ahead, so that its stores there find
    // the page's address translated.
    std::uint8_t* nextOutput = nullptr;
    // Centre of the first pixel; pixel i lies at (x + i, y).
    double x = 0;
    double y = 0;
};

using ColorKernelByteRoutine = std::function<void(const ColorKernelByteSpan& span)>;

// What a colour kernel's routine reads besides its inputs' colours.
enum class ColorKernelReads {
    ColorsOnly,
    ColorsAndPosition, // the span's x and y
};

// The input rectangle a kernel needs for an output rectangle.
using RegionOfInterest = std::function<Rect(int inputIndex, const Rect& destRect)>;

class ColorKernel {
public:
    ColorKernel() = default;
    // `wideTiles`: rendered at the root of a render, in tiles wider than the
    // engine's, for a routine whose every row costs a set-up.
    ColorKernel(QString name, int inputCount, ColorKernelRoutine routine,
                ColorKernelReads reads = ColorKernelReads::ColorsOnly, ColorKernelByteRoutine byteRoutine = {},
                bool wideTiles = false);

    const QString& name() const;
    int inputCount() const;
    ColorKernelReads reads() const;
    bool isNull() const { return !data_; }

    // The output over `extent` (transparent outside it). Inputs read outside
    // their own extents are transparent.
    Image apply(const Rect& extent, const std::vector<Image>& inputs) const;
    // Whether `node` is an output of this kernel.
    bool madeNode(const ImageNode& node) const;

    struct Data;
    const std::shared_ptr<const Data>& data() const { return data_; }

private:
    std::shared_ptr<const Data> data_;
};

// One span of a row for a warp kernel: write the source point of each pixel.
struct WarpKernelSpan {
    int count = 0;
    double* sourcePoints = nullptr; // count × 2: x, y of each pixel's source point
    // Centre of the first destination pixel; pixel i lies at (x + i, y).
    double x = 0;
    double y = 0;
};

using WarpKernelRoutine = std::function<void(const WarpKernelSpan& span)>;

class WarpKernel {
public:
    WarpKernel() = default;
    WarpKernel(QString name, WarpKernelRoutine routine);

    const QString& name() const;
    bool isNull() const { return !data_; }

    // The output over `extent`; `roi` says which part of the input a
    // destination rectangle reads (index is always 0).
    Image apply(const Rect& extent, const Sampler& input, RegionOfInterest roi) const;

    struct Data;
    const std::shared_ptr<const Data>& data() const { return data_; }

private:
    std::shared_ptr<const Data> data_;
};

// An input of a byte routine (or of a routine that reads bytes where they
// are held) as it lies: an 8-bit bitmap's own bytes where it has them (bytes
// not null; the sampler then holds the region alone), else the float pixels
// its sampler is bound to.
struct KernelByteInput {
    const std::uint8_t* bytes = nullptr; // pixel (region.x, region.y) of the sampler's region
    std::ptrdiff_t rowStride = 0;        // in bytes, from a row to the one above
    PixelFormat format = PixelFormat::RGBA8;

    const std::uint8_t* row(int y, const PixelRect& region) const
    {
        return bytes + std::ptrdiff_t(y - region.y) * rowStride;
    }
};

// The region a general kernel writes: every pixel of it, rows y up.
struct KernelOutput {
    PixelRect region;
    float* pixels = nullptr;     // pixel (region.x, region.y)
    std::ptrdiff_t rowStride = 0; // in floats
    bool outputUncached = false;  // as in ColorKernelByteSpan
    // A kernel that reads its inputs' bytes where they lie: one for each
    // input, null bytes where it came as floats.
    std::span<const KernelByteInput> inputBytes = {};

    float* row(int y) const { return pixels + std::ptrdiff_t(y - region.y) * rowStride; }
    float* pixel(int x, int y) const { return row(y) + std::ptrdiff_t(x - region.x) * 4; }
};

using GeneralKernelRoutine = std::function<void(const KernelOutput& output, std::span<const Sampler> inputs)>;

// The region a general kernel writes as 8-bit pixels (BGRA8, ARGB8 or
// RGBA8, premultiplied), rows y up, with its inputs over their regions of
// interest.
struct KernelByteOutput {
    PixelRect region;
    std::uint8_t* bytes = nullptr; // pixel (region.x, region.y)
    std::ptrdiff_t rowStride = 0;  // in bytes, from a row to the one above
    PixelFormat format = PixelFormat::RGBA8;
    bool outputUncached = false; // as in ColorKernelByteSpan
    std::span<const Sampler> inputs = {};
    std::span<const KernelByteInput> inputBytes = {}; // one for each input

    std::uint8_t* row(int y) const { return bytes + std::ptrdiff_t(y - region.y) * rowStride; }
};

using GeneralKernelByteRoutine = std::function<void(const KernelByteOutput& output)>;

// What a general kernel's float routine gets of an input held as 8-bit
// pixels: floats rendered over its region of interest, or the bytes
// themselves (KernelOutput::inputBytes), which a wide region of interest
// does not make dearer.
enum class KernelInputs { Floats, BytesWhereHeld };

// The tiles a general kernel is rendered in at the root of a render.
enum class KernelTiles {
    Engine,
    Wide,  // wider, as many pixels: for a routine that streams through large inputs row by row
    Large, // twice as wide and as tall: for a routine whose every tile costs a set-up over its border
};

class GeneralKernel {
public:
    GeneralKernel() = default;
    GeneralKernel(QString name, GeneralKernelRoutine routine, GeneralKernelByteRoutine byteRoutine = {},
                  KernelTiles tiles = KernelTiles::Engine, KernelInputs inputs = KernelInputs::Floats);

    const QString& name() const;
    bool isNull() const { return !data_; }

    // `domainOfDefinition`: where the output may be non-transparent (the
    // engine never asks for pixels outside it). `roi`: for each input, what
    // an output rectangle reads; it is called with whole-pixel rectangles
    // and the engine renders the whole pixels it touches.
    Image apply(const Rect& domainOfDefinition, const std::vector<Sampler>& inputs, RegionOfInterest roi) const;
    // The same, evaluated once per render over the whole region the render
    // needs of it rather than tile by tile: for routines whose region of
    // interest is so wide (many passes of a neighbourhood) that each tile
    // would recompute most of its neighbours' work. The routine gets that
    // region at once and spreads it over the cores itself.
    Image applyOnce(const Rect& domainOfDefinition, const std::vector<Sampler>& inputs, RegionOfInterest roi) const;

    struct Data;
    const std::shared_ptr<const Data>& data() const { return data_; }

private:
    std::shared_ptr<const Data> data_;
};

} // namespace ci
