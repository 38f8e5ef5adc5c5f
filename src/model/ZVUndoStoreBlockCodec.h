#pragma once

// The content of the undo store's block files: one standard LZ4 frame of
// independent 1 MiB blocks, each with its own checksum, and the content size.
// The blocks are compressed and decompressed on all cores, and a file is
// written as its blocks come and decompressed straight into the caller's
// memory, so paging a layer costs little more than the compression itself.
// Any LZ4 frame reader reads these files (imagelib::decompressBytes does);
// this reader takes only frames of this form, which is all the store writes.

#include <QString>

#include <cstdint>

class ZVUndoStoreBlockCodec {
public:
    // Writes the frame to the open file. False, with the system error, when
    // the file did not take all of it.
    static bool writeFrame(int fd, const void* bytes, std::uint64_t length, int* systemError);

    // Fills the destination, exactly `length` bytes, from the frame in the
    // open file. False, with the reason, when the file is not such a frame of
    // that length or any block is damaged.
    static bool readFrame(int fd, void* destination, std::uint64_t length, QString* reason);
};
