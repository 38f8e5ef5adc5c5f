/*
 * Describes seven palettes as data for ZVEffectFilterManager and supplies the filter inputs that
 * do not come from their controls: the global colours, the layer's middle, and the clouds' seed
 * and texture. The base class gets the table from blocks() and calls back through configureChain
 * for each run and through the hooks for opening, reset, commit and cancel. Clouds carries state
 * between these calls: m_texture holds the noise, and m_textureUsed tells whether it may be
 * refilled. Opening draws the seed and texture, previews and OK read them, and a commit marks the
 * texture as used.
 */
#include "effects/ZVGeneratorFiltersManager.h"

#include "app/ZVApplication.h"
#include "app/ZVShellServices.h"
#include "ci/ColorSpace.h"
#include "ci/Filter.h"
#include "controls/UmbraImages.h"
#include "controls/ZVPlatformColorWell.h"
#include "document/ZVDocument.h"
#include "effects/ZVCloudsKernel.h"
#include "effects/ZVCloudsNoise.h"
#include "effects/ZVEffectsFilters.h"
#include "effects/ZVNoiseTable.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVColor.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "paint/ZVSmartColorWellView.h"

#include <QPainter>

#include <cmath>
#include <mutex>

namespace {

using Parameter = ZVEffectFilterManager::Parameter;
using Declaration = ZVEffectFilterManager::Declaration;
using F = ZVEffectFilterManager::AdjustForm;

// Random draws are reduced by remainder, so the clouds' seed runs from 0 to 1022 and the texture's
// from 0 to 1976436. Both fit a signed 32-bit integer, so the casts after the draws lose nothing.
constexpr std::uint32_t kSeedModulus = 1023;
constexpr std::uint32_t kTextureSeedModulus = 1976437;
constexpr int kBundleTextureSize = 256;

// Value fields: "%d" of the value, of the value × 100 or × 10, in single precision.
std::function<QString(float)> fieldTimes(float factor)
{
    // The cast drops the fraction and does not round: 0.999 with a factor of 100 reads 99.
    return [factor](float value) { return QString::number(int(value * factor)); };
}

Parameter whole(const char* name, const char* caption, const char* key, double minimum, double maximum,
                double defaultValue, const char* previewKey)
{
    return {.name = name, .caption = caption, .inputKey = key, .defaultValue = defaultValue, .minimum = minimum,
            .maximum = maximum, .step = 1, .form = F::Clamped, .previewKey = previewKey};
}

// A slider of hundredths (or tenths) shown as percent (or tenths).
Parameter fine(const char* name, const char* caption, const char* key, double minimum, double maximum,
               double defaultValue, const char* previewKey, double step = 0.01)
{
    // The exact comparison works because the default argument is the same literal 0.01. A step of
    // any other value is shown in tenths, so a new step size needs its own factor here.
    return {.name = name, .caption = caption, .inputKey = key, .defaultValue = defaultValue, .minimum = minimum,
            .maximum = maximum, .step = step, .form = F::Clamped, .format = fieldTimes(step == 0.01 ? 100.0f : 10.0f),
            .previewKey = previewKey};
}

// Fills in what the five plain generator palettes have in common. hasCenter decides more than the
// centre control: it also picks the cancel action and the name of the centre handler.
Declaration generator(const char* identifier, const char* prefix, const char* filter, std::vector<Parameter> parameters,
                      bool hasCenter)
{
    const QString p = QLatin1String(prefix);
    Declaration d{.identifier = QLatin1String(identifier), .prefix = p, .filters = {QLatin1String(filter)}};
    d.parameters = std::move(parameters);
    d.hasCenter = hasCenter;
    d.centerStartsAsLastDone = hasCenter;
    d.openingRunsSliderAction = true;
    d.ignoreAdjustmentArea = true;
    // The names are positional. A palette without one of the actions keeps an empty string in that
    // place, since leaving it out would shift all the later names.
    d.names = {p + "_sliderAction:", p + "_adjustAction:", p + "_resetAction:", p + "_okAction:",
               hasCenter ? p + "_cancelAction:" : QStringLiteral("standardCancel:"), p + "_updateValueFields",
               p + "_applyFilter:", p + "_filterThreadEnded", hasCenter ? p + "_centerHasChanged:" : QString(), {}};
    return d;
}

ZVDocument* currentModelDocument(ZVDocument* fallback)
{
    // The application's current document wins; the fallback serves when there is none or it is of
    // another type. The result can still be null, so callers check it.
    auto* current = dynamic_cast<ZVDocument*>(ZVApplication::currentDocument());
    return current ? current : fallback;
}

QColor sharedColor(bool foreground)
{
    const ZVShellColors& colors = ZVShellService<ZVShellColors>::shared();
    const ZVColor::Pointer color = foreground ? colors.foregroundColor() : colors.backgroundColor();
    // Without a shared colour this answers an invalid QColor.
    return color ? color->NSColorRepresentation() : QColor();
}

} // namespace

