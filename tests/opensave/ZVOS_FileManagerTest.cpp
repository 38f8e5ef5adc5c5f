// The file manager's side of an open: which errors a file gives, what every
// callback receives and in which order, and the calls around it.

#include "OpenSaveTestSupport.h"

#include "opensave/ZVOS_FileManager.h"
#include "opensave/ZVOS_ImageProperties.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace ZVOS_FileManagerTest {

using namespace opensavetest;
namespace property = ZVOS_ImageProperty;

namespace {

// The ASSERT leaves only this helper, so a caller goes on with its own checks after a missing
// error. It guards the dereferences below.
void expectOpenError(const std::optional<platform::Error>& error, int code, const QString& path)
{
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain(), QStringLiteral("ZVOpenSaveErrorDomain"));
    EXPECT_EQ(error->code(), code);
    EXPECT_EQ(error->userInfo().value(QStringLiteral("_filePath")).toString(), path);
}

} // namespace

TEST(ZVOS_FileManager, FilesThatCannotBeReadOrRecognisedGiveTheOpenErrors)
{
    // Only named, never written, so the open finds nothing there.
    const QString missing = testFilePath(QStringLiteral("missing.png"));
    const QString empty = testFilePath(QStringLiteral("empty.png"));
    const QString garbage = testFilePath(QStringLiteral("garbage.jpg"));
    const QString folder = testFilePath(QStringLiteral("folder.png"));
    ASSERT_TRUE(writeFile(empty, {}));
    ASSERT_TRUE(writeFile(garbage, QByteArray("This is no image at all, whatever the name says.")));
    // A directory with an image's name: the path exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(folder));

    // 10001 stands for a path that gives no bytes, 10002 for a file that was read but not
    // recognised. An empty file belongs to the second group.
    const struct {
        QString path;
        int code;
    } cases[] = {
        {missing, 10001},
        {folder, 10001},
        {empty, 10002},
        {garbage, 10002},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.path.toStdString());
        RecordingDelegate delegate;
        expectOpenError(openFile(testCase.path, delegate), testCase.code, testCase.path);
        // The errors come before the delegate hears of anything.
        EXPECT_TRUE(delegate.callbacks.empty());
    }
}

TEST(ZVOS_FileManager, AURLThatIsNotAFileGivesTheUnreadableError)
{
    RecordingDelegate delegate;
    // The manager is made here because the openFile helper takes a path, not a URL. The delegate
    // is declared first and so outlives the manager, which was given its address.
    auto manager = ZVOS_FileManager::initWithDelegate(&delegate);
    const std::optional<platform::Error> error
        = manager->openFileAtURL(QUrl(QStringLiteral("https://example.org/a.png")));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), 10001);
    EXPECT_TRUE(delegate.callbacks.empty());
}

TEST(ZVOS_FileManager, AnImageArrivesWithoutPageKeysAndTheOpenURLIsKnownUntilTheCleanUp)
{
    const QString path = testFilePath(QStringLiteral("one.png"));
    // Has alpha, which is why the comparison below goes through premultiplied().
    const Image image = patternImage(5, 3, true);
    ASSERT_TRUE(writeFile(path, encodePNG(image, PNGOptions())));

    RecordingDelegate delegate;
    auto manager = ZVOS_FileManager::initWithDelegate(&delegate);
    // Lets the delegate ask the manager during the callback, which openURLDuringCallback below
    // relies on.
    delegate.manager = manager.get();
    EXPECT_FALSE(manager->openFileAtURL(QUrl::fromLocalFile(path)).has_value());
    ASSERT_EQ(delegate.callbacks.size(), 1u);
    const Callback& callback = delegate.callbacks[0];
    EXPECT_EQ(callback.kind, Callback::Kind::flatImage);
    EXPECT_EQ(callback.openURLDuringCallback, QUrl::fromLocalFile(path));
    EXPECT_EQ(callback.width, 5u);
    EXPECT_EQ(callback.height, 3u);
    // Rows of the program's buffers: width × 4 rounded up to 64 bytes.
    EXPECT_EQ(callback.rowBytes, 64u);
    // A single image has the keys left out, not set to 0 and 1, so readers of the properties must
    // allow for their absence.
    EXPECT_FALSE(callback.properties.contains(property::MultiPageNumber));
    EXPECT_FALSE(callback.properties.contains(property::MultiPageCount));
    EXPECT_EQ(differenceBetween(callback.image(), premultiplied(image)), "");

    // The URL outlasts the open itself; it is the clean-up that empties it.
    EXPECT_EQ(manager->getOpenURL(), QUrl::fromLocalFile(path));
    manager->cleanupOpenSaveManagers();
    EXPECT_TRUE(manager->getOpenURL().isEmpty());
}

