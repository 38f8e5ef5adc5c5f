// The dark panel and its content view: frame geometry and drawing, the
// title, the close button, the frame rules, moving and resizing, hits,
// key notifications, the panel's own dispatch and the utility panel.
#include "HudKitTestSupport.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraUtilityPanel.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// Stands for the precise number field's editing panel, known by its class
// name (outside the file's namespace, which would be part of that name);
// local to this file so it never meets the real one.
class ZVPreciseNumberPanel : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};

} // namespace

namespace UmbraPanelTest {

namespace {

using platform::Rect;

// Returns the whole available rectangle of the primary screen, not only its top edge. Tests add
// their offsets to it, so expected frames also hold where that rectangle does not begin at 0, 0.
QRect screenTop()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A panel of 200 × 150 well inside the screen.
std::unique_ptr<UmbraPanel> makePanel(unsigned style = UmbraClosableWindowMask | UmbraResizableWindowMask)
{
    // The offset of 300 and 200 keeps the panel clear of the limit at the screen's top edge, which
    // would otherwise change the frames that the move tests add up.
    const QRect screen = screenTop();
    return std::make_unique<UmbraPanel>(Rect(screen.left() + 300, screen.top() + 200, 200, 150), style);
}

// --- Frame and drawing ---------------------------------------------------------

TEST(UmbraContentView, NinePartsTileTheViewWithTheRowsAtTheirEdges)
{
    auto panel = makePanel();
    const auto rects = panel->contentView()->partRects();
    // The 200 × 150 view splits into rows of 24, 114 and 12 points: 150 - 24 - 12 leaves 114 for
    // the middle. The side columns are 8 wide, so the middle column is 200 - 8 - 8 = 184.
    EXPECT_EQ(rects[UmbraContentView::LT], QRectF(0, 0, 8, 24));
    EXPECT_EQ(rects[UmbraContentView::MT], QRectF(8, 0, 184, 24));
    EXPECT_EQ(rects[UmbraContentView::RT], QRectF(192, 0, 8, 24));
    EXPECT_EQ(rects[UmbraContentView::LM], QRectF(0, 24, 8, 114));
    EXPECT_EQ(rects[UmbraContentView::MM], QRectF(8, 24, 184, 114));
    EXPECT_EQ(rects[UmbraContentView::RM], QRectF(192, 24, 8, 114));
    EXPECT_EQ(rects[UmbraContentView::LB], QRectF(0, 138, 8, 12));
    // The bottom row has its own widths: its right corner is 12 wide instead of 8, so the middle
    // part shrinks to 200 - 8 - 12 = 180 and the corner starts at 188. Taking 184 here would make
    // the two overlap.
    EXPECT_EQ(rects[UmbraContentView::MB], QRectF(8, 138, 180, 12));
    EXPECT_EQ(rects[UmbraContentView::RB], QRectF(188, 138, 12, 12));
}

TEST(UmbraContentView, DrawsEachPartFromItsImageAndTheCornerThePanelAsksFor)
{
    auto resizable = makePanel();
    auto fixed = makePanel(UmbraClosableWindowMask);
    // The empty title keeps text out of the pixels that are compared with the images below.
    resizable->setTitle(QString());
    const QImage drawn = hudtest::render(resizable.get());
    EXPECT_TRUE(hudtest::containsImageAt(drawn, UmbraImages::imageNamed(QStringLiteral("blkPanelLT")), {0, 0}));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, UmbraImages::imageNamed(QStringLiteral("blkPanelLB")), {0, 138}));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, UmbraImages::imageNamed(QStringLiteral("blkPanelRB")), {188, 138}));
    // One sample stands for the centre part: 100, 80 lies inside MM, which covers 8 to 192 across
    // and 24 to 138 down.
    EXPECT_EQ(drawn.pixel(100, 80), UmbraImages::imageNamed(QStringLiteral("blkPanelMM")).pixel(0, 0));
    EXPECT_EQ(resizable->contentView()->bottomRightImageName(), QStringLiteral("blkPanelRB"));
    EXPECT_EQ(fixed->contentView()->bottomRightImageName(), QStringLiteral("blkPanelRBNotResizable"));
    EXPECT_TRUE(hudtest::containsImageAt(hudtest::render(fixed.get()),
                                         UmbraImages::imageNamed(QStringLiteral("blkPanelRBNotResizable")), {188, 138}));
}

