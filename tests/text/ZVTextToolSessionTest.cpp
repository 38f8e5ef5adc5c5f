// The editing session of the text tool on a document window: typing and
// committing, the dynamic name, Escape on an empty new layer, the undo step
// of an edit, the keys, paste and the input method, opening a layer from the
// layers palette, the overlay's rule, and a text layer saved and reopened.

#include "TextToolWindowSupport.h"

#include "app/ZVApplication.h"
#include "platform/KeyCodes.h"
#include "tools/ZVSelectionController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>

namespace ZVTextToolSessionTest {

namespace {

using namespace texttest;

// Red and blue differ from each other and from the black of newly typed text, so a test can tell
// which colour a command used, if it used one.
class SharedColors : public ZVShellColors {
public:
    ZVColor::Pointer foregroundColor() const override { return ZVColor::colorWithRed(1, 0, 0, 1); }
    ZVColor::Pointer backgroundColor() const override { return ZVColor::colorWithRed(0, 0, 1, 1); }
};

// QTextCursor::charFormat describes the character before the cursor, hence position + 1. For
// character 0 the cursor stands at 1; for the last of five it stands at 5, the end of the text.
QColor colorAt(const ZVTT_TextView& view, int position)
{
    QTextCursor cursor(view.textStorage());
    cursor.setPosition(position + 1);
    return cursor.charFormat().foreground().color();
}

class ZVTextToolSessionTest : public TextToolWindowFixture {
protected:
    void SetUp() override
    {
        TextToolWindowFixture::SetUp();
        // A skip in the base class returns from the base class's SetUp alone, so it has to be
        // asked for here before going on.
        if (IsSkipped())
            return;
        ZVShellService<ZVShellColors>::install(&m_colors);
    }
    void TearDown() override
    {
        // The service holds the address of m_colors, so it is cleared while the fixture still
        // exists. TearDown also runs after a skip, when there is simply nothing installed to
        // clear.
        ZVShellService<ZVShellColors>::install(nullptr);
        TextToolWindowFixture::TearDown();
    }

    ZVSelectionController& selection()
    {
        return *dynamic_cast<ZVSelectionController*>(m_model->selectionController());
    }
    // The document's undoManager() is null during an edit, so the tests ask for the real one,
    // which is there at any time.
    platform::UndoManager& undo() { return *m_document->_realUndoManager(); }
    // A committed point layer of the text, opened again by a click.
    std::shared_ptr<IMTextLayer_Cadra> committedLayer(const QString& text, platform::Point at = {40, 100})
    {
        click(at);
        type(text);
        settle();
        // The layer is fetched before the commit, because afterwards the tool has no current text
        // layer.
        const auto layer = tool().TT_getCurrentTextLayer();
        tool().TT_Action_CommitCurrentEditingWithESC();
        settle();
        return layer;
    }

