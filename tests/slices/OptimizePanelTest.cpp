// The optimise panel on real documents and widgets: its refresh and commits,
// the name check, the format pop-up and page heights, the sizing of Tool
// Options, the slider's input caching, the colour table's actions, the last
// settings, the main window it follows and document mode.

#include "SliceToolTestSupport.h"

#include "app/ZVPalettesController.h"
#include "controls/ZVPlatformColorWell.h"
#include "platform/ColorArchive.h"
#include "slices/ZVSharedSlicesPanelController.h"
#include "support/SettledGeometry.h"

#include <QAbstractAnimation>
#include <QColorDialog>
#include <QDialog>
#include <QTest>

#include <algorithm>

namespace OptimizePanelTest {

namespace {

using slicestooltest::Slice;
using Panel = ZVSharedSlicesPanelController;

// Components run from 0 to 1 and alpha is fixed at 1, so color(1, 1, 1) is opaque white in the
// archived form that slice settings hold.
QVariantMap color(double r, double g, double b)
{
    return platform::archiveColor({platform::CalibratedRGBColorSpace, r, g, b, 1});
}

// Leaves out the transparency key, so a test that needs it set on a JPEG slice inserts it itself.
// A caller that names no matte gets white.
QVariantMap jpeg(int quality, QVariantMap matte = color(1, 1, 1))
{
    return {{ZVSliceKeys::format, ZVSliceKeys::formatJPEG}, {ZVSliceKeys::quality, quality},
            {ZVSliceKeys::matteColor, matte}};
}

// Carries no matte, unlike the JPEG and GIF settings.
QVariantMap webp(int quality)
{
    return {{ZVSliceKeys::format, ZVSliceKeys::formatWebP}, {ZVSliceKeys::quality, quality}};
}

// Writes the transparency key even when it is false, where jpeg() leaves it absent.
QVariantMap gif(int colors, QVariantMap matte = color(1, 1, 1), bool transparent = false)
{
    return {{ZVSliceKeys::format, ZVSliceKeys::formatGIF}, {ZVSliceKeys::targetNumOfColors, colors},
            {ZVSliceKeys::matteColor, matte}, {ZVSliceKeys::transparent, transparent}};
}

// Counts the renders of the slices' pixels.
class CountingSlicesController : public ZVSlicesController {
public:
    // Counts the call and then hands it on unchanged, so the slices are encoded from real pixels
    // while a test can tell a fresh render from a re-encode of a cached one.
    ZVSlicePixels getPixelsForPreviewInRect(const platform::Rect& rect, std::size_t* rowBytes,
                                            const ci::ColorSpace* colorSpace) override
    {
        ++renders;
        return ZVSlicesController::getPixelsForPreviewInRect(rect, rowBytes, colorSpace);
    }
    // Runs on from the controller's creation. A test that measures sets it to 0 first, since
    // adding and selecting slices may already have rendered.
    int renders = 0;
};

// Gives each test a document whose slices controller counts renders, a panel wired to the tools
// controller, and user defaults without the two keys the panel depends on. What SetUp installs
// globally captures or reaches fixture and panel objects, so TearDown has to take it out again
// before those go.
class OptimizePanelTest : public slicestooltest::SliceToolFixture {
protected:
    void SetUp() override
    {
        SliceToolFixture::SetUp();
        // A skip in the base SetUp returns here rather than ending this method, so it has to be
        // tested before anything global is changed.
        if (IsSkipped())
            return;
        // The set handed back by this call is changed in one member and installed again, so its
        // other members stay as they were.
        ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
        // counting() casts the document's controller to this class and relies on this factory
        // having made it.
        collaborators.makeSlicesController = [](ZVDocument&) { return std::make_shared<CountingSlicesController>(); };
        ZVDocument::setCollaborators(std::move(collaborators));
        // The shared panel is looked up at each call rather than captured, so the function holds
        // no reference to a panel that resetSharedInstance has discarded.
        ZVToolsController::services().updateOptionsWindowWithCurrentSettingsSize = [] {
            Panel::sharedInstance().updateOptionsWindowWithCurrentSettingsSize();
        };
        // The handler captures this fixture and would outlive it, which is why TearDown replaces
        // it with an empty one.
        Panel::setBeepHandler([this] { ++beeps; });
        // The defaults are shared by the whole process. A stored last slice would give its
        // settings to slices added later, and the WebP switch changes the number of pop-up items,
        // so both are removed before and after each test.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("ZVLastSliceInfoDataKey"));
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(Panel::enableWebPKey);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            // The panels go before the base TearDown, while the windows and documents they follow
            // still exist. The private one is held by the fixture, so it is released here even
            // when a failed ASSERT leaves a test early.
            privatePanel.reset();
            Panel::resetSharedInstance();
            Panel::setBeepHandler({});
            ZVToolsController::services().updateOptionsWindowWithCurrentSettingsSize = {};
            platform::UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("ZVLastSliceInfoDataKey"));
            platform::UserDefaults::standardUserDefaults().removeObjectForKey(Panel::enableWebPKey);
        }
        SliceToolFixture::TearDown();
    }

