#pragma once

// The histograms of the Levels and Curves palettes, read back from the
// engine: "CIHistogram" of the image (256 buckets, each channel's heights
// scaled so the largest bucket of any channel is 1), made opaque by
// "ZVResetAlphaFilter", rendered as one row of 8-bit ARGB in Generic RGB
// through the canvas's context.
//
//   const auto heights = histogramHeights(operation.layerCIImageForHist(), view.ciContext());
//   if (heights) ... (*heights)[0][i] is red bucket i, 0 to 255
//   QImage red = histogramChannelImage((*heights)[0], Qt::red, {256, 100}, 100);

#include "ci/Context.h"
#include "ci/Image.h"

#include <QColor>
#include <QImage>

#include <array>
#include <cstdint>
#include <optional>

using HistogramHeights = std::array<std::array<std::uint8_t, 256>, 3>; // red, green, blue

// None when the engine has no histogram filter. A row narrower than 256
// pixels is read as far as it goes, the buckets past it counting 0.
std::optional<HistogramHeights> histogramHeights(const ci::Image& image, const ci::Context& context);
// The bucket heights held by a rendered histogram row.
HistogramHeights histogramRowHeights(const ci::Image& row, const ci::Context& context);

// One channel's filled polygon (0, 0), (i, height_i / 255 × fullHeight) for
// each bucket, (255, 0), in y-up coordinates: row y of the image is y above
// its bottom, so a view's flipped painting shows it upright.
QImage histogramChannelImage(const std::array<std::uint8_t, 256>& heights, const QColor& colour,
                             const QSize& imageSize, double fullHeight);
