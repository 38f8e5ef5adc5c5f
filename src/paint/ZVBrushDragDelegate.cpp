/*
 * Turns drops and chosen files into brush changes. A drop is sorted first by data type, then by
 * file ending: brush numbers and brush files go to the controller through the Brushes interface,
 * while any other file is opened as an image. The image's pixels come back through the quick open
 * callback, which leaves a tip in a member that the import step takes up right after the call, so
 * the two share state and must run in that order. The tip then goes to the brush editor, which
 * either keeps it for the open brush or commits a new one that is moved to the drop cell.
 */
#include "paint/ZVBrushDragDelegate.h"

#include "ci/ColorSpace.h"
#include "paint/ZVBrushController.h"
#include "paint/ZVBrushEditor.h"
#include "paint/ZVBrushesView.h"
#include "platform/PropertyList.h"

#include <QMimeData>
#include <QUrl>
#include <QVariantList>

#include <algorithm>
#include <limits>

namespace {

// Returns a reference to one static pointer, so the setter writes the same variable that brushes()
// reads. The object it points to must stay alive until it is replaced or reset to null.
ZVBrushDragDelegate::Brushes*& brushesForTesting()
{
    static ZVBrushDragDelegate::Brushes* brushes = nullptr;
    return brushes;
}

class SharedControllerBrushes : public ZVBrushDragDelegate::Brushes {
public:
    std::optional<qint64> selectedBrushNumber() const override
    {
        const ZVBrushHolder::Pointer& selected = controller().selectedBrush();
        return selected ? std::optional<qint64>(selected->num()) : std::nullopt;
    }
    bool importBrushesFromFile(const QString& path, int index, bool createNewCollections) override
    {
        return controller().importBrushesFromFile(path, index, createNewCollections);
    }
    bool importPhotoshopBrushesFromFile(const QString& path, int index, bool moreComing,
                                        bool createNewCollections) override
    {
        return controller().importPhotoshopBrushesFromFile(path, index, moreComing, createNewCollections);
    }
    void copyBrushesWithNumbers(const std::vector<int>& numbers, int index) override
    {
        controller().copyBrushesWithNumbers(numbers, index);
    }
    void exchangeBrushesWithNumbers(const std::vector<int>& numbers, int brushNumber) override
    {
        controller().exchangeBrushesWithNumbers(numbers, brushNumber);
    }

private:
    static ZVBrushController& controller() { return ZVBrushController::sharedInstance(); }
};

// The choice is made anew at each call, so a replacement also takes effect for delegates that
// already exist.
ZVBrushDragDelegate::Brushes& brushes()
{
    static SharedControllerBrushes shared;
    return brushesForTesting() ? *brushesForTesting() : shared;
}

bool optionKeyIsDown(const ZVBrushDragInfo& drag) { return drag.modifiers.testFlag(Qt::AltModifier); }

// (0.2126 R + 0.7152 G) + 0.0722 B in that order, cut toward zero: pure white is 254.
int luminance(const std::uint8_t* bgra)
{
    // The bytes run blue, green, red, so index 2 carries the red weight.
    return int((0.2126 * bgra[2] + 0.7152 * bgra[1]) + 0.0722 * bgra[0]);
}

} // namespace

QByteArray ZVBrushDragDelegate::brushNumbersData(const std::vector<int>& numbers)
{
    QVariantList list;
    for (const int number : numbers)
        list.append(number);
    return platform::PropertyList::toData(list, platform::PropertyListFormat::Binary);
}

