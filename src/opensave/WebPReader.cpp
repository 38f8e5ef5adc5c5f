/*
 * Decodes WebP stills and animations into premultiplied RGBA pages, and can read a file's
 * properties without decoding pixels. A demuxer first yields the colour profile, EXIF and XMP,
 * which are gathered once and copied to each page. The animation flag then picks the path: a still
 * is decoded by libwebp straight into the page's memory, an animation frame by frame from the
 * decoder's canvas. Both ask for plain, not premultiplied, RGBA and end in finishPage, which does
 * the premultiplying. Failure on any frame gives no pages at all, not a partial list.
 */
#include "opensave/ColorConversion.h"
#include "opensave/FlatImageReaders.h"
#include "opensave/ImageMetadata.h"
#include "opensave/ZVOS_ImageProperties.h"

#include "imagelib/Premultiply.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>

namespace opensave {

namespace {

struct DemuxerDeleter {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};
using Demuxer = std::unique_ptr<WebPDemuxer, DemuxerDeleter>;

struct AnimationDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
using AnimationDecoder = std::unique_ptr<WebPAnimDecoder, AnimationDecoderDeleter>;

// Gives the first chunk of that name, or an empty array when there is none. The bytes are copied
// because the iterator points into the file's data, so the result may outlive the demuxer.
QByteArray chunk(WebPDemuxer* demuxer, const char* fourCC)
{
    WebPChunkIterator iterator;
    if (WebPDemuxGetChunk(demuxer, fourCC, 1, &iterator) == 0)
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(iterator.chunk.bytes), qsizetype(iterator.chunk.size));
    WebPDemuxReleaseChunkIterator(&iterator);
    return bytes;
}

struct FileDescription {
    QByteArray profile;
    QString profileName;
    QVariantMap properties;
};

FileDescription describe(WebPDemuxer* demuxer)
{
    FileDescription description;
    description.profile = profileForModel(chunk(demuxer, "ICCP"), ColorModel::rgb, &description.profileName);
    MetadataBlocks blocks;
    blocks.exif = chunk(demuxer, "EXIF");
    // Some files put the JPEG-style marker before the EXIF data. The length 6 is given explicitly
    // since the marker ends in two zero bytes, at which a plain C string would stop.
    if (blocks.exif.startsWith(QByteArray("Exif\0\0", 6)))
        blocks.exif.remove(0, 6);
    // Chunk names are four characters long, so the space at the end is part of this one.
    blocks.xmp = chunk(demuxer, "XMP ");
    description.properties = propertiesFromMetadata(blocks);
    return description;
}

// libwebp decodes the alpha a file holds whether or not its header announces
// it, so every page is premultiplied (opaque pixels stay as they are).
void finishPage(DecodedPage& page, const FileDescription& file, bool hasAlpha)
{
    imagelib::premultiply(page.description(), page.description());
    page.setColorModel(ColorModel::rgb);
    page.iccProfile = file.profile;
    page.properties = file.properties;
    finishProperties(page.properties,
                     ImageDescription{page.width, page.height, 8, ColorModel::rgb, hasAlpha, file.profileName});
}

std::optional<DecodedPages> readStill(FileBytes file, const FileDescription& description)
{
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK)
        return std::nullopt;
    DecodedPage page;
    // The size is checked and the memory obtained before decoding, as the decoder is handed this
    // buffer instead of allocating one.
    PixelBudget budget;
    if (features.width <= 0 || features.height <= 0
        || !allocatePixels(page, std::size_t(features.width), std::size_t(features.height), budget))
        return std::nullopt;
    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0)
        return std::nullopt;
    config.output.colorspace = MODE_RGBA;
    // With external memory, libwebp writes rows at the page's own stride and stays within the
    // given size. The page keeps ownership: WebPFreeDecBuffer below does not release these pixels.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = page.pixels.get();
    config.output.u.RGBA.stride = int(page.rowBytes);
    config.output.u.RGBA.size = page.rowBytes * page.height;
    const VP8StatusCode status = WebPDecode(file.data(), file.size(), &config);
    // The status is kept so that the decoder's buffer is released on success and failure alike
    // before returning.
    const bool decodedWhole = status == VP8_STATUS_OK && config.output.width == features.width
        && config.output.height == features.height;
    WebPFreeDecBuffer(&config.output);
    if (!decodedWhole)
        return std::nullopt;
    finishPage(page, description, features.has_alpha != 0);
    DecodedPages pages;
    pages.push_back(std::move(page));
    return pages;
}

