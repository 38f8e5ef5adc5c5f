// The tab strip: centring, records, the tab change with its window resize
// and delegate calls, the buttons' layout and the marker.
#include "controls/ZVTabView.h"
#include "controls/ZVTabbedView.h"
#include "controls/ZVTabbedViewActionDelegate.h"
#include "controls/ZVTabbedViewButton.h"
#include "controls/ZVTabbedViewButtonCell.h"

#include "HudKitTestSupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace ZVTabbedViewTest {

namespace {

// One opaque colour fills the whole image, so a pixel of an icon of whatever size equals icon(1,
// 1).pixel(0, 0), which the drawing check further down compares with.
QImage icon(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 60, 60));
    return image;
}

// The callbacks append to one list, so a single comparison checks which calls came and in what
// order. A layout entry also carries the window's height at that moment, which tells whether the
// layout ran before or after the resize.
struct RecordingDelegate : ZVTabbedViewActionDelegate {
    bool performTabbedViewAction(const QString& actionName) override
    {
        // A refused name leaves no event, so an empty list can stand for a refused action.
        if (actionName != QStringLiteral("_export_tabbedViewAction"))
            return false;
        events.append(QStringLiteral("action"));
        return true;
    }
    std::optional<platform::Size> _TABBEDVIEW_windowSizeAdjustmentForTabWithTag(int tag) override
    {
        events.append(QStringLiteral("adjust %1").arg(tag));
        return adjustment;
    }
    void _TABBEDVIEW_windowIsResizingWithTag(int tag) override
    {
        events.append(QStringLiteral("layout %1 at height %2").arg(tag).arg(window ? window->height() : -1));
    }
    QStringList events;
    // Added to the tab's own size when the strip asks: tab 5 of the export sheet has height 230,
    // and 230 + 40 gives the 270 expected there.
    platform::Size adjustment{0, 40};
    QWidget* window = nullptr;
};

TEST(ZVTabbedViewTest, TabsAreCentredWithoutClamping)
{
    struct Case {
        int count;
        int firstX;
    };
    // The first x is (400 - 68 * count) / 2: five tabs give 30 and one gives 166. Six tabs are 408
    // wide and give -4, which must stay negative so that the row overhangs both ends equally. The
    // y of 6 is (80 - 68) / 2.
    for (const Case& c : {Case{5, 30}, Case{6, -4}, Case{1, 166}}) {
        ZVTabbedView strip;
        strip.resize(400, 80);
        strip.setTabSize({68, 68});
        for (int i = 0; i < c.count; ++i)
            strip.addTabWithTitle(QStringLiteral("T%1").arg(i), QImage(), i);
        strip.createTabs();
        ASSERT_EQ(strip.tabButtons().size(), c.count);
        EXPECT_EQ(strip.tabButtons().front()->geometry(), QRect(c.firstX, 6, 68, 68)) << c.count;
        // The buttons touch each other without a gap: with five tabs the last one starts at 30 + 4
        // * 68 = 302.
        EXPECT_EQ(strip.tabButtons().back()->x(), c.firstX + 68 * (c.count - 1));
        EXPECT_EQ(ZVTabbedView::rectFromString(strip.tabsInfoArray().front().value("buttonRect").toString()),
            QRectF(c.firstX, 6, 68, 68));
    }
}

TEST(ZVTabbedViewTest, RecordsKeepOnlyTheKeysGiven)
{
    ZVTabbedView strip;
    // A null title, a null image and the default identifier must leave no key at all. The two
    // flags below are weaker checks: toBool reads false for a missing key as well as for a stored
    // false.
    strip.addTabWithTitle(QString(), QImage(), 301);
    strip.addTabWithTitle(QStringLiteral("PNG"), icon(32, 32), 1, true, {0, 200}, QStringLiteral("png"), false);
    const QVariantMap bare = strip.tabsInfoArray()[0];
    EXPECT_FALSE(bare.contains("title"));
    EXPECT_FALSE(bare.contains("image"));
    EXPECT_FALSE(bare.contains("tabID"));
    EXPECT_EQ(bare.value("tag").toInt(), 301);
    EXPECT_FALSE(bare.value("needResize").toBool());
    EXPECT_FALSE(bare.value("askSizeDiff").toBool());
    const QVariantMap full = strip.tabsInfoArray()[1];
    EXPECT_EQ(full.value("title").toString(), QStringLiteral("PNG"));
    EXPECT_EQ(full.value("tabID").toString(), QStringLiteral("png"));
    EXPECT_TRUE(full.value("needResize").toBool());
    EXPECT_EQ(full.value("windowSize").toSizeF(), QSizeF(0, 200));
    EXPECT_EQ(ZVTabbedView::stringFromRect(QRectF(-4, 6, 68, 68)), QStringLiteral("{{-4, 6}, {68, 68}}"));
}

