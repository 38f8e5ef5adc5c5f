// A canvas's text operations: the editing overlay, the edited text view and
// its zoom placement, and the frame the overlay draws.

#include "text/ZVTT_CanvasText.h"

#include "app/ZVShellServices.h"
#include "model/IMBitmapLayerMask.h"
#include "render/ZVView.h"
#include "text/ZVTextTool.h"
#include "tools/ZVTool.h"

#include <QEvent>

ZVTT_CanvasText::ZVTT_CanvasText(ZVView& view)
    : QObject(&view)
    , m_view(view)
{
}

// The constructor makes the object a child of the canvas, so Qt deletes it with the canvas and the
// reference holds as long as the canvas lives. The search covers direct children, so the text
// object of a canvas nested deeper is not taken for this one's.
ZVTT_CanvasText& ZVTT_CanvasText::of(ZVView& view)
{
    if (auto* existing = view.findChild<ZVTT_CanvasText*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new ZVTT_CanvasText(view);
}

// Null when no tool is installed or the installed one is of another type, so callers must check
// the result.
ZVTextTool* ZVTT_CanvasText::textTool() { return dynamic_cast<ZVTextTool*>(ZVTextToolInterface::installed()); }

void ZVTT_CanvasText::installInCanvases(ZVViewCollaborators& collaborators)
{
    collaborators.textDisplay = [](ZVView& view) {
        // Only canvases that ever edited text have anything to show.
        if (auto* text = view.findChild<ZVTT_CanvasText*>(QString(), Qt::FindDirectChildrenOnly))
            text->TT_displayWithZoom();
    };
    // Like the hook above, this looks the object up without of(), so a zoom change does not create
    // text objects on canvases without text.
    collaborators.textZoomChanged = [](ZVView& view) {
        if (auto* text = view.findChild<ZVTT_CanvasText*>(QString(), Qt::FindDirectChildrenOnly))
            text->TT_zoomCurrentTextView();
    };
}

// The overlay.

QRect ZVTT_CanvasText::TT_overlayWindowRect() const
{
    // Without a clip widget the canvas's own rectangle stands in, the same fallback that picks the
    // overlay's parent.
    QWidget* clip = m_view.clipView() ? m_view.clipView()->widget() : nullptr;
    if (!clip)
        return QRect(m_view.mapToGlobal(QPoint(0, 0)), m_view.size());
    return QRect(clip->mapToGlobal(QPoint(0, 0)), clip->size());
}

void ZVTT_CanvasText::TT_configureOverLayWindowIfNeeded()
{
    if (m_overlay)
        return;
    QWidget* clip = m_view.clipView() ? m_view.clipView()->widget() : nullptr;
    QWidget* parent = clip ? clip : &m_view;
    // The overlay stores no frame: it calls this source whenever it needs one, and the tool is
    // looked up afresh each time. Without a tool the zero rectangle comes back, which the overlay
    // takes as nothing to draw.
    m_overlay = new ZVTT_OverlayWindowContentView(m_view, parent, [](bool* needControlPoints) {
        ZVTextTool* tool = textTool();
        if (needControlPoints)
            *needControlPoints = false;
        return tool ? tool->TT_draw_getCurrentFrameDrawRect_needControlPoints(needControlPoints) : platform::zeroRect;
    });
    parent->installEventFilter(this);
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_overlay->show();
    m_overlay->raise();
    TT_parentWindowDidResize();
}

void ZVTT_CanvasText::TT_parentWindowDidResize()
{
    if (!m_overlay)
        return;
    QWidget* parent = m_overlay->parentWidget();
    const QRect screen = TT_overlayWindowRect();
    // The way through screen coordinates works for either parent. A clip widget at (300, 200) on
    // the screen that is also the parent gives a frame at (0, 0).
    const QRect frame(parent->mapFromGlobal(screen.topLeft()), screen.size());
    if (m_overlay->geometry() != frame) {
        m_overlay->setGeometry(frame);
        m_overlay->update();
    }
    // Done even when the geometry is unchanged, because a child added to the parent later is
    // stacked above the overlay.
    m_overlay->raise();
}

void ZVTT_CanvasText::TT_removeTextOverlayWindow()
{
    // The edit is over: its selection is no longer shown.
    m_view.setTextSelectionRects({});
    if (!m_overlay)
        return;
    if (QWidget* parent = m_overlay->parentWidget())
        parent->removeEventFilter(this);
    // The QPointer turns null with the deletion, so the next TT_configureOverLayWindowIfNeeded
    // builds a new overlay.
    delete m_overlay.data();
}

bool ZVTT_CanvasText::eventFilter(QObject* watched, QEvent* event)
{
    if (m_overlay && watched == m_overlay->parentWidget()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::ChildAdded))
        TT_parentWindowDidResize();
    // The parent's events are watched, not consumed: they go on to the parent as usual.
    return QObject::eventFilter(watched, event);
}

