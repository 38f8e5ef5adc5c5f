/*
 * Builds the fifteen tile palettes as plain data and hands them to the base class at construction;
 * two overrides then supply what a slider cannot express. Small helpers fill in parameters by
 * style: older palettes get one adjust action per slider, newer ones share a tagged action. When a
 * chain is set up, configureChain folds the affine sliders and the centre into one transform,
 * while placePoints spreads the four perspective ropes over the visible canvas. Both work by
 * position, so the order of palettes, affine sliders and corner points must agree with the code
 * that reads them.
 */
#include "effects/ZVTileEffectFiltersManager.h"

#include "ci/Filter.h"
#include "controls/ZVRopeControl.h"
#include "render/ZVView.h"
#include "window/ZVDrawWindowController.h"

#include <cmath>
#include <numbers>

namespace {

using Parameter = ZVEffectFilterManager::Parameter;
using Declaration = ZVEffectFilterManager::Declaration;
using F = ZVEffectFilterManager::AdjustForm;

// For the newer palettes. The older ones multiply by 0.0174, so 180 degrees gives 3.1416 here and
// 3.132 there; sharing one factor would turn the results of one group slightly.
constexpr float kRadiansPerDegree = float(std::numbers::pi / 180.0);
// Positions in the list that blocks() returns. configureChain compares its filter index with them,
// so the two affine palettes must stay first and in this order.
constexpr std::size_t kAffineClamp = 0, kAffineTile = 1;
// The affine palettes' sliders.
constexpr std::size_t kAffineAngle = 0, kAffineScale = 1, kAffineStretch = 2, kAffineSkew = 3;

// The older palettes step each parameter with its own pair of buttons
// (clamped, tag 0 minus); the newer ones with one tagged action.
struct Style {
    QString prefix;
    F form;
};

// Completes a parameter with the palette's stepping style. A clamped one gets an action of its
// own: prefix op and name angle give op_angleAdjustAction:. A tagged one keeps adjustAction as it
// came, because tile() names one action for the whole palette.
Parameter stepped(const Style& style, Parameter parameter)
{
    parameter.form = style.form;
    if (style.form == F::Clamped)
        parameter.adjustAction = style.prefix + QLatin1Char('_') + parameter.name + QStringLiteral("AdjustAction:");
    return parameter;
}

// A slider in degrees whose value is multiplied by factor: 90 with 0.0174 becomes 1.566. The name
// must be unique within a palette, since stepped() builds the action from it; acuteAngle()
// therefore passes its own.
Parameter angle(const Style& style, float factor, const char* name = "angle", const char* caption = "Angle",
                const char* key = "inputAngle", double defaultValue = 0, const char* previewKey = "_angle")
{
    return stepped(style, {.name = name, .caption = caption, .inputKey = key, .defaultValue = defaultValue,
                           .minimum = -180, .maximum = 180, .step = 1,
                           .convert = ZVEffectFilterManager::scaledBy(factor), .previewKey = previewKey});
}

// Reuses angle() with its full range of -180 to 180; the name does not narrow it.
Parameter acuteAngle(const Style& style, float factor)
{
    return angle(style, factor, "acuteAngle", "Acute Angle", "inputAcuteAngle", 90, "_acuteAngle");
}

// The minimum of 1 keeps the slider from asking for a tile of no width. Op Tile passes its own
// start and limit, 65 and 1000.
Parameter width(const Style& style, double defaultValue = 100, double maximum = 200)
{
    return stepped(style, {.name = "width", .caption = "Width", .inputKey = "inputWidth",
                           .defaultValue = defaultValue, .minimum = 1, .maximum = maximum, .step = 1,
                           .previewKey = "_width"});
}

// Makes a slider position a factor: -2 gives 0.01, 0 gives 1 and 2 gives 100. Equal steps multiply
// the result by equal amounts, and it stays above zero.
float powerOfTen(float s) { return float(std::pow(10.0, double(s))); }

// The affine sliders make the transform (configureChain), no key of their own.
Parameter powerSlider(const Style& style, const char* name, const char* caption, double defaultValue,
                      const char* previewKey)
{
    // The default is a slider position, not a factor: log10(0.4) is about -0.398, which the text
    // shows as 0.40. The format function is given the raw position, so it has to apply powerOfTen
    // itself.
    return stepped(style, {.name = name, .caption = caption, .defaultValue = defaultValue, .minimum = -2,
                           .maximum = 2, .step = 0.01, .convert = powerOfTen,
                           .format = [](float s) { return QString::asprintf("%5.2f", double(powerOfTen(s))); },
                           .previewKey = previewKey});
}

// The order must match kAffineAngle, kAffineScale, kAffineStretch and kAffineSkew, because
// configureChain picks the values by position.
std::vector<Parameter> affineParameters(const Style& style)
{
    Parameter turn = angle(style, ZVTileEffectFiltersManager::kOlderAngleFactor);
    // angle() has filled in inputAngle; here the angle reaches the filter inside inputTransform
    // instead.
    turn.inputKey.clear();
    return {turn, powerSlider(style, "scale", "Scale", std::log10(0.4), "_scale"),
            powerSlider(style, "stretch", "Stretch", 0, "_stretch"),
            stepped(style, {.name = "skew", .caption = "Skew", .defaultValue = 0, .minimum = -10, .maximum = 10,
                            .step = 1, .previewKey = "_skew"})};
}

// One palette: previewed at opening about the rope's point, committed with
// the crop that the filter operation widens to the layer and the canvas.
Declaration tile(const char* identifier, const char* prefix, const char* filter, std::vector<Parameter> parameters)
{
    const QString p = QLatin1String(prefix);
    // Decided by the first parameter alone, so a palette must not mix the two forms. An empty list
    // counts as not tagged. This has to be read before the list is moved into the declaration
    // below.
    const bool tagged = !parameters.empty() && parameters.front().form == F::Tagged;
    Declaration d = ZVEffectFilterManager::centredDeclaration(QLatin1String(identifier), p, QLatin1String(filter),
                                                              std::move(parameters),
                                                              tagged ? p + "_buttonAdjustAction:" : QString());
    d.okCrop = QStringLiteral("0 0 0 0");
    return d;
}

// Keeps the centre rope but gives it no filter input, since configureChain reads its position and
// puts it into the transform.
Declaration affine(const char* identifier, const char* prefix, const char* filter)
{
    Declaration d = tile(identifier, prefix, filter, affineParameters({QLatin1String(prefix), F::Clamped}));
    // The centre is the transform's translation.
    d.centerKey.clear();
    return d;
}

// The acute angle, where there is one, goes between angle and width, so width is second or third
// in the list depending on the palette.
Declaration newer(const char* identifier, const char* prefix, const char* filter, bool acute)
{
    const Style style{QLatin1String(prefix), F::Tagged};
    std::vector<Parameter> parameters{angle(style, kRadiansPerDegree)};
    if (acute)
        parameters.push_back(acuteAngle(style, kRadiansPerDegree));
    parameters.push_back(width(style));
    return tile(identifier, prefix, filter, std::move(parameters));
}

// With an empty parameter list, tile() names no shared button action. Four corner points take the
// place of the sliders and the centre.
Declaration perspective()
{
    Declaration d = tile("Perspective Tile", "perspective", "CIPerspectiveTile", {});
    d.hasCenter = false;
    // placePoints fills the corners by position, so top left, top right, bottom left and bottom
    // right must stay in this order.
    d.points = {{.name = "topLeft", .caption = "Top Left", .inputKey = "inputTopLeft", .previewKey = "_TL"},
                {.name = "topRight", .caption = "Top Right", .inputKey = "inputTopRight", .previewKey = "_TR"},
                {.name = "bottomLeft", .caption = "Bottom Left", .inputKey = "inputBottomLeft", .previewKey = "_BL"},
                {.name = "bottomRight", .caption = "Bottom Right", .inputKey = "inputBottomRight",
                 .previewKey = "_BR"}};
    d.names.sliderAction = QStringLiteral("perspective_update");
    d.names.updateValueFields.clear();
    return d;
}

} // namespace

