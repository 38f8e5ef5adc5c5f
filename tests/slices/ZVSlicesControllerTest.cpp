// The slices controller over a real document: names and IDs, adding and
// removing with undo, stacking order, hit tests, the grid cache and the
// whole-image slice.

#include "support/SlicesControllerInstalled.h"

#include "document/ZVDocument.h"
#include "model/IMMagickWand.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "slices/ZVSharedSlicesPanelController.h"
#include "slices/ZVSlicesController.h"

#include <gtest/gtest.h>

namespace ZVSlicesControllerTest {

namespace {

using SliceList = ZVDocumentSlices::SliceList;

// Fixture with a real document of 100 by 80 pixels whose slices controller is driven directly. Its
// add helper puts slices in without an undo step, so that an undo reaches the change being tested.
// endTurn closes the current undo group, and changes made before and after it are then undone
// apart.
class SlicesControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        document = std::make_shared<ZVDocument>();
        document->magickWand().newImageWithSize({100, 80}, 72, 1, nullptr, true);
        slices = dynamic_cast<ZVSlicesController*>(document->slicesController());
        ASSERT_TRUE(slices);
    }
    void TearDown() override
    {
        // The random source is static and outlives a test, while the lambda that one test installs
        // refers to its local variables. Clearing it here keeps a later test from calling into
        // variables that are gone.
        ZVSlicesController::setRandomSource({});
        document.reset();
    }

    // Closes the undo group of this turn.
    static void endTurn() { platform::RunLoop::runPendingActionsForTesting(); }
    platform::UndoManager& undo() { return *document->undoManager(); }
    ZVSliceRecord::Pointer add(const platform::Rect& rect, const QString& name = {})
    {
        // An empty name is left unset, so that the controller picks one itself; the test of the
        // naming relies on that difference.
        ZVSliceInfo info;
        if (!name.isEmpty())
            info.name = name;
        return slices->addSliceWithRect(rect, info, false);
    }
    QStringList names() const
    {
        QStringList list;
        for (const auto& slice : slices->slices())
            list.append(slice->name);
        return list;
    }

    SlicesControllerInstalled installed;
    std::shared_ptr<ZVDocument> document;
    ZVSlicesController* slices = nullptr;
};

} // namespace

TEST_F(SlicesControllerTest, NamesCountOnFromTheLargestTrailingNumber)
{
    EXPECT_EQ(slices->uniqueSliceName(), "Slice 1");
    add({0, 0, 5, 5}, "Slice 1");
    add({0, 0, 5, 5}, "Slice 3");
    // The largest number counts, not the number of slices: 1 and 3 give 4, and the gap at 2 is not
    // filled. The text before the number does not matter, so "Header 12" leads to 13.
    EXPECT_EQ(slices->uniqueSliceName(), "Slice 4");
    slices->slices()[1]->name = "Header 12";
    EXPECT_EQ(slices->uniqueSliceName(), "Slice 13");

    struct Case {
        const char* name;
        const char* next;
    };
    // The results fit reading an integer at the start of the last word, with 0 as the floor. "5b"
    // still gives 5 and so 6, a trailing space leaves an empty last word, and -9 loses against 0,
    // so these two lead to 1.
    for (const Case& c : {Case{"Banner", "Slice 1"}, Case{"Slice 7 ", "Slice 1"}, Case{"Part 5b", "Slice 6"},
                          Case{"Part -9", "Slice 1"}, Case{"Slice 0", "Slice 1"}}) {
        slices->removeSlices(slices->slices(), false);
        add({0, 0, 5, 5}, c.name);
        EXPECT_EQ(slices->uniqueSliceName(), c.next) << c.name;
    }
    slices->removeSlices(slices->slices(), false);
    ASSERT_EQ(add({0, 0, 5, 5})->name, "Slice 1");
    EXPECT_EQ(add({0, 0, 5, 5})->name, "Slice 2");
}

TEST_F(SlicesControllerTest, ANewIDNeverRepeatsOneInUseEvenWhenTheGeneratorDoes)
{
    // The draws are used up as 7 for the first slice, 7 and 9 for the second, and 7, 9, 9 and 11
    // for the third. Exactly seven must be taken, so a draw too many or too few would show.
    std::vector<qint32> draws{7, 7, 9, 7, 9, 9, 11};
    std::size_t next = 0;
    ZVSlicesController::setRandomSource([&] { return draws[next++]; });
    EXPECT_EQ(add({0, 0, 1, 1})->uniqueID, 7);
    EXPECT_EQ(add({0, 0, 1, 1})->uniqueID, 9) << "the repeat of the first slice's ID is drawn again";
    EXPECT_EQ(add({0, 0, 1, 1})->uniqueID, 11);
    EXPECT_EQ(next, draws.size());
    // The list of draws is used up and a further call would read past its end, so the source has
    // to be taken out before more slices are added.
    ZVSlicesController::setRandomSource({});
    for (int i = 0; i < 50; ++i) {
        const qint32 id = add({0, 0, 1, 1})->uniqueID;
        EXPECT_GE(id, 0);
        EXPECT_EQ(slices->sliceWithUniqueID(id), slices->slices().back());
    }
}

