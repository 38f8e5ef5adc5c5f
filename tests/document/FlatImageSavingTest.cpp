// Saving a document as a flat image: the IPTC keyword block, the save
// properties of each type and what a real write changes, and the image
// model's save entry with its flattened image.
#include "../opensave/OpenSaveTestSupport.h"
#include "ColorProfileTestSupport.h"

#include "document/IMMagickWandOpenSave.h"
#include "document/ZVColorProfile.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentInfoPanelController.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVColor.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "opensave/FlatImageWriters.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/AtomicFile.h"
#include "platform/UserDefaults.h"
#include "render/ZVRenderer.h"
#include "support/AddressSpaceLimit.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <webp/decode.h>

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cerrno>

#include <cerrno>
#include <cstring>

namespace FlatImageSavingTest {

using namespace opensavetest;
namespace property = ZVOS_ImageProperty;

namespace {

// A missing group or key yields an invalid QVariant, which reads as 0, false or an empty string.
// An absent entry therefore shows up as a failed comparison in the caller, not as a crash.
QVariant group(const QVariantMap& properties, const QString& name, const QString& key)
{
    return properties.value(name).toMap().value(key);
}

} // namespace

// ---- The keyword block ----

TEST(IPTCKeywordBlock, TwoKeywordsGiveTheResourceAndTheTIFFDatasetsByteForByte)
{
    // Each keyword takes a five-byte head plus its text, and the head ends in the text's length.
    // "abc" gives 5 + 3 = 8 bytes and "de" gives 5 + 2 = 7, so the block's size field holds 15, or
    // 0f.
    const QStringList keywords{QStringLiteral("abc"), QStringLiteral("de")};
    EXPECT_EQ(ZVDocument::getIPTCprofileDataForKeywords(keywords, false).toHex(' '),
              QByteArray("38 42 49 4d 04 04 00 00 00 00 00 0f 1c 02 19 00 03 61 62 63 1c 02 19 00 02 64 65"));
    // The TIFF form drops the 12-byte header and closes with a zero byte, so the 15 bytes of
    // datasets become 16.
    EXPECT_EQ(ZVDocument::getIPTCprofileDataForKeywords(keywords, true).toHex(' '),
              QByteArray("1c 02 19 00 03 61 62 63 1c 02 19 00 02 64 65 00"));
    // No keywords: the header alone.
    EXPECT_EQ(ZVDocument::getIPTCprofileDataForKeywords({}, false).toHex(' '),
              QByteArray("38 42 49 4d 04 04 00 00 00 00 00 00"));
}

TEST(IPTCKeywordBlock, KeywordsAreCutToSixtyFourASCIICharactersAndLongListsKeepTheirSize)
{
    const QString seventy(70, QLatin1Char('k'));
    const QByteArray block
        = ZVDocument::getIPTCprofileDataForKeywords({ seventy, QStringLiteral("caf\u00e9 \u4e2d") }, false);
    // The first dataset starts right after the 12-byte header. Its length field must show the cut
    // length, 0x40 = 64, and not the 70 characters passed in; otherwise a reader would run on into
    // the next dataset.
    const QByteArray first = block.mid(12, 5 + 64);
    EXPECT_EQ(first.left(5).toHex(' '), QByteArray("1c 02 19 00 40"));
    EXPECT_EQ(first.mid(5), QByteArray(64, 'k'));
    // The second keyword's text starts at 12 + 69 + 5 = 86: the header, the whole first dataset,
    // then its own head. The accent is dropped from the é, while the Chinese character, which has
    // no ASCII base letter, becomes a question mark. Reading to the end of the block also proves
    // that nothing follows the last keyword.
    EXPECT_EQ(block.mid(12 + 69 + 5), QByteArray("cafe ?"));

    // 1,100 keywords of 64 bytes: 75,900 bytes of datasets, more than 16 bits hold.
    const QStringList many(1100, QString(64, QLatin1Char('x')));
    const QByteArray large = ZVDocument::getIPTCprofileDataForKeywords(many, false);
    // The size field is four bytes wide with the high byte first: 1100 × 69 = 75,900 = 0x0001287c.
    // Kept in 16 bits it would wrap to 0x287c, or 10,364, and most keywords would be lost to a
    // reader.
    EXPECT_EQ(large.mid(8, 4).toHex(' '), QByteArray("00 01 28 7c"));
    EXPECT_EQ(large.size(), 12 + 1100 * 69);
    // The reader of the block has to honour the full 32-bit size too, so it gives back the block
    // without its 12 header bytes.
    EXPECT_EQ(opensave::iptcDatasetsOfBlock(large).size(), 1100 * 69);
}

// ---- Properties for a type ----

TEST(SavePropertiesForType, JPEGTakesTheSheetsQualityOnceThenTheOptions)
{
    // The state is passed in and a changed copy comes back in the answer, so the one-time use of
    // directSave is visible only in direct.state. With the flag set, the state's quality of 64
    // wins over the 90 in the options and becomes 64 / 100 = 0.64.
    ZVDocument::SaveQualityState state;
    state.directSave = true;
    state.jpegQuality = 64;
    const ZVDocument::SaveOptionsChoices options{90, 100, 1};
    const auto direct = ZVDocument::propertiesForUTI({}, QStringLiteral("public.jpeg"), state, options);
    EXPECT_DOUBLE_EQ(direct.properties.value(opensave::kLossyCompressionQualityKey).toDouble(), 0.64);
    EXPECT_FALSE(direct.state.directSave);
    EXPECT_EQ(direct.state.jpegQuality, 64);

    // Feeding back the returned state is what makes this the second save. Its flag is now off, so
    // the options' 90 applies and also replaces the stored 64.
    const auto next = ZVDocument::propertiesForUTI({}, QStringLiteral("public.jpeg"), direct.state, options);
    EXPECT_DOUBLE_EQ(next.properties.value(opensave::kLossyCompressionQualityKey).toDouble(), 0.9);
    EXPECT_EQ(next.state.jpegQuality, 90);
}

TEST(SavePropertiesForType, TIFFKeepsTheOpenedCompressionAndOtherwiseAsksTheOptionsOnce)
{
    // In the TIFF tag 1 means uncompressed and 5 means LZW, while the state holds an index, 0 or
    // 1, for the same two choices. needFromPanel decides which input counts: when false the index
    // picks the tag, when true the options' tag picks both. So {true, 0, 5} gives tag 5 and moves
    // the index from 0 to 1.
    const struct {
        bool needFromPanel;
        int index;
        int optionsTag;
        int expectedCompression;
        int expectedIndex;
    } cases[] = {
        {false, 1, 1, 5, 1}, // an opened LZW file stays LZW whatever the options say
        {false, 0, 5, 1, 0},
        {true, 0, 5, 5, 1},
        {true, 1, 1, 1, 0},
        {true, 0, 32773, 5, 1}, // PackBits comes back as LZW
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(
            testing::Message() << testCase.needFromPanel << " " << testCase.index << " " << testCase.optionsTag);
        ZVDocument::SaveQualityState state;
        state.needTIFFFromPanel = testCase.needFromPanel;
        state.tiffCompressionIndex = testCase.index;
        const auto answer = ZVDocument::propertiesForUTI({}, QStringLiteral("public.tiff"), state,
                                                          {85, 100, testCase.optionsTag});
        EXPECT_EQ(group(answer.properties, property::TIFFDictionary, property::TIFFCompression).toInt(),
                  testCase.expectedCompression);
        EXPECT_EQ(answer.state.tiffCompressionIndex, testCase.expectedIndex);
        // The request to ask the options is used up by one call; after it the index in the state
        // decides, as in the first two rows.
        EXPECT_FALSE(answer.state.needTIFFFromPanel);
    }
    // Other types change nothing.
    ZVDocument::SaveQualityState state;
    state.directSave = true;
    // The flag must survive a type that has no use for it, so that a later JPEG save can still
    // take the sheet's quality. The incoming properties come back with nothing added.
    const auto png = ZVDocument::propertiesForUTI({{QStringLiteral("k"), 1}}, QStringLiteral("public.png"), state, {});
    EXPECT_TRUE(png.state.directSave);
    EXPECT_EQ(png.properties, (QVariantMap{{QStringLiteral("k"), 1}}));
}

// ---- The document and its model ----

class FlatImageSavingTest : public testing::Test {
protected:
    // The collaborators are set before the document is created, so that its model is built with a
    // real renderer available. The previous set is kept because it is shared by the whole process
    // and has to be put back.
    void SetUp() override
    {
        m_previousModel = IMMagickWand::setCollaborators(
            {[](IMMagickWand& model) { return std::make_shared<ZVRenderer>(&model); }, {}});
        m_document = std::make_shared<ZVDocument>();
        // A 6 × 4 canvas at 300 dpi, filled with opaque orange. Red, green and blue all differ, so
        // a swapped channel order shows up in the pixel checks.
        m_document->magickWand().newImageWithSize({6, 4}, 300, 1, ZVColor::colorWithRed(1, 0.5f, 0, 1).get(), false);
        // The save side is given the document by raw pointer, so the document has to outlive each
        // save made through it.
        m_document->magickWandOpenSave().setZVDocumentToUse(m_document.get());
    }

