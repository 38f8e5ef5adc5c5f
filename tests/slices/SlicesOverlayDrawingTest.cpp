// The slices drawn over the canvas, read back at view pixels: the dotted
// image border, the outlines of visible parts and automatic slices at
// several zooms, the name tags, the selected slices with their knobs, and
// the images the drawing keeps for its view.

#include "SlicesCanvasTestSupport.h"

#include "slices/ZVSliceStringTexture.h"

namespace SlicesOverlayDrawingTest {

namespace {

using namespace slicestest;

class SlicesOverlayDrawingTest : public SlicesCanvasFixture {};

// Asks for the preview and the outlines to be off, as a transform does.
class PreviewBlocker : public ZVViewInterfaceProtocol {
public:
    bool shouldDisableSlicesPreview() override { return true; }
};


TEST_F(SlicesOverlayDrawingTest, WithoutUserSlicesOnlyTheImageBorderIsDrawnDotted)
{
    open({40, 30});
    grab(QStringLiteral("slices-border.png"));
    // One loop of 0xAAAA from the top-left corner: the counter runs along
    // the top (x), down the right (39 + y), back along the bottom and up.
    EXPECT_EQ(at(0, 0), kWhite);
    EXPECT_EQ(at(1, 0), kSliceGreen);
    EXPECT_EQ(at(2, 0), kWhite);
    EXPECT_EQ(at(37, 0), kSliceGreen);
    EXPECT_EQ(at(39, 0), kSliceGreen); // counter 39
    EXPECT_EQ(at(39, 1), kWhite);      // 40
    EXPECT_EQ(at(39, 29), kWhite);     // 68, the bottom's first
    EXPECT_EQ(at(38, 29), kSliceGreen);
    EXPECT_EQ(at(0, 29), kSliceGreen); // 107, the left side's first
    EXPECT_EQ(at(0, 28), kWhite);
    for (int y = 1; y < 29; ++y)
        for (int x = 1; x < 39; ++x)
            ASSERT_EQ(at(x, y), kWhite) << x << ", " << y;
    EXPECT_EQ(slices->stringTextureCount(), 0u);
}

TEST_F(SlicesOverlayDrawingTest, PartsAndTheirAutomaticNeighboursLieOnFlooredViewPixels)
{
    struct Case {
        float zoom;
        platform::Rect slice;
        int first, last; // the outline's columns and rows
        int row;         // a row below the tag
    };
    for (const Case& c : {Case{1, {10, 10, 20, 20}, 10, 30, 28}, Case{2, {10, 10, 20, 20}, 20, 60, 56},
                          Case{0.5f, {11, 11, 21, 21}, 5, 16, 10}}) {
        SCOPED_TRACE(c.zoom);
        open({60, 50}, c.zoom);
        add(c.slice, QStringLiteral("A"));
        slices->deselect();
        grab(QStringLiteral("slices-part-zoom-%1.png").arg(c.zoom));
        for (int i = c.first; i <= c.last; ++i) {
            EXPECT_EQ(at(i, c.first), kSliceGreen) << i;
            EXPECT_EQ(at(i, c.last), kSliceGreen) << i;
            EXPECT_EQ(at(c.first, i), kSliceGreen) << i;
            EXPECT_EQ(at(c.last, i), kSliceGreen) << i;
        }
        if (c.zoom >= 1) {
            EXPECT_EQ(at(c.first - 1, c.row), kWhite);
            EXPECT_EQ(at(c.first + 1, c.row), kWhite);
            EXPECT_EQ(at(c.last - 1, c.row), kWhite);
        } else {
            // The tag's box fills the part from its first pixel inside.
            EXPECT_EQ(at(c.first - 1, c.row), kWhite);
            EXPECT_LT(qRed(at(c.first + 1, c.row)), 100);
        }
        EXPECT_EQ(at(c.last + 1, c.row), kWhite);
        // The automatic slice below dots its right edge on x = last, from
        // y = last down.
        EXPECT_EQ(at(c.last, c.last + 1), kSliceGreen);
        EXPECT_EQ(at(c.last, c.last + 2), kWhite);
        EXPECT_EQ(at(c.last, c.last + 3), kSliceGreen);
        documents.clear();
    }
}

TEST_F(SlicesOverlayDrawingTest, TagsNumberTheVisiblePartsOfASliceAndStopAtTheirEdges)
{
    open({80, 40});
    add({10, 10, 50, 10}, QStringLiteral("Name"));
    add({20, 10, 10, 10}, QStringLiteral("Top1"));
    add({40, 10, 10, 10}, QStringLiteral("Top2"));
    add({10, 25, 40, 12}, QString(""));
    slices->deselect();
    grab(QStringLiteral("slices-tags.png"));

    for (const char* made : {"Name.1", "Name.2", "Name.3", "Top1", "Top2", "ERROR NO NAME"})
        EXPECT_TRUE(slices->cachedStringTexture(QString::fromLatin1(made))) << made;
    EXPECT_FALSE(slices->cachedStringTexture(QStringLiteral("Name")));
    EXPECT_FALSE(slices->cachedStringTexture(QStringLiteral("Name.4")));

    // Each part's tag from its first pixel inside the outline: 9 × 9 pixels
    // of the label (the part is 10 wide), over the white image.
    const struct {
        const char* tag;
        int x0;
    } parts[] = {{"Name.1", 10}, {"Top1", 20}, {"Name.2", 30}, {"Top2", 40}, {"Name.3", 50}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.tag);
        const ZVSliceStringTexture* tag = slices->cachedStringTexture(QString::fromLatin1(part.tag));
        ASSERT_TRUE(tag);
        ASSERT_GT(tag->texSize().width, 9);
        ASSERT_GT(tag->texSize().height, 9);
        const QImage& label = tag->lastBitmapRep();
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 9; ++i) {
                const QRgb p = label.pixel(i, j); // premultiplied
                const QRgb shown = at(part.x0 + 1 + i, 11 + j);
                const int expected = qRed(p) + 255 - qAlpha(p);
                ASSERT_NEAR(qRed(shown), expected, 2) << i << ", " << j;
            }
        // The outline closes the part: the tag is cut there.
        EXPECT_EQ(at(part.x0 + 10, 15), kSliceGreen);
        EXPECT_EQ(at(part.x0 + 5, 20), kSliceGreen);
    }
    // The nameless slice's tag, its box dark over the white image.
    EXPECT_LT(qRed(at(11, 26)), 100);
}

