// A text layer on the canvas of a document window at zoom 1 shows the
// document's flattened pixels, read back from the canvas's drawable.

#include "../window/WindowTestSupport.h"
#include "TextTestSupport.h"

#include "support/TestEnvironment.h"
#include "window/ZVDocumentWindow.h"

#include <QDir>
#include <QImage>

#include <cstdlib>

namespace TextLayerCanvasTest {

namespace {

using namespace texttest;

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// Saved in the test's own folder and copied into $ZV_SCREENSHOT_DIR when set.
void saveScreenshot(const QImage& image, const QString& name)
{
    const QString path = zvtest::isolatedRoot() + QLatin1Char('/') + name;
    ASSERT_TRUE(image.save(path, "PNG"));
    const QString screenshots = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (screenshots.isEmpty())
        return;
    QDir().mkpath(screenshots);
    QFile::remove(screenshots + QLatin1Char('/') + name);
    QFile::copy(path, screenshots + QLatin1Char('/') + name);
}

class TextLayerCanvasTest : public windowtest::OpenedDocumentsFixture {
protected:
    void SetUp() override
    {
        OpenedDocumentsFixture::SetUp();
        if (IsSkipped())
            return;
        textTool();
    }

    // The canvas of the document's window, shown at zoom 1, against the
    // document's flattened pixels; screenshots of both under the name.
    static void expectCanvasShowsFlattenedImage(ZVDocument& document, const QString& name)
    {
        auto& controller = *static_cast<ZVDrawWindowController*>(document.mainWindowController());
        ZVDocumentWindow* window = controller.documentWindow();
        window->raise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ZVView& view = *controller.view();
        ASSERT_EQ(view.zoom(), 1.0f);
        view.setNeedsDisplay();
        view.update();
        QTest::qWait(100);

        const auto flattened = document.magickWand().pixelHolderOfMergedLayers({}, true);
        ASSERT_TRUE(flattened);
        ASSERT_EQ(flattened->getImageWidth(), std::size_t(kWidth));
        ASSERT_EQ(flattened->getImageHeight(), std::size_t(kHeight));
        // The whole image in drawable coordinates (bottom-up), rows top first.
        const platform::Rect drawable = view.drawableRect();
        const ZVViewBitmap shown = view.bitmapImageRepFromRect({-drawable.origin.x,
                                                                view.bounds().size.height - kHeight - drawable.origin.y,
                                                                double(kWidth), double(kHeight)});
        ASSERT_EQ(shown.width, kWidth);
        ASSERT_EQ(shown.height, kHeight);

        QImage expected(kWidth, kHeight, QImage::Format_RGB32);
        QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
        int largest = 0;
        int inked = 0;
        for (int y = 0; y < kHeight; ++y) {
            const auto* want = static_cast<const std::uint8_t*>(flattened->bytes()) + y * flattened->rowBytes();
            const std::uint8_t* got = shown.row(y);
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* w = want + 4 * x; // blue, green, red, alpha
                const std::uint8_t* g = got + 4 * x;  // red, green, blue, alpha
                largest = std::max({largest, std::abs(int(w[2]) - int(g[0])), std::abs(int(w[1]) - int(g[1])),
                                    std::abs(int(w[0]) - int(g[2]))});
                if (w[0] < 128)
                    ++inked;
                expected.setPixel(x, y, qRgb(w[2], w[1], w[0]));
                canvas.setPixel(x, y, qRgb(g[0], g[1], g[2]));
            }
        }
        saveScreenshot(canvas, name + QStringLiteral("-canvas.png"));
        saveScreenshot(expected, name + QStringLiteral("-flattened.png"));
        EXPECT_GT(inked, 200) << "the text is drawn";
        EXPECT_LE(largest, 2);
        // The read-back agrees with the canvas's own pixel probe.
        EXPECT_EQ(view.pixelValueAtX(0, 0) >> 8, 0xffffffu);
    }

    // An untagged white image, whose values the canvas shows as they are.
    static QString writeWhiteImage()
    {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString path = QDir(zvtest::isolatedRoot()).filePath(QStringLiteral("white.png"));
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
};

TEST_F(TextLayerCanvasTest, theCanvasAtZoomOneShowsTheFlattenedTextAsMadeAndAsReopened)
{
    const std::shared_ptr<ZVDocument> document = open(writeWhiteImage());
    ASSERT_TRUE(document);
    IMMagickWand& model = document->magickWand();
    boxTextLayer(model, "<span style=\"font-size:28pt\"><b>Canvas</b> <i style=\"color:#3080c0\">text</i></span>",
                 {20, 30, 260, 60});
    pointTextLayer(model, "<p align=center><span style=\"font-size:20pt; color:#c03020\">Point text</span></p>",
                   {160, 150});
    // The text is added at the bottom: the white image goes under it.
    const IMBaseLayer::Pointer background = model.rootLayer()->sublayers().front();
    model.rootLayer()->removeSublayer(background);
    model.rootLayer()->addSublayer(background);
    expectCanvasShowsFlattenedImage(*document, QStringLiteral("text-made"));

    // Reopened, the window lays the text out and renders it once it has loaded.
    const QString path = layeredFilePath(QStringLiteral("canvas-text.zvm"));
    platform::Error error;
    ASSERT_TRUE(saveLayered(*document, path, &error));
    document->close();
    const std::shared_ptr<ZVDocument> reopened = open(path);
    ASSERT_TRUE(reopened);
    expectCanvasShowsFlattenedImage(*reopened, QStringLiteral("text-reopened"));
}

} // namespace

}  // namespace TextLayerCanvasTest
