// Saving a document as a flat image: the IPTC keyword block, the save
// properties of each type and what a real write changes, and the image
// model's save entry with its flattened image.
#include "../opensave/OpenSaveTestSupport.h"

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

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cerrno>

using namespace opensavetest;
namespace property = ZVOS_ImageProperty;

namespace {

QVariant group(const QVariantMap& properties, const QString& name, const QString& key)
{
    return properties.value(name).toMap().value(key);
}

} // namespace

// ---- The keyword block ----

TEST(IPTCKeywordBlock, TwoKeywordsGiveTheResourceAndTheTIFFDatasetsByteForByte)
{
    const QStringList keywords{QStringLiteral("abc"), QStringLiteral("de")};
    EXPECT_EQ(ZVDocument::getIPTCprofileDataForKeywords(keywords, false).toHex(' '),
              QByteArray("38 42 49 4d 04 04 00 00 00 00 00 0f 1c 02 19 00 03 61 62 63 1c 02 19 00 02 64 65"));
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
    const QByteArray first = block.mid(12, 5 + 64);
    EXPECT_EQ(first.left(5).toHex(' '), QByteArray("1c 02 19 00 40"));
    EXPECT_EQ(first.mid(5), QByteArray(64, 'k'));
    EXPECT_EQ(block.mid(12 + 69 + 5), QByteArray("cafe ?"));

    // 1,100 keywords of 64 bytes: 75,900 bytes of datasets, more than 16 bits hold.
    const QStringList many(1100, QString(64, QLatin1Char('x')));
    const QByteArray large = ZVDocument::getIPTCprofileDataForKeywords(many, false);
    EXPECT_EQ(large.mid(8, 4).toHex(' '), QByteArray("00 01 28 7c"));
    EXPECT_EQ(large.size(), 12 + 1100 * 69);
    EXPECT_EQ(opensave::iptcDatasetsOfBlock(large).size(), 1100 * 69);
}

// ---- Properties for a type ----

TEST(SavePropertiesForType, JPEGTakesTheSheetsQualityOnceThenTheOptions)
{
    ZVDocument::SaveQualityState state;
    state.directSave = true;
    state.jpegQuality = 64;
    const ZVDocument::SaveOptionsChoices options{90, 100, 1};
    const auto direct = ZVDocument::propertiesForUTI({}, QStringLiteral("public.jpeg"), state, options);
    EXPECT_DOUBLE_EQ(direct.properties.value(opensave::kLossyCompressionQualityKey).toDouble(), 0.64);
    EXPECT_FALSE(direct.state.directSave);
    EXPECT_EQ(direct.state.jpegQuality, 64);

    const auto next = ZVDocument::propertiesForUTI({}, QStringLiteral("public.jpeg"), direct.state, options);
    EXPECT_DOUBLE_EQ(next.properties.value(opensave::kLossyCompressionQualityKey).toDouble(), 0.9);
    EXPECT_EQ(next.state.jpegQuality, 90);
}

TEST(SavePropertiesForType, TIFFKeepsTheOpenedCompressionAndOtherwiseAsksTheOptionsOnce)
{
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
        EXPECT_FALSE(answer.state.needTIFFFromPanel);
    }
    // Other types change nothing.
    ZVDocument::SaveQualityState state;
    state.directSave = true;
    const auto png = ZVDocument::propertiesForUTI({{QStringLiteral("k"), 1}}, QStringLiteral("public.png"), state, {});
    EXPECT_TRUE(png.state.directSave);
    EXPECT_EQ(png.properties, (QVariantMap{{QStringLiteral("k"), 1}}));
}

// ---- The document and its model ----

class FlatImageSavingTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_previousModel = IMMagickWand::setCollaborators(
            {[](IMMagickWand& model) { return std::make_shared<ZVRenderer>(&model); }, {}});
        m_document = std::make_shared<ZVDocument>();
        m_document->magickWand().newImageWithSize({6, 4}, 300, 1, ZVColor::colorWithRed(1, 0.5f, 0, 1).get(), false);
        m_document->magickWandOpenSave().setZVDocumentToUse(m_document.get());
    }

    void TearDown() override
    {
        m_document.reset();
        IMMagickWand::setCollaborators(std::move(m_previousModel));
        platform::AtomicFile::setFailureInjectionForTesting({});
        IMMagickWandOpenSave::setFileManagerCallsForTesting({});
        for (const char* key : {"save_lastJpegQuality", "save_lastJpeg2000Quality", "save_lastTiffCompressionIndex"})
            platform::UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
    }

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
    EXPECT_EQ(group(properties, property::TIFFDictionary, property::TIFFResolutionUnit).toInt(), 2);
    EXPECT_EQ(group(properties, property::TIFFDictionary, QStringLiteral("DateTime")).toString().size(), 19);
    EXPECT_EQ(group(properties, property::JFIFDictionary, property::JFIFDensityUnit).toInt(), 1);
    EXPECT_DOUBLE_EQ(group(properties, property::JFIFDictionary, property::JFIFXDensity).toDouble(), 300);
    EXPECT_DOUBLE_EQ(group(properties, property::ExifDictionary, QStringLiteral("FNumber")).toDouble(), 2.8);
    EXPECT_EQ(group(properties, property::ExifDictionary, QStringLiteral("PixelYDimension")).toInt(), 4);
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
    EXPECT_EQ(m_document->magickWandOpenSave().saveImagePixelsHolder(), nullptr);
    EXPECT_EQ(m_document->lastReportedSaveProgress(), 100);

    // One plain layer covering the canvas: its own pixels as stored, and the
    // document's profile with them.
    const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(m_document->magickWand().rootLayer()->sublayers()[0]);
    const ZVImageBuffer::Pointer flat = layer->layerPixelsHolder()->_imageBuffer();
    const QImage image(path);
    ASSERT_EQ(image.width(), 6);
    ASSERT_EQ(image.height(), 4);
    EXPECT_FALSE(image.hasAlphaChannel());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const QRgb pixel = image.pixel(x, y);
            const std::uint8_t* bgra = flat->bufferDescription().row(std::size_t(y)) + x * 4;
            EXPECT_EQ(qRed(pixel), bgra[2]);
            EXPECT_EQ(qGreen(pixel), bgra[1]);
            EXPECT_EQ(qBlue(pixel), bgra[0]);
        }
    EXPECT_EQ(qRed(image.pixel(0, 0)), 255);
    EXPECT_EQ(qBlue(image.pixel(0, 0)), 0);
    const ZVColorProfile::Pointer profile =
        m_document->magickWandOpenSave().getColorSyncPanelsController()->getEmbededProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(image.colorSpace().iccProfile(), profile->iccProfileData());
}

