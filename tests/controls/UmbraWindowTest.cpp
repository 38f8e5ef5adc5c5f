// The dark window: its title-bar buttons, their shared hover look, the
// inactive and unsaved looks, minimising, and its frame rules; the shadow
// window's layout.
#include "HudKitTestSupport.h"

#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraWindow.h"
#include "controls/ZVShadowContentView.h"
#include "controls/ZVShadowWindow.h"
#include "controls/ZVWindowCloseButton.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <memory>

namespace UmbraWindowTest {

namespace {

using platform::Rect;

// The checks compare images by cacheKey, which is equal only for images that share the same data.
// They pass only if imageNamed hands out the same stored image for a name on each call, so loading
// the picture anew each time would break them even with equal pixels.
QImage named(const char* name)
{
    return UmbraImages::imageNamed(QString::fromLatin1(name));
}

// The offset moves the window to the right. An offset of 320 against a width of 300 leaves 20
// points between two windows, so they do not overlap.
std::unique_ptr<UmbraWindow> makeWindow(int offset = 0)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    return std::make_unique<UmbraWindow>(Rect(screen.left() + 200 + offset, screen.top() + 150, 300, 200),
                                         UmbraClosableWindowMask | UmbraResizableWindowMask);
}

// The event goes straight to the widget without moving the real pointer, so the hover state is
// already updated when this returns and the window need not be shown.
void enter(QWidget* widget)
{
    QEnterEvent event(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), widget->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// The order is that of the kinds 0, 1 and 2 taken by standardWindowButton.
QList<ZVWindowButton*> buttonsOf(const UmbraWindow& window)
{
    return {window.closeButton(), window.minimizeButton(), window.zoomButton()};
}

TEST(UmbraWindow, StandardButtonsOfEachKindAndNoneOfAnotherKind)
{
    // The numbers just outside the range 0 to 2, on both sides, give null rather than some default
    // button.
    EXPECT_EQ(UmbraWindow::standardWindowButton(3), nullptr);
    EXPECT_EQ(UmbraWindow::standardWindowButton(-1), nullptr);
    const struct {
        int kind;
        const char* normal;
        const char* over;
        const char* pressed;
    } kinds[] = {{0, "Window_Close", "Window_CloseOver", "Window_ClosePressed"},
                 {1, "Window_Minimize", "Window_MinimizeOver", "Window_MinimizePressed"},
                 {2, "Window_Zoom", "Window_ZoomOver", "Window_ZoomPressed"}};
    for (const auto& k : kinds) {
        // The button comes without a window to own it, so the unique_ptr deletes it at the end of
        // each pass.
        std::unique_ptr<ZVWindowButton> button(UmbraWindow::standardWindowButton(k.kind));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry(), QRect(0, 0, 14, 16));
        EXPECT_EQ(button->normalImage().cacheKey(), named(k.normal).cacheKey());
        EXPECT_EQ(button->overImage().cacheKey(), named(k.over).cacheKey());
        EXPECT_EQ(button->pressedImage().cacheKey(), named(k.pressed).cacheKey());
        // The three kinds share one inactive picture, unlike their other looks.
        EXPECT_EQ(button->inactiveImage().cacheKey(), named("Window_Inactive").cacheKey());
        // Comparing the two truth values checks both directions: the cast must succeed for kind 0
        // and must fail for kinds 1 and 2.
        EXPECT_EQ(k.kind == 0, dynamic_cast<ZVWindowCloseButton*>(button.get()) != nullptr);
    }
}

TEST(UmbraWindow, TitleBarButtonsSitAtTheTopLeftOfTheContent)
{
    auto window = makeWindow();
    // Each button starts 21 after the one before, its width of 14 plus a gap of 7: 16, 37, 58.
    EXPECT_EQ(window->closeButton()->geometry(), QRect(16, 6, 14, 16));
    EXPECT_EQ(window->minimizeButton()->geometry(), QRect(37, 6, 14, 16));
    EXPECT_EQ(window->zoomButton()->geometry(), QRect(58, 6, 14, 16));
    for (ZVWindowButton* button : buttonsOf(*window))
        EXPECT_EQ(button->parentWidget(), window->contentView());
    EXPECT_EQ(window->blackWindowCloseButton(), window->closeButton());
    EXPECT_EQ(window->contentView()->bottomRightImageName(), QStringLiteral("blkWindowRB"));
    // The title ends at 24 + 258 = 282, which leaves 18 of the window's width of 300 free on the
    // right.
    EXPECT_EQ(window->contentView()->titleRect(), QRectF(24, 6, 258, 16));
    // Growing the window from 300 × 200 to 400 × 260 must not carry the buttons along; they keep
    // their distance from the top left corner.
    window->setFrame(Rect(window->x(), window->y(), 400, 260), true);
    EXPECT_EQ(window->zoomButton()->geometry(), QRect(58, 6, 14, 16));
}

TEST(UmbraWindow, HoveringOneButtonLightsAllThreeOfThatWindowOnly)
{
    auto window = makeWindow();
    auto other = makeWindow(320);
    enter(window->minimizeButton());
    for (ZVWindowButton* button : buttonsOf(*window))
        EXPECT_TRUE(button->mouseInside());
    // The window was never shown and so is not active, yet the hover look wins over the inactive
    // one.
    EXPECT_EQ(window->closeButton()->imageToDraw().cacheKey(), named("Window_CloseOver").cacheKey());
    EXPECT_EQ(window->minimizeButton()->imageToDraw().cacheKey(), named("Window_MinimizeOver").cacheKey());
    EXPECT_EQ(window->zoomButton()->imageToDraw().cacheKey(), named("Window_ZoomOver").cacheKey());
    for (ZVWindowButton* button : buttonsOf(*other)) {
        EXPECT_FALSE(button->mouseInside());
        EXPECT_EQ(button->imageToDraw().cacheKey(), named("Window_Inactive").cacheKey());
    }
    // The leave event reaches only the button that was entered, and it must clear the hover of its
    // two neighbours as well.
    leave(window->minimizeButton());
    for (ZVWindowButton* button : buttonsOf(*window))
        EXPECT_FALSE(button->mouseInside());
}

TEST(UmbraWindow, AWindowThatIsNotMainShowsTheInactiveLookUnlessHovered)
{
    auto window = makeWindow();
    // A window that was never shown cannot be active, which is what the inactive look below
    // depends on.
    ASSERT_FALSE(window->isActiveWindow());
    for (ZVWindowButton* button : buttonsOf(*window))
        EXPECT_EQ(button->imageToDraw().cacheKey(), named("Window_Inactive").cacheKey());
}

TEST(UmbraWindow, TheMainWindowShowsTheNormalLookAndTheUnsavedLookWhenEdited)
{
    auto window = makeWindow();
    window->show();
    QApplication::setActiveWindow(window.get());
    // Some displays refuse activation. The buttons would then rightly show their inactive look and
    // the checks below would fail, so the test is skipped.
    if (!window->isActiveWindow())
        GTEST_SKIP() << "the display cannot make a window active";
    EXPECT_EQ(window->zoomButton()->imageToDraw().cacheKey(), named("Window_Zoom").cacheKey());
    EXPECT_EQ(window->closeButton()->imageToDraw().cacheKey(), named("Window_Close").cacheKey());
    window->setDocumentEdited(true);
    ZVWindowCloseButton* close = window->closeButton();
    EXPECT_EQ(close->imageToDraw().cacheKey(), named("Window_CloseUnsaved").cacheKey());
    // The unsaved look takes precedence over hovering: the picture stays the same with the mouse
    // inside. Only a press, below, changes it.
    enter(close);
    EXPECT_EQ(close->imageToDraw().cacheKey(), named("Window_CloseUnsaved").cacheKey());
    close->highlight(true);
    EXPECT_EQ(close->imageToDraw().cacheKey(), named("Window_CloseUnsavedPressed").cacheKey());
    // The press and the hover are undone before the edited flag is cleared, because either would
    // keep the last check from seeing the plain normal look.
    close->highlight(false);
    leave(close);
    window->setDocumentEdited(false);
    EXPECT_EQ(close->imageToDraw().cacheKey(), named("Window_Close").cacheKey());
}

TEST(UmbraWindow, AnEditedWindowThatIsNotMainShowsTheUnsavedInactiveLook)
{
    auto window = makeWindow();
    window->setDocumentEdited(true);
    EXPECT_EQ(window->closeButton()->imageToDraw().cacheKey(), named("Window_CloseUnsavedInactive").cacheKey());
    // The mouse enters the zoom button, but the close button changes too, through the shared
    // hover: its unsaved picture goes from the inactive to the active one.
    enter(window->zoomButton());
    EXPECT_EQ(window->closeButton()->imageToDraw().cacheKey(), named("Window_CloseUnsaved").cacheKey());
    leave(window->zoomButton());
}

TEST(UmbraWindow, MinimisingThroughTheButtonLeavesNoButtonHovered)
{
    auto window = makeWindow();
    window->show();
    enter(window->minimizeButton());
    ASSERT_TRUE(window->minimizeButton()->mouseInside());
    // No leave event is sent by this test, so the hover of all three buttons has to be cleared by
    // the click and the minimising it starts. Otherwise the window would come back with lit
    // buttons.
    window->minimizeButton()->performClick();
    for (ZVWindowButton* button : buttonsOf(*window))
        EXPECT_FALSE(button->mouseInside());
    EXPECT_FALSE(window->minimizeButton()->isHighlighted());
    window->showNormal();
}

TEST(UmbraWindow, AButtonMovedToAnotherWindowFollowsThatWindowsHover)
{
    auto first = makeWindow();
    auto second = makeWindow(320);
    std::unique_ptr<ZVWindowButton> loose(UmbraWindow::standardWindowButton(2));
    // Hover is shared through the window a button currently sits in, so a fourth button that is
    // none of the window's own three joins in as soon as it has this parent.
    loose->setParent(second->contentView());
    enter(second->closeButton());
    EXPECT_TRUE(loose->mouseInside());
    leave(second->closeButton());
    // The move must also end the old tie: hovering in the second window no longer reaches the
    // button.
    loose->setParent(first->contentView());
    enter(second->closeButton());
    EXPECT_FALSE(loose->mouseInside());
    leave(second->closeButton());
    // Taken out of the content view so that the unique_ptr is the button's only owner when the
    // test ends.
    loose->setParent(nullptr);
}

TEST(UmbraWindow, AFrameEqualToTheCurrentOneIsNotAppliedAgain)
{
    auto window = makeWindow();
    // Counts the moves and resizes that reach the window. The filter returns false, so the window
    // still handles them as usual.
    struct Counter : QObject {
        int geometryEvents = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
                ++geometryEvents;
            return false;
        }
    } counter;
    window->show();
    // The events caused by showing the window are delivered before the filter is installed, so
    // that they are not counted.
    QCoreApplication::processEvents();
    window->installEventFilter(&counter);
    const Rect current = window->frame();
    // Offsets of 0.2 and -0.3 round back to the same whole position. Truncation would not do: a
    // top of 150 would become 149.7, then 149, and the window would move.
    window->setFrame(Rect(current.origin.x + 0.2, current.origin.y - 0.3, current.size.width, current.size.height), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.geometryEvents, 0);
    EXPECT_EQ(window->frame(), current);
    const int top = QGuiApplication::primaryScreen()->availableGeometry().top();
    // A top edge 30 above the available area is held at 4 above it, while the left edge and the
    // size are taken as given.
    window->setFrame(Rect(50, top - 30, 300, 200), false);
    EXPECT_EQ(window->frame(), Rect(50, top - 4, 300, 200));
}

