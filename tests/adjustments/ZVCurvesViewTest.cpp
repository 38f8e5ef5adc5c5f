// The curves editor view on a real widget: editing by press, drag, release,
// hover and key events; the cursor stack; the drawing rendered to an image;
// the value labels and the histogram images.
#include "CurvesViewTestSupport.h"

#include "tools/ZVCursors.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <string>

namespace ZVCurvesViewTest {

namespace {

using namespace curvestest;

// The palette's stand-in: holds the view and records the keys it passes on.
class Window : public QWidget {
public:
    // Qt passes a key event that the view does not accept on to its parent, so this list shows
    // which keys the view left alone.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

class CurvesViewTest : public ::testing::Test {
protected:
    static constexpr int kWindowSide = 400;

    void SetUp() override
    {
        // The override cursors form one stack for the whole application. A cursor left by an
        // earlier test would spoil the depth checks, so the setup stops here if there is one.
        ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr) << "no cursor pushed before";
        window = std::make_unique<Window>();
        window->resize(kWindowSide, kWindowSide);
        view = new ZVCurvesView(window.get());
        view->setGeometry(50, 50, ZVCurvesView::kSide, ZVCurvesView::kSide);
        view->resetCurves();
    }
    void TearDown() override
    {
        // The window goes first, so that the view is gone before the stack is emptied. The loop
        // then removes what a failed test may have left, since one restore pops one cursor.
        window.reset();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // The view drawn on black; pixel (x, y) of the answer is y up.
    QImage render() const
    {
        // Rendering works without showing the window. The empty flags leave out the window
        // background and child widgets, so undrawn pixels stay black. Level L lies at pixel L + 3
        // in the flipped image.
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        view->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image.mirrored(false, true);
    }
    // The brightest red, green or blue component in a square around (x, y).
    static int brightest(const QImage& image, int x, int y, int component, int reach = 1)
    {
        // The square allows for a line that antialiasing spreads over neighbouring pixels; a reach
        // of 0 reads the single pixel, for checks on exact rows.
        int best = 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const QColor c = image.pixelColor(x + dx, y + dy);
                best = std::max(best, component == 0 ? c.red() : component == 1 ? c.green() : c.blue());
            }
        return best;
    }

