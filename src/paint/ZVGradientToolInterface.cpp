// The gradient tool's own pieces of interface: opening the picker, the line
// overlay over the canvas, and the tool's two icons with their artwork.
#include "paint/ZVGradientTool.h"

#include "controls/UmbraImages.h"
#include "paint/ZVGradientContextWindow.h"
#include "paint/ZVGradientsController.h"
#include "paint/ZVGradientsView.h"
#include "paint/_ZVGradientOverlayContentView.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "tools/ZVToolsController.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The cell size must be above zero, since it is both the divisor that finds the row and the step
// of the loops.
void drawCheckerboard(QPainter& p, const QSize& s, int square)
{
    p.fillRect(QRect(QPoint(), s), QColor(255, 255, 255));
    // Odd rows begin one cell further right, which staggers the grey cells. With a square of 5,
    // row y = 0 paints at x = 0, 10, 20 and row y = 5 at x = 5, 15, 25. Cells may run past the
    // right and bottom edges; the image clips them.
    for (int y = 0; y < s.height(); y += square)
        for (int x = (y / square) % 2 * square; x < s.width(); x += 2 * square)
            p.fillRect(QRect(x, y, square, square), QColor(204, 204, 204));
}

// A dark frame with a soft shadow below, clear inside where the gradient shows.
void drawShadowFrame(QPainter& p, const QRectF& frame)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The frames passed in lie on half pixels, so a pen 1 wide covers whole pixels even with
    // antialiasing: a left edge at 1.5 fills the column from 1 to 2. The shadow line goes one
    // pixel below the bottom edge, so the image needs a free row there.
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.drawLine(frame.bottomLeft() + QPointF(1, 1), frame.bottomRight() + QPointF(0, 1));
    p.setPen(QPen(QColor(40, 40, 40, 230), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
}

void registerIconImages()
{
    // The static's initialiser runs once, on the first call, so each icon method can call this
    // function before it asks for an image by name.
    static const bool registered = [] {
        UmbraImages::registerImage(QStringLiteral("ZVGradientToolSmallCheckerboard"), {12, 10},
                                   [](QPainter& p, const QSize& s) { drawCheckerboard(p, s, 3); });
        UmbraImages::registerImage(QStringLiteral("ZVGradientToolCheckerboard"), {40, 33},
                                   [](QPainter& p, const QSize& s) { drawCheckerboard(p, s, 5); });
        // Around (2, 3, 12, 10) of the cell icon.
        UmbraImages::registerImage(QStringLiteral("GradientShadow"), {16, 16},
                                   [](QPainter& p, const QSize&) { drawShadowFrame(p, QRectF(1.5, 2.5, 13, 11)); });
        // Around (5, 7, 40, 34) of the 48 × 48 icon, from (4, 5).
        UmbraImages::registerImage(QStringLiteral("GradientShadowBig.tif"), {42, 38},
                                   [](QPainter& p, const QSize&) { drawShadowFrame(p, QRectF(0.5, 1.5, 41, 35)); });
        // The stand-in thumbnail: black to white.
        UmbraImages::registerImage(QStringLiteral("GradientBig"), {40, 40}, [](QPainter& p, const QSize& s) {
            QLinearGradient ramp(0, 0, s.width(), 0);
            ramp.setColorAt(0, Qt::black);
            ramp.setColorAt(1, Qt::white);
            p.fillRect(QRect(QPoint(), s), ramp);
        });
        return true;
    }();
    (void)registered;
}

QImage transparentImage(int side)
{
    // A new QImage holds undefined pixels, so it has to be filled before anything is painted over
    // it with transparency.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

// The picker.

QMenu* ZVGradientTool::contextualMenuForView(ZVView& view)
{
    if (m_doGradient)
        return nullptr;
    // This asks for a picker that may not exist yet, hence the null test. One that is already open
    // is closed first, so that it can open again at the new position.
    ZVGradientContextWindow* picker = ZVGradientContextWindow::shared();
    if (picker && picker->isShown())
        picker->removeContext();
    // The canvas with keyboard focus wins over the view passed in. That view is used only when no
    // canvas has focus and its own window is the active one; otherwise nothing opens.
    auto* canvas = qobject_cast<ZVView*>(QApplication::focusWidget());
    if (!canvas && view.window() == QApplication::activeWindow())
        canvas = &view;
    if (!canvas)
        return nullptr;
    ZVGradientContextWindow::shared(true)->openAt(QCursor::pos(), canvas);
    // Null is returned on every path, because the picker is a window of its own and not a QMenu
    // for the caller to show.
    return nullptr;
}

bool ZVGradientTool::isMenuActive() const
{
    const ZVGradientContextWindow* picker = ZVGradientContextWindow::shared();
    return picker && picker->isShown();
}

QWidget* ZVGradientTool::menuWindow() const { return ZVGradientContextWindow::shared(); }

// The line overlay.

void ZVGradientTool::initializeLine()
{
    // Any earlier overlay is freed by the assignment. The new one gets its points and its line in
    // updateOverlay.
    m_overlay = std::make_unique<_ZVGradientOverlayContentView>();
    m_overlayShown = true;
}

void ZVGradientTool::finishLine()
{
    // A second call ends here and causes no repaint.
    if (!m_overlay)
        return;
    m_overlay.reset();
    m_overlayShown = false;
    // The canvas still shows the last line drawn, so it must be painted again without the overlay.
    if (m_view)
        m_view->setNeedsDisplay();
}

void ZVGradientTool::updateOverlay()
{
    // This does nothing before initializeLine or after finishLine, as no overlay exists then.
    if (!m_overlay || !m_view)
        return;
    // The ends snap to whole pixels, and the half-pixel shift below puts the line in the middle of
    // one: a start of (10.4, 20.6) becomes (10, 21) and then (10.5, 20.5).
    const platform::Point s{std::round(m_startPoint.x), std::round(m_startPoint.y)};
    const platform::Point e{std::round(m_currentPoint.x), std::round(m_currentPoint.y)};
    m_overlay->setDrawPointsWithsPoint(s, e);
    // The image's diagonal, at the zoom when it is larger, so the rays leave the canvas.
    const platform::Size image = m_view->baseSize();
    // A 300 by 400 image has a diagonal of 500. At zoom 2 the length is 1000; at zoom 0.5 it stays
    // 500, since the factor never falls below 1.
    const float length = float(std::hypot(image.width, image.height) * std::max(1.0, double(m_view->zoom())));
    _ZVGradientOverlayContentView::DrawInfo info;
    info.bezier = _ZVGradientOverlayContentView::gradientLineBetweenPoints({s.x + 0.5, s.y - 0.5},
                                                                           {e.x + 0.5, e.y - 0.5}, length);
    info.fillColor = Qt::black;
    info.hasBezier = true;
    m_overlay->setDrawInfo(std::move(info));
    m_overlayShown = true;
    m_view->setNeedsDisplay();
}

bool ZVGradientTool::wantsCustomViewDrawing() { return m_overlay && m_overlayShown; }

void ZVGradientTool::performCustomViewDrawingWithView(ZVView& view, const ZVViewDrawContext& context)
{
    // Only the view the tool is working in gets the line; other views that ask draw nothing.
    if (&view == m_view && context.painter && wantsCustomViewDrawing())
        m_overlay->draw(*context.painter, context.viewToWidget);
}

// The icons.

QImage ZVGradientTool::cachedThumbnail()
{
    // The controller's saveGradients stores these PNG bytes, so a picture is available before the
    // gradient library is loaded. Absent or undecodable bytes give a null image, which callers
    // test for.
    const QByteArray bytes = platform::UserDefaults::standardUserDefaults()
                                 .objectForKey(ZVGradientsController::SelectedGradientThumbnailKey)
                                 .toByteArray();
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes, "PNG");
}

QImage ZVGradientTool::paletteIconFromImage(const QImage& source)
{
    registerIconImages();
    QImage icon = transparentImage(16);
    QPainter p(&icon);
    const QRectF target(2, 3, 12, 10);
    // The checkerboard is copied at its own size, before smoothing is switched on, so its cells
    // keep hard edges. The gradient covers it and the frame goes on last.
    p.drawImage(target, UmbraImages::imageNamed(QStringLiteral("ZVGradientToolSmallCheckerboard")), QRectF(0, 0, 12, 10));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Three rows are cut from the top and from the bottom of the source: a 40 by 40 thumbnail
    // gives its rows 3 to 37, scaled down to 12 by 10.
    p.drawImage(target, source, QRectF(0, 3, source.width(), source.height() - 6));
    p.drawImage(QPointF(0, 0), UmbraImages::imageNamed(QStringLiteral("GradientShadow")));
    return icon;
}

QImage ZVGradientTool::iconUsingThumbnail(const QImage& thumbnail)
{
    registerIconImages();
    constexpr int side = 48;
    QImage icon = transparentImage(side);
    QPainter p(&icon);
    // The rectangles are laid out y up; in the image, y runs down.
    const QRectF target(5, side - 7 - 34, 40, 34);
    p.drawImage(target, UmbraImages::imageNamed(QStringLiteral("ZVGradientToolCheckerboard")), QRectF(0, 0, 40, 33));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // For a thumbnail 40 high the source starts at 40 - 3 - 34 = 3, so the 40 by 34 piece is drawn
    // without scaling.
    p.drawImage(target, thumbnail, QRectF(0, thumbnail.height() - 3 - 34, 40, 34));
    const QImage shadow = UmbraImages::imageNamed(QStringLiteral("GradientShadowBig.tif"));
    // The shadow image is 38 high, so it lands at y = 48 - 5 - 38 = 5. Its frame then runs half a
    // pixel outside the gradient, from 4.5 to 45.5 across.
    p.drawImage(QPointF(4, side - 5 - shadow.height()), shadow);
    return icon;
}

QImage ZVGradientTool::iconForAnimation()
{
    const TinctGradient::Pointer selected = ZVGradientsController::librarySelectedGradient();
    // Three sources are tried in turn: the selected gradient's thumbnail, the picture kept in the
    // user defaults, and the plain ramp.
    QImage thumbnail = selected ? selected->thumbnail().copy() : QImage();
    if (thumbnail.isNull())
        thumbnail = cachedThumbnail();
    if (thumbnail.isNull()) {
        // The ramp is looked up by name before iconUsingThumbnail would register the images, so
        // they are registered here as well.
        registerIconImages();
        thumbnail = UmbraImages::imageNamed(QStringLiteral("GradientBig"));
    }
    return iconUsingThumbnail(thumbnail);
}

void ZVGradientTool::updateToolsPaletteGradientsThumbnailIgnoringGradientsControllerExistance(bool ignore)
{
    QImage source;
    // Passing true skips the controller even if it exists and uses the saved picture. The
    // existence test keeps a mere icon update from building the whole palette.
    if (!ignore && ZVGradientsController::exists())
        source = ZVGradientsView::imageForGradientWithIndex(ZVGradientsController::sharedInstance().selectedIndex());
    if (source.isNull())
        source = cachedThumbnail();
    // With no picture from either source, the present icon stays as it is.
    if (source.isNull())
        return;
    // The icon is kept in the member even when there is no tools controller yet to show it.
    m_paletteIcon = paletteIconFromImage(source);
    if (ZVToolsController::exists())
        ZVToolsController::sharedInstance().changeToolsMatrixCellImageOfTag(
            ZVToolsController::tagFromToolClass(className()), m_paletteIcon);
}

void ZVGradientTool::animateGradients()
{
    // The animation view is touched only while this is the selected gradient tool.
    if (selectedGradientTool() == this)
        ZVToolsController::sharedInstance().swapAnimationViewToImage(iconForAnimation());
}

void ZVGradientTool::gradientsControllerLoaded()
{
    if (selectedGradientTool() == this)
        ZVToolsController::sharedInstance().setAnimationViewToImage(iconForAnimation());
}
