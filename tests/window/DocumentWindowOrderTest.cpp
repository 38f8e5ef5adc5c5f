// Every way of opening a document ends with its window in front of the
// other document windows (as the X server stacks them) with the canvas
// holding the window's keyboard focus; opening an open document brings its
// window forward instead of a second one.

#include "WindowTestSupport.h"

#include "app/ZVDocumentController.h"
#include "support/TestEnvironment.h"
#include "support/X11Windows.h"
#include "window/ZVDocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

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

    QString write(const QString& name, QSize size, QColor color) const
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(color);
        const QString path = m_folder + QLatin1Char('/') + name;
        EXPECT_TRUE(picture.save(path));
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
};

TEST_F(DocumentWindowOrderTest, TheOpenPanelsDocumentEndsInFront)
{
    ASSERT_TRUE(open(m_big));
    chooseInOpenPanelSoon(m_small);
    m_controller.openDocument();
    expectInFront(m_small, m_big);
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
}

TEST_F(DocumentWindowOrderTest, OpeningAnOpenDocumentBringsItsWindowForward)
{
    const auto first = open(m_big);
    ASSERT_TRUE(open(m_small));
    expectInFront(m_small, m_big);
    EXPECT_EQ(open(m_big), first);
    EXPECT_EQ(m_controller.documents().size(), 2u);
    expectInFront(m_big, m_small);
}

} // namespace
