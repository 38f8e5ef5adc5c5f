/*
 * Answers questions about the OpenGL renderer and derives the tiling of images from the answers.
 * Each GL query goes through withContext, which makes the private context current for the length
 * of one callback and then puts back what was current before. maxTextureSize keeps its result, and
 * textureRegionsWithBaseSize uses that limit to fill a cache keyed by image size. When no context
 * can be made, a default limit takes over, so tilings can still be computed. The two static
 * functions work from their arguments alone and touch neither context nor cache.
 */
#include "app/ZVOpenGLInfoProvider.h"

#include "platform/GraphicsLimits.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QLocale>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QSurface>

#include <cmath>
#include <limits>

namespace {

// The value of GL_MAX_RECTANGLE_TEXTURE_SIZE, which OpenGL ES headers do not define.
constexpr GLenum MaxRectangleTextureSize = 0x84F8;

// A tiling past this many tiles is no image the editor can hold.
constexpr double MaximumTileCount = 1 << 20;

// The QPointer turns null by itself when the provider is deleted, whether by the application
// object or by releaseSharedInstance, so no dangling pointer is left here.
QPointer<ZVOpenGLInfoProvider>& sharedProvider()
{
    static QPointer<ZVOpenGLInfoProvider> provider;
    return provider;
}

// Gives the shortest text that reads back as the same double, so sizes that differ only slightly
// still get different cache keys.
QString shortestNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString stringFromSize(const platform::Size& size)
{
    return QStringLiteral("{%1, %2}").arg(shortestNumber(size.width), shortestNumber(size.height));
}

} // namespace

ZVOpenGLInfoProvider& ZVOpenGLInfoProvider::sharedInstance()
{
    QPointer<ZVOpenGLInfoProvider>& provider = sharedProvider();
    if (!provider)
        provider = new ZVOpenGLInfoProvider;
    return *provider;
}

void ZVOpenGLInfoProvider::releaseSharedInstance()
{
    // Deleting null is harmless when nothing was made yet. References obtained earlier from
    // sharedInstance are dangling after this.
    delete sharedProvider().data();
}

// Needs a running QGuiApplication, which Qt requires for surfaces and contexts. Surface and
// context share one format, because makeCurrent needs the two to be compatible.
ZVOpenGLInfoProvider::ZVOpenGLInfoProvider()
    : QObject(QCoreApplication::instance())
{
    QSurfaceFormat format;
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);

    m_dummy = std::make_unique<QOffscreenSurface>();
    m_dummy->setFormat(format);
    m_dummy->create();

    m_oglContext = std::make_unique<QOpenGLContext>();
    m_oglContext->setFormat(format);
    if (!m_dummy->isValid() || !m_oglContext->create()) {
        ZV_LOG(QStringLiteral("No OpenGL context could be made; the texture limits are the defaults."));
        // A null context is the mark of failure that withContext tests.
        m_oglContext.reset();
    }
}

// The context goes before the surface it was used with. The destructor is defined here because the
// header only forward-declares both types, and unique_ptr needs them complete to delete them.
ZVOpenGLInfoProvider::~ZVOpenGLInfoProvider()
{
    m_oglContext.reset();
    m_dummy.reset();
}

// When this returns false the query has not run, also if makeCurrent failed, so callers set their
// result to a usable default beforehand.
template <typename Query>
bool ZVOpenGLInfoProvider::withContext(Query&& query) const
{
    if (!m_oglContext)
        return false;
    // A canvas may be in the middle of drawing: its context comes back afterwards.
    QOpenGLContext* previousContext = QOpenGLContext::currentContext();
    // Must be read before the private context becomes current.
    QSurface* previousSurface = previousContext ? previousContext->surface() : nullptr;
    if (!m_oglContext->makeCurrent(m_dummy.get()))
        return false;
    query(*m_oglContext->functions());
    m_oglContext->doneCurrent();
    if (previousContext && previousSurface)
        previousContext->makeCurrent(previousSurface);
    return true;
}

QString ZVOpenGLInfoProvider::rendererName() const
{
    QString name;
    withContext([&](QOpenGLFunctions& gl) {
        if (const GLubyte* renderer = gl.glGetString(GL_RENDERER))
            name = QString::fromLatin1(reinterpret_cast<const char*>(renderer));
    });
    return name;
}

