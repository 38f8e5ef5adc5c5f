#pragma once

// The layout of point text: one line per paragraph (and per line separator),
// never wrapped, each placed by the text view's typesetter about the
// container centre according to its paragraph's alignment. Lines follow
// each other downward from the top of the container.
//
// Every text document of a text layer is laid out, measured and drawn
// against one paint device of 72 dpi, so a font's point size is its size in
// image pixels, whatever the screen.

#include "text/ZVTT_TypeSetter.h"

#include <QAbstractTextDocumentLayout>

class QTextBlock;
class QTextDocument;

namespace ZVTT_TextSystem {

// The 72-dpi device every layout, measurement and drawing uses.
QPaintDevice* paintDevice();
// The text tool's number for the block's alignment: natural reads as left.
int alignmentOfBlock(const QTextBlock& block);
Qt::Alignment qtAlignment(int alignment);
// No margins, fonts without hinting or subpixel positioning, laid out
// against the 72-dpi device; the document's current layout is kept.
void prepareDocument(QTextDocument& document);
// A box-text layout (Qt's own) at the width, or point text by the typesetter.
void installLayout(QTextDocument& document, const ZVTT_TypeSetter::Pointer& typesetter, double containerWidth);

} // namespace ZVTT_TextSystem

class ZVTT_PointTextLayout : public QAbstractTextDocumentLayout {
public:
    ZVTT_PointTextLayout(QTextDocument* document, ZVTT_TypeSetter::Pointer typesetter);

    const ZVTT_TypeSetter::Pointer& typesetter() const { return m_typesetter; }
    void setContainerWidth(double width);
    double containerWidth() const { return m_containerWidth; }
    // Laid out at the container's width and the typesetter's centre as they are now.
    bool isCurrent() const;

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return m_documentSize; }
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // Places every block now; a paragraph this layout made keeps its glyphs
    // unless the text changed there since.
    void layOut();

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    ZVTT_TypeSetter::Pointer m_typesetter;
    double m_containerWidth = 0;
    QSizeF m_documentSize;
    // The paragraphs with characters in [from, to] are shaped again, and
    // every one the first time; the others are only placed.
    void layOutChanged(int from, int to);

    double m_laidOutWidth = -1;
    bool m_hasLaidOutAll = false;
    float m_laidOutCenter = 0;
};
