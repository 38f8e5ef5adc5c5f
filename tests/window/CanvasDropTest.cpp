// Drops on the canvas of a document window: layers from the layers palette of
// the same or another document, and files (images, brush files, links,
// folders). The drops are real Qt drop events sent to the canvas.

#include "WindowTestSupport.h"

#include "app/ZVShellServices.h"
#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMRootLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVLinkedLayersGroup.h"
#include "platform/PropertyList.h"
#include "platform/UndoManager.h"
#include "render/ZVViewDraggingInfo.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVViewInterfaceController.h"
#include "window/ZVViewInterfaceProtocol.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

namespace CanvasDropTest {

using namespace windowtest;

namespace {

// Takes the place of the brushes service. It imports nothing; it notes the arguments of each call
// and answers yes, so that a test can see which importer a file was sent to and how.
struct BrushesRecorder : ZVShellBrushes {
    struct Import {
        QString path;
        int index;
        bool newCollections;
        bool photoshop;
        bool sheetShown;
    };
    bool importBrushesFromFile(const QString& path, int index, bool createNewCollections) override
    {
        // The sheet's visibility is noted during the call, because the sheet is gone again by the
        // time the drop returns.
        imports.push_back({path, index, createNewCollections, false, sheetVisible()});
        return true;
    }
    // The flag for new collections is the second bool here, but the first in the other importer.
    // The unnamed one is not recorded.
    bool importPhotoshopBrushesFromFile(const QString& path, int index, bool, bool createNewCollections) override
    {
        imports.push_back({path, index, createNewCollections, true, sheetVisible()});
        return true;
    }
    // Answers false until a test sets the controller, so sheetShown means something only in tests
    // that do.
    bool sheetVisible() const { return controller && controller->progressSheet() && controller->progressSheet()->isVisible(); }
    ZVDrawWindowController* controller = nullptr;
    std::vector<Import> imports;
};

// Index 0 is the top of the stack, so a layer added later lies above those added before it.
// Several tests build their expected order on this.
IMBitmapLayer::Pointer addLayer(IMMagickWand& model, const QString& name, platform::Size size, platform::Point origin)
{
    auto layer = IMBitmapLayer::initWithWandContainer(
        ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize(size)), name);
    layer->setLayerOrigin(origin);
    model.rootLayer()->insertSublayer(layer, 0);
    return layer;
}

// Each test opens its windows through openDocument, builds mime data with layersData or filesData
// and hands it to drop. The brushes recorder is shared with the code under test through the
// service registry, from SetUp until TearDown.
class CanvasDropTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A skip in the base class's SetUp returns only from that function, so it has to be asked
        // for here before going on.
        if (IsSkipped())
            return;
        ZVShellService<ZVShellBrushes>::install(&brushes);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        // The registry is given the address of a member of this fixture, so the entry is cleared
        // before the member goes away.
        ZVShellService<ZVShellBrushes>::install(nullptr);
        // Only one test installs a layers service. Clearing it here also covers that test when an
        // ASSERT ends it early.
        ZVShellService<ZVShellLayers>::install(nullptr);
        for (const auto& document : documents)
            controller.removeDocument(document.get());
        WindowFixture::TearDown();
    }
    ZVDrawWindowController& openDocument(platform::Size size)
    {
        ZVDrawWindowController& window = makeDocument(size);
        // The document is registered with the controller as well as shown, since a drop names its
        // source document by id only. A document left out of this step has its layers refused, as
        // LayersOfAClosedDocumentAreNotDropped checks.
        controller.addDocument(documents.back());
        window.showWindow();
        return window;
    }
    // The data holds ids and no pixels: the layers' ids as a binary property list and the source
    // document's id as UTF-8. Whoever takes the drop has to find the document and its layers from
    // these. The caller owns the result.
    static QMimeData* layersData(const ZVDocument& source, const std::vector<IMBaseLayer::Pointer>& layers)
    {
        auto* data = new QMimeData;
        QVariantList ids;
        for (const auto& layer : layers)
            ids.append(layer->uniqueID());
        data->setData(QStringLiteral("ZVLayerPboardType"), platform::PropertyList::toData(ids, platform::PropertyListFormat::Binary));
        data->setData(QStringLiteral("ZVPrivateDocumentIDPboardType"), source.uniqueID().toUtf8());
        return data;
    }
    static QMimeData* filesData(const QStringList& paths)
    {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }
    // Enters, moves and drops at the widget point; whether the drop was taken.
    static bool drop(ZVDrawWindowController& window, QMimeData* data, QPoint at,
                     Qt::DropAction proposed = Qt::MoveAction, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Takes over the data, so a caller can pass a fresh object straight in and it is freed on
        // either return. A caller that needs the data afterwards must keep a separate object.
        std::unique_ptr<QMimeData> owned(data);
        ZVView* canvas = window.view();
        // The event loop's group around the event, which names the step.
        platform::UndoManager* undo = window.undoManager();
        // The group has to be closed on both ways out; left open, it would swallow the steps that
        // follow and upset the undo checks.
        undo->beginUndoGrouping();
        const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, possible, data, Qt::NoButton, modifiers);
        // The event's constructor has no parameter for the proposed action, so it is set
        // afterwards, and again on the drop event.
        enter.setDropAction(proposed);
        QApplication::sendEvent(canvas, &enter);
        // A refused enter ends the drag, as in Qt itself: the canvas never gets a drop event for
        // data it turned down.
        if (!enter.isAccepted()) {
            undo->endUndoGrouping();
            return false;
        }
        QDropEvent dropped(QPointF(at), possible, data, Qt::NoButton, modifiers);
        dropped.setDropAction(proposed);
        QApplication::sendEvent(canvas, &dropped);
        undo->endUndoGrouping();
        return dropped.isAccepted();
    }
    QString writeImage(const QString& name, int width, int height, QColor color)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // The content is a run of the letter x, so the file is no valid image whatever its suffix. The
    // exact size matters to the test of the progress sheet's limit. The file is closed, and so
    // written out, when the function returns.
    QString writeBytes(const QString& name, qint64 size)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        return path;
    }
    // The widget point over the image pixel (from the top left) at zoom 1.
    static QPoint widgetPointForImagePixel(ZVDrawWindowController& window, platform::Point pixel)
    {
        ZVView* canvas = window.view();
        const platform::Size image = window.zvDocument()->magickWand().imageSize();
        // View coordinates start at the bottom, image pixels at the top: in an image 40 high,
        // pixel row 10 becomes view y = 30.
        return canvas->widgetPointFromViewPoint({pixel.x, image.height - pixel.y}).toPoint();
    }
    static std::vector<IMBaseLayer::Pointer> topLayers(ZVDrawWindowController& window, std::size_t count)
    {
        const auto& all = window.zvDocument()->magickWand().rootLayer()->sublayers();
        // The topmost layer comes first, so after a drop of several the last one dropped is at
        // index 0. Asking for more layers than there are gives them all.
        return {all.begin(), all.begin() + std::min(count, all.size())};
    }

    ZVDocumentController controller;
    BrushesRecorder brushes;
    QTemporaryDir folder;
};

