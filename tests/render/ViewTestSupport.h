/*
 * Lets a test drive a real ZVView and see what it asks of its surroundings. ViewFixture::makeView
 * installs factories on IMMagickWand and ZVView, builds the model and the view, and keeps handles
 * to the objects the factories made. Events arriving at StandInChain are offered to its delegates
 * in order. Delegates, tools, document and controller append to the one log behind calls(), so
 * order can be compared across objects, while counters and public fields hold the rest. The
 * factories must be installed before the view is constructed, and TearDown removes them once the
 * view is gone.
 */
#pragma once

// Stand-ins for what the canvas view talks to before the window, tools and
// application folders exist: a delegate chain with the prioritised offering
// and the mouse-down responder, recording delegates and tools, a tools
// controller, a window controller with its document, and a clip view that
// scrolls. A fixture installs them and makes a view over a small document.

#include "../model/SelectionTestSupport.h"
#include "RenderTestSupport.h"
#include "render/ZVView.h"
#include "render/ZVViewCollaborators.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace viewtest {

// Every call a delegate or tool received, in order: "<name>.<operation>".
inline std::vector<std::string>& calls()
{
    // A static inside an inline function is one object for the whole program, so all sources
    // including this header share the log. It outlives a test, which is why the fixture clears it
    // in SetUp.
    static std::vector<std::string> log;
    return log;
}

// A selection model whose answer to hasSelection the test sets.
class TestSelection : public selectiontest::StandInSelectionServices {
public:
    bool hasSelection() const override { return selected; }
    // The fixture keeps a shared pointer to the selection it gives the model, so a test can flip
    // this after the model exists.
    bool selected = false;
};

// The handles flag is the answer to the event and draw calls. With false the delegate logs the
// offer and lets the chain go on to the next one, with true it ends the offering.
class RecordingDelegate : public ZVViewInterfaceDelegate {
public:
    explicit RecordingDelegate(std::string name, bool handles = false) : name(std::move(name)), handles(handles) {}

    bool record(const char* operation)
    {
        // Logs before answering, so declined offers appear in the log too.
        calls().push_back(name + "." + operation);
        return handles;
    }
    bool mouseDown(const ZVViewEvent&) override { return record("mouseDown"); }
    bool mouseDragged(const ZVViewEvent&) override { return record("mouseDragged"); }
    bool mouseUp(const ZVViewEvent&) override { return record("mouseUp"); }
    bool mouseMoved(const ZVViewEvent&) override { return record("mouseMoved"); }
    bool scrollWheel(const ZVViewEvent&) override { return record("scrollWheel"); }
    bool keyDown(const ZVViewEvent&) override { return record("keyDown"); }
    bool keyUp(const ZVViewEvent&) override { return record("keyUp"); }
    bool flagsChanged(const ZVViewEvent&) override { return record("flagsChanged"); }
    bool getCurrentCursor(ZVViewCursor* cursor) override
    {
        // Without a cursor set the delegate declines and leaves the caller's value untouched. The
        // member needs this-> because the parameter has the same name. The call is not logged.
        if (!this->cursor)
            return false;
        *cursor = this->cursor;
        return true;
    }
    bool wantsAutoscrollHandlingWithPointer(bool* wants) override
    {
        // Writes only true, so the caller has to initialise the flag: when the delegate declines,
        // the old value stands.
        if (wantsAutoscroll)
            *wants = true;
        return wantsAutoscroll;
    }
    bool viewDrawRect(const ZVViewDrawContext& context) override
    {
        // Keeps a copy of the context so that a test can look at it after the draw has returned.
        lastDraw = context;
        return record("draw");
    }
    void setZVView(ZVView* view) override { this->view = view; }

    std::string name;
    bool handles;
    bool wantsAutoscroll = false;
    ZVViewCursor cursor;
    // Not owned. The chain sets it when the delegate is added and clears it on removal or when the
    // view goes away.
    ZVView* view = nullptr;
    ZVViewDrawContext lastDraw;
};

// The chain: descending priority, the responder first; mouse-down and
// key-down make the delegate that took them the responder, mouse-up and
// key-up clear it before they are offered.
class StandInChain : public ZVViewInterfaceChain {
public:
    struct Entry {
        // The chain shares ownership, so a delegate lives at least as long as its entry, and
        // longer when a test holds a pointer too.
        std::shared_ptr<ZVViewInterfaceDelegate> delegate;
        int priority;
        QString name;
    };

