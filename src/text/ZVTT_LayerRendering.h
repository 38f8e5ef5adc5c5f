#pragma once

// ZVTT_LayerRendering: the pixels of a text layer's last rendering and what
// they were drawn from, so that the rendering after an edit draws again only
// the paragraphs whose layout changed. A paragraph is kept while its text,
// character formats and line geometry stay the same and the text frame keeps
// its place on the canvas; the others are cleared and drawn again, together
// with every paragraph whose ink reaches into the cleared area, in document
// order, so the pixels are the ones a whole rendering makes.
//
//   auto rendering = ZVTT_LayerRendering::create();
//   rendering->recordWholeRendering(image, document, offset, textOrigin);
//   ...                                       // the text changes
//   if (auto update = rendering->update(document, size, offset, textOrigin))
//       use(update->image, update->changedRect);
//
// The pixels handed out are never written again while anyone holds them.
// Main thread only.

#include "platform/Geometry.h"

#include <QImage>
#include <QTextCharFormat>
#include <QTextOption>

#include <memory>
#include <optional>
#include <vector>

class QTextBlock;
class QTextDocument;

class ZVTT_LayerRendering {
public:
    using Pointer = std::shared_ptr<ZVTT_LayerRendering>;

    static Pointer create() { return std::make_shared<ZVTT_LayerRendering>(); }

    // An image the size of a layer's rendering, transparent, at 72 dpi.
    static std::shared_ptr<QImage> newImage(int width, int height);
    // The whole laid-out document in black over the image, the text frame's
    // top-left corner at the offset.
    static void drawWhole(QImage& image, const QTextDocument& document, QPointF offset);

    // After a whole rendering: `image` holds the document drawn at `offset`
    // (image pixels from its top-left corner to the text frame's), the text
    // frame's top-left corner being `textOrigin` on the canvas (top-down).
    void recordWholeRendering(const std::shared_ptr<QImage>& image, const QTextDocument& document, QPoint offset,
                              platform::Point textOrigin);

    struct Update {
        // The rendering is its top-left part of the size asked for.
        std::shared_ptr<QImage> image;
        // The pixels that may differ from the last rendering, in the new
        // image's coordinates (top-down); empty when none do.
        QRect changedRect;
    };
    // The document as it is now, drawn over a copy of the last rendering's
    // pixels; none when that cannot give the whole rendering's pixels (no
    // rendering kept, the frame moved, other document settings, most of the
    // text changed): then the caller renders it whole and records that. The
    // document must be laid out.
    std::optional<Update> update(const QTextDocument& document, QSize size, QPoint offset, platform::Point textOrigin);

    void clear();
    // The spare buffers go; the next update allocates again.
    void releaseSpares() { m_spares.clear(); }

private:
    struct Line {
        double x = 0, y = 0, width = 0, height = 0;
        int start = 0, length = 0;
        bool operator==(const Line&) const = default;
    };
    struct Run {
        int start = 0, length = 0;
        QTextCharFormat format;
        bool operator==(const Run&) const = default;
    };
    struct Paragraph {
        QString text;
        QTextCharFormat blockCharFormat;
        std::vector<Run> runs;
        QPointF position;
        std::vector<Line> lines;
        // Where its glyphs may put ink, in text-frame coordinates, generously.
        QRectF ink;
        bool drawsLike(const Paragraph& other) const;
    };
    struct Settings {
        QFont defaultFont;
        QTextOption::WrapMode wrapMode = QTextOption::NoWrap;
        Qt::Alignment alignment;
        QTextOption::Flags flags;
        bool useDesignMetrics = false;
        double tabStopDistance = 0;
        Qt::LayoutDirection textDirection = Qt::LeftToRight;
        bool operator==(const Settings& other) const;
    };
    static Settings settingsOf(const QTextDocument& document);
    static std::vector<Paragraph> paragraphsOf(const QTextDocument& document);
    // A buffer of at least the size that no image handed out uses, or a
    // new one with room to grow.
    std::shared_ptr<QImage> freeImage(int width, int height);
    void keepSpare(const std::shared_ptr<QImage>& image);

    // Its top-left part of m_size is the rendering.
    std::shared_ptr<QImage> m_image;
    QSize m_size;
    std::vector<std::shared_ptr<QImage>> m_spares;
    Settings m_settings;
    std::vector<Paragraph> m_paragraphs;
    QPoint m_offset;
    platform::Point m_textOrigin;
};
