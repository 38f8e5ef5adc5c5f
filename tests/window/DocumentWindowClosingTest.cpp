// Closing a document window with unsaved changes: the window manager's close
// request asks as the close button does, Save in the alert of an untitled
// document runs Save As before the close goes on, and no menu command runs
// while the alert is up, and a quit held by a canvas operation in progress.

#include "WindowTestSupport.h"

#include "../document/DocumentTestSupport.h"

#include "app/ZVApplicationDelegate.h"
#include "app/ZVDocumentController.h"
#include "app/ZVMainMenu.h"
#include "support/X11Windows.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVViewInterfaceController.h"
#include "window/ZVViewInterfaceOperation.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

namespace DocumentWindowClosingTest {

namespace {

using windowtest::WindowFixture;
using windowtest::saveFromPanel;
using windowtest::savePanelOf;

class DocumentWindowClosingTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The Save As options, as the editor makes them.
        installSavePanelOptions();
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        if (!canShowOpenGL())
            return;
        const auto open = documentController.documents();
        for (const auto& document : open)
            document->close();
        WindowFixture::TearDown();
    }

    // An untitled document of the controller with one change, its window shown.
    std::shared_ptr<ZVDocument> editedDocument(const QString& title = {})
    {
        auto document = std::make_shared<ZVDocument>();
        document->magickWand().newImageWithSize({40, 30}, 72, 1, nullptr, true);
        document->saveAs_setLastUsedPath(folder.path(), true);
        documentController.addDocument(document);
        document->makeWindowControllers();
        document->showWindows();
        if (!title.isEmpty())
            document->setTitleTo(title);
        document->zanvoraUpdateChangeCount(ZVDocumentUndo::kChangeDone);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(windowOf(*document)));
        return document;
    }

    static QWidget* windowOf(ZVDocument& document) { return document.mainWindowController()->window(); }

    bool isOpen(const std::weak_ptr<ZVDocument>& document) const
    {
        const auto living = document.lock();
        const auto& open = documentController.documents();
        return living && std::find(open.begin(), open.end(), living) != open.end();
    }

    QTemporaryDir folder;
    ZVDocumentController documentController;
};

TEST_F(DocumentWindowClosingTest, TheWindowManagersCloseAsksAboutUnsavedChangesLikeTheCloseButton)
{
    if (!canShowOpenGL())
        GTEST_SKIP() << "needs a display with OpenGL";
    documenttest::AlertAnswerer alerts(2); // Cancel
    const std::shared_ptr<ZVDocument> edited = editedDocument();
    const std::weak_ptr<ZVDocument> document = edited;
    QPointer<QWidget> window = windowOf(*edited);

    ASSERT_TRUE(zvtest::sendWindowManagerClose(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.alerts.empty(); }, 5000)) << "closed without asking";
    EXPECT_EQ(alerts.alerts[0].messageText,
              QStringLiteral("Do you want to save the changes made to the document \u201cUntitled\u201d?"));
    QTest::qWait(0);
    EXPECT_TRUE(isOpen(document));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible()) << "Cancel keeps the window";

    alerts.answer = 1; // Don't Save
    ASSERT_TRUE(zvtest::sendWindowManagerClose(window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isOpen(document); }, 5000));
    EXPECT_EQ(alerts.alerts.size(), 2u);
    EXPECT_TRUE(!window || !window->isVisible());

    // Without changes it closes at once.
    const std::shared_ptr<ZVDocument> clean = editedDocument();
    clean->zanvoraUpdateChangeCount(ZVDocumentUndo::kChangeCleared);
    const std::weak_ptr<ZVDocument> cleanDocument = clean;
    ASSERT_TRUE(zvtest::sendWindowManagerClose(windowOf(*clean)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isOpen(cleanDocument); }, 5000));
    EXPECT_EQ(alerts.alerts.size(), 2u);
}

TEST_F(DocumentWindowClosingTest, SaveInTheAlertOfAnUntitledDocumentRunsSaveAsThenTheCloseGoesOn)
{
    if (!canShowOpenGL())
        GTEST_SKIP() << "needs a display with OpenGL";
    documenttest::AlertAnswerer alerts(0); // Save
    // Named as the page of a file opened into documents of their own is.
    const std::shared_ptr<ZVDocument> edited = editedDocument(QStringLiteral("pdf_2pages 2"));
    const std::weak_ptr<ZVDocument> document = edited;

    // Cancelling the panel cancels the close.
    ASSERT_TRUE(zvtest::sendWindowManagerClose(windowOf(*edited)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return savePanelOf(*edited) != nullptr; }, 5000)) << "no save panel";
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].messageText,
              QStringLiteral("Do you want to save the changes made to the document \u201cpdf_2pages 2\u201d?"));
    savePanelOf(*edited)->reject();
    QTest::qWait(0);
    EXPECT_TRUE(isOpen(document));
    EXPECT_TRUE(windowOf(*edited)->isVisible());
    EXPECT_TRUE(edited->isDocumentEdited());

    // Saving in it writes the file, then the window closes.
    ASSERT_TRUE(zvtest::sendWindowManagerClose(windowOf(*edited)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return savePanelOf(*edited) != nullptr; }, 5000));
    saveFromPanel(*savePanelOf(*edited), QStringLiteral("page two"));
    const QString saved = folder.filePath(QStringLiteral("page two.zvm"));
    QPointer<QWidget> window = windowOf(*edited);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isOpen(document); }, 5000));
    EXPECT_TRUE(QFileInfo::exists(saved)) << edited->fileURL().toString().toStdString();
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_EQ(alerts.alerts.size(), 2u);
}