// A delegate whose only part is to forbid dragging, for the test of refused drops.
struct BlockingDelegate : ZVViewInterfaceProtocol {
    bool shouldDisableCanvasAndLayersDragging() override { return true; }
};

} // namespace

TEST_F(CanvasDropTest, LayersAreAcceptedFromAnotherDocumentAndOntoTheirOwnWindowOnlyAsACopy)
{
    ZVDrawWindowController& source = openDocument({40, 40});
    ZVDrawWindowController& target = openDocument({40, 40});
    ZVDocument& sourceDocument = *source.zvDocument();
    const auto layer = addLayer(sourceDocument.magickWand(), QStringLiteral("Leaf"), {4, 4}, {0, 0});
    QTest::qWait(50);
    // The source is brought to the front first, so that the last check shows the drop changing the
    // current document and not merely finding it so.
    source.documentWindow()->activateWindow();
    QApplication::setActiveWindow(source.documentWindow());
    QTest::qWait(50);
    ASSERT_EQ(ZVApplication::currentDocument(), static_cast<platform::Document*>(&sourceDocument));

    // Asking draggingEntered directly tests the answer without dropping anything: 0 refuses and 1
    // accepts.
    ZVViewDraggingInfo info;
    const std::unique_ptr<QMimeData> data(layersData(sourceDocument, {layer}));
    info.pasteboard = data.get();
    info.proposedAction = Qt::MoveAction;
    // The same move is refused by the layer's own window and accepted by the other one. Once a
    // copy is proposed, the own window accepts as well.
    EXPECT_EQ(source.draggingEntered(info), 0);
    EXPECT_EQ(target.draggingEntered(info), 1);
    info.proposedAction = Qt::CopyAction;
    EXPECT_EQ(source.draggingEntered(info), 1);

    const std::size_t before = target.zvDocument()->magickWand().rootLayer()->sublayers().size();
    EXPECT_TRUE(drop(target, layersData(sourceDocument, {layer}), QPoint(10, 10)));
    const auto copy = topLayers(target, 1).front();
    EXPECT_EQ(target.zvDocument()->magickWand().rootLayer()->sublayers().size(), before + 1);
    EXPECT_EQ(copy->name(), QStringLiteral("Leaf"));
    // Even with a move proposed, the target gets a new layer with an id of its own.
    EXPECT_NE(copy->uniqueID(), layer->uniqueID());
    // The target window came to the front.
    ASSERT_TRUE(QTest::qWaitForWindowActive(target.documentWindow()));
    EXPECT_EQ(ZVApplication::currentDocument(), static_cast<platform::Document*>(target.zvDocument()));
}

