// The Preferences pane strip: its items' widths and hit areas, clicks,
// drags along and beyond the strip, and selection by identifier.
#include "app/ZVPreferencesToolbar.h"

#include "controls/UmbraStyle.h"
#include "controls/UmbraTextAttributes.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>

#include <cmath>
#include <memory>

namespace ZVPreferencesToolbarTest {

namespace {

// Keeps the picks in the order they arrive, repeats included, so a test can check both their
// sequence and their number.
class RecordingStripDelegate : public ZVPreferencesToolbarDelegate {
public:
    QStringList panes;
    void changePaneTo(const QString& paneID) override { panes.append(paneID); }
};

class PreferencesToolbarTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 200);
        strip = new ZVPreferencesToolbar(m_window.get());
        strip->setGeometry(0, 70, 400, ZVPreferencesToolbar::kHeight);
        strip->awakeFromNib();
        strip->setDelegate(&delegate);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        strip->repaint();
    }

    platform::Rect rectOf(int index) const { return strip->panes()[std::size_t(index)].rect; }
    QPoint centreOf(int index) const
    {
        const platform::Rect r = rectOf(index);
        return QPoint(int(r.origin.x + r.size.width / 2), int(r.origin.y + r.size.height / 2));
    }
    // Measures with an 11-point system font, so the expected layout follows the fonts of the
    // machine instead of fixed numbers; the white colour has no part in the width.
    static double titleWidth(const QString& title)
    {
        return UmbraTextAttributes(UmbraStyle::systemFontOfSize(11), Qt::white).sizeOfString(title).width();
    }

    RecordingStripDelegate delegate;
    ZVPreferencesToolbar* strip = nullptr;

private:
    // Declared after the delegate and so destroyed before it: the strip, a child of this window,
    // does not outlive the object it reports to.
    std::unique_ptr<QWidget> m_window;
};

TEST_F(PreferencesToolbarTest, ItemsAreAtLeast44PointsWideAndAWiderTitleShiftsTheNextItems)
{
    ASSERT_EQ(strip->panes().size(), 4u);
    const QStringList ids{"general", "transparency", "rulers", "updates"};
    // At least one title on each side of 44 points, so both rules are seen.
    EXPECT_LT(titleWidth(QStringLiteral("Rulers")), 44);
    EXPECT_GT(titleWidth(QStringLiteral("Transparency")), 44);
    // x is where an item's content of 44 points or more begins; its hit area reaches 8 points
    // further to the left. With a title of 44 points or less the first area runs from 7 to 67, and
    // the next x is 15 + 44 + 15 = 74, so the second area starts at 66 and overlaps the first by
    // one point.
    double x = 15;
    for (int i = 0; i < 4; ++i) {
        const ZVPreferencesToolbar::Pane& pane = strip->panes()[std::size_t(i)];
        EXPECT_EQ(pane.id, ids[i]);
        const double width = std::max(44.0, titleWidth(pane.title));
        EXPECT_EQ(pane.rect, platform::Rect(x - 8, 0, std::round(width + 16), ZVPreferencesToolbar::kHeight))
            << pane.id.toStdString();
        // The start is cut to a whole point while the width above is rounded: a 70.4-point title
        // at 15 gives a width of 86 and a next start of 100.
        x = std::trunc(x + width + 15);
    }
    EXPECT_EQ(rectOf(2).size.width, 60) << "a short title still gets a 44-point item";
}

TEST_F(PreferencesToolbarTest, TheTitleOfANarrowItemIsCentredInIt)
{
    // Rulers' title is narrower than its item: the white letters sit as far
    // from the item's left edge as from its right.
    const QImage drawn = strip->grab().toImage();
    const platform::Rect item = rectOf(2);
    // Scans the 16 rows from kHeight - 19 to kHeight - 4, so that white drawn higher up in the
    // item is not taken for the title.
    const int row0 = ZVPreferencesToolbar::kHeight - 5 - 14;
    int left = -1;
    int right = -1;
    for (int x = int(item.origin.x); x < int(item.origin.x + item.size.width); ++x) {
        for (int y = row0; y < ZVPreferencesToolbar::kHeight - 3; ++y) {
            if (qRed(drawn.pixel(x, y)) > 200 && qBlue(drawn.pixel(x, y)) > 200) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
    }
    ASSERT_GE(left, 0) << "the title is drawn";
    const double itemCentre = item.origin.x + item.size.width / 2;
    // The last column is counted whole: letters in columns 10 to 19 cover 10 up to 20, with their
    // centre at 15.
    EXPECT_NEAR((left + right + 1) / 2.0, itemCentre, 2.0);
}

TEST_F(PreferencesToolbarTest, AClickOnTheOverlapOfTwoHitAreasSelectsTheLeftPane)
{
    // Moves the selection away from the first pane, where it starts, so that index 0 after the
    // click is a result; the delegate hears nothing of this call.
    strip->changeSelectedToPaneID(QStringLiteral("updates"));
    const platform::Rect left = rectOf(0);
    const platform::Rect right = rectOf(1);
    ASSERT_GT(left.origin.x + left.size.width, right.origin.x) << "neighbouring hit areas overlap";
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(int(right.origin.x), 30));
    EXPECT_EQ(strip->selectionIndex(), 0);
    EXPECT_EQ(delegate.panes, QStringList{"general"});
    // A click inside the right one alone picks it.
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, centreOf(1));
    EXPECT_EQ(strip->getSelectedID(), QStringLiteral("transparency"));
}

