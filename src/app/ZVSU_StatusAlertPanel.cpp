/*
 * Decides which input reaches a dark panel and shows release notes as inert HTML. dispatchEvent
 * tests in a fixed order: a drag under way, the start of a drag, input to be dropped for a modal
 * window, a wheel turn to hand off, and last the base class. m_trackingModalDrag carries the drag
 * from press to release. The notes view reports clicked links through a signal and answers
 * resource requests with nothing.
 */
#include "app/ZVSU_StatusAlertPanel.h"

#include "controls/UmbraApplicationServices.h"
#include "controls/UmbraContentView.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QStringDecoder>
#include <QWheelEvent>

ZVSU_StatusAlertPanel::ZVSU_StatusAlertPanel(const platform::Rect& contentRect, unsigned styleMask, QWidget* parent)
    : UmbraPanel(contentRect, styleMask, parent)
{
}

bool ZVSU_StatusAlertPanel::dispatchEvent(QWidget* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    auto* mouse = isMouseEvent(type) ? static_cast<QMouseEvent*>(event) : nullptr;
    UmbraContentView* content = contentView();
    // While a drag runs, every mouse event is consumed here, so no control sees a stray move or
    // release. Events of other kinds continue below.
    if (m_trackingModalDrag && mouse) {
        QMouseEvent translated = translatedMouseEvent(content, mouse);
        // A move event has no button of its own, so the held buttons are tested; the release below
        // names the button that changed.
        if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton))
            content->mouseDragged(&translated);
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            content->mouseUp(&translated);
            m_trackingModalDrag = false;
        }
        return true;
    }
    QWidget* modal = UmbraApplicationServices::shared().modalWindow();
    const bool leftMouseDown = mouse && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        && mouse->button() == Qt::LeftButton;
    if (leftMouseDown && (modal || attachedSheet())) {
        const QPoint location = mapFromGlobal(mouse->globalPosition().toPoint());
        const bool inTopStrip = QRect(0, 0, width(), 24).contains(location);
        // The strip covers y 0 to 23. Elsewhere, a hit test that yields the content view itself
        // means that no control lies under the pointer, so the press counts as background.
        if (inTopStrip || content->hitTest(content->mapFrom(this, location)) == content) {
            if (!(mouse->modifiers() & Qt::AltModifier))
                raise();
            QMouseEvent press = translatedMouseEvent(content, mouse);
            content->mouseDown(&press);
            m_trackingModalDrag = true;
            return true;
        }
    }
    // Comes after the drag test, which would otherwise never be reached during another window's
    // modal run. When the panel is itself the modal window, its events pass.
    if (modal && modal != this)
        return true;
    if (type == QEvent::Wheel && handOffWheel(event))
        return true;
    return UmbraPanel::dispatchEvent(receiver, event);
}

QAbstractScrollArea* ZVSU_StatusAlertPanel::scrollViewForTag(int tag) const
{
    const QList<QWidget*> views = contentView()->findChildren<QWidget*>();
    for (QWidget* view : views) {
        // The validity test matters for tag 0: a widget without the property would also read as 0.
        if (!view->property("tag").isValid() || view->property("tag").toInt() != tag)
            continue;
        // The climb starts at the tagged widget, so a tagged scroll area is its own answer. If a
        // widget has no scroll area around it, the search goes on with the next one bearing the
        // tag.
        for (QWidget* enclosing = view; enclosing && enclosing != this; enclosing = enclosing->parentWidget()) {
            if (auto* scrollView = qobject_cast<QAbstractScrollArea*>(enclosing))
                return scrollView;
        }
    }
    return nullptr;
}

// The scroll view takes the turn itself, so the usual delivery is skipped:
// it would scroll the same view twice.
bool ZVSU_StatusAlertPanel::handOffWheel(QEvent* event)
{
    // The cast relies on the caller having checked for a wheel event.
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint global = wheel->globalPosition().toPoint();
    for (int tag : {20, 19}) {
        QAbstractScrollArea* scrollView = scrollViewForTag(tag);
        if (!scrollView || !scrollView->parentWidget())
            continue;
        // geometry() is expressed in the parent's coordinates, so the pointer is mapped there
        // before the test.
        const QPoint inSuperview = scrollView->parentWidget()->mapFromGlobal(global);
        if (!scrollView->geometry().contains(inSuperview))
            continue;
        // A scroll area takes wheel turns through its viewport, so the copy carries a position
        // local to that widget.
        QWidget* viewport = scrollView->viewport();
        const QPointF local = viewport->mapFromGlobal(wheel->globalPosition());
        QWheelEvent handedOn(local, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                             wheel->modifiers(), wheel->phase(), wheel->inverted());
        QApplication::sendEvent(viewport, &handedOn);
        return true;
    }
    return false;
}

ZVSU_WebView::ZVSU_WebView(QWidget* parent) : QTextBrowser(parent)
{
    // With link opening off, QTextBrowser stays on the page and still emits anchorClicked, which
    // is passed on as linkActivated.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The dark window shows through around pages that set no background.
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, Qt::white);
    colors.setColor(QPalette::Link, QColor(0x8a, 0xc4, 0xff)); // readable on the dark panel
    setPalette(colors);
    connect(this, &QTextBrowser::anchorClicked, this, &ZVSU_WebView::linkActivated);
}

bool ZVSU_WebView::loadReleaseNotes(const QByteArray& html)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(html);
    // Malformed UTF-8 and blank text are refused before the view is touched, so the page shown so
    // far stays.
    if (decoder.hasError() || text.trimmed().isEmpty())
        return false;
    setHtml(text);
    // Markup can be non-empty and yet render to nothing, such as a lone empty tag; that also
    // counts as a failure.
    return !document()->isEmpty();
}

// Notes come from the network: they may not make the view fetch anything.
QVariant ZVSU_WebView::loadResource(int, const QUrl&) { return {}; }

// Accepting the event without opening a menu keeps it from travelling on to the parent widget.
void ZVSU_WebView::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }
