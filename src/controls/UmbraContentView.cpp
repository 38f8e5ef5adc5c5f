/*
 * Paints the window's frame and title, and turns mouse, key and wheel events into window moves,
 * resizes, notifications and forwarded scrolling. A press stores the window frame and the global
 * pointer position and sets at most one of two flags; each drag works from those stored values,
 * and the release clears them. Questions about the window go through host(), which can be null, so
 * each use has a fallback.
 */
#include "controls/UmbraContentView.h"

#include "controls/UmbraContentViewHost.h"
#include "controls/UmbraEventRouter.h"
#include "controls/UmbraImageSlot.h"
#include "controls/UmbraStyle.h"
#include "controls/UmbraTextAttributes.h"
#include "platform/NotificationCenter.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include <cmath>

namespace {

// The table is indexed by Part, so its order must follow that enum.
const UmbraImageSlot& partImage(UmbraContentView::Part part)
{
    static const UmbraImageSlot images[UmbraContentView::PartCount] = {
        UmbraImageSlot(QStringLiteral("blkPanelLB")), UmbraImageSlot(QStringLiteral("blkPanelLM")),
        UmbraImageSlot(QStringLiteral("blkPanelLT")), UmbraImageSlot(QStringLiteral("blkPanelMB")),
        UmbraImageSlot(QStringLiteral("blkPanelMM")), UmbraImageSlot(QStringLiteral("blkPanelMT")),
        UmbraImageSlot(QStringLiteral("blkPanelRB")), UmbraImageSlot(QStringLiteral("blkPanelRM")),
        UmbraImageSlot(QStringLiteral("blkPanelRT")),
    };
    return images[part];
}

const UmbraImageSlot& bottomRightImage(const QString& name)
{
    static const UmbraImageSlot panelResizable(QStringLiteral("blkPanelRB"));
    static const UmbraImageSlot panelFixed(QStringLiteral("blkPanelRBNotResizable"));
    static const UmbraImageSlot window(QStringLiteral("blkWindowRB"));
    if (name == panelFixed.name())
        return panelFixed;
    if (name == window.name())
        return window;
    // An unknown name also ends up here, with the resizable panel's corner.
    return panelResizable;
}

const UmbraTextAttributes& titleAttributes()
{
    static const UmbraTextAttributes attributes(UmbraStyle::systemFontOfSize(11), Qt::white, Qt::AlignHCenter);
    return attributes;
}

platform::Point globalLocation(const QMouseEvent* event)
{
    const QPointF global = event->globalPosition();
    return {global.x(), global.y()};
}

void postKeyNotification(const QString& name, UmbraContentView* view, QKeyEvent* event)
{
    // Qt's event does not outlive its delivery, so observers get a clone; the shared pointer
    // deletes it when the last holder lets go.
    const std::shared_ptr<const QKeyEvent> copy(static_cast<QKeyEvent*>(event->clone()));
    platform::NotificationCenter::defaultCenter().postNotification(
        name, view, {{UmbraContentView::EventKey, QVariant::fromValue(copy)}});
}

} // namespace

void umbraAdoptSubviews(QWidget* target, QWidget* source, const QList<QWidget*>& keep)
{
    // With target and source the same, the first loop would throw away the very children the
    // second is meant to move.
    if (!target || !source || target == source)
        return;
    // findChildren() returns a separate list, so changing parents inside the loop does not disturb
    // the iteration.
    for (QWidget* child : target->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Child windows such as dialogs stay with the target even when `keep` does not name them.
        if (keep.contains(child) || child->isWindow())
            continue;
        // Detaching takes the child out of the target at once, while deleteLater() waits for the
        // event loop, so a child whose own handler is still running is not destroyed under it.
        child->setParent(nullptr);
        child->deleteLater();
    }
    for (QWidget* child : source->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        // Read before setParent(), which hides the widget. isHidden() is used because isVisible()
        // would also be false for a child that merely sits in a hidden parent.
        const bool hidden = child->isHidden();
        child->setParent(target);
        child->setVisible(!hidden);
    }
}

