/*
 * Clicks a colour well in a small dark window and watches it work with the shared colour palette
 * and panel. A click makes the well active; from then on, colours moved in the panel reach the
 * well and run its action, until deactivateIfNeeded breaks the link. Deactivation also closes the
 * palette, but only if the well's own press opened it, which showedColorPanelByMouseDown reports.
 * Palettes fade in and out, so the tests wait for a settled state before judging it.
 */
#include "PaintTestSupport.h"
#include "paint/ZVSmartColorWellView.h"
#include "support/TestEnvironment.h"

#include <QPalette>

namespace ZVSmartColorWellViewTest {

using namespace painttest;
using C = ZVColorsController;
using P = ZVPalettesController;

namespace {

class SmartColorWellViewTest : public ColorsFixture {
protected:
    void SetUp() override
    {
        ColorsFixture::SetUp();
        colors();
        panelWindow = std::make_unique<QWidget>();
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(38, 38, 38));
        panelWindow->setPalette(dark);
        panelWindow->setAutoFillBackground(true);
        panelWindow->resize(120, 60);
        // The window owns the well as its Qt parent, so the fixture keeps a plain pointer and must
        // not delete it.
        well = new ZVSmartColorWellView(panelWindow.get());
        well->move(20, 20);
        well->setColor(QColor(200, 40, 10));
        // The action counts its runs and checks that the well passes itself as sender, so tests
        // need only compare the count.
        well->setAction([this](QWidget* sender) {
            ++actions;
            EXPECT_EQ(sender, well);
        });
        panelWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panelWindow.get()));
    }
    void TearDown() override
    {
        // Destroying the window destroys the well too, so both are gone before the base fixture
        // takes down what it set up.
        panelWindow.reset();
        ColorsFixture::TearDown();
    }

    static P& palettes() { return *P::sharedPalettesController(); }
    static QWidget* colorPalette() { return palettes().windowForPalette(P::ColorPalette); }
    void click() { QTest::mouseClick(well, Qt::LeftButton, {}, QPoint(15, 10)); }
    // Whether the colour palette is open, once its fade has ended.
    static bool settlesOpen(bool open)
    {
        // The widget and the controller must agree before the state counts as settled. qWaitFor
        // returns as soon as the condition holds, so asking for the state the palette is already
        // in does not notice a change that comes later. After 2000 ms it gives false.
        return QTest::qWaitFor([open] { return colorPalette()->isVisible() == open && palettes().isVisiblePalette(P::ColorPalette) == open; },
                               2000);
    }

    std::unique_ptr<QWidget> panelWindow;
    ZVSmartColorWellView* well = nullptr;
    int actions = 0;
};

TEST_F(SmartColorWellViewTest, APressShowsThePaletteWithTheWellsColourAtFullStrength)
{
    ASSERT_TRUE(settlesOpen(false));
    click();
    EXPECT_TRUE(well->isActive());
    EXPECT_EQ(colors().panelActivationView(), well);
    EXPECT_EQ(panel().currentColor(), QColor(200, 40, 10));
    EXPECT_FALSE(panel().testOption(QColorDialog::ShowAlphaChannel)) << "alpha ignored";
    EXPECT_TRUE(settlesOpen(true));
    EXPECT_TRUE(QTest::qWaitFor([] { return P::alphaValue(colorPalette()) == 1.0; }, 2000));
    EXPECT_TRUE(well->showedColorPanelByMouseDown());
    // Loading the well's colour into the panel is not a pick, so the action has not run.
    EXPECT_EQ(actions, 0);

    // An open palette faded out (as palettes are while a panel runs) shows at once at full strength.
    well->deactivateIfNeeded();
    // Deactivation closed the palette that the press had opened. It is opened again here without
    // the well, which is why the flag is false after the next click.
    palettes().showPalette(P::ColorPalette, false);
    P::setAlphaValue(colorPalette(), 0.0);
    click();
    EXPECT_EQ(P::alphaValue(colorPalette()), 1.0);
    EXPECT_FALSE(well->showedColorPanelByMouseDown());
}

