// The photo browser's dark skin on real widgets: the scroll views' fill, the
// library pop-up's title and pressed images, the filter field's buttons, the
// container's empty area and the divider; and a screenshot of the palette.
#include "../window/WindowTestSupport.h"
#include "PhotoBrowserTestFiles.h"

#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "sharing/ZVBrowserBrowserWindow.h"
#include "sharing/ZVBrowserViews.h"
#include "sharing/ZVPhotoBrowserController.h"

#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ZVBrowserViewsTest {

namespace {

// Renders without the DrawWindowBackground flag, so Qt adds no palette background and the image
// holds only what the widget and its children paint themselves. An alpha of 0 in the result
// therefore means that nothing was painted at that point.
QImage rendered(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents; without this fill the alpha checks would read garbage.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// An event filter that counts mouse presses and returns false for every event, so the watched
// widget still handles them as usual.
class CountingPresses : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

TEST(BrowserViewsTest, ScrollViewsFillWithTheDarkColourOrStayClear)
{
    ZVBrowserScrollView view;
    view.resize(40, 30);
    EXPECT_FALSE(view.isOpaque());
    EXPECT_EQ(rendered(view).pixelColor(20, 15), QColor(22, 22, 22));
    view.setDrawsBackground(false);
    // With the fill off nothing reaches the centre pixel, so it keeps the transparency that
    // rendered() started from.
    EXPECT_EQ(rendered(view).pixelColor(20, 15).alpha(), 0);
    ZVBrowserBottomScrollView bottom;
    bottom.resize(40, 30);
    EXPECT_EQ(rendered(bottom).pixelColor(20, 15).alpha(), 0);
}

TEST(BrowserViewsTest, APopupTitleWithALineBreakShowsOneLine)
{
    struct Case {
        QString title;
        QString shown;
    };
    // A "\r\n" pair counts as one break and gives one space, not two; a lone "\r" is a break as
    // well.
    const Case cases[] = {{"Two\nWords", "Two Words"}, {"Two\r\nWords", "Two Words"}, {"A\rB\nC", "A B C"}, {"Plain", "Plain"}};
    for (const Case& c : cases)
        EXPECT_EQ(ZVBrowserLibraryPopupButtonCell::displayedTitle(c.title), c.shown);

    // Drawn, the title keeps to one line of text inside its rectangle.
    ZVBrowserLibraryPopupButton popup;
    popup.resize(200, 20);
    popup.selectItem(popup.menu()->addAction(QStringLiteral("Two\nWords")));
    const QRect titleRect = popup.cell().titleRect(popup.rect(), QStringLiteral("Two Words"), false);
    // One pixel of slack is allowed over the font's height; a second line of text would need about
    // twice that height.
    EXPECT_LE(titleRect.height(), QFontMetrics(ZVBrowserLibraryPopupButtonCell::titleFont()).height() + 1);
    EXPECT_EQ(titleRect.left(), popup.cell().leftImage(false).width());
    const QImage image = rendered(popup);
    int lit = 0;
    // The scan covers the title's columns over the full height of the button, not just the title
    // rectangle, so text spilling above or below it is caught. Greys above 180 count as text.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = titleRect.left(); x < titleRect.right(); ++x) {
            if (qGray(image.pixel(x, y)) > 180) {
                ++lit;
                EXPECT_TRUE(titleRect.contains(x, y)) << x << "," << y;
            }
        }
    }
    // Without this count the loop would pass just as well on a button that draws no title at all.
    EXPECT_GT(lit, 10) << "the title is drawn";
}