    // The name acts as a key: adding under a name already in use replaces the old delegate, which
    // loses its link to the view first.
    void addDelegate(std::shared_ptr<ZVViewInterfaceDelegate> delegate, int priority, const QString& name) override
    {
        removeDelegateWithName(name);
        // Has to come before the next line, which moves the pointer into the entry and leaves this
        // parameter empty.
        delegate->setZVView(view);
        entries.push_back({std::move(delegate), priority, name});
        // A stable sort keeps equal priorities in the order they were added. Adding A at 5, B at
        // 10 and C at 5 gives B, A, C.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.priority > b.priority; });
    }
    void removeDelegateWithName(const QString& name) override
    {
        // The predicate also does the clean-up for the entry it removes. That works because the
        // standard library applies it exactly once to each element.
        std::erase_if(entries, [&](const Entry& e) {
            if (e.name != name)
                return false;
            // The responder is a raw pointer to a delegate owned by an entry. Dropping it here
            // keeps it from dangling once the entry releases the delegate.
            if (e.delegate.get() == responder)
                responder = nullptr;
            e.delegate->setZVView(nullptr);
            return true;
        });
    }
    bool hasDelegateWithName(const QString& name) const override
    {
        return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    }

    // Asks the delegates one by one until one answers true and returns whether any did. When
    // takesResponder is set, the delegate that accepted becomes the responder; when nobody
    // accepts, the earlier responder stays.
    template <typename Call>
    bool offer(Call call, bool takesResponder)
    {
        // The order is collected first, so a delegate that changes the entries during its call
        // does not upset this loop. The pointers own nothing, so a delegate still waiting for its
        // turn must stay alive until the loop ends.
        std::vector<ZVViewInterfaceDelegate*> order;
        if (responder)
            order.push_back(responder);
        // The responder is already at the front and is skipped here, so it is not offered the same
        // event twice.
        for (const Entry& e : entries)
            if (e.delegate.get() != responder)
                order.push_back(e.delegate.get());
        for (ZVViewInterfaceDelegate* d : order) {
            if (call(*d)) {
                if (takesResponder)
                    responder = d;
                return true;
            }
        }
        return false;
    }

    bool mouseDown(const ZVViewEvent& e) override { return offer([&](auto& d) { return d.mouseDown(e); }, true); }
    bool mouseDragged(const ZVViewEvent& e) override { return offer([&](auto& d) { return d.mouseDragged(e); }, false); }
    // Suppose A has priority 10 and declines the mouse-down, and B has 5 and takes it. Drags then
    // go to B first, but the mouse-up goes to A first, because the responder is gone by then and
    // plain priority decides.
    bool mouseUp(const ZVViewEvent& e) override
    {
        responder = nullptr;
        return offer([&](auto& d) { return d.mouseUp(e); }, false);
    }
    bool mouseMoved(const ZVViewEvent& e) override { return offer([&](auto& d) { return d.mouseMoved(e); }, false); }
    bool scrollWheel(const ZVViewEvent& e) override { return offer([&](auto& d) { return d.scrollWheel(e); }, false); }
    bool keyDown(const ZVViewEvent& e) override { return offer([&](auto& d) { return d.keyDown(e); }, true); }
    bool keyUp(const ZVViewEvent& e) override
    {
        // As with mouse-up, the key-up is offered by priority alone, even when a lower delegate
        // took the key-down.
        responder = nullptr;
        return offer([&](auto& d) { return d.keyUp(e); }, false);
    }
    bool flagsChanged(const ZVViewEvent& e) override { return offer([&](auto& d) { return d.flagsChanged(e); }, false); }
    bool redrawViewDueToChanges() override
    {
        // Counted here and not passed on to the delegates, so a RecordingDelegate shows no trace
        // of it. The zoom and tool changes below stop here as well.
        ++redrawsDueToChanges;
        return false;
    }
    bool viewZoomChanged() override
    {
        ++zoomChanges;
        return false;
    }
    bool didChangeToolTo(ZVViewTool*) override
    {
        calls().push_back("chain.didChangeToolTo");
        return false;
    }
    void getCurrentCursor(ZVViewCursor* cursor) override
    {
        // The result of the offer is dropped: if no delegate supplies a cursor, the caller keeps
        // the value it passed in. The current responder is asked first here as well.
        offer([&](auto& d) { return d.getCurrentCursor(cursor); }, false);
    }
    void wantsAutoscrollHandling(bool* wants) override
    {
        offer([&](auto& d) { return d.wantsAutoscrollHandlingWithPointer(wants); }, false);
    }
    void fitInWindowSize(platform::Size* size) override
    {
        // RecordingDelegate does not override this call, so such a delegate answers with the
        // default of its base class.
        offer([&](auto& d) { return d.fitInWindowSizePointer(size); }, false);
    }
    void viewDrawRect(const ZVViewDrawContext& context) override
    {
        // Drawing runs from the lowest priority to the highest, so the highest is painted last and
        // ends up on top. A delegate answering true stops the pass, and those of higher priority
        // then do not draw. The responder has no influence here.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->delegate->viewDrawRect(context))
                return;
    }
    void zvViewWillDealloc() override
    {
        // Tests may hold delegates longer than the view lives, so their links are cleared. The
        // entries themselves stay.
        for (const Entry& e : entries)
            e.delegate->setZVView(nullptr);
        view = nullptr;
    }

