// The rulers of a document window: their marks and labels for the unit and
// zoom, the pointer's highlight, guides and the origin dragged out of them,
// their context menu, the New Guide sheet and the scroll view around them.

#include "WindowTestSupport.h"

#include "app/ZVPreferencesController.h"
#include "app/ZVShellServices.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVInfoLabelsController.h"
#include "controls/ZVPlatformMatrix.h"
#include "platform/DocumentController.h"
#include "platform/KeyCodes.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "window/ZVCenteringClipView.h"
#include "window/ZVDocumentScrollView.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVGuidesCursors.h"
#include "window/ZVRulerView.h"
#include "window/ZVWindowsShellService.h"

#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <set>

namespace RulerViewTest {

namespace {

using windowtest::WindowFixture;

// The unit's key serves twice: in a document's rulers dictionary and in the user defaults, where
// the preference for new documents is kept.
const QString kUnitKey = QStringLiteral("ZVRulersMeasurementUnitKey");
const QString kHiddenKey = QStringLiteral("ZVGuidesHiddenKey");
const QString kLockedKey = QStringLiteral("ZVGuidesLockedKey");

// Drives the rulers through press, moveTo and release, in that order; drag strings them together.
// Points on the ruler are local, points to drag to are on the screen. Documents that must be known
// as open are registered by hand and withdrawn in the teardown.
class RulerViewTest : public WindowFixture {
protected:
    void TearDown() override
    {
        // The controller exists only if a test registered something. Its documents are removed one
        // by one before it goes, and all this comes before the base class's teardown.
        if (documentController) {
            for (const auto& document : registered)
                documentController->removeDocument(document.get());
            documentController.reset();
        }
        WindowFixture::TearDown();
    }

    // A shown window of the size, its rulers visible, its undo grouped by hand.
    ZVDrawWindowController& showDocument(platform::Size size)
    {
        ZVDrawWindowController& controller = makeDocument(size);
        controller.documentWindow()->resize(600, 500);
        controller.documentWindow()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(controller.documentWindow()));
        // The highlight and the sheet's dimming depend on which window is main, so the window is
        // made key and waited for, not merely shown.
        controller.makeWindowKeyAndOrderFront();
        EXPECT_TRUE(QTest::qWaitForWindowActive(controller.documentWindow()));
        controller.setRulersVisible(true);
        // With grouping by event off, each undoable change needs a group opened and closed around
        // it. That is the work of step() and release().
        controller.undoManager()->setGroupsByEvent(false);
        // Lets the layout settle, since the callers map canvas points to the screen straight away.
        QCoreApplication::processEvents();
        return controller;
    }
    // Known to the document controller, as open documents are.
    void registerDocument(ZVDrawWindowController& controller)
    {
        // Made on first use, so the tests that register nothing run without a document controller.
        if (!documentController)
            documentController = std::make_unique<ZVDocumentController>();
        // The window controller gives out a plain pointer, while the document controller is handed
        // a shared one. The loop finds the owner of that document in the fixture's list.
        for (const auto& document : documents) {
            if (document.get() == controller.zvDocument()) {
                documentController->addDocument(document);
                registered.push_back(document);
            }
        }
    }
    static ZVRulerView* horizontal(ZVDrawWindowController& c) { return c.scrollView()->horizontalRulerView(); }
    static ZVRulerView* vertical(ZVDrawWindowController& c) { return c.scrollView()->verticalRulerView(); }
    static void setZoom(ZVDrawWindowController& c, float zoom)
    {
        // The frame is brought up to date after the zoom is set, and pending events are run, so
        // positions read afterwards belong to the new zoom.
        c.view()->setZoom(zoom);
        c.view()->updateFrameWithNewZoomValue();
        QCoreApplication::processEvents();
    }
    // The canvas's top-left corner on the screen (the canvas shows whole).
    static QPoint canvasTopLeft(ZVDrawWindowController& c) { return c.view()->mapToGlobal(QPoint(0, 0)); }