TEST(ZVShadowWindow, IsClickThroughTranslucentAndLaysItsShadowOutByTheEdges)
{
    std::unique_ptr<ZVShadowWindow> window(ZVShadowWindow::shadowWindow());
    EXPECT_EQ(window->geometry().size(), QSize(100, 100));
    EXPECT_TRUE(window->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_DOUBLE_EQ(window->windowOpacity(), 0.8);
    window->contentView()->resize(200, 120);
    // The rectangles count y from the top, the formulas beside them from the bottom, so y here is
    // 120 less the formula's y and height. For the first part that is 120 - 8 - 96 = 16, for the
    // third 120 - 8 - 16 = 96.
    const auto parts = window->contentView()->shadowParts();
    EXPECT_EQ(parts[0].first, QStringLiteral("blkPanelLMSH"));
    EXPECT_EQ(parts[0].second, QRectF(8, 16, 16, 96));   // {8, 8, w, h - 24} upward
    EXPECT_EQ(parts[1].second, QRectF(176, 16, 16, 88)); // {w - 24, 16, w, h - 32}
    EXPECT_EQ(parts[2].second, QRectF(160, 96, 32, 16)); // {w - 40, 8, its size}
    EXPECT_EQ(parts[4].second, QRectF(24, 96, 140, 16)); // {24, 8, w - 60, h}
    EXPECT_EQ(parts[5].second, QRectF(8, 16, 16, 28));  // at (8, h - 44)
    EXPECT_EQ(parts[7].second, QRectF(24, 16, 152, 28)); // {24, h - 44, w - 48, h}
}

} // namespace

}  // namespace UmbraWindowTest
