/*
 * Registers drawing functions under image names, each with its nominal size, so the pictures come
 * from code instead of files. The drawing functions work from the size they are given, and the
 * four countdown images share one function that differs by step. Calling registerImages again has
 * no further effect.
 */
#include "sharing/ZVCaptureImages.h"

#include "controls/UmbraImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Three dots lit one by one, then all white for the snapshot.
void drawCountdown(QPainter& painter, const QSize& size, int step)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // At 60 by 20 the diameter is 14 and the dots start at x = 6, 23 and 40, which leaves a margin
    // of 6 on both sides.
    const double diameter = size.height() - 6;
    for (int dot = 0; dot < 3; ++dot) {
        const QRectF box(6 + dot * (size.width() - 12 - diameter) / 2, 3, diameter, diameter);
        QColor colour = QColor(255, 255, 255, 50);
        // Step 4 is tested first, because every dot index is below 4 and would otherwise turn red.
        // Step 2 lights dots 0 and 1 and leaves the last one faint.
        if (step == 4)
            colour = Qt::white;
        else if (dot < step)
            colour = QColor(230, 60, 50);
        painter.setPen(QPen(QColor(0, 0, 0, 120), 1));
        painter.setBrush(colour);
        painter.drawEllipse(box);
    }
}

// A camera's outline: body, lens and the bump of the viewfinder.
void drawCamera(QPainter& painter, const QSize& size)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
    painter.setBrush(Qt::NoBrush);
    QPainterPath body;
    // At 42 by 37 the body spans y = 9 to 35 and the lens is centred at (21, 22). The viewfinder
    // ends at y = 9, right on the body's top edge.
    body.addRoundedRect(QRectF(2, 9, size.width() - 4, size.height() - 11), 4, 4);
    painter.drawPath(body);
    painter.drawRect(QRectF(size.width() / 2.0 - 7, 4, 14, 5));
    painter.drawEllipse(QPointF(size.width() / 2.0, 9 + (size.height() - 11) / 2.0), 8, 8);
}

} // namespace

void ZVCaptureImages::registerImages()
{
    // The initialiser of a static local runs once, even with several threads calling, so the
    // registrations are not repeated.
    static const bool registered = [] {
        UmbraImages::registerImage(QStringLiteral("SheetBackground.png"), {8, 8}, [](QPainter& p, const QSize& s) {
            p.fillRect(QRect(QPoint(0, 0), s), QColor(38, 38, 38));
            p.fillRect(QRect(0, 0, 1, 1), QColor(44, 44, 44));
            p.fillRect(QRect(4, 4, 1, 1), QColor(44, 44, 44));
        });
        UmbraImages::registerImage(QStringLiteral("CaptureFill"), kCaptureFillSize, [](QPainter& p, const QSize& s) {
            QLinearGradient fill(0, 0, 0, s.height());
            fill.setColorAt(0, QColor(70, 70, 70));
            fill.setColorAt(1, QColor(30, 30, 30));
            p.fillRect(QRect(QPoint(0, 0), s), fill);
            p.fillRect(QRect(0, 0, s.width(), 1), QColor(110, 110, 110));
        });
        UmbraImages::registerImage(QStringLiteral("NoCamera"), kNoCameraSize, drawCamera);
        // The step is captured by value, so each of "Capture1" to "Capture4" keeps its own number
        // after the loop moves on.
        for (int step = 1; step <= 4; ++step)
            UmbraImages::registerImage(QStringLiteral("Capture%1").arg(step), kCountdownSize,
                                       [step](QPainter& p, const QSize& s) { drawCountdown(p, s, step); });
        return true;
    }();
    (void)registered;
}