TEST(UmbraContentView, TitleRectLeavesRoomForTheCloseButtonOnlyWhenClosable)
{
    auto closable = makePanel(UmbraClosableWindowMask);
    auto plain = makePanel(UmbraBorderlessWindowMask);
    // With a close button the title starts at 24, where the button's 12 + 12 points end, and stops
    // 18 points short of the right edge: 200 - 24 - 18 = 158. Without the button it takes the full
    // width.
    EXPECT_EQ(closable->contentView()->titleRect(), QRectF(24, 6, 158, 16));
    EXPECT_EQ(plain->contentView()->titleRect(), QRectF(0, 6, 200, 16));
    EXPECT_EQ(plain->contentView()->titleStripRect(), QRect(0, 0, 200, 24));
    // The grip reaches the bottom right corner, 174 + 26 = 200 and 122 + 28 = 150. It is larger
    // than the 12 × 12 corner image, so presses well outside that image still resize; the drag
    // tests choose their press points by this rectangle.
    EXPECT_EQ(plain->contentView()->gripRect(), QRect(174, 122, 26, 28));
}

TEST(UmbraContentView, TheTitleIsDrawnInWhiteInsideItsRect)
{
    auto panel = makePanel(UmbraBorderlessWindowMask);
    const QImage untitled = hudtest::render(panel.get());
    panel->setTitle(QStringLiteral("Layers"));
    const QImage titled = hudtest::render(panel.get());
    // Counts the pixels that differ between the two renderings. The checks inside the loop run
    // only for such pixels, so a title that was not drawn at all would pass them; the final
    // minimum of 20 rules that out.
    int changed = 0;
    for (int y = 0; y < titled.height(); ++y) {
        for (int x = 0; x < titled.width(); ++x) {
            if (titled.pixel(x, y) == untitled.pixel(x, y))
                continue;
            ++changed;
            EXPECT_TRUE(QRect(0, 6, 200, 16).contains(x, y)) << x << "," << y;
            const QColor c = titled.pixelColor(x, y);
            EXPECT_GE(c.red(), untitled.pixelColor(x, y).red()); // lighter: white text
        }
    }
    EXPECT_GT(changed, 20);
}

// --- Creation ------------------------------------------------------------------

TEST(UmbraPanel, AClosablePanelHasItsCloseButtonInTheTitleStrip)
{
    // The fake is what UmbraApplicationServices::shared() returns for as long as it lives.
    // Declared before the panel, it is destroyed after it, so the panel meets the same services
    // during its whole life.
    hudtest::FakeServices services;
    auto panel = makePanel(UmbraClosableWindowMask);
    UmbraButton* close = panel->closeButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(panel->blackWindowCloseButton(), close);
    EXPECT_EQ(close->parentWidget(), panel->contentView());
    EXPECT_EQ(close->geometry(), QRect(12, 7, 12, 12));
    EXPECT_FALSE(close->isBordered());
    EXPECT_EQ(close->buttonType(), ZVMomentaryChangeButton);
    // The button has to be registered with the panel for mouse moves; being a child of the content
    // view does not by itself put it in this list.
    EXPECT_TRUE(panel->mouseMoveListeners().contains(close));
    EXPECT_TRUE(panel->isCloseable());
    EXPECT_FALSE(panel->isResizable());
    // It stays at the top when the panel grows.
    panel->setFrame(Rect(panel->x(), panel->y(), 260, 300), true);
    EXPECT_EQ(close->geometry(), QRect(12, 7, 12, 12));
    // Its click closes the panel through the palettes controller, animated.
    hudtest::press(close, {6, 6});
    // The point 6, 6 is the middle of the 12 × 12 button, so press and release both fall inside it
    // and make a click.
    hudtest::release(close, {6, 6});
    // An assertion that stops the test, because first() must not be called on an empty list.
    ASSERT_EQ(services.closedWindows.size(), 1);
    EXPECT_EQ(services.closedWindows.first(), panel.get());
    EXPECT_TRUE(services.closedAnimated);
}

TEST(UmbraPanel, APanelMadeWithStyleZeroHasNoCloseButton)
{
    auto panel = makePanel(UmbraBorderlessWindowMask);
    EXPECT_EQ(panel->closeButton(), nullptr);
    EXPECT_EQ(panel->blackWindowCloseButton(), nullptr);
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(panel->worksWhenModal());
    EXPECT_FALSE(panel->canBecomeMainWindow());
}

