/*
 * Sets up a sheet that takes drops without taking focus, and lets a drag delegate decide about
 * them. Each handler packs its event with dragInfo, asks the delegate for an action and passes the
 * answer back to Qt. Until awakeFromNib has made the delegate, every handler ignores its event.
 */
#include "paint/ZVBrushEditorSheet.h"

#include "paint/ZVBrushDragDelegate.h"

#include <QDragEnterEvent>
#include <QDropEvent>

ZVBrushEditorSheet::ZVBrushEditorSheet(ZVBrushEditor* brushEditor, const platform::Rect& contentRect)
    : UmbraSheet(contentRect), m_brushEditor(brushEditor)
{
}

// Defined here because the delegate type held by the unique_ptr is incomplete in the header.
ZVBrushEditorSheet::~ZVBrushEditorSheet() = default;

void ZVBrushEditorSheet::awakeFromNib()
{
    UmbraSheet::awakeFromNib();
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_dragDelegate = ZVBrushDragDelegate::initWithBrushEditor(m_brushEditor);
    setAcceptDrops(true);
}

namespace {

ZVBrushDragInfo dragInfo(const QDropEvent* event)
{
    return {event->mimeData(), event->position(), event->modifiers()};
}

} // namespace

void ZVBrushEditorSheet::dragEnterEvent(QDragEnterEvent* event)
{
    const Qt::DropAction action = m_dragDelegate ? m_dragDelegate->draggingEntered(dragInfo(event)) : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction)
        return event->ignore();
    // accept() keeps the action just set; acceptProposedAction() would put the proposed one back.
    event->setDropAction(action);
    event->accept();
}

void ZVBrushEditorSheet::dragMoveEvent(QDragMoveEvent* event)
{
    const Qt::DropAction action = m_dragDelegate ? m_dragDelegate->draggingUpdated(dragInfo(event)) : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction)
        return event->ignore();
    event->setDropAction(action);
    event->accept();
}

void ZVBrushEditorSheet::dropEvent(QDropEvent* event)
{
    const ZVBrushDragInfo drag = dragInfo(event);
    const Qt::DropAction action = m_dragDelegate ? m_dragDelegate->draggingUpdated(drag) : Qt::IgnoreAction;
    // The delegate is asked again at the drop itself. Without a delegate the action is
    // IgnoreAction, so the right side is not reached with a null pointer.
    if (action == Qt::IgnoreAction || !m_dragDelegate->performDragOperation(drag))
        return event->ignore();
    event->setDropAction(action);
    event->accept();
}
