/*
 * Shows the gradient library as a grid of swatches and turns mouse and drag events into
 * selections, edits, moves and imports. The gradients stay in ZVGradientsController's library;
 * painting, hit tests and drags work by index into that list, read afresh each time. A left press
 * stores its point, and what follows decides its meaning: a move turns it into a drag out, a
 * release into a plain selection. Drops go to the drag delegate, which names the action and
 * carries it out.
 */
#include "paint/ZVGradientsView.h"

#include "controls/UmbraImages.h"
#include "controls/UmbraPanel.h"
#include "paint/TinctGradientMimeData.h"
#include "paint/ZVGradientThumbnails.h"
#include "paint/ZVGradientsDragDelegate.h"
#include "platform/LocalizedString.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

ZVGradientsView::DragRunner& dragRunner()
{
    static ZVGradientsView::DragRunner runner;
    return runner;
}

ZVBrushDragInfo dragInfo(const QDropEvent& event) { return {event.mimeData(), event.position(), event.modifiers()}; }

} // namespace

void registerGradientsPaletteImages()
{
    // The static's initialiser runs once, so later calls from new views or drag images register
    // nothing again.
    static const bool registered = [] {
        registerBrushesPaletteImages();
        UmbraImages::registerImage(QStringLiteral("ZVGradientsPaletteCheckerboard"), {20, 20},
                                   [](QPainter& p, const QSize& s) {
                                       p.fillRect(QRect(QPoint(), s), QColor(230, 230, 230));
                                       // Rows of dark squares start at x 0 or 5 by turns: y 5
                                       // gives 5 / 5 % 2 * 5 = 5, y 10 gives 0, and each row then
                                       // steps by 10.
                                       for (int y = 0; y < s.height(); y += 5)
                                           for (int x = (y / 5) % 2 * 5; x < s.width(); x += 10)
                                               p.fillRect(QRect(x, y, 5, 5), QColor(160, 160, 160));
                                   });
        return true;
    }();
    (void)registered;
}

ZVGradientsView::ZVGradientsView(QWidget* parent) : QWidget(parent)
{
    registerGradientsPaletteImages();
    m_dragDelegate = std::make_unique<ZVGradientsDragDelegate>();
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
    resize(paletteGrid::gridWidth, paletteGrid::baseWindowHeight - paletteGrid::titleStripHeight);
}

// Defined here because the header only declares ZVGradientsDragDelegate, and unique_ptr needs the
// whole type to delete it.
ZVGradientsView::~ZVGradientsView() = default;

void ZVGradientsView::setDragRunnerForTesting(DragRunner runner) { dragRunner() = std::move(runner); }

const ZVGradientsController::GradientList& ZVGradientsView::gradients() const
{
    return ZVGradientsController::library();
}

QImage ZVGradientsView::imageForGradientWithIndex(int index)
{
    const ZVGradientsController::GradientList& gradients = ZVGradientsController::library();
    // An index outside the library gives a null image, which the drawing code shows as a bare
    // checkerboard.
    if (index < 0 || index >= int(gradients.size()))
        return {};
    TinctGradient& gradient = *gradients[std::size_t(index)];
    if (gradient.thumbnail().isNull())
        generateThumbnailForGradient(gradient);
    return gradient.thumbnail();
}

QRectF ZVGradientsView::swatchRect(QPointF origin)
{
    // The 20-point swatch sits 7 from the left and 6 from the top of its 33-point cell, leaving 6
    // at the right and 7 below.
    return {origin.x() + 7, origin.y() + 6, double(swatchSize), double(swatchSize)};
}

// Size.

void ZVGradientsView::updateGradients()
{
    update();
    _sizeToFitAndAnimate(true);
}

void ZVGradientsView::_sizeToFitAndAnimate(bool animate)
{
    paletteGrid::sizeToFit(*this, int(gradients().size()), animate, m_resizeAnimation);
}

// Hit tests.

int ZVGradientsView::indexOfGradientAtPoint(QPointF point) const
{
    return paletteGrid::indexAtPoint(point, int(gradients().size()));
}

TinctGradient::Pointer ZVGradientsView::gradientAtPoint(QPointF point) const
{
    const int index = indexOfGradientAtPoint(point);
    return index >= 0 ? gradients()[std::size_t(index)] : nullptr;
}