    // The image shown with the slice tool, and the shared panel following it.
    Panel& showPanel(platform::Size size = {200, 100})
    {
        show(size);
        Panel& shared = Panel::sharedInstance();
        // The window is handed over directly, so the panel follows it without waiting for the
        // window system to activate it.
        shared.setMainWindow(window);
        return shared;
    }
    void select(std::initializer_list<Slice> chosen)
    {
        // Passing false adds to the selection, so the old one must be cleared first. The slices
        // are added in the order given, and the first is the one whose values the panel shows.
        slices->deselect();
        for (const Slice& slice : chosen)
            slices->selectSlice(slice, false);
    }
    // A GIF slice selected alone and encoded, its table in the panel.
    Slice showEncodedGIFSlice(Panel& panel)
    {
        const Slice g = add({0, 0, 50, 50}, QStringLiteral("g"), gif(8));
        select({g});
        // The encode fills the slice's cache without going through the panel. The refresh after it
        // is what feeds the colour table, so the two calls must stay in this order.
        slices->generatePreviewAndFilesizeForSlice(g);
        panel.updateSettings();
        return g;
    }
    // Valid once showPanel has made a document. With a controller of another class the cast would
    // give null, and dereferencing it would be undefined.
    CountingSlicesController& counting() const { return *dynamic_cast<CountingSlicesController*>(slices); }

    std::shared_ptr<Panel> privatePanel;
    int beeps = 0;
};

TEST_F(OptimizePanelTest, RefreshShowsTheFirstSelectedSliceAndQualityReachesOnlyItsFormat)
{
    Panel& panel = showPanel();
    const Slice a = add({0, 0, 50, 50}, QStringLiteral("a"), jpeg(60));
    const Slice b = add({50, 0, 50, 50}, QStringLiteral("b"), webp(80));
    // Slice a comes first, so the panel shows its 60 and the JPEG page although b is WebP with 80.
    select({a, b});
    EXPECT_EQ(panel.jpegQualitySlider()->doubleValue(), 60);
    EXPECT_EQ(panel.jpegQualityLabel()->text(), QStringLiteral("60%"));
    EXPECT_EQ(panel.selectedPageIdentifier(), Panel::jpegPage);
    EXPECT_EQ(panel.sliceNameField()->text(), QStringLiteral("Multiple Slices"));
    EXPECT_FALSE(panel.sliceNameField()->isEditable());
    EXPECT_TRUE(panel.presetsPopUpButton()->isEnabled());

    // Setting the value moves only the control; the commit that a user's drag would cause is
    // called by hand. The 30 must reach a and leave the 80 of b alone, since the slider belongs to
    // the JPEG page.
    panel.jpegQualitySlider()->setDoubleValue(30);
    panel.commitSettingsFromSender(panel.jpegQualitySlider());
    EXPECT_EQ(a->settings.value(ZVSliceKeys::quality).toInt(), 30);
    EXPECT_EQ(b->settings.value(ZVSliceKeys::quality).toInt(), 80);
    EXPECT_FALSE(a->cache.optimizedData.isEmpty()) << "a tag of 10 or more regenerates at once";

    select({a});
    EXPECT_EQ(panel.sliceNameField()->text(), QStringLiteral("a"));
    EXPECT_TRUE(panel.sliceNameField()->isEditable());
    // Changing the slice directly does not tell the panel, so a refresh has to follow. An empty
    // name is shown as a placeholder text, not as an empty field.
    a->name.clear();
    panel.updateSettings();
    EXPECT_EQ(panel.sliceNameField()->text(), QStringLiteral("Unknow Slice Name"));
}

