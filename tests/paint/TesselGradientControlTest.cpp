// The gradient stop editor bar: its geometry, the strips of stops that share
// a place, dragging, deleting, clicking, the colour panel, drops, menus and
// the drawing of the boxes.
#include "PaintTestSupport.h"

#include "controls/ZVFloatingInfoWindow.h"
#include "controls/ZVPlatformMatrix.h"
#include "controls/ZVPopUpColorPicker.h"
#include "paint/TesselGradientControl.h"
#include "paint/TinctGradientMimeData.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

namespace TesselGradientControlTest {

using namespace painttest;

namespace {

// Positions are floats and strip heights are thirds, so both are compared with this tolerance.
constexpr double kEpsilon = 1e-5;

QColor colorOf(const TinctColorStop::Pointer& stop)
{
    return stop->color()->NSColorRepresentation();
}

// The puff is a top-level window of its own, not a child of the bar, so it is found by object
// name. Closed puffs that still exist are not counted.
int disappearingAnimations()
{
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        count += window->objectName() == QLatin1String("ZVDisappearingItemAnimation") && window->isVisible();
    return count;
}

// A window holds the bar, 222 × 30: the interior is (11, 2, 200, 26), so
// position p lies at x = 11 + 200 p. The target records the actions.
class GradientControlTest : public ColorsFixture {
protected:
    void SetUp() override
    {
        ColorsFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(300, 100);
        // The window owns the bar, so the plain pointer is valid until TearDown resets the window.
        bar = new TesselGradientControl(window.get());
        bar->setGeometry(20, 30, 222, 30);
        bar->setAction([this](TesselGradientWell* sender) {
            EXPECT_EQ(sender, bar);
            ++actions;
        });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The bar goes with its window while the shared colours and palettes still exist; the base
        // TearDown releases those afterwards.
        window.reset();
        // A deletion's puff fades for 300 ms; the next test must not count it.
        for (QWidget* puff : QApplication::topLevelWidgets())
            if (puff->objectName() == QLatin1String("ZVDisappearingItemAnimation"))
                puff->close();
        ColorsFixture::TearDown();
    }

    // Turns a gradient position into a point in the bar: 0.25 gives x = 61. The default y is the
    // middle of the 30 high bar.
    static QPoint at(double position, int y = 15) { return QPoint(int(std::lround(11 + 200 * position)), y); }
    // Gives the first match in the gradient's order, so stops that share a place can't be told
    // apart with it. The bar must have a gradient.
    TinctColorStop::Pointer stopNear(float position) const
    {
        for (const TinctColorStop::Pointer& stop : bar->gradient()->colorStops())
            if (std::abs(stop->position() - position) < kEpsilon)
                return stop;
        return nullptr;
    }
    // Puts a new gradient in place of the bar's present one; nothing is added to the old stops.
    void addStops(std::initializer_list<std::pair<QColor, float>> stops)
    {
        auto gradient = std::make_shared<TinctGradient>();
        for (const auto& [color, position] : stops)
            gradient->addColor(ZVColor::colorWithNSColor(color), position);
        bar->setGradient(gradient);
    }
    // The event is sent directly and handled before the call returns, so a menu or picker can be
    // checked on the next line.
    void contextClick(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, bar->mapToGlobal(point), modifiers);
        QApplication::sendEvent(bar, &event);
    }

