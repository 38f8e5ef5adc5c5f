/*
 * Loads Image Units, shared libraries that add filters, and checks which filters become
 * registered, what the log says of the others, and what the loaded ones render. The filter
 * registry belongs to the process, so the tests of the sound folder share one load through
 * firstLoad(). The tests of faulty units copy libraries into a temporary folder, load that folder
 * with stderr captured, and look for the reasons in the text. Files ending in ".loading" beside a
 * unit mark a load in progress, and two tests write them by hand to stand for crashes and other
 * processes.
 */
#include "EngineTestSupport.h"

#include "ci/Filter.h"
#include "ci/PlugInLoader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace PlugInLoaderTest {

using namespace ci;
using citest::Pixel;

namespace {

// ZV_TEST_PLUGINS_DIR has to be a string literal set by the build, as it is joined to the rest of
// the path at compile time.
const QString unitsFolder = QStringLiteral(ZV_TEST_PLUGINS_DIR "/image-units");
const QString faultsFolder = QStringLiteral(ZV_TEST_PLUGINS_DIR "/image-unit-faults");

// The test unit is loaded once per process; every test sees that first load.
const QStringList& firstLoad()
{
    // A function-local static is initialised on the first call, whichever test makes it. The names
    // have to be kept, since loading the same folder again returns an empty list.
    static const QStringList names = loadAllPlugIns(unitsFolder);
    return names;
}

// Copies the named units of the fault folder into `folder`.
void copyFaultUnits(const QTemporaryDir& folder, std::initializer_list<const char*> names)
{
    // A failed ASSERT leaves this helper but not the test that called it, so a missing unit shows
    // up again in the caller's own checks.
    for (const char* name : names)
        ASSERT_TRUE(QFile::copy(faultsFolder + "/" + name, folder.filePath(name))) << name;
}

// The process's resident-memory figure of /proc/self/status, in bytes.
long long statusBytes(const char* field)
{
    // A line reads like "VmRSS:   2048 kB". The field has to match at the start of the line; stoll
    // then skips the blanks and stops before the unit, giving 2048 * 1024 = 2097152. Without such
    // a line the result is -1, which callers have to check for.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field))) * 1024;
    }
    return -1;
}

// EXPECT instead of ASSERT, so that one failure shows all the channels that are off.
void expectPixel(const Pixel& actual, const Pixel& expected)
{
    for (std::size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], 1e-5) << "channel " << c;
}

} // namespace

// The list is compared in order. The second load must come after firstLoad(): it returns only
// newly registered names, and by then there are none.
TEST(ImageUnits, TheTestUnitLoadsOnceWithEveryFilter)
{
    const QStringList expected{"TestUnitScalar", "TestUnitTime", "TestUnitDistance", "TestUnitAngle",
                               "TestUnitBoolean", "TestUnitColor", "TestUnitImage", "TestUnitVector2",
                               "TestUnitVector3", "TestUnitVector5", "TestUnitOffset", "TestUnitPosition3",
                               "TestUnitRectangle", "TestUnitPosition", "TestUnitImageOnly", "TestUnitNoise",
                               "TestUnitUntitled", "TestUnitGaussianBlur", "TestUnitGeometry", "TestUnitGradient"};
    EXPECT_EQ(firstLoad(), expected);
    EXPECT_TRUE(loadAllPlugIns(unitsFolder).isEmpty());
    EXPECT_TRUE(isPlugInFilter("TestUnitScalar"));
    EXPECT_FALSE(isPlugInFilter("CIGaussianBlur"));
    EXPECT_FALSE(isPlugInFilter("TestUnitNoSuchFilter"));
}

