// The export image of the image model: what building it pages in and keeps
// in, its byte order, the saves that take it, and the export provider that
// streams its bytes.
#include "LayeredDocumentFixture.h"

#include "document/ZVSavePanelController.h"
#include "document/ZV_Export_ImageDataProvider.h"
#include "model/ZVColor.h"
#include "model/ZVUndoStoreManager.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "support/PSDTestFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <thread>

namespace ExportImageTest {

using namespace layeredtest;

namespace {

// Packed rows of the holder's own bytes.
std::vector<std::uint8_t> packedBytes(ZVLayerPixelsHolder& holder)
{
    // Stored rows can be longer than their pixels, so each row is found through rowBytes and only
    // width × 4 bytes of it are taken. Two holders with different padding can then be compared
    // byte by byte. The channel order is left as the holder stores it.
    const ZVImageBuffer::Pointer buffer = holder._imageBuffer();
    std::vector<std::uint8_t> bytes;
    for (std::size_t y = 0; y < buffer->bufferHeight(); ++y) {
        const auto* row = static_cast<const std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes();
        bytes.insert(bytes.end(), row, row + buffer->bufferWidth() * 4);
    }
    return bytes;
}

std::vector<std::uint8_t> rgbaCopy(ZVLayerPixelsHolder& holder)
{
    // Sized for tightly packed rows, and the returned count must equal that size. EXPECT is needed
    // here because the ASSERT macros work only in functions that return void.
    std::vector<std::uint8_t> bytes(std::size_t(holder.getImageWidth()) * holder.getImageHeight() * 4);
    EXPECT_EQ(holder.ZVOSF_CopyRGBABytesToBuffer(bytes.data(), 0, bytes.size()), bytes.size());
    return bytes;
}

// Every layer and layer mask of the model.
std::vector<IMBaseLayer::Pointer> layersAndMasks(const IMMagickWand& model)
{
    std::vector<IMBaseLayer::Pointer> all = model.layersList();
    for (const auto& mask : model.layersMasks())
        all.push_back(mask);
    return all;
}

class ExportImageTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_document = std::make_shared<ZVDocument>();
        // The tests call the open and save object directly, so it is told beforehand which
        // document it works for. It gets a bare pointer; the fixture keeps the document alive.
        m_document->magickWandOpenSave().setZVDocumentToUse(m_document.get());
    }
    void TearDown() override
    {
        // Paging layers out goes through this queue. It is drained before the document is
        // released, so no operation is left working on layers that are being torn down.
        ZVUndoStoreManager::sharedUndoStoreOperationQueue().waitUntilAllOperationsAreFinished();
        m_document.reset();
        // A JPEG or TIFF save remembers its choice.
        for (const char* key : {"save_lastJpegQuality", "save_lastJpeg2000Quality", "save_lastTiffCompressionIndex"})
            platform::UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
    }

    IMMagickWand& model() { return m_document->magickWand(); }

    // A background with a group above it that holds a masked layer; the
    // group has a mask of its own.
    void buildLayeredDocument()
    {
        model().newImageWithSize({12, 9}, 72, 1, nullptr, true);
        const std::shared_ptr<IMRootLayer> root = model().rootLayer();
        // A new image comes with a layer of its own. Removing it makes the content exactly three
        // layers and two masks, the five that the paging test counts.
        root->removeAllSublayers();
        const IMGroupLayer::Pointer group = IMGroupLayer::create();
        group->setName("Group");
        // The two masks differ in size and offset from each other and from their layers, so
        // flattening has to place each on its own.
        group->setLayerMask(layerMask(10, 8, {1, 1}, 1, 4));
        const IMBitmapLayer::Pointer inner = bitmapLayer("inner", 8, 6, {2, 2}, 2);
        inner->setLayerMask(layerMask(6, 5, {3, 2}, 0, 3));
        root->addSublayer(group);
        group->addSublayer(inner);
        root->addSublayer(bitmapLayer("background", 12, 9, {0, 0}, 5));
    }

    // One plain opaque layer, left half orange, right half a dark blue.
    void buildTwoColourDocument()
    {
        // The filling colour is replaced at once by the two halves; the call is there for the
        // single layer of 8 × 4 pixels.
        model().newImageWithSize({8, 4}, 72, 1, ZVColor::colorWithRed(1, 0.5f, 0, 1).get(), false);
        fillPlainLayer(8, [](int x) { return x < 4 ? bgra(0, 128, 255) : bgra(160, 40, 20); });
    }

