/*
 * Measures how fast OpenGL hands window pixels back to memory, one pixel format and type pair per
 * display pass. paintGL sizes a buffer, times ReadsPerPass reads into it, stores the rates and
 * moves on to the next pair. finishPass then asks for another repaint, so the event loop drives
 * the run and keys still work between passes. The first WarmUpPasses passes are timed but not
 * recorded. Once the pairs run out, the sorted summaries are printed and `exit` is called.
 */
#include "app/ZVReadBackBenchmark.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QSurfaceFormat>

#include <sys/time.h>

#include <algorithm>
#include <cstdlib>

namespace {

struct PixelFormat {
    GLenum format;
    int components;
    const char* label;
};

struct PixelType {
    GLenum type;
    // Size of one value of the type: one component where `packed` is 1, a whole pixel otherwise.
    int bytes;
    // How many components one value holds. bytesPerRow divides by it and combinationIsTried
    // matches it against the format.
    int packed;
    const char* label;
};

constexpr std::array<PixelFormat, ZVReadBackBenchmark::FormatCount> kFormats{{
    {0x1907, 3, "GL_RGB"},
    {0x80E0, 3, "GL_BGR"},
    {0x1908, 4, "GL_RGBA"},
    {0x80E1, 4, "GL_BGRA"},
}};

// The labels are printed as they stand, also where the usual names of these
// values differ.
constexpr std::array<PixelType, ZVReadBackBenchmark::TypeCount> kTypes{{
    {0x1401, 1, 1, "GL_UNSIGNED_BYTE"},
    {0x1400, 1, 1, "GL_BYTE"},
    {0x1403, 2, 1, "GL_UNSIGNED_SHORT"},
    {0x1402, 2, 1, "GL_SHORT"},
    {0x1405, 4, 1, "GL_UNSIGNED_INT"},
    {0x1404, 4, 1, "GL_INT"},
    {0x1406, 4, 1, "GL_FLOAT"},
    {0x8032, 1, 3, "GL_UNSIGNED_BYTE_3_3_2"},
    {0x8362, 1, 3, "GL_UNSIGNED_BYTE_2_3_3"},
    {0x8363, 2, 3, "GL_UNSIGNED_SHORT_5_6_5"},
    {0x8364, 2, 3, "GL_UNSIGNED_SHORT_5_6_5_REV"},
    {0x8033, 2, 4, "GL_UNSIGNED_SHORT_4_4_4_4"},
    {0x8365, 2, 4, "GL_UNSIGNED_SHORT_4_4_4_4_REV"},
    {0x8034, 2, 4, "GL_UNSIGNED_SHORT_5_5_5_1"},
    {0x8366, 2, 4, "GL_UNSIGNED_SHORT_5_5_5_1_REV"},
    {0x8035, 4, 4, "GL_UNSIGNED_INT_8_8_8_8"},
    {0x8367, 4, 4, "GL_UNSIGNED_INT_8_8_8_8_REV"},
    {0x8036, 4, 4, "GL_UNSIGNED_INT_10_10_10_2"},
    {0x8368, 4, 4, "GL_UNSIGNED_INT_2_10_10_10_REV"},
}};

// Used both for GL_PACK_ALIGNMENT and for the padding in bytesPerRow. The two must agree, or
// glReadPixels would write rows longer than the buffer allows for.
constexpr int kMemoryAlignment = 4;

double secondsOfDay()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return double(now.tv_sec) + double(now.tv_usec) / 1e6;
}

// glGetString gives null on an error, and a null passed to %s is undefined, so an empty text takes
// its place.
const char* glString(QOpenGLFunctions& gl, GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(gl.glGetString(name));
    return text ? text : "";
}

} // namespace

// The surface format has to be set before the window is shown, as the context is made from it.
// Records are laid out type by type: type 2 with format 1 sits at 2 * 4 + 1 = 9, the index paintGL
// computes again.
ZVReadBackBenchmark::ZVReadBackBenchmark(const QString& title, std::FILE* out)
    : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate), exit([](int status) { std::exit(status); }), m_out(out)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::SingleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    setFormat(format);
    setTitle(title);
    resize(800, 600);
    for (int type = 0; type < TypeCount; ++type) {
        for (int pixelFormat = 0; pixelFormat < FormatCount; ++pixelFormat) {
            Record& record = m_records[type * FormatCount + pixelFormat];
            record.type = type;
            record.format = pixelFormat;
            record.dataRate = -1.0;
        }
    }
}

