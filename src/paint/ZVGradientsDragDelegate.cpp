#include "paint/ZVGradientsDragDelegate.h"

#include "paint/ZVGradientsController.h"
#include "paint/ZVGradientsView.h"

#include <QMimeData>
#include <QUrl>

namespace {

bool optionKeyIsDown(const ZVBrushDragInfo& drag) { return drag.modifiers.testFlag(Qt::AltModifier); }

QStringList droppedFilePaths(const QMimeData& data)
{
    QStringList paths;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

Qt::DropAction ZVGradientsDragDelegate::draggingEntered(const ZVBrushDragInfo& drag) const
{
    if (!drag.mimeData)
        return Qt::IgnoreAction;
    if (drag.mimeData->hasFormat(GradientsPasteboardType))
        return optionKeyIsDown(drag) ? Qt::CopyAction : Qt::MoveAction;
    return canReadBrushFromPasteboard(drag.mimeData) ? Qt::CopyAction : Qt::IgnoreAction;
}

bool ZVGradientsDragDelegate::canReadBrushFromPasteboard(const QMimeData* pasteboard)
{
    return pasteboard && pasteboard->hasUrls() && !droppedFilePaths(*pasteboard).isEmpty();
}

bool ZVGradientsDragDelegate::performDragOperation(const ZVBrushDragInfo& drag, bool brushEditorOpen,
                                                   ZVGradientsView* gradientsView)
{
    if (!drag.mimeData)
        return false;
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
    const QStringList paths = droppedFilePaths(*drag.mimeData);
    return importFromFiles(paths, brushEditorOpen, &drag, gradientsView, !optionKeyIsDown(drag));
}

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
        imported = ZVGradientsController::sharedInstance().importGradientsFromFile(path, index, createNewCollections)
                   || imported;
    }
    return imported;
}
