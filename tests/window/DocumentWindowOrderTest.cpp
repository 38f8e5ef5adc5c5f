// Every way of opening a document ends with its window in front of the
// other document windows (as the X server stacks them) with the canvas
// holding the window's keyboard focus, and the screen showing it over the
// window behind; opening an open document brings its window forward instead
// of a second one.

#include "WindowTestSupport.h"

#include "app/ZVDocumentController.h"
#include "support/TestEnvironment.h"
#include "support/X11Windows.h"
#include "render/ZVView.h"
#include "window/ZVDocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <cstdlib>
#include <optional>

namespace DocumentWindowOrderTest {

namespace {

using windowtest::WindowFixture;

class DocumentWindowOrderTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        if (!zvtest::qtX11Connection())
            GTEST_SKIP() << "needs X11";
        m_controller.clearRecentDocuments();
        m_folder = zvtest::isolatedRoot() + QStringLiteral("/order-")
            + QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(m_folder);
        // Unique names: the stacking is read from the shared display.
        const QString prefix = QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        m_big = write(prefix + QStringLiteral("-a.png"), {700, 500}, QColor(200, 40, 40));
        m_small = write(prefix + QStringLiteral("-b.png"), {200, 150}, QColor(40, 40, 220));
        m_bigTwin = write(prefix + QStringLiteral("-c.png"), {700, 500}, QColor(40, 180, 60));
    }

    void TearDown() override
    {
        if (!IsSkipped()) {
            const auto open = m_controller.documents();
            for (const auto& document : open)
                document->close();
            QTest::qWait(50);
        }
        WindowFixture::TearDown();
    }

    QString write(const QString& name, QSize size, QColor color)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(color);
        const QString path = m_folder + QLatin1Char('/') + name;
        EXPECT_TRUE(picture.save(path));
        m_colours.insert(path, color);
        return path;
    }

    std::shared_ptr<platform::Document> open(const QString& path)
    {
        platform::Error error;
        return m_controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), true, &error);
    }

    ZVDocumentWindow* windowOf(const QString& path) const
    {
        const auto document = m_controller.documentForURL(QUrl::fromLocalFile(path));
        auto* controller = document ? static_cast<ZVDrawWindowController*>(
                                          static_cast<ZVDocument*>(document.get())->mainWindowController())
                                    : nullptr;
        return controller ? controller->documentWindow() : nullptr;
    }

    // The window of the path is above the other's on the X server, and its
    // canvas has the window's focus.
    void expectInFront(const QString& front, const QString& behind)
    {
        ZVDocumentWindow* frontWindow = windowOf(front);
        ZVDocumentWindow* behindWindow = windowOf(behind);
        ASSERT_TRUE(frontWindow && behindWindow);
        const QStringList names = {behindWindow->windowTitle(), frontWindow->windowTitle()};
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return zvtest::x11ViewableStacking(zvtest::qtX11Connection(), names) == names;
        })) << zvtest::x11ViewableStacking(zvtest::qtX11Connection(), names).join(' ').toStdString();
        auto* controller = static_cast<ZVDrawWindowController*>(frontWindow->windowController());
        EXPECT_EQ(frontWindow->focusWidget(), controller->view());
    }

    // What the person sees, read from the screen (the root's pixels) rather
    // than from either window, whose covered parts the server leaves
    // undefined (it reads them as black): the front window holds no black beyond its
    // canvas's outline and shows its picture, and the window behind shows
    // its own picture wherever the front one leaves it uncovered.
    void expectOnScreen(const QString& front, const QString& behind)
    {
        ZVDocumentWindow* frontWindow = windowOf(front);
        ZVDocumentWindow* behindWindow = windowOf(behind);
        ASSERT_TRUE(frontWindow && behindWindow);
        const QRect frontFrame = frontWindow->geometry();
        const QPoint frontCanvas = canvasCentre(frontWindow);
        // A point of the canvas behind that the front window leaves uncovered, if any.
        std::optional<QPoint> behindCanvas;
        const QRect behindView = canvasOnScreen(behindWindow);
        for (const QPoint point : {behindView.topLeft(), behindView.bottomRight(), behindView.topRight(),
                                   behindView.bottomLeft()}) {
            const QPoint inside = point + (behindView.center() - point) / 8;
            if (!frontFrame.contains(inside))
                behindCanvas = inside;
        }
        QImage screen;
        const bool shown = QTest::qWaitFor([&] {
            screen = zvtest::x11Screenshot(zvtest::qtX11Connection());
            return !screen.isNull() && blackShare(screen, frontFrame) < 0.1
                && near(screen.pixelColor(frontCanvas), m_colours.value(front))
                && (!behindCanvas || near(screen.pixelColor(*behindCanvas), m_colours.value(behind)));
        });
        if (!shown)
            zvtest::saveScreenshot(screen, QStringLiteral("order-%1").arg(frontWindow->windowTitle()));
        ASSERT_FALSE(screen.isNull());
        EXPECT_LT(blackShare(screen, frontFrame), 0.1) << "the front window is black on the screen";
        EXPECT_TRUE(near(screen.pixelColor(frontCanvas), m_colours.value(front)))
            << screen.pixelColor(frontCanvas).name().toStdString();
        if (behindCanvas) {
            EXPECT_TRUE(near(screen.pixelColor(*behindCanvas), m_colours.value(behind)))
                << screen.pixelColor(*behindCanvas).name().toStdString();
        }
    }

    static QRect canvasOnScreen(ZVDocumentWindow* window)
    {
        ZVView* view = static_cast<ZVDrawWindowController*>(window->windowController())->view();
        return QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
    }

    static QPoint canvasCentre(ZVDocumentWindow* window) { return canvasOnScreen(window).center(); }

    // The share of the rectangle's pixels on the screen that are pure black.
    static double blackShare(const QImage& screen, const QRect& rect)
    {
        const QRect area = rect & screen.rect();
        if (area.isEmpty())
            return 1;
        qint64 black = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
            for (int x = area.left(); x <= area.right(); ++x)
                black += (row[x] & 0xffffff) == 0;
        }
        return double(black) / (qint64(area.width()) * area.height());
    }

    // Equal but for the rounding of the canvas's colour conversion.
    static bool near(QColor seen, QColor expected)
    {
        return std::abs(seen.red() - expected.red()) <= 6 && std::abs(seen.green() - expected.green()) <= 6
            && std::abs(seen.blue() - expected.blue()) <= 6;
    }

    void chooseInOpenPanelSoon(const QString& path)
    {
        QTimer::singleShot(0, [path] {
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(panel);
            panel->setDirectory(QFileInfo(path).absolutePath());
            panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(path).fileName());
            static_cast<QDialog*>(panel)->accept();
        });
    }

    ZVDocumentController m_controller;
    QString m_folder;
    QString m_big;
    QString m_small;
    QString m_bigTwin;
    QHash<QString, QColor> m_colours;
};

