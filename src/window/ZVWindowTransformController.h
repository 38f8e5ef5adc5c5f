#pragma once

// The transform of a document window as the window's commands ask it: the
// transform controller of the window, when one was made, answers whether a
// transform runs and cancels it; the box of the layers a transform would act
// on decides whether the transform commands are enabled. The transform
// folder installs its controller on the window controller; until it does no
// window has one, and the box is the union of the rectangles of the layers
// that hold any visible pixel.

#include "app/ZVShellServices.h"
#include "platform/Geometry.h"

class ZVWindowTransformController {
public:
    virtual ~ZVWindowTransformController() = default;

    virtual bool transformIsActive() const = 0;
    // Ends the running transform, putting the layers back as they were.
    virtual void cancelAction() = 0;

    // The zero rectangle when nothing would move: no layer with pixels, or,
    // with requireNonSelectionLayer, only the selection's layer. Groups are
    // counted by their sublayers, which the list holds; unrasterized text
    // layers only with includeTextLayers.
    static platform::Rect boundingRectForLayers(const ZVLayerList& layers, bool requireNonSelectionLayer,
                                                bool includeTextLayers);
};
