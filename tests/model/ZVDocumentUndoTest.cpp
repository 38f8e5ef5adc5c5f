/*
 * Drives a test document through its undo manager and checks what follows: the change count, the
 * clean state, the tips and the restored layers. A document is edited when its change count
 * differs from the count recorded as clean; doing, undoing and redoing move the first, and saving
 * moves the second. Steps have to be closed with endTurn, because changes registered in the same
 * turn would fall into one undo group. The last tests check that layer handlers register their own
 * reverse step, and on which manager.
 */
#include "ImageModelTestSupport.h"

#include "model/IMRootLayer.h"
#include "model/ZVColor.h"
#include "model/ZVLayerUndoHolder.h"
#include "model/ZVLayerUndoHolderGroup.h"

#include <gtest/gtest.h>

namespace ZVDocumentUndoTest {

using imagemodeltest::bitmapLayer;
using imagemodeltest::fillCanvasRect;
using imagemodeltest::pixelAtCanvas;
using layertest::Pixel;

namespace {

// The components are stored blue first: 255 in the third place is red, in the first place blue.
constexpr Pixel red{0, 0, 255, 255};
constexpr Pixel blue{255, 0, 0, 255};
constexpr Pixel grey{128, 128, 128, 255};

class ZVDocumentUndoTest : public imagemodeltest::ImageModelFixture {
protected:
    ZVUndoManager& manager() { return *document._realUndoManager(); }

    // One change of the document, as a command makes it: a step in its own turn.
    void change(const QString& name = "Change")
    {
        registerStep(name);
        endTurn();
    }
    // A handler that registers itself again, as undo handlers do.
    void registerStep(const QString& name)
    {
        // When the handler runs during an undo, registering again creates the redo step, and the
        // other way round. A step can therefore be undone and redone any number of times, and
        // keeps its name.
        manager().registerUndoWithTarget(this, [this, name] { registerStep(name); });
        manager().setActionName(name);
    }

