// Drag and drop in the layers list: drops of rows, masks and image files
// delivered to the real outline as drag events, the data a drag starts with
// and the TIFF files written for targets outside the program.

#include "LayersPaletteTestSupport.h"

#include "platform/PromisedFilesMimeData.h"
#include "model/IMMagickWand.h"
#include "platform/PropertyList.h"
#include "window/ZVViewInterfaceController.h"
#include "window/ZVViewInterfaceProtocol.h"

#include <QBuffer>
#include <QDir>
#include <QDragMoveEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace ZVLayersDragAndDropTest {

namespace {

using layerspalettetest::LayersCommandsFixture;
using LayerList = ZVLayersController::LayerList;
using Cell = ZVLayerThumbnailCell;

// The helpers build drag data, turn a row and a part of it into a point, and send Qt's drag events
// to the outline's viewport. The tests thus go through the real event handling, then compare the
// layer tree, the selection and the undo name.
class ZVLayersDragAndDropTest : public LayersCommandsFixture {
protected:
    enum class At { Above, On, Below };

    // Packs the identifiers as a binary property list, the form in which a drag started by the
    // palette carries its layers. Taking plain strings lets a test name a layer that does not
    // exist.
    static std::unique_ptr<QMimeData> idsData(const QString& type, const QStringList& ids)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(type, platform::PropertyList::toData(QVariant(ids), platform::PropertyListFormat::Binary));
        return data;
    }
    static std::unique_ptr<QMimeData> dataOf(const QString& type, const LayerList& layers)
    {
        QStringList ids;
        for (const auto& layer : layers)
            ids.append(layer->uniqueID());
        return idsData(type, ids);
    }
    static std::unique_ptr<QMimeData> filesData(const QStringList& paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }
    QPoint pointAt(int row, At at) const
    {
        const QRectF rect = outline().contentRectOfRow(row);
        // Above and Below lie one unit inside the row's edges, so the point still belongs to this
        // row and not to its neighbour.
        const double y = at == At::Above ? rect.top() + 1 : at == At::On ? rect.center().y() : rect.bottom() - 1;
        return at_(QPointF(rect.center().x(), y));
    }
    // Inside pointAt() the parameter named at hides the inherited function at(), which is reached
    // through this second name.
    QPoint at_(const QPointF& content) const { return at(content); }
    // Without a drag of the program's own, Qt proposes copy unless Shift asks for a move.
    static Qt::KeyboardModifiers modifiersFor(bool copy) { return copy ? Qt::ControlModifier : Qt::ShiftModifier; }
    // Qt delivers the moves and the drop to the view that took the enter.
    Qt::DropAction dragOver(const QMimeData& data, QPoint point, bool copy = false)
    {
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiersFor(copy));
        QApplication::sendEvent(outline().viewport(), &enter);
        QDragMoveEvent event(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiersFor(copy));
        QApplication::sendEvent(outline().viewport(), &event);
        // A refused move is reported as IgnoreAction, so a test can compare one value for both
        // whether and how the drag is taken.
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }
    // Sends the enter and the move first, as in a real drag, and then the drop even if the move
    // was refused. A false result thus shows that the drop is refused too, not just the hovering.
    bool drop(const QMimeData& data, QPoint point, bool copy = false)
    {
        dragOver(data, point, copy);
        QDropEvent event(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiersFor(copy));
        QApplication::sendEvent(outline().viewport(), &event);
        endTurn();
        return event.isAccepted();
    }
    // The cast to a reference throws for a layer without the clipping protocol, so a wrong kind of
    // layer fails the test instead of reading as not clipping.
    static bool isClipping(const IMBaseLayer::Pointer& layer)
    {
        return dynamic_cast<IMClippingMaskProtocol&>(*layer).isClippingMaskLayer();
    }
    static void setClipping(const IMBaseLayer::Pointer& layer, bool clipping)
    {
        dynamic_cast<IMClippingMaskProtocol&>(*layer).setIsClippingMaskLayer(clipping);
    }
    // Names the selected layers in the order the palette lists them, so a single comparison covers
    // both which layers are selected and their order.
    std::string selectedNames() const
    {
        QStringList names;
        for (const auto& layer : palette->selectedLayersForPropertiesChangingList())
            names.append(layer->name());
        return names.join(QLatin1Char(' ')).toStdString();
    }
};

