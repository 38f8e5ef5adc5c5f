/*
 * Sets up text documents to be measured at 72 dpi and lays out point text, whose lines are placed
 * by a typesetter and not wrapped. installLayout picks the layout: with a typesetter it installs
 * or reuses ZVTT_PointTextLayout, without one it uses Qt's own at the container's width. The point
 * layout is driven from two sides, by Qt through documentChanged after an edit and by
 * installLayout through layOut when the width or centre has moved. Both run layOutChanged, which
 * shapes and places the lines that draw and hitTest read later.
 */
#include "text/ZVTT_PointTextLayout.h"

#include "text/ZVTT_TextStorage.h"

#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace ZVTT_TextSystem {

// The same image is returned on each call, so prepareDocument can tell by comparing pointers
// whether a layout already measures against it.
QPaintDevice* paintDevice()
{
    // 2835 dots per metre is what a 72-dpi device reports.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

int alignmentOfBlock(const QTextBlock& block)
{
    // The mask drops the vertical flags. A block with no horizontal flag set passes the three
    // tests and reads as left.
    const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignJustify)
        return ZVTT_TypeSetter::justified;
    if (alignment & Qt::AlignHCenter)
        return ZVTT_TypeSetter::centered;
    if (alignment & Qt::AlignRight)
        return ZVTT_TypeSetter::right;
    return ZVTT_TypeSetter::left;
}

Qt::Alignment qtAlignment(int alignment)
{
    switch (alignment) {
    case ZVTT_TypeSetter::right:
        // AlignAbsolute keeps left and right as they are in right-to-left paragraphs, where Qt
        // would otherwise swap them.
        return Qt::AlignRight | Qt::AlignAbsolute;
    case ZVTT_TypeSetter::centered:
        return Qt::AlignHCenter;
    case ZVTT_TypeSetter::justified:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    }
}

void prepareDocument(QTextDocument& document)
{
    // Each of these setters lays the text out again even when nothing
    // changes, so only what differs is set.
    document.setDocumentMargin(0);
    QFont font = document.defaultFont();
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoSubpixelAntialias | QFont::PreferAntialias));
    if (!(font == document.defaultFont() && font.styleStrategy() == document.defaultFont().styleStrategy()
          && font.hintingPreference() == document.defaultFont().hintingPreference()))
        document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    if (!option.useDesignMetrics()) {
        option.setUseDesignMetrics(true);
        document.setDefaultTextOption(option);
    }
    if (document.documentLayout()->paintDevice() != paintDevice())
        document.documentLayout()->setPaintDevice(paintDevice());
}

void installLayout(QTextDocument& document, const ZVTT_TypeSetter::Pointer& typesetter, double containerWidth)
{
    auto* point = dynamic_cast<ZVTT_PointTextLayout*>(document.documentLayout());
    if (typesetter) {
        // A point layout is kept only while it has the same typesetter. Keeping it saves the
        // shaped glyphs; a new one shapes every paragraph again.
        if (!point || point->typesetter() != typesetter) {
            point = new ZVTT_PointTextLayout(&document, typesetter);
            document.setDocumentLayout(point);
        }
        point->setContainerWidth(containerWidth);
    } else {
        const auto* storage = dynamic_cast<const ZVTT_TextStorage*>(&document);
        // Qt's own layout has to be put in when the current one is a point layout or the storage's
        // layout that does nothing. Otherwise the present layout stays, and the text is laid out
        // again only if the width differs.
        const bool anew = point || (storage && !storage->isLaidOut());
        if (anew) {
            document.setDocumentLayout(nullptr); // back to Qt's own, measuring as the others do
            document.documentLayout()->setPaintDevice(paintDevice());
        }
        if (anew || document.textWidth() != containerWidth)
            document.setTextWidth(containerWidth);
    }
    prepareDocument(document);
    // Every change of the text lays it out at once: only a new width or
    // centre is left to do.
    if (point && !point->isCurrent())
        point->layOut();
}

} // namespace ZVTT_TextSystem

ZVTT_PointTextLayout::ZVTT_PointTextLayout(QTextDocument* document, ZVTT_TypeSetter::Pointer typesetter)
    : QAbstractTextDocumentLayout(document), m_typesetter(std::move(typesetter))
{
    // The device is set here because setDocumentLayout has the text laid out as soon as it
    // receives this object, before prepareDocument gets to run.
    setPaintDevice(ZVTT_TextSystem::paintDevice());
}

// Only records the width. Lines stay where they are until layOut runs, which installLayout sees to
// by asking isCurrent.
void ZVTT_PointTextLayout::setContainerWidth(double width) { m_containerWidth = width; }

bool ZVTT_PointTextLayout::isCurrent() const
{
    // The typesetter is asked for its centre at each call, so a centre that moved makes the layout
    // stale even when the width is the same. The laid-out width starts at -1, which no real width
    // equals.
    return m_laidOutWidth == m_containerWidth && (!m_typesetter || m_laidOutCenter == m_typesetter->TT_getContainerCenter());
}

