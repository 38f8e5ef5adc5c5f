// The documents the New Image window and New from Clipboard make.
#include "app/ZVDocumentController.h"
#include "app/ZVNewImageSheet.h"

#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVColor.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace ZVDocumentControllerNewImageTest {

namespace {

// Returns the first four bytes of the front sublayer's image buffer. The document needs at least
// one sublayer, and the first one must be a bitmap layer, because the cast result is used
// unchecked.
std::vector<std::uint8_t> firstPixel(const ZVDocument& document)
{
    const auto layer =
        std::dynamic_pointer_cast<IMBitmapLayer>(document.magickWand().rootLayer()->sublayers().front());
    const auto* bytes = static_cast<const std::uint8_t*>(layer->layerPixelsHolder()->_imageBuffer()->bytes());
    return {bytes, bytes + 4};
}

TEST(ZVDocumentControllerNewImageTest, OKMakesAnUntitledDocumentOfTheRequestedImage)
{
    ZVDocumentController controller;
    ZVNewImageRequest request;
    request.size = {30, 20};
    request.resolution = 100;
    request.resolutionType = 2;
    request.backgroundColor = ZVColor::colorWithNSColor(Qt::black);
    const std::shared_ptr<ZVDocument> document = controller.makeNewImageDocument(request);
    ASSERT_TRUE(document);

    // Making the document also enters it in the controller's list, as the same object that was
    // returned.
    ASSERT_EQ(controller.documents().size(), 1u);
    EXPECT_EQ(controller.documents().front(), document);
    EXPECT_EQ(document->fileType(), QStringLiteral("ZVM"));
    EXPECT_TRUE(document->fileURL().isEmpty());
    EXPECT_TRUE(document->fitOnStartup()) << "no window yet, so nothing has fitted it";
    EXPECT_FALSE(document->wasCreatedNewDocumentOnOpen());
    EXPECT_FALSE(document->isDocumentEdited());
    const IMMagickWand& model = document->magickWand();
    EXPECT_EQ(model.imageSize(), platform::Size(30, 20));
    // The request carries a single resolution, which the model holds for both directions: 100
    // becomes 100 by 100.
    EXPECT_EQ(model.imageResolution(), platform::Size(100, 100));
    EXPECT_EQ(model.imageUnits(), 2);
    // Opaque black. With three equal colour bytes this says nothing about channel order, which the
    // clipboard test settles.
    EXPECT_EQ(firstPixel(*document), (std::vector<std::uint8_t>{0, 0, 0, 255}));
}

TEST(ZVDocumentControllerNewImageTest, TheClipboardsImageBecomesADocumentMadeNewOnOpen)
{
    ZVDocumentController controller;
    QImage image(3, 2, QImage::Format_ARGB32);
    // Three different channel values, so that a swapped order would show in the pixel check.
    image.fill(QColor(10, 20, 30));
    QGuiApplication::clipboard()->setImage(image);

    controller.newImageFromClipboard();
    // The call returns nothing, so the new document is looked up in the controller's list.
    ASSERT_EQ(controller.documents().size(), 1u);
    auto* document = dynamic_cast<ZVDocument*>(controller.documents().front().get());
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->wasCreatedNewDocumentOnOpen());
    EXPECT_TRUE(document->isDocumentEdited()) << "no file of its own to save over";
    EXPECT_TRUE(document->fitOnStartup());
    const IMMagickWand& model = document->magickWand();
    EXPECT_EQ(model.imageSize(), platform::Size(3, 2));
    // The test gives the clipboard image no resolution of its own, and the document comes out with
    // 72 by 72 in unit 1.
    EXPECT_EQ(model.imageResolution(), platform::Size(72, 72));
    EXPECT_EQ(model.imageUnits(), 1);
    // The buffer holds blue, green, red, alpha, so the colour (10, 20, 30) reads back as 30, 20,
    // 10, 255.
    EXPECT_EQ(firstPixel(*document), (std::vector<std::uint8_t>{30, 20, 10, 255}));

    // Nothing on the clipboard: nothing is made.
    QGuiApplication::clipboard()->clear();
    controller.newImageFromClipboard();
    // Still the one document from before, as an empty clipboard adds none.
    EXPECT_EQ(controller.documents().size(), 1u);
}

} // namespace

}  // namespace ZVDocumentControllerNewImageTest
