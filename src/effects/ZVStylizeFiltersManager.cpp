/*
 * Builds the palette declarations of the manager and adds the few behaviours that plain data
 * cannot express. Small helper functions assemble each declaration, blocks() collects them in a
 * fixed order, and the constructor hands the list to the base class. The overridden hooks then
 * receive a palette's position in that list and compare it with index constants, so list order and
 * constants must change together. Opening and reset hooks place Reflection's height, placePoints
 * sets Spot Light's two points, and configureChain writes inputs that depend on the layer, the
 * points or whether the run is a commit.
 */
#include "effects/ZVStylizeFiltersManager.h"

#include "app/ZVShellServices.h"
#include "ci/Filter.h"
#include "controls/UmbraSlider.h"
#include "controls/ZVRopeControl.h"
#include "effects/ZVEffectsFilters.h"
#include "effects/ZVFilterPaletteImahgeView.h"
#include "model/IMBaseLayer.h"

#include <cmath>

namespace {

using Parameter = ZVEffectFilterManager::Parameter;
using Declaration = ZVEffectFilterManager::Declaration;
using F = ZVEffectFilterManager::AdjustForm;

// Positions in the list that blocks() returns, counted from 0: Bloom is 0, Crystallize 5,
// Reflection 13. Inserting or moving a palette there without adjusting these sends the special
// cases below to the wrong palette.
constexpr std::size_t kCrystallize = 5, kPixellate = 6, kPointillize = 7, kSpotLight = 12, kReflection = 13;
// Positions within Reflection's own parameter list, where the cut-off sits between the two at 1.
// They index both the sliders and the values handed to configureChain.
constexpr std::size_t kReflectionHeight = 0, kReflectionSpace = 2;

// The common start of a parameter: steps of 1 and no conversion or display format. Callers that
// need those add them to the returned value.
Parameter slider(const char* name, const char* caption, const char* key, double opening, double minimum,
                 double maximum, F form, const char* previewKey)
{
    return {.name = QLatin1String(name), .caption = QLatin1String(caption), .inputKey = QLatin1String(key),
            .defaultValue = opening, .minimum = minimum, .maximum = maximum, .step = 1, .form = form,
            .previewKey = QLatin1String(previewKey)};
}

// Takes the parameter by value and returns it, so calls nest around slider() inside an initializer
// list.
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
    // These names are filled by position, so their order must match the struct's fields. Palettes
    // that deviate assign single fields by name afterwards.
    d.names = {p + "_sliderAction:", p + QLatin1String(adjustAction), p + "_resetAction:", p + "_okAction:",
               "standardCancel:", p + "_updateValueFieldsAction", p + "_applyThreadedFilter:",
               p + "_filterThreadEnded", {}, {}};
    return d;
}

// A palette whose filter blurs by sigmaPerValue times its first value: the
// preview at the canvas's level of detail once that blur spans a pixel there.
Declaration atDetail(Declaration declaration, double sigmaPerValue)
{
    // The declaration must already hold its parameters: at(0) throws on an empty list. Both the
    // scaling flag and the blur estimate refer to that first parameter, so a palette's radius has
    // to stay in front.
    declaration.levelOfDetail = true;
    declaration.parameters.at(0).scalesWithLevelOfDetail = true;
    // The factor is captured by value because the function is stored in the declaration and
    // outlives this call.
    declaration.detailBlurSigma = [sigmaPerValue](const std::vector<float>& values) {
        return sigmaPerValue * double(values.at(0));
    };
    return declaration;
}

// Bloom and Gloom: a radius and an intensity in hundredths, each with its own step operation.
Declaration glow(const char* identifier, const char* prefix, const char* filter, double radius, double intensity,
                 bool openingPreviews)
{
    const QString p = QLatin1String(prefix);
    // The radius must come first, since atDetail below derives the blur from the first value. With
    // the factor 1 a radius of 10 counts as a sigma of 10.
    Parameter r = slider("radius", "Radius", "inputRadius", radius, 0, 100, F::Guarded, "_radius");
    r.adjustAction = p + "_radiusAdjustButtonAction:";
    Parameter i = converted(slider("intensity", "Intensity", "inputIntensity", intensity, 0, 100, F::Guarded,
                                   "_intensity"),
                            ZVStylizeFiltersManager::scaledInDoubleBy(0.01));
    // The block as a whole can name just one step operation, the radius one, so each parameter
    // carries its own. An intensity of 100 reaches the filter as 1.
    i.adjustAction = p + "_intensityAdjustButtonAction:";
    return atDetail(block(identifier, prefix, filter, {r, i}, openingPreviews, "_radiusAdjustButtonAction:"), 1);
}