    ZVView* view = nullptr;
    std::vector<Entry> entries;
    // Points into one of the entries and owns nothing; null means events are offered by priority
    // alone.
    ZVViewInterfaceDelegate* responder = nullptr;
    int redrawsDueToChanges = 0;
    int zoomChanges = 0;
};

class RecordingTool : public ZVViewTool {
public:
    explicit RecordingTool(std::string name) : name(std::move(name)) {}

    // One event as the tool saw it. Only the event's type is kept, not the event, so nothing here
    // refers to an object that has gone.
    struct Call {
        std::string operation;
        platform::Point point;
        ZVViewEvent::Type type;
    };

    // Records the call twice: in the tool's own list with point and type, and in the shared log by
    // name, where its order relative to other objects shows. The quint32 argument of the callers
    // is not recorded.
    void note(const char* operation, platform::Point point, const ZVViewEvent& event)
    {
        received.push_back({operation, point, event.type});
        calls().push_back(name + "." + operation);
    }
    void mouseDownAt(platform::Point p, quint32, const ZVViewEvent& e, ZVView&) override { note("mouseDownAt", p, e); }
    void mouseDraggedTo(platform::Point p, quint32, const ZVViewEvent& e, ZVView&) override
    {
        note("mouseDraggedTo", p, e);
    }
    void mouseUpAt(platform::Point p, quint32, const ZVViewEvent& e, ZVView&) override { note("mouseUpAt", p, e); }
    void keyDownAtPoint(platform::Point p, quint32, const ZVViewEvent& e, ZVView&) override
    {
        note("keyDownAtPoint", p, e);
    }
    bool acceptsFirstMouse(const ZVViewEvent&) override { return false; }
    bool isToolBusy() override { return busy; }
    bool isGradientActive() override { return gradientActive; }
    bool supportsCanvasEditing() override { return canvasEditing; }
    void _cropFromSelectionContextualMenu() override { calls().push_back(name + ".crop"); }

    std::string name;
    std::vector<Call> received;
    // These flags are returned as they stand by the queries above, so a test sets the tool's state
    // directly, without events.
    bool busy = false;
    bool gradientActive = false;
    bool canvasEditing = false;
};

// Hands out whatever pointers the test has set and owns none of them. Until then the tools are
// null, so a view made by the fixture starts without a selected tool.
class StandInTools : public ZVViewToolsController {
public:
    ZVViewTool* selectedTool() override { return selected; }
    ZVViewTool* gradientTool() override { return gradient; }
    ZVViewTool* cropTool() override { return crop; }
    void updateZoomSliderWithView(ZVView&) override { ++sliderUpdates; }

    ZVViewTool* selected = nullptr;
    ZVViewTool* gradient = nullptr;
    ZVViewTool* crop = nullptr;
    int sliderUpdates = 0;
};

class StandInDocument : public ZVViewDocument {
public:
    QVariant rulersDictionaryValueForKey(const QString& key) const override { return rulers.value(key); }
    void setRulersValue(const QVariant& value, const QString& key) override
    {
        // An invalid QVariant removes the key, so a later read returns an invalid value again,
        // just as for a key that was not set.
        if (value.isValid())
            rulers.insert(key, value);
        else
            rulers.remove(key);
    }
    void refineSelection() override { calls().push_back("document.refineSelection"); }
    // The tag becomes part of the log entry, so tag 3 is logged as "document.showFillPanel 3".
    void showFillPanel(int tag) override { calls().push_back("document.showFillPanel " + std::to_string(tag)); }
    void showStrokePanel(int tag) override { calls().push_back("document.showStrokePanel " + std::to_string(tag)); }
    void slicesIgnoreNextRedraw() override { ++slicesIgnores; }
    QVariantList guides() const override
    {
        // Counts reads so that a test can tell whether the view fetched the guides again. The
        // counter is mutable because this getter is const.
        ++guidesReads;
        // Guides live in the same map as the ruler values, so setRulersValue with this key changes
        // them. Without the key the list is empty.
        return rulers.value("ZVGuidesArrayKey").toList();
    }
    QColor guidesColor() const override { return guideColor; }
    QColor gridColor() const override { return gridLineColor; }
    float unitConversionFactorFromIndex(std::int32_t, std::uint64_t orientation) const override
    {
        // The unit index is ignored. Orientation 0 gets the factor across and any other value the
        // factor down.
        return orientation == 0 ? factorAcross : factorDown;
    }
    platform::Point rulersOffset() const override { return offset; }
    std::vector<ZVViewSlice> slices() const override { return sliceList; }