// The strip, its pages and the window they resize, wired together as one sheet. The strip and the
// page view are children of the sheet, which deletes them; the delegate is a plain member that the
// strip reaches by pointer.
class ExportSheetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        sheet.setGeometry(300, 200, 500, 253);
        strip = new ZVTabbedView(&sheet);
        strip->setGeometry(0, 0, 500, 80);
        tabs = new ZVTabView(&sheet);
        tabs->setGeometry(0, 80, 500, 150);
        const char* ids[] = {"jpeg", "png", "tiff", "photoshop", "pdf", "other"};
        const int heights[] = {253, 200, 232, 200, 200, 230};
        // The tag doubles as the index, and the same identifier goes to the page and to the tab,
        // since that is how the strip finds the page to show. Each tab asks for a resize with
        // width 0, and tag 5 alone also asks the delegate for an adjustment.
        for (int tag = 0; tag < 6; ++tag) {
            tabs->addTabViewItem(new QWidget, QString::fromLatin1(ids[tag]));
            strip->addTabWithTitle(QString::fromLatin1(ids[tag]).toUpper(), icon(32, 32), tag, true, {0, double(heights[tag])},
                QString::fromLatin1(ids[tag]), tag == 5);
        }
        strip->setTabSize({68, 68});
        strip->createTabs();
        strip->setTabViewOutlet(tabs);
        strip->setWindowToResizeOutlet(&sheet);
        strip->setActionDelegateOutlet(&delegate);
        // The null argument does not undo the outlet set one line before: the tests still see the
        // action arrive at that delegate.
        strip->setActionDelegate(nullptr, QStringLiteral("_export_tabbedViewAction"));
        delegate.window = &sheet;
    }

    QWidget sheet;
    ZVTabbedView* strip = nullptr;
    ZVTabView* tabs = nullptr;
    RecordingDelegate delegate;
};

TEST_F(ExportSheetFixture, EachTabResizesKeepingTheTopEdge)
{
    strip->setSelectedTag(2);
    EXPECT_EQ(strip->selectedTag(), 2);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(sheet.geometry(), QRect(300, 200, 500, 232)); // width 0 keeps the width
    // Shrinking lays the controls out first, at the old height.
    EXPECT_EQ(delegate.events, (QStringList{"layout 2 at height 253", "action"}));

    delegate.events.clear();
    // The height was 232 before this call and 253 is the new one, so an entry that reads like the
    // shrinking case proves the opposite order here.
    strip->setSelectedTag(0);
    // Growing makes room first, then lays out.
    EXPECT_EQ(delegate.events, (QStringList{"layout 0 at height 253", "action"}));
    EXPECT_EQ(sheet.geometry(), QRect(300, 200, 500, 253));

    delegate.events.clear();
    // The adjustment must be asked for before the size is settled: 230 alone would shrink the
    // sheet from 253, while 230 + 40 = 270 makes it grow, so the layout comes after the resize.
    strip->setSelectedTag(5);
    EXPECT_EQ(delegate.events, (QStringList{"adjust 5", "layout 5 at height 270", "action"}));
    EXPECT_EQ(sheet.geometry(), QRect(300, 200, 500, 270));
}

