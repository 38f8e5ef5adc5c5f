#pragma once

// What handles drops on the brushes grid and the files chosen in the import
// panel: brushes dragged within the grid are moved (copied with Alt) to the
// drop position; collection and ABR files go to the brush controller's
// imports, as new collections unless Alt is held.
//
//   auto delegate = ZVBrushDragDelegate::initWithBrushEditor(&editor);
//   event->setDropAction(delegate->draggingUpdated(drag));
//   delegate->performDragOperation(drag, false, brushesView);

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QMimeData;
class ZVBrushEditor;
class ZVBrushesView;

// A drag over the grid: its data, where it is in the grid, and the modifiers held.
struct ZVBrushDragInfo {
    const QMimeData* mimeData = nullptr;
    QPointF location;
    Qt::KeyboardModifiers modifiers;
};

class ZVBrushDragDelegate {
public:
    // A property-list array of the dragged brushes' list positions.
    static inline const QString BrushPasteboardType = QStringLiteral("BRUSH_PASTEBOARD_TYPE");
    static QByteArray brushNumbersData(const std::vector<int>& numbers);
    // Empty for anything but an array of whole numbers.
    static std::optional<std::vector<int>> brushNumbersFromData(const QByteArray& data);

    // The delegate of the grid and the import panel; the editor is not owned.
    static std::unique_ptr<ZVBrushDragDelegate> initWithBrushEditor(ZVBrushEditor* editor);
    virtual ~ZVBrushDragDelegate() = default;

    // Brushes: copy with Alt, else move. Files: copy. Anything else: none.
    virtual Qt::DropAction draggingEntered(const ZVBrushDragInfo& drag) = 0;
    virtual Qt::DropAction draggingUpdated(const ZVBrushDragInfo& drag) = 0;
    virtual bool performDragOperation(const ZVBrushDragInfo& drag, bool brushEditorOpen,
                                      ZVBrushesView* brushesView) = 0;
    // Collection files in order at the drop position (10000 without a drag),
    // then the ABR files, each told whether more follow. True when anything
    // was imported.
    virtual bool importFromFiles(const QStringList& paths, bool brushEditorOpen, const ZVBrushDragInfo* drag,
                                 ZVBrushesView* brushesView, bool createNewCollections) = 0;
};
