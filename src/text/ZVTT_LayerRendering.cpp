/*
 * Keeps a text layer's last image with a record of each paragraph's content and layout, and makes
 * the next image by copying pixels and redrawing what differs. A whole rendering is recorded
 * first; update then compares fresh records with the kept ones, copies the old pixels at their new
 * offset, and clears and redraws the changed area. When copying cannot serve, it returns none and
 * leaves the kept state as it was, so the caller can render whole and record that. Replaced images
 * go to a short list of spares and are reused once nobody else holds them.
 */
#include "text/ZVTT_LayerRendering.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegion>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Beyond this share of the image changed, a whole rendering costs no more.
constexpr double maximumChangedShare = 0.5;
// The room new buffers leave beyond the rendering.
constexpr int spareRoomWidth = 256;
constexpr int spareRoomHeight = 64;
constexpr double spareRoomPixels = 256.0 * 1024;
constexpr std::size_t maximumSpares = 3;

// The smallest pixel rectangle around the area. QRect's right and bottom are inclusive, hence the
// minus one: 1.2 to 4.5 becomes pixels 1 to 4.
QRect outwardRect(const QRectF& rect)
{
    const int left = int(std::floor(rect.left()));
    const int top = int(std::floor(rect.top()));
    const int right = int(std::ceil(rect.right()));
    const int bottom = int(std::ceil(rect.bottom()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool isWhole(double value) { return std::isfinite(value) && value == std::floor(value); }

// The largest size in pixels the paragraph's characters take.
double largestPixelSize(const QTextBlock& block, const QFont& defaultFont)
{
    const auto sizeOf = [&defaultFont](const QTextCharFormat& format) {
        // pixelSize() is -1 for a font set in points. At 72 dpi a point is a pixel, so the point
        // size serves as it is.
        const QFont font = format.font().resolve(defaultFont);
        return font.pixelSize() > 0 ? double(font.pixelSize()) : std::max(0.0, font.pointSizeF());
    };
    // Starting from the block's own format gives an empty paragraph, which has no fragments, a
    // size too.
    double largest = sizeOf(block.charFormat());
    for (auto it = block.begin(); !it.atEnd(); ++it)
        largest = std::max(largest, sizeOf(it.fragment().charFormat()));
    return largest;
}

} // namespace

std::shared_ptr<QImage> ZVTT_LayerRendering::newImage(int width, int height)
{
    auto image = std::make_shared<QImage>(width, height, QImage::Format_ARGB32_Premultiplied);
    // QImage is null for an empty size or when memory runs out; callers get a null pointer and
    // must check it.
    if (image->isNull())
        return nullptr;
    // 2835 dots per metre: the 72 dpi every text layout uses.
    image->setDotsPerMeterX(2835);
    image->setDotsPerMeterY(2835);
    image->fill(Qt::transparent);
    return image;
}

void ZVTT_LayerRendering::drawWhole(QImage& image, const QTextDocument& document, QPointF offset)
{
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.translate(offset);
    QAbstractTextDocumentLayout::PaintContext context;
    // Black applies where the text's formats set no colour of their own.
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
}

bool ZVTT_LayerRendering::Settings::operator==(const Settings& other) const
{
    // These settings act on the whole document and are not in the paragraphs' records, so update
    // compares them first and gives up on a difference.
    return defaultFont == other.defaultFont && defaultFont.styleStrategy() == other.defaultFont.styleStrategy()
        && defaultFont.hintingPreference() == other.defaultFont.hintingPreference() && wrapMode == other.wrapMode
        && alignment == other.alignment && flags == other.flags && useDesignMetrics == other.useDesignMetrics
        && tabStopDistance == other.tabStopDistance && textDirection == other.textDirection;
}

ZVTT_LayerRendering::Settings ZVTT_LayerRendering::settingsOf(const QTextDocument& document)
{
    const QTextOption option = document.defaultTextOption();
    return {document.defaultFont(), option.wrapMode(),   option.alignment(),       option.flags(),
            option.useDesignMetrics(), option.tabStopDistance(), option.textDirection()};
}

bool ZVTT_LayerRendering::Paragraph::drawsLike(const Paragraph& other) const
{
    // The ink is left out because it follows from the position, the lines, the formats and the
    // default font. The position counts: a paragraph pushed from y 20 to y 40 by a new line above
    // must be redrawn although its text is the same.
    return text == other.text && blockCharFormat == other.blockCharFormat && runs == other.runs
        && position == other.position && lines == other.lines;
}

std::vector<ZVTT_LayerRendering::Paragraph> ZVTT_LayerRendering::paragraphsOf(const QTextDocument& document)
{
    std::vector<Paragraph> paragraphs;
    const QFont defaultFont = document.defaultFont();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Paragraph paragraph;
        paragraph.text = block.text();
        paragraph.blockCharFormat = block.charFormat();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Starts are relative to the paragraph, so typing in an earlier one does not make this
            // one look changed: a fragment at 120 in a block at 100 is stored as 20.
            paragraph.runs.push_back({fragment.position() - block.position(), fragment.length(), fragment.charFormat()});
        }
        const QTextLayout* layout = block.layout();
        paragraph.position = layout->position();
        QRectF lines;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            paragraph.lines.push_back(
                {line.x(), line.y(), line.naturalTextWidth(), line.height(), line.textStart(), line.textLength()});
            // An empty line has no width; counting at least 1 keeps its rectangle from being
            // empty.
            lines |= QRectF(line.x(), line.y(), std::max(line.naturalTextWidth(), 1.0), line.height());
        }
        // Glyphs reach past their line by overhangs, accents and
        // antialiasing, never by half their size and two pixels.
        const double margin = std::ceil(largestPixelSize(block, defaultFont) / 2) + 2;
        // With a largest size of 15 the margin is 8 + 2 = 10 on each side.
        paragraph.ink = lines.translated(paragraph.position).adjusted(-margin, -margin, margin, margin);
        paragraphs.push_back(std::move(paragraph));
    }
    return paragraphs;
}

