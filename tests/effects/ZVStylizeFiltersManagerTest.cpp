// The stylize palettes: which openings preview, the values each slider
// passes with its conversion, the steps at their bounds, the fixed and the
// dragged centres, the progress at the end of a preview, and the observers
// that live only from an opening to its OK or Cancel ("Blend With Mask"
// opening nothing in between).
#include "StylizePalettesTestSupport.h"

#include "controls/RopeWindow.h"
#include "controls/RopeWindowContentView.h"
#include "controls/ZVRopeControl.h"
#include "effects/ZVCanvasRopeTarget.h"
#include "effects/ZVStylizeFiltersManager.h"
#include "platform/NotificationCenter.h"

namespace ZVStylizeFiltersManagerTest {

namespace {

using namespace effectstest;

// These positions index the manager's palettes and must follow its order. 8 is left out because it
// is Shaded Material, tested with the palettes that take more than sliders.
constexpr std::size_t kBloom = 0, kGloom = 1, kEdges = 2, kEdgeWork = 3, kHeightField = 4, kCrystallize = 5,
                      kPixellate = 6, kPointillize = 7, kHexagons = 9, kLineOverlay = 10;

class StylizeFiltersManagerTest : public StylizePaletteFixture {
protected:
    // Reads the centre from the first filter of a chain, previewed or committed; the later
    // entries, if there are some, are not looked at.
    static ci::Vector centreOf(const Chain& chain) { return chain.at(0)->valueForKey("inputCenter").toVector(); }
};

TEST_F(StylizeFiltersManagerTest, OpeningsPreviewAsEachPaletteDeclares)
{
    // The five palettes that open without a preview are the ones whose sliders all open at 0; the
    // conversion table in the next test shows these opening values.
    const struct {
        const char* filter;
        const char* engine;
        bool previews;
    } openings[] = {{"Bloom", "CIBloom", false},
                    {"Gloom", "CIGloom", true},
                    {"Edges", "CIEdges", false},
                    {"Edge Work", "CIEdgeWork", false},
                    {"Height Field From Mask", "CIHeightFieldFromMask", false},
                    {"Crystallize", "CICrystallize", true},
                    {"Pixellate", "CIPixellate", true},
                    {"Pointillize", "CIPointillize", true},
                    {"Hexagonal Pixellate", "CIHexagonalPixellate", true},
                    {"Line Overlay", "CILineOverlay", true}};
    for (const auto& o : openings) {
        runPalette(o.filter, [&] {
            // An ASSERT inside a palette's lambda returns from the lambda only, not from the test,
            // so code after runPalette still runs.
            ASSERT_TRUE(stylize()->openFilter()) << o.filter;
            EXPECT_TRUE(open().panel->isVisible()) << o.filter;
            drain();
            ASSERT_EQ(stylize()->previews.size(), o.previews ? 1u : 0u) << o.filter;
            if (o.previews)
                EXPECT_EQ(stylize()->previews[0].at(0)->name(), o.engine);
            click(open().cancelButton);
        });
        // Clears the recorded previews, commits and action counts, so that the next palette's
        // numbers start from none.
        forget();
    }

    runPalette("Bloom", [&] {
        EXPECT_EQ(palette(kBloom).valueFields[0]->stringValue(), "0");
        EXPECT_EQ(palette(kBloom).valueFields[1]->stringValue(), "0");
        // Bloom opened with no preview, so the two counted below come from these two slides alone,
        // one for each slider.
        slide(palette(kBloom).sliders[1], 1);
        drain();
        slide(palette(kBloom).sliders[0], 1);
        drain();
        EXPECT_EQ(stylize()->previews.size(), 2u) << "either slider previews";
        click(palette(kBloom).cancelButton);
    });
    forget();

    runPalette("Gloom", [&] {
        ASSERT_EQ(stylize()->previews.size(), 1u);
        // Gloom's intensity slider opens at 100 and is divided by 100, while the radius is passed
        // as it stands.
        EXPECT_EQ(passed(stylize()->previews[0], "inputRadius"), 10.0f);
        EXPECT_EQ(passed(stylize()->previews[0], "inputIntensity"), 1.0f);
        drain();
        click(palette(kGloom).resetButton);
        drain();
        // The Reset action does run, as its count shows, but the values equal those last
        // previewed, so no second preview follows. Spot Light's Reset differs and previews each
        // time.
        EXPECT_EQ(stylize()->previews.size(), 1u) << "Reset at the opening values shows nothing new";
        EXPECT_EQ(stylize()->count("gloom_resetAction:"), 1);
        click(palette(kGloom).cancelButton);
    });
}

// Per slider: the value passed at its opening (OK after returning there) and
// at another position, where single-precision arithmetic would round
// otherwise (9 × 0.01f is not 0.09f, 5 × 0.01f is not 5 ÷ 100).
TEST_F(StylizeFiltersManagerTest, EachSliderPassesItsConvertedValueUnderItsKey)
{
    // The conversions differ by palette: slider 9 becomes 0.09 for an intensity in hundredths, 0.9
    // for Edges (÷ 10), 1.8 for Edge Work (÷ 5) and 13.5 for the height field (× 1.5). The
    // comparisons are exact, so a change of formula that only shifts the last bit fails here.
    const struct {
        const char* filter;
        std::size_t index, slider;
        const char* key;
        float opening;
        double other;
        float otherPassed;
    } sliders[] = {
        {"Bloom", kBloom, 0, "inputRadius", 0.0f, 9, 9.0f},
        {"Bloom", kBloom, 1, "inputIntensity", 0.0f, 9, 0.09f},
        {"Gloom", kGloom, 0, "inputRadius", 10.0f, 33, 33.0f},
        {"Gloom", kGloom, 1, "inputIntensity", 1.0f, 9, 0.09f},
        {"Edges", kEdges, 0, "inputIntensity", 0.0f, 9, 0.9f},
        {"Edge Work", kEdgeWork, 0, "inputRadius", 0.0f, 9, 1.8f},
        {"Height Field From Mask", kHeightField, 0, "inputRadius", 0.0f, 9, 13.5f},
        {"Crystallize", kCrystallize, 0, "inputRadius", 20.0f, 3, 3.0f},
        {"Pixellate", kPixellate, 0, "inputScale", 8.0f, 3, 3.0f},
        {"Pointillize", kPointillize, 0, "inputRadius", 20.0f, 3, 3.0f},
        {"Hexagonal Pixellate", kHexagons, 0, "inputScale", 8.0f, 3, 3.0f},
        {"Line Overlay", kLineOverlay, 0, "inputNRNoiseLevel", 0.07f, 5, 0.05f},
        {"Line Overlay", kLineOverlay, 1, "inputNRSharpness", 0.71f, 9, 0.09f},
        {"Line Overlay", kLineOverlay, 2, "inputEdgeIntensity", 1.0f, 9, 9.0f},
        {"Line Overlay", kLineOverlay, 3, "inputThreshold", 0.1f, 5, 0.05f},
        {"Line Overlay", kLineOverlay, 4, "inputContrast", 50.0f, 9, 9.0f},
    };
    for (const auto& s : sliders) {
        runPalette(s.filter, [&] {
            UmbraSlider* slider = palette(s.index).sliders[s.slider];
            // The opening position is read from the control before it moves, so the table needs
            // only the converted opening value and not the slider's own number.
            const double opening = slider->doubleValue();
            slide(slider, s.other);
            ASSERT_FALSE(stylize()->previews.empty()) << s.filter << " " << s.key;
            EXPECT_EQ(passed(stylize()->previews.back(), s.key), s.otherPassed) << s.filter << " " << s.key;
            drain();
            // Going back to the opening position before OK shows that the commit takes the
            // slider's current value and not that of an earlier preview.
            slide(slider, opening);
            drain();
            click(palette(s.index).okButton);
        });
        // OK commits even when the values are back at the opening ones, which for Bloom or Edges
        // means 0.
        ASSERT_EQ(stylize()->commits.size(), 1u) << s.filter;
        EXPECT_EQ(passed(stylize()->commits[0], s.key), s.opening) << s.filter << " " << s.key;
        // Undoing the commit gives the next row the same layer to start from; without it the
        // filters would pile up on one another.
        undo().undo();
        forget();
    }
}

TEST_F(StylizeFiltersManagerTest, StepsKeepTheirBoundsAndForms)
{
    // Tags 0 and 1 mean minus and plus for a palette with one action per slider. Line Overlay
    // shares one action, so its tags also carry the slider: the tens digit is the index plus one,
    // the units digit the direction. 41 therefore raises slider 3 from 10 to 11, while 60 and 5
    // name no slider and change nothing.
    const struct {
        const char* filter;
        std::size_t index, slider;
        double at;
        int tag;
        double after;
    } steps[] = {
        {"Bloom", kBloom, 0, 100, 1, 100},
        {"Bloom", kBloom, 1, 0, 0, 0},
        {"Gloom", kGloom, 1, 100, 1, 100},
        {"Gloom", kGloom, 0, 0, 0, 0},
        {"Height Field From Mask", kHeightField, 0, 199, 1, 200},
        {"Height Field From Mask", kHeightField, 0, 200, 1, 200},
        {"Crystallize", kCrystallize, 0, 100, 1, 100},
        {"Hexagonal Pixellate", kHexagons, 0, 1, 0, 1},
        {"Line Overlay", kLineOverlay, 3, 10, 41, 11},
        {"Line Overlay", kLineOverlay, 3, 10, 40, 9},
        {"Line Overlay", kLineOverlay, 3, 10, 60, 10},
        {"Line Overlay", kLineOverlay, 3, 10, 5, 10},
        {"Line Overlay", kLineOverlay, 4, 1, 50, 1},
    };
    for (const auto& s : steps) {
        runPalette(s.filter, [&] {
            UmbraSlider* slider = palette(s.index).sliders[s.slider];
            slide(slider, s.at);
            drain();
            // Counted after the slide, because some rows start at the palette's opening value,
            // such as Gloom's intensity at 100, and others do not, so the number so far varies.
            const std::size_t previews = stylize()->previews.size();
            // The tagged form reads the slider from the tag alone.
            stylize()->adjustButtonAction(s.index, s.slider, s.tag);
            EXPECT_EQ(slider->doubleValue(), s.after) << s.filter << " at " << s.at << " tag " << s.tag;
            drain();
            // A step that is stopped by a bound, or whose tag names no slider, leaves the value as
            // it was and must not preview.
            EXPECT_EQ(stylize()->previews.size(), previews + (s.after != s.at ? 1 : 0)) << s.filter << " tag " << s.tag;
            click(open().cancelButton);
        });
        forget();
    }

    // The buttons carry those tags; the height field reads half its slider.
    runPalette("Line Overlay", [&] {
        // One plus and two minus clicks take the threshold from its opening 10 to 11, 10 and 9,
        // all three through the palette's single shared action.
        click(palette(kLineOverlay).increaseButtons[3]);
        EXPECT_EQ(palette(kLineOverlay).sliders[3]->doubleValue(), 11.0);
        click(palette(kLineOverlay).decreaseButtons[3]);
        click(palette(kLineOverlay).decreaseButtons[3]);
        EXPECT_EQ(palette(kLineOverlay).sliders[3]->doubleValue(), 9.0);
        EXPECT_EQ(stylize()->count("lineoverlay_adjustButtonAction:"), 3);
        drain();
        click(palette(kLineOverlay).cancelButton);
    });
    runPalette("Height Field From Mask", [&] {
        slide(palette(kHeightField).sliders[0], 199);
        drain();
        // The step takes the slider from 199 to its maximum of 200. The field shows half of that,
        // 100, while the filter gets 200 × 1.5 = 300, so the number displayed is not the radius
        // passed.
        click(palette(kHeightField).increaseButtons[0]);
        EXPECT_EQ(palette(kHeightField).valueFields[0]->stringValue(), "100");
        EXPECT_EQ(passed(stylize()->previews.back(), "inputRadius"), 300.0f);
        slide(palette(kHeightField).sliders[0], 3);
        EXPECT_EQ(palette(kHeightField).valueFields[0]->stringValue(), "1") << "1.5, truncated";
        drain();
        click(palette(kHeightField).cancelButton);
    });
    runPalette("Bloom", [&] {
        // Unlike Line Overlay, Bloom has an action for each slider, so the intensity's plus button
        // must leave the radius action's count at 0.
        click(palette(kBloom).increaseButtons[1]);
        EXPECT_EQ(stylize()->count("bloom_intensityAdjustButtonAction:"), 1);
        EXPECT_EQ(stylize()->count("bloom_radiusAdjustButtonAction:"), 0);
        drain();
        click(palette(kBloom).cancelButton);
    });
}

TEST_F(StylizeFiltersManagerTest, CellFiltersPassTheMiddleOfTheLayerInWholePixels)
{
    // Each half is cut down to a whole pixel: 101 ÷ 2 = 50.5 gives 50 and 51 ÷ 2 = 25.5 gives 25.
    // A layer of one pixel gets the centre (0, 0).
    EXPECT_EQ(ZVStylizeFiltersManager::fixedCenter({101, 51}), ci::Vector(50, 25));
    EXPECT_EQ(ZVStylizeFiltersManager::fixedCenter({1, 1}), ci::Vector(0, 0));
    // Both sides are odd, so a centre passed with its fraction would show up as 50.5 or 25.5 in
    // the previews and commits.
    openDocument({101, 51});
    for (const auto& [filter, index] : {std::pair{"Crystallize", kCrystallize}, std::pair{"Pixellate", kPixellate},
                                        std::pair{"Pointillize", kPointillize}}) {
        runPalette(filter, [&] {
            ASSERT_EQ(stylize()->previews.size(), 1u) << filter;
            EXPECT_EQ(centreOf(stylize()->previews[0]), ci::Vector(50, 25)) << filter;
            drain();
            click(palette(index).okButton);
        });
        ASSERT_EQ(stylize()->commits.size(), 1u) << filter;
        EXPECT_EQ(centreOf(stylize()->commits[0]), ci::Vector(50, 25)) << filter;
        forget();
    }
}

TEST_F(StylizeFiltersManagerTest, HexagonsFollowTheDraggedCentreAndLeaveNoRopeBehind)
{
    // Installed before the palette opens, because the rope is expected on the canvas as soon as
    // the palette is up.
    ZVCanvasRopeTarget::install();
    runPalette("Hexagonal Pixellate", [&] {
        ZVRopeControl* centre = palette(kHexagons).centerView;
        ASSERT_TRUE(centre->rope()) << "on the canvas";
        ASSERT_EQ(stylize()->previews.size(), 1u);
        // The opening preview takes its centre from the rope's starting point, not from a fixed
        // middle as the other cell filters do.
        EXPECT_EQ(centreOf(stylize()->previews[0]), centre->vector());
        drain();
        moveCentre(centre, {4, 5});
        ASSERT_EQ(stylize()->previews.size(), 2u);
        EXPECT_EQ(centreOf(stylize()->previews[1]), ci::Vector(4, 5));
        EXPECT_EQ(stylize()->count("hexpix_centerChanged:"), 1);
        drain();
        // Placing the rope at (9, 9) directly brings no preview. The move that follows ends at (4,
        // 5), the point last previewed, so it brings none either and the count stays at 2.
        centre->setRopePosToLayerPoint({9, 9});
        moveCentre(centre, {4, 5});
        drain();
        EXPECT_EQ(stylize()->previews.size(), 2u) << "back at the last previewed point";
        click(palette(kHexagons).okButton);
        // OK takes the rope off the canvas and lets go of the layer; the second run below expects
        // the same of Cancel.
        EXPECT_FALSE(centre->rope());
        EXPECT_EQ(centre->layer(), nullptr);
    });
    ASSERT_EQ(stylize()->commits.size(), 1u);
    EXPECT_EQ(centreOf(stylize()->commits[0]), ci::Vector(4, 5));
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(undo().undoActionName(), "Hexagonal Pixellate");

    // Taken after the first run's commit, so Cancel is compared with the layer as it now stands,
    // already filtered once.
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Hexagonal Pixellate", [&] {
        ZVRopeControl* centre = palette(kHexagons).centerView;
        EXPECT_TRUE(centre->rope());
        click(palette(kHexagons).cancelButton);
        EXPECT_FALSE(centre->rope());
        EXPECT_EQ(centre->layer(), nullptr);
    });
    EXPECT_EQ(stylize()->count("hexpix_cancelAction:"), 1);
    EXPECT_EQ(bytes(), before);
}