TEST_F(SlicesOverlayDrawingTest, SelectedSlicesAreOutlinedDashedWithEightKnobsOverEverything)
{
    open({60, 50});
    const ZVSliceRecord::Pointer slice = add({10, 10, 40, 30}, QStringLiteral("S"));
    grab(QStringLiteral("slices-selected.png"));
    // Black under 0x0707 (three on, five off) in the slice colour, the count
    // from the top-left corner; knobs cover the corners and the middles.
    for (int x = 16; x <= 24; ++x)
        EXPECT_EQ(at(x, 10), (x - 10) % 8 < 3 ? kSliceGreen : kBlack) << x;
    const QRgb knobCentre = qRgb(40, 40, 40);
    for (const QPoint centre : {QPoint(10, 10), QPoint(10, 26), QPoint(10, 40), QPoint(50, 10), QPoint(50, 26),
                                QPoint(50, 40), QPoint(30, 10), QPoint(30, 40)}) {
        EXPECT_EQ(at(centre.x(), centre.y()), knobCentre) << centre.x() << ", " << centre.y();
        EXPECT_EQ(at(centre.x() + 2, centre.y() + 2), kWhite);
        EXPECT_EQ(at(centre.x() - 5, centre.y() - 5), knobCentre);
        EXPECT_EQ(at(centre.x() + 5, centre.y() + 5), knobCentre);
    }
    EXPECT_FALSE(slices->knobImage().isNull());

    // A modal operation turns all of it off.
    chain()->addDelegate(std::make_shared<PreviewBlocker>(), 10, QStringLiteral("BLOCKER"));
    grab();
    EXPECT_EQ(at(1, 0), kWhite);
    EXPECT_EQ(at(10, 10), kWhite);
    EXPECT_EQ(at(18, 10), kWhite);
    chain()->removeDelegateWithName(QStringLiteral("BLOCKER"));
    grab();
    EXPECT_EQ(at(10, 10), knobCentre);
    (void)slice;
}

