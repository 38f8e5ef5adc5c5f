#pragma once

// ZVCurvesView: the curve editor of the Curves palette. A box of 256 × 256
// levels, level (x, y) at view point (x + 3, y + 3) in y-up view
// coordinates, shows the layer's histogram behind a grid, the curves of the
// four channels (0 composite, 1 red, 2 green, 3 blue) and the points of the
// active one, with dashed guides and two value labels at the selected point.
// A click near the curve adds a point, a drag moves one (past a neighbour it
// is taken out, and deleted if released there), Ctrl-click and the Delete
// keys delete one. Every edit posts ValuesChangedNotification with the view
// as object. Qt's y-down events and painting are flipped once on entry.
//
//   view->resetCurves();                       // before the view is first shown
//   view->setActiveChannel(ZVCurveRed);
//   ci::Image values = view->curvesValuesImageForColorSpace(workingSpace, false);
//
// The two labels are overlay children of the view's parent (the palette's
// content), placed in the frame of a label window laid around the palette:
// the view's origin lies at (kLabelFrameOffset, kLabelFrameOffset) in it.
// Main thread only.

#include "adjustments/ZVCurveRoutines.h"
#include "adjustments/ZVHistogramReadBack.h"

#include "ci/ColorSpace.h"

#include <QCursor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>

#include <array>
#include <vector>

class QLabel;

class ZVCurvesView : public QWidget {
    Q_OBJECT
public:
    static inline const QString ValuesChangedNotification = QStringLiteral("ZVCurvesValuesChanged");
    // The box's margin: level 0 at 3, level 255 at 258.
    static constexpr double kMargin = 3.0;
    static constexpr int kSide = 261;
    static constexpr double kLabelFrameOffset = 69.0;

    // What a mouse-down at the pointer's last place would do.
    enum MouseDownAction { NoAction = 0, AddPoint = 1, MovePoint = 2 };

    // One channel's curve as the view keeps it.
    struct Channel {
        ZVCurveChannel curve;
        int selected = -1;
        // (x + 3, table[x] + 3) for every level.
        std::array<QPointF, 256> curvePoints{};
        // Four cubic pieces per interval: start, two control points, end.
        std::vector<std::array<QPointF, 4>> bezierPoints;
        // The sum of x + y over the points.
        float checksum = 0.0f;
    };

    // Composite white, red, green (128/255, 1, 0), blue (0.4, 0.8, 1).
    static QColor channelColor(int channel);

    explicit ZVCurvesView(QWidget* parent = nullptr);
    ~ZVCurvesView() override;

    // Called by the palette.
    void resetCurves();
    void setActiveChannel(int channel);
    int activeChannel() const { return m_activeChannel; }
    // 1 red, 2 green, 3 blue, any other number the composite.
    float checksumForChannel(int channel) const;
    // The 8-bit values image of the four tables; neither argument changes it.
    ci::Image curvesValuesImageForColorSpace(const ci::ColorSpace& colorSpace, bool forOKAction) const;
    // The four histogram images from the layer image, kept until the next call.
    void setCIImageForH(const ci::Image& image, const ci::Context& context);
    void setHistogramHeights(const HistogramHeights& heights);
    // Makes the two labels on first use, raised above the other controls.
    void setupTransparentWindow();

    // A channel's points set as they are (x strictly increasing, at least
    // two), the selection dropped and the channel recalculated; no notification.
    void setPoints(const std::vector<ZVCurvePoint>& points, int channel);
    const Channel& channel(int channel) const { return m_channels.at(std::size_t(channel)); }
    // The four channels' curves, as the values image folds them.
    ZVCurveChannels curves() const;

    // The channel's coefficients, table, plotted curve, checksum and pieces.
    void recalculateCurveValues(int channel);
    void fillBezierControlPointsForChannel(int channel);

    // Editing the active channel; level coordinates.
    void addPointToCurveAt(QPointF point);
    void selectPromisedPointInActiveChannelAndMooveToPoint(QPointF point);
    void selectPromisedPointInActiveChannelAndDelete();
    void moveSelectedPointInActiveChannelToPosition(QPointF point);
    void temporalyRemovePointFromActiveChannelAtIndex(int index);
    void putBackTemporalyRemovedPoint(QPointF point);
    void removeSelectedPoint();
    void updateCursorStateForInsidePoint(QPointF point, bool isPseudoOutside);

    // Drawing, in y-up view coordinates.
    void drawRect(QPainter& painter);
    void drawHistogram(QPainter& painter) const;
    void drawGrid(QPainter& painter) const;
    void drawGuide(QPainter& painter) const;
    void drawCurves(QPainter& painter) const;
    void drawCurveForChannel(QPainter& painter, int channel) const;
    QPainterPath getFullCurveBezierPathForChannel(int channel) const;
    bool needToDrawCurveForChannel(int channel) const;
    void drawPointBounds(QPainter& painter) const;
    void drawLabels();
    // Type 0 the left label, 1 the bottom one; null for any other.
    QImage labelImageForValue(float value, int type) const;

    MouseDownAction mouseDownAction() const { return m_mouseDownAction; }
    int promisedIndexToSelect() const { return m_promisedIndexToSelect; }
    bool isTemporalyRemoved() const { return m_isTemporalyRemoved; }
    const QImage& histogramImage(int channel) const { return m_histogramImages.at(std::size_t(channel)); }
    QLabel* leftLabelImageView() const { return m_leftLabelImageView; }
    QLabel* bottomLabelImageView() const { return m_bottomLabelImageView; }
    const QCursor& mainViewCursor() const { return m_cursors[0]; }
    const QCursor& addPointCursor() const { return m_cursors[1]; }
    const QCursor& movePointCursor() const { return m_cursors[2]; }

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Channel& active() { return m_channels[std::size_t(m_activeChannel)]; }
    const Channel& active() const { return m_channels[std::size_t(m_activeChannel)]; }
    // Qt's y-down position to the view's y-up one.
    QPointF viewPoint(const QPointF& position) const { return {position.x(), height() - position.y()}; }
    void postValuesChanged();
    // Pushed on the application's override-cursor stack unless it is on top.
    void showCursor(const QCursor& cursor);
    bool isOwnCursor(const QCursor* cursor) const;
    // Pops while the top is one of the three (but the main one, when asked).
    void popOwnCursors(bool keepMain);

    std::array<Channel, kCurveChannelCount> m_channels{};
    int m_activeChannel = 0;
    MouseDownAction m_mouseDownAction = NoAction;
    int m_promisedIndexToSelect = -1;
    bool m_mousePressed_ = false;
    bool m_mousePressed = false;
    bool m_isTemporalyRemoved = false;
    int m_temporalyRemovedIndex = -1;
    QPointF m_controlPoint;
    // Main, add, move.
    std::array<QCursor, 3> m_cursors;
    QImage m_normalPointImage;
    QImage m_selectedPointImage;
    // Composite, red, green, blue; null until the first histogram.
    std::array<QImage, 4> m_histogramImages;
    QLabel* m_leftLabelImageView = nullptr;
    QLabel* m_bottomLabelImageView = nullptr;
};