    std::unique_ptr<Window> window;
    // A child of the window, which deletes it, so it must not be used after the window is reset.
    ZVCurvesView* view = nullptr;
};

using Points = std::vector<QPointF>;

TEST_F(CurvesViewTest, EditingByPressDragAndReleaseFollowsTheRules)
{
    enum Kind { Press, CtrlPress, Drag, Release };
    struct Step {
        Kind kind;
        QPointF at;
    };
    // Dragged to 197, the inner point is 3 from its neighbour at 200 and is taken out. At 196 it
    // is exactly 4 away, which is enough for it to return.
    const Points three{{0, 0}, {128, 128}, {200, 200}, {255, 255}};
    // The reach of 15 counts per axis: (138, 114) is 10 and 14 from (128, 128), about 17 in a
    // straight line, and still takes the point. The first point in reach wins, not the nearest:
    // (30, 28) takes (20, 20) although (30, 30) is closer. The rule of 4 holds an end point back
    // instead of removing it, giving 100 + 4 = 104 and 100 − 4 = 96, and a y of 300 is held at
    // 255.
    const struct Case {
        const char* name;
        Points start;
        // The press alone does not apply the rule of 4: at (107, 98) the point jumps to 3 from its
        // neighbour at 110 and stays, while a further drag step at 107.5 takes it out.
        std::vector<Step> steps;
        Points expected;
        // The index among the points left after the last step, or −1 when none is selected, as
        // after a removal, a ctrl-click or a press far from the curve.
        int selected;
    } cases[] = {
        {"a click within 15 of a point moves it to the pointer", {{0, 0}, {128, 128}, {255, 255}},
         {{Press, {138, 114}}, {Release, {138, 114}}}, {{0, 0}, {138, 114}, {255, 255}}, 1},
        {"one reaching a neighbour's x leaves it, selected", {{0, 0}, {20, 20}, {30, 30}, {255, 255}},
         {{Press, {30, 28}}, {Release, {30, 28}}}, {{0, 0}, {20, 20}, {30, 30}, {255, 255}}, 1},
        {"left of the first point takes the first", {{20, 0}, {255, 255}},
         {{Press, {10, 100}}, {Release, {10, 100}}}, {{10, 100}, {255, 255}}, 0},
        {"right of the last point takes the last", {{0, 0}, {230, 255}},
         {{Press, {240, 50}}, {Release, {240, 50}}}, {{0, 0}, {240, 50}}, 1},
        {"near the curve between two points adds one exactly there", {{0, 0}, {255, 255}},
         {{Press, {100.5, 110.25}}, {Release, {100.5, 110.25}}}, {{0, 0}, {100.5, 110.25}, {255, 255}}, 1},
        {"near the curve at a point's x adds nothing", {{0, 0}, {100, 100}, {255, 255}},
         {{Press, {100, 117}}, {Release, {100, 117}}}, {{0, 0}, {100, 100}, {255, 255}}, -1},
        {"within 4 of a neighbour takes it out, a release deletes it", three,
         {{Press, {128, 128}}, {Drag, {197, 150}}, {Release, {197, 150}}}, {{0, 0}, {200, 200}, {255, 255}}, -1},
        {"back with 4 to spare puts it back at the pointer", three,
         {{Press, {128, 128}}, {Drag, {197, 150}}, {Drag, {196, 150}}, {Release, {196, 150}}},
         {{0, 0}, {196, 150}, {200, 200}, {255, 255}}, 1},
        {"out and in again in one drag", three,
         {{Press, {128, 128}}, {Drag, {199, 150}}, {Drag, {100, 90}}, {Drag, {2, 90}}, {Drag, {60, 40}},
          {Release, {60, 40}}},
         {{0, 0}, {60, 40}, {200, 200}, {255, 255}}, 1},
        {"not put back with the pointer above the box", three,
         {{Press, {128, 128}}, {Drag, {197, 150}}, {Drag, {150, 256}}, {Release, {150, 256}}},
         {{0, 0}, {200, 200}, {255, 255}}, -1},
        {"not put back with the pointer below the box", three,
         {{Press, {128, 128}}, {Drag, {197, 150}}, {Drag, {150, -1}}, {Release, {150, -1}}},
         {{0, 0}, {200, 200}, {255, 255}}, -1},
        {"the last point stays 4 right of its neighbour", {{0, 0}, {100, 100}, {255, 255}},
         {{Press, {250, 250}}, {Drag, {50, 200}}, {Release, {50, 200}}}, {{0, 0}, {100, 100}, {104, 200}}, 2},
        {"the first point stays 4 left of its neighbour", {{0, 0}, {100, 100}, {255, 255}},
         {{Press, {5, 5}}, {Drag, {230, 300}}, {Release, {230, 300}}}, {{96, 255}, {100, 100}, {255, 255}}, 0},
        {"taken less than 4 from a neighbour it jumps there", {{0, 0}, {100, 100}, {110, 110}, {255, 255}},
         {{Press, {107, 98}}, {Release, {107, 98}}}, {{0, 0}, {107, 98}, {110, 110}, {255, 255}}, 1},
        {"and the next drag step there takes it out", {{0, 0}, {100, 100}, {110, 110}, {255, 255}},
         {{Press, {107, 98}}, {Drag, {107.5, 98}}, {Release, {107.5, 98}}}, {{0, 0}, {110, 110}, {255, 255}}, -1},
        {"ctrl-click deletes an inner point", {{0, 0}, {100, 100}, {255, 255}},
         {{CtrlPress, {100, 100}}, {Drag, {120, 120}}, {Release, {120, 120}}}, {{0, 0}, {255, 255}}, -1},
        {"ctrl-click leaves an endpoint", {{0, 0}, {100, 100}, {255, 255}},
         {{CtrlPress, {0, 5}}, {Release, {0, 5}}}, {{0, 0}, {100, 100}, {255, 255}}, -1},
        {"a press far from the curve drops the selection", {{0, 0}, {100, 100}, {255, 255}},
         {{Press, {100, 100}}, {Release, {100, 100}}, {Press, {60, 200}}, {Drag, {100, 100}},
          {Release, {100, 100}}},
         {{0, 0}, {100, 100}, {255, 255}}, -1},
    };
    // One view serves all cases, so each starts by setting its own points. The steps then go
    // through real mouse events, with one event for each step.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZVCurvePoint> start;
        for (const QPointF& p : c.start)
            start.push_back({float(p.x()), float(p.y())});
        view->setPoints(start, ZVCurveComposite);
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Press:
            case CtrlPress:
                press(*view, step.at, step.kind == CtrlPress ? Qt::ControlModifier : Qt::NoModifier);
                break;
            case Drag:
                dragTo(*view, step.at);
                break;
            case Release:
                release(*view, step.at);
                break;
            }
        }
        EXPECT_EQ(pointsOf(*view, ZVCurveComposite), c.expected);
        EXPECT_EQ(view->channel(ZVCurveComposite).selected, c.selected);
        EXPECT_FALSE(view->isTemporalyRemoved()) << "cleared by the release";
        for (int channel = ZVCurveRed; channel <= ZVCurveBlue; ++channel)
            EXPECT_EQ(pointsOf(*view, channel), (Points{{0, 0}, {255, 255}})) << "only the active channel";
    }
}

