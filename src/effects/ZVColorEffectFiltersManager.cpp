/*
 * Declares four effect palettes as data and leaves running them to the base class, which receives
 * the list from blocks() in the constructor. Each declaration ties a control to a filter input
 * key, with its range, default and the names of its actions. The one value that cannot be declared
 * in advance, the monochrome tint, is put into the chain by configureChain. The gradient that
 * Color Map opens with is drawn in code and registered under a name.
 */
#include "effects/ZVColorEffectFiltersManager.h"

#include "ci/Filter.h"
#include "controls/UmbraImages.h"

#include <QPainter>

#include <mutex>

namespace {

// The position of Color Monochrome in the list that blocks() returns. configureChain compares its
// filter index with it, so that block has to stay first.
constexpr std::size_t kMonochrome = 0;

// Color Monochrome and Sepia Tone: one intensity in hundredths, no preview
// before a change.
ZVEffectFilterManager::Declaration intensityBlock(const char* identifier, const char* prefix, const char* filter)
{
    const QString p = QLatin1String(prefix);
    ZVEffectFilterManager::Declaration d{.identifier = QLatin1String(identifier), .prefix = p,
                                         .filters = {QLatin1String(filter)}};
    // The slider runs from 0 to 100 while the filter takes a fraction: a setting of 35 reaches
    // inputIntensity as 0.35.
    d.parameters = {{.name = "intensity", .caption = "Intensity", .inputKey = "inputIntensity", .defaultValue = 0,
                     .minimum = 0, .maximum = 100, .step = 1, .form = ZVEffectFilterManager::AdjustForm::Guarded,
                     .convert = ZVEffectFilterManager::scaledBy(0.01f), .previewKey = "val"}};
    // Names are filled in by position, and an empty pair of braces keeps the place of one that the
    // palette does not have.
    d.names = {p + "_sliderAction:", p + "_adjustIntensityButtonAction:", p + "_resetAction:", p + "_okAction:",
               "standardCancel:", p + "_updateValueField", p + "_applyThreadedFilter:", p + "_filterThreadEnded",
               {}, {}};
    return d;
}

} // namespace

ZVColorEffectFiltersManager::ZVColorEffectFiltersManager()
    : ZVEffectFilterManager(QStringLiteral("ZVColorEffectFiltersManager"), blocks())
{
    registerImages();
}

void ZVColorEffectFiltersManager::registerImages()
{
    // The image registry is shared, so however many managers are constructed, the drawing routine
    // is registered once.
    static std::once_flag once;
    std::call_once(once, [] {
        // Red through yellow, green, cyan and blue to magenta, one hue per column.
        UmbraImages::registerImage(rainbowImageName, {256, 16}, [](QPainter& p, const QSize& s) {
            for (int x = 0; x < s.width(); ++x) {
                // Dividing by the width less one puts the last column exactly on magenta. At 256
                // columns, column 0 has hue 0°, column 51 has 300 × 51 / 255 = 60°, which is
                // yellow, and column 255 has 300°.
                const double hue = 300.0 / 360.0 * double(x) / double(s.width() - 1);
                p.fillRect(QRect(x, 0, 1, s.height()), QColor::fromHsvF(float(hue), 1.0f, 1.0f));
            }
        });
    });
}

std::vector<ZVEffectFilterManager::Declaration> ZVColorEffectFiltersManager::blocks()
{
    using F = AdjustForm;
    std::vector<Declaration> blocks;

    blocks.push_back(intensityBlock("Color Monochrome", "coloreff_monochrome", "CIColorMonochrome"));
    blocks.push_back(intensityBlock("Sepia Tone", "coloreff_sepia", "CISepiaTone"));

    Declaration map{.identifier = QStringLiteral("Color Map"), .prefix = QStringLiteral("colormap"),
                    .filters = {QStringLiteral("CIColorMap")}};
    map.imageWells = {{.name = "imageView", .caption = "Gradient", .inputKey = "inputGradientImage",
                       .openingImage = rainbowImageName, .previewKey = "_ciimage"}};
    map.openingRunsSliderAction = true;
    map.endOfPreviewSetsProgress = false;
    map.names = {"colormap_checkIfNeedUpdate", {}, "colormap_resetAction:", "colormap_okAction:",
                 "colormap_cancelAction:", {}, "colormap_applyFilter:", "colormap_filterThreadEnded", {},
                 "colormap_imageHasChanged:"};
    blocks.push_back(map);

    Declaration gamma{.identifier = QStringLiteral("Gamma Adjust"), .prefix = QStringLiteral("coloreff_gamma"),
                      .filters = {QStringLiteral("CIGammaAdjust")}};
    gamma.parameters = {{.name = "power", .caption = "Power", .inputKey = "inputPower", .defaultValue = 0.75,
                         .minimum = 0.1, .maximum = 3.0, .step = 0.05, .form = F::Tagged,
                         .format = [](float power) { return QString::asprintf("%.2f", double(power)); },
                         .previewKey = "val"}};
    gamma.openingRunsSliderAction = true;
    gamma.endOfPreviewSetsProgress = false;
    gamma.names = {"coloreff_gamma_sliderAction:", "coloreff_gamma_adjustButtonAction:", "coloreff_gamma_resetAction:",
                   "coloreff_gamma_okAction:", "standardCancel:", "coloreff_gamma_updateValueField",
                   "coloreff_gamma_applyThreadedFilter:", "coloreff_gamma_filterThreadEnded", {}, {}};
    blocks.push_back(gamma);
    return blocks;
}

void ZVColorEffectFiltersManager::configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain,
                                                 const ChainValues&, bool)
{
    // The foreground colour of the moment, not the one at opening.
    if (filter == kMonochrome)
        chain.front()->setValue(primaryGlobalColor(), QStringLiteral("inputColor"));
}
