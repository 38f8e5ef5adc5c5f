#pragma once

// ZVViewInterfaceController: the chain of named, prioritised interface
// delegates of one canvas. Every canvas event, cursor question, drawing pass,
// window and zoom notice, document switch and permission question goes
// through it: it is offered to the delegates in descending priority until
// one answers true. The delegate that answered a mouse-down or key-down
// becomes the first responder and is asked first, whatever its priority,
// until the next mouse-up or key-up (which clear it before they are
// offered). The drawing pass on the canvas is the one ascending pass, so
// higher delegates draw over lower ones.
//
// The controller also keeps a transparent overlay over the visible part of
// the clip view while some delegate wants to draw there: a child widget
// above the canvas that never takes the mouse, drawn with QPainter by the
// overlay delegates, and it converts points between image, canvas and
// overlay coordinates.
//
//   auto chain = std::make_unique<ZVViewInterfaceController>(view);
//   chain->addDelegate(tracker, 100, "TOOL_EVENT_TRACKER_NAME");
//   chain->mouseDown(event);
//
// Main thread only. A dispatch works on its own sorted copy of the list, so
// delegates may add and remove delegates while it runs.

#include "document/ZVDocumentServices.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"
#include "render/ZVViewCollaborators.h"
#include "window/ZVViewInterfaceProtocol.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class ZVDocument;
class ZVDrawWindowController;
class ZVView;
class ZVViewInterfaceOverlayContentView;

class ZVViewInterfaceController : public QObject, public ZVViewInterfaceChain, public ZVDocumentViewInterfaceController {
    Q_OBJECT

public:
    // Posted with the controller as object; the add carries {"delegate"}.
    static inline const QString DidAddDelegateNotification =
        QStringLiteral("ZVViewInterfaceControllerDidAddDelegateNotificationName");
    static inline const QString DidRemoveDelegateNotification =
        QStringLiteral("ZVViewInterfaceControllerDidRemoveDelegateNotificationName");
    static inline const QString InterfaceModeSettingsDidChangeNotification =
        QStringLiteral("ZVViewInterfaceControllerInterfaceModeSettingsDidChangeNotificationName");
    // What the conversions into overlay coordinates answer without an overlay.
    static constexpr double noOverlayCoordinate = 9223372036854775808.0; // 2^63

    explicit ZVViewInterfaceController(ZVView& view);
    ~ZVViewInterfaceController() override;

    ZVView* view() const { return m_view; }

    // Registry.

    // Replaces any delegate of the name (without touching the overlay); a
    // null delegate only removes.
    void addDelegate(std::shared_ptr<ZVViewInterfaceDelegate> delegate, int priority, const QString& name) override;
    void removeDelegateWithName(const QString& name) override { removeDelegateWithName(name, false); }
    void removeDelegateWithName(const QString& name, bool ignoreOverlayWindowCheck);
    void removeDelegate(const ZVViewInterfaceDelegate* delegate, bool ignoreOverlayWindowCheck = false);
    ZVViewInterfaceDelegate* delegateWithName(const QString& name) const;
    bool hasDelegateWithName(const QString& name) const override { return delegateWithName(name) != nullptr; }
    // The delegates in dispatch order: the first responder, then descending priority.
    std::vector<std::shared_ptr<ZVViewInterfaceDelegate>> sortedDelegates() const;
    ZVViewInterfaceDelegate* _firstResponder() const { return m_firstResponder.get(); }
    void _setFirstResponder(std::shared_ptr<ZVViewInterfaceDelegate> responder);

    // Dispatch: true when a delegate answered true. `perform` answers what
    // the delegate answered, or false when it does not take the message.
    using Perform = std::function<bool(ZVViewInterfaceDelegate&)>;
    bool delegatesPerform(const Perform& perform, bool setResponder = false, bool invertedPriority = false);

    // The canvas's events.
    bool mouseDown(const ZVViewEvent& event) override;
    bool mouseDragged(const ZVViewEvent& event) override;
    bool mouseUp(const ZVViewEvent& event) override;
    bool mouseMoved(const ZVViewEvent& event) override;
    bool scrollWheel(const ZVViewEvent& event) override;
    bool keyDown(const ZVViewEvent& event) override;
    bool keyUp(const ZVViewEvent& event) override;
    bool flagsChanged(const ZVViewEvent& event) override;