TEST(ImageUnits, AttributesComeFromTheUnitsDeclarations)
{
    // Called for the registration alone, so this test also works when it is run by itself or
    // first.
    firstLoad();
    // An empty Value stands for an attribute that the unit does not declare, and the input must
    // then hold an empty one too, not a zero.
    struct Case {
        const char* filter;
        const char* key;
        Value::Kind kind;
        const char* type;
        Value defaultValue, minimum, maximum, sliderMinimum, sliderMaximum;
        const char* displayName;
    };
    const Case cases[] = {
        {"TestUnitScalar", "inputAmount", Value::Kind::Number, "CIAttributeTypeScalar", 1.0, 0.0, 4.0, 0.0, 2.0,
         "Amount"},
        {"TestUnitScalar", "inputUnset", Value::Kind::Number, "CIAttributeTypeScalar", {}, 0.0, 1.0, {}, {}, "Unset"},
        {"TestUnitDistance", "inputRadius", Value::Kind::Number, "CIAttributeTypeDistance", 10.0, 1.0, {}, {}, 50.0,
         "Radius"},
        {"TestUnitBoolean", "inputEnabled", Value::Kind::Number, "CIAttributeTypeBoolean", 1.0, {}, {}, {}, {},
         "Enabled"},
        {"TestUnitColor", "inputColor", Value::Kind::Color, "CIAttributeTypeColor", Color(1, 0.5, 0.25, 1), {}, {}, {},
         {}, "Color"},
        {"TestUnitImage", "inputTargetImage", Value::Kind::Image, "CIAttributeTypeImage", {}, {}, {}, {}, {},
         "Target Image"},
        {"TestUnitVector5", "inputFive", Value::Kind::Vector, "", Vector::withValues({0, 0, 0, 0, 0}), {}, {}, {},
         {}, "Five"},
        {"TestUnitRectangle", "inputRectangle", Value::Kind::Vector, "CIAttributeTypeRectangle",
         Vector(0, 0, 100, 50), {}, {}, {}, {}, "Rectangle"},
        {"TestUnitPosition", "inputCenter", Value::Kind::Vector, "CIAttributeTypePosition", Vector(150, 150), {}, {},
         {}, {}, "Center"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + c.key);
        const FilterDescription* attributes = Filter::attributesForFilterName(c.filter);
        // The pointers are null for an unknown filter or key, so each is asserted before it is
        // used.
        ASSERT_NE(attributes, nullptr);
        const InputDescription* input = attributes->input(c.key);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->kind, c.kind);
        EXPECT_EQ(input->type, c.type);
        EXPECT_EQ(input->defaultValue, c.defaultValue);
        EXPECT_EQ(input->minimum, c.minimum);
        EXPECT_EQ(input->maximum, c.maximum);
        EXPECT_EQ(input->sliderMinimum, c.sliderMinimum);
        EXPECT_EQ(input->sliderMaximum, c.sliderMaximum);
        EXPECT_EQ(input->displayName, c.displayName);
    }

    const auto scalar = Filter::filterWithName("TestUnitScalar");
    ASSERT_NE(scalar, nullptr);
    EXPECT_EQ(scalar->inputKeys(), (QStringList{"inputImage", "inputAmount", "inputUnset"}));
    EXPECT_EQ(scalar->valueForKey("inputAmount").toNumber(), 1.0);
    // A declared range does not imply a default: inputUnset runs from 0 to 1, yet a new filter
    // holds no value for it.
    EXPECT_EQ(scalar->valueForKey("inputUnset").kind(), Value::Kind::None);
    EXPECT_EQ(scalar->attributes().displayName, "Test Scalar");

    // A filter without a title keeps an empty display name; its own name is not put in its place.
    EXPECT_TRUE(Filter::attributesForFilterName("TestUnitUntitled")->displayName.isEmpty());
    EXPECT_EQ(Filter::attributesForFilterName("TestUnitNoise")->displayName, "Noise");
    // The unit's blur must show the same name as the built-in one, whatever that is, so the
    // built-in filter is asked for it here.
    EXPECT_EQ(Filter::attributesForFilterName("TestUnitGaussianBlur")->displayName,
              Filter::attributesForFilterName("CIGaussianBlur")->displayName);
    EXPECT_TRUE(Filter::filterNamesInCategory("CICategoryBlur").contains("TestUnitGaussianBlur"));
    EXPECT_TRUE(Filter::filterNamesInCategory("CICategoryStylize").contains("TestUnitNoise"));
    EXPECT_TRUE(Filter::filterNamesInCategory("CICategoryGeometryAdjustment").contains("TestUnitGeometry"));
    EXPECT_TRUE(Filter::filterNamesInCategory("CICategoryGradient").contains("TestUnitGradient"));
}

