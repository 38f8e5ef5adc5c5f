/*
 * Gives scroll views dark scroll bars and keeps their line and page steps at chosen amounts. Line
 * steps are set once, but page steps depend on the viewport size, so the amounts are stored on the
 * area and the page steps worked out again after each resize of the view or its content. The
 * static helpers do the styling and the storing for other scrolling widgets too; those do not get
 * the recalculation on resize from here.
 */
#include "controls/UmbraScrollView.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// A dynamic property, so that the amounts can be kept on any scroll area, not just on this class.
const char* const kPageScrollProperty = "umbraPageScroll";

const QString& darkScrollerStyleSheet()
{
    static const QString sheet = QStringLiteral(
        "QScrollBar:vertical { background: rgba(0, 0, 0, 90); width: 11px; margin: 0; border: none; }"
        "QScrollBar:horizontal { background: rgba(0, 0, 0, 90); height: 11px; margin: 0; border: none; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 80); border-radius: 3px;"
        " min-height: 20px; margin: 2px 2px 2px 2px; }"
        "QScrollBar::handle:horizontal { background: rgba(255, 255, 255, 80); border-radius: 3px;"
        " min-width: 20px; margin: 2px 2px 2px 2px; }"
        "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: rgba(255, 255, 255, 130); }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
    return sheet;
}

// Page steps keep `pageScroll` points of the last page in view.
void updatePageSteps(QAbstractScrollArea* area)
{
    // An area that was never given amounts keeps the page steps it has.
    const QVariant stored = area->property(kPageScrollProperty);
    if (!stored.isValid())
        return;
    const QPoint pageScroll = stored.toPoint();
    const QSize viewport = area->viewport()->size();
    // A viewport 200 wide with a page scroll of 10 steps by 190; one only 5 wide steps by 1, never
    // by zero or backwards.
    area->horizontalScrollBar()->setPageStep(std::max(1, viewport.width() - pageScroll.x()));
    area->verticalScrollBar()->setPageStep(std::max(1, viewport.height() - pageScroll.y()));
}

} // namespace

UmbraScrollView::ScrollAmounts UmbraScrollView::defaultScrollAmounts()
{
    static const ScrollAmounts amounts = [] {
        // This has to be a plain QScrollArea: an UmbraScrollView would call this function again
        // from its constructor while the static is still being set up.
        QScrollArea throwaway;
        throwaway.resize(50, 50);
        auto* content = new QWidget;
        content->resize(100, 100);
        // The scroll area takes ownership of the content, so both go when the lambda returns.
        throwaway.setWidget(content);
        const QSize viewport = throwaway.viewport()->size();
        ScrollAmounts read;
        read.horizontalLineScroll = throwaway.horizontalScrollBar()->singleStep();
        read.verticalLineScroll = throwaway.verticalScrollBar()->singleStep();
        // A page step equal to the viewport means nothing stays in view, which reads as 0.
        read.horizontalPageScroll = std::max(0, viewport.width() - throwaway.horizontalScrollBar()->pageStep());
        read.verticalPageScroll = std::max(0, viewport.height() - throwaway.verticalScrollBar()->pageStep());
        return read;
    }();
    return amounts;
}

UmbraScrollView::UmbraScrollView(QWidget* parent) : QScrollArea(parent) { _init(); }

void UmbraScrollView::_init()
{
    // Later calls change nothing, so amounts set after construction survive them.
    if (m_didInit)
        return;
    m_didInit = true;
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    styleScrollersDark(this);
    setScrollAmounts(defaultScrollAmounts());
}

void UmbraScrollView::setScrollAmounts(const ScrollAmounts& amounts)
{
    m_amounts = amounts;
    applyScrollAmounts(this, amounts);
}

void UmbraScrollView::styleScrollersDark(QAbstractScrollArea* area)
{
    area->horizontalScrollBar()->setStyleSheet(darkScrollerStyleSheet());
    area->verticalScrollBar()->setStyleSheet(darkScrollerStyleSheet());
}

void UmbraScrollView::applyScrollAmounts(QAbstractScrollArea* area, const ScrollAmounts& amounts)
{
    area->horizontalScrollBar()->setSingleStep(amounts.horizontalLineScroll);
    area->verticalScrollBar()->setSingleStep(amounts.verticalLineScroll);
    // Stored before the update, which reads the property back.
    area->setProperty(kPageScrollProperty, QPoint(amounts.horizontalPageScroll, amounts.verticalPageScroll));
    updatePageSteps(area);
}

void UmbraScrollView::resizeEvent(QResizeEvent* event)
{
    // The base class sets its own page steps here, so ours must follow.
    QScrollArea::resizeEvent(event);
    updatePageSteps(this);
}

// The platform recomputes page steps when the content changes size.
bool UmbraScrollView::eventFilter(QObject* watched, QEvent* event)
{
    const bool handled = QScrollArea::eventFilter(watched, event);
    if (watched == widget() && event->type() == QEvent::Resize)
        updatePageSteps(this);
    return handled;
}
