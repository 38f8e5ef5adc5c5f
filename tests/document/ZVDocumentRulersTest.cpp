// The rulers dictionary of a document: the side effects of storing its keys,
// the guides with their undo, the moved and scaled copies, the ruler units
// in pixels, the rulers' origin and the colours of guides and grid.
#include "DocumentTestSupport.h"
#include "GeometryTestSupport.h"

#include "model/IMMagickWand.h"
#include "platform/ColorArchive.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ZVDocumentRulersTest {

using namespace documenttest;

namespace {

// Builds a record in the form the rulers dictionary stores. Orientation 0 is a horizontal guide,
// whose position is a y; 1 is a vertical one, whose position is an x. Records compare by value, so
// two calls with the same arguments give equal guides.
QVariantMap guide(double position, qint64 orientation)
{
    return {{"ZVGuidePositionKey", position}, {"ZVGuideOrientationKey", orientation}};
}

class ZVDocumentRulersTest : public testing::Test {
protected:
    void SetUp() override
    {
        ZVDocumentCollaborators collaborators;
        // The window controller is made on request and kept here as well. A null m_window
        // therefore proves that no test step has asked for a window.
        collaborators.makeWindowController = [this](ZVDocument&) {
            m_window = std::make_shared<StandInWindowController>();
            return m_window;
        };
        // The flag is read at each call through the fixture, so a test can switch text editing on
        // after the document exists.
        collaborators.isTextEditing = [this] { return m_textEditing; };
        collaborators.makeSlicesController = [](ZVDocument&) { return std::make_shared<ZVSlicesController>(); };
        m_collaborators.emplace(std::move(collaborators));
        m_document = std::make_shared<ZVDocument>();
    }
    void TearDown() override
    {
        m_document.reset();
        m_collaborators.reset();
        // The defaults are shared by the whole process, so a colour stored by one test would
        // replace the fallback that another expects. Removing both keys after each test prevents
        // that.
        for (const char* key : {"ZVGuidesColorKey", "ZVGridColorKey"})
            platform::UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
    }
    // Creates the controller on first use and returns the same one afterwards. A test about a
    // document without a window must not call it.
    StandInWindowController& window()
    {
        if (!m_window)
            m_document->makeWindowControllers();
        return *m_window;
    }

