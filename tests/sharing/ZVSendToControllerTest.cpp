// The Send To controller: dispatch by tag, the web image routine (sizes,
// metadata, quality, colour space, one render per send), its numbered log
// lines, the send's private folder, the size texts and sheet resizing.

#include "SendToTestSupport.h"

#include "ci/ColorSpace.h"
#include "controls/UmbraSheet.h"
#include "document/IMMagickWandOpenSave.h"
#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVDocumentInfoPanelController.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/LocalizedString.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>

#include <sys/stat.h>
#include <unistd.h>

namespace ZVSendToControllerTest {

namespace {

using sendtotest::readJPEGHeader;
using Step = ZVSendToController::Step;

class SendToControllerTest : public sendtotest::SendToFixture {};

TEST_F(SendToControllerTest, OnlyTheMailTagOpensASheet)
{
    ZVDrawWindowController& window = makeDocument({40, 30});
    ZVDocument* document = window.zvDocument();
    ZVSendToController controller;
    // A tag that cannot run must leave no trace: the document is not taken, the sheet stays
    // hidden, and canRunTag() agrees with what runForTag() did.
    for (int tag : {1, 2, 3, 4, 5, 6, -1}) {
        SCOPED_TRACE(tag);
        controller.runForTag(tag, document);
        EXPECT_EQ(controller.documentToUse(), nullptr);
        EXPECT_FALSE(controller.mailSheet().window->isVisible());
        EXPECT_FALSE(controller.canRunTag(tag));
    }
    EXPECT_TRUE(controller.canRunTag(0));
    controller.runForTag(0, document);
    EXPECT_EQ(controller.documentToUse(), document);
    EXPECT_TRUE(controller.mailSheet().window->isVisible());
    // Cancelling both hides the sheet and lets go of the document, which puts the controller back
    // in the state checked in the loop.
    controller.mail_action_cancel();
    EXPECT_FALSE(controller.mailSheet().window->isVisible());
    EXPECT_EQ(controller.documentToUse(), nullptr);
}

TEST_F(SendToControllerTest, TheFlickrImageHasTheSizeOfItsTagTheDocumentsMetadataAndFullQuality)
{
    // Tag 0 limits the longer edge to 1024 and tag 1 to 3048: 4000 × 3000 becomes 1024 × 768 or
    // 3048 × 2286. Tag 2 keeps the size, as does the unknown tag 7. A picture already below the
    // limit, such as 700 × 500, is not enlarged.
    const struct {
        platform::Size document;
        int sizeTag;
        int width;
        int height;
    } cases[] = {
        {{4000, 3000}, 0, 1024, 768},   {{4000, 3000}, 1, 3048, 2286}, {{4000, 3000}, 2, 4000, 3000},
        {{3000, 4000}, 0, 768, 1024},   {{2000, 2000}, 0, 1024, 1024}, {{2000, 2000}, 7, 2000, 2000},
        {{700, 500}, 0, 700, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.document.width << "x" << c.document.height << " tag " << c.sizeTag);
        ZVDocument& document = makeColouredDocument(c.document);
        ZVDocumentInfoPanelController* info = document.magickWandOpenSave().getDocumentInfoController();
        ASSERT_NE(info, nullptr);
        // The metadata is set on the document's own info controller before the image is made,
        // because the JPEG is expected to carry what that controller holds at that time.
        info->setDocumentPropertiesDict(
            {{ZVOS_ImageProperty::ExifDictionary, QVariantMap{{"DateTimeOriginal", "2021:06:01 10:20:30"}}},
             {ZVOS_ImageProperty::IPTCDictionary, QVariantMap{{"By-line", "Ann Author"}}}});
        info->setDocumentKeywordList({QStringLiteral("bridge")});

        ZVSendToController controller;
        controller.setDocumentToUse(&document);
        const QByteArray bytes = controller._generateImageDataForService(ZVSendToController::Flickr, c.sizeTag);
        ASSERT_FALSE(bytes.isEmpty());
        const std::optional<sendtotest::JPEGHeader> header = readJPEGHeader(bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->width, c.width);
        EXPECT_EQ(header->height, c.height);
        // A table of ones divides every coefficient by one, the finest quantisation a JPEG has, so
        // the table proves full quality without comparing pixels.
        webreadback::QuantTable ones;
        ones.fill(1);
        EXPECT_EQ(header->luminance, ones) << "quality 1.0";

        // The colour survives the scaling and the encoding.
        const QImage decoded = QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
        const QColor centre = decoded.pixelColor(decoded.width() / 2, decoded.height() / 2);
        EXPECT_NEAR(centre.red(), 51, 3);
        EXPECT_NEAR(centre.green(), 153, 3);
        EXPECT_NEAR(centre.blue(), 230, 3);

        // The bytes are read back with Exiv2 itself, so the check does not lean on the program's
        // own metadata reader. The Exif and IPTC data are filled only by readMetadata().
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                               long(bytes.size()));
        image->readMetadata();
        const auto exif = image->exifData().findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
        // findKey() answers end() for a missing entry, which must not be dereferenced, so each
        // lookup is asserted before its value is read.
        ASSERT_NE(exif, image->exifData().end());
        EXPECT_EQ(exif->toString(), "2021:06:01 10:20:30");
        const auto byline = image->iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.Byline"));
        ASSERT_NE(byline, image->iptcData().end());
        EXPECT_EQ(byline->toString(), "Ann Author");
        const auto keywords = image->iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.Keywords"));
        ASSERT_NE(keywords, image->iptcData().end());
        EXPECT_EQ(keywords->toString(), "bridge");
        // The file is in the send's folder.
        EXPECT_TRUE(QFileInfo(QDir(controller.tempFolder()).filePath("web_image.jpg")).isFile());
        documents.clear();
    }
}

TEST_F(SendToControllerTest, ASecondSizeReusesTheRenderAndCleanupRendersAgain)
{
    // Both edges are below 1024, so tags 0 and 2 give the same size. What counts is that the
    // second request adds no render.
    ZVDocument& document = makeColouredDocument({600, 400});
    ZVSendToController controller;
    controller.setDocumentToUse(&document);
    ASSERT_FALSE(controller._generateImageDataForService(ZVSendToController::Flickr, 0).isEmpty());
    ASSERT_FALSE(controller._generateImageDataForService(ZVSendToController::Flickr, 2).isEmpty());
    EXPECT_EQ(controller.renderCount(), 1);
    EXPECT_EQ(controller.renderedImageWidth(), 600u);
    EXPECT_EQ(controller.renderedImageHeight(), 400u);

    // Cleanup drops the rendered image and forgets the folder but keeps the document: the next
    // request succeeds without setDocumentToUse() and has to render again.
    controller._cleanup();
    EXPECT_FALSE(controller.hasRenderedImage());
    EXPECT_EQ(controller.renderedImageWidth(), 0u);
    EXPECT_TRUE(controller.tempFolder().isEmpty());
    ASSERT_FALSE(controller._generateImageDataForService(ZVSendToController::Flickr, 0).isEmpty());
    EXPECT_EQ(controller.renderCount(), 2);
}

TEST_F(SendToControllerTest, TheImageCarriesTheDocumentsProfileElseGenericRGB)
{
    const QByteArray sRGB = ci::ColorSpace::sRGB().iccProfile();
    // The empty profile stands for a document without one, and its image must then carry the
    // generic RGB profile, not go out untagged.
    for (const QByteArray& profile : {QByteArray(), sRGB}) {
        SCOPED_TRACE(profile.isEmpty() ? "no profile" : "sRGB");
        ZVDocument& document = makeColouredDocument({64, 48});
        ZVColorSyncPanelsController* colour = document.magickWandOpenSave().getColorSyncPanelsController();
        ASSERT_NE(colour, nullptr);
        colour->setProfileData(profile);
        // Confirms the starting point: empty data counts as no profile, so the first round really
        // takes the fallback.
        ASSERT_EQ(colour->_reallyHasProfile(), !profile.isEmpty());
        ZVSendToController controller;
        controller.setDocumentToUse(&document);
        const std::optional<sendtotest::JPEGHeader> header
            = readJPEGHeader(controller._generateImageDataForService(ZVSendToController::Flickr, 0));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->iccProfile, profile.isEmpty() ? ci::ColorSpace::genericRGB().iccProfile() : sRGB);
    }
}