// Without a compositing manager the canvas shows the rope, and its handle
// over the crosshair takes the drag while the palette runs modally.
TEST_F(StylizeFiltersManagerTest, WithoutCompositingTheCanvasShowsTheRopeAndTakesItsDrag)
{
    // Switched off before the palette opens, so that the rope control chooses the canvas overlay
    // when it first shows its rope.
    RopeWindow::setCompositingAvailableForTesting(false);
    ZVCanvasRopeTarget::install();
    runPalette("Hexagonal Pixellate", [&] {
        ZVRopeControl* centre = palette(kHexagons).centerView;
        ASSERT_TRUE(centre->drawsInCanvasOverlay());
        // The cast gives null for a target view of another class, so it is asserted together with
        // the overlay before either is used.
        auto* target = dynamic_cast<ZVCanvasRopeTarget*>(centre->targetView());
        ASSERT_TRUE(target && target->overlayWidget());
        EXPECT_EQ(target->overlayWidget()->parentWidget(), view);
        EXPECT_EQ(target->overlayWidget()->geometry(), view->rect());
        // The palette has a single rope, and the canvas keeps one handle for it.
        ASSERT_EQ(target->handles().size(), 1u);
        QWidget* handle = target->handles()[0];
        // The handle covers the crosshair, in the view.
        const QPointF end = centre->ropeContentView()->crosshairHitRect().center();
        const QPoint onScreen = (end + QPointF(ZVRopeControl::ropeWindowFrame().topLeft())).toPoint();
        EXPECT_TRUE(handle->geometry().contains(view->mapFromGlobal(onScreen)));
        // What the canvas shows over the layer: the crosshair's dark ring.
        const QImage shown = target->overlayWidget()->grab().toImage();
        EXPECT_NE(shown.pixelColor(view->mapFromGlobal(onScreen) + QPoint(-5, 0)), QColor(Qt::transparent));

        drain();
        const ci::Vector before = centre->vector();
        const QPoint middle = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        // The move names no button as changed but the left one as held, which is what Qt reports
        // during a drag. It goes 3 pixels left and 2 up.
        QMouseEvent move(QEvent::MouseMove, QPointF(middle + QPoint(-3, -2)),
                         QPointF(handle->mapToGlobal(middle + QPoint(-3, -2))), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(-3, -2));
        // Screen distances are divided by the zoom and rounded to whole layer points: at zoom 1
        // the drag moves the centre by (−3, +2), at zoom 0.5 it would be (−6, +4).
        const double zoom = view->zoom();
        // Up on the screen is up in the layer, whose points grow upward.
        EXPECT_EQ(centre->vector(), ci::Vector(before.X() - std::round(3 / zoom), before.Y() + std::round(2 / zoom)))
            << before.stringRepresentation().toStdString();
        ASSERT_EQ(stylize()->previews.size(), 2u) << "the drag previews";
        EXPECT_EQ(centreOf(stylize()->previews[1]), centre->vector());
        drain();
        click(palette(kHexagons).cancelButton);
        // The target outlives the palette's rope, but its overlay and handles do not: with the
        // only rope gone, both are taken down.
        EXPECT_FALSE(target->overlayWidget()) << "gone with its last rope";
        EXPECT_TRUE(target->handles().empty());
    });
}

