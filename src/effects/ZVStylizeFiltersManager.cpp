#include "effects/ZVStylizeFiltersManager.h"

#include "app/ZVShellServices.h"
#include "ci/Filter.h"
#include "model/IMBaseLayer.h"

#include <cmath>

namespace {

using Parameter = ZVEffectFilterManager::Parameter;
using Declaration = ZVEffectFilterManager::Declaration;
using F = ZVEffectFilterManager::AdjustForm;

constexpr std::size_t kCrystallize = 5, kPixellate = 6, kPointillize = 7;

Parameter slider(const char* name, const char* caption, const char* key, double opening, double minimum,
                 double maximum, F form, const char* previewKey)
{
    return {.name = QLatin1String(name), .caption = QLatin1String(caption), .inputKey = QLatin1String(key),
            .defaultValue = opening, .minimum = minimum, .maximum = maximum, .step = 1, .form = form,
            .previewKey = QLatin1String(previewKey)};
}

Parameter converted(Parameter parameter, std::function<float(float)> convert)
{
    parameter.convert = std::move(convert);
    return parameter;
}

// A palette of the manager with the operation names its prefix gives.
Declaration block(const char* identifier, const char* prefix, const char* filter, std::vector<Parameter> parameters,
                  bool openingPreviews, const char* adjustAction)
{
    const QString p = QLatin1String(prefix);
    Declaration d{.identifier = QLatin1String(identifier), .prefix = p, .filters = {QLatin1String(filter)}};
    d.parameters = std::move(parameters);
    d.openingRunsSliderAction = openingPreviews;
    d.names = {p + "_sliderAction:", p + QLatin1String(adjustAction), p + "_resetAction:", p + "_okAction:",
               "standardCancel:", p + "_updateValueFieldsAction", p + "_applyThreadedFilter:",
               p + "_filterThreadEnded", {}, {}};
    return d;
}

// Bloom and Gloom: a radius and an intensity in hundredths, each with its own step operation.
Declaration glow(const char* identifier, const char* prefix, const char* filter, double radius, double intensity,
                 bool openingPreviews)
{
    const QString p = QLatin1String(prefix);
    Parameter r = slider("radius", "Radius", "inputRadius", radius, 0, 100, F::Guarded, "_radius");
    r.adjustAction = p + "_radiusAdjustButtonAction:";
    Parameter i = converted(slider("intensity", "Intensity", "inputIntensity", intensity, 0, 100, F::Guarded,
                                   "_intensity"),
                            ZVStylizeFiltersManager::scaledInDoubleBy(0.01));
    i.adjustAction = p + "_intensityAdjustButtonAction:";
    return block(identifier, prefix, filter, {r, i}, openingPreviews, "_radiusAdjustButtonAction:");
}

// The cell filters: one clamped size, previewed at opening.
Declaration cells(const char* identifier, const char* prefix, const char* filter, const char* caption,
                  const char* key, double opening, const char* previewKey)
{
    return block(identifier, prefix, filter, {slider("", caption, key, opening, 0, 100, F::Clamped, previewKey)},
                 true, "_adjustAction:");
}

} // namespace

ZVStylizeFiltersManager::ZVStylizeFiltersManager()
    : ZVEffectFilterManager(QStringLiteral("ZVStylizeFiltersManager"), blocks())
{
    setObservesOnlyWhileOpen(true);
}

std::vector<Declaration> ZVStylizeFiltersManager::blocks()
{
    std::vector<Declaration> blocks;
    blocks.push_back(glow("Bloom", "bloom", "CIBloom", 0, 0, false));
    blocks.push_back(glow("Gloom", "gloom", "CIGloom", 10, 100, true));
    blocks.push_back(block("Edges", "edges", "CIEdges",
                           {converted(slider("", "Intensity", "inputIntensity", 0, 0, 100, F::Guarded, "_intensity"),
                                      scaledInDoubleBy(0.1))},
                           false, "_adjustButtonAction:"));
    blocks.push_back(block("Edge Work", "edgework", "CIEdgeWork",
                           {converted(slider("", "Radius", "inputRadius", 0, 0, 100, F::Guarded, "_radius"),
                                      scaledInDoubleBy(0.2))},
                           false, "_adjustButtonAction:"));
    Parameter height = converted(slider("", "Radius", "inputRadius", 0, 0, 200, F::Guarded, "_radius"),
                                 ZVEffectFilterManager::scaledBy(1.5f));
    // The slider's 0 to 200 reads 0 to 100.
    height.format = [](float value) { return QString::number(int(value * 0.5f)); };
    blocks.push_back(block("Height Field From Mask", "hffm", "CIHeightFieldFromMask", {height}, false,
                           "_adjustButtonAction:"));
    blocks.push_back(cells("Crystallize", "crystallize", "CICrystallize", "Radius", "inputRadius", 20, "_radius"));
    blocks.push_back(cells("Pixellate", "pixellate", "CIPixellate", "Scale", "inputScale", 8, "_scale"));
    blocks.push_back(cells("Pointillize", "pointillize", "CIPointillize", "Radius", "inputRadius", 20, "_radius"));

    Declaration hexagons = block("Hexagonal Pixellate", "hexpix", "CIHexagonalPixellate",
                                 {slider("scale", "Scale", "inputScale", 8, 1, 100, F::Clamped, "_scale")}, true,
                                 "_adjustButtonAction:");
    hexagons.hasCenter = true;
    hexagons.centerStartsAsLastDone = true;
    hexagons.endOfPreviewSetsProgress = false;
    hexagons.detachesCenterBeforeRedraw = true;
    hexagons.names.cancelAction = "hexpix_cancelAction:";
    hexagons.names.centerChanged = "hexpix_centerChanged:";
    blocks.push_back(hexagons);

    Declaration lines = block(
        "Line Overlay", "lineoverlay", "CILineOverlay",
        {converted(slider("noise", "Noise", "inputNRNoiseLevel", 7, 0, 100, F::Tagged, "_noise"), hundredths),
         converted(slider("sharpness", "Sharpness", "inputNRSharpness", 71, 0, 200, F::Tagged, "_sharpness"),
                   hundredths),
         slider("intensity", "Intensity", "inputEdgeIntensity", 1, 0, 200, F::Tagged, "_intensity"),
         converted(slider("threshold", "Threshold", "inputThreshold", 10, 0, 100, F::Tagged, "_threshold"),
                   hundredths),
         slider("contrast", "Contrast", "inputContrast", 50, 1, 200, F::Tagged, "_contrast")},
        true, "_adjustButtonAction:");
    lines.endOfPreviewSetsProgress = false;
    lines.names.cancelAction = "lineoverlay_cancelAction:";
    lines.names.updateValueFields = "lineoverlay_updateValueFields";
    lines.names.previewStep = "lineoverlay_applyFilter:";
    blocks.push_back(lines);
    return blocks;
}

ci::Vector ZVStylizeFiltersManager::fixedCenter(platform::Size layerSize)
{
    return ci::Vector::fromString(
        QString::asprintf("[%f %f]", std::trunc(layerSize.width / 2.0), std::trunc(layerSize.height / 2.0)));
}

void ZVStylizeFiltersManager::configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain,
                                             const ChainValues&, bool)
{
    if (filter != kCrystallize && filter != kPixellate && filter != kPointillize)
        return;
    // The layer of this moment, at every preview and at OK.
    const std::shared_ptr<IMBaseLayer> layer = ZVShellService<ZVShellLayers>::shared().selectedLayerForEditing();
    if (layer)
        chain.front()->setValue(fixedCenter(layer->layerSize()), QStringLiteral("inputCenter"));
}