// The save alert runs as the editor runs it: a real message box.
TEST_F(DocumentWindowClosingTest, MenuShortcutsDoNothingWhileTheSaveAlertIsUp)
{
    if (!canShowOpenGL())
        GTEST_SKIP() << "needs a display with OpenGL";
    const platform::DocumentAlertRunner previousRunner = platform::setDocumentAlertRunner({});
    ZVApplicationDelegate delegate;
    QMainWindow bar;
    bar.menuBar()->setNativeMenuBar(false);
    ZVMainMenu menu(bar.menuBar(), delegate);

    const std::shared_ptr<ZVDocument> edited = editedDocument();
    const std::weak_ptr<ZVDocument> document = edited;
    QPointer<QWidget> window = windowOf(*edited);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(ZVApplication::currentDocument(), edited.get());

    // In the alert: Ctrl+W again, then Don't Save.
    std::vector<QPointer<QMessageBox>> alertsSeen;
    bool closeAgainWasTried = false;
    QTimer answering;
    answering.setInterval(10);
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (std::find(alertsSeen.begin(), alertsSeen.end(), box) == alertsSeen.end()) {
            alertsSeen.emplace_back(box);
            // Owned by no window that could take it along.
            EXPECT_EQ(box->parentWidget(), nullptr);
        }
        if (!closeAgainWasTried) {
            closeAgainWasTried = true;
            QTest::keyClick(box, Qt::Key_W, Qt::ControlModifier);
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("Don\u2019t Save")) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no Don't Save button";
        box->reject();
    });
    answering.start();
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.data(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isOpen(document); }, 5000));
    answering.stop();

    EXPECT_TRUE(closeAgainWasTried);
    EXPECT_EQ(alertsSeen.size(), 1u) << "a second alert for the same document";
    EXPECT_FALSE(window);

    // The editor goes on: the menu works again once the alert is gone.
    const std::shared_ptr<ZVDocument> next = editedDocument();
    windowOf(*next)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(windowOf(*next)));
    EXPECT_TRUE(menu.validateItem(menu.itemWithTag(2003)));
    platform::setDocumentAlertRunner(previousRunner);
}

// An edit on the canvas that leaves the document changed when applied, and
// leaves the canvas once it is done, as operations do.
class ChangingOperation : public ZVViewInterfaceOperation {
public:
    explicit ChangingOperation(ZVDocument& document) : m_document(document) {}
    void commitCurrentViewInterfaceOperation() override
    {
        ++commits;
        m_document.zanvoraUpdateChangeCount(ZVDocumentUndo::kChangeDone);
        leave();
    }
    void cancelCurrentViewInterfaceOperation() override { leave(); }
    int commits = 0;

private:
    void leave()
    {
        if (ZVView* view = zvView())
            view->viewInterfaceController()->removeDelegateWithName(QStringLiteral("changing operation"));
    }
    ZVDocument& m_document;
};

TEST_F(DocumentWindowClosingTest, QuittingWithACleanDocumentAndAnOperationAppliesItAndAsksAboutItsChangesOnce)
{
    if (!canShowOpenGL())
        GTEST_SKIP() << "needs a display with OpenGL";
    ZVApplicationDelegate delegate;
    const std::shared_ptr<ZVDocument> shown = editedDocument();
    const std::weak_ptr<ZVDocument> document = shown;
    auto& chain = dynamic_cast<ZVViewInterfaceController&>(
        *static_cast<ZVDrawWindowController*>(shown->mainWindowController())->view()->viewInterfaceController());
    windowtest::TestApplication::terminations = 0;

    struct Case {
        const char* name;
        int saveAnswer; // 1 Don't Save, 2 Cancel
        bool quits;
    };
    for (const Case c : {Case{"Cancel in the save alert", 2, false}, Case{"Don't Save", 1, true}}) {
        SCOPED_TRACE(c.name);
        shown->zanvoraUpdateChangeCount(ZVDocumentUndo::kChangeCleared);
        auto operation = std::make_shared<ChangingOperation>(*shown);
        chain.addDelegate(operation, 10, QStringLiteral("changing operation"));
        documenttest::AlertAnswerer saveAlerts(c.saveAnswer);

        ZVApplication::sharedApplication()->terminate();
        QMessageBox* alert = operation->currentAlert();
        ASSERT_TRUE(alert) << "the operation holds the quit with its sheet";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
        EXPECT_TRUE(saveAlerts.alerts.empty()) << "a clean document is not asked about";
        QTest::mouseClick(alert->defaultButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return c.quits ? windowtest::TestApplication::terminations > 0 : !saveAlerts.alerts.empty(); },
            5000));
        QTest::qWait(50);
        EXPECT_EQ(operation->commits, 1);
        ASSERT_EQ(saveAlerts.alerts.size(), 1u) << "Apply's changes are asked about once";
        EXPECT_TRUE(saveAlerts.alerts[0].messageText.contains(QStringLiteral("Untitled")));
        EXPECT_EQ(windowtest::TestApplication::terminations, c.quits ? 1 : 0);
        EXPECT_EQ(isOpen(document), !c.quits);
    }
}

} // namespace

}  // namespace DocumentWindowClosingTest
