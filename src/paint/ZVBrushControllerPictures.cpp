// The two pictures made from a brush: its 28 × 28 thumbnail for the brushes
// palette and collection files, and the cursor that outlines its footprint
// over the canvas at a zoom. A round brush is drawn by painting one real dab
// on a preview surface when its shape is needed; a bitmap tip from its pixels.
#include "paint/ZVBrushController.h"

#include "imagelib/ZVILResize.h"
#include "paint/ZVPaintingSurface.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int thumbnailSide = ZVBrushHolder::thumbnailSide;
// Centred at 14 in the 28-pixel thumbnail, a dab of radius 12 spans 2 to 26 and leaves two pixels
// clear on each side.
constexpr double largestThumbnailRadius = 12;
constexpr int hardnessSetting = 4;
// Smooth scaling of tips and masks: the library picks the filter from the scale.
constexpr int smoothScalingMode = 5;
constexpr int softenUpMode = 1;
constexpr int softenDownMode = 3;

// The traced outline reaches one pixel past the mask, so a margin of two leaves one more
// transparent pixel on each side for the softening to spread into.
constexpr int cursorMargin = 2;
// Both limits are exclusive: a side of 4 gets the tiny cursor and 5 its own outline, while 392 is
// still drawn to size and 393 gets the huge cursor.
constexpr double smallestFootprint = 4;
constexpr double largestFootprint = 392;
constexpr int insideThreshold = 127;
constexpr std::uint8_t outlineAlpha = 180;
constexpr std::uint8_t outerOutlineGrey = 200;

// These two names are also the keys that brushCursorImage compares against, so any other name
// gives a null image there.
const QString tinyCursorName = QStringLiteral("TinyBrushCursor");
const QString hugeCursorName = QStringLiteral("HugeBrushCursor");

// A planar 8-bit image with rows of 64-byte multiples.
struct Plane {
    int width = 0;
    int height = 0;
    // Rows are padded, so pixel (x, y) lies at y * rowBytes + x and not at y * width + x; a plane
    // 28 wide takes 64 bytes a row.
    std::size_t rowBytes = 0;
    std::vector<std::uint8_t> bytes;

    Plane(int w, int h) : width(w), height(h), rowBytes(ZVImageBuffer::allignedBytesOf(std::size_t(w))),
                          bytes(rowBytes * std::size_t(h), 0) {}
    imagelib::BufferDescription description() const
    {
        // The description borrows the vector's memory, so the plane must outlive its use. The cast
        // lets one method describe both the source and the destination of a scaling; only a plane
        // that is not const may be written through it. Height comes before width.
        return {const_cast<std::uint8_t*>(bytes.data()), std::size_t(height), std::size_t(width), rowBytes};
    }
    std::uint8_t at(int x, int y) const { return bytes[std::size_t(y) * rowBytes + std::size_t(x)]; }
};

// Width and height of w × h scaled by k, rounded; a zero width becomes 1,
// otherwise a zero height does.
std::pair<int, int> scaledSize(double w, double h, float k)
{
    // A 300 × 2 tip scaled by 28/300 gives 28 × 0.19, which becomes 28 × 1, so a thin tip still
    // has a row to draw. Callers pick k from the longer side, so at most one side rounds to zero.
    int width = int(std::lround(w * k));
    int height = int(std::lround(h * k));
    if (width == 0)
        width = 1;
    else if (height == 0)
        height = 1;
    return {width, height};
}

Plane tipPlane(const ZVBitmapBrushBuffer& tip)
{
    Plane plane(int(tip.width()), int(tip.height()));
    // Copied row by row because the tip and the plane may pad their rows differently.
    for (int y = 0; y < plane.height; ++y)
        std::copy_n(tip.data() + std::size_t(y) * tip.rowBytes(), plane.width, plane.bytes.data() + y * plane.rowBytes);
    return plane;
}

Plane smoothlyScaled(const Plane& source, int width, int height)
{
    Plane scaled(width, height);
    ZVILResize::sharedInstance()->imageLibScalePlanar8(source.description(), scaled.description(), smoothScalingMode);
    return scaled;
}

