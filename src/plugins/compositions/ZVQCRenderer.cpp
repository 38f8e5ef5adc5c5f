// oneTBB first: Qt's emit macro clashes with its headers.
#include "imagelib/RowBands.h"

#include "plugins/compositions/ZVQCRenderer.h"

#include "imagelib/Premultiply.h"
#include "model/IMCIHelpers.h"
#include "model/ZVImageBuffer.h"
#include "platform/Document.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "plugins/compositions/ZVFrei0rHostConnection.h"

#include <QColor>

#include <cmath>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

using namespace frei0r;
using platform::isNumber;

namespace {

// Runs one effect in a helper process over frames kept in shared memory. The factory checks the
// size, makes that memory and then an instance, so a renderer it hands out starts with both.
// Setting an image only stores it and marks the input frames stale; setting a value goes to the
// effect at once and is remembered for a later instance. A render makes sure of the instance,
// rewrites stale input frames, runs the effect and copies the output frame into a buffer of its
// own. An instance number means something only within the host generation it was made in, so that
// is compared before an older number is used.
std::uint32_t paddedSide(std::uint32_t side)
{
    // Adding 7 and clearing the low three bits rounds up to a multiple of 8: 17 becomes 24, 640
    // stays 640.
    return (side + 7) & ~std::uint32_t(7);
}

ci::PixelFormat formatOfColorModel(int colorModel)
{
    // A packed effect takes either order; ours is the buffers' own.
    return colorModel == RGBA8888 ? ci::PixelFormat::RGBA8 : ci::PixelFormat::BGRA8;
}

// Row bands of one frame or buffer, for the passes over its pixels.
imagelib::BufferDescription rowsOf(const imagelib::BufferDescription& buffer, std::size_t first, std::size_t end)
{
    // The band shares the buffer's memory and stride, so writing to it writes to the buffer; `end`
    // is exclusive.
    return {buffer.row(first), end - first, buffer.width, buffer.rowBytes};
}

} // namespace

std::unique_ptr<ZVQCRenderer> ZVQCRenderer::initWithComposition(std::shared_ptr<const QCComposition> composition,
                                                                std::int64_t width, std::int64_t height,
                                                                std::int64_t maxImageSize,
                                                                const ci::ColorSpace& colorSpace,
                                                                std::shared_ptr<ZVFrei0rHostConnection> host)
{
    if (!composition) {
        ZV_LOG(QStringLiteral("Composition must not be a nil."));
        return nullptr;
    }
    // The sides are still signed here, so zero and negative ones stop at this test too. 17 is the
    // smallest width that passes, padded to 24.
    if (width <= 16) {
        ZV_LOG(QStringLiteral("Width must be > 16."));
        return nullptr;
    }
    if (height <= 16) {
        ZV_LOG(QStringLiteral("Height must be > 16."));
        return nullptr;
    }
    // Tested before the casts to 32 bits, which would turn a side of 2^32 + 100 into 100. The
    // bound is itself a multiple of 8, so padding cannot pass it. makeFrameMemory dereferences the
    // result of frameBytes unchecked and relies on this test.
    constexpr std::int64_t largestSide = std::int64_t(1) << 30;
    if (width > largestSide || height > largestSide
        || !frameBytes(paddedSide(std::uint32_t(width)), paddedSide(std::uint32_t(height)))) {
        ZV_LOG(QStringLiteral("Could not create pixel buffer."));
        return nullptr;
    }
    if (!host)
        host = ZVFrei0rHostConnection::sharedConnection();
    auto renderer = std::make_unique<ZVQCRenderer>(ConstructionKey{}, std::move(composition), std::move(host),
                                                   std::uint32_t(width), std::uint32_t(height), colorSpace);
    // The memory comes before the instance, because ensureInstance hands its descriptor to the
    // host. On a failure from here on, the destructor releases whatever was already made.
    if (!renderer->makeFrameMemory()) {
        ZV_LOG(QStringLiteral("Could not create pixel buffer."));
        return nullptr;
    }
    if (!renderer->ensureInstance()) {
        ZV_LOG(QStringLiteral("Could not create the renderer of %1: %2")
                   .arg(renderer->m_composition->identifier(), renderer->m_host->lastError()));
        renderer->reportHostFailure();
        return nullptr;
    }
    return renderer;
}