TEST_F(CanvasDropTest, DropsAreRefusedWhileTheCanvasIsBusyOrASheetIsUp)
{
    ZVDrawWindowController& window = openDocument({40, 40});
    const QString image = writeImage(QStringLiteral("a.png"), 2, 2, Qt::red);
    const std::unique_ptr<QMimeData> files(filesData({image}));
    ZVViewDraggingInfo info;
    info.pasteboard = files.get();
    // Shows that this file is acceptable to begin with, so that each 0 below comes from the
    // hindrance just set up.
    ASSERT_EQ(window.draggingEntered(info), 1);

    const std::unique_ptr<QMimeData> nothing(new QMimeData);
    ZVViewDraggingInfo empty;
    empty.pasteboard = nothing.get();
    EXPECT_EQ(window.draggingEntered(empty), 0);

    // The hindrances are set and lifted one at a time. Lifting matters as much as setting: one
    // left in place would make the later refusals meaningless.
    window.view()->setIsSaveForWebInProgress(true);
    EXPECT_EQ(window.draggingEntered(info), 0);
    window.view()->setIsSaveForWebInProgress(false);

    auto* interface = window.viewInterfaceController();
    ASSERT_NE(interface, nullptr);
    // The name is the handle by which the delegate is taken out again.
    interface->addDelegate(std::make_shared<BlockingDelegate>(), 5000, QStringLiteral("BLOCKING"));
    EXPECT_EQ(window.draggingEntered(info), 0);
    interface->removeDelegateWithName(QStringLiteral("BLOCKING"));
    EXPECT_EQ(window.draggingEntered(info), 1);

    // Showing the progress indicator alone is enough to refuse drops, and hiding it lets them
    // through again.
    window.showProgressIndicator();
    EXPECT_EQ(window.draggingEntered(info), 0);
    window.hideProgressIndicator();
    EXPECT_EQ(window.draggingEntered(info), 1);
}

