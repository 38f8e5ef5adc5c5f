#pragma once

// The view of the brush editor's preview stroke: its image drawn whole at the
// view's origin over what is behind it.

#include "paint/ZVBrushPreviewImage.h"

#include <QWidget>

class ZVBrushPreviewView : public QWidget {
    Q_OBJECT

public:
    explicit ZVBrushPreviewView(QWidget* parent = nullptr);

    const ZVBrushPreviewImage::Pointer& image() const { return m_image; }
    void setImage(ZVBrushPreviewImage::Pointer image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZVBrushPreviewImage::Pointer m_image;
};
