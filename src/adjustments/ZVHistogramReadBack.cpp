/*
 * Builds a two-filter chain that gives the histogram as an image row, renders that row into bytes
 * and splits it into bucket heights per channel; a separate function fills one channel as a
 * polygon. Missing filters give nullopt, while an empty or unusable row gives heights of zero.
 */
#include "adjustments/ZVHistogramReadBack.h"

#include "ci/Filter.h"
#include "model/IMCIHelpers.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

std::optional<HistogramHeights> histogramHeights(const ci::Image& image, const ci::Context& context)
{
    const auto histogram = ci::Filter::filterWithName(QStringLiteral("CIHistogram"));
    const auto opaque = ci::Filter::filterWithName(QStringLiteral("ZVResetAlphaFilter"));
    if (!histogram || !opaque)
        return std::nullopt;
    histogram->setDefaults();
    histogram->setValue(image, QStringLiteral("inputImage"));
    histogram->setValue(256.0, QStringLiteral("inputBuckets"));
    histogram->setValue(0.95, QStringLiteral("inputQuality"));
    histogram->setValue(0.0, QStringLiteral("inputScale"));
    histogram->setValue(0.0, QStringLiteral("inputRangeMin"));
    histogram->setValue(1.0, QStringLiteral("inputRangeMax"));
    opaque->setValue(histogram->valueForKey(QStringLiteral("outputImage")), QStringLiteral("inputImage"));
    return histogramRowHeights(opaque->valueForKey(QStringLiteral("outputImage")).toImage(), context);
}

HistogramHeights histogramRowHeights(const ci::Image& row, const ci::Context& context)
{
    HistogramHeights heights{};
    if (row.isNull())
        return heights;
    const ci::Rect extent = row.extent();
    // Never more than the 256 buckets the buffer holds, nor past the row.
    const double width = std::isfinite(extent.size.width) ? std::clamp(std::floor(extent.size.width), 0.0, 256.0) : 0.0;
    // An infinite or sub-pixel width has become 0 by now, so it also ends here with zeros.
    if (width < 1 || !std::isfinite(extent.origin.x) || !std::isfinite(extent.origin.y))
        return heights;
    std::array<std::uint8_t, 256 * 4> pixels{};
    safeRender(context, row, pixels.data(), std::size_t(width) * 4,
               platform::Rect(extent.origin.x, extent.origin.y, width, 1), ci::PixelFormat::ARGB8,
               ci::ColorSpace::genericRGB());
    // Each pixel is alpha, red, green, blue, so the 1 skips alpha: red of bucket 2 is byte 9.
    for (std::size_t i = 0; i < std::size_t(width); ++i)
        for (std::size_t c = 0; c < 3; ++c)
            heights[c][i] = pixels[4 * i + 1 + c];
    return heights;
}

QImage histogramChannelImage(const std::array<std::uint8_t, 256>& heights, const QColor& colour,
                             const QSize& imageSize, double fullHeight)
{
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPolygonF polygon;
    // The 256 bucket points plus one at each end, which bring the outline back to the base line.
    polygon.reserve(258);
    polygon << QPointF(0, 0);
    // One unit of x per bucket, whatever the image's width; a height of 128 with a fullHeight of
    // 100 gives a y of about 50.2.
    for (int i = 0; i < 256; ++i)
        polygon << QPointF(i, heights[std::size_t(i)] / 255.0 * fullHeight);
    polygon << QPointF(255, 0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(polygon);
    return image;
}
