// The tools palette with the pointer: pressing and dragging across the
// matrix, double clicks, the palettes manager's windows, the options window,
// the full-screen button and the cell images; the mask-mode buttons over a
// real document window.

#include "../window/WindowTestSupport.h"
#include "ToolsTestSupport.h"

#include "app/ZVPalettesController.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraPanel.h"
#include "controls/ZVPlatformButton.h"
#include "tools/ZVHandTool.h"
#include "tools/ZVToolAnimator.h"
#include "tools/ZVToolCell.h"
#include "tools/ZVToolsMatrix.h"
#include "tools/ZVToolsPaletteImages.h"
#include "controls/ZVCustomAnimation.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTest>
#include <QVariantAnimation>

namespace ZVToolsPaletteTest {

namespace {

using namespace toolstest;

// The fixture puts the tools window on screen for each test, because the tests send pointer events
// to the real matrix and read back what the shared controller and its animator made of them.
class ZVToolsPaletteTest : public ToolsFixture {
protected:
    void SetUp() override
    {
        // The base set-up and the document view come first, then the window. The exposure wait is
        // an ASSERT, so on a platform that never shows the window the test body does not run with
        // null pointers.
        ToolsFixture::SetUp();
        makeToolsView({400, 300}, {100, 100});
        UmbraPanel* window = toolsController().toolsWindow();
        window->move(40, 40);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        matrix = toolsController().toolsMatrix();
        animator = toolsController().toolAnimator();
    }
    void TearDown() override
    {
        // The palettes manager is shared by the process, so it is released here and the next test
        // does not start with this one's.
        ZVPalettesController::releaseSharedPalettesController();
        ToolsFixture::TearDown();
    }

    // The centre of a tag's cell in the matrix (index = tag − 1 = column + 2 × row).
    QPoint cellCentre(int tag) const
    {
        // Tags count from 1 along the rows of two columns. Tag 10 gives index 9, hence row 4,
        // column 1; tag 17 gives index 16, hence row 8, column 0.
        const int index = tag - 1;
        return matrix->cellFrameAtRow(index / 2, index % 2).center().toPoint();
    }
    // The same cell's centre as the controller computes it for the animator, in the tools window's
    // coordinates and not the matrix's.
    QPointF animationCentre(int tag) const
    {
        const int index = tag - 1;
        return toolsController().centerPointWithRow(index / 2, index % 2);
    }
    // Goes from the tag to the class name and from there to the tool, so the expected image comes
    // from the tool itself and not from the matrix cell.
    QImage iconOfTag(int tag) const
    {
        return toolsController().toolFromClass(ZVToolsController::toolClassFromTag(tag))->iconForAnimation();
    }
    ZVToolsController& toolsController() const { return ZVToolsController::sharedInstance(); }

