#pragma once

// The Trim sheet's side picker: a picture of the image's frame, a ring of
// eight cells (corners and edges) around a centre square. Sides whose check
// box is on are shaded; a click on an edge toggles its side, on a corner
// switches its two sides together, on the centre switches all four. The view
// changes the sheet's check boxes itself and then tells its delegate. Cell
// rectangles are y-up, origin at the lower left of the 114 × 114 view; Qt's
// y-down events are flipped once where they enter.
//
//   ZVTrimPreviewView preview(sheet);
//   preview.setSideCheckboxes(top, right, bottom, left);
//   preview.setSideDelegate([&] { controller.imageTrim_sidesChanged(); });

#include "platform/Geometry.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class ZVPlatformControl;

class ZVTrimPreviewView : public QWidget {
    Q_OBJECT

public:
    static constexpr int viewSide = 114;
    static inline const QString frameImageName = QStringLiteral("TrimPreview");
    static inline const QString shadeImageName = QStringLiteral("TrimSideFill");

    explicit ZVTrimPreviewView(QWidget* parent = nullptr);

    // Not owned.
    void setSideCheckboxes(ZVPlatformControl* top, ZVPlatformControl* right, ZVPlatformControl* bottom,
                           ZVPlatformControl* left);
    void setSideDelegate(std::function<void()> delegate) { m_sideDelegate = std::move(delegate); }
    std::int32_t pressedRect() const { return m_pressedRect; }

    // A cell's rectangle, y-up; the cell (1 to 9) of a y-up point, or 0.
    static platform::Rect rectOfCell(std::int32_t cell);
    static std::int32_t cellAtPoint(platform::Point point);
    // The cells shaded in drawing order, each with its opacity.
    std::vector<std::pair<std::int32_t, double>> shadedCells() const;

    QSize sizeHint() const override { return {viewSide, viewSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The sides of the check boxes that are on, as a mask of the cells' sides.
    unsigned sidesOn() const;
    platform::Point viewPoint(const QMouseEvent* event) const;

    QPointer<ZVPlatformControl> m_top;
    QPointer<ZVPlatformControl> m_right;
    QPointer<ZVPlatformControl> m_bottom;
    QPointer<ZVPlatformControl> m_left;
    std::function<void()> m_sideDelegate;
    std::int32_t m_pressedRect = 0;
};
