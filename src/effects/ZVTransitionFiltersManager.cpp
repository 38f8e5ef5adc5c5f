/*
 * Describes eight transition palettes as data for the base class, then adds in configureChain the
 * inputs no slider carries: target image, colour, extent, fixed centre and shading. Dissolve alone
 * depends on the document: its neighbour image and flag are cleared as an opening begins, filled
 * once the opening values are set and read whenever a chain is configured, and the image is
 * dropped when the opening ends. The shading image is registered once per process and turned into
 * an engine image at first need.
 */
#include "effects/ZVTransitionFiltersManager.h"

#include "ci/Filter.h"
#include "controls/UmbraImages.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMCIHelpers.h"
#include "model/IMMagickWand.h"

#include <QPainter>

#include <cmath>
#include <mutex>
#include <numbers>

namespace {

using Parameter = ZVEffectFilterManager::Parameter;
using Declaration = ZVEffectFilterManager::Declaration;

// Positions in the list that blocks() returns. The overrides compare their filter index with
// these, so a palette moved in one place must move in the other.
enum Index : std::size_t { kCopyMachine, kDissolve, kFlash, kMod, kSwipe, kPageCurl, kRipple, kBarsSwipe };

// Bars Swipe uses this factor; the other palettes with an angle use 0.0174. 360 degrees becomes
// 6.283 here and 6.264 there.
constexpr float kRadiansPerDegree = float(std::numbers::pi / 180.0);
// The shading varies along the 128 columns; the 8 rows are alike.
constexpr QSize kShadingSize(128, 8);

// One slider: stepped by one with the palette's tagged buttons, clamped to its range.
Parameter slider(const char* name, const char* caption, const char* key, double defaultValue, double minimum,
                 double maximum, std::function<float(float)> convert = [](float s) { return s; })
{
    // The name also makes the preview key, so time gives _time. Default and range are in slider
    // units, before the conversion.
    return {.name = QLatin1String(name), .caption = QLatin1String(caption), .inputKey = QLatin1String(key),
            .defaultValue = defaultValue, .minimum = minimum, .maximum = maximum, .step = 1,
            .form = ZVEffectFilterManager::AdjustForm::Tagged,
            .convert = std::move(convert),
            .previewKey = QLatin1Char('_') + QLatin1String(name)};
}

// The slider value divided, in single precision.
std::function<float(float)> over(float divisor)
{
    // The divisor is captured by copy because the function outlives this call.
    return [divisor](float s) { return s / divisor; };
}

// Runs the transition from 0 to 1: the slider at 37 gives 0.37.
Parameter time() { return slider("time", "Time", "inputTime", 0, 0, 100, over(100)); }

Parameter angle(double defaultValue, double minimum, double maximum, float factor)
{
    return slider("angle", "Angle", "inputAngle", defaultValue, minimum, maximum,
                  ZVEffectFilterManager::scaledBy(factor));
}

Declaration transition(const char* identifier, const char* prefix, const char* filter,
                       std::vector<Parameter> parameters, bool centred = false)
{
    // The prefix names one action for all of the palette's buttons, such as
    // swipe_adjustButtonAction:, which goes with the Tagged form that slider() sets.
    const QString p = QLatin1String(prefix);
    Declaration d = ZVEffectFilterManager::centredDeclaration(QLatin1String(identifier), p, QLatin1String(filter),
                                                              std::move(parameters), p + "_adjustButtonAction:");
    d.hasCenter = centred;
    d.centerStartsAsLastDone = centred;
    // Without a centre there is no rope to report a move, so its handler's name is emptied too.
    if (!centred)
        d.names.centerChanged.clear();
    return d;
}

// The generator's image has no bounds, so a result built on it may need limiting; Dissolve appends
// a crop for this.
ci::Image constantColor(const ci::Color& color)
{
    auto generator = ci::Filter::filterWithName(QStringLiteral("CIConstantColorGenerator"));
    generator->setDefaults();
    generator->setValue(color, QStringLiteral("inputColor"));
    return generator->outputImage();
}

// Lists the palettes whose filter is given an inputExtent in configureChain; a new palette that
// works over an area has to be added here.
bool hasPlaceholderExtent(std::size_t filter)
{
    return filter == kCopyMachine || filter == kSwipe || filter == kPageCurl || filter == kFlash || filter == kRipple;
}

// Called by the constructor and again by defaultShadingImage(). The flag is shared by all
// instances, so the calls after the first do nothing.
void registerShadingImage()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A grey row (2 × grey is the factor: mid grey leaves the colour) with
        // a soft highlight towards the lit side and darker edges.
        UmbraImages::registerImage(ZVTransitionFiltersManager::shadingImageName, kShadingSize,
                                   [](QPainter& p, const QSize& s) {
                                       for (int x = 0; x < s.width(); ++x) {
                                           // Taken at the column's centre, so u runs from 0.0039
                                           // to 0.9961, equally far from both ends.
                                           const double u = (x + 0.5) / s.width();
                                           const double lit = std::exp(-std::pow((u - 0.35) / 0.14, 2));
                                           const double edge = 0.18 * std::pow(2 * u - 1, 2);
                                           // The highlight peaks near u = 0.35 with grey 205, and
                                           // both ends come to 72. The factor stays between 0.28
                                           // and 0.82, so the grey needs no clamping for QColor.
                                           const int grey = int(std::lround(255 * (0.46 + 0.36 * lit - edge)));
                                           p.fillRect(QRect(x, 0, 1, s.height()), QColor(grey, grey, grey));
                                       }
                                   });
    });
}

} // namespace