ZVGeneratorFiltersManager::ZVGeneratorFiltersManager()
    : ZVEffectFilterManager(QStringLiteral("ZVGeneratorFiltersManager"), blocks())
{
    // Clouds and Noise run our own filters.
    registerEffectsFilters();
    // Registered here and again before the lookup in bundleTextureImage; the once flag makes the
    // repeat cost nothing.
    registerImages();
}

// Takes the preview's texture image out of the document's cache, which would otherwise keep it
// after the manager is gone.
ZVGeneratorFiltersManager::~ZVGeneratorFiltersManager() { clouds_textureWasUsed(); }

void ZVGeneratorFiltersManager::registerImages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The same kind of hash noise as the filled texture, at seed 0.
        UmbraImages::registerImage(bundleTextureName, {kBundleTextureSize, kBundleTextureSize},
                                   [](QPainter& p, const QSize& s) {
                                       QImage noise(kBundleTextureSize, kBundleTextureSize,
                                                    QImage::Format_ARGB32_Premultiplied);
                                       // The fixed seed gives the same picture each time it is
                                       // drawn. It is made at its own size and then scaled to the
                                       // size asked for.
                                       zvclouds::fillTexture(noise.bits(), std::size_t(noise.bytesPerLine()),
                                                             noise.width(), noise.height(), 0);
                                       p.drawImage(QRect(QPoint(0, 0), s), noise);
                                   });
    });
}

