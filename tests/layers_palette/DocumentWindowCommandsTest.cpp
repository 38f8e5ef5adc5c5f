// The Edit and Select commands of a document window through the items of the
// main menu: the clipboard's Copy, Cut and Paste, Clear, Layer via Copy and
// Layer via Cut, Load Selection and Reselect, with their undo names and tips.

#include "WindowCommandsTestSupport.h"

#include "model/ZVLayerPixelsHolder.h"
#include "support/AddressSpaceLimit.h"
#include "support/TIFFWriting.h"
#include "window/ZVClipboardImage.h"

#include <QBuffer>
#include <QFile>

#include <cstdio>

namespace DocumentWindowCommandsTest {

namespace {

using windowcommandstest::WindowCommandsFixture;

class DocumentWindowCommands : public WindowCommandsFixture {
protected:
    // A selection of the rectangle in flipped image pixels (y down), as
    // the layers' pixels are addressed, as one undo step.
    void select(const QRect& flipped)
    {
        const double height = model().imageSize().height;
        selection().selectRect({double(flipped.x()), height - flipped.y() - flipped.height(), double(flipped.width()),
                                double(flipped.height())},
                               IMSelectionServices::kModeNew);
        endTurn();
        ASSERT_EQ(selection().selectionRectInViewCoordinates(),
                  (platform::Rect{double(flipped.x()), double(flipped.y()), double(flipped.width()),
                                  double(flipped.height())}));
    }
    static void putOnClipboard(const QString& type, const QByteArray& data)
    {
        auto* mime = new QMimeData;
        mime->setData(type, data);
        QGuiApplication::clipboard()->setMimeData(mime);
    }
    static bool isCleared(const std::vector<std::uint8_t>& bytes)
    {
        return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
    }
};

TEST_F(DocumentWindowCommands, CopyAndCutWithoutASelectionBeepAndLeaveTheClipboardAsItWas)
{
    openPicture(40, 30);
    for (const char* command : {"copy:", "cut:"}) {
        SCOPED_TRACE(command);
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        // The menu items are disabled; the command itself beeps.
        EXPECT_FALSE(enabled(QString::fromLatin1(command) == QLatin1String("copy:") ? 3004 : 3003));
        const int before = beeps();
        shellWindows.perform(QString::fromLatin1(command));
        EXPECT_EQ(beeps(), before + 1);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        EXPECT_FALSE(undo().canUndo());
    }
}

TEST_F(DocumentWindowCommands, ACopiedSelectionPastesBackByteForByteAsANewLayerInTheMiddleOfTheView)
{
    ZVDrawWindowController& controller = openPicture(40, 30);
    const IMBitmapLayer::Pointer source = background();
    // Half-transparent pixels with their colours premultiplied, so a change of
    // either would show.
    const ZVImageBuffer::Pointer buffer = source->layerPixelsHolder()->_imageBuffer();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            auto* p = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes() + x * 4;
            p[3] = std::uint8_t(60 + 4 * x);
            p[0] = std::uint8_t(p[3] * x / 40);
            p[1] = std::uint8_t(p[3] * y / 30);
            p[2] = std::uint8_t(p[3] / 2);
        }
    const QRect selected(5, 7, 12, 9);
    select(selected);
    const std::vector<std::uint8_t> expected = pixels(*source, selected);

    ASSERT_TRUE(enabled(3004));
    ASSERT_TRUE(perform(3004));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/tiff")));
    // Other programs read the PNG form of the same pixels.
    QImage png = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
    ASSERT_EQ(png.size(), QSize(12, 9));
    png = png.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(png.pixel(11, 0)), 60 + 4 * 16);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Selection")) << "Copy changes nothing";

