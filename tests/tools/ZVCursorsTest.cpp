// The cursor-set switch, the resize cursors and the cursor controller's one
// cursor on the application's cursor stack.

#include "tools/ZVCursorController.h"
#include "tools/ZVCursors.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace ZVCursorsTest {

namespace {

TEST(ZVCursorExtensions, TheSetSwitchNests)
{
    QWidget widget;
    ASSERT_EQ(ZVCursorExtensions::cursorSetCounter(), 0);
    EXPECT_TRUE(ZVCursorExtensions::set(widget, QCursor(Qt::CrossCursor)));
    EXPECT_EQ(widget.cursor().shape(), Qt::CrossCursor);

    ZVCursorExtensions::disableCursorSet();
    ZVCursorExtensions::disableCursorSet();
    EXPECT_FALSE(ZVCursorExtensions::set(widget, QCursor(Qt::IBeamCursor)));
    ZVCursorExtensions::enableCursorSet();
    EXPECT_FALSE(ZVCursorExtensions::set(widget, QCursor(Qt::IBeamCursor)));
    EXPECT_EQ(widget.cursor().shape(), Qt::CrossCursor);
    ZVCursorExtensions::enableCursorSet();
    EXPECT_TRUE(ZVCursorExtensions::set(widget, QCursor(Qt::IBeamCursor)));
    EXPECT_EQ(widget.cursor().shape(), Qt::IBeamCursor);
}

TEST(ZVCursorExtensions, ResizeCursorsFromTheirImagesMadeOnce)
{
    const struct {
        const QCursor& (*cursor)();
        const char* image;
    } cases[] = {
        {&ZVCursorExtensions::zanvoraResizeHorizontalCursor, "Resize0"},
        {&ZVCursorExtensions::zanvoraResizeVerticalCursor, "Resize2"},
        {&ZVCursorExtensions::zanvoraResizeTopLeftToBottomRightCursor, "Resize3"},
        {&ZVCursorExtensions::zanvoraResizeBottomLeftToTopRightCursor, "Resize1"},
    };
    for (const auto& c : cases) {
        const QCursor& cursor = c.cursor();
        EXPECT_EQ(&cursor, &c.cursor()) << c.image;
        EXPECT_EQ(cursor.hotSpot(), QPoint(10, 8)) << c.image;
        const QImage expected = ZVCursorExtensions::cursorImage(QString::fromLatin1(c.image));
        ASSERT_FALSE(expected.isNull()) << c.image;
        EXPECT_EQ(cursor.pixmap().toImage().convertToFormat(expected.format()), expected) << c.image;
    }
    // The four images differ: each arrow has its own direction.
    EXPECT_NE(ZVCursorExtensions::cursorImage("Resize0"), ZVCursorExtensions::cursorImage("Resize1"));
    EXPECT_NE(ZVCursorExtensions::cursorImage("Resize1"), ZVCursorExtensions::cursorImage("Resize3"));
    // The horizontal arrow's ends lie left and right of the hot spot.
    const QImage horizontal = ZVCursorExtensions::cursorImage("Resize0");
    EXPECT_GT(qAlpha(horizontal.pixel(3, 8)), 0);
    EXPECT_EQ(qAlpha(horizontal.pixel(10, 1)), 0);
    // A missing image still leaves a pointer.
    EXPECT_EQ(ZVCursorExtensions::cursorWithImage("NoSuchCursor", {1, 1}).shape(), Qt::ArrowCursor);
}

TEST(ZVCursorController, PushesOneCursorAtATime)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ZVCursorController& controller = ZVCursorController::sharedInstance();
    EXPECT_EQ(ZVCursorController::sharedInstanceIfExists(), &controller);
    const QCursor resize = ZVCursorExtensions::zanvoraResizeVerticalCursor();

    controller.setCursorToShow(resize);
    controller.setCursorToShow(resize);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(ZVCursorExtensions::isSameCursor(*QGuiApplication::overrideCursor(), resize));

    // Another cursor replaces it on the stack rather than going on top.
    controller.setCursorToShow(QCursor(Qt::CrossCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);

    // Pushed once each, so one pop empties the stack; a second nil does nothing.
    controller.setCursorToShow(std::nullopt);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(controller.cursorToShow());
    controller.setCursorToShow(std::nullopt);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace

}  // namespace ZVCursorsTest
