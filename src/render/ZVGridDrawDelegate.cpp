#include "render/ZVGridDrawDelegate.h"

#include "platform/UserDefaults.h"
#include "render/ZVView.h"

#include <QBrush>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A line at a fractional position falls on the pixel whose centre is nearest.
double pixelOf(double position) { return std::floor(position + 0.5); }

// The indexes 0 ... count whose lines, at base + index × spacing, may fall
// within [low, high).
std::pair<qint64, qint64> indexRange(double low, double high, double base, float spacing, qint64 count)
{
    const qint64 first = std::max<qint64>(0, qint64(std::floor((low - base) / spacing)) - 1);
    const qint64 last = std::min<qint64>(count, qint64(std::ceil((high - base) / spacing)) + 1);
    return {first, last};
}

// One pixel on, one off, the first off: a period of two pixels along the line.
QBrush dottedBrush(const QColor& color, bool alongY)
{
    QImage pattern(alongY ? 1 : 2, alongY ? 2 : 1, QImage::Format_ARGB32_Premultiplied);
    pattern.fill(Qt::transparent);
    pattern.setPixelColor(alongY ? 0 : 1, alongY ? 1 : 0, color);
    return QBrush(pattern);
}

} // namespace

ZVGridDrawDelegate::Settings ZVGridDrawDelegate::Settings::fromDefaults()
{
    const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    Settings settings;
    settings.space = defaults.floatForKey(QStringLiteral("ZVGridSpaceKey"));
    const float unit = defaults.floatForKey(QStringLiteral("ZVGridSpaceUnitKey"));
    settings.unit = std::isfinite(unit) && std::fabs(unit) < 1e9f ? std::int32_t(unit) : 0;
    settings.subdivisions = defaults.integerForKey(QStringLiteral("ZVGridSubdivisionsKey"));
    return settings;
}

float ZVGridDrawDelegate::gridSpacing(float unitFactor, float space, float scale)
{
    return std::max(kMinimumSpacing, unitFactor * space * scale);
}

double ZVGridDrawDelegate::gridOriginX(double offset, float spacing)
{
    return std::fmod(std::trunc(offset), std::trunc(double(spacing))) - spacing;
}

double ZVGridDrawDelegate::gridOriginY(double offset, float spacing)
{
    return -std::fmod(std::trunc(offset), std::trunc(double(spacing))) - spacing;
}

qint64 ZVGridDrawDelegate::gridLineCount(double length, float spacing)
{
    return qint64(std::ceil(float(length / spacing)));
}

float ZVGridDrawDelegate::subdivisionSpacing(float spacing, qint64 subdivisions)
{
    // count + 1 divisions, without passing the count's type.
    const float divisions = subdivisions < std::numeric_limits<qint64>::max() ? float(subdivisions + 1) : 0x1p63f;
    return spacing / divisions;
}

QColor ZVGridDrawDelegate::subdivisionColor(const QColor& gridColor)
{
    const float level = 0.2f * gridColor.alphaF();
    const auto lighten = [level](float c) { return c + (1 - c) * level; };
    return QColor::fromRgbF(lighten(gridColor.redF()), lighten(gridColor.greenF()), lighten(gridColor.blueF()),
                            gridColor.alphaF());
}