TEST(UmbraPanel, KitStyleValues)
{
    EXPECT_EQ(UmbraPanel::highlighedCellColor(), QColor(128, 128, 128, 204));
    EXPECT_EQ(UmbraPanel::alternatingRowBackgroundColors(),
              (QList<QColor>{QColor(41, 41, 41, 219), QColor(38, 38, 38, 204)}));
    EXPECT_EQ(UmbraPanel::majorGridColor(), QColor(176, 176, 176, 255));
    // Equal cache keys mean that both QImage objects share the same data. This is stricter than
    // equal pixels: a copy with the same content would fail.
    EXPECT_EQ(UmbraPanel::contentBackgroundImage().cacheKey(),
              UmbraImages::imageNamed(QStringLiteral("blkPanelMM")).cacheKey());
}

TEST(UmbraPanel, AdoptedContentMovesInOrderAndTheCloseButtonStays)
{
    auto panel = makePanel(UmbraClosableWindowMask);
    auto* old = new QLabel(QStringLiteral("old"), panel->contentView());
    // A QPointer turns null when its object is destroyed, so the test can ask about the old label
    // without touching freed memory.
    QPointer<QLabel> oldGuard(old);
    // The replacement content is built in a widget on the stack. Adoption must take its children
    // away, since those left in it would be deleted with it at the end of the test.
    QWidget built;
    auto* first = new QLabel(QStringLiteral("first"), &built);
    first->setGeometry(10, 30, 50, 16);
    auto* second = new QLabel(QStringLiteral("second"), &built);
    auto* hidden = new QLabel(QStringLiteral("hidden"), &built);
    hidden->hide();
    panel->setContentView(&built);
    // No event loop runs here, so objects released with deleteLater would still exist. Delivering
    // the deferred deletions by hand makes the next check hold for that way of removal too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldGuard.isNull());
    const QList<QWidget*> children = panel->contentView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 4);
    // The close button stays first and the adopted widgets follow in the order they had in their
    // old parent. Qt also stacks siblings in this order, so a change to it would alter what covers
    // what.
    EXPECT_EQ(children[0], panel->closeButton());
    EXPECT_EQ(children[1], first);
    EXPECT_EQ(children[2], second);
    EXPECT_EQ(children[3], hidden);
    EXPECT_EQ(first->geometry(), QRect(10, 30, 50, 16));
    // The panel is never shown, so isVisible() would be false for every child; isHidden() tells
    // the cases apart. Qt hides a widget when its parent changes, so adoption has to show the
    // children again, except those that were hidden on purpose.
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(second->isHidden());
    EXPECT_TRUE(built.findChildren<QWidget*>().isEmpty());
}

TEST(UmbraPanel, SheetCancelClicksTheCancelButtonOnlyWhenConnected)
{
    auto panel = makePanel();
    panel->fix_performSheetCancelAction(); // nothing connected: nothing happens
    UmbraButton cancel;
    // Stays null unless the action runs, and then holds the widget that sent it. The check
    // therefore covers both that the click happened and that it came from the connected button.
    QWidget* sender = nullptr;
    cancel.setAction([&sender](QWidget* s) { sender = s; });
    panel->setCancelButtonOutlet(&cancel);
    panel->fix_performSheetCancelAction();
    EXPECT_EQ(sender, &cancel);
}

// --- Frame rules ---------------------------------------------------------------

TEST(UmbraPanel, FramesAreRoundedToWholeNumbers)
{
    auto panel = makePanel();
    const QRect screen = screenTop();
    // Origin and size are rounded separately, and halves go up: 10.5 becomes 11, 20.4 becomes 20,
    // 100.5 becomes 101 and 50.5 becomes 51. Rounding halves to the even number would give 10, 100
    // and 50 instead.
    panel->setFrame(Rect(screen.left() + 10.5, screen.top() + 20.4, 100.5, 50.5), false);
    EXPECT_EQ(panel->frame(), Rect(screen.left() + 11, screen.top() + 20, 101, 51));
}

TEST(UmbraPanel, TheTopEdgeStandsAtMostFourPointsAboveTheScreen)
{
    auto panel = makePanel();
    const int top = screenTop().top();
    // Ten points above the screen is too far, so the panel is pushed down to four. Its height
    // stays 80: the frame is moved, not cut.
    panel->setFrame(Rect(100, top - 10, 120, 80), false);
    EXPECT_EQ(panel->frame(), Rect(100, top - 4, 120, 80));
    // Three points above is within the limit, so the frame is taken as it is and not snapped to
    // the edge.
    panel->setFrame(Rect(100, top - 3, 120, 80), false);
    EXPECT_EQ(panel->frame(), Rect(100, top - 3, 120, 80));
}

