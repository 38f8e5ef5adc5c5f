#pragma once

// ZVRulerView: one ruler of a document window, horizontal or vertical, a
// 16-point strip beside the clip view. It measures the canvas in the
// document's unit from the rulers' origin, picks its own mark spacing for
// the zoom, and draws in passes: its background, the labels, the hash marks
// as one path with the pointer highlight composited source-atop over them,
// the dashed indicator at the pointer, then the corner and separator. A
// pointer move repaints only the highlight's old and new rectangles.
//
// The mouse: dragging from a ruler into the canvas makes a guide (Alt makes
// one of the other orientation, Shift snaps it to the marks); dragging from
// the corner square moves the rulers' origin; double clicks open the New
// Guide sheet or reset the origin. Its context menu switches the unit of
// every open document and shows, locks or clears the guides.
//
// Positions along the ruler are the widget's own (y down for the vertical
// ruler); the canvas's are its view coordinates (y up).
//
// Main thread only.

#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"
#include "render/ZVViewCollaborators.h"

#include <QHash>
#include <QPointer>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <QPainterPath>
#include <QRegion>

#include <cstdint>
#include <optional>
#include <vector>

class QMenu;
class ZVCenteringClipView;
class ZVDocument;
class ZVDocumentScrollView;
class ZVDrawWindowController;
class ZVRulersOffsetView;
class ZVView;

class ZVRulerView : public QWidget, public ZVViewRuler {
    Q_OBJECT

public:
    enum Orientation : int { HorizontalRuler = 0, VerticalRuler = 1 };
    static constexpr int kThickness = 16;
    static constexpr int kNoMiddleMark = 99999;
    // Mouse actions.
    enum MouseAction : int { NoAction = 0, MovingOrigin = 1, MakingGuide = 2 };

    ZVRulerView(ZVDocumentScrollView* scrollView, Orientation orientation);
    ~ZVRulerView() override;

    Orientation orientation() const { return m_orientation; }
    ZVDocumentScrollView* scrollView() const { return m_scrollView; }

    // What the window controller sets when the rulers show.
    void setMeasurementUnits(const QString& units) { m_measurementUnits = units; }
    QString measurementUnits() const { return m_measurementUnits; }
    void setReservedThicknessForMarkers(double) {}
    // The origin in image pixels along this ruler (y: minus its distance from the top).
    void setOriginOffset(double offset) { m_originOffset = offset; }
    double originOffset() const { return m_originOffset; }

    // ZVViewRuler.
    bool isMouseDown() const override { return m_mDown; }
    ZVViewCursor currentCursor() const override;
    void setWindowIsResizing(bool resizing) override { m_isWindowResizing = resizing; }
    void handleMouseEvent(const ZVViewEvent& event) override;
    void setClientView(ZVView* view) override;
    // Only clearing reaches here: the canvas detaches its rulers.
    void setCurrentDocument(ZVViewDocument* document) override;
    void flagsChanged(const ZVViewEvent& event) override;

    // Not owned; a document is told that this is its ruler.
    void setCurrentDocument(ZVDocument* document);
    ZVDocument* mainDocument() const { return m_currentDocument; }
    ZVView* clientView() const { return m_clientView; }
    ZVView* zvView() const { return m_clientView; }
    ZVDrawWindowController* mainWindowController() const;
    bool windowIsResizing() const { return m_isWindowResizing; }

    // Measuring.
    void invalidateMarkingSpaces();
    void invalidateCache() { m_cache.clear(); }
    void invalidateHashMarks();
    // The highlight follows the pointer, then the whole ruler is drawn again.
    void setNeedsDisplay();
    float currentUnitConversionFactor() const;
    static float normalizedValue(float value);
    // Marks per label for a unit, and the label steps in units.
    static int numberOfSmallMarksForUnit(int unit);
    // None when the step would not fit in 32 bits.
    static std::optional<std::int32_t> stepValueForUnitAndIndex(int unit, int index);
    float markSpace() const { return m_markSpace > 0 ? m_markSpace : 1.0f; }
    float unitScale() const { return m_viewAndRulerUnitDif; }
    int labelSpacingBetweenMarks() const { return m_labelSpacingBetweenMarks; }
    int numOfMarksToMiddle() const { return m_numOfMarksToMiddle; }
    int numOfMarksToNextMark() const { return m_numOfMarksToNextMark; }
    // Whether the last search found a spacing; without one only the background shows.
    bool hasMarks() const { return m_hasMarks; }
    // Where the rulers' zero lies along this ruler.
    double zeroPosition() const;

    // What a drawing pass puts on the ruler, along its axis.
    enum class MarkLength { Long = 15, MidLong = 8, Middle = 6, Short = 4 };
    struct Mark {
        double position; // the line's centre
        MarkLength length;
    };
    struct Label {
        double position; // its mark
        float value;
        QString text;
    };
    struct Drawing {
        std::vector<Mark> marks;
        std::vector<Label> labels;
    };
    // Runs the mark search and lays out the marks and labels in view now.
    Drawing layoutMarksAndLabels();
    const Drawing& lastDrawing() const { return m_drawing; }