// With the group open the rows are top 0, g 1 and inner 2. A null item means the root, and index
// -1 means on the item itself, not between its children. Just below the open group's row is
// position 0 inside g, not position 2 of the root.
TEST_F(ZVLayersDragAndDropTest, TheIndicatorMapsToAnItemAndAChildIndex)
{
    auto inner = bitmap("inner");
    auto g = group("g", {inner});
    auto top = bitmap("top");
    showOnPalette({top, g});
    outline().expandItem(*g);
    drawRows();
    struct Case {
        const char* name;
        int row;
        At at;
        IMBaseLayer* item;
        int index;
    };
    const std::vector<Case> cases = {
        {"on a row", 0, At::On, top.get(), -1},
        {"above a row", 0, At::Above, nullptr, 0},
        {"below a row", 0, At::Below, nullptr, 1},
        {"below an open group: its top", 1, At::Below, g.get(), 0},
        {"above a member", 2, At::Above, g.get(), 0},
        {"below a member", 2, At::Below, g.get(), 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::shared_ptr<IMBaseLayer> item;
        // No case expects -2, so an index that was left unset is noticed.
        int index = -2;
        outline().dropTargetAtPoint(pointAt(test.row, test.at), &item, &index);
        EXPECT_EQ(item.get(), test.item);
        EXPECT_EQ(index, test.index);
    }
    // The item starts out as a real layer, so the null expected below must have been written by
    // the call.
    std::shared_ptr<IMBaseLayer> item = top;
    int index = -2;
    outline().dropTargetAtPoint(QPointF(20, outline().viewport()->height() - 2), &item, &index);
    EXPECT_EQ(item, nullptr) << "below every row: the root";
    EXPECT_EQ(index, 2);
}

// The rows are g 0 and c0 to c4 as 1 to 5, so the point above row 5 is child position 4 of the
// group. Two moved layers stood before that position, which makes it 4 - 2 = 2 among c0, c3 and
// c4, and the result is c0 c3 c1 c2 c4. Inserting at 4 without that correction would put them past
// c4.
TEST_F(ZVLayersDragAndDropTest, RowsMovedWithinTheirGroupKeepTheirOrderRightAboveTheTargetRow)
{
    auto c1 = bitmap("c1"), c2 = bitmap("c2");
    auto g = group("g", {bitmap("c0"), c1, c2, bitmap("c3"), bitmap("c4")});
    Document doc = showOnPalette({g});
    outline().expandItem(*g);
    drawRows();
    const auto data = dataOf(ZVLayersController::layerPboardType, {c1, c2});
    // Between the group's rows 3 and 4: above the row of c4.
    const QPoint point = pointAt(5, At::Above);
    EXPECT_EQ(dragOver(*data, point), Qt::MoveAction);
    EXPECT_GE(outline().dropIndicatorRow(), 0);
    EXPECT_TRUE(drop(*data, point));
    EXPECT_EQ(tree(doc.root()), "g(c0 c3 c1 c2 c4)");
    EXPECT_EQ(selectedNames(), "c1 c2");
    // The indicator shown during the drag must be gone after the drop.
    EXPECT_EQ(outline().dropIndicatorRow(), -1);
    EXPECT_EQ(undo->undoActionName(), "Drag Layers");
    undo->undo();
    EXPECT_EQ(tree(doc.root()), "g(c0 c1 c2 c3 c4)");
}

TEST_F(ZVLayersDragAndDropTest, ALayerDroppedDirectlyBelowAClippingLayerJoinsTheStack)
{
    auto clip = bitmap("clip"), base = bitmap("base"), moved = bitmap("moved");
    setClipping(clip, true);
    Document doc = showOnPalette({clip, base, moved});
    // Above row 1 is the place between the clipping layer and its base. The moved layer has to
    // clip as well there, or it would come between the two and become the new base.
    EXPECT_TRUE(drop(*dataOf(ZVLayersController::layerPboardType, {moved}), pointAt(1, At::Above)));
    EXPECT_EQ(tree(doc.root()), "clip moved base");
    EXPECT_TRUE(isClipping(moved));
    EXPECT_TRUE(isClipping(clip));
    EXPECT_EQ(undo->undoActionName(), "Drag Layer");
    // One undo must bring back both the order and the clipping flag.
    undo->undo();
    EXPECT_EQ(tree(doc.root()), "clip base moved");
    EXPECT_FALSE(isClipping(moved));
    EXPECT_TRUE(isClipping(clip));

    // On top of the clipping layer there is nothing to join.
    EXPECT_TRUE(drop(*dataOf(ZVLayersController::layerPboardType, {moved}), pointAt(0, At::Above)));
    EXPECT_EQ(tree(doc.root()), "moved clip base");
    EXPECT_FALSE(isClipping(moved));
}

// The closed group takes one row, so below row 1 is position 2 of the root. The copied group gets
// " copy" added to its name, while the layer inside it keeps its own.
TEST_F(ZVLayersDragAndDropTest, ACopyDragOfAGroupMakesNamedCopies)
{
    auto g = group("Group", {bitmap("inside")});
    Document doc = showOnPalette({g, bitmap("bottom")});
    const auto data = dataOf(ZVLayersController::layerPboardType, {g});
    EXPECT_EQ(dragOver(*data, pointAt(1, At::Below), true), Qt::CopyAction);
    EXPECT_TRUE(drop(*data, pointAt(1, At::Below), true));
    EXPECT_EQ(tree(doc.root()), "Group(inside) bottom Group copy(inside)");
    // The layer at the new place must be a different object, not the original listed twice.
    EXPECT_NE(doc.root().sublayers()[2], g);
    EXPECT_EQ(undo->undoActionName(), "Copy Group");
    undo->undo();
    EXPECT_EQ(tree(doc.root()), "Group(inside) bottom");
}

// The rows are g 0, h 1, x 2 and other 3. Above row 1 is a place inside g, and above row 2 is a
// place inside h, which g contains. Taking g to either would make the group its own ancestor.
TEST_F(ZVLayersDragAndDropTest, RefusedLayerDrops)
{
    auto x = bitmap("x");
    auto h = group("h", {x});
    auto g = group("g", {h});
    auto other = bitmap("other");
    Document doc = showOnPalette({g, other});
    outline().expandItem(*g);
    outline().expandItem(*h);
    drawRows();
    const auto groupData = dataOf(ZVLayersController::layerPboardType, {g});
    EXPECT_EQ(dragOver(*groupData, pointAt(1, At::Above)), Qt::IgnoreAction) << "into itself";
    EXPECT_EQ(dragOver(*groupData, pointAt(2, At::Above)), Qt::IgnoreAction) << "into a descendant";
    EXPECT_FALSE(drop(*groupData, pointAt(2, At::Above)));
    EXPECT_EQ(dragOver(*dataOf(ZVLayersController::layerPboardType, {other}), pointAt(1, At::On)), Qt::IgnoreAction)
        << "onto a row";
    EXPECT_EQ(tree(doc.root()), "g(h(x)) other");
    // A refused drop must not leave an undo step behind.
    EXPECT_FALSE(undo->canUndo());

    // While the canvas disables dragging nothing is taken.
    class DisablingDragging : public ZVViewInterfaceProtocol {
    public:
        bool shouldDisableCanvasAndLayersDragging() override { return true; }
    };
    const auto data = dataOf(ZVLayersController::layerPboardType, {other});
    // The same data at the same point is taken before the delegate is added, so the refusal that
    // follows is due to the delegate.
    ASSERT_EQ(dragOver(*data, pointAt(0, At::Above)), Qt::MoveAction);
    doc.controller->viewInterfaceController()->addDelegate(std::make_shared<DisablingDragging>(), 100, "disabling");
    EXPECT_EQ(dragOver(*data, pointAt(0, At::Above)), Qt::IgnoreAction);
    EXPECT_FALSE(drop(*data, pointAt(0, At::Above)));
    EXPECT_EQ(tree(doc.root()), "g(h(x)) other");
}

TEST_F(ZVLayersDragAndDropTest, IDsThatNameNoLayerAreIgnored)
{
    Document doc = showOnPalette({bitmap("a"), bitmap("b")});
    const auto data = idsData(ZVLayersController::layerPboardType, {QStringLiteral("no such layer")});
    // The drop counts as accepted, since its type is right, yet it finds no layer to move: the
    // tree stays as it was and nothing can be undone.
    EXPECT_TRUE(drop(*data, pointAt(0, At::Above)));
    EXPECT_EQ(tree(doc.root()), "a b");
    EXPECT_FALSE(undo->canUndo());
}

// Adds a temporary folder and a writer for small one-colour PNG files, so that the drops name real
// files on disk.
class ZVLayersFileDropTest : public ZVLayersDragAndDropTest {
protected:
    QString writeImage(const QString& name, QSize size, QColor colour)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // QTemporaryDir deletes the folder and what is in it when the test's fixture is destroyed.
    QTemporaryDir folder;
};

TEST_F(ZVLayersFileDropTest, ImageFilesGoInInOrderEachCentred)
{
    Document doc = showOnPalette({bitmap("top"), bitmap("bottom")});
    const QString a = writeImage("a.png", {5, 3}, Qt::red);
    const QString b = writeImage("b.png", {4, 4}, Qt::blue);
    const QString c = writeImage("c.png", {40, 30}, Qt::green);
    // A folder whose name ends like an image's must be passed over, so the name alone cannot
    // decide.
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.png"));
    // The link has no image suffix. It must be followed to its target, and the layer is then named
    // "c" after that file.
    QFile::link(c, folder.filePath("link to c"));
    const auto data = filesData({a, folder.filePath("folder.png"), b, folder.filePath("link to c")});
    EXPECT_EQ(dragOver(*data, pointAt(1, At::Above)), Qt::MoveAction);
    EXPECT_EQ(dragOver(*data, pointAt(1, At::Above), true), Qt::CopyAction);
    EXPECT_TRUE(drop(*data, pointAt(1, At::Above)));
    EXPECT_EQ(tree(doc.root()), "top a b c bottom");
    EXPECT_EQ(selectedNames(), "a b c");
    EXPECT_EQ(undo->undoActionName(), "Drag Images");
    // For the 5 × 3 image the halves 2.5 and 1.5 become 3 and 2, so the origin is 20 - 3 = 17 and
    // 15 - 2 = 13. Rounding the finished differences 17.5 and 13.5 up would give 18 and 14. The 4
    // × 4 image has whole halves: 20 - 2 = 18 and 15 - 2 = 13.
    const auto& layers = doc.root().sublayers();
    // The canvas is 40 × 30: each half rounded before the difference.
    EXPECT_EQ(layers[1]->layerRect(), (platform::Rect{{17, 13}, {5, 3}}));
    EXPECT_EQ(layers[2]->layerRect(), (platform::Rect{{18, 13}, {4, 4}}));
    EXPECT_EQ(layers[3]->layerRect(), (platform::Rect{{0, 0}, {40, 30}}));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(layers[std::size_t(i)]->isVisible());
        EXPECT_EQ(layers[std::size_t(i)]->opacity(), 100);
        EXPECT_EQ(layers[std::size_t(i)]->compositeOperator(), 39);
    }
    // Premultiplied blue, green, red, alpha: red stays mostly red.
    const auto buffer = static_cast<IMBitmapLayer&>(*layers[1]).layerPixelsHolder()->_imageBuffer();
    const auto pixels = buffer->bufferDescription();
    // The first pixel of the second row is read; the image is plain red, so the place does not
    // matter to the colour.
    const std::uint8_t* pixel = pixels.row(1);
    EXPECT_EQ(pixel[3], 255);
    EXPECT_GT(pixel[2], 200);
    EXPECT_LT(pixel[0], 60);
    // A single undo takes out all three layers, so the drop was one step however many files it
    // brought.
    undo->undo();
    EXPECT_EQ(tree(doc.root()), "top bottom");
}

