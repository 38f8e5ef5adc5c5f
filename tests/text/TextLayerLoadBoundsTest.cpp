// Text layers from a layered file whose text, once laid out, would take more
// pixels than a file may, could not be laid out at all, or has so many runs
// of distinct formats that reading it would take minutes: each is refused at
// load with a message, and what opens is drawn at its laid-out size.

#include "TextTestSupport.h"

#include "opensave/DecodedPage.h"
#include "opensave/ZVMFormat.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace TextLayerLoadBoundsTest {

using namespace texttest;

namespace {

class TextLayerLoadBoundsTest : public ::testing::Test {
protected:
    void SetUp() override { textTool(); }

    // A saved document of `layers` small point-text layers, each stored as
    // 120 × 111 pixels, their HTML replaced by `html`.
    QString craftedFile(const QString& name, int layers, const QString& html)
    {
        ZVDocument document;
        IMMagickWand& model = document.magickWand();
        model.newImageWithSize({400, 300}, 72, 1, nullptr, true);
        model.rootLayer()->removeAllSublayers();
        for (int i = 0; i < layers; ++i)
            pointTextLayer(model, "<p>WW</p>", {20, 60 + 10.0 * i})->setName(QStringLiteral("Text %1").arg(i));
        const QString path = layeredFilePath(name);
        platform::Error error;
        EXPECT_TRUE(saveLayered(document, path, &error)) << error.localizedDescription().toStdString();
        EXPECT_TRUE(writeBytes(path, withLayerText(fileBytes(path), html)));
        return path;
    }

    // Opens the file and draws it as its window does once it has loaded.
    bool openAndDraw(ZVDocument& document, const QString& path, platform::Error* error)
    {
        if (!openLayered(document, path, error))
            return false;
        textTool().TT_redrawTextLayers(document.magickWand().layersList(), nullptr);
        return true;
    }