// Zero in the cache means not asked yet. The default limit is kept like a real answer, so a failed
// query is not repeated on later calls.
int ZVOpenGLInfoProvider::maxTextureSize()
{
    if (m_cachedTextureSize != 0)
        return m_cachedTextureSize;

    GLint queried = 0;
    withContext([&](QOpenGLFunctions& gl) {
        // Clears errors left from before, so that the check below speaks only of this query.
        while (gl.glGetError() != GL_NO_ERROR) {
        }
        gl.glGetIntegerv(MaxRectangleTextureSize, &queried);
        // A context without rectangle textures still has a plain limit.
        if (gl.glGetError() != GL_NO_ERROR || queried <= 0) {
            queried = 0;
            gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &queried);
        }
    });
    if (queried <= 0) {
        ZV_LOG(QStringLiteral("The OpenGL renderer gave no texture limit; using %1.")
                   .arg(platform::GraphicsLimits::DefaultMaxTextureSize));
        queried = platform::GraphicsLimits::DefaultMaxTextureSize;
    }
    m_cachedTextureSize = textureSizeForRenderer(rendererName(), queried);
    return m_cachedTextureSize;
}

// The whole renderer string must match; other names keep the queried size.
int ZVOpenGLInfoProvider::textureSizeForRenderer(const QString& rendererName, int queriedSize)
{
    if (rendererName == QLatin1String("NVIDIA GeForce 9400M OpenGL Engine"))
        return 2000;
    return queriedSize;
}

void ZVOpenGLInfoProvider::setMaxTextureSizeForTesting(int size)
{
    m_cachedTextureSize = size;
    // The cache key holds the image size but not the tile side, so old tilings would otherwise be
    // returned for the new limit.
    m_sizeCache.clear();
}

ZVOpenGLInfoProvider::TextureRegions ZVOpenGLInfoProvider::textureRegionsWithBaseSize(const platform::Size& size)
{
    const QString key = stringFromSize(size);
    if (const auto cached = m_sizeCache.constFind(key); cached != m_sizeCache.constEnd())
        return cached.value();
    // With 21 sizes held, a 22nd empties the whole cache and is then stored alone. Tilings still
    // held by callers survive through their shared_ptr.
    if (m_sizeCache.size() >= SizeCacheLimit)
        m_sizeCache.clear();
    auto regions = std::make_shared<const std::vector<platform::Rect>>(textureRegionsForSize(size, maxTextureSize()));
    m_sizeCache.insert(key, regions);
    return regions;
}

std::vector<platform::Rect> ZVOpenGLInfoProvider::textureRegionsForSize(const platform::Size& size, int textureSize)
{
    std::vector<platform::Rect> regions;
    const double intMax = std::numeric_limits<int>::max();
    // The comparisons are negated so that NaN, for which every comparison is false, is turned away
    // too.
    if (textureSize <= 0 || !(std::abs(size.width) <= intMax) || !(std::abs(size.height) <= intMax))
        return regions;

    const float side = static_cast<float>(textureSize);
    // For 5000 × 3000 and a side of 2048: 2.44 rounds up to 3 columns and 1.46 to 2 rows, six
    // tiles. The last column is 5000 - 4096 = 904 wide and the last row 3000 - 2048 = 952 high. A
    // zero or negative side gives no tiles.
    const int columns = static_cast<int>(std::ceil(static_cast<float>(size.width) / side));
    const int rows = static_cast<int>(std::ceil(static_cast<float>(size.height) / side));
    if (columns <= 0 || rows <= 0)
        return regions;
    // Multiplied as double, since the product of two ints could overflow. The check comes before
    // reserve, so a huge count never reaches the allocation.
    if (static_cast<double>(columns) * rows > MaximumTileCount) {
        ZV_LOG(QStringLiteral("No tiling for an image of %1 × %2: too many tiles.")
                   .arg(shortestNumber(size.width), shortestNumber(size.height)));
        return regions;
    }

    regions.reserve(static_cast<size_t>(columns) * rows);
    // Wide enough that stepping past the last tile cannot overflow.
    qint64 x = 0;
    qint64 remainingWidth = static_cast<qint64>(size.width);
    for (int column = 0; column < columns; ++column) {
        qint64 y = 0;
        qint64 remainingHeight = static_cast<qint64>(size.height);
        for (int row = 0; row < rows; ++row) {
            regions.emplace_back(static_cast<double>(x), static_cast<double>(y),
                                 static_cast<double>(std::min<qint64>(textureSize, remainingWidth)),
                                 static_cast<double>(std::min<qint64>(textureSize, remainingHeight)));
            y += textureSize;
            remainingHeight -= textureSize;
        }
        x += textureSize;
        remainingWidth -= textureSize;
    }
    return regions;
}
