/*
 * Keeps a process-wide table from names to drawing code and turns an entry into pixels on its
 * first request. Lookups go through populatedRegistry(), which adds the kit's own images first,
 * while registerImage() uses the bare registry and so does not set that step off.
 */
#include "controls/UmbraImages.h"

#include "controls/UmbraArtwork.h"
#include "platform/Log.h"

#include <QHash>
#include <QPainter>
#include <QSet>

#include <algorithm>

namespace {

struct Entry {
    QSize size;
    UmbraImages::Drawing drawing;
    QImage image;
};

struct Registry {
    QHash<QString, Entry> entries;
    QSet<QString> reportedMissing;
    bool builtInsRegistered = false;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// The kit's own artwork joins the registry the first time anyone asks.
Registry& populatedRegistry()
{
    Registry& r = registry();
    if (!r.builtInsRegistered) {
        // Set before the call, so a lookup made during registration does not start it again.
        r.builtInsRegistered = true;
        UmbraArtwork::registerKitImages();
    }
    return r;
}

} // namespace

bool UmbraImages::registerImage(const QString& name, const QSize& naturalSize, Drawing drawing)
{
    Registry& r = registry();
    // An empty size, such as 0 by 16, would give a null image, which imageNamed() takes for one
    // not yet drawn.
    if (name.isEmpty() || !drawing || naturalSize.isEmpty() || r.entries.contains(name))
        return false;
    r.entries.insert(name, Entry{naturalSize, std::move(drawing), {}});
    return true;
}

QImage UmbraImages::imageNamed(const QString& name)
{
    Registry& r = populatedRegistry();
    const auto found = r.entries.find(name);
    if (found == r.entries.end()) {
        if (!r.reportedMissing.contains(name)) {
            r.reportedMissing.insert(name);
            ZV_LOG(QStringLiteral("The dark kit has no image named '%1'").arg(name));
        }
        return {};
    }
    Entry& entry = found.value();
    if (entry.image.isNull()) {
        QImage image(entry.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        entry.drawing(painter, entry.size);
        painter.end();
        entry.image = image;
    }
    // QImage is implicitly shared: the copy costs no pixels, and a caller that paints on it
    // detaches from the stored one.
    return entry.image;
}

bool UmbraImages::hasImageNamed(const QString& name)
{
    return populatedRegistry().entries.contains(name);
}

QSize UmbraImages::naturalSize(const QString& name)
{
    const Registry& r = populatedRegistry();
    const auto found = r.entries.constFind(name);
    // Asking for the size does not draw the image.
    return found == r.entries.constEnd() ? QSize() : found->size;
}

QStringList UmbraImages::imageNames()
{
    QStringList names = populatedRegistry().entries.keys();
    // QHash gives its keys in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}