    // The pointer's highlight.
    void updateHighlight();
    void disable();
    double labelsOpacity() const { return m_labelsOpacity; }
    double highlightOpacity() const { return m_highlightOpacity; }
    // The highlight's and the indicator's rectangles, together.
    QRect highlightRect() const;
    // The region the last paint event covered.
    QRegion lastPaintedRegion() const { return m_lastPaintedRegion; }

    // The mouse work, with the pointer in screen coordinates.
    void mouseDown(QPointF screenPoint, quint32 modifierFlags, int clickCount);
    void mouseDragged(QPointF screenPoint, quint32 modifierFlags);
    void mouseUp(QPointF screenPoint, quint32 modifierFlags);
    int mouseAction() const { return m_mouseAction; }
    bool guideOrientation() const { return m_guideOrientation; }
    ZVRulersOffsetView* rulersOffsetView() const { return m_rulersOffsetOverlayWindow; }
    static int _oppositeOrientation(int orientation) { return orientation == 0 ? 1 : 0; }
    // The remove cursor while the move tool drags a guide over the ruler.
    void resetCursorRects();

    // The context menu (owned by the caller) and its actions.
    QMenu* menuForEvent();
    void newGuide();
    void showHideGuides();
    void undoShowHide() { showHideGuides(); }
    void toggleLockGuides();
    void undoLock() { toggleLockGuides(); }
    void clearGuides();
    // Every open document, in the document controller's order, takes the
    // unit code (0 pixels to 6 percent); both its rulers lay their marks out again.
    static void setUnitOfOpenDocuments(int unitCode);
    void showHideGrid();
    void showHideSlices();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ZVCenteringClipView* clipView() const;
    // Canvas view coordinates and the screen.
    platform::Point canvasPointFromScreen(QPointF screenPoint) const;
    QPointF screenPointFromCanvas(platform::Point canvasPoint) const;
    // A ruler position of a canvas point, along this ruler.
    double rulerPositionOfCanvasPoint(platform::Point canvasPoint) const;
    bool isInCornerSquare(QPointF screenPoint) const;
    struct GuidePlacement {
        int orientation;
        double screenPosition; // the temporary guide's screen y or x
        int position;          // image pixels from the top or left edge
    };
    GuidePlacement placeGuide(QPointF screenPoint, quint32 modifierFlags, bool release) const;
    // The origin drag's snap, in canvas coordinates.
    platform::Point snappedOriginPoint(platform::Point canvasPoint) const;
    QPointF canvasTopLeftOnScreen() const;
    void setOpacities(double highlight, double labels);
    void moveHighlightTo(int centre);
    void changeFlag(const QString& key);
    void drawLabels(QPainter& painter);
    void drawMarksWithHighlight(QPainter& painter, const QRect& exposed);
    void drawHighlightIndicator(QPainter& painter);

    ZVDocumentScrollView* m_scrollView;
    Orientation m_orientation;
    QString m_measurementUnits;
    double m_originOffset = 0;
    ZVView* m_clientView = nullptr;
    ZVDocument* m_currentDocument = nullptr;

    float m_viewAndRulerUnitDif = 0;
    float m_markSpace = 0;
    int m_numOfMarksToMiddle = kNoMiddleMark;
    int m_numOfMarksToNextMark = 2 * kNoMiddleMark;
    int m_labelSpacingBetweenMarks = 0;
    QString m_labelDisplayFormat;
    bool m_hasMarks = false;

    int m_mouseAction = NoAction;
    QPointer<ZVRulersOffsetView> m_rulersOffsetOverlayWindow;
    bool m_mDown = false;
    bool m_guideOrientation = false;
    bool m_isFirstMouseDrag = false;
    bool m_isWindowResizing = false;
    bool m_pointerHidden = false;

    QHash<float, QStaticText> m_cache;
    Drawing m_drawing;
    QPainterPath m_hashMarksPath;
    bool m_layoutDirty = true;
    double m_labelsOpacity = 1.0;
    double m_highlightOpacity = 1.0;
    // The highlight's centre along the ruler.
    int m_highlightCentre = -100;
    QRegion m_lastPaintedRegion;
    platform::NotificationCenter::Token m_fullScreenScrolledObserver = 0;
};

// The origin lines shown over the clip view while the origin is dragged: a
// vertical and a horizontal dashed grey line crossing at the offset (widget
// coordinates). It never takes the pointer.
class ZVRulersOffsetView : public QWidget {
    Q_OBJECT

public:
    explicit ZVRulersOffsetView(QWidget* parent);
    void setOffset(QPointF offset);
    QPointF offset() const { return m_offset; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF m_offset;
};
