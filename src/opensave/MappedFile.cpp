/*
 * Opens a file as one read-only run of bytes, by mapping it or, when mapping fails, by reading it
 * whole, and lets a reader hand back the pages it has finished with. A process-wide list under a
 * mutex records which ranges are mapped: opening adds to it and destruction removes from it. A
 * releaser consults that list once, when it is made, so the mapped file has to outlive it.
 */
#include "opensave/MappedFile.h"

#include <QFileInfo>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace opensave {

namespace {

constexpr std::size_t kReleaseStep = std::size_t(1) << 20;

// The mappings that are open: only their pages may be given back, since
// giving back a page of ordinary memory would lose what it holds.
struct Mappings {
    std::mutex lock;
    std::vector<FileBytes> open;
};

Mappings& mappings()
{
    static Mappings live;
    return live;
}

bool isWithinOpenMapping(FileBytes bytes)
{
    Mappings& live = mappings();
    const std::lock_guard guard(live.lock);
    return std::any_of(live.open.begin(), live.open.end(), [&](FileBytes mapping) {
        return bytes.data() >= mapping.data() && bytes.data() + bytes.size() <= mapping.data() + mapping.size();
    });
}

std::uintptr_t pageSize()
{
    static const std::uintptr_t size = std::uintptr_t(sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

MappedFile::~MappedFile()
{
    if (m_mapped == nullptr)
        return;
    Mappings& live = mappings();
    const std::lock_guard guard(live.lock);
    // The entry goes before m_file's own destructor unmaps the bytes, while the address range
    // still belongs to this file.
    live.open.erase(std::remove_if(live.open.begin(), live.open.end(),
                                   [&](FileBytes mapping) { return mapping.data() == m_bytes.data(); }),
                    live.open.end());
}

bool MappedFile::open(const QString& path)
{
    m_file.setFileName(path);
    if (!QFileInfo(path).isFile() || !m_file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = m_file.size();
    // An empty file cannot be mapped; it counts as opened, with empty bytes.
    if (size == 0)
        return true;
    m_mapped = m_file.map(0, size);
    if (m_mapped != nullptr) {
        m_bytes = {m_mapped, std::size_t(size)};
        Mappings& live = mappings();
        const std::lock_guard guard(live.lock);
        live.open.push_back(m_bytes);
        return true;
    }
    m_read = m_file.readAll();
    if (m_read.size() != size)
        return false;
    m_bytes = {reinterpret_cast<const std::uint8_t*>(m_read.constData()), std::size_t(m_read.size())};
    return true;
}

FilePagesReleaser::FilePagesReleaser(FileBytes file)
    : m_file(file)
    , m_isMapped(!file.empty() && isWithinOpenMapping(file))
{
}

FilePagesReleaser::~FilePagesReleaser() { givePagesBack(); }

void FilePagesReleaser::release(std::size_t begin, std::size_t end)
{
    end = std::min(end, m_file.size());
    if (!m_isMapped || begin >= end)
        return;
    // A jump ends the run. What was gathered is given back first, and the page the new run starts
    // in may hold unread bytes, so its start is rounded up.
    if (begin != m_end) {
        givePagesBack();
        m_begin = begin;
        m_beginIsPageStart = false;
    }
    m_end = end;
    if (m_end - m_begin >= kReleaseStep)
        givePagesBack();
}

void FilePagesReleaser::givePagesBack()
{
    if (!m_isMapped || m_end <= m_begin)
        return;
    const std::uintptr_t page = pageSize();
    const auto start = reinterpret_cast<std::uintptr_t>(m_file.data() + m_begin);
    const auto end = reinterpret_cast<std::uintptr_t>(m_file.data() + m_end);
    // A page only partly read stays, unless the rest of it was read before.
    const std::uintptr_t first = m_beginIsPageStart ? start & ~(page - 1) : (start + page - 1) & ~(page - 1);
    // With 4096-byte pages, a fresh run over bytes 5000 to 13000 gives back 8192 to 12288. The
    // next run continues at 13000 and rounds down to 12288, so the page left over goes with it.
    const std::uintptr_t last = end & ~(page - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    // What follows on starts in the page the read stopped in, whose first part is read.
    m_begin = m_end;
    m_beginIsPageStart = true;
}

} // namespace opensave
