/*
 * Holds a text document without undo history that can be filled before anything measures it.
 * stopLayingOut swaps in a layout that does nothing, isLaidOut recognises it by its type, and
 * installLayout later replaces it. setContentsOf rebuilds another document's text here, paragraph
 * by paragraph.
 */
#include "text/ZVTT_TextStorage.h"

#include "text/ZVTT_PointTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Lays nothing out.
class UnlaidLayout : public QAbstractTextDocumentLayout {
public:
    using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;
    void draw(QPainter*, const PaintContext&) override {}
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 0; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }

protected:
    void documentChanged(int, int, int) override {}
};

} // namespace

ZVTT_TextStorage::ZVTT_TextStorage(QObject* parent) : QTextDocument(parent)
{
    setResourceProvider([](const QUrl&) { return QVariant(); });
    setUndoRedoEnabled(false);
    ZVTT_TextSystem::prepareDocument(*this);
}

void ZVTT_TextStorage::stopLayingOut()
{
    if (isLaidOut())
        setDocumentLayout(new UnlaidLayout(this));
}

bool ZVTT_TextStorage::isLaidOut() const { return !dynamic_cast<const UnlaidLayout*>(documentLayout()); }

void ZVTT_TextStorage::setContentsOf(const QTextDocument& text)
{
    // Clearing would empty the source as well if both were the same document.
    if (&text == this)
        return;
    setDefaultFont(text.defaultFont());
    clear();
    QTextCursor cursor(this);
    cursor.beginEditBlock();
    bool first = true;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        // A cleared document still has one block, so the first paragraph only formats it. Three
        // paragraphs take two insertBlock calls.
        if (first)
            cursor.setBlockFormat(block.blockFormat());
        else
            cursor.insertBlock(block.blockFormat(), block.charFormat());
        if (first)
            cursor.setBlockCharFormat(block.charFormat());
        first = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                cursor.insertText(fragment.text(), fragment.charFormat());
        }
    }
    cursor.endEditBlock();
    // The default font taken from the source may lack the hinting and style settings, so they are
    // applied again.
    ZVTT_TextSystem::prepareDocument(*this);
}