std::vector<Declaration> ZVGeneratorFiltersManager::blocks()
{
    std::vector<Declaration> blocks;

    // This palette has no centre control, hence the false; configureChain puts the pattern's
    // centre in the middle of the layer.
    Declaration checkerboard = generator(
        "Checkerboard", "checkerboard", "CICheckerboardGenerator",
        {whole("width", "Width", "inputWidth", 0, 800, 80, "_width"),
         fine("sharpness", "Sharpness", "inputSharpness", 0, 1, 1, "_sharpness")},
        false);
    // The generator is infinite: the crop marker cuts it to the layer and the canvas.
    checkerboard.previewCrop = QStringLiteral("0 0 0 0");
    checkerboard.okCrop = QStringLiteral("0 0 0 0");
    blocks.push_back(checkerboard);

    // The fine sliders read in hundredths: a Strength of 0.5 shows 50, and Contrast at its maximum
    // of 5 shows 500.
    blocks.push_back(generator("Lenticular Halo", "halo", "CILenticularHaloGenerator",
                               {whole("radius", "Radius", "inputHaloRadius", 0, 1000, 70, "_radius"),
                                whole("width", "Width", "inputHaloWidth", 0, 300, 87, "_width"),
                                fine("overlap", "Overlap", "inputHaloOverlap", 0, 1, 0.77, "_overlap"),
                                fine("strength", "Strength", "inputStriationStrength", 0, 3, 0.5, "_strength"),
                                fine("contrast", "Contrast", "inputStriationContrast", 0, 5, 1, "_contrast"),
                                fine("time", "Time", "inputTime", 0, 1, 0, "_time")},
                               true));

    Parameter angle = whole("angle", "Angle", "inputCrossAngle", -180, 180, 0, "_angle");
    // The literal factor, in double precision, stored in single.
    angle.convert = [](float degrees) { return float(double(degrees) * 0.0174); };
    // Opacity and Epsilon run below zero and read in hundredths, so -2 shows -200. Width passes a
    // step of 0.1 and reads in tenths, so 2.5 shows 25.
    blocks.push_back(generator("Star Shine", "startshine", "CIStarShineGenerator",
                               {whole("radius", "Radius", "inputRadius", 0, 300, 50, "_radius"),
                                whole("scale", "Scale", "inputCrossScale", 0, 100, 15, "_scale"), angle,
                                fine("opacity", "Opacity", "inputCrossOpacity", -8, 0, -2, "_opacity"),
                                fine("width", "Width", "inputCrossWidth", 0.5, 10, 2.5, "_width", 0.1),
                                fine("epsilon", "Epsilon", "inputEpsilon", -8, 0, -2, "_epsilon")},
                               true));

    // The sharpness default of 15 goes to a slider that holds it at its maximum, 1.
    blocks.push_back(generator("Stripes", "stripes", "CIStripesGenerator",
                               {whole("width", "Width", "inputWidth", 0, 800, 50, "_width"),
                                fine("sharpness", "Sharpness", "inputSharpness", 0, 1, 15, "_sharpness")},
                               true));

    // Striation Radius moves in tenths, so its default of 2.58 shows 25, the rest being cut off by
    // the field's format.
    blocks.push_back(
        generator("Sunbeams", "sunbeams", "CISunbeamsGenerator",
                  {whole("radius", "Radius", "inputSunRadius", 0, 800, 40, "_sunradius"),
                   fine("striationRadius", "Striation Radius", "inputMaxStriationRadius", 0, 10, 2.58, "_maxradius", 0.1),
                   fine("strength", "Strength", "inputStriationStrength", 0, 3, 0.5, "_strength"),
                   fine("contrast", "Contrast", "inputStriationContrast", 0, 5, 1.38, "_contrast"),
                   fine("time", "Time", "inputTime", 0, 1, 0, "_time")},
                  true));

    // Built by hand because generator() is made for slider palettes, and this one has only two
    // colour wells.
    Declaration clouds{.identifier = QStringLiteral("Clouds"), .prefix = QStringLiteral("clouds"),
                       .filters = {QStringLiteral("ZV_CIF_CMaster")}};
    // The order counts: the opening and reset hooks reach the wells by index, 0 for the start
    // colour and 1 for the end colour.
    clouds.colorWells = {{.name = "startColorWell", .caption = "Start Color", .inputKey = "inputBeginColor",
                          .previewKey = "_startColor"},
                         {.name = "endColorWell", .caption = "End Color", .inputKey = "inputEndColor",
                          .previewKey = "_endColor"}};
    clouds.openingRunsSliderAction = true;
    clouds.ignoreAdjustmentArea = true;
    clouds.endOfPreviewSetsProgress = false;
    // The same positional list as in generator(): the colour action stands in the slider action's
    // place, and the adjust and value-field entries are empty because there are no sliders.
    clouds.names = {"clouds_colorChanged:", {}, "clouds_resetAction:", "clouds_okAction:", "clouds_cancelAction:",
                    {}, "clouds_applyFilter:", "clouds_filterThreadEnded", {}, {}};
    blocks.push_back(clouds);

    // Noise takes its inputs from the palette alone, so configureChain adds nothing for it. The
    // table spans kept for its runs are released on commit and on cancel.
    Declaration noise{.identifier = QStringLiteral("Noise"), .prefix = QStringLiteral("noise"),
                      .filters = {QStringLiteral("ZV_CIF_Noise")}};
    noise.parameters = {{.name = "amount", .caption = "Amount", .inputKey = "inputAmount", .defaultValue = 25,
                         .minimum = 0, .maximum = 100, .step = 1, .form = F::Tagged, .previewKey = "_amount"}};
    noise.checkBoxes = {{.name = "monochromeButton", .title = "Monochrome", .inputKey = "inputIsMonochrome",
                         .defaultState = true, .previewKey = "_mono"}};
    noise.openingRunsSliderAction = true;
    noise.ignoreAdjustmentArea = true;
    noise.endOfPreviewSetsProgress = false;
    noise.names = {"noise_sliderAction:", "noise_adjustButtonAction:", "noise_resetAction:", "noise_okAction:",
                   "noise_cancelAction:", "noise_updateValueFields", "noise_applyFilter:", "noise_filterThreadEnded",
                   {}, {}};
    blocks.push_back(noise);
    return blocks;
}