TEST_F(SmartColorWellViewTest, ColoursPickedInThePaletteChangeTheWellAndLeaveTheForeground)
{
    // The foreground is set before the counter exists, so this change of our own is not counted
    // among the posts.
    colors().setForegroundColor(ZVColor::colorWithRed(0, 0, 1, 1));
    NotificationCounter foregroundPosts(C::ForegroundColorChangedNotification);
    click();
    movePanelTo(QColor(0, 255, 0));
    movePanelTo(QColor(255, 255, 0));
    EXPECT_EQ(well->color(), QColor(255, 255, 0));
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(colors().foregroundColor()->NSColorRepresentation(), QColor(0, 0, 255));
    EXPECT_EQ(foregroundPosts.count, 0);
    // Once the well lets go, the palette's changes reach it no more.
    well->deactivateIfNeeded();
    movePanelTo(QColor(0, 0, 0));
    EXPECT_EQ(well->color(), QColor(255, 255, 0));
    EXPECT_EQ(actions, 2);
}

TEST_F(SmartColorWellViewTest, DeactivationClosesOnlyAPaletteTheWellsPressOpened)
{
    // Opened by the press (pressed twice: the second press finds it open, and it is still the well's).
    ASSERT_TRUE(settlesOpen(false));
    click();
    ASSERT_TRUE(settlesOpen(true));
    click();
    well->deactivateIfNeeded();
    EXPECT_FALSE(well->isActive());
    EXPECT_FALSE(well->showedColorPanelByMouseDown());
    EXPECT_TRUE(settlesOpen(false));

    // Open before the press: it stays open.
    palettes().showSharedColorsPalette();
    ASSERT_TRUE(settlesOpen(true));
    click();
    EXPECT_TRUE(well->isActive());
    EXPECT_FALSE(well->showedColorPanelByMouseDown());
    well->deactivateIfNeeded();
    EXPECT_FALSE(well->isActive());
    // settlesOpen(true) would succeed at once while a mistaken fade-out was still running. Waiting
    // past the fade's length lets such a close finish first.
    QTest::qWait(P::FadeDuration + 100);
    EXPECT_TRUE(settlesOpen(true));

    // An inactive well that opened nothing changes nothing.
    well->deactivateIfNeeded();
    EXPECT_TRUE(settlesOpen(true));
}

TEST_F(SmartColorWellViewTest, ItDrawsItsBorderAndItsColourWithoutAlpha)
{
    EXPECT_FALSE(well->isBordered());
    ASSERT_EQ(well->size(), QSize(44, 21));
    well->setColor(QColor(30, 90, 250, 60));
    const QImage normal = ZVSmartColorWellView::borderNormalImage();
    const QImage pressed = ZVSmartColorWellView::borderPressedImage();
    ASSERT_EQ(normal.size(), QSize(44, 21));
    ASSERT_NE(normal, pressed);
    // The inactive state has to come first, since the click leaves the well active for the second
    // round.
    for (const bool active : {false, true}) {
        if (active)
            click();
        QImage shown(well->size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        // Empty render flags leave out the window background, so nothing of the dark window gets
        // into the image and border pixels can be compared directly with the art.
        well->render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
        const QImage& art = active ? pressed : normal;
        // The strip (7, 8, 22, 10) y-up: columns 7 to 28, rows 3 to 12 from the top.
        for (const QPoint p : {QPoint(7, 3), QPoint(28, 12), QPoint(17, 8)})
            EXPECT_EQ(shown.pixelColor(p), QColor(30, 90, 250)) << active << " " << p.x() << "," << p.y();
        // The first four points lie one pixel outside the strip on its left, right, top and
        // bottom. The strip's top row is 21 - (8 + 10) = 3, so row 2 is border, and its last
        // column is 7 + 22 - 1 = 28, so column 29 is too.
        for (const QPoint p : {QPoint(6, 8), QPoint(29, 8), QPoint(17, 2), QPoint(17, 13), QPoint(2, 8), QPoint(38, 7)})
            EXPECT_EQ(shown.pixel(p), art.pixel(p)) << active << " " << p.x() << "," << p.y();
        zvtest::saveScreenshot(panelWindow->grab().toImage().scaled(360, 180),
                               active ? QStringLiteral("smart-color-well-active") : QStringLiteral("smart-color-well-inactive"));
    }
}

} // namespace

}  // namespace ZVSmartColorWellViewTest
