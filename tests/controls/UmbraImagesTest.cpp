// The kit's named images against their manifest, the class-wide slots, and
// the image and pattern utilities.
#include "HudKitTestSupport.h"

#include "controls/UmbraArtwork.h"
#include "controls/UmbraImageSlot.h"
#include "controls/UmbraImages.h"
#include "controls/ZVCanvasSizeAnchorView.h"
#include "controls/ZVQuartzUtilities.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>

namespace UmbraImagesTest {

namespace {

struct ManifestEntry {
    QString name;
    QSize size;
};

// Every table row "| name | W×H | how |" of the manifest, from all its sections.
QList<ManifestEntry> manifestEntries()
{
    // A manifest that cannot be opened gives an empty list, so a caller has to check for that or
    // its loop passes without testing anything.
    QFile file(zvtest::sourceDir() + QStringLiteral("/resources/controls-images.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<ManifestEntry> entries;
    // The second column must be two numbers around × or x, so headings, separator rows and prose
    // do not match. A row "| a, b | 14×14 | how |" yields a and b, both 14 × 14.
    const QRegularExpression row(QStringLiteral(R"(^\|\s*([^|]+?)\s*\|\s*(\d+)\s*[×x]\s*(\d+)\s*\|)"));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = row.match(line);
        if (!match.hasMatch())
            continue;
        // A row may list several images of one size: "| a, b, c | W×H | how |".
        for (const QString& name : match.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            entries.append({name.trimmed(), QSize(match.captured(2).toInt(), match.captured(3).toInt())});
    }
    return entries;
}

TEST(UmbraImages, EveryRegisteredImageIsInTheManifestWithItsSize)
{
    // The anchor picker registers its images when first made: check them whatever ran before.
    { const ZVCanvasSizeAnchorView anchors; }
    const QList<ManifestEntry> entries = manifestEntries();
    // Without this stop, an unreadable manifest would show up as a misleading "not listed"
    // failure.
    ASSERT_FALSE(entries.isEmpty());
    // When a name occurs in several rows, the last size replaces the earlier ones.
    QHash<QString, QSize> sizes;
    for (const ManifestEntry& entry : entries)
        sizes.insert(entry.name, entry.size);
    // This direction goes from the registered images to the manifest; the next test goes the other
    // way.
    for (const QString& name : UmbraImages::imageNames()) {
        if (name.startsWith(QLatin1String("test-")))
            continue; // registered by the tests themselves
        ASSERT_TRUE(sizes.contains(name)) << name.toStdString() << " is drawn but not listed";
        // The size given at registration and the size of the drawn image are checked separately,
        // since either could be off by itself.
        EXPECT_EQ(UmbraImages::naturalSize(name), sizes.value(name)) << name.toStdString();
        const QImage image = UmbraImages::imageNamed(name);
        EXPECT_EQ(image.size(), sizes.value(name)) << name.toStdString();
    }
}

TEST(UmbraImages, EveryKitImageTheManifestListsIsDrawnAndNotEmpty)
{
    // Registers the kit explicitly, so that the result does not depend on which tests ran earlier.
    UmbraArtwork::registerKitImages();
    for (const ManifestEntry& entry : manifestEntries()) {
        if (!UmbraImages::hasImageNamed(entry.name))
            continue; // another part of the kit registers it when it first draws
        const QImage image = UmbraImages::imageNamed(entry.name);
        // One pixel with any opacity is enough, and both loops stop at the first one found.
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; ++y) {
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) > 0;
        }
        // Listed images that are not registered were skipped above, so a lost registration would
        // go unnoticed there; the fixed list of names below guards against that for the images it
        // contains.
        EXPECT_TRUE(painted) << entry.name.toStdString() << " is blank";
    }
    // The images the panel, window and button classes load are all there.
    for (const char* name : {"blkPanelLB", "blkPanelRBNotResizable", "blkWindowRB", "blkCloseButton", "Window_Inactive",
                             "buttonFill-P", "HUDRadioOnP", "hud_popupRight-P", "AngleWheel", "StepperButton2P",
                             "CMMSelection", "NewLayerSheetLine.tif", "righttransformhud", "blkPanelMTSH"})
        EXPECT_TRUE(UmbraImages::hasImageNamed(QString::fromLatin1(name))) << name;
}

TEST(UmbraImages, ImagesAreDrawnOnceAndKept)
{
    // The counter rises inside the drawing function, so it shows how often the picture is really
    // painted, not how often it is requested.
    int drawings = 0;
    // Test images are named "test-…", which the manifest check skips.
    ASSERT_TRUE(UmbraImages::registerImage(QStringLiteral("test-counted"), {3, 2}, [&drawings](QPainter& p, const QSize&) {
        ++drawings;
        p.fillRect(0, 0, 3, 2, Qt::red);
    }));
    // A name can be registered once. The refused second drawing paints nothing, so the red pixel
    // checked below also proves that the first one stayed in force.
    EXPECT_FALSE(UmbraImages::registerImage(QStringLiteral("test-counted"), {3, 2}, [](QPainter&, const QSize&) {}));
    const QImage first = UmbraImages::imageNamed(QStringLiteral("test-counted"));
    const QImage second = UmbraImages::imageNamed(QStringLiteral("test-counted"));
    EXPECT_EQ(drawings, 1);
    // Equal cache keys mean both QImage objects share the same data, which a fresh drawing with
    // identical pixels would not.
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    EXPECT_EQ(first.pixel(2, 1), qRgb(255, 0, 0));
    // An unknown name gives a null image and no error, so callers have to test for it.
    EXPECT_TRUE(UmbraImages::imageNamed(QStringLiteral("no such image")).isNull());
}

TEST(UmbraImageSlot, LoadsOnFirstUseAndAMissingImageMeasuresZero)
{
    // Creating a slot loads nothing; asking for its size does. That lets slots exist before their
    // images are registered.
    const UmbraImageSlot slot(QStringLiteral("HUDRadioOnN"));
    EXPECT_FALSE(slot.isLoaded());
    EXPECT_EQ(slot.size(), QSizeF(14, 14));
    EXPECT_TRUE(slot.isLoaded());
    const UmbraImageSlot missing(QStringLiteral("not-an-image"));
    EXPECT_TRUE(missing.image().isNull());
    // A missing image measures zero by zero, so layout arithmetic based on a slot still gets a
    // defined size.
    EXPECT_EQ(missing.size(), QSizeF(0, 0));
}

// --- Image and pattern utilities --------------------------------------------

class QuartzUtilities : public ::testing::Test {
protected:
    // The caches outlive a single test, so they are cleared on both sides: before, to start empty,
    // and after, to leave no test image behind.
    void SetUp() override { ResetQuartzUtilitiesCachesForTesting(); }
    void TearDown() override { ResetQuartzUtilitiesCachesForTesting(); }

