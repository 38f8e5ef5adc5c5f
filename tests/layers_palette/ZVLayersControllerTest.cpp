// The palette's controls after a selection change, floating content, the
// selection announcement, selecting layers, the next and previous visible
// layer, and the dictionary each row draws from.

#include "RenderedTextLayer.h"
#include "LayersPaletteTestSupport.h"

#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "layers_palette/ZVLayersButton.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/ZVTextToolInterface.h"
#include "platform/NotificationCenter.h"
#include "tools/ZVToolsController.h"

namespace ZVLayersControllerTest {

namespace {

using layerspalettetest::LayersPaletteFixture;
using LayerList = ZVLayersController::LayerList;

class ZVLayersControllerTest : public LayersPaletteFixture {};

// Gives -1 when the popup has no selected item, which matches none of the tags in the table.
int selectedBlendTag(const ZVLayersController& palette)
{
    const ZVMenuItem* item = palette.blendsPopUp()->popUpCell()->selectedItem();
    return item ? item->tag : -1;
}

// A negative index means that the menu has no item with the tag.
bool offersPassThrough(const ZVLayersController& palette)
{
    return palette.blendsPopUp()->popUpCell()->indexOfItemWithTag(63) >= 0;
}

// The cases select different rows of one document and read the controls after each. Where the
// selected layers disagree, the text becomes "--%", the slider goes to 100 and the blend falls
// back to 39: rows 0 and 1 have 50 and 80 percent with blends 39 and 40.
TEST_F(ZVLayersControllerTest, ControlsShowTheSelectedLayersOpacityBlendAndPreservation)
{
    auto at50 = bitmap("50", 50, 39);
    auto at80 = bitmap("80", 80, 40);
    auto alsoAt50 = bitmap("also 50", 50, 39);
    alsoAt50->setPreserveTransparency(true);
    auto groupA = group("group A", {});
    auto groupB = group("group B", {}); // groups pass through (63) by default
    groupB->setOpacity(70);
    auto doc = makeLayeredDocument({at50, at80, alsoAt50, groupA, groupB});
    show(doc);

    // Pass through is expected just where the selection holds nothing but groups. Preservation is
    // enabled once a layer that is not a group is selected, and it is on only if the whole
    // selection preserves: rows 0 and 2 give state 0 although row 2 preserves.
    struct Case {
        const char* name;
        QList<qint64> rows;
        QString text;
        double slider;
        int blendTag;
        bool passThrough;
        bool preserveEnabled;
        int preserveState;
    };
    const std::vector<Case> cases = {
        {"50 and 80", {0, 1}, "--%", 100, 39, false, true, 0},
        {"two at 50", {0, 2}, "50%", 50, 39, false, true, 0},
        {"one at 80", {1}, "80%", 80, 40, false, true, 0},
        {"one preserving", {2}, "50%", 50, 39, false, true, 1},
        {"groups only", {3, 4}, "--%", 100, 63, true, false, 0},
        {"one group", {4}, "70%", 70, 63, true, false, 0},
        {"a group and a layer", {2, 3}, "--%", 100, 39, false, true, 0},
        {"none", {}, "--%", 100, 39, false, false, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        palette->setSelectedIndexes(test.rows);
        // The empty case clears the outline itself, so it does not depend on what
        // setSelectedIndexes() makes of an empty list.
        if (test.rows.isEmpty())
            palette->layersOutlineView()->clearSelection();
        EXPECT_EQ(palette->opacityTextField()->text(), test.text);
        EXPECT_EQ(palette->opacitySlider()->doubleValue(), test.slider);
        EXPECT_EQ(selectedBlendTag(*palette), test.blendTag);
        EXPECT_EQ(offersPassThrough(*palette), test.passThrough);
        EXPECT_EQ(palette->preserveTransparencyButton()->isEnabled(), test.preserveEnabled);
        EXPECT_EQ(palette->preserveTransparencyButton()->state(), test.preserveState);
        EXPECT_EQ(palette->blendsPopUp()->isEnabled(), !test.rows.isEmpty());
        EXPECT_EQ(palette->opacitySlider()->isEnabled(), !test.rows.isEmpty());
        // Adding a layer needs a document but no selection, so this is expected in the empty case
        // too.
        EXPECT_TRUE(palette->addLayerButton()->isEnabled());
    }
}

TEST_F(ZVLayersControllerTest, FloatingContentIsCommittedWhenAnotherLayerIsChosen)
{
    auto a = bitmap("A");
    auto b = bitmap("B");
    auto doc = makeLayeredDocument({a, b});
    show(doc);
    palette->setSelectedIndexes({0});
    // Puts floating content into the selection and attaches it to the layer in row 0, which is
    // selected already.
    doc.selection->content = IMSelectionMoveLayer::create();
    doc.selection->attached = a;
    // Choosing the same row again must leave the content floating; only the move to row 1 below
    // commits it, and just once.
    palette->setSelectedIndexes({0});
    EXPECT_EQ(doc.selection->commits, 0);
    EXPECT_TRUE(doc.selection->hasSelectionContent());
    palette->setSelectedIndexes({1});
    EXPECT_EQ(doc.selection->commits, 1);
    EXPECT_FALSE(doc.selection->hasSelectionContent());
}

TEST_F(ZVLayersControllerTest, EverySelectionChangeIsAnnouncedWithTheDocument)
{
    auto doc = makeLayeredDocument({bitmap("A"), bitmap("B")});
    show(doc);
    std::vector<const void*> objects;
    auto& center = platform::NotificationCenter::defaultCenter();
    // No particular object is asked for, so the announcement about the document and the later one
    // without a document both arrive.
    const auto token = center.addObserver(ZVLayersController::layerSelectionChangedNotification, nullptr,
                                          [&](const platform::Notification& n) { objects.push_back(n.object); });
    palette->setSelectedIndexes({1});
    // Taking the main window away also changes the selection, and that announcement carries a null
    // object.
    palette->setMainWindow(nullptr);
    // The observer writes to a local vector, so it is removed before the assertion below can end
    // the test.
    center.removeObserver(token);
    // Further announcements in between are allowed; just the first and the last are pinned down.
    ASSERT_GE(objects.size(), 2u);
    EXPECT_EQ(objects.front(), doc.document);
    EXPECT_EQ(objects.back(), nullptr);
    EXPECT_FALSE(palette->addLayerButton()->isEnabled());
}

// Counts what the palette asks of the text tool while it is installed.
class RecordingTextTool : public ZVTextToolInterface {
public:
    // Remembers the tool that was installed before it takes its place, and the destructor puts
    // that one back. Nested instances must therefore be destroyed in reverse order, as scopes do.
    RecordingTextTool() : m_previous(installed()) { install(this); }
    ~RecordingTextTool() override { install(m_previous); }
    void TT_Action_CommitCurrentEditingWithESC() override { ++commits; }
    void TT_updateFontPanelsWithSelectedLayers() override { ++refreshes; }
    int commits = 0;
    int refreshes = 0;

private:
    ZVTextToolInterface* m_previous;
};

TEST_F(ZVLayersControllerTest, ARowChangeCommitsTheTextEditUnlessToldNotToAndRefreshesTheTextOptions)
{
    // Called for its effect alone, so that the shared tools controller exists before the rows
    // change.
    ZVToolsController::sharedInstance();
    auto doc = makeLayeredDocument({bitmap("A"), bitmap("B")});
    show(doc);
    palette->setSelectedIndexes({0});
    // The cases follow on from each other. Row 0 is selected at the start, the first case moves to
    // row 1, the second chooses row 1 again and the third goes back to row 0.
    struct Case {
        const char* name;
        bool ignoreCommit;
        QList<qint64> rows;
        int commits;
    };
    const Case cases[] = {
        {"another row", false, {1}, 1},
        {"the same row", false, {1}, 0},
        {"another row while the text tool asks for no commit", true, {0}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new recorder for each case starts the counts at zero and is uninstalled when the pass
        // ends.
        RecordingTextTool textTool;
        palette->TT_setIgnoreSelectionChangeCommit(test.ignoreCommit);
        palette->setSelectedIndexes(test.rows);
        EXPECT_EQ(textTool.commits, test.commits);
        // The text options are refreshed even when the row stays the same or the commit is held
        // back; how many times is left open.
        EXPECT_GE(textTool.refreshes, 1);
    }
    palette->TT_setIgnoreSelectionChangeCommit(false);
}

TEST_F(ZVLayersControllerTest, SelectingLayersFindsTheirRowsAndKeepsTheSelectionWhenNoneIsFound)
{
    auto a = bitmap("A");
    auto b = bitmap("B");
    auto maskOfB = addMask(b);
    auto elsewhere = bitmap("elsewhere");
    auto doc = makeLayeredDocument({a, b});
    show(doc);
    // A mask has no row of its own, so it stands for the layer that owns it, here B in row 1.
    palette->selectLayers({maskOfB});
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{1});
    palette->selectLayers({elsewhere});
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{1});
    // B is named twice, by itself and through its mask, and out of order. The result is still rows
    // 0 and 1, once each and ascending.
    palette->selectLayers({b, a, maskOfB});
    EXPECT_EQ(palette->selectionIndexes(), (QList<qint64>{0, 1}));
}

// The rows are top 0, hidden 1 and bottom 2. Going next from 2 lands on 0, past the hidden row,
// and going previous lands on 2 again. At either end the call answers false.
TEST_F(ZVLayersControllerTest, NextAndPreviousVisibleLayerSkipHiddenRowsAndStopAtTheEnds)
{
    auto top = bitmap("top");
    auto hidden = bitmap("hidden");
    hidden->setVisible(false);
    auto bottom = bitmap("bottom");
    auto doc = makeLayeredDocument({top, hidden, bottom});
    show(doc);
    palette->setSelectedIndexes({2});
    // Next goes up the list, towards the top of the stack.
    EXPECT_TRUE(palette->selectNextVisibleLayer());
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{0});
    EXPECT_FALSE(palette->selectNextVisibleLayer());
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{0});
    EXPECT_TRUE(palette->selectPreviousVisibleLayer());
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{2});
    EXPECT_FALSE(palette->selectPreviousVisibleLayer());
    // With the visible-only argument false, the step from the bottom layer stops at the hidden row
    // 1.
    EXPECT_TRUE(palette->selectPreviousOrNextLayersAndIncludeVisibleOnly(false, 1, {bottom}));
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{1});
}

