#pragma once

// The transform of a document window as the window, its canvas and its
// document ask it: the transform controller of the window, made on first use
// by the maker the transform folder installs, begins a transform for a menu
// tag, answers whether one runs, cancels it, and gives its own undo manager
// and the canvas's context menu while it runs; the box of the layers a
// transform would act on decides whether the transform commands are
// enabled. Without a maker no window has a controller, and the box is the
// union of the rectangles of the layers that hold any visible pixel.

#include "app/ZVShellServices.h"
#include "platform/Geometry.h"

#include <functional>
#include <memory>

class QMenu;
class ZVView;
namespace platform {
class UndoManager;
}

class ZVWindowTransformController {
public:
    using Maker = std::function<std::unique_ptr<ZVWindowTransformController>(ZVView* view)>;
    using BoxTest = std::function<platform::Rect(const ZVLayerList& layers, bool requireNonSelectionLayer,
                                                 bool includeTextLayers)>;
    // Installed once by the program.
    static Maker& maker();
    static BoxTest& boxTest();

    virtual ~ZVWindowTransformController() = default;

    virtual bool transformIsActive() const = 0;
    // Ends the running transform, putting the layers back as they were.
    virtual void cancelAction() = 0;
    // A menu item's type tag.
    virtual void transform_begin(int tag) {}
    virtual platform::UndoManager* transformUndoManager() { return nullptr; }
    virtual QMenu* contextualMenu() { return nullptr; }
    virtual bool activeOperationIsMouseDowned() const { return false; }
    // The window's canvas is going.
    virtual void ZVViewWillDealloc() {}

    // The zero rectangle when nothing would move: no layer with pixels, or,
    // with requireNonSelectionLayer, only the selection's layer. Groups are
    // counted by their sublayers, which the list holds; unrasterized text
    // layers only with includeTextLayers.
    static platform::Rect boundingRectForLayers(const ZVLayerList& layers, bool requireNonSelectionLayer,
                                                bool includeTextLayers);
};
