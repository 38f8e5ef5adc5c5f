// The action tip over a real document window: the switch in the user
// defaults, where the plate sits, the pop and the fade on their timeline, a
// second tip replacing the first, and what hides it at once. The animations
// are driven by setting their current time.

#include "WindowTestSupport.h"

#include "support/TestEnvironment.h"
#include "window/ZVActionTipAnimator.h"
#include "window/ZVCenteringClipView.h"
#include "window/ZVDocumentWindow.h"

#include <QFontMetricsF>
#include <QParallelAnimationGroup>

#include <cmath>

namespace ZVActionTipAnimatorTest {

namespace {

using windowtest::WindowFixture;

// Drives the action tip through the process-wide shared animator over a real document window. Each
// test opens a scrolled canvas, starts a tip on it, then sets the animation group's current time
// and reads back scale, opacity, visibility or pixels, so no test waits for real time to pass.
// SetUp adds the tip's collaborators to those the base fixture installed. The animator and the
// stored switch outlive a single test, so both are reset around each one.
class ZVActionTipAnimatorTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone, so the skip has to be
        // checked again here before going on.
        if (IsSkipped())
            return;
        // Extends a copy of the current set: starting from an empty one would drop the document
        // window collaborators the base has just installed.
        ZVViewCollaborators view = ZVView::collaborators();
        addActionTipCollaborators(view);
        ZVView::setCollaborators(std::move(view));
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVActionTipAnimator::showActionTipsKey);
    }
    void TearDown() override
    {
        // Goes before the base TearDown, which drops the documents: the tip widget is a child of a
        // document's window.
        ZVActionTipAnimator::releaseSharedAnimator();
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVActionTipAnimator::showActionTipsKey);
        WindowFixture::TearDown();
    }

    // A large canvas in a small window, scrolled away from its origin.
    ZVDrawWindowController& shownScrolledDocument()
    {
        const ZVColor::Pointer grey = ZVColor::colorWithRed(0.5f, 0.5f, 0.5f, 1);
        ZVDrawWindowController& controller = makeDocument({1000, 800}, grey.get());
        ZVDocumentWindow* window = controller.documentWindow();
        window->setFrame({50, 50, 520, 400}, false);
        window->show();
        // EXPECT, because the ASSERT macros return without a value and this function returns a
        // reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        ZVCenteringClipView* clip = controller.clipView();
        // The clip is at most 520 by 400, which leaves at least 480 and 400 points of travel, so
        // the constraint lets 300, 200 through.
        clip->scrollToPoint(clip->constrainScrollPoint({300, 200}));
        return controller;
    }

    // Looked up at each call and not kept, since a test may release the animator and go on with a
    // new one.
    static ZVActionTipAnimator& tips() { return ZVActionTipAnimator::sharedAnimator(); }
    // Setting the time to the group's full duration also ends it, as if it had run there.
    static void at(int milliseconds) { tips().animationGroup()->setCurrentTime(milliseconds); }
};

