/*
 * Opens a generated photo in a real window and calls the selection tool's mouse and modifier
 * handlers directly, without going through the window system's event delivery. SetUp puts
 * collaborators, defaults and shared controllers in place before it opens the document, then keeps
 * pointers to the view, selection, undo manager and tool for the tests. A gesture is a press,
 * drags and a release, and the release ends the run-loop turn. Tests can compare mask copies, the
 * selected rectangle or the info label afterwards.
 */
#pragma once

// A 400 × 300 red photo opened in its document window, with the real tools
// controller, selection model and marquee, and the tool driven by hand-made
// events at canvas view points (the tool point is the image point one lower).

#include "ToolsTestSupport.h"
#include "../window/WindowTestSupport.h"

#include "controls/ZVInfoLabelsController.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "support/TestEnvironment.h"
#include "window/ZVDocumentWindow.h"
#include "tools/ZVEllipticalSelectionTool.h"
#include "tools/ZVRectangularSelectionTool.h"
#include "tools/ZVSelectionController.h"

#include <QDir>

#include <initializer_list>

namespace marqueetest {

// The size names the file, so 400 by 300 gives marquee-400x300.png, and a second call with the
// same size writes over it.
inline QString writePhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    const QString path =
        QDir(zvtest::isolatedRoot()).filePath(QStringLiteral("marquee-%1x%2.png").arg(width).arg(height));
    image.save(path);
    return path;
}

// The mask's bytes and where they lie.
struct MaskCopy {
    // Rows follow one another without padding, so a 40 by 30 mask gives 1200 bytes.
    std::vector<std::uint8_t> bytes;
    platform::Rect rect;
    // Both members count, so the same shape at another place compares unequal.
    friend bool operator==(const MaskCopy&, const MaskCopy&) = default;
};

inline MaskCopy copyOf(const ZVSelectionController& selection)
{
    // Without a selection the mask is not read, and two such copies compare equal.
    if (!selection.hasSelection())
        return {};
    const platform::Size size = selection.maskSize();
    const std::uint8_t* mask = selection.mask();
    // The bytes are copied out, so the result still holds the old mask after the selection
    // changes, which lets a test compare before and after an undo.
    return {std::vector<std::uint8_t>(mask, mask + std::size_t(size.width) * std::size_t(size.height)),
            selection.maskRect()};
}

class MarqueeFixture : public windowtest::OpenedDocumentsFixture {
protected:
    // Where a test installs what its document is made with.
    virtual void beforeOpeningDocument() {}
    void SetUp() override
    {
        OpenedDocumentsFixture::SetUp();
        if (IsSkipped())
            return;
        IMMagickWand::Collaborators collaborators = IMMagickWand::setCollaborators({});
        collaborators.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(collaborators));
        // This set starts empty and replaces the installed one whole, unlike the model's set
        // above, where only the selection controller is changed.
        ZVViewCollaborators viewCollaborators;
        addDocumentWindowCollaborators(viewCollaborators);
        addToolsCollaborators(viewCollaborators);
        ZVView::setCollaborators(std::move(viewCollaborators));
        platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
        // Labels and snapping are switched on explicitly, so results do not depend on what an
        // earlier test stored.
        for (const char* key : {"preferences_general_infoLabelsEnabled", "ZVSnapToDocumentBounds", "ZVSnapToLayers",
                                "ZVSnapToGuides"})
            defaults.setBool(true, QString::fromLatin1(key));
        // These keys are removed instead, so the tools start from their own defaults.
        for (const char* key : {"toolsOptions_rectangularselection_mode", "toolsOptions_rectangularselection_isElliptical",
                                "toolsOptions_ellipticaltool_antialias", "selectedToolClass"})
            defaults.removeObjectForKey(QString::fromLatin1(key));
        // Reset only after the defaults are settled, so that the next controller is made over
        // them.
        ZVToolsController::resetSharedInstance();
        ZVKeyboardState::forgetAllKeys();

