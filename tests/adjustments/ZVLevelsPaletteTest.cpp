// The Levels palette on the real widgets over the adjustments' two-layer
// document: the opening's one preview and histogram, the value fields, drags
// on the point slider, OK, Cancel and Reset.
#include "AdjustmentPalettesTestSupport.h"

#include "adjustments/ZVLevelsHistogramView.h"
#include "adjustments/ZVLevelsSliderView.h"
#include "controls/UmbraTextField.h"
#include "controls/UmbraThreadlessProgressIndicator.h"

#include "support/TestEnvironment.h"

#include <QMouseEvent>

#include <cmath>

namespace ZVLevelsPaletteTest {

namespace {

using namespace adjustmentstest;

// Each test passes runPalette a body that works the open palette and ends by clicking OK or
// Cancel, so checks on commits, undo and dropped caches stand after that call. The helpers read
// the manager's real widgets each time they are called, while drag() feeds the slider mouse events
// as a user would.
class LevelsPaletteTest : public AdjustmentPaletteFixture {
protected:
    const ZVEffectFilterManager::Palette& controls() const { return palette(Block::Levels); }
    ZVLevelsSliderView* slider() const { return manager()->levels_controls().sliderView; }
    ZVLevelsHistogramView* histogram() const { return manager()->levels_controls().histogramView; }
    QStringList fields() const
    {
        const auto& c = manager()->levels_controls();
        return {c.blackValueField->stringValue(), c.grayValueField->stringValue(), c.whiteValueField->stringValue()};
    }

    // A press 3 into a triangle at `from`, moves to `to`, a release; y up.
    void drag(float from, const std::vector<float>& to)
    {
        // The events carry y from the top, so height - 5 puts the pointer 5 above the slider's
        // bottom edge. Draining after every event lets queued work finish before the next move,
        // which the tests that count previews per move rely on.
        const auto send = [&](QEvent::Type type, float x) {
            const QPointF local(x, slider()->height() - 5.0);
            // On a release the button that went up is no longer among the held ones, so buttons()
            // must be empty while button() still names the left one.
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, local, slider()->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(slider(), &event);
            drain();
        };
        send(QEvent::MouseButtonPress, from);
        for (const float x : to)
            send(QEvent::MouseMove, x);
        // With no moves the release falls where the press was; to.back() on an empty vector would
        // be undefined.
        send(QEvent::MouseButtonRelease, to.empty() ? from : to.back());
    }

    // The fixture layer's buckets of 256, each pixel weighing its alpha, scaled so
    // the tallest of any channel is 255.
    static HistogramHeights expectedHeights(const std::function<bool(int, int)>& counted)
    {
        // An independent count to hold against the palette's histogram. `counted` picks the pixels
        // that take part. At least one of them needs a nonzero alpha, since the heights are
        // divided by the tallest bucket.
        std::array<std::array<double, 256>, 3> counts{};
        double tallest = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                if (!counted(x, y))
                    continue;
                const auto c = colourAt(x, y);
                for (std::size_t k = 0; k < 3; ++k) {
                    // The colour as the premultiplied bytes keep it.
                    const double stored = c[3] == 255 ? c[k] : std::lround(c[k] * c[3] / 255.0) * 255.0 / c[3];
                    // A colour of 200 at alpha 100 is stored as 78, reads back as 198.9 and lands
                    // in bucket 199. An opaque 255 scales to 256, one past the last bucket, and
                    // the minimum brings it back to 255.
                    const auto bucket = std::size_t(std::min(255.0, std::floor(stored / 255.0 * 256.0)));
                    // The weight is the pixel's coverage, so alpha 100 adds about 0.39. The +=
                    // yields the new count, and one maximum runs over all three channels, which
                    // keeps their heights comparable with each other.
                    tallest = std::max(tallest, counts[k][bucket] += c[3] / 255.0);
                }
            }
        HistogramHeights heights{};
        for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t i = 0; i < 256; ++i)
                heights[k][i] = std::uint8_t(std::lround(counts[k][i] / tallest * 255));
        return heights;
    }
    // A difference of 1 is allowed because both sides round their heights to whole bytes.
    static void expectHeights(const HistogramHeights& got, const HistogramHeights& expected)
    {
        for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t i = 0; i < 256; ++i)
                EXPECT_NEAR(got[k][i], expected[k][i], 1) << "channel " << k << " bucket " << i;
    }
};

