// Page changes of the animating tab view: at once while the window is
// hidden, otherwise a 0.3-second dissolve with the new page hidden until the
// end.
#include "controls/AnimatingTabView.h"
#include "controls/TabViewAnimation.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace {

QWidget* colouredPage(const QColor& color, QSize blockSize = {40, 30})
{
    auto* page = new QWidget;
    auto* block = new QWidget(page);
    block->setGeometry(QRect(QPoint(10, 10), blockSize));
    block->setAutoFillBackground(true);
    QPalette colors = block->palette();
    colors.setColor(QPalette::Window, color);
    block->setPalette(colors);
    return page;
}

class AnimatingTabViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(200, 120);
        tabs = new AnimatingTabView(&window);
        tabs->setGeometry(0, 0, 200, 120);
        tabs->awakeFromNib();
        red = colouredPage(Qt::red);
        blue = colouredPage(Qt::blue, {80, 30});
        tabs->addTabViewItem(red, QStringLiteral("red"));
        tabs->addTabViewItem(blue, QStringLiteral("blue"));
    }

    QWidget window;
    AnimatingTabView* tabs = nullptr;
    QWidget* red = nullptr;
    QWidget* blue = nullptr;
};

TEST_F(AnimatingTabViewFixture, HiddenWindowChangesPageAtOnce)
{
    EXPECT_EQ(tabs->transitionStyle(), AnimatingTabView::Dissolve);
    tabs->selectTabViewItem(1);
    EXPECT_EQ(tabs->currentWidget(), blue);
    EXPECT_FALSE(tabs->isTransitionRunning());
}

TEST_F(AnimatingTabViewFixture, VisibleWindowDissolvesForAThirdOfASecond)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    tabs->selectTabViewItem(1);
    ASSERT_TRUE(tabs->isTransitionRunning());
    EXPECT_EQ(tabs->currentWidget(), blue);
    EXPECT_TRUE(blue->isHidden()); // the new page's controls appear only at the end
    EXPECT_EQ(tabs->animation()->duration(), 0.3);
    EXPECT_EQ(tabs->animation()->animationCurve(), ZVAnimationCurve::EaseInOut);
    EXPECT_EQ(tabs->imageRect(), QRect(0, 0, 200, 120));

    // Halfway the two pages are mixed: red fades while blue comes in, and
    // where only one page has something it shows at half strength.
    const QImage middle = tabs->transitionImageAtTime(0.5f);
    const QColor both = middle.pixelColor(20, 20);
    EXPECT_NEAR(both.red(), 128, 2);
    EXPECT_NEAR(both.blue(), 128, 2);
    EXPECT_NEAR(both.alpha(), 255, 2);
    const QColor onlyNew = middle.pixelColor(70, 20);
    EXPECT_NEAR(onlyNew.alpha(), 128, 2);
    EXPECT_EQ(tabs->transitionImageAtTime(0.0f).pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(tabs->transitionImageAtTime(1.0f).pixelColor(20, 20), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(tabs->transitionImageAtTime(0.5f).pixel(150, 100)), 0); // blank areas stay transparent

    EXPECT_TRUE(QTest::qWaitFor([&] { return !tabs->isTransitionRunning(); }, 2000));
    EXPECT_TRUE(blue->isVisible());
    EXPECT_EQ(tabs->currentWidget(), blue);
}

TEST_F(AnimatingTabViewFixture, ASecondChangeFinishesTheFirstTransition)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    tabs->selectTabViewItem(1);
    tabs->selectTabViewItem(0);
    EXPECT_TRUE(tabs->isTransitionRunning());
    EXPECT_EQ(tabs->currentWidget(), red);
    EXPECT_FALSE(blue->isHidden() && tabs->currentWidget() == blue);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tabs->isTransitionRunning(); }, 2000));
    EXPECT_TRUE(red->isVisible());
}

TEST(ClearBitmapImageRepTest, BlanksPixelsAndIgnoresABitmapWithout)
{
    QImage bitmap(4, 4, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::red);
    ClearBitmapImageRep(bitmap);
    EXPECT_EQ(bitmap.pixel(3, 3), 0u);
    QImage none;
    ClearBitmapImageRep(none);
    EXPECT_TRUE(none.isNull());
}

} // namespace