TEST_F(StylizeFiltersManagerTest, TheEndOfAPreviewSetsTheProgressForAllButHexagonsAndLineOverlay)
{
    // ends is the number of progress values that the end of one preview adds. The two palettes at
    // 0 still end their previews, as the wait below checks, but set no progress.
    const struct {
        const char* filter;
        int ends;
    } palettes[] = {{"Bloom", 1},       {"Gloom", 1},     {"Edges", 1},       {"Edge Work", 1},
                    {"Height Field From Mask", 1},        {"Crystallize", 1}, {"Pixellate", 1},
                    {"Pointillize", 1}, {"Hexagonal Pixellate", 0},           {"Line Overlay", 0}};
    for (const auto& p : palettes) {
        runPalette(p.filter, [&] {
            // Every preview's end is queued: each is waited for, the opening's before counting.
            const auto previewsEnded = [&] {
                // The name of the action that ends a preview differs by palette, so it is looked
                // up in the manager's declarations by the filter's name.
                const std::optional<std::size_t> index = stylize()->declarationIndexOf(QLatin1String(p.filter));
                const QString ended = index ? stylize()->declarations()[*index].names.endOfPreview : QString();
                // Waits until as many ends as previews are recorded. For a palette that opens
                // without a preview this is 0 against 0 and holds at once.
                return QTest::qWaitFor(
                    [&] { return stylize()->count(ended) == int(stylize()->previews.size()); });
            };
            ASSERT_TRUE(previewsEnded()) << p.filter;
            drain();
            // Read once the opening's preview has ended, so that its own progress value is not
            // counted with that of the slide.
            const int before = progressValues();
            // 3 differs from the opening position of every first slider here (0, 7, 8, 10 or 20),
            // so the slide is sure to be a change and to preview.
            slide(open().sliders[0], 3);
            ASSERT_FALSE(stylize()->previews.empty()) << p.filter;
            EXPECT_TRUE(previewsEnded()) << p.filter;
            drain();
            EXPECT_EQ(progressValues() - before, p.ends) << p.filter;
            click(open().cancelButton);
        });
        forget();
    }
}