TEST_F(FlatImageSavingTest, AFailedSaveAnswersNoKeepsThePreviousFileAndLeavesNothingBehind)
{
    const QString path = testFilePath(QStringLiteral("kept.jpg"));
    ASSERT_TRUE(writeFile(path, QByteArray("previous")));
    platform::AtomicFile::setFailureInjectionForTesting(
        [](platform::AtomicFile::Step step) { return step != platform::AtomicFile::Step::Rename; });
    platform::Error error;
    EXPECT_FALSE(save(path, QStringLiteral("public.jpeg"), "JPG", &error));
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
    QTemporaryDir folder(zvtest::isolatedRoot() + QStringLiteral("/memory-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("kept.png"));
    const QByteArray previous = QByteArray("the previous file").repeated(10);
    ASSERT_TRUE(writeFile(path, previous));
    // The one small layer no longer covers the canvas, so the save merges.
    m_document->magickWand().setImageSize({20000, 20000});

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
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.png")});
}

TEST_F(FlatImageSavingTest, ARealJPEGWriteConsumesTheDirectSaveAndRemembersTheQuality)
{
    m_document->setDirectSave(true);
    const QString path = testFilePath(QStringLiteral("direct.jpg"));
    platform::Error error;
    ASSERT_TRUE(save(path, QStringLiteral("public.jpeg"), "JPG", &error));
    EXPECT_FALSE(m_document->isDirectSave());
    const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    EXPECT_FLOAT_EQ(
        defaults.floatForKey(QStringLiteral("save_lastJpegQuality")), m_document->saveAs_JPEGqualityValue());

    // Measuring changes nothing.
    m_document->setDirectSave(true);
    m_document->documentIPT_EXIFpropertiesForUTIWithoutSaving(QStringLiteral("public.jpeg"));
    EXPECT_TRUE(m_document->isDirectSave());
}

TEST_F(FlatImageSavingTest, TheAlphaFirstAndPackedRGBReadsLeaveTheFlattenedImageAsItWas)
{
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    std::vector<std::uint8_t> alphaFirst;
    std::vector<std::uint8_t> rgb;
    IMMagickWandOpenSave::FileManagerCalls calls;
    calls.saveFileToURL = [&](ZVOS_FileManager&, ZVOS_OpenSaveDelegate& delegate, const QUrl&, const QString&,
                              const char*) -> std::optional<platform::Error> {
        auto& side = static_cast<IMMagickWandOpenSave&>(delegate);
        const ZVImageBuffer::Pointer pixels = side.saveImagePixelsHolder()->_imageBuffer();
        const auto* bytes = static_cast<const std::uint8_t*>(pixels->bytes());
        before.assign(bytes, bytes + 4);
        const imagelib::BufferDescription descriptor = *delegate.ZVOSF_Save_RenderedABGRvImageBuffer();
        alphaFirst.assign(static_cast<std::uint8_t*>(descriptor.data), static_cast<std::uint8_t*>(descriptor.data) + 4);
        std::free(descriptor.data);
        ZVOS_PixelsBuffer packed;
        EXPECT_TRUE(*delegate.ZVOSF_Save_TIFF_GetBytesOfRGB_IntoBuffer(&packed));
        rgb.assign(packed.get(), packed.get() + 3);
        after.assign(bytes, bytes + 4);
        EXPECT_EQ(*delegate.ZVOSF_Save_WebPQuality(), 80);
        EXPECT_EQ(*delegate.ZVOSF_Save_BitsPerComponent(), 8u);
        EXPECT_FALSE(*delegate.ZVOSF_Save_hasTransparency());
        return std::nullopt;
    };
    IMMagickWandOpenSave::setFileManagerCallsForTesting(calls);
    platform::Error error;
    ASSERT_TRUE(save(testFilePath(QStringLiteral("unused.tif")), QStringLiteral("public.tiff"), "TIFF", &error));

    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(after, before);
    EXPECT_EQ(alphaFirst, (std::vector<std::uint8_t>{255, before[0], before[1], before[2]}));
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{before[2], before[1], before[0]}));
}

TEST_F(FlatImageSavingTest, ADocumentWithoutAProfileIsNamedWithADashAndSavedWithoutOne)
{
    ZVColorSyncPanelsController* colour = m_document->magickWandOpenSave().getColorSyncPanelsController();
    ASSERT_NE(colour, nullptr);
    EXPECT_NE(m_document->documentIPT_EXIFproperties().value(property::ProfileName).toString(), QStringLiteral("-"));
    colour->setProfileData({});
    EXPECT_EQ(m_document->documentIPT_EXIFproperties().value(property::ProfileName).toString(), QStringLiteral("-"));

    const QString path = testFilePath(QStringLiteral("no profile.png"));
    platform::Error error;
    ASSERT_TRUE(save(path, QStringLiteral("public.png"), "PNG", &error));
    EXPECT_FALSE(QImage(path).colorSpace().isValid());
}
