/*
 * Makes events by hand and gives each test a fresh shared tools controller. ToolsFixture clears
 * the saved tool, services and held keys around a test, since all of them outlive a single
 * fixture. A test that needs a canvas calls makeToolsView, which points the view at the shared
 * controller and puts both trackers into the delegate chain.
 */
#pragma once

// A canvas over a small document with the real tools controller and the two
// real trackers in its (stand-in) delegate chain, and events made by hand.

#include "../render/ViewTestSupport.h"
#include "platform/KeyCodes.h"
#include "platform/UserDefaults.h"
#include "tools/ZVKeyboardState.h"
#include "tools/ZVToolEventTracker.h"
#include "tools/ZVToolsController.h"
#include "tools/ZVViewShortcutsTracker.h"

namespace toolstest {

// Fields not passed keep the event's defaults; a key release needs its type given explicitly.
inline ZVViewEvent keyEvent(const QString& characters, quint16 keyCode, quint32 flags = 0,
                            ZVViewEvent::Type type = ZVViewEvent::Type::KeyDown)
{
    ZVViewEvent event;
    event.type = type;
    event.characters = characters;
    event.keyCode = keyCode;
    event.modifierFlags = flags;
    return event;
}

inline ZVViewEvent mouseEvent(ZVViewEvent::Type type, platform::Point location, quint32 flags = 0)
{
    ZVViewEvent event;
    event.type = type;
    event.locationInView = location;
    event.modifierFlags = flags;
    return event;
}

// Carries no key code; a caller whose tool tells left from right modifiers sets it afterwards.
inline ZVViewEvent flagsEvent(quint32 flags)
{
    ZVViewEvent event;
    event.type = ZVViewEvent::Type::FlagsChanged;
    event.modifierFlags = flags;
    return event;
}

// Counts the posts of one notification.
class NotificationCounter {
public:
    // The null sender means posts from any object are counted.
    explicit NotificationCounter(const QString& name)
        : m_token(platform::NotificationCenter::defaultCenter().addObserver(
              name, nullptr, [this](const platform::Notification&) { ++count; }))
    {
    }
    // The observer's handler points at this object, so it must be removed before the counter goes
    // away.
    ~NotificationCounter() { platform::NotificationCenter::defaultCenter().removeObserver(m_token); }

    int count = 0;

private:
    platform::NotificationCenter::Token m_token;
};

class ToolsFixture : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // Removed before the controller is made anew, otherwise it could start with the tool an
        // earlier test selected.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVToolsController::selectedToolClassKey);
        freshController();
    }
    void TearDown() override
    {
        ZVToolsController::resetSharedInstance();
        ZVToolsController::services() = {};
        // Makers registered by a test are not part of the controller instance, so resetting it
        // does not replace this call.
        ZVToolsController::removeAllToolMakers();
        ZVKeyboardState::forgetAllKeys();
        ViewFixture::TearDown();
    }

    // A new shared controller, over what the user defaults hold now.
    void freshController()
    {
        // Services are emptied too, so a test that calls this midway must install its own again.
        // It must also set the main view again on the new controller.
        ZVToolsController::resetSharedInstance();
        ZVToolsController::services() = {};
        ZVKeyboardState::forgetAllKeys();
    }
    ZVToolsController& toolsController() { return ZVToolsController::sharedInstance(); }

    // The canvas asks the real controller and holds the real trackers.
    void makeToolsView(platform::Size imageSize = {400, 300}, QSize clipSize = {100, 100})
    {
        makeView(imageSize, clipSize);
        // Changes one entry in a copy of the current set, so the other collaborators of the view
        // stay as they were.
        ZVViewCollaborators c = ZVView::collaborators();
        // Looks the controller up on each call, so the view follows a later freshController() and
        // holds no stale pointer.
        c.toolsController = []() -> ZVViewToolsController* { return &ZVToolsController::sharedInstance(); };
        ZVView::setCollaborators(std::move(c));
        toolEventTracker = std::make_shared<ZVToolEventTracker>();
        shortcuts = std::make_shared<ZVViewShortcutsTracker>();
        chain->addDelegate(toolEventTracker, ZVView::toolEventTrackerPriority, ZVView::toolEventTrackerName);
        chain->addDelegate(shortcuts, ZVView::viewShortcutsTrackerPriority, ZVView::viewShortcutsTrackerName);
        // Taken out so that the rulers tracker does not take part in handling the events meant for
        // the two trackers added above.
        chain->removeDelegateWithName(ZVView::rulersTrackerName);
        toolsController().setMainView(view.get());
    }

    // Needs a selected tool, as the result is used without a null check.
    QString selectedClass() { return toolsController().selectedTool()->className(); }

    // Both stay null until makeToolsView has run; they are kept here so tests can reach the same
    // trackers the chain holds.
    std::shared_ptr<ZVToolEventTracker> toolEventTracker;
    std::shared_ptr<ZVViewShortcutsTracker> shortcuts;
};

} // namespace toolstest