// The cell filters: one clamped size, previewed at opening.
Declaration cells(const char* identifier, const char* prefix, const char* filter, const char* caption,
                  const char* key, double opening, const char* previewKey)
{
    // The filter's centre is not declared here; configureChain supplies it from the selected layer
    // for the palettes built this way.
    return block(identifier, prefix, filter, {slider("", caption, key, opening, 0, 100, F::Clamped, previewKey)},
                 true, "_adjustAction:");
}

// A palette of the manager's later kind: its own names, an end of preview
// that only runs the slider action, and tagged steps.
Declaration tagged(const char* identifier, const char* prefix, const char* filter, std::vector<Parameter> parameters)
{
    const QString p = QLatin1String(prefix);
    Declaration d{.identifier = QLatin1String(identifier), .prefix = p, .filters = {QLatin1String(filter)}};
    d.parameters = std::move(parameters);
    d.openingRunsSliderAction = true;
    // Unlike block(), which leaves this flag at its default, and also with a cancel operation of
    // its own instead of "standardCancel:".
    d.endOfPreviewSetsProgress = false;
    d.names = {p + "_sliderAction:", p + "_adjustButtonAction:", p + "_resetAction:", p + "_okAction:",
               p + "_cancelAction:", p + "_updateValueFields", p + "_applyFilter:", p + "_filterThreadEnded", {}, {}};
    return d;
}

// Spot Color's three pairs of wells and sliders.
Declaration spotColor()
{
    std::vector<Parameter> sliders;
    std::vector<ZVEffectFilterManager::ColorWell> wells;
    const struct {
        QColor center, replacement;
        double closeness, contrast;
    } pairs[3] = {{QColor(20, 16, 18), QColor(112, 49, 50), 22, 98},
                  {QColor(134, 78, 88), QColor(233, 143, 129), 15, 98},
                  {QColor(235, 116, 85), QColor(232, 192, 155), 50, 99}};
    // Each pass appends closeness then contrast, and centre then replacement, so pair k (from 0)
    // owns entries 2k and 2k + 1 in both lists. The number in names and keys is k + 1: the second
    // pair writes inputCloseness2 and inputContrast2.
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k + 1);
        const auto parameter = [&](const char* stem, const char* caption, const char* key, double opening,
                                   double maximum, const char* previewKey) {
            // The empty name, key and preview key are placeholders, replaced below once the pair's
            // number is appended.
            Parameter made = slider("", caption, "", opening, 0, maximum, F::Tagged, "");
            made.name = QLatin1String(stem) + n;
            made.caption = QLatin1String(caption) + QLatin1Char(' ') + n;
            made.inputKey = QLatin1String(key) + n;
            made.previewKey = QLatin1String(previewKey) + n;
            // The slider values are hundredths: the first pair opens at closeness 22 and contrast
            // 98, which the filter receives as 0.22 and 0.98.
            made.convert = ZVStylizeFiltersManager::hundredths;
            return made;
        };
        sliders.push_back(parameter("closeness", "Closeness", "inputCloseness", pairs[k].closeness, 50, "_cl"));
        sliders.push_back(parameter("contrast", "Contrast", "inputContrast", pairs[k].contrast, 100, "_cn"));
        using Kind = ZVEffectFilterManager::ColorWellKind;
        wells.push_back({.name = "centerColor" + n, .caption = "Center Color " + n,
                         .inputKey = "inputCenterColor" + n, .kind = Kind::Filter, .previewKey = "_cc" + n,
                         .openingColor = pairs[k].center});
        wells.push_back({.name = "replacementColor" + n, .caption = "Replacement " + n,
                         .inputKey = "inputReplacementColor" + n, .kind = Kind::Filter, .previewKey = "_rc" + n,
                         .openingColor = pairs[k].replacement});
    }
    Declaration d = tagged("Spot Color", "spotcolor", "CISpotColor", std::move(sliders));
    d.colorWells = std::move(wells);
    // Set after tagged() has filled in the names derived from the prefix, which this one replaces.
    d.names.endOfPreview = "spotcolor_filterThredDone";
    d.names.colorChanged = "spotcolor_colorHasChanged:";
    return d;
}

} // namespace

