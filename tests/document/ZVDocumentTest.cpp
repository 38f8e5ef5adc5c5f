// The document object: its fields at creation, change counting, menu
// validation, closing through the canvas's modal operations, the window's
// first showing, its name and its last-used folders.
#include "DocumentTestSupport.h"

#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMMagickWand.h"
#include "model/SelectionTestSupport.h"
#include "model/ZVLayerEditor.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

namespace ZVDocumentTest {

using namespace documenttest;

namespace {

// The model's question about a selection is answered from a plain flag. The fixture hands the
// model this very object, so changing selected takes effect at the next question, with nothing to
// install again.
class SwitchableSelection : public selectiontest::StandInSelectionServices {
public:
    bool hasSelection() const override { return selected; }
    bool selected = false;
};

class ZVDocumentTest : public testing::Test {
protected:
    // The document is made last, once both sets of collaborators are in place. No window exists
    // yet: the factory runs when makeWindowControllers is called, so each test starts with a
    // document that has none.
    void SetUp() override
    {
        events().clear();
        // setCollaborators is static and hands back the set it replaces, which TearDown puts back.
        // The new set's lambda captures the fixture, so it must not stay installed after the
        // fixture is gone.
        m_previousModel = IMMagickWand::setCollaborators(
            {{}, [this] { return m_selection; }});
        ZVDocumentCollaborators collaborators;
        // The fixture keeps a share of the controller before handing it over. Tests can then read
        // from window() what the document did to the same object.
        collaborators.makeWindowController = [this](ZVDocument&) {
            m_windowController = std::make_shared<StandInWindowController>();
            return m_windowController;
        };
        collaborators.makeSavePanelController = [this](ZVDocument&) { return m_options; };
        collaborators.isFullScreen = [this] { return m_applicationFullScreen; };
        m_collaborators.emplace(std::move(collaborators));
        m_document = std::make_shared<ZVDocument>();
    }

    // The order matters. The document goes first, while the collaborators it may still call are
    // installed; the model's former set comes back after both are gone.
    void TearDown() override
    {
        m_document.reset();
        // One test installs a source that reads a local variable of its body by reference. That
        // variable no longer exists here, so the source is emptied.
        ZVLayerEditor::setLayerForEditingSource({});
        m_collaborators.reset();
        IMMagickWand::setCollaborators(std::move(m_previousModel));
        // User defaults outlive a test. A measurement unit left behind would, for example, put a
        // third key into the rulers dictionary of the test that expects two.
        for (const char* key : {"save_lastJpegQuality", "save_lastJpeg2000Quality", "save_lastTiffCompressionIndex",
                                "ZVRulersMeasurementUnitKey", "ZVRulersVisibleKey"})
            platform::UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
    }

    // Makes the window at the first call and returns the same one afterwards. It uses the factory
    // installed at that moment, so a test with its own collaborators must install them before the
    // first call. It needs a live document and a factory that fills m_windowController.
    StandInWindowController& window()
    {
        if (!m_windowController)
            m_document->makeWindowControllers();
        return *m_windowController;
    }

    // Declared ahead of the document, so it is constructed earlier and destroyed later. It holds
    // the global folders that the document passes its own folders up to and falls back on.
    StandInDocumentController m_controller;
    std::shared_ptr<SwitchableSelection> m_selection = std::make_shared<SwitchableSelection>();
    std::shared_ptr<StandInSavePanelController> m_options = std::make_shared<StandInSavePanelController>();
    std::shared_ptr<StandInWindowController> m_windowController;
    bool m_applicationFullScreen = false;
    IMMagickWand::Collaborators m_previousModel;
    // Optional, so that the set can be installed in SetUp and taken out at a chosen point in
    // TearDown, after the document has gone.
    std::optional<InstalledCollaborators> m_collaborators;
    std::shared_ptr<ZVDocument> m_document;
};

// Save defaults are read while a document is constructed. The fixture's document already exists
// when they are written here, so the test makes a second one to see them take effect.
TEST_F(ZVDocumentTest, FieldsAtCreationTakeTheSaveDefaultsAndTheRulersDictionary)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setFloat(85, QStringLiteral("save_lastJpegQuality"));
    defaults.setFloat(100, QStringLiteral("save_lastJpeg2000Quality"));
    defaults.setInteger(1, QStringLiteral("save_lastTiffCompressionIndex"));
    defaults.setInteger(2, QStringLiteral("ZVRulersMeasurementUnitKey"));
    const auto document = std::make_shared<ZVDocument>();

