#pragma once

// The readers of flat image files. Each decodes every image of the file (the
// pages of a TIFF, the frames of an animated GIF or WebP, the pages of a PDF)
// into pages of premultiplied red, green, blue, alpha, and answers nothing
// when the data is damaged, truncated or larger than the limits.

#include "opensave/DecodedPage.h"

#include <QVariantMap>

#include <functional>
#include <optional>

namespace opensave {

enum class FileFormat { unknown, jpeg, png, tiff, gif, webp, bmp, pdf, psd };

// By the bytes the file starts with, never by its name.
FileFormat detectFormat(FileBytes file);

// `blueFirst`: colour files decode to blue, green, red, alpha, which costs
// libjpeg nothing (grey and CMYK files stay red first); see DecodedPage.
// `scaleDenominator` 2, 4 or 8 decodes at that fraction of each side
// (rounded up), for thumbnails.
std::optional<DecodedPages> readJPEG(FileBytes file, bool blueFirst = false, unsigned scaleDenominator = 1);
std::optional<DecodedPages> readPNG(FileBytes file);
std::optional<DecodedPages> readTIFF(FileBytes file);
std::optional<DecodedPages> readGIF(FileBytes file);
std::optional<DecodedPages> readWebP(FileBytes file);
std::optional<DecodedPages> readBMP(FileBytes file);

// The properties of the first image (the top-level entries with the groups
// of its metadata blocks) from the headers alone: no pixel is decoded and
// nothing is allocated for pixels. None for a file of another format, or
// whose header is damaged or gives an unacceptable size.
std::optional<QVariantMap> readImageProperties(FileBytes file);
std::optional<QVariantMap> readJPEGProperties(FileBytes file);
std::optional<QVariantMap> readPNGProperties(FileBytes file);
std::optional<QVariantMap> readTIFFProperties(FileBytes file);
std::optional<QVariantMap> readWebPProperties(FileBytes file);

// PDF pages are drawn at this resolution, on white, and handed to the sink
// one at a time: every page becomes a document of its own. The pages share
// one pixel budget and number at most kMaximumPages; a file past either is
// refused before any page is drawn. False when the file is damaged or too
// large, a page cannot be drawn at its size or the sink answers false; the
// pages before stay delivered.
inline constexpr double kPDFResolution = 150.0;
bool readPDF(FileBytes file, const std::function<bool(DecodedPage& page, int pageCount)>& sink);

} // namespace opensave