TEST_F(OptimizePanelTest, AFormatChangeTakesThePanelsColoursAndKeepsEachMatteAndTransparency)
{
    Panel& panel = showPanel();
    // Red, green and blue differ from one another, so a matte copied from one slice to the rest
    // would show up in the comparison below.
    const std::vector<QVariantMap> mattes = {color(1, 0, 0), color(0, 1, 0), color(0, 0, 1)};
    std::vector<Slice> three;
    for (int i = 0; i < 3; ++i)
        three.push_back(add({double(i) * 60, 0, 50, 50}, QStringLiteral("s%1").arg(i), jpeg(50, mattes[i])));
    // Only the middle slice is transparent, as jpeg() leaves the key out of the others. The loop
    // below therefore expects true at i == 1 and false at 0 and 2.
    three[1]->settings.insert(ZVSliceKeys::transparent, true);
    select({three[0], three[1], three[2]});

    // None of the slices has a colour count yet, so the 64 they end with can come only from this
    // slider on the GIF page. It has to be set before the format changes.
    panel.gifColorsSlider()->setDoubleValue(64);
    panel.presetsPopUpButton()->selectItemWithTag(Panel::GIFTag);
    panel.presetPopUpAction();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(three[i]->settings.value(ZVSliceKeys::format).toString(), ZVSliceKeys::formatGIF);
        EXPECT_EQ(three[i]->settings.value(ZVSliceKeys::targetNumOfColors).toInt(), 64);
        EXPECT_EQ(three[i]->settings.value(ZVSliceKeys::matteColor).toMap(), mattes[i]);
        EXPECT_EQ(three[i]->settings.value(ZVSliceKeys::transparent).toBool(), i == 1);
    }
    EXPECT_EQ(panel.selectedPageIdentifier(), Panel::gifPage);
    // The last slice is checked because it shows that the encoding went on past the first of the
    // selection.
    EXPECT_GT(three[2]->cache.gifTableCount, 0) << "encoded at once as GIF";
    EXPECT_TRUE(panel.gifIndexedColorsView()->colorsInfo().has_value()) << "the last selected GIF slice's table";

    // A matte change reaches every selected slice.
    panel.gifColorWell()->setColor(QColor(0, 0, 0));
    panel.commitSettingsFromSender(panel.gifColorWell());
    for (const Slice& slice : three)
        EXPECT_EQ(ZVSlicesController::matteColorOf(slice->settings)->red, 0);
}

