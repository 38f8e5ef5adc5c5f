/*
 * Shows the gradient library as a floating grid of swatches and turns pointer and key input into
 * gradient choices. One shared window is made on request, then hidden and shown again by
 * removeContext and openAt until releaseShared deletes it. Hit testing and painting use the same
 * grid arithmetic, indexAtPoint in one direction and cellRect in the other, so they must change
 * together. Pointer positions are read from QCursor and mapped into the view, and the hovered cell
 * is refreshed at each paint as well as on pointer moves.
 */
#include "paint/ZVGradientContextWindow.h"

#include "app/ZVApplicationDelegate.h"
#include "controls/UmbraImages.h"
#include "paint/ZVBrushesView.h"
#include "paint/ZVGradientTool.h"
#include "paint/ZVGradientsController.h"
#include "paint/ZVGradientsView.h"
#include "platform/KeyCodes.h"
#include "platform/NotificationCenter.h"
#include "render/ZVView.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int cornerSide = 5;
// Numbered as macKeyCodeForEvent returns them, not as Qt::Key values; keyDown compares against
// these.
constexpr quint16 escapeKey = 53;
constexpr quint16 leftBracketKey = 33;
constexpr quint16 rightBracketKey = 30;
constexpr quint16 commaKey = 43;
constexpr quint16 periodKey = 47;
// An alpha of 242 out of 255 leaves the body about 95% opaque, so areas painted twice would show
// darker.
const QColor bodyColour(38, 38, 40, 242);

// The picker's frame: a dark body with rounded corners, and a light separator.
void registerPickerImages()
{
    // The initialiser of a local static runs once, so paintEvent can call this every time and the
    // images are registered only on the first call.
    static const bool registered = [] {
        const auto corner = [](bool right) {
            return [right](QPainter& p, const QSize& s) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(bodyColour);
                // The top corner of the body; drawn flipped it is the bottom one.
                const double cx = right ? 0 : s.width();
                // The ellipse is larger than the tile, which keeps a quarter of it: with side 5
                // the left corner is centred on (5, 5) and the right one on (0, 5).
                p.drawEllipse(QPointF(cx, s.height()), s.width(), s.height());
            };
        };
        UmbraImages::registerImage(QStringLiteral("cntxcorner.tif"), {cornerSide, cornerSide}, corner(false));
        UmbraImages::registerImage(QStringLiteral("cntxcornerRight.tif"), {cornerSide, cornerSide}, corner(true));
        // A single pixel is enough, as paintEvent stretches it over whatever rectangle it needs.
        UmbraImages::registerImage(QStringLiteral("cntxpx.tif"), {1, 1},
                                   [](QPainter& p, const QSize& s) { p.fillRect(QRect(QPoint(), s), bodyColour); });
        UmbraImages::registerImage(QStringLiteral("cntxline.tif"), {1, 1},
                                   [](QPainter& p, const QSize& s) { p.fillRect(QRect(QPoint(), s), Qt::white); });
        return true;
    }();
    (void)registered;
}

ZVGradientContextWindow*& sharedSlot()
{
    static ZVGradientContextWindow* window = nullptr;
    return window;
}

int libraryCount() { return int(ZVGradientsController::library().size()); }

} // namespace

