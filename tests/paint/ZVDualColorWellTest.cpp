/*
 * Exercises the well that shows the foreground and background colours, together with the shared
 * colour service and its colour panel. The service holds the two colours and a mode, 0 for the
 * foreground and 1 for the background, which decides the colour the panel shows. Clicks, menu,
 * keys and drops all act on that service, so the tests check it and its notifications rather than
 * the well. Tests that check a change first put the service in a state the action must alter, and
 * create their notification counters after that, so the setup is not counted.
 */
#include "PaintTestSupport.h"
#include "paint/ZVDualColorWell.h"
#include "render/ZVViewEvent.h"
#include "tools/ZVToolsController.h"

#include <QMimeData>

namespace ZVDualColorWellTest {

using namespace painttest;
using C = ZVColorsController;
using P = ZVPalettesController;

namespace {

// Clears the shared tools controller after each test on top of what the colour fixture does.
class DualColorWellTest : public ColorsFixture {
protected:
    void TearDown() override
    {
        ZVToolsController::resetSharedInstance();
        // One test installs handlers in this static table. Left there, they would reach the tests
        // that follow.
        ZVToolsController::services() = {};
        ColorsFixture::TearDown();
    }
};

TEST_F(DualColorWellTest, creationClaimsThePanelInMode0)
{
    C& service = colors();
    // Starts in the background mode, so the 0 read below can only come from creating the well.
    service.setMode(1);
    service.setForegroundColor(ZVColor::colorWithRed(1, 0, 0, 1));
    ZVDualColorWell well;
    EXPECT_EQ(service.panelActivationView(), &well);
    EXPECT_EQ(service.currentMode(), 0);
    EXPECT_EQ(service.colorPanel()->currentColor(), QColor(255, 0, 0));
}

// The foreground is chosen where x is above 14 and y is below 27; anything else picks the
// background. So (15, 26) gives 0, while (14, 26) and (15, 27), one step over each bound, give 1.
TEST_F(DualColorWellTest, theClickPointChoosesTheMode)
{
    // The well's y-up coordinates.
    const std::pair<QPointF, int> cases[] = {{{15, 26}, 0}, {{39, 0}, 0},  {{14, 26}, 1},
                                             {{15, 27}, 1}, {{5, 35}, 1},  {{30, 30}, 1}};
    for (const auto& [point, mode] : cases)
        EXPECT_EQ(ZVDualColorWell::modeForPoint(point), mode) << point.x() << "," << point.y();

    C& service = colors();
    service.setForegroundColor(ZVColor::colorWithRed(1, 0, 0, 1));
    service.setBackgroundColor(ZVColor::colorWithRed(0, 0, 1, 1));
    ZVDualColorWell well;
    // The drawn squares reach x = 13 + 31 = 44 and y = 18 + 24 = 42, so a smaller well could not
    // show them whole.
    ASSERT_GE(well.width(), 44);
    ASSERT_GE(well.height(), 42);
    // The Part's y-up points; the bounds are strict.
    const struct {
        QPointF upward;
        int mode;
        QColor shown;
    } clicks[] = {{{20, 10}, 0, QColor(255, 0, 0)}, {{14, 10}, 1, QColor(0, 0, 255)}, {{20, 27}, 1, QColor(0, 0, 255)}};
    // Before each click another object owns the panel, alpha is switched on and the palette is
    // closed. The click itself has to put all three right, whatever the previous round did.
    for (const auto& click : clicks) {
        QObject other;
        service.setPanelActivationView(&other);
        service.colorPanel()->setOption(QColorDialog::ShowAlphaChannel, true);
        P::sharedPalettesController()->closePalette(P::ColorPalette, false);
        // Qt counts y downwards, so an upward y of 10 is sent as height - 10.
        QTest::mouseClick(&well, Qt::LeftButton, {}, QPoint(int(click.upward.x()), well.height() - int(click.upward.y())));
        EXPECT_EQ(service.currentMode(), click.mode) << click.upward.x() << "," << click.upward.y();
        EXPECT_EQ(service.panelActivationView(), &well);
        EXPECT_EQ(service.colorPanel()->currentColor(), click.shown);
        EXPECT_FALSE(service.colorPanel()->testOption(QColorDialog::ShowAlphaChannel)) << "alpha ignored";
        EXPECT_TRUE(P::sharedPalettesController()->isVisiblePalette(P::ColorPalette));
    }
}

TEST_F(DualColorWellTest, ControlClickAndRightClickOpenTheMenuAndChangeNothing)
{
    C& service = colors();
    ZVDualColorWell well;
    well.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&well));
    service.setForegroundColor(ZVColor::colorWithRed(1, 0, 0, 1));
    // The click point lies right of x = 14, and in a well 42 high it is 42 - 34 = 8 up, where a
    // plain click would choose mode 0. Starting from mode 1 shows that the menu click does not
    // count as a choice.
    service.setMode(1);
    NotificationCounter foregroundPosts(C::ForegroundColorChangedNotification);
    NotificationCounter backgroundPosts(C::BackgroundColorChangedNotification);
    // On macOS Qt reports the Control key as MetaModifier, so the first pair is a Control-click.
    for (const auto& [button, modifiers] : {std::pair{Qt::LeftButton, Qt::KeyboardModifiers(Qt::MetaModifier)},
                                            std::pair{Qt::RightButton, Qt::KeyboardModifiers()}}) {
        QTest::mouseClick(&well, button, modifiers, {20, 34});
        ASSERT_TRUE(QTest::qWaitFor([&] { return well.contextMenu()->isVisible(); }, 2000));
        EXPECT_EQ(well.contextMenu()->title(), "Contextual Menu");
        const QStringList titles{well.contextMenu()->actions()[0]->text(), well.contextMenu()->actions()[1]->text()};
        EXPECT_EQ(titles, QStringList({"Default Colors", "Switch Colors"}));
        // At the well's point (5, height - 10), y up.
        EXPECT_EQ(well.contextMenu()->pos(), well.mapToGlobal(QPoint(5, 10)));
        // Hidden again so that the wait in the next round sees a menu opened by its own click.
        well.contextMenu()->hide();
        EXPECT_EQ(service.currentMode(), 1);
        EXPECT_EQ(service.foregroundColor()->NSColorRepresentation(), QColor(255, 0, 0));
    }
    EXPECT_EQ(foregroundPosts.count, 0);
    EXPECT_EQ(backgroundPosts.count, 0);
}

