// The Curves palette on the real widgets over the adjustments' two-layer
// document: the opening's one preview and histogram, the channel selector
// and markers, the preview trigger, Reset, OK and Cancel.
#include "AdjustmentPalettesTestSupport.h"
#include "CurvesViewTestSupport.h"

#include "controls/ZVPlatformMatrix.h"

#include "support/TestEnvironment.h"

#include <QTest>

namespace ZVCurvesPaletteTest {

namespace {

using namespace adjustmentstest;
using namespace curvestest;
using Points = std::vector<QPointF>;

// The helpers reach the controls through the manager, and the tests call them from inside the
// callback given to runPalette, while the palette is open. A failed ASSERT there leaves just the
// callback: its closing click is skipped, and the test body carries on once runPalette returns.
class CurvesPaletteTest : public AdjustmentPaletteFixture {
protected:
    using AdjustmentPaletteFixture::click;
    // Declaring this overload would hide the fixture's click for buttons by name, which the using
    // line prevents. The inner call is qualified because an unqualified click would find the
    // class's own overloads and not the one in curvestest.
    static void click(ZVCurvesView& on, QPointF level) { curvestest::click(on, level); }
    const ZVEffectFilterManager::Palette& controls() const { return palette(Block::Curves); }
    ZVCurvesView& view() const { return *manager()->curves_controls().view; }
    // The tags of the markers shown.
    QList<int> shownMarkers() const
    {
        // isHidden looks at the marker's own flag, not at whether its parents show. Comparing the
        // whole list, {100} for the composite or {101} for red, also proves the other markers
        // hidden.
        QList<int> tags;
        for (QWidget* marker : manager()->curves_controls().markers)
            if (!marker->isHidden())
                tags << marker->property("tag").toInt();
        return tags;
    }
    void chooseChannel(int channel) const
    {
        // The channel number serves as the column in the selector's first row. A mouse click is
        // sent, so the selector's own action does the switching.
        ZVPlatformMatrix* selector = manager()->curves_controls().channelSelector;
        QTest::mouseClick(selector, Qt::LeftButton, {}, selector->cellFrameAtRow(0, channel).center().toPoint());
    }
    // The green curve turned upside down: its table is 255 − x.
    void invertGreen() const
    {
        chooseChannel(ZVCurveGreen);
        // Green must be chosen first, as a press edits the active channel. The press at (0, 5) is
        // within 15 of the first point and takes it; at (0, 255) the curve is flat at 255. The
        // press at (250, 250) then finds the last point, still at (255, 255).
        drag(view(), {0, 5}, {{0, 255}});
        // Level 255 lies in the view's pseudo-outside margin, where a hover changes nothing.
        drag(view(), {250, 250}, {{255, 0}});
    }
};

TEST_F(CurvesPaletteTest, OpeningPreviewsTheIdentityOnceAndBuildsTheHistogramOnce)
{
    runPalette("Curves", [&] {
        ASSERT_EQ(manager()->previews.size(), 1u) << "before the modal run";
        ASSERT_EQ(manager()->previews[0].size(), 1u);
        EXPECT_EQ(manager()->previews[0][0]->name(), "ZVCurvesFilter");
        for (const auto& points : manager()->curves_lastPointsDone())
            ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(view().activeChannel(), ZVCurveComposite);
        EXPECT_EQ(shownMarkers(), QList<int>{100});
        EXPECT_FALSE(manager()->curves_needToSetCIImage());
        ASSERT_FALSE(view().histogramImage(ZVCurveComposite).isNull());
        // The cache key changes when an image is replaced or written to, so an equal key later
        // shows that the histogram was not rebuilt, which equal pixels could not show.
        const qint64 built = view().histogramImage(ZVCurveComposite).cacheKey();
        // The identity values: every entry is its own level.
        const QImage identity = rendered(previewImage());
        drain();
        EXPECT_EQ(manager()->previews.size(), 1u) << "the follow-up finds nothing new";

        // (100, 110) lies 10 above the diagonal, near enough to add a point there. The drag
        // presses on that same spot, so with the opening the count goes 1, 2, 3.
        click(view(), {100, 110});
        drag(view(), {100, 110}, {{100, 180}});
        drain();
        EXPECT_EQ(manager()->previews.size(), 3u) << "the add and the drag step; the press moved nothing";
        EXPECT_EQ(view().histogramImage(ZVCurveComposite).cacheKey(), built) << "built once";
        EXPECT_NE(rendered(previewImage()), identity);
        controls().panel->repaint();
        EXPECT_TRUE(zvtest::saveScreenshot(controls().panel->grab().toImage(), QStringLiteral("curves-palette")));
        click(controls().cancelButton);
    });
}

TEST_F(CurvesPaletteTest, ChoosingRedShowsItsMarkerAndEditsOnlyRed)
{
    runPalette("Curves", [&] {
        chooseChannel(ZVCurveRed);
        EXPECT_EQ(view().activeChannel(), ZVCurveRed);
        EXPECT_EQ(shownMarkers(), QList<int>{101});
        click(view(), {100, 110});
        EXPECT_EQ(pointsOf(view(), ZVCurveRed), (Points{{0, 0}, {100, 110}, {255, 255}}));
        EXPECT_EQ(pointsOf(view(), ZVCurveComposite), (Points{{0, 0}, {255, 255}}));
        drain();
        EXPECT_EQ(manager()->curves_lastPointsDone()[ZVCurveRed].size(), 3u) << "previewed";
        click(controls().cancelButton);
    });
}

TEST_F(CurvesPaletteTest, ResetReturnsEveryChannelToTheDiagonalAndPreviewsOnlyAfterAChange)
{
    runPalette("Curves", [&] {
        drain();
        click(controls().resetButton);
        drain();
        EXPECT_EQ(manager()->previews.size(), 1u) << "nothing had changed";

        // Two channels are bent, so a reset of the active one alone would fail. The count is read
        // after draining, so the one extra preview expected below can come from the reset alone.
        click(view(), {60, 70});
        chooseChannel(ZVCurveBlue);
        click(view(), {200, 190});
        drain();
        const std::size_t previews = manager()->previews.size();
        click(controls().resetButton);
        drain();
        EXPECT_EQ(manager()->previews.size(), previews + 1);
        for (int channel = 0; channel < kCurveChannelCount; ++channel)
            EXPECT_EQ(pointsOf(view(), channel), (Points{{0, 0}, {255, 255}})) << channel;
        // The view's own resetCurves keeps the active channel, so going back to the composite is
        // the palette's part of the reset.
        EXPECT_EQ(view().activeChannel(), ZVCurveComposite);
        EXPECT_EQ(shownMarkers(), QList<int>{100});
        // A widget has focus only in an active window, so the second condition lets the test pass
        // on a display that does not activate the panel.
        EXPECT_TRUE(view().hasFocus() || !controls().panel->isActiveWindow());
        click(controls().cancelButton);
    });
}

TEST_F(CurvesPaletteTest, AMoveKeepingTheChecksumStillPreviews)
{
    runPalette("Curves", [&] {
        click(view(), {100, 110});
        drain();
        const std::size_t previews = manager()->previews.size();
        // The checksum adds up x and y. Moving (100, 110) to (105, 105) keeps the sum at 210, so a
        // preview that looked for changes by checksum alone would miss this move.
        const float checksum = view().checksumForChannel(ZVCurveComposite);
        drag(view(), {100, 110}, {{105, 105}});
        drain();
        EXPECT_FLOAT_EQ(view().checksumForChannel(ZVCurveComposite), checksum);
        EXPECT_EQ(manager()->previews.size(), previews + 1) << "the drag step";
        EXPECT_EQ(manager()->curves_lastPointsDone()[ZVCurveComposite][1].x, 105.0f);
        click(controls().cancelButton);
    });
}

TEST_F(CurvesPaletteTest, AChangeMadeDuringAPreviewIsPreviewedByTheFollowUp)
{
    runPalette("Curves", [&] {
        // Draining first uses up the follow-up of the opening, so that the counts below belong to
        // the press at (60, 70).
        drain();
        // As an edit would, while the press that previews is still down.
        manager()->duringNextPreview = [&] {
            // The notification arrives while the preview started by the press is still running. It
            // must not start a second one inside the first, so green is recorded with its old two
            // points until the follow-up runs.
            view().setPoints({{0, 0}, {100, 110}, {255, 255}}, ZVCurveGreen);
            platform::NotificationCenter::defaultCenter().postNotification(ZVCurvesView::ValuesChangedNotification,
                                                                           &view());
        };
        click(view(), {60, 70});
        EXPECT_EQ(manager()->previews.size(), 2u) << "the change inside found a preview running";
        EXPECT_EQ(manager()->curves_lastPointsDone()[ZVCurveGreen].size(), 2u);
        drain();
        EXPECT_EQ(manager()->previews.size(), 3u);
        EXPECT_EQ(manager()->curves_lastPointsDone()[ZVCurveGreen].size(), 3u) << "the follow-up caught it";
        click(controls().cancelButton);
    });
}

TEST_F(CurvesPaletteTest, OKAfterEditingGreenCommitsTheLastPreviewAsOneStep)
{
    const std::vector<std::uint8_t> before = bytes();
    const std::vector<std::uint8_t> under = bytesOf(*bottom);
    QImage shown;
    runPalette("Curves", [&] {
        invertGreen();
        // Both drags must be previewed before the image is taken, because the commit is compared
        // with this image after the palette has closed.
        drain();
        ASSERT_EQ(pointsOf(view(), ZVCurveGreen), (Points{{0, 255}, {255, 0}}));
        shown = rendered(previewImage());
        click(controls().okButton);
    });
    platform::RunLoop::runPendingActionsForTesting();
    ASSERT_EQ(manager()->commits.size(), 1u);
    EXPECT_EQ(manager()->commits[0][0]->name(), "ZVCurvesFilter");
    // The bytes run blue, green, red, while colourAt gives red first, hence p[2] against c[0]. A
    // green of 100 should become 155. Pixels that are not opaque are left out; at full alpha
    // premultiplied and plain values agree.
    expectCommitOfPreview(shown, "Curves", before, under, [&](int x, int y, const std::uint8_t* p) {
        const auto c = colourAt(x, y);
        if (c[3] != 255)
            return;
        EXPECT_NEAR(p[1], 255 - c[1], 1) << "green inverted, " << x << "," << y;
        EXPECT_NEAR(p[2], c[0], 1) << "red kept";
        EXPECT_NEAR(p[0], c[2], 1) << "blue kept";
    });
}

TEST_F(CurvesPaletteTest, CancelLeavesTheLayerAsItWas)
{
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Curves", [&] {
        invertGreen();
        drain();
        EXPECT_TRUE(layer->layerEditor());
        click(controls().cancelButton);
    });
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_TRUE(manager()->commits.empty());
    // The preview must leave nothing behind on Cancel: same bytes, no undo step and no layer
    // editor, although one existed while the palette was open.
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(undo().canUndo());
    EXPECT_EQ(layer->layerEditor(), nullptr);
    runPalette("Curves", [&] {
        EXPECT_EQ(pointsOf(view(), ZVCurveGreen), (Points{{0, 0}, {255, 255}})) << "each opening starts anew";
        EXPECT_EQ(view().activeChannel(), ZVCurveComposite);
        click(controls().cancelButton);
    });
}

} // namespace

}  // namespace ZVCurvesPaletteTest
