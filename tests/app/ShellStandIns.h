#pragma once

// Recording stand-ins for the controllers above the application shell, and
// stand-ins for the canvas and text views the application recognises by
// their class names.

#include "app/ZVShellServices.h"
#include "document/ZVDocumentServices.h"
#include "AppTestSupport.h"
#include "AppTestWindows.h"
#include "app/ZVDocumentController.h"
#include "document/ZVDocument.h"
#include "platform/KeyCodes.h"
#include "render/ZVView.h"
#include "model/IMBitmapLayer.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTest>
#include <QStringList>
#include <QWidget>

namespace zvtest {

// Every call is noted by name, in order.
struct CallLog {
    QStringList calls;
    void note(const QString& call) { calls.append(call); }
    bool has(const QString& call) const { return calls.contains(call); }
};

class RecordingTools : public ZVShellTools {
public:
    explicit RecordingTools(CallLog& log) : m_log(log) {}

    ToolKind kind = ToolKind::Other;
    bool transform = false;
    bool gradient = false;
    bool crop = false;
    bool editingMenusOff = false;
    bool selectionDrawingDisabled = false;
    bool saveForWeb = false;
    bool hasCanvas = false;
    std::vector<QVariantMap> fills;

    ToolKind selectedToolKind() const override { return kind; }
    bool transformIsActive() const override { return transform; }
    bool isGradientActive() const override { return gradient; }
    bool hasCropInProgress() const override { return crop; }
    bool shouldDisableEditingMenuItems() const override { return editingMenusOff; }
    bool isSaveForWebInProgress() const override { return saveForWeb; }
    bool isSelectionDrawingDisabled() const override { return selectionDrawingDisabled; }
    void setSelectionDrawingDisabled(bool disabled) override
    {
        selectionDrawingDisabled = disabled;
        m_log.note(QStringLiteral("setSelectionDrawingDisabled"));
    }
    bool canvasFlagsChanged(quint32) override
    {
        m_log.note(QStringLiteral("canvasFlagsChanged"));
        return hasCanvas;
    }
    void fixAutoselectLayer() override { m_log.note(QStringLiteral("fixAutoselectLayer")); }
    void restoreOldToolFromMove() override { m_log.note(QStringLiteral("restoreOldToolFromMove")); }
    void saveCurrentSelectedTabSettings() override { m_log.note(QStringLiteral("saveCurrentSelectedTabSettings")); }
    void TT_saveLastTypingAttributes() override { m_log.note(QStringLiteral("TT_saveLastTypingAttributes")); }
    void selectPreviousGradientType() override { m_log.note(QStringLiteral("selectPreviousGradientType")); }
    void selectNextGradientType() override { m_log.note(QStringLiteral("selectNextGradientType")); }
    void selectPreviousGradientBlendMode() override { m_log.note(QStringLiteral("selectPreviousGradientBlendMode")); }
    void fillOkAction(const QVariantMap& options) override
    {
        fills.push_back(options);
        m_log.note(QStringLiteral("fillOkAction"));
    }

private:
    CallLog& m_log;
};

class RecordingLayers : public ZVShellLayers {
public:
    explicit RecordingLayers(CallLog& log) : m_log(log) {}

    ZVLayerList all;
    ZVLayerList selected;
    bool document = false;
    bool maskSelected = false;