    std::unique_ptr<QWidget> window;
    TesselGradientControl* bar = nullptr;
    int actions = 0;
};

TEST_F(GradientControlTest, GeometryFollowsTheBounds)
{
    // The interior leaves 11 on each side of the 222 wide control. The safe zone is the whole
    // control grown by 32 to the left and right and by 7 above and below: 222 + 64 = 286 and 30 +
    // 14 = 44.
    EXPECT_EQ(bar->interior(), QRectF(11, 2, 200, 26));
    EXPECT_EQ(bar->bar(), QRectF(3, 2, 216, 26));
    EXPECT_EQ(bar->safeZone(), QRectF(-32, -7, 286, 44));
    // A box is 17 wide and centred on its stop: for 0.5 the centre is 111 and the left edge 111 -
    // 8.5 = 102.5. A position of 1.5 is held at 1.
    const std::pair<float, QRectF> boxes[] = {
        {0.0f, {2.5, 2, 17, 26}}, {0.5f, {102.5, 2, 17, 26}}, {1.0f, {202.5, 2, 17, 26}}, {1.5f, {202.5, 2, 17, 26}}};
    for (const auto& [position, box] : boxes)
        EXPECT_EQ(bar->swatchBoxAtPosition(position), box) << position;
    // The way back from x to position: (61 - 11) / 200 = 0.25. Points beyond either end give 0 or
    // 1.
    const std::pair<double, float> positions[] = {{11, 0}, {111, 0.5f}, {61, 0.25f}, {-40, 0}, {400, 1}};
    for (const auto& [x, position] : positions)
        EXPECT_FLOAT_EQ(bar->relativeXWithPoint({x, 15}), position) << x;
    // A new bar edits black to white and the very gradient it is given.
    EXPECT_EQ(bar->gradient()->countOfColorStops(), 2);
    auto given = TinctGradient::defaultGradient();
    bar->setGradient(given);
    EXPECT_EQ(bar->gradient(), given);
    // A stop that isn't in the bar's gradient has no box and gets an empty rectangle, not a box at
    // its position.
    auto stray = TinctColorStop::initWithColor(ZVColor::colorWithRed(1, 0, 0, 1), 0.5f);
    EXPECT_EQ(bar->swatchRectForStop(stray.get()), QRectF());
}

TEST_F(GradientControlTest, StopsAtOnePlaceShareTheBoxInStrips)
{
    addStops({{Qt::red, 0.5f}, {Qt::green, 0.5f}, {Qt::blue, 0.5f}, {Qt::black, 0}});
    // The list starts in the gradient's order: black, then the three in the order added.
    const TinctGradient::Stops& listed = bar->stops();
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(colorOf(listed[1]), QColor(Qt::red));
    // The three strips share the box's height of 26, so they begin at 2, 10.67 and 19.33. That
    // puts y = 27 in the last strip and y = 4 in the first.
    const double third = 26.0 / 3;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bar->swatchRectForStop(listed[std::size_t(i + 1)].get()), QRectF(102.5, 2 + i * third, 17, third))
            << i;
    EXPECT_EQ(bar->swatchRectForStop(stopNear(0).get()), QRectF(2.5, 2, 17, 26));
    EXPECT_EQ(bar->stopAtPoint({111, 27}), listed[3]);
    EXPECT_EQ(bar->stopAtPoint({111, 4}), listed[1]);

    // A chain of neighbours forms one group even where its ends do not meet.
    addStops({{Qt::red, 0.5f}, {Qt::green, 0.55f}, {Qt::blue, 0.62f}});
    // The boxes begin at 102.5, 112.5 and 126.5. The first ends at 119.5 and so misses the third,
    // but both overlap the second, so all three are cut to a third of the height.
    const auto& chain = bar->allSwatchBoxes();
    ASSERT_EQ(chain.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(chain[i].height(), third, kEpsilon) << i;
    EXPECT_NEAR(chain[2].y(), 2 + 2 * third, kEpsilon);
}

TEST_F(GradientControlTest, DraggingSnapsToHundredthsAndShowsThePosition)
{
    const TinctColorStop::Pointer black = stopNear(0);
    // One drag goes through all the moves below, from the press at x = 11 to the release at x =
    // 111.
    QTest::mousePress(bar, Qt::LeftButton, {}, at(0));
    EXPECT_EQ(bar->dragStop(), black);
    QTest::mouseMove(bar, QPoint(78, 15)); // 0.335
    // x = 78 lies at (78 - 11) / 200 = 0.335, which is rounded to 0.34.
    EXPECT_FLOAT_EQ(black->position(), 0.34f);
    EXPECT_TRUE(bar->infoWindow()->isVisible());
    EXPECT_EQ(bar->infoWindow()->text(), QStringLiteral("34.0%"));
    // The actions are sent while the button is still down. Their exact number isn't fixed, as one
    // move may send more than one.
    const int actionsAfterMove = actions;
    EXPECT_GE(actionsAfterMove, 1);
    QTest::mouseMove(bar, QPoint(240, 15)); // past the end, inside the safe zone
    // x = 240 would be 1.145 and is held at 1; the safe zone reaches to x = 254. The move to x =
    // -20 below is likewise held at 0, so a stop may pass the others but not leave the bar.
    EXPECT_FLOAT_EQ(black->position(), 1.0f);
    EXPECT_EQ(bar->infoWindow()->text(), QStringLiteral("100.0%"));
    QTest::mouseMove(bar, QPoint(-20, 30));
    EXPECT_FLOAT_EQ(black->position(), 0.0f);
    QTest::mouseMove(bar, QPoint(111, 15));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(111, 15));
    EXPECT_FLOAT_EQ(black->position(), 0.5f);
    EXPECT_FALSE(bar->infoWindow()->isVisible());
    // The release ends the drag but keeps the stop selected.
    EXPECT_EQ(bar->selectedStop(), black);
    EXPECT_EQ(bar->dragStop(), nullptr);
    // The box follows the stop.
    EXPECT_EQ(bar->swatchRectForStop(black.get()), QRectF(102.5, 2, 17, 26));
}

