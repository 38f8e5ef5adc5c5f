// Guides and grid over the canvas, read back from the drawn frame: the rows
// and columns of guides at three zooms, hidden guides, the grid's 5-pixel
// floor, its subdivisions and its translation by the rulers' origin, and
// the temporary guide of the overlay.
#include "ViewTestSupport.h"

#include "platform/UserDefaults.h"
#include "render/ZVGridDrawDelegate.h"
#include "render/ZVGuidesDrawDelegate.h"
#include "support/TestEnvironment.h"

#include <QTest>

namespace GuidesAndGridDrawingTest {

namespace {

using namespace viewtest;

const QRgb kGuide = qRgb(0, 255, 0);
const QRgb kGrid = qRgb(255, 0, 0);
// The grid colour lightened by a fifth: 255 − 0.2 × 255 on the dark channels.
const QRgb kSubdivision = qRgb(255, 51, 51);

QVariantMap guide(double position, qint64 orientation)
{
    return {{"ZVGuidePositionKey", position}, {"ZVGuideOrientationKey", orientation}};
}

// The rows (or columns) of the image that hold the colour anywhere.
std::vector<int> linesOf(const QImage& image, QRgb color, bool rows)
{
    std::vector<int> found;
    const int outer = rows ? image.height() : image.width();
    const int inner = rows ? image.width() : image.height();
    for (int i = 0; i < outer; ++i) {
        for (int j = 0; j < inner; ++j) {
            if (image.pixel(rows ? j : i, rows ? i : j) == color) {
                found.push_back(i);
                break;
            }
        }
    }
    return found;
}

// The columns of one row (or the rows of one column) that hold the colour.
std::vector<int> onRow(const QImage& image, QRgb color, int row)
{
    std::vector<int> found;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, row) == color)
            found.push_back(x);
    }
    return found;
}
std::vector<int> onColumn(const QImage& image, QRgb color, int column)
{
    std::vector<int> found;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(column, y) == color)
            found.push_back(y);
    }
    return found;
}

class GuidesAndGridDrawing : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        if (!canShowOpenGL())
            GTEST_SKIP() << "needs a display with OpenGL";
    }
    void TearDown() override
    {
        for (const char* key : {"ZVGridSpaceKey", "ZVGridSpaceUnitKey", "ZVGridSubdivisionsKey"})
            platform::UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
        ViewFixture::TearDown();
    }

    void makeCanvas(bool withClipView = false)
    {
        makeView({100, 100}, {100, 100}, withClipView);
        chain->addDelegate(std::make_shared<ZVGridDrawDelegate>(), ZVView::gridTrackerPriority,
                           ZVView::gridTrackerName);
        chain->addDelegate(std::make_shared<ZVGuidesDrawDelegate>(), ZVView::guidesTrackerPriority,
                           ZVView::guidesTrackerName);
    }
    void setGrid(float space, qint64 subdivisions, platform::Point offset = {})
    {
        platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
        defaults.setFloat(space, "ZVGridSpaceKey");
        defaults.setFloat(0, "ZVGridSpaceUnitKey");
        defaults.setInteger(subdivisions, "ZVGridSubdivisionsKey");
        controller.document.rulers.insert("ZVGridVisibleKey", true);
        controller.document.offset = offset;
    }
    QImage drawnAtZoom(float zoom)
    {
        view->setZoom(zoom);
        view->updateFrameWithNewZoomValue();
        const platform::Size size = view->frame().size;
        view->resize(int(size.width), int(size.height));
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->setNeedsDisplay();
        return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(GuidesAndGridDrawing, GuidesFallOnTheRowsAndColumnsOfTheirPositionsAtEachZoom)
{
    makeCanvas();
    controller.document.rulers.insert("ZVGuidesArrayKey", QVariantList{guide(10, 0), guide(10.3, 1)});
    struct Case {
        float zoom;
        int rowUp;  // counted upwards from the canvas's bottom edge
        int column;
    };
    for (const Case& c : {Case{0.5f, 44, 5}, Case{1, 89, 10}, Case{2, 179, 21}}) {
        SCOPED_TRACE(c.zoom);
        const QImage shown = drawnAtZoom(c.zoom);
        EXPECT_TRUE(zvtest::saveScreenshot(shown, QStringLiteral("guides-zoom-%1.png").arg(int(c.zoom * 100))));
        const int height = shown.height();
        EXPECT_EQ(linesOf(shown, kGuide, true).size(), std::size_t(height)) << "the vertical guide crosses every row";
        // The horizontal guide: the one row green from edge to edge.
        std::vector<int> fullRows;
        for (int y = 0; y < height; ++y) {
            if (shown.pixel(0, y) == kGuide && shown.pixel(shown.width() - 1, y) == kGuide)
                fullRows.push_back(y);
        }
        EXPECT_EQ(fullRows, std::vector<int>{height - 1 - c.rowUp});
        std::vector<int> fullColumns;
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, 0) == kGuide && shown.pixel(x, height - 1) == kGuide)
                fullColumns.push_back(x);
        }
        EXPECT_EQ(fullColumns, std::vector<int>{c.column});
    }
    controller.document.rulers.insert("ZVGuidesHiddenKey", true);
    EXPECT_TRUE(linesOf(drawnAtZoom(1), kGuide, true).empty());
}

