// The New Layer sheet, opened by the Layer menu's command on the document
// window and driven with QTest: its name, opacity and blend mode, where the
// layer goes and what is selected after, Cancel, the undo step, and a sheet
// whose document the palette no longer shows.

#include "LayersPaletteTestSupport.h"

#include "app/ZVApplicationDelegate.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "layers_palette/ZVLayersShellService.h"

#include <QTest>

namespace ZVNewLayerSheetTest {

namespace {

using layerspalettetest::LayersCommandsFixture;
using LayerList = ZVLayersController::LayerList;
using windowtest::TestApplication;

// Surrounds the palette fixture with an application delegate and an installed layers service, so
// the command travels from the Layer menu's entry point down to the sheet. The helpers find
// controls by object name and then click or type in them.
class ZVNewLayerSheetTest : public LayersCommandsFixture {
protected:
    void SetUp() override
    {
        // A skip in the base SetUp() ends just that function, so it has to be asked for here.
        // Without the return the delegate would be built on a half-prepared fixture.
        LayersCommandsFixture::SetUp();
        if (IsSkipped())
            return;
        ZVShellService<ZVShellLayers>::install(&service);
        delegate = std::make_unique<ZVApplicationDelegate>();
    }
    void TearDown() override
    {
        // Taken down in reverse: the delegate goes while its service is still installed, and the
        // installed pointer is cleared before the member it points to is destroyed.
        delegate.reset();
        ZVShellService<ZVShellLayers>::install(nullptr);
        LayersCommandsFixture::TearDown();
    }

