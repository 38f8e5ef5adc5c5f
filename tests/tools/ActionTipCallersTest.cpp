// The action tip from the callers already built, end to end over a real
// document window with the hooks installed as the editor installs them.

#include "../window/WindowTestSupport.h"
#include "ToolsTestSupport.h"

#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "tools/ZVSelectionController.h"
#include "window/ZVActionTipAnimator.h"
#include "window/ZVDocumentWindow.h"

#include <functional>

namespace ActionTipCallersTest {

namespace {

// Runs each caller against a real document window. The view and the document each get the action
// tip collaborators, because some callers report through the view and others through the document.
class ActionTipCallersTest : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // here before anything is installed.
        if (IsSkipped())
            return;
        // A preference stored by an earlier test could turn the tips off, so the key is removed
        // and the default applies.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVActionTipAnimator::showActionTipsKey);
        ZVToolsController::resetSharedInstance();
        ZVViewCollaborators view = ZVView::collaborators();
        addToolsCollaborators(view);
        addActionTipCollaborators(view);
        ZVView::setCollaborators(std::move(view));
        // Setting an empty set hands back the installed one, which is extended and put back, so
        // whatever the base fixture installed is kept.
        ZVDocumentCollaborators document = ZVDocument::setCollaborators({});
        addActionTipCollaborators(document);
        ZVDocument::setCollaborators(std::move(document));
        IMMagickWand::Collaborators model = IMMagickWand::setCollaborators({});
        model.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(model));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a skipped SetUp, so the same condition is tested
        // here.
        if (!canShowOpenGL())
            return;
        // The tip widget lives inside the document window, so the animator goes before the base
        // fixture takes its windows down.
        ZVActionTipAnimator::releaseSharedAnimator();
        ZVToolsController::resetSharedInstance();
        ZVToolsController::services() = {};
        WindowFixture::TearDown();
    }
};

TEST_F(ActionTipCallersTest, EachCallerShowsItsMessageOverItsDocument)
{
    ZVDrawWindowController& controller = makeDocument({200, 150});
    controller.documentWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.documentWindow()));
    ZVToolsController::sharedInstance().setMainView(controller.view());
    // The x key needs a service to call; an empty one is enough, since only the tip is checked.
    ZVToolsController::services().switchColors = [] {};

    ZVDocument& document = *controller.zvDocument();
    // The actions capture by reference and run later, in the loop, one caller at a time.
    const struct {
        const char* caller;
        std::function<void()> act;
        const char* message;
    } callers[] = {
        {"the grid toggle", [&] { controller.view()->showHideGrid(); }, "Show Grid"},
        {"undo of a selection step",
         [&] {
             platform::UndoManager* manager = document.undoManager();
             // The undo handler registers a step of its own, as a real selection change does to
             // leave something to redo.
             manager->registerUndoWithTarget(&document, [manager, &document] {
                 manager->registerUndoWithTarget(&document, [] {});
             });
             manager->setActionName(QStringLiteral("Selection"));
             // Ending the turn closes the open undo group, so undo() finds a complete, named step.
             platform::RunLoop::runPendingActionsForTesting();
             manager->undo();
         },
         "Undo Selection"},
        {"the x key",
         [&] { ZVToolsController::sharedInstance().wantsToHandleKeyEvent(toolstest::keyEvent("x", 7)); },
         "Switch Colors"},
        {"the quick-mask switch", [&] { controller.toggleQuickMask(); }, "Edit in Quick Mask Mode"},
    };
    for (const auto& c : callers) {
        SCOPED_TRACE(c.caller);
        // Starting without an animator proves that this caller made the one found below, since
        // sharedAnimatorIfExists() does not create one.
        ZVActionTipAnimator::releaseSharedAnimator();
        c.act();
        ZVActionTipAnimator* tips = ZVActionTipAnimator::sharedAnimatorIfExists();
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(tips->message(), QString::fromLatin1(c.message));
        EXPECT_TRUE(tips->isTipVisible());
        EXPECT_EQ(tips->tipWidget()->window(), controller.documentWindow());
    }
}

} // namespace

}  // namespace ActionTipCallersTest
