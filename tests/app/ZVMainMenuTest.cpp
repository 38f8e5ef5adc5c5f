// The main menu: validation by tag (the application's own items and the
// delegate's), items of subsystems not installed, and key equivalents.
#include "app/ZVMainMenu.h"

#include "AppTestApplication.h"
#include "AppTestSupport.h"
#include "AppTestWindows.h"
#include "ShellStandIns.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVDocumentController.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMGroupLayer.h"
#include "model/IMMagickWand.h"
#include "platform/KeyCodes.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

namespace ZVMainMenuTest {

namespace {

namespace MacKey = platform::MacKey;

class SaveForWebLayers : public zvtest::RecordingLayers {
public:
    using RecordingLayers::RecordingLayers;
    bool saveForWeb = false;
    bool crop = false;
    bool isCurrentViewDoingSaveForWeb() const override { return saveForWeb; }
    bool isCurrentViewDoingCrop() const override { return crop; }
};

class MainMenuTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The palettes controller is shared by the whole process, so palette state is reset before
        // and after each test.
        zvtest::resetPaletteState();
        ZVShellService<ZVShellLayers>::install(&m_layers);
        ZVShellService<ZVShellWindows>::install(&m_windows);
        // With this flag the layers palette counts as showing a document. No document is
        // registered with the document controller yet, which several tests use to tell the two
        // conditions apart.
        m_layers.document = true;
    }
    void TearDown() override
    {
        ZVShellService<ZVShellWindows>::install(nullptr);
        zvtest::resetPaletteState();
    }

    // Records a failure for an unknown tag but still returns null, because ASSERT cannot be used
    // in a function that returns a value.
    QAction* item(int tag) const
    {
        QAction* found = m_menu.itemWithTag(tag);
        EXPECT_TRUE(found) << tag;
        return found;
    }
    // Validation retags it between Show (50051) and Hide (50052).
    QAction* showHideItem() const
    {
        // Tries the first tag quietly, since its absence is normal after validation has turned the
        // item to Hide. The second lookup goes through item(), which reports a failure if neither
        // tag exists.
        QAction* found = m_menu.itemWithTag(50051);
        return found ? found : item(50052);
    }
    // Validation does more than answer: it may also change the item's title and tag. Tests
    // therefore call this first and read the title afterwards.
    bool enabled(int tag) { return m_menu.validateItem(item(tag)); }
    // Keeps what stands before a tab, where Qt menu texts may carry a shortcut: "Cut\tCtrl+X"
    // would give "Cut". A text without a tab comes back whole.
    QString title(QAction* action) const { return action->text().section(QLatin1Char('\t'), 0, 0); }

