#pragma once

// What the machine's OpenGL renderer can do, asked once for the whole
// process on a private context that never draws: its name, the largest
// texture side it takes, and how an image is cut into texture-sized tiles.
// Main thread only.

#include "platform/Geometry.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QOffscreenSurface;
class QOpenGLContext;

class ZVOpenGLInfoProvider : public QObject {
public:
    // Tilings are shared with the cache, which drops them when it is emptied:
    // a caller that keeps one holds its own reference.
    using TextureRegions = std::shared_ptr<const std::vector<platform::Rect>>;

    // The tiling cache is emptied when it holds this many sizes and one more is asked.
    static constexpr int SizeCacheLimit = 21;

    // Made on first use, kept until the application object goes.
    static ZVOpenGLInfoProvider& sharedInstance();
    // Gives the context up; the next use makes a new probe.
    static void releaseSharedInstance();
    ~ZVOpenGLInfoProvider() override;

    // The renderer string of the context, asked afresh each time; empty
    // when no OpenGL context could be made.
    QString rendererName() const;
    // Asked once, then kept.
    int maxTextureSize();
    bool isExtensionSupported(const QString& extension) const { return true; }
    bool supportsRectangularTextures() const
    {
        return isExtensionSupported(QStringLiteral("GL_EXT_texture_rectangle"));
    }

    // Column by column from the left, bottom row first within a column;
    // empty for a size with no whole tile column or row.
    TextureRegions textureRegionsWithBaseSize(const platform::Size& size);

    // The renderer whose real limit is lower than it reports gets 2000.
    static int textureSizeForRenderer(const QString& rendererName, int queriedSize);
    // The tiling itself, without the cache.
    static std::vector<platform::Rect> textureRegionsForSize(const platform::Size& size, int textureSize);

    int cachedSizeCount() const { return static_cast<int>(m_sizeCache.size()); }
    // Stands in for the renderer's answer, and forgets the tilings made with the old one.
    void setMaxTextureSizeForTesting(int size);

private:
    ZVOpenGLInfoProvider();

    // Runs `query` with the private context current, then gives the current
    // context back; false when there is no private context.
    template <typename Query>
    bool withContext(Query&& query) const;

    std::unique_ptr<QOffscreenSurface> m_dummy;
    std::unique_ptr<QOpenGLContext> m_oglContext;
    int m_cachedTextureSize = 0;
    QHash<QString, TextureRegions> m_sizeCache;
};