    const std::size_t layersBefore = root().sublayers().size();
    ASSERT_TRUE(enabled(3005));
    ASSERT_TRUE(perform(3005));
    endTurn();
    ASSERT_EQ(root().sublayers().size(), layersBefore + 1);
    const IMBitmapLayer::Pointer pasted = asBitmap(root().sublayers().front());
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->layerSize(), (platform::Size{12, 9}));
    EXPECT_EQ(pixels(*pasted, QRect(0, 0, 12, 9)), expected);
    EXPECT_TRUE(pasted->isVisible());
    EXPECT_EQ(pasted->opacity(), 100);
    EXPECT_EQ(pasted->compositeOperator(), 39);
    EXPECT_EQ(palette->selectedLayerForEditing(), pasted);
    const ZVView& view = *controller.view();
    EXPECT_EQ(pasted->layerOrigin(), ZVDrawWindowController::pastedLayerOrigin(view.visibleRect(), view.frame(),
                                                                               view.zoom(), {12, 9}));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Paste"));
    undo().undo();
    EXPECT_EQ(root().sublayers().size(), layersBefore);
}

// A soft-edged selection of a picture tall enough that the clipboard's TIFF
// is written in several bands of rows: the copy holds the selected portion's
// bytes, the partly selected ones scaled.
TEST_F(DocumentWindowCommands, ASoftSelectionOfATallPictureCopiesItsScaledBytesInEveryBand)
{
    openPicture(300, 2400);
    selection().selectOvalInRect({10, 20, 270, 2300}, IMSelectionServices::kModeNew, true);
    endTurn();
    const ZVImageBuffer::Pointer expected = model().selectedPortionOfLayer(background());
    ASSERT_TRUE(expected);
    ASSERT_TRUE(perform(3004));
    const ZVImageBuffer::Pointer copied = ZVClipboardImage::pastedBuffer();
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->bufferWidth(), expected->bufferWidth());
    ASSERT_EQ(copied->bufferHeight(), expected->bufferHeight());
    int partial = 0;
    for (std::size_t y = 0; y < expected->bufferHeight(); ++y) {
        const auto* want = static_cast<const std::uint8_t*>(expected->bytes()) + y * expected->rowBytes();
        const auto* got = static_cast<const std::uint8_t*>(copied->bytes()) + y * copied->rowBytes();
        ASSERT_TRUE(std::equal(want, want + expected->bufferWidth() * 4, got)) << "row " << y;
        for (std::size_t x = 0; x < expected->bufferWidth(); ++x)
            partial += want[x * 4 + 3] > 0 && want[x * 4 + 3] < 255;
    }
    EXPECT_GT(partial, 0) << "the edge is soft";
}

// The middle of the visible part of the canvas, in image pixels from the top,
// scrolled and zoomed: each case worked out by hand.
TEST(PastedLayerOrigin, IsTheMiddleOfTheVisiblePartOfTheCanvas)
{
    const struct {
        platform::Rect visible;
        double frameHeight;
        float zoom;
        platform::Size layer;
        platform::Point origin;
    } cases[] = {
        // The top left 400 × 500 image pixels of a 1000 × 1000 image at 200 %.
        {{0, 1000, 800, 1000}, 2000, 2, {10, 10}, {195, 245}},
        // The whole image at 100 %.
        {{0, 0, 100, 80}, 80, 1, {20, 10}, {40, 35}},
        // Scrolled right and down at 50 %: rows 1500 to 1900, columns 200 to 800.
        {{100, 50, 300, 200}, 1000, 0.5f, {11, 11}, {495, 1695}},
        // A layer larger than the view starts above and left of it.
        {{0, 0, 100, 100}, 100, 1, {300, 200}, {-100, -50}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZVDrawWindowController::pastedLayerOrigin(c.visible, {0, 0, 0, c.frameHeight}, c.zoom, c.layer),
                  c.origin)
            << c.origin.x << ", " << c.origin.y;
    }
}