    QVariantMap rulers;
    int slicesIgnores = 0;
    mutable int guidesReads = 0;
    QColor guideColor = QColor(0, 255, 0);
    QColor gridLineColor = QColor(255, 0, 0);
    float factorAcross = 1;
    float factorDown = 1;
    platform::Point offset;
    std::vector<ZVViewSlice> sliceList;
};

class StandInWindowController : public ZVViewWindowController {
public:
    ZVViewDocument* viewDocument() override { return &document; }
    IMMagickWand* magickWand() override { return model; }
    // Only an address to compare against: the controller's own pointer stands for the content
    // view, and the void type keeps callers from using it as a widget.
    const void* windowContentView() const override { return this; }
    void imageChanged(const void*) override { ++imageChanges; }
    void setRulersVisible(bool visible) override { rulersVisibleSet = visible; }
    bool transformIsActive() const override { return transformActive; }
    bool isInFullScreen() const override { return fullScreen; }
    QMenu* transformContextualMenu() override;
    void editDeselect() override { calls().push_back("controller.editDeselect"); }
    void editInvert() override { calls().push_back("controller.editInvert"); }
    void layerViaCopy() override { calls().push_back("controller.layerViaCopy"); }
    void layerViaCut() override { calls().push_back("controller.layerViaCut"); }
    void menu_edit_transform_begin(int tag) override
    {
        calls().push_back("controller.transform " + std::to_string(tag));
    }

    // Not owned. The fixture points it at its model in makeView; before that magickWand() answers
    // null.
    IMMagickWand* model = nullptr;
    StandInDocument document;
    int imageChanges = 0;
    // Optional, so that a test can tell a view that did not set the visibility from one that set
    // it to false.
    std::optional<bool> rulersVisibleSet;
    bool transformActive = false;
    bool fullScreen = false;
};

// A clip view over a plain widget: its bounds' origin is the scroll position,
// kept within the canvas; a smaller canvas sits at the origin.
class StandInClipView : public ZVViewClipView {
public:
    explicit StandInClipView(QWidget* widget) : m_widget(widget) {}

    QWidget* widget() override { return m_widget; }
    platform::Rect bounds() const override
    {
        // The size is read from the widget on each call, so resizing the clip widget takes effect
        // at once.
        return {scroll, {double(m_widget->width()), double(m_widget->height())}};
    }
    platform::Rect documentVisibleRect() const override { return view ? view->visibleRect() : platform::zeroRect; }
    // Limits each axis to the range from 0 to canvas minus clip. A canvas 500 wide in a clip 200
    // wide allows x from 0 to 300. For a canvas 100 wide the difference is -100, which max lifts
    // to 0, so the only position is 0 and clamp still gets a valid range.
    platform::Point constrainScrollPoint(platform::Point p) const override
    {
        const platform::Size document = view ? view->frame().size : platform::Size{};
        const platform::Size size = bounds().size;
        return {std::clamp(p.x, 0.0, std::max(0.0, document.width - size.width)),
                std::clamp(p.y, 0.0, std::max(0.0, document.height - size.height))};
    }
    // Stores the point as given; a caller that needs it kept within the canvas passes it through
    // constrainScrollPoint first, as autoscroll does.
    void scrollToPoint(platform::Point p) override
    {
        scroll = p;
        // Passes the view its own current origin, so the canvas stays where it is and only the
        // scroll position differs.
        if (view)
            view->setFrameOrigin(view->frame().origin);
    }
    bool autoscroll(const ZVViewEvent&) override
    {
        const platform::Point before = scroll;
        // Moves to the right by a fixed step whatever the event says, and answers whether anything
        // moved. With a limit of 300 and a step of 10, x = 295 goes to 300 and answers true, and
        // the next call stays at 300 and answers false.
        scrollToPoint(constrainScrollPoint({scroll.x + autoscrollStep, scroll.y}));
        return scroll != before;
    }
    void scrollWheel(const ZVViewEvent&) override { ++wheelScrolls; }
    bool rulersVisible() const override { return rulers; }
    bool hasScrollView() const override { return scrollView; }