ZVGradientContextView::ZVGradientContextView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void ZVGradientContextView::paintEvent(QPaintEvent*)
{
    registerPickerImages();
    // The cast is unchecked, so this view may only be a child of a ZVGradientContextWindow.
    auto* window = static_cast<ZVGradientContextWindow*>(parentWidget());
    const int count = libraryCount();
    const int w = width(), h = height(), c = cornerSide;
    QPainter p(this);
    // Source mode replaces the pixels, which clears the view to transparent; painting transparent
    // with SourceOver would change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // The frame: the corners, flipped at the bottom, and the body between.
    const QImage corner = UmbraImages::imageNamed(QStringLiteral("cntxcorner.tif"));
    const QImage cornerRight = UmbraImages::imageNamed(QStringLiteral("cntxcornerRight.tif"));
    const QImage body = UmbraImages::imageNamed(QStringLiteral("cntxpx.tif"));
    p.drawImage(QPoint(0, 0), corner);
    p.drawImage(QPoint(0, h - c), corner.mirrored(false, true));
    p.drawImage(QPoint(w - c, 0), cornerRight);
    p.drawImage(QPoint(w - c, h - c), cornerRight.mirrored(false, true));
    // One full-height strip between the corner columns and two side strips between the corners.
    // They meet without overlapping, which keeps the translucent body even.
    for (const QRect& r : {QRect(c, 0, w - 2 * c, h), QRect(0, c, c, h - 2 * c), QRect(w - c, c, c, h - 2 * c)})
        p.drawImage(r, body);

    // The separators between the columns and between the rows.
    const QImage line = UmbraImages::imageNamed(QStringLiteral("cntxline.tif"));
    p.setOpacity(0.3);
    // Each line lies on the last pixel before the next cell starts, so counting begins at 1 and
    // the outer edges get none.
    for (int column = 1; column < ZVGradientContextWindow::columns; ++column)
        p.drawImage(QRect(ZVGradientContextWindow::pitch * column - 1, 0, 1, h), line);
    for (int row = 1; row < ZVGradientContextWindow::rowsForCount(count); ++row)
        p.drawImage(QRect(0, ZVGradientContextWindow::pitch * row - 1, w, 1), line);
    p.setOpacity(1);

    // The hovered cell, inside the rounded frame.
    window->updateHover();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (window->hoveredIndex() >= 0) {
        QPainterPath frame;
        // The clip keeps the selector of a corner cell from squaring off the frame's rounded
        // corner.
        frame.addRoundedRect(QRectF(rect()), 5, 5);
        p.save();
        p.setClipPath(frame);
        p.drawImage(ZVGradientContextWindow::cellRect(window->hoveredIndex()), ZVBrushesView::selectorImage());
        p.restore();
    }
    // Swatches are painted after the selector and so lie on top of it. A gradient without a
    // picture leaves its cell empty, and the others keep their places.
    for (int k = 0; k < count; ++k) {
        const QImage image = ZVGradientsView::imageForGradientWithIndex(k);
        if (image.isNull())
            continue;
        QPainterPath swatch;
        swatch.addRoundedRect(QRectF(ZVGradientContextWindow::swatchRect(k)), 2, 2);
        p.save();
        p.setClipPath(swatch);
        p.drawImage(QRectF(ZVGradientContextWindow::swatchRect(k)), image, QRectF(image.rect()));
        p.restore();
    }
}

// The window takes no keyboard focus, so showing it leaves typing with the window that had it; key
// presses have to be passed to keyDown.
ZVGradientContextWindow::ZVGradientContextWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("ZVGradientContextWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_view = new ZVGradientContextView(this);
    // The callback holds a bare this, so the observer must be removed before the window is
    // deleted, as releaseShared does.
    m_menuObserver = platform::NotificationCenter::defaultCenter().addObserver(
        ZVApplicationDelegate::MainMenuValidationNotification, nullptr,
        [this](const platform::Notification&) { removeContext(); });
}

// Without make the result is null as long as no window exists, so callers can ask without creating
// one.
ZVGradientContextWindow* ZVGradientContextWindow::shared(bool make)
{
    ZVGradientContextWindow*& window = sharedSlot();
    if (!window && make)
        window = new ZVGradientContextWindow;
    return window;
}

void ZVGradientContextWindow::releaseShared()
{
    ZVGradientContextWindow*& window = sharedSlot();
    if (window)
        platform::NotificationCenter::defaultCenter().removeObserver(window->m_menuObserver);
    delete window;
    window = nullptr;
}

// Gives -1 outside the grid and on the unused cells after the last gradient. A point in the second
// row and third column gives columns + 2, which counts only if the library has more gradients than
// that.
int ZVGradientContextWindow::indexAtPoint(QPointF point, int count)
{
    const int x = int(point.x()), y = int(point.y());
    if (x < 0 || y < 0 || x >= width || y >= heightForCount(count))
        return -1;
    const int index = columns * (y / pitch) + x / pitch;
    return index < count ? index : -1;
}

// Undoes indexAtPoint: index columns + 2 starts at x = 2 * pitch, y = pitch.
QRect ZVGradientContextWindow::cellRect(int index)
{
    return {pitch * (index % columns), pitch * (index / columns), cellSide, cellSide};
}