TEST_F(LevelsPaletteTest, OpeningPreviewsOnceAtTheOpeningPointsAndBuildsTheHistogramOfTheLayerAsItWas)
{
    runPalette("Levels", [&] {
        ASSERT_EQ(manager()->previews.size(), 1u) << "before the modal run";
        ASSERT_EQ(manager()->previews[0].size(), 1u);
        EXPECT_EQ(manager()->previews[0][0]->name(), "ZVLevelsFilter");
        // The points are kept as fractions of 255. The comparison is exact, so the grey one has to
        // be divided as a float and then widened; 128 / 255.0 in double would be a different
        // number.
        EXPECT_EQ(manager()->levels_lastDone(), (std::array<double, 3>{0, double(128 / 255.0f), 1}));
        EXPECT_EQ(fields(), (QStringList{"Black: 0", "Gray: 128", "White: 255"}));
        ASSERT_TRUE(histogram()->heights());
        expectHeights(*histogram()->heights(), expectedHeights([](int, int) { return true; }));
        EXPECT_FALSE(manager()->levels_controls().spinner->isVisible()) << "stopped by the build";
        // A QImage's cache key changes when its pixels are modified or the image is replaced, so
        // an equal key later proves that nothing was rebuilt.
        const qint64 built = histogram()->histogramImage(0).cacheKey();

        // A later preview keeps the opening's histogram.
        drag(258, {158});
        // The press at 258 is 3 into white's triangle at 255, so the move to 158 puts white at
        // 155. Grey keeps its share of the span, 155 × 128 / 255 = 77.8, which the field shows as
        // 77.
        EXPECT_EQ(manager()->previews.size(), 2u);
        EXPECT_EQ(histogram()->histogramImage(0).cacheKey(), built);
        EXPECT_EQ(fields(), (QStringList{"Black: 0", "Gray: 77", "White: 155"}));
        EXPECT_TRUE(zvtest::saveScreenshot(controls().panel->grab().toImage(), QStringLiteral("levels-palette")));

        // The test sets the point directly and then asks for the field update itself. 127.6 tells
        // truncation from rounding, which would give 128.
        slider()->setGrayPointValue(127.6f);
        manager()->levels_updateSliderValueField();
        EXPECT_EQ(fields()[1], "Gray: 127") << "truncated";
        click(controls().cancelButton);
    });
}

TEST_F(LevelsPaletteTest, ASelectionLimitsTheCounts)
{
    // The selection takes columns 0 to 7, so the predicate looks at x alone.
    select({0, 0, 8, 16});
    runPalette("Levels", [&] {
        ASSERT_TRUE(histogram()->heights());
        expectHeights(*histogram()->heights(), expectedHeights([](int x, int) { return x < 8; }));
        click(controls().cancelButton);
    });
}

TEST_F(LevelsPaletteTest, EveryDragStepSendsTheActionAndOnlyAChangePreviews)
{
    runPalette("Levels", [&] {
        drain(); // the opening preview's follow-up
        // Both counts start after the drain; otherwise work left over from the opening would be
        // added to the drag's.
        const int before = manager()->count("levels_sliderAction:");
        const std::size_t previews = manager()->previews.size();
        drag(258, {258, 258});
        EXPECT_EQ(manager()->count("levels_sliderAction:") - before, 2) << "each move sends it";
        EXPECT_EQ(manager()->previews.size(), previews) << "nothing changed";
        // The first move brings black from 0 to 20 and previews; the second repeats the position
        // and adds no preview.
        drag(3, {23, 23});
        EXPECT_EQ(manager()->previews.size(), previews + 1);
        EXPECT_FLOAT_EQ(slider()->blackPointValue(), 20);
        click(controls().resetButton);
        drain();
        EXPECT_EQ(fields(), (QStringList{"Black: 0", "Gray: 128", "White: 255"}));
        // Reset changes the points back from black 20, so it counts as a change and adds one
        // preview.
        EXPECT_EQ(manager()->previews.size(), previews + 2);
        click(controls().cancelButton);
    });
}