TEST_F(DocumentWindowCommands, ClipboardDataThatDoesNotDecodeOrIsTooLargeBeepsAndAddsNothing)
{
    openPicture(40, 30);
    // Over the limit on one side, yet small.
    const QByteArray wide =
        ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize({30001, 1}))->tiffRepresenation();
    ASSERT_FALSE(wide.isEmpty());
    const struct {
        const char* what;
        QString type;
        QByteArray data;
    } cases[] = {
        {"not a TIFF", QStringLiteral("image/tiff"), QByteArray("II*\0garbage", 11)},
        {"30001 pixels wide", QStringLiteral("image/tiff"), wide},
        {"a PNG that is cut short", QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n", 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        putOnClipboard(c.type, c.data);
        const std::size_t layersBefore = root().sublayers().size();
        const int before = beeps();
        shellWindows.perform(QStringLiteral("paste:"));
        EXPECT_EQ(beeps(), before + 1);
        EXPECT_EQ(root().sublayers().size(), layersBefore);
        EXPECT_FALSE(undo().canUndo());
    }
    // An image of another program pastes.
    QImage other(3, 2, QImage::Format_ARGB32);
    other.fill(qRgba(10, 20, 30, 255));
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    other.save(&out, "PNG");
    putOnClipboard(QStringLiteral("image/png"), png);
    ASSERT_TRUE(enabled(3005));
    ASSERT_TRUE(perform(3005));
    EXPECT_EQ(asBitmap(root().sublayers().front())->layerSize(), (platform::Size{3, 2}));
    EXPECT_EQ(pixel(*asBitmap(root().sublayers().front()), 2, 1), (std::vector<std::uint8_t>{30, 20, 10, 255}));
}

// A black RGB TIFF of the size, deflated in strips of 16 rows that are all
// the same few bytes: a declared size far larger than the data.
QByteArray blackDeflatedTIFF(std::uint32_t width, std::uint32_t height)
{
    constexpr std::uint32_t rowsPerStrip = 16;
    const QString path = QDir(zvtest::isolatedRoot()).filePath(QStringLiteral("black-%1x%2.tif").arg(width).arg(height));
    TIFF* tiff = zvtest::openRGBTIFF(path, width, height, rowsPerStrip, COMPRESSION_ADOBE_DEFLATE);
    if (tiff == nullptr)
        return {};
    // A zlib stream, which is what a deflated strip holds, after qCompress's
    // four bytes of length.
    QByteArray strip = qCompress(QByteArray(qsizetype(width) * 3 * rowsPerStrip, '\0'), 9).mid(4);
    for (tstrip_t index = 0; index < TIFFNumberOfStrips(tiff); ++index)
        TIFFWriteRawStrip(tiff, index, strip.data(), tmsize_t(strip.size()));
    TIFFClose(tiff);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The process's peak resident memory so far, in bytes.
std::size_t peakResidentBytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return 0;
    char line[256];
    unsigned long kilobytes = 0;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmHWM: %lu kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return std::size_t(kilobytes) * 1024;
}

// An image over the side limit is refused before its pixels are asked for:
// in a child of limited address space, no image comes and the peak memory
// hardly moves, even for one small enough to have fitted; then Paste of the
// 32000 × 32000 one beeps at once and adds nothing.
TEST_F(DocumentWindowCommands, APasteOverTheSideLimitIsRefusedWithoutDecodingThePixels)
{
    if (!zvtest::canLimitAddressSpace())
        GTEST_SKIP() << "The sanitizer's allocator stops the process instead of failing";
    openPicture(40, 30);
    const QByteArray huge = blackDeflatedTIFF(32000, 32000);
    // 250 MB of pixels, within the child's limit.
    const QByteArray wide = blackDeflatedTIFF(32000, 2048);
    ASSERT_FALSE(huge.isEmpty());
    ASSERT_FALSE(wide.isEmpty());
    ASSERT_LT(huge.size(), 8 << 20);

    for (const QByteArray* tiff : {&huge, &wide}) {
        const int answer = zvtest::exitCodeOfChildWithAddressSpaceLimit(512 << 20, [tiff] {
            QMimeData data;
            data.setData(ZVClipboardImage::tiffType, *tiff);
            const std::size_t before = peakResidentBytes();
            if (ZVClipboardImage::bufferFromMimeData(data))
                return 1;
            return peakResidentBytes() - before < (32 << 20) ? 0 : 2;
        });
        ASSERT_EQ(answer, 0) << (tiff == &huge ? "32000 x 32000" : "32000 x 2048")
                             << ": 1, an image came; 2, its pixels were decoded";
    }

    putOnClipboard(ZVClipboardImage::tiffType, huge);
    const std::size_t layersBefore = root().sublayers().size();
    const int before = beeps();
    ASSERT_TRUE(enabled(3005));
    perform(3005);
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_EQ(root().sublayers().size(), layersBefore);
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(DocumentWindowCommands, CutWhileContentFloatsTakesTheContentAndLeavesTheLayerUnderneath)
{
    openPicture(40, 30);
    const IMBitmapLayer::Pointer layer = background();
    select(QRect(4, 4, 8, 6));
    const std::vector<std::uint8_t> content = pixels(*layer, QRect(4, 4, 8, 6));
    ASSERT_TRUE(selection().createSelectionContentLayerWithCurrentSelectionAndLayer(layer, true));
    selection().shiftSelectionMaskByOffset({10, 0}, false);
    endTurn();
    // Lifting the content cut it out of its place; the place it floats over is intact.
    const std::vector<std::uint8_t> underneath = pixels(*layer, QRect(14, 4, 8, 6));

    ASSERT_TRUE(perform(3003));
    endTurn();
    EXPECT_FALSE(selection().hasSelectionContent());
    EXPECT_FALSE(selection().hasSelection());
    EXPECT_EQ(pixels(*layer, QRect(14, 4, 8, 6)), underneath);
    EXPECT_TRUE(isCleared(pixels(*layer, QRect(4, 4, 8, 6))));
    const ZVImageBuffer::Pointer onClipboard = ZVClipboardImage::pastedBuffer();
    ASSERT_TRUE(onClipboard);
    const auto clipped = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(onClipboard), QStringLiteral("clipboard"));
    EXPECT_EQ(pixels(*clipped, QRect(0, 0, 8, 6)), content);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Cut"));
    EXPECT_EQ(tips.messages.back(), QStringLiteral("Cut"));
}