TEST_F(OptimizePanelTest, NoSelectionShowsTheEmptyPageAndACommitChangesNothing)
{
    Panel& panel = showPanel();
    add({0, 0, 50, 50}, QStringLiteral("a"), jpeg(60));
    // The document does hold a slice, so the empty page comes from the empty selection and not
    // from an empty document.
    slices->deselect();
    EXPECT_EQ(panel.sliceNameField()->text(), QStringLiteral("-"));
    EXPECT_EQ(panel.filesizeField()->text(), QStringLiteral("-"));
    EXPECT_EQ(panel.selectedPageIdentifier(), Panel::emptyPage);
    EXPECT_FALSE(panel.presetsPopUpButton()->isEnabled());
    EXPECT_TRUE(panel.slicesPreviewImageView()->cgImage().isNull());
    EXPECT_TRUE(panel.exportButton()->isEnabled()) << "the first refresh that sees a slice enables it";

    // The change count is compared as well as the edited state, so a commit that registers a
    // change without touching any slice is noticed too.
    const std::int64_t before = document->documentChangeCount();
    panel.commitSettingsFromSender(panel.presetsPopUpButton());
    EXPECT_EQ(document->documentChangeCount(), before);
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(OptimizePanelTest, SizeTexts)
{
    // 1023 and 1024 lie on either side of the step from bytes to KB. 1536000 / 1048576 is about
    // 1.46 and is expected with one decimal, as 1.5, while the exact powers 1024 and 1073741824
    // are expected with two.
    const std::vector<std::pair<double, QString>> cases = {
        {0, QStringLiteral("0 bytes")},           {1023, QStringLiteral("1023 bytes")},
        {1024, QStringLiteral("1.00 KB")},        {1536000, QStringLiteral("1.5 MB")},
        {1073741824.0, QStringLiteral("1.00 GB")},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Panel::_humanReadableSizeFromDouble(bytes), text) << bytes;
}

TEST_F(OptimizePanelTest, ANameTakenInAnotherCaseIsRefusedAndTheFieldKeepsEditing)
{
    Panel& panel = showPanel();
    add({0, 0, 50, 50}, QStringLiteral("Header"), jpeg(60));
    const Slice own = add({50, 0, 50, 50}, QStringLiteral("footer"), jpeg(60));
    select({own});
    // "header" differs from the other slice's "Header" only in case and is refused. "FOOTER"
    // differs in the same way from the slice's own name and is accepted, so a slice is not
    // compared with itself.
    EXPECT_FALSE(panel.controlTextShouldEndEditing(QStringLiteral("header")));
    EXPECT_TRUE(panel.controlTextShouldEndEditing(QStringLiteral("FOOTER")));
    EXPECT_TRUE(panel.controlTextShouldEndEditing(QStringLiteral("nav")));

    // Typed into the shown field: Return is refused, and the field keeps editing.
    UmbraPanel* options = ZVToolsController::sharedInstance().toolOptionsWindow();
    options->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(options));
    ZVSlicesNameTextField* field = panel.sliceNameField();
    options->activateWindow();
    field->setFocus(Qt::MouseFocusReason);
    // A widget has the keyboard focus only while its window is active, and activation comes from
    // the window system, so the test waits before it types.
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
    field->setText(QStringLiteral("header"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(own->name, QStringLiteral("footer"));
    field->setText(QStringLiteral("FOOTER"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(own->name, QStringLiteral("FOOTER"));

    // An edit abandoned by a new selection names no slice.
    const Slice other = slices->slices().front();
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
    field->setText(QStringLiteral("typed"));
    // The text "typed" has not been committed when the selection moves. It must go neither to the
    // slice being left nor to the one arriving, and the field must show the new slice's name.
    slices->selectSlice(other, true);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(other->name, QStringLiteral("Header"));
    EXPECT_EQ(own->name, QStringLiteral("FOOTER"));
    EXPECT_EQ(field->text(), QStringLiteral("Header"));
}

TEST_F(OptimizePanelTest, WebPIsOfferedOnlyWhenEnabled)
{
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        platform::UserDefaults::standardUserDefaults().setBool(enabled, Panel::enableWebPKey);
        // Built anew in each round, after the default is written, because the pop-up's items are
        // settled while the panel is constructed.
        Panel panel;
        EXPECT_EQ(panel.presetsPopUpButton()->numberOfItems(), enabled ? 5 : 4);
        // The index is negative when no item has the tag, so the item's title is read only in the
        // round where WebP is enabled.
        const int webP = panel.presetsPopUpButton()->popUpCell()->indexOfItemWithTag(Panel::WebPTag);
        EXPECT_EQ(webP >= 0, enabled);
        if (enabled) {
            EXPECT_EQ(panel.presetsPopUpButton()->popUpCell()->itemAtIndex(webP)->title, QStringLiteral("WebP"));
        }
        EXPECT_EQ(panel.selectedPageIdentifier(), Panel::emptyPage) << "no document";
    }
}

TEST_F(OptimizePanelTest, PageHeights)
{
    // Written before the panel is built, so that the WebP page is on offer.
    platform::UserDefaults::standardUserDefaults().setBool(true, Panel::enableWebPKey);
    Panel panel;
    const std::vector<std::pair<QString, float>> heights = {{Panel::jpegPage, 300}, {Panel::webpPage, 300},
                                                             {Panel::pngPage, 284},  {Panel::emptyPage, 212},
                                                             {Panel::gifPage, 312},  {Panel::pngIndexedPage, 312}};
    const auto select = [&panel](const QString& page) {
        panel.optionsTabView()->selectTabViewItem(panel.optionsTabView()->indexOfTabViewItemWithIdentifier(page));
    };
    for (const auto& [page, height] : heights) {
        select(page);
        EXPECT_EQ(panel.heightForSelectedTabViewItem(), height) << page.toStdString();
    }
    // Document mode takes 25 off each page: JPEG goes from 300 to 275 and the empty page from 212
    // to 187.
    panel.setInterfaceToDocumentMode();
    for (const auto& [page, height] : heights) {
        select(page);
        EXPECT_EQ(panel.heightForSelectedTabViewItem(), height - 25) << page.toStdString();
    }
}

TEST_F(OptimizePanelTest, ToolOptionsTakesTheSlicePagesHeightAnd124ForOtherTools)
{
    Panel& panel = showPanel();
    ZVToolsController& tools = ZVToolsController::sharedInstance();
    UmbraPanel* options = tools.toolOptionsWindow();
    options->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(options));
    EXPECT_EQ(panel.selectedPageIdentifier(), Panel::emptyPage);
    // The window is 4 taller than the height the panel gives for its page, here 216.
    EXPECT_EQ(options->height(), 212 + 4);
    tools.switchToToolAndUpdateInterface(QStringLiteral("ZVRectangularSelectionTool"));
    EXPECT_EQ(options->height(), Panel::kOtherToolOptionsHeight);
    const Slice a = add({0, 0, 50, 50}, QStringLiteral("a"), jpeg(60));
    tools.switchToToolAndUpdateInterface(ZVSliceTool::staticClassName);
    select({a});
    // The resize may be animated, so the height is waited for: 300 for the JPEG page plus 4.
    ASSERT_TRUE(QTest::qWaitFor([options] { return options->height() == 300 + 4; }));
    // The tab view stays 30 below the window's height, so 304 leaves 274.
    EXPECT_EQ(tools.toolOptionsTabView()->height(), 300 + 4 - 30) << "the pages follow the window";
    EXPECT_EQ(panel.optionsSuperview()->height(), tools.toolOptionsTabView()->height());

    // A resize under way gives way to the next one.
    slices->deselect();
    // Deselecting starts an animated resize towards the empty page's height. The tool is switched
    // straight after, without waiting, so that the second resize meets the first one still under
    // way.
    EXPECT_TRUE(panel.lastResizeWasAnimated());
    tools.switchToToolAndUpdateInterface(QStringLiteral("ZVRectangularSelectionTool"));
    // Once no resize runs and the window system has reported the last size:
    // a resize left running would end at the slice page's height instead.
    const auto settledHeight = [options] {
        const QList<QAbstractAnimation*> animations = options->findChildren<QAbstractAnimation*>();
        const bool running = std::any_of(animations.cbegin(), animations.cend(), [](const QAbstractAnimation* animation) {
            return animation->state() == QAbstractAnimation::Running;
        });
        // -1 can be no window's height, so a height passed on the way is not taken for the final
        // one while an animation runs.
        return running ? -1 : options->height();
    };
    EXPECT_EQ(zvtest::settledValue(settledHeight, Panel::kOtherToolOptionsHeight), Panel::kOtherToolOptionsHeight);
}

TEST_F(OptimizePanelTest, ASliderDragRendersAtThePressReencodesFromTheCacheAndRendersAtTheRelease)
{
    Panel& panel = showPanel();
    const Slice a = add({0, 0, 50, 50}, QStringLiteral("a"), jpeg(60));
    const Slice w = add({50, 0, 50, 50}, QStringLiteral("w"), webp(60));
    select({a});
    UmbraPanel* options = ZVToolsController::sharedInstance().toolOptionsWindow();
    options->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(options));
    UmbraSlider* slider = panel.jpegQualitySlider();
    ASSERT_TRUE(QTest::qWaitFor([slider] { return slider->isVisible(); }));

    const int y = slider->height() / 2;
    // Reset after the slice is selected and shown, so that renders made by the set-up do not count
    // towards the drag.
    counting().renders = 0;
    // The press turns the caching on and makes the one render that the following moves are encoded
    // from.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4, y));
    EXPECT_TRUE(counting().isInputBufferCachingEnabled());
    EXPECT_EQ(counting().renders, 1);
    for (int x : {slider->width() / 3, slider->width() / 2, slider->width() * 2 / 3}) {
        // The event names no button as its cause and the left one as held, which is how a drag
        // reaches a widget.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), slider->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(slider, &move);
    }
    EXPECT_TRUE(counting().isInputBufferCachingEnabled());
    EXPECT_EQ(counting().renders, 1) << "the drags re-encode from the cached render";
    // The release turns the caching off before the final encode, so the render count goes from 1
    // to 2.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() * 2 / 3, y));
    EXPECT_FALSE(counting().isInputBufferCachingEnabled());
    EXPECT_EQ(counting().renders, 2) << "the release renders afresh";
    EXPECT_EQ(a->settings.value(ZVSliceKeys::quality).toInt(), int(slider->doubleValue()));

    // The WebP slider takes no part in the caching.
    select({w});
    UmbraSlider* webpSlider = panel.webpQualitySlider();
    ASSERT_TRUE(QTest::qWaitFor([webpSlider] { return webpSlider->isVisible(); }));
    QTest::mousePress(webpSlider, Qt::LeftButton, {}, QPoint(webpSlider->width() / 4, y));
    EXPECT_FALSE(counting().isInputBufferCachingEnabled());
    QTest::mouseRelease(webpSlider, Qt::LeftButton, {}, QPoint(webpSlider->width() / 4, y));
}

TEST_F(OptimizePanelTest, TheColourTableActionsOnAFedTable)
{
    Panel& panel = showPanel();
    const Slice g = showEncodedGIFSlice(panel);
    ZVIndexedColorsView* table = panel.gifIndexedColorsView();
    ASSERT_TRUE(table->colorsInfo().has_value());
    ASSERT_GE(g->cache.gifTableCount, 1);
    // The table packs each colour into three bytes. They are read as unsigned because plain char
    // may be signed, and a component of 128 or more would then turn negative.
    const auto* bytes = reinterpret_cast<const uchar*>(g->cache.gifTableData.constData());
    // A colour is kept as one number, red * 65536 + green * 256 + blue. The bytes 255, 128, 0
    // would give 16744448.
    const quint32 first = quint32(bytes[0]) * 65536 + quint32(bytes[1]) * 256 + bytes[2];
    table->setSelectedIndex(0);

    // The colour panel changes only a locked colour.
    panel.colorTableWantsToChangeColor(*table, QColor(10, 20, 30));
    EXPECT_TRUE(g->cache.lockedColors.isEmpty());

    panel.gifTableLockUnlockColor();
    EXPECT_EQ(g->cache.lockedColors, QList<quint32>{first});
    EXPECT_EQ(table->colorsInfo()->lockedColors, QList<quint32>{first}) << "the table is fed again";
    panel.gifTableAddColor();
    EXPECT_EQ(beeps, 1) << "adding a locked colour beeps";
    EXPECT_EQ(g->cache.lockedColors.size(), 1);

    // The same call as above now takes effect, because the colour is locked. It replaces the entry
    // in place, so the list still has one colour, 660510.
    panel.colorTableWantsToChangeColor(*table, QColor(10, 20, 30));
    EXPECT_EQ(g->cache.lockedColors, QList<quint32>{10 * 65536 + 20 * 256 + 30});
    // The regenerated table holds the locked colour; unlocking it empties the list.
    const qsizetype lockedAt = [&] {
        // Encoding again may put the locked colour at another index, so it is searched for. Entry
        // k starts at byte 3 * k, and the three bytes sought are 10, 20 and 30.
        for (qint64 k = 0; k < g->cache.gifTableCount; ++k)
            if (g->cache.gifTableData.mid(3 * k, 3) == QByteArray("\x0a\x14\x1e", 3))
                return qsizetype(k);
        return qsizetype(-1);
    }();
    // Without a match the index would be -1, and the unlock below would say nothing about the
    // locked colour.
    ASSERT_GE(lockedAt, 0);
    table->setSelectedIndex(qint32(lockedAt));
    panel.gifTableLockUnlockColor();
    EXPECT_TRUE(g->cache.lockedColors.isEmpty());

    table->setSelectedIndex(0);
    panel.gifTableRemoveColor();
    ASSERT_EQ(g->cache.ignoredColors.size(), 1);
    EXPECT_EQ(table->colorsInfo()->ignoredColors, g->cache.ignoredColors);

    // An index past the table does nothing.
    table->setSelectedIndex(qint32(g->cache.gifTableCount));
    const QList<quint32> locked = g->cache.lockedColors;
    panel.gifTableLockUnlockColor();
    EXPECT_EQ(g->cache.lockedColors, locked);

    // Another format gives the table nothing.
    g->settings = jpeg(50);
    // Assigning the settings leaves the slice's cache from the GIF encode in place, so the table
    // has to be emptied because of the format and not for lack of data.
    panel.updateSettings();
    EXPECT_FALSE(table->colorsInfo().has_value());
}

TEST_F(OptimizePanelTest, TheCheckBoxCommitsOnTheNextPass)
{
    Panel& panel = showPanel();
    const Slice p = add({0, 0, 50, 50}, QStringLiteral("p"), {{ZVSliceKeys::format, ZVSliceKeys::formatPNG24}});
    select({p});
    EXPECT_EQ(panel.selectedPageIdentifier(), Panel::pngPage);
    panel.pngTransparencyButton()->setState(ZVOnState);
    // The commit is put off to a later turn of the event loop. The setting is still false right
    // after the call and becomes true once endTurn has let that turn run.
    panel.commitSettingsFromCheckBox(panel.pngTransparencyButton());
    EXPECT_FALSE(p->settings.value(ZVSliceKeys::transparent).toBool());
    endTurn();
    EXPECT_TRUE(p->settings.value(ZVSliceKeys::transparent).toBool());
}

TEST_F(OptimizePanelTest, WithTheFocusTheColourTableTakesTheColourPanelsChanges)
{
    Panel& panel = showPanel();
    const Slice g = showEncodedGIFSlice(panel);
    ZVIndexedColorsView* table = panel.gifIndexedColorsView();
    table->setSelectedIndex(0);
    panel.gifTableLockUnlockColor();
    ASSERT_EQ(g->cache.lockedColors.size(), 1);
    table->setSelectedIndex(0);
    const quint32 locked = g->cache.lockedColors.front();
    auto* colors = qobject_cast<QColorDialog*>(ZVPalettesController::sharedPalettesController()->sharedColorPanel());
    ASSERT_TRUE(colors);

    // This colour and the next one differ from each other, so the value left in the list tells
    // which of the two changes arrived.
    colors->setCurrentColor(QColor(1, 2, 3));
    EXPECT_EQ(g->cache.lockedColors.front(), locked) << "without the focus nothing changes";

    UmbraPanel* options = ZVToolsController::sharedInstance().toolOptionsWindow();
    options->show();
    options->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(options));
    table->setFocus(Qt::MouseFocusReason);
    // Both conditions are needed before the next colour is set: the window active and the table
    // holding the focus. With them the locked colour becomes 4 * 65536 + 5 * 256 + 6, which is
    // 263430.
    ASSERT_TRUE(QTest::qWaitFor([table] { return table->hasFocus(); }));
    colors->setCurrentColor(QColor(4, 5, 6));
    EXPECT_EQ(g->cache.lockedColors, QList<quint32>{4 * 65536 + 5 * 256 + 6});

    // A double click selects the cell and brings the colour panel up.
    ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
    EXPECT_FALSE(palettes->isVisiblePalette(ZVPalettesController::ColorPalette));
    // The point (5, 5) lies in the first cell, hence index 0.
    QTest::mouseDClick(table, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(table->selectedIndex(), 0);
    EXPECT_TRUE(palettes->isVisiblePalette(ZVPalettesController::ColorPalette));
    // The controller is shared by the process and its colour panel is up now, so it is released
    // rather than left to the tests that follow.
    ZVPalettesController::releaseSharedPalettesController();
}

TEST_F(OptimizePanelTest, LastSettingsAreWrittenOutsideDocumentModeAndTheNextSliceTakesThem)
{
    Panel& panel = showPanel();
    const Slice a = add({0, 0, 50, 50}, QStringLiteral("a"), jpeg(60));
    select({a});
    panel.jpegQualitySlider()->setDoubleValue(42);
    panel.commitSettingsFromSender(panel.jpegQualitySlider());
    ASSERT_TRUE(Panel::_lastSliceInfo().has_value());
    EXPECT_EQ(Panel::_lastSliceInfo()->value(ZVSliceKeys::quality).toInt(), 42);
    // Only a rectangle is given, so the quality has to come from the stored settings: 42 from the
    // commit, not the 60 that a started with.
    const Slice next = slices->addSliceWithRect({60, 0, 20, 20});
    EXPECT_EQ(next->settings.value(ZVSliceKeys::quality).toInt(), 42);

    // A document-mode panel writes none.
    privatePanel = std::make_shared<Panel>();
    privatePanel->setMainWindow(window);
    privatePanel->_setLockedDocument(document);
    privatePanel->setInterfaceToDocumentMode();
    select({a});
    privatePanel->updateSettings();
    privatePanel->jpegQualitySlider()->setDoubleValue(10);
    privatePanel->commitSettingsFromSender(privatePanel->jpegQualitySlider());
    EXPECT_EQ(a->settings.value(ZVSliceKeys::quality).toInt(), 10);
    // The shared panel is taken off the document before the stored settings are read again, so the
    // 42 has to survive that step too.
    panel.setMainWindow(nullptr);
    EXPECT_EQ(Panel::_lastSliceInfo()->value(ZVSliceKeys::quality).toInt(), 42);
}

TEST_F(OptimizePanelTest, DocumentModeInterface)
{
    showPanel();
    const Slice a = add({0, 0, 50, 50}, QStringLiteral("a"), jpeg(60));
    document->setRulersValue(true, ZVSliceTool::slicesPreviewEnabledKey);
    privatePanel = std::make_shared<Panel>();
    QWidget* window_ = privatePanel->optimizeWindow();
    // Moved to a known place before the geometry is recorded, because the check is about where the
    // window grows: the top stays and the 20 are added below it.
    window_->move(100, 100);
    const QRect before = window_->geometry();
    privatePanel->setInterfaceToDocumentMode();
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Export for Web"));
    EXPECT_EQ(window_->geometry().top(), before.top());
    EXPECT_EQ(window_->height(), before.height() + 20);
    // Document mode leaves these two buttons null, so code that uses them has to test for that
    // first.
    EXPECT_EQ(privatePanel->exportButton(), nullptr);
    EXPECT_EQ(privatePanel->slicesVisibleButton(), nullptr);
    EXPECT_FALSE(privatePanel->documentExportButtonsView()->isHidden());

    privatePanel->_setLockedDocument(document);
    privatePanel->setMainWindow(this->window);
    select({a});
    EXPECT_FALSE(privatePanel->sliceNameField()->isEditable()) << "read-only with one slice too";
    EXPECT_EQ(privatePanel->sliceNameField()->text(), QStringLiteral("a"));

    // The state button shows the rulers value; a click writes the opposite.
    ZVPlatformButton* preview = privatePanel->slicePreviewButton();
    EXPECT_EQ(preview->state(), ZVOnState);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    // Each click is checked in the document and on the button, since the button has to follow the
    // value it has just written. Two clicks bring both back to where they began.
    QTest::mouseClick(preview, Qt::LeftButton);
    EXPECT_FALSE(document->rulersDictionaryValueForKey(ZVSliceTool::slicesPreviewEnabledKey).toBool());
    EXPECT_EQ(preview->state(), ZVOffState);
    QTest::mouseClick(preview, Qt::LeftButton);
    EXPECT_TRUE(document->rulersDictionaryValueForKey(ZVSliceTool::slicesPreviewEnabledKey).toBool());
    EXPECT_EQ(preview->state(), ZVOnState);

    // The active well is let go.
    privatePanel->jpegColorWell()->activate(true);
    ASSERT_TRUE(privatePanel->jpegColorWell()->isActive());
    privatePanel->_deactivateColorWells();
    EXPECT_FALSE(privatePanel->jpegColorWell()->isActive());
    window_->hide();
}

TEST_F(OptimizePanelTest, TheFrontDocumentWindowIsFollowed)
{
    Panel& panel = showPanel();
    // Kept in locals so that the lines below still mean the first document, whatever the fixture's
    // members point to once makeDocument has run.
    ZVDocumentWindow* first = window;
    ZVDocument* firstDocument = document;
    ZVDrawWindowController& second = makeDocument({80, 60});
    second.documentWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.documentWindow()));
    UmbraPanel* options = ZVToolsController::sharedInstance().toolOptionsWindow();
    options->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(options));

    panel.setMainWindow(first);
    add({0, 0, 50, 50}, QStringLiteral("a"), jpeg(60));
    panel.setMainWindow(second.documentWindow());
    EXPECT_EQ(panel.currentDocument(), second.zvDocument());
    EXPECT_TRUE(panel.lastResizeWasAnimated()) << "from one document window to another";
    // Handed over directly, a window without a document leaves the panel with none. That is why
    // the return to the first window is not animated, while the step between two document windows
    // was.
    panel.setMainWindow(options);
    EXPECT_EQ(panel.currentDocument(), nullptr);
    panel.setMainWindow(first);
    EXPECT_EQ(panel.currentDocument(), firstDocument);
    EXPECT_FALSE(panel.lastResizeWasAnimated()) << "after another kind of window";

    // The focus moving between document windows is followed; palettes leave it.
    first->activateWindow();
    // From here the panel is driven by real activation instead of setMainWindow, so each step
    // waits for the window system.
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));
    EXPECT_EQ(panel.currentDocument(), firstDocument);
    second.documentWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(second.documentWindow()));
    EXPECT_EQ(panel.currentDocument(), second.zvDocument());
    // Activated rather than handed over, the same palette leaves the current document as it was,
    // in contrast to the direct call above.
    options->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(options));
    EXPECT_EQ(panel.currentDocument(), second.zvDocument()) << "palettes never become the main window";
    // The dialog is a child of the second window, so it must count as belonging to that document
    // and not as a main window of its own.
    QDialog sheet(second.documentWindow());
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    EXPECT_EQ(panel.currentDocument(), second.zvDocument()) << "nor a window's dialog";
    sheet.hide();

    // A document-mode panel hides while another document is in front.
    privatePanel = std::make_shared<Panel>();
    privatePanel->setInterfaceToDocumentMode();
    // The panel stays bound to the first document whichever window is in front. It hides when the
    // second comes forward and shows itself again when the first returns.
    privatePanel->_setLockedDocument(firstDocument);
    privatePanel->setMainWindow(first);
    EXPECT_TRUE(privatePanel->optimizeWindow()->isVisible());
    privatePanel->setMainWindow(second.documentWindow());
    EXPECT_FALSE(privatePanel->optimizeWindow()->isVisible());
    privatePanel->setMainWindow(first);
    EXPECT_TRUE(privatePanel->optimizeWindow()->isVisible());
    privatePanel->optimizeWindow()->hide();
}

} // namespace