    bool hasDocument() const override { return document; }
    ZVLayerList layers() const override { return all; }
    ZVLayerList selectedLayers() const override { return selected; }
    ZVLayerList outlineRows() const override { return all; }
    ZVLayerList selectedLayersForPropertiesChangingWithMasksFiltered() const override { return selected; }
    ZVLayerList selectedLayersForPropertiesChanging() const override { return selected; }
    std::shared_ptr<IMBaseLayer> selectedLayerForPropertiesChanging() const override
    {
        return selected.empty() ? nullptr : selected.front();
    }
    bool isCurrentSelectionMaskLayer() const override { return maskSelected; }
    bool canRemove() const override { return true; }
    void selectLayers(const ZVLayerList& layers) override
    {
        selected = layers;
        m_log.note(QStringLiteral("selectLayers"));
    }
    bool selectPreviousVisibleLayer() override
    {
        m_log.note(QStringLiteral("selectPreviousVisibleLayer"));
        return true;
    }
    bool selectNextVisibleLayer() override
    {
        m_log.note(QStringLiteral("selectNextVisibleLayer"));
        return true;
    }
    void togglePreserveTransparency() override { m_log.note(QStringLiteral("togglePreserveTransparency")); }
    void addLayer() override { m_log.note(QStringLiteral("addLayer")); }
    void perform(const QString& command, int) override { m_log.note(command); }

private:
    CallLog& m_log;
};

class RecordingBrushes : public ZVShellBrushes {
public:
    explicit RecordingBrushes(CallLog& log) : m_log(log) {}
    bool importBrushesFromFile(const QString& path, int index, bool createNew) override
    {
        m_log.note(QStringLiteral("importBrushes %1 %2 %3").arg(path).arg(index).arg(createNew));
        return true;
    }
    bool importPhotoshopBrushesFromFile(const QString& path, int index, bool moreComing, bool createNew) override
    {
        m_log.note(QStringLiteral("importPhotoshopBrushes %1 %2 %3").arg(path).arg(index).arg(createNew));
        return false;
    }
    void decreaseCurrentBrushSize() override { m_log.note(QStringLiteral("decreaseCurrentBrushSize")); }
    void decreaseCurrentBrushHardness() override { m_log.note(QStringLiteral("decreaseCurrentBrushHardness")); }
    void closeBrushEditorIfOpened() override { m_log.note(QStringLiteral("closeBrushEditorIfOpened")); }
    void saveBrushes() override { m_log.note(QStringLiteral("saveBrushes")); }

private:
    CallLog& m_log;
};

class RecordingGradients : public ZVShellGradientLibrary {
public:
    explicit RecordingGradients(CallLog& log) : m_log(log) {}
    bool importGradientsFromFile(const QString& path, int index, bool createNew) override
    {
        m_log.note(QStringLiteral("importGradients %1 %2").arg(path).arg(index));
        return true;
    }

private:
    CallLog& m_log;
};

class RecordingActionTips : public ZVShellActionTips {
public:
    explicit RecordingActionTips(CallLog& log) : m_log(log) {}
    void startAnimationWithZVDocument(platform::Document*, const QString& message) override
    {
        m_log.note(QStringLiteral("tip ") + message);
    }

private:
    CallLog& m_log;
};

class RecordingColors : public ZVShellColors {
public:
    explicit RecordingColors(CallLog& log) : m_log(log) {}
    void save() override { m_log.note(QStringLiteral("saveColors")); }

private:
    CallLog& m_log;
};

class RecordingWindows : public ZVShellWindows {
public:
    explicit RecordingWindows(CallLog& log) : m_log(log) {}
    void perform(const QString& command, int tag = 0) override { m_log.note(command); }
    void setRulersUnitOfOpenDocuments(int unitCode) override { m_log.note(QStringLiteral("rulersUnit %1").arg(unitCode)); }

private:
    CallLog& m_log;
};

// A live text layer.
class TextLayerStandIn : public IMBitmapLayer {
public:
    TextLayerStandIn(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
        : IMBitmapLayer(key, std::move(holder), name) {}
    static std::shared_ptr<TextLayerStandIn> create()
    {
        return std::make_shared<TextLayerStandIn>(ConstructionKey{}, ZVLayerPixelsHolder::smallHolder(), "Text");
    }
    bool isTextLayer() const override { return true; }
};

// Records the application-modal alerts instead of showing them.
class RecordingDocumentController : public ZVDocumentController {
public:
    struct Alert {
        QString title;
        QString message;
    };
    std::vector<Alert> alerts;

protected:
    void runAlertModalWithMessage(const QString& message, const QString& title) override
    {
        alerts.push_back({title, message});
    }
};

// A document window's controller over any window and canvas (not owned).
class DocumentWindowController : public ZVDocumentWindowController {
public:
    explicit DocumentWindowController(QWidget* window, ZVDocumentCanvasView* view = nullptr)
        : m_window(window), m_view(view) {}
    QWidget* window() const override { return m_window; }
    ZVDocumentCanvasView* mainView() const override { return m_view; }
    void setRulersVisible(bool) override {}
    void resizeWindowToFitImage() override {}
    void imageChanged(const void*) override {}
    platform::Rect windowFrame() const override { return {}; }
    void setWindowFrame(const platform::Rect&) override {}
    platform::Size windowMinSize() const override { return {}; }
    platform::Size windowMaxSize() const override { return {}; }
    platform::Rect constrainFrameRectToScreen(const platform::Rect& frame) const override { return frame; }
    platform::Rect mainScreenVisibleFrame() const override { return {}; }
    bool isInFullScreen() const override { return false; }
    void setFullScreen(bool) override {}

private:
    QWidget* m_window;
    ZVDocumentCanvasView* m_view;
};

// Installs every recorder for the life of the object.
struct InstalledStandIns {
    CallLog log;
    RecordingTools tools{log};
    RecordingLayers layers{log};
    RecordingBrushes brushes{log};
    RecordingGradients gradients{log};
    RecordingActionTips tips{log};
    RecordingColors colors{log};