TEST_F(CurvesViewTest, ResetGivesEveryChannelTheDiagonalAndEachEditNotifies)
{
    // Created after the setup has reset the curves, so that reset is not counted.
    ValuesChangedCounter changes(view);
    view->setActiveChannel(ZVCurveGreen);
    click(*view, {100, 120});
    EXPECT_EQ(changes.count, 1) << "the press; the release posts nothing";
    // The press and the two steps post one notification each, so 1 becomes 4.
    drag(*view, {100, 120}, {{110, 130}, {110, 130}});
    EXPECT_EQ(changes.count, 4) << "each drag step, also one that moves nothing";
    EXPECT_EQ(pointsOf(*view, ZVCurveGreen), (Points{{0, 0}, {110, 130}, {255, 255}}));

    // One notification covers the whole reset, not one per channel.
    view->resetCurves();
    EXPECT_EQ(changes.count, 5);
    for (int channel = 0; channel < kCurveChannelCount; ++channel) {
        EXPECT_EQ(pointsOf(*view, channel), (Points{{0, 0}, {255, 255}}));
        EXPECT_EQ(view->channel(channel).selected, -1);
        // The sum of the end points' coordinates: 0 + 0 + 255 + 255.
        EXPECT_FLOAT_EQ(view->checksumForChannel(channel), 510);
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(view->channel(channel).curve.table[std::size_t(x)], float(x));
    }
    EXPECT_EQ(view->activeChannel(), ZVCurveGreen) << "the palette chooses the channel";
}

TEST_F(CurvesViewTest, TwoEditsKeepingTheSumOfXAndYKeepTheChecksum)
{
    click(*view, {100, 110});
    // The two end points give 510 and the new point 100 + 110. The move to (105, 105) keeps that
    // 210, so equal checksums do not prove equal curves.
    const float checksum = view->checksumForChannel(ZVCurveComposite);
    EXPECT_FLOAT_EQ(checksum, 510 + 210);
    drag(*view, {100, 110}, {{105, 105}});
    EXPECT_EQ(pointsOf(*view, ZVCurveComposite), (Points{{0, 0}, {105, 105}, {255, 255}}));
    EXPECT_FLOAT_EQ(view->checksumForChannel(ZVCurveComposite), checksum);
    EXPECT_FLOAT_EQ(view->checksumForChannel(7), checksum) << "any other number is the composite";
}

