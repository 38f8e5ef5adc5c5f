// The platform colour well and the mini well over a stand-in shared colour
// dialog: one active well in the program, the dialog's changes reaching
// only it, the activation hook, the alpha option, the colour palette's
// closing and the mini well's drawing.
#include "controls/UmbraApplicationServices.h"
#include "controls/ZVColorWell.h"
#include "controls/ZVPlatformColorWell.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QTest>

namespace ZVColorWellTest {

namespace {

// Replaces the program's services with one dialog held by value and a list of the palette names
// asked for, so a test can read what the wells requested without opening anything.
class StandInServices : public UmbraApplicationServices {
public:
    QColorDialog* sharedColorDialog() override { return &dialog; }
    void showPalette(const QString& name) override { shown << name; }

    // Handed out by address, so no well may still use it once the fixture is gone; TearDown ends
    // the active well first.
    QColorDialog dialog;
    QStringList shown;
};

class ColorWellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture keeps ownership; only its address is registered. The hook below captures
        // this, so both registrations must be undone before the fixture is destroyed.
        UmbraApplicationServices::setShared(&services);
        ZVPlatformColorWell::setActivationHook([this](QObject* well) { activations.push_back(well); });
    }
    void TearDown() override
    {
        // Order matters: the active well is ended while the services and hook are still in place,
        // then the hook that captures the fixture goes, then the pointer to its services. Wells
        // local to a test body are already destroyed by now.
        ZVPlatformColorWell::deactivateActiveWell();
        ZVPlatformColorWell::setActivationHook({});
        UmbraApplicationServices::setShared(nullptr);
    }
    void closeColorPalette(const QString& name = ZVPlatformColorWell::ColorPaletteName)
    {
        // The notification's object is the address of the name, which is good only for the length
        // of this call, so an observer has to read it while the post runs.
        platform::NotificationCenter::defaultCenter().postNotification("ZVPaletteWillCloseNotification", &name);
    }

    StandInServices services;
    std::vector<QObject*> activations;
};

TEST_F(ColorWellTest, OneWellIsActiveAndTheDialogsChangesReachOnlyIt)
{
    ZVColorWell first, second;
    int firstActions = 0, secondActions = 0;
    first.setAction([&](QWidget*) { ++firstActions; });
    second.setAction([&](QWidget*) { ++secondActions; });
    first.setColor(QColor(10, 20, 30));

    // Turned on beforehand so that the later check shows activation itself switching the option
    // off, not merely finding it off.
    services.dialog.setOption(QColorDialog::ShowAlphaChannel, true);
    first.activate(true);
    EXPECT_TRUE(first.isActive());
    EXPECT_EQ(activations, std::vector<QObject*>{&first}) << "the activation view";
    EXPECT_EQ(services.dialog.currentColor(), QColor(10, 20, 30));
    EXPECT_FALSE(services.dialog.testOption(QColorDialog::ShowAlphaChannel)) << "alpha ignored";
    EXPECT_EQ(services.shown, QStringList{"ZVColorPalette"});
    EXPECT_EQ(firstActions, 0) << "the well's own write is no change";

    // Changing the dialog's colour from code emits its change signal, which here plays the part of
    // the user's choice.
    services.dialog.setCurrentColor(QColor(200, 0, 0));
    EXPECT_EQ(first.color(), QColor(200, 0, 0));
    EXPECT_EQ(firstActions, 1);

    second.activate(true);
    EXPECT_FALSE(first.isActive()) << "a second activation ends the first";
    EXPECT_TRUE(second.isActive());
    // Second's activation and this change both leave first at one action, and second also counts
    // one, so writing a well's colour to the dialog on activation counts for neither.
    services.dialog.setCurrentColor(QColor(0, 200, 0));
    EXPECT_EQ(first.color(), QColor(200, 0, 0));
    EXPECT_EQ(second.color(), QColor(0, 200, 0));
    EXPECT_EQ(firstActions, 1);
    EXPECT_EQ(secondActions, 1);

    ZVPlatformColorWell::deactivateActiveWell();
    EXPECT_EQ(ZVPlatformColorWell::activeWell(), nullptr);
    services.dialog.setCurrentColor(QColor(0, 0, 200));
    EXPECT_EQ(second.color(), QColor(0, 200, 0));
}