// The base is constructed from blocks() before this body runs, so at that point
// "ZVReflectionFilter" is merely a name in a declaration; the registration below makes it known to
// the engine.
ZVStylizeFiltersManager::ZVStylizeFiltersManager()
    : ZVEffectFilterManager(QStringLiteral("ZVStylizeFiltersManager"), blocks())
{
    // Reflection's filter is ours, not the engine's.
    registerEffectsFilters();
    setObservesOnlyWhileOpen(true);
}

std::vector<Declaration> ZVStylizeFiltersManager::blocks()
{
    // The order of the push_back calls defines the palette indices used by the constants at the
    // top. Append new palettes at the end, or renumber those constants.
    std::vector<Declaration> blocks;
    // Bloom opens with both sliders at 0 and no preview, whereas Gloom opens at visible values and
    // previews at once.
    blocks.push_back(glow("Bloom", "bloom", "CIBloom", 0, 0, false));
    blocks.push_back(glow("Gloom", "gloom", "CIGloom", 10, 100, true));
    blocks.push_back(block("Edges", "edges", "CIEdges",
                           {converted(slider("", "Intensity", "inputIntensity", 0, 0, 100, F::Guarded, "_intensity"),
                                      scaledInDoubleBy(0.1))},
                           false, "_adjustButtonAction:"));
    // The intensity of Edges above is scaled by 0.1, the radius here by 0.2: a slider at 50 gives
    // inputRadius 10.
    blocks.push_back(atDetail(block("Edge Work", "edgework", "CIEdgeWork",
                                    {converted(slider("", "Radius", "inputRadius", 0, 0, 100, F::Guarded, "_radius"),
                                               scaledInDoubleBy(0.2))},
                                    false, "_adjustButtonAction:"),
                              1));
    // Value and label are scaled separately: at 200 the filter gets a radius of 300 while the
    // field reads 100. An odd value loses its half in the label, so 101 reads 50.
    Parameter height = converted(slider("", "Radius", "inputRadius", 0, 0, 200, F::Guarded, "_radius"),
                                 ZVEffectFilterManager::scaledBy(1.5f));
    // The slider's 0 to 200 reads 0 to 100.
    height.format = [](float value) { return QString::number(int(value * 0.5f)); };
    // The mask's blur has half the radius for its sigma.
    blocks.push_back(atDetail(block("Height Field From Mask", "hffm", "CIHeightFieldFromMask", {height}, false,
                                    "_adjustButtonAction:"),
                              0.5));
    blocks.push_back(cells("Crystallize", "crystallize", "CICrystallize", "Radius", "inputRadius", 20, "_radius"));
    blocks.push_back(cells("Pixellate", "pixellate", "CIPixellate", "Scale", "inputScale", 8, "_scale"));
    blocks.push_back(cells("Pointillize", "pointillize", "CIPointillize", "Radius", "inputRadius", 20, "_radius"));

    Declaration shaded = block("Shaded Material", "shadedmaterial", "CIShadedMaterial",
                               {slider("scale", "Scale", "inputScale", 10, 0, 500, F::Clamped, "_scale")}, true,
                               "_scaleAdjustButtonAction:");
    // The well opens with the built-in light ball image, so the opening preview already has a
    // shading image to work with.
    shaded.imageWells = {{.name = "imageView", .caption = "Shading", .inputKey = "inputShadingImage",
                          .openingImage = ZVFilterPaletteImahgeView::lightballImageName, .previewKey = "_ciimage"}};
    // OK cuts the result to the union of layer and canvas; the preview is not cut.
    shaded.okCrop = QStringLiteral("0 0 0 0");
    // block() derived its names from the prefix alone; these replace the ones that differ for this
    // palette.
    shaded.names.sliderAction = "shadedmaterial_scaleSliderAction:";
    shaded.names.cancelAction = "shadedmaterial_cancelAction:";
    shaded.names.updateValueFields = "shadedmaterial_updateValueFields";
    shaded.names.previewStep = "shadedmaterial_applyFilter:";
    shaded.names.imageChanged = "shadedmaterial_imageHasChanged:";
    blocks.push_back(shaded);

    // The minimum is 1 rather than the 0 of the other cell palettes. The centre is a control on
    // the canvas here, which is why configureChain leaves this palette out.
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

    // Three of the five are hundredths, so the palette opens with noise 0.07, sharpness 0.71 and
    // threshold 0.1. Edge intensity and contrast pass unscaled as 1 and 50.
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

    blocks.push_back(spotColor());

    // The two sliders use different scales: brightness 30 becomes 3 (tenths), concentration 10
    // becomes 0.1 (hundredths).
    Declaration light = tagged(
        "Spot Light", "spotlight", "CISpotLight",
        {converted(slider("brightness", "Brightness", "inputBrightness", 30, 0, 100, F::Tagged, "_brightness"),
                   [](float value) { return value / 10.0f; }),
         converted(slider("concentration", "Concentration", "inputConcentration", 10, 0, 150, F::Tagged,
                          "_concentration"),
                   hundredths)});
    light.colorWells = {{.name = "color", .caption = "Color", .inputKey = "inputColor",
                         .kind = ColorWellKind::Filter, .previewKey = "_color", .openingColor = QColor(255, 255, 255)}};
    // Both become three-dimensional in configureChain.
    light.points = {{.name = "lightPosition", .caption = "Position", .previewKey = "_position"},
                    {.name = "lightDirection", .caption = "Points At", .previewKey = "_direction"}};
    light.detachesCenterBeforeRedraw = true;
    light.names.updateValueFields = "spotlight_updateValueFieldsAction";
    light.names.previewStep = "spotlight_applyThreadedFilter:";
    light.names.centerChanged = "spotlight_centerChanged:";
    light.names.colorChanged = "spotlight_colorChanged:";
    blocks.push_back(light);

    // Height and space get the layer's height as their range at each opening.
    const auto whole = [](Parameter parameter) {
        parameter.roundsAfterStep = true;
        return parameter;
    };
    // The slider itself holds the fraction the filter wants, so no conversion is set and only the
    // label is multiplied: 0.5 reads 50. The step must shrink to 0.01, because slider()'s step of
    // 1 would cross the whole range at once.
    const auto percent = [](Parameter parameter) {
        parameter.step = 0.01;
        parameter.maximum = 1;
        parameter.format = [](float value) { return QString::number(int(double(value) * 100.0)); };
        return parameter;
    };
    // The order matters: kReflectionHeight and kReflectionSpace pick the first and third entries.
    // The height's 0 is just a start, since placeReflectionHeight overwrites it at opening and at
    // reset.
    Declaration reflection = tagged(
        "Reflection", "reflection", "ZVReflectionFilter",
        {whole(slider("height", "Height", "height", 0, 0, 100, F::Tagged, "_height")),
         percent(slider("cutoff", "Cut Off", "cutOffValue", 0.38, 0, 1, F::Tagged, "_cutOff")),
         whole(slider("space", "Space", "space", 1, 0, 100, F::Tagged, "_space")),
         percent(slider("alpha", "Opacity", "opacity", 0.5, 0, 1, F::Tagged, "_opacity"))});
    reflection.names.cancelAction = "standardCancel:";
    reflection.names.updateValueFields = "reflection_updateValueFieldsAction";
    reflection.names.previewStep = "reflection_applyThreadedFilter:";
    blocks.push_back(reflection);
    return blocks;
}