    // A press on the ruler, moves to screen points and a release, as the
    // pointer does them; modifiers go with each event.
    static void press(ZVRulerView* ruler, QPoint local, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(ruler, Qt::LeftButton, modifiers, local);
    }
    static void moveTo(ZVRulerView* ruler, QPoint screen, Qt::KeyboardModifiers modifiers = {})
    {
        // The real pointer moves along with the event because the rulers also read the pointer's
        // own position, as the highlight tests show by passing an empty event.
        QCursor::setPos(screen);
        // A move changes no button, so the button is none, while the left one is given among those
        // held down. Without that it would be a hover, not a drag.
        QMouseEvent move(QEvent::MouseMove, ruler->mapFromGlobal(QPointF(screen)), QPointF(screen), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QApplication::sendEvent(ruler, &move);
    }
    // The release is where a guide or an origin is set: one undo step.
    static void release(ZVRulerView* ruler, QPoint screen, Qt::KeyboardModifiers modifiers = {})
    {
        // The group is opened on the undo manager of the ruler's own document, where the new guide
        // or origin is recorded.
        platform::UndoManager* undo = ruler->mainDocument()->undoManager();
        undo->beginUndoGrouping();
        QTest::mouseRelease(ruler, Qt::LeftButton, modifiers, ruler->mapFromGlobal(screen));
        undo->endUndoGrouping();
    }
    static void drag(ZVRulerView* ruler, QPoint screen, Qt::KeyboardModifiers modifiers = {})
    {
        // The first move stops 5 points short on both axes, so the last one moves a guide already
        // under way. The modifiers go with the moves and the release, not with the press.
        press(ruler, {60, 8});
        moveTo(ruler, screen + QPoint(-5, -5), modifiers);
        moveTo(ruler, screen, modifiers);
        release(ruler, screen, modifiers);
    }
    static QVariantMap lastGuide(ZVDrawWindowController& c)
    {
        // Without guides the map is empty and its values read as 0, so a test expecting 0 has to
        // check the number of guides as well.
        const QVariantList guides = c.zvDocument()->guides();
        return guides.isEmpty() ? QVariantMap() : guides.last().toMap();
    }
    static void save(QWidget* window, const QString& name)
    {
        // The picture is for a person to look at. The result of saving is ignored, so a folder
        // that is not there fails no test.
        window->grab().save(QStringLiteral("/tmp/i33/shots/%1.png").arg(name));
    }

    // Null until registerDocument is first called.
    std::unique_ptr<ZVDocumentController> documentController;
    // Shared ownership keeps these documents alive until the teardown has taken them off the
    // controller.
    std::vector<std::shared_ptr<ZVDocument>> registered;
};

// One undo step around an action, as one event makes.
template <class Action>
void step(ZVDrawWindowController& controller, Action action)
{
    // All the action records falls into this one group, so a single undo() takes it back. It is
    // needed because showDocument turned grouping by event off.
    controller.undoManager()->beginUndoGrouping();
    action();
    controller.undoManager()->endUndoGrouping();
}

std::vector<float> labelValues(const ZVRulerView::Drawing& drawing)
{
    // The order of the labels is kept, so an index into the values is also an index into the
    // drawing's labels. The spacing test finds the text of the 0 label that way.
    std::vector<float> values;
    for (const auto& label : drawing.labels)
        values.push_back(label.value);
    return values;
}

// Marks and labels.

TEST_F(RulerViewTest, MarkSpacingFollowsTheUnitAndTheZoom)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    ZVRulerView* ruler = horizontal(controller);
    // The columns check each other: mark space times marks per label is the label step in screen
    // points. For pixels at zoom 0.25 that is 5 * 10 = 50 points, or 50 / 0.25 = 200 pixels. For
    // inches it is 4.5 * 16 = 72 points, one inch at 72 ppi. The middle mark comes after half the
    // marks of a label, so the odd spacings, 5 and 1, have none.
    const struct {
        const char* name;
        int unit;
        float zoom;
        float markSpace;
        int labelSpacing;
        int toMiddle;
        float labelStep;
    } cases[] = {
        {"pixels at zoom 1", 0, 1, 5, 10, 5, 50},
        {"pixels at zoom 32", 0, 32, 32, 1, ZVRulerView::kNoMiddleMark, 1},
        {"pixels at zoom 0.25", 0, 0.25f, 5, 10, 5, 200},
        {"pixels at zoom 8: an odd spacing", 0, 8, 8, 5, ZVRulerView::kNoMiddleMark, 5},
        {"inches at 72 ppi", 1, 1, 4.5f, 16, 8, 1},
        {"points at 72 ppi", 4, 1, 6, 6, 3, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller.zvDocument()->setRulersValue(c.unit, kUnitKey);
        setZoom(controller, c.zoom);
        // The spacing getters below report what the last layout worked out, so the layout runs
        // first.
        const ZVRulerView::Drawing drawing = ruler->layoutMarksAndLabels();
        EXPECT_FLOAT_EQ(ruler->markSpace(), c.markSpace);
        EXPECT_EQ(ruler->labelSpacingBetweenMarks(), c.labelSpacing);
        EXPECT_EQ(ruler->numOfMarksToMiddle(), c.toMiddle);
        const std::vector<float> values = labelValues(drawing);
        ASSERT_GE(values.size(), 3u);
        // The origin lies at the canvas's left edge: the labels count up from it.
        const auto zero = std::find(values.begin(), values.end(), 0.0f);
        // Labels left of the origin count upwards as well, so the values fall to 0 and then rise.
        // The step is measured from the 0 onwards, where the sign is plain.
        ASSERT_NE(zero, values.end());
        // The two labels after the 0 are read next, so both must exist.
        ASSERT_LT(zero + 2, values.end());
        EXPECT_FLOAT_EQ(zero[1], c.labelStep);
        EXPECT_FLOAT_EQ(zero[2], 2 * c.labelStep);
        EXPECT_EQ(drawing.labels[zero - values.begin()].text, QStringLiteral("0"));
        // A set, because what matters is which lengths occur at all, not how often or where.
        std::set<ZVRulerView::MarkLength> lengths;
        for (const auto& mark : drawing.marks)
            lengths.insert(mark.length);
        // Where the spacing has no middle, the medium-long marks must be missing too, not just the
        // middle one.
        if (c.toMiddle == ZVRulerView::kNoMiddleMark)
            EXPECT_FALSE(lengths.count(ZVRulerView::MarkLength::Middle) || lengths.count(ZVRulerView::MarkLength::MidLong));
        else
            EXPECT_TRUE(lengths.count(ZVRulerView::MarkLength::Middle));
        save(controller.documentWindow(), QStringLiteral("marks-unit%1-zoom%2").arg(c.unit).arg(c.zoom));
    }
}

TEST_F(RulerViewTest, StepsEndWhereThirtyTwoBitsDoAndNoScaleDrawsNoMarks)
{
    // An index below 0 is answered with 1, not refused.
    EXPECT_EQ(ZVRulerView::stepValueForUnitAndIndex(0, -3), 1);
    EXPECT_EQ(ZVRulerView::stepValueForUnitAndIndex(5, 8), 580);
    EXPECT_EQ(ZVRulerView::stepValueForUnitAndIndex(0, 10), 2000);
    // From 1000 on the steps of unit 0 double with each index. Index 30 gives 1000 << 21 =
    // 2097152000, still under the 32-bit limit of 2147483647; one more doubling would pass it, so
    // index 31 has no value.
    EXPECT_EQ(ZVRulerView::stepValueForUnitAndIndex(0, 30), 1000 << 21);
    EXPECT_EQ(ZVRulerView::stepValueForUnitAndIndex(0, 31), std::nullopt);
    EXPECT_EQ(ZVRulerView::stepValueForUnitAndIndex(4, 30), std::nullopt);
    // Rounded up to the next tenth: the nearest tenth to 4.01 would be 4.0.
    EXPECT_FLOAT_EQ(ZVRulerView::normalizedValue(4.01f), 4.1f);

    ZVDrawWindowController& controller = showDocument({400, 300});
    ZVRulerView* ruler = vertical(controller);
    // Without a document the unit scale is 0: the search finds nothing.
    ruler->setCurrentDocument(static_cast<ZVDocument*>(nullptr));
    const ZVRulerView::Drawing drawing = ruler->layoutMarksAndLabels();
    // A search that finds no step leaves no marks and no labels, and a mark space of 1 rather than
    // 0.
    EXPECT_FALSE(ruler->hasMarks());
    EXPECT_TRUE(drawing.marks.empty() && drawing.labels.empty());
    EXPECT_EQ(ruler->markSpace(), 1.0f);
    ruler->repaint(); // paints the background only
}

// At zoom 1 in pixels a point on the ruler is one unit, so a label's value can be compared
// directly with its distance from the zero position.
TEST_F(RulerViewTest, LabelsBeforeTheOriginArePositiveAndVerticalOnesAreOneCharacterALine)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    // The offset's y grows upwards, so -100 puts the origin 100 pixels below the canvas's top.
    step(controller, [&] { controller.setRulerOffset({100, -100}); });
    for (ZVRulerView* ruler : {horizontal(controller), vertical(controller)}) {
        const ZVRulerView::Drawing drawing = ruler->layoutMarksAndLabels();
        const double zero = ruler->zeroPosition();
        int before = 0;
        for (const auto& label : drawing.labels) {
            EXPECT_GE(label.value, 0);
            // The margin of one point leaves out the 0 label itself, whose position may differ
            // from the zero by a fraction. A label 50 points before the zero must read 50, not
            // -50.
            if (label.position < zero - 1) {
                ++before;
                EXPECT_FLOAT_EQ(label.value, float(zero - label.position));
            }
        }
        // Keeps the loop from passing with nothing checked, as it would if no label lay before the
        // origin.
        EXPECT_GE(before, 1);
    }
    // The origin 100 pixels below the canvas's top lies 100 points lower on the vertical ruler.
    EXPECT_NEAR(vertical(controller)->zeroPosition() - vertical(controller)->mapFromGlobal(canvasTopLeft(controller)).y(),
                100, 0.5);
    EXPECT_NEAR(horizontal(controller)->zeroPosition() - horizontal(controller)->mapFromGlobal(canvasTopLeft(controller)).x(),
                100, 0.5);
    save(controller.documentWindow(), QStringLiteral("origin-100"));
}

// The pointer's highlight.

TEST_F(RulerViewTest, TheHighlightFollowsThePointerRepaintingOnlyItsRectangles)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    // Sent by hand so that the outcome does not hang on whether the test process is in front; an
    // inactive application hides the highlight.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    ZVRulerView* ruler = horizontal(controller);
    // The event passed below is empty, so the ruler takes the position from the pointer itself,
    // which has to be in place first.
    QCursor::setPos(ruler->mapToGlobal(QPoint(120, 8)));
    ruler->handleMouseEvent({});
    EXPECT_EQ(ruler->highlightOpacity(), 1.0);
    EXPECT_EQ(ruler->highlightRect().center().x(), 120);
    // Lets the first highlight be painted before the pointer moves on. Otherwise its repaint could
    // join the second one and widen the region checked below.
    QTest::qWait(50);
    const QRect before = ruler->highlightRect();
    QCursor::setPos(ruler->mapToGlobal(QPoint(160, 8)));
    ruler->handleMouseEvent({});
    const QRect after = ruler->highlightRect();
    QTest::qWait(50);
    // The old rectangle has to be erased and the new one drawn, so the painted region may reach as
    // far as the two together and no further.
    EXPECT_TRUE((before | after).contains(ruler->lastPaintedRegion().boundingRect()))
        << ruler->lastPaintedRegion().boundingRect().x() << " " << ruler->lastPaintedRegion().boundingRect().width();
    save(controller.documentWindow(), QStringLiteral("highlight"));