TEST_F(DocumentWindowCommands, ClearWithASelectionClearsItOnceAsOneStepAndWithoutOneRemovesTheSelectedLayers)
{
    openPicture(40, 30);
    const IMBitmapLayer::Pointer layer = background();
    const std::vector<std::uint8_t> before = pixels(*layer, QRect(0, 0, 40, 30));
    select(QRect(10, 5, 6, 4));
    ASSERT_TRUE(enabled(3006));
    ASSERT_TRUE(perform(3006));
    endTurn();
    int cleared = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = QRect(10, 5, 6, 4).contains(x, y);
            cleared += isCleared(pixel(*layer, x, y));
            EXPECT_EQ(isCleared(pixel(*layer, x, y)), inside) << x << ", " << y;
        }
    EXPECT_EQ(cleared, 24);
    EXPECT_TRUE(selection().hasSelection());
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Clear"));
    EXPECT_EQ(tips.messages.back(), QStringLiteral("Clear"));
    undo().undo();
    EXPECT_EQ(pixels(*background(), QRect(0, 0, 40, 30)), before);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Selection")) << "one step only";

    // Without a selection the selected layer goes.
    palette->addLayer();
    endTurn();
    selection().deselect();
    endTurn();
    ASSERT_EQ(root().sublayers().size(), 2u);
    const IMBaseLayer::Pointer added = root().sublayers().front();
    palette->selectLayers({added});
    shellWindows.perform(QStringLiteral("delete:"));
    endTurn();
    EXPECT_EQ(root().sublayers().size(), 1u);
    EXPECT_NE(root().sublayers().front(), added);
    // The last layer stays.
    shellWindows.perform(QStringLiteral("delete:"));
    EXPECT_EQ(root().sublayers().size(), 1u);
}