TEST_F(ExportSheetFixture, UnknownTagSelectsTheFirstTabAndClicksChangeTabs)
{
    // Another tab is selected first, so that ending at index 0 shows a real fallback and not just
    // the initial state.
    strip->setSelectedTag(3);
    strip->setSelectedTag(42);
    EXPECT_EQ(strip->selectedIndex(), 0);
    EXPECT_EQ(strip->selectedTag(), 0);
    EXPECT_EQ(tabs->currentIndex(), 0);

    sheet.show();
    ZVTabbedViewButton* png = strip->tabButtons()[1];
    // The middle of a 68 by 68 button. The click must do all that setSelectedTag does: change the
    // tag, the page and the sheet's height, here to 200.
    QTest::mouseClick(png, Qt::LeftButton, {}, QPoint(34, 34));
    EXPECT_EQ(strip->selectedTag(), 1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(sheet.height(), 200);
    EXPECT_EQ(strip->selectedButtonRect(), QRectF(png->geometry()));
}

TEST(ZVTabbedViewTest, TabsWithoutResizeOrPageLeaveTheWindowAlone)
{
    QWidget panel;
    panel.setGeometry(100, 100, 400, 300);
    ZVTabbedView strip(&panel);
    strip.resize(400, 80);
    strip.setTabSize({124, 68});
    RecordingDelegate delegate;
    // These tabs leave the resize flag at its default. Selecting one must then neither move the
    // panel nor call the delegate's layout method, although a window to resize is set.
    for (int tag : {301, 302, 303})
        strip.addTabWithTitle(QStringLiteral("Info"), QImage(), tag);
    strip.addTabWithTitle(QStringLiteral("Missing"), QImage(), 304, false, {}, QStringLiteral("nowhere"), false);
    strip.createTabs();
    strip.setWindowToResizeOutlet(&panel);
    strip.setActionDelegateOutlet(&delegate);
    strip.setActionDelegate(nullptr, QStringLiteral("tabbedView_action")); // the delegate has no such action
    // No page view is connected yet, and the selection must change all the same.
    strip.setSelectedTag(302);
    EXPECT_EQ(panel.geometry(), QRect(100, 100, 400, 300));
    EXPECT_EQ(strip.selectedTag(), 302);
    EXPECT_TRUE(delegate.events.isEmpty());

    ZVTabView tabs;
    tabs.addTabViewItem(new QWidget, QStringLiteral("somewhere"));
    strip.setTabViewOutlet(&tabs);
    strip.setSelectedTag(304); // no item with that identifier: the page stays
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_EQ(strip.selectedTag(), 304);
}

TEST(ZVTabbedViewTest, EmptyStripIgnoresSelectionAndAssertsOnMisuse)
{
    // Made before the strip so that it collects the messages of every call below. A failed
    // assertion is reported and the calls go on, which lets one test check both.
    hudtest::AssertionRecorder recorder;
    ZVTabbedView strip;
    strip.createTabs();
    strip.setSelectedTag(3); // no tabs: nothing happens
    EXPECT_EQ(strip.selectedIndex(), 0);
    EXPECT_EQ(strip.selectedTag(), 0);
    strip.setActionDelegate(nullptr, QString());
    EXPECT_EQ(recorder.messages(), (QStringList{"Count mismatch.", "Action must be non nil."}));
}

TEST(ZVTabbedViewButtonCellTest, LabelSitsBelowTheIconAndAnUntitledIconSitsThreeDown)
{
    ZVTabbedViewButtonCell titled(QStringLiteral("JPEG"));
    titled.setImage(icon(32, 32));
    const auto layout = titled.layoutForButtonSize({68, 68});
    const QSizeF label = titled.labelAttributes().sizeOfString(QStringLiteral("JPEG"));
    // The space left by icon, gap and label is halved into equal margins. With a label 16 high the
    // margin is (68 - 8 - 32 - 16) / 2 = 6: the label starts at 68 - 16 - 6 = 46 and the icon,
    // moved down by 3, at 9.
    const float margin = (68.0f - 8.0f - 32.0f - float(label.height())) / 2.0f;
    EXPECT_EQ(layout.labelRect.y(), std::round(68 - label.height() - margin));
    EXPECT_EQ(layout.labelRect.x(), std::round((68 - label.width()) / 2));
    EXPECT_FLOAT_EQ(float(layout.iconTop), margin + 3.0f);
    EXPECT_EQ(titled.dist(), 8.0f);
    EXPECT_EQ(titled.labelAttributes().color(), QColor(Qt::white));

    ZVTabbedViewButton button;
    button.resize(68, 68);
    button.setImage(icon(20, 20));
    button.setTitle(QString());
    button.setBordered(false);
    EXPECT_EQ(button.tabCell()->layoutForButtonSize({68, 68}).iconTop, 3.0);
    const QImage drawn = hudtest::render(&button);
    // The icon is 20 wide and centred, so x 34 runs through it. Row 3 is its first row and row 2,
    // just above, must stay transparent.
    EXPECT_EQ(drawn.pixel(34, 3), icon(1, 1).pixel(0, 0));
    EXPECT_EQ(qAlpha(drawn.pixel(34, 2)), 0);
}

TEST(ZVTabbedViewButtonTest, AwakeFromNibInstallsABorderlessTabCellWithTheOldSettings)
{
    ZVTabbedViewButton button;
    int clicks = 0;
    button.setAction([&](QWidget*) { ++clicks; });
    button.setTitle(QStringLiteral("PDF"));
    button.setImage(icon(16, 16));
    button.setBezelStyle(ZVRegularSquareBezelStyle);
    button.setState(ZVOnState);
    // Kept for its address alone: awakeFromNib puts another cell in its place, so the button has
    // to be asked for its cell again afterwards.
    ZVTabbedViewButtonCell* before = button.tabCell();
    button.awakeFromNib();
    ZVTabbedViewButtonCell* after = button.tabCell();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->title(), QStringLiteral("PDF"));
    EXPECT_EQ(after->image(), icon(16, 16));
    EXPECT_EQ(after->bezelStyle(), ZVRegularSquareBezelStyle);
    EXPECT_EQ(after->state(), ZVOnState);
    EXPECT_FALSE(after->isBordered());
    EXPECT_EQ(after->highlightsBy(), ZVPushInCellMask);
    EXPECT_TRUE(button.sendAction());
    EXPECT_EQ(clicks, 1);
}