TEST(UmbraPanel, OnlyHeightResizingKeepsTheWidth)
{
    auto panel = makePanel();
    panel->setOnlyHeightResizable(true);
    const QRect screen = screenTop();
    // Only the requested width of 350 is dropped in favour of the current 200; the new position
    // and the height of 90 still apply.
    panel->setFrame(Rect(screen.left() + 40, screen.top() + 60, 350, 90), false);
    EXPECT_EQ(panel->frame(), Rect(screen.left() + 40, screen.top() + 60, 200, 90));
}

// --- Moving and resizing -------------------------------------------------------------

class PanelDrag : public ::testing::Test {
protected:
    void SetUp() override { panel = makePanel(); }

    // A press at `local` in `target`, a drag by `delta`, a release, all at
    // screen positions fixed at the press.
    void dragBy(QWidget* target, QPoint local, QPoint delta)
    {
        // The screen position is taken once, before anything moves. The panel travels under the
        // pointer during the drag, so mapping the local point again later would give another
        // place.
        const QPoint global = target->mapToGlobal(local);
        hudtest::sendMouse(target, QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton);
        // Worked out before the move is sent, while the target is still at its old place. The
        // release repeats both positions, so it adds no movement of its own.
        const QPoint localNow = target->mapFromGlobal(global + delta);
        // Follows Qt's convention: a move names no button as its cause and lists the left one as
        // held, while the release names the left button and lists none as held.
        hudtest::sendMouse(target, QEvent::MouseMove, localNow, global + delta, Qt::NoButton, Qt::LeftButton);
        hudtest::sendMouse(target, QEvent::MouseButtonRelease, localNow, global + delta, Qt::LeftButton, Qt::NoButton);
    }

    std::unique_ptr<UmbraPanel> panel;
};

TEST_F(PanelDrag, TheBackgroundAndTheTitleStripMoveThePanel)
{
    const Rect start = panel->frame();
    // The point 100, 80 lies below the 24-point strip and outside the grip, which starts at 174,
    // 122, so this press counts as one on the plain background.
    dragBy(panel->contentView(), {100, 80}, {30, 20});
    EXPECT_EQ(panel->frame(), Rect(start.origin.x + 30, start.origin.y + 20, 200, 150));
    EXPECT_FALSE(panel->contentView()->isDragging());
    // A label in the title strip passes its press on: the strip moves the panel.
    auto* label = new QLabel(QStringLiteral("strip"), panel->contentView());
    // From 2 to 20 down, the label lies wholly within the 24-point strip. The content view owns
    // it, so the test does not delete it.
    label->setGeometry(60, 2, 80, 18);
    dragBy(label, {10, 5}, {-15, 5});
    // The two drags add up: 30 - 15 = 15 across and 20 + 5 = 25 down, measured from the first
    // frame.
    EXPECT_EQ(panel->frame(), Rect(start.origin.x + 15, start.origin.y + 25, 200, 150));
}

TEST_F(PanelDrag, AControlBelowTheStripDoesNotMoveThePanel)
{
    auto* label = new QLabel(QStringLiteral("control"), panel->contentView());
    label->setGeometry(20, 60, 80, 18);
    const Rect start = panel->frame();
    dragBy(label, {10, 5}, {40, 40});
    EXPECT_EQ(panel->frame(), start);
}

TEST_F(PanelDrag, TheGripResizesKeepingTheTopEdgeWithinTheSizeLimits)
{
    const Rect start = panel->frame();
    // The press at 190, 140 is inside the grip. The size grows by the drag, 200 + 40 and 150 + 30,
    // while the origin stays, so the top left corner does not move.
    dragBy(panel->contentView(), {190, 140}, {40, 30});
    EXPECT_EQ(panel->frame(), Rect(start.origin.x, start.origin.y, 240, 180));
    EXPECT_FALSE(panel->contentView()->isResizing());

    // The grip moves with the corner: on the 240 × 180 panel it starts at 214, 152, so the next
    // press is at 230, 170. The drag asks for a height of 180 + 80 = 260 and is held at the
    // maximum of 200.
    panel->setMaximumSize(400, 200);
    dragBy(panel->contentView(), {230, 170}, {0, 80});
    EXPECT_EQ(panel->frame(), Rect(start.origin.x, start.origin.y, 240, 200));

    // Now the lower limits decide: the drag asks for 240 - 200 = 40 by 200 - 150 = 50 and gets 100
    // by 120. The origin must stay even when the size is held back.
    panel->setMinimumSize(100, 120);
    dragBy(panel->contentView(), {230, 190}, {-200, -150});
    EXPECT_EQ(panel->frame(), Rect(start.origin.x, start.origin.y, 100, 120));
}

