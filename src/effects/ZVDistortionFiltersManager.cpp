/*
 * Describes the distortion palettes as data for the base class, which builds the windows, runs the
 * previews and commits the result. The small builders at the top make slider rows and whole
 * declarations, and blocks() assembles them into one list. The position in that list is the filter
 * index handed to the overridden hooks, so it has to follow the Filter enum. Those hooks add what
 * a declaration cannot express: the generated texture of the Glass palette and the starting places
 * of the two Glass Lozenge ropes. The texture bytes are kept in m_glassLastImageDone from opening
 * until OK or Cancel.
 */
#include "effects/ZVDistortionFiltersManager.h"

#include "controls/UmbraImages.h"
#include "controls/ZVRopeControl.h"
#include "effects/ZVFilterPaletteImahgeView.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <mutex>
#include <numbers>

namespace {

using Parameter = ZVEffectFilterManager::Parameter;
using Declaration = ZVEffectFilterManager::Declaration;
using F = ZVEffectFilterManager::AdjustForm;

// Must stay divisible by the noise cell sizes 32 and 16 used below, or the lattice would no longer
// wrap exactly at the texture's edge.
constexpr int kTextureSize = 256;

// A clamped slider row whose steps have an operation name of their own.
Parameter row(const char* name, const char* caption, const char* key, double opening, double minimum,
              double maximum, const char* previewKey, QString adjustAction, double step = 1)
{
    // The value goes to the filter under inputKey, while adjustAction is the name reported when a
    // step button is pressed. An empty adjustAction makes the base class report the declaration's
    // common name instead.
    return {.name = QLatin1String(name), .caption = QLatin1String(caption), .inputKey = QLatin1String(key),
            .defaultValue = opening, .minimum = minimum, .maximum = maximum, .step = step, .form = F::Clamped,
            .previewKey = QLatin1String(previewKey), .adjustAction = std::move(adjustAction)};
}

// The field shows the slider value times a factor, truncated.
Parameter shownTimes(Parameter parameter, float factor)
{
    // Only the text is affected; the filter still gets the unmultiplied slider value. The factor
    // is captured by value because the function outlives this call.
    parameter.format = [factor](float value) { return QString::number(int(value * factor)); };
    return parameter;
}

// A scale of −1 to 1 in hundredths, shown in percent.
Parameter unitScale(double opening, QString adjustAction)
{
    // A step of 0.01 moves the shown number by about one, so 0.5 reads as 50 while the filter
    // receives 0.5.
    return shownTimes(row("scale", "Scale", "inputScale", opening, -1, 1, "_scale", std::move(adjustAction), 0.01),
                      100.0f);
}

// The lower end is fixed at 0 and the step at 1; the opening value and the upper end vary by
// filter.
Parameter radius(double opening, double maximum, QString adjustAction)
{
    return row("radius", "Radius", "inputRadius", opening, 0, maximum, "_radius", std::move(adjustAction));
}

// An angle slider in degrees, passed as degrees × 0.0174 radians.
Parameter angle(double minimum, double maximum, QString adjustAction)
{
    Parameter made = row("angle", "Angle", "inputAngle", 0, minimum, maximum, "_angle", std::move(adjustAction));
    // The conversion runs when the slider is read, so last-done values are compared in radians. An
    // angle of 180 becomes 3.132.
    made.convert = ZVEffectFilterManager::scaledInDoubleBy(0.0174);
    return made;
}

// A palette with a rope for its centre; its steps are named per slider.
Declaration centred(const char* identifier, const char* prefix, const char* filter,
                    std::vector<Parameter> parameters)
{
    // Copied before the vector is moved into the call below, which would leave front() with
    // nothing to read. It also means the list must hold at least one parameter. The name serves as
    // the fallback for steps without their own.
    const QString adjust = parameters.front().adjustAction;
    return ZVEffectFilterManager::centredDeclaration(QLatin1String(identifier), QLatin1String(prefix),
                                                     QLatin1String(filter), std::move(parameters), adjust);
}

// Displacement and Glass: a scale alone, no centre, cancelled by their own action.
Declaration scaled(const char* identifier, const char* prefix, const char* filter, double opening, double maximum)
{
    const QString p = QLatin1String(prefix);
    // With hasCenter left alone, no rope row is declared here and no centre is passed to the chain
    // from a control.
    Declaration d{.identifier = QLatin1String(identifier), .prefix = p, .filters = {QLatin1String(filter)}};
    d.parameters = {row("scale", "Scale", "inputScale", opening, 0, maximum, "_scale", {})};
    d.openingRunsSliderAction = true;
    // The names are given by position. The empty ninth entry is the one for a moved rope, which
    // these palettes do not have; the tenth reports a changed image well.
    d.names = {p + "_scaleSliderAction:", p + "_scaleAdjustButtonAction:", p + "_resetAction:", p + "_okAction:",
               p + "_cancelAction:", p + "_updateValueFields", p + "_applyFilter:", p + "_filterThreadEnded", {},
               p + "_imageHasChanged:"};
    return d;
}

// Smooth value noise of two octaves on a lattice that wraps, so the texture tiles.
void drawSmoothTexture(QPainter& painter, const QSize& size)
{
    const auto lattice = [](int i, int j, int period) {
        // The double remainder brings negative and overrunning indices into 0 to period - 1, so
        // with a period of 8 index 8 reads the value of index 0 and opposite edges meet. The
        // period is mixed into the hash so that the two octaves do not repeat each other's
        // pattern.
        std::uint32_t h = std::uint32_t((i % period + period) % period) * 73856093u ^
                          std::uint32_t((j % period + period) % period) * 19349663u ^ std::uint32_t(period) * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        // The low 16 bits are scaled to 0 to 1 with both ends included.
        return double(h & 0xffffu) / 65535.0;
    };
    const auto octave = [&](double x, double y, int cell) {
        // The number of lattice cells across the texture: 256 / 32 gives 8, and 256 / 16 gives 16.
        const int period = kTextureSize / cell;
        const double fx = x / cell, fy = y / cell;
        const int i = int(std::floor(fx)), j = int(std::floor(fy));
        // Eases the blend so its slope is zero at the lattice lines; a plain linear blend would
        // show creases there. The values 0, 0.5 and 1 map to themselves.
        const auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
        const double u = smooth(fx - i), v = smooth(fy - j);
        const double top = lattice(i, j, period) * (1 - u) + lattice(i + 1, j, period) * u;
        const double bottom = lattice(i, j + 1, period) * (1 - u) + lattice(i + 1, j + 1, period) * u;
        return top * (1 - v) + bottom * v;
    };
    QImage texture(kTextureSize, kTextureSize, QImage::Format_RGB32);
    for (int y = 0; y < kTextureSize; ++y) {
        // The cast relies on Format_RGB32 storing one 32-bit QRgb for each pixel.
        auto* line = reinterpret_cast<QRgb*>(texture.scanLine(y));
        for (int x = 0; x < kTextureSize; ++x) {
            // The weights add up to 1, so the sum stays within 0 to 1 and the grey below within 0
            // to 255. The coarse octave dominates and the finer one adds detail.
            const double value = 0.65 * octave(x, y, 32) + 0.35 * octave(x, y, 16);
            const int grey = int(std::lround(value * 255.0));
            line[x] = qRgb(grey, grey, grey);
        }
    }
    // Stretches the texture to whatever size the painter is asked for, which need not be the size
    // it was registered with.
    painter.drawImage(QRect(QPoint(0, 0), size), texture);
}

QImage glassTexture()
{
    // Registration happens on the first request and no more than once, even when several threads
    // ask together. Later calls go straight to the lookup by name.
    static std::once_flag once;
    std::call_once(once, [] {
        UmbraImages::registerImage(ZVDistortionFiltersManager::glassTextureName, {kTextureSize, kTextureSize},
                                   drawSmoothTexture);
    });
    return UmbraImages::imageNamed(ZVDistortionFiltersManager::glassTextureName);
}

} // namespace