// One unusable entry rejects the whole list, so a drop never acts on part of it. An empty array is
// valid and gives an empty vector, which performDragOperation turns away itself.
std::optional<std::vector<int>> ZVBrushDragDelegate::brushNumbersFromData(const QByteArray& data)
{
    const std::optional<QVariant> value = platform::PropertyList::fromData(data);
    if (!value || value->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    std::vector<int> numbers;
    for (const QVariant& entry : value->toList()) {
        bool isNumber = false;
        const qlonglong number = entry.toLongLong(&isNumber);
        // A string such as "12" would convert to a number, so strings are refused by type. The
        // range is checked before the narrowing to int below, which would otherwise change the
        // value.
        if (!isNumber || entry.typeId() == QMetaType::QString || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            return std::nullopt;
        numbers.push_back(int(number));
    }
    return numbers;
}

void ZVBrushDragDelegate::setBrushesForTesting(Brushes* brushes) { brushesForTesting() = brushes; }

std::unique_ptr<ZVBrushDragDelegate> ZVBrushDragDelegate::initWithBrushEditor(ZVBrushEditor* editor)
{
    // make_unique needs a public constructor; the private key type keeps other code from naming
    // the argument and calling it directly.
    return std::make_unique<ZVBrushDragDelegate>(ConstructionKey(), editor);
}

ZVBrushDragDelegate::ZVBrushDragDelegate(ConstructionKey, ZVBrushEditor* editor) : m_brushEditor(editor) {}

// Dragging.

Qt::DropAction ZVBrushDragDelegate::draggingEntered(const ZVBrushDragInfo& drag) const
{
    return dropActionForDrag(drag, BrushPasteboardType);
}

Qt::DropAction ZVBrushDragDelegate::dropActionForDrag(const ZVBrushDragInfo& drag, const QString& paletteType)
{
    if (!drag.mimeData)
        return Qt::IgnoreAction;
    // The palette's own type is tested first, so a drag that carries both brushes and files counts
    // as brushes.
    if (drag.mimeData->hasFormat(paletteType))
        return optionKeyIsDown(drag) ? Qt::CopyAction : Qt::MoveAction;
    return canReadBrushFromPasteboard(drag.mimeData) ? Qt::CopyAction : Qt::IgnoreAction;
}

bool ZVBrushDragDelegate::canReadBrushFromPasteboard(const QMimeData* pasteboard)
{
    return pasteboard && !droppedFilePaths(*pasteboard).isEmpty();
}

QStringList ZVBrushDragDelegate::droppedFilePaths(const QMimeData& pasteboard)
{
    QStringList paths;
    if (!pasteboard.hasUrls())
        return paths;
    // Links that are not local files are passed over, so a drop holding only those reads as having
    // no files.
    for (const QUrl& url : pasteboard.urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

bool ZVBrushDragDelegate::performDragOperation(const ZVBrushDragInfo& drag, bool brushEditorOpen,
                                               ZVBrushesView* brushesView)
{
    if (!drag.mimeData)
        return false;
    // Once the brush type is present the drop is settled here: unreadable or empty numbers fail
    // it, and files carried along are not tried.
    if (drag.mimeData->hasFormat(BrushPasteboardType)) {
        const std::optional<std::vector<int>> numbers =
            brushNumbersFromData(drag.mimeData->data(BrushPasteboardType));
        if (!numbers || numbers->empty() || !brushesView)
            return false;
        const int index = ZVBrushesView::brushIndexAtPoint(drag.location);
        if (optionKeyIsDown(drag))
            brushes().copyBrushesWithNumbers(*numbers, index);
        else
            brushes().exchangeBrushesWithNumbers(*numbers, index);
        return true;
    }
    // Alt has another meaning for files: it turns off the making of new collections instead of
    // choosing between copy and move.
    return importFromFiles(droppedFilePaths(*drag.mimeData), brushEditorOpen, &drag, brushesView,
                           !optionKeyIsDown(drag));
}

// Importing.

bool ZVBrushDragDelegate::importFromFiles(const QStringList& paths, bool brushEditorOpen, const ZVBrushDragInfo* drag,
                                          ZVBrushesView* brushesView, bool createNewCollections)
{
    QPointF dropPoint;
    // Without a drag or a view the point stays at (0, 0).
    if (drag)
        dropPoint = drag->location;
    else if (brushesView)
        dropPoint = brushesView->mapFrom(brushesView->window(), QPointF(0, 0));
    const int dropIndex = ZVBrushesView::brushIndexAtPoint(dropPoint);

    // Below, each import call stands to the left of "|| imported" so that it always runs; the
    // other way round, the first success would skip the files after it.
    bool imported = false;
    QStringList photoshopFiles;
    for (const QString& path : paths) {
        const QString lowerCase = path.toLower();
        if (lowerCase.endsWith(QLatin1String("zvb"))) {
            if (!brushEditorOpen)
                imported = brushes().importBrushesFromFile(path, drag ? dropIndex : noDropIndex, createNewCollections)
                           || imported;
        } else if (lowerCase.endsWith(QLatin1String("abr"))) {
            // ABR files are gathered first because each import must be told whether another
            // follows, which is known only once the whole list has been sorted.
            if (!brushEditorOpen)
                photoshopFiles << path;
        } else {
            imported = importImageAtPath(path, brushEditorOpen, dropPoint) || imported;
        }
    }
    // With three files the calls pass true, true and false for moreComing.
    for (qsizetype i = 0; i < photoshopFiles.size(); ++i)
        imported = brushes().importPhotoshopBrushesFromFile(photoshopFiles[i], dropIndex,
                                                            i + 1 < photoshopFiles.size(), createNewCollections)
                   || imported;
    return imported;
}

bool ZVBrushDragDelegate::importImageAtPath(const QString& path, bool brushEditorOpen, QPointF dropPoint)
{
    if (!m_brushEditor)
        return false;
    std::unique_ptr<ZVOS_FileManager> manager = ZVOS_FileManager::initQuickOpenWithDelegate(this);
    // Cleared before opening, so that a file that yields no pixels cannot pick up the tip of an
    // earlier one.
    m_quickOpenSaveBitmapBuffer = nullptr;
    // A true result is treated as failure here. On false, the callback must already have run
    // within the call, as the tip is read straight after it.
    if (manager->QuickOpenImageAtPath(QUrl::fromLocalFile(path), ci::ColorSpace())) {
        manager->cleanupOpenSaveManagers();
        return false;
    }
    const ZVBitmapBrushBuffer::Pointer tip = std::move(m_quickOpenSaveBitmapBuffer);
    m_quickOpenSaveBitmapBuffer = nullptr;
    if (!tip)
        return false;
    // With the editor open the tip only replaces the one being edited; nothing is committed and no
    // brush is moved.
    if (brushEditorOpen) {
        m_brushEditor->brushBitmapBufferDragged(tip);
        return true;
    }
    // The order matters: the new brush must exist before it is given the tip, and the commit must
    // come before the selection is read, since that is how the added brush is found. Without a
    // selection the brush stays where it was added.
    m_brushEditor->prepareNewBrush();
    m_brushEditor->brushBitmapBufferDragged(tip);
    // The controller adds the brush after the selected one and selects it.
    m_brushEditor->commitCurrentOperation();
    m_brushEditor->cleanup();
    if (const std::optional<qint64> added = brushes().selectedBrushNumber())
        brushes().exchangeBrushesWithNumbers({int(*added)}, ZVBrushesView::brushIndexAtPoint(dropPoint));
    return true;
}

// The tip.

void ZVBrushDragDelegate::ZVOSF_QO_ProcessInfo_bytesBuffer(ZVOS_PixelsBuffer bytes, std::uint32_t width,
                                                           std::uint32_t height, std::size_t rowBytes,
                                                           const QByteArray&, bool)
{
    // The description takes height before width, the reverse of this method's parameters. A null
    // tip is stored as it is and makes the import return false.
    m_quickOpenSaveBitmapBuffer = bitmapBrushBufferFromPixels({bytes.get(), height, width, rowBytes});
}

ZVBitmapBrushBuffer::Pointer ZVBrushDragDelegate::bitmapBrushBufferFromPixels(const imagelib::BufferDescription& pixels)
{
    if (!imagelib::holdsPixels(pixels, imagelib::PixelSize::fourChannel8))
        return nullptr;
    // A single pixel with alpha below 255 switches the whole image to the transparency rules, both
    // for finding the drawn area and for working out the paint.
    bool hasTransparency = false;
    for (std::size_t y = 0; y < pixels.height && !hasTransparency; ++y) {
        const std::uint8_t* row = pixels.row(y);
        for (std::size_t x = 0; x < pixels.width; ++x)
            if (row[x * 4 + 3] < 255) {
                hasTransparency = true;
                break;
            }
    }
    // The drawn area: what is not transparent, or in an opaque image what is not pure white.
    const auto isDrawn = [hasTransparency](const std::uint8_t* bgra) {
        return hasTransparency ? bgra[3] != 0 : (bgra[0] < 255 || bgra[1] < 255 || bgra[2] < 255);
    };
    // The bounds start inverted, so an image with nothing drawn still has left = width and right =
    // 0 and fails the test below. That test also refuses a single column or row, where both bounds
    // are equal.
    std::size_t left = pixels.width, right = 0, top = pixels.height, bottom = 0;
    for (std::size_t y = 0; y < pixels.height; ++y) {
        const std::uint8_t* row = pixels.row(y);
        for (std::size_t x = 0; x < pixels.width; ++x)
            if (isDrawn(row + x * 4)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (left >= right || top >= bottom)
        return nullptr;
    // The bounds are inclusive, hence the + 1: columns 10 to 19 make a tip 10 wide.
    ZVBitmapBrushBuffer::Pointer tip =
        ZVBitmapBrushBuffer::initWithSize({double(right - left + 1), double(bottom - top + 1)});
    if (!tip)
        return nullptr;
    for (std::size_t y = top; y <= bottom; ++y) {
        const std::uint8_t* source = pixels.row(y) + left * 4;
        std::uint8_t* destination = tip->data() + (y - top) * tip->rowBytes();
        for (std::size_t x = 0; x <= right - left; ++x, source += 4) {
            // In an opaque image black lays 255 and white 1. With transparency, black at alpha 128
            // lays 128, and a fully transparent pixel inside the area lays 0.
            const int lightness = luminance(source);
            // Premultiplied pixels never have more lightness than alpha; other
            // pixels lay nothing rather than wrap round to nearly full paint.
            destination[x] = std::uint8_t(hasTransparency ? std::max(int(source[3]) - lightness, 0) : 255 - lightness);
        }
    }
    return tip;
}