    static QString writeImage(const QString& fileName, const QColor& color, QSize size = {4, 4})
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = zvtest::isolatedRoot() + QLatin1Char('/') + fileName;
        // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
};

// The file is overwritten with another colour under the same path between the two requests, so an
// answer that is still green must come from the cache.
TEST_F(QuartzUtilities, AnAbsolutePathIsLoadedOnceAndCachedUnderThePath)
{
    const QString path = writeImage(QStringLiteral("cached.png"), Qt::green);
    const QImage first = GetCGImageNamed(path);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.pixel(0, 0), qRgb(0, 255, 0));
    // A changed file is not read again: the cache answers.
    writeImage(QStringLiteral("cached.png"), Qt::blue);
    const QImage second = GetCGImageNamed(path);
    EXPECT_EQ(second.cacheKey(), first.cacheKey());
    EXPECT_EQ(second.pixel(0, 0), qRgb(0, 255, 0));
}

TEST_F(QuartzUtilities, KitImagesAnswerByName)
{
    // A plain name without a directory is answered from the kit's registered images, and a
    // repeated request shares the same data.
    const QImage image = GetCGImageNamed(QStringLiteral("NewLayerSheetLine.tif"));
    EXPECT_EQ(image.size(), QSize(30, 2));
    EXPECT_EQ(GetCGImageNamed(QStringLiteral("NewLayerSheetLine.tif")).cacheKey(), image.cacheKey());
}

TEST_F(QuartzUtilities, AMissingResourceFailsAnAssertionAndIsNotCached)
{
    // Collects the assertion failures, so the test can read their text and count them.
    hudtest::AssertionRecorder recorder;
    EXPECT_TRUE(GetCGImageNamed(QStringLiteral("NoSuchImage.png")).isNull());
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.messages().first(), QStringLiteral("Couldn't find bundle image resource 'NoSuchImage.png'"));
    // Not cached: asking again fails again.
    GetCGImageNamed(QStringLiteral("NoSuchImage.png"));
    // A second message shows that the lookup was tried again. A cached failure would return null
    // silently and hide the missing resource after the first request.
    EXPECT_EQ(recorder.messages().size(), 2);
}

// Here the file exists but its content is no image, so the failure comes from decoding and the
// message gives the full path, unlike the one for a missing resource.
TEST_F(QuartzUtilities, AnUnreadableFileFailsWithItsPath)
{
    const QString path = zvtest::isolatedRoot() + QStringLiteral("/not-an-image.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    hudtest::AssertionRecorder recorder;
    EXPECT_FALSE(CreateCGImageFromFile(path).has_value());
    EXPECT_TRUE(GetCGImageNamed(path).isNull());
    // Two calls were made, yet one message is expected in total.
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.messages().first(), QStringLiteral("Failed to load image from ") + path);
}

TEST_F(QuartzUtilities, APatternRepeatsEveryImageWidthAndHeight)
{
    // A 7 × 3 tile whose top-left pixel alone is red.
    QImage tile(7, 3, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::white);
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    const QString path = zvtest::isolatedRoot() + QStringLiteral("/tile.png");
    ASSERT_TRUE(tile.save(path, "PNG"));

    const QBrush pattern = GetCGPatternNamed(path);
    // The brush is cached as well: both requests return a texture with the same data.
    EXPECT_EQ(GetCGPatternNamed(path).textureImage().cacheKey(), pattern.textureImage().cacheKey());
    // The size of 21 × 9 holds three tiles of 7 × 3 in each direction, so exactly nine pixels must
    // be red. A stretched tile or a wrong step would move them.
    QImage canvas(21, 9, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    painter.fillRect(canvas.rect(), pattern);
    painter.end();
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const bool red = x % 7 == 0 && y % 3 == 0;
            EXPECT_EQ(canvas.pixel(x, y), red ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
        }
    }
}

TEST_F(QuartzUtilities, APatternOfNoImageFailsAnAssertion)
{
    hudtest::AssertionRecorder recorder;
    // The result is an empty brush that paints nothing, and the failed assertion is reported
    // beside it.
    EXPECT_EQ(CreateImagePattern(QImage()).style(), Qt::NoBrush);
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.messages().first(), QStringLiteral("Invalid parameter not satisfying: image"));
}

} // namespace

}  // namespace UmbraImagesTest