TEST_F(StylizeFiltersManagerTest, ObserversLiveFromEachOpeningToItsOkOrCancel)
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    // "Blend With Mask" registers the observers and opens nothing.
    controller->showPalleteOfFilter("Blend With Mask");
    ASSERT_TRUE(stylize());
    EXPECT_EQ(ZVApplication::sharedApplication()->modalWindow(), nullptr);
    EXPECT_FALSE(stylize()->openFilter());
    EXPECT_TRUE(stylize()->previews.empty());
    for (std::size_t index = kBloom; index <= kLineOverlay; ++index)
        EXPECT_FALSE(palette(index).panel->isVisible()) << index;
    ZVRopeControl* rope = palette(kHexagons).centerView;
    // The notification is posted by hand on behalf of the rope, so the count tells only whether an
    // observer is registered, with no palette or drag involved.
    centre.postNotification(ZVRopeControl::VectorChangedNotification, rope);
    EXPECT_EQ(stylize()->count("hexpix_centerChanged:"), 1) << "registered, though nothing opened";
    forget();

    runPalette("Hexagonal Pixellate", [&] {
        drain();
        moveCentre(rope, {3, 4});
        // The observers from "Blend With Mask" were still in place when this palette opened.
        // Registering them a second time on top would make one move count twice.
        EXPECT_EQ(stylize()->count("hexpix_centerChanged:"), 1) << "heard once";
        EXPECT_EQ(stylize()->previews.size(), 2u);
        drain();
        moveCentre(rope, {6, 2});
        EXPECT_EQ(stylize()->previews.size(), 3u);
        drain();
        click(palette(kHexagons).okButton);
    });
    // The count stays at the two moves made while the palette was open, so this post reached
    // nobody.
    centre.postNotification(ZVRopeControl::VectorChangedNotification, rope);
    EXPECT_EQ(stylize()->count("hexpix_centerChanged:"), 2) << "no observer after OK";

    runPalette("Hexagonal Pixellate", [&] { click(palette(kHexagons).cancelButton); });
    centre.postNotification(ZVRopeControl::VectorChangedNotification, rope);
    EXPECT_EQ(stylize()->count("hexpix_centerChanged:"), 2) << "none after Cancel";
}