    // The physical Mac key and the character it types are passed separately, so a test can press
    // one key as different keyboard layouts report it.
    void pressKey(quint16 macKeyCode, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
    {
        m_shown.pressKeyAt(macKeyCode, key, modifiers, text);
    }

    zvtest::InstalledStandIns m_shell;
    SaveForWebLayers m_layers{m_shell.log};
    zvtest::RecordingWindows m_windows{m_shell.log};
    ZVDocumentController m_documents;
    ZVApplicationDelegate m_delegate;
    QMainWindow m_bar;
    ZVMainMenu m_menu{m_bar.menuBar(), m_delegate};
    zvtest::DocumentWithCanvas m_shown;
    ZVView& m_canvas = m_shown.canvas;
};

TEST_F(MainMenuTest, LayerItemsFollowTheSelectedLayers)
{
    const auto one = IMBitmapLayer::create();
    const auto two = IMBitmapLayer::create();
    struct Case {
        const char* name;
        ZVLayerList selected;
        const char* duplicate;
        const char* remove;
    };
    const Case cases[] = {
        {"one layer", {one}, "Duplicate Layer", "Delete Layer"},
        {"two layers", {one, two}, "Duplicate Layers", "Delete Layers"},
        {"two groups", {IMGroupLayer::create(), IMGroupLayer::create()}, "Duplicate Groups", "Delete Groups"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_layers.selected = c.selected;
        // Has to run before the title is read, because validation is what words the title for the
        // current selection. One layer gives the singular, two the plural, and a selection of
        // groups is named as groups.
        EXPECT_TRUE(enabled(5002));
        EXPECT_EQ(title(item(5002)), QString::fromLatin1(c.duplicate));
        EXPECT_TRUE(enabled(5003));
        EXPECT_EQ(title(item(5003)), QString::fromLatin1(c.remove));
    }
    EXPECT_TRUE(enabled(5011)) << "two groups are two layers to merge";

    // A mask selected in the masks palette empties the list of every 5... item
    // (the mask items ask afresh, and are given the mask).
    m_layers.selected = {one};
    m_layers.maskSelected = true;
    for (QAction* each : {item(5002), item(5003), showHideItem()})
        EXPECT_FALSE(m_menu.validateItem(each)) << title(each).toStdString();
    m_layers.maskSelected = false;

    // Three hidden and one visible: Show Layers, tagged 50051; choosing it shows them.
    ZVLayerList four;
    // Just index 0 stays visible. The mixed selection shows that one visible layer is not enough
    // to turn the item to Hide.
    for (int index = 0; index < 4; ++index) {
        four.push_back(IMBitmapLayer::create());
        four.back()->setVisible(index == 0);
    }
    m_layers.selected = four;
    QAction* showHide = showHideItem();
    EXPECT_TRUE(m_menu.validateItem(showHide));
    EXPECT_EQ(title(showHide), QStringLiteral("Show Layers"));
    EXPECT_EQ(ZVMainMenu::tagOfItem(showHide), 50051);
    // Cleared so that the exact comparison below sees nothing but the command performed next.
    m_shell.log.calls.clear();
    EXPECT_TRUE(m_menu.performItem(showHide));
    EXPECT_EQ(m_shell.log.calls, QStringList{"hideShowLayers:"});
    m_layers.selected = {one};
    // The same action object now goes from Show to Hide: its tag changes from 50051 to 50052 and
    // its title to the singular, as the one selected layer is visible.
    EXPECT_TRUE(m_menu.validateItem(showHide));
    EXPECT_EQ(title(showHide), QStringLiteral("Hide Layer"));
    EXPECT_EQ(ZVMainMenu::tagOfItem(showHide), 50052);
}

TEST_F(MainMenuTest, ApplyLastFilterNeedsARecordAndOnlyBitmapLayers)
{
    // An empty subclass is enough, since the item depends here on a filters service being
    // installed and not on what it does.
    class Filters : public ZVShellFilters {} filters;
    ZVShellService<ZVShellFilters>::install(&filters);
    m_layers.selected = {IMBitmapLayer::create()};
    EXPECT_FALSE(enabled(6001)) << "before any filter";
    m_delegate.setLastFilterInfo(QVariantMap{{QStringLiteral("inputRadius"), 3}});
    EXPECT_TRUE(enabled(6001));
    // The bitmap layer stays in the selection, so this shows that a single layer of another kind
    // disables the item.
    m_layers.selected.push_back(zvtest::TextLayerStandIn::create());
    EXPECT_FALSE(enabled(6001)) << "a text layer among them";
    ZVShellService<ZVShellFilters>::install(nullptr);
    // With the text layer gone, the selection and the record are good again, which leaves the
    // missing service as the one reason for the refusal.
    m_layers.selected.pop_back();
    EXPECT_FALSE(enabled(6001)) << "no filters controller installed";
}

TEST_F(MainMenuTest, SaveForWebAndCropLeaveOnlyTheirItems)
{
    m_layers.saveForWeb = true;
    // Walks the ten tags from 7005 to 7014 and expects 7011 alone to stay enabled while saving for
    // the web.
    for (int tag = 7005; tag <= 7014; ++tag)
        EXPECT_EQ(enabled(tag), tag == 7011) << tag;
    EXPECT_FALSE(enabled(7017));
    EXPECT_FALSE(enabled(ZVMainMenu::MinimizeTag));
    EXPECT_FALSE(enabled(1100));
    m_layers.saveForWeb = false;

    m_layers.crop = true;
    // Cropping restricts less than saving for the web: 7005 and Minimize, both refused above, are
    // allowed here, while 1100 and 5001 stay disabled.
    EXPECT_TRUE(enabled(7005));
    EXPECT_TRUE(enabled(ZVMainMenu::MinimizeTag));
    EXPECT_FALSE(enabled(1100));
    EXPECT_FALSE(enabled(5001));
    m_layers.crop = false;
}

TEST_F(MainMenuTest, PaletteItemsAreTitledByTheirPalettesAndValidationIsAnnounced)
{
    ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
    // Puts the shared palette into a known state first; the title of item 7007 is then worded from
    // that state at validation.
    palettes->closePalette(ZVPalettesController::LayersPalette, false);
    EXPECT_TRUE(enabled(7007));
    EXPECT_EQ(title(item(7007)), QStringLiteral("Show Layers"));
    palettes->showPalette(ZVPalettesController::LayersPalette, false);
    EXPECT_TRUE(enabled(7007));
    EXPECT_EQ(title(item(7007)), QStringLiteral("Hide Layers"));

    const void* announced = nullptr;
    const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        ZVApplicationDelegate::MainMenuValidationNotification, nullptr,
        [&](const platform::Notification& notification) { announced = notification.object; });
    // The result does not matter here. Validating the item is what posts the notification, with
    // the menu action itself as its object.
    enabled(5001);
    EXPECT_EQ(announced, item(5001));
    // The observer writes to a local variable, so it must be gone before this test returns.
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(MainMenuTest, TheApplicationsOwnItems)
{
    EXPECT_TRUE(enabled(1006)) << "the platform's";
    EXPECT_TRUE(enabled(1009));
    // A disabled item is still given its title, as the next line shows.
    EXPECT_FALSE(enabled(7018)) << "no document open";
    EXPECT_EQ(title(item(7018)), QStringLiteral("Full Screen"));

    QWidget other;
    // The checks run inside the modal session, the one time these answers apply. stopModal() at
    // the end of the function ends the session so that the test can go on.
    zvtest::runModal(&other, [&] {
        EXPECT_FALSE(enabled(1001));
        EXPECT_FALSE(enabled(1009));
        EXPECT_FALSE(enabled(1100)) << "the delegate's New while modal";
        zvtest::app().stopModal();
    });
    QWidget welcome;
    ZVWelcomeController controller;
    // Marks the window as the welcome window through its controller. This is the difference from
    // the plain modal widget above, where 1009 is refused.
    ZVApplication::setDelegateForWindow(&welcome, &controller);
    zvtest::runModal(&welcome, [&] {
        EXPECT_TRUE(enabled(1009)) << "quitting from the welcome window";
        zvtest::app().stopModal();
    });

    m_shell.tools.saveForWeb = true;
    EXPECT_FALSE(enabled(1009));
    EXPECT_FALSE(enabled(7018));
    m_shell.tools.saveForWeb = false;
}

TEST_F(MainMenuTest, PageSetupIsEnabledExactlyWhileTheLayersPaletteShowsADocumentAndPrintNeedsOne)
{
    EXPECT_TRUE(enabled(ZVDocument::PageSetupMenuTag));
    // Page Setup follows this flag both ways, although no document is registered. Print asks for
    // the current document instead and stays disabled at the end, even with the flag on.
    m_layers.document = false;
    EXPECT_FALSE(enabled(ZVDocument::PageSetupMenuTag));
    m_layers.document = true;
    EXPECT_TRUE(enabled(ZVDocument::PageSetupMenuTag));
    EXPECT_EQ(m_menu.keyEquivalentOfItem(item(ZVDocument::PrintMenuTag)), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_FALSE(enabled(ZVDocument::PrintMenuTag)) << "no current document";
}

TEST_F(MainMenuTest, ExportForWebFollowsExportAndNeedsADocument)
{
    QAction* web = item(ZVDocument::ExportForWebMenuTag);
    ASSERT_TRUE(web);
    EXPECT_EQ(title(web), QStringLiteral("Export for Web..."));
    // The File menu is reached through the objects the Export item was added to; the first of them
    // is taken to be the menu. If there is none, the list stays empty and the index check below
    // stops the test.
    const QList<QAction*> file = item(2008)->associatedObjects().isEmpty() ? QList<QAction*>()
                                 : qobject_cast<QMenu*>(item(2008)->associatedObjects().front())->actions();
    const qsizetype exportIndex = file.indexOf(item(2008));
    ASSERT_GE(exportIndex, 0);
    // value() gives null past the end of the list, so an Export item in last place fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(file.value(exportIndex + 1), web);
    EXPECT_FALSE(enabled(ZVDocument::ExportForWebMenuTag)) << "no current document";
}

TEST_F(MainMenuTest, ItemsOfSubsystemsNotInstalledAreDisabled)
{
    EXPECT_TRUE(enabled(5001));
    ZVShellService<ZVShellLayers>::install(nullptr);
    // The item was enabled a moment ago and nothing but the service has changed, so its absence
    // alone disables the item, without a crash.
    EXPECT_FALSE(enabled(5001));
    ZVShellService<ZVShellLayers>::install(&m_layers);
    EXPECT_TRUE(enabled(1003)) << "the update manager is always there";
    EXPECT_FALSE(enabled(7001)) << "zoom, with no document";
}

TEST_F(MainMenuTest, CommandEqualsPerformsCommandPlus)
{
    // Registers the document and brings up its window, which enables the zoom item and gives the
    // key presses a receiver. The document is taken out of the controller again at the end.
    ASSERT_TRUE(m_shown.show(m_documents));
    EXPECT_EQ(m_menu.keyEquivalentOfItem(item(7001)), QKeySequence(Qt::CTRL | Qt::Key_Plus));
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    };
    // The item's equivalent is Command-Plus, yet each row must zoom in. What the rows share is the
    // physical key passed below; the Qt key, the modifiers and the typed text vary, down to a dead
    // key with no text.
    const Case cases[] = {
        {"Command-=", Qt::Key_Equal, Qt::ControlModifier, "="},
        {"Command-Shift-=", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "+"},
        {"Command-Option-=", Qt::Key_Equal, Qt::ControlModifier | Qt::AltModifier, "="},
        // A German layout types an accent at that key.
        {"Command and the key at = on another layout", Qt::Key_Dead_Acute, Qt::ControlModifier, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_shell.log.calls.clear();
        m_shown.received.clear();
        pressKey(MacKey::Equal, c.key, c.modifiers, QString::fromUtf8(c.text));
        EXPECT_TRUE(m_shell.log.has(QStringLiteral("zoomIn:")));
        EXPECT_FALSE(m_shown.received.contains(QStringLiteral("keyDown"))) << "the menu took it";
    }

    // A key equivalent of a disabled item goes on to the window.
    m_layers.selected.clear();
    // The empty selection disables Duplicate Layer. The last round of the loop left no keyDown
    // behind, so the one expected below comes from this J.
    m_shell.log.calls.clear();
    pressKey(MacKey::J, Qt::Key_J, Qt::ControlModifier, QStringLiteral("j"));
    EXPECT_FALSE(m_shell.log.has(QStringLiteral("duplicateLayer:")));
    EXPECT_TRUE(m_shown.received.contains(QStringLiteral("keyDown")));

    // Keypad Clear performs the Edit menu's item 3003 (Cut) and still reaches the window.
    m_shell.log.calls.clear();
    m_shown.received.clear();
    // Unlike the zoom keys, which the menu keeps to itself, this one has two effects, and both are
    // checked.
    pressKey(MacKey::KeypadClear, Qt::Key_Clear, Qt::KeypadModifier, QString());
    EXPECT_TRUE(m_shell.log.has(QStringLiteral("cut:")));
    EXPECT_TRUE(m_shown.received.contains(QStringLiteral("keyDown")));
    m_documents.removeDocument(m_shown.document.get());
}

// The Image menu's five items turn or mirror the current document.
TEST_F(MainMenuTest, ImageMenuItemsTurnAndMirrorTheCurrentDocument)
{
    ASSERT_TRUE(m_shown.show(m_documents));
    IMMagickWand& model = m_shown.document->magickWand();
    model.newImageWithSize({30, 20}, 72, 1, nullptr, true);
    // The new image's first layer is the one followed through the test; a layer of another type
    // would make this pointer null.
    const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(model.layersList().front());
    // Fetches the buffer on every call, because an item may leave the layer with another one. Rows
    // are stepped by rowBytes(), which may be larger than width times 4.
    const auto pixelAt = [&](int x, int y) {
        const ZVImageBuffer::Pointer buffer = layer->layerPixelsHolder()->_imageBuffer();
        return static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes() + std::size_t(x) * 4;
    };
    // Byte 3 of a pixel is its alpha, so this marks the top-left corner as the one opaque spot to
    // follow.
    pixelAt(0, 0)[3] = 255;
    struct Case {
        int tag;
        platform::Size size;
        // Where the one opaque pixel is after the item, each from the one before.
        int x, y;
    };
    // Traced from (0, 0) in 30 x 20: the clockwise turn puts the corner at x = 20 - 1 = 19, the
    // turn back at (0, 0), the half turn at (29, 19), the horizontal flip at (0, 19) and the
    // vertical flip at (0, 0). The rows must keep their order.
    const Case cases[] = {{ZVMainMenu::RotateCanvas90CWTag, {20, 30}, 19, 0},
                          {ZVMainMenu::RotateCanvas90CCWTag, {30, 20}, 0, 0},
                          {ZVMainMenu::RotateCanvas180Tag, {30, 20}, 29, 19},
                          {ZVMainMenu::FlipCanvasHorizontalTag, {30, 20}, 0, 19},
                          {ZVMainMenu::FlipCanvasVerticalTag, {30, 20}, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_TRUE(m_menu.submenuWithTag(4000)->actions().contains(item(c.tag)));
        EXPECT_TRUE(m_menu.performItem(item(c.tag)));
        EXPECT_EQ(model.imageSize(), c.size);
        EXPECT_EQ(pixelAt(c.x, c.y)[3], 255);
    }
    m_documents.removeDocument(m_shown.document.get());
}

// The size sheets open through the document's size controller; Trim and
// Reveal All go to the window.
TEST_F(MainMenuTest, ImageMenuSizeAndTrimItemsReachTheirCommands)
{
    struct RecordingSizes : ZVDocumentSizeController {
        QStringList* calls;
        explicit RecordingSizes(QStringList* log) : calls(log) {}
        void imageSize_runForDocument(ZVDocument&) override { calls->append(QStringLiteral("imageSize")); }
        void beginCanvasSizeSheetForWindow(QWidget* window, ZVDocument&) override
        {
            // A missing window is recorded as a different text, so the comparison of the log also
            // proves that the sheet was given one.
            calls->append(window ? QStringLiteral("canvasSize") : QStringLiteral("canvasSize without a window"));
        }
    };
    QStringList calls;
    // Setting an empty set returns the one in force, which is kept to be restored at the end. The
    // copy below changes a single factory and leaves the other collaborators as they were.
    ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
    ZVDocumentCollaborators recording = collaborators;
    // Both the factory and the controller it makes refer to the local list, so the old
    // collaborators must be back before this test returns.
    recording.makeSizeController = [&](ZVDocument&) { return std::make_shared<RecordingSizes>(&calls); };
    ZVDocument::setCollaborators(recording);
    ASSERT_TRUE(m_shown.show(m_documents));
    for (int tag : {ZVMainMenu::ImageSizeTag, ZVMainMenu::CanvasSizeTag, ZVMainMenu::TrimTag, ZVMainMenu::RevealAllTag})
        EXPECT_TRUE(m_menu.submenuWithTag(4000)->actions().contains(item(tag))) << tag;
    EXPECT_TRUE(m_menu.performItem(item(ZVMainMenu::ImageSizeTag)));
    EXPECT_TRUE(m_menu.performItem(item(ZVMainMenu::CanvasSizeTag)));
    EXPECT_EQ(calls, (QStringList{"imageSize", "canvasSize"}));
    EXPECT_TRUE(m_menu.performItem(item(ZVMainMenu::TrimTag)));
    EXPECT_TRUE(m_menu.performItem(item(ZVMainMenu::RevealAllTag)));
    // Trim and Reveal All leave the size controller's list alone and appear in the shell's log
    // instead.
    EXPECT_TRUE(m_shell.log.has(QStringLiteral("image_trim:")));
    EXPECT_TRUE(m_shell.log.has(QStringLiteral("image_revealAll:")));
    m_documents.removeDocument(m_shown.document.get());
    ZVDocument::setCollaborators(collaborators);
}

// Layer > New Layer from Camera... is a document item: it opens the
// document's camera sheet on its window and starts the camera.
TEST_F(MainMenuTest, NewLayerFromCameraOpensTheDocumentsCameraSheet)
{
    struct RecordingCamera : ZVDocumentVideoCapture {
        QStringList* calls;
        explicit RecordingCamera(QStringList* log) : calls(log) {}
        // The completion function is dropped, so the sheet never reports an end and the test sees
        // just the opening.
        void beginSheetForWindow(QWidget* window, std::function<void(int)>) override
        {
            calls->append(window ? QStringLiteral("sheet") : QStringLiteral("sheet without a window"));
        }
        void orderOut() override {}
        void startCaptureSession() override { calls->append(QStringLiteral("start")); }
        void stopCaptureSession() override {}
        QImage capturedImage() const override { return {}; }
    };
    QStringList calls;
    ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
    ZVDocumentCollaborators recording = collaborators;
    recording.makeVideoCaptureController = [&](ZVDocument&) { return std::make_shared<RecordingCamera>(&calls); };
    ZVDocument::setCollaborators(recording);
    QAction* camera = item(ZVMainMenu::NewLayerFromCameraTag);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->text(), QStringLiteral("New Layer from Camera..."));
    EXPECT_TRUE(m_menu.submenuWithTag(5000)->actions().contains(camera));
    // Checked before the document is shown; the same item is enabled right after, so the current
    // document is what it waits for.
    EXPECT_FALSE(enabled(ZVMainMenu::NewLayerFromCameraTag));
    ASSERT_TRUE(m_shown.show(m_documents));
    EXPECT_TRUE(enabled(ZVMainMenu::NewLayerFromCameraTag));
    EXPECT_TRUE(m_menu.performItem(camera));
    // The order counts too: the sheet opens first, on a real window, and the camera starts after
    // it.
    EXPECT_EQ(calls, (QStringList{"sheet", "start"}));
    m_documents.removeDocument(m_shown.document.get());
    // The collaborators are shared by all documents, and the recording factory points at this
    // test's local list.
    ZVDocument::setCollaborators(collaborators);
}

} // namespace

}  // namespace ZVMainMenuTest
