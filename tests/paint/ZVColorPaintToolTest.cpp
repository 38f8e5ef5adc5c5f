// The brush and the pencil: their blend-mode pop-up and opacity slider with
// the saved settings, the blend-mode keys, strokes committed at the slider's
// opacity and in the pop-up's mode (Behind, a mode changed mid-stroke), the
// pencil's hard discs, stored tip and cursor, and both tools on the real
// document window, driven by keys, the mouse and a pen.
#include "PaintCanvasTestSupport.h"

#include "model/IMBitmapLayer.h"
#include "model/ZVLayerEditor.h"
#include "model/ZVSharedInfoManager.h"
#include "paint/MyPaintBridge.h"
#include "paint/ZVBrushController.h"
#include "paint/ZVBrushTool.h"
#include "paint/ZVColorsController.h"
#include "paint/ZVPaintShellTools.h"
#include "paint/ZVPencilTool.h"
#include "platform/KeyCodes.h"
#include "platform/UndoManager.h"
#include "render/ZVRendererFilters.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVToolsController.h"

#include <QPointingDevice>
#include <QStackedWidget>
#include <QTabletEvent>

#include <cmath>
#include <memory>

namespace ZVColorPaintToolTest {

namespace {

// The index of Luminosity, the last item. The tests take the menu to have 35 entries, so 35 itself
// is the first index past its end.
constexpr int lastIndex = 34;

// Clears the keys of both tools, as some tests load the brush and the pencil side by side and
// expect each to follow its own.
void clearOptionKeys()
{
    for (const char* key : {"toolsOptions_brush_blendMode", "toolsOptions_brush_opacity",
                            "toolsOptions_pencil_blendMode", "toolsOptions_pencil_opacity"})
        painttest::defaults().removeObjectForKey(QString::fromLatin1(key));
}

// The cell belongs to the tool's pop-up, so the reference must not outlive the tool.
const ZVPlatformPopUpButtonCell& popUpOf(const ZVColorPaintTool& tool) { return *tool.blendModesPopUp()->popUpCell(); }

// Needs neither a document nor a canvas, because these tests look only at the controls and the
// defaults.
class ColorPaintToolOptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The tests ask blend filters for their names, so the filters are registered before a tool
        // is made.
        registerRendererFilters();
        clearOptionKeys();
    }
    void TearDown() override { clearOptionKeys(); }
};

} // namespace

TEST_F(ColorPaintToolOptionsTest, thePopUpListsNormalASeparatorBehindASeparatorThenTheBlendMenu)
{
    ZVBrushTool brush;
    const ZVPlatformPopUpButtonCell& cell = popUpOf(brush);
    const auto& modes = ZVSharedInfoManager::sharedInstance()->compositeModes();
    // The first mode is the Normal item. Two separators and Behind are put in after it, which
    // makes three entries more than the shared list has.
    ASSERT_EQ(cell.numberOfItems(), int(modes.size()) + 3);
    EXPECT_EQ(cell.itemAtIndex(0)->title, QStringLiteral("Normal"));
    EXPECT_EQ(cell.itemAtIndex(0)->tag, 39);
    EXPECT_TRUE(cell.itemAtIndex(1)->separator);
    EXPECT_EQ(cell.itemAtIndex(2)->title, QStringLiteral("Behind"));
    EXPECT_EQ(cell.itemAtIndex(2)->tag, ZVColorPaintTool::behindTag);
    EXPECT_TRUE(cell.itemAtIndex(3)->separator);
    for (std::size_t i = 1; i < modes.size(); ++i) {
        // Those three entries push the remaining modes down: modes[1] is found at index 4,
        // modes[2] at index 5.
        const ZVMenuItem* item = cell.itemAtIndex(int(i) + 3);
        EXPECT_EQ(item->separator, modes[i].isSeparator()) << i;
        if (!modes[i].isSeparator()) {
            EXPECT_EQ(item->title, modes[i].name);
            EXPECT_EQ(item->tag, modes[i].code);
        }
    }
    EXPECT_EQ(cell.indexOfSelectedItem(), 0);
    EXPECT_EQ(brush.opacityValueField()->text(), QStringLiteral("100%"));
    EXPECT_EQ(brush.blendFilter()->name(), QStringLiteral("ZVSourceOverCompositing"));
}

