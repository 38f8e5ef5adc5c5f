#pragma once

// One row of the layers palette, painted from the row dictionary the
// controller builds: the clipping arrow, the layer thumbnail, the mask with
// its link icon, the linked and locked badges and the name. Every draw
// records the four hit rectangles on the layer ("thumbnailFrame",
// "isMaskLinkedFrame", "maskFrame", "titleRect") in the coordinates of the
// frame it was given, so that clicks and name editing hit exactly what was
// drawn. The outline draws in its content coordinates (scrolling does not
// move them); drag images draw with no control view.
//
//   ZVLayerThumbnailCell cell;
//   cell.setObjectValue(controller.rowDictionaryForLayer(layer));
//   cell.drawInteriorWithFrame(painter, frame, &outline);
//
// Main thread only.

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QVariantMap>

#include <functional>

class QPainter;

// What the cell asks of the view it draws in.
class ZVLayerThumbnailCellControlView {
public:
    virtual ~ZVLayerThumbnailCellControlView() = default;
    // The row whose name is being edited, or -1.
    virtual int editedRow() const = 0;
    // The row at a point of the cell's coordinates, or -1.
    virtual int rowAtPoint(const QPointF& point) const = 0;
};

class ZVLayerThumbnailCell {
public:
    static inline const QString thumbnailFrameKey = QStringLiteral("thumbnailFrame");
    static inline const QString isMaskLinkedFrameKey = QStringLiteral("isMaskLinkedFrame");
    static inline const QString maskFrameKey = QStringLiteral("maskFrame");
    static inline const QString titleRectKey = QStringLiteral("titleRect");

    ZVLayerThumbnailCell();

    // The shared background behind thumbnails.
    static QImage thumbnailBackground();
    // The names' font: the system sans-serif at 10 points.
    static QFont nameFont();

    void setDrawMaskOnly(bool drawMaskOnly) { m_drawMaskOnly = drawMaskOnly; }
    bool drawMaskOnly() const { return m_drawMaskOnly; }
    void setMaskLinkHighlighted(bool highlighted) { m_maskLinkHighlighted = highlighted; }
    bool isMaskLinkHighlighted() const { return m_maskLinkHighlighted; }
    // Whether the row is selected.
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isHighlighted() const { return m_highlighted; }
    void setObjectValue(QVariantMap row) { m_row = std::move(row); }
    const QVariantMap& objectValue() const { return m_row; }

    // Draws the row in the frame (y down); the view may be null.
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame,
                               const ZVLayerThumbnailCellControlView* controlView);

    // The image a drag of rows shows: `count` rows of the size one below the
    // other, each cell prepared by the callback (false leaves the row out),
    // at 60 % opacity.
    static QImage dragImageOfRows(int count, const QSizeF& rowSize,
                                  const std::function<bool(int row, ZVLayerThumbnailCell& cell)>& prepare);

    // Where the field editor goes for a recorded title rectangle.
    static QRectF editingFrameForTitleRect(const QRectF& titleRect);

private:
    bool m_drawMaskOnly = false;
    bool m_maskLinkHighlighted = false;
    bool m_highlighted = false;
    QVariantMap m_row;
};
