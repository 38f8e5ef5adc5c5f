// Library files, single-gradient files and the pasteboard forms of a
// gradient.

#include "paint/TinctGradient.h"
#include "paint/TinctGradientMimeData.h"
#include "model/ZVImageBuffer.h"
#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include "../support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <poppler/qt6/poppler-qt6.h>

#include <sys/stat.h>

namespace TinctGradientPasteboardTest {

namespace {

using platform::AtomicFile;

ZVColor::Pointer rgb(float red, float green, float blue)
{
    return ZVColor::colorWithRed(red, green, blue, 1);
}

// The stops sit at 0 and 1, so the ramp covers the whole range with no flat ends. The angle is in
// radians.
TinctGradient::Pointer twoStops(const ZVColor::Pointer& first, const ZVColor::Pointer& second, float angle = 0)
{
    auto gradient = std::make_shared<TinctGradient>();
    gradient->addColor(first, 0);
    gradient->addColor(second, 1);
    gradient->setAngle(angle);
    return gradient;
}

// Same settings and stops, whatever the identity.
bool sameContents(const TinctGradient& first, const TinctGradient& second)
{
    // Looks at angle, type and stop count, then at the stops in their stored order. Blending,
    // interpolation and extension data are not compared, so a test that cares about them has to
    // check them itself.
    if (first.angle() != second.angle() || first.gradientType() != second.gradientType()
        || first.countOfColorStops() != second.countOfColorStops())
        return false;
    // The counts are known to be equal by now, so one index is valid in both gradients.
    for (int index = 0; index < first.countOfColorStops(); ++index) {
        if (!first.objectInColorStopsAtIndex(index)->isEqual(second.objectInColorStopsAtIndex(index).get()))
            return false;
    }
    return true;
}

mode_t permissionsOf(const QString& path)
{
    // The result of stat is not looked at. Starting from zeroes, a path that cannot be read comes
    // out as mode 0, which matches none of the expected permissions.
    struct stat info{};
    ::stat(QFile::encodeName(path).constData(), &info);
    // The mask drops the file type bits and keeps the nine permission bits, so that a file and a
    // folder can be compared in the same way.
    return info.st_mode & 0777;
}

// Gives a test an empty folder of its own and puts back the process-wide settings that the tests
// change.
class GradientFiles : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = zvtest::isolatedRoot() + QStringLiteral("/gradient-files");
        // The folder's name is fixed, so files from an earlier test would still be in it. They
        // would upset the directory listing and the checks for files that must not exist.
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
    }
    void TearDown() override
    {
        // The failure hook and the picture size are static and would outlive the test that set
        // them. TearDown also runs after a failed ASSERT, so the tests that follow start from the
        // normal state either way.
        AtomicFile::setFailureInjectionForTesting({});
        TinctGradient::setPasteboardImageSize({256, 256});
    }

    QString path(const QString& name) const { return m_folder + QLatin1Char('/') + name; }
    // Opening with WriteOnly truncates, so one name can be reused for case after case. The QFile
    // is closed when the function returns, hence the caller reads the complete contents through
    // the returned path.
    QString fileWith(const QString& name, const QByteArray& contents) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path(name);
    }

    QString m_folder;
};

} // namespace

TEST_F(GradientFiles, DefaultLibraryReadsBackWithEveryGradient)
{
    const QString bundled = platform::Bundle::mainBundle().pathForResource("DefaultGradients", "zvg");
    ASSERT_FALSE(bundled.isEmpty());
    const auto stored = platform::PropertyList::readFile(bundled);
    ASSERT_TRUE(stored);
    // The entries are counted from the raw property list, apart from the gradient reader. A
    // gradient that the reader dropped would then show as a difference in size.
    const QVariantList entries = stored->toMap().value("gradients").toList();
    EXPECT_EQ(stored->toMap().keys(), QStringList{"gradients"});

    platform::Error error;
    const auto gradients = TinctGradient::gradientsWithContentsOfLibraryFile(bundled, &error);
    EXPECT_TRUE(error.isNull());
    // ASSERT, since front() is used further down and needs at least one gradient.
    ASSERT_EQ(gradients.size(), std::size_t(entries.size()));
    EXPECT_GE(gradients.size(), 5u);
    for (std::size_t index = 0; index < gradients.size(); ++index) {
        EXPECT_GE(gradients[index]->countOfColorStops(), 2) << index;
        for (const auto& stop : gradients[index]->colorStops())
            EXPECT_NE(stop->color(), nullptr) << index;
    }
    // defaultGradient makes a new object at each call, so it is the contents that are compared and
    // not the pointers.
    EXPECT_TRUE(sameContents(*gradients.front(), *TinctGradient::defaultGradient()));
    // At least one bundled gradient uses the blending that plain stops cannot be mixed with, so
    // the reader must keep that setting instead of replacing it.
    EXPECT_TRUE(std::any_of(gradients.begin(), gradients.end(), [](const TinctGradient::Pointer& gradient) {
        return gradient->gradientBlending() == TinctGradient::WavelengthBlending;
    }));
}