TEST_F(PanelDrag, AWindowWhoseSizesDifferByOnePointIsFixed)
{
    // The limits leave one point of play in each direction, and the panel has the resizable style.
    // The press on the grip must be taken without effect instead of falling back to moving the
    // panel.
    panel->setMinimumSize(200, 150);
    panel->setMaximumSize(201, 151);
    const Rect start = panel->frame();
    dragBy(panel->contentView(), {190, 140}, {30, 30});
    EXPECT_EQ(panel->frame(), start); // neither a resize nor a move
}

TEST_F(PanelDrag, TheGripOfAPanelThatIsNotResizableMovesIt)
{
    // Replaces the fixture's panel with one that lacks the resizable style. Its corner then
    // behaves like the rest of the background.
    panel = makePanel(UmbraClosableWindowMask);
    const Rect start = panel->frame();
    dragBy(panel->contentView(), {190, 140}, {30, 10});
    EXPECT_EQ(panel->frame(), Rect(start.origin.x + 30, start.origin.y + 10, 200, 150));
}

TEST_F(PanelDrag, WithHitsDisabledControlsHearNothingButTheCloseButtonWorks)
{
    hudtest::FakeServices services;
    auto* control = new UmbraButton(panel->contentView());
    control->setGeometry(20, 60, 80, 20);
    int clicks = 0;
    control->setAction([&clicks](QWidget*) { ++clicks; });
    panel->contentView()->setHitDisabled(true);
    // Points are in the content view's coordinates. 30, 65 lies on the control, yet the view
    // answers with itself; 15, 12 lies in the close button's 12 to 24 by 7 to 19 and still finds
    // the button.
    EXPECT_EQ(panel->contentView()->hitTest({30, 65}), panel->contentView());
    EXPECT_EQ(panel->contentView()->hitTest({15, 12}), panel->closeButton());

    const Rect start = panel->frame();
    // The events name the control as their target, so the setting has to work when events are
    // delivered, not only in what hitTest answers.
    dragBy(control, {10, 10}, {25, 5});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(control->isHighlighted());
    // The swallowed press counted as one on the background.
    EXPECT_EQ(panel->frame(), Rect(start.origin.x + 25, start.origin.y + 5, 200, 150));

    hudtest::press(panel->closeButton(), {6, 6});
    hudtest::release(panel->closeButton(), {6, 6});
    EXPECT_EQ(services.closedWindows.size(), 1);

    // Turning hits on again must bring the control back fully. The count of exactly 1 also shows
    // that the swallowed press left no late click behind.
    panel->contentView()->setHitDisabled(false);
    hudtest::press(control, {10, 10});
    hudtest::release(control, {10, 10});
    EXPECT_EQ(clicks, 1);
}

// --- Keys ------------------------------------------------------------------------

class KeyNotifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The panel comes first because its content view is passed as the object when the
        // observers are added.
        panel = makePanel();
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const QString& name : {UmbraContentView::KeyDownNotification, UmbraContentView::KeyUpNotification,
                                    UmbraContentView::FlagsChangedNotification}) {
            tokens.push_back(center.addObserver(name, panel->contentView(), [this](const platform::Notification& n) {
                const auto event = UmbraContentView::keyEventFromNotification(n);
                // Each entry is the notification's name and key code; -1 stands for a notification
                // that carries no key event, so such a case shows in the log instead of crashing.
                log.append(n.name + QLatin1Char(':') + QString::number(event ? event->key() : -1));
            }));
        }
        // An event filter sees an event before the panel handles it. The place of "panel" in the
        // log therefore tells whether a notification was posted before the key arrived there or
        // after.
        panel->installEventFilter(&panelWatcher);
        panelWatcher.log = &log;
    }
    void TearDown() override
    {
        // The notification centre outlives the fixture, and the observers write to its log through
        // the captured this. Left registered, they would write to a destroyed object when a later
        // test posts a key.
        for (auto token : tokens)
            platform::NotificationCenter::defaultCenter().removeObserver(token);
    }

    struct Watcher : QObject {
        QStringList* log = nullptr;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
                log->append(QStringLiteral("panel"));
            // Returning false lets the event go on to the panel, so watching does not change what
            // is tested.
            return false;
        }
    };

    std::unique_ptr<UmbraPanel> panel;
    std::vector<platform::NotificationCenter::Token> tokens;
    QStringList log;
    // Declared after the panel and so destroyed before it. Qt forgets a destroyed filter object,
    // so the panel does not call it while being torn down.
    Watcher panelWatcher;
};

