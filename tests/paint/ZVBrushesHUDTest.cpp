// The brushes HUD on the real sliders: how it opens for round and bitmap
// brushes, what moving its sliders changes with and without the brush editor
// editing, the floating cursor over the held size knob, the painting tools'
// request for it and closing on a click outside; and the slider's last
// action at the release.
#include "../window/WindowTestSupport.h"
#include "BrushCollectionTestSupport.h"

#include "app/ZVDocumentController.h"
#include "paint/ZVBrushEditorCursorTrackingSlider.h"
#include "paint/ZVContextualMenuView.h"
#include "paint/ZVContextualWindow.h"
#include "paint/ZVPaintTool.h"
#include "paint/_ZVBrushEditorCursorPreviewContentView.h"
#include "paint/_ZVBrushEditorCursorPreviewWindow.h"

#include <QLabel>
#include <QTimer>

namespace ZVBrushesHUDTest {

using namespace brushtest;

namespace {

// A brush of that size with a bitmap tip of 8 × 8 full coverage.
ZVBrushHolder::Pointer tipHolderWithRadius(double radius)
{
    auto brush = ZVPaintingBrush::init();
    auto tip = ZVBitmapBrushBuffer::initWithSize({8, 8});
    // The count is rowBytes times the 8 rows and not 8 × 8, so a row longer than 8 bytes is filled
    // to its end as well.
    std::fill_n(tip->data(), tip->rowBytes() * 8, std::uint8_t(255));
    brush->setBitmapBuffer(tip);
    // One key is replaced in a copy of the settings, which then goes back whole, so the brush's
    // other settings keep their values. A brush without a dictionary starts from an empty map.
    QVariantMap settings = brush->settingsDictionary().value_or(QVariantMap());
    settings.insert(brushkeys::radius, radius);
    brush->updateSettingsToDictionary(settings);
    auto holder = ZVBrushHolder::create();
    ZVBrushController::updateSettingsOfBrushHolder(*holder, *brush);
    return holder;
}

QVariantMap settingsOf(const ZVBrushHolder& holder)
{
    return holder.attributesHolder().savedForm().value("settings").toMap();
}

// The brush editor while its sheet is open on a brush, with a size scale of
// two slider steps a pixel; it records each refresh of its controls.
class EditingEditor : public ZVBrushEditor {
public:
    // Made from a holder of its own, with radius 300 and hardness 65, so changing it cannot reach
    // the controller's selected brush. The editing test relies on the two being separate.
    ZVPaintingBrush::Pointer brush = ZVBrushController::paintingBrushFromBrushHolder(*holderWithRadius(300, 65));
    std::vector<QVariantMap> refreshes;

    bool isEditingInProgress() const override { return true; }
    ZVPaintingBrush::Pointer currentBrush() const override { return brush; }
    // This and the next conversion must stay inverses: radius 20 becomes 40 on the slider, and 40
    // comes back as 20.
    float radiusToSliderRadius(float radius) const override { return radius * 2; }
    float sliderRadiusToRadius(float sliderRadius) const override { return sliderRadius / 2; }
    void updateInterfaceFromBrushDictionary(const QVariantMap& settings) override { refreshes.push_back(settings); }
};

// The fallback text lets a missing or wrongly typed view fail a comparison with a readable message
// instead of dereferencing null.
QString labelText(const QWidget& hud, int tag)
{
    auto* label = qobject_cast<QLabel*>(ZVBrushController::viewWithTag(&hud, tag));
    return label ? label->text() : QStringLiteral("(no label)");
}

// Turns the cursor into an image so that two can be compared pixel by pixel. The cursor is
// dereferenced at once, so the brush and scale passed in must yield one.
QImage cursorImage(const ZVPaintingBrush& brush, float scale)
{
    return ZVBrushController::cursorForBrush(&brush, scale)->pixmap().toImage();
}

// The window side is set up before the brush folders, and the two are taken down in the reverse
// order. The helpers are static and reach the HUD through the shared controller, so captureless
// lambdas in the tests can call them.
class BrushesHUDTest : public windowtest::WindowFixture, protected BrushFolders {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here before the folders are touched.
        if (IsSkipped())
            return;
        BrushFolders::setUp();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too, so this leaves before reaching for
        // the controller or the folders.
        if (!canShowOpenGL())
            return;
        if (ZVBrushController::exists()) {
            controller().contextualWindow()->hide();
            // A test's editor is a local variable and is already destroyed at this point, so the
            // controller must drop its pointer before anything else uses it.
            controller().setBrushEditor(nullptr);
        }
        // Override cursors form a stack for the whole application. A test that stops halfway can
        // leave several behind, so they are popped until none is left for the next test.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        BrushFolders::tearDown();
        WindowFixture::TearDown();
        ZVPalettesController::releaseSharedPalettesController();
    }

