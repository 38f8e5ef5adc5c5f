// The Replace Color palette on the real widgets: its opening from the
// foreground colour, the previews of the range (after the mask fades back),
// the wheel, the steps and a pick, Reset, and OK's one undo step whose
// pixels equal the last preview and a double-precision reference; Cancel.

#include "AdjustmentPalettesTestSupport.h"
#include "ReplaceColorReference.h"

#include "adjustments/ZVSmartColorAnimator.h"
#include "adjustments/ZVSmartColorRangeSlider.h"
#include "adjustments/ZVSmartFooWindow.h"
#include "app/ZVShellServices.h"
#include "controls/ZVColorPickerRopeController.h"
#include "paint/ZVSmartColorWellView.h"
#include "platform/RunLoop.h"
#include "render/ZVView.h"

#include <QScreen>
#include <QTest>

#include <cmath>

namespace ZVReplaceColorPaletteTest {

namespace {

using namespace adjustmentstest;

// Sliders, value fields and step buttons share one order: 0 is the range, 1 the saturation, 2 the
// lightness. The tests drive these widgets and follow the effect through two records of the
// manager, its list of previews and the values it last previewed. expectReleased() belongs after
// runPalette has returned.
class ReplaceColorPaletteTest : public AdjustmentPaletteFixture {
protected:
    const ZVEffectFilterManager::Palette& controls() const { return palette(Block::ReplaceColor); }
    const ZVImageGroupFiltersManager::ReplaceColorControls& outlets() const { return manager()->new_replace_controls(); }
    ZVSmartColorWellView* well() const { return outlets().colorWell; }
    UmbraSlider* range() const { return controls().sliders[0]; }
    UmbraSlider* saturation() const { return controls().sliders[1]; }
    UmbraSlider* lightness() const { return controls().sliders[2]; }
    std::size_t previews() const { return manager()->previews.size(); }
    // Asks the shared colours at each call, so the opening and Reset are compared with the
    // foreground colour of that moment.
    static QColor foreground()
    {
        return ZVShellService<ZVShellColors>::shared().foregroundColor()->NSColorRepresentation();
    }
    QStringList fields() const
    {
        QStringList texts;
        for (const UmbraTextField* field : controls().valueFields)
            texts << field->stringValue();
        return texts;
    }
    // What the opening holds on to, all let go after OK or Cancel.
    void expectReleased()
    {
        EXPECT_EQ(manager()->pickerWindow(), nullptr);
        ZVApplication* application = ZVApplication::sharedApplication();
        EXPECT_FALSE(application->isMouseListener(manager()));
        EXPECT_FALSE(application->_useMousedownAsPicker());
        EXPECT_EQ(outlets().pickerController->layer(), nullptr);
        EXPECT_FALSE(document->magickWand().getMergedImage());
        EXPECT_FALSE(manager()->new_replace_startingColor().isValid());
        EXPECT_EQ(layer->layerEditor(), nullptr);
        // The animation's end no longer asks for a preview.
        const std::size_t before = previews();
        // Posting the notification by hand stands in for an animation that has run its course.
        // While the palette is open this can lead to a preview, so an unchanged count after the
        // drain shows that the manager no longer responds to it.
        platform::NotificationCenter::defaultCenter().postNotification(
            ZVSmartColorAnimator::replaceAnimationDidEndNotification, &ZVSmartReplaceColorAnimator::sharedInstance());
        drain();
        EXPECT_EQ(previews(), before);
    }
    // The layer's pixels (B, G, R, A premultiplied) against the reference.
    static void expectReplaced(const std::uint8_t* p, int x, int y, const replacecolortest::Settings& settings)
    {
        // Repeats what storing does to the source colour before the reference sees it: 200 at
        // alpha 100 is kept as 78, so the reference gets 0.78 and not 200 / 255 = 0.784. Alpha
        // divides here and must not be 0.
        const auto c = colourAt(x, y);
        const double a = p[3];
        ASSERT_EQ(p[3], c[3]);
        const std::uint8_t in[3] = {std::uint8_t(std::lround(c[0] * a / 255.0)),
                                    std::uint8_t(std::lround(c[1] * a / 255.0)),
                                    std::uint8_t(std::lround(c[2] * a / 255.0))};
        const replacecolortest::Unit expected =
            replacecolortest::referenceReplace({in[0] / a, in[1] / a, in[2] / a}, settings);
        // p runs B, G, R while k runs R, G, B, hence 2 - k. The expected value is premultiplied
        // again but not rounded, so the tolerance is one byte step and a little room for the
        // arithmetic.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[2 - k], expected[std::size_t(k)] * a, 1.01) << x << "," << y << " channel " << k;
    }
};

TEST_F(ReplaceColorPaletteTest, OpensOnTheForegroundColourWithRange50AndNoShiftsAndCancelKeepsTheLayer)
{
    const std::vector<std::uint8_t> before = bytes();
    runPalette(QStringLiteral("Replace Color"), [&] {
        EXPECT_EQ(well()->color(), foreground());
        EXPECT_EQ(manager()->new_replace_startingColor(), foreground());
        EXPECT_EQ(range()->doubleValue(), 50);
        EXPECT_EQ(fields(), QStringList({"50", "0", "0"}));
        EXPECT_EQ(outlets().controlView->getHControllType(), ZVHSControlView::ReplaceColorControll);
        EXPECT_FALSE(outlets().controlView->isMasterOneColorMode());
        EXPECT_EQ(outlets().pickerController->layer(), layer);
        EXPECT_TRUE(document->magickWand().getMergedImage());
        EXPECT_TRUE(manager()->pickerWindow());
        const QRect panel = controls().panel->geometry();
        const QPoint centre = controls().panel->screen()->availableGeometry().center();
        // Centres of integer rectangles are rounded, so a pixel in each direction is allowed.
        EXPECT_LE((panel.center() - centre).manhattanLength(), 2) << "centred";
        EXPECT_TRUE(controls().panel->isVisible());
        // The first preview, without shifts, changes nothing visible.
        ASSERT_EQ(previews(), 1u);
        EXPECT_EQ(manager()->previews[0].front()->name(), "ZVSmartReplaceColorFilter");
        const QImage shown = rendered(previewImage());
        ASSERT_EQ(shown.width(), kSide);
        // The preview is read through its scan lines, as a QImage may pad its rows, while the
        // layer's copy is packed at 4 × kSide bytes a row.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(shown.constScanLine(y)[4 * x + k], before[std::size_t(y * 4 * kSide + 4 * x + k)], 1)
                        << x << "," << y;
        // Leaves a previewed saturation of -70 behind when Cancel is clicked; the reopenings
        // further down depend on that value.
        slide(saturation(), -70);
        drain();
        EXPECT_GE(previews(), 2u);
        click(controls().cancelButton);
        drain();
    });
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(undo().canUndo());
    expectReleased();
    // The last preview's values count across openings: after one that
    // differs the opening previews, after one that equals them it does not.
    EXPECT_EQ(manager()->new_replace_lastDone().sat, -70.0f);
    // The first reopening starts at saturation 0 against the remembered -70 and previews once.
    // That preview makes 0 the remembered value, so the second reopening finds nothing different
    // and adds none.
    for (const std::size_t more : {1u, 0u}) {
        const std::size_t earlier = previews();
        runPalette(QStringLiteral("Replace Color"), [&] {
            EXPECT_EQ(previews(), earlier + more);
            click(controls().cancelButton);
        });
    }
}

TEST_F(ReplaceColorPaletteTest, OkCommitsTheLastPreviewAsOneUndoStepAtFullResolution)
{
    const std::vector<std::uint8_t> before = bytes(), under = bytesOf(*bottom);
    const auto target = colourAt(6, 9);
    // The reference's settings mirror what the body does to the palette. The hue is 0 for now and
    // filled in after the wheel has been turned, because it is read from the wheel and not chosen
    // here.
    replacecolortest::Settings settings{{target[0] / 255.0, target[1] / 255.0, target[2] / 255.0}, 120, 0, -60, 30};
    QImage shown;
    runPalette(QStringLiteral("Replace Color"), [&] {
        well()->setColor(QColor(target[0], target[1], target[2]));
        slide(range(), 120);
        // The range's own action changes only the fields.
        EXPECT_EQ(manager()->new_replace_lastDone().dmt, 50.0f);
        // This is the first preview after the range moved, and it takes the waiting 120 along with
        // the new saturation.
        slide(saturation(), -60);
        slide(lightness(), 30);
        dragOnWheel(outlets().controlView, 90, 60, ZVHSControlView::kKnobTrackRadius);
        drain();
        settings.hue = outlets().controlView->hueForChannel(0);
        // A wheel that failed to turn would leave a hue near 0, and the comparison with the
        // reference would then say nothing about hue.
        ASSERT_GT(std::abs(settings.hue), 10.0);
        EXPECT_EQ(manager()->new_replace_lastDone().hue, float(settings.hue)) << "the wheel's turn previews";
        EXPECT_EQ(manager()->new_replace_lastDone().dmt, 120.0f);
        // Taken while the palette is still open, since the commit is later compared with this
        // picture.
        shown = rendered(previewImage());
        click(controls().okButton);
        drain();
    });
    // Ends the undo group of the turn.
    platform::RunLoop::runPendingActionsForTesting();
    ASSERT_EQ(manager()->commits.size(), 1u);
    EXPECT_EQ(manager()->commits[0].front()->name(), "ZVSmartReplaceColorFilter");
    // The release is checked after the pending actions have run, so nothing queued by OK can still
    // hold on to the document.
    expectReleased();
    int changed = 0;
    expectCommitOfPreview(shown, "Replace Color", before, under, [&](int x, int y, const std::uint8_t* p) {
        expectReplaced(p, x, y, settings);
        // Compares the blue byte alone with the one before. The total guards against a range that
        // reaches nothing, where a commit without effect could match the reference everywhere.
        changed += p[0] != before[std::size_t(y * 4 * kSide + 4 * x)];
    });
    EXPECT_GT(changed, 10) << "the range reached some pixels";
}

TEST_F(ReplaceColorPaletteTest, RangePreviewsAfterTheMaskStepsStopAtTheLimitsPicksPreviewAndResetRestores)
{
    runPalette(QStringLiteral("Replace Color"), [&] {
        // The opening's follow-up first: it would preview any new range.
        drain();
        // The counts below are relative to this one, so an opening preview cannot be taken for one
        // caused by the range.
        const std::size_t opened = previews();
        slide(range(), 90.4);
        drain();
        EXPECT_EQ(previews(), opened) << "dragging the range";
        EXPECT_EQ(fields()[0], "90");
        // The test posts the end of the fade itself instead of waiting for the animation. The
        // range dragged to 90.4 is then previewed as 90, the same whole number the field shows.
        platform::NotificationCenter::defaultCenter().postNotification(
            ZVSmartColorAnimator::replaceAnimationDidEndNotification, &ZVSmartReplaceColorAnimator::sharedInstance());
        drain();
        EXPECT_EQ(previews(), opened + 1) << "the mask faded back";
        EXPECT_EQ(manager()->new_replace_lastDone().dmt, 90.0f);

        // Steps: 10 and 11 saturation, 20 and 21 lightness; none past ±100.
        slide(saturation(), 100);
        slide(lightness(), -100);
        drain();
        // Each slider now stands at the end its next click pushes towards, saturation at 100 and
        // lightness at -100. A step that changes nothing must not preview either.
        const std::size_t atLimits = previews();
        click(controls().increaseButtons[1]);
        click(controls().decreaseButtons[2]);
        drain();
        EXPECT_EQ(previews(), atLimits);
        EXPECT_EQ(saturation()->doubleValue(), 100);
        EXPECT_EQ(lightness()->doubleValue(), -100);
        click(controls().increaseButtons[2]);
        drain();
        EXPECT_EQ(lightness()->doubleValue(), -99);
        // One step from the limit brings lightness to -99, and that single change gives a single
        // preview.
        EXPECT_EQ(previews(), atLimits + 1);
        EXPECT_EQ(fields(), QStringList({"90", "100", "-99"}));

        // A pick previews at once with the picked colour.
        controls().panel->move(view->mapToGlobal(QPoint(view->width() + 60, 0)));
        drain();
        // The panel was moved beside the view so that it doesn't cover the pixel. The point is a
        // pixel's centre: 3.5 lies in column 3, and kSide - 4.5 in the row that starts at kSide -
        // 5, the pair looked up next.
        pressAtCanvasPoint({3.5, double(kSide) - 4.5});
        // The colour is looked up while the palette is open, because the merged image it is read
        // from is let go on Cancel.
        const QColor picked = *document->magickWand().getNSColorOfPixelAt({3, double(kSide) - 5});
        EXPECT_EQ(well()->color(), picked);
        // Two more than at the limits: one from the lightness step, one from the pick.
        EXPECT_EQ(previews(), atLimits + 2);
        EXPECT_EQ(manager()->new_replace_lastDone().color, picked);

        click(controls().resetButton);
        drain();
        // Reset returns the well to the foreground colour and not to the picked one, so the pick
        // has to come before it for this to tell the two apart.
        EXPECT_EQ(well()->color(), foreground());
        EXPECT_EQ(range()->doubleValue(), 50);
        EXPECT_EQ(saturation()->doubleValue(), 0);
        EXPECT_EQ(lightness()->doubleValue(), 0);
        EXPECT_EQ(outlets().controlView->hueForChannel(0), 0.0f);
        EXPECT_EQ(fields(), QStringList({"50", "0", "0"}));
        EXPECT_FALSE(well()->showedColorPanelByMouseDown());
        // The remembered saturation was 100 until now, so 0 shows that Reset previewed its values
        // and did not merely move the sliders.
        EXPECT_EQ(manager()->new_replace_lastDone().sat, 0.0f);
        click(controls().cancelButton);
    });
    expectReleased();
}

} // namespace

}  // namespace ZVReplaceColorPaletteTest