    // At x = 0 it hides.
    QCursor::setPos(ruler->mapToGlobal(QPoint(0, 8)));
    ruler->handleMouseEvent({});
    // Hidden means an opacity of 0.01, not 0. The labels stay at full strength, since the window
    // is still in front.
    EXPECT_EQ(ruler->highlightOpacity(), 0.01);
    EXPECT_EQ(ruler->labelsOpacity(), 1.0);
}

// Two causes hide the highlight and differ in the labels: an inactive application leaves them at
// 1.0, while a window that is no longer main dims them to 0.5.
TEST_F(RulerViewTest, ABackgroundWindowDimsTheLabelsAndAnInactiveApplicationKeepsThem)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    ZVRulerView* ruler = vertical(controller);
    QCursor::setPos(ruler->mapToGlobal(QPoint(8, 60)));
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    ruler->handleMouseEvent({});
    ASSERT_EQ(ruler->highlightOpacity(), 1.0);
    // Makes sure the later change comes from the notification, not from a window that was never
    // main.
    ASSERT_TRUE(controller.documentWindow()->isMainWindow());

    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    ruler->handleMouseEvent({});
    EXPECT_EQ(ruler->highlightOpacity(), 0.01);
    EXPECT_EQ(ruler->labelsOpacity(), 1.0);

    // Active again before the window resigns, so the dimming below can be due to the window alone.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    // Posting the notification takes the place of another window coming to the front; the window's
    // own main state follows it, as the next check confirms.
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("NSWindowDidResignMainNotification"),
                                                                   controller.documentWindow());
    ASSERT_FALSE(controller.documentWindow()->isMainWindow());
    ruler->handleMouseEvent({});
    EXPECT_EQ(ruler->highlightOpacity(), 0.01);
    EXPECT_EQ(ruler->labelsOpacity(), 0.5);
}

TEST_F(RulerViewTest, ASheetDimsBothRulersAndItsEndRestoresThem)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    // A precondition: the window that gets the sheet is the one the application takes for the last
    // active document's.
    ASSERT_EQ(ZVApplication::sharedApplication()->lastActiveDocumentWindow(), controller.documentWindow());
    controller.showNewGuideSheet();
    // No mouse event is sent here: opening the sheet must by itself reach both rulers, wherever
    // the pointer is.
    for (ZVRulerView* ruler : {horizontal(controller), vertical(controller)}) {
        EXPECT_EQ(ruler->labelsOpacity(), 0.5);
        EXPECT_EQ(ruler->highlightOpacity(), 0.01);
    }
    save(controller.documentWindow(), QStringLiteral("sheet"));
    // Cancel ends the sheet, and again the labels must come back without any move of the pointer.
    controller.newGuideSheetCancel();
    for (ZVRulerView* ruler : {horizontal(controller), vertical(controller)})
        EXPECT_EQ(ruler->labelsOpacity(), 1.0);
}

// Guides dragged out of the rulers.

TEST_F(RulerViewTest, AClickAddsNothingAndEachRulerMakesItsOwnOrientation)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    ZVDocument& document = *controller.zvDocument();
    // A press and a release without a move between them is no drag, so neither a guide nor the
    // overlay that shows one comes into being.
    QTest::mouseClick(horizontal(controller), Qt::LeftButton, {}, QPoint(80, 8));
    QTest::mouseClick(vertical(controller), Qt::LeftButton, {}, QPoint(8, 80));
    EXPECT_FALSE(document.hasGuides());
    EXPECT_EQ(controller.view()->guidesView(), nullptr);

    const QPoint topLeft = canvasTopLeft(controller);
    // A horizontal guide keeps only the distance from the top, here 50; the 40 across is dropped.
    // The guide from the vertical ruler below keeps its 70 and drops the 30.
    drag(horizontal(controller), topLeft + QPoint(40, 50));
    EXPECT_EQ(lastGuide(controller).value(QStringLiteral("ZVGuideOrientationKey")).toInt(), 0);
    EXPECT_FLOAT_EQ(lastGuide(controller).value(QStringLiteral("ZVGuidePositionKey")).toFloat(), 50);
    EXPECT_EQ(controller.undoManager()->undoActionName(), QStringLiteral("Add Guide"));
    // The overlay lives as long as the drag: it appears with the first move and is gone after the
    // release.
    EXPECT_EQ(controller.view()->guidesView(), nullptr);
    press(vertical(controller), {8, 60});
    moveTo(vertical(controller), topLeft + QPoint(70, 30));
    release(vertical(controller), topLeft + QPoint(70, 30));
    EXPECT_EQ(lastGuide(controller).value(QStringLiteral("ZVGuideOrientationKey")).toInt(), 1);
    EXPECT_FLOAT_EQ(lastGuide(controller).value(QStringLiteral("ZVGuidePositionKey")).toFloat(), 70);
    save(controller.documentWindow(), QStringLiteral("guides"));
}

TEST_F(RulerViewTest, AltSwitchesTheOrientationAndTheReleaseDecides)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    // The two distances differ, so the position tells which axis was used: 30 for a vertical
    // guide, 40 for a horizontal one.
    const QPoint at = canvasTopLeft(controller) + QPoint(30, 40);
    ZVRulerView* ruler = horizontal(controller);
    press(ruler, {60, 8});
    moveTo(ruler, at, Qt::AltModifier);
    // While Alt is held the horizontal ruler shows a vertical guide, on the ruler as well as in
    // the overlay.
    EXPECT_TRUE(ruler->guideOrientation());
    ASSERT_NE(controller.view()->guidesView(), nullptr);
    EXPECT_EQ(controller.view()->guidesView()->temporaryGuideOrientation(), 1u);
    // Released without Alt, the guide is horizontal after all: the modifiers of the release count,
    // not those of the last move.
    release(ruler, at);
    EXPECT_EQ(lastGuide(controller).value(QStringLiteral("ZVGuideOrientationKey")).toInt(), 0);

    // The other way round: no Alt during the move, Alt at the release, and the guide is vertical.
    press(ruler, {60, 8});
    moveTo(ruler, at);
    release(ruler, at, Qt::AltModifier);
    EXPECT_EQ(lastGuide(controller).value(QStringLiteral("ZVGuideOrientationKey")).toInt(), 1);
    EXPECT_FLOAT_EQ(lastGuide(controller).value(QStringLiteral("ZVGuidePositionKey")).toFloat(), 30);
}