TEST_F(LevelsPaletteTest, OKCommitsOneStepEqualToTheLastPreviewAndDropsTheHistogram)
{
    // Both layers are copied before the palette opens, so the commit can be compared with the
    // edited layer's old pixels and the one below can be shown to be untouched.
    const std::vector<std::uint8_t> before = bytes();
    const std::vector<std::uint8_t> under = bytesOf(*bottom);
    QImage shown;
    runPalette("Levels", [&] {
        drag(3, {53}); // black 50
        drain();
        // The preview has to be rendered before OK is clicked, as it is the picture the commit is
        // measured against.
        shown = rendered(previewImage());
        click(controls().okButton);
    });
    // Actions still queued when the modal run ends are carried out here, before the commit and the
    // caches are examined.
    platform::RunLoop::runPendingActionsForTesting();
    ASSERT_EQ(manager()->commits.size(), 1u);
    EXPECT_EQ(manager()->commits[0][0]->name(), "ZVLevelsFilter");
    EXPECT_FALSE(histogram()->hasHistogram());
    expectCommitOfPreview(shown, "Levels", before, under, [&](int x, int y, const std::uint8_t* p) {
        const auto c = colourAt(x, y);
        // The bytes run B, G, R, A, so p[2] is red. Translucent pixels are left out because
        // premultiplied rounding can lift them over the limit: red 50 at alpha 100 is stored as 20
        // and reads back as 51.
        if (c[3] == 255 && c[0] <= 50)
            EXPECT_EQ(p[2], 0) << "red at or below black is black, " << x << "," << y;
    });
}

TEST_F(LevelsPaletteTest, OKOnTheUntouchedPaletteMovesNoByteByMoreThanOne)
{
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Levels", [&] { click(controls().okButton); });
    platform::RunLoop::runPendingActionsForTesting();
    const std::vector<std::uint8_t> out = bytes();
    ASSERT_EQ(out.size(), before.size());
    // The midtone weight only darkens, by half a level at most (the filter
    // test measures it before the rounding to bytes).
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Together the two expectations allow each byte, alpha included, to stay as it was or to
        // drop by exactly one.
        EXPECT_LE(std::abs(int(out[i]) - int(before[i])), 1) << i;
        EXPECT_LE(out[i], before[i]) << i;
    }
}

TEST_F(LevelsPaletteTest, CancelLeavesTheLayerAndEmptiesTheCachesAndTheNextOpeningBuildsAnew)
{
    const std::vector<std::uint8_t> before = bytes();
    qint64 first = 0;
    runPalette("Levels", [&] {
        drag(258, {200});
        // The key is a plain number, so it can still be compared after Cancel has dropped the
        // image it came from.
        first = histogram()->histogramImage(0).cacheKey();
        click(controls().cancelButton);
    });
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_TRUE(manager()->commits.empty());
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(undo().canUndo());
    EXPECT_FALSE(histogram()->hasHistogram());
    runPalette("Levels", [&] {
        EXPECT_TRUE(histogram()->hasHistogram());
        EXPECT_NE(histogram()->histogramImage(0).cacheKey(), first);
        // White was left at 197 by the cancelled drag, so 255 here shows that the opening sets the
        // points afresh.
        EXPECT_EQ(slider()->whitePointValue(), 255.0f) << "each opening starts at 0, 128, 255";
        click(controls().cancelButton);
    });
}

} // namespace

}  // namespace ZVLevelsPaletteTest
