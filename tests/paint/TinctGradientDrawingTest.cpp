/*
 * Draws gradients through a QPainter into small, initially transparent images and compares single
 * pixels with what colorAtValue gives for the same place. A pixel's sample point is its centre,
 * which is why coordinates carry an added 0.5 before they are divided by the length of the ramp.
 * The angular and shape tests also install a drawing observer, which records the path and colour
 * of the pieces drawn, so that their number and order can be checked as well as the pixels.
 * Painters are ended before their image is read, because a QPainter may still be working on it
 * until then.
 */
#include "paint/TinctGradient.h"

#include "../support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <numbers>

namespace TinctGradientDrawingTest {

namespace {

ZVColor::Pointer rgb(float red, float green, float blue, float alpha = 1)
{
    return ZVColor::colorWithRed(red, green, blue, alpha);
}

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Within `tolerance` of 255 per channel.
void expectPixel(const QImage& image, int x, int y, const ZVColor::Pointer& expected, double tolerance = 1)
{
    // A failed ASSERT leaves just this helper, not the calling test. It stands first because the
    // colour is dereferenced below.
    ASSERT_NE(expected, nullptr);
    // pixelColor divides the alpha back out of a premultiplied image, so the channels compare
    // directly with the colour's own. A channel of 0.5 expects 127.5, and with a tolerance of 1
    // both 127 and 128 pass.
    const QColor pixel = image.pixelColor(x, y);
    SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
    EXPECT_NEAR(pixel.red(), expected->red() * 255, tolerance);
    EXPECT_NEAR(pixel.green(), expected->green() * 255, tolerance);
    EXPECT_NEAR(pixel.blue(), expected->blue() * 255, tolerance);
    EXPECT_NEAR(pixel.alpha(), expected->alpha() * 255, tolerance);
}

// Holds copies of what the observer was handed, so the entries can still be examined after the
// fill has returned.
struct ObservedShape {
    QPainterPath shape;
    QColor color;
};


} // namespace

// Runs one bar per blending mode, since both modes must agree with colorAtValue. The translucent
// stop makes the alpha channel count as well.
TEST(TinctGradientDrawing, HorizontalBarMatchesColorAtValueColumnByColumn)
{
    for (int blending : {TinctGradient::RGBBlending, TinctGradient::HSBBlending}) {
        SCOPED_TRACE(blending);
        TinctGradient gradient;
        gradient.setGradientBlending(blending);
        gradient.addColor(rgb(1, 0, 0), 0.1f);
        gradient.addColor(rgb(0, 1, 0, 0.6f), 0.4f);
        gradient.addColor(rgb(0.2f, 0.2f, 1), 0.4f); // a sharp step
        // The stops begin at 0.1 and end at 0.95, so the outer columns test the flat ends too:
        // columns 0 to 29 lie before the first stop, and those from 285 on lie past the last.
        gradient.addColor(rgb(1, 1, 0.5f), 0.95f);

        constexpr int width = 300;
        QImage bar = transparentImage(width, 6);
        QPainter painter(&bar);
        gradient.fillRect(painter, QRectF(0, 0, width, 6));
        painter.end();
        zvtest::saveScreenshot(bar, QStringLiteral("gradient-bar-%1.png").arg(blending));

        // 0.4 * 300 gives column 120, whose left edge lies exactly on the double stop.
        const int stepColumn = int(0.4 * width);
        for (int column = 0; column < width; ++column) {
            // The centre of this column is 120.5 / 300 = 0.4017, half a column past the step. A
            // fill may put either side's colour there, so it is left out of the comparison.
            if (column == stepColumn)
                continue;
            // Compared premultiplied, as the bar holds them.
            const ZVColor::Pointer expected = gradient.colorAtValue((column + 0.5f) / width);
            // QImage::pixel returns the stored premultiplied numbers, unlike pixelColor. Full
            // green at alpha 0.6 is stored as 1 * 0.6 * 255 = 153, so the expected channels are
            // multiplied by alpha below.
            const QRgb pixel = bar.pixel(column, 3);
            const double alpha = expected->alpha();
            SCOPED_TRACE(column);
            EXPECT_NEAR(qRed(pixel), expected->red() * alpha * 255, 1);
            EXPECT_NEAR(qGreen(pixel), expected->green() * alpha * 255, 1);
            EXPECT_NEAR(qBlue(pixel), expected->blue() * alpha * 255, 1);
            EXPECT_NEAR(qAlpha(pixel), alpha * 255, 1);
            // Ends the whole test at the first bad column. Otherwise one shifted ramp could report
            // up to 300 columns.
            if (testing::Test::HasFailure())
                return;
        }
        // Every row alike.
        for (int row = 0; row < 6; ++row)
            EXPECT_EQ(bar.pixel(77, row), bar.pixel(77, 0));
    }
}

TEST(TinctGradientDrawing, LinearFillFollowsTheAngleAndTheClip)
{
    TinctGradient gradient;
    gradient.addColor(rgb(0, 0, 0), 0);
    gradient.addColor(rgb(1, 1, 1), 1);
    // At 90 degrees the value depends on y alone. The ramp then spans the path's height of 40, not
    // its width of 10.
    gradient.setAngleInDegrees(90);
    QImage image = transparentImage(20, 40);
    QPainter painter(&image);
    QPainterPath path;
    path.addRect(0, 0, 10, 40);
    gradient.fillPath(painter, path);
    painter.end();
    // Downward in the painter's coordinates, as a swatch is drawn flipped.
    expectPixel(image, 5, 0, gradient.colorAtValue(0.5f / 40));
    // Row 30 has its centre at 30.5, so the value is 30.5 / 40 = 0.7625, a grey of about 194.
    expectPixel(image, 5, 30, gradient.colorAtValue(30.5f / 40));
    // Two columns of one row must agree, which shows that nothing of the ramp runs sideways.
    EXPECT_EQ(image.pixel(5, 10), image.pixel(0, 10));
    EXPECT_EQ(qAlpha(image.pixel(15, 10)), 0); // outside the path
}

TEST(TinctGradientDrawing, RadialFillRunsBetweenItsCircles)
{
    TinctGradient gradient;
    gradient.addColor(rgb(1, 0, 0), 0);
    gradient.addColor(rgb(0, 0, 1), 1);
    gradient.setGradientType(TinctGradient::RadialType); // radii 0 and 0.5 of the width
    QImage image = transparentImage(40, 40);
    QPainter painter(&image);
    gradient.fillRect(painter, QRectF(0, 0, 40, 40));
    painter.end();
    zvtest::saveScreenshot(image.scaled(image.size() * 4), QStringLiteral("gradient-radial.png"));

    // The centre of pixel (30, 20) lies 10.5 across and 0.5 down from the middle, a distance of
    // about 10.51. Divided by the end radius of 20 this is value 0.526.
    const double distance = std::hypot(30.5 - 20, 20.5 - 20);
    expectPixel(image, 30, 20, gradient.colorAtValue(float(distance / 20)), 2);
    // The corner pixel is about 27.6 from the middle, beyond the radius of 20, yet must be painted
    // rather than left transparent.
    expectPixel(image, 0, 0, gradient.colorAtValue(1)); // extended past the end circle
    // The middle pixel's centre is 0.71 away from the true centre, value 0.035, so it is already
    // slightly off the start colour.
    expectPixel(image, 20, 20, gradient.colorAtValue(float(std::hypot(0.5, 0.5) / 20)), 2);
}

TEST(TinctGradientDrawing, EqualRadiiDrawWithTheEndRadiusLarger)
{
    TinctGradient gradient;
    gradient.addColor(rgb(1, 0, 0), 0);
    gradient.addColor(rgb(0, 0, 1), 1);
    gradient.setGradientType(TinctGradient::RadialType);
    QImage image = transparentImage(20, 20);
    QPainter painter(&image);
    QPainterPath path;
    path.addRect(0, 0, 20, 20);
    // Two identical circles leave no room for a ramp, but the fill must still show both colours.
    // Pixel (12, 12) has its centre 3.5 from the middle and counts as inside; (17, 10) is 7.5 away
    // and counts as outside.
    gradient.fillPathStartingAtPoint(painter, path, {10, 10}, 5, {10, 10}, 5);
    painter.end();
    // Inside the circle the start colour, outside the 5.1 circle the end colour.
    expectPixel(image, 12, 12, rgb(1, 0, 0));
    expectPixel(image, 17, 10, rgb(0, 0, 1));
    expectPixel(image, 0, 0, rgb(0, 0, 1));
}

TEST(TinctGradientDrawing, AngularFillDraws148WedgesStartingAtTheStartingAngle)
{
    TinctGradient gradient;
    gradient.addColor(rgb(1, 0, 0), 0);
    gradient.addColor(rgb(0, 0, 1), 1);
    gradient.setGradientType(TinctGradient::AngularType);
    std::vector<ObservedShape> wedges;
    // The observer appends in drawing order, so front() is the first wedge and back() the last.
    // The vector is captured by reference and has to outlive the fills made with this gradient.
    gradient.setDrawingObserverForTesting(
        [&](const QPainterPath& shape, const QColor& color) { wedges.push_back({shape, color}); });

    QImage image = transparentImage(100, 100);
    QPainter painter(&image);
    gradient.fillRect(painter, QRectF(0, 0, 100, 100));
    painter.end();
    zvtest::saveScreenshot(image, QStringLiteral("gradient-angular.png"));

    // This has to be an ASSERT, because front() and back() on an empty vector would be undefined.
    ASSERT_EQ(wedges.size(), 148u);
    EXPECT_EQ(wedges.front().color, QColor::fromRgbF(1, 0, 0));
    // The first wedge points from the centre along the starting angle (+y here).
    const QPointF tip = (QPointF(wedges.front().shape.elementAt(1)) + QPointF(wedges.front().shape.elementAt(2))) / 2;
    EXPECT_NEAR(tip.x(), 50, 1e-3);
    // y grows downward here, so a tip beyond 100 means that the wedge reaches past the lower edge
    // of the square and leaves no gap there.
    EXPECT_GT(tip.y(), 100);
    // Values grow wedge by wedge up to 147/148.
    const ZVColor::Pointer last = gradient.colorAtValue(147.0f / 148);
    // With index / 148 as the value the last wedge gets 0.993, so no wedge carries the full end
    // colour.
    EXPECT_NEAR(wedges.back().color.blueF(), last->blue(), 1e-3);
    // Beside the first wedge, on the side the values grow, and opposite it.
    auto valueAt = [](double x, double y) {
        // Takes the pixel centre's angle about (50, 50) and subtracts a quarter turn, because the
        // wedges begin at +y instead of +x.
        const double turned = std::atan2(y + 0.5 - 50, x + 0.5 - 50) - std::numbers::pi / 2;
        // The full turn is added before fmod because fmod keeps the sign of a negative angle.
        // Pixel (50, 5) gives about -179.4 degrees, which becomes 180.6 and then the value 0.502.
        return float(std::fmod(turned + 2 * std::numbers::pi, 2 * std::numbers::pi) / (2 * std::numbers::pi));
    };
    // A wedge has a single colour and neighbours differ by 255 / 148, about 1.7 levels. A
    // tolerance of 8 therefore allows for between four and five wedges.
    expectPixel(image, 40, 95, gradient.colorAtValue(valueAt(40, 95)), 8);
    expectPixel(image, 50, 5, gradient.colorAtValue(valueAt(50, 5)), 8);
    expectPixel(image, 95, 60, gradient.colorAtValue(valueAt(95, 60)), 8);

    // A second pass starts from a fresh cursor and draws the same.
    wedges.clear();
    QImage again = transparentImage(100, 100);
    QPainter secondPainter(&again);
    gradient.fillRect(secondPainter, QRectF(0, 0, 100, 100));
    secondPainter.end();
    // QImage compares the pixels, so any evaluation state carried over from the first fill would
    // show as a difference.
    EXPECT_EQ(again, image);
}

TEST(TinctGradientDrawing, AngularFillSkipsWedgesOutsideTheRectangle)
{
    TinctGradient gradient;
    gradient.addColor(rgb(1, 0, 0), 0);
    gradient.addColor(rgb(0, 0, 1), 1);
    std::vector<ObservedShape> wedges;
    gradient.setDrawingObserverForTesting(
        [&](const QPainterPath& shape, const QColor& color) { wedges.push_back({shape, color}); });
    QImage image = transparentImage(50, 50);
    QPainter painter(&image);
    // Centre on the rectangle's corner: only about a quarter of the wedges meet it.
    gradient.angularGradientInRect(painter, QRectF(0, 0, 40, 40), {0, 0}, 0, 40);
    painter.end();
    // The two bounds admit 9 to 13 wedges. A quarter of 148 would be 37, so this smaller fill is
    // also expected to be cut into fewer wedges than the 100 by 100 one.
    EXPECT_GT(wedges.size(), 8u);
    EXPECT_LT(wedges.size(), 14u);
    // The wedge at angle 0 still has value 0.
    EXPECT_EQ(wedges.front().color, QColor::fromRgbF(1, 0, 0));
}

TEST(TinctGradientDrawing, ShapeFillStrokesOneOutlinePerUnitOfTheLargerSide)
{
    TinctGradient gradient;
    gradient.addColor(rgb(1, 0, 0), 0);
    gradient.addColor(rgb(0, 0, 1), 1);
    gradient.setGradientType(TinctGradient::ShapeType);
    std::vector<ObservedShape> outlines;
    gradient.setDrawingObserverForTesting(
        [&](const QPainterPath& shape, const QColor& color) { outlines.push_back({shape, color}); });

    QImage image = transparentImage(40, 30);
    QPainter painter(&image);
    QPainterPath path;
    path.addEllipse(QRectF(5, 5, 30, 20));
    gradient.fillPath(painter, path);
    painter.end();
    zvtest::saveScreenshot(image.scaled(image.size() * 6), QStringLiteral("gradient-shape.png"));

    // The ellipse is 30 by 20, so the larger side asks for 30 outlines. Their values are index /
    // 30, from 0 to 29 / 30.
    ASSERT_EQ(outlines.size(), 30u);
    EXPECT_EQ(outlines.front().shape.boundingRect(), path.boundingRect()); // the path itself
    EXPECT_EQ(outlines.front().color, QColor::fromRgbF(1, 0, 0));
    // From a width of 30 down to 1 in 29 steps, an outline is one unit narrower than the one
    // before it.
    EXPECT_NEAR(outlines.back().shape.boundingRect().width(), 1, 1e-6);
    EXPECT_NEAR(outlines.back().color.blueF(), 29.0 / 30, 1e-3);
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0); // clipped to the path
    EXPECT_GT(image.pixelColor(20, 15).blue(), 200);
}

