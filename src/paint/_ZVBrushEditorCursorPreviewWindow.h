#pragma once

// The borderless, clear window that floats the brush cursor's preview over
// everything else (above pop-ups) without taking the pointer or the focus.
// Its content view fills it.
//
//   auto* preview = new _ZVBrushEditorCursorPreviewWindow(QRect(QPoint(), image.size()));
//   preview->contentView()->setImage(image);
//   preview->move(origin);
//   preview->show();

#include <QWidget>

class _ZVBrushEditorCursorPreviewContentView;

class _ZVBrushEditorCursorPreviewWindow : public QWidget {
    Q_OBJECT

public:
    explicit _ZVBrushEditorCursorPreviewWindow(const QRect& contentRect);

    _ZVBrushEditorCursorPreviewContentView* contentView() const { return m_contentView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    _ZVBrushEditorCursorPreviewContentView* m_contentView = nullptr;
};