TEST_F(ZVLayersFileDropTest, AFileThatCannotBeDecodedIsSkippedAndTheOthersLand)
{
    Document doc = showOnPalette({bitmap("top")});
    const QString a = writeImage("a.png", {5, 3}, Qt::red);
    // This good file comes after the broken one in the drop, which shows that a failure does not
    // stop the rest.
    const QString c = writeImage("c.png", {4, 4}, Qt::blue);
    // The first half of a real JPEG: its header reads, its pixels stop short.
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer sink(&bytes);
    ASSERT_TRUE(sink.open(QIODevice::WriteOnly));
    ASSERT_TRUE(photo.save(&sink, "JPEG"));
    QFile truncated(folder.filePath("b.jpg"));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    truncated.write(bytes.left(bytes.size() / 2));
    // Closing writes out what QFile still buffers, so the drop finds the full half on disk.
    truncated.close();

    EXPECT_TRUE(drop(*filesData({a, truncated.fileName(), c}), pointAt(0, At::Below)));
    EXPECT_EQ(tree(doc.root()), "top a c");
    EXPECT_EQ(selectedNames(), "a c");
}

TEST_F(ZVLayersFileDropTest, FilesThatGiveNoLayerLeaveNoStep)
{
    Document doc = showOnPalette({bitmap("top")});
    QFile damaged(folder.filePath("damaged.png"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The PNG signature is correct but no image follows it, so the file looks like a PNG and still
    // cannot be decoded.
    damaged.write("\x89PNG\r\n\x1a\n not really");
    damaged.close();
    // A link loop has no target.
    QFile::link(folder.filePath("loop1"), folder.filePath("loop2"));
    QFile::link(folder.filePath("loop2"), folder.filePath("loop1"));
    const auto data = filesData({damaged.fileName(), folder.filePath("missing.png"), folder.filePath("loop1")});
    // With no layer made, the drop itself answers false, unlike the drop of unknown layer
    // identifiers, which is accepted without a change.
    EXPECT_FALSE(drop(*data, pointAt(0, At::Below)));
    EXPECT_EQ(tree(doc.root()), "top");
    EXPECT_FALSE(undo->canUndo());

    // Nor while a modal window runs.
    const auto good = filesData({writeImage("good.png", {2, 2}, Qt::red)});
    auto* application = ZVApplication::sharedApplication();
    QWidget modal;
    // Starts as true so that the test fails if the timer's call is not made.
    bool dropped = true;
    // The timer is set before the modal run and fires inside its event loop. The callback must
    // stop the run, because runModalForWindow() does not return until then.
    QTimer::singleShot(0, [&] {
        // Straight to the handler: the modal run keeps input from the palette anyway.
        dropped = palette->outlineViewAcceptDrop({good.get(), Qt::CopyAction}, nullptr, 1);
        application->stopModal();
    });
    application->runModalForWindow(&modal);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(tree(doc.root()), "top");
    // The very same data is taken once the modal run is over, so the files were not the cause of
    // the refusal.
    EXPECT_TRUE(drop(*good, pointAt(0, At::Below)));
    EXPECT_EQ(tree(doc.root()), "top good");
}

// Runs with a move and with a copy, each on a new document. A move hands the mask object itself to
// the target and leaves the source without one; a copy gives the target a new object and leaves
// the source's in place.
TEST_F(ZVLayersDragAndDropTest, MaskDrops)
{
    struct Case {
        const char* name;
        bool copy;
    };
    for (const Case& test : {Case{"move", false}, Case{"copy", true}}) {
        SCOPED_TRACE(test.name);
        auto source = bitmap("source"), target = bitmap("target");
        // This mask is added unlinked, so the target's link state below can be seen to come from
        // the source.
        const auto moved = addMask(source, false);
        const auto replaced = addMask(target);
        showOnPalette({source, target});
        const auto data = dataOf(ZVLayersController::maskPboardType, {source});
        EXPECT_EQ(dragOver(*data, pointAt(0, At::On), test.copy), Qt::IgnoreAction) << "its own row";
        EXPECT_EQ(dragOver(*data, pointAt(1, At::Above), test.copy), Qt::IgnoreAction) << "between rows";
        // Any accepted action will do here; the outcome of the move or copy is checked after the
        // drop.
        EXPECT_NE(dragOver(*data, pointAt(1, At::On), test.copy), Qt::IgnoreAction);
        EXPECT_TRUE(drop(*data, pointAt(1, At::On), test.copy));
        if (test.copy) {
            EXPECT_EQ(source->layerMask(), moved);
            EXPECT_NE(target->layerMask(), moved);
            EXPECT_NE(target->layerMask(), replaced);
            EXPECT_EQ(undo->undoActionName(), "Copy Layer Mask");
        } else {
            EXPECT_FALSE(source->hasLayerMask());
            EXPECT_EQ(target->layerMask(), moved);
            EXPECT_EQ(undo->undoActionName(), "Move Layer Mask");
        }
        // The mask must point back to its new owner, whether it was moved or copied.
        EXPECT_EQ(target->layerMask()->maskParentLayer(), target);
        EXPECT_FALSE(target->isLinkedWithMask()) << "the source's link state goes with it";
        undo->undo();
        EXPECT_EQ(source->layerMask(), moved);
        // The target's own mask was replaced by the drop, and undo must bring back that same
        // object, not an equal one.
        EXPECT_EQ(target->layerMask(), replaced);
        undo->redo();
        // After redo the target has the original mask for a move and another one for a copy, so
        // one comparison against the flag serves both.
        EXPECT_EQ(target->layerMask() == moved, !test.copy);
        EXPECT_EQ(source->hasLayerMask(), test.copy);
    }
}

TEST_F(ZVLayersDragAndDropTest, AMaskDroppedOnItsOwnRowIsRefusedAndKeepsTheMask)
{
    auto source = bitmap("source");
    const auto mask = addMask(source);
    showOnPalette({source, bitmap("plain")});
    // Taking this drop as a move could leave the layer without its mask, so it must be refused,
    // and without an undo step.
    EXPECT_FALSE(drop(*dataOf(ZVLayersController::maskPboardType, {source}), pointAt(0, At::On)));
    EXPECT_EQ(source->layerMask(), mask);
    // A layer without a mask has nothing to give.
    EXPECT_FALSE(drop(*dataOf(ZVLayersController::maskPboardType, {source->parentLayer()->sublayers()[1]}),
                      pointAt(0, At::On)));
    EXPECT_EQ(source->layerMask(), mask);
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(ZVLayersDragAndDropTest, StartingADragWritesTheFormatsOfItsKind)
{
    auto masked = bitmap("masked");
    addMask(masked);
    Document doc = showOnPalette({masked, bitmap("b")});
    // With no items there is no data, and so no drag to start.
    EXPECT_EQ(palette->outlineViewWriteItems({}), nullptr);
    // The call hands back a plain pointer, and the test takes ownership of it.
    std::unique_ptr<QMimeData> rows(palette->outlineViewWriteItems({masked}));
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->hasFormat(ZVLayersController::layerPboardType));
    EXPECT_FALSE(rows->hasFormat(ZVLayersController::maskPboardType));
    EXPECT_TRUE(rows->hasFormat(platform::PromisedFilesMimeData::uriListType));
    EXPECT_EQ(rows->data(ZVLayersController::documentIDPboardType), doc.document->uniqueID().toUtf8());
    EXPECT_EQ(platform::PropertyList::fromData(rows->data(ZVLayersController::layerPboardType))->toStringList(),
              QStringList{masked->uniqueID()});

    // A press on the mask thumbnail makes the drag a mask drag.
    const platform::Rect frame = masked->displayRectValueForKey(Cell::maskFrameKey);
    QTest::mousePress(outline().viewport(), Qt::LeftButton, {},
                      at({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2}));
    // What kind of drag is written depends on where the last press landed, so this has to hold
    // before the data is asked for again.
    ASSERT_TRUE(palette->lastMouseDownWasOnMask());
    std::unique_ptr<QMimeData> mask(palette->outlineViewWriteItems({masked}));
    // The exact list shows that a mask drag carries neither the layers nor promised files.
    EXPECT_EQ(mask->formats(), (QStringList{ZVLayersController::maskPboardType,
                                            ZVLayersController::documentIDPboardType}));
    // Ends the press so that the outline is not left with the button held down.
    QTest::mouseRelease(outline().viewport(), Qt::LeftButton, {},
                        at({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2}));
}

class ZVLayersPromisedFilesTest : public ZVLayersDragAndDropTest {
protected:
    QStringList write(const LayerList& layers)
    {
        return palette->outlineViewNamesOfPromisedFilesDroppedAtDestination(folder.path(), layers);
    }
    // Existing is not enough: the contents must also decode as a TIFF image.
    static bool readable(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && ZVImageBuffer::initWithTIFFData(file.readAll()) != nullptr;
    }
    QTemporaryDir folder;
};

// The member is already part of its group's flattened picture, so it must not get a file of its
// own.
TEST_F(ZVLayersPromisedFilesTest, AGroupDraggedWithItsMemberGivesOneFlattenedFile)
{
    auto member = bitmap("member");
    auto g = group("The group", {member, bitmap("other")});
    showLayers({g});
    EXPECT_EQ(write({g, member}), QStringList{"The group.tiff"});
    EXPECT_TRUE(readable(folder.filePath("The group.tiff")));
}

// The second "same" becomes "same-1", and a layer without a name gets "Untitled layer". In
// "../x/y" the leading dots go and both slashes turn into dashes, which gives "-x-y", so the name
// cannot lead out of the folder.
TEST_F(ZVLayersPromisedFilesTest, NamesStayUniqueAndInsideTheFolder)
{
    auto first = bitmap("same"), second = bitmap("same"), escaping = bitmap("../x/y"), unnamed = bitmap("");
    showLayers({first, second, escaping, unnamed});
    EXPECT_EQ(write({first, second, escaping, unnamed}),
              (QStringList{"same.tiff", "same-1.tiff", "-x-y.tiff", "Untitled layer.tiff"}));
    // Counting the files in the folder shows that all four landed there.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 4);
    EXPECT_TRUE(readable(folder.filePath("same-1.tiff")));
}

TEST_F(ZVLayersPromisedFilesTest, AFileThatCannotBeWrittenIsLoggedAndLeftOut)
{
    auto layer = bitmap("layer");
    showLayers({layer});
    // This subfolder is not created, so opening a file in it fails.
    const QString missing = folder.filePath("missing");
    // The capture spans just the call and is ended before the checks, so that their own messages
    // are not swallowed.
    testing::internal::CaptureStderr();
    const QStringList written = palette->outlineViewNamesOfPromisedFilesDroppedAtDestination(missing, {layer});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(written.isEmpty());
    EXPECT_NE(log.find("Failed to provide promised file at path:" + QDir(missing).filePath("layer.tiff").toStdString()),
              std::string::npos)
        << log;
}

TEST_F(ZVLayersPromisedFilesTest, TheDragDataWritesTheFilesOnlyWhenAskedAndOnce)
{
    auto layer = bitmap("layer");
    showLayers({layer});
    std::unique_ptr<QMimeData> data(palette->outlineViewWriteItems({layer}));
    // Reading the URLs is what writes the file, so the file can be examined from here on.
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), 1);
    const QFileInfo file(urls.front().toLocalFile());
    EXPECT_EQ(file.fileName(), "layer.tiff");
    EXPECT_TRUE(readable(file.filePath()));
    // Looks at the folder above the one that holds the file: other users must not be able to list
    // it.
    EXPECT_EQ(QFileInfo(file.dir().path() + "/..").permissions() & (QFile::ReadGroup | QFile::ReadOther), 0)
        << "a private folder";
    // Asking again gives the same URLs, and the count below shows that no second file such as
    // "layer-1.tiff" was written.
    EXPECT_EQ(data->urls(), urls);
    EXPECT_EQ(file.dir().entryList(QDir::Files).size(), 1);
}

} // namespace

}  // namespace ZVLayersDragAndDropTest