// One-value-per-component types go with all four formats, 7 * 4 = 28 pairs. The 4 three-component
// packed types go with GL_RGB alone, since OpenGL refuses them with GL_BGR. The 8 four-component
// ones go with both four-component formats, 16 pairs. That makes 48 measured passes.
bool ZVReadBackBenchmark::combinationIsTried(int format, int type)
{
    const PixelType& pixelType = kTypes[type];
    if (pixelType.packed == 1)
        return true;
    switch (pixelType.type) {
    case 0x8032:
    case 0x8362:
    case 0x8363:
    case 0x8364:
        return kFormats[format].format == 0x1907;
    default:
        return kFormats[format].components == pixelType.packed;
    }
}

const char* ZVReadBackBenchmark::formatLabel(int format) { return kFormats[format].label; }

const char* ZVReadBackBenchmark::typeLabel(int type) { return kTypes[type].label; }

std::size_t ZVReadBackBenchmark::bytesPerRow(int format, int type, int width)
{
    const PixelType& pixelType = kTypes[type];
    // Multiplying before dividing matters: a 3_3_2 pixel is 1 * 3 / 3 = 1 byte, while 1 / 3 first
    // would give 0. A negative width counts as 0.
    std::size_t bytes = std::size_t(pixelType.bytes * kFormats[format].components / pixelType.packed)
                        * std::size_t(std::max(width, 0));
    // GL_RGB bytes at width 801 take 2403 bytes; the remainder 3 adds 1, giving 2404.
    if (bytes % kMemoryAlignment != 0)
        bytes += kMemoryAlignment - bytes % kMemoryAlignment;
    return bytes;
}

void ZVReadBackBenchmark::initializeGL()
{
    // Resolves the OpenGL entry points for the current context; the gl calls of this class depend
    // on it having run.
    initializeOpenGLFunctions();
    std::fprintf(m_out, "Vendor: %s\nRenderer: %s\nVersion: %s\n", glString(*this, GL_VENDOR),
                 glString(*this, GL_RENDERER), glString(*this, GL_VERSION));
    std::fprintf(m_out, "Memory alignment is %i\n", kMemoryAlignment);
    std::fflush(m_out);
}

// Once per new size: a pass may take the new size before the window's own
// resize call (see paintGL).
void ZVReadBackBenchmark::resizeGL(int width, int height)
{
    // The framebuffer's own size: the window's points times the pixel ratio.
    const qreal ratio = devicePixelRatio();
    // Adding 0.5 before the cut rounds to the nearest pixel: 801 points at ratio 1.5 are 1201.5,
    // hence 1202.
    const int pixelWidth = int(width * ratio + 0.5);
    const int pixelHeight = int(height * ratio + 0.5);
    // m_sized lets the first call through even if the size equals the initial 0 x 0.
    if (m_sized && pixelWidth == m_width && pixelHeight == m_height)
        return;
    m_sized = true;
    m_width = pixelWidth;
    m_height = pixelHeight;
    std::fprintf(m_out, "Screen size %i x %i\n", m_width, m_height);
    std::fflush(m_out);
}

void ZVReadBackBenchmark::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (event->key() == Qt::Key_Escape || text == QStringLiteral("\x1b") || text == QStringLiteral("q")) {
        std::fflush(m_out);
        // A replaced `exit` may return, so the method leaves here without asking for another pass.
        // Quitting this way prints no summaries.
        exit(0);
        return;
    }
    update();
}