    EXPECT_FLOAT_EQ(document->saveAs_JPEGqualityValue(), 85);
    EXPECT_FLOAT_EQ(document->save_jpeg2000Quality(), 100);
    EXPECT_EQ(document->save_tiffCompressionIndex(), 1);
    EXPECT_TRUE(document->save_needToTakeJPEG2000QualityFromPanel());
    EXPECT_TRUE(document->save_needToTakeTIFFCompressionFromPanel());
    // The unit entry is there because its default was set, and it arrives as a 64-bit integer. The
    // two slice entries need no default.
    EXPECT_EQ(document->rulersDictionary(),
              (QVariantMap{{"ZVRulersMeasurementUnitKey", qint64(2)},
                           {"ZVSlicesVisibleKey", true},
                           {"ZVSlicesPreviewEnabledKey", true}}));

    EXPECT_FALSE(document->fitOnStartup());
    EXPECT_FALSE(document->isDirectSave());
    EXPECT_FALSE(document->wasCreatedNewDocumentOnOpen());
    EXPECT_FALSE(document->saveAs_JPEGqualitySaved());
    EXPECT_FALSE(document->saveAs_needChangeSaveAsPath());
    EXPECT_FALSE(document->export_needChangeExportPath());
    EXPECT_FALSE(document->saveMerged_global_allowedToOverwrite());
    EXPECT_FALSE(document->saveMerged_global_alertSheetWasPresented());
    EXPECT_EQ(document->saveOKCounter(), 0);
    EXPECT_EQ(document->loadedZVMzoom(), 0);
    EXPECT_EQ(document->loadedZVMWindowRect(), platform::zeroRect);
    EXPECT_EQ(document->loadedZVMvisibleRect(), platform::zeroRect);
    EXPECT_EQ(document->print_workDPI(), 0);
    EXPECT_EQ(document->documentChangeCount(), 0);
    EXPECT_EQ(document->documentCleanStateValue(), 0);
    EXPECT_EQ(document->mainWindowController(), nullptr);
    // The wand refers back to its document through the ZVDocumentUndo base, so the pointers are
    // compared as that type.
    EXPECT_EQ(document->magickWand().zvDocument(), static_cast<ZVDocumentUndo*>(document.get()));
    EXPECT_FALSE(document->uniqueID().isEmpty());
    EXPECT_NE(document->uniqueID(), m_document->uniqueID());
}

// Relies on the defaults being absent when SetUp made the document, which is why TearDown removes
// them. Numbers without a default read as 0.
TEST_F(ZVDocumentTest, WithoutTheUnitDefaultTheRulersDictionaryHasTwoKeys)
{
    EXPECT_EQ(m_document->rulersDictionary(),
              (QVariantMap{{"ZVSlicesVisibleKey", true}, {"ZVSlicesPreviewEnabledKey", true}}));
    EXPECT_FLOAT_EQ(m_document->saveAs_JPEGqualityValue(), 0);
    EXPECT_EQ(m_document->save_tiffCompressionIndex(), 0);
}

// The steps build on one another, so their order is part of the test. Done and undone take the
// count to 1 and back to 0, and a table edit adds 500. Clearing keeps the count at 500 but leaves
// the document unedited, so a count other than 0 does not by itself mean edited. The next change
// gives 501 and marks it again.
TEST_F(ZVDocumentTest, ChangeKindsMoveTheCountAndTheWindowsEditedMark)
{
    StandInWindowController& controller = window();
    struct Step {
        std::int64_t change;
        std::int64_t count;
        bool edited;
    };
    const Step steps[] = {
        {ZVDocumentUndo::kChangeDone, 1, true},
        {ZVDocumentUndo::kChangeUndone, 0, false},
        {ZVDocumentUndo::kChangeTableEdit, 500, true},
        {ZVDocumentUndo::kChangeCleared, 500, false},
        {ZVDocumentUndo::kChangeOther, 501, true},
        {12345, 501, true}, // logged, nothing counted
    };
    m_document->setFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/picture.png")));
    for (const Step& step : steps) {
        // The window's mark must be right as soon as this call returns; no turn of the event loop
        // lies between the change and the checks.
        m_document->zanvoraUpdateChangeCount(step.change);
        EXPECT_EQ(m_document->documentChangeCount(), step.count) << step.change;
        EXPECT_EQ(m_document->isDocumentEdited(), step.edited) << step.change;
        EXPECT_EQ(controller.documentEdited, step.edited) << step.change;
    }
    // The platform's own counting is replaced.
    m_document->updateChangeCount(platform::ChangeDone);
    // If the platform counted here as well, the result would be 502.
    EXPECT_EQ(m_document->documentChangeCount(), 501);
}

TEST_F(ZVDocumentTest, AFileFreeDocumentMadeNewOnOpenIsEditedUntilItHasAFile)
{
    StandInWindowController& controller = window();
    // The change count is still 0, so the edited mark comes from this flag together with the
    // missing file. The flag is followed by an explicit _checkEditedState, whereas setFileURL
    // needs no such call.
    m_document->setIsCreatedNewOnOpen(true);
    m_document->_checkEditedState();
    EXPECT_TRUE(m_document->isDocumentEdited());
    EXPECT_TRUE(controller.documentEdited);
    // Setting the file refreshes the mark.
    m_document->setFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/saved.zvm")));
    EXPECT_FALSE(m_document->isDocumentEdited());
    EXPECT_FALSE(controller.documentEdited);
}

// Menu validation.

TEST_F(ZVDocumentTest, EachBlockingConditionDisablesEveryItemIncludingUndoAndUnknownTags)
{
    StandInCanvasView& view = window().view;
    // A change and a selection are put in place first, so that Save and the selection item would
    // be enabled if nothing blocked them. Without this their refusal would prove nothing about the
    // blocking conditions.
    m_document->zanvoraUpdateChangeCount(ZVDocumentUndo::kChangeDone);
    m_selection->selected = true;
    // 4242 is a tag the document does not know. Such a tag is enabled by default, as the check
    // after the loop shows, yet a blocking condition disables it too.
    const int tags[] = {2005, 2007, 3001, 3002, 3010, 3012, 3015, 4242};
    const std::function<void(bool)> conditions[] = {
        [&](bool on) { view.cropInProgress = on; },
        [&](bool on) { view.interface.disablesEditingItems = on; },
        [&](bool on) { view.saveForWeb = on; },
    };
    // Each condition is lifted before the next one is set, so every one of them is shown to block
    // on its own.
    for (const auto& condition : conditions) {
        condition(true);
        for (int tag : tags)
            EXPECT_FALSE(m_document->validateMenuItem(tag)) << tag;
        condition(false);
    }
    EXPECT_TRUE(m_document->validateMenuItem(4242));
    EXPECT_TRUE(m_document->validateMenuItem(2005));
}

// Save needs a change but no file, while Revert needs a file as well. Hence after the change alone
// Save is enabled and Revert is not, and setting the file is what enables Revert.
TEST_F(ZVDocumentTest, SaveAndRevertItemsFollowTheChangesAndTheFile)
{
    EXPECT_FALSE(m_document->validateMenuItem(ZVDocument::SaveMenuTag));
    EXPECT_FALSE(m_document->validateMenuItem(ZVDocument::RevertMenuTag));
    m_document->zanvoraUpdateChangeCount(ZVDocumentUndo::kChangeDone);
    EXPECT_TRUE(m_document->validateMenuItem(ZVDocument::SaveMenuTag));
    EXPECT_FALSE(m_document->validateMenuItem(ZVDocument::RevertMenuTag));
    m_document->setFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")));
    EXPECT_TRUE(m_document->validateMenuItem(ZVDocument::RevertMenuTag));
}

TEST_F(ZVDocumentTest, UndoAndRedoItemsAskTheUndoManagerInCharge)
{
    EXPECT_FALSE(m_document->validateMenuItem(ZVDocument::UndoMenuTag));
    platform::UndoManager* manager = m_document->undoManager();
    ASSERT_NE(manager, nullptr);
    // A step whose undo registers its redo.
    manager->registerUndoWithTarget(this, [manager, this] { manager->registerUndoWithTarget(this, [] {}); });
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_TRUE(m_document->validateMenuItem(ZVDocument::UndoMenuTag));
    EXPECT_FALSE(m_document->validateMenuItem(ZVDocument::RedoMenuTag));
    // The registered block runs now and registers another step. Because that happens during an
    // undo, the step becomes the redo, which enables the Redo item that was disabled a moment ago.
    manager->undo();
    EXPECT_TRUE(m_document->validateMenuItem(ZVDocument::RedoMenuTag));

    // While text is edited there is no undo manager, so neither item works.
    ZVDocumentCollaborators editing;
    // undoManager() asks this at the time of the call, so the existing document loses its manager
    // as soon as the set is installed. Validation has to answer no for the null manager; Redo was
    // enabled just before, so the refusal comes from the text editing.
    editing.isTextEditing = [] { return true; };
    InstalledCollaborators whileEditing(std::move(editing));
    EXPECT_EQ(m_document->undoManager(), nullptr);
    EXPECT_FALSE(m_document->validateMenuItem(ZVDocument::RedoMenuTag));
}

// Fill needs a layer of either kind. Stroke needs a layer too, and on a layer mask it also needs a
// selection. The selection item ignores the layer, so it is enabled in the first case, where there
// is a selection but no layer.
TEST_F(ZVDocumentTest, FillStrokeAndSelectionItemsFollowTheLayerAndTheSelection)
{
    std::shared_ptr<IMBaseLayer> selected;
    // The source captures the variable by reference, so assigning selected in the loop changes the
    // layer being edited without installing a new source.
    ZVLayerEditor::setLayerForEditingSource([&] { return selected; });
    const auto bitmap = IMBitmapLayer::create();
    const auto mask = IMBitmapLayerMask::newLayerMask();

    struct Case {
        const char* what;
        std::shared_ptr<IMBaseLayer> layer;
        bool selection;
        bool fill, stroke, selectionItem;
    };
    const Case cases[] = {
        {"no layer", nullptr, true, false, false, true},
        {"bitmap layer", bitmap, false, true, true, false},
        {"layer mask without a selection", mask, false, true, false, false},
        {"layer mask with a selection", mask, true, true, true, true},
    };
    for (const Case& item : cases) {
        selected = item.layer;
        m_selection->selected = item.selection;
        EXPECT_EQ(m_document->validateMenuItem(ZVDocument::FillMenuTag), item.fill) << item.what;
        EXPECT_EQ(m_document->validateMenuItem(ZVDocument::StrokeMenuTag), item.stroke) << item.what;
        EXPECT_EQ(m_document->validateMenuItem(ZVDocument::SelectionMenuTag), item.selectionItem) << item.what;
    }
}

// Closing.

struct CloseAnswer {
    // Counting the calls separates a close that has not been answered yet from one answered with
    // no, since shouldClose is false in both cases.
    int calls = 0;
    platform::Document* document = nullptr;
    bool shouldClose = false;
    void* context = nullptr;

