#pragma once

// ZVDocumentScrollView: the scroll view of a document window. Its viewport is
// the centring clip view with the canvas; its scrollers show the clip view's
// scroll position; it holds the two rulers and, while they are shown, hands
// them every mouse movement of the application so their pointer marks follow
// the pointer anywhere. In full screen it paints nothing of its own.
//
// Main thread only.

#include "app/ZVApplication.h"
#include "controls/UmbraScrollView.h"
#include "platform/Geometry.h"

#include <QSize>

#include <memory>

class ZVCenteringClipView;
class ZVRulerView;

class ZVDocumentScrollView : public UmbraScrollView, public ZVApplication::MouseListener {
    Q_OBJECT

public:
    explicit ZVDocumentScrollView(QWidget* parent = nullptr);
    ~ZVDocumentScrollView() override;

    // Installs the clip view as the viewport (the scroll view owns it).
    void setContentView(ZVCenteringClipView* clipView);
    ZVCenteringClipView* contentView() const { return m_clipView; }

    // The scrollers follow the clip view's bounds and the canvas's size; the
    // rulers are redrawn.
    void reflectScrolledClipView(ZVCenteringClipView& clipView);

    // Rulers: made when first asked for, shown 16 points thick above and
    // left of the clip view while the rulers are visible.
    void setHasHorizontalRuler(bool has);
    void setHasVerticalRuler(bool has);
    bool hasHorizontalRuler() const { return m_hasHorizontalRuler; }
    bool hasVerticalRuler() const { return m_hasVerticalRuler; }
    ZVRulerView* horizontalRulerView() const { return m_hasHorizontalRuler ? m_horizontalRuler : nullptr; }
    ZVRulerView* verticalRulerView() const { return m_hasVerticalRuler ? m_verticalRuler : nullptr; }
    // Showing registers the scroll view as the application's mouse-moved,
    // mouse-drag and mouse-up listener; hiding removes it.
    void setRulersVisible(bool visible);
    bool rulersVisible() const { return m_rulersVisible; }

    // Scrollers shown as needed, or never.
    void setHasScrollers(bool has);

    // The scrollers a canvas of the size needs in an area (the clip view's
    // with no scroller shown), the scrollers being that thick.
    struct Scrollers {
        bool horizontal = false;
        bool vertical = false;
        friend bool operator==(const Scrollers&, const Scrollers&) = default;
    };
    static Scrollers scrollersFor(platform::Size canvas, QSize area, QSize thickness, bool allowed);

    void zvMouseMoved(QMouseEvent* event) override;
    void zvMouseDragged(QMouseEvent* event) override;
    void zvMouseUp(QMouseEvent* event) override;

protected:
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void removeListeners();
    void setScrollersFrom(const ZVCenteringClipView& clipView);
    void passToRulers();
    void tileRulers();
    void redrawRulers();

    ZVCenteringClipView* m_clipView = nullptr;
    ZVRulerView* m_horizontalRuler = nullptr;
    ZVRulerView* m_verticalRuler = nullptr;
    bool m_hasHorizontalRuler = false;
    bool m_hasVerticalRuler = false;
    bool m_rulersVisible = false;
    bool m_reflecting = false;
    bool m_reflectAgain = false;
};