    // Takes the values in the order they lie in memory: bgra(0, 128, 255) is red 255, green 128,
    // blue 0, which is the orange half. Alpha is full, so premultiplying changes nothing.
    static std::array<std::uint8_t, 4> bgra(int b, int g, int r) { return {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 255}; }

    // Paints the front layer column by column, with the same colour in every row. The front layer
    // must be a bitmap layer, or the cast gives null, and width must not exceed the buffer's
    // width, as the row writes are not bounded.
    template <typename Colour>
    void fillPlainLayer(int width, const Colour& colourOfColumn)
    {
        const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(model().rootLayer()->sublayers().front());
        const ZVImageBuffer::Pointer buffer = layer->layerPixelsHolder()->_imageBuffer();
        for (std::size_t y = 0; y < buffer->bufferHeight(); ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(static_cast<std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes() + std::size_t(x) * 4,
                            colourOfColumn(x).data(), 4);
        // The bytes were changed directly in the buffer, so the holder has to be told that its
        // content is new.
        layer->layerPixelsHolder()->setImageBufferDirty(true);
    }

    // Returns the result as well as checking it, so a caller can wrap it in ASSERT_TRUE and stop
    // before reading a file that was not written.
    bool save(const QString& path, const QString& uti, const char* format)
    {
        platform::Error error;
        const bool saved = m_document->magickWandOpenSave().ZVOSF_SaveFileAtURL(QUrl::fromLocalFile(path), uti,
                                                                                format, &error);
        EXPECT_TRUE(saved) << error.localizedDescription().toStdString();
        return saved;
    }

    // Declared before the document, so it exists when the document is made and is destroyed after
    // it.
    RendererInstalled m_renderer;
    QTemporaryDir m_folder;
    std::shared_ptr<ZVDocument> m_document;
};

} // namespace

TEST_F(ExportImageTest, LayersAndMasksPagedOutAreInMemoryFromBuildingToDestroying)
{
    buildLayeredDocument();
    const std::vector<IMBaseLayer::Pointer> all = layersAndMasks(model());
    // Three layers (group, inner, background) and the masks of the group and of the inner layer. A
    // different count would let the loops below pass without covering a mask.
    ASSERT_EQ(all.size(), 5u);
    for (const IMBaseLayer::Pointer& layer : all)
        layer->turnLayerIntoFaultIfNeeded();
    // Paging out ends on the queue, so the layers are certain to be faults only after the wait.
    // Without it the next check could find a layer still in memory.
    ZVUndoStoreManager::sharedUndoStoreOperationQueue().waitUntilAllOperationsAreFinished();
    for (const IMBaseLayer::Pointer& layer : all)
        ASSERT_TRUE(layer->_isLayerFault()) << layer->name().toStdString();

    model().export_generateExportWand();
    ASSERT_NE(model()._export_getExportWand(), nullptr);
    // What the renderer's paging does to layers not drawn lately.
    for (const IMBaseLayer::Pointer& layer : all)
        layer->turnLayerIntoFaultIfNeeded();
    for (const IMBaseLayer::Pointer& layer : all) {
        // The layers were asked to page out just before and must have refused, because building
        // the export image turned automatic faulting off for them.
        EXPECT_FALSE(layer->_isLayerFault()) << layer->name().toStdString();
        EXPECT_TRUE(layer->isAutoFaultingDisabled()) << layer->name().toStdString();
    }

    model().export_destroyExportWand();
    EXPECT_EQ(model()._export_getExportWand(), nullptr);
    for (const IMBaseLayer::Pointer& layer : all) {
        // Destroying has to give back what building took: a layer left with faulting off would
        // stay in memory for good. The following request must then succeed within the call, with
        // no wait on the queue.
        EXPECT_FALSE(layer->isAutoFaultingDisabled());
        layer->turnLayerIntoFaultIfNeeded();
        EXPECT_TRUE(layer->_isLayerFault()) << layer->name().toStdString();
    }
}