TEST_F(GradientControlTest, TwoStopsAreNeverDeletedByADragOffTheBar)
{
    QTest::mousePress(bar, Qt::LeftButton, {}, at(1));
    // Each point lies outside the safe zone: below it, beyond its upper right corner and to its
    // left. With two stops left, none of them may make the dragged stop a candidate for deletion.
    for (const QPoint point : {QPoint(211, 200), QPoint(600, -300), QPoint(-200, 15)}) {
        QTest::mouseMove(bar, point);
        EXPECT_FALSE(TesselGradientControl::isDeletionCursor(bar->cursor())) << point.x();
        EXPECT_EQ(bar->deletionCandidate(), nullptr);
    }
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(211, 200));
    EXPECT_EQ(bar->gradient()->countOfColorStops(), 2);
    EXPECT_EQ(bar->stops().size(), 2u);
    // A puff would show that a deletion had been started, even if the count of stops were right.
    EXPECT_EQ(disappearingAnimations(), 0);
}

TEST_F(GradientControlTest, AThirdStopReleasedOutsideTheSafeZoneIsDeleted)
{
    addStops({{Qt::black, 0}, {Qt::red, 0.5f}, {Qt::white, 1}});
    const TinctColorStop::Pointer red = stopNear(0.5f);
    QTest::mousePress(bar, Qt::LeftButton, {}, at(0.5));
    // Just inside the safe zone it still moves.
    QTest::mouseMove(bar, QPoint(111, 36));
    EXPECT_EQ(bar->deletionCandidate(), nullptr);
    // The safe zone ends at y = -7 + 44 = 37, so 36 still moves the stop and 38 marks it. Until
    // the release the stop is only a candidate and could be brought back.
    QTest::mouseMove(bar, QPoint(111, 38));
    EXPECT_EQ(bar->deletionCandidate(), red);
    EXPECT_TRUE(TesselGradientControl::isDeletionCursor(bar->cursor()));
    EXPECT_FALSE(bar->infoWindow()->isVisible());
    // The candidate is not drawn: the bar shows the gradient where its box was.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(111, 38));
    // The stop must leave the gradient and the bar's own list, and the selection must not go on
    // pointing at it.
    EXPECT_EQ(bar->gradient()->countOfColorStops(), 2);
    EXPECT_EQ(bar->stops().size(), 2u);
    EXPECT_EQ(stopNear(0.5f), nullptr);
    EXPECT_EQ(bar->selectedStop(), nullptr);
    EXPECT_EQ(bar->deletionCandidate(), nullptr);
    EXPECT_FALSE(TesselGradientControl::isDeletionCursor(bar->cursor()));
    // The puff is a window that outlives the release, which is why TearDown closes it.
    EXPECT_EQ(disappearingAnimations(), 1);
}