// blocks() is static, so it can be called here before the object's own members exist.
ZVDistortionFiltersManager::ZVDistortionFiltersManager()
    : ZVEffectFilterManager(QStringLiteral("ZVDistortionFiltersManager"), blocks())
{
}

// Each push_back takes the next index, so a palette added or moved here needs the same change in
// the Filter enum; otherwise the Glass and GlassLozenge tests would reach the wrong palette.
std::vector<Declaration> ZVDistortionFiltersManager::blocks()
{
    std::vector<Declaration> blocks;

    // Radius 0 and scale 0 equal the zeros that openPalette stores as last done, which is why the
    // first slider action returns without a preview.
    Declaration bump = centred("Bump Distortion", "bump", "CIBumpDistortion",
                               {radius(0, 600, "bump_radiusAdjustButton:"),
                                unitScale(0, "bump_scaleAdjustButton:")});
    // Replaces the common "bump_sliderAction:" that centred() filled in.
    bump.names.sliderAction = "bump_radiusSliderAction:";
    blocks.push_back(bump);

    // Any non-empty okCrop adds a crop filter at the end of the commit chain. previewCrop is a
    // separate field and is left as it is.
    Declaration splash = centred("Circle Splash Distortion", "circlesplash", "CICircleSplashDistortion",
                                 {radius(150, 1000, "circlesplash_radiusAdjustButtonAction:")});
    // OK cuts the splash to the union of layer and canvas; the preview is not cut.
    splash.okCrop = QStringLiteral("0 0 0 0");
    blocks.push_back(splash);

    blocks.push_back(centred("Circular Wrap Distortion", "circularwrap", "CICircularWrap",
                             {radius(150, 600, "circularwrap_radiusAdjustButtonAction:"),
                              angle(-180, 180, "circularwrap_angleAdjustButtonAction:")}));

    Declaration displacement = scaled("Displacement Distortion", "displacement", "CIDisplacementDistortion", 50, 200);
    // The well's data becomes the first entry of the inputs list, so a dropped image changes that
    // list and triggers a preview. While the well is empty no preview runs.
    displacement.imageWells = {{.name = "imageView", .caption = "Image", .inputKey = "inputDisplacementImage",
                                .openingImage = ZVFilterPaletteImahgeView::lightballImageName,
                                .previewKey = "_ciimage"}};
    blocks.push_back(displacement);

    // Its texture and centre are set in configureChain.
    blocks.push_back(scaled("Glass Distortion", "glass", "CIGlassDistortion", 200, 500));

    blocks.push_back(centred("Hole Distortion", "holedist", "CIHoleDistortion",
                             {radius(150, 1000, "holedist_radiusAdjustButtonAction:")}));
    blocks.push_back(centred("Pinch Distortion", "pinchdist", "CIPinchDistortion",
                             {radius(0, 1000, "pinchdist_radiusAdjustButtonAction:"),
                              unitScale(0, "pinchdist_scaleAdjustButtonAction:")}));
    // Refraction steps by 0.05 and is shown times 20, so one step changes the display by about
    // one: the opening 1.7 reads as 34.
    blocks.push_back(centred(
        "Torus Lens Distortion", "toruslens", "CITorusLensDistortion",
        {radius(160, 500, "toruslens_radiusAdjustButtonAction:"),
         row("width", "Width", "inputWidth", 80, 0, 200, "_width", "toruslens_widthAdjustButtonAction:"),
         shownTimes(row("refraction", "Refraction", "inputRefraction", 1.7, -5, 5, "_refraction",
                        "toruslens_refractionAdjustButtonAction:", 0.05),
                    20.0f)}));

    // Twirl and Vortex open on last-done values equal to their defaults: no preview.
    Declaration twirl = centred("Twirl Distortion", "twirldist", "CITwirlDistortion",
                                {radius(300, 500, "twirldist_radiusAdjustButtonAction:"),
                                 angle(-720, 720, "twirldist_angleAdjustButtonAction:")});
    // One entry for each parameter, in converted units; a list of another length is ignored in
    // favour of zeros. It must follow the opening values above: radius 300, and angle 0, which
    // converts to 0.
    twirl.openingLastDone = {300, 0};
    blocks.push_back(twirl);
    Declaration vortex = centred("Vortex Distortion", "vortexdist", "CIVortexDistortion",
                                 {radius(300, 800, "vortexdist_radiusAdjustButtonAction:"),
                                  angle(-720, 720, "vortexdist_angleAdjustButtonAction:")});
    vortex.openingLastDone = {300, 0};
    blocks.push_back(vortex);

    // Built without angle() because it runs from 0 to 360 and uses the full-precision factor,
    // turning 180 into 3.14159.
    Parameter bearing = row("angle", "Angle", "inputAngle", 0, 0, 360, "_angle", "linearbump_angleAdjustButton:");
    bearing.convert = scaledInDoubleBy(std::numbers::pi / 180.0);
    Declaration linear = centred("Linear Bump Distortion", "linearbump", "CIBumpDistortionLinear",
                                 {radius(300, 600, "linearbump_radiusAdjustButton:"), bearing,
                                  unitScale(0.5, "linearbump_scaleAdjustButton:")});
    // The end of a preview then leaves the progress bar alone instead of setting it to 100.
    linear.endOfPreviewSetsProgress = false;
    blocks.push_back(linear);

    const QString g = QStringLiteral("glassloz");
    Declaration lozenge{.identifier = "Glass Lozenge Distortion", .prefix = g, .filters = {QStringLiteral("CIGlassLozenge")}};
    Parameter lozengeRadius = radius(100, 1000, {});
    // Both rows share one step action, so the row is read from the button's tag: 10 and 11 for
    // radius, 20 and 21 for refraction.
    lozengeRadius.form = F::Tagged;
    Parameter refraction = row("refraction", "Refraction", "inputRefraction", 17, -50, 50, "_refraction", {});
    refraction.form = F::Tagged;
    // The slider works in tenths: 17 reaches the filter as 1.7, and the range of -50 to 50 as -5
    // to 5.
    refraction.convert = [](float value) { return value / 10.0f; };
    lozenge.parameters = {lozengeRadius, refraction};
    // Captions count from 1 and the filter's keys from 0, so Point 1 feeds inputPoint0.
    lozenge.points = {{.name = "point1", .caption = "Point 1", .inputKey = "inputPoint0", .previewKey = "_point1"},
                      {.name = "point2", .caption = "Point 2", .inputKey = "inputPoint1", .previewKey = "_point2"}};
    // The ropes' starting places count as already shown, yet the opening still previews because
    // radius 100 differs from the last-done 0.
    lozenge.pointsStartAsLastDone = true;
    lozenge.openingRunsSliderAction = true;
    lozenge.endOfPreviewSetsProgress = false;
    lozenge.names = {g + "_sliderAction:", g + "_adjustButtonAction:", g + "_resetAction:", g + "_okAction:",
                     g + "_cancelAction:", g + "_updateValueFields", g + "_applyFilter:", g + "_filterThreadEnded",
                     g + "_centerHasChanged:", {}};
    blocks.push_back(lozenge);
    return blocks;
}