TEST(TinctGradientDrawing, StopBoxesAndStandardSwatch)
{
    const TinctGradient::Pointer boxes[] = {TinctGradient::aquaSelectedGradient(), TinctGradient::aquaNormalGradient(),
                                            TinctGradient::aquaPressedGradient()};
    QImage strip = transparentImage(3 * 24, 20);
    QPainter painter(&strip);
    // Boxes are 20 wide at a pitch of 24, starting at 2. The first covers columns 2 to 21, so
    // column 12 is well inside it.
    for (int index = 0; index < 3; ++index)
        boxes[index]->fillRect(painter, QRectF(index * 24 + 2, 0, 20, 20));
    painter.end();
    zvtest::saveScreenshot(strip.scaled(strip.size() * 8), QStringLiteral("gradient-stop-boxes.png"));
    // The sharp step in the middle: top half to 0.5 ends at the first colour added there.
    expectPixel(strip, 12, 0, boxes[0]->colorAtValue(0.5f / 20));
    // Rows 9 and 10 have the values 0.475 and 0.525, one on either side of the step at 0.5.
    expectPixel(strip, 12, 9, boxes[0]->colorAtValue(9.5f / 20));
    expectPixel(strip, 12, 10, boxes[0]->colorAtValue(10.5f / 20));
    EXPECT_NE(strip.pixel(12, 9), strip.pixel(12, 10));

    TinctGradient gradient;
    gradient.addColor(rgb(1, 0, 0), 0);
    gradient.addColor(rgb(1, 1, 0), 1);
    const QImage swatch = gradient.standardSwatchImage();
    zvtest::saveScreenshot(swatch.scaled(swatch.size() * 8), QStringLiteral("gradient-swatch.png"));
    ASSERT_EQ(swatch.size(), QSize(20, 20));
    // Two corners and one point on each of the left and lower edges stand for the frame, which
    // replaces the gradient's colour there.
    for (QPoint frame : {QPoint(0, 0), QPoint(19, 19), QPoint(0, 10), QPoint(10, 19)})
        EXPECT_EQ(swatch.pixelColor(frame), QColor(128, 128, 128)) << frame.x() << "," << frame.y();
    expectPixel(swatch, 10, 10, gradient.colorAtValue(10.5f / 20));
    // With false the frame is left out, so even the corner pixel shows the ramp, here at 0.5 / 20
    // = 0.025.
    const QImage unframed = gradient.swatchImageWithSize({20, 20}, false);
    expectPixel(unframed, 0, 0, gradient.colorAtValue(0.5f / 20));
}

