/*
 * Declares six blur palettes as data and leaves running them to the base class, which receives the
 * declarations at construction. Each declaration ties sliders to the input keys of one Core Image
 * filter, with the conversion from slider value to filter value where one is needed. The code that
 * acts at run time concerns a transparent background image: prepareOperation builds it when a
 * filter that uses it first needs it and hands it to the operation, and didCommit and willCancel
 * drop it. That image is the only state kept here.
 */
#include "effects/ZVBlurFiltersManager.h"

#include "ci/Filter.h"
#include "ci/Geometry.h"
#include "document/ZVDocument.h"
#include "model/IMMagickWand.h"

#include <cmath>

namespace {

// These numbers follow the order in which blocks() adds its declarations. usesBackground compares
// against them, so a block put in ahead of Noise Reduction means renumbering here, or the
// background goes to the wrong filter.
constexpr std::size_t kGaussian = 0;
constexpr std::size_t kMotion = 1;
constexpr std::size_t kNoiseReduction = 2;

// Continuous at 10: fine steps for small radii, quadratic above.
float gaussianRadius(float s) { return s < 10.0f ? s / 10.0f : s * s / 100.0f; }

} // namespace

// blocks() is static because its result is needed before the base class, and with it this object's
// own members, has been constructed.
ZVBlurFiltersManager::ZVBlurFiltersManager() : ZVEffectFilterManager(QStringLiteral("ZVBlurFiltersManager"), blocks())
{
}