std::shared_ptr<const QKeyEvent> UmbraContentView::keyEventFromNotification(const platform::Notification& notification)
{
    return notification.userInfo.value(EventKey).value<std::shared_ptr<const QKeyEvent>>();
}

QString UmbraContentView::imageNameForPart(Part part)
{
    return partImage(part).name();
}

UmbraContentView::UmbraContentView(QWidget* parent) : QWidget(parent)
{
    UmbraEventRouter::install();
    // Moves now arrive with no button held as well; mouseMoveEvent() passes those on to QWidget.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

UmbraContentView::~UmbraContentView() = default;

UmbraContentViewHost* UmbraContentView::host() const
{
    // Looked up at each call because window() changes when the view gets another parent. The cast
    // gives null for a window that does not implement the host interface.
    return dynamic_cast<UmbraContentViewHost*>(window());
}

QWidget* UmbraContentView::windowCloseButton() const
{
    UmbraContentViewHost* h = host();
    return h ? h->blackWindowCloseButton() : nullptr;
}

void UmbraContentView::setHitDisabled(bool disabled)
{
    m_hitDisabled = disabled;
}

// Returns this view itself for a point on the background, which is how mouseDown() recognises a
// place to drag from. With hits disabled, only the close button and its descendants are still
// returned.
QWidget* UmbraContentView::hitTest(const QPoint& point) const
{
    QWidget* found = childAt(point);
    if (!m_hitDisabled)
        return found ? found : const_cast<UmbraContentView*>(this);
    QWidget* closeButton = windowCloseButton();
    if (found && closeButton && (found == closeButton || closeButton->isAncestorOf(found)))
        return found;
    return const_cast<UmbraContentView*>(this);
}

QRect UmbraContentView::gripRect() const
{
    // For a view of 300 by 200 the grip starts at (274, 172) and reaches the bottom-right corner.
    return {width() - 26, height() - 28, 26, 28};
}

QRect UmbraContentView::titleStripRect() const
{
    return {0, 0, width(), 24};
}

QRectF UmbraContentView::titleRect() const
{
    UmbraContentViewHost* h = host();
    // Leaves 24 free on the left and 18 on the right: at a width of 300 the title is 258 wide and
    // ends at 282.
    if (h && h->isCloseable())
        return {24, 6, double(width() - 42), 16};
    return {0, 6, double(width()), 16};
}

QString UmbraContentView::bottomRightImageName() const
{
    UmbraContentViewHost* h = host();
    if (h && h->isPanel())
        return h->isResizable() ? QStringLiteral("blkPanelRB") : QStringLiteral("blkPanelRBNotResizable");
    // A window without a host is drawn like a host that is not a panel.
    return QStringLiteral("blkWindowRB");
}

std::array<QRectF, UmbraContentView::PartCount> UmbraContentView::partRects() const
{
    const double w = width();
    const double h = height();
    const auto size = [](Part part) { return partImage(part).size(); };
    // The result must follow the Part order, as drawFrame() indexes it. Middle parts take what the
    // corners leave: at a height of 200, with corners 24 high at the top and 10 at the bottom, the
    // left edge starts at 24 and is 166 high. In a very small view such a size can turn negative.
    const QSizeF lb = size(LB), lm = size(LM), lt = size(LT), mb = size(MB), mt = size(MT), rb = size(RB),
                 rm = size(RM), rt = size(RT);
    // The parts stand where a y-up frame puts them: the bottom row at the
    // bottom edge, the top row at the top.
    return {
        QRectF(0, h - lb.height(), lb.width(), lb.height()),
        QRectF(0, lt.height(), lm.width(), h - lb.height() - lt.height()),
        QRectF(0, 0, lt.width(), lt.height()),
        QRectF(lb.width(), h - mb.height(), w - lb.width() - rb.width(), mb.height()),
        QRectF(lm.width(), mt.height(), w - lm.width() - rm.width(), h - mb.height() - mt.height()),
        QRectF(lt.width(), 0, w - lt.width() - rt.width(), mt.height()),
        QRectF(w - rb.width(), h - rb.height(), rb.width(), rb.height()),
        QRectF(w - rm.width(), rt.height(), rm.width(), h - rb.height() - rt.height()),
        QRectF(w - rt.width(), 0, rt.width(), rt.height()),
    };
}

platform::Rect UmbraContentView::windowFrame() const
{
    return platform::Rect::fromQRectF(QRectF(window()->geometry()));
}

// Moving and resizing.

void UmbraContentView::mouseDown(QMouseEvent* event)
{
    // Kept unchanged for the whole drag, so each step is measured from the start and rounding
    // errors do not add up.
    m_startWindowFrame = windowFrame();
    m_startLocation = globalLocation(event);
    const QPoint location = event->position().toPoint();
    UmbraContentViewHost* h = host();
    // The grip is tested first because its area would otherwise count as background. When the host
    // is not resizable, the press falls through and can move the window.
    if (gripRect().contains(location) && h && h->isResizable()) {
        const QSize minimum = window()->minimumSize();
        const QSize maximum = window()->maximumSize();
        // A window whose sizes differ by one point only is treated as fixed.
        if (maximum - QSize(1, 1) != minimum)
            m_isResizing = true;
        // Returns even if no resize began, so a press on a resizable host's grip does not move the
        // window.
        return;
    }
    // The title strip starts a drag even where a child covers the point.
    if (titleStripRect().contains(location) || hitTest(location) == this)
        m_isDragging = true;
}

void UmbraContentView::mouseDragged(QMouseEvent* event)
{
    if (!m_isResizing && !m_isDragging)
        return;
    // Global positions are needed because the window moves under the pointer, which would shift
    // local coordinates during the drag.
    const platform::Point current = globalLocation(event);
    const float dx = static_cast<float>(current.x - m_startLocation.x);
    const float dy = static_cast<float>(current.y - m_startLocation.y);
    platform::Rect frame = m_startWindowFrame;
    if (m_isResizing) {
        // The origin is the top left: it stays, so the top edge does too.
        frame.size.width = m_startWindowFrame.size.width + dx;
        frame.size.height = m_startWindowFrame.size.height + dy;
        const QSize minimum = window()->minimumSize();
        const QSize maximum = window()->maximumSize();
        // A limit of 0 counts as no limit. With a start width of 300, a drag of -150 and a minimum
        // of 200, the width goes to 150 and is raised to 200.
        if (minimum.width() > 0 && minimum.width() > frame.size.width)
            frame.size.width = minimum.width();
        if (maximum.width() > 0 && maximum.width() < frame.size.width)
            frame.size.width = maximum.width();
        if (minimum.height() > 0 && minimum.height() > frame.size.height)
            frame.size.height = minimum.height();
        if (maximum.height() > 0 && maximum.height() < frame.size.height)
            frame.size.height = maximum.height();
    } else {
        frame.origin = {m_startWindowFrame.origin.x + dx, m_startWindowFrame.origin.y + dy};
    }
    // Skips needless updates, for instance while the pointer moves on after the size has reached
    // its limit.
    if (frame == windowFrame())
        return;
    if (UmbraContentViewHost* h = host())
        h->setFrame(frame, true);
    else
        window()->setGeometry(frame.toQRectF().toRect());
}

void UmbraContentView::mouseUp(QMouseEvent*)
{
    m_startWindowFrame = platform::zeroRect;
    m_startLocation = {};
    // One branch is enough, since mouseDown() sets at most one of the flags; a release without a
    // drag changes neither.
    if (m_isResizing)
        m_isResizing = false;
    else
        m_isDragging = false;
}

void UmbraContentView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    mouseDown(event);
}

