#pragma once

// The picture of the floating cursor preview: the brush cursor's image drawn
// at the view's origin over a clear background, and the screen point it is
// centred on.

#include <QImage>
#include <QPoint>
#include <QWidget>

class _ZVBrushEditorCursorPreviewContentView : public QWidget {
    Q_OBJECT

public:
    explicit _ZVBrushEditorCursorPreviewContentView(QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }
    QPoint screenPoint() const { return m_screenPoint; }
    void setScreenPoint(QPoint point) { m_screenPoint = point; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    QPoint m_screenPoint;
};