// Zoomed out, the palettes whose filter blurs preview at the canvas's level
// of detail, the radius scaled with it, once the blur spans a pixel there,
// and at full size below that. Either way the canvas shows what the
// full-size filter shows at that zoom. On a photo-like layer (gradients,
// noise, a hard-edged square) Bloom and Gloom agree within half a level of
// 255 on average and 4 at most; Edge Work and Height Field From Mask, which
// threshold before they blur, within 3 on average and 40 and 24 at most,
// where the detail's pixels straddle their thresholds. Below the detail
// the preview is the full-size one. OK blurs the full-size layer as before.
TEST_F(StylizeFiltersManagerTest, BlurringPalettesPreviewAtTheLevelOfDetailOnceTheirBlurSpansAPixel)
{
    constexpr int kSide = 64;
    openDocument({kSide, kSide});
    {
        auto buffer = ZVImageBuffer::initWithSize({kSide, kSide});
        auto* pixels = static_cast<std::uint8_t*>(buffer->bytes());
        // A fixed seed gives the same noise in every run, which the tolerances below depend on.
        // The unsigned state simply wraps at 32 bits.
        std::uint32_t state = 7;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                state = state * 1664525u + 1013904223u;
                // The top five bits give 0 to 31, so the noise runs from −16 to 15.
                const int noise = int(state >> 27) - 16;
                const bool square = x > 20 && x < 44 && y > 24 && y < 50;
                std::uint8_t* p = pixels + std::size_t(y) * buffer->rowBytes() + 4 * x;
                // Clamped before the cast, because the sum can leave the byte's range: at x = 63
                // it reaches 252 + 15 = 267, which would wrap to 11 and put a false edge into the
                // picture.
                p[0] = std::uint8_t(std::clamp(square ? 10 : x * 4 + noise, 0, 255));
                p[1] = std::uint8_t(std::clamp(square ? 30 : y * 3 + noise, 0, 255));
                p[2] = std::uint8_t(std::clamp(square ? 250 : 128 + int(100 * std::sin(x * 0.1 + y * 0.05)) + noise, 0, 255));
                p[3] = 255;
            }
        layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
        layer->setDirty(true);
    }
    // full is the radius at full size, and atDetail says whether it still spans a pixel at zoom
    // 0.5. Edge Work at 20 gives 4, halved to 2, so the detail is used; at 5 it gives 1, halved to
    // 0.5, so the preview stays at full size. Rows below the detail allow no difference at all.
    const struct {
        const char* filter;
        std::size_t index;
        double slider;
        const char* key;
        float full;
        bool atDetail;
        double meanLevels;
        int largestLevels;
    } cases[] = {
        {"Bloom", kBloom, 8, "inputRadius", 8.0f, true, 0.5, 4},
        {"Bloom", kBloom, 1, "inputRadius", 1.0f, false, 0, 0},
        {"Gloom", kGloom, 8, "inputRadius", 8.0f, true, 0.5, 4},
        {"Edge Work", kEdgeWork, 20, "inputRadius", 4.0f, true, 3, 40},
        {"Edge Work", kEdgeWork, 5, "inputRadius", 1.0f, false, 0, 0},
        {"Height Field From Mask", kHeightField, 8, "inputRadius", 12.0f, true, 3, 24},
        {"Height Field From Mask", kHeightField, 1, "inputRadius", 1.5f, false, 0, 0},
    };
    constexpr float kZoom = 0.5f;
    // The canvas's pixels of a preview at that zoom.
    const auto shown = [](const ci::Image& image) {
        // Previews made at either zoom go through the same half-size rendering, so the two are
        // compared pixel for pixel at 32 × 32.
        const ci::Image scaled = image.imageByApplyingTransform(ci::AffineTransform::scale(kZoom, kZoom));
        QImage out(kSide / 2, kSide / 2, QImage::Format_ARGB32_Premultiplied);
        ci::Context().render(scaled, out.bits(), out.bytesPerLine(), ci::Rect(0, 0, kSide / 2, kSide / 2),
                             ci::PixelFormat::BGRA8);
        return out;
    };
    const std::vector<std::uint8_t> original = bytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + std::to_string(c.slider));
        std::vector<QImage> previews;
        std::vector<std::vector<std::uint8_t>> committed;
        // The run at zoom 1 comes first and serves as the reference: entry 0 of both vectors is
        // the full-size result, entry 1 the one made at half zoom.
        for (const float zoom : {1.0f, kZoom}) {
            view->setZoom(zoom);
            runPalette(c.filter, [&] {
                // Drops what the opening recorded. Gloom previews on opening, and the check for a
                // preview below must be met by the slide.
                forget();
                // Bloom opens without intensity, which shows nothing.
                if (c.index == kBloom)
                    palette(c.index).sliders[1]->setDoubleValue(100);
                slide(palette(c.index).sliders[0], c.slider);
                drain();
                ASSERT_FALSE(stylize()->previews.empty());
                // Bloom at radius 8 and zoom 0.5 must pass radius 4 together with an input 32
                // pixels wide. Scaling only one of the two would show a blur twice or half as wide
                // as the real one.
                const float scale = zoom == 1.0f || !c.atDetail ? 1.0f : zoom;
                EXPECT_FLOAT_EQ(passed(stylize()->previews.back(), c.key), c.full * scale) << zoom;
                const ci::Image input = stylize()->previews.back()[0]->valueForKey("inputImage").toImage();
                EXPECT_EQ(input.extent().size.width, kSide * scale) << zoom;
                previews.push_back(shown(previewImage()));
                click(palette(c.index).okButton);
            });
            ASSERT_EQ(stylize()->commits.size(), 1u);
            // The committed radius is the full one at either zoom; the level of detail concerns
            // previews only.
            EXPECT_FLOAT_EQ(passed(stylize()->commits[0], c.key), c.full);
            platform::RunLoop::runPendingActionsForTesting();
            committed.push_back(bytes());
            ASSERT_TRUE(undo().canUndo());
            // Both zooms must filter the same pixels. Without the undo the second commit would
            // blur an already blurred layer and could not equal the first.
            undo().undo();
            ASSERT_EQ(bytes(), original);
        }
        // Guards the comparison below: two commits that changed nothing would be equal as well.
        EXPECT_NE(committed[0], original);
        EXPECT_EQ(committed[1], committed[0]) << "the same full-size filter at either zoom";
        ASSERT_EQ(previews.size(), 2u);
        double total = 0;
        int largest = 0;
        for (int y = 0; y < kSide / 2; ++y)
            for (int x = 0; x < kSide / 2 * 4; ++x) {
                const int d = std::abs(int(previews[0].constScanLine(y)[x]) - int(previews[1].constScanLine(y)[x]));
                // The sum runs over single bytes, alpha included, so the mean is per channel: 32 ×
                // 32 × 4 = 4096 values.
                total += d;
                largest = std::max(largest, d);
            }
        const double mean = total / (kSide / 2 * kSide / 2 * 4);
        EXPECT_LE(mean, c.meanLevels);
        EXPECT_LE(largest, c.largestLevels);
    }
}

} // namespace

}  // namespace ZVStylizeFiltersManagerTest