TEST_F(ZVActionTipAnimatorTest, OnlyAStoredNoSwitchesTipsOff)
{
    ZVDrawWindowController& controller = shownScrolledDocument();
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    const struct {
        const char* stored;
        bool shows;
    } cases[] = {{nullptr, true}, {"YES", true}, {"NO", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        // The YES case leaves its tip showing; a new animator keeps that tip from being read as
        // the result of the NO case.
        ZVActionTipAnimator::releaseSharedAnimator();
        if (c.stored)
            defaults.setBool(QString::fromLatin1(c.stored) == QLatin1String("YES"), ZVActionTipAnimator::showActionTipsKey);
        else
            defaults.removeObjectForKey(ZVActionTipAnimator::showActionTipsKey);
        tips().startAnimationWithZVDocument(*controller.zvDocument(), QStringLiteral("Show Grid"));
        EXPECT_EQ(tips().isTipVisible(), c.shows);
    }
    // Showing a tip writes no default.
    defaults.removeObjectForKey(ZVActionTipAnimator::showActionTipsKey);
    // The key was removed again just above because the last case stored NO, which would both
    // suppress this tip and leave a value to be found.
    tips().startAnimationWithView(*controller.view(), QStringLiteral("Show Grid"));
    EXPECT_FALSE(defaults.hasValueForKey(ZVActionTipAnimator::showActionTipsKey));
}

TEST_F(ZVActionTipAnimatorTest, ThePlateIsTheTextSizePlusMarginsCentredOnTheVisibleCanvas)
{
    ZVDrawWindowController& controller = shownScrolledDocument();
    const QString message = QStringLiteral("Edit in Quick Mask Mode");
    tips().startAnimationWithView(*controller.view(), message);
    ASSERT_TRUE(tips().isTipVisible());
    QWidget* window = controller.documentWindow();
    EXPECT_EQ(tips().tipWidget()->parentWidget(), window);
    // The tip widget fills the window from its corner, so plate coordinates are window coordinates
    // and can be compared with the mapped canvas below.
    EXPECT_EQ(tips().tipWidget()->geometry(), QRect(QPoint(0, 0), window->size()));

    const QSizeF text = QFontMetricsF(ZVActionTipAnimator::messageFont()).size(Qt::TextSingleLine, message);
    const QRect plate = tips().plateRect();
    // The text size is rounded up first, then 12 is added left and right and 3 above and below: a
    // text of 130.2 by 14.5 gives 155 by 21.
    EXPECT_EQ(plate.size(), QSize(int(std::ceil(text.width())) + 24, int(std::ceil(text.height())) + 6));
    // The canvas widget covers exactly the visible part of the canvas.
    ZVView* canvas = controller.view();
    const QRectF visible(canvas->mapTo(window, QPoint(0, 0)), QSizeF(canvas->size()));
    EXPECT_EQ(plate.x(), std::round(visible.center().x() - plate.width() / 2.0));
    EXPECT_EQ(plate.y(), std::round(visible.center().y() - plate.height() / 2.0));
    // The title strip and the scrollers put the canvas's centre away from the window's.
    EXPECT_GT(std::abs(QRectF(plate).center().y() - window->height() / 2.0), 3.0);
}

TEST_F(ZVActionTipAnimatorTest, ThePopAndTheFadeFollowTheirTimelineAndTheEndHidesTheTip)
{
    ZVDrawWindowController& controller = shownScrolledDocument();
    tips().startAnimationWithView(*controller.view(), QStringLiteral("Actual Pixels"));
    EXPECT_EQ(tips().animationGroup()->duration(), 1600);
    // Key value i of 18 lies at i × 480 / 17 ms.
    const struct {
        int keyIndex;
        double scale;
    } keys[] = {{0, 0.17}, {3, 1.22}, {4, 1.32}, {9, 0.89}, {13, 1.01}, {17, 1.00}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.keyIndex);
        // Whole milliseconds miss the key slightly, hence the tolerance on the scale: key 3 lies
        // at 84.7 ms and is sampled at 85.
        at(int(std::lround(key.keyIndex * 480.0 / 17.0)));
        EXPECT_NEAR(tips().currentScale(), key.scale, 0.01);
        EXPECT_EQ(tips().currentOpacity(), 1.0);
    }
    at(480);
    EXPECT_DOUBLE_EQ(tips().currentScale(), 1.0);
    at(900);
    EXPECT_DOUBLE_EQ(tips().currentOpacity(), 1.0);
    // Midway between 900, where the tip is still opaque, and the end at 1600.
    at(1250);
    EXPECT_NEAR(tips().currentOpacity(), 0.5, 1e-9);
    EXPECT_TRUE(tips().isTipVisible());
    at(1600);
    EXPECT_DOUBLE_EQ(tips().currentOpacity(), 0.0);
    EXPECT_FALSE(tips().isTipVisible());
    // Nothing keeps running afterwards.
    EXPECT_EQ(tips().animationGroup()->state(), QAbstractAnimation::Stopped);
}