TEST_F(RulerViewTest, AGuideReleasedAnywhereIsAddedShowsHiddenGuidesAndIsOneStep)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    ZVDocument& document = *controller.zvDocument();
    // Set outside any undo group on purpose: the last check expects the undo stack to end up
    // empty.
    document.setRulersValue(true, kHiddenKey);
    ZVRulerView* ruler = horizontal(controller);
    // Back over the ruler, above the image.
    const QPoint overRuler = ruler->mapToGlobal(QPoint(120, 8));
    // How far the release point lies above the image's top. The guide's position is that distance
    // below zero, so positions outside the image are kept, not clamped.
    const int aboveTop = canvasTopLeft(controller).y() - overRuler.y();
    press(ruler, {120, 8});
    // Goes out over the canvas first, so a drag is really under way when the pointer comes back
    // over the ruler.
    moveTo(ruler, canvasTopLeft(controller) + QPoint(100, 60));
    moveTo(ruler, overRuler);
    release(ruler, overRuler);
    ASSERT_EQ(document.guides().size(), 1);
    EXPECT_FLOAT_EQ(lastGuide(controller).value(QStringLiteral("ZVGuidePositionKey")).toFloat(), -aboveTop);
    // Adding a guide clears the hidden flag, or the new guide would not be seen.
    EXPECT_FALSE(document.rulersDictionaryValueForKey(kHiddenKey).toBool());
    // Past the image's right edge.
    drag(vertical(controller), canvasTopLeft(controller) + QPoint(450, 50));
    EXPECT_FLOAT_EQ(lastGuide(controller).value(QStringLiteral("ZVGuidePositionKey")).toFloat(), 450);
    // Two guides take exactly two undos and nothing is left over, so showing the hidden guides
    // made no step of its own.
    controller.undoManager()->undo();
    EXPECT_EQ(document.guides().size(), 1);
    controller.undoManager()->undo();
    EXPECT_FALSE(document.hasGuides());
    EXPECT_FALSE(controller.undoManager()->canUndo());
}

TEST_F(RulerViewTest, TheLabelTellsTheDistanceFromTheOrigin)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    // The origin lies 10 pixels in and 20 down. A horizontal guide at 50 is therefore labelled 50
    // - 20 = 30, and a vertical one at 50 is labelled 50 - 10 = 40.
    step(controller, [&] { controller.setRulerOffset({10, -20}); });
    const QPoint topLeft = canvasTopLeft(controller);
    const struct {
        ZVRulerView* ruler;
        QPoint at;
        const char* label;
    } cases[] = {{horizontal(controller), topLeft + QPoint(200, 50), "30 px"},
                 {vertical(controller), topLeft + QPoint(50, 200), "40 px"}};
    for (const auto& c : cases) {
        // Each ruler is pressed along its own length, clear of the corner, where a press would
        // move the origin instead.
        press(c.ruler, c.ruler == horizontal(controller) ? QPoint(60, 8) : QPoint(8, 60));
        moveTo(c.ruler, c.at);
        const auto shown = ZVInfoLabelsController::sharedInstance()->currentlyDisplayedAttributedString();
        // The label's text is empty as an optional when nothing is displayed, so the test stops
        // here before reading it.
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->string, QString::fromLatin1(c.label));
        // Ends this drag, so the next ruler starts with neither a guide nor a label of the last
        // one.
        release(c.ruler, c.at);
    }
}

TEST_F(RulerViewTest, ShiftSnapsToTheMarksAndItsChangeMovesTheGuideAtOnce)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    const QPoint topLeft = canvasTopLeft(controller);
    drag(vertical(controller), topLeft + QPoint(23, 100), Qt::ShiftModifier);
    // The marks are 5 pixels apart at zoom 1, and the one nearest to 23 is 25.
    EXPECT_FLOAT_EQ(lastGuide(controller).value(QStringLiteral("ZVGuidePositionKey")).toFloat(), 25);
    drag(horizontal(controller), topLeft + QPoint(100, 23), Qt::ShiftModifier);
    // A horizontal guide snaps to the same mark at 25 but is placed one pixel higher, at 24.
    EXPECT_FLOAT_EQ(lastGuide(controller).value(QStringLiteral("ZVGuidePositionKey")).toFloat(), 24);

    // Shift pressed and released while the pointer stays: the rulers
    // tracker hands the change to the ruler, which places the guide again.
    ZVRulerView* ruler = vertical(controller);
    const QPoint at = topLeft + QPoint(123, 100);
    press(ruler, {8, 60});
    moveTo(ruler, at);
    ZVGuidesOverlayView* guides = controller.view()->guidesView();
    ASSERT_NE(guides, nullptr);
    // The overlay holds the position in screen coordinates, so it is compared with the pointer's
    // own x.
    EXPECT_EQ(guides->temporaryGuidePosition(), at.x());
    // A change of the modifier keys alone, with no pointer event. It goes in at the canvas's
    // chain, the way a real key change reaches the ruler.
    ZVViewEvent flags;
    flags.type = ZVViewEvent::Type::FlagsChanged;
    flags.modifierFlags = platform::ShiftKeyMask;
    controller.view()->viewInterfaceController()->flagsChanged(flags);
    // The pointer is 123 pixels in and the nearest mark is at 125, hence 2 more. When Shift goes
    // up the guide returns to the bare 123.
    EXPECT_EQ(guides->temporaryGuidePosition(), at.x() + 2);
    flags.modifierFlags = 0;
    controller.view()->viewInterfaceController()->flagsChanged(flags);
    EXPECT_EQ(guides->temporaryGuidePosition(), at.x());
    release(ruler, at);
}

// The origin.