TEST_F(ColorWellTest, ClosingTheColourPaletteDeactivatesOnlyTheActiveWell)
{
    ZVColorWell active, idle;
    active.activate(true);
    // The same notification is posted with another palette's name, so the well has to compare the
    // name and not just react to the post.
    closeColorPalette(QStringLiteral("ZVSwatchesPalette"));
    EXPECT_TRUE(active.isActive()) << "another palette";
    closeColorPalette();
    EXPECT_FALSE(active.isActive());
    EXPECT_FALSE(idle.isActive());
    EXPECT_EQ(ZVPlatformColorWell::activeWell(), nullptr);
}

TEST_F(ColorWellTest, TheMiniWellDrawsItsArtAndItsColourInItsStrip)
{
    ZVColorWell well;
    EXPECT_FALSE(well.isBordered());
    ASSERT_EQ(well.size(), QSize(ZVColorWell::kWidth, ZVColorWell::kHeight));
    // The pixel positions below are read straight from the grabbed image, so the widget and its
    // art must have the expected size before they mean anything.
    ASSERT_EQ(ZVColorWell::borderNormalImage().size(), well.size());
    well.setColor(QColor(0, 128, 255, 100));
    const auto shot = [&well] { return well.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); };
    // The strip (7, 8, 22, 6), y up, in the colour at full alpha; its edges in and out.
    const QImage normal = shot();
    // Turns the y-up strip into image rows: its upper edge is 8 + 6 = 14 above the bottom, so it
    // fills rows top to top + 5 and columns 7 to 28.
    const int top = well.height() - 8 - 6;
    for (const QPoint p : {QPoint(7, top), QPoint(28, top + 5), QPoint(18, top + 3)})
        EXPECT_EQ(normal.pixelColor(p), QColor(0, 128, 255)) << p.x() << "," << p.y();
    EXPECT_NE(normal.pixelColor(6, top + 3), QColor(0, 128, 255));
    EXPECT_NE(normal.pixelColor(18, top - 1), QColor(0, 128, 255));
    // The plate outside the strip: the normal art, the lighter pressed art while active.
    const QPoint plate(3, 3);
    // Compares the two images by themselves first; without a difference at this point, the drawn
    // comparison after activation would prove nothing.
    EXPECT_GT(ZVColorWell::borderPressedImage().pixelColor(plate).lightness(),
              ZVColorWell::borderNormalImage().pixelColor(plate).lightness());
    well.activate(true);
    const QImage pressed = shot();
    EXPECT_GT(pressed.pixelColor(plate).lightness(), normal.pixelColor(plate).lightness());
    well.deactivate();
    EXPECT_EQ(shot().pixelColor(plate), normal.pixelColor(plate));
}

TEST_F(ColorWellTest, AClickActivatesAndASecondClickLetsGo)
{
    ZVPlatformColorWell well;
    QTest::mouseClick(&well, Qt::LeftButton, {}, {5, 5});
    EXPECT_TRUE(well.isActive());
    QTest::mouseClick(&well, Qt::LeftButton, {}, {5, 5});
    EXPECT_FALSE(well.isActive());
}

TEST_F(ColorWellTest, TheAlphaOptionIsTheDialogs)
{
    // The two flags are opposites: ignoring alpha means the dialog's ShowAlphaChannel is off. The
    // test ends with alpha ignored, the state the first test expects on activation.
    ZVPlatformColorWell::setIgnoresAlpha(false);
    EXPECT_TRUE(services.dialog.testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_FALSE(ZVPlatformColorWell::ignoresAlpha());
    ZVPlatformColorWell::setIgnoresAlpha(true);
    EXPECT_FALSE(services.dialog.testOption(QColorDialog::ShowAlphaChannel));
}

} // namespace

}  // namespace ZVColorWellTest