TEST(ZVTabbedViewTest, MarkerIsDrawnUnderTheSelectedTab)
{
    ZVTabbedView strip;
    strip.resize(200, 80);
    strip.setTabSize({68, 68});
    strip.addTabWithTitle(QString(), QImage(), 0);
    strip.addTabWithTitle(QString(), QImage(), 1);
    strip.createTabs();
    EXPECT_EQ(strip.selectorBorderImage().size(), QSize(1, 68));
    strip.setSelectedTag(1);
    const QRect marker = strip.selectedButtonRect().toRect();
    // Two tabs take 136 of 200, so the row starts at 32 and the second tab at 100. Its last column
    // is 167, and x 60 lies in the unselected first tab, where nothing may be drawn.
    EXPECT_EQ(marker, QRect(100, 6, 68, 68));
    const QImage drawn = hudtest::render(&strip);
    // The border lines at both edges at half opacity over the gradient, nothing outside.
    EXPECT_GT(qAlpha(drawn.pixel(100, 40)), 100);
    EXPECT_GT(qAlpha(drawn.pixel(167, 40)), 100);
    EXPECT_GT(qAlpha(drawn.pixel(130, 60)), 0);
    EXPECT_EQ(qAlpha(drawn.pixel(60, 40)), 0);
}

TEST(ZVTabViewTest, TablessViewWithoutBackgroundLetsEmptyAreasThrough)
{
    QWidget window;
    window.resize(300, 200);
    auto* behind = new QPushButton(QStringLiteral("Behind"), &window);
    behind->setGeometry(0, 0, 300, 200);
    auto* tabs = new ZVTabView(&window);
    tabs->setGeometry(0, 0, 300, 200);
    auto* page = new QWidget;
    auto* control = new QPushButton(QStringLiteral("On page"), page);
    control->setGeometry(10, 10, 80, 30);
    tabs->addTabViewItem(page, QStringLiteral("page"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(tabs->hitTest(QPoint(20, 20)), control);
    // The point lies on the page but outside its only control, which spans 10 to 90 by 10 to 40. A
    // null answer lets the click fall through to the button behind.
    EXPECT_EQ(tabs->hitTest(QPoint(200, 150)), nullptr);
    EXPECT_EQ(window.childAt(200, 150), behind);
    EXPECT_EQ(window.childAt(20, 20), control);

    int behindClicks = 0;
    QObject::connect(behind, &QPushButton::clicked, [&] { ++behindClicks; });
    QTest::mouseClick(window.childAt(200, 150), Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(behindClicks, 1);

    // A view that draws its background keeps the platform's hit testing.
    tabs->setDrawsBackground(true);
    EXPECT_EQ(tabs->hitTest(QPoint(200, 150)), page);
    EXPECT_EQ(window.childAt(200, 150), page);
}

} // namespace

}  // namespace ZVTabbedViewTest