        // Runs after the standard collaborators are installed and before the document exists, so
        // an override can still replace any of them.
        beforeOpeningDocument();
        document = open(writePhoto(400, 300));
        // A failed assertion in SetUp keeps the test body from running, so tests can use the
        // members below without null checks.
        ASSERT_TRUE(document);
        windowController = static_cast<ZVDrawWindowController*>(document->mainWindowController());
        QWidget* window = windowController->documentWindow();
        window->resize(700, 560);
        window->move(40, 40);
        window->show();
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        view = windowController->view();
        // The selection controller comes from a replaceable collaborator, so its type is checked
        // at run time.
        selection = dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController());
        ASSERT_TRUE(selection);
        undo = document->undoManager();
        tools().setMainView(view);
        tools().changeToolTo(ZVToolsController::rectangularSelectionToolClass);
        marquee = tools().tool<ZVRectangularSelectionTool>();
        ASSERT_TRUE(marquee);
        // Finishes work left pending by opening, so a test's first gesture does not share a turn
        // with it.
        endTurn();
    }
    void TearDown() override
    {
        if (!canShowOpenGL())
            return;
        // Held keys, the tools controller and its services are shared by the whole process and
        // would otherwise reach the next test.
        ZVKeyboardState::forgetAllKeys();
        ZVToolsController::resetSharedInstance();
        ZVToolsController::services() = {};
        OpenedDocumentsFixture::TearDown();
    }

    static ZVToolsController& tools() { return ZVToolsController::sharedInstance(); }
    static void endTurn() { platform::RunLoop::runPendingActionsForTesting(); }

    void setZoom(float zoom)
    {
        // The value is set first and the frame then follows it; events made afterwards take their
        // screen location from the view in that state.
        view->setZoom(zoom);
        view->updateFrameWithNewZoomValue();
    }

    ZVViewEvent event(ZVViewEvent::Type type, platform::Point viewPoint, quint32 flags = 0) const
    {
        ZVViewEvent e = toolstest::mouseEvent(type, viewPoint, flags);
        // Worked out from the view at the time of the call, so zoom or move the window before
        // making the event.
        e.screenLocation = view->mapToGlobal(view->widgetPointFromViewPoint(viewPoint));
        return e;
    }
    // The same point and flags go to the tool and into the event. Flags are not remembered between
    // steps, so a modifier held through a gesture must be passed to every call.
    void press(ZVSelectionTool& tool, platform::Point p, quint32 flags = 0)
    {
        tool.mouseDownAt(p, flags, event(ZVViewEvent::Type::LeftMouseDown, p, flags), *view);
    }
    void dragTo(ZVSelectionTool& tool, platform::Point p, quint32 flags = 0)
    {
        tool.mouseDraggedTo(p, flags, event(ZVViewEvent::Type::LeftMouseDragged, p, flags), *view);
    }
    void release(ZVSelectionTool& tool, platform::Point p, quint32 flags = 0)
    {
        tool.mouseUpAt(p, flags, event(ZVViewEvent::Type::LeftMouseUp, p, flags), *view);
        // Ending the turn closes the undo group, so each gesture becomes an undo step of its own.
        endTurn();
    }
    // A press, drags through the midpoint to the end, and the release there.
    void dragMarquee(platform::Point from, platform::Point to)
    {
        press(*marquee, from);
        // From (10, 20) to (50, 80) this is (30, 50), so the tool sees movement in two steps.
        dragTo(*marquee, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        dragTo(*marquee, to);
        release(*marquee, to);
    }

    // A key held or released (left or right modifiers by their own codes).
    void setKey(ZVSelectionTool& tool, quint16 keyCode, bool down)
    {
        // The key is noted before the tool is told, so a tool that asks the keyboard state sees
        // the new one. The event's flags stay 0; only the key code tells which key changed.
        ZVKeyboardState::noteKey(keyCode, down);
        ZVViewEvent e = toolstest::flagsEvent(0);
        e.keyCode = keyCode;
        tool.modifierChanged(e, *view);
    }
    // Only notes the keys; no tool gets a modifierChanged call, which suits keys already down
    // before a press. They stay held until released or forgotten.
    void holdKeys(std::initializer_list<quint16> keyCodes)
    {
        for (const quint16 code : keyCodes)
            ZVKeyboardState::noteKey(code, true);
    }

    // The selection's bounds in image points (y up), integral.
    platform::Rect selectedRect() const
    {
        const platform::Rect flipped = selection->selectionRectInViewCoordinates();
        // Flips against the photo's fixed height of 300: a top at 40 with height 60 gives 300 -
        // (40 + 60) = 200. A document of another height needs its own conversion.
        return {flipped.origin.x, 300 - (flipped.origin.y + flipped.size.height), flipped.size.width,
                flipped.size.height};
    }
    static QString labelText()
    {
        // Asks only for an existing controller, so reading the label does not create one; no
        // controller or no label gives an empty string.
        ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists();
        const auto shown = labels ? labels->currentlyDisplayedAttributedString() : std::nullopt;
        return shown ? shown->string : QString();
    }

    // Shares ownership of the document; the plain pointers below own nothing and are usable only
    // while their objects live.
    std::shared_ptr<ZVDocument> document;
    ZVDrawWindowController* windowController = nullptr;
    ZVView* view = nullptr;
    ZVSelectionController* selection = nullptr;
    platform::UndoManager* undo = nullptr;
    // Comes from the shared tools controller, so fetch it again after that controller is reset.
    ZVRectangularSelectionTool* marquee = nullptr;
};

} // namespace marqueetest