TEST_F(CanvasDropTest, ThreeLayersLandOnePixelApartOrCentredWithShiftAndAreOneUndoStep)
{
    ZVDrawWindowController& window = openDocument({60, 40});
    IMMagickWand& model = window.zvDocument()->magickWand();
    const auto a = addLayer(model, QStringLiteral("A"), {10, 6}, {0, 0});
    const auto b = addLayer(model, QStringLiteral("B"), {10, 6}, {0, 0});
    const auto c = addLayer(model, QStringLiteral("C"), {4, 4}, {1, 1});
    // The mask starts at an origin different from its layer's and is not linked to it, so the
    // checks below can tell a shifted mask from one that was reset or left where it was.
    auto mask = IMBitmapLayerMask::newLayerMask();
    mask->setLayerOrigin({3, 5});
    c->setLayerMask(mask);
    c->setIsLinkedWithMask(false);
    const std::size_t before = model.rootLayer()->sublayers().size();

    const QPoint at = widgetPointForImagePixel(window, {20, 10});
    // The layers are dropped on their own window, where only a copy is accepted.
    ASSERT_TRUE(drop(window, layersData(*window.zvDocument(), {a, b, c}), at, Qt::CopyAction));
    ASSERT_EQ(model.rootLayer()->sublayers().size(), before + 3);
    // The last copy went on top; each lies one pixel further right and down.
    const auto copies = topLayers(window, 3);
    // The copies are listed from the top, so the first layer dragged is the last of the three.
    const auto copyA = copies[2], copyB = copies[1], copyC = copies[0];
    EXPECT_EQ(copyA->name(), QStringLiteral("A copy"));
    // The first layer is centred on the drop point: 20 - 10 / 2 = 15 and 10 - 6 / 2 = 7.
    EXPECT_EQ(copyA->layerOrigin(), platform::Point(15, 7));
    EXPECT_EQ(copyB->layerOrigin(), platform::Point(16, 8));
    // Each layer is centred by its own size and then shifted by its place in the drag: 20 - 4 / 2
    // + 2 = 20 and 10 - 4 / 2 + 2 = 10.
    EXPECT_EQ(copyC->layerOrigin(), platform::Point(20, 10));
    auto* maskedCopy = dynamic_cast<IMMaskableLayerProtocol*>(copyC.get());
    ASSERT_TRUE(maskedCopy && maskedCopy->layerMask());
    // The layer went from (1, 1) to (20, 10), a shift of (19, 9). Its mask takes the same shift
    // although it is not linked, and so keeps its place over the layer.
    EXPECT_EQ(maskedCopy->layerMask()->layerOrigin(), platform::Point(3 + 19, 5 + 9));
    EXPECT_FALSE(maskedCopy->isLinkedWithMask());

    platform::UndoManager* undo = window.undoManager();
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Drag Layers"));
    // A single undo must take away all three copies.
    undo->undo();
    EXPECT_EQ(model.rootLayer()->sublayers().size(), before);

    ASSERT_TRUE(drop(window, layersData(*window.zvDocument(), {a, c}), at, Qt::CopyAction, Qt::ShiftModifier));
    const auto centred = topLayers(window, 2);
    // With Shift the drop point and the one-pixel steps play no part. Each layer is centred in the
    // 60 by 40 image: (60 - 10) / 2 = 25 and (40 - 6) / 2 = 17, and for the 4 by 4 layer 28 and
    // 18.
    EXPECT_EQ(centred[1]->layerOrigin(), platform::Point(25, 17));
    EXPECT_EQ(centred[0]->layerOrigin(), platform::Point(28, 18));
}

TEST_F(CanvasDropTest, LinksAreKeptOnlyAmongTheDraggedLayers)
{
    ZVDrawWindowController& source = openDocument({20, 20});
    ZVDrawWindowController& target = openDocument({20, 20});
    IMMagickWand& model = source.zvDocument()->magickWand();
    const auto a = addLayer(model, QStringLiteral("A"), {2, 2}, {0, 0});
    const auto b = addLayer(model, QStringLiteral("B"), {2, 2}, {0, 0});
    const auto c = addLayer(model, QStringLiteral("C"), {2, 2}, {0, 0});
    const auto lone = addLayer(model, QStringLiteral("Lone"), {2, 2}, {0, 0});
    // Three layers are linked but only two of them are dragged, along with one that has no link.
    // This separates keeping a link from copying the whole group.
    ZVLinkedLayersGroup::newGroup()->addLayers({a, b, c});

    ASSERT_TRUE(drop(target, layersData(*source.zvDocument(), {a, b, lone}), QPoint(5, 5)));
    const auto copies = topLayers(target, 3);
    const auto copyA = copies[2], copyB = copies[1], copyLone = copies[0];
    ASSERT_TRUE(copyA->linkedLayersGroup());
    EXPECT_EQ(copyA->linkedLayersGroup(), copyB->linkedLayersGroup());
    // The copies share a new group of just the two; the third member, which was not dragged, is
    // not in it.
    EXPECT_EQ(copyA->linkedLayersGroup()->linkedLayers().size(), 2u);
    EXPECT_FALSE(copyLone->linkedLayersGroup());
    // The source's group is left as it was.
    EXPECT_EQ(a->linkedLayersGroup()->linkedLayers().size(), 3u);
}

