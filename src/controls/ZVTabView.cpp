/*
 * Stacks identified pages and decides which parts of the view take clicks. The same rule is
 * applied twice: hitTest answers for a single point, while updateHitRegion turns it into a widget
 * mask that Qt itself obeys. The mask depends on the current page, the geometry and visibility of
 * its children, the tab type and the background, so a change to one of these has to end in
 * updateHitRegion. Event filters on the pages and their direct children report the changes made
 * outside this class.
 */
#include "controls/ZVTabView.h"

#include <QChildEvent>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QSplitter>

namespace {

// The identifier is a dynamic property of the page itself, so no separate table has to follow the
// page order.
const char* const kIdentifierProperty = "zvTabViewItemIdentifier";

} // namespace

ZVTabView::ZVTabView(QWidget* parent) : QStackedWidget(parent)
{
    setFrameShape(QFrame::NoFrame);
    connect(this, &QStackedWidget::currentChanged, this, [this] {
        // Watching again on every change picks up the children the new page has by now.
        watchPage(currentWidget());
        updateHitRegion();
    });
}

int ZVTabView::addTabViewItem(QWidget* view, const QString& identifier)
{
    // Set before addWidget, which makes the first page current and emits currentChanged; a
    // listener can then already read the identifier.
    view->setProperty(kIdentifierProperty, identifier);
    const int index = addWidget(view);
    watchPage(view);
    updateHitRegion();
    return index;
}

int ZVTabView::indexOfTabViewItemWithIdentifier(const QString& identifier) const
{
    for (int i = 0; i < count(); ++i) {
        // When two pages share an identifier, the one with the lower index is found.
        if (widget(i)->property(kIdentifierProperty).toString() == identifier)
            return i;
    }
    return -1;
}

QString ZVTabView::identifierOfTabViewItem(int index) const
{
    const QWidget* page = widget(index);
    return page ? page->property(kIdentifierProperty).toString() : QString();
}

void ZVTabView::selectTabViewItem(int index) { selectTabViewItemWithoutTransition(index); }

void ZVTabView::selectTabViewItemWithoutTransition(int index)
{
    // An index out of range, such as the -1 of a failed lookup, leaves the current page showing.
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

void ZVTabView::setTabViewType(TabViewType type)
{
    m_tabViewType = type;
    updateHitRegion();
}

void ZVTabView::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    updateHitRegion();
    update();
}

bool ZVTabView::passesClicksThroughEmptyAreas() const { return m_tabViewType == NoTabsNoBorder && !m_drawsBackground; }

// The page whose children take hits: in the transform panel its last child.
QWidget* ZVTabView::hitPage() const
{
    QWidget* page = currentWidget();
    if (!page || !window()->inherits("ZVTransformControlPanel"))
        return page;
    QWidget* last = nullptr;
    // Qt keeps children in stacking order, so the last child widget is the topmost one; windows
    // parented to the page do not count.
    for (QObject* child : page->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            last = widget;
    }
    return last ? last : page;
}

QWidget* ZVTabView::hitTest(const QPoint& pointInParent) const
{
    // Without a parent the point is taken to be in this view's own coordinates.
    const QPoint local = parentWidget() ? mapFromParent(pointInParent) : pointInParent;
    if (!passesClicksThroughEmptyAreas()) {
        if (!rect().contains(local))
            return nullptr;
        QWidget* child = childAt(local);
        return child ? child : const_cast<ZVTabView*>(this);
    }
    QWidget* page = hitPage();
    if (!page)
        return nullptr;
    const QPoint inPage = page->mapFrom(this, local);
    for (QObject* object : page->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || !child->isVisible() || !child->geometry().contains(inPage))
            continue;
        QWidget* deepest = child->childAt(child->mapFromParent(inPage));
        // childAt gives null when the point hits no nested widget, and then the child itself is
        // the answer.
        return deepest ? deepest : child;
    }
    if (qobject_cast<QSplitter*>(page) && page->rect().contains(inPage))
        return page;
    return nullptr;
}

// Qt finds the widget under a click itself; the region left to this view
// is what hitTest answers, so clicks elsewhere reach the widgets behind it.
void ZVTabView::setDrawsOverWholePage(bool whole)
{
    m_drawsOverWholePage = whole;
    updateHitRegion();
}

// The mask also clips drawing, so the page's own painting outside its
// controls is not shown in a view that passes clicks through.
void ZVTabView::updateHitRegion()
{
    if (!passesClicksThroughEmptyAreas() || m_drawsOverWholePage) {
        clearMask();
        return;
    }
    QWidget* page = hitPage();
    QRegion region;
    if (page && qobject_cast<QSplitter*>(page)) {
        region = QRegion(QRect(page->mapTo(this, QPoint(0, 0)), page->size()));
    } else if (page) {
        for (QObject* object : page->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            // isHidden rather than isVisible: before the window is first shown no child is
            // visible, yet those not explicitly hidden must already be in the mask.
            if (child && !child->isWindow() && !child->isHidden())
                region += QRect(page->mapTo(this, child->pos()), child->size());
        }
    }
    // An empty mask means no mask to Qt; a one-pixel region outside the view stands for "nothing".
    if (region.isEmpty())
        region = QRegion(-1, -1, 1, 1);
    setMask(region);
}

void ZVTabView::watchPage(QWidget* page)
{
    if (!page)
        return;
    // May run many times for the same page; each widget still ends up with one filter, so one
    // event leads to one update.
    page->removeEventFilter(this);
    page->installEventFilter(this);
    for (QObject* object : page->children()) {
        if (auto* child = qobject_cast<QWidget*>(object)) {
            child->removeEventFilter(this);
            child->installEventFilter(this);
        }
    }
}

bool ZVTabView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
            // A child added later needs the filter too, or its moves and its hiding would leave
            // the mask out of date.
            child->removeEventFilter(this);
            child->installEventFilter(this);
        }
        updateHitRegion();
        break;
    case QEvent::ChildRemoved:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched != this)
            updateHitRegion();
        break;
    default:
        break;
    }
    // The filter only observes; the event is handed on to the base class.
    return QStackedWidget::eventFilter(watched, event);
}

void ZVTabView::resizeEvent(QResizeEvent* event)
{
    QStackedWidget::resizeEvent(event);
    updateHitRegion();
}

void ZVTabView::paintEvent(QPaintEvent* event)
{
    if (m_drawsBackground) {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().window());
    }
    QStackedWidget::paintEvent(event);
}