    // The handler writes into this object, so the CloseAnswer must outlive any close that is still
    // waiting for the event loop.
    platform::Document::ShouldCloseHandler handler()
    {
        return [this](platform::Document* closing, bool close, void* contextInfo) {
            ++calls;
            document = closing;
            shouldClose = close;
            context = contextInfo;
        };
    }
};

TEST_F(ZVDocumentTest, WithoutAModalOperationTheCloseCheckAnswersAtOnce)
{
    window();
    CloseAnswer answer;
    // The value is not read anywhere. Its address serves as the caller's context and has to come
    // back unchanged.
    int context = 7;
    m_document->canCloseDocumentWithDelegate(answer.handler(), &context);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.shouldClose);
    EXPECT_EQ(answer.context, &context);
}

// With a modal operation running, the close is parked in pendingClose and the caller hears nothing
// until one of its two selectors is performed. Cancel then answers at once, without a turn of the
// event loop.
TEST_F(ZVDocumentTest, AModalOperationsCancelAnswersNoWithTheCallersContext)
{
    StandInViewInterfaceController& interface = window().view.interface;
    interface.hasModalOperation = true;
    CloseAnswer answer;
    int context = 0;
    m_document->canCloseDocumentWithDelegate(answer.handler(), &context);
    ASSERT_TRUE(interface.pendingClose);
    EXPECT_EQ(answer.calls, 0);
    EXPECT_EQ(interface.pendingClose->document, m_document.get());
    // The document is its own delegate here, so the operation's answer returns to it first and it
    // passes the result on to the caller's handler.
    EXPECT_EQ(interface.pendingClose->delegate, m_document.get());
    ASSERT_TRUE(interface.pendingClose->infoForClose);

    interface.pendingClose->performCancelSelector();
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.shouldClose);
    EXPECT_EQ(answer.document, m_document.get());
    EXPECT_EQ(answer.context, &context);
}