TEST_F(DualColorWellTest, TheWellDrawsBothSquaresAndRedrawsOnEitherChange)
{
    C& service = colors();
    ZVDualColorWell well;
    well.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&well));
    service.setForegroundColor(ZVColor::colorWithRed(1, 0, 0, 1));
    service.setBackgroundColor(ZVColor::colorWithRed(0, 0, 1, 1));
    service.foregroundColorChanged();
    service.backgroundColorChanged();
    // Turns an upward y into an image row, counted from 0 at the top: with a height of 42, y = 15
    // is row 26.
    const auto at = [&well](int x, int upwardY) {
        return well.grab().toImage().pixelColor(x, well.height() - 1 - upwardY);
    };
    // The foreground (13, 5, 31, 23) over the lower right of the background (4, 18, 33, 24).
    EXPECT_EQ(at(30, 15), QColor(255, 0, 0));
    EXPECT_EQ(at(8, 38), QColor(0, 0, 255));
    service.setForegroundColor(ZVColor::colorWithRed(0, 1, 0, 1));
    service.foregroundColorChanged();
    QTest::qWait(50);
    EXPECT_EQ(at(30, 15), QColor(0, 255, 0));
    service.setBackgroundColor(ZVColor::colorWithRed(1, 1, 0, 1));
    service.backgroundColorChanged();
    EXPECT_EQ(at(8, 38), QColor(255, 255, 0));
}

TEST_F(DualColorWellTest, defaultColorsPostsBothAndUpdatesThePanel)
{
    C& service = colors();
    ZVDualColorWell well;
    service.setForegroundColor(ZVColor::colorWithRed(0.5f, 0.5f, 0, 1));
    service.setBackgroundColor(ZVColor::colorWithRed(0, 0.5f, 0.5f, 1));
    // With the background mode on, the panel must end up showing white, the new background, and
    // not the black foreground.
    service.setMode(1);
    NotificationCounter foregroundPosts(C::ForegroundColorChangedNotification);
    NotificationCounter backgroundPosts(C::BackgroundColorChangedNotification);
    // A static call that works on the shared service. It sets black and white, announces each
    // once, and brings the panel up to date.
    ZVDualColorWell::defaultColors();
    EXPECT_EQ(service.foregroundColor()->NSColorRepresentation(), QColor(0, 0, 0));
    EXPECT_EQ(service.backgroundColor()->NSColorRepresentation(), QColor(255, 255, 255));
    EXPECT_EQ(foregroundPosts.count, 1);
    EXPECT_EQ(backgroundPosts.count, 1);
    EXPECT_EQ(service.colorPanel()->currentColor(), QColor(255, 255, 255));
    // The new background is also archived in the user defaults. Its blue was 0.5 before, so 1.0
    // shows that the white was written.
    EXPECT_EQ(platform::unarchiveColor(defaults().objectForKey(C::BackgroundColorKey))->blue, 1.0);
    // Already the defaults: announced all the same, opaque.
    ZVDualColorWell::defaultColors();
    EXPECT_EQ(foregroundPosts.count, 2);
    EXPECT_EQ(backgroundPosts.count, 2);
    EXPECT_EQ(service.foregroundColor()->NSColorRepresentation().alpha(), 255);
    EXPECT_EQ(service.backgroundColor()->NSColorRepresentation().alpha(), 255);
}

