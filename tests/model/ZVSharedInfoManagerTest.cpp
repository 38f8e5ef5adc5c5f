/*
 * Checks the shared table of blend modes, the menus built from it and the mapping from a mode's
 * code to a compositing filter name. One expected list, in menu order, serves both the table test
 * and the menu test. Codes travel as the data of each menu action, so an item can be found by its
 * code and a triggered item tells its receiver which mode was chosen. The last test goes from
 * codes to filter names and then creates the filters whose names do not start with CI.
 */
#include "model/IMMagickWand.h"
#include "model/ZVSharedInfoManager.h"

#include <QAction>
#include <QMenu>
#include <QObject>

#include <gtest/gtest.h>

namespace ZVSharedInfoManagerTest {

namespace {

// One expected row of the table. The name "-" with code 0 stands for a separator.
struct Expected {
    const char* name;
    int code;
};

// Holds 32 rows, 27 modes and 5 separators. The counts in the tests below depend on this, so
// adding a mode here means changing them too.
const Expected kMenuOrder[] = {
    {"Normal", 39},       {"Dissolve", 62},     {"-", 0},
    {"Darken", 20},       {"Multiply", 37},     {"Color Burn", 8},     {"Linear Burn", 54},
    {"Darker Color", 55}, {"-", 0},             {"Lighten", 33},       {"Screen", 44},
    {"Color Dodge", 9},   {"Linear Dodge", 56}, {"Lighter Color", 57}, {"-", 0},
    {"Overlay", 40},      {"Soft Light", 45},   {"Hard Light", 30},    {"Vivid Light", 58},
    {"Linear Light", 59}, {"Pin Light", 60},    {"Hard Mix", 61},      {"-", 0},
    {"Difference", 26},   {"Exclusion", 29},    {"Subtract", 51},      {"Divide", 64},
    {"-", 0},             {"Hue", 31},          {"Saturation", 43},    {"Color", 10},
    {"Luminosity", 34},
};

// Records the code of the last triggered action. The slot is connected by its name as a string, so
// the class needs Q_OBJECT and the moc include at the end of the file; renaming the slot means
// changing the SLOT() strings as well.
class BlendReceiver : public QObject {
    Q_OBJECT
public:
    int chosen = 0;
public Q_SLOTS:
    void blendModeChosen()
    {
        // sender() is only meaningful while a signal is being delivered. With a direct call or
        // another kind of sender the cast gives null and chosen keeps its value.
        if (auto* action = qobject_cast<QAction*>(sender()))
            chosen = action->data().toInt();
    }
};

} // namespace

TEST(ZVSharedInfoManager, TableHoldsTheModesInMenuOrder)
{
    const auto& modes = ZVSharedInfoManager::sharedInstance()->compositeModes();
    // Stops the test on a size mismatch, because the loop indexes kMenuOrder with positions from
    // modes.
    ASSERT_EQ(modes.size(), std::size(kMenuOrder));
    int separators = 0;
    for (std::size_t i = 0; i < modes.size(); ++i) {
        EXPECT_EQ(modes[i].name, kMenuOrder[i].name) << i;
        EXPECT_EQ(modes[i].code, kMenuOrder[i].code) << i;
        separators += modes[i].isSeparator() ? 1 : 0;
    }
    EXPECT_EQ(separators, 5);
    // Comparing addresses shows that repeated calls hand out the same table and do not build a new
    // one.
    EXPECT_EQ(&modes, &ZVSharedInfoManager::sharedInstance()->compositeModes());
}

TEST(ZVSharedInfoManager, MenusCarryTheCodesAsTagsAndPassThroughOnlyWhenAsked)
{
    auto& manager = *ZVSharedInfoManager::sharedInstance();
    const auto groupsMenu = manager.blendsMenuWithSelector(nullptr, nullptr, false, true);
    const auto actions = groupsMenu->actions();
    // The 32 table rows plus "Pass Through" and the separator after it.
    ASSERT_EQ(actions.size(), 34);
    EXPECT_EQ(actions[0]->text(), "Pass Through");
    EXPECT_EQ(actions[0]->data().toInt(), 63);
    EXPECT_TRUE(actions[1]->isSeparator());
    // The two extra entries at the top shift the rest, so action i belongs to row i - 2: action 2
    // is "Normal", action 4 the first separator from the table.
    for (qsizetype i = 2; i < actions.size(); ++i) {
        const auto& expected = kMenuOrder[i - 2];
        // Wrapping both sides compares the characters; a bare == on two const char pointers would
        // compare addresses.
        if (QLatin1String(expected.name) == QLatin1String("-")) {
            EXPECT_TRUE(actions[i]->isSeparator()) << i;
            continue;
        }
        EXPECT_EQ(actions[i]->text(), expected.name);
        EXPECT_EQ(actions[i]->data().toInt(), expected.code);
    }
    // The extra entries belong to that one menu; the shared table must not grow when it is built.
    EXPECT_EQ(manager.compositeModes().size(), 32u);

    const auto layersMenu = manager.blendsMenuWithSelector(nullptr, nullptr);
    EXPECT_EQ(layersMenu->actions().size(), 32);
    EXPECT_FALSE(ZVSharedInfoManager::itemWithTag(*layersMenu, 63));
    for (const auto* menu : {groupsMenu.get(), layersMenu.get()}) {
        // Separators have code 0 in the table, yet a search for 0 must not return one of them.
        EXPECT_FALSE(ZVSharedInfoManager::itemWithTag(*menu, 0));
        ASSERT_TRUE(ZVSharedInfoManager::itemWithTag(*menu, 58));
        EXPECT_EQ(ZVSharedInfoManager::itemWithTag(*menu, 58)->text(), "Vivid Light");
    }
}

TEST(ZVSharedInfoManager, TitlesAreStyledUnlessSimpleAndItemsReachTheTarget)
{
    BlendReceiver receiver;
    auto& manager = *ZVSharedInfoManager::sharedInstance();
    const auto styled = manager.blendsMenuWithSelector(SLOT(blendModeChosen()), &receiver, false, false);
    const auto simple = manager.blendsMenuWithSelector(SLOT(blendModeChosen()), &receiver, true, false);

    const QAction* styledItem = ZVSharedInfoManager::itemWithTag(*styled, 39);
    const QAction* simpleItem = ZVSharedInfoManager::itemWithTag(*simple, 39);
    EXPECT_EQ(styledItem->font().pointSizeF(), 11.0);
    // The resolve mask tells whether a size was set on the font explicitly. The size alone could
    // not show this, as a default font might have the same one.
    EXPECT_TRUE(styledItem->font().resolveMask() & QFont::SizeResolved);
    EXPECT_FALSE(simpleItem->font().resolveMask() & QFont::SizeResolved);

    // Sender and receiver live in the same thread, so the slot has already run when trigger()
    // returns and chosen can be checked at once.
    ZVSharedInfoManager::itemWithTag(*simple, 26)->trigger();
    EXPECT_EQ(receiver.chosen, 26);
    ZVSharedInfoManager::itemWithTag(*styled, 62)->trigger();
    EXPECT_EQ(receiver.chosen, 62);
}

TEST(ZVSharedInfoManager, EveryCodeHasItsCompositingFilter)
{
    struct Case {
        int code;
        const char* filter;
    };
    // Goes beyond the menu: 63 is "Pass Through", and -1, 65, 35, 5 and 36 have filters without
    // being menu rows. The last three codes, 0, 100 and -2, fall back to the filter of "Normal".
    const Case cases[] = {
        {39, "ZVSourceOverCompositing"},  {62, "ZVDissolveFilter"},        {20, "CIDarkenBlendMode"},
        {37, "ZVMultiplyFilter"},         {8, "CIColorBurnBlendMode"},     {54, "CILinearBurnBlendMode"},
        {55, "ZVDarkerColorFilter"},      {33, "CILightenBlendMode"},      {44, "CIScreenBlendMode"},
        {9, "CIColorDodgeBlendMode"},     {56, "CILinearDodgeBlendMode"},  {57, "ZVLighterColorFilter"},
        {40, "CIOverlayBlendMode"},       {45, "CISoftLightBlendMode"},    {30, "CIHardLightBlendMode"},
        {58, "CIVividLightBlendMode"},    {59, "CILinearLightBlendMode"},  {60, "CIPinLightBlendMode"},
        {61, "CIHardMixBlendMode"},       {26, "CIDifferenceBlendMode"},   {29, "CIExclusionBlendMode"},
        {51, "ZVSubtractBlendMode"},      {64, "ZVDivideBlendMode"},       {31, "CIHueBlendMode"},
        {43, "CISaturationBlendMode"},    {10, "CIColorBlendMode"},        {34, "CILuminosityBlendMode"},
        {63, "ZVSourceOverCompositing"},  {-1, "ZVBehindCompositing"},     {65, "ZVReplaceBlendMode"},
        {35, "CIMinimumCompositing"},     {5, "CIScreenBlendMode"},        {36, "CIScreenBlendMode"},
        {0, "ZVSourceOverCompositing"},   {100, "ZVSourceOverCompositing"}, {-2, "ZVSourceOverCompositing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVSharedInfoManager::ciFilterNameFromCompositeOp(c.code), c.filter) << c.code;

    // The engine's own filters are there under those names, a new one every time.
    for (const auto& c : cases) {
        // Only the name mapping is checked for filters starting with CI; creation is tested for
        // the remaining ones.
        if (!QLatin1String(c.filter).startsWith(QLatin1String("CI")))
            continue;
        const auto filter = IMMagickWand::ciFilterFromCompositeOp(c.code);
        ASSERT_TRUE(filter) << c.filter;
        EXPECT_EQ(filter->name(), c.filter);
        EXPECT_NE(filter, IMMagickWand::ciFilterFromCompositeOp(c.code));
    }
}

}  // namespace ZVSharedInfoManagerTest

#include "ZVSharedInfoManagerTest.moc"