TEST_F(ColorPaintToolOptionsTest, missingKeysKeepTheControlsAStoredIndexSelectsAndOneThatNamesNoModeIsIgnored)
{
    ZVBrushTool brush;
    ZVPencilTool pencil;
    // Set by hand while no key exists, to show that loading leaves a control alone when nothing is
    // stored for it.
    brush.opacitySlider()->setDoubleValue(55);
    brush.loadSettingsFromPreferences();
    EXPECT_EQ(popUpOf(brush).indexOfSelectedItem(), 0);
    EXPECT_EQ(brush.opacitySlider()->doubleValue(), 55);
    EXPECT_EQ(brush.opacityValueField()->text(), QStringLiteral("55%"));

    // The stored number is the index in the menu, not the item's tag.
    painttest::defaults().setObject(2, QStringLiteral("toolsOptions_brush_blendMode"));
    brush.loadSettingsFromPreferences();
    pencil.loadSettingsFromPreferences();
    EXPECT_EQ(popUpOf(brush).titleOfSelectedItem(), QStringLiteral("Behind"));
    EXPECT_EQ(brush.blendFilter()->name(), QStringLiteral("ZVBehindCompositing"));
    EXPECT_EQ(popUpOf(pencil).indexOfSelectedItem(), 0) << "the pencil keeps its own keys";

    // A separator, past the end, negative: Behind stays.
    for (int stored : {1, 35, -3}) {
        // Behind is still selected from the load above. Each of these values is refused and leaves
        // that choice as it was, instead of falling back to Normal.
        painttest::defaults().setObject(stored, QStringLiteral("toolsOptions_brush_blendMode"));
        brush.loadSettingsFromPreferences();
        EXPECT_EQ(popUpOf(brush).indexOfSelectedItem(), 2) << stored;
    }
    // An opacity that is no number keeps the slider; one past the range is 100 %.
    painttest::defaults().setObject(QStringLiteral("lots"), QStringLiteral("toolsOptions_brush_opacity"));
    // Text that cannot be read as a number leaves the 55 from the start of the test.
    brush.loadSettingsFromPreferences();
    EXPECT_EQ(brush.opacity(), 55);
    painttest::defaults().setObject(150.0, QStringLiteral("toolsOptions_brush_opacity"));
    // A number that is too large is not refused like the text but brought down to the end of the
    // range, 150 to 100.
    brush.loadSettingsFromPreferences();
    EXPECT_EQ(brush.opacity(), 100);
    EXPECT_EQ(brush.opacityValueField()->text(), QStringLiteral("100%"));
}