TEST_F(SlicesControllerTest, AddingSelectsTheSliceOnTopAndUndoAndRedoShareTheRecord)
{
    const auto first = add({0, 0, 10, 10});
    slices->selectSlice(first, true);
    endTurn();
    const auto added = slices->addSliceWithRect({1.5, 2, 3, 4});
    EXPECT_EQ(added->rect, (platform::Rect{1.5, 2, 3, 4})) << "added as given";
    EXPECT_EQ(added->settings, (QVariantMap{{"ZVSliceFormatKey", "ZVSliceFormatJPEG"}, {"quality", 100}}));
    EXPECT_EQ(slices->slices(), (SliceList{first, added}));
    EXPECT_EQ(slices->selectedSlices(), SliceList{added});
    EXPECT_EQ(slices->selectedSlice(), added);
    endTurn();
    EXPECT_EQ(undo().undoActionName(), "New Slice");

    undo().undo();
    EXPECT_EQ(slices->slices(), SliceList{first});
    // The undo brings back the earlier selection along with the list, and the redo does the same
    // for the new slice.
    EXPECT_EQ(slices->selectedSlices(), SliceList{first});
    undo().redo();
    EXPECT_EQ(slices->slices(), (SliceList{first, added}));
    EXPECT_EQ(slices->slices().back().get(), added.get()) << "the very same record";
    EXPECT_EQ(slices->selectedSlices(), SliceList{added});
}

TEST_F(SlicesControllerTest, RemovingTakesSlicesFromBothListsAndUndoPutsThemBack)
{
    const auto a = add({0, 0, 10, 10});
    const auto b = add({10, 0, 10, 10});
    // Adding b selected it alone and a joins after it, so the selection is b, a while the stack is
    // a, b. The undo below must restore both orders.
    slices->selectSlice(a, false);
    endTurn();
    slices->removeSelectedSlices();
    EXPECT_TRUE(slices->slices().empty());
    EXPECT_TRUE(slices->selectedSlices().empty());
    endTurn();
    EXPECT_EQ(undo().undoActionName(), "Remove Slice");
    undo().undo();
    EXPECT_EQ(slices->slices(), (SliceList{a, b}));
    EXPECT_EQ(slices->selectedSlices(), (SliceList{b, a}));

    // A record that is not there changes nothing and still registers.
    endTurn();
    slices->removeSlices({std::make_shared<ZVSliceRecord>()}, true);
    EXPECT_EQ(slices->slices(), (SliceList{a, b}));
    EXPECT_TRUE(undo().canUndo());
}

TEST_F(SlicesControllerTest, RectanglesRoundToWholePixelsAndInsertPutsSlicesByIndex)
{
    const auto slice = add({0, 0, 5, 5});
    // Position and size are rounded, but a side that would round to 0 becomes 1, as 0.3 and 0.2 do
    // here. moveSlice takes a new origin, not an offset, so the slice lands at -4, 2, with -3.5
    // rounded away from zero.
    slices->setRect({10.4, 5.6, 0.3, 0.2}, slice);
    EXPECT_EQ(slice->rect, (platform::Rect{10, 6, 1, 1}));
    slices->moveSlice(slice, {-3.5, 2.49});
    EXPECT_EQ(slice->rect, (platform::Rect{-4, 2, 1, 1}));

    const auto b = add({0, 0, 5, 5});
    const auto record = [] { return std::make_shared<ZVSliceRecord>(); };
    struct Case {
        qint32 index;
        std::size_t at;
    };
    // Two slices are present, so 0 to 2 are valid places, 2 being the top. A negative index or one
    // beyond the count appends: -1, 3 and 99 all end up at 2.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{-1, 2}, Case{3, 2}, Case{99, 2}}) {
        SliceList before = slices->slices();
        const auto inserted = record();
        slices->_insertSlice(inserted, c.index);
        ASSERT_EQ(slices->slices().size(), 3u);
        EXPECT_EQ(slices->slices()[c.at], inserted) << c.index;
        slices->removeSlices({inserted}, false);
        EXPECT_EQ(slices->slices(), before);
    }
    EXPECT_EQ(slices->slices(), (SliceList{slice, b}));
}

