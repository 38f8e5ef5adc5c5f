/*
 * Converts a band given in canvas coordinates into a pixel rectangle of the overlay and paints its
 * outline. setSliceRect is what changes m_sliceRect: it stores the new rectangle and asks for a
 * repaint, and paintEvent later reads what is stored. An empty rectangle, or a view that has gone,
 * leaves nothing to draw.
 */
#include "slices/ZVSliceOverlayView.h"

#include "render/ZVView.h"

#include <QPainter>
#include <QPen>

#include <cmath>

_ZVSliceOverlayView::_ZVSliceOverlayView(QWidget* clipWidget, ZVView* view) : QWidget(clipWidget), m_zvView(view)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    if (clipWidget)
        setGeometry(clipWidget->rect());
}

void _ZVSliceOverlayView::setSliceRect(const platform::Rect& viewRect)
{
    const QRect previous = m_sliceRect;
    m_sliceRect = QRect();
    if (m_zvView && !platform::isEmptyRect(viewRect)) {
        // The view's top-left and bottom-right corners, through the screen.
        const QPointF topLeft = m_zvView->widgetPointFromViewPoint({viewRect.origin.x, platform::maxY(viewRect)});
        const QPointF bottomRight = m_zvView->widgetPointFromViewPoint({platform::maxX(viewRect), viewRect.origin.y});
        const QPointF a = mapFromGlobal(m_zvView->mapToGlobal(topLeft));
        const QPointF b = mapFromGlobal(m_zvView->mapToGlobal(bottomRight));
        // The size is rounded from the distance between the corners, not taken from two rounded
        // corners: edges at 10.4 and 20.6 give left 10 and width 10, where 21 − 10 would make 11.
        m_sliceRect = QRect(QPoint(int(std::lround(a.x())), int(std::lround(a.y()))),
                            QSize(int(std::lround(b.x() - a.x())), int(std::lround(b.y() - a.y()))));
    }
    // drawRect paints one pixel past the size on the right and bottom, hence 3 there against 2.
    const QRect grown = m_sliceRect.adjusted(-2, -2, 3, 3);
    update(previous.isEmpty() ? grown : grown.united(previous.adjusted(-2, -2, 3, 3)));
}

void _ZVSliceOverlayView::paintEvent(QPaintEvent*)
{
    if (m_sliceRect.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A one-pixel outline around the band's pixels, grey under the dashes.
    const QRect outline(m_sliceRect.topLeft(), m_sliceRect.size());
    painter.setPen(QPen(QColor(frameGrey, frameGrey, frameGrey), 0));
    painter.drawRect(outline);
    QPen dashes(Qt::black, 1, Qt::CustomDashLine, Qt::FlatCap);
    dashes.setDashPattern({5, 3});
    dashes.setDashOffset(0);
    painter.setPen(dashes);
    painter.drawRect(outline);
}