    static ZVContextualWindow& hud() { return *controller().contextualWindow(); }
    static ZVBrushEditorCursorTrackingSlider& sizeSlider() { return *controller().sizeSlider(); }
    static ZVBrushEditorCursorTrackingSlider& hardnessSlider() { return *controller().hardnessSlider(); }
    // Casting null gives null, so tests can compare the result with nullptr to ask whether the
    // preview exists.
    static auto* preview() { return static_cast<_ZVBrushEditorCursorPreviewWindow*>(controller().cursorPreviewWindow()); }
    // Builds a brush from the holder's present settings at each call, so during a drag it has the
    // size set by the latest move.
    static ZVPaintingBrush::Pointer selectedBrush()
    {
        return ZVBrushController::paintingBrushFromBrushHolder(*controller().selectedBrush());
    }

    // Waits for the window to be exposed, since the mouse events that follow need it on the
    // screen. A failed ASSERT here leaves this helper but not the test that called it.
    static void pop(QPoint at = {300, 300})
    {
        controller().popBrushesContextualMenuAtPoint(at);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&hud()));
    }
    // The knob moves with the slider's value, so a point from here is good until the next change.
    static QPoint knobCentre(const ZVPlatformSlider& slider)
    {
        return slider.sliderCell()->knobRectFlipped(true).center().toPoint();
    }
    // Holds the knob and moves it to each x in turn, calling `afterMove`
    // after every move, then lets go there.
    static void dragKnob(ZVPlatformSlider& slider, std::initializer_list<int> xs,
                         const std::function<void()>& afterMove = {}, const std::function<void()>& afterPress = {})
    {
        // The start point is taken once, before the press. Its y serves for the moves and the
        // release, so the drag is purely sideways.
        const QPoint start = knobCentre(slider);
        QTest::mousePress(&slider, Qt::LeftButton, {}, start);
        // Runs between the press and the first move, so a caller can take its baseline after
        // whatever the press itself caused.
        if (afterPress)
            afterPress();
        for (const int x : xs) {
            QTest::mouseMove(&slider, QPoint(x, start.y()));
            if (afterMove)
                afterMove();
        }
        // Lets go where the last move ended, so the release adds no travel of its own. The list of
        // x positions must therefore not be empty.
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(*std::prev(xs.end()), start.y()));
    }
};

