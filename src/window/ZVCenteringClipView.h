#pragma once

// ZVCenteringClipView: the clip view of a document window, the viewport of
// its scroll view, holding the canvas. It keeps the canvas centred on every
// axis on which the canvas is smaller than the visible area and otherwise
// scrolls within it; it paints the surround in the colour the person chose
// (shared by every document window), with a black frame just outside the
// canvas; it hands presses and wheel turns outside the canvas to the canvas
// when the selected tool asks for them; in full screen it scrolls by the
// pointer's distance to the window's edges during drags.
//
// Coordinates are the canvas's superview's: y up, the bounds' origin being
// the scroll position and the canvas's frame lying at the origin.
//
// Main thread only.

#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"
#include "render/ZVViewCollaborators.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QMenu;
class ZVDocumentScrollView;
class ZVView;

class ZVCenteringClipView : public QWidget, public ZVViewClipView {
    Q_OBJECT

public:
    // The shared surround colour: the defaults key holds the code, the
    // notification (object the clip view that changed it) carries it.
    static inline const QString BackgroundColorKey = QStringLiteral("defaultFullscreenBackgroundColor");
    static inline const QString ChangeBackgroundColorNotification = QStringLiteral("changeFullscreenBackgroundColor");
    static inline const QString BackgroundColorUserInfoKey = QStringLiteral("fullscreenBackgroundColor");
    // Posted with the mouse event (a const ZVViewEvent*) as object.
    static inline const QString FullScreenScrolledNotification = QStringLiteral("ZVFullScreenScrolled");
    enum BackgroundColorCode : int { BlackBackground = 0, WhiteBackground = 1, GrayBackground = 2 };

    // The colour of a code in a window or in full-screen mode; an unknown
    // code is the default one.
    static QColor backgroundColorForCode(int code, bool fullScreen);
    // The centring rule on one axis: the origin for a wanted one, from the
    // canvas's and the bounds' sizes.
    static double constrainedScrollCoordinate(double wanted, double canvasSize, double boundsSize);
    // The full-screen limit on one axis: at least 35 points of canvas stay in view.
    static double fullScreenConstrainedCoordinate(double wanted, double canvasSize, double boundsSize);

    explicit ZVCenteringClipView(QWidget* parent = nullptr);
    ~ZVCenteringClipView() override;

    // The canvas becomes a child of the clip view and uses it.
    void setDocumentView(ZVView* view);
    ZVView* documentView() const;
    // Not owned.
    void setScrollView(ZVDocumentScrollView* scrollView) { m_scrollView = scrollView; }
    ZVDocumentScrollView* scrollView() const { return m_scrollView; }

    int customBackgroundColor() const { return m_customBackgroundColor; }
    // The surround colour in force now.
    QColor currentBackgroundColor() const;

    // ZVViewClipView.
    QWidget* widget() override { return this; }
    platform::Rect bounds() const override;
    platform::Rect frame() const override { return {0, 0, double(width()), double(height())}; }
    platform::Rect documentVisibleRect() const override;
    platform::Point constrainScrollPoint(platform::Point point) const override;
    void scrollToPoint(platform::Point point) override;
    void setNeedsDisplay() override;
    void reflectScrolledClipView() override;
    void scrollWheel(const ZVViewEvent& event) override;
    bool autoscroll(const ZVViewEvent& event) override;
    void invalidateCursorRects() override;
    double verticalScrollerWidth() const override;
    double horizontalScrollerHeight() const override;
    bool hasHorizontalScroller() const override;
    bool hasScrollView() const override { return m_scrollView != nullptr; }
    bool rulersVisible() const override;
    ZVViewRuler* horizontalRuler() override;
    ZVViewRuler* verticalRuler() override;

    void centerDocument();
    platform::Point fsAutoScrollConstrainedPoint(platform::Point point) const;
    // The scroll position the scrollers show, after the person moved one.
    void scrollersDidMove(int horizontalValue, int verticalValue);

    void setTemporalyAcceptFirstMouse(bool accept) { m_temporalyAcceptFirstMouse = accept; }
    bool acceptsFirstMouse();

    // The background-colour menu (owned by the caller), and its action.
    QMenu* menuForEvent();
    void changeFullscreenBackgroundColor(int code);

    // Clip-view points and the widget's pixels.
    QPointF widgetPointFromClipPoint(platform::Point point) const;
    platform::Point clipPointFromWidgetPoint(QPointF point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool windowIsInFullScreen() const;
    // The canvas's event for a pointer event on the clip view.
    ZVViewEvent canvasEvent(const QMouseEvent& event, ZVViewEvent::Type type) const;
    // The canvas changed size since the clip view last looked.
    void documentFrameChanged();
    void updateCursorAt(QPointF widgetPoint);

    QPointer<ZVView> m_view;
    ZVDocumentScrollView* m_scrollView = nullptr;
    platform::Point m_boundsOrigin;
    platform::Size m_lastDocumentSize;
    int m_customBackgroundColor = BlackBackground;
    bool m_documentViewIsHandlingEvents = false;
    bool m_temporalyAcceptFirstMouse = false;
    bool m_inFrameChange = false;
    platform::NotificationCenter::Token m_colorObserver = 0;
};
