// Writing slices to a folder: the file names and which parts become files,
// the replace question, the files read back with the codec libraries, and
// every failure said.

#include "ModalAlertAnswerer.h"
#include "SliceDocumentTestSupport.h"
#include "support/TestEnvironment.h"
#include "support/WebFileReadBack.h"

#include "opensave/FlatImageReaders.h"
#include "platform/AtomicFile.h"
#include "platform/PropertyList.h"
#include "slices/ZVSharedSlicesPanelController.h"
#include "slices/ZVSlicesController.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace ZVSlicesWebExportTest {

namespace {

using Slice = ZVDocumentSlices::Slice;

// Counts the JPEG encodings and can make one of them fail.
class FailingSlicesController : public ZVSlicesController {
public:
    QByteArray getJPEGDataFromBuffer(const imagelib::BufferDescription& buffer,
                                     const std::optional<platform::ArchivedColor>& matte, qint32 quality) const override
    {
        // Counted before the comparison, so a failingJPEGEncoding of 1 means the first encoding,
        // and the default of 0 matches none. An empty array stands for a failed encoding. Tests
        // set the count back to 0 just before the encodings they want to number.
        ++jpegEncodings;
        return jpegEncodings == failingJPEGEncoding ? QByteArray()
                                                    : ZVSlicesController::getJPEGDataFromBuffer(buffer, matte, quality);
    }
    mutable int jpegEncodings = 0;
    int failingJPEGEncoding = 0;
};

QVariantMap jpeg(int quality = 80) { return {{ZVSliceKeys::format, ZVSliceKeys::formatJPEG}, {ZVSliceKeys::quality, quality}}; }
QVariantMap png24() { return {{ZVSliceKeys::format, ZVSliceKeys::formatPNG24}}; }

QByteArray contentsOf(const QString& path)
{
    // A missing or unreadable file gives an empty array, the same as an empty file, so callers
    // check the decoded result and not this one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

opensave::FileBytes bytesOf(const QByteArray& data)
{
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

// Fixture that exports slices of a painted 64 by 48 document into a temporary folder and looks at
// the files, the returned names and the alerts. The document's controller can fail an encoding on
// demand, and answerer collects the alerts so that a test can count and read them.
class SlicesWebExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A smooth picture, so that the lossy formats keep it well.
        document = slicestest::makePaintedDocument({64, 48}, [](std::size_t x, std::size_t y) {
            // The largest values are 63 × 4 = 252, 47 × 5 = 235 and 120 + 55 = 175. None passes
            // 255, so no channel wraps round and makes a hard edge that a lossy format would blur.
            return slicestest::RGB{std::uint8_t(x * 4), std::uint8_t(y * 5), std::uint8_t(120 + (x + y) / 2)};
        });
        slices = dynamic_cast<FailingSlicesController*>(document->slicesController());
        ASSERT_TRUE(slices);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        // The injection is static and would reach later tests, and an assertion that ends a test
        // early skips the test's own clearing.
        platform::AtomicFile::setFailureInjectionForTesting({});
        document.reset();
    }

    Slice add(const QString& name, const platform::Rect& rect, const QVariantMap& settings)
    {
        ZVSliceInfo info;
        info.name = name;
        info.settings = settings;
        return slices->addSliceWithRect(rect, info, false);
    }
    QStringList filesInFolder() const
    {
        // Hidden entries are listed too, so a leftover temporary file with a leading dot would
        // show up in the comparisons. The list is sorted by name, not by the order of writing.
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList exportAll() { return slices->saveSlices(slices->slices(), folder.path(), true); }
    // The part's pixels as the export renders them: red, green, blue a pixel.
    std::vector<std::uint8_t> renderedRGB(const platform::Rect& rect)
    {
        const ci::ColorSpace space = ZVSlicesController::srgbColorSpace();
        const ZVSlicePixels pixels = slices->getPixelsForPreviewInRect(rect, nullptr, &space);
        std::vector<std::uint8_t> rgb;
        for (std::size_t y = 0; y < pixels.buffer.height; ++y)
            for (std::size_t x = 0; x < pixels.buffer.width; ++x) {
                // Going through row(y) keeps this right even if the buffer's rows are padded. Each
                // pixel is four bytes with alpha first, which is skipped.
                const std::uint8_t* argb = pixels.buffer.row(y) + x * 4;
                rgb.insert(rgb.end(), {argb[1], argb[2], argb[3]});
            }
        return rgb;
    }

    slicestest::SliceDocumentCollaborators<FailingSlicesController> m_collaborators;
    std::shared_ptr<ZVDocument> document;
    FailingSlicesController* slices = nullptr;
    QTemporaryDir folder;
    slicestest::ModalAlertAnswerer answerer;
};

// Peak signal-to-noise ratio in decibels over red, green and blue. The expected list has three
// bytes a pixel and the page four, so index runs on its own while the page's fourth byte is passed
// over. The expected list must cover at least as many pixels as the page.
double psnr(const std::vector<std::uint8_t>& expected, const opensave::DecodedPage& page)
{
    double squares = 0;
    std::size_t index = 0;
    for (std::size_t y = 0; y < page.height; ++y)
        for (std::size_t x = 0; x < page.width; ++x)
            for (std::size_t c = 0; c < 3; ++c, ++index) {
                const double d = double(page.description().row(y)[x * 4 + c]) - double(expected[index]);
                squares += d * d;
            }
    const double mse = squares / double(index);
    // An exact match would divide by zero, so it counts as 99. The bound of 35 used below
    // corresponds to a mean squared error of about 20.6, which is an error of about 4.5 levels a
    // channel.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

TEST(SliceExportNames, NamesStayInsideTheFolder)
{
    struct Case {
        QString slice;
        int part, count;
        QString expected;
    };
    // Spaces, slashes and the tab become dashes, and leading dots go: "../x" loses its two dots
    // and keeps "-x". Of ".." nothing is left, so it falls back on "Slice", with the part number 3
    // added because the count is above 1.
    const Case cases[] = {
        {QStringLiteral("Top Banner"), 1, 1, QStringLiteral("Top-Banner.jpg")},
        {QStringLiteral("Top Banner"), 2, 2, QStringLiteral("Top-Banner-2.jpg")},
        {QStringLiteral("../x"), 1, 1, QStringLiteral("-x.jpg")},
        {QStringLiteral("a/b"), 1, 1, QStringLiteral("a-b.jpg")},
        {QStringLiteral(".hidden"), 1, 1, QStringLiteral("hidden.jpg")},
        {QStringLiteral("tab\there"), 1, 1, QStringLiteral("tab-here.jpg")},
        {QStringLiteral(".."), 3, 4, QStringLiteral("Slice-3.jpg")},
        {QString(), 1, 1, QStringLiteral("Slice.jpg")},
    };
    // The folder need not exist, because only paths are compared: a name that still held a
    // separator would give another absolutePath.
    const QDir folder(QStringLiteral("/tmp/web"));
    for (const Case& c : cases) {
        const QString name = ZVSlicesController::exportFileName(c.slice, c.part, c.count, QStringLiteral("jpg"));
        EXPECT_EQ(name, c.expected) << c.slice.toStdString();
        EXPECT_EQ(QFileInfo(folder.filePath(name)).absolutePath(), folder.path()) << c.slice.toStdString();
    }
    // Extensions and promised types by format.
    EXPECT_EQ(ZVSlicesController::fileExtensionForFormat(ZVSliceKeys::formatPNGIndexed), QStringLiteral("png"));
    EXPECT_EQ(ZVSlicesController::fileExtensionForFormat(ZVSliceKeys::formatWebP), QStringLiteral("webp"));
    // An unknown format has no file extension, yet the promised type for it is "JPG".
    EXPECT_EQ(ZVSlicesController::fileExtensionForFormat(QStringLiteral("TIFF")), QString());
    EXPECT_EQ(ZVSlicesController::promisedFileTypeForFormat(ZVSliceKeys::formatGIF), QStringLiteral("GIF"));
    EXPECT_EQ(ZVSlicesController::promisedFileTypeForFormat(QStringLiteral("TIFF")), QStringLiteral("JPG"));
}

TEST_F(SlicesWebExportTest, EachVisiblePartBecomesOneFile)
{
    const Slice banner = add(QStringLiteral("Top Banner"), {0, 0, 40, 20}, jpeg());
    EXPECT_EQ(exportAll(), QStringList{QStringLiteral("Top-Banner.jpg")});

    // Its lower right covered: two parts, numbered in grid order.
    for (const QString& name : filesInFolder())
        QFile::remove(folder.filePath(name));
    // The cover leaves the banner a full strip of 40 × 10 on top and a rest of 20 × 10 at its
    // lower left. The bottom slice's parts come first in the returned list, then the cover.
    add(QStringLiteral("Cover"), {20, 10, 30, 20}, png24());
    EXPECT_EQ(exportAll(), (QStringList{QStringLiteral("Top-Banner-1.jpg"), QStringLiteral("Top-Banner-2.jpg"),
                                        QStringLiteral("Cover.png")}));
    const auto first = opensave::readJPEG(bytesOf(contentsOf(folder.filePath(QStringLiteral("Top-Banner-1.jpg")))));
    const auto second = opensave::readJPEG(bytesOf(contentsOf(folder.filePath(QStringLiteral("Top-Banner-2.jpg")))));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->front().width, 40u);
    EXPECT_EQ(first->front().height, 10u);
    EXPECT_EQ(second->front().width, 20u);
    EXPECT_EQ(second->front().height, 10u);
}

TEST_F(SlicesWebExportTest, CoveredOutsideAndUncoveredAreasWriteNothing)
{
    // The first slice in three parts, under a slice that meets its bottom edge.
    add(QStringLiteral("Back"), {0, 0, 60, 30}, jpeg());
    // The notch spans x 20 to 40 at the bottom of a slice 60 wide, so a strip of 60 × 20 stays
    // above it and a piece of 20 × 10 on either side, which makes three parts.
    add(QStringLiteral("Notch"), {20, 20, 20, 10}, png24());
    add(QStringLiteral("Corner"), {0, 36, 10, 10}, png24());
    // Wholly covered by the slice above it, and wholly outside the image.
    add(QStringLiteral("Hidden"), {50, 36, 5, 5}, png24());
    // This covers x 48 to 64 and y 34 to 48, which contains all of "Hidden" at 50 to 55 and 36 to
    // 41. It has to be added later to lie on top.
    add(QStringLiteral("Lid"), {48, 34, 16, 14}, png24());
    add(QStringLiteral("Outside"), {100, 100, 10, 10}, png24());
    const QStringList written = exportAll();
    EXPECT_EQ(written, (QStringList{QStringLiteral("Back-1.jpg"), QStringLiteral("Back-2.jpg"), QStringLiteral("Back-3.jpg"),
                                    QStringLiteral("Notch.png"), QStringLiteral("Corner.png"), QStringLiteral("Lid.png")}));
    // The returned names follow the stack and the folder listing follows the alphabet, so a copy
    // is sorted. Equal lists also show that no extra file was written.
    QStringList sorted = written;
    sorted.sort();
    EXPECT_EQ(filesInFolder(), sorted);
    EXPECT_TRUE(answerer.alerts.empty()) << "nothing was left out";
}

TEST_F(SlicesWebExportTest, TheSecondFileOfANameAsksBeforeReplacing)
{
    // Spaces become dashes, so both slices map to nav-bar.png. Their widths of 20 and 30 tell
    // later which one is in the file.
    add(QStringLiteral("nav bar"), {0, 0, 20, 10}, png24());
    add(QStringLiteral("nav-bar"), {0, 20, 30, 10}, png24());
    const QString path = folder.filePath(QStringLiteral("nav-bar.png"));
    {
        answerer.answer({QStringLiteral("Cancel")});
        // The first slice finds no file and asks nothing; the second asks and is cancelled, so its
        // name is missing from the result and the picture 20 wide stays.
        EXPECT_EQ(exportAll(), QStringList{QStringLiteral("nav-bar.png")});
        ASSERT_EQ(answerer.alerts.size(), 1u);
        EXPECT_EQ(answerer.alerts[0].text, QStringLiteral("\u201cnav-bar.png\u201d already exists. Do you want to replace it?"));
        EXPECT_EQ(answerer.alerts[0].informativeText,
                  QStringLiteral("A slice with the same name already exists on the %1. Replacing it will overwrite its "
                                 "current contents.")
                      .arg(QFileInfo(folder.path()).fileName()));
        const auto kept = webreadback::readPNG(contentsOf(path));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->width, 20u);
    }
    // With the file left in place the first slice would ask as well, and the total of alerts,
    // which is not reset, would be 3 and not 2.
    QFile::remove(path);
    {
        answerer.answer({QStringLiteral("Replace")});
        EXPECT_EQ(exportAll(), (QStringList{QStringLiteral("nav-bar.png"), QStringLiteral("nav-bar.png")}));
        EXPECT_EQ(answerer.alerts.size(), 2u);
        const auto replaced = webreadback::readPNG(contentsOf(path));
        ASSERT_TRUE(replaced);
        EXPECT_EQ(replaced->width, 30u);
    }
    // Without asking, the second simply replaces the first.
    EXPECT_EQ(slices->saveSlices(slices->slices(), folder.path(), false).size(), 2);
}

TEST_F(SlicesWebExportTest, FilesDecodeToTheirPartsPixels)
{
    // No two rectangles overlap and all lie inside 64 × 48, so each slice is one part and gets a
    // file name without a number.
    const platform::Rect pngRect{0, 0, 30, 20}, jpegRect{30, 0, 34, 24}, webpRect{0, 24, 40, 24}, indexedRect{40, 30, 8, 8};
    add(QStringLiteral("png"), pngRect, png24());
    add(QStringLiteral("photo"), jpegRect, jpeg(90));
    add(QStringLiteral("web"), webpRect, {{ZVSliceKeys::format, ZVSliceKeys::formatWebP}, {ZVSliceKeys::quality, 90}});
    add(QStringLiteral("indexed"), indexedRect,
        {{ZVSliceKeys::format, ZVSliceKeys::formatPNGIndexed}, {ZVSliceKeys::targetNumOfColors, 1}});
    ASSERT_EQ(exportAll().size(), 4);

    const auto png = webreadback::readPNG(contentsOf(folder.filePath(QStringLiteral("png.png"))));
    ASSERT_TRUE(png);
    ASSERT_EQ(png->channels, 3);
    EXPECT_EQ(png->pixels, renderedRGB(pngRect));

    const auto photo = opensave::readJPEG(bytesOf(contentsOf(folder.filePath(QStringLiteral("photo.jpg")))));
    ASSERT_TRUE(photo);
    EXPECT_GT(psnr(renderedRGB(jpegRect), photo->front()), 35);
    const auto web = opensave::readWebP(bytesOf(contentsOf(folder.filePath(QStringLiteral("web.webp")))));
    ASSERT_TRUE(web);
    EXPECT_GT(psnr(renderedRGB(webpRect), web->front()), 35);

    // A colour count of 1 is written with 2 colours.
    const auto indexed = webreadback::readPNG(contentsOf(folder.filePath(QStringLiteral("indexed.png"))));
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->colorType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(indexed->palette.size(), 2u);
}

TEST_F(SlicesWebExportTest, AFailedEncodingIsNamedAndTheOthersWritten)
{
    // Six separate tiles of 10 × 10 mean one encoding each, in stack order, so the fourth encoding
    // is that of "part 4".
    for (int index = 0; index < 6; ++index)
        add(QStringLiteral("part %1").arg(index + 1), {double(index * 10), 0, 10, 10}, jpeg());
    add(QStringLiteral("odd"), {0, 20, 10, 10}, {{ZVSliceKeys::format, QStringLiteral("TIFF")}});
    slices->jpegEncodings = 0;
    slices->failingJPEGEncoding = 4;
    const QStringList written = exportAll();
    // Seven slices go in; the failed one and the one of unknown format drop out, and a single
    // alert names both.
    EXPECT_EQ(written.size(), 5);
    EXPECT_FALSE(written.contains(QStringLiteral("part-4.jpg")));
    EXPECT_EQ(filesInFolder().size(), 5);
    ASSERT_EQ(answerer.alerts.size(), 1u);
    EXPECT_TRUE(answerer.alerts[0].informativeText.contains(QStringLiteral("part-4.jpg"))) << answerer.alerts[0].informativeText.toStdString();
    EXPECT_TRUE(answerer.alerts[0].informativeText.contains(QStringLiteral("odd"))) << "a slice of an unknown format is named";
}

TEST_F(SlicesWebExportTest, AWriteErrorLeavesTheOldFileAndStopsAfterItsSlice)
{
    for (const platform::AtomicFile::Step failing :
         {platform::AtomicFile::Step::Write, platform::AtomicFile::Step::Sync, platform::AtomicFile::Step::Rename}) {
        SCOPED_TRACE(int(failing));
        for (const QString& name : filesInFolder())
            QFile::remove(folder.filePath(name));
        slices->removeSlices(slices->slices(), false);
        // "first" in two parts, its second part failing; then two more slices.
        add(QStringLiteral("first"), {0, 0, 40, 20}, png24());
        add(QStringLiteral("cover"), {20, 10, 30, 20}, png24());
        add(QStringLiteral("last"), {0, 30, 10, 10}, png24());
        // Known content is put where the second part will be written, so that an overwritten or
        // emptied file can be told from an untouched one.
        const QByteArray older = "an older file of that name";
        {
            QFile file(folder.filePath(QStringLiteral("first-2.png")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(older);
        }
        int steps = 0;
        // The callback returns true to go on and false to fail. Create comes first for each file,
        // so steps is the number of the file being written, and only first-2.png fails, at the
        // chosen step.
        platform::AtomicFile::setFailureInjectionForTesting([&](platform::AtomicFile::Step step) {
            // The second file's step fails.
            if (step == platform::AtomicFile::Step::Create)
                ++steps;
            return !(steps == 2 && step == failing);
        });
        answerer.alerts.clear();
        // Asking is off because first-2.png already exists, and a question would add an alert to
        // the two expected.
        const QStringList written = slices->saveSlices(slices->slices(), folder.path(), false);
        platform::AtomicFile::setFailureInjectionForTesting({});
        EXPECT_EQ(written, QStringList{QStringLiteral("first-1.png")});
        EXPECT_EQ(contentsOf(folder.filePath(QStringLiteral("first-2.png"))), older);
        EXPECT_EQ(filesInFolder(), (QStringList{QStringLiteral("first-1.png"), QStringLiteral("first-2.png")}))
            << "no temporary file, nothing after the failing slice";
        // The error, then the list of what was not written.
        ASSERT_EQ(answerer.alerts.size(), 2u);
        EXPECT_TRUE(answerer.alerts[1].informativeText.contains(QStringLiteral("first-2.png")));
        // The cover and the last slice come after the failing one and are not written, but the
        // list names them too.
        EXPECT_TRUE(answerer.alerts[1].informativeText.contains(QStringLiteral("cover.png")));
        EXPECT_TRUE(answerer.alerts[1].informativeText.contains(QStringLiteral("last.png")));
    }
}

TEST_F(SlicesWebExportTest, AnUnwritableFolderWritesNothingAndSaysSo)
{
    add(QStringLiteral("one"), {0, 0, 10, 10}, png24());
    add(QStringLiteral("two"), {20, 0, 10, 10}, png24());
    // A folder under a plain file cannot exist; the test runs as any user.
    QFile plain(folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_TRUE(slices->saveSlices(slices->slices(), plain.fileName() + QStringLiteral("/web"), true).isEmpty());
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("plain")});
    ASSERT_EQ(answerer.alerts.size(), 2u);
    EXPECT_TRUE(answerer.alerts[1].informativeText.contains(QStringLiteral("one.png")));
    EXPECT_TRUE(answerer.alerts[1].informativeText.contains(QStringLiteral("two.png")));
}

// ---- Dragging out ----

TEST_F(SlicesWebExportTest, TwoSlicesDragAsMultipleSlicesWithTheirSummedSize)
{
    const Slice logo = add(QStringLiteral("Logo"), {0, 0, 20, 10}, png24());
    const Slice photo = add(QStringLiteral("Photo"), {30, 20, 30, 20}, jpeg());
    // The expected size is the sum of the file sizes in the slices' caches, so both are generated
    // before the badge is made.
    slices->generatePreviewAndFilesizeForSlice(logo);
    slices->generatePreviewAndFilesizeForSlice(photo);
    const ZVSlicesController::DragBadge badge = slices->dragBadgeForSlices({logo, photo});
    EXPECT_EQ(badge.title, QStringLiteral("Multiple Slices"));
    EXPECT_EQ(badge.sizeText, ZVSharedSlicesPanelController::_humanReadableSizeFromDouble(
                                  float(logo->cache.filesize + photo->cache.filesize)));
    EXPECT_EQ(badge.image.size(), QSize(250, 40));
    // The 60 × 40 union shrinks to 39 × 26, centred in (5, 5, 39, 30) from
    // the bottom: rows 7 to 32 from the top. Its corners outside both slices
    // stay clear.
    EXPECT_GT(qAlpha(badge.image.pixel(10, 10)), 0) << "the logo at 70 %";
    // Scaled by 0.65 and moved to (5, 7), the logo fills about x 5 to 18 and y 7 to 13, and the
    // photo x 24 to 44 and y 20 to 33. So (10, 10) is in the logo, (35, 28) in the photo, (10, 30)
    // in neither, and (4, 20) just left of the picture.
    EXPECT_LT(qAlpha(badge.image.pixel(10, 10)), 255);
    EXPECT_EQ(qAlpha(badge.image.pixel(10, 30)), 0) << "covered by no slice";
    EXPECT_GT(qAlpha(badge.image.pixel(35, 28)), 0) << "the photo";
    EXPECT_EQ(qAlpha(badge.image.pixel(4, 20)), 0);
    EXPECT_EQ(slices->dragBadgeForSlices({logo}).title, QStringLiteral("Logo"));
    // Over a dark desktop, four times larger, to be looked at.
    QImage shown(badge.image.size(), QImage::Format_RGB32);
    shown.fill(QColor(40, 40, 40));
    QPainter(&shown).drawImage(0, 0, badge.image);
    EXPECT_TRUE(zvtest::saveScreenshot(shown.scaled(shown.size() * 4), QStringLiteral("slice-drag-badge.png")));
}

TEST_F(SlicesWebExportTest, ATargetAskingGetsTheFilesWrittenOnceInAPrivateFolder)
{
    const Slice top = add(QStringLiteral("Top Banner"), {0, 0, 40, 20}, jpeg());
    const Slice cover = add(QStringLiteral("Cover"), {20, 10, 30, 20}, {{ZVSliceKeys::format, ZVSliceKeys::formatGIF}});
    std::unique_ptr<QMimeData> data(slices->dragDataForSlices({top, cover}));
    ASSERT_TRUE(data);
    EXPECT_EQ(slices->draggedSlices().size(), 2u);
    // There is one type for each dragged slice, not for each file: the banner promises JPG once
    // though it gives two files.
    EXPECT_EQ(platform::PropertyList::fromData(data->data(ZVSlicesController::promisedFileTypesPboardType)),
              QVariant(QVariantList{QStringLiteral("JPG"), QStringLiteral("GIF")}));
    EXPECT_TRUE(data->formats().contains(QStringLiteral("text/uri-list")));

    // The files are written when the URLs are asked for, so the count is taken just before. The
    // banner adds two JPEG encodings and the GIF none, and asking a second time must add nothing.
    const int encodingsBefore = slices->jpegEncodings;
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), 3);
    QStringList names;
    for (const QUrl& url : urls) {
        names.append(QFileInfo(url.toLocalFile()).fileName());
        EXPECT_TRUE(QFileInfo::exists(url.toLocalFile()));
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Top-Banner-1.jpg"), QStringLiteral("Top-Banner-2.jpg"),
                                  QStringLiteral("Cover.gif")}));
    const QFileInfo privateFolder(QFileInfo(urls.front().toLocalFile()).absolutePath());
    EXPECT_EQ(QFileInfo(privateFolder.absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0)
        << "inside the process's private folder";
    EXPECT_EQ(data->urls(), urls);
    EXPECT_EQ(slices->jpegEncodings, encodingsBefore + 2) << "written once";
    slices->draggedImageEndedAt();
    EXPECT_TRUE(slices->draggedSlices().empty());
    EXPECT_TRUE(answerer.alerts.empty());
    QDir(privateFolder.absoluteFilePath()).removeRecursively();
}