// Without a colour space the effect works in linear RGB while the images are sRGB, so
// readOutputFrame has to convert back. With one given, both members are equal and that step falls
// away.
ZVQCRenderer::ZVQCRenderer(ConstructionKey, std::shared_ptr<const QCComposition> composition,
                           std::shared_ptr<ZVFrei0rHostConnection> host, std::uint32_t width, std::uint32_t height,
                           const ci::ColorSpace& colorSpace)
    : m_composition(std::move(composition)),
      m_host(std::move(host)),
      m_width(width),
      m_height(height),
      m_paddedWidth(paddedSide(width)),
      m_paddedHeight(paddedSide(height)),
      m_colorSpace(colorSpace.isNull() ? ci::ColorSpace::linearRGB() : colorSpace),
      m_imageColorSpace(colorSpace.isNull() ? ci::ColorSpace::sRGB() : colorSpace)
{
}

ZVQCRenderer::~ZVQCRenderer()
{
    // A restarted helper counts its instances from 1 again, so a number from an earlier generation
    // could name another renderer's instance there.
    if (m_hasInstance && m_instanceGeneration == m_host->generation())
        m_host->destroyInstance(m_instance);
    if (m_frames)
        ::munmap(m_frames, m_framesLength);
    if (m_frameMemory >= 0)
        ::close(m_frameMemory);
}

// Lays out one block holding the input frames and, after them, the output frame: an effect with
// one input gets two frames, with the output at index 1. What a failure leaves half made stays in
// the members for the destructor.
bool ZVQCRenderer::makeFrameMemory()
{
    m_frameBytes = *frameBytes(m_paddedWidth, m_paddedHeight);
    m_framesLength = m_frameBytes * std::size_t(m_composition->effect().inputFrameCount() + 1);
    m_frameMemory = ::memfd_create("zanvora-frei0r-frames", MFD_CLOEXEC);
    // A new memfd is empty. It needs its full length before the frames are touched, since access
    // past its end raises SIGBUS, and the helper refuses memory that is too small.
    if (m_frameMemory < 0 || ::ftruncate(m_frameMemory, off_t(m_framesLength)) != 0)
        return false;
    // Populated now, so that the first render pays no fault for each page of the frames it writes and reads.
    void* frames =
        ::mmap(nullptr, m_framesLength, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_frameMemory, 0);
    // mmap reports failure as MAP_FAILED, which is not null. m_frames is set only after this test,
    // so the destructor can go by null alone.
    if (frames == MAP_FAILED)
        return false;
    m_frames = frames;
    return true;
}

std::uint8_t* ZVQCRenderer::frame(int index) const
{
    // Indexes below inputFrameCount() are inputs and inputFrameCount() itself is the output. The
    // index is not checked here.
    return static_cast<std::uint8_t*>(m_frames) + std::size_t(index) * m_frameBytes;
}

bool ZVQCRenderer::ensureInstance()
{
    if (m_hasInstance && m_instanceGeneration == m_host->generation())
        return true;
    // Cleared before the attempt, so that after a failed one the next call tries again instead of
    // using the old number.
    m_hasInstance = false;
    std::optional<ZVFrei0rHostConnection::MadeInstance> made =
        m_host->makeInstance(m_composition->identifier(), m_paddedWidth, m_paddedHeight, m_frameMemory);
    // m_values is indexed by the composition's parameter numbers, so an instance reporting another
    // count of values cannot be used.
    if (!made || made->values.size() != m_composition->effect().parameters.size())
        return false;
    m_instance = made->instance;
    // Read after makeInstance, because that call may itself have started a new helper, and the
    // number belongs to that one.
    m_instanceGeneration = m_host->generation();
    m_hasInstance = true;
    m_values = made->values;
    // The new instance starts with the effect's defaults. Replaying the stored values brings back,
    // say, a parameter 0 that was set to 0.25 before the helper went away. When the factory calls
    // this the map is still empty.
    for (const auto& [index, value] : m_setValues) {
        std::optional<ParameterValue> reported = m_host->setParameterValue(m_instance, index, value);
        if (!reported)
            return false;
        m_values[index] = *reported;
    }
    return true;
}