TEST_F(CanvasDropTest, LayersOfAClosedDocumentAreNotDropped)
{
    ZVDrawWindowController& target = openDocument({20, 20});
    // This document is never added to the controller. It and its layer still exist during the
    // drop, so the refusal comes from its not being among the open ones.
    auto stranger = std::make_shared<ZVDocument>();
    stranger->magickWand().newImageWithSize({10, 10}, 72, 1, nullptr, true);
    const auto layer = addLayer(stranger->magickWand(), QStringLiteral("X"), {2, 2}, {0, 0});
    EXPECT_FALSE(drop(target, layersData(*stranger, {layer}), QPoint(5, 5)));
}

TEST_F(CanvasDropTest, ImagesBecomeLayersAndBadFilesFoldersAndBrushesAreHandledApart)
{
    ZVDrawWindowController& window = openDocument({50, 50});
    IMMagickWand& model = window.zvDocument()->magickWand();
    const std::size_t before = model.rootLayer()->sublayers().size();
    const QString red = writeImage(QStringLiteral("red.png"), 4, 2, Qt::red);
    // The link has no suffix and a name unlike its target's. The layer must still be recognised as
    // an image and be called blue, so the link has to be followed first.
    const QString linked = folder.filePath(QStringLiteral("alias"));
    ASSERT_TRUE(QFile::link(writeImage(QStringLiteral("blue.png"), 2, 2, Qt::blue), linked));
    const QString bad = writeBytes(QStringLiteral("bad.png"), 40);
    // A folder with an image's suffix, so that going by the name alone would take it for a
    // picture.
    QDir(folder.path()).mkdir(QStringLiteral("folder.png"));
    // The suffix is in capitals here and in small letters in the next test; both must be taken for
    // brushes.
    const QString brushes_ = writeBytes(QStringLiteral("Set.ZVB"), 10);

    const QPoint at = widgetPointForImagePixel(window, {10, 10});
    ASSERT_TRUE(drop(window, filesData({red, bad, folder.filePath(QStringLiteral("folder.png")), linked, brushes_}), at));
    // Of the five paths only the two readable images become layers. The bad file and the folder do
    // not stop the others, and the drop as a whole still counts as taken.
    ASSERT_EQ(model.rootLayer()->sublayers().size(), before + 2);
    const auto added = topLayers(window, 2);
    EXPECT_EQ(added[1]->name(), QStringLiteral("red"));
    // The 4 by 2 image is centred on pixel (10, 10): 10 - 2 = 8 and 10 - 1 = 9.
    EXPECT_EQ(added[1]->layerOrigin(), platform::Point(8, 9));
    EXPECT_EQ(added[0]->name(), QStringLiteral("blue"));
    // The fourth path: three pixels further right and down.
    EXPECT_EQ(added[0]->layerOrigin(), platform::Point(12, 12));
    // The shift follows the place in the list of paths, not the number of layers made so far. The
    // blue image is centred at (9, 9) and moved by 3, although two of the paths before it gave no
    // layer.
    EXPECT_EQ(added[0]->layerSize(), platform::Size(2, 2));
    ASSERT_EQ(brushes.imports.size(), 1u);
    EXPECT_EQ(brushes.imports[0].index, 10000);
    EXPECT_TRUE(brushes.imports[0].newCollections);
    EXPECT_FALSE(brushes.imports[0].photoshop);
    EXPECT_EQ(window.undoManager()->undoActionName(), QStringLiteral("Drag Layers"));
    window.undoManager()->undo();
    EXPECT_EQ(model.rootLayer()->sublayers().size(), before);

    // A single file gives the step its name in the singular.
    ASSERT_TRUE(drop(window, filesData({red}), at));
    EXPECT_EQ(window.undoManager()->undoActionName(), QStringLiteral("Drag Layer"));
    // Nothing that could be added answers no.
    EXPECT_FALSE(drop(window, filesData({bad, folder.filePath(QStringLiteral("missing.png"))}), at));
}

