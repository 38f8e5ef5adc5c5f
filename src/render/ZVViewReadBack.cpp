// ZVView: the document's composite of an area, and the pixels the drawable
// holds, as bitmaps.

#include "render/ZVView.h"

#include "ci/Context.h"
#include "model/IMMagickWand.h"
#include "render/ZVRenderer.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

// Reads pixels back by two routes: rendering the document's image for an area, or grabbing what
// the widget draws. Both return an empty bitmap for an area under one unit in either direction and
// otherwise start from zeroed bytes. The grab route also serves selection bitmaps, whose colours
// are shifted afterwards, and single-pixel reads. Its callers must first move their rectangle into
// the drawable's coordinates.
ZVViewBitmap ZVView::bitmapRepFromArea(const platform::Rect& area)
{
    if (area.size.width < 1 || area.size.height < 1)
        return {};
    ZVViewBitmap bitmap;
    bitmap.width = int(area.size.width);
    bitmap.height = int(area.size.height);
    // Rows are padded to a multiple of 64 bytes: a width of 10 needs 40 and gets 64, a width of 17
    // needs 68 and gets 128. Step through rows by bytesPerRow, not by width.
    bitmap.bytesPerRow = (qsizetype(4 * area.size.width) + 63) / 64 * 64;
    // Zeroed: where no image comes the bitmap is transparent, never garbage.
    bitmap.bytes = QByteArray(bitmap.bytesPerRow * bitmap.height, '\0');

    ZVRenderer* r = renderer();
    IMMagickWand* model = magickWand();
    if (!r || !model)
        return bitmap;
    // Paired with doneRenderingToPixels below; an early return added in between would leave the
    // renderer prepared.
    r->prepareForRenderingToPixels();
    const double imageHeight = model->imageSize().height;
    // The renderer is asked with y counted from the other edge. For an image height of 100 and an
    // area at y 10 with height 20, this is 70, and the bounds below turn it back into 10.
    const double flippedY = imageHeight - (area.origin.y + area.size.height);
    const ci::Image image = r->imageForRenderingRect({area.origin.x, flippedY, area.size.width, area.size.height});
    if (image) {
        const ci::Rect bounds(area.origin.x, imageHeight - (flippedY + area.size.height), double(bitmap.width),
                              double(bitmap.height));
        ciContext().render(image, bitmap.bytes.data(), std::ptrdiff_t(bitmap.bytesPerRow), bounds,
                           ci::PixelFormat::ARGB8, model->workingColorSpace());
    }
    r->doneRenderingToPixels();
    return bitmap;
}

ZVViewBitmap ZVView::bitmapImageRepFromRect(const platform::Rect& r)
{
    if (r.size.width < 1 || r.size.height < 1)
        return {};
    ZVViewBitmap bitmap;
    bitmap.width = int(r.size.width);
    bitmap.height = int(r.size.height);
    bitmap.bytesPerRow = qsizetype(4 * bitmap.width);
    bitmap.bytes = QByteArray(bitmap.bytesPerRow * bitmap.height, '\0');
    // As the window shows them: a frame drawn now, of that part.
    const int top = height() - int(r.origin.y) - bitmap.height;
    const QImage shown =
        grab(QRect(int(r.origin.x), top, bitmap.width, bitmap.height)).toImage().convertToFormat(QImage::Format_RGBA8888);
    const int rows = std::min(bitmap.height, shown.height());
    // The image's rows may differ in length from the bitmap's, so the shorter length is copied and
    // neither buffer is overrun.
    const qsizetype rowBytes = std::min<qsizetype>(bitmap.bytesPerRow, shown.bytesPerLine());
    for (int y = 0; y < rows; ++y)
        std::memcpy(bitmap.bytes.data() + qsizetype(y) * bitmap.bytesPerRow, shown.constScanLine(y), std::size_t(rowBytes));
    return bitmap;
}

void ZVView::shiftColorBytes(ZVViewBitmap& bitmap)
{
    for (int y = 0; y < bitmap.height; ++y) {
        auto* row = reinterpret_cast<std::uint8_t*>(bitmap.bytes.data()) + qsizetype(y) * bitmap.bytesPerRow;
        for (int x = 0; x < bitmap.width; ++x) {
            // Shifts the first three bytes of a pixel and leaves the fourth, which is alpha in the
            // bitmaps of bitmapImageRepFromRect. 0 becomes 127, 126 becomes 253, 127 becomes 0 and
            // 255 becomes 128.
            for (int c = 0; c < 3; ++c) {
                std::uint8_t& v = row[4 * x + c];
                v = v < 127 ? std::uint8_t(v + 127) : std::uint8_t(v - 127);
            }
        }
    }
}

ZVViewBitmap ZVView::selectionBitmapFromRect(const platform::Rect& r)
{
    const platform::Rect v = drawableRect();
    // From view to drawable coordinates: with the drawable at x 100, a rectangle at x 150 is read
    // at 50.
    ZVViewBitmap bitmap = bitmapImageRepFromRect(platform::offsetRect(r, -v.origin.x, -v.origin.y));
    if (!bitmap.isNull())
        shiftColorBytes(bitmap);
    return bitmap;
}

std::uint32_t ZVView::pixelValueAtX(int x, int y)
{
    const platform::Rect v = drawableRect();
    const float z = m_zoom;
    // The middle of the image pixel: its edge would read the row above it.
    const int drawableX = int(std::floor((double(x) + 0.5) * z - v.origin.x));
    const int drawableY = int(std::floor(bounds().size.height - (double(y) + 0.5) * z - v.origin.y));
    const ZVViewBitmap pixel = bitmapImageRepFromRect({double(drawableX), double(drawableY), 1, 1});
    if (pixel.isNull())
        return 0;
    const std::uint8_t* p = pixel.row(0);
    // Red is in the highest byte and alpha in the lowest, so opaque red gives 0xff0000ff.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}