TEST(TinctGradientDrawing, FewStopsAndUnmixableBlendingStillDrawSomethingDefined)
{
    // Without stops the fill paints opaque mid grey instead of leaving the image untouched.
    TinctGradient empty;
    QImage image = transparentImage(10, 4);
    QPainter painter(&image);
    empty.fillRect(painter, QRectF(0, 0, 10, 4));
    painter.end();
    expectPixel(image, 5, 2, rgb(0.5f, 0.5f, 0.5f));

    TinctGradient unmixable;
    // This blending cannot mix two plain stops. Column 0 (value 0.05) and column 9 (0.95) lie
    // outside the stops and need no mixing, while column 5 (0.55) lies between them and stays
    // transparent.
    unmixable.setGradientBlending(TinctGradient::WavelengthBlending);
    unmixable.addColor(rgb(1, 0, 0), 0.3f);
    unmixable.addColor(rgb(0, 0, 1), 0.7f);
    QImage other = transparentImage(10, 4);
    QPainter otherPainter(&other);
    unmixable.fillRect(otherPainter, QRectF(0, 0, 10, 4));
    otherPainter.end();
    expectPixel(other, 0, 2, rgb(1, 0, 0));
    EXPECT_EQ(qAlpha(other.pixel(5, 2)), 0);
    expectPixel(other, 9, 2, rgb(0, 0, 1));
}