void ZVReadBackBenchmark::paintGL()
{
    // After the last pair m_format equals FormatCount, which is past the end of kFormats. A
    // repaint arriving once a replaced `exit` has returned must therefore stop here.
    if (m_finished)
        return;
    // The reshape comes before the pass, as the window already has its new
    // size: reading the old, larger size past the window's edge is not safe
    // with every driver.
    resizeGL(width(), height());
    const std::size_t rowBytes = bytesPerRow(m_format, m_type, m_width);
    const std::size_t size = rowBytes * std::size_t(std::max(m_height, 0));
    m_bufferSizes.push_back(size);
    // malloc(0) may return null, which would look like a failed allocation, so at least one byte
    // is requested.
    auto* buffer = static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(size, 1)));
    if (!buffer) {
        std::fprintf(stderr, "Assertion failed: could not allocate the read-back buffer (%zu bytes)\n", size);
        std::abort();
    }

    if (m_warmUpPassesLeft > 0)
        std::fprintf(m_out, "Stabilizing round %i\n", m_warmUpPassesLeft);

    const GLenum format = kFormats[m_format].format;
    const GLenum type = kTypes[m_type].type;
    // Setting the viewport makes the driver take the window's present size
    // before the reads; after a resize it could still read the old one.
    glViewport(0, 0, m_width, m_height);
    glPixelStorei(GL_PACK_ALIGNMENT, kMemoryAlignment);
    // Reads into client memory have delivered their pixels when the call returns, so the clock
    // covers the whole transfer without a glFinish.
    const double start = secondsOfDay();
    for (int read = 0; read < ReadsPerPass; ++read)
        glReadPixels(0, 0, m_width, m_height, format, type, buffer);
    const double seconds = secondsOfDay() - start;

    // A warm-up pass leaves m_format and m_type alone, so the first pair is read in three passes
    // and recorded in the third.
    if (m_warmUpPassesLeft > 0) {
        --m_warmUpPassesLeft;
        std::free(buffer);
        finishPass();
        return;
    }

    Record& record = m_records[m_type * FormatCount + m_format];
    // Megabytes are 10^6 bytes and include row padding. An 800 x 600 GL_RGB byte image has
    // 1,440,000 bytes; 50 reads in 0.1 s give 720 MB/s and 240 Mp/s.
    record.dataRate = double(size) * ReadsPerPass / 1000000.0 / seconds;
    record.pixelRate = double(m_width) * double(m_height) * ReadsPerPass / 1000000.0 / seconds;
    std::fprintf(m_out, "%s %s %g MB/s %g Mp/s\n", kFormats[m_format].label, kTypes[m_type].label, record.dataRate,
                 record.pixelRate);
    std::fflush(m_out);
    std::free(buffer);

    if (advanceToNextCombination()) {
        finishPass();
        return;
    }
    // Set before `exit`, which by default does not return.
    m_finished = true;
    printSummaries();
    exit(0);
}

// Types run fastest, formats slowest. For GL_BGR none of the packed types qualify, so after type 6
// the search runs on to type 0 of GL_RGBA. False means that the formats are used up.
bool ZVReadBackBenchmark::advanceToNextCombination()
{
    for (;;) {
        while (++m_type < TypeCount) {
            if (combinationIsTried(m_format, m_type))
                return true;
        }
        m_type = 0;
        if (++m_format >= FormatCount)
            return false;
        // The inner loop increments before it tests, so type 0 of a new format needs its own
        // check.
        if (combinationIsTried(m_format, m_type))
            return true;
    }
}

// OpenGL errors are reported and the run goes on; then the next pass.
void ZVReadBackBenchmark::finishPass()
{
    // glGetError reports one recorded error per call, hence the loop until none is left.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        std::fprintf(stderr, "GL error: 0x%04x\n", unsigned(error));
    update();
}

void ZVReadBackBenchmark::printSummaries()
{
    // A copy is sorted, because m_records is addressed by its type and format position.
    auto sorted = m_records;
    std::sort(sorted.begin(), sorted.end(), [](const Record& a, const Record& b) { return a.dataRate > b.dataRate; });
    std::fprintf(m_out, "\nSorted by data rate:\n");
    for (const Record& record : sorted) {
        if (record.dataRate >= 0)
            std::fprintf(m_out, "%s %s %g MB/s\n", kFormats[record.format].label, kTypes[record.type].label,
                         record.dataRate);
    }
    std::sort(sorted.begin(), sorted.end(), [](const Record& a, const Record& b) { return a.pixelRate > b.pixelRate; });
    std::fprintf(m_out, "\nSorted by pixel rate:\n");
    for (const Record& record : sorted) {
        // The data rate decides here too: an unmeasured record has pixel rate 0, which is no
        // marker, but a negative data rate.
        if (record.dataRate >= 0)
            std::fprintf(m_out, "%s %s %g Mp/s\n", kFormats[record.format].label, kTypes[record.type].label,
                         record.pixelRate);
    }
    std::fflush(m_out);
}

[[noreturn]] void runReadBackBenchmark(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    ZVReadBackBenchmark window(QString::fromLocal8Bit(argc > 0 ? argv[0] : ""));
    window.show();
    application.exec();
    // Reached when the event loop ends before the run does, for example because the window was
    // closed.
    std::exit(0);
}
