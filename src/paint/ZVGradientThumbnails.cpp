/*
 * Builds a small gradient picture as a chain of image filters (gradient, crop, gamma) and turns it
 * into a bitmap kept on the gradient. The first function only assembles the chain and returns its
 * output. The second moves that output, checks its extent and renders it into a QImage, which
 * replaces the stored thumbnail only at the very end.
 */
#include "paint/ZVGradientThumbnails.h"

#include "ci/Filter.h"
#include "model/IMCIHelpers.h"
#include "paint/ZVGradientFilter.h"

#include <QImage>

ci::Image getGradient(const TinctGradient& gradient, int type, platform::Size size)
{
    const float w = float(size.width);
    const float h = float(size.height);
    QString name = QStringLiteral("ZVGradientFilterLinear");
    int start[2] = {0, 0};
    int end[2] = {int(w), 0};
    // At 40 x 40 the line runs from (20, 20) to (20, 0) for an angle gradient, from (20, 20) to
    // (40, 20) for a radial one and from (0, 0) to (40, 0) otherwise.
    if (type == TinctGradient::AngularType) {
        name = QStringLiteral("ZVGradientFilterSwept");
        start[0] = int(w / 2), start[1] = int(h / 2);
        end[0] = int(w / 2), end[1] = 0;
    } else if (type == TinctGradient::RadialType) {
        name = QStringLiteral("ZVGradientFilterRadius");
        start[0] = int(w / 2), start[1] = int(h / 2);
        end[0] = int(w), end[1] = int(h / 2);
    }
    ZVGradientFilterLinear::registerFilter();
    ZVGradientFilterRadius::registerFilter();
    ZVGradientFilterSwept::registerFilter();
    const auto filter = std::dynamic_pointer_cast<ZVGradientFilter>(ci::Filter::filterWithName(name));
    if (!filter)
        return {};
    filter->initFilter();
    filter->setGradientStopsWithStopArray(gradient.colorStops());
    filter->setStartFromX(start[0], start[1]);
    filter->setEndFromX(end[0], end[1]);
    filter->setDither(0);

    // The crop sets the bounds that generateThumbnailForGradient later reads back as the extent.
    auto crop = ci::Filter::filterWithName("CICrop");
    crop->setValue(filter->outputImage(), "inputImage");
    crop->setValue(ci::Vector(0, 0, w, h), "inputRectangle");
    auto gamma = ci::Filter::filterWithName("CIGammaAdjust");
    gamma->setValue(crop->outputImage(), "inputImage");
    // A power above 1 darkens the middle tones and keeps 0 and 1: 0.5 becomes about 0.29.
    gamma->setValue(1.8, "inputPower");
    return gamma->outputImage();
}

void generateThumbnailForGradient(TinctGradient& gradient, platform::Size size)
{
    auto move = ci::Filter::filterWithName("CIAffineTransform");
    move->setValue(getGradient(gradient, gradient.gradientType(), size), "inputImage");
    move->setValue(ci::AffineTransform::translation(6, 9), "inputTransform");
    const ci::Image moved = move->outputImage();
    if (moved.isNull())
        return;
    const ci::Rect extent = moved.extent();
    const auto fits = [](double side) { return side >= 1 && side <= 100; };
    if (extent.origin.x < 0 || extent.origin.y < 0 || !fits(extent.size.width) || !fits(extent.size.height))
        return;
    QImage thumbnail(int(extent.size.width), int(extent.size.height), QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::transparent);
    // Rendering exactly the extent puts its corner, (6, 9) after the move, at the bitmap's origin.
    // BGRA8 is the byte order of ARGB32 on little-endian machines.
    IMCIRenderingContext().render(moved, thumbnail.bits(), thumbnail.bytesPerLine(), extent,
                                  ci::PixelFormat::BGRA8);
    gradient.setThumbnail(thumbnail);
}
