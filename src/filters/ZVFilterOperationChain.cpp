// The chain evaluation of ZVFilterOperation: the rules that make each filter
// behave on a layer (placeholder crops, centres and extents from the layer
// and the canvas, compositions, clamping, unbounded results cut to the
// canvas), and the operation's image utilities.
#include "filters/ZVFilterOperation.h"

#include "app/ZVOpenGLInfoProvider.h"
#include "ci/Geometry.h"
#include "ci/Vector.h"
#include "document/ZVDocument.h"
#include "filters/ZVFiltersController.h"
#include "filters/ZVQCCompositionsManager.h"
#include "model/IMBitmapLayer.h"
#include "model/IMCIHelpers.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandServices.h"
#include "model/IMSelectionServices.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

namespace {

const QString kInputImage = QStringLiteral("inputImage");
const QString kOutputImage = QStringLiteral("outputImage");

// The rectangle goes through text with %f, so each number is rounded to six decimals before the
// vector is parsed: a width of 0.1234567 arrives as 0.123457. The order is x, y, width, height,
// the same order that isPlaceholderCrop sees printed back.
ci::Vector vectorFromRectText(const platform::Rect& r)
{
    return ci::Vector::fromString(
        QString::asprintf("%f %f %f %f", r.origin.x, r.origin.y, r.size.width, r.size.height));
}

// Reads the result by key, so the inputs must already be set on the filter: the callers below set
// inputImage first and ask for the output afterwards.
ci::Image outputOf(const ci::Filter& filter)
{
    return filter.valueForKey(kOutputImage).toImage();
}

// Builds a one-off filter and takes its output. An unknown name gives a null image instead of a
// crash, and the null then travels down the chain as the current image.
ci::Image applied(const QString& name, const ci::ValueMap& inputs)
{
    auto filter = ci::Filter::filterWithName(name, inputs);
    return filter ? filter->outputImage() : ci::Image();
}

ci::Image sourceOver(const ci::Image& image, const ci::Image& background)
{
    return applied(QStringLiteral("ZVSourceOverCompositing"),
                   {{kInputImage, image}, {QStringLiteral("inputBackgroundImage"), background}});
}

ci::Image clamped(const ci::Image& image)
{
    return applied(QStringLiteral("ZVClampColorsFilter"), {{kInputImage, image}});
}

ci::Image cropped(const ci::Image& image, const ci::Vector& rectangle)
{
    return applied(QStringLiteral("CICrop"), {{kInputImage, image}, {QStringLiteral("inputRectangle"), rectangle}});
}

} // namespace

// The name is tested first, so the rectangle is read from crop filters alone. The match is on the
// exact printed text: "[0 0 0 0]" matches, "[0 0 10 10]" is a real crop and is left as it is.
bool ZVFilterOperation::isPlaceholderCrop(const ci::Filter& filter, const QString& text)
{
    return filter.name() == QLatin1String("CICrop") &&
           filter.valueForKey(QStringLiteral("inputRectangle")).toVector().stringRepresentation() == text;
}

// The canvas height, not the height of the union, is handed to the conversion, because the layer
// may reach past the canvas while the coordinates stay relative to the canvas. A layer at -50 that
// is 200 wide, on a canvas 100 wide, gives a union from -50 to 150.
platform::Rect ZVFilterOperation::canvasUnion() const
{
    const platform::Size canvas = _document->magickWand().imageSize();
    const platform::Rect both = platform::unionRect(_layer->layerRect(), {0, 0, canvas.width, canvas.height});
    return canvasRectToCoreImage(both, canvas.height);
}

ci::Image ZVFilterOperation::cropToCanvasUnion(const ci::Image& image) const
{
    return cropped(image, vectorFromRectText(canvasUnion()));
}