// blocks() is evaluated before the base class is constructed, so it has to be static and free of
// members.
ZVTransitionFiltersManager::ZVTransitionFiltersManager()
    : ZVEffectFilterManager(QStringLiteral("ZVTransitionFiltersManager"), blocks())
{
    registerShadingImage();
}

std::vector<Declaration> ZVTransitionFiltersManager::blocks()
{
    const float older = kOlderAngleFactor;
    // Opacity may go past 1: the default 130 is passed as 1.3 and the upper end as 3.
    Declaration copyMachine = transition("Copy Machine", "copymachine", "CICopyMachineTransition",
                                         {time(), angle(0, 0, 360, older),
                                          slider("width", "Width", "inputWidth", 200, 0, 500),
                                          slider("opacity", "Opacity", "inputOpacity", 130, 0, 300, over(100))});
    copyMachine.okArmsLastFilter = false;

    Declaration dissolve = transition("Dissolve", "dissolve", "CIDissolveTransition", {time()});
    dissolve.okArmsLastFilter = false;
    // The first preview always runs, even at time 0.
    dissolve.openingLastDone = {-1.0f};

    // Radius is divided by 10 and the rest by 100, so the defaults reach the filter as 2.58, 0.5,
    // 1.38 and 0.85.
    Declaration flash = transition(
        "Flash", "flash", "CIFlashTransition",
        {time(), slider("radius", "Radius", "inputMaxStriationRadius", 25.8, 0, 100, over(10)),
         slider("strength", "Strength", "inputStriationStrength", 50, 0, 300, over(100)),
         slider("contrast", "Contrast", "inputStriationContrast", 138, 0, 500, over(100)),
         slider("threshold", "Threshold", "inputFadeThreshold", 85, 0, 100, over(100))},
        true);

    // Radius and compression pass undivided. The starting angle is 115 × 0.0174, about 2.0
    // radians.
    Declaration mod = transition("Mod", "mod", "CIModTransition",
                                 {time(), angle(115, -360, 360, older),
                                  slider("radius", "Radius", "inputRadius", 150, 1, 200),
                                  slider("compression", "Compression", "inputCompression", 300, 100, 800)});

    // Width stops at 0.1 rather than 0, so the filter is not asked for a swipe of no width; Page
    // Curl's radius stops at 0.01 in the same way.
    Declaration swipe = transition("Swipe", "swipe", "CISwipeTransition",
                                   {time(), angle(0, -180, 180, older),
                                    slider("width", "Width", "inputWidth", 300, 0.1, 800),
                                    slider("opacity", "Opacity", "inputOpacity", 0, 0, 100, over(100))});

    Declaration pageCurl = transition("Page Curl", "pagecurl", "CIPageCurlTransition",
                                      {time(), angle(0, -180, 180, older),
                                       slider("radius", "Radius", "inputRadius", 100, 0.01, 200)});
    pageCurl.okCrop = QStringLiteral("0 0 0 0");

    // Scale is signed, with 0 in the middle of the slider, and starts at its upper end.
    Declaration ripple = transition("Ripple", "ripple", "CIRippleTransition",
                                    {time(), slider("width", "Width", "inputWidth", 100, 10, 300),
                                     slider("scale", "Scale", "inputScale", 50, -50, 50)},
                                    true);

    // The start of 180 degrees gives π here; the older factor would give 3.132.
    Declaration barsSwipe = transition("Bars Swipe", "barsswipe", "CIBarsSwipeTransition",
                                       {time(), angle(180, 0, 360, kRadiansPerDegree),
                                        slider("width", "Width", "inputWidth", 30, 2, 300),
                                        slider("offset", "Offset", "inputBarOffset", 10, 1, 100)});
    barsSwipe.okArmsLastFilter = false;
    barsSwipe.endOfPreviewSetsProgress = false;

    // In the order of the Palette indices above.
    return {copyMachine, dissolve, flash, mod, swipe, pageCurl, ripple, barsSwipe};
}

// If the named image cannot be had, the result is empty and nothing is kept, so the next call
// tries again.
const ci::Image& ZVTransitionFiltersManager::defaultShadingImage()
{
    if (!m_shadingImage) {
        registerShadingImage();
        // On a little-endian machine this format lies in memory as blue, green, red, alpha, which
        // is what BGRA8 declares below. The QImage ends with this block, so the engine image needs
        // its own copy of the pixels.
        const QImage image =
            UmbraImages::imageNamed(shadingImageName).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (!image.isNull())
            m_shadingImage = ci::Image::imageWithBitmapCopy(image.constBits(), image.bytesPerLine(), image.width(),
                                                            image.height(), ci::PixelFormat::BGRA8);
    }
    return m_shadingImage;
}