TEST_F(CanvasDropTest, BrushFilesGoToTheBrushesAndTheProgressSheetShowsAboveTheLimit)
{
    ZVDrawWindowController& window = openDocument({20, 20});
    // Lets the recorder look at this window's progress sheet while an import is running.
    brushes.controller = &window;
    // The two sizes lie on either side of the limit: 500000 bytes bring up no sheet, 500001 do.
    // The suffixes differ too, so that each importer gets one of the files.
    const QString exact = writeBytes(QStringLiteral("exact.abr"), 500000);
    const QString over = writeBytes(QStringLiteral("over.zvb"), 500001);
    ASSERT_TRUE(drop(window, filesData({exact}), QPoint(5, 5)));
    ASSERT_TRUE(drop(window, filesData({over}), QPoint(5, 5), Qt::MoveAction, Qt::AltModifier));
    ASSERT_EQ(brushes.imports.size(), 2u);
    EXPECT_TRUE(brushes.imports[0].photoshop);
    EXPECT_FALSE(brushes.imports[0].sheetShown);
    EXPECT_TRUE(brushes.imports[0].newCollections);
    EXPECT_FALSE(brushes.imports[1].photoshop);
    EXPECT_TRUE(brushes.imports[1].sheetShown);
    // The second drop was made with Alt held, which turns off the new collections that a plain
    // drop asks for.
    EXPECT_FALSE(brushes.imports[1].newCollections);
    // The sheet is gone once the drop ends.
    EXPECT_FALSE(brushes.sheetVisible());
}

namespace {

// Takes the place of the layers palette. The test sets what it remembers, edits and lists, and
// reads back from it which layers were selected after the drop. The remembered id is given for
// whatever document is asked about.
struct RememberingPalette : ZVShellLayers {
    QString lastSelectedLayerUUIDForDocumentWithUUID(const QString&) const override { return remembered; }
    std::shared_ptr<IMBaseLayer> selectedLayerForEditing() const override { return editing; }
    ZVLayerList layers() const override { return rows; }
    ZVLayerList outlineRows() const override { return rows; }
    void selectLayers(const ZVLayerList& layers) override { selected = layers; }
    QString remembered;
    std::shared_ptr<IMBaseLayer> editing;
    ZVLayerList rows;
    ZVLayerList selected;
};

} // namespace

TEST_F(CanvasDropTest, DroppedLayersGoDirectlyAboveTheRememberedOrEditedLayerAndAreSelected)
{
    ZVDrawWindowController& source = openDocument({20, 20});
    ZVDrawWindowController& target = openDocument({20, 20});
    const auto dragged = addLayer(source.zvDocument()->magickWand(), QStringLiteral("D"), {2, 2}, {0, 0});
    IMMagickWand& model = target.zvDocument()->magickWand();
    const auto lower = addLayer(model, QStringLiteral("Lower"), {2, 2}, {0, 0});
    const auto upper = addLayer(model, QStringLiteral("Upper"), {2, 2}, {0, 0});
    RememberingPalette palette;
    // The lower layer is remembered, not the top one, so a drop that ignored the palette and went
    // to the top would be noticed.
    palette.remembered = lower->uniqueID();
    ZVShellService<ZVShellLayers>::install(&palette);

    ASSERT_TRUE(drop(target, layersData(*source.zvDocument(), {dragged}), QPoint(5, 5)));
    const auto& children = model.rootLayer()->sublayers();
    // At least three, as only the top of the stack matters here: the upper layer, the dropped one
    // directly above the remembered one, then the lower.
    ASSERT_GE(children.size(), 3u);
    EXPECT_EQ(children[0], upper);
    EXPECT_EQ(children[1]->name(), QStringLiteral("D"));
    EXPECT_EQ(children[2], lower);
    ASSERT_EQ(palette.selected.size(), 1u);
    // The selection must be the new layer in the target itself, the same object, and not the one
    // that was dragged.
    EXPECT_EQ(palette.selected[0], children[1]);

    // A file goes above the layer being edited; its mask stands for it.
    auto mask = IMBitmapLayerMask::newLayerMask();
    upper->setLayerMask(mask);
    // The mask is not among the palette's rows, so its owner has to be found for it. The
    // remembered id still names the lower layer, so landing above the upper one shows that the
    // edited layer decided the place.
    palette.editing = mask;
    palette.rows = {upper, children[1], lower};
    ASSERT_TRUE(drop(target, filesData({writeImage(QStringLiteral("file.png"), 2, 2, Qt::green)}), QPoint(5, 5)));
    EXPECT_EQ(model.rootLayer()->sublayers()[0]->name(), QStringLiteral("file"));
    EXPECT_EQ(model.rootLayer()->sublayers()[1], upper);
}

}  // namespace CanvasDropTest
