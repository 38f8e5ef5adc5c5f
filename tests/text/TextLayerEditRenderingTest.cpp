// Edits typed into a point layer on a document window: each one draws the
// layer's pixels a whole rendering would draw, and the canvas redraws only
// the lines that changed, to the pixels a whole redraw shows.

#include "TextToolWindowSupport.h"

#include "render/ZVRenderer.h"

#include <QTextCursor>

#include <functional>

namespace TextLayerEditRenderingTest {

namespace {

using namespace texttest;

// The tests compare exact pixels at two levels, the layer's own rendering and what the window
// shows. A state reached by editing is captured first and then set against a reference, either a
// redraw from nothing or the canvas before a selection was made.
class TextLayerEditRenderingTest : public TextToolWindowFixture {
protected:
    // The layer's rendering in its pixel format, row by row.
    static QByteArray layerPixels(IMTextLayer_Cadra& layer)
    {
        // A layer without a holder or buffer yields an empty array, so a caller must check for
        // that before taking two equal results as a match.
        const ZVLayerPixelsHolder::Pointer holder = layer.TT_rasterizedLayerPixelsHolder();
        const ZVImageBuffer::Pointer buffer = holder ? holder->_imageBuffer() : nullptr;
        if (!buffer)
            return {};
        // Only the pixels of each row are kept, without padding, so that two buffers with
        // different row lengths still compare equal.
        QByteArray pixels;
        for (std::size_t y = 0; y < buffer->bufferHeight(); ++y)
            pixels.append(static_cast<const char*>(buffer->bytes()) + y * buffer->rowBytes(),
                          qsizetype(buffer->bufferWidth() * 4));
        return pixels;
    }
    QImage canvasPixels()
    {
        // The whole window is grabbed and the view's part cut out, at the place mapTo() gives for
        // its corner.
        const QImage window = m_window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return window.copy(QRect(m_view->mapTo(m_window, QPoint(0, 0)), m_view->size()));
    }
    // The height of the area that encloses all redrawn rectangles, so two distant lines count with
    // the gap between them. Without rectangles it is 0.
    double renderedHeight() const
    {
        platform::Rect rendered = platform::zeroRect;
        for (const platform::Rect& rect : m_view->renderedRects())
            rendered = platform::unionRect(rendered, rect);
        return rendered.size.height;
    }
};

// The edits run in order on one text, each starting from the text and caret the one before left
// behind. After each, the pixels drawn step by step are compared with a rendering made from
// nothing.
TEST_F(TextLayerEditRenderingTest, eachTypedEditShowsTheWholeRenderingsPixelsAndRedrawsOnlyItsLines)
{
    click({20, 40});
    type(QStringLiteral("first line\nsecond\nthird one\nlast"));
    settle();
    const auto layer = tool().TT_getCurrentTextLayer();
    ASSERT_TRUE(layer);
    // The view is looked up for each key press, not held across the edits.
    const auto key = [this](Qt::Key k, int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(&editedView(), k);
    };
    const struct {
        const char* name;
        std::function<void()> edit;
        // Only the edited line is drawn again.
        bool oneLine;
    } edits[] = {
        {"typing at the end", [&] { type(QStringLiteral("ly")); }, true},
        {"typing in a line above", [&] {
             // From the end of the fourth line, two steps up lead into "second", so the change
             // lies between lines that must stay as they are. The three deletions that follow take
             // both letters typed here and one before them.
             key(Qt::Key_Up, 2);
             type(QStringLiteral("xx"));
         }, true},
        {"deleting", [&] { key(Qt::Key_Backspace, 3); }, true},
        {"a line broken in two", [&] { type(QStringLiteral("\n")); }, false},
        {"two lines joined", [&] { key(Qt::Key_Backspace); }, false},
        {"a colour on a word", [&] {
             // A cursor of its own changes the text storage directly, without key events and
             // without moving the editor's caret. Block numbers start at 0, so 1 is the second
             // line.
             QTextCursor cursor(editedView().textStorage());
             cursor.setPosition(editedView().textStorage()->findBlockByNumber(1).position());
             cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
             QTextCharFormat red;
             red.setForeground(QColor(Qt::red));
             cursor.mergeCharFormat(red);
         }, true},
        {"a larger size on the last line", [&] {
             QTextCursor cursor(editedView().textStorage());
             cursor.movePosition(QTextCursor::End);
             cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
             QTextCharFormat large;
             large.setFontPointSize(40);
             cursor.mergeCharFormat(large);
         }, false},
    };
    // Measured once, while four lines of one size share the height: a single line takes at most a
    // quarter of it, which leaves some slack below the third allowed.
    const double layerHeight = layer->TT_getLayerSize().height;
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.edit();
        settle();
        QTest::qWait(30);
        // Read before the window is grabbed, because grab() has the widgets paint once more.
        if (edit.oneLine)
            EXPECT_LT(renderedHeight(), layerHeight / 3) << "the canvas redraws the changed line";
        // Both captures must precede the clear below, or the full rendering would be compared with
        // itself.
        const QByteArray drawn = layerPixels(*layer);
        const QImage shown = canvasPixels();

        // With the kept rendering cleared, the layer has to be drawn whole, and setNeedsDisplay()
        // asks for the entire view instead of the changed line.
        layer->TT_rendering().clear();
        tool().TT_redrawTextLayer(layer);
        m_view->setNeedsDisplay();
        QTest::qWait(30);
        // Two empty arrays would compare equal, so an absent rendering has to fail here.
        EXPECT_FALSE(drawn.isEmpty());
        // Compared inside EXPECT_TRUE, so that a failure prints the message and not thousands of
        // bytes.
        EXPECT_TRUE(drawn == layerPixels(*layer)) << "the layer's pixels";
        EXPECT_TRUE(shown == canvasPixels()) << "the canvas";
    }
    zvtest::saveScreenshot(canvasPixels(), QStringLiteral("text-edit-rendering"));