    imagemodeltest::TestDocument document;
};

} // namespace

TEST_F(ZVDocumentUndoTest, WhichUndoManagerTheDocumentAnswers)
{
    // Two further managers that can stand in for the document's own. The cases switch them on in
    // combinations to show the order of precedence.
    ZVUndoManager transform;
    ZVUndoManager quickMask;
    struct Case {
        const char* what;
        bool textEditing;
        bool transformActive;
        bool quickMaskMode;
        platform::UndoManager* expected;
    };
    const Case cases[] = {
        {"its own", false, false, false, document._realUndoManager()},
        {"quick mask", false, false, true, &quickMask},
        {"transform before quick mask", false, true, true, &transform},
        {"none while text is edited", true, true, true, nullptr},
    };
    for (const Case& c : cases) {
        document.textEditing = c.textEditing;
        document.transformManager = c.transformActive ? &transform : nullptr;
        document.quickMaskManager = c.quickMaskMode ? &quickMask : nullptr;
        EXPECT_EQ(document.undoManager(), c.expected) << c.what;
        // The document stays the delegate of its own manager even while it answers with another
        // one or with none.
        EXPECT_EQ(document._realUndoManager()->delegate(), &document);
    }
}

TEST_F(ZVDocumentUndoTest, ChangeCountTable)
{
    // One change type and the state expected right after it, so a case is a running sequence and
    // not a list of separate checks.
    struct Step {
        std::int64_t type;
        std::int64_t count;
        std::int64_t clean;
        bool edited;
    };
    struct Case {
        const char* what;
        bool redoFirst;
        std::vector<Step> steps;
    };
    // Types 0 and 10001 add 1, type 1 takes 1 away, type 10000 adds 500, and type 2 makes the
    // current count the clean one. In the third case the save is at 1 and an undo goes to 0; a new
    // change brings the count back to 1, but with different content, so the clean value becomes
    // -999 and the document stays edited.
    const Case cases[] = {
        {"done and undone", false, {{0, 1, 0, true}, {1, 0, 0, false}}},
        {"saved", false, {{0, 1, 0, true}, {2, 1, 1, false}, {10001, 2, 1, true}}},
        {"back to the saved count by a new change", false, {{0, 1, 0, true}, {2, 1, 1, false}, {1, 0, 1, true},
                                                             {0, 1, -999, true}, {1, 0, -999, true}}},
        {"after a redo the clean value holds", true, {{0, 1, 1, false}}},
        {"table edits", false, {{10000, 500, 0, true}}},
        {"unknown type", false, {{3, 0, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        imagemodeltest::TestDocument fresh;
        // Sets up a count of 0 below a clean value of 1, as after saving and undoing once.
        if (c.redoFirst) {
            fresh.zanvoraUpdateChangeCount(2);
            fresh.zanvoraUpdateChangeCount(10001); // count 1
            fresh.zanvoraUpdateChangeCount(2);     // clean 1
            fresh.zanvoraUpdateChangeCount(1);     // count 0
            // Tells the document that the next change of type 0 comes from a redo. It leads back
            // to the saved content, so the clean value must survive.
            fresh._didRedo();
        }
        for (const Step& step : c.steps) {
            fresh.zanvoraUpdateChangeCount(step.type);
            EXPECT_EQ(fresh.documentChangeCount(), step.count) << step.type;
            EXPECT_EQ(fresh.documentCleanStateValue(), step.clean) << step.type;
            EXPECT_EQ(fresh.isDocumentEdited(), step.edited) << step.type;
            EXPECT_EQ(fresh.editedStates.back(), step.edited) << "the windows were told";
        }
    }

    // With equal counts, a document without a file asks how it was opened.
    imagemodeltest::TestDocument untitled;
    // Both counts are 0 here. createdNewOnOpen makes such a document edited, and an existing file
    // makes it unedited again.
    EXPECT_FALSE(untitled.isDocumentEdited());
    untitled.createdNewOnOpen = true;
    EXPECT_TRUE(untitled.isDocumentEdited());
    untitled.fileExists = true;
    EXPECT_FALSE(untitled.isDocumentEdited());
}

TEST_F(ZVDocumentUndoTest, AnUnknownChangeTypeIsLogged)
{
    testing::internal::CaptureStderr();
    document.zanvoraUpdateChangeCount(3);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Unknow change type: 3"), std::string::npos) << log;
    // An unknown type must not move the count either.
    EXPECT_EQ(document.documentChangeCount(), 0);
}

TEST_F(ZVDocumentUndoTest, UndoingBackToTheSaveMakesTheDocumentClean)
{
    // Each menu command is its own turn of the event loop.
    const auto undo = [this] {
        manager().undo();
        endTurn();
    };
    const auto redo = [this] {
        manager().redo();
        endTurn();
    };

    // Takes the count to 1 with the clean value at 0; undoing brings them together again.
    change("Fill");
    EXPECT_TRUE(document.isDocumentEdited());
    undo();
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_EQ(document.tips.back(), "Undo Fill");

    // Saved after two changes; one undone and redone: clean again.
    change("A");
    change("B");
    // The save records a count of 2. The undo goes to 1 and the redo back to 2, which is clean.
    document.zanvoraUpdateChangeCount(2);
    EXPECT_FALSE(document.isDocumentEdited());
    undo();
    EXPECT_TRUE(document.isDocumentEdited());
    redo();
    EXPECT_EQ(document.tips.back(), "Redo B");
    EXPECT_FALSE(document.isDocumentEdited());

    // Undo past the save, then a new change: the save cannot be reached again.
    undo();
    // The undo left the count at 1, so this change brings it back to 2, the number of the save,
    // with other content. The clean value has to become unreachable, or the document would pass
    // for saved.
    change("C");
    EXPECT_EQ(document.documentCleanStateValue(), ZVDocumentUndo::kUnreachableCleanState);
    EXPECT_TRUE(document.isDocumentEdited());
    // Two undos bring the count to 0, which is still edited, as no count matches now. A new save
    // at 0 makes it clean.
    undo();
    undo();
    EXPECT_TRUE(document.isDocumentEdited());
    document.zanvoraUpdateChangeCount(2);
    EXPECT_FALSE(document.isDocumentEdited());
}

TEST_F(ZVDocumentUndoTest, OtherManagersDoNotCount)
{
    ZVUndoManager quickMask;
    document.quickMaskManager = &quickMask;
    ASSERT_EQ(document.undoManager(), &quickMask);
    // The handler is empty, since all that matters is that a step is made and undone on the other
    // manager. Neither the document's count nor its tips may react.
    quickMask.registerUndoWithTarget(this, [] {});
    endTurn();
    quickMask.undo();
    EXPECT_EQ(document.documentChangeCount(), 0);
    EXPECT_TRUE(document.tips.empty());
}

TEST_F(ZVDocumentUndoTest, ActionTipNamesTheStep)
{
    change("Crop");
    manager().undo();
    // Compares the whole list, so registering the step must not have produced a tip of its own.
    EXPECT_EQ(document.tips, std::vector<QString>{"Undo Crop"});
    manager().redo();
    EXPECT_EQ(document.tips.back(), "Redo Crop");

    // With an empty name the tip is the bare verb, without a trailing space.
    change("");
    manager().undo();
    EXPECT_EQ(document.tips.back(), "Undo") << "a step without a name";
}

TEST_F(ZVDocumentUndoTest, DefaultHandlerCapturesTheWholeLayerForRedo)
{
    // It is not passed to anything, yet it receives the thumbnail requests checked below, so it
    // has to be alive while undo runs.
    imagemodeltest::StandInLayersPalette palette;
    auto layer = bitmapLayer(8, 8, red);
    // Saves the 2 by 2 square before it is painted over; afterwards the red pixels would be gone.
    auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer, {1, 1, 2, 2});
    holder->setActionName("Brush");
    fillCanvasRect(*layer, 1, 1, 2, 2, blue);
    document.registerDefaultUndoActionWithHolder(holder, "Brush");
    endTurn();

    // Cleared so that the check below shows the undo itself marking the layer dirty.
    layer->setDirty(false);
    manager().undo();
    EXPECT_EQ(pixelAtCanvas(*layer, 1, 1), red);
    EXPECT_TRUE(layer->isDirty());
    EXPECT_EQ(document.imageChanges, 1);
    ASSERT_EQ(palette.thumbnailRequests.size(), 1u);
    EXPECT_EQ(palette.thumbnailRequests.front(), IMLayerList{layer});
    EXPECT_EQ(manager().redoActionName(), "Brush");

    // The redo step holds the whole layer as it was before the undo.
    fillCanvasRect(*layer, 6, 6, 1, 1, grey);
    manager().redo();
    EXPECT_EQ(pixelAtCanvas(*layer, 1, 1), blue);
    // This pixel lies outside the 2 by 2 square of the first holder. A redo step limited to that
    // square would have left it grey.
    EXPECT_EQ(pixelAtCanvas(*layer, 6, 6), red);
    EXPECT_EQ(manager().undoActionName(), "Brush");
}

TEST_F(ZVDocumentUndoTest, GroupHandlerRestoresEveryLayer)
{
    imagemodeltest::StandInLayersPalette palette;
    auto a = bitmapLayer(4, 4, red, {}, "A");
    auto b = bitmapLayer(4, 4, red, {}, "B");
    // The group must be made before the fills, as it keeps the layers' state at this moment.
    auto group = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers({a, b});
    fillCanvasRect(*a, 0, 0, 4, 4, blue);
    fillCanvasRect(*b, 0, 0, 4, 4, blue);
    document.registerDefaultUndoGroupActionWithHolder(group, "Clear");
    endTurn();

    manager().undo();
    EXPECT_EQ(pixelAtCanvas(*a, 3, 3), red);
    EXPECT_EQ(pixelAtCanvas(*b, 3, 3), red);
    // Both layers are refreshed in a single request, in the order of the group.
    EXPECT_EQ(palette.thumbnailRequests.back(), (IMLayerList{a, b}));
    // The redo brings back the blue of both layers, so the undo must have saved the two before it
    // restored them.
    manager().redo();
    EXPECT_EQ(pixelAtCanvas(*a, 3, 3), blue);
    EXPECT_EQ(pixelAtCanvas(*b, 3, 3), blue);
    EXPECT_EQ(manager().undoActionName(), "Clear");
}

TEST_F(ZVDocumentUndoTest, TheModelRegistersOnTheDocumentsManagerInCharge)
{
    auto model = makeShownModel(&document);
    model->newImageWithSize({4, 4}, 72, 1, ZVColor::colorWithRed(1, 0, 0, 1).get(), false);
    auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(model->layersList().front());

    ZVUndoManager transform;
    // Put in charge after the image was created, so the step registered next has to go by the
    // manager that answers at that moment.
    document.transformManager = &transform;
    model->registerDefaultUndoWithActionNameUndoHolder("Move", ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer),
                                                       false);
    endTurn();
    EXPECT_TRUE(transform.canUndo());
    // The document's own manager stays empty and its count at 0, so a step made during a transform
    // does not mark the document as edited.
    EXPECT_FALSE(manager().canUndo());
    EXPECT_EQ(document.documentChangeCount(), 0);
}

}  // namespace ZVDocumentUndoTest
