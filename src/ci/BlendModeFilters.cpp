// The blend-mode filters, CIMultiplyBlendMode ... CIHardMixBlendMode: "inputImage"
// (the top layer) blended over "inputBackgroundImage" (the backdrop) with the
// formulas of ci/BlendModes.h. The output covers the union of the two extents;
// where only one image has pixels the other counts as transparent.

#include "ci/BlendModes.h"
#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <array>

namespace ci {
namespace {

struct BlendModeFilterEntry {
    BlendMode mode;
    const char* name;
    const char* displayName;
};

// One row per mode. Registration pairs this table with descriptions() by row number, while
// kernelFor() files its kernels by enum value, so rows may be reordered freely but each mode must
// appear exactly once: a mode left out would keep a default-constructed kernel.
constexpr std::array<BlendModeFilterEntry, blendModeCount> blendModeFilters{{
    {BlendMode::Multiply, "CIMultiplyBlendMode", "Multiply Blend Mode"},
    {BlendMode::Screen, "CIScreenBlendMode", "Screen Blend Mode"},
    {BlendMode::Overlay, "CIOverlayBlendMode", "Overlay Blend Mode"},
    {BlendMode::Darken, "CIDarkenBlendMode", "Darken Blend Mode"},
    {BlendMode::Lighten, "CILightenBlendMode", "Lighten Blend Mode"},
    {BlendMode::ColorDodge, "CIColorDodgeBlendMode", "Color Dodge Blend Mode"},
    {BlendMode::ColorBurn, "CIColorBurnBlendMode", "Color Burn Blend Mode"},
    {BlendMode::HardLight, "CIHardLightBlendMode", "Hard Light Blend Mode"},
    {BlendMode::SoftLight, "CISoftLightBlendMode", "Soft Light Blend Mode"},
    {BlendMode::Difference, "CIDifferenceBlendMode", "Difference Blend Mode"},
    {BlendMode::Exclusion, "CIExclusionBlendMode", "Exclusion Blend Mode"},
    {BlendMode::LinearBurn, "CILinearBurnBlendMode", "Linear Burn Blend Mode"},
    {BlendMode::LinearDodge, "CILinearDodgeBlendMode", "Linear Dodge Blend Mode"},
    {BlendMode::VividLight, "CIVividLightBlendMode", "Vivid Light Blend Mode"},
    {BlendMode::LinearLight, "CILinearLightBlendMode", "Linear Light Blend Mode"},
    {BlendMode::PinLight, "CIPinLightBlendMode", "Pin Light Blend Mode"},
    {BlendMode::HardMix, "CIHardMixBlendMode", "Hard Mix Blend Mode"},
    {BlendMode::Hue, "CIHueBlendMode", "Hue Blend Mode"},
    {BlendMode::Saturation, "CISaturationBlendMode", "Saturation Blend Mode"},
    {BlendMode::Color, "CIColorBlendMode", "Color Blend Mode"},
    {BlendMode::Luminosity, "CILuminosityBlendMode", "Luminosity Blend Mode"},
}};

// The declaration block of every blend-mode filter: only the name differs.
FilterDescription describe(const BlendModeFilterEntry& entry)
{
    return {
        .name = entry.name,
        .displayName = entry.displayName,
        .categories = {"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                       "CICategoryInterlaced", "CICategoryNonSquarePixels", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"), imageInput("inputBackgroundImage")},
    };
}

const std::array<FilterDescription, blendModeCount>& descriptions()
{
    // Built on the first call and kept until the program ends, so references to its elements can
    // be held by the registered factories. Row i here describes row i of blendModeFilters.
    static const auto all = [] {
        std::array<FilterDescription, blendModeCount> result;
        for (std::size_t i = 0; i < blendModeFilters.size(); ++i)
            result[i] = describe(blendModeFilters[i]);
        return result;
    }();
    return all;
}

// Returns the shared kernel of a mode. All kernels are made together on the first call, and
// filters of the same mode use the same one.
const ColorKernel& kernelFor(BlendMode mode)
{
    static const auto kernels = [] {
        std::array<ColorKernel, blendModeCount> result;
        for (const BlendModeFilterEntry& entry : blendModeFilters) {
            const BlendMode mode = entry.mode;
            // The mode is copied into the lambda because the loop variable is gone by the time the
            // kernel runs. Input 0 is the top layer and input 1 the backdrop, the order blendSpan
            // expects.
            result[std::size_t(mode)] = ColorKernel(entry.name, 2, [mode](const ColorKernelSpan& span) {
                blendSpan(mode, span.inputs[0], span.inputs[1], span.output, std::size_t(span.count));
            });
        }
        return result;
    }();
    return kernels[std::size_t(mode)];
}

// One class serves every mode; the mode given at construction only selects the kernel.
class BlendModeFilter final : public Filter {
public:
    BlendModeFilter(const FilterDescription& description, BlendMode mode) : Filter(description), mode_(mode) {}

    Image outputImage() const override
    {
        const Image top = imageValue("inputImage");
        const Image bottom = imageValue("inputBackgroundImage");
        // Both images are required: with either one unset the output is a null image, not the
        // other image passed through.
        if (top.isNull() || bottom.isNull())
            return {};
        // The order of the images must match the input numbers used in kernelFor(); swapping them
        // would exchange top and backdrop, which changes modes such as Overlay and Hard Light.
        return kernelFor(mode_).apply(uniteRects(top.extent(), bottom.extent()), {top, bottom});
    }

private:
    BlendMode mode_;
};

} // namespace

void registerBlendModeFilters()
{
    for (std::size_t i = 0; i < blendModeFilters.size(); ++i) {
        const FilterDescription& description = descriptions()[i];
        const BlendMode mode = blendModeFilters[i].mode;
        // The factory makes a new filter on each call. Its reference capture names an element of
        // the static array, not a local, and so stays valid after the loop; mode is a local and
        // has to be copied.
        registerFilter(description,
                       [&description, mode] { return std::make_shared<BlendModeFilter>(description, mode); });
    }
}

} // namespace ci
