/*
 * Turns drops on the Gradients palette into library changes. A drag that carries gradient numbers
 * rearranges or copies entries, while any other drag is read as a list of files to import. Both
 * paths find their target from the drop location and hand the work to the shared
 * ZVGradientsController; nothing is kept here between calls.
 */
#include "paint/ZVGradientsDragDelegate.h"

#include "paint/ZVGradientsController.h"
#include "paint/ZVGradientsView.h"

#include <QMimeData>

namespace {

// Qt reports the Option key of a Mac keyboard as AltModifier.
bool optionKeyIsDown(const ZVBrushDragInfo& drag) { return drag.modifiers.testFlag(Qt::AltModifier); }

} // namespace

Qt::DropAction ZVGradientsDragDelegate::draggingEntered(const ZVBrushDragInfo& drag) const
{
    return ZVBrushDragDelegate::dropActionForDrag(drag, GradientsPasteboardType);
}

bool ZVGradientsDragDelegate::canReadBrushFromPasteboard(const QMimeData* pasteboard)
{
    return ZVBrushDragDelegate::canReadBrushFromPasteboard(pasteboard);
}

bool ZVGradientsDragDelegate::performDragOperation(const ZVBrushDragInfo& drag, bool brushEditorOpen,
                                                   ZVGradientsView* gradientsView)
{
    if (!drag.mimeData)
        return false;
    // Gradient numbers take precedence: if they are present but cannot be read, the drop fails
    // without trying files.
    if (drag.mimeData->hasFormat(GradientsPasteboardType)) {
        const std::optional<std::vector<int>> numbers =
            ZVBrushDragDelegate::brushNumbersFromData(drag.mimeData->data(GradientsPasteboardType));
        if (!numbers || numbers->empty() || !gradientsView)
            return false;
        const int index = ZVGradientsView::gradientIndexAtPoint(drag.location);
        ZVGradientsController& gradients = ZVGradientsController::sharedInstance();
        if (optionKeyIsDown(drag))
            gradients.copyGradientsWithNumbers(*numbers, index);
        else
            gradients.exchangeGradientsWithNumbers(*numbers, index);
        return true;
    }
    const QStringList paths = ZVBrushDragDelegate::droppedFilePaths(*drag.mimeData);
    // For files the key has another role: holding it turns createNewCollections off.
    return importFromFiles(paths, brushEditorOpen, &drag, gradientsView, !optionKeyIsDown(drag));
}

// Returns true if at least one file was imported. While the brush editor is open every path is
// skipped, so the result is false. A null drag means there is no drop point, and noDropIndex is
// passed instead.
bool ZVGradientsDragDelegate::importFromFiles(const QStringList& paths, bool brushEditorOpen,
                                              const ZVBrushDragInfo* drag, ZVGradientsView* gradientsView,
                                              bool createNewCollections)
{
    if (paths.isEmpty() || !gradientsView)
        return false;
    bool imported = false;
    for (const QString& path : paths) {
        if (!path.toLower().endsWith(QLatin1String("zvg")) || brushEditorOpen)
            continue;
        const int index = drag ? ZVGradientsView::gradientIndexAtPoint(drag->location) : noDropIndex;
        // The import stands left of the ||, so it runs for each library file even after an earlier
        // success.
        imported = ZVGradientsController::sharedInstance().importGradientsFromFile(path, index, createNewCollections)
                   || imported;
    }
    return imported;
}
