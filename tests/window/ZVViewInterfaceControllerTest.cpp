// The chain of interface delegates: order, the first responder, names,
// notifications, questions, the overlay and its coordinates, the main
// document.

#include "WindowTestSupport.h"

#include "platform/NotificationCenter.h"
#include "window/ZVCenteringClipView.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVRulerView.h"
#include "window/ZVViewInterfaceController.h"

#include <string>
#include <vector>

namespace ZVViewInterfaceControllerTest {

namespace {

using windowtest::WindowFixture;

// One log is shared by all test delegates, so it records the order of calls across them and not
// just within one. It is static and outlives each test, which is why SetUp clears it.
std::vector<std::string>& calls()
{
    static std::vector<std::string> log;
    return log;
}

class Delegate : public ZVViewInterfaceProtocol {
public:
    explicit Delegate(std::string name, bool handles = false) : name(std::move(name)), handles(handles) {}
    // Logs the call as name.event and answers with the handles flag. True means handled and ends
    // the event's way through the chain; false passes it to the next delegate.
    bool note(const char* what)
    {
        calls().push_back(name + "." + what);
        return handles;
    }
    bool mouseDown(const ZVViewEvent&) override { return note("mouseDown"); }
    bool mouseDragged(const ZVViewEvent&) override { return note("mouseDragged"); }
    bool mouseUp(const ZVViewEvent&) override { return note("mouseUp"); }
    bool keyDown(const ZVViewEvent&) override { return note("keyDown"); }
    bool keyUp(const ZVViewEvent&) override { return note("keyUp"); }
    bool viewDrawRect(const ZVViewDrawContext&) override { return note("draw"); }
    // Questions are answered from a flag and not logged, so they do not disturb the expected call
    // lists.
    bool shouldDisableEditingMenuItems() override { return disablesEditing; }
    // Keeps a copy of every change for the test to read and answers false, so the notice is not
    // claimed by this delegate.
    bool documentChangedWithInfo(const ZVViewDocumentChange& change) override
    {
        changes.push_back(change);
        return false;
    }
    // The pointer is only kept for comparison. It shows that the chain hands over the view on
    // adding and null on removal.
    void setZVView(ZVView* v) override { view = v; }

    std::string name;
    // Public and changeable, because tests switch a delegate between handling and passing on while
    // it is in the chain.
    bool handles;
    bool disablesEditing = false;
    ZVView* view = nullptr;
    std::vector<ZVViewDocumentChange> changes;
};

// A delegate of the canvas's own part only: the rest of the protocol skips it.
class CanvasOnlyDelegate : public ZVViewInterfaceDelegate {
public:
    // Logs under a fixed name and passes the event on, so its place in the order can be seen
    // without stopping the chain.
    bool mouseDown(const ZVViewEvent&) override
    {
        calls().push_back("canvasOnly.mouseDown");
        return false;
    }
};

// Takes part in the chain through Delegate and in the overlay through the second base. The wants
// flag decides whether it calls for an overlay; being of this type is not enough.
class OverlayDelegate : public Delegate, public ZVViewOverlayDrawProtocol {
public:
    explicit OverlayDelegate(std::string name, bool wants = true) : Delegate(std::move(name)), wants(wants) {}
    bool wantsDrawingToOverlayWindowSupport() override { return wants; }
    bool interfaceOverlayShouldRedisplayWithZVView() override { return false; }
    bool drawInOverlayWindowPointerRect(const ZVViewOverlayDrawContext& context) override
    {
        ++overlayDraws;
        // The context belongs to the call, so the rectangle is copied for checking afterwards.
        lastDirty = context.dirtyRect;
        return false;
    }
    bool wants;
    int overlayDraws = 0;
    platform::Rect lastDirty;
};

class ZVViewInterfaceControllerTest : public WindowFixture {
protected:
    // A skip in the base SetUp only leaves that function, so it has to be checked here before a
    // document is made. The log is cleared before the document exists, and both pointers below are
    // borrowed from it, not owned.
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        calls().clear();
        window = &makeDocument({300, 200});
        chain = window->viewInterfaceController();
        ASSERT_TRUE(chain);
    }

