#pragma once

// ZVStringTexture: a short label (text with an optional filled box and a
// one-pixel border around it) rasterised once into an image and drawn from
// it on the canvas. The image is made on the first draw and dropped by every
// setter, so the next draw makes it again.
//
// The "texture" is a premultiplied ARGB32 image over the label's own buffer,
// rows of 4 × width bytes rounded up to a multiple of 64. It stays valid
// while the label's context (the canvas view it was made for) lives.
//
// Main thread only.

#include "platform/Geometry.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class QPainter;

class ZVStringTexture {
public:
    // The text and the attributes it is drawn with.
    struct AttributedString {
        QString text;
        QFont font;
        QColor foreground = Qt::black;
    };

    // Only the text shows: opaque white text colour, clear box and border.
    explicit ZVStringTexture(AttributedString string);
    ZVStringTexture(AttributedString string, QColor textColor, QColor boxColor, QColor borderColor);
    virtual ~ZVStringTexture();
    ZVStringTexture(const ZVStringTexture&) = delete;
    ZVStringTexture& operator=(const ZVStringTexture&) = delete;

    // The canvas view the image is made for, never dereferenced: only told
    // apart, so that a view's going away drops its labels.
    void setOpenGLContext(const void* context);
    const void* openGLContext() const { return m_glContext; }

    void setString(AttributedString string);
    void setTextColor(QColor color);
    void setBoxColor(QColor color);
    void setBorderColor(QColor color);
    void setMargins(platform::Size margins);
    void useStaticFrame(platform::Size frameSize);
    void useDynamicFrame();

    // Non-zero while the image exists; each image made gets a new name.
    std::uint32_t texName() const { return m_texName; }
    platform::Size texSize() const { return m_texSize; }
    const AttributedString& string() const { return m_string; }
    QColor textColor() const { return m_textColor; }
    QColor boxColor() const { return m_boxColor; }
    QColor borderColor() const { return m_borderColor; }
    platform::Size marginSize() const { return m_marginSize; }
    bool staticFrame() const { return m_staticFrame; }
    // In a dynamic frame not yet measured: the string's size plus twice the
    // margins.
    platform::Size frameSize();
    // The label's pixels; null without an image.
    const QImage& lastBitmapRep() const { return m_lastBitmapRep; }
    std::size_t bytesPerRow() const { return std::size_t(m_lastBitmapRep.bytesPerLine()); }

    void deleteTexture();
    void genTexture();
    void genTextureIfNeeded();

    // The image in the rectangle of the painter's coordinates, its first row
    // at the rectangle's top.
    void drawWithBounds(QPainter& painter, const platform::Rect& bounds);
    void drawAtPoint(QPainter& painter, platform::Point point);

protected:
    // The string's drawn size; virtual for tests that need a set size.
    virtual platform::Size stringSize() const;
    // Fills the box behind the text, the painter on the label's image.
    virtual void _drawBoxWithFrameSize(QPainter& painter, platform::Size size);

private:
    std::uint32_t m_texName = 0;
    platform::Size m_texSize;
    AttributedString m_string;
    QColor m_textColor;
    QColor m_boxColor;
    QColor m_borderColor;
    bool m_staticFrame = false;
    platform::Size m_marginSize{4, 1};
    platform::Size m_frameSize;
    const void* m_glContext = nullptr; // not owned
    QImage m_lastBitmapRep;
    std::unique_ptr<std::uint8_t[]> m_bytes;
};