    InstalledStandIns()
    {
        ZVShellService<ZVShellTools>::install(&tools);
        ZVShellService<ZVShellLayers>::install(&layers);
        ZVShellService<ZVShellBrushes>::install(&brushes);
        ZVShellService<ZVShellGradientLibrary>::install(&gradients);
        ZVShellService<ZVShellActionTips>::install(&tips);
        ZVShellService<ZVShellColors>::install(&colors);
    }
    ~InstalledStandIns()
    {
        ZVShellService<ZVShellTools>::install(nullptr);
        ZVShellService<ZVShellLayers>::install(nullptr);
        ZVShellService<ZVShellBrushes>::install(nullptr);
        ZVShellService<ZVShellGradientLibrary>::install(nullptr);
        ZVShellService<ZVShellActionTips>::install(nullptr);
        ZVShellService<ZVShellColors>::install(nullptr);
    }
};

} // namespace zvtest

namespace zvtest {

// What a widget was given by normal dispatch, in order.
class EventRecorder : public QObject {
public:
    QStringList received;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            received.append(QStringLiteral("keyDown"));
        else if (event->type() == QEvent::KeyRelease)
            received.append(QStringLiteral("keyUp"));
        else if (event->type() == QEvent::MouseMove)
            received.append(QStringLiteral("mouseMoved"));
        else if (event->type() == QEvent::MouseButtonPress)
            received.append(QStringLiteral("mouseDown"));
        else if (event->type() == ZVApplication::FlagsChangedEvent::eventType())
            received.append(QStringLiteral("flagsChanged"));
        return false;
    }
};

} // namespace zvtest

namespace zvtest {

// A document whose window is the main document window, with the focus on its canvas.
struct DocumentWithCanvas {
    ZVDocumentWindow window;
    ZVView canvas{&window};
    EventRecorder recorder;
    QStringList& received = recorder.received;
    std::shared_ptr<ZVDocument> document;

    // Shows the window and adds the document to the controller; false when
    // the window never became key or the canvas never had the focus.
    bool show(ZVDocumentController& controller)
    {
        window.resize(300, 200);
        canvas.resize(200, 150);
        canvas.installEventFilter(&recorder);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        canvas.setFocus();
        if (!waitFor([this] { return QApplication::focusWidget() == &canvas; })
            || !waitFor([] { return app().lastActiveDocumentWindow() != nullptr; }))
            return false;
        document = std::make_shared<ZVDocument>();
        document->addWindowController(std::make_shared<DocumentWindowController>(&window));
        controller.addDocument(document);
        received.clear();
        return true;
    }

    // A key pressed at a position of the keyboard: the X11 keycode of the
    // key that lies there on a US keyboard, with whatever the layout types.
    void pressKeyAt(quint16 macKeyCode, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text = {},
                    QWidget* receiver = nullptr)
    {
        sendKeyAt(QEvent::KeyPress, macKeyCode, key, modifiers, text, receiver);
    }
    void releaseKeyAt(quint16 macKeyCode, Qt::Key key, Qt::KeyboardModifiers modifiers, QWidget* receiver = nullptr)
    {
        sendKeyAt(QEvent::KeyRelease, macKeyCode, key, modifiers, {}, receiver);
    }
    void sendKeyAt(QEvent::Type type, quint16 macKeyCode, Qt::Key key, Qt::KeyboardModifiers modifiers,
                   const QString& text, QWidget* receiver)
    {
        const quint32 scanCode = platform::KeyCodes::x11KeycodeFromMac(macKeyCode).value_or(0);
        EXPECT_NE(scanCode, 0u) << macKeyCode;
        QKeyEvent event(type, key, modifiers, scanCode, 0, 0, text);
        QApplication::sendEvent(receiver ? receiver : &canvas, &event);
    }
    bool canvasGotKey() const { return received.contains(QStringLiteral("keyDown")); }
};

} // namespace zvtest
