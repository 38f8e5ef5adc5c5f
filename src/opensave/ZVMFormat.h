#pragma once

// The layered document format ZVM: how a document's layers, masks and values
// are laid out in a file, and the reader and writer the file manager uses.
//
// A file is a 12-byte header and a sequence of chunks:
//
//   signature   8 bytes  8F 'Z' 'V' 'M' 0D 0A 1A 0A: the high byte, the CR LF
//                        pair and the lone LF catch 7-bit and line-ending damage
//   version     4 bytes  little-endian; files of another version are refused
//   chunk...    type (4 ASCII letters), payload length (8 bytes, little-endian),
//               payload, XXH3-64 of the type and the payload (8 bytes,
//               little-endian)
//
// A type starting with an upper-case letter is critical: a reader that does
// not know it refuses the file, so nothing is silently lost. One starting
// with a lower-case letter is ancillary and is skipped when unknown. Every
// checksum is verified before its chunk is used or skipped.
//
//   DOCU  first: the document's values as a binary property list (canvas,
//         resolution, zoom, keywords, rulers, grid, snapping and guides
//         values, the custom metadata dictionary, layer and mask counts)
//   LAYR  one per layer in the image model's layer order: its values (kind,
//         properties, mask values, custom information, links, text data)
//   MASK  one per saved selection mask, after the layers
//   BAND  pixels: the image of the LAYR or MASK before it (a layer's pixels,
//         then its mask's), as premultiplied blue, green, red, alpha rows
//         packed at width × 4 bytes, in bands of 256 rows, each band one zstd
//         frame that records its decompressed size
//   iccP  the ICC profile
//   prvw  the flattened image as PNG
//   ZEND  last: the number of chunks (this one included) and the file's
//         length, so a file cut anywhere is detected
//
// Nothing in a file names a class: values are typed property-list entries
// and the reader rebuilds what they describe. Saving writes a temporary file
// in the target folder and renames it over the target; opening checks every
// length, checksum and size before it allocates.

#include "opensave/DecodedPage.h"
#include "opensave/ZVOS_OpenSaveDelegate.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QTextDocument;

namespace opensave::zvm {

inline constexpr std::array<std::uint8_t, 8> kSignature{0x8F, 'Z', 'V', 'M', 0x0D, 0x0A, 0x1A, 0x0A};
inline constexpr std::uint32_t kFormatVersion = 1;
inline constexpr std::size_t kHeaderLength = 12;
inline constexpr std::size_t kChunkOverhead = 4 + 8 + 8;
inline constexpr std::size_t kBandRows = 256;
inline constexpr int kCompressionLevel = 1;
// Band compression and decompression run in an arena of this many threads.
inline constexpr int kWorkerThreads = 8;

using ChunkType = std::array<char, 4>;
inline constexpr ChunkType kDocumentChunk{'D', 'O', 'C', 'U'};
inline constexpr ChunkType kLayerChunk{'L', 'A', 'Y', 'R'};
inline constexpr ChunkType kMaskChunk{'M', 'A', 'S', 'K'};
inline constexpr ChunkType kBandChunk{'B', 'A', 'N', 'D'};
inline constexpr ChunkType kProfileChunk{'i', 'c', 'c', 'P'};
inline constexpr ChunkType kPreviewChunk{'p', 'r', 'v', 'w'};
inline constexpr ChunkType kEndChunk{'Z', 'E', 'N', 'D'};

inline bool isCritical(const ChunkType& type) { return type[0] >= 'A' && type[0] <= 'Z'; }

std::uint64_t chunkChecksum(const ChunkType& type, std::span<const std::uint8_t> payload);

bool hasSignature(FileBytes file);

// One chunk of a file, its payload inside the file's bytes.
struct Chunk {
    ChunkType type{};
    std::span<const std::uint8_t> payload;
};

// The chunks of a whole file, each length, checksum and the end record
// verified; a reason for the log otherwise (and the error code to answer:
// 10002 for another version or an unknown critical chunk, else 10003).
struct ChunkList {
    std::vector<Chunk> chunks;
    QString failure;
    int failureCode = 0;
};
ChunkList readChunks(FileBytes file);

// Packs and compresses the rows of images in bands, on the band workers, all
// images in one run so the workers never wait between them. `deliver` is
// called in image order, then band order, with each compressed band; it
// answers false to stop (then the whole call answers false). At most two
// compressed bands per worker are held at a time, their memory reused.
struct PackedImage {
    const std::uint8_t* bytes = nullptr;
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t rowBytes = 0;
};
bool compressBands(const std::vector<PackedImage>& images,
                   const std::function<bool(std::size_t image, std::span<const std::uint8_t> band)>& deliver,
                   QString* failure);
std::size_t bandCount(std::size_t height);

// One band to decompress into rows of rowBytes (the padding is zeroed).
struct BandJob {
    std::span<const std::uint8_t> band;
    std::uint8_t* destination = nullptr; // the band's first row
    std::size_t width = 0;
    std::size_t rows = 0;
    std::size_t rowBytes = 0;
};
// All at once on the band workers. False with a reason when a band is not
// exactly its rows.
bool decompressBands(const std::vector<BandJob>& jobs, QString* failure);

// Rich text is stored as HTML. Text read from a file loads nothing: the
// document answers every resource it names with nothing, and the images and
// background images it names are dropped, so its next save names none
// either. Null for HTML longer than kMaximumRichTextLength characters, with
// more than kMaximumRichTextTags opening tags or kMaximumRichTextFamilies
// font families, or nested deeper than kMaximumRichTextNesting frames and
// tables.
inline constexpr qsizetype kMaximumRichTextLength = qsizetype(1) << 22;
// Every format of a text begins at an opening tag, so this bounds its
// formats and runs.
inline constexpr qsizetype kMaximumRichTextTags = qsizetype(1) << 13;
inline constexpr int kMaximumRichTextNesting = 64;
// Each family the fonts do not have costs a search of every font for a
// fallback when the text is first drawn, and each new family a search of
// the text's formats while it is read: far more than anyone uses in one
// text keeps both within a fraction of a second.
inline constexpr qsizetype kMaximumRichTextFamilies = qsizetype(1) << 10;
QString richTextToString(const QTextDocument& text);
std::shared_ptr<QTextDocument> richTextFromString(const QString& html);

// The file manager's entries.
std::optional<platform::Error> readFile(FileBytes file, const QString& path, ZVOS_OpenSaveDelegate& delegate);
std::optional<platform::Error> writeFile(const QString& path, ZVOS_OpenSaveDelegate& delegate);

// What browsing reads of a file, checked as an open checks it (every length,
// checksum and the end record) with no layer decoded; none for a damaged
// file. The document chunk's custom metadata dictionary:
std::optional<QVariantMap> readDocumentMetadata(FileBytes file);
// The flattened image kept as the preview:
std::optional<DecodedPages> readPreview(FileBytes file);

// Seconds spent by the last write on the layer chunks and on the preview, for
// the benchmark.
struct WriteTimings {
    double layerChunks = 0;
    double preview = 0;
};
WriteTimings lastWriteTimings();

} // namespace opensave::zvm
