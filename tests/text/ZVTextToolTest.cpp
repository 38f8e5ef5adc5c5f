// The text tool's placing and measuring of point text, its character
// searches, selection and click rectangles, fonts, the loaded-text
// normalisation and the layered format's text layers.

#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QTextBlock>

#include <cmath>

namespace ZVTextToolTest {

using namespace texttest;

namespace {

// Drives the text tool over small views and layers made from HTML and checks the geometry,
// strings, formats and files that come back. The fixture holds an installed renderer and a bare
// 400 by 300 image, made anew for each test; the tests that open layered files build their own
// documents instead. Layout tests add up positions read from the Qt text layout and the tool's
// layer frame, and compare the sum with the anchor the layer was made at. Point text hangs on that
// anchor, while box text keeps its frame.
class ZVTextToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        textTool();
        m_model.newImageWithSize({400, 300}, 72, 1, nullptr, true);
        m_model.rootLayer()->removeAllSublayers();
    }

    // The measured width of point text of the HTML, and its centre.
    std::pair<double, float> measured(const QString& html)
    {
        const ZVTT_TextView::Pointer view = textView(html, false);
        // Starts at -1, which none of the expected centres equals, so a centre that was not
        // written would show.
        float center = -1;
        const platform::Rect used = textTool().TT_realUsedRectInTextView(view.get(), &center);
        return {used.size.width, center};
    }

    // Declared before the model because members are built in order and destroyed in reverse: the
    // renderer is there before the model exists and still there when it goes.
    RendererInstalled m_renderer;
    IMMagickWand m_model;
};

TEST_F(ZVTextToolTest, theTypesetterPlacesEachLineAboutTheCentreByItsAlignment)
{
    struct Case {
        int alignment;
        double x;
    };
    ZVTT_TypeSetter typesetter;
    typesetter.TT_setContainerCenter(200.0f);
    for (const Case& c : {Case{ZVTT_TypeSetter::right, 80}, Case{ZVTT_TypeSetter::centered, 140},
                          Case{ZVTT_TypeSetter::left, 200}, Case{ZVTT_TypeSetter::justified, 200}}) {
        platform::Rect line{0, 30, 120, 20};
        platform::Rect used{0, 30, 120, 20};
        typesetter.willSetLineFragmentRect(line, used, c.alignment);
        EXPECT_EQ(used.origin.x, c.x) << c.alignment;
        EXPECT_EQ(line, (platform::Rect{c.x, 30, 120, 20})) << "only x changes";
    }
}

TEST_F(ZVTextToolTest, pointTextMeasuresItsParagraphsAboutTheAnchor)
{
    const ZVTT_TextView::Pointer empty = textView("", false);
    float center = -1;
    EXPECT_EQ(textTool().TT_realUsedRectInTextView(empty.get(), &center), (platform::Rect{0, 0, 5, 50}));
    EXPECT_EQ(center, 0);

    // A paragraph's measure keeps the 5 pixels of padding at each end.
    const auto [left, leftCenter] = measured("<p>Left words</p>");
    // The centre is the distance from the measure's left edge to the anchor, so left-aligned text,
    // which starts at the anchor, gives 0.
    EXPECT_EQ(leftCenter, 0);
    const auto [right, rightCenter] = measured("<p align=\"right\">Right</p>");
    EXPECT_FLOAT_EQ(rightCenter, float(right));
    const auto [both, bothCenter] = measured("<p>Left words</p><p align=\"right\">Right</p>");
    // The left paragraph runs rightwards from the anchor and the right one leftwards, so the
    // widths add up instead of the wider one winning. With widths of 90 and 50 the measure would
    // be 140 and the centre 50.
    EXPECT_FLOAT_EQ(float(both), float(left + right));
    EXPECT_FLOAT_EQ(bothCenter, float(right));
    const auto [centred, centredCenter] = measured("<p align=\"center\">Left words</p>");
    EXPECT_FLOAT_EQ(float(centred), float(left));
    EXPECT_FLOAT_EQ(centredCenter, float(left / 2));
    // The padding alone is 10, so a larger width proves that the words themselves were measured.
    EXPECT_GT(left, 10);
}