// Returns an empty image when the layer or document is missing, when the layer is not in the list
// and when nothing above it has pixels. didSetOpeningValues takes empty as the sign to dissolve to
// black.
ci::Image ZVTransitionFiltersManager::neighbourImageAbove(const std::shared_ptr<IMBaseLayer>& layer,
                                                          ZVDocument* document)
{
    if (!layer || !document)
        return {};
    IMMagickWand& model = document->magickWand();
    // The model lists top first, each group before its children; read
    // backwards, the entries after the layer are those above it.
    const IMMagickWand::LayerList list = model.layersList();
    // With the list A, B, C and the layer B, the backwards search stops at B and the loop below
    // then visits A; C lies beneath and is not considered.
    const auto at = std::find(list.rbegin(), list.rend(), layer);
    if (at == list.rend())
        return {};
    for (auto above = std::next(at); above != list.rend(); ++above) {
        const auto pixels = std::dynamic_pointer_cast<IMBitmapLayer>(*above);
        // Groups and entries without pixels give a null image and are passed over, so the search
        // goes on upwards. The list is flat, so it also crosses the borders of groups.
        const QImage image = pixels && !(*above)->isGroupLayer() ? pixels->layerImage() : QImage();
        if (image.isNull())
            continue;
        const ci::Image made = ci::Image::imageWithBitmapCopy(image.constBits(), image.bytesPerLine(), image.width(),
                                                              image.height(), ci::PixelFormat::BGRA8);
        // The canvas height is needed to turn a canvas position into engine space.
        const platform::Rect place = canvasRectToCoreImage(
            {pixels->layerOrigin(), platform::Size(image.width(), image.height())}, model.imageSize().height);
        // Nearest sampling moves the pixels without blending neighbours.
        return made.imageByApplyingTransform(ci::AffineTransform::translation(place.origin.x, place.origin.y),
                                             ci::Sampling::Nearest);
    }
    return {};
}

// Clears an earlier opening's result first, so that layersOK() and the target cannot carry over
// into this one.
void ZVTransitionFiltersManager::openingWillDispatch(const QString&)
{
    m_layersOK = false;
    m_lowImage = {};
}

// The neighbour's pixels are a copy: not kept past the palette.
void ZVTransitionFiltersManager::openingDidEnd(const QString&) { m_lowImage = {}; }

// Searches once per opening, and the chains configured during it share that copy. Image and flag
// are set together, so the flag tells whether a neighbour was found; it stays readable after
// openingDidEnd has dropped the image.
void ZVTransitionFiltersManager::didSetOpeningValues(std::size_t filter)
{
    if (filter != kDissolve)
        return;
    m_lowImage = neighbourImageAbove(layerForEditing(), document());
    m_layersOK = bool(m_lowImage);
}

void ZVTransitionFiltersManager::configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain,
                                                const ChainValues&, bool)
{
    // The transition has to be first in the chain, as it receives the inputs set below.
    ci::Filter& transition = *chain.front();
    if (filter == kDissolve) {
        // The neighbour has bounds of its own, so no crop is appended on this path.
        if (m_layersOK) {
            transition.setValue(m_lowImage, QStringLiteral("inputTargetImage"));
            return;
        }
        // Nothing above: towards opaque black over the layer and the canvas.
        transition.setValue(constantColor(ci::Color::black()), QStringLiteral("inputTargetImage"));
        // The black target is unbounded and would leave the dissolve's result unbounded too. The
        // crop therefore goes after the transition, not before it.
        auto cut = ci::Filter::filterWithName(QStringLiteral("CICrop"));
        cut->setDefaults();
        cut->setValue(ci::Vector::fromString(QStringLiteral("0 0 0 0")), QStringLiteral("inputRectangle"));
        chain.push_back(std::move(cut));
        return;
    }
    // Both Dissolve paths have returned by now, so this clear target is for the other seven.
    transition.setValue(constantColor(ci::Color::clear()), QStringLiteral("inputTargetImage"));
    // The colour is read at each call, so a new global colour takes effect with the next chain.
    if (filter == kCopyMachine || filter == kFlash || filter == kSwipe)
        transition.setValue(primaryGlobalColor(), QStringLiteral("inputColor"));
    // The filter operation puts the union of the layer and the canvas in.
    if (hasPlaceholderExtent(filter))
        transition.setValue(ci::Vector(0, 0, 0, 0), QStringLiteral("inputExtent"));
    // Mod has no centre rope, so its centre is set here instead.
    if (filter == kMod)
        transition.setValue(ci::Vector(-1, -1), QStringLiteral("inputCenter"));
    if (filter == kPageCurl || filter == kRipple)
        transition.setValue(defaultShadingImage(), QStringLiteral("inputShadingImage"));
}
