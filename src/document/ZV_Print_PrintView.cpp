#include "document/ZV_Print_PrintView.h"

#include "document/ZVPrintInfo.h"
#include "document/ZV_Print_Controller.h"

#include <QPainter>

#include <algorithm>

ZV_Print_PrintView::ZV_Print_PrintView(const platform::Rect& frame, ZV_Print_Controller* printController)
    : m_frame(frame), m_printController(printController)
{
}

bool ZV_Print_PrintView::knowsPageRange(int* firstPage, int* pageCount) const
{
    if (firstPage)
        *firstPage = 1;
    if (pageCount)
        *pageCount = 1;
    return true;
}

namespace {

// A print engine makes its own copy of each image it is given, four bytes a
// pixel: a large image goes in bands of rows over its own pixels, so that
// copy stays small beside the image.
constexpr qsizetype kBandBytes = qsizetype(16) << 20;

void drawImageInBands(QPainter& painter, const QRectF& target, const QImage& image)
{
    const qsizetype rowBytes = image.bytesPerLine();
    const int height = image.height();
    const int bandRows = int(std::max<qsizetype>(1, kBandBytes / std::max<qsizetype>(1, rowBytes)));
    if (bandRows >= height) {
        painter.drawImage(target, image);
        return;
    }
    for (int first = 0; first < height; first += bandRows) {
        const int rows = std::min(bandRows, height - first);
        const QImage band(image.constScanLine(first), image.width(), rows, rowBytes, image.format());
        painter.drawImage(QRectF(target.x(), target.y() + target.height() * first / height, target.width(),
                                 target.height() * rows / height),
                          band);
    }
}

} // namespace

// The controller's rectangle is y up from the lower left of the bounds; the
// painter's page is y down. Each case is placed where the y-up drawing puts
// it, and the turn is a quarter turn counter-clockwise as the page shows it.
void ZV_Print_PrintView::drawRect(QPainter& painter, const platform::Rect&) const
{
    if (!m_printController)
        return;
    const ZV_Print_Controller& controller = *m_printController;
    const QImage& image = controller.printCGImage();
    if (image.isNull())
        return;
    const platform::Rect draw = controller.printImageDrawRect();
    const double x = draw.origin.x;
    const double y = draw.origin.y;
    const double w = draw.size.width;
    const double h = draw.size.height;
    const double boundsHeight = m_frame.size.height;

    painter.save();
    painter.setClipRect(bounds().toQRectF(), Qt::IntersectClip);
    if (!controller.isActuallyRotated()) {
        drawImageInBands(painter, QRectF(x, boundsHeight - (y + h), w, h), image);
        painter.restore();
        return;
    }
    // The turned image's centre on the page, y down.
    QPointF centre(x + w / 2, boundsHeight - (y + h / 2));
    if (!controller.shouldCenterImage()) {
        // Turned, then moved down by the bounds' height and, on a portrait
        // page, across by its height less the width: the turned image covers
        // x from Bh − y − h to Bh − y and, y up, from x + shift to x + w + shift.
        const double shift = ZVPrintInfo::isLandscape(controller.printInfo()) ? 0 : boundsHeight - w;
        const double left = boundsHeight - y - h;
        const double bottomUp = x + shift;
        centre = QPointF(left + h / 2, boundsHeight - (bottomUp + w / 2));
    }
    painter.translate(centre);
    painter.rotate(-90);
    drawImageInBands(painter, QRectF(-w / 2, -h / 2, w, h), image);
    painter.restore();
}
