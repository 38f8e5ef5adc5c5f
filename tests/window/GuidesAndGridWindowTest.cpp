// Guides and grid in a document window: the drawers the rulers dictionary
// installs on the canvas's chain, the guides the clip view draws around the
// canvas, and the View menu's items reaching the canvas.

#include "WindowTestSupport.h"

#include "app/ZVApplicationDelegate.h"
#include "app/ZVDocumentController.h"
#include "app/ZVMainMenu.h"
#include "render/ZVGridDrawDelegate.h"
#include "render/ZVGuidesDrawDelegate.h"
#include "platform/ColorArchive.h"
#include "support/TestEnvironment.h"
#include "window/ZVCenteringClipView.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVViewInterfaceController.h"
#include "window/ZVWindowsShellService.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

namespace GuidesAndGridWindowTest {

namespace {

using windowtest::WindowFixture;

// Both changes its tests make to shared state, the installed shell service and the stored guide
// colour, outlive a test body, so the teardown takes them back after each test, whichever one ran.
class GuidesAndGridWindowTest : public WindowFixture {
protected:
    void TearDown() override
    {
        // The menu test installs a service that lives on its own stack. That object is gone when
        // the teardown runs, so the pointer is cleared before the base class takes down the rest.
        ZVShellService<ZVShellWindows>::install(nullptr);
        // Removing a key that was not set does no harm, so the tests that leave the colour alone
        // need no case of their own.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey("ZVGuidesColorKey");
        WindowFixture::TearDown();
    }
    // Counts by identity: it looks up the drawer under the name and tallies the entries of the
    // sorted chain that are that very object. A result of 1 means the drawer is listed once.
    static int count(const ZVViewInterfaceController& chain, const QString& name)
    {
        int found = 0;
        for (const auto& delegate : chain.sortedDelegates())
            found += delegate.get() == chain.delegateWithName(name);
        return found;
    }
};

// The two flags have opposite senses. The guides' flag says hidden, so false installs the drawer
// and true removes it; the grid's says visible, so true installs it.
TEST_F(GuidesAndGridWindowTest, EachDrawerIsInstalledOnceAndRemoved)
{
    ZVDrawWindowController& controller = makeDocument({60, 40});
    ZVDocument& document = *controller.zvDocument();
    ZVViewInterfaceController& chain = *controller.viewInterfaceController();
    // The window's loading stored the guides flag: guides are shown.
    ASSERT_TRUE(dynamic_cast<ZVGuidesDrawDelegate*>(chain.delegateWithName(ZVView::guidesTrackerName)));
    EXPECT_FALSE(chain.hasDelegateWithName(ZVView::gridTrackerName));

    // The pointer is kept to tell an untouched drawer from a new one: writing false while the
    // guides already show must leave the same object on the chain.
    ZVViewInterfaceDelegate* guides = chain.delegateWithName(ZVView::guidesTrackerName);
    document.setRulersValue(false, "ZVGuidesHiddenKey");
    EXPECT_EQ(chain.delegateWithName(ZVView::guidesTrackerName), guides) << "the drawer there is kept";
    document.setRulersValue(true, "ZVGuidesHiddenKey");
    EXPECT_FALSE(chain.hasDelegateWithName(ZVView::guidesTrackerName));

    document.setRulersValue(true, "ZVGridVisibleKey");
    ZVViewInterfaceDelegate* grid = chain.delegateWithName(ZVView::gridTrackerName);
    ASSERT_TRUE(dynamic_cast<ZVGridDrawDelegate*>(grid));
    // Setting the flag to the value it has must neither replace the drawer nor add it to the chain
    // a second time.
    document.setRulersValue(true, "ZVGridVisibleKey");
    EXPECT_EQ(chain.delegateWithName(ZVView::gridTrackerName), grid);
    EXPECT_EQ(count(chain, ZVView::gridTrackerName), 1);
    // An invalid variant, which is a cleared value, counts as not visible and takes the drawer
    // away as false would.
    document.setRulersValue(QVariant(), "ZVGridVisibleKey");
    EXPECT_FALSE(chain.hasDelegateWithName(ZVView::gridTrackerName));
}

// The flag is set while there is no window and no chain yet, so the drawer can come only from what
// the window reads out of the document as it loads.
TEST_F(GuidesAndGridWindowTest, AGridShownBeforeTheWindowLoadsGetsItsDrawer)
{
    auto document = std::make_shared<ZVDocument>();
    document->magickWand().newImageWithSize({30, 30}, 72, 1, nullptr, true);
    document->setRulersValue(true, "ZVGridVisibleKey");
    document->makeWindowControllers();
    // The same list that makeDocument fills, so the document is held here like the others.
    documents.push_back(document);
    auto* controller = static_cast<ZVDrawWindowController*>(document->mainWindowController());
    EXPECT_TRUE(controller->viewInterfaceController()->hasDelegateWithName(ZVView::gridTrackerName));
}

TEST_F(GuidesAndGridWindowTest, TheClipViewDrawsTheGuidesOnTheCanvasRowsAndColumns)
{
    // An opaque pure green gives one exact pixel value to look for, and it is stored before the
    // document is made.
    platform::UserDefaults::standardUserDefaults().setObject(
        platform::archiveColor({platform::DeviceRGBColorSpace, 0, 1, 0, 1}), "ZVGuidesColorKey");
    ZVDrawWindowController& controller = makeDocument({100, 100});
    ZVDocument& document = *controller.zvDocument();
    // Orientation 0 is a horizontal guide measured down from the top, 1 a vertical one measured
    // from the left. The fraction tests the rounding: 10.3 at zoom 2 is 20.6, drawn on column 21.
    document.setRulersValue(QVariantList{QVariantMap{{"ZVGuidePositionKey", 10}, {"ZVGuideOrientationKey", 0}},
                                         QVariantMap{{"ZVGuidePositionKey", 10.3}, {"ZVGuideOrientationKey", 1}}},
                            "ZVGuidesArrayKey");
    ZVDocumentWindow* window = controller.documentWindow();
    window->resize(400, 360);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ZVView* view = controller.view();
    // At zoom 2 the image is 200 points a side in a 400 by 360 window, which leaves room around
    // the canvas for the guides to run on.
    view->setZoom(2);
    view->updateFrameWithNewZoomValue();
    view->centerScrollView();
    ZVCenteringClipView* clip = controller.clipView();
    QTest::qWait(50);
    const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(zvtest::saveScreenshot(shown, QStringLiteral("guides-around-canvas.png")));

    // The canvas's top-left pixel in the window; the guides at image 10 and
    // 10.3 fall on its row 20 and column 21 at zoom 2, inside and outside it.
    const QPoint canvas = view->mapTo(window, view->widgetPointFromViewPoint({0, 200}).toPoint());
    const QPoint clipOrigin = clip->mapTo(window, QPoint(0, 0));
    const QRgb green = qRgb(0, 255, 0);
    const int row = canvas.y() + 20;
    const int column = canvas.x() + 21;
    // One sample left of the canvas, one on it and one right of it, so a guide that stopped at the
    // canvas's edge would fail at two of them.
    for (int x : {clipOrigin.x() + 4, canvas.x() + 50, clipOrigin.x() + clip->width() - 4})
        EXPECT_EQ(shown.pixel(x, row), green) << x;
    for (int y : {clipOrigin.y() + 4, canvas.y() + 150, clipOrigin.y() + clip->height() - 4})
        EXPECT_EQ(shown.pixel(column, y), green) << y;
    // The neighbouring row and column must not be green: a guide is one pixel thick, even at zoom
    // 2.
    EXPECT_NE(shown.pixel(clipOrigin.x() + 4, row + 1), green);
    EXPECT_NE(shown.pixel(column + 1, clipOrigin.y() + 4), green);

    // The guides show both on the canvas and around it, so both widgets are asked to repaint and a
    // point in each is sampled.
    document.setRulersValue(true, "ZVGuidesHiddenKey");
    view->setNeedsDisplay();
    clip->update();
    QTest::qWait(50);
    const QImage hidden = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(hidden.pixel(clipOrigin.x() + 4, row), green);
    EXPECT_NE(hidden.pixel(canvas.x() + 50, row), green);
    window->hide();
}

TEST_F(GuidesAndGridWindowTest, TheViewItemsAreTitledByTheCanvasAndReachIt)
{
    // Locals go in reverse order, so the shell outlives the menu and the delegate declared after
    // it.
    ZVWindowsShellService shell;
    ZVShellService<ZVShellWindows>::install(&shell);
    ZVApplicationDelegate delegate;
    QMainWindow bar;
    // Keeps the menus in this window instead of handing them to the platform's own menu bar.
    bar.menuBar()->setNativeMenuBar(false);
    ZVMainMenu menu(bar.menuBar(), delegate);

    // Hides the fixture's member of the same name, which is why the shared pointer below is
    // fetched through this->.
    ZVDocumentController documents;
    ZVDrawWindowController& controller = makeDocument({50, 50});
    ZVDocument& document = *controller.zvDocument();
    documents.addDocument(this->documents.back());
    controller.documentWindow()->show();
    controller.documentWindow()->activateWindow();
    // The current document and the main canvas follow the active window, so the test stops here if
    // the window never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.documentWindow()));
    ASSERT_EQ(ZVApplication::currentDocument(), &document);
    ASSERT_EQ(ZVWindowsShellService::mainCanvas(), controller.view());

    QMenu* view = menu.submenuWithTag(8000);
    ASSERT_TRUE(view);
    // An item's text is brought up to date by validating its menu, so each reading validates
    // first. Otherwise it could return the title from before the last command.
    const auto title = [&](int tag) {
        menu.validateMenu(view);
        return menu.itemWithTag(tag)->text();
    };
    EXPECT_EQ(title(7020), "Hide Guides");
    EXPECT_EQ(title(7021), "Show Grid");
    EXPECT_TRUE(menu.itemWithTag(7019)->isEnabled());

    EXPECT_TRUE(menu.performItemWithTag(7021, 8000));
    EXPECT_EQ(document.rulersDictionaryValueForKey("ZVGridVisibleKey"), QVariant(true));
    EXPECT_EQ(title(7021), "Hide Grid");
    EXPECT_TRUE(menu.performItemWithTag(7020, 8000));
    EXPECT_EQ(document.rulersDictionaryValueForKey("ZVGuidesHiddenKey"), QVariant(true));
    EXPECT_EQ(title(7020), "Show Guides");
    // The starting state is read, not assumed: the item only has to flip it.
    const bool rulersShown = controller.clipView()->rulersVisible();
    EXPECT_TRUE(menu.performItemWithTag(7019, 8000));
    EXPECT_NE(controller.clipView()->rulersVisible(), rulersShown);

    // The first item has to enlarge the zoom by any amount, while the second has to set it to
    // exactly 1.
    const float zoom = controller.view()->zoom();
    EXPECT_TRUE(menu.performItemWithTag(7001, 8000));
    EXPECT_GT(controller.view()->zoom(), zoom);
    EXPECT_TRUE(menu.performItemWithTag(7003, 8000));
    EXPECT_EQ(controller.view()->zoom(), 1.0f);
    controller.documentWindow()->hide();
    documents.removeDocument(&document);
}

} // namespace

}  // namespace GuidesAndGridWindowTest