// The document holds one layer for each kind of row, and the table names the flags that must read
// "Y" for it. The test also checks what the outline asks of the palette as its data source: column
// values, children and whether an item expands.
TEST_F(ZVLayersControllerTest, RowsObjectValuesAndRowDictionariesOfEachLayerKind)
{
    auto plain = bitmap("plain");
    auto preserving = bitmap("preserving");
    preserving->setPreserveTransparency(true);
    preserving->setIsClippingMaskLayer(true);
    auto masked = bitmap("masked");
    addMask(masked, true);
    masked->setIsEditingMask(true);
    auto text = RenderedTextLayer::initWithSize({4, 4}, "text");
    auto linkedA = bitmap("linked A");
    auto linkedB = bitmap("linked B");
    // Hiding one linked layer gives the "visible" column a false value to report.
    linkedB->setVisible(false);
    auto link = ZVLinkedLayersGroup::newGroup();
    link->addLayers({linkedA, linkedB});
    auto folder = group("folder", {bitmap("inside")});
    auto doc = makeLayeredDocument({plain, preserving, masked, text, linkedA, linkedB, folder});
    show(doc);
    palette->setSelectedIndexes({0});

    struct Case {
        IMBaseLayer::Pointer layer;
        QStringList yesKeys;
        bool visible;
        bool expandable;
    };
    const std::vector<Case> cases = {
        {plain, {}, true, false},
        {preserving, {"preserveTransparency", "isClippingMaskLayer"}, true, false},
        {masked, {"hasLayerMask", "isMaskLinkedWithLayer", "isEditingMask", "isLayerMaskVisible"}, true, false},
        {text, {"isTextLayer"}, true, false},
        {linkedA, {}, true, false},
        {linkedB, {}, false, false},
        {folder, {}, true, true},
    };
    const QStringList flags = {"isTextLayer",  "preserveTransparency",  "isClippingMaskLayer", "hasLayerMask",
                               "isMaskLinkedWithLayer", "isEditingMask", "isLayerMaskVisible"};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.layer->name().toStdString());
        EXPECT_EQ(palette->outlineViewObjectValueForTableColumn("cell", *test.layer).toString(), test.layer->name());
        EXPECT_EQ(palette->outlineViewObjectValueForTableColumn("name", *test.layer).toString(), test.layer->name());
        EXPECT_EQ(palette->outlineViewObjectValueForTableColumn("visible", *test.layer).toBool(), test.visible);
        // The thumbnail column gives an invalid QVariant, so a picture cannot be had this way.
        EXPECT_FALSE(palette->outlineViewObjectValueForTableColumn("thumbnail", *test.layer).isValid());
        EXPECT_EQ(palette->outlineViewIsItemExpandable(*test.layer), test.expandable);
        const QVariantMap row = palette->rowDictionaryForLayer(test.layer);
        EXPECT_EQ(row.value("name").toString(), test.layer->name());
        EXPECT_EQ(row.value("layer").value<IMBaseLayer::Pointer>(), test.layer);
        EXPECT_TRUE(row.contains("thumbnailSize"));
        // Goes through the full list of flags, not just those named in the case, so a stray "Y"
        // fails as well. A missing key reads as an empty string and counts as no.
        for (const QString& flag : flags)
            EXPECT_EQ(row.value(flag).toString() == "Y", test.yesKeys.contains(flag)) << flag.toStdString();
        // Row 0, the plain layer, is selected during this loop, so even the two linked layers go
        // without the key.
        EXPECT_FALSE(row.contains("isLinked"));
    }
    // "isLinked" only while a member of the set is selected.
    palette->setSelectedIndexes({4});
    EXPECT_TRUE(palette->rowDictionaryForLayer(linkedB).value("isLinked").toBool());
    EXPECT_TRUE(palette->rowDictionaryForLayer(linkedA).value("isLinked").toBool());
    EXPECT_FALSE(palette->rowDictionaryForLayer(plain).contains("isLinked"));
    // A null item stands for the root, whose seven children are the layers the document was made
    // with.
    EXPECT_EQ(palette->outlineViewNumberOfChildrenOfItem(nullptr), 7);
    EXPECT_EQ(palette->outlineViewNumberOfChildrenOfItem(folder.get()), 1);
    EXPECT_EQ(palette->outlineViewChild(0, nullptr), plain);
}

} // namespace

}  // namespace ZVLayersControllerTest