TEST_F(SendToControllerTest, OtherServicesAnswerNothing)
{
    ZVDocument& document = makeColouredDocument({64, 48});
    ZVSendToController controller;
    controller.setDocumentToUse(&document);
    // The list leaves out Flickr's own number, the only service that gets an image in these tests.
    for (int service : {0, 1, 3, 4, 5, 9})
        EXPECT_TRUE(controller._generateImageDataForService(service, 0).isEmpty()) << service;
    EXPECT_TRUE(ZVSendToController().
                _generateImageDataForService(ZVSendToController::Flickr, 0).isEmpty()) << "no document";
}

TEST_F(SendToControllerTest, EachFailedStepIsLoggedWithItsCodeAndNothingIsAnswered)
{
    // The longer edge is above 1024, so tag 0 has to scale, to 1024 × 512, and passes the two
    // scaling steps. Tag 2 keeps the size and is the way to the step of the unscaled image.
    ZVDocument& document = makeColouredDocument({2000, 1000});
    const struct {
        Step step;
        int sizeTag; // unscaled for the step of the unscaled image
    } cases[] = {{Step::MergedHolder, 0}, {Step::MergedPixels, 0}, {Step::MergedImage, 0}, {Step::ScaleBuffer, 0},
                 {Step::ScaledImage, 0},  {Step::UnscaledImage, 2}, {Step::Encoding, 0}};
    for (const auto& c : cases) {
        const int code = int(c.step);
        SCOPED_TRACE(code);
        ZVSendToController controller;
        controller.setDocumentToUse(&document);
        // The hook is static and so applies to every controller, and it refers to the loop's
        // current case. It has to be taken out before the round ends.
        ZVSendToController::setFailureInjectionForTesting([&](Step step) { return step == c.step; });
        // Only this one call is captured, so the line found below must come from the failed step.
        testing::internal::CaptureStderr();
        const QByteArray bytes = controller._generateImageDataForService(ZVSendToController::Flickr, c.sizeTag);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(bytes.isEmpty());
        // The code is padded to three digits, so 7 would be printed as 007.
        const std::string line = QStringLiteral("ZVError: <ZVSendToController::_generateImageDataForService> Code: %1")
                                     .arg(code, 3, 10, QLatin1Char('0'))
                                     .toStdString();
        EXPECT_NE(log.find(line), std::string::npos) << log;
        ZVSendToController::setFailureInjectionForTesting({});
        // With the hook gone the same controller must succeed, which shows that a failed step
        // leaves nothing behind that blocks the next request.
        EXPECT_FALSE(controller._generateImageDataForService(ZVSendToController::Flickr, c.sizeTag).isEmpty());
    }
}