    // Notices and questions.
    bool responderCancelOperation() override;
    bool wantsToHandleKeyEventsDuringMouseLoop() override;
    bool redrawViewDueToChanges() override;
    bool updateCursor() override;
    bool viewZoomChanged() override;
    bool interfaceOverlayShouldRedisplayWithZVView() override;
    bool windowDidBecomeMain() override;
    bool windowDidResignMain() override;
    bool windowDidBecomeKey() override;
    bool windowDidResignKey() override;
    bool windowDidMove() override;
    bool didChangeToolTo(ZVViewTool* tool) override;
    bool canCloseDocumentWithInfo(const ZVDocumentCloseInfo& info) override;
    bool documentChangedWithInfo(const ZVViewDocumentChange& change);
    bool shouldDisableEditingMenuItems() const override;
    bool shouldDisableCanvasAndLayersDragging();
    bool shouldDisableSlicesPreview();
    bool shouldDisableLayersManagement();
    bool shouldDisableSwitchingToQuickMask();
    void getCurrentCursor(ZVViewCursor* cursor) override;
    void wantsAutoscrollHandling(bool* wants) override;
    void fitInWindowSize(platform::Size* size) override;
    void viewDrawRect(const ZVViewDrawContext& context) override;
    // Posts the mode-settings notice, {"operation": sender} when there is one.
    void interfaceModeSettingsDidChangeWithSender(const void* sender);

    // The overlay.

    // Redraws the overlay now, when there is one, after following the clip view.
    void displayInterfaceOverlay() override;
    // The overlay's view, or none.
    QWidget* interfaceOverlayContentView() const;
    // Sent by the overlay view as it paints.
    bool interfaceOverlayViewWantsToDrawInRect(QPainter& painter, const platform::Rect& dirtyRect);
    // Image point → overlay point, canvas point → overlay point, overlay
    // point → image point. Without an overlay the first two answer
    // (2^63, 2^63).
    platform::Point getOverlayViewPointFromBaseZVViewPoint(platform::Point basePoint, bool round) const;
    platform::Point getOverlayViewPointFromZVViewPoint(platform::Point viewPoint) const;
    platform::Point getBaseZVViewPointFromOverlayView(platform::Point overlayPoint, bool round) const;
    // The overlay's rectangle in the clip widget's (y-down) pixels.
    QRect _overlayWindowRect() const;

    // The application's main document window.

    ZVDocument* mainDocument() const { return m_mainDocument; }
    ZVDrawWindowController* mainWindowController() const { return m_mainWindowController; }
    // Takes the window's controller when it is a document window's; sends
    // documentChangedWithInfo when the main document changes.
    void setMainWindow(QWidget* window);

    void zvViewWillDealloc() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        std::shared_ptr<ZVViewInterfaceDelegate> delegate;
        int priority = 0;
        QString name;
        bool wantsOverlayDrawingSupport = false;
    };

    // Offers the message to every delegate of the protocol.
    template <typename Call>
    bool protocolPerform(Call call, bool setResponder = false, bool invertedPriority = false);
    bool anyEntryWantsOverlay() const;
    void _createAndSetupOverlayDrawWindow();
    void _removeAndDestroyOverlayDrawWindow();
    void _overlayWindowParentWindowDidResize();
    // The widget the overlay lies in: the clip view's, else the canvas's parent.
    QWidget* overlayParent() const;
    // The clip view's bounds origin less the canvas frame's origin.
    platform::Point overlayOriginInView() const;

    ZVView* m_view = nullptr;
    std::vector<Entry> m_delegates;
    std::shared_ptr<ZVViewInterfaceDelegate> m_firstResponder;
    QPointer<ZVViewInterfaceOverlayContentView> m_overlay;
    QPointer<QWidget> m_observedClipWidget;
    ZVDocument* m_mainDocument = nullptr;
    ZVDrawWindowController* m_mainWindowController = nullptr;
    std::vector<platform::NotificationCenter::Token> m_observers;
};
