// The photo browser's images, drawn by our code the first time the browser
// is made (listed in resources/sharing-images.md).
#include "sharing/ZVBrowserViews.h"

#include "controls/UmbraImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The left end (0), the middle (1) or the right end (2) of a capsule as high as
// the image: the parts meet where the image is cut.
QPainterPath capsulePart(const QSize& size, int part)
{
    // The corner radius is half the height, and the body runs one radius past each cut edge so
    // that its curve falls outside the image. At 10 by 20 the left part spans 0.5 to 19.5; its
    // right curve begins at x 10, where the image ends, so the outline is still straight at the
    // cut.
    const double radius = size.height() / 2.0;
    // The half-point inset puts the one-point outline on whole pixels.
    QRectF body(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    if (part == 0)
        body.setWidth(body.width() + radius);
    else if (part == 2)
        body.adjust(-radius, 0, 0, 0);
    else
        body.adjust(-radius, 0, radius, 0);
    QPainterPath path;
    path.addRoundedRect(body, radius, radius);
    return path;
}

// The lighter line is painted along the top edge; the picture list flips the image, which moves it
// to the bottom of a selected row.
void drawSelector(QPainter& painter, const QSize& size)
{
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(88, 120, 170));
    gradient.setColorAt(1, QColor(52, 78, 124));
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
    painter.fillRect(QRect(0, 0, size.width(), 1), QColor(130, 160, 205));
}

// The pop-up: a rounded dark capsule in three parts; pressed is darker.
void drawPopupPart(QPainter& painter, const QSize& size, int part, bool pressed)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, pressed ? QColor(40, 40, 40) : QColor(92, 92, 92));
    gradient.setColorAt(1, pressed ? QColor(24, 24, 24) : QColor(56, 56, 56));
    const QPainterPath path = capsulePart(size, part);
    painter.fillPath(path, gradient);
    painter.setPen(QColor(140, 140, 140, 160));
    painter.drawPath(path);
    if (part == 2) {
        // The arrows of a pop-up.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(230, 230, 230));
        // One point left of the middle: at 20 wide the arrows centre on x 9, the upper one
        // pointing up from y 8 to 4 and the lower one down from 11 to 15.
        const double x = size.width() / 2.0 - 1;
        painter.drawPolygon(QPolygonF{{x - 3, 8}, {x + 3, 8}, {x, 4}});
        painter.drawPolygon(QPolygonF{{x - 3, 11}, {x + 3, 11}, {x, 15}});
    }
}

void drawSearchPart(QPainter& painter, const QSize& size, int part)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = capsulePart(size, part);
    painter.fillPath(path, QColor(255, 255, 255, 60));
    painter.setPen(QColor(255, 255, 255, 150));
    painter.drawPath(path);
}

void drawMagnifier(QPainter& painter, const QSize&)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(220, 220, 220), 1.5));
    painter.drawEllipse(QRectF(2, 2, 7, 7));
    // The handle starts at the ring's outer edge: the ring is centred on 5.5 with a radius of 3.5,
    // and half the pen adds 0.75, which along the diagonal comes to about 8.5.
    painter.drawLine(QPointF(8.5, 8.5), QPointF(12, 12));
}

void drawCancel(QPainter& painter, const QSize& size)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 200, 200));
    painter.drawEllipse(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0));
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    painter.drawLine(QPointF(4.5, 4.5), QPointF(size.width() - 4.5, size.height() - 4.5));
    painter.drawLine(QPointF(size.width() - 4.5, 4.5), QPointF(4.5, size.height() - 4.5));
}

// A dark line with a faint light one under it marks the top and the bottom edge. At 11 high these
// are rows 0, 1, 9 and 10; nothing is painted on the rows between.
void drawSplit(QPainter& painter, const QSize& size)
{
    painter.fillRect(QRect(0, 0, size.width(), 1), QColor(10, 10, 10, 200));
    painter.fillRect(QRect(0, 1, size.width(), 1), QColor(255, 255, 255, 40));
    painter.fillRect(QRect(0, size.height() - 2, size.width(), 1), QColor(10, 10, 10, 200));
    painter.fillRect(QRect(0, size.height() - 1, size.width(), 1), QColor(255, 255, 255, 40));
}

void drawDot(QPainter& painter, const QSize& size)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(170, 170, 170));
    painter.drawEllipse(QRectF(1, 1, size.width() - 2.0, size.height() - 2.0));
}

} // namespace

void registerBrowserImages()
{
    // The static's initialiser runs once, on the first call, so this can be called before every
    // lookup at no further cost.
    static const bool registered = [] {
        UmbraImages::registerImage(QStringLiteral("ListTableSelector"), QSize(32, 18), drawSelector);
        // The names are the keys the pop-up's cell looks up, row by pressed state and column by
        // part, so both tables must keep the same spelling, underscores included.
        const char* const popupParts[2][3] = {{"hud_popup_Left-N_big", "hud_popupFill-N_big", "hud_popupRight-N_big"},
                                              {"hud_popupLeft-P_big", "hud_popupFill-P_big", "hud_popupRight-P_big"}};
        // Sizes of the left, middle and right part; the cell takes its title and icon positions
        // from the widths of the outer two.
        const QSize popupSizes[3] = {{10, 20}, {4, 20}, {20, 20}};
        for (int pressed = 0; pressed < 2; ++pressed) {
            for (int part = 0; part < 3; ++part) {
                UmbraImages::registerImage(QLatin1String(popupParts[pressed][part]), popupSizes[part],
                                           [part, pressed](QPainter& painter, const QSize& size) {
                                               drawPopupPart(painter, size, part, pressed != 0);
                                           });
            }
        }
        const char* const searchParts[3] = {"SearchLeft", "SearchMiddle", "SearchRight"};
        const QSize searchSizes[3] = {{11, 19}, {4, 19}, {11, 19}};
        for (int part = 0; part < 3; ++part) {
            UmbraImages::registerImage(QLatin1String(searchParts[part]), searchSizes[part],
                                       [part](QPainter& painter, const QSize& size) {
                                           drawSearchPart(painter, size, part);
                                       });
        }
        UmbraImages::registerImage(QStringLiteral("Sr"), QSize(14, 14), drawMagnifier);
        UmbraImages::registerImage(QStringLiteral("RS"), QSize(14, 14), drawCancel);
        UmbraImages::registerImage(QStringLiteral("PB_split"), QSize(8, 11), drawSplit);
        UmbraImages::registerImage(QStringLiteral("PB_dot"), QSize(5, 5), drawDot);
        return true;
    }();
    (void)registered;
}