    std::shared_ptr<StandInWindowController> m_window;
    bool m_textEditing = false;
    std::optional<InstalledCollaborators> m_collaborators;
    std::shared_ptr<ZVDocument> m_document;
};

TEST_F(ZVDocumentRulersTest, StoringTheFlagsInstallsAndRemovesTheDrawers)
{
    struct Case {
        const char* key;
        QVariant value;
        // Null means that storing the key must reach no drawer at all. The two flags run in
        // opposite senses: a true hidden flag takes the guides off, a true visible flag puts the
        // grid on.
        const char* call;
    };
    const Case cases[] = {
        {"ZVGuidesHiddenKey", true, "guides off"},  {"ZVGuidesHiddenKey", false, "guides on"},
        {"ZVGuidesHiddenKey", QVariant(), "guides on"}, // no value reads as not hidden
        {"ZVGridVisibleKey", true, "grid on"},      {"ZVGridVisibleKey", false, "grid off"},
        {"ZVGridVisibleKey", QVariant(), "grid off"},
        {"ZVGuidesLockedKey", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value.toString().toStdString());
        // Getting the window comes first, so calls made while it is set up are cleared too and the
        // list holds just what the next store causes.
        window().drawerCalls.clear();
        m_document->setRulersValue(c.value, QString::fromLatin1(c.key));
        EXPECT_EQ(window().drawerCalls, c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList());
        // The value comes back as it was stored. Storing an invalid variant reads back as invalid,
        // although the drawer call treated it as false.
        EXPECT_EQ(m_document->rulersDictionaryValueForKey(QString::fromLatin1(c.key)), c.value);
    }
    // An empty key stores nothing.
    window().drawerCalls.clear();
    m_document->setRulersValue(true, QString());
    EXPECT_TRUE(window().drawerCalls.isEmpty());
    EXPECT_FALSE(m_document->rulersDictionary().contains(QString()));
}

// Storing a flag must neither need a window controller nor create one. Both a value and a removal
// are tried, as each would otherwise reach for the drawers.
TEST_F(ZVDocumentRulersTest, WithoutAWindowControllerTheFlagsAreStoredAlone)
{
    m_document->setRulersValue(true, "ZVGridVisibleKey");
    m_document->setRulersValue(QVariant(), "ZVGuidesHiddenKey");
    EXPECT_FALSE(m_window);
    EXPECT_EQ(m_document->rulersDictionaryValueForKey("ZVGridVisibleKey"), QVariant(true));
}

TEST_F(ZVDocumentRulersTest, SlicesFlagsPostOnEveryStoreButNotOnRemoval)
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    QStringList posted;
    std::vector<const void*> objects;
    std::vector<platform::NotificationCenter::Token> tokens;
    for (const char* name : {"ZVSlicesVisibilityStateChangedNotificationName",
                             "ZVSlicesPreviewStateChangedNotificationName"}) {
        // With no object given, the observer takes the notification from any sender; the sender is
        // recorded and checked afterwards.
        tokens.push_back(center.addObserver(QString::fromLatin1(name), nullptr,
                                            [&](const platform::Notification& n) {
                                                posted.append(n.name);
                                                objects.push_back(n.object);
                                            }));
    }
    m_document->setRulersValue(true, "ZVSlicesVisibleKey"); // unchanged: YES at creation
    m_document->setRulersValue(false, "ZVSlicesPreviewEnabledKey");
    // The third store removes the key and must post nothing, which is why two names are expected
    // from three calls.
    m_document->setRulersValue(QVariant(), "ZVSlicesVisibleKey");
    // The observers capture local variables by reference, so they have to go before the test
    // returns.
    for (auto token : tokens)
        center.removeObserver(token);
    EXPECT_EQ(posted, (QStringList{"ZVSlicesVisibilityStateChangedNotificationName",
                                   "ZVSlicesPreviewStateChangedNotificationName"}));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0], m_document->slicesController());
    EXPECT_EQ(objects[1], m_document->slicesController());
    // Without this check, two null senders would also equal a null slices controller and the
    // comparisons above would prove nothing.
    EXPECT_NE(m_document->slicesController(), nullptr);
}

TEST_F(ZVDocumentRulersTest, UndoingOneOfTwoEqualGuidesLeavesTheOtherAndRedoIsRemoveGuide)
{
    platform::UndoManager& undo = *m_document->undoManager();
    // With grouping by event switched off, the explicit groups make each add a step of its own, so
    // one undo takes back one guide and not both.
    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    m_document->addGuide(guide(10, 0));
    undo.endUndoGrouping();
    undo.beginUndoGrouping();
    m_document->addGuide(guide(10, 0));
    undo.endUndoGrouping();
    ASSERT_EQ(m_document->guides().size(), 2);
    EXPECT_EQ(undo.undoActionName(), "Add Guide");

    undo.undo();
    EXPECT_EQ(m_document->guides(), QVariantList{guide(10, 0)});
    // Undoing an add goes through the removal, which sets its own action name. The name therefore
    // changes from Add Guide to Remove Guide and stays so after the redo.
    EXPECT_EQ(undo.redoActionName(), "Remove Guide");
    undo.redo();
    EXPECT_EQ(m_document->guides().size(), 2);
    EXPECT_EQ(undo.undoActionName(), "Remove Guide");
    // The redo brought the second guide back, so two steps are needed again to reach an empty
    // list.
    undo.undo();
    undo.undo();
    EXPECT_TRUE(m_document->guides().isEmpty());
    EXPECT_FALSE(m_document->hasGuides());
}