TEST(ZVBrushEditorCursorTrackingSliderTest, LettingGoEndsWithOneActionWithTheKnobFree)
{
    ZVBrushEditorCursorTrackingSlider slider;
    slider.resize(120, 22);
    slider.setMaxValue(100);
    slider.setDoubleValue(50);
    // Continuous sending gives an action for each move as well as the one at the release, which
    // the size check below counts on.
    slider.setContinuous(true);
    slider.awakeFromNib();
    std::vector<bool> held;
    // Each action notes whether the knob was held. A drag over two points should read true, true,
    // false, possibly with further true entries in front, and a press without a move must still
    // end in a single false.
    slider.setAction([&](QWidget*) { held.push_back(slider.isMouseDown()); });
    const QPoint knob = slider.sliderCell()->knobRectFlipped(true).center().toPoint();

    struct Case {
        const char* name;
        std::vector<int> moves;
    };
    for (const Case& c : {Case{"still", {}}, Case{"dragged", {20, 90}}}) {
        SCOPED_TRACE(c.name);
        // Cleared before the value is reset, so an action sent by setDoubleValue would show up as
        // a second false. The reset also brings the knob back under the press point computed at
        // 50.
        held.clear();
        slider.setDoubleValue(50);
        QTest::mousePress(&slider, Qt::LeftButton, {}, knob);
        for (const int x : c.moves)
            QTest::mouseMove(&slider, QPoint(x, knob.y()));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, c.moves.empty() ? knob : QPoint(c.moves.back(), knob.y()));
        ASSERT_FALSE(held.empty());
        EXPECT_FALSE(held.back());
        EXPECT_EQ(std::count(held.begin(), held.end(), false), 1);
        EXPECT_GE(held.size(), c.moves.size() + 1);
        EXPECT_FALSE(slider.isMouseDown());
    }
}

TEST_F(BrushesHUDTest, OpensAtThePointSetFromTheBrushAndLeavesOutHardnessForABitmapTip)
{
    // The folder has to exist before the collection can be written into it.
    QDir().mkpath(userFolder());
    platform::Error error;
    ZVBrushList holders{holderWithRadius(20, 65), tipHolderWithRadius(30.7)};
    // The cases below expect the bitmap brush at index 1.
    holders[1]->setNum(1);
    ASSERT_TRUE(ZVBrushStore::writeNewCollection(userFile("Default.zvb"), holders, &error))
        << error.localizedDescription().toStdString();
    ASSERT_EQ(controller().brushes().size(), 2u);

    struct Case {
        int index;
        int height;
        bool hardnessShown;
        QString size;
        double sizeValue;
    };
    // The size 30.7 tells cutting from rounding: the label reads 30px, not 31px, while the slider
    // keeps the fraction. Without the hardness row the HUD is 65 - 40 = 25 points shorter.
    for (const Case& c : {Case{0, 65, true, "20px", 20}, Case{1, 40, false, "30px", 30.7}}) {
        SCOPED_TRACE(c.index);
        controller().setSelectedBrush(controller().brushes()[std::size_t(c.index)]);
        pop({300, 320});
        EXPECT_EQ(hud().geometry(), QRect(300, 320, hud().width(), c.height));
        EXPECT_EQ(controller().hardnessSlider()->isVisibleTo(&hud()), c.hardnessShown);
        // The editor's scale, in single precision.
        EXPECT_FLOAT_EQ(sizeSlider().floatValue(), ZVBrushEditor::valueToSliderValue(float(c.sizeValue)));
        EXPECT_EQ(labelText(hud(), ZVBrushController::sizeLabelTag), c.size);
        if (c.hardnessShown) {
            EXPECT_EQ(hardnessSlider().doubleValue(), 65);
            EXPECT_EQ(labelText(hud(), ZVBrushController::hardnessLabelTag), "65%");
        }
        EXPECT_TRUE(hud().contentView()->isMenuVisible());
        // Hiding the window from outside must also reset the content view's own flag, or it would
        // go on reporting an open menu.
        hud().hide();
        EXPECT_FALSE(hud().contentView()->isMenuVisible());
    }

    // At the right edge of the screen it moves left to stay on it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // With 10 points left to the edge the HUD cannot fit. QRect::right() is the last column inside
    // the rectangle, so equal values mean the two edges are flush.
    pop({screen.right() - 10, 200});
    EXPECT_EQ(hud().geometry().right(), screen.right());
    EXPECT_EQ(hud().y(), 200);
}