TEST_F(ExportImageTest, ItsFirstByteIsRedAndItsRGBACopyIsThatOfAFreshFlattenedImage)
{
    buildLayeredDocument();
    model().setImageResolution({200, 200});
    // Flattened before the export image is built, so it cannot be that image itself and gives an
    // independent picture to compare with.
    const ZVLayerPixelsHolder::Pointer fresh = model().pixelHolderForSaveOperation();
    model().export_generateExportWand();
    const ZVLayerPixelsHolder::Pointer exportImage = model()._export_getExportWand();
    ASSERT_NE(exportImage, nullptr);
    EXPECT_TRUE(exportImage->isExportWandHolder());
    EXPECT_EQ(exportImage->getImageSize(), fresh->getImageSize());
    EXPECT_EQ(exportImage->resolution().width, 200);

    const std::vector<std::uint8_t> exported = packedBytes(*exportImage);
    const std::vector<std::uint8_t> flattened = packedBytes(*fresh);
    ASSERT_EQ(exported.size(), flattened.size());
    for (std::size_t index = 0; index < exported.size(); index += 4) {
        // The flattened image stores blue, green, red, alpha, and the export image has red first.
        // Swapping bytes 0 and 2 turns (0, 128, 255, 255) into (255, 128, 0, 255), which must
        // match the export bytes exactly.
        const std::uint8_t rgba[4] = {flattened[index + 2], flattened[index + 1], flattened[index], flattened[index + 3]};
        ASSERT_EQ(std::memcmp(exported.data() + index, rgba, 4), 0) << "pixel " << index / 4;
    }
    // The RGBA copy has to swap the fresh image's channels but leave the export image's alone.
    // Swapping in both cases would make the two copies differ by exchanged red and blue.
    EXPECT_EQ(rgbaCopy(*exportImage), rgbaCopy(*fresh));
    model().export_destroyExportWand();
}

TEST_F(ExportImageTest, SavesWhileItExistsWriteItAndAfterDestroyingTheyFlattenAnew)
{
    buildTwoColourDocument();
    model().export_generateExportWand();
    // Changed after building: the saves do not see it.
    fillPlainLayer(8, [](int) { return bgra(0, 255, 0); });

    const struct {
        const char* name;
        const char* uti;
        const char* format;
        // Largest difference allowed per channel: none for PNG and TIFF, which keep the pixels as
        // they are, and 12 for JPEG and WebP, which are lossy here.
        int tolerance;
    } formats[] = {
        {"export.jpg", "public.jpeg", "JPG", 12},
        {"export.png", "public.png", "PNG", 0},
        {"export.tif", "public.tiff", "TIFF", 0},
        {"export.webp", "com.zanvora-team.image.webp", "WEBP", 12},
    };
    for (const auto& format : formats) {
        SCOPED_TRACE(format.name);
        const QString path = m_folder.filePath(QString::fromLatin1(format.name));
        ASSERT_TRUE(save(path, QString::fromLatin1(format.uti), format.format));
        // A second document reads the file back, so the check sees only what reached the disk and
        // nothing that the saving document still holds.
        auto reopened = std::make_shared<ZVDocument>();
        platform::Error error;
        ASSERT_TRUE(reopened->readFromURL(QUrl::fromLocalFile(path), QString(), &error));
        const ZVLayerPixelsHolder::Pointer flat = reopened->magickWand().pixelHolderForSaveOperation();
        const std::vector<std::uint8_t> bytes = packedBytes(*flat);
        // Compares the three colour channels and leaves out alpha. Expected colours are in the
        // same blue, green, red order as the holder's bytes.
        const auto near = [&](std::size_t pixel, std::array<std::uint8_t, 4> expected) {
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(bytes[pixel * 4 + std::size_t(channel)], expected[std::size_t(channel)], format.tolerance)
                    << "pixel " << pixel << " channel " << channel;
        };
        // At 8 pixels a row, index 1 is column 1 of row 0, in the orange half, and index 30 is
        // column 6 of row 3, in the blue half. Had the save flattened the changed layer, the first
        // would be green with 255 where 128 is expected, far outside the tolerance.
        near(1, bgra(0, 128, 255));
        near(30, bgra(160, 40, 20));
    }

    // The Photoshop file's merged image is the export image, red plane first.
    const QString psd = m_folder.filePath(QStringLiteral("export.psd"));
    ASSERT_TRUE(save(psd, QStringLiteral("com.adobe.photoshop-image"), "PSD"));
    const psdtest::File read = psdtest::read(fileBytes(psd));
    // The checks below index three planes, so fewer must end the test here.
    ASSERT_GE(read.merged.size(), 3u);
    // Merged data is one plane per channel, indexed by plane and then by pixel. Planes 0, 1 and 2
    // of an orange pixel read 255, 128, 0; for the dark blue one, red is 20 and blue 160.
    EXPECT_EQ(read.merged[0][1], 255);
    EXPECT_EQ(read.merged[1][1], 128);
    EXPECT_EQ(read.merged[2][1], 0);
    EXPECT_EQ(read.merged[0][30], 20);
    EXPECT_EQ(read.merged[2][30], 160);

    model().export_destroyExportWand();
    const QString png = m_folder.filePath(QStringLiteral("after.png"));
    ASSERT_TRUE(save(png, QStringLiteral("public.png"), "PNG"));
    // With the export image gone, the save flattens the layers again and the green painted after
    // building shows up at last. PNG is lossless, so equality can be exact.
    EXPECT_EQ(QImage(png).pixel(1, 1), qRgb(0, 255, 0));
}