TEST_F(ZVDocumentRulersTest, UndoRemovesTheAddedRecordItselfAndTheEmptyRecordAddsOnlyTheArray)
{
    // An empty record creates the array in the dictionary but puts no guide into it and leaves
    // nothing to undo.
    m_document->addGuide(QVariantMap());
    EXPECT_TRUE(m_document->rulersDictionary().contains("ZVGuidesArrayKey"));
    EXPECT_FALSE(m_document->undoManager()->canUndo());

    // An equal guide after the added one stays; the added one goes.
    platform::UndoManager& undo = *m_document->undoManager();
    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    m_document->addGuide(guide(4, 1));
    undo.endUndoGrouping();
    // The list becomes (4, 1), (4, 1), (9, 0), the first record being the one the undo step knows.
    // Undo must take exactly one of the equal pair, leaving (4, 1), (9, 0); removing every equal
    // guide would leave (9, 0) alone.
    QVariantList list = m_document->guides();
    list.append(guide(4, 1));
    list.append(guide(9, 0));
    // A list built anew keeps the first record: it is the one added.
    m_document->setRulersValue(list, "ZVGuidesArrayKey");
    undo.undo();
    EXPECT_EQ(m_document->guides(), (QVariantList{guide(4, 1), guide(9, 0)}));
}

TEST_F(ZVDocumentRulersTest, WhileTextIsEditedTheAddRegistersOnTheDocumentsOwnUndoManager)
{
    m_textEditing = true;
    // While text is edited, undoManager() gives null, so the test has to open and close the group
    // on _realUndoManager(). The add must register there too, or it could not be undone.
    ASSERT_EQ(m_document->undoManager(), nullptr);
    m_document->_realUndoManager()->setGroupsByEvent(false);
    m_document->_realUndoManager()->beginUndoGrouping();
    m_document->addGuide(guide(3, 0));
    m_document->_realUndoManager()->endUndoGrouping();
    EXPECT_EQ(m_document->_realUndoManager()->undoActionName(), "Add Guide");
    m_document->_realUndoManager()->undo();
    EXPECT_TRUE(m_document->guides().isEmpty());
    EXPECT_TRUE(m_document->_realUndoManager()->canRedo());
}

TEST_F(ZVDocumentRulersTest, CopiesOfTheGuidesRoundHalvesAwayFromZeroAndScaleByTheirAxis)
{
    m_document->setRulersValue(QVariantList{guide(10, 0), guide(10, 1), guide(-3, 1)}, "ZVGuidesArrayKey");
    const auto positions = [](const QVariantList& guides) {
        QList<qint64> values;
        for (const QVariant& g : guides)
            values.append(g.toMap().value("ZVGuidePositionKey").toLongLong());
        return values;
    };
    // The sums are 10.5, 10.5 and -2.5, which give 11, 11 and -3. With the offset of -0.5 they are
    // 9.5, 9.5 and -3.5, which give 10, 10 and -4.
    EXPECT_EQ(positions(m_document->guidesMovedByOffset({0.5, 0.5})), (QList<qint64>{11, 11, -3}));
    EXPECT_EQ(positions(m_document->guidesMovedByOffset({-0.5, -0.5})), (QList<qint64>{10, 10, -4}));
    // The width ratio applies to vertical guides and the height ratio to horizontal ones: 10 × 1 =
    // 10, 10 × 2 = 20 and -3 × 2 = -6.
    EXPECT_EQ(positions(m_document->guidesCopyWithWRatio(2, 1)), (QList<qint64>{10, 20, -6}));
    const QVariantList moved = m_document->guidesMovedByOffset({1, 0});
    EXPECT_EQ(moved[1].toMap().value("ZVGuideOrientationKey"), QVariant(qint64(1)));
    // The copies hold whole numbers as 64-bit integers, although the guides they come from hold
    // doubles.
    EXPECT_EQ(moved[0].toMap().value("ZVGuidePositionKey").typeId(), QMetaType::LongLong);
    // The document's own guides stay.
    EXPECT_EQ(m_document->guides()[0], QVariant(guide(10, 0)));

    m_document->setRulersValue(QVariant(), "ZVGuidesArrayKey");
    EXPECT_TRUE(m_document->guidesMovedByOffset({1, 1}).isEmpty());

    // The sense of the flag is turned round on the way in: _horizontal true is stored as
    // orientation false. Positions are taken as they are, so 8.5 stays unrounded, unlike in the
    // copies above.
    m_document->setupGuidesWithInfo(QVariantList{QVariantMap{{"_horizontal", true}, {"_position", 7}},
                                                 QVariantMap{{"_horizontal", false}, {"_position", 8.5}}});
    EXPECT_EQ(m_document->guides(), (QVariantList{QVariantMap{{"ZVGuideOrientationKey", false},
                                                              {"ZVGuidePositionKey", 7}},
                                                  QVariantMap{{"ZVGuideOrientationKey", true},
                                                              {"ZVGuidePositionKey", 8.5}}}));
    // No info at all leaves the present guides alone instead of clearing them.
    m_document->setupGuidesWithInfo(std::nullopt);
    EXPECT_EQ(m_document->guides().size(), 2);
}

