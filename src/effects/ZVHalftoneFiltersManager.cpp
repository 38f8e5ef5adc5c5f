/*
 * Describes five halftone screens as data and leaves the form's behaviour to the base class. Small
 * builders make the slider parameters, screen() joins them to an engine filter with a draggable
 * centre, and the constructor passes the finished list on. Each parameter carries the engine
 * filter's input key and the key of its preview value, so both strings have to match what the
 * other side looks up.
 */
#include "effects/ZVHalftoneFiltersManager.h"

namespace {

using Parameter = ZVEffectFilterManager::Parameter;
using Declaration = ZVEffectFilterManager::Declaration;
using F = ZVEffectFilterManager::AdjustForm;

// Fractions shown as percent, in single precision, truncated.
QString percentField(float value) { return QString::number(int(value * 100.0f)); }

Parameter angle()
{
    // The slider stays in degrees and the conversion happens on the way to the filter: 90 on the
    // slider reaches inputAngle as about 1.566.
    return {.name = "angle", .caption = "Angle", .inputKey = "inputAngle", .defaultValue = 0, .minimum = -180,
            .maximum = 180, .step = 1, .form = F::Clamped, .convert = ZVHalftoneFiltersManager::radiansOfDegrees,
            .previewKey = "_angle"};
}

Parameter width()
{
    return {.name = "width", .caption = "Width", .inputKey = "inputWidth", .defaultValue = 6, .minimum = 2,
            .maximum = 50, .step = 1, .form = F::Clamped, .previewKey = "_width"};
}

Parameter fraction(const char* name, const char* caption, const char* key, double defaultValue, const char* previewKey)
{
    // The value stays between 0 and 1 throughout; percentField changes the text alone, so 0.5
    // reads 50.
    return {.name = name, .caption = caption, .inputKey = key, .defaultValue = defaultValue, .minimum = 0,
            .maximum = 1, .step = 0.01, .form = F::Clamped, .format = percentField, .previewKey = previewKey};
}

Parameter sharpness() { return fraction("sharpness", "Sharpness", "inputSharpness", 0.7, "_sharpness"); }

// One screen: its parameters below the centre, previewed at opening.
Declaration screen(const char* identifier, const char* prefix, const char* filter, std::vector<Parameter> parameters)
{
    const QString p = QLatin1String(prefix);
    // The action name is built from the prefix, as in "cmyk_adjustAction:", so renaming a prefix
    // renames the action too.
    return ZVEffectFilterManager::centredDeclaration(QLatin1String(identifier), p, QLatin1String(filter),
                                                     std::move(parameters), p + "_adjustAction:");
}

} // namespace

ZVHalftoneFiltersManager::ZVHalftoneFiltersManager()
    : ZVEffectFilterManager(QStringLiteral("ZVHalftoneFiltersManager"), blocks())
{
}

std::vector<Declaration> ZVHalftoneFiltersManager::blocks()
{
    // The circular screen takes no angle, and only the CMYK screen adds the two extra fractions.
    return {
        screen("Circular Screen", "circscr", "CICircularScreen", {width(), sharpness()}),
        screen("CMYK Halftone", "cmyk", "CICMYKHalftone",
               {angle(), width(), sharpness(), fraction("gcr", "GCR", "inputGCR", 1.0, "_gcr"),
                fraction("ucr", "UCR", "inputUCR", 0.5, "_ucr")}),
        screen("Dot Screen", "dotscr", "CIDotScreen", {angle(), width(), sharpness()}),
        screen("Hatched Screen", "hatchedscr", "CIHatchedScreen", {angle(), width(), sharpness()}),
        screen("Line Screen", "linescr", "CILineScreen", {angle(), width(), sharpness()}),
    };
}