TEST_F(ExportImageTest, FromAnotherThreadNeitherCallGoesPastTheAssertion)
{
    buildLayeredDocument();
    // The handler runs on the second thread while the test reads the counter on the first, hence
    // the atomic.
    std::atomic<int> assertions{0};
    const platform::AssertionHandler previous = platform::setAssertionHandler(
        [&](const char*, int, const QString& message) {
            // Counts only the main-thread message, so another assertion cannot make the numbers
            // come out right by accident.
            if (message == QStringLiteral("This method should run on main thread only."))
                ++assertions;
        });
    const std::vector<IMBaseLayer::Pointer> all = layersAndMasks(model());

    // Joined at once, so the call is over before anything is checked and the two threads never
    // work on the model together.
    std::thread([&] { model().export_generateExportWand(); }).join();
    EXPECT_EQ(assertions, 1);
    EXPECT_EQ(model()._export_getExportWand(), nullptr);
    for (const IMBaseLayer::Pointer& layer : all)
        EXPECT_FALSE(layer->isAutoFaultingDisabled());

    model().export_generateExportWand();
    const ZVLayerPixelsHolder::Pointer built = model()._export_getExportWand();
    // The refused call must leave everything in place: the same holder, not an equal new one, and
    // faulting still off for each layer.
    std::thread([&] { model().export_destroyExportWand(); }).join();
    EXPECT_EQ(assertions, 2);
    EXPECT_EQ(model()._export_getExportWand(), built);
    for (const IMBaseLayer::Pointer& layer : all)
        EXPECT_TRUE(layer->isAutoFaultingDisabled());
    // The handler refers to a local variable, so the old one has to return before the test ends.
    // The last destroy then runs on the main thread, where it is allowed.
    platform::setAssertionHandler(previous);
    model().export_destroyExportWand();
}

// ---- The export provider ----

namespace {

struct HookLog {
    bool cancel = false;
    int cancels = 0;
    std::vector<float> progress;
};
// The hooks are plain functions and cannot capture anything, so they report through this global.
// Each case overwrites it with a fresh log.
HookLog hookLog;

bool cancelHook(void*)
{
    // Counted whatever the answer is, so a test can check that one request asks exactly once.
    ++hookLog.cancels;
    return hookLog.cancel;
}

void progressHook(void*, float percent) { hookLog.progress.push_back(percent); }

} // namespace

