/*
 * Fills a thumbnail with an image, an offset, a flipped flag and a pixel buffer, copies it, and
 * then changes the original to show that the copy does not follow.
 */
#include "model/ZVThumbnailImage.h"

#include <gtest/gtest.h>

namespace ZVThumbnailImageTest {

TEST(ZVThumbnailImage, CopyHasTheSameOffsetAndItsOwnCopyOfTheBuffer)
{
    auto buffer = ZVImageBuffer::initWithSize({4, 3});
    // A marker byte, so that the checks can tell copied contents from a merely allocated buffer.
    static_cast<std::uint8_t*>(buffer->bytes())[5] = 42;
    QImage image(4, 3, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::red);

    ZVThumbnailImage thumbnail(image);
    thumbnail.setOffset({7, 12});
    thumbnail.setBuffer(buffer);
    thumbnail.setFlipped(true);
    EXPECT_EQ(thumbnail.size(), (platform::Size{4, 3}));

    const auto copy = thumbnail.copy();
    EXPECT_EQ(copy->offset(), (platform::Point{7, 12}));
    EXPECT_EQ(copy->size(), thumbnail.size());
    EXPECT_TRUE(copy->isFlipped());
    EXPECT_EQ(copy->image(), image);
    ASSERT_TRUE(copy->buffer());
    EXPECT_NE(copy->buffer(), buffer);
    // A new buffer object could still point at the same memory, so the storage addresses are
    // compared too.
    EXPECT_NE(copy->buffer()->bytes(), buffer->bytes());
    EXPECT_EQ(static_cast<std::uint8_t*>(copy->buffer()->bytes())[5], 42);

    // Changing the original afterwards leaves the copy as it was.
    static_cast<std::uint8_t*>(buffer->bytes())[5] = 0;
    thumbnail.setOffset({0, 0});
    EXPECT_EQ(static_cast<std::uint8_t*>(copy->buffer()->bytes())[5], 42);
    EXPECT_EQ(copy->offset(), (platform::Point{7, 12}));
}

}  // namespace ZVThumbnailImageTest