TEST_F(RulerViewTest, TheOriginMovesFromTheCornerAndADoubleClickThereResetsIt)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    platform::UndoManager* undo = controller.undoManager();
    ZVRulerView* ruler = horizontal(controller);
    const QPoint target = canvasTopLeft(controller) + QPoint(30, 40);
    // The first few points of the horizontal ruler are the corner: a press there takes hold of the
    // origin, not of a new guide.
    press(ruler, {8, 8});
    // The pointer hides while the origin moves.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    moveTo(ruler, target);
    ASSERT_NE(ruler->rulersOffsetView(), nullptr);
    EXPECT_TRUE(ruler->rulersOffsetView()->isVisible());
    // The lines cross at the pointer; the label tells where it is from the current origin.
    EXPECT_EQ(ruler->rulersOffsetView()->mapToGlobal(ruler->rulersOffsetView()->offset().toPoint()), target);
    const auto shown = ZVInfoLabelsController::sharedInstance()->currentlyDisplayedAttributedString();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->string, QStringLiteral("X: 30 px, Y: 40 px"));
    save(controller.documentWindow(), QStringLiteral("origin-drag"));
    release(ruler, target);
    // The y is negative because the offset grows upwards and the new origin is below the top.
    EXPECT_EQ(controller.getRulerOffset(), (platform::Point{30, -40}));
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Ruler's Origin"));
    // The release puts away what the drag set up, both the crossing lines and the hidden pointer.
    EXPECT_EQ(ruler->rulersOffsetView(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Each ruler takes its own part of the offset, x for the horizontal one and y for the vertical
    // one.
    EXPECT_EQ(ruler->originOffset(), 30);
    EXPECT_EQ(vertical(controller)->originOffset(), -40);

    // Released in the corner: no change.
    press(ruler, {8, 8});
    moveTo(ruler, target + QPoint(20, 20));
    release(ruler, ruler->mapToGlobal(QPoint(6, 6)));
    EXPECT_EQ(controller.getRulerOffset(), (platform::Point{30, -40}));

    // A double click resets the origin through an undoable change, so it needs its own group just
    // as a release does.
    undo->beginUndoGrouping();
    QTest::mouseDClick(ruler, Qt::LeftButton, {}, QPoint(8, 8));
    undo->endUndoGrouping();
    EXPECT_EQ(controller.getRulerOffset(), (platform::Point{0, 0}));
    // The double click must not leave the ruler taking the next move for a drag.
    EXPECT_FALSE(ruler->isMouseDown());
    undo->undo();
    EXPECT_EQ(controller.getRulerOffset(), (platform::Point{30, -40}));

    // Shift snaps it to the marks from the current origin, one pixel up on y as a guide's.
    const QPoint near = canvasTopLeft(controller) + QPoint(30 + 23, 40 + 23);
    press(ruler, {8, 8});
    moveTo(ruler, near, Qt::ShiftModifier);
    release(ruler, near, Qt::ShiftModifier);
    // The pointer is 23 pixels past the old origin at (30, 40). Both distances snap to 25, and y
    // then loses one pixel, which gives 30 + 25 = 55 across and 40 + 24 = 64 down.
    EXPECT_EQ(controller.getRulerOffset(), (platform::Point{30 + 25, -(40 + 24)}));
}

// The New Guide sheet.

TEST_F(RulerViewTest, DoubleClicksOpenTheNewGuideSheetWithTheirOrientation)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    const ZVDrawWindowController::NewGuideSheetOutlets& sheet = controller.newGuideSheetOutlets();
    // The double click presets the sheet's orientation from the ruler it landed on: tag 1 for the
    // vertical ruler, 0 for the horizontal one.
    QTest::mouseDClick(vertical(controller), Qt::LeftButton, {}, QPoint(8, 80));
    EXPECT_TRUE(sheet.sheet->isVisible());
    EXPECT_EQ(sheet.orientationMatrix->selectedTag(), 1);
    // With the sheet up the release may never reach the ruler, so the press must not stay
    // recorded.
    EXPECT_FALSE(vertical(controller)->isMouseDown());
    save(controller.documentWindow(), QStringLiteral("new-guide-sheet"));
    controller.newGuideSheetCancel();
    EXPECT_FALSE(sheet.sheet->isVisible());
    // Cancel drops the values in the sheet and adds no guide.
    EXPECT_FALSE(controller.zvDocument()->hasGuides());
    QTest::mouseDClick(horizontal(controller), Qt::LeftButton, {}, QPoint(80, 8));
    EXPECT_EQ(sheet.orientationMatrix->selectedTag(), 0);
    controller.newGuideSheetCancel();
    // The menu's New Guide keeps the last choice.
    controller.showNewGuideSheet();
    EXPECT_EQ(sheet.orientationMatrix->selectedTag(), 0);
    controller.newGuideSheetCancel();
}

TEST_F(RulerViewTest, OkAddsTheGuideAtTheTypedDistanceInTheChosenUnit)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    ZVDocument& document = *controller.zvDocument();
    // With this origin a vertical guide ends up 10 further right and a horizontal one 20 further
    // down than the number typed.
    step(controller, [&] { controller.setRulerOffset({10, -20}); });
    const ZVDrawWindowController::NewGuideSheetOutlets& sheet = controller.newGuideSheetOutlets();
    // The position is stored in pixels from the image's edge. One centimetre is 72 / 2.54 =
    // 28.346457 pixels, plus 10 for the origin. Fifty percent of the 300 pixels of height is 150,
    // plus 20.
    const struct {
        int orientation;
        int unit;
        const char* typed;
        float position;
    } cases[] = {
        {1, 0, "100", 110},             // pixels from the origin, 10 from the left edge
        {0, 0, "100", 120},             // 20 below the top edge
        {1, 2, "1", 28.346457f + 10},   // centimetres at 72 pixels an inch
        {0, 6, "50", 150 + 20},         // percent of the height for a horizontal guide
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        controller.showNewGuideSheetWithOrientation(c.orientation);
        // The text is set directly here, which tests the conversion alone; typing into the field
        // is covered further down.
        sheet.positionField->setStringValue(QString::fromLatin1(c.typed));
        sheet.positionUnitsPopUp->selectItemWithTag(c.unit);
        step(controller, [&] { controller.newGuideSheetOk(); });
        EXPECT_FALSE(sheet.sheet->isVisible());
        EXPECT_EQ(lastGuide(controller).value(QStringLiteral("ZVGuideOrientationKey")).toInt(), c.orientation);
        // The unit conversion works with fractions, so a small tolerance is allowed.
        EXPECT_NEAR(lastGuide(controller).value(QStringLiteral("ZVGuidePositionKey")).toFloat(), c.position, 1e-4);
    }
    // One guide for each case, so no OK added two or replaced an earlier one.
    EXPECT_EQ(document.guides().size(), 4);
}

// Types into the open sheet's position field, over what it selected, and
// clicks OK.
void typeAndOk(const ZVDrawWindowController::NewGuideSheetOutlets& sheet, const QString& typed)
{
    // Relies on the sheet selecting the whole text when it opens, so that one Backspace empties
    // the field. It also covers the case where nothing is typed afterwards.
    QTest::keyClick(sheet.positionField, Qt::Key_Backspace);
    QTest::keyClicks(sheet.positionField, typed);
    // The OK button is recognised by the Return key it answers to, not by its title.
    for (UmbraButton* button : sheet.sheet->findChildren<UmbraButton*>()) {
        if (button->keyEquivalent() == QLatin1String("\r")) {
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            return;
        }
    }
    // Reached only if no button answers to Return, because the loop returns after its click.
    ADD_FAILURE() << "no OK button";
}

TEST_F(RulerViewTest, TheSheetTakesOnlyFiniteNumbersInTheLocalesNotationAndBeepsAtTheRest)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    ZVDocument& document = *controller.zvDocument();
    const ZVDrawWindowController::NewGuideSheetOutlets& sheet = controller.newGuideSheetOutlets();
    // The default locale goes back whatever the cases leave.
    struct RestoredLocale {
        // A default-constructed locale is a copy of the current default. The destructor puts it
        // back even when a failed ASSERT leaves the test early.
        QLocale saved;
        ~RestoredLocale() { QLocale::setDefault(saved); }
    } const restored;
    // A locale that writes fractions with a comma: "2,5" is a number in it and none in the C
    // locale.
    const QLocale comma(QLocale::German, QLocale::Germany);
    // The field takes numbers up to and including 1000000, so 1000001 is refused. The last case
    // passes that limit as typed, but 20000 inches at 72 pixels an inch come to 1440000 pixels,
    // and it is refused after the conversion.
    const struct {
        const char* typed;
        QLocale locale;
        int unit;
        std::optional<float> position; // none: refused
    } cases[] = {
        {"12", QLocale::c(), 0, 12},
        {"2.5", QLocale::c(), 0, 2.5f},
        {"-7", QLocale::c(), 0, -7},
        {"2,5", comma, 0, 2.5f},
        {"2,5", QLocale::c(), 0, {}},
        {"", QLocale::c(), 0, {}},
        {"abc", QLocale::c(), 0, {}},
        {"inf", QLocale::c(), 0, {}},
        {"nan", QLocale::c(), 0, {}},
        {"1e20", QLocale::c(), 0, {}},
        {"3e38", QLocale::c(), 0, {}},
        {"1000000", QLocale::c(), 0, 1000000},
        {"1000001", QLocale::c(), 0, {}},
        // Within the field's numbers, beyond any saved document's guides.
        {"20000", QLocale::c(), 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + c.locale.name().toStdString());
        // The locale is in force before the sheet opens, so opening, typing and reading the number
        // all use the same notation.
        QLocale::setDefault(c.locale);
        controller.showNewGuideSheetWithOrientation(1);
        sheet.positionUnitsPopUp->selectItemWithTag(c.unit);
        // Guides and beeps add up over the cases, so each one is judged by the difference from
        // here.
        const qsizetype guides = document.guides().size();
        const int beeps = windowtest::TestApplication::beeps;
        // A refused number also runs inside an undo group, which then simply stays empty.
        step(controller, [&] { typeAndOk(sheet, QString::fromLatin1(c.typed)); });
        if (c.position) {
            EXPECT_EQ(windowtest::TestApplication::beeps, beeps);
            EXPECT_FALSE(sheet.sheet->isVisible());
            ASSERT_EQ(document.guides().size(), guides + 1);
            EXPECT_EQ(lastGuide(controller).value(QStringLiteral("ZVGuidePositionKey")).toFloat(), *c.position);
        } else {
            // Exactly one beep for a refusal, and no guide added.
            EXPECT_EQ(windowtest::TestApplication::beeps, beeps + 1);
            EXPECT_EQ(document.guides().size(), guides);
            // Up still, the text selected for a correction.
            EXPECT_TRUE(sheet.sheet->isVisible());
            // This holds for the empty entry too, where both texts are empty.
            EXPECT_EQ(sheet.positionField->selectedText(), sheet.positionField->text());
            // A refusal leaves the sheet up, so it is closed here before the next case opens it
            // again.
            controller.newGuideSheetCancel();
        }
    }
}

