/*
 * Tells a file's format from its leading bytes alone: detectFormat tries one signature after
 * another and the first match decides, with unknown as the answer when none fits.
 */
#include "opensave/FlatImageReaders.h"

#include <algorithm>
#include <cstring>

namespace opensave {

namespace {

// The length is passed because some signatures hold zero bytes, which strlen would stop at.
bool startsWith(FileBytes file, const char* signature, std::size_t length, std::size_t offset = 0)
{
    return file.size() >= offset + length && std::memcmp(file.data() + offset, signature, length) == 0;
}

// Readers of the format accept the header anywhere in the first kilobyte.
bool hasPDFHeader(FileBytes file)
{
    const std::size_t searched = std::min<std::size_t>(file.size(), 1024);
    static const char header[] = "%PDF-";
    return std::search(file.begin(), file.begin() + searched, header, header + 5) != file.begin() + searched;
}

} // namespace

FileFormat detectFormat(FileBytes file)
{
    if (startsWith(file, "\xFF\xD8\xFF", 3))
        return FileFormat::jpeg;
    if (startsWith(file, "\x89PNG\r\n\x1A\n", 8))
        return FileFormat::png;
    if (startsWith(file, "II*\0", 4) || startsWith(file, "MM\0*", 4) || startsWith(file, "II+\0", 4)
        || startsWith(file, "MM\0+", 4))
        return FileFormat::tiff;
    if (startsWith(file, "GIF87a", 6) || startsWith(file, "GIF89a", 6))
        return FileFormat::gif;
    // Bytes 4 to 7 hold the RIFF chunk's size, so they are not compared.
    if (startsWith(file, "RIFF", 4) && startsWith(file, "WEBP", 4, 8))
        return FileFormat::webp;
    if (startsWith(file, "BM", 2) && file.size() >= 26)
        return FileFormat::bmp;
    if (startsWith(file, "8BPS", 4))
        return FileFormat::psd;
    // Tried last, since it searches past the start and could otherwise claim a file whose own
    // signature stands at byte 0.
    if (hasPDFHeader(file))
        return FileFormat::pdf;
    return FileFormat::unknown;
}

} // namespace opensave