TEST_F(GradientControlTest, ClickingTheSelectedStopKeepsItAndRetargetsThePanel)
{
    const TinctColorStop::Pointer white = stopNear(1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, at(1));
    EXPECT_EQ(bar->selectedStop(), white);
    EXPECT_EQ(colors().panelActivationView(), bar);
    EXPECT_TRUE(panel().testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_EQ(panel().currentColor(), QColor(Qt::white));
    // The palette is hidden and the stop's colour changed without the bar being told. The second
    // click on the same stop must therefore read the colour again and show the palette, even
    // though the selection doesn't change.
    ZVPalettesController::sharedPalettesController()->hidePalette(ZVPalettesController::ColorPalette, false);
    white->setColor(ZVColor::colorWithRed(0, 0, 1, 1));
    // Taken just before the click, so it shows whether setting the panel's colour comes back to
    // the bar as an edit.
    const int before = actions;
    QTest::mouseClick(bar, Qt::LeftButton, {}, at(1));
    EXPECT_EQ(bar->selectedStop(), white);
    EXPECT_EQ(panel().currentColor(), QColor(Qt::blue));
    EXPECT_TRUE(ZVPalettesController::sharedPalettesController()->isVisiblePalette(ZVPalettesController::ColorPalette));
    // The panel's own colour change is not taken back as an edit.
    EXPECT_EQ(actions, before);
}

TEST_F(GradientControlTest, PanelChangesRecolourTheSelectedStopOnly)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, at(0));
    movePanelTo(QColor(255, 0, 0));
    EXPECT_EQ(colorOf(stopNear(0)), QColor(255, 0, 0));
    // While the bar holds the panel, a new colour goes to the selected stop and leaves the
    // foreground colour alone.
    EXPECT_EQ(colors().foregroundColor()->NSColorRepresentation(), QColor(0, 0, 0));
    EXPECT_GE(actions, 1);
    // Another control claiming the panel ends the edit.
    QObject otherWell;
    // The panel belongs to one view at a time, and a plain object is enough to claim it. The bar
    // must then drop its selection, or the next panel colour would still reach the stop.
    colors().setPanelActivationView(&otherWell);
    EXPECT_EQ(bar->selectedStop(), nullptr);
    movePanelTo(QColor(0, 255, 0));
    EXPECT_EQ(colorOf(stopNear(0)), QColor(255, 0, 0));
}

TEST_F(GradientControlTest, ADoubleClickOnTheEmptyBarAddsTheColourThere)
{
    // As the window system delivers it: press, release, double click, release.
    QTest::mouseClick(bar, Qt::LeftButton, {}, at(0.5));
    // A single click on the empty bar adds nothing; were it to add a stop, the double click would
    // land on that stop's box.
    EXPECT_EQ(bar->gradient()->countOfColorStops(), 2);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, at(0.5));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at(0.5));
    ASSERT_EQ(bar->gradient()->countOfColorStops(), 3);
    const TinctColorStop::Pointer added = stopNear(0.5f);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(bar->selectedStop(), added);
    // The new stop comes last in the bar's list although it lies between the other two in
    // position. The list is thus not sorted by place.
    EXPECT_EQ(bar->stops().back(), added);
    // The stop takes the colour the gradient has there. Halfway between black and white that is
    // 0.5 in each channel, with a small tolerance for the interpolation, while alpha stays exactly
    // 1.
    const TinctColorStop::Components components = added->components();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(components[std::size_t(c)], 0.5, 1e-3) << c;
    EXPECT_DOUBLE_EQ(components[3], 1.0);
}

