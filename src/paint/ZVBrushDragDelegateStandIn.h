#pragma once

// The drag delegate until dropped images can become brush tips: brushes and
// brush files are handled, images are refused.

#include "paint/ZVBrushDragDelegate.h"

class ZVBrushDragDelegateStandIn : public ZVBrushDragDelegate {
public:
    Qt::DropAction draggingEntered(const ZVBrushDragInfo& drag) override;
    Qt::DropAction draggingUpdated(const ZVBrushDragInfo& drag) override;
    bool performDragOperation(const ZVBrushDragInfo& drag, bool brushEditorOpen, ZVBrushesView* brushesView) override;
    bool importFromFiles(const QStringList& paths, bool brushEditorOpen, const ZVBrushDragInfo* drag,
                         ZVBrushesView* brushesView, bool createNewCollections) override;
};
