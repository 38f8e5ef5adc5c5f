// The rendering after an edit of point text draws only the paragraphs whose
// layout changed: its pixels are those of a whole rendering, over insertions,
// deletions, broken and joined lines, attribute changes and a frame that
// grows, and the area it reports holds every pixel that changed.

#include "TextTestSupport.h"

#include "text/ZVTT_LayerRendering.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <functional>

namespace ZVTT_LayerRenderingTest {

namespace {

using namespace texttest;

// Six paragraphs make blocks 0 to 5, which the edits below address by block number and column. A
// change to this text shifts what they hit: column 13 of block 5 is the end of "the last line",
// and column 22 of block 1 is the end of "renders quickly across".
const QString sixLines = QStringLiteral(
    "<p>layered raster text</p><p>renders quickly across</p><p>every <i>ƒjord Åland</i> line</p>"
    "<p style=\"font-size:40px\">Big Ågjy</p><p>layered raster text</p><p>the last line</p>");

// Rows are filled by position, so the two last fields can be left out and are then 0.
struct Edit {
    const char* name;
    std::function<void(QTextDocument&)> change;
    // The rendering must come from the kept pixels (else it may be whole).
    bool drawnInPart;
    // Room and offset the frame takes after the edit, as point text grows.
    int widen = 0;
    // Added to the x of the text's offset within the frame. The text's origin on the canvas stays
    // put, so the frame's left edge moves out by as much.
    int shift = 0;
};

// The block is looked up at the time of the call, so after an edit that breaks or joins paragraphs
// the number counts those now in the document. The cursor starts without a selection and ends with
// the call.
void atPosition(QTextDocument& text, int block, int column, const std::function<void(QTextCursor&)>& act)
{
    QTextCursor cursor(&text);
    cursor.setPosition(text.findBlockByNumber(block).position() + column);
    act(cursor);
}

// QImage's comparison includes the size, so the updated image is cut to the frame's size before it
// is compared.
QImage top(const QImage& image, QSize size) { return image.copy(QRect(QPoint(0, 0), size)); }

// The reference for the updates: the same document drawn by drawWhole into a new image. As it is
// made on the spot, no stored picture has to match the fonts of the machine.
QImage whole(const QTextDocument& text, QSize size, QPoint offset)
{
    const std::shared_ptr<QImage> image = ZVTT_LayerRendering::newImage(size.width(), size.height());
    ZVTT_LayerRendering::drawWhole(*image, text, offset);
    return *image;
}

// Every pixel where the two differ lies in the rectangle.
bool differencesInside(const QImage& a, const QImage& b, const QRect& rect)
{
    // The loops run over a's size, so b must be at least as large. An empty rectangle allows no
    // difference at all.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && !rect.contains(x, y))
                return false;
    return true;
}

// Each row takes the same course: record a whole rendering, edit the document, ask for an update,
// then compare that with a whole rendering of the edited document.
TEST(ZVTT_LayerRenderingTest, anEditDrawsThePixelsOfAWholeRenderingAndReportsWhereTheyChanged)
{
    const Edit edits[] = {
        {"typing at the end of the last line",
         [](QTextDocument& t) { atPosition(t, 5, 13, [](QTextCursor& c) { c.insertText(QStringLiteral("s, typed")); }); },
         true},
        {"typing in a middle line", [](QTextDocument& t) {
             atPosition(t, 1, 7, [](QTextCursor& c) { c.insertText(QStringLiteral("ever so ")); });
         }, true},
        {"typing beside glyphs that reach past their line",
         [](QTextDocument& t) { atPosition(t, 2, 6, [](QTextCursor& c) { c.insertText(QStringLiteral("fff")); }); },
         true},
        {"deleting characters", [](QTextDocument& t) {
             // NextWord stops at the start of the following word, so "layered " goes together with
             // its space and "raster text" remains.
             atPosition(t, 4, 0, [](QTextCursor& c) {
                 c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
                 c.removeSelectedText();
             });
         }, true},
        {"a colour on a word", [](QTextDocument& t) {
             // Only the format of "renders " changes, not a character, yet its line has to be
             // drawn again.
             atPosition(t, 1, 0, [](QTextCursor& c) {
                 c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
                 QTextCharFormat red;
                 red.setForeground(QColor(Qt::red));
                 c.mergeCharFormat(red);
             });
         }, true},
        {"a larger size on a word of the last line", [](QTextDocument& t) {
             // "last line" grows to 44 points and makes its line taller, but no paragraph lies
             // below it to be pushed down.
             atPosition(t, 5, 4, [](QTextCursor& c) {
                 c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                 QTextCharFormat large;
                 large.setFontPointSize(44);
                 c.mergeCharFormat(large);
             });
         }, true, 0, 0},
        {"a line broken in two near the end",
         [](QTextDocument& t) { atPosition(t, 5, 4, [](QTextCursor& c) { c.insertBlock(); }); }, true},
        {"two lines joined near the end", [](QTextDocument& t) {
             // Deleting backwards from column 0 takes the paragraph separator, so blocks 4 and 5
             // become "layered raster textthe last line".
             atPosition(t, 5, 0, [](QTextCursor& c) { c.deletePreviousChar(); });
         }, true},
        {"a line broken in two at the top",
         [](QTextDocument& t) { atPosition(t, 0, 7, [](QTextCursor& c) { c.insertBlock(); }); }, false},
        {"a frame grown and moved with the text", [](QTextDocument& t) {
             // The only row with a new frame: the image goes from 700 to 740 wide and the offset
             // from x 50 to 57.
             atPosition(t, 1, 22, [](QTextCursor& c) { c.insertText(QStringLiteral(" and further on")); });
         }, true, 40, 7},
        {"the whole text replaced", [](QTextDocument& t) { t.setPlainText(QStringLiteral("other")); }, false},
    };
    // Each row gets a new view and a new rendering, so no edit sees what the one before it left.
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const ZVTT_TextView::Pointer view = textView(sixLines, false);
        view->setContainerSize({600, 400});
        QTextDocument& text = *view->textStorage();
        const QSize size(700, 420);
        const QPoint offset(50, 10);
        const platform::Point textOrigin{130, 70};
        ZVTT_LayerRendering rendering;
        const QImage before = whole(text, size, offset);
        // The recorded QImage is a copy that shares its pixels with before only until one of them
        // is written to, so before keeps the picture from ahead of the edit.
        rendering.recordWholeRendering(std::make_shared<QImage>(before), text, offset, textOrigin);

        edit.change(text);
        const QSize after(size.width() + edit.widen, size.height());
        const QPoint movedOffset = offset + QPoint(edit.shift, 0);
        // The text frame keeps its place on the canvas.
        const std::optional<ZVTT_LayerRendering::Update> update =
            rendering.update(text, after, movedOffset, textOrigin);
        // A failed ASSERT leaves the test function, so later rows are not tried. A row with
        // drawnInPart false may get no update and is then passed over, but an update that does
        // come is checked like the others.
        if (edit.drawnInPart)
            ASSERT_TRUE(update);
        if (!update)
            continue;
        const QImage expected = whole(text, after, movedOffset);
        const QImage drawn = top(*update->image, after);
        EXPECT_TRUE(drawn == expected);
        // The last rendering, where this one lies on the canvas.
        QImage placedBefore = *ZVTT_LayerRendering::newImage(after.width(), after.height());
        // With a shift of 7, column 7 takes the old column 0 and column 706 the old column 699.
        // Columns outside the old image keep what newImage gave them.
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (const QPoint p = QPoint(x, y) - QPoint(edit.shift, 0); before.rect().contains(p))
                    placedBefore.setPixel(x, y, before.pixel(p));
        EXPECT_TRUE(differencesInside(placedBefore, drawn, update->changedRect));
        // Less than 210 of the 420 rows: without this limit, an update that reported the whole
        // image as changed would pass the checks above.
        EXPECT_LT(update->changedRect.height(), after.height() / 2);
    }
}

// Every line where a layout made afresh puts it.
void expectLaidOutAfresh(const ZVTT_TextView& view)
{
    const ZVTT_TextView::Pointer fresh = view.copy();
    QTextBlock a = view.textStorage()->begin();
    QTextBlock b = fresh->textStorage()->begin();
    // The blocks are walked in pairs and the walk ends with the shorter document. The check after
    // the loop then fails if the other one still has blocks.
    for (; a.isValid() && b.isValid(); a = a.next(), b = b.next()) {
        // Guards the lineAt calls below, whose index must exist in both layouts. A failure leaves
        // only this helper; the calling test goes on.
        ASSERT_EQ(a.layout()->lineCount(), b.layout()->lineCount());
        EXPECT_EQ(a.layout()->position(), b.layout()->position());
        for (int i = 0; i < a.layout()->lineCount(); ++i) {
            EXPECT_EQ(a.layout()->lineAt(i).position(), b.layout()->lineAt(i).position()) << a.text().toStdString();
            EXPECT_EQ(a.layout()->lineAt(i).naturalTextWidth(), b.layout()->lineAt(i).naturalTextWidth());
        }
    }
    EXPECT_EQ(a.isValid(), b.isValid());
}

TEST(ZVTT_LayerRenderingTest, theLayoutAfterEditsAndANewCentreIsTheOneMadeAfresh)
{
    const ZVTT_TextView::Pointer view = textView(sixLines, false);
    view->setContainerSize({600, 400});
    QTextDocument& text = *view->textStorage();
    // The block numbers follow the edits: the break in block 3 makes seven paragraphs, and the
    // deletion at the start of block 1 joins it to block 0 and makes six again. The larger size
    // and the centring then cover the joined first paragraph.
    atPosition(text, 2, 3, [](QTextCursor& c) { c.insertText(QStringLiteral("typed ")); });
    atPosition(text, 3, 2, [](QTextCursor& c) { c.insertBlock(); });
    atPosition(text, 1, 0, [](QTextCursor& c) { c.deletePreviousChar(); });
    atPosition(text, 0, 0, [](QTextCursor& c) {
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat large;
        large.setFontPointSize(36);
        c.mergeCharFormat(large);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        c.mergeBlockFormat(centred);
    });
    expectLaidOutAfresh(*view);
    // No character changes here, only the centre and the container's width, so the lines have to
    // follow without an edit to the text.
    view->typesetter()->TT_setContainerCenter(120);
    view->setContainerSize({500, 400});
    expectLaidOutAfresh(*view);
    QFont font = text.defaultFont();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    text.setDefaultFont(font);
    expectLaidOutAfresh(*view);
}

TEST(ZVTT_LayerRenderingTest, aSecondEditBuildsOnTheFirstAndAMovedFrameOrNewSettingsRenderWhole)
{
    const ZVTT_TextView::Pointer view = textView(sixLines, false);
    view->setContainerSize({600, 400});
    QTextDocument& text = *view->textStorage();
    const QSize size(700, 420);
    const QPoint offset(50, 10);
    ZVTT_LayerRendering rendering;
    rendering.recordWholeRendering(std::make_shared<QImage>(whole(text, size, offset)), text, offset, {130, 70});
    // Only the first rendering is recorded, so each later update has to build on the one before
    // it. Column 13 + i stays at the end of the line because each round adds one letter.
    for (int i = 0; i < 6; ++i) {
        atPosition(text, 5, 13 + i, [](QTextCursor& c) { c.insertText(QStringLiteral("a")); });
        const auto update = rendering.update(text, size, offset, {130, 70});
        ASSERT_TRUE(update);
        EXPECT_TRUE(top(*update->image, size) == whole(text, size, offset)) << "keystroke " << i;
    }
    // Without an edit an update still comes back, with an empty rectangle. That differs from no
    // value, which is the answer when the kept pixels can't be used.
    const auto same = rendering.update(text, size, offset, {130, 70});
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->changedRect.isEmpty()) << "nothing changed";
    EXPECT_TRUE(top(*same->image, size) == whole(text, size, offset));
    // One unit in the text's origin is enough to refuse, though the text, size and offset are the
    // same.
    EXPECT_FALSE(rendering.update(text, size, offset, {131, 70})) << "the text frame moved on the canvas";
    QFont font = text.defaultFont();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    text.setDefaultFont(font);
    EXPECT_FALSE(rendering.update(text, size, offset, {130, 70})) << "another default font";
    rendering.clear();
    EXPECT_FALSE(rendering.update(text, size, offset, {130, 70})) << "nothing kept";
}

} // namespace

}  // namespace ZVTT_LayerRenderingTest