TEST(TinctGradientDrawing, FillsFollowThePaintersTransform)
{
    TinctGradient gradient;
    gradient.addColor(rgb(1, 0, 0), 0);
    gradient.addColor(rgb(0, 1, 1, 0.5f), 1);
    QImage plain = transparentImage(30, 10);
    QPainter plainPainter(&plain);
    gradient.fillRect(plainPainter, QRectF(0, 0, 30, 10));
    plainPainter.end();

    QImage moved = transparentImage(50, 30);
    QPainter movedPainter(&moved);
    movedPainter.translate(12, 7);
    gradient.fillRect(movedPainter, QRectF(0, 0, 30, 10));
    movedPainter.end();
    // The shift is by whole pixels, so the moved bar can be required to match exactly and not just
    // within a tolerance.
    EXPECT_EQ(moved.copy(12, 7, 30, 10), plain);
    // The moved bar covers columns 12 to 41, which makes 11 and 42 its nearest neighbours on
    // either side.
    EXPECT_EQ(qAlpha(moved.pixel(11, 10)), 0);
    EXPECT_EQ(qAlpha(moved.pixel(42, 10)), 0);

    // Scaled by two: each column of the plain bar is two columns wide.
    QImage scaled = transparentImage(60, 20);
    QPainter scaledPainter(&scaled);
    scaledPainter.scale(2, 2);
    gradient.fillRect(scaledPainter, QRectF(0, 0, 30, 10));
    scaledPainter.end();
    // The bar is now 60 device columns wide. The centre of column 41 is 41.5 / 60 = 0.69 along the
    // ramp.
    expectPixel(scaled, 41, 5, gradient.colorAtValue(41.5f / 60));
}

}  // namespace TinctGradientDrawingTest