TEST_F(ZVTextToolTest, theFirstBaselineGoesThroughTheAnchorOrTheTopWithTheFixSkipped)
{
    const auto layer = pointTextLayer(m_model, "<span style=\"font-size:40pt\">Anchor</span><br>second", {120, 150});
    const QTextBlock first = layer->TT_getTextView()->textStorage()->begin();
    const QTextLine line = first.layout()->lineAt(0);
    const platform::Rect text = layer->TT_getLayerFrame(false, true);
    // Frame top, block position, line position and ascent add up to the first baseline on the
    // canvas, which has to lie on the anchor's y. Rounding gets a pixel of room.
    EXPECT_NEAR(text.origin.y + first.layout()->position().y() + line.y() + line.ascent(), 150, 1);
    EXPECT_NEAR(text.origin.x + line.x(), 120, 1) << "a left-aligned line starts at the anchor";
    EXPECT_GE(layer->TT_getDrawOffsetPoint().x, 50);

    // With the last argument true the baseline is not moved onto the anchor: the top of the frame
    // lands there instead, exactly at 150.
    textTool()._private_textDidChanged_inTextLayer(layer, false, true);
    EXPECT_EQ(layer->TT_getLayerFrame(false, true).origin.y, 150);

    // A right-aligned line ends at the anchor.
    const auto right = pointTextLayer(m_model, "<p align=\"right\">Ends here</p>", {300, 100});
    const QTextLine rightLine = right->TT_getTextView()->textStorage()->begin().layout()->lineAt(0);
    EXPECT_NEAR(right->TT_getLayerFrame(false, true).origin.x + rightLine.x() + rightLine.naturalTextWidth(), 300, 1);
}

TEST_F(ZVTextToolTest, realCharactersSkipSpacesAndLineBreaks)
{
    struct Case {
        QString string;
        int first;
        int last;
    };
    // The indices are inclusive and count the spaces between words: in the last string the h is at
    // 1 and the final e at 8, with the line breaks at 0 and 9 left out. Without a real character
    // both are -1.
    for (const Case& c : {Case{" ab ", 1, 2}, Case{"", -1, -1}, Case{" \r\n ", -1, -1}, Case{"x", 0, 0},
                          Case{"\nhi there\r", 1, 8}}) {
        int first = 7;
        int last = 7;
        ZVTextTool::TT_findFirst(&first, &last, c.string);
        EXPECT_EQ(first, c.first) << c.string.toStdString();
        EXPECT_EQ(last, c.last) << c.string.toStdString();
    }
    const auto blank = pointTextLayer(m_model, "&nbsp;", {50, 50});
    // The string is set on the view directly, because HTML parsing would collapse the run of
    // spaces.
    blank->TT_getTextView()->setString("  \n ");
    EXPECT_EQ(textTool().TT_realRectForClickInTextLayer(blank), platform::zeroRect);
    const auto word = pointTextLayer(m_model, "ab", {50, 50});
    word->TT_getTextView()->setString(" ab ");
    const platform::Rect click = textTool().TT_realRectForClickInTextLayer(word);
    const platform::Rect text = word->TT_getLayerFrame(false, true);
    EXPECT_GT(click.origin.x, text.origin.x) << "the leading space is left out";
    EXPECT_GT(click.size.width, 0);
    EXPECT_LT(click.size.width, text.size.width);
    word->rasterize();
    EXPECT_EQ(textTool().TT_realRectForClickInTextLayer(word), platform::zeroRect);
}