TEST_F(KeyNotifications, KeysOfAControlThatIgnoresThemArePostedBeforeTheyGoOn)
{
    auto* control = new QWidget(panel->contentView());
    control->setFocusPolicy(Qt::StrongFocus);
    // A plain QWidget ignores keys, so Qt hands them on from parent to parent until they reach the
    // panel.
    QTest::keyPress(control, Qt::Key_A);
    QTest::keyRelease(control, Qt::Key_A);
    QTest::keyPress(control, Qt::Key_Shift);
    QTest::keyRelease(control, Qt::Key_Shift);
    // Each key gives a pair, the notification and then the panel's turn. Shift is reported as
    // changed flags for both press and release, so a listener cannot tell the two apart by the
    // name alone.
    EXPECT_EQ(log, (QStringList{QStringLiteral("ZVKeyDown:%1").arg(Qt::Key_A), QStringLiteral("panel"),
                                QStringLiteral("ZVKeyUp:%1").arg(Qt::Key_A), QStringLiteral("panel"),
                                QStringLiteral("ZVFlagsChanged:%1").arg(Qt::Key_Shift), QStringLiteral("panel"),
                                QStringLiteral("ZVFlagsChanged:%1").arg(Qt::Key_Shift), QStringLiteral("panel")}));
}

TEST_F(KeyNotifications, AKeyThePanelGetsItselfIsPostedOnce)
{
    QTest::keyPress(panel.get(), Qt::Key_Space);
    // Here the order is reversed: the filter logs the arrival first and the notification follows
    // while the panel handles the key. A second entry for the same key would mean that it was
    // posted twice.
    EXPECT_EQ(log, (QStringList{QStringLiteral("panel"), QStringLiteral("ZVKeyDown:%1").arg(Qt::Key_Space)}));
}

TEST_F(KeyNotifications, AKeyAControlUsesIsNotPosted)
{
    struct Eater : QWidget {
        using QWidget::QWidget;
        // Accepting the event ends its way up the parents. The log stays empty altogether: no
        // notification, and no arrival at the panel either.
        void keyPressEvent(QKeyEvent* event) override { event->accept(); }
    };
    auto* control = new Eater(panel->contentView());
    QTest::keyPress(control, Qt::Key_B);
    EXPECT_TRUE(log.isEmpty());
}

// --- The panel's dispatch ---------------------------------------------------------------

TEST(UmbraPanelDispatch, WhileAnotherWindowIsModalThePanelIgnoresInputButItsStripStillTakesAPress)
{
    hudtest::FakeServices services;
    QWidget modal;
    // The modal window is never shown; the fake merely names it as the current one, and that is
    // what the panel goes by.
    services.modal = &modal;
    auto panel = makePanel();
    auto* control = new UmbraButton(panel->contentView());
    control->setGeometry(20, 60, 80, 20);
    int clicks = 0;
    control->setAction([&clicks](QWidget*) { ++clicks; });
    hudtest::press(control, {10, 10});
    hudtest::release(control, {10, 10});
    EXPECT_EQ(clicks, 0);

    int keyDowns = 0;
    // A null object listens to every sender. The lambda refers to a local counter, so the observer
    // is removed as soon as the key has been sent.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        UmbraContentView::KeyDownNotification, nullptr, [&keyDowns](const platform::Notification&) { ++keyDowns; });
    QTest::keyPress(panel.get(), Qt::Key_A);
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(keyDowns, 0);

    // The point 100, 10 is in the title strip. The release below ends the drag, so the presses
    // that follow do not meet a move still under way.
    hudtest::press(panel->contentView(), {100, 10});
    EXPECT_TRUE(panel->contentView()->isDragging());
    hudtest::release(panel->contentView(), {100, 10});

    // The panel that is itself modal works as usual.
    services.modal = panel.get();
    hudtest::press(control, {10, 10});
    hudtest::release(control, {10, 10});
    EXPECT_EQ(clicks, 1);
}