// Feeds the output of one filter to the next through current. Branches that end in continue do
// their own evaluation; the others only fill in parameters and fall through to the common step.
// Values are written into the caller's filter objects and stay there after the call. A null filter
// ends the run with a null image, while an empty chain hands back the input, cut if it is
// unbounded.
ci::Image ZVFilterOperation::_actuallyPerformCIWithFilters(const FilterChain& filters, const ci::Image& inputImage,
                                                           platform::Size workAreaSize)
{
    ci::Image current = inputImage;
    // The centre is cut to whole pixels: a work area 801 wide gives 400, not 400.5.
    const double cx = std::trunc(workAreaSize.width / 2);
    const double cy = std::trunc(workAreaSize.height / 2);
    const platform::Rect canvas = canvasUnion();
    IMMagickWand& model = _document->magickWand();

    for (const FilterPointer& filter : filters) {
        if (!filter)
            return {};
        const QString name = filter->name();
        if (isPlaceholderCrop(*filter, QStringLiteral("[0 0 0 0]"))) {
            filter->setValue(vectorFromRectText(canvas), QStringLiteral("inputRectangle"));
        } else if (isPlaceholderCrop(*filter, QStringLiteral("[-2 -2 -2 -2]"))) {
            // This crop returns to the extent of the image that entered the chain, not of current,
            // so it undoes the growth caused by the filters before it, a blur for example.
            filter->setValue(ci::Vector::fromRect(inputImage.extent()), QStringLiteral("inputRectangle"));
        } else if (name == QLatin1String("CIGlassDistortion")) {
            filter->setValue(ci::Vector(cx, cy), QStringLiteral("inputCenter"));
        } else if (name == QLatin1String("CICopyMachineTransition") || name == QLatin1String("CISwipeTransition") ||
                   name == QLatin1String("CIPageCurlTransition") || name == QLatin1String("CIFlashTransition") ||
                   name == QLatin1String("CIRippleTransition")) {
            filter->setValue(ci::Vector::fromRect(canvas), QStringLiteral("inputExtent"));
            // The flag is read by the common step of this same pass, which clears it again, so a
            // later filter in the chain is not treated as a curl.
            if (name == QLatin1String("CIPageCurlTransition"))
                _pageCurl = true;
        } else if (name == QLatin1String("CIModTransition")) {
            filter->setValue(ci::Vector(std::trunc(canvas.size.width / 2), std::trunc(canvas.size.height / 2)),
                             QStringLiteral("inputCenter"));
        } else if (name == QLatin1String("CISpotColor")) {
            // The input is kept because current is overwritten by the result, and the transparency
            // filter needs both images.
            const ci::Image original = current;
            filter->setValue(current, kInputImage);
            current = applied(QStringLiteral("ZVPreserveTransparencyFilter"),
                              {{kInputImage, outputOf(*filter)}, {QStringLiteral("inputOriginalImage"), original}});
            continue;
        } else if (name == QLatin1String("ZVReplaceColorSelectiveFilter")) {
            const ci::Image background = current;
            filter->setValue(current, kInputImage);
            // The underscored values are read back from the filter itself, which serves as their
            // carrier; two further filters apply them to its output.
            const ci::Image controlled = applied(
                QStringLiteral("CIColorControls"),
                {{kInputImage, outputOf(*filter)},
                 {QStringLiteral("inputSaturation"), filter->valueForKey(QStringLiteral("_saturation"))},
                 {QStringLiteral("inputBrightness"), filter->valueForKey(QStringLiteral("_lightness"))}});
            const ci::Image hued =
                applied(QStringLiteral("CIHueAdjust"),
                        {{kInputImage, controlled}, {QStringLiteral("inputAngle"), filter->valueForKey(QStringLiteral("_hue"))}});
            // The adjusted pixels are laid over the untouched input, so where the adjusted image
            // is transparent the original shows through.
            current = sourceOver(hued, background);
            continue;
        } else if (name == QLatin1String("ZVFooCIFilter")) {
            ZVQCCompositionsManager* host = ZVFiltersController::sharedInstance()->compositionsHost();
            const auto& sync = model.colorSyncController();
            // The embedded profile wins when there is a colour sync controller; otherwise the
            // working space of the model is used. Both ways of rendering below get the same space.
            const ci::ColorSpace space = sync ? sync->embeddedProfileColorSpace() : model.workingColorSpace();
            // Without an interface the composition is found by its id and receives this filter's
            // output. With one, the host renders from its current settings and receives the chain
            // image directly, so the filter object serves as a marker.
            if (!hasQCinterface()) {
                filter->setValue(current, kInputImage);
                current = host ? host->renderImageWithoutInterfaceFromCompositionID(
                                     QCID(), outputOf(*filter), ZVOpenGLInfoProvider::sharedInstance().maxTextureSize(),
                                     space)
                               : ci::Image();
            } else {
                current = host ? host->renderCIImageWithCurrentSettingsForCIImage(current, !_renderingPreview, space)
                               : ci::Image();
                if (current)
                    current = clamped(current);
                // The layer's opacity is worked into a preview alone: 60 percent multiplies by
                // 0.6. A commit leaves it out, so that it does not end up in the stored pixels.
                if (current && _renderingPreview)
                    current = applied(QStringLiteral("ZVOpacityFilter"),
                                      {{kInputImage, current},
                                       {QStringLiteral("inputOpacity"), double(_layer->opacity()) / 100.0}});
            }
            continue;
        } else if (name == QLatin1String("ZVColorBalanceFilter") || name == QLatin1String("ZVReflectionFilter")) {
            filter->setValue(current, kInputImage);
            current = outputOf(*filter);
            continue;
        } else if (name == QLatin1String("CIHistogram")) {
            filter->setValue(current, kInputImage);
            // From here the chain carries the bar chart in place of the picture.
            current = histoImageFromCI(outputOf(*filter));
            continue;
        } else if (name == QLatin1String("CIMotionBlur") || name == QLatin1String("CINoiseReduction")) {
            // The background spans the canvas, which a preview at a level of detail sees scaled.
            const ci::Image background =
                _lodLevel == 1.0f || !_transparentBackgroundCache
                    ? _transparentBackgroundCache
                    : _transparentBackgroundCache.imageByApplyingTransform(
                          ci::AffineTransform::scale(_lodLevel, _lodLevel));
            // At level 1, or with no cache set, the background is used as it is. At level 0.5 a
            // background of 800 by 600 is scaled to 400 by 300, to fit the reduced input it is
            // laid under.
            filter->setValue(sourceOver(current, background), kInputImage);
            current = outputOf(*filter);
            continue;
        }

        // The common step.
        if (filter->attributes().input(kInputImage)) {
            // With a selection, only its overlap with the layer curls. The selection rectangle is
            // converted with the canvas height, as in canvasUnion, so that it lines up with the
            // image.
            if (_pageCurl) {
                ci::Image front = current;
                IMSelectionServices* selection = model.selectionController();
                if (selection && selection->hasSelection()) {
                    const platform::Rect inside =
                        platform::intersectionRect(_layer->layerRect(), selection->selectionRectInViewCoordinates());
                    front = cropped(current, ci::Vector::fromRect(
                                                 canvasRectToCoreImage(inside, model.imageSize().height)));
                }
                // The same picture goes on both sides of the page, so the back shows the layer and
                // not an unset input.
                filter->setValue(front, QStringLiteral("inputBacksideImage"));
                filter->setValue(front, kInputImage);
                _pageCurl = false;
            } else {
                filter->setValue(current, kInputImage);
            }
            // Clamping at this point keeps out-of-range colours from reaching the next filter. The
            // branches above that end in continue pass by this step.
            current = clamped(outputOf(*filter));
        } else {
            // A generator fills the canvas union over the layer.
            const ci::Image transparent =
                applied(QStringLiteral("CIConstantColorGenerator"), {{QStringLiteral("inputColor"), ci::Color::clear()}});
            const ci::Image generated = sourceOver(outputOf(*filter), transparent);
            // The generated image lies on top of current, so current shows only where the
            // generator is transparent. The crop is needed because the clear background has no
            // end.
            current = cropped(sourceOver(generated, current), vectorFromRectText(canvas));
        }
    }

    // Tiles and clamps can answer an endless image. A finite one is cut only above kCropLimit: a
    // width of 128000 passes, 128001 is cut to the canvas union.
    if (current && (current.isInfinite() || shouldCropExtent(current.extent())))
        return cropToCanvasUnion(current);
    return current;
}

