/*
 * Builds a frameless tool-tip window that lets input pass through, and keeps its one child, the
 * content view, as large as itself.
 */
#include "paint/_ZVBrushEditorCursorPreviewWindow.h"

#include "paint/_ZVBrushEditorCursorPreviewContentView.h"

_ZVBrushEditorCursorPreviewWindow::_ZVBrushEditorCursorPreviewWindow(const QRect& contentRect)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("BrushCursorPreview"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(contentRect);
    m_contentView = new _ZVBrushEditorCursorPreviewContentView(this);
    // Qt holds back a hidden widget's resize event until it is shown, so the first size is set
    // here.
    m_contentView->resize(size());
}

void _ZVBrushEditorCursorPreviewWindow::resizeEvent(QResizeEvent* event)
{
    m_contentView->resize(size());
    QWidget::resizeEvent(event);
}
