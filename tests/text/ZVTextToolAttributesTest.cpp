// The text tool's character attributes: the size conversion, where a
// change lands and its undo step, and what the selection reads back as.

#include "TextToolDocumentFixture.h"

#include "model/IMBitmapLayerMask.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>

namespace ZVTextToolAttributesTest {

using namespace texttest;

namespace {

class ZVTextToolAttributesTest : public TextToolDocumentTest<SelectedLayers> {
protected:
    // Tests that need their layers apart pass their own y; with the default they share one spot,
    // which does no harm where layers are passed to the tool by hand.
    IMTextLayer_Cadra::Pointer text(const QString& html, double y = 120)
    {
        return pointTextLayer(model(), html, {60, y});
    }
    // Replaces the selection as a whole; an empty list stands for nothing selected.
    void select(const std::vector<IMBaseLayer::Pointer>& layers) { m_layers.selected = layers; }
};

TEST(ZVTextToolSizeConversion, pointsAndImagePixelsByResolution)
{
    // For unit 1 the factor is resolution / 72, so 24 points at 300 give 100 pixels, and a
    // resolution of 0 leaves the size as it is. The row for unit 2 fits 24 × 28.35 × 2.54 / 72 =
    // 24.003.
    struct Case {
        float resolution;
        int unit;
        float points;
        float pixels;
    } cases[] = {
        {72, 1, 24, 24}, {0, 1, 24, 24}, {300, 1, 24, 100}, {28.35f, 2, 24, 24.003f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ZVTextTool::TT_convertFontSize(c.points, c.resolution, c.unit, true), c.pixels, 1e-4)
            << c.resolution;
        // The last argument turns the conversion round: true goes from points to pixels, false
        // back again. Each row is checked in both directions with the same numbers.
        EXPECT_NEAR(ZVTextTool::TT_convertFontSize(c.pixels, c.resolution, c.unit, false), c.points, 1e-4)
            << c.resolution;
    }
    // Exactly 72 is left alone, not multiplied by one.
    EXPECT_EQ(ZVTextTool::TT_convertFontSize(12.345678f, 72, 1, true), 12.345678f);
}

TEST(ZVTextToolAlignmentTags, buttonsAndAlignmentsMapBothWays)
{
    // Tags 1 and 2 swap places as alignments, while 0 and 3 stay the same. Tags outside 0 to 3,
    // here 7 and -4, both become 4.
    const int tagToAlignment[][2] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {7, 4}, {-4, 4}};
    for (const auto& [tag, alignment] : tagToAlignment)
        EXPECT_EQ(ZVTextTool::TT_alignmentFromTag(tag), alignment) << tag;
    // Only 0 to 3 survive the way there and back: alignment 4 gives tag 0, not the 7 or -4 it may
    // have come from, and the unknown 9 gives -4.
    const int alignmentToTag[][2] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {4, 0}, {9, -4}};
    for (const auto& [alignment, tag] : alignmentToTag)
        EXPECT_EQ(ZVTextTool::TT_alignmentTagFromAlignment(alignment), tag) << alignment;
}

TEST_F(ZVTextToolAttributesTest, aSizeChangeLandsInImagePixelsOnEveryLayerAsOneNamedStep)
{
    model().setImageResolution({300, 300});
    for (const int count : {1, 2}) {
        // The second round needs an empty document and an empty undo stack, or the layers and the
        // step of the first would still be there.
        model().rootLayer()->removeAllSublayers();
        undo().removeAllActions();
        std::vector<IMBaseLayer::Pointer> layers;
        for (int i = 0; i < count; ++i)
            layers.push_back(text("<span style='font-size:20pt'>Te</span><span style='font-size:30pt'>xt</span>",
                                  60.0 + 80 * i));
        select(layers);
        step([] { textTool().TT_Action_FontSizeChanged(24); });
        // Positions 0 and 3 lie in the two spans, which began at 20 and 30, so both must have
        // taken the new size: 24 × 300 / 72 = 100.
        for (const auto& layer : layers)
            for (const int position : {0, 3})
                EXPECT_FLOAT_EQ(formatAt(static_cast<IMTextLayer_Cadra&>(*layer), position).fontPointSize(), 100);
        EXPECT_EQ(undo().undoActionName(), count == 1 ? "Edit Text Layer" : "Edit Text Layers");
        // The layers hold 100, in image pixels. The size read from them has to go through the
        // conversion back to points before it is the 24 that was asked for.
        const auto read = textTool().TT_getFontOfTextLayers(textTool().TT_getSelectedNonRasterizedTextLayers(), false);
        EXPECT_EQ(textTool().TT_adjustFontSizeAccordingDPIFromView(read.size), 24);
        // A single undo must reach the last layer too. Position 3 is in the second span, so its
        // own 30 comes back and not the 20 of the first.
        undo().undo();
        EXPECT_EQ(formatAt(static_cast<IMTextLayer_Cadra&>(*layers.back()), 3).fontPointSize(), 30) << count;
    }
}