    // Layer > New Layer... on the shown document; answers the sheet on its window.
    QWidget* openSheet(const Document& doc)
    {
        // The sheet is read back from the window, so a command that opened none gives null and the
        // caller's ASSERT_TRUE stops the test.
        delegate->performLayerCommand(QStringLiteral("layerNew:"), nullptr);
        return ZVApplication::sharedApplication()->attachedSheet(doc.controller->window());
    }
    template <class Widget>
    static Widget* part(QWidget* sheet, const char* name)
    {
        return sheet ? sheet->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
    }
    static void press(QWidget* sheet, const char* button)
    {
        auto* control = part<UmbraButton>(sheet, button);
        // A failed ASSERT_TRUE leaves press() alone, not the calling test, which runs on to its
        // next expectation.
        ASSERT_TRUE(control);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    static void typeName(QWidget* sheet, const QString& name)
    {
        auto* field = part<UmbraTextField>(sheet, "newLayerName");
        // The old text is deleted first, so an empty name leaves the field empty instead of
        // keeping the suggestion.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, name);
    }
    static QStringList names(const IMGroupLayer& group)
    {
        QStringList list;
        for (const auto& layer : group.sublayers())
            list.append(layer->name());
        return list;
    }

    ZVLayersShellService service;
    std::unique_ptr<ZVApplicationDelegate> delegate;
};

TEST_F(ZVNewLayerSheetTest, TheSheetOffersTheNextFreeNameAndRefusesAnEmptyOne)
{
    Document doc = showOnPalette({bitmap("Untitled Layer"), bitmap("Untitled Layer 2"), bitmap("b")});
    QWidget* sheet = openSheet(doc);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(part<UmbraTextField>(sheet, "newLayerName")->stringValue(), "Untitled Layer 3");
    EXPECT_EQ(part<UmbraTextField>(sheet, "newLayerOpacityField")->stringValue(), "100%");
    EXPECT_EQ(part<UmbraSlider>(sheet, "newLayerOpacitySlider")->doubleValue(), 100);
    EXPECT_EQ(part<UmbraPopUpButton>(sheet, "newLayerBlendsPopUp")->indexOfSelectedItem(), 0);

    typeName(sheet, QString());
    // The counter is static and may already hold beeps from before, so the press is measured
    // against its value at this point.
    const int beeps = TestApplication::beeps;
    press(sheet, "newLayerOK");
    EXPECT_EQ(TestApplication::beeps, beeps + 1);
    EXPECT_EQ(ZVApplication::sharedApplication()->attachedSheet(doc.controller->window()), sheet);
    EXPECT_EQ(names(doc.root()).size(), 3);
    EXPECT_FALSE(undo->canUndo());
    press(sheet, "newLayerCancel");
}

TEST_F(ZVNewLayerSheetTest, TheFieldShowsTheSlidersIntegerPart)
{
    Document doc = showOnPalette({bitmap("a")});
    QWidget* sheet = openSheet(doc);
    ASSERT_TRUE(sheet);
    auto* slider = part<UmbraSlider>(sheet, "newLayerOpacitySlider");
    auto* field = part<UmbraTextField>(sheet, "newLayerOpacityField");
    // The clicks land near the left end, at a third and just past the middle. The expected text is
    // built from the slider's own value, so the test needs no knowledge of how a pixel maps to a
    // percentage.
    for (int x : {2, slider->width() / 3, slider->width() / 2 + 1}) {
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
        EXPECT_EQ(field->stringValue(), QStringLiteral("%1%").arg(int(slider->doubleValue())));
    }
    // Cut to the integer, never rounded.
    slider->setDoubleValue(37.8);
    // The action is sent by hand after a value set in code. Rounding 37.8 would show 38%.
    slider->sendAction();
    EXPECT_EQ(field->stringValue(), "37%");
    press(sheet, "newLayerCancel");
}

TEST_F(ZVNewLayerSheetTest, TheLayerTakesTheFirstSelectedRowsPlaceAndIsSelectedAlone)
{
    auto a = bitmap("a"), x = bitmap("x"), y = bitmap("y");
    auto g = group("g", {x, y});
    Document doc = showOnPalette({a, g, bitmap("b")});
    outline().expandItem(*g);
    select({y, a});
    // With g open the rows are a 0, g 1, x 2, y 3 and b 4, so y and a come back as 0 and 3, in row
    // order and not in the order given to select().
    ASSERT_EQ(palette->selectionIndexes(), (QList<qint64>{0, 3}));
    QWidget* sheet = openSheet(doc);
    ASSERT_TRUE(sheet);
    typeName(sheet, "Sky");
    part<UmbraSlider>(sheet, "newLayerOpacitySlider")->setDoubleValue(40);
    auto* blends = part<UmbraPopUpButton>(sheet, "newLayerBlendsPopUp");
    const int blend = 40;
    ASSERT_TRUE(blends->selectItemWithTag(blend));
    press(sheet, "newLayerOK");
    EXPECT_EQ(ZVApplication::sharedApplication()->attachedSheet(doc.controller->window()), nullptr);

    // Row 0 is the first selected one, so Sky lands before a in the root even though y, inside g,
    // was selected too.
    EXPECT_EQ(names(doc.root()), (QStringList{"Sky", "a", "g", "b"}));
    const auto sky = doc.root().sublayers()[0];
    EXPECT_TRUE(sky->isBitmapLayer());
    EXPECT_EQ(sky->opacity(), 40);
    EXPECT_EQ(sky->compositeOperator(), blend);
    EXPECT_EQ(palette->selectedLayersForPropertiesChangingList(), LayerList{sky});
    endTurn();
    EXPECT_EQ(undo->undoActionName(), "New Layer");

    // Inside an open group, before the selected child.
    select({y});
    // Sky pushed y down to row 4, but among the children of g its index is still 1, and that is
    // where Cloud goes.
    sheet = openSheet(doc);
    typeName(sheet, "Cloud");
    press(sheet, "newLayerOK");
    EXPECT_EQ(names(*g), (QStringList{"x", "Cloud", "y"}));
    EXPECT_EQ(palette->selectedLayerForPropertiesChanging()->name(), "Cloud");
    EXPECT_EQ(palette->selectionIndexes().size(), 1);
}

TEST_F(ZVNewLayerSheetTest, WithNoSelectedRowTheLayerGoesWhereRowZeroWas)
{
    Document doc = showOnPalette({bitmap("a"), bitmap("b")});
    // The empty set clears whatever row showing the document may have selected, and the assertion
    // below guards that precondition.
    outline().selectRowIndexes({});
    ASSERT_TRUE(palette->selectionIndexes().isEmpty());
    QWidget* sheet = openSheet(doc);
    ASSERT_TRUE(sheet);
    press(sheet, "newLayerOK");
    EXPECT_EQ(names(doc.root()), (QStringList{"Untitled Layer", "a", "b"}));
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{0});
}

TEST_F(ZVNewLayerSheetTest, CancelAddsNothing)
{
    Document doc = showOnPalette({bitmap("a")});
    QWidget* sheet = openSheet(doc);
    ASSERT_TRUE(sheet);
    press(sheet, "newLayerCancel");
    endTurn();
    EXPECT_EQ(ZVApplication::sharedApplication()->attachedSheet(doc.controller->window()), nullptr);
    EXPECT_EQ(names(doc.root()), QStringList{"a"});
    EXPECT_FALSE(undo->canUndo());
    // And it opens again.
    EXPECT_TRUE(openSheet(doc));
    press(ZVApplication::sharedApplication()->attachedSheet(doc.controller->window()), "newLayerCancel");
}

TEST_F(ZVNewLayerSheetTest, UndoingRemovesTheLayerAndRestoresTheSelectionAndOpenGroups)
{
    auto x = bitmap("x"), a = bitmap("a");
    auto g = group("g", {x});
    Document doc = showOnPalette({g, a});
    outline().expandItem(*g);
    select({x});
    QWidget* sheet = openSheet(doc);
    ASSERT_TRUE(sheet);
    press(sheet, "newLayerOK");
    endTurn();
    ASSERT_EQ(names(*g), (QStringList{"Untitled Layer", "x"}));
    // The group and the selection are changed after the insertion, so undo has to bring back the
    // state from before the command. If it left the palette alone, g would stay closed and a
    // selected.
    outline().collapseItem(*g);
    select({a});

    undo->undo();
    EXPECT_EQ(names(*g), QStringList{"x"});
    EXPECT_TRUE(outline().isItemExpanded(*g));
    EXPECT_EQ(palette->selectedLayersForPropertiesChangingList(), LayerList{x});
    EXPECT_EQ(undo->redoActionName(), "New Layer");
}

TEST_F(ZVNewLayerSheetTest, ASheetWhoseDocumentIsNoLongerShownPutsTheLayerOnTopAndLeavesThePaletteAlone)
{
    auto a = bitmap("a"), b = bitmap("b");
    Document first = showOnPalette({a, b});
    select({b});
    QWidget* sheet = openSheet(first);
    ASSERT_TRUE(sheet);
    auto c = bitmap("c"), d = bitmap("d");
    // The second document is shown while the first one's sheet is still open, so at OK the sheet
    // and the palette belong to different documents.
    Document second = makeLayeredDocument({c, d});
    show(second);
    select({d});
    typeName(sheet, "Late");
    press(sheet, "newLayerOK");
    // Although b was selected when the sheet opened, Late goes before a: the palette's rows now
    // belong to the other document and cannot place it, so it goes to index 0.
    EXPECT_EQ(names(first.root()), (QStringList{"Late", "a", "b"}));
    EXPECT_EQ(names(second.root()), (QStringList{"c", "d"}));
    EXPECT_EQ(palette->currentDocument(), second.document);
    EXPECT_EQ(palette->selectedLayersForPropertiesChangingList(), LayerList{d});
}

} // namespace

}  // namespace ZVNewLayerSheetTest
