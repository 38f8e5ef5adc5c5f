#pragma once

// What handles drops on the brushes grid and on the brush editor sheet, and
// the files chosen in the import panel: brushes dragged within the grid are
// moved (copied with Alt) to the drop cell; collection and ABR files go to
// the brush controller's imports, as new collections unless Alt is held;
// any other file is opened as an image whose drawn area becomes a bitmap tip,
// of a new brush at the drop cell or, on the open editor, of the brush being
// edited.
//
//   auto delegate = ZVBrushDragDelegate::initWithBrushEditor(&editor);
//   event->setDropAction(delegate->draggingUpdated(drag));
//   delegate->performDragOperation(drag, false, brushesView);

#include "opensave/ZVOS_FileManager.h"
#include "paint/ZVBitmapBrushBuffer.h"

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

// A drag over a brush target: its data, where it is in the receiving widget,
// and the modifiers held.
struct ZVBrushDragInfo {
    const QMimeData* mimeData = nullptr;
    QPointF location;
    Qt::KeyboardModifiers modifiers;
};

class ZVBrushDragDelegate : public ZVOS_QuickOpenProtocol {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    // A property-list array of the dragged brushes' list positions.
    static inline const QString BrushPasteboardType = QStringLiteral("BRUSH_PASTEBOARD_TYPE");
    static QByteArray brushNumbersData(const std::vector<int>& numbers);
    // Empty for anything but an array of whole numbers.
    static std::optional<std::vector<int>> brushNumbersFromData(const QByteArray& data);
    // Collection files go here when there is no drop position.
    static constexpr int noDropIndex = 10000;

    // What the delegate asks of the brush controller.
    class Brushes {
    public:
        virtual ~Brushes() = default;
        // The "num" of the selected brush; none without one.
        virtual std::optional<qint64> selectedBrushNumber() const = 0;
        virtual bool importBrushesFromFile(const QString& path, int index, bool createNewCollections) = 0;
        virtual bool importPhotoshopBrushesFromFile(const QString& path, int index, bool moreComing,
                                                    bool createNewCollections) = 0;
        virtual void copyBrushesWithNumbers(const std::vector<int>& numbers, int index) = 0;
        virtual void exchangeBrushesWithNumbers(const std::vector<int>& numbers, int brushNumber) = 0;
    };
    // Tests: what every delegate talks to in place of the shared controller;
    // null restores it. Not owned.
    static void setBrushesForTesting(Brushes* brushes);

    // The editor is not owned; it outlives the views that make delegates.
    static std::unique_ptr<ZVBrushDragDelegate> initWithBrushEditor(ZVBrushEditor* editor);
    ZVBrushDragDelegate(ConstructionKey, ZVBrushEditor* editor);

    // Brushes: copy with Alt, else move. Files: copy. Anything else: none.
    Qt::DropAction draggingEntered(const ZVBrushDragInfo& drag) const;
    Qt::DropAction draggingUpdated(const ZVBrushDragInfo& drag) const { return draggingEntered(drag); }
    // A non-empty list of local file names.
    static bool canReadBrushFromPasteboard(const QMimeData* pasteboard);
    // The local files of a drop, in order.
    static QStringList droppedFilePaths(const QMimeData& pasteboard);
    // Items of the palette's own type: copy with Alt, else move. Files: copy.
    // Anything else: none.
    static Qt::DropAction dropActionForDrag(const ZVBrushDragInfo& drag, const QString& paletteType);

    // The drop, at the drag's location in the brushes view when there is one;
    // brushes dragged without a view under them fail. True when anything was
    // taken in.
    bool performDragOperation(const ZVBrushDragInfo& drag, bool brushEditorOpen = true,
                              ZVBrushesView* brushesView = nullptr);
    // Each path in order: collection files at the drop cell (noDropIndex
    // without a drag), images as tips; then the ABR files at the drop cell,
    // each told whether more follow. Brush files are skipped while the editor
    // is open, files that cannot be opened silently. Without a drag the drop
    // point is the top-left corner of the view's window. True when anything
    // was taken in.
    bool importFromFiles(const QStringList& paths, bool brushEditorOpen, const ZVBrushDragInfo* drag,
                         ZVBrushesView* brushesView, bool createNewCollections);

    // The quick open's pixels become the tip kept for the import step.
    void ZVOSF_QO_ProcessInfo_bytesBuffer(ZVOS_PixelsBuffer bytes, std::uint32_t width, std::uint32_t height,
                                          std::size_t rowBytes, const QByteArray& colorSpaceData,
                                          bool wasConvertedToGenericRGB) override;
    const ZVBitmapBrushBuffer::Pointer& quickOpenSaveBitmapBuffer() const { return m_quickOpenSaveBitmapBuffer; }

    // The tip of premultiplied blue, green, red, alpha pixels, rows from the
    // top: the drawn area (the pixels not fully transparent, or for an opaque
    // image those not pure white) as paint, darker and more opaque laying
    // more. Null when the area is narrower or lower than two pixels.
    static ZVBitmapBrushBuffer::Pointer bitmapBrushBufferFromPixels(const imagelib::BufferDescription& pixels);

private:
    // The image's tip into the editor's brush, or a new brush moved to the
    // drop cell. False when the file gave no tip.
    bool importImageAtPath(const QString& path, bool brushEditorOpen, QPointF dropPoint);

    ZVBrushEditor* m_brushEditor = nullptr;
    ZVBitmapBrushBuffer::Pointer m_quickOpenSaveBitmapBuffer;
};
