#pragma once

// Tiles the thin line image "NewLayerSheetLine.tif" across the top of a
// sheet, along the bottom edge of this view.

#include <QList>
#include <QWidget>

class ZVSheetTopLineView : public QWidget {
    Q_OBJECT

public:
    explicit ZVSheetTopLineView(QWidget* parent = nullptr);

    // The x of every copy drawn for a redrawn width; none when the image is
    // missing or has no width.
    static QList<double> tileOffsets(double imageWidth, double redrawnWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
};
