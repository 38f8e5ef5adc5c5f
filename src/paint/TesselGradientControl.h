#pragma once

// TesselGradientControl: the bar of the gradient editor on which the person
// edits the stops of one gradient in place. It shows the gradient over a
// checkerboard with a box for every stop: a click selects a stop for the
// shared colour panel, a drag moves it (snapped to hundredths), a drag off
// the bar deletes it while more than two stops remain, a double click adds a
// stop, a right click opens a pop-up colour picker on a stop or a menu on the
// empty bar, and colours and gradients can be dropped on it. After every
// change it redraws and sends its action (TesselGradientWell).
//
//   TesselGradientControl bar;
//   bar.setGradient(gradient);               // the same object is edited
//   bar.setAction([](TesselGradientWell* well) { library.copyBack(well->gradient()); });
//
// Geometry is y down: interior = bounds inset 11 across and 2 down; the bar
// is the interior widened by 8; the box of a stop at p is 17 wide at
// interior x + min(p, 1) × interior width − 8.5. Main thread only.

#include "controls/ZVPlatformMatrix.h"
#include "controls/ZVPopUpColorPicker.h"
#include "paint/TesselGradientWell.h"

#include <QCursor>
#include <QPointer>

#include <optional>

class QColorDialog;
class QMimeData;
class ZVFloatingInfoWindow;

class TesselGradientControl : public TesselGradientWell {
    Q_OBJECT

public:
    enum StopState { NormalState = 0, PressedState = 1, SelectedState = 2 };

    explicit TesselGradientControl(QWidget* parent = nullptr);
    ~TesselGradientControl() override;

    void setGradient(const TinctGradient::Pointer& gradient) override;
    void setGradientTypeMatrix(ZVPlatformMatrix* matrix) { m_gradientTypeMatrix = matrix; }
    ZVPlatformMatrix* gradientTypeMatrix() const { return m_gradientTypeMatrix; }
    bool showsInfo() const { return m_showsInfo; }
    void setShowsInfo(bool shows) { m_showsInfo = shows; }

    // Geometry.
    void invalidate() { m_swatchBoxes.reset(); }
    QRectF interior() const;
    QRectF bar() const;
    QRectF safeZone() const;
    float relativeXWithPoint(QPointF point) const;
    QRectF swatchBoxAtPosition(float position) const;
    // Every listed stop's box, overlaps split into strips; cached.
    const std::vector<QRectF>& allSwatchBoxes();
    // The zero rectangle for a stop that is not listed.
    QRectF swatchRectForStop(const TinctColorStop* stop);
    TinctColorStop::Pointer stopAtPoint(QPointF point);
    const TinctGradient::Stops& stops() const { return m_stops; }

    // Editing.
    // A stop whose box holds the point takes the colour (when given);
    // otherwise a new stop, of the gradient's colour there when none is given.
    TinctColorStop::Pointer addColorStop(const ZVColor::Pointer& color, QPointF point);
    void setSelectedStop(const TinctColorStop::Pointer& stop);
    const TinctColorStop::Pointer& selectedStop() const { return m_selectedStop; }
    const TinctColorStop::Pointer& dragStop() const { return m_dragStop; }
    const TinctColorStop::Pointer& deletionCandidate() const { return m_deletionCandidate; }
    void setColorOfSelectedStop(const ZVColor::Pointer& color);
    // From the shared colour panel or a pop-up picker.
    void changeColor(QObject* sender);
    void updateInfoWithPosition(float position);
    ZVFloatingInfoWindow* infoWindow() const { return m_infoWindow; }

    // Commands; a sender's tag is its data (menu items) or its selected
    // cell's tag (a matrix).
    void newStop();
    void flip();
    void gradientType(QObject* sender);
    void blendMode(int tag);
    void interpolation(int tag);
    void updateGradientTypeMatrixToType(int type);

    // Menus.
    // The picker for a stop (null result) or the empty bar's menu.
    QMenu* menuForEvent(QPointF point, Qt::KeyboardModifiers modifiers);
    bool validateMenuItem(const QAction* item) const override;
    QMenu* openMenu() const { return m_openMenu; }
    ZVPopUpColorPicker* colorPicker() const { return m_picker; }
    std::optional<QPointF> stopInsertHint() const { return m_stopInsertHint; }

    // Drops.
    bool canAcceptDrop(const QMimeData* data) const;
    bool performDragOperation(const QMimeData* data, QPointF point, const QObject* source);

    // Drawing.
    void drawStopsInRect(QPainter& painter);
    static void drawStop(QPainter& painter, const TinctColorStop& stop, const QRectF& box, int state);
    static QImage dragImageForStop(const TinctColorStop& stop, QSizeF boxSize);
    // Inner inset of a stop's box: trunc(h / 8), at least 2.
    static double stopInset(double boxHeight);
    static const QImage& chequeredImage();

    // The cursor is the arrow inside the safe zone or with two stops or
    // fewer; the deletion cursor otherwise (the answer NO).
    bool setCursorInSafeLocation(QPointF point);
    const QCursor& makeCursorForDeletingStop(const TinctColorStop::Pointer& stop);
    static bool isDeletionCursor(const QCursor& cursor);

    QSize sizeHint() const override { return {300, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void mouseDown(QPointF point);
    void contextClick(QPointF point, QPoint screenPoint, Qt::KeyboardModifiers modifiers);
    void redrawStop(const TinctColorStop::Pointer& stop);
    QColorDialog* colorPanel();
    void setPanelColor(const ZVColor::Pointer& color);
    void panelActivationViewChanged(QObject* view);
    int stateForStop(const TinctColorStop* stop) const;
    void changeGradientSetting(const std::function<void(TinctGradient&)>& change);

    QPointer<ZVPlatformMatrix> m_gradientTypeMatrix;
    TinctColorStop::Pointer m_dragStop;
    TinctColorStop::Pointer m_selectedStop;
    TinctColorStop::Pointer m_deletionCandidate;
    ZVFloatingInfoWindow* m_infoWindow = nullptr;
    TinctGradient::Stops m_stops;
    std::optional<std::vector<QRectF>> m_swatchBoxes;
    std::optional<QPointF> m_stopInsertHint;
    bool m_stopWasDragged = false;
    bool m_mouseDownInStop = false;
    bool m_showsInfo = true;
    int m_clickCount = 0;
    // The control's own writes to the panel never come back as changes.
    bool m_updatingPanel = false;
    QPointer<QColorDialog> m_observedPanel;
    QPointer<QMenu> m_openMenu;
    QPointer<ZVPopUpColorPicker> m_picker;
    const TinctColorStop* m_deletionCursorStop = nullptr;
    QCursor m_deletionCursor;
};