TEST(ZVOS_FileManager, PagesArriveInOrderWithTheirNumberAndCount)
{
    const QString path = testFilePath(QStringLiteral("three-pages.tif"));
    std::vector<TIFFPage> pages(3);
    // Pages of 4 × 3, 5 × 4 and 6 × 5 with different patterns, so a swapped or repeated page shows
    // in the comparison.
    for (unsigned index = 0; index < 3; ++index) {
        pages[index].image = patternImage(4 + index, 3 + index, false, index);
        pages[index].type = TIFFPage::Type::rgb;
    }
    ASSERT_TRUE(writeFile(path, encodeTIFF(pages)));

    RecordingDelegate delegate;
    EXPECT_FALSE(openFile(path, delegate).has_value());
    ASSERT_EQ(delegate.callbacks.size(), 3u);
    for (unsigned index = 0; index < 3; ++index) {
        const Callback& callback = delegate.callbacks[index];
        // Page numbers count from 0, so the last of three pages is number 2.
        EXPECT_EQ(callback.properties.value(property::MultiPageNumber).toLongLong(), index);
        EXPECT_EQ(callback.properties.value(property::MultiPageCount).toLongLong(), 3);
        EXPECT_EQ(differenceBetween(callback.image(), pages[index].image), "");
    }
}

TEST(ZVOS_FileManager, AnErrorFromTheDelegateEndsTheOpenAndIsAnsweredAsItIs)
{
    const QString path = testFilePath(QStringLiteral("three-frames.gif"));
    // A 2 × 2 frame of indexes into the black and white table below, used three times; only the
    // number of frames matters here.
    GIFFrame frame{0, 0, 2, 2, {0, 1, 1, 0}};
    ASSERT_TRUE(writeFile(path, encodeGIF(2, 2, {0, 0, 0, 255, 255, 255}, {frame, frame, frame})));

    RecordingDelegate delegate;
    // Counts from 0, so the second callback fails. Two callbacks are recorded and the third frame
    // is never delivered.
    delegate.failAtCallback = 1;
    delegate.failure = platform::Error(QStringLiteral("ZVOpenSaveErrorDomain"), 10003);
    const std::optional<platform::Error> error = openFile(path, delegate);
    ASSERT_TRUE(error.has_value());
    // The whole error is compared, so it may not be wrapped or given another code on the way out.
    EXPECT_EQ(*error, delegate.failure);
    EXPECT_EQ(delegate.callbacks.size(), 2u);
}

TEST(ZVOS_FileManager, APDFOpensEveryPageAsADocumentAndEndsWithTheSilentError)
{
    const QString path = testFilePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(writeFile(path, encodePDF({Qt::red, Qt::blue}, 144, 72)));

    RecordingDelegate delegate;
    // The error comes although both pages were delivered, so a caller must not take 10004 to mean
    // that nothing opened.
    expectOpenError(openFile(path, delegate), 10004, path);
    ASSERT_EQ(delegate.callbacks.size(), 2u);
    for (std::size_t index = 0; index < 2; ++index) {
        const Callback& callback = delegate.callbacks[index];
        EXPECT_EQ(callback.kind, Callback::Kind::pdfPage);
        // 72 points are an inch, so 144 / 72 × 150 = 300 pixels across and 72 / 72 × 150 = 150
        // down.
        EXPECT_EQ(callback.width, 300u);  // 144 points at 150 pixels per inch
        EXPECT_EQ(callback.height, 150u);
        EXPECT_FLOAT_EQ(callback.resolution, 150.0f);
        EXPECT_EQ(callback.resolutionUnit, 1);
        // The names count from 1, "report 1" and "report 2", unlike the page numbers in the
        // properties of a multi-page image.
        EXPECT_EQ(callback.name, QStringLiteral("report %1").arg(index + 1));
    }
}