TEST_F(GradientFiles, LibraryIsWrittenAtomically)
{
    const QString library = path("SavedGradients.zvg");
    const auto first = twoStops(rgb(1, 0, 0), rgb(0, 0, 1), 0.5f);
    const auto second = twoStops(rgb(0, 1, 0), rgb(1, 1, 1));
    platform::Error error;
    // This first write supplies the old library that the failing write below must leave alone.
    ASSERT_TRUE(TinctGradient::writeLibraryFile({first, second}, library, &error));
    const auto stored = platform::PropertyList::readFile(library);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->toMap().keys(), QStringList{"gradients"});
    EXPECT_EQ(stored->toMap().value("gradients").toList().size(), 2);

    // A failure at the rename leaves the old library whole.
    AtomicFile::setFailureInjectionForTesting([](AtomicFile::Step step) { return step != AtomicFile::Step::Rename; });
    // The hook answers false at the rename and true at other steps, so the write gets as far as
    // replacing the file and fails there.
    EXPECT_FALSE(TinctGradient::writeLibraryFile({second}, library, &error));
    EXPECT_FALSE(error.isNull());
    // Takes the hook away again with an empty function, so that later file operations run
    // normally.
    AtomicFile::setFailureInjectionForTesting({});
    const auto kept = TinctGradient::gradientsWithContentsOfLibraryFile(library);
    // The refused write held one gradient and the first held two, so a count of 2 already tells
    // which version is on disk.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(sameContents(*kept[0], *first));
    EXPECT_TRUE(sameContents(*kept[1], *second));
    // The failed write must not leave a second visible file beside the library.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList{"SavedGradients.zvg"});
}