TEST_F(BrushesHUDTest, ThePositionKeepsToTheAvailableAreaSideways)
{
    const QRect area(100, 50, 800, 600);
    struct Case {
        QPoint point;
        QPoint expected;
    };
    // The area covers x from 100 up to 900 and the pop-up is 200 wide, so 850 moves back to 900 -
    // 200 = 700, 40 moves up to 100, and 700 just fits. The y values 10 and 700 lie outside the
    // area and stay as given.
    for (const Case& c : {Case{{300, 10}, {300, 10}}, Case{{850, 700}, {700, 700}}, Case{{40, 60}, {100, 60}},
                          Case{{700, 60}, {700, 60}}}) {
        EXPECT_EQ(ZVContextualMenuView::positionForScreenPoint(c.point, area, 200), c.expected) << c.point.x();
    }
}

TEST_F(BrushesHUDTest, BlockingTrackingReturnsOnceThePopUpHasClosed)
{
    startWith({20});
    QWidget other;
    other.setGeometry(700, 300, 200, 200);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // The closing click has to be scheduled beforehand, because the blocking call below does not
    // come back until the pop-up is gone.
    QTimer::singleShot(50, &hud(), [&other] {
        EXPECT_TRUE(hud().isVisible());
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    });
    // The last argument asks for blocking. If the call returned early, the HUD would still be
    // visible at the next check.
    hud().contentView()->startTrackingWithEvent(nullptr, {300, 300}, true);
    EXPECT_FALSE(hud().isVisible());
    EXPECT_FALSE(hud().contentView()->isMenuVisible());
}

TEST_F(BrushesHUDTest, WithoutASelectedBrushNothingOpensAndTheSlidersChangeNothing)
{
    startWith({20});
    // A new collection holds no brushes, which leaves the selection null.
    ASSERT_TRUE(controller().createAndLoadNewCollectionWithName("Empty"));
    ASSERT_EQ(controller().selectedBrush(), nullptr);
    painttest::NotificationCounter changes(ZVBrushController::BrushChangedNotification);
    controller().popBrushesContextualMenuAtPoint({300, 300});
    // Gives a window that opens late the time to appear before the check.
    QTest::qWait(20);
    EXPECT_FALSE(hud().isVisible());
    // Called directly, as a slider would on a move, since there is no open HUD to drag in.
    controller().brushesContextualMenuUpdate(&sizeSlider());
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(preview(), nullptr);
}

TEST_F(BrushesHUDTest, SlidersChangeTheSelectedBrushAndPostOnEveryMove)
{
    startWith({20});
    pop();
    // The checks read this one holder through both drags, so they show that the sliders change the
    // selected holder in place.
    const ZVBrushHolder& holder = *controller().selectedBrush();
    const QImage before = holder.thumbnail();
    painttest::NotificationCounter changes(ZVBrushController::BrushChangedNotification);
    int last = 0;
    // Passed as the action after the press, so notifications from the press do not count. From
    // there each move must add exactly one: last + 1, last + 2, last + 3.
    const auto countFromHere = [&] { last = changes.count; };
    dragKnob(sizeSlider(), {40, 20, 0}, [&] {
        EXPECT_EQ(changes.count, ++last);
        // The fraction of the slider's value is cut off, and the setting, the thumbnail's size and
        // the label must agree on the same whole number.
        const int size = int(ZVBrushEditor::sliderValueToValue(sizeSlider().floatValue()));
        EXPECT_EQ(settingsOf(holder).value(brushkeys::radius).toDouble(), size);
        EXPECT_EQ(holder.sizeForThumbnail().toDouble(), size);
        EXPECT_EQ(labelText(hud(), ZVBrushController::sizeLabelTag), QString("%1px").arg(size));
    }, countFromHere);
    // The knob at the left end: the smallest brush, whose picture is another.
    EXPECT_EQ(settingsOf(holder).value(brushkeys::radius).toDouble(), 1);
    EXPECT_NE(holder.thumbnail(), before);

    // The 30 is a position in pixels, not a hardness, so the expected value is read back from the
    // slider. The check against 65 proves that the drag moved the knob at all.
    dragKnob(hardnessSlider(), {30});
    const int hardness = int(hardnessSlider().doubleValue());
    EXPECT_NE(hardness, 65);
    EXPECT_EQ(settingsOf(holder).value(brushkeys::hardness).toDouble(), hardness);
    EXPECT_EQ(labelText(hud(), ZVBrushController::hardnessLabelTag), QString("%1%").arg(hardness));
}