TEST_F(SlicesControllerTest, TheGridCacheGoesWithRectanglesOrderAndMembersButNotTheSelection)
{
    EXPECT_FALSE(slices->slicesRects()) << "no grid without slices";
    const auto a = add({0, 0, 40, 40});
    const auto b = add({20, 20, 40, 40});
    struct Case {
        const char* what;
        std::function<void()> change;
        bool rebuilds;
    };
    // The cases run in this order on one controller and build on each other, so moving an entry
    // can change what a later one starts from.
    const std::vector<Case> cases{
        {"select", [&] { slices->selectSlice(a, true); }, false},
        {"deselect one", [&] { slices->deselectSlice(a); }, false},
        {"deselect", [&] { slices->deselect(); }, false},
        {"settings", [&] { slices->sliceSettingsChanged(a); }, false},
        {"set rectangle", [&] { slices->setRect({1, 1, 30, 30}, a); }, true},
        {"move", [&] { slices->moveSlice(a, {2, 2}); }, true},
        {"order", [&] { slices->changeOrderingOfSlice(a, ZVSlicesController::BringToFront); }, true},
        {"insert", [&] { slices->_insertSlice(std::make_shared<ZVSliceRecord>(), 0); }, true},
        {"remove", [&] { slices->removeSlices({b}, false); }, true},
        {"add", [&] { add({5, 5, 5, 5}); }, true},
    };
    for (const Case& c : cases) {
        // Holding the old grid keeps it alive, so a rebuilt one cannot get the same address and
        // pass for the cached grid in the pointer comparison.
        const std::shared_ptr<const ZVSliceGrid> before = slices->slicesRects();
        ASSERT_TRUE(before);
        c.change();
        EXPECT_EQ(slices->slicesRects() != before, c.rebuilds) << c.what;
    }
    // The cached grid is the fresh one's equal.
    const ZVSliceGrid fresh = slices->_slicesRects();
    ASSERT_EQ(fresh.size(), slices->slicesRects()->size());
    for (std::size_t i = 0; i < fresh.size(); ++i)
        EXPECT_EQ(fresh[i].rect, (*slices->slicesRects())[i].rect);
    ASSERT_TRUE(slices->sliceFromSlicesRectsAtPoint({99, 79}));
    EXPECT_FALSE(slices->sliceFromSlicesRectsAtPoint({99, 79})->isVisiblePart());
}

