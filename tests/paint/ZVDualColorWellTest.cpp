#include "PaintTestSupport.h"
#include "paint/ZVDualColorWell.h"
#include "render/ZVViewEvent.h"
#include "tools/ZVToolsController.h"

#include <QMimeData>

using namespace painttest;
using C = ZVColorsController;
using P = ZVPalettesController;

namespace {

class DualColorWellTest : public ColorsFixture {
protected:
    void TearDown() override
    {
        ZVToolsController::resetSharedInstance();
        ZVToolsController::services() = {};
        ColorsFixture::TearDown();
    }
};

TEST_F(DualColorWellTest, creationClaimsThePanelInMode0)
{
    C& service = colors();
    service.setMode(1);
    service.setForegroundColor(ZVColor::colorWithRed(1, 0, 0, 1));
    ZVDualColorWell well;
    EXPECT_EQ(service.panelActivationView(), &well);
    EXPECT_EQ(service.currentMode(), 0);
    EXPECT_EQ(service.colorPanel()->currentColor(), QColor(255, 0, 0));
}

TEST_F(DualColorWellTest, theClickPointChoosesTheMode)
{
    // The well's y-up coordinates.
    const std::pair<QPointF, int> cases[] = {{{15, 26}, 0}, {{39, 0}, 0},  {{14, 26}, 1},
                                             {{15, 27}, 1}, {{5, 35}, 1},  {{30, 30}, 1}};
    for (const auto& [point, mode] : cases)
        EXPECT_EQ(ZVDualColorWell::modeForPoint(point), mode) << point.x() << "," << point.y();

    C& service = colors();
    service.setBackgroundColor(ZVColor::colorWithRed(0, 0, 1, 1));
    ZVDualColorWell well;
    QObject other;
    service.setPanelActivationView(&other);
    // Widget y runs down: y = 35 is 5 above the bottom of the 40-point well.
    QTest::mouseClick(&well, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(service.currentMode(), 1);
    EXPECT_EQ(service.panelActivationView(), &well);
    EXPECT_EQ(service.colorPanel()->currentColor(), QColor(0, 0, 255));
    EXPECT_FALSE(service.colorPanel()->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_TRUE(P::sharedPalettesController()->isVisiblePalette(P::ColorPalette));
    QTest::mouseClick(&well, Qt::LeftButton, {}, {30, 35});
    EXPECT_EQ(service.currentMode(), 0);
    EXPECT_EQ(service.colorPanel()->currentColor(), QColor(0, 0, 0));
}

TEST_F(DualColorWellTest, defaultColorsPostsBothAndUpdatesThePanel)
{
    C& service = colors();
    ZVDualColorWell well;
    service.setForegroundColor(ZVColor::colorWithRed(0.5f, 0.5f, 0, 1));
    service.setBackgroundColor(ZVColor::colorWithRed(0, 0.5f, 0.5f, 1));
    service.setMode(1);
    NotificationCounter foregroundPosts(C::ForegroundColorChangedNotification);
    NotificationCounter backgroundPosts(C::BackgroundColorChangedNotification);
    ZVDualColorWell::defaultColors();
    EXPECT_EQ(service.foregroundColor()->NSColorRepresentation(), QColor(0, 0, 0));
    EXPECT_EQ(service.backgroundColor()->NSColorRepresentation(), QColor(255, 255, 255));
    EXPECT_EQ(foregroundPosts.count, 1);
    EXPECT_EQ(backgroundPosts.count, 1);
    EXPECT_EQ(service.colorPanel()->currentColor(), QColor(255, 255, 255));
    EXPECT_EQ(platform::unarchiveColor(defaults().objectForKey(C::BackgroundColorKey))->blue, 1.0);
}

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
    EXPECT_NE(service.foregroundColor(), blue);
    EXPECT_NE(service.backgroundColor(), red);
    // A reader that kept the old foreground sees it as it was.
    EXPECT_EQ(red->NSColorRepresentation(), QColor(255, 0, 0));
    EXPECT_EQ(foregroundPosts.count, 1);
    EXPECT_EQ(backgroundPosts.count, 1);
    EXPECT_EQ(service.colorPanel()->currentColor(), QColor(0, 0, 255));

    // Option-click on the well switches too.
    QTest::mouseClick(&well, Qt::LeftButton, Qt::AltModifier, {30, 35});
    EXPECT_EQ(service.foregroundColor()->NSColorRepresentation(), QColor(255, 0, 0));
    EXPECT_EQ(foregroundPosts.count, 2);
}

TEST_F(DualColorWellTest, theToolsControllersXAndDKeysReachTheWell)
{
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
    EXPECT_TRUE(tools.wantsToHandleKeyEvent(key("x", 7)));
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
    EXPECT_TRUE(well.performDragOperation(&data));
    EXPECT_EQ(service.foregroundColor()->NSColorRepresentation(), QColor(12, 34, 56));
    EXPECT_EQ(service.colorPanel()->currentColor(), QColor(12, 34, 56));
    EXPECT_EQ(foregroundPosts.count, 1);
    QMimeData text;
    text.setText(QStringLiteral("red"));
    EXPECT_FALSE(well.performDragOperation(&text));
    EXPECT_EQ(foregroundPosts.count, 1);
}

} // namespace