// Interpolation off: every pixel takes the source pixel it falls on.
Plane nearestScaled(const Plane& source, int width, int height)
{
    // This image wraps the plane's bytes without copying them, and the rows are copied out of the
    // scaled image before the function returns, so nothing refers to the source afterwards.
    const QImage grey(source.bytes.data(), source.width, source.height, qsizetype(source.rowBytes),
                      QImage::Format_Grayscale8);
    const QImage scaled = grey.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    Plane plane(width, height);
    for (int y = 0; y < height; ++y)
        std::copy_n(scaled.constScanLine(y), width, plane.bytes.data() + y * plane.rowBytes);
    return plane;
}

// One white dab on a preview surface, the coverage read from its first
// channel (white premultiplied pixels hold it in every channel).
Plane roundDabPlane(const ZVPaintingBrush& brush, int width, int height, bool pencil)
{
    // The surface is exactly the size of the mask with the dab at its middle, so surface and plane
    // pixels match one to one.
    ZVPaintingSurface surface({double(width), double(height)});
    surface.setIsPreview(true);
    surface.setIsPencilMode(pencil);
    surface.drawAtPoint(width / 2.0, height / 2.0, brush.getActualRadius(), 1, 1, 1, 1,
                        brush.getBaseValueOfID(hardnessSetting), 1);
    Plane plane(width, height);
    // A surface without bytes leaves the plane all zero; tracedOutline then finds nothing inside
    // and the caller falls back to the tiny cursor.
    const auto& holder = surface.pixelsHolder();
    if (!holder->bytes())
        return plane;
    for (int y = 0; y < height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(holder->bytes()) + std::size_t(y) * holder->rowBytes();
        for (int x = 0; x < width; ++x)
            plane.bytes[std::size_t(y) * plane.rowBytes + std::size_t(x)] = row[x * 4];
    }
    return plane;
}

// Black at the mask's own edge pixels, grey just outside them, both at alpha
// 180, not premultiplied; null when nothing is inside.
QImage tracedOutline(const Plane& mask)
{
    QImage outline(mask.width + 2 * cursorMargin, mask.height + 2 * cursorMargin, QImage::Format_RGBA8888);
    outline.fill(Qt::transparent);
    // Positions beyond the mask count as outside, so a shape that touches the mask's border is
    // outlined there too and no pixel is read out of range.
    const auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < mask.width && y < mask.height && mask.at(x, y) >= insideThreshold;
    };
    // Takes mask coordinates and shifts them by the margin, so the neighbour at x = -1 lands in
    // column 1 of the image. A margin below one would write outside it.
    const auto set = [&](int x, int y, std::uint8_t grey) {
        auto* pixel = outline.scanLine(y + cursorMargin) + (x + cursorMargin) * 4;
        pixel[0] = pixel[1] = pixel[2] = grey;
        pixel[3] = outlineAlpha;
    };
    bool anyInside = false;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (!inside(x, y))
                continue;
            anyInside = true;
            // Only the four direct neighbours count: a single inside pixel gives one black pixel
            // and four grey ones, with the corners left clear. Grey goes only to pixels that are
            // not inside and black only to those that are, so neither overwrites the other,
            // whatever the order.
            for (const auto& [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
                if (inside(nx, ny))
                    continue;
                set(x, y, 0);
                set(nx, ny, outerOutlineGrey);
            }
        }
    }
    return anyInside ? outline : QImage();
}

// Up to twice the size and back: the two-pixel outline blurs slightly. The
// resampler works on premultiplied pixels, so the grey outer line keeps its
// colour where it blurs.
QImage softened(const QImage& outline)
{
    // Takes the image by non-const reference because bits() gives writable memory and detaches
    // shared data; the address holds only while the image is neither reassigned nor detached
    // again.
    const auto description = [](QImage& image) {
        return imagelib::BufferDescription{image.bits(), std::size_t(image.height()), std::size_t(image.width()),
                                           std::size_t(image.bytesPerLine())};
    };
    // Grey 200 at alpha 180 is stored as about 141 once premultiplied. The result stays in this
    // format, so its colours must not be multiplied by alpha again.
    QImage source = outline.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int doubledWidth = outline.width() * 2;
    const int doubledHeight = outline.height() * 2;
    std::vector<std::uint8_t> doubledBytes(ZVImageBuffer::allignedBytesOf(std::size_t(doubledWidth) * 4)
                                           * std::size_t(doubledHeight));
    const imagelib::BufferDescription doubled{doubledBytes.data(), std::size_t(doubledHeight),
                                              std::size_t(doubledWidth),
                                              ZVImageBuffer::allignedBytesOf(std::size_t(doubledWidth) * 4)};
    QImage result(outline.size(), QImage::Format_RGBA8888_Premultiplied);
    // The two passes must run in this order, as the second reads the doubled pixels that the first
    // one writes.
    ZVILResize::sharedInstance()->imageLibScaleRGBA8888(description(source), doubled, softenUpMode);
    ZVILResize::sharedInstance()->imageLibScaleRGBA8888(doubled, description(result), softenDownMode);
    return result;
}