QByteArray ZVDistortionFiltersManager::glassTextureData()
{
    return ZVPlatformImageView::TIFFRepresentationOf(glassTexture());
}

void ZVDistortionFiltersManager::placePoints(std::size_t filter)
{
    if (filter != GlassLozenge)
        return ZVEffectFilterManager::placePoints(filter);
    // Point 2 in the middle of the view, point 1 halfway from it to the layer's left edge.
    ZVRopeControl* second = palette(filter).points.at(1);
    // The reset has to come first, since point 1 is computed from the place point 2 has just
    // taken. Both ropes need their layer by now, which openPalette gives them before calling this.
    second->resetCenter();
    palette(filter).points.at(0)->setRopePosToLayerPoint(halfwayTowardsLeftEdge(second->vector()));
}

void ZVDistortionFiltersManager::didSetOpeningValues(std::size_t filter)
{
    // Runs before the first slider action, so the opening preview already finds the data, and
    // later previews need not encode the texture again.
    if (filter == Glass)
        m_glassLastImageDone = glassTextureData();
}

void ZVDistortionFiltersManager::configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain,
                                                const ChainValues&, bool commit)
{
    if (filter != Glass)
        return;
    // Previews refract through the kept data; OK loads the texture afresh.
    const QByteArray data = commit ? glassTextureData() : m_glassLastImageDone;
    // Called before any crop is appended, with Glass declaring a single filter, so front() is the
    // glass filter itself.
    chain.front()->setValue(ZVFilterPaletteImahgeView::engineImageFromData(data), QStringLiteral("inputTexture"));
    // The filter operation puts the work area's centre in its place.
    chain.front()->setValue(ci::Vector(-1, -1), QStringLiteral("inputCenter"));
}

void ZVDistortionFiltersManager::didCommit(std::size_t filter)
{
    // The commit chain has been built and applied by now, so the kept bytes are no longer needed.
    if (filter == Glass)
        m_glassLastImageDone.clear();
}

void ZVDistortionFiltersManager::willCancel(std::size_t)
{
    // Whichever palette is cancelled.
    m_glassLastImageDone.clear();
}
