// The name-tag labels: their sizes and rows, the life of their image, the
// boxes they draw, and the clipped drawing of a tag.

#include "slices/ZVSliceStringTexture.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace ZVSliceStringTextureTest {

namespace {

// A text that measures a set size.
class MeasuredLabel : public ZVSliceStringTexture {
public:
    // The size comes from the test instead of from font metrics, so the expected frames and pixels
    // do not depend on the fonts installed on the machine.
    MeasuredLabel(platform::Size size, QColor box)
        : ZVSliceStringTexture({QString(), QFont(), Qt::white}, Qt::white, box, QColor::fromRgbF(1, 1, 1, 0)),
          m_size(size)
    {
    }

protected:
    platform::Size stringSize() const override { return m_size; }

private:
    platform::Size m_size;
};

ZVStringTexture::AttributedString text(const QString& string)
{
    QFont font;
    font.setPointSizeF(9);
    font.setBold(true);
    return {string, font, Qt::white};
}

TEST(ZVSliceStringTextureTest, SizesAndRowsFollowTheFrame)
{
    struct Case {
        platform::Size text;
        std::optional<platform::Size> staticFrame;
        platform::Size texture;
        std::size_t rowBytes;
    };
    // The dynamic frame adds 4 at each side and 1 above and below: 30 by 11 becomes 38 by 13. A
    // static frame replaces that size, and its fractions round up, so 50.2 gives 51. A row takes 4
    // bytes per pixel, rounded up to a multiple of 64: 38 pixels are 152 bytes and give 192, 51
    // are 204 and give 256, 13 are 52 and give 64, and 17 are 68 and give 128.
    for (const Case& c : {Case{{30, 11}, {}, {38, 13}, 192}, Case{{30, 11}, platform::Size{50.2, 20}, {51, 20}, 256},
                          Case{{1, 1}, platform::Size{13, 4}, {13, 4}, 64},
                          Case{{1, 1}, platform::Size{17, 4}, {17, 4}, 128}}) {
        MeasuredLabel label(c.text, QColor::fromRgbF(0, 0, 0, 0.7f));
        if (c.staticFrame)
            label.useStaticFrame(*c.staticFrame);
        // A name of 0 stands for no image. Setting a frame does not make one, and
        // genTextureIfNeeded() does.
        EXPECT_EQ(label.texName(), 0u);
        label.genTextureIfNeeded();
        EXPECT_NE(label.texName(), 0u);
        EXPECT_EQ(label.texSize(), c.texture);
        EXPECT_EQ(label.bytesPerRow(), c.rowBytes);
        EXPECT_EQ(label.lastBitmapRep().size(), QSize(int(c.texture.width), int(c.texture.height)));
    }
}

TEST(ZVSliceStringTextureTest, EverySetterDropsTheImageAndTheNextDrawMakesIt)
{
    MeasuredLabel label({30, 11}, QColor::fromRgbF(0, 0, 0, 1));
    QImage canvas(60, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the canvas is read or painted again.
        QPainter painter(&canvas);
        label.drawAtPoint(painter, {0, 0});
    }
    // Kept so that the image made after the colour change can be shown to carry a new name, not
    // the old one again.
    const std::uint32_t first = label.texName();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(canvas.pixel(0, 0), qRgba(0, 0, 0, 255));

    label.setBoxColor(QColor::fromRgbF(1, 0, 0, 1));
    EXPECT_EQ(label.texName(), 0u);
    EXPECT_TRUE(label.lastBitmapRep().isNull());
    {
        QPainter painter(&canvas);
        label.drawAtPoint(painter, {0, 0});
    }
    EXPECT_NE(label.texName(), 0u);
    EXPECT_NE(label.texName(), first);
    EXPECT_EQ(canvas.pixel(0, 0), qRgba(255, 0, 0, 255));

    // Margins re-measure a dynamic frame; a static one stays.
    label.setMargins({1, 1});
    EXPECT_EQ(label.texName(), 0u);
    // 30 + 2 * 1 = 32 wide and 11 + 2 * 1 = 13 high. Going back to the dynamic frame below
    // measures with the margins set while the frame was static, which gives 38 by 13.
    EXPECT_EQ(label.frameSize(), (platform::Size{32, 13}));
    label.useStaticFrame({20, 5});
    label.setMargins({4, 1});
    EXPECT_EQ(label.frameSize(), (platform::Size{20, 5}));
    label.useDynamicFrame();
    EXPECT_EQ(label.frameSize(), (platform::Size{38, 13}));
    for (const auto& change : std::vector<std::function<void()>>{
             [&] { label.setTextColor(Qt::red); }, [&] { label.setBorderColor(Qt::red); },
             [&] { label.setString(text(QStringLiteral("B"))); }}) {
        // Each setter has to meet an existing image. Otherwise the name would be 0 before the
        // change and the check after it would prove nothing.
        label.genTexture();
        ASSERT_NE(label.texName(), 0u);
        change();
        EXPECT_EQ(label.texName(), 0u);
    }
}

TEST(ZVSliceStringTextureTest, APlainLabelShowsOnlyItsTextAndASliceBoxRoundsOneCorner)
{
    ZVSliceStringTexture plain(text(QStringLiteral("Tag")));
    plain.genTexture();
    const QImage& image = plain.lastBitmapRep();
    ASSERT_FALSE(image.isNull());
    // No box and no border: the corners and the margin stay clear.
    for (const QPoint p : {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
                           QPoint(1, image.height() / 2)})
        EXPECT_EQ(qAlpha(image.pixel(p)), 0) << p.x() << ", " << p.y();
    // Glyph shapes depend on the font found, so a low count of non-transparent pixels stands in
    // for exact ones.
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(lit, 10) << "the text is drawn";

    // The label is 38 by 13, so its last column is 37 and its last row 12. The rounded corner is
    // tested against half coverage because smoothing may leave a faint pixel there.
    MeasuredLabel boxed({30, 11}, QColor::fromRgbF(0, 0, 0, 1));
    boxed.genTexture();
    const QImage& box = boxed.lastBitmapRep();
    EXPECT_EQ(qAlpha(box.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(box.pixel(37, 0)), 255);
    EXPECT_EQ(qAlpha(box.pixel(0, 12)), 255);
    EXPECT_LT(qAlpha(box.pixel(37, 12)), 128) << "the lower-right corner is rounded";
}

TEST(ZVSliceStringTextureTest, AClippedTagShowsOnlyItsFirstColumns)
{
    MeasuredLabel label({30, 11}, QColor::fromRgbF(0, 0, 1, 1));
    // Tell the columns apart: the label's own pixels, numbered.
    label.genTexture();
    // Writes straight into the image that the label holds, so it must already exist, and no setter
    // may run before the draw or the numbered pixels would be lost. Red is six times the column,
    // at most 37 * 6 = 222, so no two columns share a value.
    QImage& pixels = const_cast<QImage&>(label.lastBitmapRep());
    for (int x = 0; x < pixels.width(); ++x)
        for (int y = 0; y < pixels.height(); ++y)
            pixels.setPixel(x, y, qRgba(x * 6, 0, 255, 255));

    QImage canvas(40, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        // The full tag is 38 wide, but 9 columns of it are drawn. Canvas columns 2 to 10 must show
        // image columns 0 to 8 unscaled: column 5 has red 18. If the image were squeezed into the
        // clip, the red steps would be larger than 6.
        label.drawWithBounds(painter, {2, 3, 38, 13}, {2, 3, 9, 13}, {0, 0, 9, 13});
    }
    for (int x = 0; x < 40; ++x) {
        const QRgb shown = canvas.pixel(x, 8);
        if (x >= 2 && x < 11)
            EXPECT_EQ(shown, qRgba((x - 2) * 6, 0, 255, 255)) << x;
        else
            EXPECT_EQ(qAlpha(shown), 0) << x;
    }
    // The tag starts at y = 3 and is 13 high, so rows 3 to 15 are painted and rows 2 and 16 stay
    // clear.
    EXPECT_EQ(qAlpha(canvas.pixel(5, 2)), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(5, 3)), 255);
    EXPECT_EQ(qAlpha(canvas.pixel(5, 15)), 255);
    EXPECT_EQ(qAlpha(canvas.pixel(5, 16)), 0);
}

} // namespace

}  // namespace ZVSliceStringTextureTest
