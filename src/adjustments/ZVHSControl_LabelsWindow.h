#pragma once

// ZVHSControl_LabelsWindow: the see-through layer over a hue wheel that
// carries its floating degree label. It is an overlay child of the wheel's
// palette, above the other controls and transparent for the mouse, so it
// needs no compositing window manager. It holds one image view, hidden
// until a drag shows it. Positions are y-up from its bottom-left corner.

#include <QImage>
#include <QWidget>

class QLabel;

class ZVHSControl_LabelsWindow : public QWidget {
    Q_OBJECT

public:
    // The image view's size, the size of the "HueLabelUp" art.
    static constexpr int kImageViewWidth = 51;
    static constexpr int kImageViewHeight = 39;

    explicit ZVHSControl_LabelsWindow(QWidget* parent = nullptr);

    QLabel* labelsImageView() const { return m_imageView; }
    void setLabelImage(const QImage& image);
    // The image view's lower-left corner, y up.
    void setImageViewOrigin(QPointF origin);
    QPointF imageViewOrigin() const;
    void setImageViewHidden(bool hidden);

private:
    QLabel* m_imageView = nullptr;
};