TEST_F(ZVTextToolAttributesTest, withNoTextLayerSelectedChangesGoToTheLastTypingAttributesInPoints)
{
    model().setImageResolution({300, 300});
    select({});
    // With no layer to write to, the size is kept as 18 points. On a layer at this resolution it
    // would have become 18 × 300 / 72 = 75.
    textTool().TT_Action_FontSizeChanged(18);
    textTool().TT_Action_FontColorChanged(Qt::blue);
    textTool().TT_Action_FontAlignmentChanged(3);
    EXPECT_EQ(textTool().TT_lastTypingAttributes().fontPointSize(), 18);
    EXPECT_EQ(textTool().TT_lastTypingAttributes().foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(textTool().TT_getAlignmentTagForTextLayers({}, true), 3);
    EXPECT_FALSE(undo().canUndo());
    // The changes are in the tool itself and undo holds nothing that could take them back, so the
    // test ends by setting 24 points, black and tag 0.
    textTool().TT_Action_FontSizeChanged(24);
    textTool().TT_Action_FontColorChanged(Qt::black);
    textTool().TT_Action_FontAlignmentChanged(0);
}

TEST_F(ZVTextToolAttributesTest, theEditedSelectionTakesTheChangeWithoutAStepAndACaretItsTypingAttributes)
{
    const auto layer = text("<span style='font-size:20pt'>Text</span>");
    select({layer});
    // The edit is staged by hand, without a click: the layer's own flag and the fixture's
    // m_textEditing are separate, and both are set here.
    layer->TT_setIsEditing(true);
    m_textEditing = true;
    ZVTT_TextView& view = *layer->TT_getTextView();
    // The range is a start and a length, so it covers characters 1 and 2. Characters 0 and 3 on
    // either side must keep their 20.
    view.setSelectedRange({1, 2});
    textTool().TT_Action_FontSizeChanged(40);
    EXPECT_EQ(formatAt(*layer, 0).fontPointSize(), 20);
    EXPECT_EQ(formatAt(*layer, 1).fontPointSize(), 40);
    EXPECT_EQ(formatAt(*layer, 3).fontPointSize(), 20);
    // A length of 0 is a caret, here behind the last letter. There is no text to change, so the
    // size goes to the typing attributes and is read back from there.
    view.setSelectedRange({4, 0});
    textTool().TT_Action_FontSizeChanged(50);
    EXPECT_EQ(view.typingAttributes().fontPointSize(), 50);
    EXPECT_EQ(textTool().TT_getFontOfTextLayers({layer}, false).size, 50);
    // The well's colour does nothing while editing.
    textTool().TT_Action_FontColorChanged(Qt::red);
    EXPECT_NE(formatAt(*layer, 1).foreground().color(), QColor(Qt::red));
    EXPECT_FALSE(undo().canUndo());
    layer->TT_setIsEditing(false);
}

TEST_F(ZVTextToolAttributesTest, anAlignmentChangeIsAStepEvenWhenNothingChanged)
{
    const auto layer = text("<p align='center'>Text</p>");
    select({layer});
    // The text is centred already and tag 1 asks for centred again, yet the action leaves a step
    // that can be undone.
    step([] { textTool().TT_Action_FontAlignmentChanged(1); });
    EXPECT_TRUE(undo().canUndo());
    EXPECT_EQ(undo().undoActionName(), "Edit Text Layer");
    step([] { textTool().TT_Action_FontAlignmentChanged(2); });
    EXPECT_EQ(textTool().TT_getAlignmentTagForTextLayers({layer}, false), 2);
}

TEST_F(ZVTextToolAttributesTest, readingBackTellsWhereTheSelectionDiffers)
{
    const auto regular = text("<span style='font-family:DejaVu Sans; font-size:24pt'>Ab</span>", 60);
    const auto bold = text("<span style='font-family:DejaVu Sans; font-size:24pt; font-weight:bold'>Ab</span>", 140);
    const auto larger = text("<span style='font-family:DejaVu Sans; font-size:36pt'>Ab</span>", 220);
    {
        // Family and size agree and are returned; the typeface differs between regular and bold
        // and comes back without a value.
        const auto read = textTool().TT_getFontOfTextLayers({regular, bold}, false);
        EXPECT_EQ(read.family, QString("DejaVu Sans"));
        EXPECT_FALSE(read.typeface);
        EXPECT_EQ(read.size, 24);
        EXPECT_FALSE(read.onlyReference);
    }
    {
        const auto read = textTool().TT_getFontOfTextLayers({regular, larger}, false);
        // -1 stands for sizes that differ, here 24 and 36. The typeface is the same in both layers
        // and so has a value.
        EXPECT_EQ(read.size, -1);
        EXPECT_FALSE(read.onlyReference);
        EXPECT_TRUE(read.typeface);
    }
    // A selected mask is its text layer; a rasterized layer is none.
    const auto mask = IMBitmapLayerMask::newLayerMask();
    regular->setLayerMask(mask);
    larger->TT_setIsRasterized(true);
    // Two layers are selected but one is expected: the mask leads to regular, which is not itself
    // selected, and larger drops out because it is rasterized.
    select({mask, larger});
    const auto selected = textTool().TT_getSelectedNonRasterizedTextLayers();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front(), regular);

    // A tag of -4 means that the alignments differ, which can happen inside a single layer, as in
    // the last row with its left and centred paragraphs.
    struct Alignment {
        const char* html;
        int tag;
    } alignments[] = {
        {"<p>Left</p>", 0},
        {"<p align='right'>Right</p>", 2},
        {"<p align='left'>Left</p><p align='center'>Centre</p>", -4},
    };
    for (const Alignment& a : alignments)
        EXPECT_EQ(textTool().TT_getAlignmentTagForTextLayers({text(a.html)}, false), a.tag) << a.html;

    const auto coloured = text("<span style='color:#0000ff'>Blue</span>plain");
    // The blue word and the plain one differ, so there is no common colour to return. The layer
    // bold names no colour and reads as black.
    EXPECT_FALSE(textTool().TT_getFontColorInTextLayers({coloured}, false));
    EXPECT_EQ(textTool().TT_getFontColorInTextLayers({bold}, false), QColor(Qt::black));

    // At a caret in an edit the typing attributes are read.
    m_textEditing = true;
    // The caret stands inside the blue word and the typing attributes are made green, so the green
    // result can't have come from the text.
    coloured->TT_getTextView()->setSelectedRange({2, 0});
    QTextCharFormat typing = coloured->TT_getTextView()->typingAttributes();
    typing.setForeground(QColor(Qt::green));
    coloured->TT_getTextView()->setTypingAttributes(typing);
    EXPECT_EQ(textTool().TT_getFontColorInTextLayers({coloured}, false), QColor(Qt::green));
}

} // namespace

