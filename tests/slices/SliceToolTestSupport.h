#pragma once

// A document window whose palette tool is the slice tool, with snapping off
// and the info labels on; gestures sent to the tool as the trackers send
// them, or as real mouse and key events to the canvas.

#include "SlicesCanvasTestSupport.h"

#include "app/ZVShellServices.h"
#include "controls/ZVInfoLabelsController.h"
#include "platform/KeyCodes.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "render/ZVView.h"
#include "slices/ZVSliceTool.h"
#include "tools/ZVKeyboardState.h"
#include "tools/ZVToolsController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <dlfcn.h>

namespace slicestooltest {

using Slice = ZVSliceTool::Slice;

// The action tips shown, in order.
class RecordedActionTips : public ZVShellActionTips {
public:
    void startAnimationWithZVDocument(platform::Document*, const QString& message) override { messages.push_back(message); }
    std::vector<QString> messages;
};

// Option held on the X server itself, which the tool reads as the live
// modifier state: through the XTest extension, found at run time.
class HeldOption {
public:
    HeldOption()
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        void* xtest = ::dlopen("libXtst.so.6", RTLD_NOW);
        void* xlib = ::dlopen("libX11.so.6", RTLD_NOW);
        m_display = x11 ? x11->display() : nullptr;
        if (xtest && xlib) {
            m_fakeKey = reinterpret_cast<FakeKeyEvent>(::dlsym(xtest, "XTestFakeKeyEvent"));
            m_flush = reinterpret_cast<Flush>(::dlsym(xlib, "XFlush"));
        }
    }
    ~HeldOption() { set(false); }
    bool usable() const { return m_display && m_fakeKey && m_flush; }
    // Answers whether the state reached the application.
    bool set(bool down)
    {
        if (!usable() || down == m_down)
            return down == m_down;
        m_fakeKey(m_display, *platform::KeyCodes::x11KeycodeFromMac(platform::MacKey::Option), down, 0);
        m_flush(m_display);
        m_down = down;
        return QTest::qWaitFor([down] {
            return bool(ZVKeyboardState::currentModifierFlags() & ZVModifiers::option) == down;
        });
    }

private:
    using FakeKeyEvent = int (*)(void*, unsigned, int, unsigned long);
    using Flush = int (*)(void*);
    void* m_display = nullptr;
    FakeKeyEvent m_fakeKey = nullptr;
    Flush m_flush = nullptr;
    bool m_down = false;
};

class SliceToolFixture : public slicestest::SlicesCanvasFixture {
protected:
    void SetUp() override
    {
        SlicesCanvasFixture::SetUp();
        if (IsSkipped())
            return;
        ZVViewCollaborators collaborators = ZVView::collaborators();
        addToolsCollaborators(collaborators);
        ZVView::setCollaborators(std::move(collaborators));
        platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
        for (const char* key : {"ZVSnapToDocumentBounds", "ZVSnapToLayers", "ZVSnapToGuides", "ZVSnapToSlices", "ZVSnapToGrid"})
            defaults.setBool(false, QString::fromLatin1(key));
        defaults.setBool(true, QStringLiteral("preferences_general_infoLabelsEnabled"));
        ZVShellService<ZVShellActionTips>::install(&tips);
        ZVSliceTool::installInToolsController();
        ZVToolsController::resetSharedInstance();
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            ZVShellService<ZVShellActionTips>::install(nullptr);
            ZVKeyboardState::forgetAllKeys();
            documents.clear();
            ZVToolsController::resetSharedInstance();
            ZVToolsController::removeAllToolMakers();
        }
        SlicesCanvasFixture::TearDown();
    }

    // The image in its window with the slice tool chosen in the palette and
    // the slices shown; the tool, not the fixture, installs the drawing.
    void show(platform::Size size, float zoom = 1, QSize windowSize = {700, 600})
    {
        open(size, zoom, windowSize);
        chain()->removeDelegateWithName(ZVSlicesController::slicesTrackerName);
        document->setRulersValue(true, ZVSliceTool::slicesVisibleKey);
        ZVToolsController::sharedInstance().setMainView(view);
        ZVToolsController::sharedInstance().switchToToolAndUpdateInterface(ZVSliceTool::staticClassName);
        tool = ZVSliceTool::paletteSliceTool();
        ASSERT_NE(tool, nullptr);
        ASSERT_EQ(ZVToolsController::sharedInstance().selectedTool(), tool);
    }

    // The view point of an image point (y down) at the view's zoom.
    platform::Point viewPoint(double x, double y) const
    {
        const double z = view->zoom();
        return {x * z, (view->baseSize().height - y) * z};
    }
    static ZVViewEvent event(ZVViewEvent::Type type, platform::Point at, quint32 flags = 0)
    {
        ZVViewEvent e;
        e.type = type;
        e.locationInView = at;
        e.modifierFlags = flags;
        return e;
    }
    // Sent to the tool as the tool tracker sends them (view points).
    void down(platform::Point at, quint32 flags = 0)
    {
        tool->mouseDownAt(at, flags, event(ZVViewEvent::Type::LeftMouseDown, at, flags), *view);
    }
    void dragTo(platform::Point at, quint32 flags = 0)
    {
        tool->mouseDraggedTo(at, flags, event(ZVViewEvent::Type::LeftMouseDragged, at, flags), *view);
    }
    void up(platform::Point at, quint32 flags = 0)
    {
        tool->mouseUpAt(at, flags, event(ZVViewEvent::Type::LeftMouseUp, at, flags), *view);
        endTurn();
    }
    void gesture(platform::Point from, platform::Point to, quint32 flags = 0)
    {
        down(from, flags);
        dragTo(to, flags);
        up(to, flags);
    }

    // Real events to the canvas, at a view point.
    void sendMouse(QEvent::Type type, platform::Point at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        const QPointF widgetPoint = view->widgetPointFromViewPoint(at);
        const QPoint global = view->mapToGlobal(widgetPoint.toPoint());
        QCursor::setPos(global);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, widgetPoint, QPointF(global), button, buttons, modifiers);
        QApplication::sendEvent(view, &e);
        endTurn();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(view, &release);
        endTurn();
    }

    static void endTurn() { platform::RunLoop::runPendingActionsForTesting(); }
    platform::UndoManager& undo() const { return *document->undoManager(); }
    static QString label()
    {
        const auto shown = ZVInfoLabelsController::sharedInstance()->currentlyDisplayedAttributedString();
        return shown ? shown->string : QString();
    }
    bool sliceDrawingInstalled() const { return chain()->hasDelegateWithName(ZVSlicesController::slicesTrackerName); }
    bool previewInstalled() const { return chain()->hasDelegateWithName(ZVSlicesController::slicesPreviewName); }
    std::vector<platform::Rect> rects() const
    {
        std::vector<platform::Rect> out;
        for (const Slice& slice : slices->slices())
            out.push_back(slice->rect);
        return out;
    }

    ZVSliceTool* tool = nullptr;
    RecordedActionTips tips;
};

} // namespace slicestooltest