void ZVTT_PointTextLayout::documentChanged(int from, int, int charsAdded)
{
    // Positions are those after the edit, so the removed count is not needed: the paragraph that
    // lost characters still touches `from`. Three characters typed at 10 give the range 10 to 13.
    // A paragraph at 8 of length 4 is shaped again, while one starting at 14 is only moved.
    layOutChanged(from, from + charsAdded);
    Q_EMIT update(QRectF(0, 0, std::numeric_limits<qreal>::max(), std::numeric_limits<qreal>::max()));
}

// No block starts at or before -1, so none counts as changed and those that already have lines are
// only placed anew.
void ZVTT_PointTextLayout::layOut() { layOutChanged(-1, -1); }

void ZVTT_PointTextLayout::layOutChanged(int from, int to)
{
    QTextOption option = document()->defaultTextOption();
    // Wrapping is off and Qt's own alignment is fixed to the left, so that the typesetter alone
    // decides where a line starts.
    option.setWrapMode(QTextOption::NoWrap);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    double y = 0;
    double right = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        const int alignment = ZVTT_TextSystem::alignmentOfBlock(block);
        // Both ends count, so a paragraph that merely touches the edited range is shaped again
        // too, as splitting or joining paragraphs needs.
        const bool changed = block.position() <= to && block.position() + block.length() >= from;
        // A paragraph this layout made, whose text and formats stayed, keeps
        // its glyphs: only its lines are placed again.
        const bool keepsLines = m_hasLaidOutAll && !changed && layout->lineCount() > 0;
        double yInBlock = 0;
        // The typesetter gets the container-wide line and the text's own extent at x 0, and only
        // the x and width of usedRect are read back. If a text 100 wide is moved to x 100, the
        // line starts there and `right` becomes at least 200. Without a typesetter it stays at 0.
        const auto place = [&](QTextLine& line) {
            platform::Rect lineRect{0, yInBlock, m_containerWidth, line.height()};
            platform::Rect usedRect{0, yInBlock, line.naturalTextWidth(), line.height()};
            if (m_typesetter)
                m_typesetter->willSetLineFragmentRect(lineRect, usedRect, alignment);
            line.setPosition(QPointF(usedRect.origin.x, yInBlock));
            right = std::max(right, usedRect.origin.x + usedRect.size.width);
            yInBlock += line.height();
        };
        if (keepsLines) {
            for (int i = 0; i < layout->lineCount(); ++i) {
                QTextLine line = layout->lineAt(i);
                place(line);
            }
        } else {
            layout->setTextOption(option);
            layout->beginLayout();
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
                // Setting the width is what makes Qt fill the line, so it must come before place,
                // which reads the height and natural width.
                line.setLineWidth(16000);
                place(line);
            }
            layout->endLayout();
        }
        // Lines are positioned relative to their paragraph and the paragraph relative to the
        // document, so an edit above moves a kept paragraph by this one position.
        layout->setPosition(QPointF(0, y));
        y += yInBlock;
    }
    m_hasLaidOutAll = true;
    // The document is at least as wide as the container, and wider when a line reaches past its
    // right side.
    m_documentSize = QSizeF(std::max(right, m_containerWidth), y);
    m_laidOutWidth = m_containerWidth;
    m_laidOutCenter = m_typesetter ? m_typesetter->TT_getContainerCenter() : 0;
    // Sent last, so that a receiver asking for the size or for isCurrent sees the finished layout.
    Q_EMIT documentSizeChanged(m_documentSize);
}

void ZVTT_PointTextLayout::draw(QPainter* painter, const PaintContext& context)
{
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        QList<QTextLayout::FormatRange> selections;
        const int start = block.position();
        const int end = start + block.length();
        for (const Selection& selection : context.selections) {
            // Selections are in document positions, Qt wants them relative to the block. A
            // selection from 5 to 12 over a block at 8 of length 10 becomes start 0, length 4.
            const int from = std::max(selection.cursor.selectionStart(), start);
            const int to = std::min(selection.cursor.selectionEnd(), end);
            if (from < to)
                selections.append({from - start, to - from, selection.format});
        }
        // The offset is zero because each layout already carries its own position.
        layout->draw(painter, QPointF(0, 0), selections, context.clip);
    }
    painter->restore();
}

int ZVTT_PointTextLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QPointF local = point - layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // The lower edge belongs to the next line, so a point on the border of two lines hits
            // just one.
            if (local.y() >= line.y() && local.y() < line.y() + line.height()) {
                if (accuracy == Qt::ExactHit && (local.x() < line.x() || local.x() > line.x() + line.naturalTextWidth()))
                    return -1;
                return block.position() + line.xToCursor(local.x());
            }
        }
    }
    // A fuzzy hit that meets no line gives the last caret position, also for a point above the
    // text; characterIndexForPoint in the view therefore limits y first.
    return accuracy == Qt::ExactHit ? -1 : document()->characterCount() - 1;
}

QRectF ZVTT_PointTextLayout::frameBoundingRect(QTextFrame*) const { return QRectF(QPointF(0, 0), m_documentSize); }

QRectF ZVTT_PointTextLayout::blockBoundingRect(const QTextBlock& block) const
{
    const QTextLayout* layout = block.layout();
    return layout ? layout->boundingRect().translated(layout->position()) : QRectF();
}