TEST_F(SlicesWebExportTest, NothingIsDraggedWithoutAPreviewArea)
{
    const Slice outside = add(QStringLiteral("Outside"), {100, 100, 10, 10}, png24());
    // The slice starts at 100, 100, beyond the 64 × 48 image, so there is no data to drag. The
    // list of dragged slices must stay empty as well, since no drag follows whose end would clear
    // it.
    EXPECT_EQ(slices->dragDataForSlices({outside}), nullptr);
    EXPECT_TRUE(slices->draggedSlices().empty());
}

TEST_F(SlicesWebExportTest, AFailingPartGivesTheOthersAndIsSaidWhenTheDragEnds)
{
    const Slice first = add(QStringLiteral("first"), {0, 0, 10, 10}, jpeg());
    const Slice second = add(QStringLiteral("second"), {20, 0, 10, 10}, jpeg());
    std::unique_ptr<QMimeData> data(slices->dragDataForSlices({first, second}));
    ASSERT_TRUE(data);
    // Reset after the drag data is made, so that encoding 1 is the one done when the URLs are
    // asked for, that of "first".
    slices->jpegEncodings = 0;
    slices->failingJPEGEncoding = 1;
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(QFileInfo(urls.front().toLocalFile()).fileName(), QStringLiteral("second.jpg"));
    EXPECT_TRUE(answerer.alerts.empty()) << "nothing is said in the middle of the drag";
    slices->draggedImageEndedAt();
    ASSERT_EQ(answerer.alerts.size(), 1u);
    EXPECT_TRUE(answerer.alerts[0].informativeText.contains(QStringLiteral("first.jpg")));
    QDir(QFileInfo(urls.front().toLocalFile()).absolutePath()).removeRecursively();
}

}  // namespace ZVSlicesWebExportTest