// Unlike cancel, close does not answer within the call. The document goes on at the next turn of
// the event loop with the platform's check, which says yes because there are no unsaved changes.
TEST_F(ZVDocumentTest, AModalOperationsCloseContinuesAtTheNextTurnWithThePlatformsCheck)
{
    StandInViewInterfaceController& interface = window().view.interface;
    interface.hasModalOperation = true;
    CloseAnswer answer;
    int context = 0;
    m_document->canCloseDocumentWithDelegate(answer.handler(), &context);
    ASSERT_TRUE(interface.pendingClose);

    interface.pendingClose->performCloseSelector();
    EXPECT_EQ(answer.calls, 0) << "the operation's alert returns first";
    QCoreApplication::processEvents();
    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.shouldClose);
    EXPECT_EQ(answer.context, &context);
}

TEST_F(ZVDocumentTest, ACloseWithoutACallerContinuesWithNoHandlerAndAGoneDocumentIsSkipped)
{
    StandInViewInterfaceController& interface = window().view.interface;
    interface.hasModalOperation = true;
    m_document->zanvoraUpdateChangeCount(ZVDocumentUndo::kChangeDone);
    m_document->canCloseDocumentWithDelegate({}, nullptr);
    ASSERT_TRUE(interface.pendingClose);
    // With no handler given there is nothing to remember about the caller, so performing cancel
    // below has no effect and the same pending close can still be continued.
    EXPECT_FALSE(interface.pendingClose->infoForClose);

    // Must exist before events are processed, because the alert about unsaved changes appears
    // during that call. It answers the alert and records it, so the count shows whether the check
    // ran.
    AlertAnswerer dontSave(1);
    interface.pendingClose->performCancelSelector(); // nothing to call back
    interface.pendingClose->performCloseSelector();
    QCoreApplication::processEvents();
    EXPECT_EQ(dontSave.alerts.size(), 1u) << "the platform's check asks about the unsaved changes";

    // A document that went before the deferred step runs is left alone.
    m_document->canCloseDocumentWithDelegate({}, nullptr);
    // A copy is taken because the window that holds the original is released below. From then on
    // the interface reference must not be used either.
    const ZVDocumentCloseInfo pending = *interface.pendingClose;
    pending.performCloseSelector();
    interface.pendingClose.reset();
    // The fixture gives up its share of the window and then the document, so the queued step finds
    // no document. Still one alert afterwards means that the step did nothing.
    m_windowController.reset();
    m_document.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(dontSave.alerts.size(), 1u);
}