    // The document is released first, while the collaborators it was built with are still in
    // place. The rest undoes process-wide state: injected failures, replaced file manager calls
    // and the remembered save settings. Clearing it here rather than in the tests covers a test
    // that stops early at a failed ASSERT.
    void TearDown() override
    {
        m_document.reset();
        IMMagickWand::setCollaborators(std::move(m_previousModel));
        platform::AtomicFile::setFailureInjectionForTesting({});
        IMMagickWandOpenSave::setFileManagerCallsForTesting({});
        for (const char* key : {"save_lastJpegQuality", "save_lastJpeg2000Quality", "save_lastTiffCompressionIndex"})
            platform::UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
    }

    // Calls the model's save entry directly. The type identifier and the format name travel
    // separately and have to agree, such as "public.jpeg" with "JPG".
    bool save(const QString& path, const QString& uti, const char* format, platform::Error* error)
    {
        return m_document->magickWandOpenSave().ZVOSF_SaveFileAtURL(QUrl::fromLocalFile(path), uti, format, error);
    }

    IMMagickWand::Collaborators m_previousModel;
    std::shared_ptr<ZVDocument> m_document;
};

TEST_F(FlatImageSavingTest, TheDocumentsPropertiesDescribeTheImageOverTheOpenedFilesOwn)
{
    ZVDocumentInfoPanelController* info = m_document->magickWandOpenSave().getDocumentInfoController();
    ASSERT_NE(info, nullptr);
    // These two entries stand for what an opened file brought along. They must come out beside the
    // values computed from the image, which land in the same TIFF and EXIF groups, so the groups
    // have to be merged key by key and not replaced.
    info->setDocumentPropertiesDict(
        { { property::TIFFDictionary, QVariantMap { { QStringLiteral("Make"), QStringLiteral("Camera") } } },
            { property::ExifDictionary, QVariantMap { { QStringLiteral("FNumber"), 2.8 } } } });
    info->setDocumentKeywordList({QStringLiteral("sea"), QStringLiteral("sky")});

    const QVariantMap properties = m_document->documentIPT_EXIFproperties();
    EXPECT_EQ(properties.value(property::PixelWidth).toInt(), 6);
    EXPECT_EQ(properties.value(property::Orientation).toInt(), 1);
    EXPECT_EQ(properties.value(property::HasAlpha).toBool(), true);
    EXPECT_DOUBLE_EQ(properties.value(property::DPIWidth).toDouble(), 300);
    EXPECT_DOUBLE_EQ(properties.value(opensave::kLossyCompressionQualityKey).toDouble(), 1.0);
    EXPECT_EQ(group(properties, property::TIFFDictionary, QStringLiteral("Make")).toString(), QStringLiteral("Camera"));
    EXPECT_TRUE(
        group(properties, property::TIFFDictionary, QStringLiteral("Software")).toString().startsWith("Zanvora "));
    // In TIFF, resolution unit 2 means inches, and in JFIF, density unit 1 means dots per inch.
    // Both therefore have to go with the 300 dpi of the document.
    EXPECT_EQ(group(properties, property::TIFFDictionary, property::TIFFResolutionUnit).toInt(), 2);
    // The time depends on the clock, so only the length is checked: "YYYY:MM:DD HH:MM:SS" has 19
    // characters.
    EXPECT_EQ(group(properties, property::TIFFDictionary, QStringLiteral("DateTime")).toString().size(), 19);
    EXPECT_EQ(group(properties, property::JFIFDictionary, property::JFIFDensityUnit).toInt(), 1);
    EXPECT_DOUBLE_EQ(group(properties, property::JFIFDictionary, property::JFIFXDensity).toDouble(), 300);
    EXPECT_DOUBLE_EQ(group(properties, property::ExifDictionary, QStringLiteral("FNumber")).toDouble(), 2.8);
    EXPECT_EQ(group(properties, property::ExifDictionary, QStringLiteral("PixelYDimension")).toInt(), 4);
    // PNG stores its density per metre. The model's own conversion is the reference here, so both
    // sides round 300 dpi in the same way.
    EXPECT_EQ(group(properties, property::PNGDictionary, property::PNGXPixelsPerMeter).toInt(),
              m_document->magickWand().pixelsPerMeter());
    EXPECT_EQ(group(properties, property::IPTCDictionary, property::IPTCKeywords).toStringList(),
              (QStringList{QStringLiteral("sea"), QStringLiteral("sky")}));
}

TEST_F(FlatImageSavingTest, APNGSaveWritesTheFlattenedDocumentAndLeavesNoFlattenedImageBehind)
{
    const QString path = testFilePath(QStringLiteral("document.png"));
    platform::Error error;
    ASSERT_TRUE(save(path, QStringLiteral("public.png"), "PNG", &error)) << error.localizedDescription().toStdString();
    // The holder exists only while a save runs. Left set, it would keep a full-size copy of the
    // canvas in memory.
    EXPECT_EQ(m_document->magickWandOpenSave().saveImagePixelsHolder(), nullptr);
    EXPECT_EQ(m_document->lastReportedSaveProgress(), 100);

    // One plain layer covering the canvas: its own pixels as stored, and the
    // document's profile with them.
    const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(m_document->magickWand().rootLayer()->sublayers()[0]);
    const ZVImageBuffer::Pointer flat = layer->layerPixelsHolder()->_imageBuffer();
    const QImage image(path);
    ASSERT_EQ(image.width(), 6);
    ASSERT_EQ(image.height(), 4);
    // An opaque document is written without an alpha channel, even though its properties report
    // HasAlpha as true.
    EXPECT_FALSE(image.hasAlphaChannel());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The layer's buffer stores blue, green, red, alpha, hence the indices 2, 1 and 0
            // below. Asking for each row's address, instead of multiplying by the width, allows
            // for padding at the end of a row.
            const std::uint8_t* bgra = flat->bufferDescription().row(std::size_t(y)) + x * 4;
            EXPECT_EQ(qRed(pixel), bgra[2]);
            EXPECT_EQ(qGreen(pixel), bgra[1]);
            EXPECT_EQ(qBlue(pixel), bgra[0]);
        }
    // Fixed values guard against both sides being wrong in the same way, such as two blank images.
    // Green is left out because 0.5 has no exact 8-bit value.
    EXPECT_EQ(qRed(image.pixel(0, 0)), 255);
    EXPECT_EQ(qBlue(image.pixel(0, 0)), 0);
    const ZVColorProfile::Pointer profile =
        m_document->magickWandOpenSave().getColorSyncPanelsController()->getEmbededProfile();
    ASSERT_NE(profile, nullptr);
    // The profile is compared byte for byte, so it must be embedded as it is and not rebuilt from
    // its description.
    EXPECT_EQ(image.colorSpace().iccProfile(), profile->iccProfileData());
}