bool ZVGridDrawDelegate::viewDrawRect(const ZVViewDrawContext& context)
{
    ZVViewDocument* document = m_view ? m_view->viewDocument() : nullptr;
    if (!document || !context.painter
        || !document->rulersDictionaryValueForKey(QStringLiteral("ZVGridVisibleKey")).toBool())
        return false;
    const Settings settings = Settings::fromDefaults();
    const float z = context.zoom;
    const float sx = gridSpacing(document->unitConversionFactorFromIndex(settings.unit, 0), settings.space, z);
    const float sy = gridSpacing(document->unitConversionFactorFromIndex(settings.unit, 1), settings.space, z);
    // A spacing too large to lay a line has no line within the canvas.
    if (!(std::isfinite(sx) && std::isfinite(sy) && sx < 1e12f && sy < 1e12f))
        return false;

    const platform::Size f = m_view->frame().size;
    const platform::Point offset = document->rulersOffset();
    // The lines' translation, x right and y down from the canvas's top edge.
    const double tx = gridOriginX(offset.x * z, sx);
    const double ty = gridOriginY(offset.y * z, sy);
    // The first line lies up to two spacings before the edge: two more lines
    // than the canvas holds reach its far edge whatever the origin.
    const qint64 nx = gridLineCount(f.width, sx) + 2;
    const qint64 ny = gridLineCount(f.height, sy) + 2;

    // Everything is laid in the widget's pixels: columns are view columns
    // less the drawable's left edge; a row counted down from the canvas's
    // top edge is that many rows below the canvas's top in the widget.
    const platform::Rect v = m_view->visibleRect();
    const platform::Rect d = m_view->drawableRect();
    const double columnShift = -d.origin.x;
    const double rowShift = platform::maxY(d) - f.height;
    const platform::Rect clip = platform::offsetRect(context.clipRect, v.origin.x, v.origin.y);
    // The clip in the lines' own coordinates.
    const double lowX = platform::minX(clip), highX = platform::maxX(clip);
    const double lowY = f.height - platform::maxY(clip), highY = f.height - platform::minY(clip);
    // Lines reach over the whole canvas (and no further).
    const QRectF canvasInWidget(columnShift, rowShift, f.width, f.height);

    QPainter& painter = *context.painter;
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QColor color = document->gridColor();
    const auto verticalLine = [&](double x, const QBrush& brush) {
        const double column = pixelOf(x + tx);
        if (column >= 0 && column < f.width)
            painter.fillRect(QRectF(column + columnShift, canvasInWidget.y(), 1, f.height), brush);
    };
    const auto horizontalLine = [&](double y, const QBrush& brush) {
        const double row = pixelOf(y + ty);
        if (row >= 0 && row < f.height)
            painter.fillRect(QRectF(canvasInWidget.x(), row + rowShift, f.width, 1), brush);
    };

    const auto [firstColumn, lastColumn] = indexRange(lowX, highX, tx, sx, nx);
    const auto [firstRow, lastRow] = indexRange(lowY, highY, ty, sy, ny);
    const QBrush solid(color);
    for (qint64 i = firstColumn; i <= lastColumn; ++i)
        verticalLine(std::floor(float(i) * sx), solid);
    for (qint64 j = std::max<qint64>(1, firstRow); j <= lastRow; ++j)
        horizontalLine(std::round(float(j) * sy), solid);

    const qint64 n = settings.subdivisions;
    const float subX = subdivisionSpacing(sx, n);
    const float subY = subdivisionSpacing(sy, n);
    if (n > 0 && subX >= kMinimumSpacing && subY >= kMinimumSpacing) {
        const QColor subColor = subdivisionColor(color);
        // Dotted from each line's start: the canvas's top edge shifted by ty
        // for vertical lines, its left edge shifted by tx for horizontal ones.
        QBrush alongY = dottedBrush(subColor, true);
        alongY.setTransform(QTransform::fromTranslate(0, pixelOf(ty) + rowShift));
        QBrush alongX = dottedBrush(subColor, false);
        alongX.setTransform(QTransform::fromTranslate(pixelOf(tx) + columnShift, 0));
        // Only the subdivisions within the clip and the canvas (a pixel of
        // margin for the rounding to a pixel): a line has up to spacing ÷ 5.
        const double fromX = std::max(lowX, 0.0) - 1 - tx, toX = std::min(highX, double(f.width)) + 1 - tx;
        const double fromY = std::max(lowY, 0.0) - 1 - ty, toY = std::min(highY, double(f.height)) + 1 - ty;
        for (qint64 i = firstColumn; i <= lastColumn; ++i) {
            const double base = std::trunc(std::round(float(i) * sx));
            forSubdivisionsWithin(base, subX, n, fromX, toX, [&](double x) { verticalLine(x, alongY); });
        }
        for (qint64 j = firstRow; j <= lastRow; ++j) {
            const double base = std::trunc(std::round(float(j) * sy));
            forSubdivisionsWithin(base, subY, n, fromY, toY, [&](double y) { horizontalLine(y, alongX); });
        }
    }
    painter.restore();
    return false;
}