TEST_F(RulerViewTest, ADocumentClosedWithItsNewGuideSheetUpTakesTheSheetAlongOnce)
{
    ZVDrawWindowController& first = showDocument({400, 300});
    registerDocument(first);
    first.showNewGuideSheet();
    // A guarded pointer, copied out of the controller before the close: it turns null when the
    // sheet is destroyed, and nothing has to be read from the first window again.
    const QPointer<UmbraSheet> sheet = first.newGuideSheetOutlets().sheet;
    ASSERT_TRUE(sheet && sheet->isVisible());
    // A close from outside the menus, which the sheet does not hold back.
    first.zvDocument()->close();
    QCoreApplication::processEvents();
    // The sheet is gone along with its document, not merely hidden.
    EXPECT_FALSE(sheet);

    // A second document then opens, fills in and confirms a sheet of its own, which shows that the
    // first sheet's end left nothing behind to block it.
    ZVDrawWindowController& second = showDocument({200, 100});
    const ZVDrawWindowController::NewGuideSheetOutlets& next = second.newGuideSheetOutlets();
    second.showNewGuideSheetWithOrientation(0);
    ASSERT_TRUE(next.sheet->isVisible());
    step(second, [&] { typeAndOk(next, QStringLiteral("40")); });
    EXPECT_FALSE(next.sheet->isVisible());
    EXPECT_EQ(lastGuide(second).value(QStringLiteral("ZVGuidePositionKey")).toFloat(), 40.0f);
}

// The context menu.

