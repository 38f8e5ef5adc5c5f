// Real drags of layer rows: the pointer is moved and its button pressed
// through the XTest extension, so Qt's own drag runs from the press to the
// drop, within the palette and onto another window that reads file URLs.

#include "LayersPaletteTestSupport.h"

#include "model/ZVImageBuffer.h"
#include "support/SettledGeometry.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <dlfcn.h>

#include <functional>

namespace ZVLayersRealDragTest {

namespace {

// The pointer is the display's: each test runs on an X server of its own.
const zvtest::PrivateDisplaySuite privateDisplay("ZVLayersRealDragTest");

struct _XDisplay;

// The XTest entry points, found at run time so the build needs no headers.
struct XTestPointer {
    using FakeMotion = int (*)(_XDisplay*, int screen, int x, int y, unsigned long delay);
    using FakeButton = int (*)(_XDisplay*, unsigned int button, int isPress, unsigned long delay);
    using Flush = int (*)(_XDisplay*);
    FakeMotion fakeMotion = nullptr;
    FakeButton fakeButton = nullptr;
    Flush flush = nullptr;
    _XDisplay* display = nullptr;

    XTestPointer()
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        void* library = ::dlopen("libXtst.so.6", RTLD_NOW);
        void* xlib = ::dlopen("libX11.so.6", RTLD_NOW);
        if (!x11 || !x11->display() || !library || !xlib)
            return;
        display = reinterpret_cast<_XDisplay*>(x11->display());
        fakeMotion = reinterpret_cast<FakeMotion>(::dlsym(library, "XTestFakeMotionEvent"));
        fakeButton = reinterpret_cast<FakeButton>(::dlsym(library, "XTestFakeButtonEvent"));
        flush = reinterpret_cast<Flush>(::dlsym(xlib, "XFlush"));
    }
    bool usable() const { return display && fakeMotion && fakeButton && flush; }
    void move(QPoint global)
    {
        fakeMotion(display, -1, global.x(), global.y(), 0);
        flush(display);
    }
    void button(bool down)
    {
        fakeButton(display, 1, down, 0);
        flush(display);
    }
};

// A window that takes dropped files, as a file manager would.
class FileDropWindow : public QWidget {
public:
    FileDropWindow() { setAcceptDrops(true); }
    QList<QUrl> dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        dropped = event->mimeData()->urls();
        event->acceptProposedAction();
    }
};

class ZVLayersRealDragTest : public layerspalettetest::LayersCommandsFixture {
protected:
    void SetUp() override
    {
        LayersCommandsFixture::SetUp();
        if (IsSkipped())
            return;
        if (!pointer.usable())
            GTEST_SKIP() << "needs an X server with the XTest extension";
    }
    QPoint globalInRow(int row, double fraction) const
    {
        const QRectF rect = outline().contentRectOfRow(row);
        return outline().viewport()->mapToGlobal(at({rect.width() / 2, rect.top() + rect.height() * fraction}));
    }
    // Presses at the start, moves past the drag distance in small steps to
    // the end and releases there; the steps run from a timer, which keeps
    // firing inside the drag's own event loop.
    void dragWithThePointer(QPoint start, QPoint end)
    {
        std::vector<std::function<void()>> steps;
        steps.push_back([=, this] { pointer.move(start); });
        steps.push_back([this] { pointer.button(true); });
        for (int i = 1; i <= 10; ++i) {
            const QPoint point = start + (end - start) * i / 10;
            steps.push_back([=, this] { pointer.move(point + QPoint(0, i == 10 ? 0 : 1)); });
        }
        steps.push_back([=, this] { pointer.move(end); });
        steps.push_back([this] { pointer.button(false); });
        std::size_t next = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (next < steps.size())
                steps[next++]();
        });
        timer.start(60);
        EXPECT_TRUE(QTest::qWaitFor([&] { return next == steps.size(); }, 15000));
        QTest::qWait(300);
        timer.stop();
        endTurn();
    }

    XTestPointer pointer;
};

TEST_F(ZVLayersRealDragTest, ARowDraggedWithinThePaletteReordersTheLayers)
{
    Document doc = showOnPalette({bitmap("a"), bitmap("b"), bitmap("c")});
    // The pointer's screen points are taken from where the window system
    // reports the palette.
    palette->window()->move(100, 100);
    ASSERT_EQ(zvtest::settledValue([&] { return palette->window()->pos(); }, QPoint(100, 100)), QPoint(100, 100));
    drawRows();
    dragWithThePointer(globalInRow(0, 0.5), globalInRow(2, 0.95));
    EXPECT_EQ(tree(doc.root()), "b c a");
    EXPECT_EQ(undo->undoActionName(), "Drag Layer");
    // The list takes clicks again after the drag.
    QTest::mouseClick(outline().viewport(), Qt::LeftButton, {}, outline().viewport()->mapFromGlobal(globalInRow(0, 0.5)));
    EXPECT_EQ(palette->selectedLayerForPropertiesChanging()->name(), "b");
}

TEST_F(ZVLayersRealDragTest, ARowDraggedToAWindowThatTakesFilesGivesAReadableTIFF)
{
    Document doc = showOnPalette({bitmap("only"), bitmap("other")});
    palette->window()->move(100, 100);
    FileDropWindow target;
    target.setGeometry(palette->window()->frameGeometry().right() + 60, 100, 200, 200);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    drawRows();
    dragWithThePointer(globalInRow(0, 0.5), target.mapToGlobal(QPoint(100, 100)));
    ASSERT_EQ(target.dropped.size(), 1);
    QFile file(target.dropped.front().toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.fileName().endsWith("only.tiff"));
    EXPECT_NE(ZVImageBuffer::initWithTIFFData(file.readAll()), nullptr);
    EXPECT_EQ(tree(doc.root()), "only other") << "the layers stay";
}

} // namespace

}  // namespace ZVLayersRealDragTest
