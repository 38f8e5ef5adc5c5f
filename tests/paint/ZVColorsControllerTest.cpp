/*
 * Checks how the shared colour service keeps a foreground and a background colour in step with the
 * user defaults, the system colour panel and the swatch menu. A service reads the defaults when it
 * starts, so tests that need stored values write them before they first call colors(). Setting a
 * colour stores it but stays silent; announcing it and moving the panel are separate calls. In the
 * other direction, a panel change reaches the colours only while a dual colour well owns the
 * panel, and the mode then picks which of the two colours it edits.
 */
#include "PaintTestSupport.h"
#include "app/ZVShellServices.h"
#include "paint/ZVDualColorWell.h"
#include "paint/ZVSwatchesView.h"

namespace ZVColorsControllerTest {

using namespace painttest;
using C = ZVColorsController;

namespace {

class ColorsControllerTest : public ColorsFixture {};

// Another colour well: any object that claims the panel.
class OtherWell : public QObject {};

TEST_F(ColorsControllerTest, firstStartGivesBlackAndWhiteAndWritesBothKeys)
{
    // One key is missing and the other holds a value that is no colour, so both ways into the
    // fallback are covered. This has to come before colors(), which starts the service.
    defaults().removeObjectForKey(C::ForegroundColorKey);
    defaults().setObject(QStringLiteral("not a colour"), C::BackgroundColorKey);
    C& service = colors();
    EXPECT_EQ(service.foregroundColor()->NSColorRepresentation(), QColor(0, 0, 0));
    EXPECT_EQ(service.backgroundColor()->NSColorRepresentation(), QColor(255, 255, 255));
    // Both sides are unarchived first, so the test compares decoded colours and does not depend on
    // the archive's exact bytes.
    EXPECT_EQ(platform::unarchiveColor(defaults().objectForKey(C::ForegroundColorKey)),
              platform::unarchiveColor(archivedRGB(0, 0, 0)));
    EXPECT_EQ(platform::unarchiveColor(defaults().objectForKey(C::BackgroundColorKey)),
              platform::unarchiveColor(archivedRGB(1, 1, 1)));
    // The service is the shell's colours.
    EXPECT_EQ(ZVShellService<ZVShellColors>::installed(), &service);
}

TEST_F(ColorsControllerTest, storedColoursComeBackAtTheNextStart)
{
    defaults().setObject(archivedRGB(0.25, 0.5, 0.75, 0.5), C::ForegroundColorKey);
    const ZVColor::Pointer foreground = colors().foregroundColor();
    // The platform colour keeps 16 bits a component.
    EXPECT_NEAR(foreground->red(), 0.25f, 1e-4);
    // One 16-bit step is 1/65535, about 0.000015, well inside the tolerance. Storage with 8 bits
    // would fail: 0.75 would come back as 191/255, about 0.7490, which is off by 0.001.
    EXPECT_NEAR(foreground->blue(), 0.75f, 1e-4);
    EXPECT_NEAR(foreground->alpha(), 0.5f, 1e-4);

    // No explicit save follows the setter. After the release, colors() is asked again instead of
    // using a kept reference, so the green has to come from the stored key.
    colors().setBackgroundColor(ZVColor::colorWithRed(0, 1, 0, 1));
    C::releaseSharedInstance();
    EXPECT_FLOAT_EQ(colors().backgroundColor()->green(), 1.0f);
    EXPECT_FLOAT_EQ(colors().backgroundColor()->red(), 0.0f);
}

TEST_F(ColorsControllerTest, settersWriteAtOnceAndPostNothing)
{
    C& service = colors();
    NotificationCounter foregroundPosts(C::ForegroundColorChangedNotification);
    NotificationCounter backgroundPosts(C::BackgroundColorChangedNotification);
    const ZVColor::Pointer red = ZVColor::colorWithRed(1, 0, 0, 1);
    const QColor panelBefore = panel().currentColor();

    service.setForegroundColor(red);
    // This compares pointers, so the service must hold the very object it was given, not an equal
    // one.
    EXPECT_EQ(service.foregroundColor(), red);
    EXPECT_EQ(platform::unarchiveColor(defaults().objectForKey(C::ForegroundColorKey))->red, 1.0);
    // A caller that wants observers to hear of the new colour must call foregroundColorChanged()
    // itself, as happens further down.
    EXPECT_EQ(foregroundPosts.count, 0);
    EXPECT_EQ(panel().currentColor(), panelBefore);

    // The held object again writes nothing.
    defaults().removeObjectForKey(C::ForegroundColorKey);
    // The key was just removed, so any write by the setter would bring it back.
    service.setForegroundColor(red);
    EXPECT_FALSE(defaults().hasValueForKey(C::ForegroundColorKey));
    // An equal but distinct object is a change.
    service.setForegroundColor(red->copy());
    EXPECT_TRUE(defaults().hasValueForKey(C::ForegroundColorKey));

    // The setter calls above left both counters at zero, so the single post on each comes from
    // these calls.
    service.foregroundColorChanged();
    service.backgroundColorChanged();
    EXPECT_EQ(foregroundPosts.count, 1);
    EXPECT_EQ(backgroundPosts.count, 1);
    EXPECT_EQ(foregroundPosts.lastObject, &service);
}

TEST_F(ColorsControllerTest, changeColorToUpdatesThePanelAndAnnounces)
{
    C& service = colors();
    NotificationCounter foregroundPosts(C::ForegroundColorChangedNotification);
    service.changeColorTo(ZVColor::colorWithRed(0, 0, 1, 1));
    EXPECT_EQ(panel().currentColor(), QColor(0, 0, 255));
    EXPECT_EQ(foregroundPosts.count, 1);

    // With false as the second argument the panel keeps its blue, yet the change is still
    // announced.
    service.changeColorTo(ZVColor::colorWithRed(0, 1, 0, 1), false);
    EXPECT_EQ(panel().currentColor(), QColor(0, 0, 255));
    EXPECT_EQ(foregroundPosts.count, 2);
}

TEST_F(ColorsControllerTest, panelChangesReachTheColoursOnlyWhileADualWellOwnsThePanel)
{
    C& service = colors();
    NotificationCounter foregroundPosts(C::ForegroundColorChangedNotification);
    NotificationCounter backgroundPosts(C::BackgroundColorChangedNotification);
    const ZVColor::Pointer foreground = service.foregroundColor();

    // Before the first claim by a dual well.
    movePanelTo(QColor(10, 20, 30));
    // Pointer equality also rules out replacement by an equal colour.
    EXPECT_EQ(service.foregroundColor(), foreground);

    // While another well owns it.
    ZVDualColorWell well;
    OtherWell textWell;
    service.setPanelActivationView(&textWell);
    // Removing the key makes a stray write visible even if it stored the old colour again.
    defaults().removeObjectForKey(C::ForegroundColorKey);
    movePanelTo(QColor(40, 50, 60));
    EXPECT_EQ(service.foregroundColor(), foreground);
    EXPECT_FALSE(defaults().hasValueForKey(C::ForegroundColorKey));
    EXPECT_EQ(foregroundPosts.count + backgroundPosts.count, 0);

    // The dual well takes it back: mode 0 edits the foreground, mode 1 the background.
    service.setPanelActivationView(&well);
    movePanelTo(QColor(70, 80, 90));
    EXPECT_EQ(service.foregroundColor()->NSColorRepresentation(), QColor(70, 80, 90));
    EXPECT_EQ(foregroundPosts.count, 1);
    // Switching the mode must not announce anything for the foreground: its counter is still 1 at
    // the end.
    service.setMode(1);
    movePanelTo(QColor(1, 2, 3));
    EXPECT_EQ(service.backgroundColor()->NSColorRepresentation(), QColor(1, 2, 3));
    EXPECT_EQ(backgroundPosts.count, 1);
    EXPECT_EQ(foregroundPosts.count, 1);
}

TEST_F(ColorsControllerTest, theServicesOwnPanelUpdatesNeverEchoBack)
{
    C& service = colors();
    // Constructing the dual well is enough to claim the panel; nothing else here hands it over,
    // yet the panel move at the end reaches the foreground.
    ZVDualColorWell well;
    NotificationCounter foregroundPosts(C::ForegroundColorChangedNotification);
    NotificationCounter backgroundPosts(C::BackgroundColorChangedNotification);
    const ZVColor::Pointer red = ZVColor::colorWithRed(1, 0, 0, 1);
    service.setForegroundColor(red);
    // The setter leaves the panel alone, so this call is what pushes red into it and could trigger
    // an echo.
    service.updateColorPanel();
    EXPECT_EQ(panel().currentColor(), QColor(255, 0, 0));
    // The held object stays: the panel's copy did not come back as a new colour.
    EXPECT_EQ(service.foregroundColor(), red);
    EXPECT_EQ(foregroundPosts.count + backgroundPosts.count, 0);

    // A change from the panel posts once, not again for the service's update.
    movePanelTo(QColor(0, 255, 0));
    EXPECT_EQ(foregroundPosts.count, 1);
}

TEST_F(ColorsControllerTest, updateColorPanelRegardingModeFollowsOnlyTheCurrentMode)
{
    C& service = colors();
    service.setMode(1);
    service.setForegroundColor(ZVColor::colorWithRed(1, 0, 0, 1));
    // The foreground is red but mode 1 shows the background, so a request for mode 0 is ignored.
    // The request for mode 1 then brings up the default white.
    service.updateColorPanelRegardingMode(0);
    EXPECT_NE(panel().currentColor(), QColor(255, 0, 0));
    service.updateColorPanelRegardingMode(1);
    EXPECT_EQ(panel().currentColor(), QColor(255, 255, 255));
}

// The eyedropper with Option: the background changes, the panel stays.
TEST_F(ColorsControllerTest, optionEyedropperSequenceLeavesThePanelAlone)
{
    C& service = colors();
    for (const int mode : {0, 1}) {
        // In mode 1 the panel stands for the background itself, the very colour that is about to
        // change.
        service.setMode(mode);
        service.updateColorPanel();
        const QColor before = panel().currentColor();
        NotificationCounter backgroundPosts(C::BackgroundColorChangedNotification);
        // A new object in each pass, so the setter sees a change the second time too, although the
        // values are equal.
        const ZVColor::Pointer picked = ZVColor::colorWithRed(0.2f, 0.4f, 0.6f, 1);
        service.setBackgroundColor(picked);
        service.backgroundColorChanged();
        EXPECT_EQ(service.backgroundColor(), picked) << mode;
        EXPECT_EQ(backgroundPosts.count, 1) << mode;
        EXPECT_EQ(panel().currentColor(), before) << mode;
    }
}

TEST_F(ColorsControllerTest, swatchContextMenuRoutesByTagAndValidatesDelete)
{
    C& service = colors();
    ZVSwatchesView& view = *service.swatchesView();
    QAction add;
    add.setData(int(C::AddCurrentColorTag));
    QAction remove;
    remove.setData(int(C::DeleteSwatchTag));
    QAction other;
    // A tag that matches neither command: the action does nothing, but the item still validates as
    // enabled.
    other.setData(7);

    service.swatchContextMenuAction(&add);
    // The count includes the swatch just added, which goes to the end and is the foreground object
    // itself.
    ASSERT_EQ(view.colors().size(), 124u);
    EXPECT_EQ(view.colors().back(), service.foregroundColor());
    service.swatchContextMenuAction(&other);
    EXPECT_EQ(view.colors().size(), 124u);

    EXPECT_TRUE(service.validateMenuItem(&add));
    EXPECT_TRUE(service.validateMenuItem(&other));
    // No swatch has been chosen for deletion in this test, so the item is disabled, and running
    // its action anyway removes nothing.
    EXPECT_FALSE(service.validateMenuItem(&remove));
    service.swatchContextMenuAction(&remove);
    EXPECT_EQ(view.colors().size(), 124u);
}

} // namespace

}  // namespace ZVColorsControllerTest