void ZVTT_LayerRendering::recordWholeRendering(const std::shared_ptr<QImage>& image, const QTextDocument& document,
                                               QPoint offset, platform::Point textOrigin)
{
    // Recording the same image again must not make it a spare, or a later update could write over
    // the current rendering.
    if (m_image && m_image != image)
        keepSpare(m_image);
    m_image = image;
    m_size = image->size();
    m_settings = settingsOf(document);
    m_paragraphs = paragraphsOf(document);
    m_offset = offset;
    m_textOrigin = textOrigin;
}

void ZVTT_LayerRendering::clear()
{
    // Without an image update returns none, so the other members need no reset.
    m_image.reset();
    m_spares.clear();
    m_paragraphs.clear();
}

void ZVTT_LayerRendering::keepSpare(const std::shared_ptr<QImage>& image)
{
    // The oldest goes first: it is the likeliest to be free, but also the
    // likeliest to be too small.
    if (m_spares.size() >= maximumSpares)
        m_spares.erase(m_spares.begin());
    m_spares.push_back(image);
}

std::shared_ptr<QImage> ZVTT_LayerRendering::freeImage(int width, int height)
{
    for (auto it = m_spares.begin(); it != m_spares.end(); ++it) {
        // Held by the spares alone: no image handed out shows these pixels.
        if (it->use_count() != 1)
            continue;
        const QSize room = (*it)->size();
        // Not much larger either, or an image once large would stay.
        if (room.width() >= width && room.height() >= height
            && double(room.width()) * room.height() <= 2 * (double(width) * height + spareRoomPixels)) {
            // Its old pixels are still there. The caller must write every pixel of the size it
            // asked for, and what lies beyond that size means nothing.
            std::shared_ptr<QImage> image = *it;
            m_spares.erase(it);
            return image;
        }
    }
    // Typing widens point text a character at a time.
    return newImage(width + spareRoomWidth, height + spareRoomHeight);
}