// The two colours change places as new objects. Whoever still holds the old foreground or
// background pointer therefore keeps a colour that no later change to the service's own objects
// can alter.
TEST_F(DualColorWellTest, switchColorsInstallsCopies)
{
    C& service = colors();
    ZVDualColorWell well;
    const ZVColor::Pointer red = ZVColor::colorWithRed(1, 0, 0, 1);
    const ZVColor::Pointer blue = ZVColor::colorWithRed(0, 0, 1, 1);
    service.setForegroundColor(red);
    service.setBackgroundColor(blue);
    NotificationCounter foregroundPosts(C::ForegroundColorChangedNotification);
    NotificationCounter backgroundPosts(C::BackgroundColorChangedNotification);
    ZVDualColorWell::switchColors();
    EXPECT_EQ(service.foregroundColor()->NSColorRepresentation(), QColor(0, 0, 255));
    EXPECT_EQ(service.backgroundColor()->NSColorRepresentation(), QColor(255, 0, 0));
    // Pointer comparisons: the value is the old background's, but the object must be another one.
    EXPECT_NE(service.foregroundColor(), blue);
    EXPECT_NE(service.backgroundColor(), red);
    // A reader that kept the old foreground sees it as it was.
    EXPECT_EQ(red->NSColorRepresentation(), QColor(255, 0, 0));
    EXPECT_EQ(foregroundPosts.count, 1);
    EXPECT_EQ(backgroundPosts.count, 1);
    // Creating the well set mode 0, so the panel follows the foreground, which is now blue.
    EXPECT_EQ(service.colorPanel()->currentColor(), QColor(0, 0, 255));

    // Option-click on the well switches too.
    QTest::mouseClick(&well, Qt::LeftButton, Qt::AltModifier, {30, 35});
    EXPECT_EQ(service.foregroundColor()->NSColorRepresentation(), QColor(255, 0, 0));
    EXPECT_EQ(foregroundPosts.count, 2);
}

TEST_F(DualColorWellTest, theToolsControllersXAndDKeysReachTheWell)
{
    // Connects the keys to the well's actions through the table that the controller calls.
    // TearDown() empties it again.
    ZVDualColorWell::installToolsControllerServices(ZVToolsController::services());
    C& service = colors();
    ZVDualColorWell well;
    service.setForegroundColor(ZVColor::colorWithRed(1, 0, 0, 1));
    const auto key = [](const char* character, quint16 keyCode) {
        ZVViewEvent event;
        event.type = ZVViewEvent::Type::KeyDown;
        event.characters = QString::fromLatin1(character);
        event.keyCode = keyCode;
        return event;
    };
    ZVToolsController& tools = ZVToolsController::sharedInstance();
    // The call does the work as well as answering: true means the key was taken, and the colours
    // have already changed when it returns.
    EXPECT_TRUE(tools.wantsToHandleKeyEvent(key("x", 7)));
    // The background was not set in this test, so the white that comes forward is the value it
    // starts with.
    EXPECT_EQ(service.foregroundColor()->NSColorRepresentation(), QColor(255, 255, 255));
    EXPECT_EQ(service.backgroundColor()->NSColorRepresentation(), QColor(255, 0, 0));
    EXPECT_TRUE(tools.wantsToHandleKeyEvent(key("d", 2)));
    EXPECT_EQ(service.foregroundColor()->NSColorRepresentation(), QColor(0, 0, 0));
    EXPECT_EQ(service.backgroundColor()->NSColorRepresentation(), QColor(255, 255, 255));
}

TEST_F(DualColorWellTest, aDroppedColourBecomesTheForeground)
{
    C& service = colors();
    ZVDualColorWell well;
    NotificationCounter foregroundPosts(C::ForegroundColorChangedNotification);
    QMimeData data;
    data.setColorData(QColor(12, 34, 56));
    // The drop takes the same road as a choice in the panel: the foreground changes, the panel
    // shows it, and one notification goes out.
    EXPECT_TRUE(well.performDragOperation(&data));
    EXPECT_EQ(service.foregroundColor()->NSColorRepresentation(), QColor(12, 34, 56));
    EXPECT_EQ(service.colorPanel()->currentColor(), QColor(12, 34, 56));
    EXPECT_EQ(foregroundPosts.count, 1);
    QMimeData text;
    // The word is plain text and not colour data, so it is not read as a colour name. The drop
    // still returns true, while the colour and the count stay as they were.
    text.setText(QStringLiteral("red"));
    EXPECT_TRUE(well.performDragOperation(&text)) << "accepted, and nothing changes";
    EXPECT_EQ(service.foregroundColor()->NSColorRepresentation(), QColor(12, 34, 56));
    EXPECT_EQ(foregroundPosts.count, 1);
}

} // namespace

}  // namespace ZVDualColorWellTest