TEST(BrowserViewsTest, APressedPopupShowsThePressedImagesUntilRelease)
{
    QWidget window;
    auto* popup = new ZVBrowserLibraryPopupButton(&window);
    popup->setGeometry(0, 0, 150, 20);
    popup->selectItem(popup->menu()->addAction(QStringLiteral("Pictures")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage normal = UmbraImages::imageNamed(QStringLiteral("hud_popup_Left-N_big"));
    const QImage pressed = UmbraImages::imageNamed(QStringLiteral("hud_popupLeft-P_big"));
    // The two pictures must differ at the sampled point, or the pixel comparisons below could not
    // tell the pressed state from the normal one.
    ASSERT_NE(normal.pixel(6, 10), pressed.pixel(6, 10));
    // Renders the button anew on each call, so every check sees its state at that moment.
    const auto leftPixel = [&] { return rendered(*popup).pixel(6, 10); };
    EXPECT_EQ(leftPixel(), normal.pixel(6, 10));
    QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(leftPixel(), pressed.pixel(6, 10));
    QTest::mouseMove(popup, QPoint(70, 12));
    EXPECT_EQ(leftPixel(), pressed.pixel(6, 10)) << "still held";
    QTest::mouseRelease(popup, Qt::LeftButton, {}, QPoint(70, 12));
    EXPECT_EQ(leftPixel(), normal.pixel(6, 10));
    // Polled with the event loop running, because the menu need not be open yet when mouseRelease
    // returns.
    QTRY_VERIFY(popup->menu()->isVisible()); // released over it, the menu opens
    popup->menu()->close();
}

TEST(BrowserViewsTest, TheCancelButtonAppearsAfterOneTypedCharacter)
{
    QWidget window;
    auto* field = new ZVBrowserSearchField(&window);
    field->setGeometry(0, 0, 200, 19);
    window.show();
    // A child widget reports isVisible() only while its window is shown too, so the button checks
    // below mean nothing before this point.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(field->searchButton()->isVisible());
    EXPECT_FALSE(field->cancelButton()->isVisible());
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_TRUE(field->cancelButton()->isVisible());
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(field->cancelButton()->isVisible());
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(field->font().pixelSize(), 11);
}

TEST(BrowserViewsTest, DividerIsElevenPointsWide)
{
    ZVBrowserSplitView split;
    split.addWidget(new QWidget);
    split.addWidget(new QWidget);
    EXPECT_EQ(split.handleWidth(), ZVBrowserSplitView::dividerThickness);
    EXPECT_EQ(ZVBrowserSplitView::dividerThickness, 11);
    // QSplitter keeps a hidden handle at index 0, before the first widget; the divider between the
    // two widgets is handle 1.
    EXPECT_NE(qobject_cast<ZVBrowserSplitterHandle*>(split.handle(1)), nullptr);
}

class BrowserPaletteTest : public windowtest::WindowFixture {
protected:
    // Releases the shared controller before the base fixture is torn down. The pictures folder is
    // a member and is destroyed only after TearDown, so it still exists while the controller goes
    // away.
    void TearDown() override
    {
        ZVPhotoBrowserController::releaseSharedInstance();
        WindowFixture::TearDown();
    }
    photobrowsertest::TestPicturesFolder pictures;
};

TEST_F(BrowserPaletteTest, AClickOnTheContainersEmptyAreaReachesTheContentView)
{
    auto& window = *static_cast<ZVBrowserBrowserWindow*>(
        ZVPhotoBrowserController::sharedPhotobrowserController().photobrowserWindow());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* container = window.findChild<ZVBrowserContainerView*>();
    ASSERT_NE(container, nullptr);
    CountingPresses counter;
    window.contentView()->installEventFilter(&counter);
    const QPoint empty(2, 2); // in the margin, beside the pop-up
    // Makes sure the point lies on no child; otherwise the click would test that child and not the
    // container's empty area.
    ASSERT_EQ(container->childAt(empty), nullptr);
    EXPECT_EQ(container->hitTest(empty), window.contentView());
    QTest::mouseClick(container, Qt::LeftButton, {}, empty);
    // Exactly one press: the container has to pass the click on, and must not make it arrive
    // twice.
    EXPECT_EQ(counter.presses, 1);
    const QPoint onPopup = window.libraryPopup()->geometry().center();
    // Over a child the hit test answers with the child, so only the empty area is handed to the
    // content view.
    EXPECT_EQ(container->hitTest(onPopup), window.libraryPopup());
    // The counter is local to this test, while the window belongs to the shared controller and
    // lives until TearDown.
    window.contentView()->removeEventFilter(&counter);
}

TEST_F(BrowserPaletteTest, ScreenshotOfThePalette)
{
    ASSERT_TRUE(pictures.write(QStringLiteral("sunset.jpg"), photobrowsertest::jpegWithOriginalDate(400, 300)));
    ASSERT_TRUE(pictures.write(QStringLiteral("pattern.png"), photobrowsertest::rgbPNG(120, 80)));
    // The first 50 bytes hold the PNG signature (8) and the whole IHDR chunk (25) but not the
    // complete file, so the size can be read while the picture cannot be fully decoded.
    ASSERT_TRUE(pictures.write(QStringLiteral("broken.png"), photobrowsertest::rgbPNG(40, 30).left(50)));
    ASSERT_TRUE(pictures.makeFolder(QStringLiteral("Holidays")));
    auto& window = *static_cast<ZVBrowserBrowserWindow*>(
        ZVPhotoBrowserController::sharedPhotobrowserController().photobrowserWindow());
    int arrived = 0;
    // Connected before any node is selected, so that no arrival can be missed.
    QObject::connect(&window, &ZVBrowserBrowserWindow::thumbnailArrived, &window, [&] { ++arrived; });
    window.selectNode(pictures.filePath(QStringLiteral("Holidays")));
    window.selectNode(pictures.path());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // One arrival for each of the three files, the truncated one included; the empty Holidays
    // folder adds none.
    QTRY_COMPARE(arrived, 3);
    window.objectView()->setCurrentIndex(window.objectView()->model()->index(1, 0));
    EXPECT_TRUE(zvtest::saveScreenshot(window.grab().toImage(), QStringLiteral("photo-browser")));
}

} // namespace

}  // namespace ZVBrowserViewsTest