TEST_F(GradientControlTest, DropsTakeColoursAndGradientsAndRefuseTheRest)
{
    QMimeData colour;
    colour.setColorData(QColor(Qt::red));
    EXPECT_TRUE(bar->canAcceptDrop(&colour));
    // On a box the stop takes the colour; elsewhere a stop is added.
    EXPECT_TRUE(bar->performDragOperation(&colour, at(1), nullptr));
    EXPECT_EQ(bar->gradient()->countOfColorStops(), 2);
    EXPECT_EQ(colorOf(stopNear(1)), QColor(Qt::red));
    EXPECT_TRUE(bar->performDragOperation(&colour, at(0.25), nullptr));
    ASSERT_NE(stopNear(0.25f), nullptr);
    EXPECT_EQ(bar->selectedStop(), stopNear(0.25f));

    auto other = std::make_shared<TinctGradient>();
    other->addColor(ZVColor::colorWithRed(0, 1, 0, 1), 0.1f);
    other->addColor(ZVColor::colorWithRed(0, 0, 1, 1), 0.6f);
    other->addColor(ZVColor::colorWithRed(1, 1, 0, 1), 0.9f);
    TinctGradientMimeData gradientData;
    ASSERT_TRUE(other->writeToPasteboard(gradientData));
    EXPECT_TRUE(bar->canAcceptDrop(&gradientData));
    // A gradient drop replaces all the stops wherever it lands. The selected stop was part of the
    // old ones, so the selection is cleared.
    EXPECT_TRUE(bar->performDragOperation(&gradientData, at(0.5), nullptr));
    EXPECT_EQ(bar->gradient()->countOfColorStops(), 3);
    EXPECT_EQ(bar->stops().size(), 3u);
    EXPECT_NE(stopNear(0.6f), nullptr);
    EXPECT_EQ(bar->selectedStop(), nullptr);

    // Both the pointer and the count are checked below, which catches a gradient that was replaced
    // as well as one that was altered in place.
    const TinctGradient::Pointer kept = bar->gradient();
    const int actionsBefore = actions;
    QMimeData unreadable;
    // The type is the right one but the bytes can't be read, so this drop is refused only when the
    // data is decoded.
    unreadable.setData(TinctGradient::PasteboardType, QByteArray("not a property list"));
    QMimeData empty;
    empty.setText(QStringLiteral("words"));
    EXPECT_FALSE(bar->canAcceptDrop(&empty));
    for (const QMimeData* data : {static_cast<const QMimeData*>(&unreadable), static_cast<const QMimeData*>(&empty)}) {
        EXPECT_FALSE(bar->performDragOperation(data, at(0.3), nullptr));
        EXPECT_EQ(bar->gradient(), kept);
        EXPECT_EQ(kept->countOfColorStops(), 3);
    }
    EXPECT_EQ(actions, actionsBefore);
}

TEST_F(GradientControlTest, TheDragEventsAcceptWhatTheBarTakes)
{
    QMimeData colour;
    colour.setColorData(QColor(Qt::green));
    QMimeData words;
    words.setText(QStringLiteral("words"));
    // The drop is sent even after a refused enter, so the bar has to check the data again by
    // itself. One stop more at the end shows that the enter event and the words added nothing.
    for (const auto& [data, accepted] : {std::pair<QMimeData*, bool>{&colour, true}, {&words, false}}) {
        QDragEnterEvent enter(at(0.75), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &enter);
        EXPECT_EQ(enter.isAccepted(), accepted);
        QDropEvent drop(at(0.75), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &drop);
        EXPECT_EQ(drop.isAccepted(), accepted);
    }
    ASSERT_NE(stopNear(0.75f), nullptr);
    EXPECT_EQ(colorOf(stopNear(0.75f)), QColor(Qt::green));
    EXPECT_EQ(bar->gradient()->countOfColorStops(), 3);
}

TEST_F(GradientControlTest, ARightClickOnAStopOpensThePicker)
{
    // A plain right click opens the picker in mode 1, and Alt opens it in mode 0. The second round
    // starts from the colour picked in the first, so the stop is read anew each time.
    for (const auto& [modifiers, mode] :
         {std::pair<Qt::KeyboardModifiers, int>{{}, 1}, std::pair<Qt::KeyboardModifiers, int>{Qt::AltModifier, 0}}) {
        contextClick(at(1), modifiers);
        ZVPopUpColorPicker* picker = bar->colorPicker();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->mode(), mode);
        EXPECT_EQ(picker->size(), QSize(159, 159));
        EXPECT_EQ(picker->color().rgba(), colorOf(stopNear(1)).rgba());
        EXPECT_EQ(bar->openMenu(), nullptr);
        EXPECT_EQ(bar->selectedStop(), stopNear(1));
        // The picker hangs from the lower left corner of the stop's box: (202.5, 28), rounded to
        // whole pixels.
        EXPECT_EQ(picker->pos(), bar->mapToGlobal(QPoint(203, 28)));
        const QPoint pick(100, 80);
        // Read before the click, which may close the picker. The picked colour must reach both the
        // stop and the colour panel.
        const QColor expected = picker->colorAtPoint(pick);
        QTest::mouseClick(picker, Qt::LeftButton, {}, pick);
        EXPECT_EQ(colorOf(stopNear(1)).rgba(), expected.rgba());
        EXPECT_EQ(panel().currentColor().rgba(), expected.rgba());
    }
}