TEST_F(ExportImageTest, TheProviderStreamsTheExportImageAsPackedRows)
{
    // 5 pixels a row: 20 bytes, stored in rows of 64.
    model().newImageWithSize({5, 3}, 72, 1, nullptr, true);
    std::vector<std::uint8_t> expected;
    // The loop below overwrites each of these pixels; what counts is that the call leaves the
    // holder marked as changed.
    fillPlainLayer(5, [](int x) { return std::array<std::uint8_t, 4>{std::uint8_t(10 * x), 0, 0, 0}; });
    const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(model().rootLayer()->sublayers().front());
    const ZVImageBuffer::Pointer buffer = layer->layerPixelsHolder()->_imageBuffer();
    // Padding is what makes this test meaningful: if rows were exactly 20 bytes long, copying the
    // buffer straight through would also look packed.
    ASSERT_GT(buffer->rowBytes(), 20u);
    for (std::size_t y = 0; y < 3; ++y)
        for (std::size_t x = 0; x < 5; ++x) {
            auto* pixel = static_cast<std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes() + x * 4;
            // Premultiplied blue, green, red, alpha, each pixel its own.
            pixel[3] = std::uint8_t(200 + y * 10 + x);
            pixel[0] = std::uint8_t(x * 20 + y);
            pixel[1] = std::uint8_t(100 + y);
            pixel[2] = std::uint8_t(150 - x);
            // Collected in delivery order, red first and without padding. Pixel 1 of row 2 is
            // stored as blue 22, green 102, red 149, alpha 221 and is expected as 149, 102, 22,
            // 221.
            expected.insert(expected.end(), {pixel[2], pixel[1], pixel[0], pixel[3]});
        }
    model().export_generateExportWand();
    ZVSavePanelController controller;
    // The provider is given only the controller as its context, so the document set here is the
    // link to the export image that it streams.
    controller.setExportDocument(m_document.get());

    // Live records are compared with this starting count, so ones that exist already do not
    // disturb the result.
    const std::int64_t recordsBefore = ZV_Export_LiveInfoRecords();
    ZV_Export_DataProviderRef provider = ZV_Export_CreateDataProvider(
        4, 8, 1, 5, 3, &controller, progressHook, cancelHook, ZV_Export_CopyBytesToBuffer_Callback);
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(ZV_Export_LiveInfoRecords(), recordsBefore + 1);
    // 5 × 3 pixels of 4 bytes are 60: the length counts the packed rows and not the longer stored
    // ones.
    EXPECT_EQ(provider->length(), 60u);
    const auto* record = static_cast<const ZV_Export_ImageInfo*>(provider->info());
    EXPECT_EQ(record->bitsPerPixel, 32u);
    EXPECT_EQ(record->bytesPerPixel, 4u);
    EXPECT_EQ(record->context, &controller);

    // Rows are 20 bytes, so a request for 30 bytes from byte 7 runs to byte 37 and crosses from
    // row 0 into row 1. From byte 50 only 10 of the 64 bytes exist, yet progress is reported for
    // the requested end, 114 of 60, which is 190 percent. Progress values are compared exactly, so
    // they are computed here in float, in the same order of operations.
    const struct {
        const char* name;
        bool cancel;
        std::int64_t position;
        std::size_t count;
        std::size_t delivered;
        // Of the requested end, in single precision.
        std::vector<float> progress;
    } cases[] = {
        {"the whole image", false, 0, 60, 60, {100}},
        {"from inside a row on into the next", false, 7, 30, 30, {37.0f / 60.0f * 100.0f}},
        {"past the end", false, 50, 64, 10, {114.0f / 60.0f * 100.0f}},
        {"cancelled", true, 0, 60, 0, {}},
        {"served again after a cancel", false, 0, 8, 8, {8.0f / 60.0f * 100.0f}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        hookLog = HookLog{testCase.cancel};
        // The filler byte shows which part of the buffer was written; the last loop of the case
        // relies on it.
        std::vector<std::uint8_t> out(testCase.count, 0xEE);
        EXPECT_EQ(provider->getBytes(out.data(), testCase.position, testCase.count), testCase.delivered);
        // One question per request, also when it is cancelled. A cancelled request delivers
        // nothing and reports no progress.
        EXPECT_EQ(hookLog.cancels, 1);
        EXPECT_EQ(hookLog.progress, testCase.progress);
        const std::vector<std::uint8_t> wanted(expected.begin() + testCase.position,
                                               expected.begin() + testCase.position
                                                   + std::ptrdiff_t(testCase.delivered));
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + std::ptrdiff_t(testCase.delivered)), wanted);
        // Nothing is written past what was delivered.
        for (std::size_t index = testCase.delivered; index < out.size(); ++index)
            ASSERT_EQ(out[index], 0xEE) << index;
    }

    // An image made from the provider keeps it: the record goes with the last.
    ZV_Export_DataProviderRef image = provider;
    // The second reference stands for the image, so dropping the first must not free the record.
    provider.reset();
    EXPECT_EQ(ZV_Export_LiveInfoRecords(), recordsBefore + 1);
    image.reset();
    EXPECT_EQ(ZV_Export_LiveInfoRecords(), recordsBefore);
    // Releasing the record leaves its context alone: the controller still has its document and the
    // document its export image.
    EXPECT_EQ(controller.exportDocument(), m_document.get());
    EXPECT_NE(model()._export_getExportWand(), nullptr);

    // A single pixel is four bytes long.
    const ZV_Export_DataProviderRef single
        = ZV_Export_CreateDataProvider(4, 8, 5, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // No bytes are requested from this provider, so null callbacks and a null context are enough
    // to ask for its length.
    EXPECT_EQ(single->length(), 4u);
    model().export_destroyExportWand();
}

}  // namespace ExportImageTest
