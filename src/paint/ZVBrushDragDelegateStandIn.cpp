/*
 * Decides what a drag over the brushes view would do and carries out the drop. Brushes, recognised
 * by their pasteboard format, are exchanged or copied within the shared brush controller; local
 * files are sorted by suffix and imported through it. Entering and updating share one decision,
 * and the drop reads the drag's data afresh, so no state is kept between calls. The offer does not
 * look at suffixes: files of another type are offered a copy, and their drop then returns false.
 */
#include "paint/ZVBrushDragDelegateStandIn.h"

#include "paint/ZVBrushController.h"
#include "paint/ZVBrushesView.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

// Without a drop position, imports go at the end.
constexpr int kNoDropIndex = 10000;

bool optionKeyIsDown(const ZVBrushDragInfo& drag) { return drag.modifiers.testFlag(Qt::AltModifier); }

QStringList droppedFilePaths(const QMimeData& data)
{
    // URLs that are not local are left out, so an empty list means "nothing to import" to both
    // callers.
    QStringList paths;
    if (!data.hasUrls())
        return paths;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

Qt::DropAction ZVBrushDragDelegateStandIn::draggingEntered(const ZVBrushDragInfo& drag)
{
    if (!drag.mimeData)
        return Qt::IgnoreAction;
    // Brushes are tested before files, so a drag that carries both counts as brushes.
    if (drag.mimeData->hasFormat(BrushPasteboardType))
        return optionKeyIsDown(drag) ? Qt::CopyAction : Qt::MoveAction;
    return droppedFilePaths(*drag.mimeData).isEmpty() ? Qt::IgnoreAction : Qt::CopyAction;
}

Qt::DropAction ZVBrushDragDelegateStandIn::draggingUpdated(const ZVBrushDragInfo& drag) { return draggingEntered(drag); }

bool ZVBrushDragDelegateStandIn::performDragOperation(const ZVBrushDragInfo& drag, bool brushEditorOpen,
                                                      ZVBrushesView* brushesView)
{
    if (!drag.mimeData)
        return false;
    if (drag.mimeData->hasFormat(BrushPasteboardType)) {
        const std::optional<std::vector<int>> numbers =
            brushNumbersFromData(drag.mimeData->data(BrushPasteboardType));
        if (!numbers || numbers->empty() || !brushesView)
            return false;
        const int index = ZVBrushesView::brushIndexAtPoint(drag.location);
        ZVBrushController& brushes = ZVBrushController::sharedInstance();
        if (optionKeyIsDown(drag))
            brushes.copyBrushesWithNumbers(*numbers, index);
        else
            brushes.exchangeBrushesWithNumbers(*numbers, index);
        return true;
    }
    const QStringList paths = droppedFilePaths(*drag.mimeData);
    if (paths.isEmpty())
        return false;
    // Option means something else for files: it turns off createNewCollections instead of choosing
    // between copy and exchange.
    return importFromFiles(paths, brushEditorOpen, &drag, brushesView, !optionKeyIsDown(drag));
}

bool ZVBrushDragDelegateStandIn::importFromFiles(const QStringList& paths, bool, const ZVBrushDragInfo* drag,
                                                 ZVBrushesView* brushesView, bool createNewCollections)
{
    // The view is only tested for presence; the index comes from the drag's location.
    const int index = drag && brushesView ? ZVBrushesView::brushIndexAtPoint(drag->location) : kNoDropIndex;
    ZVBrushController& brushes = ZVBrushController::sharedInstance();
    bool imported = false;
    QStringList abrFiles;
    for (const QString& path : paths) {
        const QString suffix = QFileInfo(path).suffix().toLower();
        // The import stands left of the || so that it runs for each file. With the operands
        // swapped, the first success would skip the files after it.
        if (suffix == QLatin1String("zvb"))
            imported = brushes.importBrushesFromFile(path, index, createNewCollections) || imported;
        else if (suffix == QLatin1String("abr"))
            abrFiles << path;
        // Images become brush tips with the brush editor.
    }
    // These files are gathered first because each call says whether another one follows: three
    // files pass true, true, false. They are therefore imported after the zvb files, whatever the
    // order of the drop.
    for (qsizetype i = 0; i < abrFiles.size(); ++i)
        imported = brushes.importPhotoshopBrushesFromFile(abrFiles[i], index, i + 1 < abrFiles.size(),
                                                          createNewCollections)
                   || imported;
    return imported;
}