bool ZVQCRenderer::renderAtTime(double time, const QVariantMap&)
{
    // A failed render leaves no frame: an earlier one is not this render's.
    m_frame.reset();
    if (!ensureInstance()) {
        reportHostFailure();
        return false;
    }
    // The frames live in this process's memory and outlast a helper, so a new instance alone does
    // not call for writing them again; only a newly set image does.
    if (!m_inputFramesWritten)
        writeInputFrames();
    if (!m_host->renderInstance(m_instance, time)) {
        reportHostFailure();
        return false;
    }
    // Copied out of the shared memory, because the next render writes its output to the same
    // place.
    std::shared_ptr<ZVImageBuffer> rendered = readOutputFrame();
    if (!rendered)
        return false;
    m_frame = std::move(rendered);
    return true;
}

// Brings each stored image into its frame: unpremultiplied, in the effect's byte order, with the
// padding filled. An input that was given no image is passed over, and its frame keeps the zero
// bytes a new memfd starts with.
void ZVQCRenderer::writeInputFrames()
{
    const ci::PixelFormat format = formatOfColorModel(m_composition->effect().colorModel);
    // The stride follows the padded width. At width 100 a row is 104 pixels or 416 bytes, of which
    // the image fills the first 400.
    const std::size_t rowBytes = std::size_t(m_paddedWidth) * 4;
    const ci::Context& context = IMCIRenderingContext(m_imageColorSpace);
    const platform::Rect area(0, 0, m_width, m_height);
    for (const auto& [index, image] : m_images) {
        std::uint8_t* pixels = frame(index);
        const imagelib::BufferDescription layer{pixels, m_height, m_width, rowBytes};
        // A layer's own bytes are read once, straight into the frame; any
        // other image is rendered there first (every pixel of the area
        // written, transparent where the image has none).
        const std::uint8_t* stored = nullptr;
        std::ptrdiff_t storedRowBytes = 0;
        ci::PixelFormat storedFormat{};
        // ARGB8 has its alpha first, which neither row pass below can bring into place. The
        // comparison is signed so that a negative stride is turned down as well.
        const bool viewed = context.viewBytes(image, area, m_colorSpace, &stored, &storedRowBytes, &storedFormat)
            && storedFormat != ci::PixelFormat::ARGB8 && storedRowBytes >= std::ptrdiff_t(m_width) * 4;
        if (!viewed)
            safeRender(context, image, pixels, rowBytes, area, format, m_colorSpace);
        // When the image was rendered, source and target are the same rows and the pass works in
        // place. The const_cast only satisfies the description's type: stored pixels serve as the
        // source and are not written.
        const imagelib::BufferDescription from = viewed
            ? imagelib::BufferDescription{const_cast<std::uint8_t*>(stored), m_height, m_width,
                                          std::size_t(storedRowBytes)}
            : layer;
        // Only stored bytes can be in the other order, since safeRender was already asked for the
        // effect's format. An RGBA8 layer for a BGRA8 effect has its first and third bytes
        // exchanged.
        const auto unpremultiplyRows = viewed && storedFormat != format ? imagelib::unpremultiplySwappingFirstAndThird
                                                                        : imagelib::unpremultiply;
        // A band reads and writes its own rows only, so bands do not depend on each other. The
        // copy of the last row has to wait until all are done, as it takes that row with its right
        // padding.
        imagelib::forEachRowBand(m_height, rowBytes, [&](std::size_t first, std::size_t end) {
            const imagelib::BufferDescription band = rowsOf(layer, first, end);
            unpremultiplyRows(rowsOf(from, first, end), band);
            // The edge pixel repeated to the right…
            for (std::size_t row = 0; row < band.height; ++row) {
                auto* line = reinterpret_cast<std::uint32_t*>(band.row(row));
                // Whole 32-bit pixels are repeated: at width 100, columns 100 to 103 take the
                // pixel of column 99. A width that is a multiple of 8 leaves the range empty.
                std::fill(line + m_width, line + m_paddedWidth, line[m_width - 1]);
            }
        });
        // …and the last row downward.
        for (std::uint32_t row = m_height; row < m_paddedHeight; ++row)
            std::memcpy(pixels + row * rowBytes, pixels + (m_height - 1) * rowBytes, rowBytes);
    }
    m_inputFramesWritten = true;
}