void UmbraContentView::mouseMoveEvent(QMouseEvent* event)
{
    // Tests buttons(), the held ones, because button() is always NoButton in a move event.
    if (event->buttons() & Qt::LeftButton)
        mouseDragged(event);
    else
        QWidget::mouseMoveEvent(event);
}

void UmbraContentView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    mouseUp(event);
}

// Keys.

bool UmbraContentView::isModifierKey(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

void UmbraContentView::keyDown(QKeyEvent* event)
{
    postKeyNotification(KeyDownNotification, this, event);
}

void UmbraContentView::keyUp(QKeyEvent* event)
{
    postKeyNotification(KeyUpNotification, this, event);
}

void UmbraContentView::flagsChanged(QKeyEvent* event)
{
    postKeyNotification(FlagsChangedNotification, this, event);
}

void UmbraContentView::keyPressEvent(QKeyEvent* event)
{
    if (isModifierKey(event))
        flagsChanged(event);
    else
        keyDown(event);
    // QWidget's handler normally ignores the key, which lets Qt offer it to the parent after the
    // observers have seen it.
    QWidget::keyPressEvent(event);
}

void UmbraContentView::keyReleaseEvent(QKeyEvent* event)
{
    if (isModifierKey(event))
        flagsChanged(event);
    else
        keyUp(event);
    QWidget::keyReleaseEvent(event);
}

// A wheel turn over the palette's background scrolls the palette's first
// scroll view. A turn over that scroll view has been handled by it already.
void UmbraContentView::wheelEvent(QWheelEvent* event)
{
    // Looks at direct children only, in their order; a scroll area nested deeper is not found.
    for (QObject* child : children()) {
        auto* scrollArea = qobject_cast<QAbstractScrollArea*>(child);
        if (!scrollArea)
            continue;
        QWidget* viewport = scrollArea->viewport();
        const QPointF local = viewport->mapFromGlobal(event->globalPosition());
        // Rebuilt with a position local to the viewport, which can lie outside its bounds because
        // the pointer is over the background.
        QWheelEvent forwarded(local, event->globalPosition(), event->pixelDelta(), event->angleDelta(), event->buttons(),
                              event->modifiers(), event->phase(), event->inverted(), event->source(),
                              event->pointingDevice());
        QCoreApplication::sendEvent(viewport, &forwarded);
        // Hands back the viewport's answer, so a turn it did not accept can still travel on to
        // this view's parent.
        event->setAccepted(forwarded.isAccepted());
        return;
    }
    QWidget::wheelEvent(event);
}

// Drawing.

void UmbraContentView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The frame has to come first: it replaces pixels and would wipe out a title drawn earlier.
    drawFrame(painter, event->rect());
    drawTitle(painter);
}

void UmbraContentView::drawFrame(QPainter& painter, const QRect& dirtyRect)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source overwrites the old pixels together with their alpha, so the translucent images do not
    // grow denser with repeated painting.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const std::array<QRectF, PartCount> rects = partRects();
    for (int i = 0; i < PartCount; ++i) {
        const Part part = Part(i);
        const QRectF& destination = rects[i];
        // isEmpty() is also true for negative sizes, so the middle parts drop out when the view is
        // too small for its corners.
        if (destination.isEmpty() || !destination.intersects(QRectF(dirtyRect)))
            continue;
        const UmbraImageSlot& source = part == RB ? bottomRightImage(bottomRightImageName()) : partImage(part);
        // The size comes from partImage() even when another bottom-right image is drawn, matching
        // the destination from partRects(), so that corner is copied unscaled.
        const QSizeF sourceSize = partImage(part).size();
        painter.drawImage(destination, source.image(), QRectF(QPointF(0, 0), sourceSize));
    }
    painter.restore();
}

void UmbraContentView::drawTitle(QPainter& painter)
{
    // The window title is read at each paint, so a new title shows once the view is repainted.
    titleAttributes().drawInRect(painter, titleRect(), window()->windowTitle());
}
