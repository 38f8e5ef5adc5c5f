#include "ci/LoadedLibraryImage.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include <dlfcn.h>
#include <link.h>

namespace ci {
namespace {

struct FoundSegment {
    std::uintptr_t begin;
    std::uintptr_t end;
    bool executable;
};

struct SegmentSearch {
    const link_map* library;
    std::vector<FoundSegment> readable;
};

int collectSegments(dl_phdr_info* info, std::size_t, void* data)
{
    auto* search = static_cast<SegmentSearch*>(data);
    if (info->dlpi_addr != search->library->l_addr || !info->dlpi_name || !search->library->l_name
        || std::strcmp(info->dlpi_name, search->library->l_name) != 0)
        return 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || !(header.p_flags & PF_R) || header.p_memsz == 0)
            continue;
        const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
        search->readable.push_back({begin, begin + header.p_memsz, (header.p_flags & PF_X) != 0});
    }
    return 1;
}

} // namespace

std::optional<LoadedLibraryImage> LoadedLibraryImage::containing(const void* address, const QString& canonicalPath)
{
    Dl_info info{};
    link_map* library = nullptr;
    if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&library), RTLD_DL_LINKMAP) || !library
        || !library->l_name)
        return std::nullopt;
    if (QFileInfo(QString::fromLocal8Bit(library->l_name)).canonicalFilePath() != canonicalPath)
        return std::nullopt;
    SegmentSearch search{library, {}};
    dl_iterate_phdr(collectSegments, &search);
    LoadedLibraryImage image;
    for (const FoundSegment& found : search.readable)
        image.segments_.push_back({found.begin, found.end, found.executable});
    if (image.segments_.empty())
        return std::nullopt;
    return image;
}

bool LoadedLibraryImage::isFunctionSymbol(const void* address)
{
    Dl_info info{};
    void* entry = nullptr;
    if (!address || !dladdr1(address, &info, &entry, RTLD_DL_SYMENT) || !entry)
        return false;
    // The type is the low four bits of st_info in both ELF classes.
    const int type = ELF64_ST_TYPE(static_cast<const ElfW(Sym)*>(entry)->st_info);
    return info.dli_saddr == address && (type == STT_FUNC || type == STT_GNU_IFUNC);
}

const LoadedLibraryImage::Segment* LoadedLibraryImage::segmentHolding(std::uintptr_t address) const
{
    for (const Segment& segment : segments_) {
        if (address >= segment.begin && address < segment.end)
            return &segment;
    }
    return nullptr;
}

bool LoadedLibraryImage::holds(const void* address, std::size_t size, std::size_t alignment) const
{
    const auto begin = reinterpret_cast<std::uintptr_t>(address);
    if (!address || (alignment > 1 && begin % alignment != 0))
        return false;
    const Segment* segment = segmentHolding(begin);
    return segment && size <= segment->end - begin;
}

bool LoadedLibraryImage::holdsFunction(const void* address) const
{
    const Segment* segment = address ? segmentHolding(reinterpret_cast<std::uintptr_t>(address)) : nullptr;
    return segment && segment->executable;
}

std::optional<QByteArray> LoadedLibraryImage::text(const char* address, std::size_t maximumLength) const
{
    const auto begin = reinterpret_cast<std::uintptr_t>(address);
    const Segment* segment = address ? segmentHolding(begin) : nullptr;
    if (!segment)
        return std::nullopt;
    const std::size_t searched = std::min<std::size_t>(segment->end - begin, maximumLength + 1);
    const std::size_t length = strnlen(address, searched);
    if (length == searched)
        return std::nullopt; // no end inside, or too long
    return QByteArray(address, qsizetype(length));
}

} // namespace ci