TEST_F(GradientFiles, FilesThatAreNotLibrariesGiveNoGradientsAndAnError)
{
    // A correct library, used twice: cut in half as one of the bad cases, and whole at the end as
    // the control.
    const QByteArray good = platform::PropertyList::toData(
        TesselPlistKeyValueCoding::archiveFromPropertyListFormat(
            {{"gradients", QVariantList{QVariant::fromValue(TinctGradient::defaultGradient())}}}),
        platform::PropertyListFormat::XML);
    // Opens 2000 arrays and closes none. The reader has to come back with an error for such depth
    // and not run out of stack.
    QByteArray nested;
    for (int level = 0; level < 2000; ++level)
        nested += "<array>";
    struct Case {
        const char* name;
        QByteArray contents;
    };
    // The first four cases are not complete property lists. The others are well formed but do not
    // have an array under "gradients" in a dictionary at the root, and that includes the file of a
    // single gradient.
    const Case cases[] = {
        {"not a property list", "GIF89a and then some"},
        {"empty", ""},
        {"truncated", good.left(good.size() / 2)},
        {"deeply nested", "<?xml version=\"1.0\"?><plist version=\"1.0\">" + nested},
        {"no gradients key", platform::PropertyList::toData(QVariantMap{{"swatches", QVariantList{}}},
                                                            platform::PropertyListFormat::XML)},
        {"gradients not an array", platform::PropertyList::toData(QVariantMap{{"gradients", "all of them"}},
                                                                  platform::PropertyListFormat::XML)},
        {"an array at the root", platform::PropertyList::toData(QVariantList{1}, platform::PropertyListFormat::XML)},
        {"a single gradient", TinctGradient::defaultGradient()->fileRepresentation()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new error for each case, so that one set by an earlier case cannot satisfy the check.
        platform::Error error;
        EXPECT_TRUE(TinctGradient::gradientsWithContentsOfLibraryFile(fileWith("library.zvg", c.contents), &error)
                        .empty());
        EXPECT_FALSE(error.isNull());
    }
    platform::Error error;
    EXPECT_TRUE(TinctGradient::gradientsWithContentsOfLibraryFile(path("missing.zvg"), &error).empty());
    EXPECT_FALSE(error.isNull());
    // The same call on undamaged data gives one gradient, which shows that the empty answers above
    // come from the contents. It also shows that the error argument may be left out.
    EXPECT_EQ(TinctGradient::gradientsWithContentsOfLibraryFile(fileWith("good.zvg", good)).size(), 1u);
}

TEST_F(GradientFiles, SingleGradientFile)
{
    const auto gradient = twoStops(rgb(1, 0.5f, 0), rgb(0, 0.5f, 1), 2);
    const QString file = path(TinctGradient::SingleGradientFileName);
    // Both ways of writing must end in the same file: same permissions, same class entry, same
    // contents.
    for (const bool atomically : {true, false}) {
        // Without the removal the second pass would overwrite the first pass's file and could
        // simply inherit its permissions.
        QFile::remove(file);
        ASSERT_TRUE(gradient->writeToFile(file, atomically));
        EXPECT_EQ(permissionsOf(file), mode_t(0644));
        const auto root = platform::PropertyList::readFile(file);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->toMap().value("isa").toString(), "TinctGradient");
        const auto read = TinctGradient::gradientWithContentsOfFile(file);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(sameContents(*read, *gradient));
        // Reading the file twice gives two different IDs, so the ID belongs to the object in
        // memory and not to the file.
        EXPECT_NE(read->uniqueID(), TinctGradient::gradientWithContentsOfFile(file)->uniqueID());
    }
    platform::Error error;
    // Replacing the class name in the file's bytes leaves the reader with a file that names some
    // other class. It must answer with null and an error instead of trying to build a gradient
    // from it.
    EXPECT_EQ(TinctGradient::gradientWithContentsOfFile(fileWith("library.gradient",
                                                                 TinctGradient::defaultGradient()->fileRepresentation()
                                                                     .replace("TinctGradient", "TinctPalette")),
                                                        &error),
              nullptr);
    EXPECT_FALSE(error.isNull());
}

TEST_F(GradientFiles, PasteboardPrefersThePrivateTypeAndOneGradientFile)
{
    const auto copied = twoStops(rgb(1, 0, 0), rgb(0, 1, 0));
    const auto filed = twoStops(rgb(0, 0, 1), rgb(1, 1, 0));
    ASSERT_TRUE(filed->writeToFile(path("filed.gradient"), true));
    filed->writeToFile(path("other.gradient"), true);
    // The same gradient is written under another extension, so a refusal further down is due to
    // the name and not to the contents.
    filed->writeToFile(path("filed.zvg"), true);
    const QUrl file = QUrl::fromLocalFile(path("filed.gradient"));

    TinctGradientMimeData both;
    EXPECT_TRUE(copied->writeToPasteboard(both));
    // The pasteboard now offers two different gradients, the private data from copied and a URL
    // leading to filed. The contents read back tell which source was used.
    both.setUrls({file});
    EXPECT_TRUE(TinctGradient::canInitalizeFromPasteboard(&both));
    const auto fromBoth = TinctGradient::gradientWithPasteboard(&both);
    ASSERT_NE(fromBoth, nullptr);
    EXPECT_TRUE(sameContents(*fromBoth, *copied));

    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool gives;
    };
    const Case cases[] = {
        {"one gradient file", {file}, true},
        {"two gradient files", {file, QUrl::fromLocalFile(path("other.gradient"))}, false},
        {"another extension", {QUrl::fromLocalFile(path("filed.zvg"))}, false},
        {"not a local file", {QUrl("https://example.invalid/filed.gradient")}, false},
        {"a file that is not there", {QUrl::fromLocalFile(path("gone.gradient"))}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData files;
        files.setUrls(c.urls);
        // The quick check answers true as soon as URLs are offered, even for cases that then give
        // no gradient. A caller must still test the result of gradientWithPasteboard for null.
        EXPECT_TRUE(TinctGradient::canInitalizeFromPasteboard(&files));
        const auto gradient = TinctGradient::gradientWithPasteboard(&files);
        EXPECT_EQ(gradient != nullptr, c.gives);
        if (gradient) {
            EXPECT_TRUE(sameContents(*gradient, *filed));
        }
    }

    QMimeData other;
    other.setText("a gradient");
    // Neither plain text nor a picture counts as a gradient, although a gradient writes the
    // picture type itself when it is copied.
    other.setData(TinctGradient::TIFFPasteboardType, QByteArray("II*"));
    EXPECT_FALSE(TinctGradient::canInitalizeFromPasteboard(&other));
    EXPECT_EQ(TinctGradient::gradientWithPasteboard(&other), nullptr);
    QMimeData damaged;
    // The right type with just the first 40 bytes of the data must give null, not a partly filled
    // gradient.
    damaged.setData(TinctGradient::PasteboardType, copied->fileRepresentation().left(40));
    EXPECT_EQ(TinctGradient::gradientWithPasteboard(&damaged), nullptr);
    EXPECT_EQ(TinctGradient::gradientWithPasteboard(nullptr), nullptr);
}