    // Set by the fixture after both objects exist and not owned. While it is null the clip view
    // only stores scroll positions and reports an empty visible rectangle.
    ZVView* view = nullptr;
    platform::Point scroll;
    double autoscrollStep = 10;
    int wheelScrolls = 0;
    bool rulers = false;
    bool scrollView = true;

private:
    QWidget* m_widget;
};

// Installs the stand-ins, makes a document of the given size and a view
// over it inside a clip widget of `clipSize`.
class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override { calls().clear(); }
    void TearDown() override
    {
        // The view goes before the clip widget it was created with as parent, because a Qt parent
        // deletes its children and the unique pointer would then delete the view a second time.
        view.reset();
        clipWidget.reset();
        // The factories capture this fixture, so they must not stay installed after it is
        // destroyed.
        ZVView::setCollaborators({});
        IMMagickWand::setCollaborators(previousModelCollaborators);
    }

    // Showing an OpenGL widget needs a display with OpenGL, which the
    // offscreen platform of a run without one does not give.
    static bool canShowOpenGL() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

    // The three trackers the view installs are recording delegates.
    void makeView(platform::Size imageSize, QSize clipSize, bool withClipView = true)
    {
        previousModelCollaborators = IMMagickWand::setCollaborators(
            {.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); },
             .makeSelectionController = [this] { return selection; }});
        model = std::make_unique<IMMagickWand>();
        // The image starts at 1 × 1 and gets its real size afterwards. Removing the sublayers then
        // leaves an empty root, so a test sees only the layers it adds.
        model->newImageWithSize({1, 1}, 72, 1, nullptr, true);
        model->setImageSize(imageSize);
        model->rootLayer()->removeAllSublayers();
        controller.model = model.get();

        ZVViewCollaborators c;
        // Ownership goes to whoever called the factory, and the fixture keeps only a raw pointer,
        // which is valid as long as that owner keeps the chain.
        c.makeViewInterfaceController = [this](ZVView& v) {
            auto made = std::make_unique<StandInChain>();
            // Has to be set before delegates are added, because addDelegate passes this pointer on
            // to them.
            made->view = &v;
            chain = made.get();
            return made;
        };
        // The assignment yields the new pointer, so one expression both stores the delegate in the
        // fixture and returns it. Test and view share the same object.
        c.makeToolEventTracker = [this] { return toolTracker = std::make_shared<RecordingDelegate>("tool"); };
        c.makeViewShortcutsTracker = [this] {
            return shortcutsTracker = std::make_shared<RecordingDelegate>("shortcuts");
        };
        c.makeRulersViewTracker = [this] { return rulersTracker = std::make_shared<RecordingDelegate>("rulers"); };
        c.toolsController = [this] { return &tools; };
        c.startActionTip = [this](ZVView&, const QString& message) { tips.push_back(message); };
        // Must precede the construction of the view below, which is what these factories are for.
        ZVView::setCollaborators(std::move(c));

        clipWidget = std::make_unique<QWidget>();
        clipWidget->resize(clipSize);
        view = std::make_unique<ZVView>(withClipView ? clipWidget.get() : nullptr);
        if (withClipView) {
            clip = std::make_unique<StandInClipView>(clipWidget.get());
            // The clip view learns of its view before the view is given the clip view, so its size
            // and scroll answers are already based on the real frame.
            clip->view = view.get();
            view->setClipView(clip.get());
        } else {
            view->resize(clipSize);
        }
        view->setWindowController(&controller);
        view->setBaseSize(imageSize);
        // Controller, base size and clip view are all in place by now, so this call and the frame
        // update after it work on the finished set-up.
        view->awakeFromNib();
        view->updateFrameWithNewZoomValue();
    }

    IMMagickWand::Collaborators previousModelCollaborators;
    std::shared_ptr<TestSelection> selection = std::make_shared<TestSelection>();
    std::unique_ptr<IMMagickWand> model;
    StandInWindowController controller;
    StandInTools tools;
    StandInChain* chain = nullptr;
    // Null until the view asks the factories for its trackers, so a test reads them after
    // makeView.
    std::shared_ptr<RecordingDelegate> toolTracker, shortcutsTracker, rulersTracker;
    std::vector<QString> tips;
    std::unique_ptr<QWidget> clipWidget;
    std::unique_ptr<StandInClipView> clip;
    // Declared last, so it is destroyed first: clip view, widget, controller and model, which it
    // or its helpers point to, are still there at that moment.
    std::unique_ptr<ZVView> view;
};

inline QMenu* StandInWindowController::transformContextualMenu()
{
    // The request shows up only in the log; the null return means that no menu is supplied.
    calls().push_back("controller.transformMenu");
    return nullptr;
}

} // namespace viewtest