TEST_F(ZVDocumentTest, ClosingAWindowCancelsTheCropFirst)
{
    int cancels = 0;
    ZVDocumentCollaborators collaborators;
    // This set brings its own window factory, which fills the same fixture member, so window()
    // works as before. It has to be called after the installation to get a window from this set.
    collaborators.makeWindowController = [this](ZVDocument&) {
        m_windowController = std::make_shared<StandInWindowController>();
        return m_windowController;
    };
    collaborators.cancelCropForView = [&](ZVDocumentCanvasView& view) {
        EXPECT_EQ(&view, &m_windowController->view);
        ++cancels;
    };
    InstalledCollaborators withTools(std::move(collaborators));
    StandInWindowController& controller = window();
    CloseAnswer answer;
    m_document->shouldCloseWindowController(controller, answer.handler(), nullptr);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.shouldClose);
}

// The first showing of the window.

TEST_F(ZVDocumentTest, ALargeFlatImageIsShownBelowFullSizeAndTheWindowShrinksAroundIt)
{
    StandInWindowController& controller = window();
    controller.view.imageSize = {1600, 600}; // clip 800 × 600: zoom 0.5
    // Only asks for the fit; the work is done by showWindows, which also clears the request.
    m_document->_startupFitImage();
    m_document->showWindows();

    // The smaller of 800 / 1600 and 600 / 600 gives the zoom. The frame below loses 293 of height,
    // leaving 407, and its origin rises by 293 − 146 = 147 to 247. The slack is thus split between
    // both edges and the window stays centred to within one unit.
    EXPECT_FLOAT_EQ(controller.view.zoom, 0.5f);
    // Canvas 800 × 300 in a visible 800 × 600: vertical slack (600 − 7) − 300 = 293.
    EXPECT_EQ(controller.frame, platform::Rect(100, 100 + 293 - 146, 900, 700 - 293));
    EXPECT_FALSE(m_document->fitOnStartup());
    EXPECT_GE(controller.shows, 1);
}