    RendererInstalled m_renderer;
};

QString repeated(const QString& piece, int times)
{
    QString result;
    result.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        result += piece;
    return result;
}

std::vector<IMTextLayer_Cadra::Pointer> textLayersOf(const ZVDocument& document)
{
    std::vector<IMTextLayer_Cadra::Pointer> layers;
    for (const IMBaseLayer::Pointer& each : document.magickWand().layersList())
        if (auto text = std::dynamic_pointer_cast<IMTextLayer_Cadra>(each))
            layers.push_back(text);
    return layers;
}

double renderedPixels(const IMTextLayer_Cadra& layer)
{
    const platform::Size size = layer.TT_getLayerSize();
    return std::ceil(size.width) * std::ceil(size.height);
}

// Each file either opens with every text layer drawn at its laid-out size,
// their renderings within the file's pixel budget, or is refused as damaged
// with a message; none opens with a layer too large to be drawn.
TEST_F(TextLayerLoadBoundsTest, textLaidOutBeyondTheBoundsIsRefusedAndWhatOpensIsDrawnWhole)
{
    struct Case {
        const char* name;
        int layers;
        QString html;
        bool opens;
    };
    const std::vector<Case> cases{
        {"normal text", 2, "<p>Hello <b>there</b></p>", true},
        {"large text within the bounds", 2, "<p><span style=\"font-size:1500pt\">WW</span></p>", true},
        {"one huge font size", 1, "<p><span style=\"font-size:50000pt\">W</span></p>", false},
        // Each layer lies just under the bound of a rendering; five of them
        // take more pixels than a file may.
        {"layers just under the bound of one rendering", 5, "<p><span style=\"font-size:8800pt\">WW</span></p>",
         false},
        {"a line too long to draw", 1, "<p>" + repeated("W", 400000) + "</p>", false},
        {"a line whose layout would overflow", 1, "<p>" + repeated("i", 4000000) + "</p>", false},
        {"too many lines", 1, "<p style=\"white-space:pre-wrap\">" + repeated("a\n", 400000) + "</p>", false},
        {"too many paragraphs", 1, repeated("<p>a</p>", 465000 / 8), false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const QString path = craftedFile("bounds.zvm", each.layers, each.html);
        ZVDocument document;
        platform::Error error;
        const bool opened = openAndDraw(document, path, &error);
        ASSERT_EQ(opened, each.opens) << error.userInfo().value("_reason").toString().toStdString();
        if (!opened) {
            EXPECT_EQ(error.domain(), ZVOpenSaveErrorDomain);
            EXPECT_FALSE(error.localizedDescription().isEmpty());
            continue;
        }
        double pixels = 0;
        const std::vector<IMTextLayer_Cadra::Pointer> layers = textLayersOf(document);
        ASSERT_EQ(int(layers.size()), each.layers);
        for (const IMTextLayer_Cadra::Pointer& layer : layers) {
            const ci::Image rendering = layer->TT_getCIImageRepresentation();
            ASSERT_TRUE(rendering) << "a layer that opens is drawn";
            EXPECT_EQ(rendering.extent().size, layer->TT_getLayerFrame(true).size);
            EXPECT_GT(largestAlpha(*layer->TT_rasterizedLayerPixelsHolder()), 0);
            pixels += renderedPixels(*layer);
        }
        EXPECT_LE(pixels, double(opensave::kMaximumPixels));
    }
}

// The bound holds for the sum over a file's layers, not only for each.
TEST_F(TextLayerLoadBoundsTest, theRefusalNamesTheLayerThatWouldExceedTheFilesPixels)
{
    const QString path = craftedFile("many.zvm", 5, "<p><span style=\"font-size:8800pt\">WW</span></p>");
    ZVDocument document;
    platform::Error error;
    ASSERT_FALSE(openLayered(document, path, &error));
    EXPECT_EQ(error.code(), ZVOSDamagedImageError);
    const QString reason = error.localizedDescription() + error.userInfo().value("_reason").toString();
    EXPECT_TRUE(reason.contains("more pixels than can be opened")) << reason.toStdString();
}

// One paragraph of `runs` runs of one letter each, run i in the family
// "Missing" and i modulo `families`, every name as long.
QString runsOfFamilies(int runs, int families)
{
    QString html = "<p>";
    for (int i = 0; i < runs; ++i)
        html += QStringLiteral("<span style=\"font-family:'Missing%1'\">a</span>").arg(i % families, 5, 10, QChar('0'));
    return html + "</p>";
}

// Each run of the text: its characters and its format.
std::vector<std::pair<QString, QTextCharFormat>> runsOf(const QTextDocument& text)
{
    std::vector<std::pair<QString, QTextCharFormat>> runs;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            runs.emplace_back(it.fragment().text(), it.fragment().charFormat());
    return runs;
}

// The bounds on tags and families keep the work of a text of distinct
// formats within a fraction of a second: one within them opens whole, one
// past them is refused, before it is parsed where the HTML shows it.
TEST_F(TextLayerLoadBoundsTest, aTextOfAThousandDistinctFamiliesOpensWholeAndMoreAreRefused)
{
    const int families = 1000;
    static_assert(families <= opensave::zvm::kMaximumRichTextFamilies);
    const auto openAndDrawAgain = [this](const QString& path) {
        ZVDocument document;
        platform::Error error;
        EXPECT_TRUE(openAndDraw(document, path, &error)) << error.userInfo().value("_reason").toString().toStdString();
        const std::vector<IMTextLayer_Cadra::Pointer> layers = textLayersOf(document);
        if (layers.size() != 1)
            return IMTextLayer_Cadra::Pointer();
        // A re-render after a zoom or an undo.
        textTool().TT_redrawTextLayer(layers[0], false, false);
        return layers[0];
    };
    const IMTextLayer_Cadra::Pointer twoFormats =
        openAndDrawAgain(craftedFile("two-formats.zvm", 1, runsOfFamilies(5000, 2)));
    ASSERT_TRUE(twoFormats);
    EXPECT_LT(twoFormats->TT_getTextView()->textStorage()->allFormats().size(), 20);

    const int runs = 5000;
    const IMTextLayer_Cadra::Pointer layer =
        openAndDrawAgain(craftedFile("distinct.zvm", 1, runsOfFamilies(runs, families)));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->TT_getTextView()->string(), QString(runs, 'a'));
    const auto opened = runsOf(*layer->TT_getTextView()->textStorage());
    ASSERT_EQ(int(opened.size()), runs);
    for (int i : {0, 1, families - 1, families, runs - 1})
        EXPECT_EQ(opened[i].second.fontFamilies().toStringList(),
                  QStringList(QStringLiteral("Missing%1").arg(i % families, 5, 10, QChar('0'))));
    ASSERT_TRUE(layer->TT_getCIImageRepresentation());

    // Words of the text that name a family's keys open as text.
    QString words = "<p>";
    for (int i = 0; i < 2 * families; ++i)
        words += QStringLiteral("surface %1; font-family %1; ").arg(i);
    const IMTextLayer_Cadra::Pointer wordy = openAndDrawAgain(craftedFile("words.zvm", 1, words + "</p>"));
    ASSERT_TRUE(wordy);
    EXPECT_TRUE(wordy->TT_getTextView()->string().startsWith("surface 0; font-family 0;"));

    // Families the font shorthand names are counted once Qt has read them.
    QString shorthand = "<p>";
    for (int i = 0; i <= opensave::zvm::kMaximumRichTextFamilies; ++i)
        shorthand += QStringLiteral("<span style=\"font:12pt 'Missing%1'\">a</span>").arg(i);
    const struct {
        const char* name;
        QString html;
    } refusals[] = {
        {"too many tags", runsOfFamilies(40000, 2)},
        {"too many families", runsOfFamilies(families + 100, int(opensave::zvm::kMaximumRichTextFamilies) + 1)},
        {"too many face names", [] {
             QString html = "<p>";
             for (int i = 0; i <= opensave::zvm::kMaximumRichTextFamilies; ++i)
                 html += QStringLiteral("<font face=\"Missing%1\">a</font>").arg(i);
             return html + "</p>";
         }()},
        {"too many families in the shorthand", shorthand + "</p>"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        ZVDocument refused;
        platform::Error error;
        EXPECT_FALSE(openLayered(refused, craftedFile("refused.zvm", 1, refusal.html), &error));
        EXPECT_EQ(error.code(), ZVOSDamagedImageError);
    }
}

// A saved text of mixed runs opens with the same characters, the same runs
// and the same pixels as the layer that was saved.
TEST_F(TextLayerLoadBoundsTest, anOrdinaryTextOfMixedRunsOpensAsItWasSaved)
{
    for (const bool box : {false, true}) {
        SCOPED_TRACE(box ? "box text" : "point text");
        const QString html = QStringLiteral(
            "<p align=\"center\">Plain <b>bold</b> <i>italic <b>both</b></i> "
            "<span style=\"color:#ff0000; font-size:30pt; font-family:'DejaVu Serif'\">big red</span></p>"
            "<p>second <u>line</u> <span style=\"font-size:8pt\">small</span></p>");
        ZVDocument document;
        IMMagickWand& model = document.magickWand();
        model.newImageWithSize({400, 300}, 72, 1, nullptr, true);
        model.rootLayer()->removeAllSublayers();
        const IMTextLayer_Cadra::Pointer saved
            = box ? boxTextLayer(model, html, {20, 20, 300, 200}) : pointTextLayer(model, html, {40, 80});
        const QString path = layeredFilePath("mixed.zvm");
        platform::Error error;
        ASSERT_TRUE(saveLayered(document, path, &error));

        ZVDocument reopened;
        ASSERT_TRUE(openAndDraw(reopened, path, &error)) << error.userInfo().value("_reason").toString().toStdString();
        const std::vector<IMTextLayer_Cadra::Pointer> layers = textLayersOf(reopened);
        ASSERT_EQ(layers.size(), 1u);
        const IMTextLayer_Cadra::Pointer& opened = layers[0];
        EXPECT_EQ(opened->TT_getTextView()->string(), saved->TT_getTextView()->string());
        // The runs a view copied from the stored text had.
        const ZVTT_TextView::Pointer copied = textView(opensave::zvm::richTextToString(*saved->TT_getTextView()->textStorage()), box);
        EXPECT_EQ(runsOf(*opened->TT_getTextView()->textStorage()), runsOf(*copied->textStorage()));
        EXPECT_EQ(opened->TT_getLayerFrame(true), saved->TT_getLayerFrame(true));
        EXPECT_EQ(holderBytes(*opened->TT_rasterizedLayerPixelsHolder()),
                  holderBytes(*saved->TT_rasterizedLayerPixelsHolder()));
    }
}

} // namespace

}  // namespace TextLayerLoadBoundsTest