    // Both are borrowed from the shared controller, not owned. SetUp fetches them again for each
    // test, so they must not be kept past the test.
    ZVToolsMatrix* matrix = nullptr;
    ZVToolAnimator* animator = nullptr;
};

// Cell tags, not row or column numbers. The pencil (8) is at row 3, column 1, and the eraser (9)
// starts the next row, left of the brush (10).
constexpr int pencilTag = 8;
constexpr int eraserTag = 9;
constexpr int brushTag = 10;
constexpr int handTag = 17;

TEST_F(ZVToolsPaletteTest, DraggingAcrossTheMatrixAnimatesEachToolAndTheReleaseSelects)
{
    // Each case starts with a press on the brush, then visits the cells in "passed". A release
    // that hits no cell keeps the last one visited, so the second case ends on the pencil.
    const struct {
        const char* what;
        std::vector<int> passed;
        QPoint release;
        int selectedTag;
    } cases[] = {
        {"released over the eraser", {pencilTag, eraserTag}, cellCentre(eraserTag), eraserTag},
        {"released outside the matrix", {pencilTag}, QPoint(-30, -30), pencilTag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the move tool back before each case. Otherwise the second round would start with
        // the eraser from the first, and the check that dragging leaves the tool alone would have
        // no fixed tool to compare with.
        toolsController().changeTool(2);
        QTest::mousePress(matrix, Qt::LeftButton, {}, cellCentre(brushTag));
        EXPECT_EQ(animator->activeIcon(), iconOfTag(brushTag));
        EXPECT_EQ(animator->activeIconCenter(), animationCentre(brushTag));
        // Read straight after the press, while the icon has hardly begun to grow. The position is
        // already the final one; only the scale is animated.
        EXPECT_LT(animator->activeIconScale(), 0.5);
        for (const int tag : c.passed) {
            QTest::mouseMove(matrix, cellCentre(tag));
            EXPECT_EQ(animator->activeIcon(), iconOfTag(tag));
            EXPECT_EQ(animator->activeIconCenter(), animationCentre(tag));
            // The tool changes only with the release.
            EXPECT_EQ(selectedClass(), "ZVMoveTool");
        }
        // The pointer also moves to the release point first, as a real one would. In the second
        // case this move leaves the matrix, and must not drop the pencil.
        QTest::mouseMove(matrix, c.release);
        QTest::mouseRelease(matrix, Qt::LeftButton, {}, c.release);
        EXPECT_EQ(toolsController().selectedCellTag(), c.selectedTag);
        EXPECT_EQ(selectedClass(), ZVToolsController::toolClassFromTag(c.selectedTag));
        EXPECT_EQ(animator->activeIcon(), iconOfTag(c.selectedTag));
    }
    // The enlarged icon sits on the cell's centre in the palette.
    const QPoint inWindow = matrix->mapTo(toolsController().toolsWindow(), cellCentre(pencilTag));
    // The icon compared here is the one the last case left behind, so the pencil case has to stay
    // last in the table. It also proves that the controller's centre includes the matrix's offset
    // inside the window.
    EXPECT_EQ(animator->activeIconCenter(), QPointF(inWindow));
}

TEST_F(ZVToolsPaletteTest, DoubleClickingTheHandPulsesItsIconAndFitsTheImage)
{
    // Starts well above the fitted size so that the fit shows. The whole image needs 100 / 400 =
    // 0.25, the width being the tighter side, which is under the 0.3 checked below.
    view->setZoom(1.0f);
    view->updateFrameWithNewZoomValue();
    // As the window system delivers a double click: a click, then the second press and its release.
    QTest::mouseClick(matrix, Qt::LeftButton, {}, cellCentre(handTag));
    QTest::mouseDClick(matrix, Qt::LeftButton, {}, cellCentre(handTag));
    QTest::mouseRelease(matrix, Qt::LeftButton, {}, cellCentre(handTag));
    EXPECT_EQ(selectedClass(), ZVHandTool::staticClassName);
    // 400 × 300 in a 100 × 100 clip view.
    EXPECT_LT(view->zoom(), 0.3f);
    QVariantAnimation* pulse = animator->doubleClickAnimation();
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(animator->activeIcon(), iconOfTag(handTag));
    EXPECT_EQ(pulse->state(), QAbstractAnimation::Running);
    // The pulse rises evenly to 1.3 at 70 ms and falls back to 1.0 at 140 ms. Half-way up, at 35
    // ms, it is 1 + 0.3 × 35 / 70 = 1.15.
    const struct {
        int milliseconds;
        double scale;
    } steps[] = {{0, 1.0}, {35, 1.15}, {70, 1.3}, {140, 1.0}};
    for (const auto& step : steps) {
        // The time is set by hand so that the scales do not depend on the clock. Reaching the end
        // stops the animation, so the scale is compared only while it runs, and the last step is
        // covered by the Stopped check after the loop.
        pulse->setCurrentTime(step.milliseconds);
        if (pulse->state() == QAbstractAnimation::Running)
            EXPECT_NEAR(animator->activeIconScale(), step.scale, 1e-9) << step.milliseconds;
    }
    EXPECT_EQ(pulse->state(), QAbstractAnimation::Stopped);
}

TEST_F(ZVToolsPaletteTest, ThePalettesManagerShowsTheseWindowsAndTheOptionsShowTheSelectedTab)
{
    // The providers are what lead the manager to the controller's windows, so they are installed
    // before it is asked for any.
    ZVToolsController::installPaletteWindowProviders();
    ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
    EXPECT_EQ(palettes->windowForPalette(ZVPalettesController::ToolsPalette), toolsController().toolsWindow());
    EXPECT_EQ(palettes->windowForPalette(ZVPalettesController::ToolOptionsPalette),
              toolsController().toolOptionsWindow());
    // The animation view takes the tools window's frame as the window appears.
    UmbraPanel* tools = toolsController().toolsWindow();
    // SetUp has already shown the window at its former size. Width and height grow by different
    // amounts, so an animation view that kept either old measure fails the comparison after
    // showWindow().
    tools->resize(tools->width() + 10, tools->height() + 20);
    toolsController().showWindow();
    EXPECT_TRUE(toolsController().windowVisible());
    EXPECT_EQ(toolsController().animationView()->geometry(), QRect(QPoint(0, 0), tools->size()));

    toolsController().changeTool(brushTag);
    toolsController().showToolOptionsWindow();
    // The manager and the controller are both asked, since each answers for the same window and
    // they have to agree.
    EXPECT_TRUE(palettes->isVisiblePalette(ZVPalettesController::ToolOptionsPalette));
    EXPECT_TRUE(toolsController().toolOptionsWindowVisible());
    QStackedWidget* tabs = toolsController().toolOptionsTabView();
    EXPECT_EQ(tabs->window(), toolsController().toolOptionsWindow());
    EXPECT_EQ(tabs->width(), 251);
    EXPECT_EQ(tabs->currentWidget()->objectName(), "brush");
    // isVisibleTo() asks whether the page would show within its window, so the answer does not
    // hang on the window system having exposed it.
    EXPECT_TRUE(tabs->currentWidget()->isVisibleTo(toolsController().toolOptionsWindow()));
    // A page's plain labels (the hand's zoom read-out) are drawn light on the dark panel.
    toolsController().changeTool(handTag);
    // The current page is fetched again because changing the tool has switched the tab while the
    // options window stays open. The list is checked before front() is used, and lightness runs
    // from 0 to 255.
    const auto labels = tabs->currentWidget()->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_GT(labels.front()->palette().color(QPalette::WindowText).lightness(), 200);
    toolsController().hideToolOptionsWindow();
    EXPECT_FALSE(palettes->isVisiblePalette(ZVPalettesController::ToolOptionsPalette));
}

TEST_F(ZVToolsPaletteTest, TheFullScreenButtonFollowsTheModeAndSwitchesIt)
{
    // The two services are replaced by a local flag and a counter, so no window really changes
    // mode and the button can be watched alone.
    bool fullScreen = false;
    int switches = 0;
    ZVToolsController::services().isFullScreen = [&] { return fullScreen; };
    ZVToolsController::services().switchFullScreenMode = [&] { ++switches; };
    ZVPlatformButton* button = toolsController().fullScreenButton();
    EXPECT_EQ(button->image(), UmbraImages::imageNamed("FullScreen_button"));
    // The flag has to change before the notification is posted, since the button asks the service
    // for the mode when it hears it. Going back to false shows that the first image returns.
    for (const bool on : {true, false}) {
        fullScreen = on;
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("ZVFullScreenModeChanged"),
                                                                       nullptr);
        EXPECT_EQ(button->image(), UmbraImages::imageNamed(on ? "FullScreenExit" : "FullScreen_button"));
    }
    QTest::mouseClick(button, Qt::LeftButton);
    // A count of one covers the loop as well: following the mode must not itself ask for a switch.
    EXPECT_EQ(switches, 1);
}

TEST_F(ZVToolsPaletteTest, CellsShowTheirIconsTheSelectedOneItsFillAndAChangedImageIsRedrawn)
{
    // The brush is selected before the picture is taken, because a selected cell is drawn
    // differently from the others.
    toolsController().changeTool(brushTag);
    QImage red(16, 16, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    // Tag 3 is row 1, column 0, neither the selected cell nor one examined below, so the red image
    // disturbs no other check.
    toolsController().changeToolsMatrixCellImageOfTag(3, red);
    // Converted out of the premultiplied format so that pixelColor() compares plain colours.
    // Widget coordinates serve as pixel positions, which holds at a device pixel ratio of 1.
    const QImage shot = matrix->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shot.pixelColor(cellCentre(3)), QColor(Qt::red));
    // The selected cell: the dark fill and no small icon (the animator shows it
    // larger), so its middle is the fill as beside the icon's place on that row.
    const QRect brushCell = matrix->cellFrameAtRow(4, 1).toRect();
    const QPoint middle = brushCell.center();
    // Both samples lie on one row, so a fill that shades from top to bottom would still match.
    EXPECT_EQ(shot.pixelColor(middle), shot.pixelColor(brushCell.left() + 3, middle.y()));
    const QColor fill = shot.pixelColor(brushCell.left() + 3, middle.y());
    EXPECT_LT(fill.lightness(), 80);
    // Another cell shows its icon in the middle: not the plain frame.
    const QRect pencilCell = matrix->cellFrameAtRow(3, 1).toRect();
    // Counts light pixels in the 16 × 16 area that starts 6 across and 5 down in the cell. More
    // than 10 of the 256 must be brighter than 150, which a plain dark cell would not give.
    int iconPixels = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            iconPixels += qGray(shot.pixel(pencilCell.left() + 6 + x, pencilCell.top() + 5 + y)) > 150;
    EXPECT_GT(iconPixels, 10);
}

TEST_F(ZVToolsPaletteTest, ThePaletteAsTheLookingEyeSeesIt)
{
    QTest::mouseClick(matrix, Qt::LeftButton, {}, cellCentre(brushTag));
    // Jumps to the end of the growth so that the picture shows the icon at its settled size,
    // whatever the machine's speed. Pending repaints are then handled before the grab.
    animator->scaleAnimation()->setCurrentTime(ZVToolAnimator::springDurationMilliseconds);
    QApplication::processEvents();
    const QImage shot = toolsController().toolsWindow()->grab().toImage();
    EXPECT_EQ(shot.size(), toolsController().toolsWindow()->size());
    // Only the size and the saving are checked by the test; the look of the palette is left to
    // whoever opens the picture.
    EXPECT_TRUE(zvtest::saveScreenshot(shot, QStringLiteral("tools-palette.png")));
}

// The mask-mode buttons over a real document window.
class ZVToolsPaletteMaskModeTest : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A skip in the base set-up returns only from that function, so it has to be asked for
        // here too, or the rest would run without a window.
        if (IsSkipped())
            return;
        ZVToolsController::resetSharedInstance();
        // Takes the current collaborators, adds those of the tools and puts the whole set back, so
        // that the window fixture's own stay in force. The documents are made later and find them
        // in place.
        ZVViewCollaborators c = ZVView::collaborators();
        addToolsCollaborators(c);
        ZVView::setCollaborators(std::move(c));
    }
    void TearDown() override
    {
        // The controller goes first, because its main view belongs to a window that the base
        // fixture made.
        ZVToolsController::resetSharedInstance();
        WindowFixture::TearDown();
    }
    static ZVToolsController& tools() { return ZVToolsController::sharedInstance(); }
    // The first number is button 0, the second button 1: (1, 0) is the normal mode and (0, 1) the
    // quick mask.
    static std::pair<int, int> buttonStates()
    {
        return {tools().maskModeButton(0)->state(), tools().maskModeButton(1)->state()};
    }
};