TEST(ZVOS_FileManager, AOnePagePDFIsNamedAfterItsFile)
{
    const QString path = testFilePath(QStringLiteral("letter.pdf"));
    ASSERT_TRUE(writeFile(path, encodePDF({Qt::white}, 72, 72)));
    RecordingDelegate delegate;
    expectOpenError(openFile(path, delegate), 10004, path);
    ASSERT_EQ(delegate.callbacks.size(), 1u);
    // With one page the number is left off.
    EXPECT_EQ(delegate.callbacks[0].name, QStringLiteral("letter"));
}

TEST(ZVOS_FileManager, SavingAnswersTheSaveErrorAndAsksNothing)
{
    RecordingDelegate delegate;
    auto manager = ZVOS_FileManager::initWithDelegate(&delegate);
    const QString path = testFilePath(QStringLiteral("saved.png"));
    const std::optional<platform::Error> error
        = manager->saveFileToURL(QUrl::fromLocalFile(path), QStringLiteral("public.png"), "PNG");
    ASSERT_TRUE(error.has_value());
    // Saving has its own error domain, so code that tells errors apart has to look at the domain
    // as well as the code.
    EXPECT_EQ(error->domain(), QStringLiteral("ZVSaveErrorDomain"));
    EXPECT_EQ(error->code(), 10402);
    EXPECT_EQ(error->userInfo().value(QStringLiteral("_filePath")).toString(), path);
    // No file is left behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(delegate.callbacks.empty());
}

TEST(ZVOS_FileManager, OptionalCallbacksSayTheyAreNotImplemented)
{
    RecordingDelegate delegate;
    ZVOS_ZVMLayerInfo layer;
    // The answer is an error that only marks the callback as not implemented, so it has to be
    // tested with ZVOS_isNotImplementedError before it is treated as a failure.
    const auto answer = delegate.ZVOS_ZVM_AddImageLayer_Name(layer);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(ZVOS_isNotImplementedError(*answer));
    // Callbacks that return a value have no error to give: the optional ones answer empty and the
    // yes-or-no ones answer false.
    EXPECT_FALSE(delegate.ZVOSF_Save_ImageSize().has_value());
    EXPECT_FALSE(delegate.ZVOSF_Save_PSD_LayersCount().has_value());
    EXPECT_FALSE(delegate.ZVOS_CancelImageShouldFitOnSTartup());
    EXPECT_FALSE(delegate.ZVOSF_Open_PSD_StartNewGroup());
    // A generic buffer the delegate does not take is freed, not leaked.
    auto buffer = std::make_unique<imagelib::BufferDescription>();
    // 4 rows of 16 bytes fill the 64. The pixels go along with the moved description, so the test
    // must not free them itself.
    buffer->data = std::malloc(64);
    buffer->width = buffer->height = 4;
    buffer->rowBytes = 16;
    EXPECT_TRUE(
        ZVOS_isNotImplementedError(*delegate.ZVOSF_Open_LoadGenericImageWithBGRAvImageBuffer(std::move(buffer))));
}