TEST(UmbraPanelDispatch, WithASheetAttachedTheBackgroundStillMovesThePanel)
{
    hudtest::FakeServices services;
    // Reports the application as inactive, so that the press on the covered control has to ask for
    // activation. Press and release together must ask exactly once.
    services.active = false;
    auto panel = makePanel();
    auto* control = new UmbraButton(panel->contentView());
    control->setGeometry(20, 60, 80, 20);
    int clicks = 0;
    control->setAction([&clicks](QWidget*) { ++clicks; });
    UmbraSheet sheet(Rect(0, 0, 160, 90), 0, panel.get());
    sheet.show();
    ASSERT_EQ(panel->attachedSheet(), &sheet);

    // The sheet keeps the press from the control.
    hudtest::press(control, {10, 10});
    hudtest::release(control, {10, 10});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_EQ(services.activations, 1);

    // The background still starts a move, tracked by the panel itself.
    const Rect start = panel->frame();
    QWidget* view = panel->contentView();
    // The point 150, 110 is plain background: right of the control, below the strip and above the
    // grip, which starts at 122.
    const QPoint global = view->mapToGlobal(QPoint(150, 110));
    hudtest::sendMouse(view, QEvent::MouseButtonPress, {150, 110}, global);
    // The flag is already set by the press, before any movement. Code that reads it must not take
    // it as proof that the panel has moved.
    EXPECT_TRUE(panel->draggingWasPerformed());
    hudtest::sendMouse(view, QEvent::MouseMove, {170, 140}, global + QPoint(20, 30), Qt::NoButton, Qt::LeftButton);
    hudtest::sendMouse(view, QEvent::MouseButtonRelease, {170, 140}, global + QPoint(20, 30), Qt::LeftButton,
                       Qt::NoButton);
    EXPECT_EQ(panel->frame(), Rect(start.origin.x + 20, start.origin.y + 30, 200, 150));

    // Hiding the sheet is enough to give the control its clicks back; the sheet object itself
    // still exists.
    sheet.hide();
    hudtest::press(control, {10, 10});
    hudtest::release(control, {10, 10});
    EXPECT_EQ(clicks, 1);
}

TEST(UmbraPanelDispatch, AWheelTurnOverTheBackgroundScrollsTheFirstScrollViewOnce)
{
    auto panel = makePanel();
    auto* label = new QLabel(QStringLiteral("label"), panel->contentView());
    label->setGeometry(10, 30, 60, 20);
    auto* scrollArea = new QScrollArea(panel->contentView());
    scrollArea->setGeometry(80, 30, 100, 100);
    auto* content = new QWidget;
    // The content is far taller than the 100-point scroll area, so three turns stay short of the
    // end. Reaching it would cut the last step and break the multiples checked below.
    content->resize(80, 2000);
    scrollArea->setWidget(content);
    QScrollBar* bar = scrollArea->verticalScrollBar();

    const auto turn = [](QWidget* target, QPoint local) {
        // An angle delta of -120 is one notch of a common mouse wheel, turned so that the content
        // scrolls down.
        QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Marks the event as coming from the window system, as a real wheel turn does; an event
        // built in code does not count as spontaneous.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::instance()->notify(target, &wheel);
    };
    turn(scrollArea->viewport(), {50, 50});
    // The distance of one notch depends on the system's scroll settings, so it is measured here
    // rather than written as a number.
    const int oneTurn = bar->value();
    ASSERT_GT(oneTurn, 0);
    turn(label, {10, 10});
    // The turn over the label must add one full step. If the first turn had been counted twice, by
    // the scroll area and again by the panel, this one would add only half as much and the check
    // would fail.
    EXPECT_EQ(bar->value(), 2 * oneTurn);
    turn(scrollArea->viewport(), {50, 50});
    EXPECT_EQ(bar->value(), 3 * oneTurn);
}