std::shared_ptr<ZVImageBuffer> ZVQCRenderer::readOutputFrame() const
{
    const std::size_t frameRowBytes = std::size_t(m_paddedWidth) * 4;
    // The description has the frame's stride but the unpadded size, and this is what cuts the
    // padding off.
    const imagelib::BufferDescription output{frame(m_composition->effect().inputFrameCount()), m_height, m_width,
                                             frameRowBytes};
    ZVImageBuffer::Pointer buffer =
        ZVImageBuffer::initWithWidth(m_width, m_height, ZVImageBuffer::allignedBytesOf(std::size_t(m_width) * 4), false);
    if (!buffer)
        return nullptr;
    const imagelib::BufferDescription pixels = buffer->bufferDescription();
    // The buffers are BGRA8, so the output of an RGBA effect changes its byte order in the same
    // pass.
    const auto premultiplyRows = m_composition->effect().colorModel == RGBA8888
        ? imagelib::premultiplySwappingFirstAndThird
        : imagelib::premultiply;
    imagelib::forEachRowBand(m_height, frameRowBytes, [&](std::size_t first, std::size_t end) {
        premultiplyRows(rowsOf(output, first, end), rowsOf(pixels, first, end));
    });
    ZVImageBuffer::clearRowEnds(pixels);
    if (m_colorSpace == m_imageColorSpace)
        return buffer;

    // Back from the effect's space into the images' own.
    const ci::Image inEffectSpace = ci::Image::imageWithBitmap(buffer->bytes(), std::ptrdiff_t(buffer->rowBytes()),
                                                               int(m_width), int(m_height), ci::PixelFormat::BGRA8);
    ZVImageBuffer::Pointer converted = ZVImageBuffer::initWithWidth(m_width, m_height, buffer->rowBytes(), true);
    if (!converted)
        return nullptr;
    // The reverse of writeInputFrames: the context takes the effect's space and the target is the
    // images' space.
    safeRender(IMCIRenderingContext(m_colorSpace), inEffectSpace, converted->bytes(), converted->rowBytes(),
               platform::Rect(0, 0, m_width, m_height), ci::PixelFormat::BGRA8, m_imageColorSpace);
    return converted;
}

ci::Image ZVQCRenderer::valueForOutputKey(const QString&, const QString& ofType) const
{
    if (ofType != QLatin1String("CIImage") || !m_frame)
        return {};
    // m_frame goes along as the owner of the pixels, so the image stays valid after a later render
    // has replaced m_frame.
    return ci::Image::imageWithBitmap(m_frame->bytes(), std::ptrdiff_t(m_frame->rowBytes()), int(m_width),
                                      int(m_height), ci::PixelFormat::BGRA8, m_frame);
}

bool ZVQCRenderer::setValue(const ci::Image& image, const QString& forInputKey)
{
    const QCComposition::Input* input = m_composition->inputWithKey(forInputKey);
    // A negative frame marks an input that takes no image. As a null image is refused, an image
    // once set can be replaced but not taken away.
    if (!input || input->frame < 0 || !image)
        return false;
    m_images[input->frame] = image;
    m_inputFramesWritten = false;
    return true;
}