QCursor cursorFromImage(const QImage& image, QPoint hotSpot)
{
    return QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
}

QCursor namedCursor(const QString& name, QPoint hotSpot)
{
    return cursorFromImage(ZVBrushController::brushCursorImage(name), hotSpot);
}

// The round brush's two rings, as one brush outline is drawn everywhere.
void drawRings(QPainter& painter, const QRectF& inner, const QRectF& outer)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.75f), 1));
    painter.drawEllipse(inner);
    painter.setPen(QPen(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 0.7f), 1));
    painter.drawEllipse(outer);
}

QImage ringImage(double width, double height)
{
    QImage image(int(width) + 2 * cursorMargin, int(height) + 2 * cursorMargin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The rings are W - 1 and W + 1 across with one-pixel pens, so they meet along the true
    // footprint. For a width of 20 the image is 24 wide and both rings centre on 12.5, the middle
    // of pixel 12, which is the hot spot cursorForBrush computes.
    drawRings(painter, {3, 3, width - 1, height - 1}, {2, 2, width + 1, height + 1});
    painter.end();
    return image;
}

} // namespace

QImage ZVBrushController::generatedBrushThumbnailForPaintingBrush(const ZVPaintingBrush& brush)
{
    QImage thumbnail(thumbnailSide, thumbnailSide, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::transparent);
    QImage picture;
    if (const auto& tip = brush.bitmapBuffer()) {
        // The longer side is made to fill the thumbnail and the other follows in proportion: a 56
        // × 28 tip gives k = 0.5 and a 28 × 14 picture.
        const float k = float(thumbnailSide) / float(std::max(tip->width(), tip->height()));
        const auto [width, height] = scaledSize(tip->width(), tip->height(), k);
        const Plane scaled = smoothlyScaled(tipPlane(*tip), width, height);
        picture = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int m = scaled.at(x, y);
                // Premultiplied colour may not exceed alpha, and this never does: a mask of 255
                // gives grey 254, 128 gives 127 and 1 gives 0. The tip therefore shows as
                // near-white paint.
                const int grey = (m * 255) >> 8;
                row[x] = qRgba(grey, grey, grey, m);
            }
        }
    } else {
        ZVPaintingSurface surface({double(thumbnailSide), double(thumbnailSide)});
        surface.setIsPreview(true);
        surface.drawAtPoint(thumbnailSide / 2.0, thumbnailSide / 2.0,
                            std::min(largestThumbnailRadius, brush.getActualRadius()), 1, 1, 1, 1,
                            brush.getBaseValueOfID(hardnessSetting), 1);
        const auto& holder = surface.pixelsHolder();
        if (!holder->bytes())
            return thumbnail;
        // The QImage only wraps the surface's memory, which goes away with the surface at the end
        // of this branch; the copy lets the picture outlive it.
        picture = QImage(static_cast<const uchar*>(holder->bytes()), thumbnailSide, thumbnailSide,
                         qsizetype(holder->rowBytes()), QImage::Format_RGBA8888_Premultiplied)
                      .copy();
    }
    QPainter painter(&thumbnail);
    // Offsets are rounded to whole pixels so that the picture is not resampled: a height of 13
    // gives 7.5, drawn at 8.
    painter.drawImage(QPointF(std::round((thumbnailSide - picture.width()) / 2.0),
                              std::round((thumbnailSide - picture.height()) / 2.0)),
                      picture);
    painter.end();
    return thumbnail;
}

