/*
 * Answers the ZVDocumentSlices calls from two public lists: list holds the slices and selection
 * the selected ones. Both point to the same shared records, so a rect changed through one shows in
 * the other. The order of list is also the stacking order, with later entries above earlier ones.
 * Methods with an empty body accept the call and record nothing.
 */
#pragma once

// A slices controller for test folders below the slices library: plain
// lists, no undo, no grid. Tests override what they watch.

#include "document/ZVDocumentServices.h"

#include <algorithm>

class SlicesDouble : public ZVDocumentSlices {
public:
    void setCurrentDocument(ZVDocument* document) override { this->document = document; }
    const SliceList& slices() const override { return list; }
    const SliceList& selectedSlices() const override { return selection; }
    Slice sliceWithUniqueID(qint32 uniqueID) const override
    {
        const auto found = std::find_if(list.begin(), list.end(), [&](const Slice& s) { return s->uniqueID == uniqueID; });
        return found == list.end() ? nullptr : *found;
    }
    Slice sliceAtPoint(platform::Point point) const override
    {
        // Searches from the end, so where two slices overlap the one later in the list is found.
        for (auto s = list.rbegin(); s != list.rend(); ++s)
            if (platform::pointInRect(point, (*s)->rect))
                return *s;
        return nullptr;
    }
    Slice addSliceWithRect(const platform::Rect& rect, const ZVSliceInfo& info, bool) override
    {
        auto slice = std::make_shared<ZVSliceRecord>();
        slice->rect = rect;
        // Without an ID in info the next one comes from the list's length: with two slices held,
        // the new one gets 3.
        slice->uniqueID = info.uniqueID.value_or(qint32(list.size()) + 1);
        slice->name = info.name.value_or(QString());
        slice->settings = info.settings.value_or(QVariantMap());
        list.push_back(slice);
        // The new slice replaces the whole selection, whatever was selected before.
        selection = {slice};
        return slice;
    }
    void removeSlices(const SliceList& removed, bool) override
    {
        // removeSelectedSlices() passes selection itself, which the loop erases from, so the loop
        // must walk a copy.
        const SliceList copy = removed;
        for (const Slice& slice : copy) {
            list.erase(std::remove(list.begin(), list.end(), slice), list.end());
            selection.erase(std::remove(selection.begin(), selection.end(), slice), selection.end());
        }
    }
    void removeSelectedSlices() override { removeSlices(selection, true); }
    void _insertSlice(const Slice& slice, qint32 index) override
    {
        // A negative index or one past the end appends. With three slices, 0 inserts in front,
        // while 3, 7 and -1 all insert at the end.
        list.insert(index < 0 || std::size_t(index) > list.size() ? list.end() : list.begin() + index, slice);
    }
    void setRect(const platform::Rect& rect, const Slice& slice) override { slice->rect = rect; }
    void moveSlice(const Slice& slice, platform::Point origin) override { slice->rect.origin = origin; }
    void selectSlice(const Slice& slice, bool deselectOther) override
    {
        if (deselectOther)
            selection.clear();
        selection.push_back(slice);
    }
    void deselect() override { selection.clear(); }
    void deselectSlice(const Slice& slice) override
    {
        selection.erase(std::remove(selection.begin(), selection.end(), slice), selection.end());
    }
    void changeOrderingOfSlice(const Slice&, qint32) override {}
    void sliceSettingsChanged(const Slice&) override {}
    std::optional<QVariantMap> _documentLastSliceInfo() override { return lastSliceInfo; }
    void _setDocumentLastSliceInfo(const QVariantMap& info) override { lastSliceInfo = info; }
    void switchToDocumentSlice() override {}
    void switchBackFromDocumentSlice() override {}
    void updateSlicesOptionsForDocument(ZVDocument&) override {}
    void exportForWeb(ZVDocument&) override {}

    ZVDocument* document = nullptr;
    SliceList list;
    SliceList selection;
    std::optional<QVariantMap> lastSliceInfo;
};
