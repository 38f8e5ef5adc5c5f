// The crop tool on a real document window: the drag's rectangle over
// modifiers, presets and edges, the outline it draws, mouse-up, the
// commands with their limits, leaving the tool with a crop pending, and the
// options with their user-defaults keys.
#include "CropTestSupport.h"

#include "app/ZVApplication.h"
#include "controls/ZVInfoLabelsController.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "tools/ZVKeyboardState.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <numeric>

namespace ZVCropToolTest {

namespace {

using croptest::Pixel;
using Corners = ZVCropTool::Corners;

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// Gives each test a document window with the crop tool selected. The user defaults and the tools
// controller are shared by the whole process, so the stored options are cleared before every test.
class CropToolTest : public croptest::CropFixture {
protected:
    void SetUp() override
    {
        // The keys go before the window exists and the tool is selected, so neither can pick up a
        // constraint or mode that an earlier test stored.
        for (const QString& key : {ZVCropTool::constrainTypeKey, ZVCropTool::constrainWValueKey,
                                   ZVCropTool::constrainHValueKey, ZVCropTool::cropModeKey})
            defaults().removeObjectForKey(key);
        CropFixture::SetUp();
        // A skip in the base set-up returns only from that function. Without this check the lines
        // below would run with no window prepared.
        if (IsSkipped())
            return;
        ZVToolsController::sharedInstance().switchToToolAndUpdateInterface(ZVCropTool::staticClassName);
        // The options palette made the page when it showed the tool.
        options = tool().cropModeTabView() ? tool().cropModeTabView()->parentWidget() : tool().makeOptionsView();
    }
    void TearDown() override
    {
        // Key state is static. A test that stops between pressing and releasing the space bar
        // would otherwise leave it held for the next one.
        ZVKeyboardState::forgetAllKeys();
        CropFixture::TearDown();
    }
    // Selects a preset and then runs the menu's action by hand, as selecting an item by tag is a
    // separate step from acting on it. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    void choose(int tag)
    {
        ASSERT_TRUE(tool().constrainPopUp()->selectItemWithTag(tag));
        tool().constrainMenuAction();
    }
    // The deltas keep their defaults; a test that needs movement sets them on the returned event.
    static ZVViewEvent event(ZVViewEvent::Type type, platform::Point at, quint32 flags = 0)
    {
        ZVViewEvent e;
        e.type = type;
        e.locationInView = at;
        e.modifierFlags = flags;
        return e;
    }
    // A drag through the tool as the tracker sends it, view coordinates at zoom 1.
    void drag(platform::Point from, platform::Point to, quint32 flags = 0)
    {
        // One press, one drag and one release are sent even when both points are equal, so drag(p,
        // p) stands for a click.
        tool().mouseDownAt(from, flags, event(ZVViewEvent::Type::LeftMouseDown, from, flags), *view);
        tool().mouseDraggedTo(to, flags, event(ZVViewEvent::Type::LeftMouseDragged, to, flags), *view);
        tool().mouseUpAt(to, flags, event(ZVViewEvent::Type::LeftMouseUp, to, flags), *view);
    }
    // Null when the view has no crop in progress, which is how the tests tell a cancelled or
    // finished crop from a waiting one.
    ZVCropOperation* pending() const { return ZVCropTool::cropOperationOfView(*view); }
    // The page that holds the tool's controls. It serves as the ancestor for isVisibleTo, which
    // tells whether a field is hidden within the page even if the page itself is not on screen.
    QWidget* options = nullptr;
};

TEST_F(CropToolTest, TheDragsRectangleFollowsModifiersPresetsAndEdges)
{
    constexpr quint32 shift = ZVModifiers::shift, option = ZVModifiers::option;
    // Worked examples: with shift, a drag of 30 by 20 keeps the shorter side, so the corner lands
    // 20 away in both directions. Poster at 20 : 30 over 60 by 30 is limited by the height, giving
    // 20 by 30. HD with option starts 10 from the left edge, so the width is cut to 20; 20 * 9 /
    // 16 = 11.25 rounds to 11, laid 5.5 either side of y 50.
    const struct {
        const char* what;
        int preset;
        quint32 flags;
        platform::Point start, current;
        // The corners are ordered by role, not by size: the pointer's corner may lie below or left
        // of the start, and with option the start's corner is no longer the pressed point.
        Corners corners;
    } cases[] = {
        {"no modifier", ZVCropTool::NoneTag, 0, {10, 10}, {40, 30}, {{10, 10}, {40, 30}}},
        {"shift: a square toward the pointer", ZVCropTool::NoneTag, shift, {10, 10}, {40, 30}, {{10, 10}, {30, 30}}},
        {"shift, below and left", ZVCropTool::NoneTag, shift, {50, 50}, {20, 40}, {{50, 50}, {40, 40}}},
        {"option: from the centre", ZVCropTool::NoneTag, option, {50, 50}, {60, 70}, {{60, 70}, {40, 30}}},
        {"shift-option: odd square on the start pixel", ZVCropTool::NoneTag, shift | option, {50, 50}, {60, 70},
         {{40, 40}, {61, 61}}},
        {"shift-option near the right edge ends at W", ZVCropTool::NoneTag, shift | option, {95, 50}, {60, 90},
         {{100, 46}, {91, 55}}},
        {"beyond the canvas: clamped to 0 and W", ZVCropTool::NoneTag, 0, {10, 10}, {150, -20}, {{10, 10}, {100, 0}}},
        {"Poster 20 : 30 from the start", ZVCropTool::PosterTag, 0, {10, 10}, {70, 40}, {{10, 10}, {30, 40}}},
        {"Poster, shift ignored", ZVCropTool::PosterTag, shift, {10, 10}, {70, 40}, {{10, 10}, {30, 40}}},
        {"HD with option at the left edge: cut side kept, ratio side rounded", ZVCropTool::HDTag, option, {10, 50},
         {60, 80}, {{0, 44.5}, {20, 55.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The preset stays in the pop-up from one case to the next, so each case chooses its own,
        // None included.
        choose(c.preset);
        tool().setModifierFlags(c.flags);
        tool().setStartAndCurrentPoints(c.start, c.current);
        // The argument is the canvas size that corners are clamped to, the W of the case names.
        const Corners corners = tool().cropCorners({100, 100});
        EXPECT_EQ(corners.start, c.corners.start);
        EXPECT_EQ(corners.pointer, c.corners.pointer);
    }
}

TEST_F(CropToolTest, AModifierChangeReshapesAtOnceAndTheLabelShowsTheSize)
{
    // The button stays down through the next checks, because the ticker and the size label are
    // observed while the drag is running.
    tool().mouseDownAt({10, 10}, 0, event(ZVViewEvent::Type::LeftMouseDown, {10, 10}), *view);
    tool().mouseDraggedTo({40, 30}, 0, event(ZVViewEvent::Type::LeftMouseDragged, {40, 30}), *view);
    EXPECT_TRUE(tool().isRedrawTicking()) << "the ticker runs from the first drag";
    EXPECT_EQ(tool().labelDrawBoxSize(), (platform::Size{30, 20}));
    const auto label = ZVInfoLabelsController::sharedInstance()->currentlyDisplayedAttributedString();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->string, "W: 30 px, H: 20 px");
    // The points stay the same and only the flag changes, so the new size can come from nothing
    // but shift: 30 by 20 becomes 20 by 20.
    tool().setModifierFlags(ZVModifiers::shift);
    tool().setStartAndCurrentPoints({10, 10}, {40, 30});
    // Called directly instead of waiting for the ticker, which keeps the check independent of
    // time.
    tool()._drawWithCurrentSettingsInView(*view);
    EXPECT_EQ(tool().labelDrawBoxSize(), (platform::Size{20, 20})) << "square";

    // The space bar moves the outline by the event's delta, unclamped.
    ZVKeyboardState::noteKey(49, true);
    // The location is far from the old pointer on purpose. If the drag still resized, the outline
    // would be 80 by 80; with the space bar held only the deltas count.
    ZVViewEvent moved = event(ZVViewEvent::Type::LeftMouseDragged, {90, 90});
    moved.deltaX = 5;
    moved.deltaY = -3;
    // Without shift the outline is 30 by 20 again, which the moved rectangle below relies on.
    tool().setModifierFlags(0);
    tool().mouseDraggedTo({90, 90}, 0, moved, *view);
    EXPECT_EQ(tool().labelDrawBoxSize(), (platform::Size{30, 20})) << "moved, not resized";
    ZVKeyboardState::noteKey(49, false);
    tool().mouseUpAt({90, 90}, 0, event(ZVViewEvent::Type::LeftMouseUp, {90, 90}), *view);
    EXPECT_FALSE(tool().isRedrawTicking());
    ASSERT_TRUE(pending());
    // The outline went from (10, 10) by the deltas 5 and -3 to (15, 13): a negative deltaY moves
    // up in the view, whose y grows upwards. The release at (90, 90) does not stretch it.
    EXPECT_EQ(pending()->cropArea(), (platform::Rect{15, 13, 30, 20}));
}

// The outline drawn over black and over white by source OR NOT destination.
TEST_F(CropToolTest, TheOutlineIsWhiteOverBlackAndGreyOverWhiteWithItsInsets)
{
    tool().setModifierFlags(0);
    tool().setStartAndCurrentPoints({2, 2}, {30, 22});
    // This step works out drawRect from the points set above; the drawing call in the loop below
    // takes no rectangle of its own.
    tool()._drawWithCurrentSettingsInView(*view);
    ASSERT_EQ(tool().drawRect(), (platform::Rect{2, 2, 28, 20}));
    for (const QColor ground : {QColor(Qt::black), QColor(Qt::white)}) {
        // RGB32 has no alpha, so pixel() reports 255 for it, as qRgb() and rgb() do. The colours
        // can then be compared as whole values.
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(ground);
        QPainter painter(&image);
        ZVViewDrawContext context;
        context.painter = &painter;
        // Flips y, as the view counts rows from the bottom and the image from the top.
        context.viewToWidget = QTransform(1, 0, 0, -1, 0, 40);
        tool().performCustomViewDrawingWithView(*view, context);
        // Painting has to be finished before the image is saved and its pixels are read.
        painter.end();
        // Written for looking at by eye; no check depends on the file.
        image.save(QStringLiteral("%1/crop-outline-%2.png").arg(QDir::tempPath(), ground == Qt::black ? "black" : "white"));
        // With a source of 128, black gives 128 OR 255 = 255 and white gives 128 OR 0 = 128, so
        // the outline differs from either ground.
        const QRgb drawn = ground == Qt::black ? qRgb(255, 255, 255) : qRgb(128, 128, 128);
        // Bottom edge (view row 2 = image row 37): pixels 1 + 4 ... 1 + 7 on.
        const auto at = [&](int x, int viewY) { return image.pixel(x, 39 - viewY); };
        EXPECT_EQ(at(3, 2), ground.rgb()) << "a dash's gap";
        EXPECT_EQ(at(7, 2), drawn);
        EXPECT_EQ(at(7, 2 + 20 - 2), drawn) << "the top edge, inset";
        EXPECT_EQ(at(7, 2 + 20 - 1), ground.rgb());
        EXPECT_EQ(at(2, 6), drawn) << "the left edge";
        EXPECT_EQ(at(2 + 28 - 1, 6), drawn) << "the right edge, inset by one";
        EXPECT_EQ(at(2 + 28, 6), ground.rgb());
    }
}

TEST_F(CropToolTest, MouseUpInstallsTheCropOrPicksALayerOnAClick)
{
    // A drag.
    drag({10, 10}, {40, 30});
    ASSERT_TRUE(pending());
    EXPECT_EQ(pending()->cropArea(), (platform::Rect{10, 10, 30, 20}));
    // The middle of the rectangle: 10 + 30 / 2 and 10 + 20 / 2.
    EXPECT_EQ(pending()->cropCenter(), (platform::Point{25, 20}));
    // A zero size means that the frame may be resized freely.
    EXPECT_EQ(pending()->cropConstrainSize(), (platform::Size{0, 0}));
    // The options switch to the "mode" page while a crop is pending and return to "constrain" when
    // there is none, as the end of this test checks.
    EXPECT_EQ(tool().cropModeTabView()->currentWidget()->objectName(), "mode");
    EXPECT_EQ(tool().cropButton()->shortcut(), QKeySequence(Qt::Key_Return));

    // A new press cancels it first; a click with None takes the layer under it.
    addLayer({20, 30, 40, 20}, {0, 0, 255, 255}); // base (20, 50, 40, 20)
    // The layer was placed from the top, so on the 100 high canvas its base y is 100 - 30 - 20 =
    // 50. The point (30, 60) lies inside it.
    drag({30, 60}, {30, 60});
    ASSERT_TRUE(pending());
    EXPECT_EQ(pending()->cropArea(), (platform::Rect{20, 50, 40, 20}));
    tool().cancelCrop();
    // Right of the layer, which ends at x 60, so the click falls back to the whole canvas.
    drag({90, 5}, {90, 5});
    ASSERT_TRUE(pending());
    EXPECT_EQ(pending()->cropArea(), (platform::Rect{0, 0, 100, 100})) << "an empty spot";
    tool().cancelCrop();

    // With a preset the constraint goes to the frame; a click leaves nothing.
    choose(ZVCropTool::SquareTag);
    drag({10, 10}, {40, 30});
    ASSERT_TRUE(pending());
    EXPECT_EQ(pending()->cropConstrainSize(), (platform::Size{1, 1}));
    EXPECT_EQ(pending()->cropArea(), (platform::Rect{10, 10, 20, 20}));
    // The press drops the pending square and the click installs nothing in its place, unlike the
    // clicks with None above.
    drag({10, 10}, {10, 10});
    EXPECT_FALSE(pending());
    EXPECT_EQ(tool().cropModeTabView()->currentWidget()->objectName(), "constrain");
}

TEST_F(CropToolTest, CropRefusesAreasOver32000AndBelowOnePixelAndCropsFromTheSelection)
{
    // The cast relies on the test program having created a TestApplication as the shared
    // application; endSheet is called through that type.
    auto* application = static_cast<windowtest::TestApplication*>(ZVApplication::sharedApplication());
    auto crop = beginCrop({0, 0, 50, 50});
    // One pixel over on a single side, with a small area. Together with the accepted 32000 by
    // 32000 below, this shows that the limit is on each side and not on the product.
    crop->setCropAreaToRect({0, 0, 32001, 10});
    tool().doCropForView(*view);
    EXPECT_TRUE(pending()) << "refused, still pending";
    QWidget* alert = controller->window()->findChild<QWidget*>(QStringLiteral("CropAreaTooLarge"));
    ASSERT_TRUE(alert);
    EXPECT_TRUE(application->isSheet(alert));
    // The sheet is ended and closed here so that the later crops on this window start without it.
    application->endSheet(alert);
    alert->close();

    // The counter is static and keeps running between tests, so only its increase is compared.
    const int beeps = windowtest::TestApplication::beeps;
    crop->setCropAreaToRect({5, 5, 0, 10});
    tool().doCropForView(*view);
    EXPECT_TRUE(pending());
    EXPECT_EQ(windowtest::TestApplication::beeps, beeps + 1);

    crop->setCropAreaToRect({0, 0, 32000, 32000});
    tool().doCropForView(*view);
    EXPECT_FALSE(pending()) << "accepted";
    EXPECT_EQ(model().imageSize(), (platform::Size{32000, 32000}));
    // Takes the canvas back from 32000 by 32000 before the selection part begins.
    undo().undo();

    auto* selection = dynamic_cast<ZVSelectionController*>(model().selectionController());
    selection->selectRect({10, 20, 30, 40}, IMSelectionServices::kModeNew);
    tool()._cropFromSelectionContextualMenu();
    ASSERT_TRUE(pending());
    EXPECT_EQ(pending()->cropArea(), (platform::Rect{10, 20, 30, 40})) << "the selection's bounds";
    tool().doCrop();
    EXPECT_EQ(model().imageSize(), (platform::Size{30, 40}));
}

TEST_F(CropToolTest, LeavingTheToolWithACropPendingAsksAndEachAnswerActs)
{
    auto* application = ZVApplication::sharedApplication();
    ZVToolsController& tools = ZVToolsController::sharedInstance();
    // Closing the window cancels the crop through the document's hook;
    // the document is unchanged, so nothing more is asked.
    ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
    // The current hooks are taken out, one is replaced and the set is put back, so the other hooks
    // stay as they were.
    collaborators.cancelCropForView = [this](ZVDocumentCanvasView&) { tool().cancelCropForView(*view); };
    ZVDocument::setCollaborators(std::move(collaborators));
    beginCrop({10, 10, 40, 30});
    bool closes = false;
    // The answer arrives through the callback. As closes starts out false, the check below also
    // shows that the callback ran before this call returned.
    document->shouldCloseWindowController(*controller, [&closes](platform::Document*, bool shouldClose, void*) {
        closes = shouldClose;
    }, nullptr);
    EXPECT_FALSE(pending());
    EXPECT_TRUE(closes);

    // 1 leaves without cropping, 2 crops and leaves, 3 stays. Cancel comes last because it keeps a
    // crop pending, which the line after the loop clears.
    for (const int code : {1, 2, 3}) {
        SCOPED_TRACE(code);
        tools.switchToToolAndUpdateInterface(ZVCropTool::staticClassName);
        beginCrop({10, 10, 40, 30});
        // Choosing another tool while a crop is pending puts up the sheet instead of dropping the
        // crop silently.
        tools.switchToToolAndUpdateInterface(QStringLiteral("ZVMoveTool"));
        QWidget* sheet = controller->cropAlert();
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(application->isSheet(sheet));
        if (code == 1)
            controller->cropConfirmDontCrop();
        else if (code == 2)
            controller->cropConfirmCrop();
        else
            controller->cropConfirmCancel();
        EXPECT_FALSE(application->isSheet(sheet));
        EXPECT_EQ(pending() != nullptr, code == 3) << "Cancel keeps the frame";
        EXPECT_EQ(model().imageSize(), code == 2 ? (platform::Size{40, 30}) : (platform::Size{100, 100}));
        // Restores the 100 by 100 canvas that the next round expects.
        if (code == 2)
            undo().undo();
        if (code == 3) {
            EXPECT_EQ(tools.selectedTool(), &tool()) << "back to the crop tool";
            EXPECT_EQ(controller->cropAlert(), sheet) << "made once for the window";
        }
    }
    tool().cancelCrop();

}

TEST_F(CropToolTest, OptionsKeepTheirChoicesInTheUserDefaults)
{
    // Both sides are divided by their greatest common divisor: 240 here, giving 8 and 5. 1001 and
    // 700 share only 7, and 997 and 991 share nothing, so that pair comes back unchanged.
    EXPECT_EQ(ZVCropTool::lowestAspectFromSize({1920, 1200}), (platform::Size{8, 5}));
    EXPECT_EQ(ZVCropTool::lowestAspectFromSize({800, 600}), (platform::Size{4, 3}));
    EXPECT_EQ(ZVCropTool::lowestAspectFromSize({1001, 700}), (platform::Size{143, 100}));
    EXPECT_EQ(ZVCropTool::lowestAspectFromSize({997, 991}), (platform::Size{997, 991}));
    EXPECT_EQ(ZVCropTool::lowestAspectFromSize({2560, 1440}), (platform::Size{16, 9}));
    // The display's item shows the ratio of the screen the test runs on.
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QSize display = screen->geometry().size();
    const int common = std::gcd(display.width(), display.height());
    const QString displayTitle =
        QStringLiteral("%1 x %2 (Display)").arg(display.width() / common).arg(display.height() / common);

    UmbraPopUpButton* popUp = tool().constrainPopUp();
    EXPECT_EQ(popUp->titleOfSelectedItem(), "None") << "nothing stored";
    EXPECT_FALSE(tool().constrainWField()->isVisibleTo(options));
    // Only the title is of interest, so the menu's action is not run for these items.
    ASSERT_TRUE(popUp->selectItemWithTag(ZVCropTool::DisplayTag));
    EXPECT_EQ(popUp->titleOfSelectedItem(), displayTitle);
    ASSERT_TRUE(popUp->selectItemWithTag(ZVCropTool::ImageTag));
    EXPECT_EQ(popUp->titleOfSelectedItem(), "1 x 1 (Image)");
    crop({0, 0, 80, 60}, false);
    // The canvas is now 80 by 60; this call tells the tool, and the image item's ratio becomes 4 x
    // 3.
    tool().mainViewSizeDidChange();
    ASSERT_TRUE(popUp->selectItemWithTag(ZVCropTool::ImageTag));
    EXPECT_EQ(popUp->titleOfSelectedItem(), "4 x 3 (Image)") << "follows the canvas";

    choose(ZVCropTool::CustomTag);
    EXPECT_TRUE(tool().constrainWField()->isVisibleTo(options));
    EXPECT_TRUE(tool().constrainFieldsSeparator()->isVisibleTo(options));
    tool().constrainWField()->setText("3");
    tool().constrainHField()->setText("2");
    tool().constrainFieldChanged();
    EXPECT_EQ(tool().constrainSize(), (platform::Size{3, 2}));
    EXPECT_TRUE(tool().shouldConstrain());
    tool().constrainHField()->setText("0");
    EXPECT_FALSE(tool().shouldConstrain()) << "a side that is not positive: no constraint";
    // Puts a valid side back, since the restart below expects to find 3 and 2.
    tool().constrainHField()->setText("2");
    choose(ZVCropTool::PosterTag);
    EXPECT_FALSE(tool().constrainWField()->isVisibleTo(options));
    // The stored number is spelled out rather than taken from PosterTag, so renumbering the tags,
    // which would change the meaning of saved settings, fails here.
    EXPECT_EQ(defaults().integerForKey(ZVCropTool::constrainTypeKey), 5);
    choose(ZVCropTool::CustomTag);

    tool().setCropType(1);
    tool().saveSettingsToPreferences();
    EXPECT_EQ(defaults().objectForKey(ZVCropTool::cropModeKey).toInt(), 1);

    // A restart: a new tools controller over the same defaults.
    ZVToolsController::resetSharedInstance();
    // From here on the controls are fetched again through tool(); popUp belongs to the earlier
    // controller's page and is not used any more.
    ZVToolsController::sharedInstance().setMainView(view);
    // The page is made before the settings are loaded, so the controls that should show them
    // exist.
    QWidget* fresh = tool().makeOptionsView();
    tool().loadSettingsFromPreferences();
    EXPECT_EQ(tool().constrainPopUp()->titleOfSelectedItem(), "Custom...");
    EXPECT_EQ(tool().constrainWField()->text(), "3");
    EXPECT_EQ(tool().constrainHField()->text(), "2");
    EXPECT_EQ(tool().constrainSize(), (platform::Size{3, 2}));
    EXPECT_EQ(tool().cropType(), 1) << "the mode comes back";
    Q_UNUSED(fresh);
}

TEST_F(CropToolTest, AStoredChoiceWithNoItemShowsNoneAndStaysStored)
{
    defaults().setInteger(ZVCropTool::ImageTag, ZVCropTool::constrainTypeKey);
    documents.front()->close();
    documents.clear();
    // Lets the event loop run so that work queued by closing the window is done before the menu is
    // rebuilt.
    QTest::qWait(20);
    tool().rebuildConstrainMenu();
    // The None checks apply only when no view is left as the main one. The check on the stored
    // value runs either way: rebuilding the menu must not write None over the user's choice.
    if (!tool().currentMainView()) {
        EXPECT_EQ(tool().constrainPopUp()->titleOfSelectedItem(), "None");
        EXPECT_FALSE(tool().shouldConstrain());
    }
    EXPECT_EQ(defaults().integerForKey(ZVCropTool::constrainTypeKey), ZVCropTool::ImageTag);
}

} // namespace

}  // namespace ZVCropToolTest