TEST_F(ZVActionTipAnimatorTest, ASecondTipReplacesTheTextAndRestartsBothAnimations)
{
    ZVDrawWindowController& controller = shownScrolledDocument();
    tips().startAnimationWithView(*controller.view(), QStringLiteral("Show Grid"));
    // Well into the fade, so a restart that left the opacity alone would show below.
    at(1200);
    EXPECT_LT(tips().currentOpacity(), 1.0);
    tips().startAnimationWithView(*controller.view(), QStringLiteral("Hide Grid"));
    EXPECT_EQ(tips().message(), QStringLiteral("Hide Grid"));
    EXPECT_EQ(tips().animationGroup()->currentTime(), 0);
    EXPECT_DOUBLE_EQ(tips().currentScale(), 0.17);
    EXPECT_DOUBLE_EQ(tips().currentOpacity(), 1.0);
    // The first tip's end, had it run on, no longer hides the second.
    at(1599);
    // One millisecond before the end the tip is still up, so the second tip gets the full 1600 ms
    // from its own start.
    EXPECT_TRUE(tips().isTipVisible());
    at(1600);
    EXPECT_FALSE(tips().isTipVisible());
}

TEST_F(ZVActionTipAnimatorTest, APressOnTheCanvasAClosingWindowOrLeavingTheApplicationHidesItAtOnce)
{
    ZVDrawWindowController& controller = shownScrolledDocument();
    ZVDrawWindowController& other = makeDocument({20, 20});
    other.documentWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.documentWindow()));
    // The closing window is not the one carrying the tip. It comes last because it stays closed
    // afterwards.
    const struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"press on the canvas", [&] { QTest::mousePress(controller.view(), Qt::LeftButton, {}, QPoint(30, 30)); }},
        {"application inactive", [] { Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive); }},
        {"another window closing", [&] { other.documentWindow()->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tips().startAnimationWithView(*controller.view(), QStringLiteral("Fit in Window"));
        // In the middle of the pop, far from the timeline's end, so the hiding below comes from
        // the act.
        at(300);
        ASSERT_TRUE(tips().isTipVisible());
        c.act();
        EXPECT_FALSE(tips().isTipVisible());
        EXPECT_EQ(tips().animationGroup()->state(), QAbstractAnimation::Stopped);
        // Ends the press of the first case, so that the next one does not begin with the button
        // held.
        QTest::mouseRelease(controller.view(), Qt::LeftButton, {}, QPoint(30, 30));
    }
}

TEST_F(ZVActionTipAnimatorTest, TheTipShowsTheDarkPlateWithTheMessage)
{
    ZVDrawWindowController& controller = shownScrolledDocument();
    tips().startAnimationWithView(*controller.view(), QStringLiteral("Fit in Window"));
    // The pop has settled at scale 1 and the fade has not begun, so the plate is drawn at its full
    // size and opacity.
    at(480);
    QApplication::processEvents();
    const QImage shot = controller.documentWindow()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(zvtest::saveScreenshot(shot, QStringLiteral("action-tip.png")));
    const QRect plate = tips().plateRect();
    // Sampled 20 pixels left of the plate, on bare canvas.
    const QColor canvas = shot.pixelColor(plate.left() - 20, plate.center().y());
    // Black at 0.6 over the grey canvas, inside the rounded corners.
    const QColor inside = shot.pixelColor(plate.left() + 4, plate.center().y());
    // Black at 0.6 leaves 0.4 of what is beneath: a canvas red of 128 gives about 51. The sample
    // lies 4 pixels in, within the 12-pixel margin, clear of the text.
    EXPECT_NEAR(inside.red(), canvas.red() * 0.4, 3);
    // The text is light.
    int lightPixels = 0;
    // Skips the margins and counts pixels brighter than 200. The grey canvas and the darkened
    // plate both lie well below that, so what is counted is the lettering.
    for (int x = plate.left() + 12; x < plate.right() - 12; ++x)
        for (int y = plate.top() + 3; y < plate.bottom() - 3; ++y)
            lightPixels += qGray(shot.pixel(x, y)) > 200;
    EXPECT_GT(lightPixels, 20);
}

} // namespace

}  // namespace ZVActionTipAnimatorTest