    // Turns delegates into names for easy comparison. The chain also holds trackers that are not
    // test delegates; these come out as "other" instead of failing the cast.
    std::vector<std::string> namesOf(const std::vector<std::shared_ptr<ZVViewInterfaceDelegate>>& delegates)
    {
        std::vector<std::string> names;
        for (const auto& d : delegates)
            names.push_back(dynamic_cast<Delegate*>(d.get()) ? static_cast<Delegate*>(d.get())->name : "other");
        return names;
    }

    ZVDrawWindowController* window = nullptr;
    ZVViewInterfaceController* chain = nullptr;
};

TEST_F(ZVViewInterfaceControllerTest, TheRulersTrackerIsInstalledWithTheCanvas)
{
    // Nothing is added by the test: making the document is enough for the tracker to be in the
    // chain.
    EXPECT_TRUE(chain->hasDelegateWithName(QStringLiteral("RULERS_TRACKER_NAME")));
}

TEST_F(ZVViewInterfaceControllerTest, EventsGoInDescendingPriorityTheResponderFirstUntilTheMouseUp)
{
    // The trackers that come with the window are removed so that the sorted list holds the three
    // test delegates alone.
    chain->removeDelegateWithName(QStringLiteral("RULERS_TRACKER_NAME"));
    chain->removeDelegateWithName(QStringLiteral("GUIDES_TRACKER_NAME"));
    auto tool = std::make_shared<Delegate>("tool", true);
    auto shortcuts = std::make_shared<Delegate>("shortcuts");
    auto rulers = std::make_shared<Delegate>("rulers");
    // The delegates are added from lowest to highest priority, the reverse of the expected order,
    // so the result cannot come from the order of adding.
    chain->addDelegate(tool, 100, QStringLiteral("TOOL_EVENT_TRACKER_NAME"));
    chain->addDelegate(shortcuts, 4000, QStringLiteral("VIEW_SHORTCUTS_TRACKER_NAME"));
    chain->addDelegate(rulers, 7500, QStringLiteral("RULERS_TRACKER_NAME"));
    EXPECT_EQ(namesOf(chain->sortedDelegates()), (std::vector<std::string>{"rulers", "shortcuts", "tool"}));

    // The event passes rulers (7500) and shortcuts (4000), which both answer false, and reaches
    // tool (100), which handles it and becomes first responder. Tool then moves to the front, and
    // the other two keep their order.
    EXPECT_TRUE(chain->mouseDown({}));
    EXPECT_EQ(chain->_firstResponder(), tool.get());
    EXPECT_EQ(namesOf(chain->sortedDelegates()), (std::vector<std::string>{"tool", "rulers", "shortcuts"}));
    calls().clear();
    // The responder is asked first and handles the drag, so the delegates with higher priority
    // never see it.
    chain->mouseDragged({});
    EXPECT_EQ(calls(), (std::vector<std::string>{"tool.mouseDragged"}));
    // The drawing pass goes lowest first; the responder is asked last.
    calls().clear();
    // A handling delegate would end the pass, so tool answers false here and the whole order
    // shows. It is the sorted list reversed: tool, rulers, shortcuts becomes shortcuts, rulers,
    // tool.
    tool->handles = false;
    chain->viewDrawRect({});
    EXPECT_EQ(calls(), (std::vector<std::string>{"shortcuts.draw", "rulers.draw", "tool.draw"}));
    tool->handles = true;

    // The mouse-up clears the responder before it is offered.
    calls().clear();
    // With the responder already cleared, plain priority applies again and tool is asked last,
    // although the press was its own. Handling the mouse-up does not make it the responder again.
    chain->mouseUp({});
    EXPECT_EQ(calls(), (std::vector<std::string>{"rulers.mouseUp", "shortcuts.mouseUp", "tool.mouseUp"}));
    EXPECT_EQ(chain->_firstResponder(), nullptr);

    // Key-down takes the responder too, key-up clears it.
    shortcuts->handles = true;
    // Rulers is asked first and passes, then shortcuts handles the key and becomes responder;
    // tool, which would also handle it, is not reached.
    chain->keyDown({});
    EXPECT_EQ(chain->_firstResponder(), shortcuts.get());
    chain->keyUp({});
    EXPECT_EQ(chain->_firstResponder(), nullptr);
}

TEST_F(ZVViewInterfaceControllerTest, AnUnhandledEventLeavesTheResponderAndOnlyTheProtocolsDelegatesAreAsked)
{
    auto quiet = std::make_shared<Delegate>("quiet");
    auto canvasOnly = std::make_shared<CanvasOnlyDelegate>();
    chain->addDelegate(quiet, 10, QStringLiteral("QUIET"));
    chain->addDelegate(canvasOnly, 20, QStringLiteral("CANVAS_ONLY"));
    // Both delegates pass, the one with priority 20 before the one with 10. The chain then answers
    // false and keeps no responder, since only handling an event makes one.
    EXPECT_FALSE(chain->mouseDown({}));
    EXPECT_EQ(calls(), (std::vector<std::string>{"canvasOnly.mouseDown", "quiet.mouseDown"}));
    EXPECT_EQ(chain->_firstResponder(), nullptr);
    // A question the canvas-only delegate does not take passes it by.
    quiet->disablesEditing = true;
    // One delegate answering true is enough for the chain's answer to be true; when none does, it
    // is false.
    EXPECT_TRUE(chain->shouldDisableEditingMenuItems());
    quiet->disablesEditing = false;
    EXPECT_FALSE(chain->shouldDisableEditingMenuItems());
}

TEST_F(ZVViewInterfaceControllerTest, TheDocumentAsksTheChainWhetherEditingItemsAreOff)
{
    auto operation = std::make_shared<Delegate>("operation");
    operation->disablesEditing = true;
    chain->addDelegate(operation, 5001, QStringLiteral("kOperationName_Transform"));
    // The document made in SetUp is the first in the list. Its fill item is refused because the
    // document puts the question to the chain, where operation answers true.
    EXPECT_FALSE(documents.front()->validateMenuItem(ZVDocument::FillMenuTag));
    chain->removeDelegateWithName(QStringLiteral("kOperationName_Transform"));
    EXPECT_FALSE(chain->shouldDisableEditingMenuItems());
}

TEST_F(ZVViewInterfaceControllerTest, AddingUnderANameReplacesAndRemovingByNameDetaches)
{
    int adds = 0, removes = 0;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The observers are tied to this chain as sender, so notices from other chains would not be
    // counted.
    const auto addToken = center.addObserver(ZVViewInterfaceController::DidAddDelegateNotification, chain,
                                             [&](const platform::Notification&) { ++adds; });
    const auto removeToken = center.addObserver(ZVViewInterfaceController::DidRemoveDelegateNotification, chain,
                                                [&](const platform::Notification&) { ++removes; });
    auto first = std::make_shared<Delegate>("first");
    auto second = std::make_shared<Delegate>("second");
    chain->addDelegate(first, 4445, QStringLiteral("GRID_TRACKER_NAME"));
    // A name is held by one delegate at a time. Adding under a name in use first removes the old
    // delegate, so two adds also post one removal, and the old delegate loses its view while the
    // new one gets it.
    chain->addDelegate(second, 4445, QStringLiteral("GRID_TRACKER_NAME"));
    EXPECT_EQ(adds, 2);
    EXPECT_EQ(removes, 1);
    EXPECT_EQ(chain->delegateWithName(QStringLiteral("GRID_TRACKER_NAME")), second.get());
    EXPECT_EQ(first->view, nullptr);
    EXPECT_EQ(second->view, window->view());

    // Removing an unknown name changes nothing and posts nothing; a null
    // delegate only removes.
    chain->removeDelegateWithName(QStringLiteral("NOT_THERE"));
    EXPECT_EQ(removes, 1);
    // The null delegate takes second out without putting anything in its place: removals go from 1
    // to 2 and adds stay at 2.
    chain->addDelegate(nullptr, 1, QStringLiteral("GRID_TRACKER_NAME"));
    EXPECT_FALSE(chain->hasDelegateWithName(QStringLiteral("GRID_TRACKER_NAME")));
    EXPECT_EQ(second->view, nullptr);
    EXPECT_EQ(adds, 2);
    EXPECT_EQ(removes, 2);
    // The callbacks hold references to the local counters, so they must be gone before the test
    // returns.
    center.removeObserver(addToken);
    center.removeObserver(removeToken);
}

TEST_F(ZVViewInterfaceControllerTest, ADelegateMayRemoveItselfWhileItHandlesAnEvent)
{
    class SelfRemoving : public Delegate {
    public:
        using Delegate::Delegate;
        bool mouseDown(const ZVViewEvent&) override
        {
            // The chain forgets the delegate in the middle of the delegate's own call. The next
            // line reads the member name, which is valid only if the chain keeps the object alive
            // until the call returns.
            owner->removeDelegateWithName(QStringLiteral("SELF"));
            calls().push_back(name + ".stillHere");
            return true;
        }
        ZVViewInterfaceController* owner = nullptr;
    };
    auto self = std::make_shared<SelfRemoving>("self");
    self->owner = chain;
    chain->addDelegate(self, 4751, QStringLiteral("SELF"));
    std::weak_ptr<SelfRemoving> weak = self;
    // After this the chain holds the only owning reference, so nothing in the test can keep the
    // delegate alive by accident.
    self.reset();
    EXPECT_TRUE(chain->mouseDown({}));
    EXPECT_EQ(calls().back(), "self.stillHere");
    // The comparison allows two outcomes: the delegate is still alive and is the responder, or it
    // is gone and the responder is null. A pointer left over to a destroyed delegate would fail.
    EXPECT_EQ(chain->_firstResponder(), weak.lock().get());
}

TEST_F(ZVViewInterfaceControllerTest, TheOverlayLivesWhileSomeDelegateWantsItAndConvertsPoints)
{
    ZVView* view = window->view();
    // Without an overlay there is no coordinate system to convert into, so both coordinates carry
    // the special value instead of a point that looks real.
    EXPECT_EQ(chain->getOverlayViewPointFromZVViewPoint({5, 5}),
              (platform::Point{ZVViewInterfaceController::noOverlayCoordinate,
                               ZVViewInterfaceController::noOverlayCoordinate}));
    auto notWanting = std::make_shared<OverlayDelegate>("no", false);
    chain->addDelegate(notWanting, 4000, QStringLiteral("NO"));
    // The delegate has the overlay interface but answers that it wants none, so no widget is
    // created.
    EXPECT_EQ(chain->interfaceOverlayContentView(), nullptr);

    auto a = std::make_shared<OverlayDelegate>("a");
    auto b = std::make_shared<OverlayDelegate>("b");
    chain->addDelegate(a, 4750, QStringLiteral("A"));
    QWidget* overlay = chain->interfaceOverlayContentView();
    ASSERT_TRUE(overlay);
    chain->addDelegate(b, 4751, QStringLiteral("B"));
    // The second wanting delegate shares the existing widget; the overlay is made once per chain,
    // not per delegate.
    EXPECT_EQ(chain->interfaceOverlayContentView(), overlay);
    // The overlay lies over the canvas, so it must let mouse events through or the canvas would no
    // longer get them.
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The overlay covers the clip view; its origin is the clip bounds' origin.
    ZVDocumentWindow* shown = window->documentWindow();
    // The window must be larger than the canvas for the centring below, and it must be exposed so
    // that its layout is final before geometry is read.
    shown->setFrame({100, 100, 500, 400}, false);
    shown->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    ZVCenteringClipView* clip = window->clipView();
    EXPECT_EQ(overlay->geometry(), clip->rect());
    // The 300 × 200 canvas is centred.
    const platform::Point clipOrigin = clip->bounds().origin;
    // A canvas smaller than the clip view gives a negative origin. With a clip 480 wide, x is (300
    // - 480) / 2 = -90, and the view's x of 10 lies at 10 + 90 = 100 in the overlay.
    EXPECT_EQ(clipOrigin, (platform::Point{std::round((300.0 - clip->width()) / 2), std::round((200.0 - clip->height()) / 2)}));
    EXPECT_EQ(chain->getOverlayViewPointFromZVViewPoint({10, 20}), (platform::Point{10 - clipOrigin.x, 20 - clipOrigin.y}));
    view->setZoom(2);
    view->updateFrameWithNewZoomValue();
    // Zooming moves the clip's origin, so it is read again; the origin from before the zoom would
    // give wrong expected values.
    const platform::Point scrolled = clip->bounds().origin;
    // Base points are in unzoomed coordinates: 10.3, 20.2 becomes 20.6, 40.4 at zoom 2, and then
    // the clip's origin is subtracted. The flag true rounds the result to whole numbers.
    const platform::Point overlayPoint = chain->getOverlayViewPointFromBaseZVViewPoint({10.3, 20.2}, true);
    EXPECT_EQ(overlayPoint, (platform::Point{std::round(20.6 - scrolled.x), std::round(40.4 - scrolled.y)}));
    // The way back adds the origin and divides by the zoom. It starts from unrounded values with
    // rounding off, so it must return 10.3, 20.2 up to floating-point error.
    const platform::Point back = chain->getBaseZVViewPointFromOverlayView({20.6 - scrolled.x, 40.4 - scrolled.y}, false);
    EXPECT_NEAR(back.x, 10.3, 1e-9);
    EXPECT_NEAR(back.y, 20.2, 1e-9);

    // Overlay delegates draw in turn; each answers false.
    const int aBefore = a->overlayDraws, bBefore = b->overlayDraws;
    QImage target(overlay->size(), QImage::Format_ARGB32_Premultiplied);
    // Renders at once into the image instead of waiting for a paint event. Showing the window may
    // have painted the overlay already, so the counts are compared with those taken just before.
    overlay->render(&target);
    EXPECT_EQ(a->overlayDraws, aBefore + 1);
    EXPECT_EQ(b->overlayDraws, bBefore + 1);
    EXPECT_EQ(a->lastDirty, (platform::Rect{0, 0, double(overlay->width()), double(overlay->height())}));

    // The overlay stays as long as one delegate wants it and goes with the last. The delegate
    // named NO is still in the chain but does not keep it.
    chain->removeDelegateWithName(QStringLiteral("A"));
    EXPECT_EQ(chain->interfaceOverlayContentView(), overlay);
    chain->removeDelegateWithName(QStringLiteral("B"));
    EXPECT_EQ(chain->interfaceOverlayContentView(), nullptr);
    shown->hide();
}

TEST_F(ZVViewInterfaceControllerTest, ReplacingAnOverlayDelegateByOneThatDoesNotWantItKeepsTheOverlay)
{
    chain->addDelegate(std::make_shared<OverlayDelegate>("a"), 4750, QStringLiteral("A"));
    // Replacing removes A's only wanting delegate, yet the overlay stays, unlike a removal by name
    // with no successor.
    chain->addDelegate(std::make_shared<OverlayDelegate>("plain", false), 4750, QStringLiteral("A"));
    EXPECT_NE(chain->interfaceOverlayContentView(), nullptr);
    // Adding and removing a delegate without the overlay interface must not lead to the overlay
    // being dropped afterwards either.
    chain->addDelegate(std::make_shared<Delegate>("other"), 10, QStringLiteral("OTHER"));
    chain->removeDelegateWithName(QStringLiteral("OTHER"));
    EXPECT_NE(chain->interfaceOverlayContentView(), nullptr);
}

TEST_F(ZVViewInterfaceControllerTest, AMainWindowChangeToAnotherDocumentTellsTheDelegates)
{
    auto listener = std::make_shared<Delegate>("listener");
    chain->addDelegate(listener, 10, QStringLiteral("LISTENER"));
    ZVDrawWindowController& other = makeDocument({20, 20});

    // The chain belongs to the first window but can be told about any window. Making the first one
    // main already counts as a change, so the move to the other document is entry 1 of two.
    chain->setMainWindow(window->documentWindow());
    chain->setMainWindow(other.documentWindow());
    ASSERT_EQ(listener->changes.size(), 2u);
    EXPECT_EQ(listener->changes[1].oldDocument, window->zvDocument());
    EXPECT_EQ(listener->changes[1].newDocument, other.zvDocument());
    EXPECT_EQ(chain->mainWindowController(), &other);

    // The same document again: nothing; a window that is not a document's: only the old one.
    chain->setMainWindow(other.documentWindow());
    EXPECT_EQ(listener->changes.size(), 2u);
    // A plain widget has no document. The change then names the old document with null as the new
    // one, and the chain has no main document afterwards.
    QWidget plain;
    chain->setMainWindow(&plain);
    ASSERT_EQ(listener->changes.size(), 3u);
    EXPECT_EQ(listener->changes[2].oldDocument, other.zvDocument());
    EXPECT_EQ(listener->changes[2].newDocument, nullptr);
    EXPECT_EQ(chain->mainDocument(), nullptr);
}

TEST_F(ZVViewInterfaceControllerTest, TheModeSettingsNoticeCarriesItsSender)
{
    QVariantMap received;
    bool posted = false;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        ZVViewInterfaceController::InterfaceModeSettingsDidChangeNotification, chain,
        [&](const platform::Notification& n) {
            // The callback overwrites its copy each time, so after the second notice the map shows
            // that notice alone.
            posted = true;
            received = n.userInfo;
        });
    int sender = 0;
    // The sender travels as an untyped pointer under the key operation. Only its address is
    // compared, so the address of a local integer will do.
    chain->interfaceModeSettingsDidChangeWithSender(&sender);
    EXPECT_TRUE(posted);
    EXPECT_EQ(received.value(QStringLiteral("operation")).value<void*>(), &sender);
    // A null sender gives an empty map, not an entry that holds null, so receivers can test
    // whether the key is present.
    chain->interfaceModeSettingsDidChangeWithSender(nullptr);
    EXPECT_TRUE(received.isEmpty());
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ZVViewInterfaceControllerTest, TheRulersTrackerSendsModifierChangesToARulerThatHasTheMouse)
{
    // The rulers have to be visible first, since the test presses the mouse on the vertical one.
    window->setRulersVisible(true);
    ZVViewClipView* clip = window->clipView();
    auto* vertical = static_cast<ZVRulerView*>(clip->verticalRuler());
    // With no mouse button held on a ruler the tracker does not claim the modifier change, and no
    // other delegate does.
    EXPECT_FALSE(chain->flagsChanged({}));
    // The ruler takes global positions. The same point is used for press and release, so the mouse
    // does not move in between.
    const QPointF onRuler = vertical->mapToGlobal(QPointF(8, 40));
    vertical->mouseDown(onRuler, 0, 1);
    // While the ruler has the mouse, the tracker passes the change to it and reports it as
    // handled.
    EXPECT_TRUE(chain->flagsChanged({}));
    // The change drew the guide being made at once: its overlay is up.
    EXPECT_NE(window->view()->guidesView(), nullptr);
    // Releasing ends the making of the guide: the guides overlay goes, and modifier changes are
    // unclaimed again.
    vertical->mouseUp(onRuler, 0);
    EXPECT_EQ(window->view()->guidesView(), nullptr);
    EXPECT_FALSE(chain->flagsChanged({}));
    // The rulers' visibility is also written to the user defaults, which outlive this window, so
    // it is switched off again for the tests that follow.
    window->setRulersVisible(false);
}

} // namespace

}  // namespace ZVViewInterfaceControllerTest
