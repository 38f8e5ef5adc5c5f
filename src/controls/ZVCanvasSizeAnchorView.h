#pragma once

// The Canvas Size sheet's anchor picker: a 3 × 3 grid of squares, one marked
// as the anchor (where the present image stays), with arrows in the squares
// around it that point away from it where the canvas grows and towards it
// where it shrinks. Positions count row by row from the top left (0) to the
// bottom right (8). The geometry below is y-up, origin at the lower left of
// the 114 × 114 view; Qt's y-down events are flipped once where they enter.
//
//   ZVCanvasSizeAnchorView anchor(sheet);
//   anchor.resetPositions();          // the centre
//   anchor.setWidthExpanding(false);  // arrows point in from the sides
//   int position = anchor.selectedPosition();

#include "platform/Geometry.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <utility>
#include <vector>

class ZVCanvasSizeAnchorView : public QWidget {
    Q_OBJECT

public:
    static constexpr int viewSide = 114;

    explicit ZVCanvasSizeAnchorView(QWidget* parent = nullptr);

    void resetPositions();
    std::int32_t selectedPosition() const { return m_selectedPosition; }
    std::int32_t pressedPosition() const { return m_pressedPosition; }
    void setWidthExpanding(bool expanding);
    void setHeightExpanding(bool expanding);
    bool isWidthExpanding() const { return m_widthExpanding; }
    bool isHeightExpanding() const { return m_heightExpanding; }

    // The square of a point in the view's y-up coordinates, or -1.
    static std::int32_t positionAtPoint(platform::Point point);
    // The lower left corner of a square, y-up.
    static platform::Point drawingPointOfPosition(std::int32_t position);
    // The arrows drawn: each neighbour of the anchor with its arrow's image name.
    std::vector<std::pair<std::int32_t, QString>> arrows() const;

    QSize sizeHint() const override { return {viewSide, viewSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    platform::Point viewPoint(const QMouseEvent* event) const;

    std::int32_t m_selectedPosition = 4;
    std::int32_t m_pressedPosition = -1;
    bool m_widthExpanding = true;
    bool m_heightExpanding = true;
};
