#pragma once

// What handles drops on the gradients grid: gradients dragged within the
// grid are moved (copied with Alt) to the drop cell; library files are
// imported at the drop cell, each in turn.
//
//   event->setDropAction(delegate.draggingUpdated(drag));
//   delegate.performDragOperation(drag, false, gradientsView);

#include "paint/ZVBrushDragDelegate.h"

#include <QString>
#include <QStringList>

class ZVGradientsView;

class ZVGradientsDragDelegate {
public:
    // A property-list array of the dragged gradients' library indices.
    static inline const QString GradientsPasteboardType = QStringLiteral("GRADIENTS_PASTEBOARD_TYPE");
    // Without a drop position, imports go at the end.
    static constexpr int noDropIndex = 10000;

    // Gradients: copy with Alt, else move. File names: copy. Anything else: none.
    Qt::DropAction draggingEntered(const ZVBrushDragInfo& drag) const;
    Qt::DropAction draggingUpdated(const ZVBrushDragInfo& drag) const { return draggingEntered(drag); }
    static bool canReadBrushFromPasteboard(const QMimeData* pasteboard);
    // Without a view nothing is moved or imported.
    bool performDragOperation(const ZVBrushDragInfo& drag, bool brushEditorOpen, ZVGradientsView* gradientsView);
    // Files ending in "zvg" (any case) at the drop cell, or at the end
    // without a drag; true when any was imported.
    bool importFromFiles(const QStringList& paths, bool brushEditorOpen, const ZVBrushDragInfo* drag,
                         ZVGradientsView* gradientsView, bool createNewCollections);
};