TEST_F(CurvesViewTest, DeleteKeysRemoveTheSelectedInnerPointAndAlwaysNotifyOtherKeysGoToTheWindow)
{
    view->setPoints({{0, 0}, {100, 100}, {255, 255}}, ZVCurveComposite);
    ValuesChangedCounter changes(view);
    // The event is handed to the view directly, so the view needs neither focus nor a visible
    // window.
    const auto key = [&](int code) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    key(Qt::Key_Backspace);
    key(Qt::Key_Delete);
    EXPECT_EQ(changes.count, 2) << "nothing selected, yet both notify";
    EXPECT_EQ(pointsOf(*view, ZVCurveComposite), (Points{{0, 0}, {100, 100}, {255, 255}}));
    EXPECT_TRUE(window->keys.isEmpty());

    // The click lands exactly on the point, so it selects it without moving it. Without a
    // selection the delete keys change no curve, as shown above.
    click(*view, {100, 100});
    key(Qt::Key_Delete);
    EXPECT_EQ(pointsOf(*view, ZVCurveComposite), (Points{{0, 0}, {255, 255}}));
    click(*view, {0, 0});
    key(Qt::Key_Backspace);
    EXPECT_EQ(pointsOf(*view, ZVCurveComposite), (Points{{0, 0}, {255, 255}})) << "an endpoint stays";
    key(Qt::Key_A);
    EXPECT_EQ(window->keys, QList<int>{Qt::Key_A});
}

TEST_F(CurvesViewTest, HoverCursorsFollowTheRulesAndLeavingRestoresTheStack)
{
    // The second round puts a foreign cursor underneath. The view must remove just what it pushed
    // itself; emptying the stack would pass the first round and fail this one.
    for (const bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "over a cursor of another" : "on an empty stack");
        if (foreign)
            QGuiApplication::setOverrideCursor(Qt::CrossCursor);
        view->setPoints({{20, 20}, {100, 100}, {235, 235}}, ZVCurveComposite);
        // The window is not shown, so the enter event has to be sent by hand. It is what brings in
        // the view's main cursor.
        QEnterEvent enter(QPointF(100, 100), QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)));
        QApplication::sendEvent(view, &enter);
        const auto top = [] { return QGuiApplication::overrideCursor(); };
        const auto is = [&](const QCursor& cursor) { return top() && ZVCursorExtensions::isSameCursor(*top(), cursor); };
        EXPECT_TRUE(is(view->mainViewCursor()));

        // The rows form one path and their order matters, because some rules leave earlier state
        // alone. At y = 256 the move cursor and index 1 stay from the row before. Near the curve
        // the cursor and action change but the index does not: (60, 74) still has 1, while (200,
        // 192) has the −1 left by (60, 150).
        const struct {
            const char* rule;
            QPointF at;
            const QCursor& cursor;
            ZVCurvesView::MouseDownAction action;
            int promised;
        } hovers[] = {
            {"1: left of the first point", {10, 150}, view->movePointCursor(), ZVCurvesView::MovePoint, 0},
            {"2: right of the last point", {245, 10}, view->movePointCursor(), ZVCurvesView::MovePoint, 2},
            {"4: within 15 of a point", {110, 86}, view->movePointCursor(), ZVCurvesView::MovePoint, 1},
            {"3: in the top margin nothing changes", {60, 256}, view->movePointCursor(), ZVCurvesView::MovePoint, 1},
            {"5: near the curve", {60, 74}, view->addPointCursor(), ZVCurvesView::AddPoint, 1},
            {"6: elsewhere", {60, 150}, view->mainViewCursor(), ZVCurvesView::NoAction, -1},
            {"5 after 6 keeps the promise", {200, 192}, view->addPointCursor(), ZVCurvesView::AddPoint, -1},
            {"4 over the add cursor", {235, 230}, view->movePointCursor(), ZVCurvesView::MovePoint, 2},
        };
        for (const auto& h : hovers) {
            SCOPED_TRACE(h.rule);
            hover(*view, h.at);
            EXPECT_TRUE(is(h.cursor));
            EXPECT_EQ(view->mouseDownAction(), h.action);
            EXPECT_EQ(view->promisedIndexToSelect(), h.promised);
        }
        // While pressed nothing follows the pointer.
        press(*view, {235, 230});
        // Without the button this position would bring back the main cursor, as rule 6 showed.
        send(*view, QEvent::MouseMove, {60, 150}, Qt::LeftButton);
        EXPECT_TRUE(is(view->movePointCursor()));
        release(*view, {235, 230});

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view, &leave);
        if (foreign) {
            ASSERT_TRUE(top());
            EXPECT_EQ(top()->shape(), Qt::CrossCursor);
            // The test takes off the cross it pushed itself; an empty stack after that shows that
            // the view left nothing above or below it.
            QGuiApplication::restoreOverrideCursor();
        }
        EXPECT_EQ(top(), nullptr) << "as deep as before";
    }
}

