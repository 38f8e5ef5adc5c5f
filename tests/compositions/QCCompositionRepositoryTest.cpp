/*
 * Drives the composition repository over folders of test effects, with a helper connection built
 * for each test, and compares what it lists, looks up and logs with fixed tables. The effects are
 * read from real files, so the expected names, ports and reasons have to agree with the files in
 * those folders. Most tests go through the file names of a listing, and where the text on standard
 * error matters, they capture it around the call that does the scan. No state is shared between
 * the tests except the process environment, which the search folder test changes and puts back.
 */
#include "Frei0rTestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace QCCompositionRepositoryTest {

namespace {

using namespace zvtest;

// Keeps the order of the repository, so comparing the result with a list checks the order as well
// as the members.
QStringList fileNames(const QCCompositionRepository::CompositionList& compositions)
{
    QStringList names;
    for (const auto& composition : compositions)
        names << QFileInfo(composition->identifier()).fileName();
    return names;
}

// One row of the table below. The lists inputs and types run in parallel, and a row with no inputs
// leaves its ports uncompared.
struct ExpectedComposition {
    const char* file;
    const char* name; // null: no name attribute
    QString protocol;
    QStringList inputs;
    QStringList types;
};

TEST(QCCompositionRepositoryTest, listsEachEffectByItsTypeWithAnInputPerParameter)
{
    QCCompositionRepository repository({frei0rTestFolder()}, frei0rTestHost());
    const QString image = QCPortTypeImage, boolean = QCPortTypeBoolean, number = QCPortTypeNumber;
    const std::vector<ExpectedComposition> expected{
        {"TestFilter.so", "Test Filter", QCCompositionProtocolImageFilter,
         {"inputImage", "inputParameter0", "inputParameter1", "inputParameter2", "inputX", "inputY",
          "inputParameter4X", "inputParameter4Y", "inputParameter5", "inputParameter6"},
         {image, boolean, number, QCPortTypeColor, number, number, number, number, QCPortTypeString, boolean}},
        {"TestFilterRGBA.so", "Test Filter RGBA", QCCompositionProtocolImageFilter, {}, {}},
        {"TestMixer.so", "Test Mixer", QCCompositionProtocolGraphicTransition,
         {"inputSourceImage", "inputDestinationImage", "inputParameter0"}, {image, image, number}},
        {"TestNoName.so", nullptr, QCCompositionProtocolImageFilter, {"inputImage", "inputParameter0"},
         {image, number}},
        {"TestSource.so", "Test Source", QCCompositionProtocolGraphicAnimation, {"inputParameter0"}, {number}},
    };

    const auto& all = repository.allCompositions();
    // Built in the order of the table, and the lists are compared in order, so a new row belongs
    // at the place where the repository lists its file.
    QStringList expectedFiles;
    for (const ExpectedComposition& composition : expected)
        expectedFiles << QLatin1String(composition.file);
    // The mixer of three answers none of the protocols.
    EXPECT_EQ(fileNames(all), expectedFiles);

    for (const ExpectedComposition& want : expected) {
        SCOPED_TRACE(want.file);
        // An identifier is the full path of the effect file, here the folder, a slash and the file
        // name.
        const auto composition =
            repository.compositionWithIdentifier(frei0rTestFolder() + QLatin1Char('/') + QLatin1String(want.file));
        // Ends the whole test, not just this row, because the next lines dereference the pointer.
        ASSERT_TRUE(composition);
        EXPECT_EQ(composition->protocols(), QStringList{want.protocol});
        // A missing name must leave the attribute out altogether; an empty string under the key
        // would fail.
        if (want.name)
            EXPECT_EQ(composition->attributes().value(QCCompositionAttributeNameKey).toString(), want.name);
        else
            EXPECT_FALSE(composition->attributes().contains(QCCompositionAttributeNameKey));
        EXPECT_FALSE(composition->attributes().contains(QCCompositionAttributeCategoryKey));
        EXPECT_FALSE(composition->attributes().contains(QCCompositionAttributeIsTimeDependentKey));
        if (want.inputs.isEmpty())
            continue;
        EXPECT_EQ(composition->inputKeys(), want.inputs);
        // Runs over the wanted keys, not the found ones, so the indexes stay in range even when
        // the comparison above has failed. Each row needs as many types as inputs.
        for (int index = 0; index < want.inputs.size(); ++index) {
            const QVariantMap port = composition->attributes().value(want.inputs[index]).toMap();
            EXPECT_EQ(port.value(QCPortAttributeTypeKey).toString(), want.types[index]) << want.inputs[index].toStdString();
        }
    }
    // An effect left out of the list cannot be reached by its path either.
    EXPECT_FALSE(repository.compositionWithIdentifier(frei0rTestFolder() + "/TestMixer3.so"));
}

TEST(QCCompositionRepositoryTest, portsCarryTheEffectsNamesAndNumbersTheUnitRange)
{
    QCCompositionRepository repository({frei0rTestFolder()}, frei0rTestHost());
    const auto filter = repository.compositionWithIdentifier(frei0rTestFolder() + "/TestFilter.so");
    ASSERT_TRUE(filter);
    const QVariantMap& attributes = filter->attributes();
    // A key that is not there gives an empty map, so a wrong key fails the value comparisons below
    // instead of crashing.
    const auto port = [&](const char* key) { return attributes.value(QLatin1String(key)).toMap(); };
    EXPECT_EQ(port("inputParameter0").value(QCPortAttributeNameKey), "Invert");
    EXPECT_EQ(port("inputParameter1").value(QCPortAttributeNameKey), "Shift");
    EXPECT_EQ(port("inputParameter1").value(QCPortAttributeMinimumValueKey).toDouble(), 0.0);
    EXPECT_EQ(port("inputParameter1").value(QCPortAttributeMaximumValueKey).toDouble(), 1.0);
    // One position parameter becomes two number ports, with X and Y added to its name. The first
    // position, parameter 3, takes the plain keys inputX and inputY; a later one keeps its number,
    // as in inputParameter4X.
    EXPECT_EQ(port("inputX").value(QCPortAttributeNameKey), "Centre X");
    EXPECT_EQ(port("inputY").value(QCPortAttributeNameKey), "Centre Y");
    EXPECT_EQ(port("inputParameter4X").value(QCPortAttributeNameKey), "Corner X");
    EXPECT_EQ(port("inputParameter4Y").value(QCPortAttributeNameKey), "Corner Y");
    EXPECT_EQ(port("inputParameter5").value(QCPortAttributeNameKey), "Size");
    // The range is given to number ports; the colour port carries none.
    EXPECT_FALSE(port("inputParameter2").contains(QCPortAttributeMinimumValueKey));

    EXPECT_EQ(fileNames(repository.compositionsWithProtocols({QCCompositionProtocolGraphicTransition})),
              QStringList{"TestMixer.so"});
    // The name is matched as a whole: "Test Filter RGBA" is an image filter too and begins with
    // the same words, yet it is not in the answer.
    EXPECT_EQ(fileNames(repository.compositionsWithProtocols({QCCompositionProtocolImageFilter},
                                                             {{QCCompositionAttributeNameKey, "Test Filter"}})),
              QStringList{"TestFilter.so"});
    EXPECT_TRUE(repository.compositionsWithProtocols({QCCompositionProtocolScreenSaver}).empty());
}

TEST(QCCompositionRepositoryTest, skipsEffectsWhoseDescriptionsAreUnfitAndListsTheRest)
{
    auto host = frei0rTestHost();
    // The hanging effect uses up this whole limit. The number is quoted in its expected message
    // below, so the two have to change together.
    host->setTimeLimitForTesting(std::chrono::milliseconds(1000));
    QCCompositionRepository repository({frei0rTestFolder("frei0r-skips")}, host);
    // The capture starts after the repository is built, so the expected lines have to be written
    // during allCompositions().
    testing::internal::CaptureStderr();
    const QStringList listed = fileNames(repository.allCompositions());
    const QString log = QString::fromStdString(testing::internal::GetCapturedStderr());

    EXPECT_EQ(listed, QStringList{"TestFilter.so"});
    // Each file is paired with the words that must follow its path in the log.
    const std::vector<std::pair<const char*, const char*>> skipped{
        {"TestCrashDescribing.so", "it crashed while describing itself"},
        {"TestHangDescribing.so", "it did not describe itself within 1000 ms"},
        {"TestNewerVersion.so", "made for frei0r version 2"},
        {"TestNoUpdate.so", "no entry point f0r_update"},
        {"TestTooManyParameters.so", "257 parameters"},
        {"TestUnknownModel.so", "unknown colour model 9"},
        {"TestUnknownType.so", "unknown type 7"},
    };
    for (const auto& [file, reason] : skipped) {
        // The arg() overload with several strings fills all places in one pass, so a percent sign
        // in the folder's path could not be taken for another place.
        const QString line = QStringLiteral("Skipped the frei0r effect %1/%2: %3")
                                 .arg(frei0rTestFolder("frei0r-skips"), QLatin1String(file), QLatin1String(reason));
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
    }
    // The helper came back after the crash and the hang: the effect after them lists.
    EXPECT_TRUE(repository.compositionWithIdentifier(frei0rTestFolder("frei0r-skips") + "/TestFilter.so"));
}

TEST(QCCompositionRepositoryTest, withoutItsHelperListsNothingAndSaysSoOnce)
{
    QCCompositionRepository repository({frei0rTestFolder()},
                                       std::make_shared<ZVFrei0rHostConnection>("/nonexistent/zanvora-frei0r-host"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(repository.allCompositions().empty());
    const QString log = QString::fromStdString(testing::internal::GetCapturedStderr());
    // The folder holds several effects, but a helper that cannot start is reported once for the
    // whole listing, and no single effect is blamed for it.
    EXPECT_EQ(log.count("No frei0r effects are listed"), 1) << log.toStdString();
    EXPECT_FALSE(log.contains("Skipped")) << log.toStdString();
}

TEST(QCCompositionRepositoryTest, readsTheFoldersOfFrei0rPathElseTheUsualOnes)
{
    // The environment belongs to the whole process, so the value is put back at the end. A null
    // array means the variable was unset, and then it is left unset.
    const QByteArray saved = qgetenv("FREI0R_PATH");
    QTemporaryDir empty;
    // The folders are separated by a colon and come back in the order given.
    qputenv("FREI0R_PATH", (empty.path() + ":" + frei0rTestFolder()).toLocal8Bit());
    EXPECT_EQ(QCCompositionRepository::frei0rSearchFolders(), (QStringList{empty.path(), frei0rTestFolder()}));
    // A folder without effects gives an empty list: the variable replaces the usual folders and
    // does not add to them.
    qputenv("FREI0R_PATH", empty.path().toLocal8Bit());
    QCCompositionRepository repository(QCCompositionRepository::frei0rSearchFolders(), frei0rTestHost());
    EXPECT_TRUE(repository.allCompositions().empty());
    qunsetenv("FREI0R_PATH");
    EXPECT_EQ(QCCompositionRepository::frei0rSearchFolders(),
              (QStringList{QDir::homePath() + "/.frei0r-1/lib", "/usr/local/lib/frei0r-1", "/usr/lib/frei0r-1"}));
    if (!saved.isNull())
        qputenv("FREI0R_PATH", saved);
}

TEST(QCCompositionRepositoryTest, listsDebiansEffects)
{
    // Depends on a package of the system, so the test is skipped where that is absent.
    if (!QFileInfo::exists("/usr/lib/frei0r-1/invert0r.so"))
        GTEST_SKIP() << "frei0r-plugins is not installed";
    QCCompositionRepository repository({"/usr/lib/frei0r-1"}, frei0rTestHost());
    const QStringList filters = fileNames(repository.compositionsWithProtocols({QCCompositionProtocolImageFilter}));
    // Looks for a few known files and not for an exact list, since the installed package holds
    // others as well.
    for (const char* file : {"invert0r.so", "IIRblur.so", "glow.so", "squareblur.so"})
        EXPECT_TRUE(filters.contains(QLatin1String(file))) << file;
    EXPECT_FALSE(repository.compositionsWithProtocols({QCCompositionProtocolGraphicAnimation}).empty());
    EXPECT_FALSE(repository.compositionsWithProtocols({QCCompositionProtocolGraphicTransition}).empty());
    const auto invert = repository.compositionWithIdentifier("/usr/lib/frei0r-1/invert0r.so");
    ASSERT_TRUE(invert);
    EXPECT_EQ(invert->attributes().value(QCCompositionAttributeNameKey).toString(), "Invert0r");
    // An effect without parameters still has the image input of a filter.
    EXPECT_EQ(invert->inputKeys(), QStringList{"inputImage"});
}

} // namespace

}  // namespace QCCompositionRepositoryTest