TEST_F(ZVDocumentRulersTest, UnitFactorsFollowTheResolutionAndTheImageSize)
{
    IMMagickWand& model = m_document->magickWand();
    // The image is not square, so index 6 shows which side is used.
    model.newImageWithSize({400, 300}, 72, 1, nullptr, true);
    struct Case {
        double resolution;
        std::int32_t units;
        std::int32_t index;
        std::uint64_t orientation;
        float factor;
    };
    // Index 6 is a hundredth of a side: 400 / 100 = 4 for orientation 0, 300 / 100 = 3 for 1 and
    // also for 7. Index 2 gives 72 / 2.54 = 28.346457 with units 1, but the resolution itself with
    // units 2; index 3 is a tenth of that. Index 5 gives 144 / 6 = 24. Indexes 0, 9 and -1 give 1.
    // A resolution of 0 or -5 counts as 72.
    const Case cases[] = {
        {72, 1, 6, 0, 4},          {72, 1, 6, 1, 3},     {72, 1, 6, 7, 3},     {72, 1, 2, 0, 28.346457f},
        {28.35, 2, 2, 0, 28.35f},  {72, 1, 9, 0, 1},     {72, 1, -1, 0, 1},    {72, 1, 0, 0, 1},
        {300, 1, 1, 0, 300},       {0, 1, 1, 0, 72},     {-5, 1, 4, 0, 1},     {72, 1, 3, 0, 2.8346457f},
        {144, 1, 5, 0, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.resolution) + " index " + std::to_string(c.index));
        model.setImageResolution({c.resolution, c.resolution});
        model.setImageUnits(c.units);
        EXPECT_FLOAT_EQ(m_document->unitConversionFactorFromIndex(c.index, c.orientation), c.factor);
    }
}

TEST_F(ZVDocumentRulersTest, TheRulersOriginTurnsAbsolutePositionsIntoGuidePositions)
{
    m_document->setRulersValue("{10, -20}", "ZVRulersOffsetKey");
    // A vertical guide adds the origin's x, 5 + 10 = 15; a horizontal one subtracts its y, 5 -
    // (-20) = 25. With the key removed the origin is (0, 0) and the position stays 5.
    EXPECT_FLOAT_EQ(m_document->guidePositionFromAbsolutePosition(5, 1), 15);
    EXPECT_FLOAT_EQ(m_document->guidePositionFromAbsolutePosition(5, 0), 25);
    m_document->setRulersValue(QVariant(), "ZVRulersOffsetKey");
    EXPECT_FLOAT_EQ(m_document->guidePositionFromAbsolutePosition(5, 0), 5);

    // Stored values that are no unit or no usable point read as pixels and (0, 0).
    struct Case {
        QVariant unit;
        std::int32_t expected;
    };
    // A whole number is accepted even when held as a double, so 6.0 reads as 6. The fraction 2.5,
    // the text "4" and numbers outside the range, such as 7 and -1, read as 0.
    for (const Case& c : {Case{qint64(3), 3}, Case{qint64(7), 0}, Case{qint64(-1), 0}, Case{2.5, 0},
                          Case{"4", 0}, Case{QVariant(), 0}, Case{6.0, 6}}) {
        m_document->setRulersValue(c.unit, "ZVRulersMeasurementUnitKey");
        EXPECT_EQ(m_document->rulersMeasurementUnit(), c.expected) << c.unit.toString().toStdString();
    }
    // One bad coordinate discards the whole point: "{nan, 1}" gives (0, 0), not (0, 1).
    for (const char* text : {"{1e+30, 0}", "{nan, 1}", "{0, -inf}", "garbage"}) {
        m_document->setRulersValue(QString::fromLatin1(text), "ZVRulersOffsetKey");
        EXPECT_EQ(m_document->rulersOffset(), (platform::Point{0, 0})) << text;
    }
    // A million in either direction is still accepted, so the bound that refuses 1e+30 must not be
    // set below it.
    m_document->setRulersValue("{-1000000, 1000000}", "ZVRulersOffsetKey");
    EXPECT_EQ(m_document->rulersOffset(), (platform::Point{-1000000, 1000000}));
}

