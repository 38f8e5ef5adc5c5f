/*
 * Loads plug-in libraries from disk and checks which filter names they may register and how a unit
 * that ended the program is reported. The first and last tests share the real Image Units folder
 * under the application support folder, and the first expects it not to exist yet, so it has to
 * run before the last one creates it. The middle test uses a temporary folder and calls the loader
 * directly.
 */
#include "filters/ZVImageUnits.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationAlertWindow.h"
#include "ci/Filter.h"
#include "ci/PlugInLoader.h"
#include "filters/ZVFooCIFilter.h"
#include "tools/ZVPaintBucketFillFilter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace ZVImageUnitsTest {

TEST(ZVImageUnits, TheUnitsInstalledInTheApplicationSupportFolderLoadOnce)
{
    const QString folder = ZVImageUnitsFolder();
    EXPECT_EQ(folder, QDir(ZVApplication::zanvoraApplicationSupportFolder()).filePath("Image Units"));
    EXPECT_TRUE(ZVLoadInstalledImageUnits().isEmpty()); // no folder yet

    ASSERT_TRUE(QDir().mkpath(folder));
    // QFile::copy does not overwrite, so this succeeds only while the folder holds no file of that
    // name.
    ASSERT_TRUE(QFile::copy(ZV_TEST_PLUGINS_DIR "/image-units/TestImageUnit.so", folder + "/TestImageUnit.so"));
    const QStringList loaded = ZVLoadInstalledImageUnits();
    EXPECT_TRUE(loaded.contains("TestUnitNoise"));
    EXPECT_TRUE(ci::isPlugInFilter("TestUnitNoise"));
    EXPECT_NE(ci::Filter::filterWithName("TestUnitNoise"), nullptr);
    // The library is still in the folder, yet a second load lists nothing, since the answer holds
    // only what that call newly registered.
    EXPECT_TRUE(ZVLoadInstalledImageUnits().isEmpty());
}

// The Filters menu may open before the program first uses a filter of its
// own; a unit naming one must not take it.
TEST(ZVImageUnits, AUnitCannotTakeTheNamesOfTheProgramsOwnFilters)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QFile::copy(ZV_TEST_PLUGINS_DIR "/image-unit-faults/TestImageUnitProgramNames.so",
                            folder.filePath("TestImageUnitProgramNames.so")));
    testing::internal::CaptureStderr();
    const QStringList registered = ci::loadAllPlugIns(folder.path());
    const std::string log = testing::internal::GetCapturedStderr();
    // Within this test the program's filters register only after the load, so the refusal cannot
    // lean on these two calls having run first.
    ZVPaintBucketFillFilter::registerFilter();
    ZVFooCIFilter::registerFilter();

    EXPECT_EQ(registered, QStringList{"TestProgramNamesSound"});
    EXPECT_NE(dynamic_cast<ZVPaintBucketFillFilter*>(ZVPaintBucketFillFilter::filterWithName().get()), nullptr);
    EXPECT_NE(dynamic_cast<ZVFooCIFilter*>(ci::Filter::filterWithName("ZVFooCIFilter").get()), nullptr);
    EXPECT_FALSE(ci::isPlugInFilter("ZVPaintBucketFillFilter"));
    for (const char* name : {"ZVPaintBucketFillFilter", "ZVFooCIFilter"}) {
        const std::string line = std::string("names the filter \"") + name + "\", a name the program keeps for its own";
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

TEST(ZVImageUnits, AUnitTheProgramEndedInIsToldToThePersonOnceNoMenuIsOpen)
{
    const QString folder = ZVImageUnitsFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString unit = folder + "/EndedIn.so";
    // The guard also runs when an ASSERT leaves the test early, so neither the unit nor its marker
    // stays behind in the shared folder.
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(unit);
        QFile::remove(unit + ".loading");
    });
    ASSERT_TRUE(QFile::copy(ZV_TEST_PLUGINS_DIR "/image-unit-faults/TestImageUnitOtherVersion.so", unit));
    // An empty file named EndedIn.so.loading beside the unit is what tells the loader that an
    // earlier load never finished.
    QFile marker(unit + ".loading");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    QMenu menu;
    menu.addAction("Item");
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    ZVLoadInstalledImageUnits();
    ZVApplicationAlertWindow& alert = ZVApplicationAlertWindow::sharedAlertWindow();
    // Runs the event loop for a while, so an alert that did not wait for the menu would have time
    // to appear.
    QTest::qWait(50);
    EXPECT_FALSE(alert.isVisible()) << "not over an open menu";

    // Answered from inside the alert's modal run.
    QString shown;
    // The alert blocks in its own event loop, where this timer keeps firing; without it nothing
    // would end the modal run.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (!alert.isVisible())
            return;
        shown = alert.message();
        alert.alert_abortInfoAlertModal();
    });
    answer.start(10);
    menu.close();
    // The result is not checked here: after a timeout the text is still empty and the expectations
    // below fail.
    QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000);
    EXPECT_TRUE(shown.contains("EndedIn.so")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(folder))) << shown.toStdString();
    EXPECT_FALSE(alert.isVisible());
}

}  // namespace ZVImageUnitsTest