std::vector<ZVEffectFilterManager::Declaration> ZVBlurFiltersManager::blocks()
{
    using F = AdjustForm;
    // Each block's names list has nine places in a fixed order, so an unused one is held by an
    // empty entry instead of being left out; only Zoom Blur, which has a centre, fills the ninth.
    std::vector<Declaration> blocks;

    Declaration gaussian{.identifier = QStringLiteral("Gaussian Blur"), .prefix = QStringLiteral("blur_gaussian"),
                         .filters = {QStringLiteral("CIGaussianBlur")}};
    // The conversion turns slider 5 into a radius of 0.5, 10 into 1, 20 into 4 and 100 into 100.
    gaussian.parameters = {{.name = "radius", .caption = "Radius", .inputKey = "inputRadius", .defaultValue = 0,
                            .minimum = 0, .maximum = 100, .step = 1, .form = F::Guarded, .convert = gaussianRadius,
                            .scalesWithLevelOfDetail = true}};
    gaussian.levelOfDetail = true;
    gaussian.names = {"gaussianBlurSlider:", "blur_gaussian_adjustButtonAction:", "blur_gaussian_resetAction:",
                      "gaussianBlurOK:", "standardCancel:", "blur_gaussian_updateValueField",
                      "_gaussianBlurWithValue:", "_gaussianThreadDone", {}};
    blocks.push_back(gaussian);

    Declaration motion{.identifier = QStringLiteral("Motion Blur"), .prefix = QStringLiteral("blur_motion"),
                       .filters = {QStringLiteral("CIMotionBlur")}};
    // The angle slider has its zero in the middle, at 100. Position 150 gives the filter 1.57
    // radians and the field 90 degrees; the ends give about half a turn either way. A step of
    // 0.556 times 1.8 is one degree in the field. The radius is a length in the image and is
    // marked to scale with the level of detail, the angle is not.
    motion.parameters = {
        {.name = "radius", .caption = "Radius", .inputKey = "inputRadius", .defaultValue = 0, .minimum = 0,
         .maximum = 100, .step = 1, .form = F::Guarded, .previewKey = "_radius", .scalesWithLevelOfDetail = true},
        {.name = "angle", .caption = "Angle", .inputKey = "inputAngle", .defaultValue = 100, .minimum = 0,
         .maximum = 200, .step = 0.556, .form = F::Guarded,
         .convert = [](float a) { return (a - 100.0f) * 0.0314f; },
         .format = [](float a) { return QString::number(std::lround(double(a - 100.0f) * 1.8)); },
         .previewKey = "_angle"},
    };
    motion.levelOfDetail = true;
    motion.openingRunsSliderAction = true;
    motion.okCrop = QStringLiteral("0 0 0 0");
    motion.names = {"blur_motion_radiusSliderAction:", "blur_motion_radiusAdjustButtonAction:",
                    "blur_motion_resetAction:", "blur_motion_okAction:", "standardCancel:",
                    "blur_motion_updateSliderValueFields", "applyMotionBlurFilter:", "_motionBlurThredDone", {}};
    blocks.push_back(motion);

    Declaration noise{.identifier = QStringLiteral("Noise Reduction"), .prefix = QStringLiteral("noisered"),
                      .filters = {QStringLiteral("CINoiseReduction")}};
    // The factors bring the slider's 100 to a noise level of 0.1 and a sharpness of 2, the small
    // numbers this filter works with.
    noise.parameters = {
        {.name = "noiseLevel", .caption = "Noise Level", .inputKey = "inputNoiseLevel", .defaultValue = 0,
         .minimum = 0, .maximum = 100, .step = 1, .form = F::Guarded, .convert = scaledBy(0.001f),
         .previewKey = "_noiselevel"},
        {.name = "sharpness", .caption = "Sharpness", .inputKey = "inputSharpness", .defaultValue = 0, .minimum = 0,
         .maximum = 100, .step = 1, .form = F::Guarded, .convert = scaledBy(0.02f), .previewKey = "_sharpness"},
    };
    noise.previewCrop = QStringLiteral("-2 -2 -2 -2");
    noise.okCrop = QStringLiteral("0 0 0 0");
    noise.names = {"noisered_sliderAction", "noisered_noiselevelAdjustButtonAction:", "noisered_resetAction:",
                   "noisered_okAction:", "standardCancel:", "noisered_updateSliderValueFields",
                   "applyNoiseReductionFilter:", "_noiseReductionThredDone", {}};
    blocks.push_back(noise);

    Declaration zoom{.identifier = QStringLiteral("Zoom Blur"), .prefix = QStringLiteral("blur_zoom"),
                     .filters = {QStringLiteral("CIZoomBlur")}};
    zoom.parameters = {{.name = "amount", .caption = "Amount", .inputKey = "inputAmount", .defaultValue = 0,
                        .minimum = 0, .maximum = 200, .step = 1, .form = F::Clamped, .previewKey = "_amount"}};
    // The amount is a fraction of the distance to the centre: the same at any detail.
    zoom.levelOfDetail = true;
    // Goes together with the ninth name below, the action for a moved centre.
    zoom.hasCenter = true;
    // The centre of the last preview counts, also from an earlier opening.
    zoom.keepsLastCenter = true;
    zoom.okCrop = QStringLiteral("0 0 0 0");
    zoom.names = {"blur_zoom_amountSliderAction:", "blur_zoom_amountAdjustButtonAction:", "blur_zoom_resetAction:",
                  "blur_zoom_okAction:", "blur_zoom_cancelAction:", "blur_zoom_updateSliderValueFields",
                  "blur_zoom_applyFilter:", "blur_zoom_filterThreadDone", "blur_zoom_centerChanged:"};
    blocks.push_back(zoom);

    Declaration box{.identifier = QStringLiteral("Box Blur"), .prefix = QStringLiteral("blur_box"),
                    .filters = {QStringLiteral("CIBoxBlur")}};
    // This radius starts at 1, where the other radii can go down to 0. It is not marked to scale
    // and the block does not set levelOfDetail; whoever sets that has to mark the radius too,
    // since it is a length in pixels.
    box.parameters = {{.name = "radius", .caption = "Radius", .inputKey = "inputRadius", .defaultValue = 10,
                       .minimum = 1, .maximum = 100, .step = 1, .form = F::Clamped, .previewKey = "_radius"}};
    box.openingRunsSliderAction = true;
    box.endOfPreviewSetsProgress = false;
    box.names = {"blur_box_radiusSliderAction:", "blur_box_radiusAdjustButtonAction:", "blur_box_resetAction:",
                 "blur_box_okAction:", "blur_box_cancelAction:", "blur_box_updateSliderValueFields",
                 "blur_box_applyFilter:", "blur_box_filterThreadDone", {}};
    blocks.push_back(box);

    Declaration disc{.identifier = QStringLiteral("Disc Blur"), .prefix = QStringLiteral("blur_disc"),
                     .filters = {QStringLiteral("CIDiscBlur")}};
    // The opening value of 8 is already a visible blur, so the palette does not start from an
    // unchanged layer as one with a default of 0 does.
    disc.parameters = {{.name = "radius", .caption = "Radius", .inputKey = "inputRadius", .defaultValue = 8,
                        .minimum = 0, .maximum = 100, .step = 1, .form = F::Clamped, .previewKey = "_radius",
                        .scalesWithLevelOfDetail = true}};
    disc.levelOfDetail = true;
    disc.openingRunsSliderAction = true;
    disc.endOfPreviewSetsProgress = false;
    disc.names = {"blur_disc_radiusSliderAction:", "blur_disc_radiusAdjustButtonAction:", "blur_disc_resetAction:",
                  "blur_disc_okAction:", "blur_disc_cancelAction:", "blur_disc_updateSliderValueFields",
                  "blur_disc_applyFilter:", "blur_disc_filterThreadDone", {}};
    blocks.push_back(disc);
    return blocks;
}

