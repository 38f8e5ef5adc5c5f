// The gradient well base: the very gradient it holds, redraws on the
// gradient's changes, its action, and its menu's validation.
#include "PaintTestSupport.h"

#include "paint/TesselGradientWell.h"
#include "paint/TinctGradientMimeData.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

namespace TesselGradientWellTest {

namespace {

class CountingWell : public TesselGradientWell {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Whether a change of the gradient brings the well to draw again.
bool redrawsAfter(CountingWell& well, const std::function<void()>& change)
{
    QCoreApplication::processEvents();
    well.paints = 0;
    change();
    QCoreApplication::processEvents();
    return well.paints > 0;
}

TEST(TesselGradientWell, HoldsTheGradientAndRedrawsOnItsChanges)
{
    CountingWell well;
    well.resize(60, 20);
    well.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&well));
    auto gradient = TinctGradient::defaultGradient();
    well.setGradient(gradient);
    EXPECT_EQ(well.gradient(), gradient);
    const TinctColorStop::Pointer first = gradient->objectInColorStopsAtIndex(0);
    EXPECT_TRUE(redrawsAfter(well, [&] { first->setColor(ZVColor::colorWithRed(1, 0, 0, 1)); }));
    EXPECT_TRUE(redrawsAfter(well, [&] { gradient->setGradientType(TinctGradient::RadialType); }));
    TinctColorStop::Pointer added;
    EXPECT_TRUE(redrawsAfter(well, [&] { added = gradient->addColor(ZVColor::colorWithRed(0, 1, 0, 1), 0.5f); }));
    // A stop added later is observed too; a removed one no longer.
    EXPECT_TRUE(redrawsAfter(well, [&] { added->setPosition(0.25f); }));
    EXPECT_TRUE(redrawsAfter(well, [&] { gradient->removeColorStop(added); }));
    EXPECT_FALSE(redrawsAfter(well, [&] { added->setPosition(0.75f); }));
    // Nor is a gradient the well let go of.
    well.setGradient(TinctGradient::defaultGradient());
    EXPECT_FALSE(redrawsAfter(well, [&] { first->setPosition(0.1f); }));

    int actions = 0;
    well.setAction([&](TesselGradientWell* sender) {
        EXPECT_EQ(sender, &well);
        ++actions;
    });
    well.syncGradientToControlSettings();
    EXPECT_EQ(actions, 1);
}

TEST(TesselGradientWell, ItsMenuIsEmptyAndPasteWaitsForAGradientOnTheClipboard)
{
    TesselGradientWell well;
    std::unique_ptr<QMenu> menu(well.menu());
    EXPECT_EQ(menu->title(), QStringLiteral("GradientWell"));
    EXPECT_TRUE(menu->actions().isEmpty());
    QAction paste(QStringLiteral("Paste"));
    paste.setObjectName(QStringLiteral("paste:"));
    QAction other(QStringLiteral("Copy"));
    other.setObjectName(QStringLiteral("copy:"));

    EXPECT_FALSE(well.validateMenuItem(&other)); // no gradient yet
    well.setGradient(TinctGradient::defaultGradient());
    EXPECT_TRUE(well.validateMenuItem(&other));
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    EXPECT_FALSE(well.validateMenuItem(&paste));
    auto* data = new TinctGradientMimeData;
    ASSERT_TRUE(well.gradient()->writeToPasteboard(*data));
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_TRUE(well.validateMenuItem(&paste));
    QGuiApplication::clipboard()->clear();
}

} // namespace

}  // namespace TesselGradientWellTest