// Every frame composed on the canvas, as the animation shows it; the canvas
// is of an acceptable size.
std::optional<DecodedPages> readAnimation(FileBytes file, const FileDescription& description, bool hasAlpha)
{
    WebPAnimDecoderOptions options;
    if (WebPAnimDecoderOptionsInit(&options) == 0)
        return std::nullopt;
    // This must stay the mode without premultiplied alpha. finishPage multiplies the colours
    // itself, and doing it twice would darken translucent pixels.
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    const WebPData data{file.data(), file.size()};
    AnimationDecoder decoder(WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info;
    if (!decoder || WebPAnimDecoderGetInfo(decoder.get(), &info) == 0 || info.frame_count == 0)
        return std::nullopt;
    DecodedPages pages;
    // One budget serves all frames, since each becomes a page of full canvas size: ten frames of
    // 1000 by 500 need at least 10 * 2,000,000 bytes.
    PixelBudget budget;
    while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
        std::uint8_t* canvas = nullptr;
        int timestamp = 0;
        if (WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) == 0 || canvas == nullptr)
            return std::nullopt;
        DecodedPage page;
        if (!allocatePixels(page, info.canvas_width, info.canvas_height, budget))
            return std::nullopt;
        // The canvas belongs to the decoder and is overwritten by the next frame, so it is copied.
        // Its rows are packed at width * 4 bytes, while the page's rows may lie further apart,
        // hence the copy row by row.
        for (std::size_t y = 0; y < page.height; ++y)
            std::memcpy(page.description().row(y), canvas + y * page.width * 4, page.width * 4);
        finishPage(page, description, hasAlpha);
        pages.push_back(std::move(page));
    }
    // Running out of frames early counts as failure, so a caller gets the number of pages the file
    // announces or none.
    if (pages.size() != info.frame_count)
        return std::nullopt;
    return pages;
}

} // namespace

std::optional<QVariantMap> readWebPProperties(FileBytes file)
{
    WebPBitstreamFeatures features;
    // Negative sizes are raised to 0 before the cast, which would otherwise turn them into huge
    // unsigned numbers.
    if (WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK
        || !isAcceptableSize(std::uint64_t(std::max(features.width, 0)), std::uint64_t(std::max(features.height, 0))))
        return std::nullopt;
    const WebPData data{file.data(), file.size()};
    // WebPDemux wants the complete file and returns null for a truncated one, so such a file
    // yields no properties even when its header can be read.
    Demuxer demuxer(WebPDemux(&data));
    if (!demuxer)
        return std::nullopt;
    FileDescription description = describe(demuxer.get());
    finishProperties(description.properties,
                     ImageDescription{std::size_t(features.width), std::size_t(features.height), 8, ColorModel::rgb,
                                      features.has_alpha != 0, description.profileName});
    return description.properties;
}

std::optional<DecodedPages> readWebP(FileBytes file)
{
    const WebPData data{file.data(), file.size()};
    Demuxer demuxer(WebPDemux(&data));
    if (!demuxer)
        return std::nullopt;
    FileDescription description = describe(demuxer.get());
    // A lossless still is saved lossless again (the file manager reads it).
    WebPBitstreamFeatures features;
    // Format 2 is lossless; animations report 0, so they don't get the mark. It has to be set
    // before the pages are read, because they copy these properties.
    if (WebPGetFeatures(file.data(), file.size(), &features) == VP8_STATUS_OK && features.format == 2)
        setGroupValue(description.properties, ZVOS_ImageProperty::WebPDictionary, ZVOS_ImageProperty::WebPIsLossless,
                      true);
    const std::uint32_t flags = WebPDemuxGetI(demuxer.get(), WEBP_FF_FORMAT_FLAGS);
    if ((flags & ANIMATION_FLAG) != 0) {
        // libwebp allocates the whole canvas as it makes the animation's
        // decoder: its size is checked first.
        if (!isAcceptableSize(WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_WIDTH),
                              WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_HEIGHT)))
            return std::nullopt;
        return readAnimation(file, description, (flags & ALPHA_FLAG) != 0);
    }
    return readStill(file, description);
}

} // namespace opensave
