/*
 * Renders a text label into an image and paints that image wherever the label is drawn. Changes of
 * text, colour, margins or frame discard the image, and the draw calls rebuild it on demand, with
 * m_texName at zero as the sign that there is none. The frame size is measured lazily too: an
 * empty size means not yet measured, unless a static frame fixes it.
 */
#include "slices/ZVStringTexture.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <new>

namespace {

// Every image made gets its own name, so a drawer can tell a rebuilt label.
std::uint32_t nextTextureName()
{
    static std::uint32_t last = 0;
    // Zero is reserved for a label without an image, so the counter steps over it when it wraps
    // around.
    if (++last == 0)
        ++last;
    return last;
}

} // namespace

ZVStringTexture::ZVStringTexture(AttributedString string)
    : ZVStringTexture(std::move(string), QColor::fromRgbF(1, 1, 1, 1), QColor::fromRgbF(1, 1, 1, 0),
                      QColor::fromRgbF(1, 1, 1, 0))
{
}

ZVStringTexture::ZVStringTexture(AttributedString string, QColor textColor, QColor boxColor, QColor borderColor)
    : m_string(std::move(string)), m_textColor(textColor), m_boxColor(boxColor), m_borderColor(borderColor)
{
}

ZVStringTexture::~ZVStringTexture() { deleteTexture(); }

void ZVStringTexture::setOpenGLContext(const void* context) { m_glContext = context; }

void ZVStringTexture::setString(AttributedString string)
{
    deleteTexture();
    m_string = std::move(string);
    // An empty size makes frameSize() measure again. A static frame keeps the size it was given,
    // whatever the text.
    if (!m_staticFrame)
        m_frameSize = {};
}

void ZVStringTexture::setTextColor(QColor color)
{
    deleteTexture();
    m_textColor = color;
}

void ZVStringTexture::setBoxColor(QColor color)
{
    deleteTexture();
    m_boxColor = color;
}

void ZVStringTexture::setBorderColor(QColor color)
{
    deleteTexture();
    m_borderColor = color;
}

void ZVStringTexture::setMargins(platform::Size margins)
{
    deleteTexture();
    m_marginSize = margins;
    if (!m_staticFrame)
        m_frameSize = {};
}

void ZVStringTexture::useStaticFrame(platform::Size frameSize)
{
    deleteTexture();
    m_frameSize = frameSize;
    m_staticFrame = true;
}

void ZVStringTexture::useDynamicFrame()
{
    if (!m_staticFrame)
        return;
    deleteTexture();
    m_staticFrame = false;
    m_frameSize = {};
}

platform::Size ZVStringTexture::frameSize()
{
    if (!m_staticFrame && m_frameSize == platform::Size{}) {
        const platform::Size text = stringSize();
        // With the default margins of 4 and 1, text measuring 40 × 15 gives a frame of 48 × 17.
        m_frameSize = {text.width + 2 * m_marginSize.width, text.height + 2 * m_marginSize.height};
    }
    return m_frameSize;
}

platform::Size ZVStringTexture::stringSize() const
{
    const QFontMetricsF metrics(m_string.font);
    return {metrics.horizontalAdvance(m_string.text), metrics.height()};
}

void ZVStringTexture::deleteTexture()
{
    m_texName = 0;
    // The image points into m_bytes without owning it, so it is let go before the buffer is freed.
    // m_texSize keeps its last value, so m_texName is what tells whether an image exists.
    m_lastBitmapRep = QImage();
    m_bytes.reset();
}

void ZVStringTexture::genTexture()
{
    deleteTexture();
    const platform::Size frame = frameSize();
    const double fw = std::ceil(frame.width), fh = std::ceil(frame.height);
    // Written as a negated range test so that NaN fails too. A refused size, like a failed
    // allocation, leaves m_texName at zero: nothing is drawn, and the next draw tries again.
    if (!(fw >= 1 && fh >= 1 && fw <= 1 << 15 && fh <= 1 << 15))
        return;
    const int w = int(fw), h = int(fh);
    // A width of 50 pixels needs 200 bytes, and (200 + 63) / 64 = 4 steps make 256 per row. The
    // trailing () in the allocation zeroes the buffer, so the label starts out transparent.
    const std::size_t rowBytes = (std::size_t(w) * 4 + 63) / 64 * 64;
    m_bytes.reset(new (std::nothrow) std::uint8_t[rowBytes * std::size_t(h)]());
    if (!m_bytes)
        return;
    QImage bitmap(m_bytes.get(), w, h, qsizetype(rowBytes), QImage::Format_ARGB32_Premultiplied);
    {
        // The painter must be finished before the bitmap is assigned below: assigning from a
        // QImage that is still being painted makes a deep copy, which would no longer lie over
        // m_bytes.
        QPainter painter(&bitmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (m_boxColor.alpha() != 0)
            _drawBoxWithFrameSize(painter, {double(w), double(h)});
        if (m_borderColor.alpha() != 0) {
            painter.setPen(QPen(m_borderColor, 1));
            painter.setBrush(Qt::NoBrush);
            // The half-pixel inset centres the one-pixel pen on the outermost ring of pixels, so
            // none of the border is cut off.
            painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
        }
        // The string's line sits a pixel above the bottom margin, as the
        // label's text always has; its glyphs take the string's own colour.
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(m_string.font);
        // m_textColor counts only when the string's own foreground is invalid; that foreground is
        // black unless set.
        painter.setPen(m_string.foreground.isValid() ? m_string.foreground : m_textColor);
        const QFontMetricsF metrics(m_string.font);
        // drawText takes the baseline: with h 20, a margin of 1 and a descent of 4 it lies at 20 -
        // 1 - 1 - 4 = 14.
        painter.drawText(QPointF(m_marginSize.width, h - m_marginSize.height - 1 - metrics.descent()), m_string.text);
    }
    m_lastBitmapRep = bitmap;
    m_texSize = {double(w), double(h)};
    m_texName = nextTextureName();
}

void ZVStringTexture::_drawBoxWithFrameSize(QPainter& painter, platform::Size size)
{
    painter.fillRect(QRectF(0, 0, size.width, size.height), m_boxColor);
}

void ZVStringTexture::genTextureIfNeeded()
{
    if (!m_texName)
        genTexture();
}

void ZVStringTexture::drawWithBounds(QPainter& painter, const platform::Rect& bounds)
{
    genTextureIfNeeded();
    if (!m_texName)
        return;
    painter.drawImage(bounds.toQRectF(), m_lastBitmapRep, QRectF(0, 0, m_texSize.width, m_texSize.height));
}

void ZVStringTexture::drawAtPoint(QPainter& painter, platform::Point point)
{
    // Generated before the delegated call, because m_texSize matches the label only once the image
    // has been made.
    genTextureIfNeeded();
    if (!m_texName)
        return;
    drawWithBounds(painter, {point, m_texSize});
}
