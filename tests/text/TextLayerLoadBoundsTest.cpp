// Text layers from a layered file whose text, once laid out, would take more
// pixels than a file may, could not be laid out at all, or has so many runs
// of distinct formats that reading it would take minutes: each is refused at
// load with a message, and what opens is drawn at its laid-out size.

#include "TextTestSupport.h"

#include "opensave/DecodedPage.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cmath>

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

// A text of as many runs of distinct families as a text may have opens and
// draws in seconds, with its runs; more runs are refused without being read.
TEST_F(TextLayerLoadBoundsTest, aTextOfThousandsOfDistinctFamiliesOpensInSecondsAndMoreAreRefused)
{
    const int runs = 4000;
    QString distinct = "<p>";
    for (int i = 0; i < runs; ++i)
        distinct += QStringLiteral("<span style=\"font-family:'Missing%1'\">a</span>").arg(i);
    distinct += "</p>";
    ZVDocument document;
    QElapsedTimer timer;
    timer.start();
    platform::Error error;
    ASSERT_TRUE(openAndDraw(document, craftedFile("runs.zvm", 1, distinct), &error))
        << error.userInfo().value("_reason").toString().toStdString();
    const IMTextLayer_Cadra::Pointer layer = textLayersOf(document).at(0);
    // A re-render after a zoom or an undo.
    textTool().TT_redrawTextLayer(layer, false, false);
    EXPECT_LT(timer.elapsed(), 20000) << "minutes before the bound on runs";
    EXPECT_EQ(layer->TT_getTextView()->string(), QString(runs, 'a'));
    EXPECT_EQ(int(layer->TT_getTextView()->textStorage()->begin().textFormats().size()), runs);

    QString tooMany = "<p>";
    for (int i = 0; i < 40000; ++i)
        tooMany += QStringLiteral("<span style=\"font-family:'Missing%1'\">a</span>").arg(i);
    ZVDocument refused;
    EXPECT_FALSE(openLayered(refused, craftedFile("too-many-runs.zvm", 1, tooMany + "</p>"), &error));
    EXPECT_EQ(error.code(), ZVOSDamagedImageError);
}

} // namespace