TEST_F(GradientFiles, FileNamesAreWrittenOnlyWhenAsked)
{
    const auto gradient = twoStops(rgb(0.2f, 0.4f, 0.6f), rgb(1, 1, 1), 1);
    // Declared outside the block so that the path can still be checked once the pasteboard is
    // gone.
    QString written;
    {
        // The block sets the pasteboard's lifetime: its destructor has to remove the temporary
        // file and the folder around it.
        TinctGradientMimeData pasteboard;
        EXPECT_TRUE(gradient->writeFileToPasteboard(pasteboard));
        EXPECT_TRUE(pasteboard.hasFormat(TinctGradient::FileNamesPasteboardType));
        EXPECT_TRUE(pasteboard.formats().contains(TinctGradient::FileNamesPasteboardType));
        EXPECT_TRUE(pasteboard.hasFormat(TinctGradient::PasteboardType));
        EXPECT_TRUE(pasteboard.hasFormat(TinctGradient::PDFPasteboardType));
        // The file type is announced, and hasFormat and formats have been asked, yet no file
        // exists. Asking which formats there are must not create one.
        EXPECT_TRUE(pasteboard.providedFilePath().isEmpty());

        // What a drop target reads: the bytes of the list, or the URLs.
        const QByteArray list = pasteboard.data(TinctGradient::FileNamesPasteboardType);
        // The data call above was the first real request, so from here on the path is filled in.
        written = pasteboard.providedFilePath();
        ASSERT_FALSE(written.isEmpty());
        // The list is text holding an encoded URL with white space at the end, so it is trimmed
        // and decoded before it is compared with the path.
        EXPECT_EQ(QUrl::fromEncoded(list.trimmed()).toLocalFile(), written);
        // Asking for the URLs afterwards must name the file that already exists and not make
        // another.
        ASSERT_EQ(pasteboard.urls().size(), 1);
        EXPECT_EQ(pasteboard.urls().first().toLocalFile(), written);
        EXPECT_EQ(QFileInfo(written).fileName(), "untitled gradient.gradient");
        EXPECT_EQ(permissionsOf(written), mode_t(0644));
        // The file itself is readable by others (0644), but its folder admits just the owner
        // (0700).
        EXPECT_EQ(permissionsOf(QFileInfo(written).path()), mode_t(0700));

        // A plain QMimeData plays the receiving side, which knows nothing but the URLs.
        QMimeData dropped;
        dropped.setUrls(pasteboard.urls());
        const auto read = TinctGradient::gradientWithPasteboard(&dropped);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(sameContents(*read, *gradient));

        // Written again, the pasteboard hands out the new gradient's file.
        const auto next = twoStops(rgb(1, 0, 1), rgb(0, 0, 0));
        next->writeFileToPasteboard(pasteboard);
        // Writing again deletes the earlier file at once, and the path is empty until somebody
        // asks for the new one. A path kept from before the second write is therefore stale.
        EXPECT_FALSE(QFile::exists(written));
        EXPECT_TRUE(pasteboard.providedFilePath().isEmpty());
        // Asking for the URLs is what creates the second file.
        dropped.setUrls(pasteboard.urls());
        const auto readNext = TinctGradient::gradientWithPasteboard(&dropped);
        ASSERT_NE(readNext, nullptr);
        EXPECT_TRUE(sameContents(*readNext, *next));
        // Fetched again because the first path is already gone. The checks after the block would
        // otherwise pass without testing the destructor.
        written = pasteboard.providedFilePath();
    }
    // The temporary file goes with the pasteboard that offered it.
    EXPECT_FALSE(QFile::exists(written));
    EXPECT_FALSE(QDir(QFileInfo(written).path()).exists());
}

