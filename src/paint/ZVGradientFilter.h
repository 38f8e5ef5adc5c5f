#pragma once

// ZVGradientFilter: a multi-stop gradient between a start and an end point,
// drawn by a kernel of each subclass: ZVGradientFilterLinear,
// ZVGradientFilterRadius (centre at the start, radius to the end) and
// ZVGradientFilterSwept (an angle round the start, from the direction of the
// end). The stops become six one-pixel-high ramp tables (colour, stop
// positions and left-stop table, each for colour and for opacity). The output
// is infinite: callers crop it.
//
//   auto filter = std::static_pointer_cast<ZVGradientFilter>(ci::Filter::filterWithName("ZVGradientFilterLinear"));
//   filter->initFilter();
//   filter->setGradientStopsWithStopArray(gradient->colorStops());
//   filter->setStartFromX(0, 0);
//   filter->setEndFromX(100, 0);
//   filter->setDither(1);
//   ci::Image ramp = filter->outputImage().imageByCroppingToRect(ci::Rect(0, 0, 100, 20));
//
// The filters register under their class names on first use
// (ZVGradientFilterLinear::registerFilter(), or registerPaintFilters()).

#include "ci/Filter.h"
#include "paint/TinctColorStop.h"
#include "paint/ZVGradientKernels.h"
#include "paint/ZVGradientRows.h"

#include <cstdint>
#include <optional>
#include <vector>

class ZVGradientFilter : public ci::Filter {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Kernel inputs back to their defaults (debug and stick-to-angle off) and
    // the kernel chosen.
    virtual void initFilter() = 0;

    // The six ramps from the stops, padded to run from 0 to 1; an empty
    // array changes nothing.
    void setGradientStopsWithStopArray(const std::vector<TinctColorStop::Pointer>& stops);
    // Each from width entries of alpha, red, green, blue (width × 4 bytes).
    void setImageColorsFromLength(int width, Bytes bytes);
    void setImageDistancesFromLength(int width, Bytes bytes);
    void setImageLeftStopsFromLength(int width, Bytes bytes);
    void setImageOpacityFromLength(int width, Bytes bytes);
    void setImageOpacityDistancesFromLength(int width, Bytes bytes);
    void setImageOpacityLeftStopsFromLength(int width, Bytes bytes);
    // The bytes as a width × 1 ARGB8 image, not colour matched, keeping them alive.
    static ci::Image getCIImageFromLength(int width, std::shared_ptr<const Bytes> bytes);

    void setStartFromX(int x, int y);
    void setEndFromX(int x, int y);
    void setstickToAngleWithYep(bool yep) { m_parameters.stickToAngle = yep ? 1.0f : 0.0f; }
    void setDither(char state) { m_parameters.ditherState = float(state); }

    ci::Vector start() const { return {m_parameters.startX, m_parameters.startY}; }
    ci::Vector end() const { return {m_parameters.endX, m_parameters.endY}; }
    float stickToAngle() const { return m_parameters.stickToAngle; }
    char ditherState() const { return char(m_parameters.ditherState); }
    const ci::Image& imageColors() const { return m_images[0]; }
    const ci::Image& imageDistances() const { return m_images[1]; }
    const ci::Image& imageLeftStops() const { return m_images[2]; }
    const ci::Image& imageOpacity() const { return m_images[3]; }
    const ci::Image& imageOpacityDistances() const { return m_images[4]; }
    const ci::Image& imageOpacityLeftStops() const { return m_images[5]; }
    // What the kernel reads.
    const ZVGradientParameters& parameters() const { return m_parameters; }

    // The gradient over the whole plane; null before the ramps are set.
    ci::Image outputImage() const override;
    // A rectangle outside which every pixel of the output is the end colour,
    // whatever the line: the radial gradient's circle with a margin (a null
    // rectangle for a zero radius); none for the other kinds.
    std::optional<ci::Rect> variedArea() const;
    // Of every sampler: the ramps are far smaller.
    static ci::Rect RegionOfInterest(int samplerIndex, const ci::Rect& destRect);

protected:
    explicit ZVGradientFilter(const ci::FilterDescription& description) : Filter(description) {}
    void setKernel(const QString& name, zvgradient::Kind kind);
    void resetKernelInputs();

    // Entries of the filter description shared by the three.
    static ci::FilterDescription descriptionNamed(const QString& name, bool nonSquarePixels);

private:
    void setTable(int index, ZVGradientTable& table, int width, Bytes bytes);

    QString m_kernelName;
    std::optional<zvgradient::Kind> m_kind;
    ZVGradientParameters m_parameters;
    ci::Image m_images[6];
};

class ZVGradientFilterLinear final : public ZVGradientFilter {
public:
    ZVGradientFilterLinear() : ZVGradientFilter(description()) {}
    static const ci::FilterDescription& description();
    static void registerFilter() { ci::registerFilterClass<ZVGradientFilterLinear>(); }
    void initFilter() override;
};

class ZVGradientFilterRadius final : public ZVGradientFilter {
public:
    ZVGradientFilterRadius() : ZVGradientFilter(description()) {}
    static const ci::FilterDescription& description();
    static void registerFilter() { ci::registerFilterClass<ZVGradientFilterRadius>(); }
    void initFilter() override;
};

class ZVGradientFilterSwept final : public ZVGradientFilter {
public:
    ZVGradientFilterSwept() : ZVGradientFilter(description()) {}
    static const ci::FilterDescription& description();
    static void registerFilter() { ci::registerFilterClass<ZVGradientFilterSwept>(); }
    void initFilter() override;
};
