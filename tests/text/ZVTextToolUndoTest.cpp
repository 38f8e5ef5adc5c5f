// The text tool's snapshots of text layers and their undo and redo, the
// colour of text with Edit > Fill, the deselection that starts an edit and
// the tool's menu on the canvas with its two layer commands.

#include "TextToolDocumentFixture.h"

#include "../document/DocumentTestSupport.h"
#include "app/ZVShellServices.h"
#include "model/IMGroupLayer.h"
#include "model/ZVColor.h"
#include "platform/UndoManager.h"
#include "tools/ZVSelectionController.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>

namespace ZVTextToolUndoTest {

using namespace texttest;

namespace {

// The layers palette as the tool asks it: the selection is set by the test;
// reloads and conversions are counted.
class RecordingLayers : public ZVShellLayers {
public:
    // Both queries answer with the same list, so a test sets one member and need not know which of
    // the two the tool asks.
    ZVLayerList selectedLayersForPropertiesChangingWithMasksFiltered() const override { return selected; }
    ZVLayerList selectedLayers() const override { return selected; }
    void reloadTable() override { ++reloads; }
    void TT_rasterizeTextLayers(const ZVLayerList& layers) override { rasterized.push_back(layers); }

    ZVLayerList selected;
    int reloads = 0;
    std::vector<ZVLayerList> rasterized;
};

QColor colorAt(const ZVTT_TextView& view, int position)
{
    QTextCursor cursor(view.textStorage());
    // A cursor reports the format of the character before it, so the colour of character 0 is read
    // with the cursor at 1.
    cursor.setPosition(position + 1);
    return cursor.charFormat().foreground().color();
}

class ZVTextToolUndoTest : public TextToolDocumentTest<RecordingLayers> {
protected:
    ZVSelectionController& selection()
    {
        return *dynamic_cast<ZVSelectionController*>(model().selectionController());
    }
    IMTextLayer_Cadra::Pointer pointText(const QString& html, platform::Point anchor = {100, 120})
    {
        return pointTextLayer(model(), html, anchor);
    }
};

TEST_F(ZVTextToolUndoTest, aRecordHoldsTheLayerWholeAndIsEmptyForLayersWithoutLiveText)
{
    const auto layer = pointText("<span style='font-size:30pt'>Hello</span>");
    layer->TT_setDynamicName("Hello");
    const QVariantMap record = textTool().TT_undoRedo_SaveCurrentInfoForTextLayer(layer);
    // The record holds the shared pointer itself, so a layer stays alive, and can be put back, as
    // long as an undo step keeps its record.
    EXPECT_EQ(record.value("undo_LAYER").value<IMTextLayer_Cadra::Pointer>(), layer);
    EXPECT_EQ(record.value("undo_LAYER_Origin").toPointF(),
              QPointF(layer->TT_getLayerOrigin().x, layer->TT_getLayerOrigin().y));
    EXPECT_EQ(record.value("undo_LAYER_Size").toSizeF(),
              QSizeF(layer->TT_getLayerSize().width, layer->TT_getLayerSize().height));
    // The type is checked and not the value, because a missing key would also read as false.
    EXPECT_EQ(record.value("undo_LAYER_AcceptsDynamicName").typeId(), QMetaType::Bool);
    EXPECT_EQ(record.value("undo_LAYER_DynamicName").toString(), "Hello");
    EXPECT_EQ(record.value("undo_LAYER_OriginalMouseDown").toPointF(), QPointF(100, 120));
    EXPECT_EQ(record.value("undo_TEXTVIEW_Frame").typeId(), QMetaType::QRectF);
    // A clone: later typing leaves the record alone.
    const auto text = record.value("undo_TEXTVIEW_ATTSTRING").value<std::shared_ptr<QTextDocument>>();
    ASSERT_TRUE(text);
    EXPECT_NE(text.get(), layer->TT_getTextView()->textStorage());
    layer->TT_getTextView()->setString("Bye");
    EXPECT_EQ(text->toPlainText(), "Hello");

    layer->TT_setDynamicName("");
    // An empty name is not stored at all; putting such a record back clears the layer's name,
    // which the next test relies on.
    EXPECT_FALSE(textTool().TT_undoRedo_SaveCurrentInfoForTextLayer(layer).contains("undo_LAYER_DynamicName"));

    const auto rasterized = pointText("Flat");
    rasterized->TT_rasterize();
    const auto viewless = IMTextLayer_Cadra::newLayer();
    // A null layer, a rasterized one and one without a text view have no text to record, so the
    // map comes back empty and callers can tell by that.
    for (const IMTextLayer_Cadra::Pointer& empty : {IMTextLayer_Cadra::Pointer(), rasterized, viewless})
        EXPECT_TRUE(textTool().TT_undoRedo_SaveCurrentInfoForTextLayer(empty).isEmpty());
}

TEST_F(ZVTextToolUndoTest, puttingARecordBackEndsWithTheAnchorAtTheRecordedPoint)
{
    const auto layer = boxTextLayer(model(), "Box", {20, 30, 200, 100});
    layer->TT_setOriginalMouseDownPoint({25, 35});
    const QVariantMap record = textTool().TT_undoRedo_SaveCurrentInfoForTextLayer(layer);
    const platform::Point origin = layer->TT_getLayerOrigin();
    // Moved by the origin, then the anchor moved again on its own.
    layer->TT_setLayerOrigin({origin.x + 40, origin.y + 10});
    // The anchor is sent elsewhere on its own. Shifting it back along with the origin, by -40 and
    // -10, would give (260, -5), so it has to be set from the record itself.
    layer->TT_setOriginalMouseDownPoint({300, 5});
    layer->TT_setAcceptsDynamicName(!layer->TT_acceptsDynamicName());
    layer->TT_setDynamicName("moved");

    textTool().TT_undoRedo_SetUndoDict(record, layer);
    EXPECT_EQ(layer->TT_getLayerOrigin(), origin);
    EXPECT_EQ(layer->TT_getOriginalMouseDownPoint(), (platform::Point{25, 35}));
    EXPECT_EQ(layer->TT_acceptsDynamicName(), record.value("undo_LAYER_AcceptsDynamicName").toBool());
    EXPECT_TRUE(layer->TT_getDynamicName().isEmpty());

    // Without a text view nothing changes.
    const auto viewless = IMTextLayer_Cadra::newLayer();
    viewless->TT_setLayerOrigin({7, 8});
    textTool().TT_undoRedo_SetUndoDict(record, viewless);
    EXPECT_EQ(viewless->TT_getLayerOrigin(), (platform::Point{7, 8}));
}

TEST_F(ZVTextToolUndoTest, undoOfAnAddedWordRestoresTheLayerAndRedoBringsTheWordBack)
{
    const auto layer = pointText("<span style='font-size:24pt'>Hello</span>");
    layer->TT_setDynamicName("Hello");
    // The defaulted comparison covers the five members, so one EXPECT_EQ checks text, frame,
    // anchor and name together. A field added here is compared without further code.
    struct State {
        QString text;
        platform::Size size;
        platform::Point origin;
        platform::Point anchor;
        QString name;
        bool operator==(const State&) const = default;
    };
    const auto state = [&] {
        return State{layer->TT_getTextView()->string(), layer->TT_getLayerSize(), layer->TT_getLayerOrigin(),
                     layer->TT_getOriginalMouseDownPoint(), layer->TT_getDynamicName()};
    };
    const State before = state();

    step([&] {
        // Taken before the text changes: the record is the state that undo returns to.
        const QVariantMap record = textTool().TT_undoRedo_SaveCurrentInfoForTextLayer(layer);
        QTextCursor cursor(layer->TT_getTextView()->textStorage());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(" world");
        layer->TT_setDynamicName("Hello world");
        // Measures the layer again after the insertion; the size has to follow the longer text, or
        // the guard below stops the test.
        textTool()._private_textDidChanged_inTextLayer(layer, true);
        // The record is captured by value, because the registered action outlives this block.
        undo().registerUndoWithTarget(&textTool(), [record] { textTool().TT_undoRedo_Action(record); });
        undo().setActionName("Edit Text Layer");
    });
    const State after = state();
    // If the word had not changed the size, a restored size would prove nothing.
    ASSERT_NE(after.size, before.size);

    // An edit under way is committed first.
    const auto edited = pointText("Other");
    edited->TT_setIsEditing(true);
    textTool().TT_setCurrentTextLayer(edited);
    undo().undo();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(textTool().TT_getCurrentTextLayer(), nullptr);
    EXPECT_FALSE(edited->TT_isEditing());
    EXPECT_EQ(m_layers.reloads, 2) << "the commit's and the put-back's";
    // The redo exists because TT_undoRedo_Action, run as an undo, registers a record of the state
    // it is about to replace.
    ASSERT_TRUE(undo().canRedo());
    EXPECT_EQ(undo().redoActionName(), "Edit Text Layer");
    undo().redo();
    EXPECT_EQ(state(), after);
    undo().undo();
    EXPECT_EQ(state(), before) << "each undo registers its redo, indefinitely";

    // A record without its layer does nothing and registers nothing.
    step([] { textTool().TT_undoRedo_Action({}); });
    // The undos above emptied the stack, so a step found here could come from the empty record
    // alone.
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(ZVTextToolUndoTest, aFontChangeOfSeveralLayersIsOneStepNamedForTheirNumber)
{
    for (const int count : {1, 3}) {
        model().rootLayer()->removeAllSublayers();
        undo().removeAllActions();
        std::vector<IMTextLayer_Cadra::Pointer> layers;
        QVariantList records;
        for (int i = 0; i < count; ++i) {
            layers.push_back(pointText("<span style='font-size:20pt'>Text</span>", {50, 60.0 + 80 * i}));
            records.append(textTool().TT_undoRedo_SaveCurrentInfoForTextLayer(layers.back()));
        }
        // A record without its layer is skipped.
        records.append(QVariantMap());
        step([&] {
            for (const auto& layer : layers) {
                QTextCursor cursor(layer->TT_getTextView()->textStorage());
                cursor.select(QTextCursor::Document);
                QTextCharFormat larger;
                larger.setFontPointSize(40);
                cursor.mergeCharFormat(larger);
                textTool()._private_textDidChanged_inTextLayer(layer, true);
            }
            // One registered action carries the whole list, so a single undo takes back each
            // layer.
            undo().registerUndoWithTarget(&textTool(), [records] { textTool().TT_undoRedo_ActionForLayers(records); });
            undo().setActionName(count == 1 ? "Edit Text Layer" : "Edit Text Layers");
        });
        const platform::Size larger = layers.front()->TT_getLayerSize();

        undo().undo();
        // A new cursor stands at 0, where the format is that of the character after it, so this
        // reads the first letter's size.
        for (const auto& layer : layers)
            EXPECT_EQ(QTextCursor(layer->TT_getTextView()->textStorage()).charFormat().fontPointSize(), 20) << count;
        const char* name = count == 1 ? "Edit Text Layer" : "Edit Text Layers";
        EXPECT_EQ(undo().redoActionName(), name);
        undo().redo();
        EXPECT_EQ(layers.front()->TT_getLayerSize(), larger) << count;
        EXPECT_EQ(undo().undoActionName(), name);
    }
}

TEST_F(ZVTextToolUndoTest, fillRecoloursTextByItsStateAndIsUndoneAsFillTextLayer)
{
    const QColor red(255, 0, 0);
    const QColor black(0, 0, 0);
    struct Case {
        const char* name;
        QString text;
        bool editing;
        ZVTT_TextView::Range range;
        bool pixelSelection;
        bool filled;             // the command answered yes
        std::vector<QColor> colors; // of each character afterwards
        bool typingRed;
    };
    // Outside an edit the whole text is filled, and if there is none the colour goes to the typing
    // attributes. During an edit the range decides: {1, 1} recolours the b alone, and {1, 0}
    // recolours nothing but still answers yes. A pixel selection makes the tool decline, leaving
    // the text black and no undo step.
    const Case cases[] = {
        {"unedited", "abc", false, {0, 0}, false, true, {red, red, red}, false},
        {"empty unedited", "", false, {0, 0}, false, true, {}, true},
        {"pixel selection", "abc", false, {0, 0}, true, false, {black, black, black}, false},
        {"edited with a range", "abc", true, {1, 1}, false, true, {black, red, black}, false},
        {"edited, empty selection", "abc", true, {1, 0}, false, true, {black, black, black}, false},
    };
    for (const Case& c : cases) {
        model().rootLayer()->removeAllSublayers();
        undo().removeAllActions();
        // A pixel selection made by an earlier case would make this one decline, so it is dropped
        // first.
        selection()._deselect();
        const auto layer = pointText("<span style='color:#000000'>" + c.text + "</span>");
        // The reference is used again after the undo, so putting a record back must refill this
        // view rather than give the layer a new one.
        ZVTT_TextView& view = *layer->TT_getTextView();
        view.setTypingAttributes({});
        layer->TT_setIsEditing(c.editing);
        view.setSelectedRange(c.range);
        if (c.pixelSelection)
            selection()._selectRect({0, 0, 10, 10}, IMSelectionServices::kModeNew);
        textTool().TT_setNeedSaveUndo(false);

        undo().beginUndoGrouping();
        const bool filled = textTool().TT_fillTextLayer(layer, ZVColor::colorWithNSColor(red));
        undo().endUndoGrouping();
        EXPECT_EQ(filled, c.filled) << c.name;
        EXPECT_EQ(textTool().TT_needSaveUndo(), c.filled) << c.name;
        for (std::size_t i = 0; i < c.colors.size(); ++i)
            EXPECT_EQ(colorAt(view, int(i)), c.colors[i]) << c.name << " at " << i;
        EXPECT_EQ(view.typingAttributes().foreground().color() == red, c.typingRed) << c.name;
        if (!c.filled) {
            EXPECT_FALSE(undo().canUndo()) << c.name;
            continue;
        }
        EXPECT_EQ(undo().undoActionName(), "Fill Text Layer") << c.name;
        layer->TT_setIsEditing(false);
        undo().undo();
        for (int i = 0; i < c.text.size(); ++i)
            EXPECT_EQ(colorAt(view, i), black) << c.name << " undone at " << i;
        EXPECT_EQ(undo().redoActionName(), "Fill Text Layer") << c.name;
    }
}

TEST_F(ZVTextToolUndoTest, fillTakesTheColourInTheDocumentsWorkingSpace)
{
    const auto layer = pointText("abc");
    const ZVColor::Pointer color = ZVColor::colorWithRed(0.2f, 0.6f, 0.3f, 1);
    // A failed ASSERT leaves just the lambda it stands in, so the checks after the step would
    // still run.
    step([&] { ASSERT_TRUE(textTool().TT_fillTextLayer(layer, color)); });
    // The stored text colour is the given one converted to the document's working space, so it is
    // compared after the same conversion and not with 0.2, 0.6 and 0.3.
    EXPECT_EQ(colorAt(*layer->TT_getTextView(), 0), color->nsColorWithColorSpace(model().workingColorSpace()));
    // Not for a rasterized layer.
    layer->TT_rasterize();
    EXPECT_FALSE(textTool().TT_fillTextLayer(layer, color));
}

TEST_F(ZVTextToolUndoTest, startingAnEditWithPixelsSelectedLeavesASeparateDeselectStep)
{
    const auto layer = pointText("Hello");
    selection()._selectRect({10, 10, 50, 40}, IMSelectionServices::kModeNew);
    const QByteArray selected = selection().hasSelection() ? QByteArray("yes") : QByteArray();
    ASSERT_FALSE(selected.isEmpty());

    // The edit starts with the application editing text: the document answers no undo manager.
    m_textEditing = true;
    // The document hands out no undo manager now, while the fixture's undo() still reaches one, so
    // the deselection has to be registered without asking the document.
    ASSERT_EQ(m_document->undoManager(), nullptr);
    // This group is open when the tool is called. The tool has to close it, or the later text
    // change could fall into the same step as the deselection.
    undo().beginUndoGrouping();
    textTool().TT_performDeselectIfNeededWithUndo();
    EXPECT_EQ(undo().groupingLevel(), 0) << "the deselection closes its own group";
    EXPECT_FALSE(selection().hasSelection());
    EXPECT_EQ(undo().undoActionName(), "Deselect");
    // The committed change.
    const QVariantMap record = textTool().TT_undoRedo_SaveCurrentInfoForTextLayer(layer);
    layer->TT_getTextView()->setString("Changed");
    m_textEditing = false;
    step([&] {
        undo().registerUndoWithTarget(&textTool(), [record] { textTool().TT_undoRedo_Action(record); });
        undo().setActionName("Edit Text Layer");
    });

    // The first undo takes back the text and leaves the pixels deselected; the selection returns
    // with the second, so the two are separate steps in that order.
    undo().undo();
    EXPECT_EQ(layer->TT_getTextView()->string(), "Hello");
    EXPECT_FALSE(selection().hasSelection());
    EXPECT_EQ(undo().undoActionName(), "Deselect");
    undo().undo();
    EXPECT_TRUE(selection().hasSelection());

    // Without a selection nothing is registered.
    undo().removeAllActions();
    selection()._deselect();
    // Neither the direct deselection nor this call may register anything: with nothing selected
    // there is nothing to bring back.
    textTool().TT_performDeselectIfNeededWithUndo();
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(ZVTextToolUndoTest, theEditedViewIsPlacedOnTheTextFrameBottomUp)
{
    const auto layer = IMTextLayer_Cadra::newLayer();
    layer->TT_setHasBox(true);
    layer->TT_setDrawOffsetPoint({50, 50});
    layer->TT_setLayerOrigin({10, 20}, true);
    layer->TT_setLayerSize({300, 200});
    layer->TT_setTextView(textView("Box", true));
    model().rootLayer()->addSublayer(layer);
    textTool().TT_zoomTextLayer(layer, false);
    const ZVTT_TextView& view = *layer->TT_getTextView();
    // The layer is 300 by 200 with a margin of 50 on each side, which leaves a text frame of 200
    // by 100 at (60, 70) from the top. Its lower edge is at 170, and in a canvas 300 high that is
    // 130 from the bottom, the y of the view.
    EXPECT_EQ(view.frame(), (platform::Rect{60, 300 - 170, 200, 100}));
    EXPECT_EQ(view.boundsSize(), (platform::Size{200, 100}));
    EXPECT_EQ(view.containerSize(), (platform::Size{200, 100}));
}

TEST_F(ZVTextToolUndoTest, aTemporaryCurrentLayerNeverReplacesTheEditedOne)
{
    const auto edited = pointText("Edited");
    const auto other = pointText("Other");
    // With no layer under edit the temporary one stands in as the current one, and its release
    // leaves none.
    textTool().TT_setTempEditableLayer(other);
    EXPECT_EQ(textTool().TT_getCurrentTextLayer(), other);
    textTool().TT_releaseTempEditableLayer();
    EXPECT_EQ(textTool().TT_getCurrentTextLayer(), nullptr);

    textTool().TT_setCurrentTextLayer(edited);
    // A layer is current already this time, so neither the setting nor the release may leave
    // another, or none, in its place.
    textTool().TT_setTempEditableLayer(other);
    textTool().TT_releaseTempEditableLayer();
    EXPECT_EQ(textTool().TT_getCurrentTextLayer(), edited);
}

TEST_F(ZVTextToolUndoTest, theCanvasMenuFollowsTheSelectedLayers)
{
    const auto text = pointText("Text");
    const auto rasterized = pointText("Flat");
    rasterized->TT_rasterize();
    const auto group = IMGroupLayer::create();
    struct Case {
        const char* name;
        ZVLayerList selected;
        bool hasMenu;
        bool enabled;
    };
    // The menu needs exactly one selected layer. For a layer without live text it still opens,
    // with both commands disabled; for none or several there is no menu at all.
    const Case cases[] = {
        {"text layer", {text}, true, true},
        {"group", {group}, true, false},
        {"rasterized text", {rasterized}, true, false},
        {"two layers", {text, group}, false, false},
        {"none", {}, false, false},
    };
    for (const Case& c : cases) {
        m_layers.selected = c.selected;
        // The caller owns the returned menu, so it is held here and deleted at the end of each
        // case.
        std::unique_ptr<QMenu> menu(textTool().TT_contextualMenu());
        ASSERT_EQ(menu != nullptr, c.hasMenu) << c.name;
        if (!menu)
            continue;
        EXPECT_EQ(menu->title(), "Text Tool Contextual Menu");
        // Sends the signal that showing the menu would send, so that whatever is worked out at
        // that moment is in place without a window.
        Q_EMIT menu->aboutToShow();
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), 3) << c.name;
        EXPECT_EQ(items[0]->text(), "Edit Type...");
        EXPECT_EQ(items[0]->data().toInt(), 100);
        EXPECT_TRUE(items[1]->isSeparator());
        EXPECT_EQ(items[2]->text(), "Convert into Pixels");
        EXPECT_EQ(items[2]->data().toInt(), 101);
        EXPECT_EQ(items[0]->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(items[2]->isEnabled(), c.enabled) << c.name;
    }
}

TEST_F(ZVTextToolUndoTest, theLayerCommandsActOnlyOnAnUnrasterizedTextLayer)
{
    const auto text = pointText("Text");
    const auto rasterized = pointText("Flat");
    rasterized->TT_rasterize();

    // The last of the selected layers is the one; it opens with its whole text selected.
    m_layers.selected = {rasterized, text};
    textTool().TT_editSelectedTextLayer();
    EXPECT_EQ(textTool().TT_getCurrentTextLayer(), text);
    EXPECT_TRUE(text->TT_isEditing());
    EXPECT_EQ(text->TT_getTextView()->selectedRange().length, 4);
    // The edit is ended before the conversion, so that no layer is current when the second round
    // checks for none.
    textTool().TT_Action_CommitCurrentEditingWithESC();
    textTool().TT_rasterizeSelectedTextLayer();
    ASSERT_EQ(m_layers.rasterized.size(), 1u);
    // Two layers were selected, but the palette is handed the last one alone.
    EXPECT_EQ(m_layers.rasterized.front(), ZVLayerList{text});

    m_layers.selected = {rasterized};
    textTool().TT_editSelectedTextLayer();
    textTool().TT_rasterizeSelectedTextLayer();
    EXPECT_EQ(textTool().TT_getCurrentTextLayer(), nullptr);
    // Still the one call from before: a rasterized layer starts neither an edit nor a second
    // conversion.
    EXPECT_EQ(m_layers.rasterized.size(), 1u);
}

} // namespace

}  // namespace ZVTextToolUndoTest