// The edited text view.

ZVTT_CanvasText::~ZVTT_CanvasText()
{
    // The layer owns its view: the canvas going away must not delete it.
    if (m_currentTextView && m_currentTextView->parentWidget() == &m_view) {
        m_currentTextView->hide();
        m_currentTextView->setParent(nullptr);
    }
}

void ZVTT_CanvasText::TT_setCurrentTextView(const ZVTT_TextView::Pointer& view)
{
    if (view == m_currentTextView)
        return;
    // A view that has since moved to another parent is left alone.
    if (m_currentTextView && m_currentTextView->parentWidget() == &m_view) {
        m_currentTextView->hide();
        m_currentTextView->setParent(nullptr);
    }
    m_currentTextView = view;
    m_view.setHasTextView(view != nullptr);
    if (view) {
        view->setParent(&m_view);
        // setParent hides a widget, so it has to be shown again on its new parent.
        view->show();
    }
    // Runs for a null view too, so that the canvas drops the old frame.
    TT_textViewFrameChanged();
}

void ZVTT_CanvasText::TT_textViewFrameChanged()
{
    if (!m_currentTextView) {
        m_view.setCurrentTextViewFrame(std::nullopt);
        return;
    }
    const platform::Rect frame = m_currentTextView->frame();
    m_view.setCurrentTextViewFrame(frame);
    // The frame has y up and its origin at the bottom left, so its top edge is origin plus height:
    // y 100 with height 40 gives 140.
    const QPointF topLeft = m_view.widgetPointFromViewPoint({frame.origin.x, frame.origin.y + frame.size.height});
    m_currentTextView->TT_setFrameInWidget(QRectF(topLeft, QSizeF(frame.size.width, frame.size.height)));
    // The view covers the canvas and keeps still while the text grows: a
    // widget moved over the canvas redraws the whole window.
    if (m_currentTextView->geometry() != m_view.rect())
        m_currentTextView->setGeometry(m_view.rect());
}

void ZVTT_CanvasText::TT_zoomCurrentTextView()
{
    ZVTextTool* tool = textTool();
    if (!m_currentTextView || !tool || !tool->TT_getCurrentTextLayer())
        return;
    tool->TT_zoomTextLayer(tool->TT_getCurrentTextLayer(), true);
    // Comes after the tool has zoomed the layer, so that the canvas gets the frame as it is after
    // the zoom.
    TT_textViewFrameChanged();
}

void ZVTT_CanvasText::TT_displayWithZoom()
{
    if (!m_overlay)
        return;
    ZVTextTool* tool = textTool();
    bool editedAlone = false;
    const ZVViewCollaborators& collaborators = ZVView::collaborators();
    ZVViewToolsController* tools = collaborators.toolsController ? collaborators.toolsController() : nullptr;
    auto* selected = dynamic_cast<ZVTool*>(tools ? tools->selectedTool() : nullptr);
    // Every condition from here on must hold, or editedAlone stays false and the overlay draws no
    // caret. Tools are matched by settings identifier, not by pointer.
    if (tool && selected && selected->settingsIdentifier() == tool->settingsIdentifier()) {
        const ZVLayerList layers = ZVShellService<ZVShellLayers>::shared().selectedLayers();
        if (layers.size() == 1) {
            std::shared_ptr<IMBaseLayer> layer = layers.front();
            // A selected mask counts as its parent layer, so the caret stays while the mask of the
            // edited text is selected.
            if (const auto mask = std::dynamic_pointer_cast<IMBitmapLayerMask>(layer))
                layer = mask->maskParentLayer();
            const auto text = std::dynamic_pointer_cast<IMTextLayer_Cadra>(layer);
            editedAlone = text && text->isTextLayer() && text->TT_isEditing();
        }
    }
    m_overlay->TT_displayWithZoom(m_view.zoom(), editedAlone);
}