TEST_F(DocumentWindowCommands, LayerViaCopyKeepsTheMaskAndLayerViaCutMakesAVisibleLayerWithoutIt)
{
    openPicture(40, 30);
    const IMBitmapLayer::Pointer layer = background();
    const auto mask = IMBitmapLayerMask::newLayerMask();
    layer->setLayerMask(mask);
    mask->setVisible(false);
    layer->setIsLinkedWithMask(false);
    layer->setOpacity(70);
    layer->setCompositeOperator(12);
    layer->setPreserveTransparency(true);
    select(QRect(8, 6, 10, 5));
    const std::vector<std::uint8_t> selected = pixels(*layer, QRect(8, 6, 10, 5));

    ZVDrawWindowController& controller = *static_cast<ZVDrawWindowController*>(document->mainWindowController());
    ASSERT_TRUE(controller.layerViaCopy(nullptr));
    endTurn();
    ASSERT_EQ(root().sublayers().size(), 2u);
    const IMBitmapLayer::Pointer copy = asBitmap(root().sublayers().front());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("Layer via Copy"));
    EXPECT_EQ(copy->layerOrigin(), (platform::Point{8, 6}));
    EXPECT_EQ(pixels(*copy, QRect(0, 0, 10, 5)), selected);
    EXPECT_EQ(copy->opacity(), 70);
    EXPECT_EQ(copy->compositeOperator(), 12);
    EXPECT_TRUE(copy->preserveTransparency());
    ASSERT_TRUE(copy->layerMask());
    EXPECT_NE(copy->layerMask(), mask);
    EXPECT_FALSE(copy->layerMask()->isVisible());
    EXPECT_FALSE(copy->isLinkedWithMask());
    EXPECT_EQ(pixels(*layer, QRect(8, 6, 10, 5)), selected) << "Copy leaves the source";
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Layer via Copy"));

    // Cut from the hidden source: a visible layer, no mask, the place cleared.
    undo().undo();
    ASSERT_EQ(root().sublayers().size(), 1u);
    palette->selectLayers({layer});
    select(QRect(8, 6, 10, 5));
    layer->setVisible(false);
    ASSERT_TRUE(controller.layerViaCut(nullptr));
    endTurn();
    const IMBitmapLayer::Pointer cut = asBitmap(root().sublayers().front());
    ASSERT_EQ(root().sublayers().size(), 2u);
    EXPECT_EQ(cut->name(), QStringLiteral("Layer via Cut"));
    EXPECT_TRUE(cut->isVisible());
    EXPECT_FALSE(cut->layerMask());
    EXPECT_EQ(cut->opacity(), 70);
    EXPECT_EQ(pixels(*cut, QRect(0, 0, 10, 5)), selected);
    EXPECT_TRUE(isCleared(pixels(*layer, QRect(8, 6, 10, 5))));
    EXPECT_FALSE(selection().hasSelection());
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Layer via Cut"));
    undo().undo();
    EXPECT_EQ(root().sublayers().size(), 1u);
    EXPECT_EQ(pixels(*background(), QRect(8, 6, 10, 5)), selected);
}

TEST_F(DocumentWindowCommands, LayerViaCopyOfAGroupIsAGroupViaCopyDirectlyAboveIt)
{
    openPicture(40, 30);
    const auto inner = bitmap(QStringLiteral("inner"));
    const auto folder = group(QStringLiteral("folder"), {inner});
    root().insertSublayer(folder, 0);
    palette->loadLayers();
    palette->selectLayers({folder});
    ZVDrawWindowController& controller = *static_cast<ZVDrawWindowController*>(document->mainWindowController());
    ASSERT_TRUE(controller.layerViaCopy(nullptr));
    endTurn();
    ASSERT_EQ(root().sublayers().size(), 3u);
    const IMBaseLayer::Pointer copy = root().sublayers().front();
    EXPECT_TRUE(copy->isGroupLayer());
    EXPECT_EQ(copy->name(), QStringLiteral("Group via Copy"));
    EXPECT_EQ(root().sublayers()[1], folder);
    EXPECT_EQ(static_cast<IMGroupLayer&>(*copy).sublayers().size(), 1u);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Group via Copy"));
}