TEST_F(GradientControlTest, TheEmptyBarMenuAddsReversesAndChangesTheType)
{
    // One row of three cells, tagged 0 to 2, stands for the types in the order of the menu:
    // linear, radial, angle.
    ZVPlatformMatrix types(1, 3, QSizeF(30, 20), nullptr);
    for (int tag = 0; tag < 3; ++tag)
        types.cellAtRow(0, tag)->setTag(tag);
    types.selectCellAtRow(0, 0);
    bar->setGradientTypeMatrix(&types);

    contextClick(at(0.25));
    QMenu* menu = bar->openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("GradientWell"));
    QStringList titles;
    for (const QAction* item : menu->actions())
        titles << (item->isSeparator() ? QStringLiteral("-") : item->text());
    // The separator counts as an action, so Linear is at index 3 and Radial at index 4 in the
    // checks below.
    EXPECT_EQ(titles, (QStringList{"New Color Stop", "Reverse Colors", "-", "Linear", "Radial", "Angle"}));
    EXPECT_TRUE(menu->actions()[3]->isChecked());
    EXPECT_FALSE(menu->actions()[4]->isChecked());
    menu->actions()[0]->trigger();
    menu->close();
    // The menu's command adds the stop where the context click was, not at the centre.
    const TinctColorStop::Pointer added = stopNear(0.25f);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(bar->selectedStop(), added);

    contextClick(at(0.75));
    bar->openMenu()->actions()[1]->trigger();
    bar->openMenu()->close();
    // Reversing moves each stop from p to 1 - p: 0.25 becomes 0.75, and white goes from 1 to 0.
    // The stop object is the same one, so its selection and box can follow it.
    EXPECT_FLOAT_EQ(added->position(), 0.75f);
    EXPECT_EQ(bar->swatchRectForStop(added.get()), bar->swatchBoxAtPosition(0.75f));
    EXPECT_EQ(colorOf(stopNear(0)), QColor(Qt::white));

    contextClick(at(0.6));
    bar->openMenu()->actions()[4]->trigger();
    // The menu changes the gradient and the matrix together. Opening it again must show the tick
    // at the new type.
    EXPECT_EQ(bar->gradient()->gradientType(), TinctGradient::RadialType);
    EXPECT_EQ(types.selectedTag(), 1);
    bar->openMenu()->close();
    contextClick(at(0.6));
    EXPECT_TRUE(bar->openMenu()->actions()[4]->isChecked());
    EXPECT_FALSE(bar->openMenu()->actions()[3]->isChecked());
    bar->openMenu()->close();
}

TEST_F(GradientControlTest, AControlClickIsAContextClick)
{
    // Qt reports the Control key of a Mac as Meta, so this is a left click with Control held.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::MetaModifier, at(0.5));
    ASSERT_NE(bar->openMenu(), nullptr);
    // The clicked point is kept for the menu's command. Without such a point, newStop uses the
    // centre.
    EXPECT_EQ(bar->stopInsertHint(), std::optional<QPointF>(at(0.5)));
    bar->openMenu()->close();
    // With Alt and on a stop, the click opens the picker in mode 0, just as a right click with Alt
    // does.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::MetaModifier | Qt::AltModifier, at(0));
    ASSERT_NE(bar->colorPicker(), nullptr);
    EXPECT_EQ(bar->colorPicker()->mode(), 0);
    bar->colorPicker()->close();
    EXPECT_EQ(bar->gradient()->countOfColorStops(), 2);
}

TEST_F(GradientControlTest, NewColorStopWithoutAHintAddsAtTheCentre)
{
    // Called without a context click before it, so no point is stored and the stop goes to 0.5.
    bar->newStop();
    ASSERT_NE(stopNear(0.5f), nullptr);
    EXPECT_EQ(bar->selectedStop(), stopNear(0.5f));
}

TEST_F(GradientControlTest, WithoutAGradientTheBarIgnoresThePerson)
{
    // A stop is selected first, so that taking the gradient away has a selection to clear.
    QTest::mouseClick(bar, Qt::LeftButton, {}, at(0));
    bar->setGradient(nullptr);
    EXPECT_EQ(bar->selectedStop(), nullptr);
    EXPECT_TRUE(bar->stops().empty());
    QTest::mouseClick(bar, Qt::LeftButton, {}, at(0.5));
    QTest::mouseDClick(bar, Qt::LeftButton, {}, at(0.5));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at(0.5));
    contextClick(at(0.5));
    // The menu still opens, but each command in it is disabled. The commands are then called
    // directly, as a disabled item doesn't protect the methods behind it.
    ASSERT_NE(bar->openMenu(), nullptr);
    for (const QAction* item : bar->openMenu()->actions())
        EXPECT_TRUE(item->isSeparator() || !item->isEnabled()) << item->text().toStdString();
    bar->openMenu()->close();
    bar->newStop();
    bar->flip();
    QMimeData colour;
    colour.setColorData(QColor(Qt::red));
    EXPECT_FALSE(bar->performDragOperation(&colour, at(0.5), nullptr));
    // Painting must also cope with the missing gradient; the picture itself isn't used.
    bar->grab();
    EXPECT_EQ(bar->gradient(), nullptr);
}

