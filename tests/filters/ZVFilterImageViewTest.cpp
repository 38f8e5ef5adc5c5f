// Drops on the filter palettes' image well: the image is taken first, then
// one notification goes out; a drop that is no image changes nothing.

#include "filters/ZVFilterImageView.h"

#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>

namespace ZVFilterImageViewTest {

namespace {

// Pictures differ only in the corner pixel, so reading pixel (0, 0) is enough to tell which one
// the view holds. The unequal sides would show up a swapped width and height.
QImage picture(QRgb first)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    image.setPixel(0, 0, first);
    return image;
}

class FilterImageViewDrops : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        view.resize(64, 48);
        view.setImage(picture(qRgba(200, 0, 0, 255)));
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Added after the starting picture is set, so imagesSeen holds only what the drops caused.
        observer = platform::NotificationCenter::defaultCenter().addObserver(
            ZVFilterImageView::ImageHasChangedNotification, &view, [this](const platform::Notification&) {
                // Reads the view while the notification is being delivered: if it were posted
                // before the image was taken, the starting red corner would be recorded instead of
                // the dropped one.
                imagesSeen.push_back(view.image().pixel(0, 0));
            });
    }
    // The observer's callback captures the fixture, so it has to go before the fixture does.
    void TearDown() override { platform::NotificationCenter::defaultCenter().removeObserver(observer); }

    // A failed write is reported but does not stop the test; the path is returned either way.
    QString file(const char* name, const std::function<bool(const QString&)>& write)
    {
        const QString path = folder.filePath(QLatin1String(name));
        EXPECT_TRUE(write(path));
        return path;
    }

    // As a drag arrives and is let go over the view; whether the view accepted it.
    bool drop(QMimeData* data)
    {
        const QPointF where(20, 20);
        QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &enter);
        // A refused drag never gets as far as a drop, so false means that either the enter or the
        // drop was turned down.
        if (!enter.isAccepted())
            return false;
        QDropEvent release(where, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &release);
        return release.isAccepted();
    }

    QTemporaryDir folder;
    ZVFilterImageView view;
    platform::NotificationCenter::Token observer;
    std::vector<QRgb> imagesSeen;
};

TEST_F(FilterImageViewDrops, ADroppedImageIsTakenThenAnnouncedOnce)
{
    const QRgb green = qRgba(0, 200, 0, 255);
    const QRgb blue = qRgba(0, 0, 200, 255);
    const QString png = file("green.png", [&](const QString& path) { return picture(green).save(path, "PNG"); });
    QFile::copy(png, folder.filePath("no-extension"));

    QMimeData files;
    // The bytes tell the format, not the name; a missing file is passed over.
    files.setUrls({QUrl::fromLocalFile(folder.filePath("missing.png")),
                   QUrl::fromLocalFile(folder.filePath("no-extension"))});
    EXPECT_TRUE(drop(&files));
    // Two URLs were dropped but one entry is expected: the missing file must not cause a
    // notification of its own.
    EXPECT_EQ(imagesSeen, std::vector<QRgb>{green});
    EXPECT_EQ(view.image().size(), QSize(3, 2));

    QByteArray bluePNG;
    {
        // The block closes the buffer before its bytes are handed to the mime data.
        QBuffer buffer(&bluePNG);
        buffer.open(QIODevice::WriteOnly);
        picture(blue).save(&buffer, "PNG");
    }
    QMimeData data;
    // The second route into the view: image bytes carried in the drag itself, with no file behind
    // them.
    data.setData("image/png", bluePNG);
    EXPECT_TRUE(drop(&data));
    EXPECT_EQ(imagesSeen, (std::vector<QRgb>{green, blue}));
}

TEST_F(FilterImageViewDrops, WhatDoesNotDecodeKeepsTheImageAndPostsNothing)
{
    // The whole encoded image is compared afterwards, not just the corner pixel, so a partial
    // change would show too.
    const QByteArray before = view.TIFFRepresentation();
    const QString text = file("notes.png", [](const QString& path) {
        QFile out(path);
        // The file is named like a PNG but holds text, so accepting it by its suffix would fail
        // the test.
        return out.open(QIODevice::WriteOnly) && out.write("not an image") > 0;
    });
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(text)});
    QMimeData damaged;
    // The 8 bytes of the PNG signature and 10 of text make the explicit length of 18. The data
    // looks like a PNG at first and fails only when it is decoded.
    damaged.setData("image/png", QByteArray("\x89PNG\r\n\x1a\n truncated", 18));
    QMimeData words;
    words.setText("a picture");
    for (QMimeData* data : {&files, &damaged, &words})
        EXPECT_FALSE(drop(data));
    EXPECT_TRUE(imagesSeen.empty());
    EXPECT_EQ(view.TIFFRepresentation(), before);
}

TEST(PlatformImageView, EqualImagesGiveEqualTIFFData)
{
    ZVPlatformImageView first;
    ZVPlatformImageView second;
    // A view without an image answers empty data.
    EXPECT_TRUE(first.TIFFRepresentation().isEmpty());
    first.setImage(picture(qRgba(1, 2, 3, 255)));
    // The same pixels in another format.
    second.setImage(picture(qRgba(1, 2, 3, 255)).convertToFormat(QImage::Format_RGBA8888));
    const QByteArray tiff = first.TIFFRepresentation();
    // ARGB32 and RGBA8888 lay out their bytes differently, so equal data means the encoding
    // follows the pixels' colours and not the memory format.
    EXPECT_EQ(tiff, second.TIFFRepresentation());
    ASSERT_FALSE(tiff.isEmpty());
    // It reads back as the image.
    const QImage back = ZVPlatformImageView::imageFromData(tiff);
    ASSERT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32).pixel(0, 0), qRgba(1, 2, 3, 255));
    second.setImage(picture(qRgba(1, 2, 4, 255)));
    // A difference of one step in the blue of a single pixel is enough to change the data.
    EXPECT_NE(tiff, second.TIFFRepresentation());
}

TEST(PlatformImageView, TheImageIsPlacedByItsScalingMode)
{
    ZVPlatformImageView view;
    view.resize(100, 50);
    QImage small(20, 10, QImage::Format_ARGB32);
    QImage large(400, 100, QImage::Format_ARGB32);
    using Scaling = ZVPlatformImageView::ImageScaling;
    // In a view of 100 by 50, the small image is not enlarged by ProportionallyDown and sits
    // centred at (100 - 20) / 2 = 40 and (50 - 10) / 2 = 20. The large one shrinks by the smaller
    // of 100/400 and 50/100, to 100 by 25, leaving 12.5 above. Scaling up takes the small one by 5
    // to fill the view. With None the large one keeps its size and overhangs: (100 - 400) / 2 =
    // -150 and (50 - 100) / 2 = -25.
    const struct {
        Scaling scaling;
        const QImage* image;
        QRectF expected;
    } cases[] = {
        {Scaling::ProportionallyDown, &small, {40, 20, 20, 10}},
        {Scaling::ProportionallyDown, &large, {0, 12.5, 100, 25}},
        {Scaling::ProportionallyUpOrDown, &small, {0, 0, 100, 50}},
        {Scaling::AxesIndependently, &small, {0, 0, 100, 50}},
        {Scaling::None, &large, {-150, -25, 400, 100}},
    };
    for (const auto& c : cases) {
        view.setImageScaling(c.scaling);
        view.setImage(*c.image);
        EXPECT_EQ(view.imageRect(), c.expected) << int(c.scaling);
    }
}

} // namespace

}  // namespace ZVFilterImageViewTest