TEST_F(ZVDocumentRulersTest, ColoursComeFromTheDefaultsAndFallBackOnTheirOwn)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // Neither key is set yet, so these are the fallback colours, a different one for guides and
    // grid.
    EXPECT_EQ(m_document->guidesColor(), QColor::fromRgbF(0.4f, 0.8f, 1.0f, 1.0f));
    EXPECT_EQ(m_document->gridColor(), QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f));
    defaults.setObject(platform::archiveColor({platform::DeviceRGBColorSpace, 1, 0, 0, 0.5}), "ZVGuidesColorKey");
    // The dictionary has the form of an archived colour, but its components are no numbers. The
    // grid must then use its fallback, while the good guides colour, with its alpha of 0.5, is
    // read as stored.
    defaults.setObject(QVariantMap{{"colorSpace", "NSDeviceRGBColorSpace"}, {"components", "red"}},
                       "ZVGridColorKey");
    EXPECT_EQ(m_document->guidesColor(), QColor::fromRgbF(1, 0, 0, 0.5f));
    EXPECT_EQ(m_document->gridColor(), QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f));
}

// The copies that a turn and a resize store: guides as far out as a saved
// document keeps them come to whole positions; a guide at a place no opened
// document could have is left out rather than converted.
class GuidesAtTheLimitsTest : public geometrytest::DocumentGeometryTest {};

TEST_F(GuidesAtTheLimitsTest, GuidesAMillionPixelsOutTurnAndScaleToWholePositionsAndDamagedOnesAreLeftOut)
{
    using Guides = std::vector<std::pair<qint64, double>>;
    // The list below holds nine guides: four exactly a million out, which are kept, and five that
    // are dropped. The one at 1000001 shows that the bound itself is still allowed and that the
    // next whole position is not.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // On 300 × 200.
    document->setRulersValue(QVariantList{guide(1e6, 0), guide(-1e6, 0), guide(1e6, 1), guide(-1e6, 1),
                                          guide(nan, 1), guide(1e20, 0), guide(3e38, 1), guide(-inf, 0),
                                          guide(1000001, 1)},
                             "ZVGuidesArrayKey");

    // The height is 200, so the horizontal guides land at 200 - 1000000 = -999800 and 200 +
    // 1000000 = 1000200. The second lies beyond a million and is kept, so the bound is applied to
    // the guide before the turn, not to its result.
    step([&] { document->imageRotate90CW(); });
    // A horizontal guide at y turns into a vertical one at 200 − y, a
    // vertical one at x into a horizontal one at x.
    EXPECT_EQ(geometrytest::guidePairs(document->guides()),
              (Guides{{1, -999800}, {1, 1000200}, {0, 1000000}, {0, -1000000}}));
    undo().undo();
    // Undo brings back the stored array as it was, the five damaged guides included, so the resize
    // starts from the same nine.
    ASSERT_EQ(document->guides().size(), 9);

    // From 300 × 200 to 600 × 100 the ratios are 2 and 0.5. Horizontal guides go to 1000000 × 0.5
    // = 500000, vertical ones to 1000000 × 2 = 2000000, and the damaged ones are left out again.
    step([&] { resize({600, 100}); });
    EXPECT_EQ(geometrytest::guidePairs(document->guides()),
              (Guides{{0, 500000}, {0, -500000}, {1, 2000000}, {1, -2000000}}));
}

} // namespace

}  // namespace ZVDocumentRulersTest