// The chains' inputs from outside the palette, read at each preview and at OK.

void ZVGeneratorFiltersManager::configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain,
                                               const ChainValues&, bool commit)
{
    // The chain must hold at least one filter, as its front is used without a check. The
    // declarations here name one filter each, so the front is the generator itself.
    ci::Filter& generator = *chain.front();
    switch (filter) {
    case kCheckerboard: {
        // The colours are read anew on each call, so a change of the global colours shows in the
        // next preview and in the committed result.
        generator.setValue(primaryGlobalColor(), QStringLiteral("inputColor0"));
        generator.setValue(secondaryGlobalColor(), QStringLiteral("inputColor1"));
        const std::shared_ptr<IMBitmapLayer> layer = layerForEditing();
        const platform::Size size = layer ? layer->layerSize() : platform::Size();
        // The centre is cut to whole pixels: a layer of 641 × 480 gives 320 and 240. Without a
        // layer the default size is used.
        generator.setValue(ci::Vector::fromString(QString::asprintf("[%f %f]", std::trunc(size.width / 2),
                                                                    std::trunc(size.height / 2))),
                           QStringLiteral("inputCenter"));
        break;
    }
    case kStripes:
        generator.setValue(primaryGlobalColor(), QStringLiteral("inputColor0"));
        generator.setValue(secondaryGlobalColor(), QStringLiteral("inputColor1"));
        break;
    case kHalo:
    case kStarShine:
    case kSunbeams:
        // These three take a single colour; their centre comes from the palette's centre control.
        generator.setValue(primaryGlobalColor(), QStringLiteral("inputColor"));
        break;
    case kClouds:
        // Preview and OK differ in how the image is fetched and cached, not in its content: both
        // read m_texture.
        generator.setValue(commit ? clouds_textureLUTimageForOK() : clouds_textureLUTimageForPreview(),
                           QStringLiteral("inputTexture"));
        // The seed is only read here and never drawn again, so OK commits the same clouds the
        // preview showed.
        generator.setValue(double(m_cloudsSeed), QStringLiteral("inputSeed"));
        break;
    default:
        break;
    }
}

// Clouds: the wells, the seed and the texture.

std::uint32_t ZVGeneratorFiltersManager::nextRandom()
{
    // Ours alone: the C library's generator stays untouched, and two draws
    // within a second differ.
    static std::mutex lock;
    // One generator is shared by all callers and seeded once. Each draw changes its state, hence
    // the lock around the call.
    static std::mt19937 generator{std::random_device{}()};
    const std::lock_guard<std::mutex> held(lock);
    return std::uint32_t(generator());
}

// Only Clouds needs values that its declaration cannot hold, because they depend on the shared
// colours and on chance.
void ZVGeneratorFiltersManager::didSetOpeningValues(std::size_t filter)
{
    if (filter != kClouds)
        return;
    const Palette& clouds = palette(kClouds);
    // The colours are kept as well as shown, so a reset returns to those of the opening even if
    // the shared colours have changed since.
    m_startingBeginColor = sharedColor(true);
    m_startingEndColor = sharedColor(false);
    clouds.colorWells[0]->setColor(m_startingBeginColor);
    clouds.colorWells[1]->setColor(m_startingEndColor);
    // The seed is new at each opening. The texture may not be: the call below keeps one that no
    // commit has used, so a palette reopened after a cancel shows the old texture with a new seed.
    m_cloudsSeed = std::int32_t(nextRandom() % kSeedModulus);
    clouds_updateNoiseTextureWithSeed(std::int32_t(nextRandom() % kTextureSeedModulus));
}