TEST_F(ZVToolsPaletteMaskModeTest, TheButtonsSwitchQuickMaskAndFollowTheDocument)
{
    ZVDrawWindowController& first = makeDocument({60, 40});
    ZVDrawWindowController& second = makeDocument({60, 40});
    tools().toolsWindow()->show();
    // Set explicitly, because the second document was made last and the buttons must start from
    // the first.
    tools().setMainView(first.view());
    EXPECT_EQ(buttonStates(), std::make_pair(1, 0));

    QTest::mouseClick(tools().maskModeButton(1), Qt::LeftButton);
    EXPECT_TRUE(first.magickWand()->isQuickMaskMode());
    EXPECT_EQ(buttonStates(), std::make_pair(0, 1));
    QTest::mouseClick(tools().maskModeButton(0), Qt::LeftButton);
    EXPECT_FALSE(first.magickWand()->isQuickMaskMode());
    EXPECT_EQ(buttonStates(), std::make_pair(1, 0));

    // The window's own switch (the q key, the menu) moves the buttons too.
    first.toggleQuickMask();
    EXPECT_EQ(buttonStates(), std::make_pair(0, 1));
    // Another document in front brings its own mode.
    tools().setMainView(second.view());
    EXPECT_EQ(buttonStates(), std::make_pair(1, 0));
    // The second document was never switched, and showing it did not alter the first. The mode
    // lives in each document, and the buttons read it again at every change of main view.
    tools().setMainView(first.view());
    EXPECT_EQ(buttonStates(), std::make_pair(0, 1));
}

} // namespace

}  // namespace ZVToolsPaletteTest
