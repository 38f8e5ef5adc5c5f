// Image files dropped on a document window's canvas, with the real layers
// palette: the layer goes into the document of the window dropped on, next
// to that document's edited layer, whatever the palette shows expanded.

#include "WindowCommandsTestSupport.h"

#include "model/IMBitmapLayerMask.h"
#include "window/ZVDocumentWindow.h"

#include <QDropEvent>
#include <QUrl>

#include <algorithm>

namespace DocumentWindowFileDropTest {

namespace {

using windowcommandstest::WindowCommandsFixture;

class DocumentWindowFileDrop : public WindowCommandsFixture {
protected:
    // A small PNG named so, in the test's own folder.
    static QString writePicture(const QString& name)
    {
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(qRgba(10, 20, 30, 255));
        const QString path = QDir(zvtest::isolatedRoot()).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Drags the file over the middle of the window's canvas and drops it
    // there, as the file manager does, without activating the window.
    static bool dropFile(ZVDrawWindowController& window, const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        ZVView* canvas = window.view();
        const QPoint at = canvas->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &drop);
        endTurn();
        return drop.isAccepted();
    }
    static std::size_t count(const ZVDocument& document)
    {
        return document.magickWand().rootLayer()->sublayers().size();
    }
};

TEST_F(DocumentWindowFileDrop, AFileDroppedOnTheBackWindowGoesIntoThatDocumentWithItsOwnStep)
{
    ZVDrawWindowController& back = openPicture(40, 30);
    const std::shared_ptr<ZVDocument> a = document;
    a->magickWand().rootLayer()->insertSublayer(bitmap(QStringLiteral("Upper")), 0);
    openPicture(30, 20);
    const std::shared_ptr<ZVDocument> b = document;
    ASSERT_EQ(palette->currentDocument(), b.get());
    ASSERT_TRUE(palette->selectedLayerForEditing());
    const std::size_t aBefore = count(*a), bBefore = count(*b);

    ASSERT_TRUE(dropFile(back, writePicture(QStringLiteral("dropped"))));
    EXPECT_EQ(count(*b), bBefore);
    EXPECT_FALSE(b->undoManager()->canUndo());
    ASSERT_EQ(count(*a), aBefore + 1);
    // The palette shows the other document: the top of the stack.
    EXPECT_EQ(a->magickWand().rootLayer()->sublayers().front()->name().toStdString(), "dropped");
    EXPECT_EQ(a->undoManager()->undoActionName(), QStringLiteral("Drag Layer"));
    a->undoManager()->undo();
    EXPECT_EQ(count(*a), aBefore);
    EXPECT_EQ(count(*b), bBefore);
}

TEST_F(DocumentWindowFileDrop, AFileGoesDirectlyAboveTheEditedLayerInItsParentWhateverIsExpanded)
{
    // Each tree, top first: G(g1, g2), L, M with a mask, Background.
    enum class Edited { m, g2, maskOfM };
    const struct {
        const char* name;
        bool expanded;
        Edited edited;
    } cases[] = {
        {"a collapsed group above the edited layer", false, Edited::m},
        {"the edited layer inside an expanded group", true, Edited::g2},
        {"an edited mask below a collapsed group", false, Edited::maskOfM},
    };
    const QString file = writePicture(QStringLiteral("dropped"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZVDrawWindowController& window = openPicture(40, 30);
        const auto g2 = bitmap(QStringLiteral("g2"));
        const auto g = group(QStringLiteral("G"), {bitmap(QStringLiteral("g1")), g2});
        const auto m = bitmap(QStringLiteral("M"));
        m->setLayerMask(IMBitmapLayerMask::newLayerMask());
        root().insertSublayer(m, 0);
        root().insertSublayer(bitmap(QStringLiteral("L")), 0);
        root().insertSublayer(g, 0);
        palette->loadLayers();
        if (c.expanded)
            palette->layersOutlineView()->expandItem(*g);
        else
            palette->layersOutlineView()->collapseItem(*g);
        const IMBitmapLayer::Pointer edited = c.edited == Edited::g2 ? g2 : m;
        palette->selectLayers({edited});
        edited->setIsEditingMask(c.edited == Edited::maskOfM);
        ASSERT_EQ(palette->selectedLayerForEditing(),
                  c.edited == Edited::maskOfM ? IMBaseLayer::Pointer(m->layerMask()) : IMBaseLayer::Pointer(edited));

        ASSERT_TRUE(dropFile(window, file));
        const IMGroupLayer& parent = c.edited == Edited::g2 ? *g : root();
        const auto& children = parent.sublayers();
        const auto at = std::find(children.begin(), children.end(), edited);
        ASSERT_NE(at, children.end());
        ASSERT_NE(at, children.begin());
        EXPECT_EQ((*(at - 1))->name().toStdString(), "dropped");
        EXPECT_EQ(children.size(), c.edited == Edited::g2 ? 3u : 5u);
    }
}

} // namespace

}  // namespace DocumentWindowFileDropTest