TEST_F(SlicesOverlayDrawingTest, ASelectedSliceAtTheFarEdgesEndsAPixelShort)
{
    open({100, 80});
    add({40, 30, 60, 50}, QStringLiteral("Edge"));
    grab(QStringLiteral("slices-selected-edge.png"));
    // The right side lies on column 99 and the bottom on row 79, both inside
    // the view; the dashes count 59 along the top, then down and back.
    const auto dashed = [](int counter) { return counter % 8 < 3 ? kSliceGreen : kBlack; };
    for (int y = 36; y <= 44; ++y)
        EXPECT_EQ(at(99, y), dashed(59 + y - 30)) << y;
    for (int x = 77; x <= 92; ++x)
        EXPECT_EQ(at(x, 79), dashed(59 + 49 + 99 - x)) << x;
}

TEST_F(SlicesOverlayDrawingTest, ASelectedSliceOutsideTheVisibleAreaGetsNoKnobs)
{
    open({3000, 100}, 1, {500, 300});
    const platform::Rect visible = ZVSlicesController::cullingRect(view->frame(), view->visibleRect(), 1);
    // Beyond the culling rectangle on whichever side has room.
    const double x = visible.origin.x > 30 ? 0 : visible.size.width * 2 + 10;
    ASSERT_LT(x + 10, 3000);
    add({x, 40, 10, 10}, QStringLiteral("Far"));
    grab();
    EXPECT_TRUE(slices->knobImage().isNull());
    // The part's tag is not made either.
    EXPECT_FALSE(slices->cachedStringTexture(QStringLiteral("Far")));
}

TEST_F(SlicesOverlayDrawingTest, ClosingTheWindowDropsTheImagesOfItsView)
{
    open({60, 50});
    add({10, 10, 20, 20}, QStringLiteral("Kept"));
    grab();
    ASSERT_FALSE(slices->knobImage().isNull());
    ASSERT_TRUE(slices->cachedStringTexture(QStringLiteral("Kept")));
    const std::shared_ptr<ZVSlicesController> keep =
        std::static_pointer_cast<ZVSlicesController>(slices->shared_from_this());
    document->removeWindowController(controller);
    EXPECT_TRUE(slices->knobImage().isNull());
    EXPECT_EQ(slices->stringTextureCount(), 0u);
}

TEST_F(SlicesOverlayDrawingTest, ANewSliceColourShowsAtTheNextFrame)
{
    open({40, 30});
    grab();
    ASSERT_EQ(at(1, 0), kSliceGreen);
    platform::UserDefaults::standardUserDefaults().setObject(
        platform::archiveColor({platform::DeviceRGBColorSpace, 1, 0, 0, 1}), "ZVSlicesColorKey");
    grab();
    EXPECT_EQ(at(1, 0), qRgb(255, 0, 0));
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("ZVSlicesColorKey");
    EXPECT_EQ(ZVSlicesController::sliceColor(), QColor::fromRgbF(244.0f / 255, 179.0f / 255, 60.0f / 255));
}

// The colour is kept for every controller of the process; one chosen while
// none lives reaches the next.
TEST(SlicesColour, AColourChosenWithNoControllerReachesTheNext)
{
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    {
        const auto controller = std::make_shared<ZVSlicesController>();
        EXPECT_EQ(ZVSlicesController::sliceColor(), QColor::fromRgbF(244.0f / 255, 179.0f / 255, 60.0f / 255));
    }
    defaults.setObject(platform::archiveColor({platform::DeviceRGBColorSpace, 0, 0, 1, 1}), "ZVSlicesColorKey");
    const auto next = std::make_shared<ZVSlicesController>();
    EXPECT_EQ(ZVSlicesController::sliceColor(), QColor::fromRgbF(0, 0, 1, 1));
    defaults.removeObjectForKey("ZVSlicesColorKey");
    EXPECT_EQ(ZVSlicesController::sliceColor(), QColor::fromRgbF(244.0f / 255, 179.0f / 255, 60.0f / 255));
}

} // namespace

}  // namespace SlicesOverlayDrawingTest