TEST(ImageUnits, PerPixelKernelsGetTheirImagesAndParameters)
{
    firstLoad();
    const Image image = citest::makeImage(2, 1, [](int x, int) {
        return x == 0 ? Pixel{0.5f, 0.25f, 0.125f, 0.5f} : Pixel{1, 1, 1, 1};
    });

    // The kernel multiplies all four premultiplied channels by the amount, so alpha 0.5 becomes
    // 0.25 along with the colours.
    const auto scalar = Filter::filterWithName("TestUnitScalar", {{"inputImage", image}, {"inputAmount", 0.5}});
    const auto halved = citest::renderFloats(scalar->outputImage(), Rect(0, 0, 2, 1));
    expectPixel(halved.atCI(0, 0), {0.25f, 0.125f, 0.0625f, 0.25f});
    expectPixel(halved.atCI(1, 0), {0.5f, 0.5f, 0.5f, 0.5f});

    const auto color =
        Filter::filterWithName("TestUnitColor", {{"inputImage", image}, {"inputColor", Color(1, 0.5, 1, 0.5)}});
    // The colour reaches the kernel premultiplied: (1, 0.5, 1, 0.5) becomes (0.5, 0.25, 0.5, 0.5).
    // Times the pixel (0.5, 0.25, 0.125, 0.5) that gives 0.25, 0.0625, 0.0625 and 0.25.
    expectPixel(citest::renderFloats(color->outputImage(), Rect(0, 0, 1, 1)).atCI(0, 0),
                {0.25f, 0.0625f, 0.0625f, 0.25f});

    // Two images: the output covers both extents.
    const Image other = citest::solidImage(1, 1, {0, 0, 1, 1}).imageByApplyingTransform(
        AffineTransform::translation(2, 0));
    const auto mean = Filter::filterWithName("TestUnitImage", {{"inputImage", image}, {"inputTargetImage", other}});
    const Image meanImage = mean->outputImage();
    EXPECT_EQ(meanImage.extent(), Rect(0, 0, 3, 1));
    const auto means = citest::renderFloats(meanImage, Rect(0, 0, 3, 1));
    // Outside its extent an image counts as transparent. At x = 1 only the first image has a
    // pixel, so white is halved; at x = 2 only the moved blue one has.
    expectPixel(means.atCI(1, 0), {0.5f, 0.5f, 0.5f, 0.5f});
    expectPixel(means.atCI(2, 0), {0, 0, 0.5f, 0.5f});

    // An empty value clears the input, and without its second image the filter has no output, not
    // a copy of the first.
    mean->setValue(Value(), "inputTargetImage");
    EXPECT_TRUE(mean->outputImage().isNull());
}

// The kernel averages the 3 by 3 pixels around each position, so the output grows by one pixel on
// every side, from 3 by 3 at (0, 0) to 5 by 5 at (-1, -1).
TEST(ImageUnits, NeighbourhoodKernelsReadTheirReach)
{
    firstLoad();
    const Image ones = citest::solidImage(3, 3, {1, 1, 1, 1});
    const auto box = Filter::filterWithName("TestUnitImageOnly", {{"inputImage", ones}});
    const Image output = box->outputImage();
    EXPECT_EQ(output.extent(), Rect(-1, -1, 5, 5));
    const auto whole = citest::renderFloats(output, Rect(-1, -1, 5, 5));
    const auto level = [](float v) { return Pixel{v, v, v, v}; };
    // Positions count from the corner of the rendered area, which is (-1, -1), so (2, 2) here is
    // the image's pixel (1, 1).
    expectPixel(whole.atCI(2, 2), level(1));        // (1, 1): all nine inside
    expectPixel(whole.atCI(1, 2), level(6.f / 9));  // (0, 1): an edge
    expectPixel(whole.atCI(1, 1), level(4.f / 9));  // (0, 0): a corner
    expectPixel(whole.atCI(0, 0), level(1.f / 9));  // (-1, -1): outside, one pixel in reach

    // A render of one pixel of it hands the kernel the neighbours it needs.
    expectPixel(citest::renderFloats(output, Rect(1, 1, 1, 1)).atCI(0, 0), level(1));
    EXPECT_TRUE(Filter::filterWithName("TestUnitImageOnly")->outputImage().isNull());
}