TEST_F(GuidesAndGridDrawing, GridLinesKeepFivePixelsApartAndSubdivisionsAreDroppedBelowFive)
{
    makeCanvas();
    // 2 pixels at zoom 1 are drawn 5 apart.
    setGrid(2, 0);
    QImage shown = drawnAtZoom(1);
    std::vector<int> every5;
    for (int x = 0; x < 100; x += 5)
        every5.push_back(x);
    EXPECT_EQ(onRow(shown, kGrid, 2), every5);
    EXPECT_EQ(onColumn(shown, kGrid, 2), every5);

    // 50 pixels with 5 subdivisions: 25 view pixels at zoom 0.5 leave 4.17
    // between subdivisions, so none are drawn; at zoom 1 five are.
    setGrid(50, 5);
    shown = drawnAtZoom(0.5f);
    EXPECT_EQ(onRow(shown, kGrid, 3), (std::vector<int>{0, 25}));
    EXPECT_TRUE(linesOf(shown, kSubdivision, false).empty());
    shown = drawnAtZoom(1);
    EXPECT_TRUE(zvtest::saveScreenshot(shown, QStringLiteral("grid-subdivisions.png")));
    EXPECT_EQ(onRow(shown, kGrid, 3), (std::vector<int>{0, 50}));
    EXPECT_EQ(onRow(shown, kSubdivision, 3), (std::vector<int>{8, 16, 25, 33, 41, 58, 66, 75, 83, 91}));
    // Dotted: one pixel on, one off, along a subdivision column.
    const int column = 8;
    int on = 0;
    for (int y = 1; y < 50; ++y) {
        const bool lit = shown.pixel(column, y) == kSubdivision;
        const bool litBefore = shown.pixel(column, y - 1) == kSubdivision;
        if (shown.pixel(column, y) != kGrid && shown.pixel(column, y - 1) != kGrid)
            EXPECT_NE(lit, litBefore) << y;
        on += lit;
    }
    EXPECT_GT(on, 20);
}

// Any count in the settings: only subdivisions 5 or more view pixels apart
// are drawn, and a paint visits only those within the canvas.
TEST_F(GuidesAndGridDrawing, SubdivisionsAsManyAsTheSettingsHoldDrawAtOnce)
{
    makeCanvas();
    std::vector<int> every10;
    for (int x = 10; x < 100; x += 10)
        every10.push_back(x);
    struct Case {
        float space;
        qint64 subdivisions;
        std::vector<int> grid, subdivision; // the columns on a row of each colour
    };
    // 1e9 in 1e8 + 1 parts (and 1e11 in 1e10 + 1) are 10 pixels apart: the
    // first line on the canvas is at 0, its subdivisions follow every 10.
    const Case cases[] = {
        {1e9f, 100000000, {}, every10},
        {1e11f, 10000000000, {}, every10},
        {50, std::numeric_limits<qint64>::max(), {0, 50}, {}},
        {1e9f, std::numeric_limits<qint64>::max(), {0}, {}},
        {50, 5, {0, 50}, {8, 16, 25, 33, 41, 58, 66, 75, 83, 91}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.space << " in " << c.subdivisions);
        setGrid(c.space, c.subdivisions);
        QElapsedTimer paint;
        paint.start();
        const QImage shown = drawnAtZoom(1);
        // Drawing every subdivision took seconds; this is a few milliseconds.
        EXPECT_LT(paint.elapsed(), 500);
        // Column 0 holds the line and, dotted over it, the previous line's last subdivision.
        std::vector<int> grid = onRow(shown, kGrid, 2), subdivision = onRow(shown, kSubdivision, 3);
        std::erase(subdivision, 0);
        if (c.grid.empty()) {
            std::erase(grid, 0);
        }
        EXPECT_EQ(grid, c.grid);
        EXPECT_EQ(subdivision, c.subdivision);
    }
}