TEST_F(GradientControlTest, BoxesDrawTheirStateAndTheirColour)
{
    // The values follow an eighth of the height, rounded down but not below 2: 23 gives 2, 24
    // gives 3 and 40 gives 5.
    const std::pair<double, double> insets[] = {{26, 3}, {40, 5}, {24, 3}, {23, 2}, {17, 2}, {8, 2}, {4, 2}};
    for (const auto& [height, inset] : insets)
        EXPECT_EQ(TesselGradientControl::stopInset(height), inset) << height;

    const auto stop = TinctColorStop::initWithColor(ZVColor::colorWithRed(1, 0, 0, 1), 0.5f);
    const QRectF box(0, 0, 17, 26);
    const std::pair<int, TinctGradient::Pointer> states[] = {
        {TesselGradientControl::NormalState, TinctGradient::aquaNormalGradient()},
        {TesselGradientControl::PressedState, TinctGradient::aquaPressedGradient()},
        {TesselGradientControl::SelectedState, TinctGradient::aquaSelectedGradient()}};
    for (const auto& [state, aqua] : states) {
        QImage drawn(17, 26, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        TesselGradientControl::drawStop(painter, *stop, box, state);
        painter.end();
        // The state's gradient is painted alone into an image of the same size, so its pixels can
        // be compared exactly at the same points.
        QImage expected(17, 26, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter reference(&expected);
        aqua->fillRect(reference, box);
        reference.end();
        drawn.scaled(68, 104).save(QStringLiteral("/tmp/TesselGradientControl-stop%1.png").arg(state));
        // Between the outer frame and the inner one (inset 3) lies the state's gradient.
        for (const QPoint p : {QPoint(1, 1), QPoint(2, 13), QPoint(15, 24)})
            EXPECT_EQ(drawn.pixel(p), expected.pixel(p)) << state << " at " << p.x() << "," << p.y();
        // For a height of 26 the inset is 3, so column 3 is the inner frame and column 4 the first
        // one with the stop's colour.
        EXPECT_EQ(drawn.pixelColor(8, 13), QColor(255, 0, 0)) << state;
        EXPECT_EQ(drawn.pixelColor(4, 13), QColor(255, 0, 0)) << state;
        EXPECT_NE(drawn.pixelColor(3, 13), QColor(255, 0, 0)) << state; // the inner frame
    }
}

TEST_F(GradientControlTest, TheBarShowsTheCheckerboardUnderATransparentGradient)
{
    addStops({{QColor(255, 0, 0, 0), 0}, {QColor(255, 0, 0, 0), 0.4f}, {QColor(0, 0, 255), 0.6f},
              {QColor(0, 0, 255), 1}});
    // The samples keep clear of the boxes. x = 40 is position 0.145, between the two clear stops,
    // and x = 171 is position 0.8, between the two blue ones.
    const QImage drawn = bar->grab().toImage();
    drawn.save(QStringLiteral("/tmp/TesselGradientControl-bar.png"));
    // Where the gradient is clear, the checkerboard's two greys show.
    const QColor a = drawn.pixelColor(40, 3);
    // Eight rows below the first sample, which is in another square of the checkerboard, so the
    // two greys must differ.
    const QColor b = drawn.pixelColor(40, 11);
    EXPECT_NE(a, b);
    for (const QColor& c : {a, b})
        EXPECT_TRUE(c == QColor(255, 255, 255) || c == QColor(204, 204, 204)) << c.name().toStdString();
    // At the right end the gradient is opaque blue.
    EXPECT_EQ(drawn.pixelColor(171, 14), QColor(0, 0, 255));
}

} // namespace

}  // namespace TesselGradientControlTest
