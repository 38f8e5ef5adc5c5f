// The Image Units, the filter registry's unit filters and the filters
// controller with its menus are process-wide: every test of this program
// starts without the units and menus an earlier test installed or built.

#include "ci/PlugInLoader.h"
#include "filters/ZVFiltersController.h"
#include "filters/ZVImageUnits.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

class StartWithoutUnits : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        ZVFiltersController::releaseSharedInstance();
        ci::forgetLoadedPlugIns();
        QDir(ZVImageUnitsFolder()).removeRecursively();
    }
};

[[maybe_unused]] const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new StartWithoutUnits);
    return true;
}();

} // namespace
