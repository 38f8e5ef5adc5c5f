#pragma once

// A file's bytes as the readers take them: mapped read-only when the system
// allows it, else read into memory. A mapped file's pages come into the
// process's memory as a reader touches them; those it has decoded can be
// given back while it goes on (FilePagesReleaser), so that a decode holds
// little of the file besides the pixels it makes.

#include "opensave/DecodedPage.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>

namespace opensave {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False when the path is not a readable regular file.
    bool open(const QString& path);
    FileBytes bytes() const { return m_bytes; }

private:
    QFile m_file;
    uchar* m_mapped = nullptr;
    QByteArray m_read;
    FileBytes m_bytes;
};

// Gives back the pages of a mapped file that a reader has read: their memory
// leaves the process (the system keeps them in its file cache, and reading
// them again brings them back, so nothing a reader sees changes). Reads that
// follow on from each other are gathered and given back a megabyte at a
// time. Nothing happens for bytes that are not a mapped file's.
class FilePagesReleaser {
public:
    explicit FilePagesReleaser(FileBytes file);
    ~FilePagesReleaser();
    FilePagesReleaser(const FilePagesReleaser&) = delete;
    FilePagesReleaser& operator=(const FilePagesReleaser&) = delete;

    // The reader is done with bytes [begin, end) of the file.
    void release(std::size_t begin, std::size_t end);

private:
    void givePagesBack();

    FileBytes m_file;
    bool m_isMapped = false;
    // Read and not yet given back: the first whole page from m_begin (a
    // continuation starts at a page boundary) to the last whole page before m_end.
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_beginIsPageStart = false;
};

} // namespace opensave
