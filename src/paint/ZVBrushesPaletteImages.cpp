// The Brushes palette's own images, drawn in code.
#include "paint/ZVBrushesView.h"

#include "controls/UmbraImages.h"

#include <QPainter>
#include <QPainterPath>

void registerBrushesPaletteImages()
{
    static const bool registered = [] {
        // A soft light frame around the selected cell.
        UmbraImages::registerImage(QStringLiteral("BrushesSelector"), {32, 32}, [](QPainter& p, const QSize& s) {
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath frame;
            frame.addRoundedRect(QRectF(1, 1, s.width() - 2, s.height() - 2), 4, 4);
            p.fillPath(frame, QColor(255, 255, 255, 40));
            p.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
            p.drawPath(frame);
        });
        // The faint divider between the cells of the first row.
        UmbraImages::registerImage(QStringLiteral("BrushTopRowLine"), {1, 29}, [](QPainter& p, const QSize& s) {
            QLinearGradient fade(0, 0, 0, s.height());
            fade.setColorAt(0, QColor(255, 255, 255, 0));
            fade.setColorAt(0.5, QColor(255, 255, 255, 40));
            fade.setColorAt(1, QColor(255, 255, 255, 0));
            p.fillRect(QRect(QPoint(), s), fade);
        });
        // The cursor over the grid while Alt is held: a red disc with a white bar.
        UmbraImages::registerImage(QStringLiteral("Remove_brush"), {16, 16}, [](QPainter& p, const QSize& s) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(QColor(200, 40, 40));
            p.drawEllipse(QRectF(1.5, 1.5, s.width() - 3, s.height() - 3));
            p.fillRect(QRectF(4, 7, s.width() - 8, 2), Qt::white);
        });
        // A brush whose picture cannot be read: a grey disc with a cross.
        UmbraImages::registerImage(QStringLiteral("blkCancelButton"), {16, 16}, [](QPainter& p, const QSize& s) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(110, 110, 110));
            p.drawEllipse(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1));
            p.setPen(QPen(QColor(30, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5, 5), QPointF(s.width() - 5, s.height() - 5));
            p.drawLine(QPointF(s.width() - 5, 5), QPointF(5, s.height() - 5));
        });
        return true;
    }();
    (void)registered;
}

QImage ZVBrushesView::selectorImage()
{
    registerBrushesPaletteImages();
    return UmbraImages::imageNamed(QStringLiteral("BrushesSelector"));
}

QCursor ZVBrushesView::removeCursor()
{
    registerBrushesPaletteImages();
    return QCursor(QPixmap::fromImage(UmbraImages::imageNamed(QStringLiteral("Remove_brush"))), 8, 8);
}