bool ZVBlurFiltersManager::usesBackground(std::size_t filter) const
{
    // Both the building and the dropping after OK ask this, so a filter added here gets the whole
    // life of the background.
    return filter == kMotion || filter == kNoiseReduction;
}

void ZVBlurFiltersManager::prepareOperation(std::size_t filter, ZVFilterOperation& operation, bool)
{
    // Without a document there is no canvas to measure, and the operation goes on without a
    // background from here.
    if (!usesBackground(filter) || !document())
        return;
    // An empty image means not built yet. Later previews of the same opening reuse the first one,
    // so dragging a slider does not build it again.
    if (!_transBackgroundCache) {
        const platform::Size canvas = document()->magickWand().imageSize();
        const ci::Image clear =
            ZVFilterOperation::getTransparentCIImageWithSize({canvas.width + 2.0, canvas.height + 2.0});
        auto move = ci::Filter::filterWithName(QStringLiteral("CIAffineTransform"));
        // The defaults come first, as they would overwrite inputs set before them.
        move->setDefaults();
        move->setValue(clear, QStringLiteral("inputImage"));
        const platform::Rect extent = clear.extent();
        // Subtracting the image's own origin puts the corner at (-1, -1) wherever it started: for
        // an 800 x 600 canvas the 802 x 602 image then runs from -1 to 801 and from -1 to 601.
        move->setValue(ci::AffineTransform::translation(-1.0 - extent.origin.x, -1.0 - extent.origin.y),
                       QStringLiteral("inputTransform"));
        _transBackgroundCache = move->outputImage();
    }
    // Set on each operation, also when the image comes from the cache, because the operation does
    // not look it up itself.
    operation.setTransparentBackgroundCache(_transBackgroundCache);
}

void ZVBlurFiltersManager::didCommit(std::size_t filter)
{
    // Emptying the image is what makes the next opening measure the canvas again; a kept one would
    // have the old size after a resize.
    if (usesBackground(filter))
        _transBackgroundCache = ci::Image();
}

// Drops the image whichever filter is cancelled; for one that never built it this changes nothing.
void ZVBlurFiltersManager::willCancel(std::size_t) { _transBackgroundCache = ci::Image(); }
