// The marching ants: the rectangles of the outline, the brush and its
// opacity, the drawing in the overlay, the phase clock and the dissolve.

#include "SelectionTestSupport.h"

#include <QImage>
#include <QPainter>

#include <set>
#include <utility>

namespace ZVSelectionControllerAntsTest {

namespace {

using platform::Point;
using platform::Rect;

class ZVSelectionControllerAnts : public selectiontest::SelectionFixture {
protected:
    void SetUp() override
    {
        SelectionFixture::SetUp();
        selection->setAnimationEnvironment({[this] { return now; }, [this] { return modal; }});
    }

    // The overlay as its view paints it: y up from the lower-left corner.
    QImage drawOverlay(const Rect& dirty = {0, 0, kOverlaySize, kOverlaySize})
    {
        QImage image(kOverlaySize, kOverlaySize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setTransform(QTransform(1, 0, 0, -1, 0, kOverlaySize));
        EXPECT_FALSE(selection->drawInOverlayWindowPointerRect(painter, dirty));
        return image;
    }

    // The painted pixels as (x, y) of the overlay, y up.
    static std::set<std::pair<int, int>> paintedPixels(const QImage& image)
    {
        std::set<std::pair<int, int>> pixels;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    pixels.insert({x, image.height() - 1 - y});
        return pixels;
    }

    static constexpr int kOverlaySize = 40;
    double now = 1000;
    bool modal = false;
};

TEST(ZVSelectionAntsRectangles, EachKindIsOneOverlayPixelInsideTheSelectedPixel)
{
    // The selected pixel (3, 2); its neighbour outside on each side.
    struct Case {
        ZVSelectionEdge edge;
        Point offset;
        double zoom;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {{ZVSelectionEdge::kLeft, 0, 2, 2}, {0, 0}, 1, QRect(3, 2, 1, 1)},
        {{ZVSelectionEdge::kLeft, 0, 2, 2}, {0, 0}, 2, QRect(6, 4, 1, 2)},
        {{ZVSelectionEdge::kRight, 0, 4, 2}, {0, 0}, 1, QRect(3, 2, 1, 1)},
        {{ZVSelectionEdge::kRight, 0, 4, 2}, {0, 0}, 2, QRect(7, 4, 1, 2)},
        {{ZVSelectionEdge::kAbove, 0, 3, 3}, {0, 0}, 1, QRect(3, 2, 1, 1)},
        {{ZVSelectionEdge::kAbove, 0, 3, 3}, {0, 0}, 2, QRect(6, 5, 2, 1)},
        {{ZVSelectionEdge::kBelow, 0, 3, 1}, {0, 0}, 1, QRect(3, 2, 1, 1)},
        {{ZVSelectionEdge::kBelow, 0, 3, 1}, {0, 0}, 2, QRect(6, 4, 2, 1)},
        // The mask's offset places the records; a zoom of 0.5 rounds halves up.
        {{ZVSelectionEdge::kLeft, 0, 0, 0}, {2, 2}, 1, QRect(3, 2, 1, 1)},
        {{ZVSelectionEdge::kBelow, 0, 3, 1}, {0, 0}, 0.5, QRect(2, 1, 0, 1)},
    };
    for (const Case& c : cases) {
        const std::vector<QRect> rects = ZVSelectionController::selectionRectangles({&c.edge, 1}, c.offset, c.zoom);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0], c.expected) << "kind " << c.edge.kind << " at zoom " << c.zoom;
    }
}

TEST(ZVSelectionAntsOpacity, DissolveDimsTheAntsToAFifth)
{
    EXPECT_DOUBLE_EQ(ZVSelectionController::selectionOpacityForDissolveProgress(0), 1.0);
    EXPECT_DOUBLE_EQ(ZVSelectionController::selectionOpacityForDissolveProgress(100), 0.2);
    EXPECT_DOUBLE_EQ(ZVSelectionController::selectionOpacityForDissolveProgress(50), 0.6);
    // The full-opacity brush is one shared pattern; others are made anew.
    const QBrush shared = ZVSelectionController::selectionPatternColor();
    EXPECT_EQ(ZVSelectionController::selectionPatternColorWithOpacity(1.0).textureImage().cacheKey(),
              shared.textureImage().cacheKey());
    const QImage faded = ZVSelectionController::selectionPatternColorWithOpacity(0.2).textureImage();
    EXPECT_NE(faded.cacheKey(), shared.textureImage().cacheKey());
    EXPECT_NEAR(qAlpha(faded.pixel(0, 0)), 51, 1);
    // The pattern's rows repeat with a period that divides the phase's 16 steps.
    const QImage pattern = ZVSelectionController::selectionPatternImage();
    EXPECT_EQ(16 % pattern.height(), 0);
}

TEST_F(ZVSelectionControllerAnts, TheOutlineIsDrawnInsideTheSelectionInTheOverlay)
{
    selection->selectRect({2, 2, 3, 3}, 0);
    // The overlay point of (0, 0) is (10, 20): the ring of pixels (12…14, 22…24).
    std::set<std::pair<int, int>> ring;
    for (int x = 12; x <= 14; ++x)
        for (int y = 22; y <= 24; ++y)
            if (x != 13 || y != 23)
                ring.insert({x, y});
    const QImage full = drawOverlay();
    EXPECT_EQ(paintedPixels(full), ring);
    for (const auto& [x, y] : ring)
        EXPECT_EQ(qAlpha(full.pixel(x, kOverlaySize - 1 - y)), 255);

    // A repaint of part of the overlay gives the same pixels there.
    const QImage part = drawOverlay({12, 22, 1, 3});
    for (const auto& [x, y] : paintedPixels(part))
        EXPECT_EQ(part.pixel(x, kOverlaySize - 1 - y), full.pixel(x, kOverlaySize - 1 - y));
    EXPECT_TRUE(paintedPixels(part).count({12, 23}));

    // At zoom 2 the ring is two overlay pixels per image pixel, one thick.
    view.viewZoom = 2;
    EXPECT_EQ(paintedPixels(drawOverlay()).size(), 20u);
}

TEST_F(ZVSelectionControllerAnts, NothingIsDrawnWhenHiddenOrOffTheCanvas)
{
    selection->selectRect({2, 2, 3, 3}, 0);
    selection->setSelectionDrawingDisabled(true);
    EXPECT_TRUE(paintedPixels(drawOverlay()).empty());
    selection->setSelectionDrawingDisabled(false);
    EXPECT_FALSE(paintedPixels(drawOverlay()).empty());

    // Moved beyond the 10 × 8 canvas.
    selection->setMaskOffset({20, 2});
    EXPECT_TRUE(paintedPixels(drawOverlay()).empty());
}

TEST_F(ZVSelectionControllerAnts, DissolvedAntsAreDrawnAtAFifth)
{
    selection->selectRect({2, 2, 3, 3}, 0);
    selection->dissolveSelection();
    now += 1;
    selection->_adjustDissolveSelectionAnimationState();
    ASSERT_EQ(selection->dissolveProgress(), 100.0f);
    // At zoom 2 the corner pixels lie under two records: still drawn once.
    view.viewZoom = 2;
    const QImage image = drawOverlay();
    EXPECT_EQ(paintedPixels(image).size(), 20u);
    ASSERT_FALSE(paintedPixels(image).empty());
    for (const auto& [x, y] : paintedPixels(image))
        EXPECT_NEAR(qAlpha(image.pixel(x, kOverlaySize - 1 - y)), 51, 1) << x << ", " << y;
}

// The outline's pixels are kept from one repaint to the next: after every
// kind of change the drawing equals that of a controller drawing its state
// for the first time.
TEST_F(ZVSelectionControllerAnts, KeptOutlineFollowsEveryChange)
{
    const auto firstDrawing = [this](const Rect& dirty) {
        IMMagickWand other;
        other.setImageSize({10, 8});
        selectiontest::StandInCanvasView otherView;
        otherView.viewZoom = view.viewZoom;
        other.setView(&otherView);
        auto* fresh = static_cast<ZVSelectionController*>(other.selectionController());
        const Rect mask = selection->maskRect();
        fresh->restoreSelectionFromData(
            QByteArray(reinterpret_cast<const char*>(selection->mask()),
                       qsizetype(mask.size.width * mask.size.height)),
            mask, selection->_edgesData());
        fresh->_setSelectionAnimationState(selection->selectionAnimationState() - ZVSelectionController::kPatternPhaseOffset);
        QImage image(kOverlaySize, kOverlaySize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setTransform(QTransform(1, 0, 0, -1, 0, kOverlaySize));
        fresh->drawInOverlayWindowPointerRect(painter, dirty);
        painter.end();
        other.setView(nullptr);
        return image;
    };
    const Rect whole{0, 0, kOverlaySize, kOverlaySize};
    const auto expectFirstDrawing = [&](const char* step, const Rect& dirty) {
        const QImage kept = drawOverlay(dirty);
        EXPECT_FALSE(paintedPixels(kept).empty()) << step;
        EXPECT_EQ(kept, firstDrawing(dirty)) << step;
    };

    selection->selectRect({1, 1, 4, 3}, 0);
    selection->selectRect({3, 2, 4, 4}, 1);
    expectFirstDrawing("first", whole);
    selection->_adjustSelectionAnimationState();
    expectFirstDrawing("after a tick", whole);
    selection->setMaskOffset({1, 0});
    expectFirstDrawing("moved", whole);
    selection->selectRect({0, 5, 2, 2}, 1);
    expectFirstDrawing("another selection", whole);
    view.viewZoom = 2;
    expectFirstDrawing("zoomed", whole);
    expectFirstDrawing("part of the overlay", {14, 24, 9, 5});
    selection->_adjustSelectionAnimationState();
    expectFirstDrawing("part after a tick", {14, 24, 9, 5});
    // A move that leaves the repainted part inside the outline's area.
    selection->setMaskOffset({2, 0});
    expectFirstDrawing("part after a move", {14, 24, 9, 5});

    // Dissolved: the kept outline takes the faint pattern.
    selection->dissolveSelection();
    now += 1;
    selection->_adjustDissolveSelectionAnimationState();
    const QImage faint = drawOverlay();
    ASSERT_FALSE(paintedPixels(faint).empty());
    for (const auto& [x, y] : paintedPixels(faint))
        EXPECT_NEAR(qAlpha(faint.pixel(x, kOverlaySize - 1 - y)), 51, 1) << x << ", " << y;
}

TEST_F(ZVSelectionControllerAnts, EachTickStepsThePhaseAndRedrawsTheOutline)
{
    EXPECT_EQ(selection->selectionAnimationState(), 15);
    EXPECT_FALSE(selection->isSelectionAnimationRunning());
    selection->selectRect({2, 2, 3, 3}, 0);
    EXPECT_TRUE(selection->isSelectionAnimationRunning());

    // The outline's area: overlay (12, 22) less one, 3 + 1 wide and high, grown by 2.
    const Rect outlineArea{9, 19, 8, 8};
    for (int tick = 1; tick <= 17; ++tick) {
        view.overlayRects.clear();
        selection->_adjustSelectionAnimationState();
        const int expected = tick <= 15 ? 15 - tick : 15 - (tick - 16);
        EXPECT_EQ(selection->selectionAnimationState(), expected % 16);
        EXPECT_EQ(selection->_selectionAnimationPatternPhase(), expected % 16 - 6);
        EXPECT_EQ(view.overlayRects, std::vector<Rect>{outlineArea});
    }
    EXPECT_EQ(selection->selectionAnimationState(), 14);

    // A background window's ticks change nothing.
    view.windowIsMain = false;
    view.overlayRects.clear();
    selection->_adjustSelectionAnimationState();
    EXPECT_EQ(selection->selectionAnimationState(), 14);
    EXPECT_TRUE(view.overlayRects.empty());

    // The phase given by the selection tools.
    selection->_setSelectionAnimationState(-6);
    EXPECT_EQ(selection->_selectionAnimationPatternPhase(), -6);
    selection->_setSelectionAnimationState(9);
    EXPECT_EQ(selection->_selectionAnimationPatternPhase(), 9);
}

TEST_F(ZVSelectionControllerAnts, TheClockRunsWhileThereIsSomethingToShow)
{
    struct Redisplay : ZVSelectionAnimationRedisplayDelegate {
        void _selectionAnimationDidAdjustAnimationState() override { ++ticks; }
        int ticks = 0;
    };
    const auto tool = std::make_shared<Redisplay>();

    selection->selectRect({2, 2, 3, 3}, 0);
    selection->deselect();
    EXPECT_FALSE(selection->isSelectionAnimationRunning());

    // A redisplay delegate keeps the clock running without a selection.
    selection->_addSelectionAnimationRedisplayDelegate(tool);
    selection->_checkAnimationAfterSelectionChange();
    EXPECT_TRUE(selection->isSelectionAnimationRunning());
    selection->_adjustSelectionAnimationState();
    EXPECT_EQ(tool->ticks, 1);
    selection->_removeSelectionAnimationRedisplayDelegate(tool.get());
    selection->_checkAnimationAfterSelectionChange();
    EXPECT_FALSE(selection->isSelectionAnimationRunning());

    // Paused: a new selection does not start it; resuming does.
    selection->pauseSelectionAnimation();
    selection->selectRect({2, 2, 3, 3}, 0);
    EXPECT_FALSE(selection->isSelectionAnimationRunning());
    selection->resumeSelectionAnimation();
    EXPECT_TRUE(selection->isSelectionAnimationRunning());
    // Resuming with nothing to show leaves it stopped.
    selection->pauseSelectionAnimation();
    selection->_deselect();
    selection->resumeSelectionAnimation();
    EXPECT_FALSE(selection->isSelectionAnimationRunning());
}

TEST_F(ZVSelectionControllerAnts, TheDissolveRunsOnRealTimeInTheLastDirectionAsked)
{
    selection->selectRect({2, 2, 3, 3}, 0);
    selection->dissolveSelection();
    EXPECT_TRUE(selection->isDissolveAnimationRunning());
    now += 0.0625; // 50 units
    selection->_adjustDissolveSelectionAnimationState();
    EXPECT_FLOAT_EQ(selection->dissolveProgress(), 50);
    // Turned back halfway.
    selection->dissolveSelectionBack();
    now += 0.025;
    selection->_adjustDissolveSelectionAnimationState();
    EXPECT_FLOAT_EQ(selection->dissolveProgress(), 30);
    EXPECT_TRUE(selection->isDissolveAnimationRunning());
    now += 1;
    selection->_adjustDissolveSelectionAnimationState();
    EXPECT_EQ(selection->dissolveProgress(), 0.0f);
    EXPECT_FALSE(selection->isDissolveAnimationRunning());

    selection->dissolveSelection();
    now += 0.2;
    selection->_adjustDissolveSelectionAnimationState();
    EXPECT_EQ(selection->dissolveProgress(), 100.0f);
    EXPECT_FALSE(selection->isDissolveAnimationRunning());
}

TEST_F(ZVSelectionControllerAnts, AModalRunDissolvesTheAntsUntilItEnds)
{
    selection->selectRect({2, 2, 3, 3}, 0);
    modal = true;
    selection->_adjustSelectionAnimationState();
    EXPECT_TRUE(selection->isModalDissolveState());
    EXPECT_TRUE(selection->isDissolveAnimationRunning());
    now += 0.2;
    selection->_adjustDissolveSelectionAnimationState();
    EXPECT_EQ(selection->dissolveProgress(), 100.0f);
    // Hiding redraws at once while the modal run holds the loop.
    selection->setSelectionDrawingDisabled(true);
    EXPECT_EQ(view.immediateOverlayRedraws, 1);
    selection->setSelectionDrawingDisabled(false);

    modal = false;
    selection->_adjustSelectionAnimationState();
    EXPECT_FALSE(selection->isModalDissolveState());
    now += 0.2;
    selection->_adjustDissolveSelectionAnimationState();
    EXPECT_EQ(selection->dissolveProgress(), 0.0f);
}

} // namespace

}  // namespace ZVSelectionControllerAntsTest