// The footprint size is tested first, then a round brush that is not a pencil gets plain rings,
// and everything else is traced from a mask. No brush gives no cursor at all, which differs from
// the tiny cursor used for a brush whose outline cannot be shown.
std::optional<QCursor> ZVBrushController::cursorForBrush(const ZVPaintingBrush* brush, float scale, bool isPencil)
{
    if (brush == nullptr)
        return std::nullopt;
    const platform::Size size = brush->size();
    // Rounded up before the limits are tested: a size of 16.5 at scale 0.25 is 4.125, which
    // becomes 5 and still gets its own outline.
    const double W = std::ceil(float(size.width) * scale);
    const double H = std::ceil(float(size.height) * scale);
    const QCursor tiny = namedCursor(tinyCursorName, {8, 8});
    // Either side at 4 or less is enough for the tiny cursor. The negated test also catches a size
    // that is not a number, before it could reach the integer conversions below.
    if (!(W > smallestFootprint && H > smallestFootprint))
        return tiny;
    if (W > largestFootprint || H > largestFootprint)
        return namedCursor(hugeCursorName, {198, 197});

    const auto& tip = brush->bitmapBuffer();
    if (!tip && !isPencil)
        return cursorFromImage(ringImage(W, H),
                               {int(std::lround(W / 2 + cursorMargin)), int(std::lround(H / 2 + cursorMargin))});

    // The mask is made at the brush's own size and scaled afterwards, so a pencil dab keeps the
    // pixel steps it has on the canvas.
    const Plane mask = tip ? tipPlane(*tip)
                           : roundDabPlane(*brush, int(std::ceil(size.width)), int(std::ceil(size.height)), true);
    // The longer side of the mask sets the scale so that its proportions are kept: a 100 × 50 mask
    // with W = 40 gives 0.4 and 40 × 20.
    const float k = mask.height > mask.width ? float(H) / float(mask.height) : float(W) / float(mask.width);
    const auto [width, height] = scaledSize(mask.width, mask.height, k);
    // A pencil skips both smooth scaling here and softening below, so its outline follows the
    // enlarged pixels with hard edges.
    const Plane scaled = isPencil ? nearestScaled(mask, width, height) : smoothlyScaled(mask, width, height);
    QImage outline = tracedOutline(scaled);
    // A faint tip whose scaled values all stay below 127 has no edge to trace.
    if (outline.isNull())
        return tiny;
    if (!isPencil)
        outline = softened(outline);
    // The hot spot comes from the outline's size with its margins included: a mask 40 wide gives
    // an image of 44 and a hot spot at 22.
    return cursorFromImage(outline, {int(std::lround(outline.width() / 2.0)), int(std::lround(outline.height() / 2.0))});
}

QImage ZVBrushController::brushCursorImage(const QString& name)
{
    if (name == tinyCursorName) {
        // A small ring around the hot spot: the dab is smaller than the ring.
        QImage image(17, 17, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Both rings centre on 8.5, the middle of pixel 8, where the dot is drawn and where
        // cursorForBrush puts the hot spot. Changing the image size or the rings means changing
        // that hot spot too.
        drawRings(painter, {5.5, 5.5, 6, 6}, {4.5, 4.5, 8, 8});
        painter.setPen(QPen(QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.75f), 1));
        painter.drawPoint(8, 8);
        painter.end();
        return image;
    }
    if (name == hugeCursorName) {
        // The largest ring drawn, with a cross at the dab's centre.
        QImage image(397, 395, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The rings centre on (198.5, 197.5), the middle of the hot-spot pixel (198, 197) that
        // cursorForBrush passes for this image.
        drawRings(painter, {3, 2, largestFootprint - 1, largestFootprint - 1},
                  {2, 1, largestFootprint + 1, largestFootprint + 1});
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The light cross is drawn first and one pixel down and right, then the dark one over it
        // on the hot spot itself, so that the dark lines stay whole where the two overlap.
        for (const auto& colour : {QColor::fromRgbF(0.8f, 0.8f, 0.8f, 0.7f), QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.75f)}) {
            const int offset = colour.lightnessF() > 0.5 ? 1 : 0;
            painter.setPen(QPen(colour, 1));
            painter.drawLine(198 - 5 + offset, 197 + offset, 198 + 5 + offset, 197 + offset);
            painter.drawLine(198 + offset, 197 - 5 + offset, 198 + offset, 197 + 5 + offset);
        }
        painter.end();
        return image;
    }
    return {};
}