TEST_F(GuidesAndGridDrawing, TheRulersOriginMovesTheAxesWithOppositeSigns)
{
    makeCanvas();
    struct Case {
        platform::Point offset;
        std::vector<int> columns;
        std::vector<int> rows; // down from the top edge
    };
    // (30, 0) translates by (−20, −50); (0, 30) by (−50, −80). The lines
    // reach the far edges from either translation.
    for (const Case& c : {Case{{30, 0}, {30, 80}, {0, 50}}, Case{{0, 30}, {0, 50}, {20, 70}},
                          Case{{-30, 0}, {20, 70}, {0, 50}}}) {
        SCOPED_TRACE(c.offset.x);
        setGrid(50, 0, c.offset);
        const QImage shown = drawnAtZoom(1);
        EXPECT_EQ(onRow(shown, kGrid, 3), c.columns);
        EXPECT_EQ(onColumn(shown, kGrid, 3), c.rows);
    }
    EXPECT_EQ(ZVGridDrawDelegate::gridOriginX(30, 50), -20);
    EXPECT_EQ(ZVGridDrawDelegate::gridOriginY(30, 50), -80);
    EXPECT_EQ(ZVGridDrawDelegate::gridOriginX(-30, 50), -80);
    controller.document.rulers.insert("ZVGridVisibleKey", false);
    EXPECT_TRUE(linesOf(drawnAtZoom(1), kGrid, false).empty());

    // A new grid default redraws the whole canvas.
    view->grabFramebuffer();
    ASSERT_TRUE(platform::isEmptyRect(view->dirtyRect()));
    platform::UserDefaults::standardUserDefaults().setInteger(3, "ZVGridSubdivisionsKey");
    EXPECT_EQ(view->dirtyRect(), view->bounds());
}

TEST_F(GuidesAndGridDrawing, TheTemporaryGuideShowsOnlyWhileEnabled)
{
    makeCanvas(true);
    clipWidget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(clipWidget.get()));
    view->addGuidesOverlayWindow();
    ZVGuidesOverlayView* overlay = view->guidesView();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->geometry(), clipWidget->rect());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    overlay->setGuideColor(QColor(kGuide));
    const int screenY = clipWidget->mapToGlobal(QPoint(0, 37)).y();
    overlay->setTemporaryGuidePosition(float(screenY), 0);
    EXPECT_EQ(overlay->rectForCurrentPositionAndOrientation(), QRectF(0, 37, 100, 1));
    EXPECT_TRUE(linesOf(overlay->grab().toImage().convertToFormat(QImage::Format_RGB32), kGuide, true).empty());
    overlay->setEnableTemporaryGuide(true);
    const QImage shown = overlay->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(linesOf(shown, kGuide, true), std::vector<int>{37});
    const int screenX = clipWidget->mapToGlobal(QPoint(12, 0)).x();
    overlay->setTemporaryGuidePosition(float(screenX), 1);
    EXPECT_EQ(linesOf(overlay->grab().toImage().convertToFormat(QImage::Format_RGB32), kGuide, false),
              std::vector<int>{12});
    overlay->setEnableTemporaryGuide(false);
    EXPECT_TRUE(linesOf(overlay->grab().toImage().convertToFormat(QImage::Format_RGB32), kGuide, false).empty());
    view->removeGuidesOverlayWindow();
    EXPECT_FALSE(view->guidesOverlayWindow());

    // The view's teardown takes a remaining overlay along.
    view->addGuidesOverlayWindow();
    QPointer<ZVGuidesOverlayView> remaining = view->guidesView();
    ASSERT_TRUE(remaining);
    view.reset();
    EXPECT_FALSE(remaining);
}

} // namespace

}  // namespace GuidesAndGridDrawingTest