TEST_F(ZVTextToolTest, aSelectionOverTwoLinesGivesRectanglesThatDoNotOverlap)
{
    const auto layer = pointTextLayer(m_model, "<p>first line</p><p>second line</p>", {60, 100});
    layer->TT_setIsEditing(true);
    // Location 2 and length 14 end before index 16. The first line fills 0 to 9 and the paragraph
    // break is 10, so the range takes "rst line", the break and "secon".
    layer->TT_getTextView()->setSelectedRange({2, 14});
    textTool().TT_redrawTextLayerSelection(layer);
    ASSERT_TRUE(textTool().TT_selectionRectsArray());
    const QStringList rects = *textTool().TT_selectionRectsArray();
    ASSERT_GE(rects.size(), 2);
    const platform::Rect a = rectFromString(rects[0]);
    const platform::Rect b = rectFromString(rects[1]);
    EXPECT_FALSE(platform::intersectsRect(a, b));
    EXPECT_GT(a.origin.y, b.origin.y) << "bottom-up: the first line is higher";
    const platform::Rect text = layer->TT_getLayerFrame(true, true);
    EXPECT_GE(b.origin.y, text.origin.y);
    EXPECT_LE(a.origin.y + a.size.height, text.origin.y + text.size.height + 0.001);

    layer->TT_getTextView()->setSelectedRange({3, 0});
    textTool().TT_redrawTextLayerSelection(layer);
    EXPECT_FALSE(textTool().TT_selectionRectsArray());
    layer->TT_setIsEditing(false);
}

TEST_F(ZVTextToolTest, anUnknownFamilyKeepsItsNameAndStillDrawsAndTheDefaultIsTheSystemSans)
{
    const auto layer = boxTextLayer(m_model, "<span style=\"font-family:'No Such Family Here'; font-size:30pt\">Hi</span>",
                                    {50, 50, 200, 60});
    const QTextCharFormat format = layer->TT_getTextView()->textStorage()->begin().begin().fragment().charFormat();
    EXPECT_TRUE(format.fontFamilies().toStringList().contains("No Such Family Here"));
    EXPECT_GT(largestAlpha(*layer->TT_rasterizedLayerPixelsHolder()), 200);
    const QFont defaultFont = layer->TT_getTextView()->textStorage()->defaultFont();
    // QFontInfo names the font that was matched, not the one asked for, so this needs DejaVu Sans
    // on the machine running the test.
    EXPECT_EQ(QFontInfo(defaultFont).family(), "DejaVu Sans");
}