TEST_F(SendToControllerTest, EachSendHasANewPrivateFolderAndPlantedNamesAreLeftAlone)
{
    // Names of the form a shared, predictable folder would have, planted first.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    QStringList planted;
    // The stamp goes down to the second and three digits of milliseconds follow, so a thousand
    // names, 000 to 999, cover every name of that form within the second.
    for (int millisecond = 0; millisecond < 1000; millisecond += 1) {
        const QString name = QStringLiteral("Zanvora_SendTo_%1%2").arg(stamp).arg(millisecond, 3, 10, QLatin1Char('0'));
        planted << QDir(QDir::tempPath()).filePath(name);
    }
    // The planted links lead here. Anything written through one of them would show up as an extra
    // entry beside the single file in this folder.
    QTemporaryDir victims;
    ASSERT_TRUE(victims.isValid());
    const QString victim = QDir(victims.path()).filePath("precious.txt");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    // Even indexes become links to a real folder and odd ones plain files, so both kinds of
    // occupied name are covered.
    for (int i = 0; i < planted.size(); ++i) {
        if (i % 2 == 0) {
            ASSERT_EQ(::symlink(QFile::encodeName(victims.path()).constData(), QFile::encodeName(planted[i]).constData()), 0);
        } else {
            QFile file(planted[i]);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("planted");
        }
    }

    ZVDrawWindowController& window = makeDocument({40, 30});
    ZVSendToController controller;
    QStringList folders;
    for (int send = 0; send < 2; ++send) {
        controller.mail_runForZVDocument(window.zvDocument());
        const QString folder = controller.tempFolder();
        ASSERT_FALSE(folder.isEmpty());
        EXPECT_FALSE(folders.contains(folder));
        folders << folder;
        // The prefix is the one the planted names have, so the folder differs from them only in
        // what follows it.
        EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("Zanvora_SendTo_")));
        struct stat info {};
        // lstat() describes the entry itself and does not follow a link, so a link to a folder
        // would fail the directory check.
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask leaves just the permission bits: the owner may read, write and enter, and
        // nobody else has access.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_TRUE(QFileInfo(controller.mail_filePathForSize(1)).isFile());
        controller.mail_action_cancel();
        // The folder stays for the program that reads it later.
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
    for (int i = 0; i < planted.size(); ++i) {
        const QFileInfo info(planted[i]);
        if (i % 2 == 0)
            EXPECT_TRUE(info.isSymLink()) << planted[i].toStdString();
        else
            EXPECT_TRUE(info.isFile() && !info.isSymLink()) << planted[i].toStdString();
        // Removing a link deletes the link and not the folder it points to, so the check of that
        // folder below is still meaningful.
        QFile::remove(planted[i]);
    }
    EXPECT_EQ(QDir(victims.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"precious.txt"});
    // Cancelling leaves the folders on disk, so the test has to delete them itself.
    for (const QString& folder : folders)
        QDir(folder).removeRecursively();
}