TEST_F(CurvesViewTest, APressReleasedOutsideAndAHiddenViewLeaveNoCursorBehind)
{
    // Leaving during a press must not drop the cursor, as the drag goes on outside the view. The
    // release at x = 300, beyond the right edge, then has to do the tidying that the leave put
    // off.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(view, &enter);
    press(*view, {100, 110});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr) << "kept while the button is down";
    release(*view, {300, 110});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Away from the pointer, so the display sends no crossings of its own.
    window->move(1500, 800);
    window->show();
    QApplication::sendEvent(view, &enter);
    hover(*view, {100, 100});
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    // No leave event is sent by the test here, so hiding has to take the cursor off by itself.
    window->hide();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(CurvesViewTest, TheGridTheDiagonalAndTheIdentityCurveAlone)
{
    const QImage image = render();
    // 0.45 · 255 = 114.75, rounded to 115. The grid lines lie at levels 64, 128 and 192, three
    // pixels further in the image. Their black neighbours show that a line is one sharp pixel
    // wide, not smeared over two.
    const int grey = qRound(0.45 * 255);
    for (const int at : {67, 131, 195}) {
        EXPECT_EQ(image.pixel(at, 30), qRgb(grey, grey, grey)) << "column " << at;
        EXPECT_EQ(image.pixel(230, at), qRgb(grey, grey, grey)) << "row " << at;
        EXPECT_EQ(image.pixel(at - 1, 30), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(at + 1, 30), qRgb(0, 0, 0));
    }
    for (const int level : {0, 255}) {
        EXPECT_EQ(image.pixel(level + 3, 40), qRgb(grey, grey, grey)) << "the outline at level " << level;
        EXPECT_EQ(image.pixel(40, level + 3), qRgb(grey, grey, grey));
    }
    EXPECT_EQ(image.pixel(2, 40), qRgb(0, 0, 0)) << "the margin is empty";
    EXPECT_EQ(image.pixel(259, 40), qRgb(0, 0, 0));
    // The white curve lies on the diagonal; nothing has a colour.
    for (const int level : {20, 100, 180, 240})
        EXPECT_GE(brightest(image, level + 3, level + 3, 0), 230) << level;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Equal components over the whole image also show that no red, green or blue curve is
            // drawn while those channels are on the diagonal.
            const QColor c = image.pixelColor(x, y);
            ASSERT_TRUE(c.red() == c.green() && c.green() == c.blue()) << x << "," << y << " is grey";
        }
}