TEST_F(ZVTextToolTest, aLoadedTextKeepsCharactersFormatsAndAlignmentOnly)
{
    auto loaded = std::make_shared<QTextDocument>();
    loaded->setHtml("<p align=\"center\" style=\"margin-left:20px; text-indent:15px; margin-bottom:12px\">"
                    "<span style=\"letter-spacing:4px; background-color:#ffff00; color:#ff0000; font-weight:bold\">"
                    "red</span><a href=\"file:///etc/passwd\">link</a><img src=\"/etc/hostname\"></p>");
    const std::shared_ptr<QTextDocument> fixed = ZVTextTool::TT_fixedAttributedString(loaded);
    const QTextBlock block = fixed->begin();
    // An image would take one object character in the text; its absence here shows that the image
    // is gone while the link's words stay.
    EXPECT_EQ(block.text(), "redlink");
    EXPECT_EQ(ZVTextTool::TT_firstAlignmentInAttributedString(fixed.get()), ZVTT_TypeSetter::centered);
    EXPECT_EQ(block.blockFormat().leftMargin(), 0);
    EXPECT_EQ(block.blockFormat().textIndent(), 0);
    EXPECT_EQ(block.blockFormat().bottomMargin(), 0);
    const QTextCharFormat red = block.begin().fragment().charFormat();
    EXPECT_EQ(red.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(red.fontWeight(), QFont::Bold);
    EXPECT_FALSE(red.hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_FALSE(red.hasProperty(QTextFormat::FontLetterSpacing));
    // Looks through the whole document as HTML, because a link's target would sit in a character
    // format and not in the text.
    EXPECT_FALSE(fixed->toHtml().contains("passwd"));
    EXPECT_EQ(ZVTextTool::TT_fixedAttributedString(nullptr), nullptr);
    EXPECT_EQ(ZVTextTool::TT_firstAlignmentInAttributedString(nullptr), ZVTT_TypeSetter::left);
}

TEST_F(ZVTextToolTest, theMakerRefusesRecordsThatNoLayerCanHold)
{
    const double nan = std::nan("");
    // Ordering comparisons with a NaN are false, so a test such as width <= 0 does not catch it;
    // the sizes, offsets, frames, origins and points need a finite check of their own.
    const std::vector<std::function<void(ZVTextLayerRecord&)>> damages = {
        [](ZVTextLayerRecord& r) { r.layerSize = {0, 10}; },
        [nan](ZVTextLayerRecord& r) { r.layerSize = {nan, 10}; },
        [](ZVTextLayerRecord& r) { r.layerSize = {INFINITY, 10}; },
        [nan](ZVTextLayerRecord& r) { r.drawOffset = {nan, 50}; },
        [nan](ZVTextLayerRecord& r) { r.textViewFrame = {0, nan, 10, 10}; },
        [nan](ZVTextLayerRecord& r) { r.layerOrigin = {nan, 0}; },
        [](ZVTextLayerRecord& r) { r.containerCenter = INFINITY; },
        [nan](ZVTextLayerRecord& r) { r.originalMouseDownPoint = platform::Point{0, nan}; },
        [](ZVTextLayerRecord& r) {
            r.attributedString = std::make_shared<QTextDocument>();
            QTextCursor cursor(r.attributedString.get());
            QTextCharFormat format;
            format.setProperty(QTextFormat::FontPointSize, -3.0);
            cursor.insertText("x", format);
        },
    };
    for (std::size_t i = 0; i < damages.size(); ++i) {
        ZVTextLayerRecord record;
        record.layerSize = {200, 120};
        // The record is new for each case and damaged after its size is set, so damages do not add
        // up and a size case overwrites the good size.
        damages[i](record);
        QString why;
        EXPECT_FALSE(textTool().makeTextLayer(record, "T", &why)) << i;
        EXPECT_FALSE(why.isEmpty()) << i;
    }
}

// Point and box text with mixed runs through a save and an open.
TEST_F(ZVTextToolTest, layeredFilesBringBackTheRunsFramesOffsetCentreAndPixels)
{
    ZVDocument document;
    IMMagickWand& model = document.magickWand();
    model.newImageWithSize({400, 300}, 72, 1, nullptr, true);
    model.rootLayer()->removeAllSublayers();
    const auto point = pointTextLayer(model, "<p align=\"center\">Mixed <b>bold</b> <span style=\"font-size:30pt; "
                                             "color:#2060a0\">big</span></p><p align=\"right\">and right</p>",
                                      {200, 80});
    point->setName("Point");
    const auto box = boxTextLayer(model, "<span style=\"font-family:'Unknown Face'\">Box</span> <i>text</i>",
                                  {60, 150, 220, 80});
    // Layers are found again by name after the opening, so each needs its own name before the
    // save.
    box->setName("Box");
    const QString path = layeredFilePath("text-layers.zvm");
    platform::Error error;
    ASSERT_TRUE(saveLayered(document, path, &error)) << error.localizedDescription().toStdString();

    ZVDocument opened;
    ASSERT_TRUE(openLayered(opened, path, &error)) << error.userInfo().value("_reason").toString().toStdString();
    for (const IMTextLayer_Cadra::Pointer& before : {point, box}) {
        const auto after = std::dynamic_pointer_cast<IMTextLayer_Cadra>(layerNamed(opened, before->name()));
        ASSERT_TRUE(after) << before->name().toStdString();
        // Redrawn before the comparison, so the frame, offset, centre and pixels below are those
        // of a fresh layout of the loaded text, not just of stored numbers.
        textTool().TT_redrawTextLayers({after}, nullptr);
        EXPECT_EQ(after->TT_hasBox(), before->TT_hasBox());
        EXPECT_EQ(after->TT_getLayerFrame(false), before->TT_getLayerFrame(false));
        EXPECT_EQ(after->TT_getDrawOffsetPoint(), before->TT_getDrawOffsetPoint());
        EXPECT_EQ(after->TT_getOriginalMouseDownPoint(), before->TT_getOriginalMouseDownPoint());
        EXPECT_EQ(after->TT_getTextView()->textStorage()->toHtml(), before->TT_getTextView()->textStorage()->toHtml());
        if (!before->TT_hasBox())
            EXPECT_NEAR(after->TT_getTextView()->typesetter()->TT_getContainerCenter(),
                        before->TT_getTextView()->typesetter()->TT_getContainerCenter(), 0.01);
        EXPECT_EQ(holderBytes(*after->TT_rasterizedLayerPixelsHolder()),
                  holderBytes(*before->TT_rasterizedLayerPixelsHolder()));
    }
}

} // namespace

namespace {

TEST_F(ZVTextToolTest, aFileWrittenBeforeTheTextToolOpensWithItsTextLayers)
{
    const QString path = layeredFilePath("older.zvm");
    // The stored file is copied and the copy opened, so the stored one stays as it is. QFile::copy
    // does not overwrite, so the target path must be free.
    ASSERT_TRUE(QFile::copy(zvtest::sourceDir() + "/tests/text/files/text-layers-before-the-text-tool.zvm", path));
    ZVDocument opened;
    platform::Error error;
    ASSERT_TRUE(openLayered(opened, path, &error)) << error.userInfo().value("_reason").toString().toStdString();
    const auto point = std::dynamic_pointer_cast<IMTextLayer_Cadra>(layerNamed(opened, "Point"));
    const auto box = std::dynamic_pointer_cast<IMTextLayer_Cadra>(layerNamed(opened, "Box"));
    // The casts give null for a missing layer as well as for one of another type, so this must
    // hold before either is used.
    ASSERT_TRUE(point && box);
    EXPECT_FALSE(point->TT_hasBox());
    EXPECT_TRUE(point->TT_acceptsDynamicName());
    // These values are read before the redraw further down, so they are what the opening gave and
    // not what that redraw made of them.
    EXPECT_EQ(point->TT_getLayerFrame(false), (platform::Rect{20, 10, 164, 130}));
    EXPECT_EQ(point->TT_getOriginalMouseDownPoint(), (platform::Point{102, 80}));
    EXPECT_FLOAT_EQ(point->TT_getTextView()->typesetter()->TT_getContainerCenter(), 32.5f);
    EXPECT_EQ(point->TT_getTextView()->string(), "Old point");
    EXPECT_EQ(ZVTextTool::TT_firstAlignmentInAttributedString(point->TT_getTextView()->textStorage()),
              ZVTT_TypeSetter::centered);
    EXPECT_TRUE(box->TT_hasBox());
    EXPECT_FALSE(box->TT_acceptsDynamicName());
    EXPECT_EQ(box->TT_getLayerFrame(false), (platform::Rect{-30, 20, 200, 140}));
    EXPECT_EQ(box->TT_getTextView()->string(), "Old box text");

    textTool().TT_redrawTextLayers(opened.magickWand().layersList(), nullptr);
    EXPECT_EQ(box->TT_getLayerFrame(false), (platform::Rect{-30, 20, 200, 140})) << "a box keeps its frame";
    // Left edge plus centre gives the anchor on the canvas; the redraw may change the text's
    // width, and the frame then has to shift so that the sum stays near 102.
    EXPECT_NEAR(point->TT_getLayerFrame(false, true).origin.x + point->TT_getTextView()->typesetter()->TT_getContainerCenter(),
                102, 1) << "centred point text stays centred on its anchor";
    for (const auto& layer : {point, box})
        EXPECT_GT(largestAlpha(*layer->TT_rasterizedLayerPixelsHolder()), 0);
}

} // namespace

}  // namespace ZVTextToolTest