    SharedColors m_colors;
};

// The same layer is edited three times: the first name comes from the text, the second from the
// base name, and the third must be left alone.
TEST_F(ZVTextToolSessionTest, typedLinesNameTheLayerUntilItIsRenamedAndAnEmptiedTextShowsTheBaseName)
{
    click({40, 60});
    const auto layer = tool().TT_getCurrentTextLayer();
    ASSERT_TRUE(layer);
    EXPECT_TRUE(ZVApplication::sharedApplication()->TT_isEditing());
    EXPECT_EQ(m_document->undoManager(), nullptr) << "no undo manager while editing";
    EXPECT_EQ(QApplication::focusWidget(), &editedView());
    type(QStringLiteral("first\nsecond"));
    settle();
    // The typed "\n" arrives as Return, which starts a second block and does not end the edit.
    EXPECT_EQ(editedView().textStorage()->blockCount(), 2) << "Return breaks the line";
    EXPECT_GT(layer->TT_getLayerSize().height, 150) << "laid out for two lines";
    tool().TT_Action_CommitCurrentEditingWithESC();
    EXPECT_FALSE(ZVApplication::sharedApplication()->TT_isEditing());
    // The line break turns into a space, so two lines give a name on one line.
    EXPECT_EQ(layer->name(), QStringLiteral("first second"));
    EXPECT_EQ(tool().TT_getCurrentTextLayer(), nullptr);

    // Emptied, the base name shows again.
    tool().TT_startToEditTextLayer(layer, true);
    // The edit was opened with the whole text selected, so one Backspace empties it.
    QTest::keyClick(&editedView(), Qt::Key_Backspace);
    tool().TT_Action_CommitCurrentEditingWithESC();
    EXPECT_EQ(layer->name(), QStringLiteral("Text Layer 1"));

    // A name the user gave stays.
    layer->setName(QStringLiteral("Mine"));
    tool().TT_startToEditTextLayer(layer, true);
    // This replaces the whole text. The name would follow it if setName had not ended the
    // automatic naming.
    type(QStringLiteral("other words"));
    tool().TT_Action_CommitCurrentEditingWithESC();
    EXPECT_EQ(layer->name(), QStringLiteral("Mine"));
}

TEST_F(ZVTextToolSessionTest, escapeOnAnEmptyNewLayerTakesBackItsWholeCreationAndThePlainCommitKeepsIt)
{
    const IMBaseLayer::Pointer background = m_model->layersList().front();
    const IMBaseLayer::Pointer empty = bitmapLayer(QStringLiteral("Empty"), 320, 200, {0, 0}, 1);
    // Inserted at index 0, this layer stands before the background, which is the order the
    // sublayers must have again after Escape.
    m_model->rootLayer()->insertSublayer(empty, 0);
    palette.selected = {empty};
    // The palette is told that the layer is empty, so that the click below replaces it with the
    // text layer.
    palette.empty.insert(empty.get());
    selection().selectRect({10, 10, 50, 40}, IMSelectionServices::kModeNew);
    ASSERT_TRUE(selection().hasSelection());
    settle();
    // The state of the undo stack is noted as a pair, whether it can undo and the name of its last
    // step, and compared after Escape.
    const int steps = int(undo().canUndo());
    const QString lastStep = undo().undoActionName();

    click({100, 100});
    const auto layer = tool().TT_getCurrentTextLayer();
    ASSERT_TRUE(layer);
    // Creating the layer dropped the selection, so Escape has that to restore along with the
    // layers.
    EXPECT_FALSE(selection().hasSelection());
    settle();
    QTest::keyClick(&editedView(), Qt::Key_Escape);
    EXPECT_EQ(tool().TT_getCurrentTextLayer(), nullptr);
    // The test's own pointer keeps the layer alive, so its missing parent can still be checked
    // after the removal.
    EXPECT_FALSE(layer->parentLayer()) << "removed";
    EXPECT_EQ(m_model->rootLayer()->sublayers(), (IMLayerList{empty, background})) << "the replaced layer is back";
    EXPECT_EQ(palette.selected, ZVLayerList{empty}) << "the neighbour at the removed layer's place";
    EXPECT_TRUE(selection().hasSelection()) << "the selection is back";
    EXPECT_EQ(int(undo().canUndo()), steps);
    EXPECT_EQ(undo().undoActionName(), lastStep) << "no step left";
    // Without a redo step the creation is gone for good and cannot be brought back, which a plain
    // undo would allow.
    EXPECT_FALSE(undo().canRedo());

    // The plain commit keeps the empty layer.
    click({100, 100});
    const auto kept = tool().TT_getCurrentTextLayer();
    // The two commits treat an empty new layer differently: the one for Escape removes it, this
    // one leaves it in its parent.
    tool().TT_Action_CommitCurrentEditing();
    EXPECT_TRUE(kept->parentLayer());
}

TEST_F(ZVTextToolSessionTest, anUnchangedEditRegistersNothingAndAChangedOneEditTextLayer)
{
    const auto layer = committedLayer(QStringLiteral("Hello"));
    // This is the name of the step left by creating the layer. An edit that changes nothing must
    // not put another on top.
    const QString before = undo().undoActionName();
    tool().TT_startToEditTextLayer(layer, false);
    tool().TT_Action_CommitCurrentEditingWithESC();
    settle();
    EXPECT_EQ(undo().undoActionName(), before);

    tool().TT_startToEditTextLayer(layer, true);
    type(QStringLiteral("Bye"));
    tool().TT_Action_CommitCurrentEditingWithESC();
    settle();
    EXPECT_EQ(undo().undoActionName(), "Edit Text Layer");
    // One undo takes back the whole edit, from "Bye" to "Hello", and not just the last typed
    // character.
    undo().undo();
    EXPECT_EQ(layer->TT_getTextView()->string(), QStringLiteral("Hello"));
}

// The same two fills are tried by two routes: as key events sent to the view, and as key
// equivalents offered to the tool.
TEST_F(ZVTextToolSessionTest, deleteWithOptionOrCommandFillsWithTheSharedColoursAndTheOtherKeysEdit)
{
    click({40, 100});
    type(QStringLiteral("abcdef"));
    ZVTT_TextView& view = editedView();

    // Option-Delete: with a selection the foreground colour, nothing deleted.
    view.setSelectedRange({1, 3});
    // The range {1, 3} covers "bcd". Option turns the deletion into a fill, so the text keeps its
    // six characters and just these three change colour.
    QTest::keyClick(&view, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(view.string(), QStringLiteral("abcdef"));
    EXPECT_EQ(colorAt(view, 2), QColor(Qt::red));
    EXPECT_EQ(colorAt(view, 0), QColor(Qt::black));
    // Without one it deletes.
    view.setSelectedRange({6, 0});
    // The caret stands behind the sixth character with nothing selected, so there is nothing to
    // fill and the key deletes "f".
    QTest::keyClick(&view, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(view.string(), QStringLiteral("abcde"));
    // Command-Delete: the background colour.
    view.setSelectedRange({0, 2});
    // Command is Qt::ControlModifier in Qt's events. The range {0, 2} lies partly over the red
    // characters, so blue at 0 comes from this key.
    QTest::keyClick(&view, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(view.string(), QStringLiteral("abcde"));
    EXPECT_EQ(colorAt(view, 0), QColor(Qt::blue));

    // The tool's key equivalents: the same fills; Command-B is not taken.
    view.setSelectedRange({4, 1});
    // The range {4, 1} is the "e", which no fill has touched so far, so its red must come from
    // this call.
    EXPECT_TRUE(tool().TT_acceptsKeyEquivalent(platform::MacKey::Delete, ZVModifiers::option, QString()));
    EXPECT_EQ(colorAt(view, 4), QColor(Qt::red));
    EXPECT_FALSE(tool().TT_acceptsKeyEquivalent(platform::MacKey::B, ZVModifiers::command, QStringLiteral("b")));
    EXPECT_TRUE(tool().TT_acceptsKeyEquivalent(platform::MacKey::A, ZVModifiers::command, QStringLiteral("a")));
    // Command-A took in the five characters that were left after the one deletion.
    EXPECT_EQ(view.selectedRange().length, 5);

    // "Clear" follows the text.
    EXPECT_TRUE(view.validateMenuItem(105));
    view.TT_menuAction_clear();
    // The item is offered only while there is text. The typed "x" below makes it available again
    // in the same edit.
    EXPECT_FALSE(view.validateMenuItem(105));
    QTest::keyClicks(&view, QStringLiteral("x"));
    EXPECT_TRUE(view.validateMenuItem(105));

    // Escape and the keypad's Enter commit.
    QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(tool().TT_getCurrentTextLayer(), nullptr);
    EXPECT_FALSE(tool().TT_acceptsKeyEquivalent(platform::MacKey::Delete, ZVModifiers::command, QString()))
        << "nothing edited";
}

TEST_F(ZVTextToolSessionTest, pastedRichTextTakesTheTypingAttributes)
{
    click({40, 100});
    ZVTT_TextView& view = editedView();
    // The clipboard takes ownership of the mime data, so the test does not delete it.
    auto* data = new QMimeData;
    // The markup differs from the typing attributes in weight, colour and size, one for each of
    // the three checks at the end.
    data->setHtml(QStringLiteral("<b><span style='color:#ff0000; font-size:60pt'>Loud</span></b>"));
    QGuiApplication::clipboard()->setMimeData(data);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view.string(), QStringLiteral("Loud"));
    QTextCursor cursor(view.textStorage());
    // At position 2 the cursor reports the format of the "o", a character inside the pasted word.
    cursor.setPosition(2);
    const QTextCharFormat format = cursor.charFormat();
    EXPECT_EQ(format.foreground().color(), QColor(Qt::black));
    EXPECT_EQ(format.fontPointSize(), 24);
    EXPECT_NE(format.fontWeight(), QFont::Bold);
}

TEST_F(ZVTextToolSessionTest, anInputMethodPreeditShowsInTheRenderingAndCommits)
{
    click({40, 100});
    const auto layer = tool().TT_getCurrentTextLayer();
    ZVTT_TextView& view = editedView();
    // The event carries preedit text and no commit string, so "ka" is marked text that the input
    // method may still replace.
    QInputMethodEvent preedit(QStringLiteral("ka"), {});
    QCoreApplication::sendEvent(&view, &preedit);
    settle();
    EXPECT_EQ(view.string(), QStringLiteral("ka"));
    EXPECT_TRUE(view.hasMarkedText());
    EXPECT_GT(layer->TT_getLayerSize().width, 105) << "laid out with the marked text";
    const auto rendered = layer->TT_rasterizedLayerPixelsHolder();
    ASSERT_TRUE(rendered);
    // An alpha above zero somewhere shows that the marked text was drawn and not just measured.
    EXPECT_GT(largestAlpha(*rendered), 0);

    QInputMethodEvent commit;
    // The commit takes the place of the marked text. If "ka" were left in, the string would hold
    // both.
    commit.setCommitString(QStringLiteral("か"));
    QCoreApplication::sendEvent(&view, &commit);
    EXPECT_EQ(view.string(), QStringLiteral("か"));
    EXPECT_FALSE(view.hasMarkedText());
}

TEST_F(ZVTextToolSessionTest, openingFromThePaletteSelectsTheWholeTextUnlessInQuickMaskMode)
{
    const auto first = committedLayer(QStringLiteral("First"));
    // The second click is at y 170, away from the first text at y 100, so it makes a new layer and
    // does not open the first one.
    const auto second = committedLayer(QStringLiteral("Second"), {40, 170});

    // One of several selected layers becomes the only one.
    palette.selected = {first, second};
    // Another tool is chosen first, so that the call has to switch to the text tool itself.
    tools().changeToolTo(QStringLiteral("ZVHandTool"));
    tool().TT_activateTextToolAndStartEditLayer(first);
    EXPECT_EQ(tools().selectedTool(), &tool());
    EXPECT_EQ(tool().TT_getCurrentTextLayer(), first);
    EXPECT_EQ(palette.selected, ZVLayerList{first});
    // Five is the length of "First", so the selection covers the whole text and the typed word
    // replaces it.
    EXPECT_EQ(editedView().selectedRange().length, 5);
    type(QStringLiteral("New"));
    EXPECT_EQ(first->TT_getTextView()->string(), QStringLiteral("New")) << "typing replaces the whole text";
    tool().TT_Action_CommitCurrentEditingWithESC();

    // The only selected layer: the palette is not asked again.
    const int calls = palette.selectCalls;
    // The palette still has this layer alone selected from the step above, so there is nothing to
    // select and the call count stays the same.
    tool().TT_activateTextToolAndStartEditLayer(first);
    EXPECT_EQ(palette.selectCalls, calls);
    tool().TT_Action_CommitCurrentEditingWithESC();

    // "Edit Type..." in quick-mask mode: the tool, no edit.
    m_model->setQuickMaskMode(true);
    tools().changeToolTo(QStringLiteral("ZVHandTool"));
    palette.selected = {second};
    tool().TT_editSelectedTextLayer();
    // The tool is switched even though the mode forbids the edit, so the two effects are checked
    // apart.
    EXPECT_EQ(tools().selectedTool(), &tool());
    EXPECT_EQ(tool().TT_getCurrentTextLayer(), nullptr);
    m_model->setQuickMaskMode(false);
}

// The edit is ended from two sides, by the tool controller and by the layers palette, without a
// commit called by the test.
TEST_F(ZVTextToolSessionTest, aSwitchOfToolsOrOfTheSelectedLayerCommitsTheEdit)
{
    const auto layer = committedLayer(QStringLiteral("Text"));
    tool().TT_startToEditTextLayer(layer, false);
    tools().changeToolTo(QStringLiteral("ZVHandTool"));
    EXPECT_FALSE(layer->TT_isEditing());

    tools().changeToolTo(ZVTextTool::staticClassName);
    tool().TT_startToEditTextLayer(layer, false);
    // The selection is changed through selectLayers and not by writing to selected, so that the
    // palette can act on the change.
    palette.selectLayers({m_model->layersList().back()});
    EXPECT_FALSE(layer->TT_isEditing());
}

// A click in the edited text goes to the view: the caret by the layout's hit
// test, and a drag selects, through the canvas's real pointer events.
TEST_F(ZVTextToolSessionTest, aClickInTheEditedTextPlacesTheCaretAndADragSelects)
{
    // Four equal letters have equal widths, so a fraction above 1 can count on into the following
    // glyphs.
    const auto layer = committedLayer(QStringLiteral("WWWW"));
    tool().TT_startToEditTextLayer(layer, false);
    ZVTT_TextView& view = editedView();
    const platform::Rect glyph = view.boundingRectForCharacterRange({1, 1});
    const platform::Rect text = layer->TT_getLayerFrame(false, true);
    // Gives a document point at a distance from the left edge of the second "W", measured in glyph
    // widths, at half the glyph's height. The glyph's rectangle is relative to the text, so the
    // origin of the layer's frame is added.
    const auto at = [&](double fraction) {
        return platform::Point{text.origin.x + glyph.origin.x + fraction * glyph.size.width,
                               text.origin.y + glyph.origin.y + glyph.size.height / 2};
    };
    struct Case {
        double fraction;
        int caret;
    };
    // The caret goes to the nearer side of the glyph: at 0.3 it lands before character 1, at 0.7
    // behind it, at position 2.
    for (const Case& c : {Case{0.3, 1}, Case{0.7, 2}}) {
        QTest::mouseClick(m_view, Qt::LeftButton, {}, widgetPoint(at(c.fraction)));
        EXPECT_EQ(view.selectedRange().location, c.caret) << c.fraction;
        EXPECT_EQ(view.selectedRange().length, 0) << c.fraction;
        EXPECT_EQ(tool().TT_getCurrentTextLayer(), layer) << "still edited";
    }
    // The press at 0.1 sets the start at position 1. The release at 2.9 is nearest to the end of
    // the third glyph from there, position 4, so the selected range is {1, 3}.
    QTest::mousePress(m_view, Qt::LeftButton, {}, widgetPoint(at(0.1)));
    QTest::mouseMove(m_view, widgetPoint(at(1.6)));
    QTest::mouseMove(m_view, widgetPoint(at(2.9)));
    QTest::mouseRelease(m_view, Qt::LeftButton, {}, widgetPoint(at(2.9)));
    EXPECT_EQ(view.selectedRange().location, 1);
    EXPECT_EQ(view.selectedRange().length, 3);
    ASSERT_TRUE(tool().TT_selectionRectsArray());
    // The selected text lies on one line, so one rectangle covers it.
    EXPECT_EQ(tool().TT_selectionRectsArray()->size(), 1) << "the canvas inverts the selection";
    EXPECT_EQ(layer->TT_getLayerFrame(false, true), text) << "not moved";
}

// The edited view keeps the keys until the edit ends.
TEST_F(ZVTextToolSessionTest, aClickOnTheCanvasOutsideTheTextLeavesTheKeysWithTheEditedView)
{
    click({40, 100});
    type(QStringLiteral("Keys"));
    ZVTT_TextView& view = editedView();
    QTest::mouseClick(m_view, Qt::LeftButton, {}, widgetPoint({250, 180}));
    // The focus may come back a little after the click, so the test waits for it, for two seconds
    // at most.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &view; }, 2000));
    // The key goes to whichever widget has the focus and not straight to the view. The "!" behind
    // "Keys" also shows that the click did not end the edit.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("!"));
    EXPECT_EQ(view.string(), QStringLiteral("Keys!"));
    tool().TT_Action_CommitCurrentEditingWithESC();
    EXPECT_EQ(QApplication::focusWidget(), m_view) << "the canvas has them again";
}

// The canvas redraws where the layer is and where it was: deleted text leaves nothing behind.
TEST_F(ZVTextToolSessionTest, deletedTextLeavesNoPixelsOnTheCanvas)
{
    // Images are compared as a whole, so they are brought to one format first. The area begins at
    // x 70, to the right of the click at 40, which keeps a caret in the emptied text out of the
    // picture.
    const auto canvasPixels = [&] {
        m_view->update();
        QTest::qWait(50);
        const QImage window = m_window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint from = m_view->mapTo(m_window, widgetPoint({70, 60}));
        const QPoint to = m_view->mapTo(m_window, widgetPoint({300, 140}));
        return window.copy(QRect(from, to));
    };
    const QImage before = canvasPixels();
    click({40, 100});
    type(QStringLiteral("Wide text to delete"));
    settle();
    const QImage typed = canvasPixels();
    // This shows that the area really covers typed text. Otherwise the last comparison would hold
    // without proving anything.
    EXPECT_NE(typed, before) << "the text shows";
    // The typed text has 19 characters, so this removes it completely.
    for (int i = 0; i < 19; ++i)
        QTest::keyClick(&editedView(), Qt::Key_Backspace);
    settle();
    const QImage deleted = canvasPixels();
    // The pictures are saved before the comparison, so they are there to look at when it does not
    // hold.
    zvtest::saveScreenshot(typed, QStringLiteral("session-typed-area"));
    zvtest::saveScreenshot(deleted, QStringLiteral("session-deleted-area"));
    EXPECT_EQ(deleted, before);
}

// Every new layer has a text view of its own.
TEST_F(ZVTextToolSessionTest, twoNewLayersNeverShareOneText)
{
    click({40, 60});
    const auto first = tool().TT_getCurrentTextLayer();
    type(QStringLiteral("One"));
    tool().TT_Action_CommitCurrentEditingWithESC();
    click({40, 160});
    const auto second = tool().TT_getCurrentTextLayer();
    ASSERT_NE(second, first);
    type(QStringLiteral("Two"));
    tool().TT_Action_CommitCurrentEditingWithESC();
    EXPECT_NE(first->TT_getTextView(), second->TT_getTextView());
    // Both texts are read after the second edit: if the layers shared one view, typing "Two" would
    // have changed the first layer as well.
    EXPECT_EQ(first->TT_getTextView()->string(), QStringLiteral("One"));
    EXPECT_EQ(second->TT_getTextView()->string(), QStringLiteral("Two"));
}

// A layout still pending when the commit comes runs for its own layer.
TEST_F(ZVTextToolSessionTest, aCommitRightAfterTypingLaysTheTypedLayerOut)
{
    click({40, 100});
    const auto layer = tool().TT_getCurrentTextLayer();
    type(QStringLiteral("A rather long line of text"));
    tool().TT_Action_CommitCurrentEditingWithESC();
    // The width is read right after the commit, with no settle in between, so a layout that came
    // later would be missed here and show up as a difference below.
    const double width = layer->TT_getLayerSize().width;
    EXPECT_GT(width, 200) << "the frame fits the text, not the empty text";
    settle();
    EXPECT_EQ(layer->TT_getLayerSize().width, width) << "and nothing later changes it";
}

// The caret shows only under the text tool with the edited layer (or its mask) alone selected.
TEST_F(ZVTextToolSessionTest, theOverlayDrawsTheCaretOnlyForTheTextToolAndTheEditedLayerAlone)
{
    click({40, 100});
    const auto layer = tool().TT_getCurrentTextLayer();
    ZVTT_OverlayWindowContentView* overlay = ZVTT_CanvasText::of(*m_view).TT_getContentView();
    ASSERT_TRUE(overlay);
    // Refreshes the overlay and then asks for the layer it is editing; null means that no caret is
    // drawn.
    const auto drawsCaret = [&] {
        ZVTT_CanvasText::of(*m_view).TT_displayWithZoom();
        return overlay->TT_layerEditing();
    };
    EXPECT_TRUE(drawsCaret());
    // Changing the selected layers would normally commit the edit and end the caret that way. With
    // commits ignored, the overlay's own rule is what decides.
    palette.ignoreCommit = true;
    palette.selected = {layer, m_model->layersList().back()};
    EXPECT_FALSE(drawsCaret()) << "two layers selected";
    palette.selected = {layer};
    // The caret comes back as soon as the layer is selected alone again, so the edit itself was
    // never ended.
    EXPECT_TRUE(drawsCaret());
    // Another tool, without the commit a real switch would make.
    tools().changeToolTo(QStringLiteral("ZVHandTool"), true, false, false);
    EXPECT_FALSE(drawsCaret()) << "another tool";
    tools().changeToolTo(ZVTextTool::staticClassName, true, false, false);
    EXPECT_TRUE(drawsCaret());
    palette.ignoreCommit = false;

    // On the screen: the caret's column is white or black at the caret's place.
    settle();
    editedView().setCaretBlinking(true);
    m_view->update();
    QTest::qWait(50);
    zvtest::saveScreenshot(m_window->grab().toImage(), QStringLiteral("session-caret-window"));
}

TEST_F(ZVTextToolSessionTest, clickTypeEscapeSaveAndReopenGiveTheSamePixels)
{
    // Real events on the canvas and the keyboard.
    QTest::mouseClick(m_view, Qt::LeftButton, {}, widgetPoint({60, 110}));
    // The pointer is taken before Escape, which leaves the tool without a current layer.
    const auto layer = tool().TT_getCurrentTextLayer();
    ASSERT_TRUE(layer) << "the click made a layer";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hello"));
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(tool().TT_getCurrentTextLayer(), nullptr);
    // The layer has text, so Escape commits and keeps it, and the name follows what was typed.
    EXPECT_EQ(layer->name(), QStringLiteral("Hello"));
    QTest::qWait(50);
    zvtest::saveScreenshot(m_window->grab().toImage(), QStringLiteral("session-hello-window"));
    const std::vector<std::uint8_t> before = renderedCanvas(*m_model);

    const QString path = layeredFilePath(QStringLiteral("hello.zvm"));
    platform::Error error;
    ASSERT_TRUE(saveLayered(*m_document, path, &error)) << error.localizedDescription().toStdString();
    ZVDocument reopened;
    ASSERT_TRUE(openLayered(reopened, path, &error)) << error.localizedDescription().toStdString();
    // The text of the reopened document is drawn anew, so the comparison covers the restored text
    // and its attributes.
    tool().TT_redrawTextLayers(reopened.magickWand().layersList(), nullptr);
    // The text layer lies in front of the background and is therefore the first in the list. The
    // cast gives null if it came back as another kind of layer.
    const auto text = std::dynamic_pointer_cast<IMTextLayer_Cadra>(reopened.magickWand().layersList().front());
    ASSERT_TRUE(text && text->isTextLayer());
    EXPECT_EQ(text->TT_getTextView()->string(), QStringLiteral("Hello"));
    const std::vector<std::uint8_t> after = renderedCanvas(reopened.magickWand());
    EXPECT_TRUE(before == after) << "the same pixels";
}

} // namespace

}  // namespace ZVTextToolSessionTest
