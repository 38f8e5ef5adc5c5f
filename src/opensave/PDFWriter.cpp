/*
 * Writes a flat image as a one-page PDF whose page the picture fills. The pixels are read whole
 * and, when the image has a profile, converted to sRGB; Qt's PDF writer then draws them into a
 * device that gathers its output for the atomic file. The device remembers a write error, which is
 * reported ahead of a drawing failure.
 */
#include "opensave/FlatImageWriters.h"

#include "ci/ColorSpace.h"
#include "imagelib/BufferDescription.h"
#include "opensave/ColorConversion.h"
#include "opensave/ZVOS_Errors.h"

#include <QIODevice>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace opensave {

namespace {

// The PDF writer's output, through the atomic file so its write failures
// (and a test's injected ones) end the save with the system's error. Small
// writes are gathered: the file writes each call straight to the system.
class AtomicFileDevice : public QIODevice {
public:
    explicit AtomicFileDevice(platform::AtomicFile& file)
        : m_file(file)
    {
        m_pending.reserve(kChunk);
    }

    bool isSequential() const override { return true; }
    const std::optional<platform::Error>& error() const { return m_error; }

    bool flushPending()
    {
        // After a failure nothing more is written, so the first error stays the one reported.
        if (m_error)
            return false;
        if (m_pending.isEmpty())
            return true;
        platform::Error error;
        const bool written = m_file.write(m_pending, &error);
        m_pending.clear();
        if (!written)
            m_error = error;
        return written;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_error)
            return -1;
        // A write of a megabyte or more skips the buffer. What is pending has to go out first, or
        // the bytes would land out of order.
        if (size >= kChunk) {
            if (!flushPending())
                return -1;
            platform::Error error;
            if (!m_file.write(data, size, &error)) {
                m_error = error;
                return -1;
            }
            return size;
        }
        // A small write counts as taken once it is gathered. Its failure may only show at a later
        // flush, so the caller has to flush and ask for the error at the end.
        m_pending.append(data, size);
        if (m_pending.size() >= kChunk && !flushPending())
            return -1;
        return size;
    }

private:
    static constexpr qint64 kChunk = qint64(1) << 20;
    platform::AtomicFile& m_file;
    QByteArray m_pending;
    std::optional<platform::Error> m_error;
};

platform::Error drawingError(const platform::AtomicFile& file)
{
    return platform::Error(ZVPDFErrorDomain, ZVPDFUnknownSaveError, {{ZVOSFilePathKey, file.resolvedTargetPath()}});
}

// The image as the page shows it, premultiplied red, green, blue, alpha in
// sRGB, or a null image when it cannot be read.
QImage pageImage(const FlatImageToSave& image)
{
    QImage pixels(int(image.width), int(image.height), QImage::Format_RGBA8888_Premultiplied);
    // readRows gets no row length and fills the rows back to back, so an image with padded rows is
    // refused.
    if (pixels.isNull() || pixels.bytesPerLine() != qsizetype(image.width * 4) || !image.readRows
        || !image.readRows(0, image.height, pixels.bits()))
        return {};
    if (!image.iccProfile.isEmpty()) {
        const imagelib::BufferDescription rows{pixels.bits(), image.height, image.width, image.width * 4};
        // A profile lcms2 cannot use leaves the colours as the canvas shows them.
        convertPremultipliedRGBARows(rows, image.iccProfile, ci::ColorSpace::sRGB().iccProfile());
    }
    return pixels;
}

} // namespace

double pdfPixelsPerInch(double resolution, int resolutionUnit)
{
    if (resolutionUnit == 0 || !std::isfinite(resolution) || resolution <= 0)
        return 72;
    // Any unit but 0 and 1 is taken as per centimetre: 100 becomes 254 pixels per inch.
    return resolutionUnit == 1 ? resolution : resolution * 2.54;
}

std::optional<platform::Error> writePDF(const FlatImageToSave& image, double pixelsPerInch, const QString& title,
                                        platform::AtomicFile& file)
{
    if (!std::isfinite(pixelsPerInch) || pixelsPerInch <= 0)
        pixelsPerInch = 72;
    const QImage pixels = pageImage(image);
    if (pixels.isNull())
        return drawingError(file);

    AtomicFileDevice device(file);
    device.open(QIODevice::WriteOnly);
    bool drawn = false;
    {
        // The block destroys the painter and the writer before the last flush, so that nothing
        // they still write stays behind in the device.
        QPdfWriter writer(&device);
        writer.setTitle(title);
        // 3000 pixels at 300 per inch make 720 points. A single pixel would make 0.24 and is
        // raised to 1 point.
        const QSizeF points(std::max(1.0, double(image.width) * 72 / pixelsPerInch),
                            std::max(1.0, double(image.height) * 72 / pixelsPerInch));
        // ExactMatch keeps a size close to a standard one from being replaced by it. Without
        // margins the writer's width and height cover the whole page.
        writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (painter.begin(&writer)) {
            painter.setRenderHint(QPainter::LosslessImageRendering);
            painter.drawImage(QRectF(0, 0, writer.width(), writer.height()), pixels);
            drawn = painter.end();
        }
    }
    // A failed flush leaves the error set, so there is one to return in both cases.
    if (!device.flushPending() || device.error())
        return *device.error();
    if (!drawn)
        return drawingError(file);
    return std::nullopt;
}

} // namespace opensave