QRect ZVGradientContextWindow::swatchRect(int index)
{
    // Whole-number division: if the cell were 5 pixels larger than the swatch, the inset would be
    // 2 and the swatch drawn one pixel larger than swatchSide.
    const int inset = (cellSide - swatchSide) / 2;
    return cellRect(index).adjusted(inset, inset, -inset, -inset);
}

void ZVGradientContextWindow::openAt(QPoint screenPoint, ZVView* canvas)
{
    if (!m_canvasView)
        m_canvasView = canvas;
    // Worked out at each opening, because the library may have grown or shrunk since the last one.
    const int h = heightForCount(libraryCount());
    m_shown = true;
    setGeometry(screenPoint.x(), screenPoint.y(), width, h);
    m_view->setGeometry(0, 0, width, h);
    show();
    raise();
    m_view->update();
}

void ZVGradientContextWindow::removeContext()
{
    // Menu validation calls this whether or not the picker is open, so a hidden picker has to be a
    // plain no-op.
    if (!m_shown)
        return;
    m_shown = false;
    hide();
}

void ZVGradientContextWindow::updateHover()
{
    const int index = indexAtPoint(m_view->mapFromGlobal(QCursor::pos().toPointF()), libraryCount());
    // Off the grid the last hovered cell is kept, so the highlight does not vanish when the
    // pointer leaves.
    if (index >= 0)
        m_hoveredIndex = index;
}

void ZVGradientContextWindow::pointerMoved()
{
    updateHover();
    m_view->update();
}

// Returns whether the click landed on a gradient. The choice is stored in the library before the
// tool is told to refresh, and the picker stays open for further choices.
bool ZVGradientContextWindow::leftDown()
{
    const int index = indexAtPoint(m_view->mapFromGlobal(QCursor::pos().toPointF()), libraryCount());
    if (index < 0)
        return false;
    ZVGradientsController& library = ZVGradientsController::sharedInstance();
    library.setSelectedGradientAtIndex(index);
    library.updateGradientsView();
    if (ZVGradientTool* tool = ZVGradientTool::paletteGradientTool()) {
        // Only an active gradient is refreshed on the canvas; the palette thumbnail is updated
        // either way.
        if (tool->isGradientActive()) {
            tool->refreshGradient();
            tool->updateGradient();
        }
        tool->updateToolsPaletteGradientsThumbnail();
        tool->animateGradients();
    }
    return true;
}

// Takes clicks received by the canvas's window or by the picker itself, provided the pointer is
// over the canvas; a click on the picker where it covers the canvas therefore counts. The result
// is true even when the palette has no gradient tool.
bool ZVGradientContextWindow::rightDown(const QWidget* receiver)
{
    const QWidget* window = receiver ? receiver->window() : nullptr;
    if (!m_canvasView || !window || (window != m_canvasView->window() && window != this))
        return false;
    if (!m_canvasView->rect().contains(m_canvasView->mapFromGlobal(QCursor::pos())))
        return false;
    if (ZVGradientTool* tool = ZVGradientTool::paletteGradientTool())
        tool->contextualMenuForView(*m_canvasView);
    return true;
}

void ZVGradientContextWindow::keyDown(const QKeyEvent& event)
{
    const std::optional<quint16> code = platform::KeyCodes::macKeyCodeForEvent(event);
    if (!code)
        return;
    // Stays null for Escape, which only closes the picker. Keys not listed return from the switch
    // before removeContext and leave it open.
    void (ZVGradientTool::*step)() = nullptr;
    switch (*code) {
    case escapeKey:
        break;
    case leftBracketKey:
        step = &ZVGradientTool::selectPreviousGradientType;
        break;
    case rightBracketKey:
        step = &ZVGradientTool::selectNextGradientType;
        break;
    case commaKey:
        step = &ZVGradientTool::selectPreviousGradient;
        break;
    case periodKey:
        step = &ZVGradientTool::selectNextGradient;
        break;
    default:
        return;
    }
    // Closes the picker before the tool steps, so bracket, comma and period keys each make one
    // step and end the picking.
    removeContext();
    if (ZVGradientTool* tool = ZVGradientTool::paletteGradientTool(); tool && step)
        (tool->*step)();
}