QAction* itemTitled(QMenu& menu, const QString& title)
{
    // The text must match exactly, so an item whose title changes with its state has to be asked
    // for by its present title. Without a match the result is null.
    for (QAction* action : menu.actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

QStringList titles(QMenu& menu)
{
    // A separator is listed as a dash, so items, order and grouping are compared as one list.
    QStringList list;
    for (QAction* action : menu.actions())
        list << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

TEST_F(RulerViewTest, TheContextMenuListsTheGuideCommandsOnlyWithGuidesAndTheUnits)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    ZVDocument& document = *controller.zvDocument();
    const QStringList units{"Pixels", "Inches", "Centimeters", "Milimeters", "Points", "Picas", "Percent"};
    // The menu is built anew for each call and belongs to the caller, hence the unique pointer.
    std::unique_ptr<QMenu> menu(horizontal(controller)->menuForEvent());
    EXPECT_EQ(titles(*menu), QStringList({"New Guide...", "-"}) + units);
    EXPECT_TRUE(itemTitled(*menu, "Pixels")->isChecked());
    // Picas stands at index 5 among the units but carries 6, so an item's data cannot be worked
    // out from its place. In the New Guide sheet's pop-up, tag 6 means percent, so the two
    // numberings are not interchangeable.
    EXPECT_EQ(itemTitled(*menu, "Picas")->data().toInt(), 6);

    step(controller, [&] {
        document.addGuide({{QStringLiteral("ZVGuideOrientationKey"), 0}, {QStringLiteral("ZVGuidePositionKey"), 10.0f}});
    });
    // The state is changed through the document, and the next menu, built by the other ruler, has
    // to show it.
    document.setRulersValue(true, kHiddenKey);
    document.setRulersValue(true, kLockedKey);
    document.setRulersValue(4, kUnitKey);
    menu.reset(vertical(controller)->menuForEvent());
    EXPECT_EQ(titles(*menu),
              QStringList({"New Guide...", "-", "Show Guides", "Lock Guides", "Clear Guides", "-"}) + units);
    // The two flags show differently: locking keeps the title and sets a check mark, while hiding
    // changes the title to Show Guides.
    EXPECT_TRUE(itemTitled(*menu, "Lock Guides")->isChecked());
    EXPECT_TRUE(itemTitled(*menu, "Points")->isChecked());
    EXPECT_FALSE(itemTitled(*menu, "Pixels")->isChecked());
    itemTitled(*menu, "New Guide...")->trigger();
    EXPECT_TRUE(controller.newGuideSheetOutlets().sheet->isVisible());
    controller.newGuideSheetCancel();
}

TEST_F(RulerViewTest, AUnitChosenInOneDocumentChangesEveryOpenDocument)
{
    ZVDrawWindowController& first = showDocument({400, 300});
    ZVDrawWindowController& second = showDocument({200, 100});
    // The choice spreads to the documents the document controller knows, so both have to be
    // registered.
    registerDocument(first);
    registerDocument(second);
    setZoom(second, 1);
    std::unique_ptr<QMenu> menu(horizontal(first)->menuForEvent());
    itemTitled(*menu, "Inches")->trigger();
    for (ZVDrawWindowController* c : {&first, &second}) {
        // Each document knows its rulers, which it tells of the new unit.
        EXPECT_EQ(c->zvDocument()->weakHorizontalRuler(), horizontal(*c));
        EXPECT_EQ(c->zvDocument()->weakVerticalRuler(), vertical(*c));
        EXPECT_EQ(c->zvDocument()->rulersMeasurementUnit(), 1);
        // The spacing comes from the layout, so it is laid out again first. Sixteen marks to a
        // label is the spacing for inches at zoom 1 and 72 ppi.
        horizontal(*c)->layoutMarksAndLabels();
        EXPECT_EQ(horizontal(*c)->labelSpacingBetweenMarks(), 16);
    }
    // The preference is untouched.
    EXPECT_FALSE(platform::UserDefaults::standardUserDefaults().objectForKey(kUnitKey).isValid()
                 && platform::UserDefaults::standardUserDefaults().integerForKey(kUnitKey) == 1);
}

TEST_F(RulerViewTest, TheUnitChosenInThePreferencesChangesTheRulersOfEveryOpenDocumentAtOnce)
{
    ZVWindowsShellService windows;
    ZVShellService<ZVShellWindows>::install(&windows);
    // A shared instance left by an earlier test could hold that test's settings; releasing it
    // makes the next call build a new one.
    ZVPreferencesController::releaseSharedInstance();
    // Without a stored unit the documents start in pixels, which the comparison with the spacing
    // for inches needs.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(kUnitKey);
    ZVDrawWindowController& first = showDocument({400, 300});
    ZVDrawWindowController& second = showDocument({200, 100});
    registerDocument(first);
    registerDocument(second);
    for (ZVDrawWindowController* c : {&first, &second}) {
        setZoom(*c, 1);
        horizontal(*c)->layoutMarksAndLabels();
    }
    // Taken before the change and checked against 16 further down, so the expected spacing cannot
    // have been there from the start.
    const int pixelSpacing = horizontal(first)->labelSpacingBetweenMarks();

    ZVPreferencesController& preferences = ZVPreferencesController::sharedInstance();
    preferences.showRulersPreferences();
    zvtest::choose(preferences.outlets().rulersUnitPopUpButton, QStringLiteral("Inches"));
    for (ZVDrawWindowController* c : {&first, &second}) {
        EXPECT_EQ(c->zvDocument()->rulersMeasurementUnit(), 1);
        // Both rulers of both documents must follow, with no redraw or reopening asked for by the
        // test.
        for (ZVRulerView* ruler : {horizontal(*c), vertical(*c)}) {
            ruler->layoutMarksAndLabels();
            EXPECT_EQ(ruler->labelSpacingBetweenMarks(), 16) << "the marks are laid out for inches";
        }
    }
    EXPECT_NE(pixelSpacing, 16);
    // New documents take the unit too.
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().integerForKey(kUnitKey), 1);
    // A document made now, with no window, starts with the stored unit.
    EXPECT_EQ(ZVDocument().rulersMeasurementUnit(), 1);
    // Put back in order: the stored unit, the controller, then the service, which lives on this
    // test's stack and must not stay installed after it.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(kUnitKey);
    ZVPreferencesController::releaseSharedInstance();
    ZVShellService<ZVShellWindows>::install(nullptr);
}

// The longest run of equal pixels along the canvas's middle row: the side of
// the checkerboard's squares on an empty document.
int checkerSide(ZVView& view)
{
    // Reads back what the canvas really drew, not a value it keeps.
    const QImage shown = view.grabFramebuffer();
    const int y = shown.height() / 2;
    int longest = 0;
    int run = 0;
    // Starts at 1 because each pixel is compared with the one on its left.
    for (int x = 1; x < shown.width(); ++x) {
        // The run counts equal neighbouring pairs, which is one fewer than the pixels: a square 8
        // wide has 7 equal pairs and then a change, and 7 + 1 gives 8.
        run = shown.pixel(x, y) == shown.pixel(x - 1, y) ? run + 1 : 0;
        longest = std::max(longest, run + 1);
    }
    return longest;
}

TEST_F(RulerViewTest, EveryOpenCanvasRedrawsItsCheckerboardWhenThePreferencesChangeIt)
{
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // Both settings are stored before the documents are made, so the canvases start with a known
    // checkerboard, 8 pixels to a square.
    defaults.setInteger(1, QStringLiteral("preferences_transparency_gridSize"));
    defaults.setInteger(0, QStringLiteral("preferences_transparency_gridColor"));
    ZVPreferencesController::releaseSharedInstance();
    ZVDrawWindowController& first = showDocument({160, 120});
    ZVDrawWindowController& second = showDocument({120, 90});
    for (ZVDrawWindowController* c : {&first, &second})
        EXPECT_EQ(checkerSide(*c->view()), 8);

    ZVPreferencesController& preferences = ZVPreferencesController::sharedInstance();
    preferences.showWindowWithPane(QStringLiteral("transparency"));
    zvtest::choose(preferences.outlets().transparency_gridSizePopup, QStringLiteral("Large"));
    zvtest::choose(preferences.outlets().transparency_gridColorPopup, QStringLiteral("Dark"));
    for (ZVDrawWindowController* c : {&first, &second}) {
        // Nothing in the test asks the canvases to repaint: the choice in the pop-up has to reach
        // both by itself.
        EXPECT_EQ(checkerSide(*c->view()), 16);
        const QImage shown = c->view()->grabFramebuffer();
        // The centre may fall on a square of either shade, so both greys of the dark pair are
        // accepted.
        const QRgb middle = shown.pixel(shown.width() / 2, shown.height() / 2);
        EXPECT_TRUE(qGray(middle) == 66 || qGray(middle) == 121) << "the dark squares: " << qGray(middle);
    }
    // The defaults and the shared controller outlast the test, so both are cleared for the next
    // one.
    defaults.removeObjectForKey(QStringLiteral("preferences_transparency_gridSize"));
    defaults.removeObjectForKey(QStringLiteral("preferences_transparency_gridColor"));
    ZVPreferencesController::releaseSharedInstance();
}

TEST_F(RulerViewTest, ShowHideAndLockUndoInTheRulersOwnDocumentAndClearDoesNot)
{
    // A second open document, there only to show that its undo stack stays empty when the command
    // comes from the other document's ruler.
    ZVDrawWindowController& other = showDocument({100, 100});
    ZVDrawWindowController& controller = showDocument({400, 300});
    ZVDocument& document = *controller.zvDocument();
    step(controller, [&] {
        document.addGuide({{QStringLiteral("ZVGuideOrientationKey"), 1}, {QStringLiteral("ZVGuidePositionKey"), 40.0f}});
    });
    platform::UndoManager* undo = document._realUndoManager();
    // Drops the step that added the guide, so the names read below come from the menu's commands.
    undo->removeAllActions();
    const struct {
        const char* item;
        // A pointer to the key, not a copy, so the loop can tell the two cases apart by comparing
        // addresses.
        const QString* key;
        const char* stepName;
        const char* backName;
    } cases[] = {{"Hide Guides", &kHiddenKey, "Hide Guides", "Show Guides"},
                 {"Lock Guides", &kLockedKey, "Lock Guides", "Unlock Guides"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        std::unique_ptr<QMenu> menu(horizontal(controller)->menuForEvent());
        undo->beginUndoGrouping();
        itemTitled(*menu, QString::fromLatin1(c.item))->trigger();
        undo->endUndoGrouping();
        EXPECT_TRUE(document.rulersDictionaryValueForKey(*c.key).toBool());
        EXPECT_EQ(undo->undoActionName(), QString::fromLatin1(c.stepName));
        EXPECT_FALSE(other.undoManager()->canUndo());
        undo->undo();
        EXPECT_FALSE(document.rulersDictionaryValueForKey(*c.key).toBool());
        // Undoing does not reverse the name: the step is still offered for redo as the command
        // that made it.
        EXPECT_EQ(undo->redoActionName(), QString::fromLatin1(c.stepName));
        undo->redo();
        EXPECT_TRUE(document.rulersDictionaryValueForKey(*c.key).toBool());
        // The flag's own way back is a step of its own.
        menu.reset(horizontal(controller)->menuForEvent());
        // The flag is on again after the redo. The hide item now reads Show Guides, while the lock
        // item keeps its title, and either one records a new step under the opposite name.
        undo->beginUndoGrouping();
        itemTitled(*menu, c.key == &kHiddenKey ? "Show Guides" : "Lock Guides")->trigger();
        undo->endUndoGrouping();
        EXPECT_EQ(undo->undoActionName(), QString::fromLatin1(c.backName));
    }
    // Emptied first, so that canUndo() below speaks of the clearing alone.
    undo->removeAllActions();
    std::unique_ptr<QMenu> menu(horizontal(controller)->menuForEvent());
    // Runs outside an undo group, unlike the items above, because clearing records nothing to
    // undo.
    itemTitled(*menu, "Clear Guides")->trigger();
    EXPECT_FALSE(document.hasGuides());
    EXPECT_FALSE(undo->canUndo());
}

// Cursors.

class MoveToolDraggingAGuide : public ZVShellTools {
public:
    // Reports the Move tool as selected, which together with the flag below describes a guide held
    // by that tool.
    ToolKind selectedToolKind() const override { return ToolKind::Move; }
    bool hasGuideBeingDragged() const override { return dragging; }
    // Open to the test, which turns it off halfway to see the cursor go back.
    bool dragging = true;
};

bool sameCursor(const QCursor& a, const QCursor& b)
{
    // Custom cursors all share the bitmap shape, so the shape alone would not tell them apart. The
    // cache key is equal for copies of one pixmap; two pixmaps with the same content would count
    // as different.
    return a.shape() == b.shape() && a.pixmap().cacheKey() == b.pixmap().cacheKey() && a.hotSpot() == b.hotSpot();
}

TEST_F(RulerViewTest, TheRemoveCursorsShowWhileTheMoveToolDragsAGuide)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    MoveToolDraggingAGuide tools;
    // The service installed before is remembered, because the one used here lives on this test's
    // stack and has to be replaced before the test ends.
    ZVShellTools* previous = ZVShellService<ZVShellTools>::installed();
    ZVShellService<ZVShellTools>::install(&tools);
    // Marks the mouse press as handed to the tool, the state the canvas is in while a tool drags
    // something.
    controller.view()->_setMouseDownSentToTool(true);
    // The rulers choose their cursor when they handle a mouse event, so each is sent an empty one
    // after every change of state.
    horizontal(controller)->handleMouseEvent({});
    vertical(controller)->handleMouseEvent({});
    EXPECT_TRUE(sameCursor(horizontal(controller)->cursor(), ZVGuidesCursors::guidesHorizontalRemoveCursor()));
    EXPECT_TRUE(sameCursor(vertical(controller)->cursor(), ZVGuidesCursors::guidesVerticalRemoveCursor()));
    EXPECT_EQ(ZVGuidesCursors::guidesVerticalCursor().hotSpot(), QPoint(9, 8));
    // With the press still marked but no guide in hand, the ruler goes back to the plain arrow.
    tools.dragging = false;
    horizontal(controller)->handleMouseEvent({});
    EXPECT_EQ(horizontal(controller)->cursor().shape(), Qt::ArrowCursor);
    controller.view()->_setMouseDownSentToTool(false);
    ZVShellService<ZVShellTools>::install(previous);
}

// The scroll view.

TEST_F(RulerViewTest, EveryScrollRedrawsBothRulers)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    // At zoom 4 the image is 1600 by 1200 points in a 600 by 500 window, so there is something to
    // scroll both ways.
    setZoom(controller, 4);
    save(controller.documentWindow(), QStringLiteral("zoom4"));
    ZVRulerView* h = horizontal(controller);
    ZVRulerView* v = vertical(controller);
    // The order matters: the first two cases need the large zoom, and the last one gives it up.
    const struct {
        const char* name;
        std::function<void()> scroll;
    } cases[] = {
        {"scroll bars", [&] {
             controller.scrollView()->horizontalScrollBar()->setValue(controller.scrollView()->horizontalScrollBar()->value() + 100);
             QScrollBar* bar = controller.scrollView()->verticalScrollBar();
             // Moves towards whichever end has room for 100 more, so the bar's value really
             // changes wherever it starts.
             bar->setValue(bar->value() > bar->minimum() + 100 ? bar->value() - 100 : bar->value() + 100);
         }},
        {"the hand tool's scroll", [&] {
             const platform::Rect b = controller.clipView()->bounds();
             // The wanted point is first brought within the limits of scrolling, then scrolled to.
             controller.clipView()->scrollToPoint(
                 controller.clipView()->constrainScrollPoint({b.origin.x - 60, b.origin.y + 60}));
         }},
        {"zoom", [&] { setZoom(controller, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Paints still pending are let through first, so the region read afterwards belongs to
        // this scroll.
        QTest::qWait(30);
        const double hZero = h->zeroPosition();
        const double vZero = v->zeroPosition();
        c.scroll();
        QTest::qWait(30);
        EXPECT_NE(h->zeroPosition(), hZero);
        EXPECT_NE(v->zeroPosition(), vZero);
        // A scroll shifts all the marks, so a ruler painted only in part would show old marks
        // beside new ones.
        EXPECT_EQ(h->lastPaintedRegion().boundingRect(), h->rect());
        EXPECT_EQ(v->lastPaintedRegion().boundingRect(), v->rect());
        // What is drawn is where the canvas now is.
        const auto drawing = h->lastDrawing();
        ASSERT_FALSE(drawing.marks.empty());
        // The layout worked out now must start with the mark that was last painted. A ruler
        // painted before the canvas had moved would differ.
        EXPECT_EQ(h->layoutMarksAndLabels().marks.front().position, drawing.marks.front().position);
    }
    save(controller.documentWindow(), QStringLiteral("zoom-back-to-1"));
}

TEST_F(RulerViewTest, TheShellAndFullScreenScrollsRedrawTheWholeRulers)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    registerDocument(controller);
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    ZVRulerView* ruler = horizontal(controller);
    int x = 100;
    // A pointer move leaves a partial repaint behind. What was pending is
    // painted first: an update still due from the window's showing would
    // join the move's.
    auto partialPaint = [&] {
        ruler->repaint();
        // A new position for each case, so the highlight has somewhere to move to and really
        // causes a partial repaint.
        x += 40;
        QCursor::setPos(ruler->mapToGlobal(QPoint(x, 8)));
        ruler->handleMouseEvent({});
        // Waits until the last paint covers less than the ruler. Only then does a full paint
        // afterwards show that the request caused it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ruler->lastPaintedRegion().boundingRect() != ruler->rect(); }, 2000));
    };
    const struct {
        const char* name;
        std::function<void()> request;
    } cases[] = {
        {"the shell", [] { ZVWindowsShellService().setRulersNeedDisplay(); }},
        {"a full-screen scroll", [] {
             // Posted without a sender, so it names no particular clip view, and the ruler of a
             // plain window has to answer it too.
             platform::NotificationCenter::defaultCenter().postNotification(
                 ZVCenteringClipView::FullScreenScrolledNotification, nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        partialPaint();
        c.request();
        // The repaint may come with a later event, so it is waited for, up to two seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ruler->lastPaintedRegion().boundingRect() == ruler->rect(); }, 2000));
    }
}

TEST_F(RulerViewTest, ClosingAWindowWithRulersShownLeavesNoListener)
{
    ZVDrawWindowController& controller = showDocument({100, 100});
    ZVApplication* application = ZVApplication::sharedApplication();
    // After the close this serves only as the key to ask about; the test does not read through it.
    ZVDocumentScrollView* scroll = controller.scrollView();
    ASSERT_TRUE(application->isMouseListener(scroll));
    // Turns null when the window is destroyed, which may be some time after close() returns.
    QPointer<QWidget> window = controller.documentWindow();
    controller.zvDocument()->close();
    // Looks every 20 ms for up to a second and stops as soon as the window is gone.
    for (int waited = 0; window && waited < 1000; waited += 20)
        QTest::qWait(20);
    // The window has to be gone before the listener is asked about, or the answer would say
    // nothing about what its destruction cleans up.
    ASSERT_FALSE(window);
    EXPECT_FALSE(application->isMouseListener(scroll));
}

} // namespace

}  // namespace RulerViewTest