TEST(UmbraPanelDispatch, APressOutsideTheStripEndsPreciseNumberEditingWhileModal)
{
    hudtest::FakeServices services;
    QWidget modal;
    services.modal = &modal;
    auto panel = makePanel();
    auto* button = new UmbraButton(panel->contentView());
    button->setGeometry(20, 60, 80, 20);
    auto* label = new QLabel(QStringLiteral("label"), panel->contentView());
    label->setGeometry(20, 90, 80, 20);
    ZVPreciseNumberPanel editor;
    auto* field = new QWidget(&editor);
    field->setFocusPolicy(Qt::StrongFocus);
    editor.show();
    // QApplication::focusWidget() knows only the active window's focus, so the checks need the
    // editor to be active. Where the display does not allow that, the test is skipped instead of
    // failing.
    QApplication::setActiveWindow(&editor);
    if (!editor.isActiveWindow())
        GTEST_SKIP() << "the display cannot make a window active";
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);

    hudtest::press(button, {10, 10});
    // The pressed widget decides how editing ends: a press on the button sets the flag to end
    // without animation, and the press on the label further down clears it.
    EXPECT_TRUE(panel->shouldEndPreciseNumberWithoutAnimation());
    EXPECT_EQ(QApplication::focusWidget(), &editor); // the editor's field lost the focus
    field->setFocus();
    hudtest::press(label, {10, 10});
    EXPECT_FALSE(panel->shouldEndPreciseNumberWithoutAnimation());
    EXPECT_EQ(QApplication::focusWidget(), &editor);
    // A press in the title strip leaves the editor alone.
    field->setFocus();
    // The press on the label left the flag false. Setting it to true first makes a difference
    // visible: if the strip press wrote to it as the label did, it would be false afterwards.
    panel->setEndPreciseNumberWithoutAnimation(true);
    hudtest::press(panel->contentView(), {100, 10});
    EXPECT_TRUE(panel->shouldEndPreciseNumberWithoutAnimation());
    EXPECT_EQ(QApplication::focusWidget(), field);
    hudtest::release(panel->contentView(), {100, 10});
}

// --- Application services -----------------------------------------------------------

TEST(UmbraApplicationServices, TheDefaultsReadTheInfoLabelsSettingAndHideClosedWindows)
{
    UmbraApplicationServices& defaults = UmbraApplicationServices::shared();
    auto& settings = platform::UserDefaults::standardUserDefaults();
    // Starts from a missing key, which must read as false. The key is removed again after the
    // check, so the setting does not carry over into other tests.
    settings.removeObjectForKey(QStringLiteral("preferences_general_infoLabelsEnabled"));
    EXPECT_FALSE(defaults.infoLabelsAreEnabled());
    settings.setBool(true, QStringLiteral("preferences_general_infoLabelsEnabled"));
    EXPECT_TRUE(defaults.infoLabelsAreEnabled());
    settings.removeObjectForKey(QStringLiteral("preferences_general_infoLabelsEnabled"));
    EXPECT_FALSE(defaults.hasSheet());
    EXPECT_TRUE(defaults.isLionOrLater());
    QWidget window;
    window.show();
    // Animation is asked for, yet the window must be hidden by the time the call returns: no event
    // loop runs before the check.
    defaults.closeWindow(&window, true);
    EXPECT_FALSE(window.isVisible());
    {
        // The fake takes over shared() for this block only. Its end must give the defaults back,
        // or later tests would reach a destroyed object.
        hudtest::FakeServices installed;
        EXPECT_EQ(&UmbraApplicationServices::shared(), &installed);
    }
    EXPECT_EQ(&UmbraApplicationServices::shared(), &defaults);
}

// --- Utility panels ------------------------------------------------------------------

TEST(UmbraUtilityPanel, HasNoCloseButtonAndHidesWhileTheApplicationIsInactive)
{
    const QRect screen = screenTop();
    // The closable style is passed on purpose: for this kind of panel it must not produce a close
    // button.
    UmbraUtilityPanel panel(Rect(screen.left() + 100, screen.top() + 100, 240, 44), UmbraClosableWindowMask);
    EXPECT_EQ(panel.closeButton(), nullptr);
    EXPECT_TRUE(panel.hidesOnDeactivate());
    // The class is checked by its run-time name, which needs neither its header nor a cast.
    EXPECT_EQ(QString::fromLatin1(panel.contentView()->metaObject()->className()),
              QStringLiteral("UmbraUtilityContentView"));
    panel.show();
    // The signal is emitted by hand, so the test does not depend on the desktop really switching
    // applications.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(panel.isVisible());
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(panel.isVisible());
    // A panel hidden by its owner stays hidden when the application comes back.
    panel.hide();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(panel.isVisible());
}

} // namespace

}  // namespace UmbraPanelTest

#include "UmbraPanelTest.moc"