// Truncation keeps the centre on whole pixels: a layer of 801 by 601 gives 400 and 300. The vector
// is built from its text form "[x y]".
ci::Vector ZVStylizeFiltersManager::fixedCenter(platform::Size layerSize)
{
    return ci::Vector::fromString(
        QString::asprintf("[%f %f]", std::trunc(layerSize.width / 2.0), std::trunc(layerSize.height / 2.0)));
}

platform::Point ZVStylizeFiltersManager::lightDirectionFor(const ci::Vector& position)
{
    return halfwayTowardsLeftEdge(position);
}

void ZVStylizeFiltersManager::placePoints(std::size_t filter)
{
    if (filter != kSpotLight)
        return ZVEffectFilterManager::placePoints(filter);
    // The position has to be reset before its vector is read below, otherwise the direction would
    // be derived from where the light stood earlier. A light at (400, 300) makes the direction
    // start at (200, 300).
    ZVRopeControl* position = palette(filter).points.at(0);
    position->resetCenter();
    // The light points at the same height, halfway towards the layer's left edge.
    palette(filter).points.at(1)->setRopePosToLayerPoint(lightDirectionFor(position->vector()));
}

// Opening passes true and reset false, so a reset keeps the ranges taken at the last opening and
// only moves the height back to the middle.
void ZVStylizeFiltersManager::placeReflectionHeight(bool setRange)
{
    const Palette& reflection = palette(kReflection);
    UmbraSlider* height = reflection.sliders[kReflectionHeight];
    if (setRange) {
        const std::shared_ptr<IMBaseLayer> layer = ZVShellService<ZVShellLayers>::shared().selectedLayerForEditing();
        // Without a selected layer both ranges collapse to 0 and the height becomes 0, for which
        // the reflection filter returns its image unchanged.
        const double pixels = layer ? layer->layerSize().height : 0.0;
        for (UmbraSlider* slider : {height, reflection.sliders[kReflectionSpace]}) {
            slider->setMinValue(0);
            slider->setMaxValue(pixels);
        }
        // The space keeps its opening value, now inside the range.
        reflection.sliders[kReflectionSpace]->setDoubleValue(1);
    }
    // Reads the maximum back from the slider, so it must follow the range update. A layer 601
    // pixels high gives 300.5, a fraction that configureChain drops at commit.
    height->setDoubleValue(double(float(height->maxValue()) / 2.0f));
}