// What cannot be done is refused before anything changes: a beep, no step,
// the pixels as they were.
TEST_F(DocumentWindowCommands, RefusedLayerViaCopyAndCutBeepAndChangeNothing)
{
    openPicture(40, 30);
    const IMBitmapLayer::Pointer layer = background();
    layer->setLayerMask(IMBitmapLayerMask::newLayerMask());
    // A layer the selection misses.
    const IMBitmapLayer::Pointer aside = bitmap(QStringLiteral("aside"));
    aside->setLayerOrigin({30, 20});
    root().insertSublayer(aside, 0);
    palette->loadLayers();
    select(QRect(2, 2, 6, 6));
    undo().removeAllActions();
    const std::vector<std::uint8_t> before = pixels(*layer, QRect(0, 0, 40, 30));
    ZVDrawWindowController& controller = *static_cast<ZVDrawWindowController*>(document->mainWindowController());

    const struct {
        const char* what;
        std::vector<IMBaseLayer::Pointer> selected;
        bool editingMask;
        bool cut;
    } cases[] = {
        {"Copy of two layers", {aside, layer}, false, false},
        {"Cut of a layer mask, which has no group", {layer}, true, true},
        {"Cut of nothing selected", {aside}, false, true},
        {"Copy of nothing selected", {aside}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        palette->selectLayers(c.selected);
        layer->setIsEditingMask(c.editingMask);
        if (c.editingMask)
            ASSERT_EQ(palette->selectedLayerForEditing(), layer->layerMask());
        const int beepsBefore = beeps();
        const std::size_t layersBefore = root().sublayers().size();
        EXPECT_FALSE(c.cut ? controller.layerViaCut(nullptr) : controller.layerViaCopy(nullptr));
        endTurn();
        EXPECT_EQ(beeps(), beepsBefore + 1);
        EXPECT_EQ(root().sublayers().size(), layersBefore);
        EXPECT_FALSE(undo().canUndo());
        EXPECT_EQ(pixels(*layer, QRect(0, 0, 40, 30)), before);
        EXPECT_TRUE(selection().hasSelection());
    }
}

TEST_F(DocumentWindowCommands, LoadSelectionOfAGroupSelectsTheUnionOfItsOpaquePixels)
{
    openPicture(40, 30);
    // Two opaque squares in a group, apart from each other.
    const auto square = [](const QString& name, platform::Point origin) {
        auto layer = IMBitmapLayer::initWithWandContainer(
            ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize({4, 4})), name);
        const ZVImageBuffer::Pointer buffer = layer->layerPixelsHolder()->_imageBuffer();
        for (std::size_t y = 0; y < 4; ++y)
            std::memset(static_cast<std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes(), 255, 16);
        layer->setLayerOrigin(origin);
        return layer;
    };
    const auto folder = group(QStringLiteral("folder"),
                                                    {square(QStringLiteral("a"), {2, 3}), square(QStringLiteral("b"), {30, 20})});
    root().insertSublayer(folder, 0);
    palette->loadLayers();
    palette->selectLayers({folder});
    ASSERT_TRUE(enabled(3014));
    ASSERT_TRUE(perform(3014));
    endTurn();
    EXPECT_EQ(selection().selectionRectInViewCoordinates(), (platform::Rect{2, 3, 32, 21}));
    const auto maskAt = [&](int x, int y) {
        // One byte of the mask, at a flipped pixel.
        const auto region = selection().getMaskRegion(
            {double(x) - selection().maskOffset().x,
             model().imageSize().height - y - 1 - selection().maskOffset().y, 1, 1});
        return region.front();
    };
    EXPECT_EQ(maskAt(3, 4), 255);
    EXPECT_EQ(maskAt(31, 21), 255);
    EXPECT_EQ(maskAt(15, 12), 0);
    EXPECT_EQ(tips.messages.back(), QStringLiteral("Load Selection"));
}

// Each command's undo name and action tip; Reselect only when there is a
// selection to bring back.
TEST_F(DocumentWindowCommands, SelectCommandsNameTheirStepsAndShowTheirTips)
{
    openPicture(40, 30);
    // Nothing to bring back yet: the item is off and the command does nothing.
    EXPECT_FALSE(enabled(3013));
    EXPECT_FALSE(enabled(3008));
    EXPECT_FALSE(enabled(3009));
    shellWindows.perform(QStringLiteral("reselect:"));
    EXPECT_TRUE(tips.messages.empty());
    EXPECT_FALSE(undo().canUndo());

    const struct {
        int tag;
        const char* name; // the undo step's and the tip's
        bool selectedAfter;
    } cases[] = {
        {3007, "Select All", true},
        {3008, "Deselect", false},
        {3013, "Reselect", true},
        {3009, "Invert Selection", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(enabled(c.tag));
        ASSERT_TRUE(perform(c.tag));
        endTurn();
        EXPECT_EQ(undo().undoActionName(), QString::fromLatin1(c.name));
        EXPECT_EQ(tips.messages.back(), QString::fromLatin1(c.name));
        EXPECT_EQ(selection().hasSelection(), c.selectedAfter);
    }
}

} // namespace

}  // namespace DocumentWindowCommandsTest