namespace {

TEST_F(ZVTextToolAttributesTest, theLastTypingAttributesKeepPointsAcrossResolutionsAndTheirSavedEntries)
{
    // Kept for the end of the test, which puts the size and colour back from it.
    const QTextCharFormat before = textTool().TT_lastTypingAttributes();
    model().setImageResolution({300, 300});
    select({});
    textTool().TT_Action_FontSizeChanged(24);
    model().setImageResolution({72, 72});
    // The stored size stays at 24 points and is converted only when it is asked for, so a new
    // resolution takes effect at once: 24 at 72, 100 at 300.
    EXPECT_EQ(textTool().TT_adjustColorInTypingAttributes(textTool().TT_lastTypingAttributes()).fontPointSize(), 24);
    model().setImageResolution({300, 300});
    EXPECT_FLOAT_EQ(textTool().TT_adjustColorInTypingAttributes(textTool().TT_lastTypingAttributes()).fontPointSize(),
                    100);
    // An edit's typing attributes come back in points.
    QTextCharFormat viewed;
    viewed.setFontPointSize(100);
    EXPECT_FLOAT_EQ(textTool().TT_adjustedDPIattributesFromViewAttributes(viewed).fontPointSize(), 24);

    // Justify is kept for box text; point text starts left.
    textTool().TT_Action_FontColorChanged(QColor(10, 20, 30));
    textTool().TT_Action_FontAlignmentChanged(3);
    EXPECT_EQ(textTool().TT_alignmentForNewLayer(false), ZVTT_TypeSetter::justified);
    EXPECT_EQ(textTool().TT_alignmentForNewLayer(true), ZVTT_TypeSetter::left);

    textTool().TT_saveLastTypingAttributes();
    // The size and alignment are overwritten between saving and loading; otherwise the values
    // still in memory would pass for loaded ones.
    textTool().TT_Action_FontSizeChanged(9);
    textTool().TT_Action_FontAlignmentChanged(0);
    textTool().TT_loadLastTypingAttributes();
    EXPECT_EQ(textTool().TT_lastTypingAttributes().fontPointSize(), 24);
    EXPECT_EQ(textTool().TT_lastTypingAttributes().foreground().color(), QColor(10, 20, 30));
    EXPECT_EQ(textTool().TT_lastTypingAlignment(), ZVTT_TypeSetter::justified);

    // A background or letter spacing never reaches a new view.
    QTextCharFormat decorated = before;
    decorated.setBackground(Qt::yellow);
    decorated.setFontLetterSpacing(150);
    const QTextCharFormat fresh = textTool().TT_adjustColorInTypingAttributes(decorated);
    // The properties have to be absent from the format, not just set to a neutral value.
    EXPECT_FALSE(fresh.hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_FALSE(fresh.hasProperty(QTextFormat::FontLetterSpacing));

    // Nothing is selected, so these actions reach the tool's own attributes. A character format
    // carries no alignment, so that is set to tag 0 rather than taken from before.
    textTool().TT_Action_FontSizeChanged(float(before.fontPointSize()));
    textTool().TT_Action_FontColorChanged(before.foreground().color());
    textTool().TT_Action_FontAlignmentChanged(0);
    // User defaults outlast the process, so the entry is removed here.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("TT_lastTypingAttributes");
}

} // namespace

}  // namespace ZVTextToolAttributesTest