void ZVStylizeFiltersManager::didSetOpeningValues(std::size_t filter)
{
    if (filter == kReflection)
        placeReflectionHeight(true);
}

void ZVStylizeFiltersManager::didSetResetValues(std::size_t filter)
{
    if (filter == kReflection)
        placeReflectionHeight(false);
}

// Adds what the declarations cannot supply, on the chain's first filter, which is the single
// filter each palette here declares. Palettes without a case leave the chain untouched.
void ZVStylizeFiltersManager::configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain,
                                             const ChainValues& made, bool commit)
{
    // The size check guards the two indexed reads; with any other number of points the light
    // inputs are not written here.
    if (filter == kSpotLight && made.points.size() == 2) {
        // The light stands 150 above the layer's plane and points at a spot on it.
        const ci::Vector& at = made.points[0];
        const ci::Vector& to = made.points[1];
        chain.front()->setValue(ci::Vector(at.X(), at.Y(), 150), QStringLiteral("inputLightPosition"));
        chain.front()->setValue(ci::Vector(to.X(), to.Y(), 0), QStringLiteral("inputLightPointsAt"));
        return;
    }
    if (filter == kReflection) {
        // The committed band is whole pixels; a preview takes the slider as it is.
        if (commit) {
            // A height of 300.5 is committed as 300 and a space of 1.9 as 1. Truncating, not
            // rounding, keeps the band within the slider's value.
            chain.front()->setValue(std::trunc(double(made.values[kReflectionHeight])), QStringLiteral("height"));
            chain.front()->setValue(std::trunc(double(made.values[kReflectionSpace])), QStringLiteral("space"));
        }
        return;
    }
    // The remaining work is for the three cell filters built by cells(); every other palette stops
    // here.
    if (filter != kCrystallize && filter != kPixellate && filter != kPointillize)
        return;
    // The layer of this moment, at every preview and at OK.
    const std::shared_ptr<IMBaseLayer> layer = ZVShellService<ZVShellLayers>::shared().selectedLayerForEditing();
    // With no selected layer, inputCenter is simply not written.
    if (layer)
        chain.front()->setValue(fixedCenter(layer->layerSize()), QStringLiteral("inputCenter"));
}