// blocks() is evaluated before the base class is constructed, which is why it is static and
// touches no member.
ZVTileEffectFiltersManager::ZVTileEffectFiltersManager()
    : ZVEffectFilterManager(QStringLiteral("ZVTileEffectFiltersManager"), blocks())
{
}

std::vector<Declaration> ZVTileEffectFiltersManager::blocks()
{
    const auto older = [](const char* prefix) { return Style{QLatin1String(prefix), F::Clamped}; };
    const float factor = kOlderAngleFactor;

    // The conversion cuts the fraction off, so a slider at 6.7 passes 6. With a minimum of 1 the
    // count does not fall to 0.
    Parameter count = stepped(older("kaleidoscope"),
                              {.name = "count", .caption = "Count", .inputKey = "inputCount", .defaultValue = 6,
                               .minimum = 1, .maximum = 64, .step = 1,
                               .convert = [](float s) { return std::trunc(s); }, .previewKey = "_count",
                               .stepsFromWholeNumber = true});
    Parameter triangleWidth = width(older("triangle"));
    triangleWidth.stepsFromWholeNumber = true;
    // The text is ten times the scale with the fraction dropped: 2.8 and 2.84 both read 28.
    Parameter opScale = stepped(older("op"), {.name = "scale", .caption = "Scale", .inputKey = "inputScale",
                                              .defaultValue = 2.8, .minimum = 0.1, .maximum = 10, .step = 0.1,
                                              .format = [](float s) { return QString::number(int(s * 10.0f)); },
                                              .previewKey = "_scale"});

    // This class finds the affine palettes by index, but Perspective Tile by its four points, so
    // just the first two places are fixed here.
    return {
        affine("Affine Clamp", "affclamp", "CIAffineClamp"),
        affine("Affine Tile", "afftile", "CIAffineTile"),
        tile("Kaleidoscope", "kaleidoscope", "CIKaleidoscope", {count, angle(older("kaleidoscope"), factor)}),
        tile("Op Tile", "op", "CIOpTile", {angle(older("op"), factor), opScale, width(older("op"), 65, 1000)}),
        tile("Parallelogram Tile", "parallel", "CIParallelogramTile",
             {angle(older("parallel"), factor), acuteAngle(older("parallel"), factor), width(older("parallel"))}),
        perspective(),
        tile("Triangle Tile", "triangle", "CITriangleTile", {triangleWidth, angle(older("triangle"), factor)}),
        newer("Eightfold Reflected Tile", "eightfold", "CIEightfoldReflectedTile", false),
        newer("Fourfold Reflected Tile", "fourfold", "CIFourfoldReflectedTile", true),
        newer("Fourfold Rotated Tile", "fourfoldrot", "CIFourfoldRotatedTile", false),
        newer("Fourfold Translated Tile", "fourfoldtrans", "CIFourfoldTranslatedTile", true),
        newer("Glide Reflected Tile", "gliderefl", "CIGlideReflectedTile", false),
        newer("Sixfold Reflected Tile", "sixfoldrefl", "CISixfoldReflectedTile", false),
        newer("Sixfold Rotated Tile", "sixfoldrot", "CISixfoldRotatedTile", false),
        newer("Twelvefold Reflected Tile", "twelvefoldrefl", "CITwelvefoldReflectedTile", false),
    };
}