TEST_F(SlicesControllerTest, StackingModesSwapWithTheTargetAndUndoIsItsOwnInverse)
{
    struct Case {
        qint32 mode;
        int moved;
        QStringList order;
        QString action;
    };
    // Bringing to the front swaps with the top slice and does not shift the others: A, B, C
    // becomes C, B, A, not B, C, A. A step past either end leaves the order alone but still
    // registers under its name, while the unknown mode 7 registers nothing.
    const std::vector<Case> cases{
        {ZVSlicesController::BringToFront, 0, {"C", "B", "A"}, "Bring to Front"},
        {ZVSlicesController::BringForward, 0, {"B", "A", "C"}, "Bring Forward"},
        {ZVSlicesController::BringForward, 2, {"A", "B", "C"}, "Bring Forward"},
        {ZVSlicesController::SendBackward, 2, {"A", "C", "B"}, "Send Backward"},
        {ZVSlicesController::SendBackward, 0, {"A", "B", "C"}, "Send Backward"},
        {ZVSlicesController::SendToBack, 2, {"C", "B", "A"}, "Send to Back"},
        {7, 1, {"A", "B", "C"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        slices->removeSlices(slices->slices(), false);
        for (const char* name : {"A", "B", "C"})
            add({0, 0, 5, 5}, name);
        endTurn();
        undo().removeAllActions();
        slices->changeOrderingOfSlice(slices->slices()[std::size_t(c.moved)], c.mode);
        EXPECT_EQ(names(), c.order);
        endTurn();
        EXPECT_EQ(undo().undoActionName(), c.action);
        undo().undo();
        EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
        undo().redo();
        EXPECT_EQ(names(), c.order);
    }
    slices->changeOrderingOfSlice(nullptr, 0);
    slices->changeOrderingOfSlice(std::make_shared<ZVSliceRecord>(), 0);
    EXPECT_EQ(slices->slices().size(), 3u);

    // Indexes stored before slices went are past the end: nothing happens.
    endTurn();
    undo().removeAllActions();
    // The undo of this step refers to places 0 and 2. After one slice is removed without undo,
    // only 0 and 1 exist, so the undo must leave the list alone and offer no redo.
    slices->changeOrderingOfSlice(slices->slices()[0], ZVSlicesController::BringToFront);
    endTurn();
    slices->removeSlices({slices->slices()[2]}, false);
    const QStringList left = names();
    undo().undo();
    EXPECT_EQ(names(), left);
    EXPECT_FALSE(undo().canRedo());
}

TEST_F(SlicesControllerTest, TheHitTestIsOnePixelLowerAndFindsTheTopmostFirst)
{
    EXPECT_FALSE(slices->sliceAtPoint({5, 5}));
    // Both slices span y 10 to 30, and a hit needs y above 10 and at most 30. At x 15 they
    // overlap, and the later one, being on top, is found.
    const auto low = add({0, 10, 20, 20});
    const auto high = add({10, 10, 20, 20});
    EXPECT_FALSE(slices->sliceAtPoint({5, 10})) << "the top edge y misses";
    EXPECT_EQ(slices->sliceAtPoint({5, 11}), low);
    EXPECT_EQ(slices->sliceAtPoint({5, 30}), low) << "y + height hits";
    EXPECT_FALSE(slices->sliceAtPoint({5, 31}));
    EXPECT_EQ(slices->sliceAtPoint({15, 20}), high);
    EXPECT_EQ(slices->sliceWithUniqueID(low->uniqueID), low);
    EXPECT_FALSE(slices->sliceWithUniqueID(-5));
}

TEST_F(SlicesControllerTest, TheWholeImageSliceStandsInForTheSlicesAndGoesBackExactly)
{
    // Only the last suffix is dropped for the name of the whole-image slice, so the inner dot
    // stays in "holiday.photo".
    document->setFileURL(QUrl::fromLocalFile("/tmp/holiday.photo.zvm"));
    const auto a = add({0, 0, 10, 10});
    const auto b = add({5, 5, 10, 10});
    slices->selectSlice(a, false);
    slices->_setDocumentLastSliceInfo({{"ZVSliceFormatKey", "ZVSliceFormatPNG24"}});
    endTurn();
    undo().removeAllActions();

    slices->switchToDocumentSlice();
    ASSERT_EQ(slices->slices().size(), 1u);
    const auto whole = slices->slices().front();
    EXPECT_EQ(slices->selectedSlices(), SliceList{whole});
    EXPECT_EQ(whole->rect, (platform::Rect{0, 0, 100, 80}));
    EXPECT_EQ(whole->name, "holiday.photo");
    EXPECT_EQ(whole->settings, (QVariantMap{{"ZVSliceFormatKey", "ZVSliceFormatPNG24"}}));
    EXPECT_FALSE(undo().canUndo());
    // Putting the list aside again at this point would store the whole-image slice over a and b,
    // and switching back could not restore them.
    slices->switchToDocumentSlice();
    EXPECT_EQ(slices->slices(), SliceList{whole}) << "a second switch keeps what was put aside";

    slices->switchBackFromDocumentSlice();
    EXPECT_EQ(slices->slices(), (SliceList{a, b}));
    EXPECT_EQ(slices->selectedSlices(), (SliceList{b, a}));
    slices->switchBackFromDocumentSlice();
    EXPECT_EQ(slices->slices(), (SliceList{a, b})) << "switching back twice loses nothing";
}

TEST_F(SlicesControllerTest, LastSettingsFallBackOnTheApplicationsAndLiveOperationsAreMarked)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey("ZVLastSliceInfoDataKey");
    EXPECT_FALSE(ZVSharedSlicesPanelController::_lastSliceInfo());
    // A read that finds nothing is not remembered, since the next read does pick up the
    // application's 55. From then on the document keeps that value.
    EXPECT_FALSE(slices->_documentLastSliceInfo());
    ZVSharedSlicesPanelController::_setLastSliceInfo({{"quality", 55}});
    EXPECT_EQ(slices->_documentLastSliceInfo(), (QVariantMap{{"quality", 55}}));
    ZVSharedSlicesPanelController::_setLastSliceInfo({{"quality", 20}});
    EXPECT_EQ(slices->_documentLastSliceInfo(), (QVariantMap{{"quality", 55}})) << "kept once taken";
    defaults.setObject(QStringLiteral("not a dictionary"), "ZVLastSliceInfoDataKey");
    EXPECT_FALSE(ZVSharedSlicesPanelController::_lastSliceInfo());
    // Leaves no shared default behind for other tests. The document still keeps its 55 here, yet
    // the slice added below gets a quality of 100.
    defaults.removeObjectForKey("ZVLastSliceInfoDataKey");

    // Settings of new slices ignore the application's while the panel does not exist.
    EXPECT_EQ(add({0, 0, 1, 1})->settings.value("quality").toInt(), 100);

    slices->previewWillBeginRealTimeOperation();
    EXPECT_TRUE(slices->isAutoTrackingDisabled());
    slices->previewDidEndRealTimeOperation();
    EXPECT_FALSE(slices->isAutoTrackingDisabled());
}

}  // namespace ZVSlicesControllerTest
