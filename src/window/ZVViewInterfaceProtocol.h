#pragma once

// The whole interface delegate protocol: the canvas's own part
// (ZVViewInterfaceDelegate, the events it forwards) and the operations the
// rest of the editor sends through the view interface controller: window and
// zoom notices, cursor and permission questions, document switches and the
// overlay drawing. Every operation is optional: the default answers false,
// which never stops a chain.

#include "platform/Geometry.h"
#include "render/ZVViewCollaborators.h"

#include <QPainter>

class ZVDocument;
struct ZVDocumentCloseInfo;

// What documentChangedWithInfo carries: the main document before and after
// the change, each none when there was none.
struct ZVViewDocumentChange {
    ZVDocument* oldDocument = nullptr;
    ZVDocument* newDocument = nullptr;
};

// What an overlay delegate draws with: a painter on the overlay, transformed
// so that overlay-view coordinates (y up, origin at the overlay's lower-left
// corner) map to its pixels, and the dirty rectangle in those coordinates.
struct ZVViewOverlayDrawContext {
    QPainter* painter = nullptr;
    platform::Rect dirtyRect;
};

class ZVViewInterfaceProtocol : public ZVViewInterfaceDelegate {
public:
    virtual bool wantsToHandleKeyEventsDuringMouseLoop() { return false; }
    virtual bool responderCancelOperation() { return false; }
    virtual bool windowDidBecomeMain() { return false; }
    virtual bool windowDidResignMain() { return false; }
    virtual bool windowDidBecomeKey() { return false; }
    virtual bool windowDidResignKey() { return false; }
    virtual bool windowDidMove() { return false; }
    virtual bool redrawViewDueToChanges() { return false; }
    virtual bool updateCursor() { return false; }
    virtual bool viewZoomChanged() { return false; }
    virtual bool canCloseDocumentWithInfo(const ZVDocumentCloseInfo&) { return false; }
    virtual bool documentChangedWithInfo(const ZVViewDocumentChange&) { return false; }
    virtual bool shouldDisableEditingMenuItems() { return false; }
    virtual bool shouldDisableCanvasAndLayersDragging() { return false; }
    virtual bool shouldDisableSlicesPreview() { return false; }
    virtual bool shouldDisableLayersManagement() { return false; }
    virtual bool shouldDisableSwitchingToQuickMask() { return false; }
    virtual bool didChangeToolTo(ZVViewTool*) { return false; }
    // The overlay's drawing pass; overlay delegates draw and answer false.
    virtual bool drawInOverlayWindowPointerRect(const ZVViewOverlayDrawContext&) { return false; }
};

// Declared by a delegate that may draw in the overlay over the canvas. The
// wish is read once, when the delegate is added.
class ZVViewOverlayDrawProtocol {
public:
    virtual ~ZVViewOverlayDrawProtocol() = default;
    virtual bool wantsDrawingToOverlayWindowSupport() = 0;
    virtual bool interfaceOverlayShouldRedisplayWithZVView() = 0;
};