TEST_F(GradientFiles, PicturesAreOfThePasteboardSize)
{
    const auto gradient = twoStops(rgb(0, 0, 0), rgb(1, 1, 1));
    TinctGradientMimeData pasteboard;
    EXPECT_TRUE(gradient->writeToPasteboard(pasteboard));
    EXPECT_FALSE(pasteboard.hasFormat(TinctGradient::FileNamesPasteboardType));
    // Types that the gradient cannot write are refused with false and add nothing to the
    // pasteboard, so the number of formats below stays at three.
    EXPECT_FALSE(gradient->writeType(TinctGradient::PostScriptPasteboardType, pasteboard));
    EXPECT_FALSE(gradient->writeType("text/plain", pasteboard));
    EXPECT_EQ(pasteboard.formats().size(), 3);

    // The swatch without a frame: black at the left, white at the right.
    const auto tiff = ZVImageBuffer::initWithTIFFData(pasteboard.data(TinctGradient::TIFFPasteboardType));
    ASSERT_NE(tiff, nullptr);
    EXPECT_EQ(tiff->bufferWidth(), 256u);
    EXPECT_EQ(tiff->bufferHeight(), 256u);
    const auto* pixels = static_cast<const std::uint8_t*>(tiff->bytes());
    // The offset uses rowBytes and not 256 * 4, because a row may be padded at its end.
    const std::size_t middleRow = 128 * tiff->rowBytes();
    // The four bytes of a pixel are three colour channels followed by alpha. The first column has
    // the value 0.5 / 256, which is at most 1 of 255, and its alpha must be full.
    EXPECT_LE(pixels[middleRow + 0], 2);
    EXPECT_EQ(pixels[middleRow + 3], 255);
    EXPECT_GE(pixels[middleRow + 255 * 4 + 1], 253);
    // Column 1 of the top row equals column 1 of the middle row. A frame would have changed the
    // top row.
    EXPECT_EQ(pixels[4], pixels[middleRow + 4]);

    const auto document = Poppler::Document::loadFromData(pasteboard.data(TinctGradient::PDFPasteboardType));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->numPages(), 1);
    const auto page = document->page(0);
    EXPECT_EQ(page->pageSizeF(), QSizeF(256, 256));
    // At 72 dots per inch one PDF point becomes one pixel, so the page of 256 points gives an
    // image of 256 pixels.
    const QImage drawn = page->renderToImage(72, 72);
    ASSERT_EQ(drawn.size(), QSize(256, 256));
    zvtest::saveScreenshot(drawn, "gradient-pasteboard-pdf.png");
    // Column 2 has the value 2.5 / 256, a grey of about 2, and column 253 one of about 252. The
    // limits of 8 and 247 leave some room for the renderer.
    EXPECT_LE(qGray(drawn.pixel(2, 128)), 8);
    EXPECT_GE(qGray(drawn.pixel(253, 128)), 247);
    EXPECT_NEAR(qGray(drawn.pixel(128, 20)), 128, 8);

    // The size is a static setting that applies to pictures written afterwards. TearDown sets it
    // back to 256 by 256.
    TinctGradient::setPasteboardImageSize({64, 32});
    TinctGradientMimeData smaller;
    gradient->writeToPasteboard(smaller);
    const auto small = ZVImageBuffer::initWithTIFFData(smaller.data(TinctGradient::TIFFPasteboardType));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->bufferWidth(), 64u);
    EXPECT_EQ(small->bufferHeight(), 32u);
    // The PDF page follows the new size just as the TIFF does, in points where the TIFF has
    // pixels.
    EXPECT_EQ(Poppler::Document::loadFromData(smaller.data(TinctGradient::PDFPasteboardType))->page(0)->pageSizeF(),
              QSizeF(64, 32));
}

}  // namespace TinctGradientPasteboardTest