void ZVGeneratorFiltersManager::didSetResetValues(std::size_t filter)
{
    if (filter != kClouds)
        return;
    // Reset touches the wells alone; the seed and the texture stay, so the same clouds come back
    // in their opening colours.
    deactivateCloudsWells();
    palette(kClouds).colorWells[0]->setColor(m_startingBeginColor);
    palette(kClouds).colorWells[1]->setColor(m_startingEndColor);
}

void ZVGeneratorFiltersManager::didCommit(std::size_t filter)
{
    // The kept spans serve the runs of an open palette; once it is committed they would only hold
    // memory.
    if (filter == kNoise)
        zvnoise::releaseKeptTableSpans();
    if (filter != kClouds)
        return;
    deactivateCloudsWells();
    m_startingBeginColor = m_startingEndColor = QColor();
    // Marks the texture as spent, so the next opening fills it with new noise.
    clouds_textureWasUsed();
    releaseCloudsRowSums();
}

// Cleans up like didCommit with one difference: the texture is not marked as used, so the next
// opening takes it over without computing it again.
void ZVGeneratorFiltersManager::willCancel(std::size_t filter)
{
    if (filter == kNoise)
        zvnoise::releaseKeptTableSpans();
    if (filter != kClouds)
        return;
    deactivateCloudsWells();
    m_startingBeginColor = m_startingEndColor = QColor();
    // Only the cached image goes; m_texture keeps its pixels.
    removeTextureImage(previewTextureKey);
    releaseCloudsRowSums();
}

void ZVGeneratorFiltersManager::deactivateCloudsWells()
{
    for (ZVPlatformColorWell* well : palette(kClouds).colorWells) {
        // Wells of other types have nothing to deactivate and are passed over.
        if (auto* smart = qobject_cast<ZVSmartColorWellView*>(well))
            smart->deactivateIfNeeded();
    }
}

// Has three cases: without a texture it makes and fills one, a used one is refilled in place, and
// an unused one is kept and the seed ignored. A caller that must have new noise sets m_textureUsed
// first.
void ZVGeneratorFiltersManager::clouds_updateNoiseTextureWithSeed(std::int32_t seed)
{
    if (m_texture && !m_textureUsed)
        return;
    ZVImageBuffer::Pointer buffer =
        m_texture ? m_texture->_imageBuffer() : ZVImageBuffer::initWithSize({double(kTextureSize), double(kTextureSize)});
    // Without a buffer the members stay as they were; if there is no texture at all, textureImage
    // falls back to the registered one.
    if (!buffer)
        return;
    zvclouds::fillTexture(static_cast<std::uint8_t*>(buffer->bytes()), buffer->rowBytes(), int(buffer->bufferWidth()),
                          int(buffer->bufferHeight()), std::uint32_t(seed));
    // The existing holder's pixels were rewritten directly through its buffer, so it has to be
    // told; a new holder is created from a buffer that is already filled.
    if (m_texture)
        m_texture->setImageBufferDirty(true);
    else
        m_texture = ZVLayerPixelsHolder::initWithImageBuffer(buffer);
    // From here until the texture is marked as used, further calls return early, which keeps
    // previews and OK on the same noise.
    m_textureUsed = false;
}

ci::Image ZVGeneratorFiltersManager::textureContainerImage(const QString& key)
{
    // removeTextureImage chooses its document in the same way. The two must stay alike, or a key
    // would be removed from a different document's cache than the one that holds it.
    ZVDocument* document = currentModelDocument(currentDocument());
    return document && m_texture
               ? document->magickWand().layerPixelsHolderContainerCIImage(m_texture, key, ci::ColorSpace::genericRGB())
               : ci::Image();
}

void ZVGeneratorFiltersManager::removeTextureImage(const QString& key)
{
    if (ZVDocument* document = currentModelDocument(currentDocument()))
        document->magickWand().removeCacheForUUID(key);
}