TEST_F(PreferencesToolbarTest, ADragPicksThePaneUnderThePointersHorizontalPosition)
{
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, centreOf(0));
    // Steps of 10 points cannot jump over an item, as the narrowest is 60 wide, and 1200 is far
    // past the 400-point strip.
    for (int x = centreOf(0).x(); x <= 1200; x += 10)
        QTest::mouseMove(strip, QPoint(x, 30));
    EXPECT_EQ(strip->getSelectedID(), QStringLiteral("updates")) << "past the right end";
    QStringList passed;
    for (const QString& pane : delegate.panes) {
        // Drops a pick equal to the one before it. A pane met again later would be appended a
        // second time, so the comparison below also shows that the drag did not go back.
        if (passed.isEmpty() || passed.back() != pane)
            passed.append(pane);
    }
    EXPECT_EQ(passed, (QStringList{"general", "transparency", "rulers", "updates"}));
    // The delegate hears of every pick of the drag, also of the pane already selected.
    EXPECT_GT(delegate.panes.count(QStringLiteral("updates")), 1);

    QTest::mouseMove(strip, QPoint(centreOf(2).x(), -3000));
    EXPECT_EQ(strip->getSelectedID(), QStringLiteral("rulers")) << "far above the strip";
    QTest::mouseMove(strip, QPoint(-500, 3000));
    EXPECT_EQ(strip->getSelectedID(), QStringLiteral("general")) << "below and beyond the left end";
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, QPoint(-500, 3000));
    const qsizetype told = delegate.panes.size();
    QTest::mouseMove(strip, centreOf(3));
    EXPECT_EQ(delegate.panes.size(), told) << "the button is up: moves pick nothing";
}

TEST_F(PreferencesToolbarTest, AClickOnNoItemStillFollowsTheDragOntoOne)
{
    const QPoint nowhere(2, 30);
    ASSERT_LT(nowhere.x(), rectOf(0).origin.x);
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, nowhere);
    EXPECT_TRUE(delegate.panes.isEmpty());
    // Index 0 is the starting value and says nothing about the press; the empty list above is what
    // shows that no pane was picked.
    EXPECT_EQ(strip->selectionIndex(), 0);
    QTest::mouseMove(strip, centreOf(2));
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, centreOf(2));
    EXPECT_EQ(strip->getSelectedID(), QStringLiteral("rulers"));
    EXPECT_EQ(delegate.panes, QStringList{"rulers"});
}

TEST_F(PreferencesToolbarTest, SelectionByIdentifierTellsNobody)
{
    strip->changeSelectedToPaneID(QStringLiteral("rulers"));
    EXPECT_EQ(strip->selectionIndex(), 2);
    EXPECT_TRUE(delegate.panes.isEmpty());
    EXPECT_EQ(strip->getSizeForSelectedPane(), (platform::Size{400, 560}));
    strip->changeSelectedToPaneID(QStringLiteral("colours"));
    EXPECT_EQ(strip->getSelectedID(), QStringLiteral("rulers")) << "an unknown identifier changes nothing";

    const struct {
        const char* id;
        double height;
    } sizes[] = {{"general", 262}, {"transparency", 195}, {"rulers", 560}, {"updates", 175}};
    for (const auto& size : sizes) {
        strip->changeSelectedToPaneID(QString::fromLatin1(size.id));
        EXPECT_EQ(strip->getSizeForSelectedPane(), (platform::Size{400, size.height})) << size.id;
    }
}

// This strip does not get the awakeFromNib call that SetUp makes for the other tests, and so has
// no panes. Index 0 is also the answer of an empty strip, so a null identifier, not the index,
// tells that there is no pane.
TEST(PreferencesToolbarWithoutPanes, AnswersNoPaneAndTheZeroSize)
{
    ZVPreferencesToolbar strip;
    EXPECT_TRUE(strip.getSelectedID().isNull());
    EXPECT_EQ(strip.getSizeForSelectedPane(), (platform::Size{}));
    strip.resize(400, ZVPreferencesToolbar::kHeight);
    strip.grab();
    // On a filled strip this point would fall in the first item, which spans 7 to 67 or more.
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(strip.selectionIndex(), 0);
}

} // namespace

}  // namespace ZVPreferencesToolbarTest
