#pragma once

// The text attributes a dark cell draws a title with: font, colour,
// alignment and what happens to text too long for its rectangle. It stands
// for the attribute dictionaries the cells keep, and measures and draws
// with the same settings so that a cell's layout and its drawing agree.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

class UmbraTextAttributes {
public:
    enum class LineBreak { TruncateTail, WordWrap };

    UmbraTextAttributes() = default;
    UmbraTextAttributes(QFont font, QColor color, Qt::Alignment alignment = Qt::AlignLeft,
                        LineBreak lineBreak = LineBreak::TruncateTail)
        : m_font(std::move(font)), m_color(std::move(color)), m_alignment(alignment), m_lineBreak(lineBreak) {}

    const QFont& font() const { return m_font; }
    const QColor& color() const { return m_color; }
    Qt::Alignment alignment() const { return m_alignment; }
    LineBreak lineBreak() const { return m_lineBreak; }

    UmbraTextAttributes withColor(const QColor& color) const;

    // The unbroken size of the text on one line: its advance and the font's
    // line height.
    QSizeF sizeOfString(const QString& text) const;
    double lineHeight() const;

    // Draws from the top of `rect`; a tail-truncated line that does not fit
    // ends in an ellipsis, wrapped text breaks at words and is clipped.
    void drawInRect(QPainter& painter, const QRectF& rect, const QString& text) const;
    // The text as drawInRect shows it on one line of the given width.
    QString displayedString(const QString& text, double width) const;

private:
    QFont m_font;
    QColor m_color = Qt::white;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    LineBreak m_lineBreak = LineBreak::TruncateTail;
};
