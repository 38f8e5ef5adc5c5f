#pragma once

// The memory a loaded shared library occupies, to tell whether what it hands
// over (a description, its arrays and strings, its functions) lies inside it
// before anything of it is read or called.
//
//   const auto image = ci::LoadedLibraryImage::containing(entrySymbol, canonicalPath);
//   if (image && image->holds(description, sizeof *description, alignof(...))) ...

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ci {

class LoadedLibraryImage {
public:
    // The image of the library holding `address`, when that library is the
    // one at `canonicalPath`; empty otherwise.
    static std::optional<LoadedLibraryImage> containing(const void* address, const QString& canonicalPath);
    // Whether the exported symbol that starts at `address` is a function
    // (and not, say, a data array of the same name).
    static bool isFunctionSymbol(const void* address);

    // Whether [address, address + size) lies in one readable segment and
    // address is a multiple of `alignment`.
    bool holds(const void* address, std::size_t size, std::size_t alignment = 1) const;
    // Whether `address` lies in one of its executable segments.
    bool holdsFunction(const void* address) const;
    // The NUL-terminated text at `address` without its NUL, when all of it
    // lies in one readable segment and it is at most `maximumLength` bytes.
    std::optional<QByteArray> text(const char* address, std::size_t maximumLength) const;

private:
    struct Segment {
        std::uintptr_t begin;
        std::uintptr_t end;
        bool executable;
    };
    const Segment* segmentHolding(std::uintptr_t address) const;

    std::vector<Segment> segments_;
};

} // namespace ci
