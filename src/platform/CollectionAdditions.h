#pragma once

// Operations on ordered collections (std::vector, QList) that the layer
// model and the palettes share: a sub-array by index set, moving elements in
// place, and adding elements that are not there yet. Indices are checked:
// one outside the collection fails an assertion and changes nothing.

#include "platform/Log.h"

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace platform {

// The elements at the set's indexes, in ascending order of index. The set is
// a std::set or a sorted std::vector; an index outside the collection, or out
// of order, fails an assertion and is skipped.
template<typename Container, typename IndexSet>
Container subarrayWithIndexSet(const Container& container, const IndexSet& indexSet)
{
    Container result;
    const std::size_t count = std::size_t(container.size());
    bool first = true;
    std::size_t previous = 0;
    for (const std::size_t index : indexSet) {
        if (!first && index <= previous) {
            ZV_ASSERT(false, "subarrayWithIndexSet: the indexes are not in ascending order");
            continue;
        }
        if (index >= count) {
            ZV_ASSERT(false, "subarrayWithIndexSet: index beyond the end of the array");
            continue;
        }
        first = false;
        previous = index;
        result.push_back(container[static_cast<typename Container::size_type>(index)]);
    }
    return result;
}

// Moves the elements at `indices` (ascending, each at most once) so that they
// stand, in their given order, where the element at `to` stood before the
// move; the others keep their order. `to` may equal the element count.
// Invalid indices fail an assertion and leave the collection as it was.
template<typename Container>
void moveObjectsFromIndices(Container& container, const std::vector<std::size_t>& indices, std::size_t to)
{
    const std::size_t count = std::size_t(container.size());
    if (to > count) {
        ZV_ASSERT(false, "moveObjectsFromIndices: insertion index beyond the end of the array");
        return;
    }
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= count) {
            ZV_ASSERT(false, "moveObjectsFromIndices: index beyond the end of the array");
            return;
        }
        // Out of order or repeated indices would move the wrong elements.
        if (i > 0 && indices[i] <= indices[i - 1]) {
            ZV_ASSERT(false, "moveObjectsFromIndices: the indices are not in ascending order");
            return;
        }
    }

    using Position = typename Container::difference_type;
    auto at = [&](std::size_t index) { return container.begin() + Position(index); };
    // Elements taken from before `to` leave a gap that shifts the later
    // ones down; elements taken from after it are inserted one further each.
    std::size_t removalOffset = 0;
    std::size_t insertionOffset = 0;
    for (const std::size_t from : indices) {
        if (from < to) {
            const std::size_t source = from - removalOffset;
            typename Container::value_type element = std::move(*at(source));
            container.insert(at(to), std::move(element));
            container.erase(at(source));
            ++removalOffset;
        } else {
            typename Container::value_type element = std::move(*at(from));
            container.insert(at(to + insertionOffset), std::move(element));
            container.erase(at(from + 1));
            ++insertionOffset;
        }
    }
}

// One element moved: when from < to it ends at to - 1, otherwise at to; with
// to equal to from or from + 1 nothing changes.
template<typename Container>
void moveObjectAtIndex(Container& container, std::size_t from, std::size_t to)
{
    moveObjectsFromIndices(container, std::vector<std::size_t>{from}, to);
}

// Appends each element of `other`, in order, that the collection does not
// hold yet; repeated elements of `other` are added once.
template<typename Container, typename Other>
void addObjectsFromArrayIgnoringDuplicates(Container& container, const Other& other)
{
    // Indexed, so that adding a collection to itself stays valid.
    const std::size_t otherCount = std::size_t(std::size(other));
    for (std::size_t i = 0; i < otherCount; ++i) {
        const auto& element = *std::next(std::begin(other), std::ptrdiff_t(i));
        bool present = false;
        for (const auto& existing : container) {
            if (existing == element) {
                present = true;
                break;
            }
        }
        if (!present)
            container.push_back(element);
    }
}

} // namespace platform