    // Keystrokes on one line ask for one rectangle: the composite beneath
    // the edited layer is kept for the next (on a short line, so that the
    // layer keeps its size).
    QTest::keyClick(&editedView(), Qt::Key_Up);
    // Settling after each letter gives every keystroke its own redraw; typed in one go, they could
    // share one and leave nothing to reuse.
    for (int i = 0; i < 3; ++i) {
        type(QStringLiteral("a"));
        settle();
        QTest::qWait(30);
    }
    EXPECT_GT(m_view->renderer()->_liveEditKeptBackdropCount(), 0u);
    tool().TT_Action_CommitCurrentEditingWithESC();
    EXPECT_FALSE(layer->layerEditor()) << "the edit's editor goes with it";
}

// A selection made with the keys while editing shows inverted over the
// layer's pixels, and goes when the edit ends.
TEST_F(TextLayerEditRenderingTest, aSelectionMadeWhileEditingShowsInvertedUntilTheEditEnds)
{
    click({20, 40});
    type(QStringLiteral("Selected words"));
    QTest::keyClick(&editedView(), Qt::Key_Home);
    settle();
    QTest::qWait(30);
    // Taken with the caret at the start of the line and nothing selected; both later captures are
    // measured against it.
    const QImage before = canvasPixels();
    // Eight steps select exactly the word "Selected", on one line, hence the single rectangle
    // expected below.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(&editedView(), Qt::Key_Right, Qt::ShiftModifier);
    settle();
    QTest::qWait(30);
    ASSERT_EQ(m_view->textSelectionRects().size(), 1u);
    ASSERT_TRUE(tool().TT_selectionRectsArray());
    EXPECT_EQ(rectFromString(tool().TT_selectionRectsArray()->front()), m_view->textSelectionRects().front());

    // The rectangle is bottom-up; its inside, clear of the caret and the edges, on the widget.
    const platform::Rect r = m_view->textSelectionRects().front();
    const double height = m_model->imageSize().height;
    // Flipping swaps the edges: in an image 200 high, a rectangle at y 140 with height 20 runs
    // from 40 to 60 on the widget. QRect counts its second corner as inside, so 4 comes off there
    // against 3 at the first corner.
    const QRect inside = QRect(widgetPoint({r.origin.x, height - r.origin.y - r.size.height}),
                               widgetPoint({r.origin.x + r.size.width, height - r.origin.y}))
                             .adjusted(3, 3, -4, -4);
    // An empty rectangle would let the loops below pass without looking at a pixel.
    ASSERT_GT(inside.width(), 10);
    ASSERT_GT(inside.height(), 10);
    const QImage shown = canvasPixels();
    zvtest::saveScreenshot(shown, QStringLiteral("text-selection-while-editing"));
    // A channel and its inverse add up to 255, as 48 and 207 do; one step of rounding is allowed.
    // An unchanged white pixel adds up to 510 and is counted as not inverted.
    const auto inverted = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) + qRed(b) - 255) <= 1 && std::abs(qGreen(a) + qGreen(b) - 255) <= 1
            && std::abs(qBlue(a) + qBlue(b) - 255) <= 1;
    };
    int notInverted = 0;
    // The bounds are inclusive, since bottom() and right() name the last row and column inside a
    // QRect.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            notInverted += !inverted(shown.pixel(x, y), before.pixel(x, y));
    EXPECT_EQ(notInverted, 0) << "the selected text shows inverted";
    // The inset bottom edge lies only a few pixels above the selection's, so 30 further down is
    // clear of it.
    const QPoint below = inside.bottomLeft() + QPoint(0, 30);
    EXPECT_EQ(shown.pixel(below), before.pixel(below)) << "nothing else changes";

    // Escape commits the edit: the text stays on the canvas while the current layer and the
    // selection go.
    QTest::keyClick(&editedView(), Qt::Key_Escape);
    settle();
    QTest::qWait(30);
    EXPECT_EQ(tool().TT_getCurrentTextLayer(), nullptr);
    EXPECT_TRUE(m_view->textSelectionRects().empty());
    const QImage after = canvasPixels();
    int changed = 0;
    // The caret of the first capture stood at the selection's left edge, which the inset leaves
    // out, so even a single differing pixel counts.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            changed += after.pixel(x, y) != before.pixel(x, y);
    EXPECT_EQ(changed, 0) << "the committed text shows as it is";
}

} // namespace

}  // namespace TextLayerEditRenderingTest