bool ZVQCRenderer::setValue(const QVariant& value, const QString& forInputKey)
{
    const QCComposition::Input* input = m_composition->inputWithKey(forInputKey);
    if (!input || input->parameter < 0)
        return false;
    // Starting from the current value keeps the half of a position that is not being set: with
    // (0.2, 0.7), setting the first coordinate to 0.5 sends (0.5, 0.7).
    ParameterValue parameter = m_values.value(input->parameter);
    switch (parameter.type) {
    case Bool:
        if (!isNumber(value))
            return false;
        parameter.x = value.toDouble() != 0 ? 1 : 0;
        break;
    case Double:
        // The finite test has to come first, because std::clamp lets NaN through. A value of 1.7
        // is kept to 1.
        if (!isNumber(value) || !std::isfinite(value.toDouble()))
            return false;
        parameter.x = std::clamp(value.toDouble(), 0.0, 1.0);
        break;
    case Position:
        if (!isNumber(value) || !std::isfinite(value.toDouble()))
            return false;
        (input->coordinate == 0 ? parameter.x : parameter.y) = value.toDouble();
        break;
    case Color: {
        if (value.typeId() != QMetaType::QColor || !value.value<QColor>().isValid())
            return false;
        // toRgb lets colours given in another model, such as HSV, be read by component. Alpha is
        // dropped, as the parameter has three components.
        const QColor color = value.value<QColor>().toRgb();
        parameter.x = color.redF();
        parameter.y = color.greenF();
        parameter.z = color.blueF();
        break;
    }
    case String:
        // The limit counts UTF-8 bytes, not characters: an é takes two.
        if (value.typeId() != QMetaType::QString || std::size_t(value.toString().toUtf8().size()) > MaximumTextLength)
            return false;
        parameter.text = value.toString().toUtf8();
        break;
    }
    // This may replace all of m_values when it makes a new instance; `parameter` is a copy and is
    // not affected.
    if (!ensureInstance()) {
        reportHostFailure();
        return false;
    }
    std::optional<ParameterValue> reported = m_host->setParameterValue(m_instance, input->parameter, parameter);
    if (!reported || reported->type != parameter.type) {
        reportHostFailure();
        return false;
    }
    // m_values keeps what the effect reports, m_setValues what was asked for, which is what a new
    // instance is sent. Both change only on success, so a refused value does not return later.
    m_values[input->parameter] = *reported;
    m_setValues[input->parameter] = parameter;
    return true;
}

QVariant ZVQCRenderer::valueForInputKey(const QString& key) const
{
    const QCComposition::Input* input = m_composition->inputWithKey(key);
    if (!input || input->parameter < 0 || input->parameter >= m_values.size())
        return {};
    const ParameterValue& value = m_values[input->parameter];
    switch (value.type) {
    case Bool:
        // The effect reports a Bool as a number, and 0.5 already counts as true.
        return value.x >= 0.5;
    case Double:
        return value.x;
    case Position:
        return input->coordinate == 0 ? value.x : value.y;
    case Color:
        return QColor::fromRgbF(float(std::clamp(value.x, 0.0, 1.0)), float(std::clamp(value.y, 0.0, 1.0)),
                                float(std::clamp(value.z, 0.0, 1.0)));
    case String:
        return QString::fromUtf8(value.text);
    }
    return {};
}

void ZVQCRenderer::reportHostFailure() const
{
    const ZVFrei0rHostConnection::Failure failure = m_host->lastFailure();
    // Other failures, such as a request the helper refused, raise no alert; the caller sees only
    // the failed call.
    if (failure != ZVFrei0rHostConnection::Failure::Crashed && failure != ZVFrei0rHostConnection::Failure::TimedOut)
        return;
    const QString name = m_composition->displayName();
    ZV_LOG(QStringLiteral("The frei0r effect %1 failed: %2").arg(m_composition->identifier(), m_host->lastError()));
    const QString informative =
        failure == ZVFrei0rHostConnection::Failure::Crashed
            ? ZVLocalizedString("The effect crashed. The layer was left unchanged.")
            : ZVLocalizedString("The effect did not answer in time and was stopped. The layer was left unchanged.");
    platform::runDocumentAlert({ZVLocalizedString("The effect \u201c%1\u201d stopped working.").arg(name), informative,
                                {ZVLocalizedString("OK")}, nullptr});
}