TEST_F(ZVDocumentTest, AnImageThatFitsKeepsItsZoomAndOnlyTheFrameIsClampedAndConstrained)
{
    StandInWindowController& controller = window();
    controller.view.imageSize = {400, 300};
    controller.view.zoom = 2;
    controller.frame = {-50, 20, 100, 100};
    m_document->_startupFitImage();
    m_document->showWindows();

    EXPECT_FLOAT_EQ(controller.view.zoom, 2);
    // The x of −50 is moved to the screen's edge at 0, and the size of 100 × 100 is raised to 200
    // × 150. The y of 20 needs no change.
    EXPECT_EQ(controller.frame, platform::Rect(0, 20, 200, 150));

    // Already within its limits: the frame is not set again.
    const int changes = controller.frameChanges;
    // The request has to be made again, since the first showing used it up.
    m_document->_startupFitImage();
    m_document->showWindows();
    EXPECT_EQ(controller.frameChanges, changes);
}

// The second stored frame would reach x = 2340, so its size is used at the window's current
// origin. The third does not fit there either, as it would reach 2000 × 1250 from (100, 100), so
// the window keeps its frame.
TEST_F(ZVDocumentTest, ALayeredFilesStoredFrameIsUsedOnlyWhereItFitsTheScreen)
{
    StandInWindowController& controller = window();
    struct Case {
        const char* what;
        platform::Rect stored;
        platform::Rect expected;
    };
    const Case cases[] = {
        {"wholly on screen", {300, 200, 640, 480}, {300, 200, 640, 480}},
        {"partly off: current position, stored size", {1700, 200, 640, 480}, {100, 100, 640, 480}},
        {"too large for the current position: frame stays", {1700, 900, 1900, 1150}, {100, 100, 900, 700}},
    };
    for (const Case& item : cases) {
        // Showing moves the window, so each case puts back the same current frame before it
        // starts.
        controller.frame = {100, 100, 900, 700};
        m_document->setLoadedZVMWindowRect(item.stored);
        m_document->setLoadedZVMzoom(0.25f);
        m_document->setLoadedZVMvisibleRect({10, 20, 30, 40});
        m_document->showWindows();
        EXPECT_EQ(controller.frame, item.expected) << item.what;
    }
    EXPECT_FLOAT_EQ(controller.view.zoom, 0.25f);
    EXPECT_EQ(controller.view.scrolledTo, platform::Rect(10, 20, 30, 40));
}