QPointF ZVGradientsView::originOfGradientAtPoint(QPointF point) const
{
    const int index = indexOfGradientAtPoint(point);
    return index >= 0 ? cellOrigin(index) : point;
}

void ZVGradientsView::_selectGradientAtPoint(QPointF point)
{
    const int index = indexOfGradientAtPoint(point);
    if (index < 0)
        return;
    ZVGradientsController& controller = ZVGradientsController::sharedInstance();
    const TinctGradient::Pointer selected = controller.selectedGradient();
    // Both tests count. Equal gradients may stand at 2 and 5, so a click on 5 must still move the
    // selection from 2; and the same index may hold another gradient once the library has changed.
    // Only a true repeat skips the redraw and the palette updates.
    if (selected && gradients()[std::size_t(index)]->isEqualToGradient(*selected) && controller.selectedIndex() == index)
        return;
    controller.setSelectedGradientAtIndex(index);
    update();
    ZVGradientsController::updateToolsPaletteGradientsThumbnail();
    ZVGradientsController::animateGradients();
}

// Drawing.

void ZVGradientsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paletteGrid::drawBackground(painter, size());
    const int selected = ZVGradientsController::exists() ? ZVGradientsController::sharedInstance().selectedIndex() : -1;
    const QImage selector = ZVBrushesView::selectorImage();
    for (int k = 0; k < int(gradients().size()); ++k) {
        const QPointF origin = cellOrigin(k);
        // Drawn before the thumbnail, so the swatch lies on top of the selector.
        if (k == selected)
            painter.drawImage(QRectF(origin.x() + 1, origin.y(), 32, 32), selector);
        drawThumbnail(painter, imageForGradientWithIndex(k), origin);
    }
}

void ZVGradientsView::drawThumbnail(QPainter& painter, const QImage& image, QPointF origin) const
{
    const QRectF square = swatchRect(origin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(square, 2, 2);
    painter.setClipPath(rounded, Qt::IntersectClip);
    painter.drawImage(square.topLeft(), UmbraImages::imageNamed(QStringLiteral("ZVGradientsPaletteCheckerboard")),
                      QRectF(0, 0, swatchSize, swatchSize));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The checkerboard stays in view when the image is null and shows through transparent colours.
    if (!image.isNull())
        painter.drawImage(square, image);
    painter.restore();
}

QImage ZVGradientsView::thumbnailImage(const QImage& image)
{
    // Being static, this can run before any view has registered the images.
    registerGradientsPaletteImages();
    QImage cell(cellSize, cellSize, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    QPainter painter(&cell);
    const QRectF square = swatchRect({0, 0});
    QPainterPath rounded;
    rounded.addRoundedRect(square, 2, 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(rounded);
    painter.drawImage(square.topLeft(), UmbraImages::imageNamed(QStringLiteral("ZVGradientsPaletteCheckerboard")));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image.isNull())
        painter.drawImage(square, image);
    return cell;
}

// The mouse.

void ZVGradientsView::mousePressEvent(QMouseEvent* event)
{
    // On the Mac, Qt reports the Control key as Meta. Returning early stores no press point, so
    // this click does not become a drag.
    if (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::MetaModifier)) {
        // A Control-click is a right click.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, event->position().toPoint(),
                                    event->globalPosition().toPoint(), event->modifiers());
        contextMenuEvent(&menuEvent);
        return;
    }
    _selectGradientAtPoint(event->position());
    if (event->button() == Qt::LeftButton)
        m_mouseDownPoint = event->position();
}

void ZVGradientsView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // With the press point gone, the release that ends the double click selects nothing and a move
    // starts no drag.
    m_mouseDownPoint.reset();
    _selectGradientAtPoint(event->position());
    ZVGradientsController::sharedInstance().editSelectedGradient();
}

void ZVGradientsView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mouseDownPoint || !event->buttons().testFlag(Qt::LeftButton) || event->position() == *m_mouseDownPoint)
        return;
    // The point is taken out before the drag runs, so one press starts one drag at most and its
    // release does not select again.
    const QPointF downPoint = *std::exchange(m_mouseDownPoint, std::nullopt);
    _selectGradientAtPoint(event->position());
    startDrag(downPoint, event->position());
}

void ZVGradientsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_mouseDownPoint)
        _selectGradientAtPoint(event->position());
    m_mouseDownPoint.reset();
}

