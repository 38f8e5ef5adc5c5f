#include "filters/ZVImageUnits.h"

#include "app/ZVApplication.h"
#include "ci/Filter.h"
#include "ci/PlugInLoader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

TEST(ZVImageUnits, TheUnitsInstalledInTheApplicationSupportFolderLoadOnce)
{
    const QString folder = ZVImageUnitsFolder();
    EXPECT_EQ(folder, QDir(ZVApplication::zanvoraApplicationSupportFolder()).filePath("Image Units"));
    EXPECT_TRUE(ZVLoadInstalledImageUnits().isEmpty()); // no folder yet

    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(ZV_TEST_PLUGINS_DIR "/image-units/TestImageUnit.so", folder + "/TestImageUnit.so"));
    const QStringList loaded = ZVLoadInstalledImageUnits();
    EXPECT_TRUE(loaded.contains("TestUnitNoise"));
    EXPECT_TRUE(ci::isPlugInFilter("TestUnitNoise"));
    EXPECT_NE(ci::Filter::filterWithName("TestUnitNoise"), nullptr);
    EXPECT_TRUE(ZVLoadInstalledImageUnits().isEmpty());
}