ci::AffineTransform ZVTileEffectFiltersManager::getAffineTransformFromValues(float scale, float angle, float stretch,
                                                                             float skew, float tx, float ty)
{
    // At angle 0 with scale 2, stretch 3 and skew 1 the four factors are 6, 6, 0, 2: stretch and
    // skew act on the first pair alone. The determinant is stretch · scale² whatever the angle and
    // skew, 12 here, so the transform stays invertible while both factors are above zero.
    const double s = std::sin(double(angle)), c = std::cos(double(angle));
    const double across = double(stretch) * double(scale);
    return {(c - double(skew) * s) * across, (s + double(skew) * c) * across, -s * double(scale), c * double(scale),
            double(tx), double(ty)};
}

void ZVTileEffectFiltersManager::configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain,
                                                const ChainValues& made, bool)
{
    // The other palettes need nothing added here. Without a centre there is no translation to
    // build, so inputTransform is left untouched.
    if ((filter != kAffineClamp && filter != kAffineTile) || !made.center)
        return;
    const std::vector<float>& v = made.values;
    // The affine filter has to be at the front of the chain. With the centre as translation, the
    // image's origin lands on the dragged point.
    chain.front()->setValue(getAffineTransformFromValues(v[kAffineScale], v[kAffineAngle], v[kAffineStretch],
                                                         v[kAffineSkew], float(made.center->X()),
                                                         float(made.center->Y())),
                            QStringLiteral("inputTransform"));
}

void ZVTileEffectFiltersManager::placePoints(std::size_t filter)
{
    const std::vector<ZVRopeControl*>& corners = palette(filter).points;
    // The cast gives null when there is no window and also when it is of another class; either way
    // the base class places the points.
    auto* window = dynamic_cast<ZVDrawWindowController*>(mainWindowController());
    const ZVView* view = window ? window->view() : nullptr;
    if (corners.size() != 4 || !view)
        return ZVEffectFilterManager::placePoints(filter);
    // The quarter points of the canvas in view, as image pixels.
    const platform::Rect visible = view->visibleRect();
    // For a visible rectangle at (0, 0) of 400 by 200, q is 100 and r is 50: top left lands at
    // (100, 150) and bottom right at (300, 50). The top corners take the larger y because y grows
    // upwards here. The places follow the order of the points in perspective().
    const double x = visible.origin.x, y = visible.origin.y;
    const double q = visible.size.width / 4, r = visible.size.height / 4;
    const platform::Point places[4] = {{x + q, y + 3 * r}, {x + 3 * q, y + 3 * r}, {x + q, y + r}, {x + 3 * q, y + r}};
    for (std::size_t k = 0; k < 4; ++k)
        corners[k]->setRopePosToLayerPoint(view->basePointFromPoint(places[k]));
}
