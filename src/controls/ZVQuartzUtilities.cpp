/*
 * Loads images by name and makes repeating brushes from them, keeping both in caches that last as
 * long as the process. GetCGPatternNamed builds on GetCGImageNamed, so a pattern's image is cached
 * as well. A missing or unreadable file is not cached, and a later request tries it again.
 */
#include "controls/ZVQuartzUtilities.h"

#include "controls/UmbraImages.h"
#include "platform/Bundle.h"
#include "platform/Log.h"

#include <QHash>
#include <QImageReader>

namespace {

// Main thread only, as the kit is: the caches have no lock.
QHash<QString, QImage>& imageCache()
{
    static QHash<QString, QImage> cache;
    return cache;
}

QHash<QString, QBrush>& patternCache()
{
    static QHash<QString, QBrush> cache;
    return cache;
}

} // namespace

std::optional<QImage> CreateCGImageFromFile(const QString& path)
{
    QImageReader reader(path);
    // Orientation metadata is not applied: the pixels stay as the file stores them.
    reader.setAutoTransform(false);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    // QPainter draws premultiplied ARGB faster than plain ARGB.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage GetCGImageNamed(const QString& name)
{
    QHash<QString, QImage>& cache = imageCache();
    const auto cached = cache.constFind(name);
    if (cached != cache.constEnd())
        return cached.value();

    QImage image;
    // A registered image wins over a bundle file of the same name; an absolute path skips the
    // registered ones.
    if (!name.startsWith(QLatin1Char('/')) && UmbraImages::hasImageNamed(name)) {
        image = UmbraImages::imageNamed(name);
    } else {
        const QString path = name.startsWith(QLatin1Char('/'))
            ? name
            : platform::Bundle::mainBundle().pathForResource(name, QString());
        if (path.isEmpty()) {
            platform::assertionFailed(__FILE__, __LINE__,
                                      QStringLiteral("Couldn't find bundle image resource '%1'").arg(name));
            return {};
        }
        const std::optional<QImage> loaded = CreateCGImageFromFile(path);
        if (!loaded) {
            platform::assertionFailed(__FILE__, __LINE__, QStringLiteral("Failed to load image from %1").arg(path));
            return {};
        }
        image = *loaded;
    }
    // From here on the cached image answers for this name, even if another is registered later.
    // The copies handed out share their pixels until one is changed.
    cache.insert(name, image);
    return image;
}

QBrush GetCGPatternNamed(const QString& name)
{
    QHash<QString, QBrush>& cache = patternCache();
    const auto cached = cache.constFind(name);
    if (cached != cache.constEnd())
        return cached.value();
    const QImage image = GetCGImageNamed(name);
    // Stops here so that CreateImagePattern does not report the same failure again and no empty
    // brush is cached.
    if (image.isNull())
        return {};
    const QBrush pattern = CreatePatternColor(image);
    cache.insert(name, pattern);
    return pattern;
}

QBrush CreatePatternColor(const QImage& image)
{
    return CreateImagePattern(image);
}

QBrush CreateImagePattern(const QImage& image)
{
    if (image.isNull()) {
        platform::assertionFailed(__FILE__, __LINE__, QStringLiteral("Invalid parameter not satisfying: image"));
        return {};
    }
    // A texture brush repeats its image every image width and height.
    return QBrush(image);
}

void ResetQuartzUtilitiesCachesForTesting()
{
    // Both are cleared together, since a cached brush holds its own reference to the image and
    // would go on showing the old one.
    imageCache().clear();
    patternCache().clear();
}