TEST_F(SendToControllerTest, SizeTextsHaveTwoDecimalsAndTheirUnit)
{
    // Each unit is 1024 of the one before: 1023 stays in bytes, while 1536 / 1024 gives 1.50 KB.
    // The localized unit follows the number with no space added here.
    const struct {
        float bytes;
        const char* number;
        const char* unit;
    } cases[] = {{0, "0.00", "bytes"},         {1023, "1023.00", "bytes"}, {1536, "1.50", "KB"},
                 {1048576, "1.00", "MB"},      {3.5f * 1073741824.0f, "3.50", "GB"}};
    for (const auto& c : cases)
        EXPECT_EQ(ZVSendToController::sizeStringFromValue(c.bytes),
                  QLatin1String(c.number) + ZVLocalizedString(c.unit)) << c.bytes;
    // Index 5 is the last with a name. Indexes outside the range give an empty text.
    EXPECT_EQ(ZVSendToController::sizeNameByCount(5), ZVLocalizedString("PB"));
    EXPECT_TRUE(ZVSendToController::sizeNameByCount(6).isEmpty());
    EXPECT_TRUE(ZVSendToController::sizeNameByCount(-1).isEmpty());
}

TEST_F(SendToControllerTest, AResizedSheetKeepsItsTopEdgeAndCentre)
{
    UmbraSheet sheet(platform::Rect(0, 0, 400, 141));
    sheet.move(300, 200);
    sheet.show();
    // The frame's size is known only once the window is on screen, so the measurements below have
    // to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const QRect before = sheet.frameGeometry();
    // The difference between frame and content height is kept, since the sheet is given a content
    // height while its frame is what must stay in place. It is zero where windows have no title
    // bar.
    const int titleBar = before.height() - sheet.geometry().height();
    // A width of 0 means that the width is left as it is, so only the height changes, from 141 to
    // 180.
    ZVSendToController::_resizeSheet(&sheet, {0, 180});
    // The window system may apply a new size later, so the height is waited for before the frame
    // is compared.
    QTRY_COMPARE(sheet.geometry().height(), 180);
    EXPECT_EQ(sheet.frameGeometry().top(), before.top());
    EXPECT_EQ(sheet.frameGeometry().height(), 180 + titleBar);
    EXPECT_EQ(sheet.frameGeometry().width(), before.width());
    ZVSendToController::_resizeSheet(&sheet, {300, 141});
    QTRY_COMPARE(sheet.frameGeometry().width(), 300);
    EXPECT_EQ(sheet.frameGeometry().top(), before.top());
    // Narrowing from 400 to 300 has to move the left edge 50 to the right to keep the centre. One
    // pixel is allowed for rounding the half widths.
    EXPECT_NEAR(sheet.frameGeometry().center().x(), before.center().x(), 1);
}

} // namespace

}  // namespace ZVSendToControllerTest