TEST_F(ColorPaintToolOptionsTest, bothToolsSaveTheIndexAndTheSliderValueAndLoadThemBack)
{
    // The same steps run for both tools through their common base class; only the prefix of the
    // keys and the maker differ.
    struct Case {
        const char* prefix;
        std::function<std::unique_ptr<ZVColorPaintTool>()> make;
    } cases[] = {
        {"toolsOptions_brush_", [] { return std::make_unique<ZVBrushTool>(); }},
        {"toolsOptions_pencil_", [] { return std::make_unique<ZVPencilTool>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        auto saving = c.make();
        saving->blendModesPopUp()->selectItemAtIndex(6);
        // A fraction shows the two roundings apart: the key and the slider keep 42.5, while the
        // field and opacity() cut it to 42.
        saving->opacitySlider()->setDoubleValue(42.5);
        saving->saveSettingsToPreferences();
        const QString prefix = QString::fromLatin1(c.prefix);
        const QVariant index = painttest::defaults().objectForKey(prefix + "blendMode");
        const QVariant opacity = painttest::defaults().objectForKey(prefix + "opacity");
        EXPECT_EQ(index.toInt(), 6);
        EXPECT_EQ(opacity.toDouble(), 42.5);

        // A second tool, so that the values can only have come from the defaults.
        auto loading = c.make();
        loading->loadSettingsFromPreferences();
        EXPECT_EQ(popUpOf(*loading).indexOfSelectedItem(), 6);
        EXPECT_EQ(popUpOf(*loading).selectedItem()->tag, 20) << "Darken";
        EXPECT_EQ(loading->opacitySlider()->doubleValue(), 42.5);
        EXPECT_EQ(loading->opacityValueField()->text(), QStringLiteral("42%"));
        EXPECT_EQ(loading->opacity(), 42);
    }
}

TEST_F(ColorPaintToolOptionsTest, nextAndPreviousModesSkipSeparatorsAndWrap)
{
    // The comments name the items behind the indices. Index 5 is a separator that comes from the
    // shared menu, and it is skipped just like 1 and 3, which the tool adds.
    struct Move {
        int from;
        bool next;
        int to;
    } moves[] = {
        {lastIndex, true, 0}, // Luminosity wraps to Normal
        {0, true, 2},         // Normal skips the separator to Behind
        {2, false, 0},        // Behind back to Normal
        {0, false, lastIndex},
        {2, true, 4},         // Behind to Dissolve
        {4, true, 6},         // Dissolve to Darken past the menu's own separator
        {6, false, 4},
    };
    ZVPencilTool pencil;
    for (const Move& move : moves) {
        // Selecting the start anew for each move keeps the cases independent of one another.
        pencil.blendModesPopUp()->selectItemAtIndex(move.from);
        move.next ? pencil.selectNextBlendingMode() : pencil.selectPreviousBlendingMode();
        EXPECT_EQ(popUpOf(pencil).indexOfSelectedItem(), move.to) << move.from << (move.next ? " next" : " previous");
    }
}

TEST_F(ColorPaintToolOptionsTest, theFieldShowsTheTruncatedValueAsTheSliderIsDragged)
{
    ZVBrushTool brush;
    brush.opacitySlider()->setDoubleValue(37.9);
    // The action is called by hand, standing in for the one a drag would send. 37.9 would round to
    // 38, so the expected 37 shows that the value is cut.
    brush.opacitySliderAction(brush.opacitySlider());
    EXPECT_EQ(brush.opacityValueField()->text(), QStringLiteral("37%"));
    EXPECT_EQ(brush.opacity(), 37);

    // The slider's own action, from a press on its track.
    std::unique_ptr<QWidget> page(brush.makeOptionsView());
    page->resize(251, 80);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    UmbraSlider* slider = brush.opacitySlider();
    // A quarter of the way along the track lies well below the 37 set before. The exact value
    // depends on the slider's geometry, so the test only asks for a lower one and for a field that
    // agrees with it.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4, slider->height() / 2));
    const int value = int(slider->doubleValue());
    EXPECT_LT(value, 37);
    EXPECT_EQ(brush.opacityValueField()->text(), QStringLiteral("%1%").arg(value));
}

namespace {

using paintcanvastest::canvasHeight;
using paintcanvastest::canvasWidth;
using paintcanvastest::loggingBrush;
using paintcanvastest::Pixel;
using paintcanvastest::roundSettings;
using paintcanvastest::Testing;

// Adds a real canvas to the options tests' subject. The tests call the tools' mouse methods
// through the fixture's helpers and read the result from the layer or from the screen.
class ColorPaintCanvasTest : public paintcanvastest::PaintCanvasFixture {
protected:
    void SetUp() override
    {
        PaintCanvasFixture::SetUp();
        // Returning from a skipped base SetUp does not end this one, so it stops here before using
        // a canvas that may not exist.
        if (IsSkipped())
            return;
        clearOptionKeys();
        prepareTool(brush);
        prepareTool(pencil);
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, so the defaults are cleared only under this
        // condition.
        if (canShowOpenGL())
            clearOptionKeys();
        PaintCanvasFixture::TearDown();
    }

    Testing<ZVBrushTool> brush;
    Testing<ZVPencilTool> pencil;
};

} // namespace

TEST_F(ColorPaintCanvasTest, theStrokeIsCommittedAtTheSlidersWholePercentUnderTheBrushUndoName)
{
    // A hard dab: full coverage at its centre, built up to 100 % in the stroke.
    brush.nextBrush = loggingBrush(roundSettings(12, 100), dabs);
    // The stroke uses the same cut percentage as the field: 37, not 37.9 or 38.
    brush.opacitySlider()->setDoubleValue(37.9);
    undo->removeAllActions();
    click(brush, 20, 20);
    const Pixel centre = pixelAt(20, 20);
    EXPECT_NEAR(centre.alpha, 94, 1) << "255 × 0.37";
    // Equal to alpha because the layer stores colours multiplied by their alpha, and the paint is
    // full red.
    EXPECT_NEAR(centre.red, 94, 1);
    EXPECT_EQ(centre.green, 0);
    // Twenty pixels from the centre of a 12-pixel brush, so it must be untouched.
    EXPECT_EQ(pixelAt(40, 20).alpha, 0);
    // Lets pending events run before the name of the undo action is read.
    QTest::qWait(0);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Brush"));
}

TEST_F(ColorPaintCanvasTest, behindPaintsOnlyWhereTheLayerIsTransparentOrPartlySo)
{
    // Opaque blue on the left, blue at half alpha in the middle, clear on the right.
    fillColumns([](int x) -> Pixel {
        if (x < 20)
            return {255, 0, 0, 255};
        // Blue at half strength, multiplied by its alpha, hence 128 in both channels and not 255.
        if (x < 40)
            return {128, 0, 0, 128};
        return {0, 0, 0, 0};
    });
    // One pencil disc over the whole canvas.
    pencil.nextBrush = loggingBrush(roundSettings(100, 100), dabs);
    // Index 2 is Behind. The existing pixel keeps its share and the paint fills only what its
    // alpha leaves open.
    pencil.blendModesPopUp()->selectItemAtIndex(2);
    click(pencil, 32, 24);
    const Pixel opaque = pixelAt(10, 24);
    EXPECT_EQ(opaque.blue, 255);
    EXPECT_EQ(opaque.red, 0);
    // Alpha 128 leaves 127 of 255 open, so red comes in at 127, blue stays at 128 and the pixel
    // becomes opaque.
    const Pixel half = pixelAt(30, 24);
    EXPECT_NEAR(half.blue, 128, 2);
    EXPECT_NEAR(half.red, 127, 2);
    EXPECT_EQ(half.alpha, 255);
    const Pixel clear = pixelAt(50, 24);
    EXPECT_EQ(clear.red, 255);
    EXPECT_EQ(clear.blue, 0);
    EXPECT_EQ(clear.alpha, 255);
}

TEST_F(ColorPaintCanvasTest, aModePickedDuringTheStrokeShowsAtTheNextRedrawAndIsWhatTheCommitWrites)
{
    // Mid grey under one full-strength disc over the whole canvas.
    fillColumns([](int) -> Pixel { return {128, 128, 128, 255}; });
    pencil.nextBrush = loggingBrush(roundSettings(100, 100), dabs);
    // The button stays down until after the mode has changed, so both colours below are taken from
    // the stroke in progress.
    down(pencil, 32, 24);
    const QColor normal = shownAt(32, 24);
    // The item is chosen by its tag, so the test does not depend on its place in the menu.
    ASSERT_TRUE(pencil.blendModesPopUp()->selectItemWithTag(37));
    const QColor multiplied = shownAt(32, 24);
    // Full red over grey 128 leaves a red of about 128 where Normal shows 255. A gap of 60 is
    // asked for, which leaves room for what the display does to colours.
    EXPECT_LT(multiplied.red(), normal.red() - 60) << "red times grey is darker than red";

    up(pencil, 32, 24);
    const Pixel committed = pixelAt(32, 24);
    // 255 × 128 / 255 = 128 for red, while green has no share in the paint and falls to 0.
    EXPECT_NEAR(committed.red, 128, 2);
    EXPECT_EQ(committed.green, 0);
    EXPECT_EQ(committed.alpha, 255);
    EXPECT_EQ(shownAt(32, 24), multiplied);
}

TEST_F(ColorPaintCanvasTest, aSoftPencilAtHalfOpacityGivesHardDiscsShownAndCommittedAtHalfUnderThePencilCursor)
{
    // The low second setting makes the brush soft, so hard edges in the result come from the
    // pencil and not from the brush.
    pencil.nextBrush = loggingBrush(roundSettings(9, 10), dabs);
    pencil.opacitySlider()->setDoubleValue(50);
    undo->removeAllActions();
    down(pencil, 20.3, 20.6);
    // The second point goes straight into the queue, 0.02 after the clock, and is painted by the
    // next line without waiting for a timer.
    pencil.addEventToQueue({clock + 0.02, 1, 0, 0, {}, {36.3, 20.6}});
    pencil.paintCurrentQueueWithSmooth(false);
    // The pencil's own outline, not the brush's.
    const auto outline = [&](bool isPencil) {
        return ZVBrushController::cursorForBrush(pencil.brush().get(), float(view->zoom()), isPencil)->pixmap().toImage();
    };
    const QImage cursor = pencil.cursorForView(*view).pixmap().toImage();
    EXPECT_EQ(cursor, outline(true));
    // Shows that the two outlines differ at all; otherwise the check above would hold for the
    // brush's outline as well.
    EXPECT_NE(cursor, outline(false));
    // Taken before the release, near the middle of the line from 20.3 to 36.3, to be compared with
    // the committed pixel below.
    const QColor shown = shownAt(28, 20);
    up(pencil, 36.3, 20.6);

    // Every pixel is all or nothing of the half-strength stroke.
    int painted = 0;
    for (int y = 0; y < canvasHeight; ++y)
        for (int x = 0; x < canvasWidth; ++x) {
            // Clear pixels are passed over and any other must be at half strength, so a soft edge
            // with a value in between would fail here.
            const int alpha = pixelAt(x, y).alpha;
            if (alpha == 0)
                continue;
            ++painted;
            EXPECT_NEAR(alpha, 128, 1) << x << ", " << y;
        }
    // The line is 9 wide and 16 long, 144 pixels without its round ends. This keeps the loop from
    // passing on an empty layer.
    EXPECT_GT(painted, 9 * 16);
    EXPECT_EQ(shownAt(28, 20), shown) << "the live stroke looks as the committed one";
    QTest::qWait(0);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Pencil"));
}

TEST_F(ColorPaintCanvasTest, aPencilWithABitmapTipLaysTheStoredTipWithHardCoverage)
{
    // An 8 × 8 tip: the left half solid, the right half too faint to count.
    auto tip = ZVBitmapBrushBuffer::initWithSize({8, 8});
    // Rows are found through rowBytes, which may be larger than the 8 pixels of a row. The values
    // 255 and 100 lie on either side of what the pencil counts as covered.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tip->data()[std::size_t(y) * tip->rowBytes() + x] = x < 4 ? 255 : 100;
    // A brush of 30 pixels: the tip is scaled to the 31-pixel dab.
    pencil.nextBrush = loggingBrush(roundSettings(30, 100), dabs);
    // The tip is set before the click, so that the dab is already drawn with it.
    pencil.nextBrush->setBitmapBuffer(tip);
    click(pencil, 20, 20);
    // The bounds start inside out, so the first painted pixel sets all four. If nothing is painted
    // the height and width come out negative and the checks fail.
    int left = canvasWidth, right = -1, top = canvasHeight, bottom = -1;
    for (int y = 0; y < canvasHeight; ++y)
        for (int x = 0; x < canvasWidth; ++x) {
            const Pixel p = pixelAt(x, y);
            if (p.alpha == 0)
                continue;
            EXPECT_EQ(p.alpha, 255) << x << ", " << y;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    // The dab's height, and about the solid half of its width.
    EXPECT_EQ(bottom - top + 1, 31);
    // Half of 31 is 15.5, and a pixel or so either way is allowed for the scaled edge between the
    // halves.
    EXPECT_LE(right - left + 1, 17);
    EXPECT_GE(right - left + 1, 15);
}

TEST_F(ColorPaintCanvasTest, theInstalledToolsTakeThePlaceholdersPlacesTagsAndIcons)
{
    ZVToolsController::resetSharedInstance();
    // Has to come before the shared controller is asked for, so that its list is built with these
    // tools.
    ZVColorPaintTool::installInToolsController();
    ZVToolsController& tools = ZVToolsController::sharedInstance();
    struct Case {
        QString className;
        std::size_t listIndex;
        // The tag is separate from the place in the list: the brush is at 4 with tag 10, the
        // pencil at 12 with tag 8.
        int tag;
    } cases[] = {{ZVBrushTool::staticClassName, 4, 10}, {ZVPencilTool::staticClassName, 12, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className.toStdString());
        auto* tool = dynamic_cast<ZVColorPaintTool*>(tools.toolOfClass(c.className));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tools.tools().at(c.listIndex), tool);
        EXPECT_EQ(ZVToolsController::tagFromToolClass(c.className), c.tag);
        EXPECT_EQ(tool->iconForAnimation().size(), QSize(32, 32));
        tools.changeToolTo(c.className);
        // Follows the controller's selection, so it has to be asked after the change of tool.
        EXPECT_EQ(ZVColorPaintTool::selectedColorPaintTool(), tool);
        EXPECT_TRUE(tool->blendModesPopUp()->isVisibleTo(tools.toolOptionsTabView())) << "on its options page";
    }
}

namespace {

// Both tools in their places of the palette, on the canvas of the window.
class ColorPaintWindowTest : public ColorPaintCanvasTest {
protected:
    void SetUp() override
    {
        ColorPaintCanvasTest::SetUp();
        if (IsSkipped())
            return;
        // The old controller goes first, because the makers set below serve the next one that is
        // created.
        ZVToolsController::resetSharedInstance();
        ZVToolsController::setToolMaker(ZVBrushTool::staticClassName, [this](ZVToolsController&) {
            auto tool = std::make_unique<Testing<ZVBrushTool>>();
            // The controller owns the tools and the fixture only notes where they are. They are
            // not the inherited brush and pencil, which take no part in these tests.
            palette.brush = tool.get();
            return tool;
        });
        ZVToolsController::setToolMaker(ZVPencilTool::staticClassName, [this](ZVToolsController&) {
            auto tool = std::make_unique<Testing<ZVPencilTool>>();
            palette.pencil = tool.get();
            return tool;
        });
        ZVShellService<ZVShellTools>::install(&shellTools);
        tools().setMainView(view);
        view->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
        // No tool is selected here, unlike in the stamp's window tests. The tests do that by key,
        // and for that the view needs the focus.
        view->setFocus();
    }
    static ZVToolsController& tools() { return ZVToolsController::sharedInstance(); }
    void pressKey(quint16 macKey, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
    {
        // The event carries the native scan code beside Qt's key, found from the Mac key code; a
        // key without a counterpart gets 0.
        const quint32 scanCode = platform::KeyCodes::x11KeycodeFromMac(macKey).value_or(0);
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, modifiers, scanCode, 0, 0, text);
            QApplication::sendEvent(view, &event);
        }
    }
    void sendTablet(QEvent::Type type, double x, double y, double pressure, Qt::MouseButton button,
                    Qt::MouseButtons buttons)
    {
        // The point stays fractional, where the mouse helper gives whole pixels.
        const QPointF local = view->widgetPointFromViewPoint(viewPoint(x, y));
        QTabletEvent event(type, &pen, local, view->mapToGlobal(local), pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                           button, buttons);
        QCoreApplication::sendEvent(view, &event);
    }

    // Replays the logged dabs into a fresh surface of the canvas's size
    // and lays it over a clear layer at the opacity, as the commit does.
    std::vector<std::uint8_t> predictedAlpha(const ZVPaintingBrush::Pointer& brush, int opacity) const
    {
        ZVPaintingSurface surface({double(canvasWidth), double(canvasHeight)});
        surface.setBrush(brush);
        // Uses the recorded position, radius, opacity and hardness of each dab, in the order they
        // were laid, so the prediction does not depend on the tool's own path from events to dabs.
        for (const RecordedDab& d : *dabs)
            surface.drawAtPoint(d.x, d.y, d.radius, d.red, d.green, d.blue, d.opaque, d.hardness, d.alphaEraser);
        const auto& holder = surface.pixelsHolder();
        std::vector<std::uint8_t> alpha;
        for (int y = 0; y < canvasHeight; ++y)
            for (int x = 0; x < canvasWidth; ++x) {
                // The fourth of the pixel's four bytes is its alpha. The surface's rows may be
                // padded, but the result is packed, canvasWidth values to a row.
                const auto a = static_cast<const std::uint8_t*>(holder->bytes())[std::size_t(y) * holder->rowBytes()
                                                                                 + 4 * x + 3];
                // Full coverage of 255 at 60 % becomes 153.
                alpha.push_back(std::uint8_t(std::lround(a * opacity / 100.0)));
            }
        return alpha;
    }

    // Filled in when the controller makes the tools, and null until then.
    struct {
        Testing<ZVBrushTool>* brush = nullptr;
        Testing<ZVPencilTool>* pencil = nullptr;
    } palette;
    ZVPaintShellTools shellTools;
    // Pressure has to be among its abilities for the events' pressure to mean anything. The events
    // point to this device, so it lives as long as the fixture.
    QPointingDevice pen{"pen", 1, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3};
};

} // namespace

TEST_F(ColorPaintWindowTest, theKeysSelectTheToolsAndTheirBlendModesAndAMouseDragCommitsWhatItsDabsPredict)
{
    pressKey(platform::MacKey::P, Qt::Key_P, Qt::NoModifier, QStringLiteral("p"));
    ASSERT_EQ(tools().selectedTool(), palette.pencil);
    EXPECT_EQ(shellTools.selectedToolKind(), ZVShellTools::ToolKind::Pencil);
    EXPECT_EQ(tools().selectedToolOptionsTabIdentifier(), QStringLiteral("pencil"));
    pressKey(platform::MacKey::B, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    ASSERT_EQ(tools().selectedTool(), palette.brush);
    EXPECT_EQ(shellTools.selectedToolKind(), ZVShellTools::ToolKind::Brush);
    EXPECT_TRUE(palette.brush->wantsAutoEyeDropperSwitch());

    // Shift-= and shift-- step the brush's pop-up, not the pencil's.
    pressKey(platform::MacKey::Equal, Qt::Key_Plus, Qt::ShiftModifier, QStringLiteral("+"));
    EXPECT_EQ(popUpOf(*palette.brush).indexOfSelectedItem(), 2);
    pressKey(platform::MacKey::Minus, Qt::Key_Underscore, Qt::ShiftModifier, QStringLiteral("_"));
    // The first press goes from Behind back to Normal, the second wraps round to the end of the
    // menu.
    pressKey(platform::MacKey::Minus, Qt::Key_Underscore, Qt::ShiftModifier, QStringLiteral("_"));
    EXPECT_EQ(popUpOf(*palette.brush).indexOfSelectedItem(), lastIndex);
    EXPECT_EQ(popUpOf(*palette.pencil).indexOfSelectedItem(), 0);
    // Back to Normal, since the prediction below lays the stroke plainly over a clear layer.
    palette.brush->blendModesPopUp()->selectItemAtIndex(0);

    // A drag with a soft brush at 60 %.
    palette.brush->nextBrush = loggingBrush(roundSettings(7, 40), dabs);
    palette.brush->opacitySlider()->setDoubleValue(60);
    QTest::mousePress(view, Qt::LeftButton, {}, widgetPoint(8, 12));
    for (int i = 1; i <= 8; ++i) {
        QTest::mouseMove(view, widgetPoint(8 + 5 * i, 12 + 2 * i));
        // Gives the tool time between the moves to paint, as the events of this test come through
        // the window and nothing empties the queue by hand.
        QTest::qWait(10);
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, widgetPoint(48, 28));
    // Without any dabs the prediction would be empty and would match an empty layer.
    ASSERT_FALSE(dabs->empty());
    const std::vector<std::uint8_t> predicted = predictedAlpha(palette.brush->nextBrush, 60);
    int differing = 0;
    int painted = 0;
    for (int y = 0; y < canvasHeight; ++y)
        for (int x = 0; x < canvasWidth; ++x) {
            const int expected = predicted[std::size_t(y) * canvasWidth + x];
            const int alpha = pixelAt(x, y).alpha;
            painted += alpha > 0;
            // A difference of 1 is put down to rounding; anything more counts as a pixel painted
            // otherwise than its dabs say.
            if (std::abs(alpha - expected) > 1)
                ++differing;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(painted, 100);
}

TEST_F(ColorPaintWindowTest, aPenStrokeOfFallingPressurePaintsSmallerDabsWhereThePressureIsLower)
{
    pressKey(platform::MacKey::B, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    ASSERT_EQ(tools().selectedTool(), palette.brush);
    palette.brush->nextBrush = loggingBrush(roundSettings(16, 100, 100), dabs);
    // A mouse stroke above, at full pressure.
    QTest::mousePress(view, Qt::LeftButton, {}, widgetPoint(6, 10));
    for (int i = 1; i <= 10; ++i) {
        QTest::mouseMove(view, widgetPoint(6 + 5 * i, 10));
        QTest::qWait(10);
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, widgetPoint(56, 10));
    // Both strokes write to one log, so this marks where the pen's dabs begin.
    const std::size_t mouseDabs = dabs->size();

    // The pen below, pressing ever more lightly.
    sendTablet(QEvent::TabletPress, 6, 34, 1.0, Qt::LeftButton, Qt::LeftButton);
    // The pressure falls in equal steps from 1.0 at the press to 0.2 at the last move.
    for (int i = 1; i <= 10; ++i) {
        sendTablet(QEvent::TabletMove, 6 + 5 * i, 34, 1.0 - 0.08 * i, Qt::NoButton, Qt::LeftButton);
        QTest::qWait(10);
    }
    sendTablet(QEvent::TabletRelease, 56, 34, 0, Qt::LeftButton, Qt::NoButton);
    ASSERT_GT(dabs->size(), mouseDabs + 4);
    // A copy of the log from the mark on. The check above ensures that it holds at least five
    // dabs, so front and back are different ones.
    const std::vector<RecordedDab> penDabs(dabs->begin() + std::ptrdiff_t(mouseDabs), dabs->end());
    // Falling radii along the stroke, and a thinner line at its end.
    EXPECT_GT(penDabs.front().radius, penDabs.back().radius * 1.5);
    // Measures the thickness of a line in one column by counting pixels of more than half alpha,
    // so that faint edges do not add to it.
    const auto columnHeight = [this](int x, int yFrom, int yTo) {
        int height = 0;
        for (int y = yFrom; y < yTo; ++y)
            height += pixelAt(x, y).alpha > 128;
        return height;
    };
    // The pen's line runs along y = 34 and the mouse's along y = 10. Rows 24 to 45 and 0 to 21
    // hold one each, so neither count picks up the other stroke.
    EXPECT_GT(columnHeight(14, 24, 46), columnHeight(50, 24, 46) + 3);
    EXPECT_NEAR(columnHeight(14, 0, 22), columnHeight(50, 0, 22), 1) << "the mouse's line keeps its width";
    // Leaves a picture of both strokes for the eye; no check depends on it.
    view->grab().save(QStringLiteral("/tmp/zv-brush-pen-strokes.png"));
}

}  // namespace ZVColorPaintToolTest