std::optional<ZVTT_LayerRendering::Update> ZVTT_LayerRendering::update(const QTextDocument& document, QSize size,
                                                                        QPoint offset, platform::Point textOrigin)
{
    // Pixels can be copied only by whole steps, so a text frame at a fractional place on the
    // canvas has to be rendered whole.
    if (!m_image || textOrigin != m_textOrigin || !isWhole(textOrigin.x) || !isWhole(textOrigin.y)
        || size.isEmpty() || !(settingsOf(document) == m_settings))
        return std::nullopt;
    std::vector<Paragraph> paragraphs = paragraphsOf(document);

    // Both images in text-frame coordinates.
    const QRectF before(QPointF(-m_offset), QSizeF(m_size));
    // An image pixel minus the offset is a text-frame point: offset (10, 10) and size 100 by 50
    // cover (-10, -10) to (90, 40).
    const QRectF now(QPointF(-offset), QSizeF(size));
    const bool resized = before != now;
    std::vector<QRectF> changed;
    const std::size_t count = std::max(paragraphs.size(), m_paragraphs.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Paragraphs are matched by index. After an inserted one, those behind it meet a different
        // partner and count as changed; an added or removed one has no partner at all.
        const Paragraph* old = i < m_paragraphs.size() ? &m_paragraphs[i] : nullptr;
        const Paragraph* fresh = i < paragraphs.size() ? &paragraphs[i] : nullptr;
        // Ink cut by the edge of one image and not the other would change
        // pixels outside every changed paragraph.
        for (const Paragraph* p : {old, fresh})
            if (p && resized && !(before.contains(p->ink) && now.contains(p->ink)))
                return std::nullopt;
        if (old && fresh && old->drawsLike(*fresh))
            continue;
        // The old ink has to be erased and the new ink drawn, so both areas count.
        if (old)
            changed.push_back(old->ink);
        if (fresh)
            changed.push_back(fresh->ink);
    }

    // The changed area in the new image's pixels.
    const QRect bounds(QPoint(0, 0), size);
    QRegion region;
    for (const QRectF& ink : changed)
        region += outwardRect(ink.translated(offset)) & bounds;
    const QRect changedRect = region.boundingRect();
    // The box around the changes is measured, not their sum, so edits in the first and last
    // paragraphs can force a whole rendering. In an image of 200 by 100 the limit is 10000 pixels;
    // a box of 200 by 60 exceeds it.
    if (double(changedRect.width()) * changedRect.height() > maximumChangedShare * double(size.width()) * size.height())
        return std::nullopt;

    // Nothing moved or changed: the same pixels serve.
    if (region.isEmpty() && size == m_size && offset == m_offset) {
        // The records can still differ here, when the changed ink lies wholly outside the image.
        m_paragraphs = std::move(paragraphs);
        return Update{m_image, QRect()};
    }
    std::shared_ptr<QImage> image = freeImage(size.width(), size.height());
    if (!image)
        return std::nullopt;
    // The kept pixels, moved by the change of offset: the text frame stays
    // where it was on the canvas. Transparent around them.
    const QPoint shift = offset - m_offset;
    // Going from offset (4, 4) to (6, 4) shifts by (2, 0): old column 0 lands in column 2, and
    // what leaves the new image is cut off.
    const QRect kept = QRect(QPoint(0, 0), m_size).translated(shift) & bounds;
    for (int y = 0; y < size.height(); ++y) {
        std::uint8_t* row = image->scanLine(y);
        if (kept.isEmpty() || y < kept.top() || y > kept.bottom()) {
            std::memset(row, 0, std::size_t(size.width()) * 4);
            continue;
        }
        // Four bytes a pixel, in three parts: clear, copy, clear. With kept columns 2 to 101 in a
        // width of 110, that is 8 bytes, 400 bytes and 32 bytes. The clearing matters because a
        // reused buffer still holds an older rendering.
        std::memset(row, 0, std::size_t(kept.left()) * 4);
        std::memcpy(row + 4 * kept.left(), m_image->constScanLine(y - shift.y()) + 4 * (kept.left() - shift.x()),
                    std::size_t(kept.width()) * 4);
        std::memset(row + 4 * (kept.right() + 1), 0, std::size_t(size.width() - 1 - kept.right()) * 4);
    }

    if (!region.isEmpty()) {
        QPainter painter(image.get());
        // Source replaces the pixels; with SourceOver a transparent fill would change nothing and
        // the old glyphs would stay.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : region)
            painter.fillRect(rect, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // Set before the translation, since the region is in image pixels. The clip also keeps
        // unchanged paragraphs from being drawn a second time over their kept pixels, which would
        // darken antialiased edges.
        painter.setClipRegion(region);
        painter.translate(offset);
        // As the layout draws the whole text: each paragraph in turn.
        painter.setPen(QColor(Qt::black));
        std::size_t i = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++i) {
            // Unchanged paragraphs that reach into the cleared area lost pixels there and are
            // drawn too. The layout adds its own position, so the origin passed is zero.
            if (i < paragraphs.size() && region.intersects(outwardRect(paragraphs[i].ink.translated(offset))))
                block.layout()->draw(&painter, QPointF(0, 0), {}, QRectF());
        }
    }

    // Comes after the copying, which still reads the old image. Whoever was handed that image
    // keeps its pixels, as freeImage passes over images held elsewhere.
    keepSpare(m_image);
    m_image = image;
    m_size = size;
    m_paragraphs = std::move(paragraphs);
    m_offset = offset;
    return Update{image, changedRect};
}