// A delegate that takes blue-first images gets colour JPEGs that way and
// everything else as before; one that leaves them to the default callback
// gets the usual red-first image. Pixels, profile, properties and flags are
// those of the plain open, with only the order of the channels changed.
TEST(ZVOS_FileManager, ColourJPEGsGoBlueFirstOnlyToADelegateThatTakesThem)
{
    using Kind = Callback::Kind;
    using BlueFirst = RecordingDelegate::BlueFirst;
    // Opaque, and with sides that are no multiple of 8, so the JPEG's last blocks are only partly
    // used.
    const Image photo = patternImage(37, 21, false);
    const struct {
        const char* name;
        QByteArray file;
        bool goesBlueFirst;
    } cases[] = {
        {"colour.jpg", encodeJPEG(photo, {}), true},
        {"progressive-profile-exif.jpg",
         encodeJPEG(photo, {.progressive = true, .exif = exifBlock({.orientation = 6}), .profile = sRGBProfile()}),
         true},
        {"grey.jpg", encodeJPEG(photo, {.grey = true}), false},
        {"cmyk.jpg", encodeJPEG(photo, {.cmyk = true}), false},
        {"colour.png", encodePNG(photo, {}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = testFilePath(QLatin1String(c.name));
        ASSERT_TRUE(writeFile(path, c.file));
        // The reference is this plain open, not the photo: JPEG loses detail, so decoded pixels
        // are compared with decoded pixels.
        RecordingDelegate plain;
        ASSERT_FALSE(openFile(path, plain).has_value());
        ASSERT_EQ(plain.callbacks.size(), 1u);
        const Callback& expected = plain.callbacks[0];
        // Recorded takes the blue-first image itself; byDefault leaves it to the default callback,
        // which has to end in the same flat image as the plain open.
        for (const BlueFirst mode : {BlueFirst::recorded, BlueFirst::byDefault}) {
            RecordingDelegate delegate;
            delegate.blueFirst = mode;
            ASSERT_FALSE(openFile(path, delegate).has_value());
            ASSERT_EQ(delegate.callbacks.size(), 1u);
            const Callback& got = delegate.callbacks[0];
            // Both are needed, a colour JPEG and a delegate that takes the image. A grey or CMYK
            // JPEG and the PNG arrive as flat images in either mode.
            const bool blueFirst = c.goesBlueFirst && mode == BlueFirst::recorded;
            EXPECT_EQ(got.kind, blueFirst ? Kind::blueFirstImage : Kind::flatImage);
            EXPECT_EQ(got.width, expected.width);
            EXPECT_EQ(got.height, expected.height);
            EXPECT_EQ(got.rowBytes, expected.rowBytes);
            EXPECT_EQ(got.profile, expected.profile);
            EXPECT_EQ(got.properties, expected.properties);
            EXPECT_EQ(got.convertedToGenericRGB, expected.convertedToGenericRGB);
            EXPECT_EQ(got.fileIsNotRGB, expected.fileIsNotRGB);
            // A copy, so the recorded callback keeps its order. Swapping bytes 0 and 2 of each
            // four brings blue-first pixels back to red-first and leaves alpha alone.
            Image pixels = got.image();
            if (blueFirst)
                for (std::size_t i = 0; i < pixels.rgba.size(); i += 4)
                    std::swap(pixels.rgba[i], pixels.rgba[i + 2]);
            EXPECT_EQ(differenceBetween(pixels, expected.image()), "");
        }
    }
}

TEST(ZVOS_FileManager, AnErrorFromTheBlueFirstCallbackEndsTheOpenAndIsAnsweredAsItIs)
{
    const QString path = testFilePath(QStringLiteral("failing.jpg"));
    ASSERT_TRUE(writeFile(path, encodeJPEG(patternImage(9, 7, false), {})));
    RecordingDelegate delegate;
    delegate.blueFirst = RecordingDelegate::BlueFirst::recorded;
    // The first and only callback fails.
    delegate.failAtCallback = 0;
    // The code is 0 on purpose of the check: an error counts by being present, so testing the code
    // against 0 would miss this one.
    delegate.failure = platform::Error(QStringLiteral("ZVOpenSaveErrorDomain"), 0);
    const std::optional<platform::Error> error = openFile(path, delegate);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, delegate.failure);
    // One callback only: after the failure the image is not offered again as a red-first one.
    ASSERT_EQ(delegate.callbacks.size(), 1u);
    EXPECT_EQ(delegate.callbacks[0].kind, Callback::Kind::blueFirstImage);
}

}  // namespace ZVOS_FileManagerTest