TEST_F(BrushesHUDTest, WhileTheEditorEditsItsBrushChangesAndTheStoredOneStays)
{
    startWith({20});
    EditingEditor editor;
    controller().setBrushEditor(&editor);
    // The selected brush's 20 gives 40 on the slider, while the editor's own 300 would give 600.
    pop();
    // The HUD shows the selected brush on the editor's scale.
    EXPECT_DOUBLE_EQ(sizeSlider().doubleValue(), 40);
    // The saved form and the file's bytes are both kept from before the drag, so a leak into the
    // holder and an early write to disk are told apart.
    const QVariantMap stored = controller().selectedBrush()->attributesHolder().savedForm();
    const QByteArray file = bytesOf(userFile("Default.zvb"));
    painttest::NotificationCounter changes(ZVBrushController::BrushChangedNotification);

    dragKnob(sizeSlider(), {70});
    EXPECT_EQ(bytesOf(userFile("Default.zvb")), file);
    // Mirrors the editor's scale and then cuts the fraction: a slider value of 81.5 is 40.75 and
    // makes a radius of 40.
    const int size = int(std::trunc(sizeSlider().floatValue() / 2));
    EXPECT_EQ(editor.brush->settingsDictionary()->value(brushkeys::radius).toDouble(), size);
    ASSERT_FALSE(editor.refreshes.empty());
    EXPECT_EQ(editor.refreshes.back().value(brushkeys::radius).toDouble(), size);
    // The refresh hands over the whole settings, so the hardness that was not dragged arrives too.
    EXPECT_EQ(editor.refreshes.back().value(brushkeys::hardness).toDouble(), 65);
    EXPECT_EQ(labelText(hud(), ZVBrushController::sizeLabelTag), QString("%1px").arg(size));
    EXPECT_GT(changes.count, 0);

    EXPECT_EQ(controller().selectedBrush()->attributesHolder().savedForm(), stored);
    // Forces a write now. Had the drag reached the stored brush, the file would come out with a
    // radius other than 20.
    controller().saveBrushes();
    EXPECT_EQ(radiiInFile(userFile("Default.zvb")), std::vector<double>{20});
}