TEST_F(FlatImageSavingTest, AFailedSaveAnswersNoKeepsThePreviousFileAndLeavesNothingBehind)
{
    const QString path = testFilePath(QStringLiteral("kept.jpg"));
    ASSERT_TRUE(writeFile(path, QByteArray("previous")));
    // Answering false makes a step fail. Every step before the rename still runs, so the failure
    // comes at the last moment, when the new data has been handled but the old file has not yet
    // been replaced.
    platform::AtomicFile::setFailureInjectionForTesting(
        [](platform::AtomicFile::Step step) { return step != platform::AtomicFile::Step::Rename; });
    platform::Error error;
    EXPECT_FALSE(save(path, QStringLiteral("public.jpeg"), "JPG", &error));
    // Callers see the save's own error domain, whichever lower layer failed, together with a
    // reason that can be shown to the user.
    EXPECT_EQ(error.domain(), QStringLiteral("ZVSaveErrorDomain"));
    EXPECT_FALSE(error.localizedFailureReason().isEmpty());
    EXPECT_EQ(readFile(path), QByteArray("previous"));
    EXPECT_EQ(m_document->magickWandOpenSave().saveImagePixelsHolder(), nullptr);
}

// The canvas's flattened image (20000 × 20000, 1.6 GB) cannot be had: no
// one-pixel stand-in reaches the file, the save fails and says why.
TEST_F(FlatImageSavingTest, WithoutMemoryForTheFlattenedImageTheSaveFailsAndTheFileStaysByteForByte)
{
    if (!zvtest::canLimitAddressSpace())
        GTEST_SKIP() << "The sanitizer's allocator ends the process instead of failing";
    // The test uses a folder of its own so that the listing at the end can demand exactly one
    // file.
    QTemporaryDir folder(zvtest::isolatedRoot() + QStringLiteral("/memory-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("kept.png"));
    const QByteArray previous = QByteArray("the previous file").repeated(10);
    ASSERT_TRUE(writeFile(path, previous));
    // The one small layer no longer covers the canvas, so the save merges.
    m_document->magickWand().setImageSize({20000, 20000});

    // The limit is 256 MiB against the 1.6 GB that 20,000 × 20,000 × 4 bytes need. It applies to a
    // child process, leaving the test run itself unrestricted. Expectations failing in the child
    // would not reach this process, so the result travels as an exit code: 1 if the save
    // succeeded, 2 for the wrong error, 3 if the flattened image was left set, 0 if all is right.
    const int answer = zvtest::exitCodeOfChildWithAddressSpaceLimit(256 << 20, [&] {
        platform::Error error;
        if (save(path, QStringLiteral("public.png"), "PNG", &error))
            return 1;
        if (error.domain() != QStringLiteral("ZVSaveErrorDomain") || error.code() != ENOMEM
            || error.localizedFailureReason() != QStringLiteral("There is not enough memory.")
            || !error.localizedDescription().contains(QStringLiteral("kept.png")))
            return 2;
        return m_document->magickWandOpenSave().saveImagePixelsHolder() ? 3 : 0;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(readFile(path), previous);
    // Hidden files are listed as well, because a temporary file with a leading dot would otherwise
    // go unnoticed.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.png")});
}

TEST_F(FlatImageSavingTest, ARealJPEGWriteConsumesTheDirectSaveAndRemembersTheQuality)
{
    m_document->setDirectSave(true);
    const QString path = testFilePath(QStringLiteral("direct.jpg"));
    platform::Error error;
    ASSERT_TRUE(save(path, QStringLiteral("public.jpeg"), "JPG", &error));
    EXPECT_FALSE(m_document->isDirectSave());
    // The quality stored for the next session has to be the one the document now holds. TearDown
    // removes the key again, so it does not leak into other tests.
    const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    EXPECT_FLOAT_EQ(
        defaults.floatForKey(QStringLiteral("save_lastJpegQuality")), m_document->saveAs_JPEGqualityValue());

    // Measuring changes nothing.
    m_document->setDirectSave(true);
    // The flag is switched on again first, because the save above used it up. Working out the
    // properties without saving must leave it on for the real write that follows.
    m_document->documentIPT_EXIFpropertiesForUTIWithoutSaving(QStringLiteral("public.jpeg"));
    EXPECT_TRUE(m_document->isDirectSave());
}

TEST_F(FlatImageSavingTest, TheAlphaFirstAndPackedRGBReadsLeaveTheFlattenedImageAsItWas)
{
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    std::vector<std::uint8_t> alphaFirst;
    std::vector<std::uint8_t> rgb;
    // The flattened image exists only during a save, so the delegate's reads are tried from inside
    // a replaced file manager call. No file is written.
    IMMagickWandOpenSave::FileManagerCalls calls;
    calls.saveFileToURL = [&](ZVOS_FileManager&, ZVOS_OpenSaveDelegate& delegate, const QUrl&, const QString&,
                              const char*) -> std::optional<platform::Error> {
        // The downcast holds because the save entry passes itself as the delegate.
        auto& side = static_cast<IMMagickWandOpenSave&>(delegate);
        // Holding the buffer keeps its bytes valid throughout the lambda. The samples before and
        // after come from the same address, so a read that reordered the channels in place,
        // without restoring them, would show.
        const ZVImageBuffer::Pointer pixels = side.saveImagePixelsHolder()->_imageBuffer();
        const auto* bytes = static_cast<const std::uint8_t*>(pixels->bytes());
        before.assign(bytes, bytes + 4);
        const imagelib::BufferDescription descriptor = *delegate.ZVOSF_Save_RenderedABGRvImageBuffer();
        alphaFirst.assign(static_cast<std::uint8_t*>(descriptor.data), static_cast<std::uint8_t*>(descriptor.data) + 4);
        // The caller owns the memory behind the descriptor and has to release it with free, after
        // the four bytes have been copied out.
        std::free(descriptor.data);
        ZVOS_PixelsBuffer packed;
        EXPECT_TRUE(*delegate.ZVOSF_Save_TIFF_GetBytesOfRGB_IntoBuffer(&packed));
        rgb.assign(packed.get(), packed.get() + 3);
        after.assign(bytes, bytes + 4);
        EXPECT_EQ(*delegate.ZVOSF_Save_WebPQuality(), 80);
        EXPECT_EQ(*delegate.ZVOSF_Save_BitsPerComponent(), 8u);
        EXPECT_FALSE(*delegate.ZVOSF_Save_hasTransparency());
        // An empty optional means no error, which lets save() answer true.
        return std::nullopt;
    };
    IMMagickWandOpenSave::setFileManagerCallsForTesting(calls);
    platform::Error error;
    ASSERT_TRUE(save(testFilePath(QStringLiteral("unused.tif")), QStringLiteral("public.tiff"), "TIFF", &error));

    // This has to stop the test if the replaced call never ran: all four vectors would then be
    // empty, the next comparison would pass, and before[0] would read out of bounds.
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(after, before);
    // Stored pixels are blue, green, red, alpha. This read moves alpha to the front and keeps the
    // order of the others, while the packed read below drops alpha and reverses them. For the
    // orange fill, blue 0 and red 255 give 255, 0, green, 255 here and 255, green, 0 there.
    EXPECT_EQ(alphaFirst, (std::vector<std::uint8_t>{255, before[0], before[1], before[2]}));
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{before[2], before[1], before[0]}));
}

TEST_F(FlatImageSavingTest, ADocumentWithoutAProfileIsNamedWithADashAndSavedWithoutOne)
{
    ZVColorSyncPanelsController* colour = m_document->magickWandOpenSave().getColorSyncPanelsController();
    ASSERT_NE(colour, nullptr);
    // A new document starts with a named profile. Without this check the dash below could have
    // been there from the start and would prove nothing about removing the profile.
    EXPECT_NE(m_document->documentIPT_EXIFproperties().value(property::ProfileName).toString(), QStringLiteral("-"));
    colour->setProfileData({});
    EXPECT_EQ(m_document->documentIPT_EXIFproperties().value(property::ProfileName).toString(), QStringLiteral("-"));

    const QString path = testFilePath(QStringLiteral("no profile.png"));
    platform::Error error;
    ASSERT_TRUE(save(path, QStringLiteral("public.png"), "PNG", &error));
    // Qt reports an invalid colour space for a file without colour information, so neither a
    // profile nor a default in its place may be written.
    EXPECT_FALSE(QImage(path).colorSpace().isValid());
}

// ---- Saving over the file the document was read from ----

namespace {

// A JPEG carrying what a camera and a caption tool write: EXIF with GPS,
// IPTC By-line and Caption beside a keyword, an XMP packet and a wide-gamut
// profile.
QByteArray annotatedJPEG()
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Camera";
    exif["Exif.Photo.DateTimeOriginal"] = "2021:06:01 10:20:30";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    // The first assignment gives the tag a value of type unsigned rational, so that the text on
    // the next line is parsed as three fractions: 48 degrees, 51 minutes, 30 seconds.
    exif["Exif.GPSInfo.GPSLatitude"] = Exiv2::URationalValue();
    exif["Exif.GPSInfo.GPSLatitude"].setValue("48/1 51/1 30/1");
    Exiv2::Blob exifBytes;
    Exiv2::ExifParser::encode(exifBytes, Exiv2::littleEndian, exif);

    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.Byline"] = "Ann Author";
    iptc["Iptc.Application2.Caption"] = "A bridge at dusk";
    iptc["Iptc.Application2.Keywords"] = "bridge";
    Exiv2::DataBuf iptcBytes = Exiv2::IptcParser::encode(iptc);
    // The encoded bytes belong to the Exiv2 buffer, so they are copied into a QByteArray. They are
    // bare datasets; photoshopIPTCResource wraps them below in the form a JPEG carries.
    const QByteArray datasets(reinterpret_cast<const char*>(iptcBytes.pData_), qsizetype(iptcBytes.size_));

    Exiv2::XmpData xmp;
    // The title is a text with language alternatives. Exiv2 takes the language as a prefix and
    // gives it back the same way, which is why the check after saving expects the prefix too.
    xmp["Xmp.dc.title"] = "lang=\"x-default\" Dusk";
    xmp["Xmp.tiff.Orientation"] = "1";
    std::string packet;
    Exiv2::XmpParser::encode(packet, xmp);

    JPEGOptions options;
    options.exif = QByteArray(reinterpret_cast<const char*>(exifBytes.data()), qsizetype(exifBytes.size()));
    options.photoshopResources = opensave::photoshopIPTCResource(datasets);
    options.xmp = QByteArray::fromStdString(packet);
    options.profile = colortest::wideGamutProfile("Wide Gamut Test");
    return encodeJPEG(patternImage(8, 6, false), options);
}

// Holds copies of the three metadata sets, so it stays usable after the Exiv2 image that was read
// is gone.
struct ReadBack {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
};

ReadBack metadataOf(const QString& path)
{
    // Exiv2 throws when it cannot open or read the file, and GoogleTest reports the exception as a
    // failure of the running test.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    return {image->exifData(), image->iptcData(), image->xmpData()};
}

// One lookup for the EXIF, IPTC and XMP containers, which share the same interface but have
// different key classes. Key appears in no parameter, so callers must name it. A missing entry
// becomes "(none)", which keeps end() from being dereferenced and reads clearly in a failure
// message.
template <typename Data, typename Key>
std::string valueOf(const Data& data, const char* name)
{
    const auto found = data.findKey(Key(name));
    return found == data.end() ? std::string("(none)") : found->toString();
}

std::string exifValue(const ReadBack& back, const char* name)
{
    return valueOf<Exiv2::ExifData, Exiv2::ExifKey>(back.exif, name);
}

} // namespace

TEST_F(FlatImageSavingTest, FlatSavesWriteBackTheIPTCTheEXIFAndGPSTagsAndTheXMPPacket)
{
    // The tags go the whole way: from the annotated file into the document, then out through each
    // writer, and back in through Exiv2, which is independent of the writers' own parsing.
    const QString source = testFilePath(QStringLiteral("annotated.jpg"));
    ASSERT_TRUE(writeFile(source, annotatedJPEG()));
    platform::Error error;
    ASSERT_TRUE(m_document->readFromURL(QUrl::fromLocalFile(source), QStringLiteral("JPEG"), &error))
        << error.localizedDescription().toStdString();
    // As the document's own write does.
    m_document->magickWandOpenSave().setZVDocumentToUse(m_document.get());

    // The IPTC checks apply only to JPEG and TIFF; for PNG and WebP the flag skips them. EXIF, GPS
    // and XMP are expected in all four.
    const struct {
        const char* name;
        const char* uti;
        const char* format;
        bool holdsIPTC;
    } formats[] = {
        {"saved.jpg", "public.jpeg", "JPG", true},
        {"saved.tif", "public.tiff", "TIFF", true},
        {"saved.png", "public.png", "PNG", false},
        {"saved.webp", "com.zanvora-team.image.webp", "WEBP", false},
    };
    // All four saves come from the same opened document, so one save must not use up or alter the
    // metadata that the next one needs.
    for (const auto& format : formats) {
        SCOPED_TRACE(format.name);
        const QString path = testFilePath(QString::fromLatin1(format.name));
        ASSERT_TRUE(save(path, QString::fromLatin1(format.uti), format.format, &error))
            << error.localizedFailureReason().toStdString();
        const ReadBack back = metadataOf(path);
        EXPECT_EQ(exifValue(back, "Exif.Photo.DateTimeOriginal"), "2021:06:01 10:20:30");
        EXPECT_EQ(exifValue(back, "Exif.GPSInfo.GPSLatitudeRef"), "N");
        EXPECT_EQ(exifValue(back, "Exif.GPSInfo.GPSLatitude"), "48/1 51/1 30/1");
        EXPECT_EQ(exifValue(back, "Exif.Image.Make"), "Camera");
        // Not sRGB: uncalibrated.
        EXPECT_EQ(exifValue(back, "Exif.Photo.ColorSpace"), "65535");
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the comma between the template arguments.
        EXPECT_EQ((valueOf<Exiv2::XmpData, Exiv2::XmpKey>(back.xmp, "Xmp.dc.title")), "lang=\"x-default\" Dusk");
        if (format.holdsIPTC) {
            EXPECT_EQ((valueOf<Exiv2::IptcData, Exiv2::IptcKey>(back.iptc, "Iptc.Application2.Byline")), "Ann Author");
            EXPECT_EQ((valueOf<Exiv2::IptcData, Exiv2::IptcKey>(back.iptc, "Iptc.Application2.Caption")),
                      "A bridge at dusk");
            EXPECT_EQ((valueOf<Exiv2::IptcData, Exiv2::IptcKey>(back.iptc, "Iptc.Application2.Keywords")), "bridge");
        }
    }
}

TEST_F(FlatImageSavingTest, EXIFColorSpaceIsSRGBOnlyForAnSRGBProfile)
{
    ZVColorSyncPanelsController* colour = m_document->magickWandOpenSave().getColorSyncPanelsController();
    // The properties are built anew on each call, so the answer follows the profile set just
    // before it.
    const auto colorSpace = [&] {
        return group(m_document->documentIPT_EXIFproperties(), property::ExifDictionary, QStringLiteral("ColorSpace"))
            .toInt();
    };
    colour->setProfileData(sRGBProfile());
    EXPECT_EQ(colorSpace(), 1);
    colour->setProfileData(colortest::wideGamutProfile("Adobe-like"));
    EXPECT_EQ(colorSpace(), 65535);
}

TEST_F(FlatImageSavingTest, ALosslessWebPIsSavedLosslessAgain)
{
    // The picture is a pattern rather than a flat colour, so that lossy coding would be likely to
    // alter some of its pixels.
    const Image picture = patternImage(24, 16, false, 7);
    const QString path = testFilePath(QStringLiteral("lossless.webp"));
    ASSERT_TRUE(writeFile(path, encodeWebP(picture, true)));
    platform::Error error;
    ASSERT_TRUE(m_document->readFromURL(QUrl::fromLocalFile(path), QStringLiteral("WEBP"), &error))
        << error.localizedDescription().toStdString();
    m_document->magickWandOpenSave().setZVDocumentToUse(m_document.get());
    // The save goes over the very file that was read. No option asks for lossless coding, so the
    // choice has to come from what the document kept when it was opened.
    ASSERT_TRUE(save(path, QStringLiteral("com.zanvora-team.image.webp"), "WEBP", &error))
        << error.localizedDescription().toStdString();

    const QByteArray saved = readFile(path);
    WebPBitstreamFeatures features;
    ASSERT_EQ(WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(saved.constData()), std::size_t(saved.size()),
                              &features),
              VP8_STATUS_OK);
    EXPECT_EQ(features.format, 2); // lossless
    int width = 0;
    int height = 0;
    std::uint8_t* decoded = WebPDecodeRGBA(reinterpret_cast<const std::uint8_t*>(saved.constData()),
                                           std::size_t(saved.size()), &width, &height);
    ASSERT_NE(decoded, nullptr);
    // WebPDecodeRGBA hands over memory that must be released with WebPFree. The pixels are copied
    // first, as they are needed for the comparison below.
    const std::vector<std::uint8_t> pixels(decoded, decoded + std::size_t(width) * std::size_t(height) * 4);
    WebPFree(decoded);
    EXPECT_EQ(width, 24);
    EXPECT_EQ(height, 16);
    // Exactly the pixels a PNG save of the document holds.
    const QString reference = testFilePath(QStringLiteral("reference.png"));
    ASSERT_TRUE(save(reference, QStringLiteral("public.png"), "PNG", &error));
    // Converting to RGBA gives both sides the same byte order, four bytes per pixel, so that whole
    // rows can be compared.
    const QImage png = QImage(reference).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(png.size(), QSize(24, 16));
    // Counts rows that differ, not pixels. Each row is 24 × 4 = 96 bytes; the PNG side is
    // addressed by scan line, the decoded side by its offset, so row 2 starts at byte 192.
    std::size_t differing = 0;
    for (int y = 0; y < 16; ++y)
        differing += std::memcmp(png.constScanLine(y), pixels.data() + std::size_t(y) * 24 * 4, 24 * 4) != 0;
    EXPECT_EQ(differing, 0u);

    // A lossy file stays lossy.
    ASSERT_TRUE(writeFile(path, encodeWebP(picture, false)));
    // A fresh document is used so that nothing kept from the lossless file can influence this
    // save.
    auto lossyDocument = std::make_shared<ZVDocument>();
    ASSERT_TRUE(lossyDocument->readFromURL(QUrl::fromLocalFile(path), QStringLiteral("WEBP"), &error));
    lossyDocument->magickWandOpenSave().setZVDocumentToUse(lossyDocument.get());
    ASSERT_TRUE(lossyDocument->magickWandOpenSave().ZVOSF_SaveFileAtURL(
        QUrl::fromLocalFile(path), QStringLiteral("com.zanvora-team.image.webp"), "WEBP", &error));
    const QByteArray lossy = readFile(path);
    ASSERT_EQ(WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(lossy.constData()), std::size_t(lossy.size()),
                              &features),
              VP8_STATUS_OK);
    // WebP reports 1 for lossy coding, against the 2 expected above.
    EXPECT_EQ(features.format, 1);
}

TEST_F(FlatImageSavingTest, AFileThatCannotBeWrittenAnswersThePermissionErrorAndStaysAsItWas)
{
    const QString path = testFilePath(QStringLiteral("read-only.png"));
    ASSERT_TRUE(writeFile(path, QByteArray("kept")));
    // Replacing a file by renaming needs write permission only on its folder, so the rename alone
    // would succeed here. The expected EACCES means that the save must respect the protection of
    // the file itself.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    platform::Error error;
    EXPECT_FALSE(save(path, QStringLiteral("public.png"), "PNG", &error));
    EXPECT_EQ(error.domain(), QStringLiteral("ZVSaveErrorDomain"));
    EXPECT_EQ(error.code(), EACCES);
    EXPECT_EQ(readFile(path), QByteArray("kept"));
    // The mode is checked as well as the content: a save that made the file writable in order to
    // try, and then failed, would be caught here.
    EXPECT_FALSE(QFileInfo(path).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
}

}  // namespace FlatImageSavingTest