TEST_F(ZVDocumentTest, ShowingAFlatDocumentAgainKeepsItsZoomAndFollowsTheApplication)
{
    platform::UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("ZVRulersVisibleKey"));
    m_applicationFullScreen = true;
    StandInWindowController& controller = window();
    controller.view.zoom = 3;
    m_document->showWindows();
    m_document->showWindows();
    EXPECT_FLOAT_EQ(controller.view.zoom, 3) << "a zoom of 0 is ignored by the view";
    // With no fit requested and no stored frame, showing the window leaves its frame alone.
    EXPECT_EQ(controller.frameChanges, 0);
    EXPECT_TRUE(controller.rulersVisible);
    EXPECT_TRUE(controller.fullScreen);
}

// Names and folders.

TEST_F(ZVDocumentTest, TheDocumentNameComesFromTheFileTheWindowOrTheDefault)
{
    EXPECT_EQ(m_document->getDocumentName(), QStringLiteral("Zanvora picture"));
    // The title belongs to the window, so there must be one before setTitleTo. Later the file's
    // name wins over that title, and only its last extension is dropped.
    window();
    m_document->setTitleTo(QStringLiteral("shot"));
    EXPECT_EQ(m_document->getDocumentName(), QStringLiteral("shot"));
    m_document->setFileURL(QUrl::fromLocalFile(QStringLiteral("/photos/holiday.final.png")));
    EXPECT_EQ(m_document->getDocumentName(), QStringLiteral("holiday.final"));
}

TEST_F(ZVDocumentTest, LastUsedFoldersPassUpUnlessIgnoredEqualOrCleared)
{
    m_document->saveAs_setLastUsedPath(QStringLiteral("/a"), false);
    EXPECT_EQ(m_controller.saveAsGlobal, QStringLiteral("/a"));

    // The global folder is changed behind the document's back, so that passing the equal folder up
    // again would show as an overwrite.
    m_controller.saveAsGlobal = QStringLiteral("/elsewhere");
    m_document->saveAs_setLastUsedPath(QStringLiteral("/a"), false);
    EXPECT_EQ(m_controller.saveAsGlobal, QStringLiteral("/elsewhere")) << "equal: nothing happens";

    // With true as the second argument the document remembers the folder for itself and leaves the
    // global one as it was.
    m_document->saveAs_setLastUsedPath(QStringLiteral("/b"), true);
    EXPECT_EQ(m_document->saveAs_getLastUsedPath(), QStringLiteral("/b"));
    EXPECT_EQ(m_controller.saveAsGlobal, QStringLiteral("/elsewhere"));

    m_document->saveAs_setLastUsedPath(QString(), false);
    EXPECT_EQ(m_controller.saveAsGlobal, QStringLiteral("/elsewhere")) << "a cleared folder is not passed up";
    EXPECT_EQ(m_document->saveAs_getLastUsedPath(), QStringLiteral("/elsewhere")) << "falls back on the global one";

    m_document->export_setLastUsedPath(QStringLiteral("/x"), false);
    EXPECT_EQ(m_controller.exportGlobal, QStringLiteral("/x"));
    m_document->export_setLastUsedPath(QString(), true);
    // Set after the document's own folder was cleared, so the getter must look up the global
    // folder when asked and not keep an earlier copy.
    m_controller.exportGlobal = QStringLiteral("/y");
    EXPECT_EQ(m_document->export_getLastUsedPath(), QStringLiteral("/y"));
}

} // namespace

}  // namespace ZVDocumentTest