void ZVGradientsView::contextMenuEvent(QContextMenuEvent* event)
{
    // Selecting first means that the menu opens with the clicked gradient as the selected one; a
    // click on no gradient leaves the selection alone.
    _selectGradientAtPoint(event->pos());
    if (m_menu)
        m_menu->popup(event->globalPos());
}

void ZVGradientsView::showEvent(QShowEvent*)
{
    // The palettes manager gives a window its saved size as it loads it.
    _sizeToFitAndAnimate(false);
}

// Dragging out.

QStringList ZVGradientsView::namesOfPromisedFilesDroppedAtDestination(
    const QString& folder, const ZVGradientsController::GradientList& gradients)
{
    const QString base = ZVLocalizedString("Gradient");
    const QDir destination(folder);
    // Number 0 stands for the bare name: with "Gradient.zvg" and "Gradient 1.zvg" in the folder, i
    // reaches 2 and "Gradient 2.zvg" is written.
    for (int i = 0; i <= maximumFileNumber; ++i) {
        const QString name = i == 0 ? QStringLiteral("%1.zvg").arg(base) : QStringLiteral("%1 %2.zvg").arg(base).arg(i);
        if (QFileInfo::exists(destination.filePath(name)))
            continue;
        if (!ZVGradientsController::sharedInstance().saveGradientsToFile(gradients, destination.filePath(name)))
            return {};
        return {name};
    }
    // Every name is taken: naming one of them would hand out an unrelated file.
    return {};
}

QMimeData* ZVGradientsView::mimeDataForGradient(const TinctGradient::Pointer& gradient, int index)
{
    auto* data = new TinctGradientMimeData;
    data->setData(ZVGradientsDragDelegate::GradientsPasteboardType, ZVBrushDragDelegate::brushNumbersData({index}));
    // Written only when a target asks, with the gradient as it was dragged.
    data->provideFileInFolderOnDemand([dragged = ZVGradientsController::GradientList{gradient}](const QString& folder) {
        const QStringList names = namesOfPromisedFilesDroppedAtDestination(folder, dragged);
        return names.isEmpty() ? QString() : names.first();
    });
    return data;
}

void ZVGradientsView::startDrag(QPointF downPoint, QPointF currentPoint)
{
    // Looked up where the press was, as the pointer may already be over another cell. A press
    // outside the gradients starts nothing.
    const int index = indexOfGradientAtPoint(downPoint);
    if (index < 0)
        return;
    const TinctGradient::Pointer gradient = gradients()[std::size_t(index)];
    m_draggedGradients = {gradient};
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeDataForGradient(gradient, index));
    const QPointF cell = cellOrigin(index);
    drag->setPixmap(QPixmap::fromImage(thumbnailImage(imageForGradientWithIndex(index))));
    // The offset from the cell's corner lays the picture over its cell as the drag begins: a cell
    // at (33, 0) and the pointer at (45, 10) give (12, 10).
    drag->setHotSpot((currentPoint - cell).toPoint());
    if (dragRunner())
        dragRunner()(*drag);
    else
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // exec() returns only when the drag is over, so the dragged list is kept for its whole length
    // and cleared here.
    drag->deleteLater();
    m_draggedGradients.clear();
}

// Drops.

void ZVGradientsView::dragEnterEvent(QDragEnterEvent* event)
{
    const Qt::DropAction action = m_dragDelegate->draggingEntered(dragInfo(*event));
    if (action == Qt::IgnoreAction)
        return event->ignore();
    // accept() keeps the action just set; acceptProposedAction() would put the source's proposal
    // back in its place.
    event->setDropAction(action);
    event->accept();
}

void ZVGradientsView::dragMoveEvent(QDragMoveEvent* event)
{
    // Asked on every move, so pressing or letting go of Alt in mid-drag changes the action.
    const Qt::DropAction action = m_dragDelegate->draggingUpdated(dragInfo(*event));
    if (action == Qt::IgnoreAction)
        return event->ignore();
    event->setDropAction(action);
    event->accept();
}

void ZVGradientsView::dropEvent(QDropEvent* event)
{
    const ZVBrushDragInfo drag = dragInfo(*event);
    const Qt::DropAction action = m_dragDelegate->draggingUpdated(drag);
    // A refused drag never reaches performDragOperation(), and one that it turns down is ignored,
    // not accepted.
    if (action == Qt::IgnoreAction || !m_dragDelegate->performDragOperation(drag, false, this))
        return event->ignore();
    event->setDropAction(action);
    event->accept();
}
