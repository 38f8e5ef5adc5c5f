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
#include "window/ZVRulerStandIn.h"

#include <memory>

class ZVCenteringClipView;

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

    // Rulers.
    void setHasHorizontalRuler(bool has) { m_hasHorizontalRuler = has; }
    void setHasVerticalRuler(bool has) { m_hasVerticalRuler = has; }
    bool hasHorizontalRuler() const { return m_hasHorizontalRuler; }
    bool hasVerticalRuler() const { return m_hasVerticalRuler; }
    ZVRulerStandIn* horizontalRulerView() { return m_hasHorizontalRuler ? &m_horizontalRuler : nullptr; }
    ZVRulerStandIn* verticalRulerView() { return m_hasVerticalRuler ? &m_verticalRuler : nullptr; }
    // Showing registers the scroll view as the application's mouse-moved,
    // mouse-drag and mouse-up listener; hiding removes it.
    void setRulersVisible(bool visible);
    bool rulersVisible() const { return m_rulersVisible; }

    // Scrollers shown as needed, or never.
    void setHasScrollers(bool has);

    void zvMouseMoved(QMouseEvent* event) override;
    void zvMouseDragged(QMouseEvent* event) override;
    void zvMouseUp(QMouseEvent* event) override;

protected:
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void removeListeners();
    void setScrollersFrom(const ZVCenteringClipView& clipView);
    void passToRulers();

    ZVCenteringClipView* m_clipView = nullptr;
    ZVRulerStandIn m_horizontalRuler{ZVRulerStandIn::Orientation::Horizontal};
    ZVRulerStandIn m_verticalRuler{ZVRulerStandIn::Orientation::Vertical};
    bool m_hasHorizontalRuler = false;
    bool m_hasVerticalRuler = false;
    bool m_rulersVisible = false;
    bool m_reflecting = false;
    bool m_reflectAgain = false;
};