TEST_F(CurvesViewTest, OtherCurvesAreDrawnOnlyWhenBentAndThenFaintWithAShadow)
{
    const QImage plain = render();
    // The inner point lies on the diagonal, so the curve has three points and still the reset
    // shape. Whether it is drawn depends on that shape, not on the number of points.
    view->setPoints({{0, 0}, {128, 128}, {255, 255}}, ZVCurveRed);
    EXPECT_EQ(render(), plain) << "a red curve on the diagonal is not drawn";

    view->setPoints({{0, 0}, {128, 200}, {255, 255}}, ZVCurveRed);
    // The height is read from the table, so the sample follows the curve wherever the spline puts
    // it at level 50.
    const float level = view->channel(ZVCurveRed).curve.table[50];
    const int x = 50 + 3, y = int(level) + 3;
    const QImage faint = render();
    // A quarter of 255 is about 64. The bounds of 40 and 120 leave room for antialiasing and the
    // shadow, but not for a curve drawn in full.
    const int inactive = brightest(faint, x, y, 0);
    EXPECT_GT(inactive, 40);
    EXPECT_LT(inactive, 120) << "at 0.25";
    EXPECT_LT(brightest(faint, x, y, 1), inactive / 3) << "red";
    // A single pixel four above the curve is beyond the line itself, so light found there must
    // come from the shadow. The same pixel has to be black once the channel is active.
    const int shadow = brightest(faint, x, y + 4, 0, 0);
    EXPECT_GT(shadow, 0) << "the shadow reaches out";
    EXPECT_LT(shadow, inactive);

    view->setActiveChannel(ZVCurveRed);
    const QImage active = render();
    EXPECT_GE(brightest(active, x, y, 0), 180) << "the active curve in full";
    EXPECT_EQ(brightest(active, x, y + 4, 0, 0), 0) << "without a shadow";
    EXPECT_EQ(brightest(active, 103, 103, 1), qRound(0.45 * 255)) << "the white curve is not drawn, only the diagonal";
    EXPECT_EQ(active.pixel(103, 103), qRgb(115, 115, 115));
}

TEST_F(CurvesViewTest, TheDipRunsAlongTheBottomEdge)
{
    // Its table is 0 from 71 to 200, where the spline dips below the box.
    view->setPoints({{0, 0}, {32, 200}, {64, 40}, {255, 255}}, ZVCurveComposite);
    // Row 2 is just below the outline, which lies at row 3. The thickness of a line at level 0
    // reaches into it, and the clipping must not cut that part off.
    const QImage image = render();
    for (const int x : {90, 120, 150, 190})
        EXPECT_GE(brightest(image, x, 2, 0, 0), 80) << "the run below the outline at " << x;
    // Here the curve is high above the edge. An empty row shows that the light found under the dip
    // is the curve and not the outline.
    for (const int x : {20, 40})
        EXPECT_EQ(brightest(image, x, 2, 0, 0), 0) << "none under the hump at " << x;
    // Away from the end points' boxes, which are not clipped.
    for (int x = 10; x < 250; ++x)
        ASSERT_EQ(brightest(image, x, 1, 0, 0), 0) << "clipped below 2, at " << x;
}