// Fetches the texture for either use. A preview's image stays cached under its key until a commit,
// a cancel or the destructor removes it, while a commit's entry is removed at once.
ci::Image ZVGeneratorFiltersManager::textureImage(const QString& key, bool forCommit)
{
    ci::Image image;
    if (m_texture) {
        // The setting is on only while the commit's image is being made and is switched off right
        // after, so previews run without it.
        if (forCommit)
            m_texture->_setWantsAccelerateFrameworkForInvert(true);
        image = textureContainerImage(key);
        if (forCommit) {
            m_texture->_setWantsAccelerateFrameworkForInvert(false);
            // Every committed run takes an image of its own.
            removeTextureImage(key);
        }
    }
    // Reached when there is no texture or no document, or when the document gives no image; the
    // clouds then use the fixed registered noise.
    if (!image) {
        image = bundleTextureImage();
        // If a texture does exist, it counts as unused and is not refilled by the next update;
        // without one the flag has no effect, as the update then makes a new texture anyway.
        m_textureUsed = false;
    }
    return image;
}

ci::Image ZVGeneratorFiltersManager::clouds_textureLUTimageForPreview() { return textureImage(previewTextureKey, false); }

ci::Image ZVGeneratorFiltersManager::clouds_textureLUTimageForOK() { return textureImage(okTextureKey, true); }

// Frees no pixels and draws nothing new: it only opens the way for the next
// clouds_updateNoiseTextureWithSeed to refill the same buffer.
void ZVGeneratorFiltersManager::clouds_textureWasUsed()
{
    removeTextureImage(previewTextureKey);
    m_textureUsed = true;
}

ci::Image ZVGeneratorFiltersManager::bundleTextureImage()
{
    registerImages();
    // The conversion gives the pixels the layout that the BGRA8 format below expects, whatever
    // format the registry returns.
    const QImage texture = UmbraImages::imageNamed(bundleTextureName).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (texture.isNull())
        return {};
    // The pixels have to be copied, since the local QImage is destroyed on return.
    return ci::Image::imageWithBitmapCopy(texture.constBits(), texture.bytesPerLine(), texture.width(),
                                          texture.height(), ci::PixelFormat::BGRA8);
}

// Repeating the last filter.

void ZVGeneratorFiltersManager::_lastConfigureFilterIfNeeded(ci::Filter& filter, const QVariantMap& info)
{
    // The base goes first and applies the recorded values; the clouds' inputs set below then
    // replace them.
    ZVEffectFilterManager::_lastConfigureFilterIfNeeded(filter, info);
    // There is no palette index here, so the clouds are recognised by their filter's name. Other
    // filters keep just what the base has set.
    if (filter.name() != QLatin1String("ZV_CIF_CMaster"))
        return;
    m_cloudsSeed = std::int32_t(nextRandom() % kSeedModulus);
    // New clouds every time, even when a cancelled palette left its texture uncommitted.
    m_textureUsed = true;
    // The order matters: the flag above lets this call refill the texture, and the refill must be
    // done before the image is fetched below.
    clouds_updateNoiseTextureWithSeed(std::int32_t(nextRandom() % kTextureSeedModulus));
    filter.setValue(clouds_textureLUTimageForOK(), QStringLiteral("inputTexture"));
    // The colours are the shared ones of this moment, not those of the last run. Where no colour
    // results, the input keeps what the base call left there.
    if (const std::optional<ci::Color> begin = CIColorFromNSColor(sharedColor(true)))
        filter.setValue(*begin, QStringLiteral("inputBeginColor"));
    if (const std::optional<ci::Color> end = CIColorFromNSColor(sharedColor(false)))
        filter.setValue(*end, QStringLiteral("inputEndColor"));
    filter.setValue(double(m_cloudsSeed), QStringLiteral("inputSeed"));
    // Comes last, after the image has been fetched, so that the next palette or repeat starts with
    // fresh noise.
    clouds_textureWasUsed();
}