// The constant colour is unbounded, so the crop is what gives the image its size, with the origin
// at 0, 0.
ci::Image ZVFilterOperation::generateTransparentCIImageWithWidth(float width, float height)
{
    return ci::Image::imageWithColor(ci::Color::clear())
        .imageByCroppingToRect(ci::Rect(0, 0, double(width), double(height)));
}

ci::Image ZVFilterOperation::histoImageFromCI(const ci::Image& histogram)
{
    if (!histogram || ci::isNullRect(histogram.extent()) || histogram.isInfinite())
        return {};
    const ci::Rect extent = histogram.extent();
    const int n = int(extent.size.width);
    if (n <= 0)
        return {};
    // Four bytes for each column in a single row, so the buffer size is also the row stride: 256
    // columns take 1024 bytes.
    std::vector<std::uint8_t> row(std::size_t(n) * 4);
    safeRender(IMCIRenderingContext(), histogram, row.data(), row.size(), {extent.origin.x, extent.origin.y, double(n), 1},
               ci::PixelFormat::ARGB8, {});

    constexpr int kHeight = 100;
    QImage channels[3];
    const QColor colours[3] = {Qt::red, Qt::green, Qt::blue};
    for (int c = 0; c < 3; ++c) {
        channels[c] = QImage(n, kHeight, QImage::Format_ARGB32_Premultiplied);
        channels[c].fill(Qt::transparent);
        QPainter painter(&channels[c]);
        for (int i = 0; i < n; ++i) {
            // Byte 0 of a pixel is alpha, hence the + 1: c = 0, 1, 2 reads red, green, blue. A
            // byte of 51 gives 51 / 255 * 100 = 20, a bar from y = 80 down to 100.
            const double bar = row[std::size_t(i) * 4 + 1 + c] / 255.0 * kHeight;
            // Bars stand on the bottom edge.
            painter.fillRect(QRectF(i, kHeight - bar, 1, bar), colours[c]);
        }
    }
    QImage picture(n, kHeight, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        // Drawn at partial opacity, the three charts mix where they overlap; at full opacity blue,
        // drawn last, would hide the others.
        painter.setOpacity(0.7);
        for (const QImage& channel : channels)
            painter.drawImage(0, 0, channel);
    }
    // Qt stores this format as a 32-bit number, which lies in memory as B, G, R, A on a
    // little-endian machine. The pixels are copied because picture is destroyed on return.
    return ci::Image::imageWithBitmapCopy(picture.constBits(), picture.bytesPerLine(), n, kHeight,
                                          ci::PixelFormat::BGRA8);
}

ci::Image ZVFilterOperation::layerCIImageForHist()
{
    ZVRenderer* render = renderer();
    if (!render)
        return {};
    render->enableCPUDataTransfer();
    const bool wasVisible = _layer->isVisible();
    // A hidden layer is shown for the length of the render, so that its histogram can still be
    // taken. Visibility and the data transfer are put back before the mask is looked at, so both
    // returns below leave them as they were.
    _layer->setVisible(true);
    const ZVView* view = currentView();
    ci::Image image = render->imageForLayerVisibleRect(_layer, _layer->layerRect(), view ? view->zoom() : 1.0f, 10);
    _layer->setVisible(wasVisible);
    render->disableCPUDataTransfer();
    if (!_maskImage)
        return image;
    // Cropped back to the layer: the clear background has no end, and a
    // histogram counts only a finite area.
    return applied(QStringLiteral("CIBlendWithMask"),
                   {{kInputImage, image},
                    {QStringLiteral("inputBackgroundImage"),
                     applied(QStringLiteral("CIConstantColorGenerator"), {{QStringLiteral("inputColor"), ci::Color::clear()}})},
                    {QStringLiteral("inputMaskImage"), _maskImage}})
        .imageByCroppingToRect(image.extent());
}