TEST_F(DocumentWindowOrderTest, TheOpenPanelsDocumentEndsInFront)
{
    ASSERT_TRUE(open(m_big));
    chooseInOpenPanelSoon(m_small);
    m_controller.openDocument();
    expectInFront(m_small, m_big);
    expectOnScreen(m_small, m_big);
}

TEST_F(DocumentWindowOrderTest, TheOpenRecentDocumentEndsInFront)
{
    m_controller.noteNewRecentDocumentURL(QUrl::fromLocalFile(m_small));
    ASSERT_TRUE(open(m_big));
    QMenu* recent = m_controller.recentDocumentsMenu();
    QAction* smallEntry = nullptr;
    for (QAction* action : recent->actions()) {
        if (action->text().contains(QFileInfo(m_small).fileName()))
            smallEntry = action;
    }
    ASSERT_TRUE(smallEntry);
    smallEntry->trigger();
    expectInFront(m_small, m_big);
    expectOnScreen(m_small, m_big);
}

TEST_F(DocumentWindowOrderTest, OpeningAnOpenDocumentBringsItsWindowForward)
{
    const auto first = open(m_big);
    ASSERT_TRUE(open(m_small));
    expectInFront(m_small, m_big);
    EXPECT_EQ(open(m_big), first);
    EXPECT_EQ(m_controller.documents().size(), 2u);
    expectInFront(m_big, m_small);
    expectOnScreen(m_big, m_small);
}

// Two pictures of one size open in windows of one frame, one exactly over
// the other, as when both are named at launch.
TEST_F(DocumentWindowOrderTest, TheSecondOfTwoWindowsOfOneFrameShowsOverTheFirst)
{
    ASSERT_TRUE(open(m_big));
    ASSERT_TRUE(open(m_bigTwin));
    ASSERT_EQ(windowOf(m_big)->geometry(), windowOf(m_bigTwin)->geometry());
    expectInFront(m_bigTwin, m_big);
    expectOnScreen(m_bigTwin, m_big);
}

} // namespace

}  // namespace DocumentWindowOrderTest