TEST_F(BrushesHUDTest, TheHeldSizeKnobFloatsTheCursorAndHidesThePointer)
{
    startWith({20});
    pop();
    // A cursor of the test's own under the HUD's: it must come back on top, alone.
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));

    // Remembers the window from the first move, so the later moves can show that one window is
    // moved along and not made anew.
    const _ZVBrushEditorCursorPreviewWindow* first = nullptr;
    dragKnob(sizeSlider(), {8, 12, 4}, [&] {
        auto* window = preview();
        ASSERT_NE(window, nullptr);
        if (!first)
            first = window;
        EXPECT_EQ(window, first);
        EXPECT_TRUE(window->isVisible());
        ASSERT_TRUE(QGuiApplication::overrideCursor());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        // The cursor at zoom 1 without a document, centred on the knob.
        const QImage expected = cursorImage(*selectedBrush(), 1);
        EXPECT_EQ(window->contentView()->image(), expected);
        // Computed again after each move, because the knob has travelled with the pointer.
        const QPoint knob = sizeSlider().mapToGlobal(knobCentre(sizeSlider()));
        const QRect shown(window->pos(), expected.size());
        // The Manhattan length adds both axes, so 2 allows for one pixel of rounding in each.
        EXPECT_LE((shown.center() - knob).manhattanLength(), 2);
        EXPECT_LE((window->contentView()->screenPoint() - knob).manhattanLength(), 1);
    });
    // After the release the window is gone from the controller, not merely hidden.
    EXPECT_EQ(preview(), nullptr);
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);

    // The hardness knob never shows it, nor touches the pointer.
    dragKnob(hardnessSlider(), {10, 60}, [] {
        EXPECT_EQ(preview(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    });
    // One restore takes off the test's own cursor. Finding none below it shows that the drag
    // pushed and popped in balance.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(BrushesHUDTest, ThePreviewFollowsTheZoomOfTheCurrentCanvas)
{
    startWith({20});
    // The document controller reads the program's own formats table.
    platform::Bundle::mainBundle().setSearchPathsForTesting({});
    ZVDocumentController documentController;
    QWidget* window = makeDocument({64, 48}).window();
    documentController.addDocument(documents.back());
    window->show();
    // The preview takes its scale from the current canvas, so the document's window is made
    // active, and waited for, before the HUD opens.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->findChild<ZVView*>()->setZoom(2);
    pop();

    // One step right of the knob: a brush whose ring at twice its size fits a cursor.
    dragKnob(sizeSlider(), {knobCentre(sizeSlider()).x() + 1}, [] {
        ASSERT_NE(preview(), nullptr);
        const ZVPaintingBrush::Pointer brush = selectedBrush();
        const QImage shown = preview()->contentView()->image();
        EXPECT_EQ(shown, cursorImage(*brush, 2));
        // Four pixels of the width do not scale with the zoom: a cursor 24 wide at zoom 1 should
        // be 2 × 20 + 4 = 44 wide at zoom 2, give or take one for rounding.
        EXPECT_NEAR(shown.width() - 4, 2 * (cursorImage(*brush, 1).width() - 4), 1);
    });
    // The document is held by the fixture and outlives the local controller, so it is taken out
    // while both still exist.
    documentController.removeDocument(documents.back().get());
}

TEST_F(BrushesHUDTest, APaintingToolPopsItLeftOfThePointerInsteadOfAMenu)
{
    startWith({20});
    QWidget* window = makeDocument({64, 48}).window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* view = window->findChild<ZVView*>();
    const QPoint pointer = view->mapToGlobal(QPoint(20, 20));
    QCursor::setPos(pointer);
    // Moving the pointer can take effect late, and the HUD's place is derived from it, so the test
    // waits for the new position first.
    ASSERT_TRUE(zvtest::waitFor([&] { return QCursor::pos() == pointer; }));
    ZVPaintTool tool;
    // A null menu tells the caller to show none; the HUD has been opened by the same call, 10
    // points left of the pointer and level with it.
    EXPECT_EQ(tool.contextualMenuForView(*view), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hud()));
    EXPECT_EQ(hud().pos(), pointer - QPoint(10, 0));
}

TEST_F(BrushesHUDTest, AClickOutsideClosesIt)
{
    startWith({20});
    QWidget other;
    other.setGeometry(700, 300, 200, 200);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    pop();
    // Through the window system, as a click on the screen arrives.
    QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
    // The click is handled as events are processed, so the closing is waited for and not expected
    // at once.
    EXPECT_TRUE(zvtest::waitFor([] { return !hud().isVisible(); }));
    EXPECT_FALSE(hud().contentView()->isMenuVisible());
    // A click inside leaves it up.
    pop();
    QTest::mouseClick(hud().windowHandle(), Qt::LeftButton, {}, QPoint(4, 4));
    // Leaves time for a mistaken close to happen; checking straight away could pass too early.
    QTest::qWait(20);
    EXPECT_TRUE(hud().isVisible());
}

} // namespace

}  // namespace ZVBrushesHUDTest