TEST_F(CurvesViewTest, DashedGuidesAndTheTwoLabelsAtTheSelectedPoint)
{
    // Has to run before the labels are asked for. They are children of the window and not of the
    // view, so they can lie outside the view, and they let mouse events through.
    view->setupTransparentWindow();
    QLabel* left = view->leftLabelImageView();
    QLabel* bottom = view->bottomLabelImageView();
    ASSERT_TRUE(left && bottom);
    EXPECT_EQ(left->parentWidget(), window.get());
    EXPECT_TRUE(left->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QRgb guide = qRgb(165, 154, 115);
    // Counts pixels of exactly the guide colour along one column or row. Blended pixels do not
    // count, and 10 to 249 are the 240 positions looked at.
    const auto guidePixels = [&](const QImage& image, bool vertical, int at) {
        int on = 0;
        for (int t = 10; t < 250; ++t)
            on += image.pixel(vertical ? at : t, vertical ? t : at) == guide;
        return on;
    };
    // The image is dropped; the drawing is wanted for its effect on the labels, which are checked
    // straight after it.
    render();
    EXPECT_TRUE(left->isHidden() && bottom->isHidden()) << "without a selection";

    view->setPoints({{0, 0}, {100, 180}, {255, 255}}, ZVCurveComposite);
    click(*view, {100, 180});
    ASSERT_EQ(pointsOf(*view, ZVCurveComposite), (Points{{0, 0}, {100, 180}, {255, 255}}));
    const QImage image = render();
    // The guide may fall in either of two neighbouring pixels, so the better one counts. A dash of
    // 4 in every 9 gives about 107 of 240, less what is covered, hence the bounds of 60 and 120.
    const int column = std::max(guidePixels(image, true, 102), guidePixels(image, true, 103));
    const int row = std::max(guidePixels(image, false, 182), guidePixels(image, false, 183));
    // Dashed 4 on, 5 off over 240 points, less what the grid and curve hide.
    EXPECT_GT(column, 60);
    EXPECT_LT(column, 120);
    EXPECT_GT(row, 60);
    EXPECT_LT(row, 120);

    EXPECT_FALSE(left->isHidden());
    EXPECT_FALSE(bottom->isHidden());
    // The label shows its value as an image, so the accessible name is where the number can be
    // read as text: y on the left, x at the bottom.
    EXPECT_EQ(left->accessibleName(), "180");
    EXPECT_EQ(bottom->accessibleName(), "100");
    // The label frame's origin is 69 left of and below the view's: (-19, 20) y up.
    EXPECT_EQ(left->pos(), QPoint(25 - 19, kWindowSide - (180 + 53 + 20) - 37));
    // Qt counts y downwards from the window's top, so the height above the bottom and the label's
    // own height are subtracted: 400 − 60 − 39 = 301 here, and 400 − 253 − 37 = 110 for the left
    // label.
    EXPECT_EQ(bottom->pos(), QPoint(100 + 46 - 19, kWindowSide - (40 + 20) - 39));
    EXPECT_TRUE(view->labelImageForValue(3, 2).isNull());

    // Selection belongs to a channel. Blue has none, so the guides and labels go although the
    // composite's point is still selected; the bound of 3 allows for a chance match of the colour.
    view->setActiveChannel(ZVCurveBlue);
    const QImage blue = render();
    EXPECT_LT(std::max(guidePixels(blue, true, 102), guidePixels(blue, true, 103)), 3) << "its own selection";
    EXPECT_TRUE(left->isHidden() && bottom->isHidden());
}

TEST_F(CurvesViewTest, TheHistogramImagesAndTheirFaintDrawing)
{
    HistogramHeights heights{};
    // Plateaus, so the polygon covers whole columns.
    for (std::size_t i = 5; i <= 15; ++i) {
        // The first index is the component, red, green, blue. Blue's plateau covers buckets 195 to
        // 205, away from the other two, so a mix-up of components would show.
        heights[0][i] = 255;
        heights[1][i] = 128;
        heights[2][i + 190] = 51;
    }
    view->setHistogramHeights(heights);
    const auto filledTo = [&](int channel, int bucket) {
        // Row y of the image is y above its bottom.
        const QImage& image = view->histogramImage(channel);
        // The scan runs upwards without stopping, so the last hit is the top of the filled part,
        // and −1 means an empty column. The threshold of 128 leaves out faint edge pixels.
        int top = -1;
        for (int y = 0; y < 256; ++y)
            if (qAlpha(image.pixel(bucket, y)) > 128)
                top = y;
        return top;
    };
    // At bucket 10 red is 255, green 128 and blue 0, so the composite takes 255; a sum or an
    // average would give a different height.
    EXPECT_NEAR(filledTo(ZVCurveComposite, 10), 255, 1) << "the largest of the three";
    EXPECT_NEAR(filledTo(ZVCurveGreen, 10), 128, 1);
    EXPECT_NEAR(filledTo(ZVCurveBlue, 200), 51, 1);
    EXPECT_EQ(filledTo(ZVCurveRed, 200), -1);
    EXPECT_EQ(view->histogramImage(ZVCurveRed).pixelColor(10, 100).red(), 255);

    const QImage image = render();
    // Column 13 is bucket 10, and the chosen height is far above the diagonal, so just the
    // histogram can light this pixel. The expected red is 0.15 · 255 ≈ 38. Column 30 has no bars
    // and stays black.
    const QColor drawn = image.pixelColor(10 + 3, 200);
    EXPECT_NEAR(drawn.red(), qRound(0.15 * 255), 2) << "white at 15 %";
    EXPECT_EQ(image.pixelColor(30, 200).red(), 0);
}

} // namespace

}  // namespace ZVCurvesViewTest