namespace {

// Each page in Tool Options, and the document-mode window, saved to be looked at.
TEST_F(OptimizePanelTest, EachPageShown)
{
    // Set before showPanel asks for the shared panel, so that the WebP page is available.
    platform::UserDefaults::standardUserDefaults().setBool(true, Panel::enableWebPKey);
    Panel& panel = showPanel({300, 200});
    replaceLayer(qRgb(40, 120, 200));
    UmbraPanel* options = ZVToolsController::sharedInstance().toolOptionsWindow();
    options->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(options));
    const std::vector<std::pair<QString, QVariantMap>> pages = {
        {Panel::emptyPage, {}},
        {Panel::jpegPage, jpeg(60)},
        {Panel::pngPage, {{ZVSliceKeys::format, ZVSliceKeys::formatPNG24}, {ZVSliceKeys::transparent, true}}},
        {Panel::gifPage, gif(16)},
        {Panel::pngIndexedPage, {{ZVSliceKeys::format, ZVSliceKeys::formatPNGIndexed}, {ZVSliceKeys::targetNumOfColors, 32}}},
        {Panel::webpPage, webp(80)},
    };
    for (const auto& [page, settings] : pages) {
        slices->deselect();
        if (!settings.isEmpty()) {
            // Slices from earlier rounds stay in the document at the same place. The page in the
            // name keeps the names distinct, and the deselect above leaves only the new one to be
            // shown.
            const Slice slice = add({20, 20, 160, 90}, QStringLiteral("Top Banner ") + page, settings);
            slices->generatePreviewAndFilesizeForSlice(slice);
            panel.updateSettings();
        }
        ASSERT_EQ(panel.selectedPageIdentifier(), page);
        const int height = int(panel.heightForSelectedTabViewItem()) + 4;
        // The picture is taken once the window has reached the page's height, for instance 304 for
        // JPEG, or it could catch a resize half way.
        ASSERT_TRUE(QTest::qWaitFor([options, height] { return options->height() == height; }));
        QTest::qWait(20);
        EXPECT_TRUE(zvtest::saveScreenshot(options->grab().toImage(), QStringLiteral("optimize-") + page));
    }
    privatePanel = std::make_shared<Panel>();
    privatePanel->setInterfaceToDocumentMode();
    privatePanel->_setLockedDocument(document);
    privatePanel->setMainWindow(window);
    QWidget* exportWindow = privatePanel->optimizeWindow();
    exportWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(exportWindow));
    // No single condition marks the end of the window's layout and drawing here, so the test gives
    // the event loop a fixed time before it takes the picture.
    QTest::qWait(250);
    EXPECT_TRUE(zvtest::saveScreenshot(exportWindow->grab().toImage(), QStringLiteral("optimize-document-mode")));
    exportWindow->hide();
}

} // namespace

}  // namespace OptimizePanelTest