// Covers refusals at two levels: a whole library that cannot be loaded or has another ABI version,
// and single filters whose descriptions are unfit. The sound filter still has to be registered.
TEST(ImageUnits, UnfitLibrariesAndFiltersAreRefusedWhileTheRestLoads)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"TestImageUnitFaults.so", "TestImageUnitOtherVersion.so"})
        ASSERT_TRUE(QFile::copy(faultsFolder + "/" + name, folder.filePath(name)));
    QFile notALibrary(folder.filePath("NotALibrary.so"));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("not a shared library\n");
    notALibrary.close();

    // The capture encloses only the load. It has to be ended by GetCapturedStderr before another
    // can start, so no ASSERT that could return stands between the two.
    testing::internal::CaptureStderr();
    const QStringList registered = loadAllPlugIns(folder.path());
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(registered, QStringList{"TestFaultsSound"});
    EXPECT_NE(Filter::filterWithName("TestFaultsSound"), nullptr);
    for (const char* refused : {"TestOtherVersion", "TestFaultsUnknownInputKind", "TestFaultsUnknownKernelKind",
                                "TestFaultsFourImages", "TestFaultsNoKernel"})
        EXPECT_FALSE(isFilterRegistered(refused)) << refused;
    // A unit may not replace a built-in filter: CIColorInvert keeps its own name and does not
    // count as a plug-in's filter.
    EXPECT_EQ(Filter::attributesForFilterName("CIColorInvert")->displayName, "Color Invert");
    EXPECT_FALSE(isPlugInFilter("CIColorInvert"));
    // Each refusal has to state its own reason, so that a filter turned away for the wrong cause
    // fails here. The order of the messages is left open.
    for (const char* line : {"NotALibrary.so did not load", "is of ABI version 2, not 1", "unknown kind 99",
                             "unknown kind 7", "a filter without a name", "1 to 3 images, not 4",
                             "neighbourhood kernel is missing", "\"CIColorInvert\", which exists already"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST(ImageUnits, AMissingFolderLoadsNothing)
{
    EXPECT_TRUE(loadAllPlugIns(QStringLiteral(ZV_TEST_PLUGINS_DIR "/no-such-folder")).isEmpty());
    // QDir takes an empty path as the working directory, so a null folder name is checked
    // separately to load nothing.
    EXPECT_TRUE(loadAllPlugIns(QString()).isEmpty());
}

// Units whose tables have impossible counts or pointers outside the library. Three of the expected
// messages concern a whole library, the rest single filters, beside which one sound filter must
// still be registered.
TEST(ImageUnits, MalformedUnitsAreRefusedBeforeAnythingOfThemIsCalledOrRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    copyFaultUnits(folder, {"TestImageUnitDataEntry.so", "TestImageUnitHugeFilterCount.so",
                            "TestImageUnitFiltersOutside.so", "TestImageUnitMalformedFilters.so"});

    testing::internal::CaptureStderr();
    const QStringList registered = loadAllPlugIns(folder.path());
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(registered, QStringList{"TestMalformedSound"});
    EXPECT_NE(Filter::filterWithName("TestMalformedSound"), nullptr);
    for (const char* refused : {"TestMalformedDataKernel", "TestMalformedManyInputs", "TestMalformedInputsOutside",
                                "TestMalformedKeyOutside", "TestMalformedCategories"})
        EXPECT_FALSE(isFilterRegistered(refused)) << refused;
    // The messages hold the limits: 1024 filters to a unit, 64 inputs to a filter and 32
    // categories. A count of 100000000 has to be rejected from the number alone, before a loop
    // runs over the entries.
    for (const char* line :
         {"TestImageUnitDataEntry.so exports \"zv_image_unit\" as data, not as a function",
          "TestImageUnitHugeFilterCount.so lists 100000000 filters, not 0 to 1024",
          "TestImageUnitFiltersOutside.so lists no readable filters: they lie outside the unit",
          "Filter 0 of the Image Unit", "its name lies outside the unit",
          "its per-pixel kernel lies outside the unit's code", "it has 100000000 inputs, not 0 to 64",
          "its inputs lie outside the unit", "an input's key lies outside the unit",
          "its categories lie outside the unit or are more than 32"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // A refusal is an orderly end of a load, so it has to remove its marker; one left behind would
    // look like a crash at the next start.
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.loading"}, QDir::Files).isEmpty()) << "markers left behind";
}

TEST(ImageUnits, AUnitTheProgramEndedInIsSkippedUntilItsFileIsReplaced)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A unit that is refused when it loads, so that the log tells a load.
    const QString source = faultsFolder + "/TestImageUnitOtherVersion.so";
    for (const char* name : {"Crashed.so", "Replaced.so"}) {
        ASSERT_TRUE(QFile::copy(source, folder.filePath(name)));
        QFile marker(folder.filePath(QString(name) + ".loading"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        // The marker holds the unit's name, not a process id, so it names no running process that
        // could still be loading the unit.
        marker.write(name);
        marker.close();
    }
    // Replaced.so is newer than the marker its last load left.
    QFile replacedMarker(folder.filePath("Replaced.so.loading"));
    ASSERT_TRUE(replacedMarker.open(QIODevice::ReadWrite));
    // Dated an hour back, the marker is older than the copy made just now, which stands for a unit
    // replaced after the crash. The marker of Crashed.so was written after its copy and is left
    // alone. The file has to be open for its time to be set.
    ASSERT_TRUE(replacedMarker.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                           QFileDevice::FileModificationTime));
    replacedMarker.close();

    QStringList skipped;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(loadAllPlugIns(folder.path(), &skipped).isEmpty());
    const std::string log = testing::internal::GetCapturedStderr();

    // Units that were skipped are reported by their full path, and the replaced one must not be
    // among them.
    EXPECT_EQ(skipped, QStringList{QDir(folder.path()).filePath("Crashed.so")});
    EXPECT_NE(log.find("Crashed.so was skipped: the program ended while it was loading"), std::string::npos) << log;
    // The version message can only come from a unit that was opened, so its absence shows that the
    // library was left untouched.
    EXPECT_EQ(log.find("Crashed.so is of ABI version"), std::string::npos) << "it was not loaded\n" << log;
    EXPECT_NE(log.find("Replaced.so is of ABI version 2"), std::string::npos) << "it was loaded\n" << log;
    EXPECT_TRUE(QFile::exists(folder.filePath("Crashed.so.loading"))) << "it stays out at the next start too";
    EXPECT_FALSE(QFile::exists(folder.filePath("Replaced.so.loading")));
}

// Instances that start together each load the units; only a marker whose
// process is gone tells an end.
TEST(ImageUnits, AMarkerOfARunningProcessIsAnotherInstanceLoadingNotAnEnd)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A live process whose id can stand in a marker; a minute is far longer than the load takes.
    QProcess running;
    running.start("sleep", {"60"});
    ASSERT_TRUE(running.waitForStarted());
    // A child that ended and was reaped: its id names no process.
    const pid_t ended = fork();
    // _exit ends the child at once, without running the exit handlers and stream flushes it
    // inherited from the test program.
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    // Until it is waited for, an ended child stays as a zombie and its id still exists, so the
    // marker would seem to have a live owner.
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    // Runs however the test is left, also through a failed ASSERT below, so the sleeping process
    // does not outlive it. Waiting after the kill lets QProcess see the end before it is
    // destroyed.
    const auto stopRunning = qScopeGuard([&] {
        running.kill();
        running.waitForFinished();
    });
    struct Case {
        const char* unit;
        QByteArray owner;
    };
    const Case cases[] = {{"Running.so", QByteArray::number(running.processId())},
                          {"Ended.so", QByteArray::number(qint64(ended))},
                          {"Ours.so", QByteArray::number(QCoreApplication::applicationPid())}};
    for (const Case& c : cases) {
        ASSERT_TRUE(QFile::copy(faultsFolder + "/TestImageUnitOtherVersion.so", folder.filePath(c.unit)));
        QFile marker(folder.filePath(QString(c.unit) + ".loading"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        // A marker is its owner's process id as text with a line end. The file closes at the end
        // of each pass, so the content is on disk before the folder is loaded.
        marker.write(c.owner + "\n");
    }

    QStringList skipped;
    testing::internal::CaptureStderr();
    // The returned names are not needed: all three are copies of the unit with the other ABI
    // version, so none could register a filter.
    loadAllPlugIns(folder.path(), &skipped);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_NE(log.find("Running.so is of ABI version 2"), std::string::npos) << "it was loaded\n" << log;
    EXPECT_TRUE(QFile::exists(folder.filePath("Running.so.loading"))) << "the other instance's marker stays";
    // One of this process left from before is an end too: ids are reused.
    EXPECT_EQ(skipped, (QStringList{QDir(folder.path()).filePath("Ended.so"), QDir(folder.path()).filePath("Ours.so")}));
}

// Renders a filter whose kernel reads far around each pixel and limits the memory that takes, then
// compares the result with that of a filter without reach.
TEST(ImageUnits, AWideReachRendersWithinAFewCopiesOfTheImage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    copyFaultUnits(folder, {"TestImageUnitWideReach.so"});
    loadAllPlugIns(folder.path());
    // Also catches a failed copy, which would not have ended the test inside the helper.
    ASSERT_TRUE(isFilterRegistered("TestWideReach"));

    constexpr int width = 3000, height = 2000;
    // 8-bit pixels, as a layer holds them: each tile converts what it reads.
    std::vector<unsigned char> bytes(std::size_t(width) * height * 4);
    // Alpha is 255 throughout, so any colour is valid premultiplied. i / 4 / width is the row,
    // which makes rows differ: the first byte of row 1, i = 12000, is (84000 + 13) % 251 = 179.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i % 4 == 3 ? 255 : (unsigned char)((i * 7 + i / 4 / width * 13) % 251);
    const Image image =
        Image::imageWithBitmapCopy(bytes.data(), std::ptrdiff_t(width) * 4, width, height, PixelFormat::BGRA8);
    const Rect bounds(0, 0, width, height);
    // 96000000 bytes, about 92 MiB, for the image as floats; the memory limit below is three times
    // that.
    const long long floatSize = 16LL * width * height;
    // Filling both buffers now makes their pages resident before the measurement starts, so they
    // do not count towards the render's peak.
    std::vector<float> wide(std::size_t(width) * height * 4, -1.0f), copy(wide.size(), -1.0f);
    const Context context;

    {
        // Writing 5 to this Linux file resets the peak, VmHWM, to the present resident size. The
        // stream is a temporary, so it is flushed and closed by the end of the statement, before
        // the first reading.
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
    }
    const long long before = statusBytes("VmRSS:");
    context.render(Filter::filterWithName("TestWideReach", {{"inputImage", image}})->outputImage(), wide.data(),
                   std::ptrdiff_t(width) * 16, bounds, PixelFormat::RGBAf);
    const long long peak = statusBytes("VmHWM:");
    // Fails when the field could not be read, as statusBytes then gave -1 and the difference below
    // would mean nothing.
    ASSERT_GT(before, 0);
    // Tile by tile, every tile in flight held most of the image (gigabytes).
    EXPECT_LT(peak - before, 3 * floatSize) << "peak " << (peak - before) / (1 << 20) << " MiB over "
                                            << floatSize / (1 << 20) << " MiB of floats";

    // Rendered after the peak was read, so this second pass cannot add to it.
    context.render(Filter::filterWithName("TestNoReach", {{"inputImage", image}})->outputImage(), copy.data(),
                   std::ptrdiff_t(width) * 16, bounds, PixelFormat::RGBAf);
    // No tolerance: a tile that was handed the wrong neighbours or written to the wrong place
    // would change some value.
    EXPECT_TRUE(wide == copy);
}

}  // namespace PlugInLoaderTest
