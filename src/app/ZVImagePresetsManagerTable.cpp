// The presets manager table's answers: rows, cell values, edits within their
// limits, Add and Remove, the Remove button, drops inside the table and the
// files of presets dragged out.
#include "app/ZVImagePresetsManager.h"

#include "app/ZVImagePresetsManagerTableView.h"
#include "controls/ZVPlatformControl.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/PromisedFilesMimeData.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

using P = ZVImagePreset;
constexpr double kCentimetersPerInch = 2.54;
constexpr float kMaximumSide = ZVImagePresetsManager::MaximumSidePixels;

float single(double value) { return P::singlePrecision(value); }

// Guards the group lists, which are indexed directly by this number; a code outside 0 to
// groupCount - 1 would read past the array.
bool isGroupCode(std::int32_t group) { return group >= 0 && group < ZVImagePresetsManager::groupCount; }

// Raised to the lower bound, then lowered to the upper one.
float limited(float value, float lower, float upper) { return std::min(std::max(value, lower), upper); }

// Compares in upper case, so "a.zvip" and "A.ZVIP" both pass. QFileInfo::suffix takes what follows
// the last dot, and the content is not looked at here: presetOfImportedFile judges that when the
// drop is carried out.
bool isPresetFile(const QString& path)
{
    return QFileInfo(path).suffix().toUpper() == ZVImagePresetsManager::PresetFileExtension.toUpper();
}

// Keeps the order of the URLs and leaves out those that do not name a local file, such as web
// addresses.
QStringList localPaths(const QMimeData* data)
{
    QStringList paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

// Reads back the ID list that tableViewWriteRowsWithIndexes put on the drag. Data that is no
// property list, or whose root is no list, gives an empty result, and elements that are not
// strings are skipped one by one.
QStringList draggedIDs(const QMimeData* data)
{
    const std::optional<QVariant> ids =
        platform::PropertyList::fromData(data->data(ZVImagePresetsManager::PresetsPasteboardType));
    if (!ids || ids->typeId() != QMetaType::QVariantList)
        return {};
    QStringList found;
    for (const QVariant& id : ids->toList())
        if (id.typeId() == QMetaType::QString)
            found.append(id.toString());
    return found;
}

// Inserted at the index, kept within the list.
void insertAt(ZVImagePresetsManager::PresetList& list, int index, const P::Pointer& preset)
{
    // With three presets, index 7 becomes 3 and appends, and index -1 becomes 0.
    list.insert(std::clamp<qsizetype>(index, 0, list.size()), preset);
}

// Brings the resolution to pixels per inch, so the side limits need one formula: 30 pixels per
// centimeter gives 76.2. Any other unit code is taken as per inch already.
float resolutionPerInch(const P& preset)
{
    const float resolution = single(preset.getResolution());
    return preset.getResolutionUnit() == P::PixelsPerCentimeter ? single(resolution * kCentimetersPerInch) : resolution;
}

// Keeps a typed side between 1 pixel and kMaximumSide pixels once it is multiplied by the
// resolution. At 72 pixels per inch the range in inches is 1/72 to 15000/72, about 208.33, so 300
// becomes 208.33.
float limitedSide(const P& preset, float value)
{
    const float r = resolutionPerInch(preset);
    switch (preset.getSizeUnit()) {
    case P::Pixels: return limited(value, 1, kMaximumSide);
    case P::Inches: return limited(value, 1 / r, kMaximumSide / r);
    case P::Centimeters:
        // Centimeters are limited as inches and converted back: at 72 pixels per inch 600 cm is
        // 236.22 inches, is lowered to 208.33 and comes back as about 529.17 cm.
        return single(double(limited(single(value / kCentimetersPerInch), 1 / r, kMaximumSide / r)) * kCentimetersPerInch);
    default: return value;
    }
}

// Within 1 and 15000 pixels along the longer side, and within the unit's own range.
float limitedResolution(const P& preset, float value)
{
    constexpr float maxPerInch = 9999, minPerInch = 1, maxPerCentimeter = 4000, minPerCentimeter = 0.4f;
    // The longer side reaches the pixel maximum first, so it alone sets the range for both sides.
    const float m = std::max(preset.getWidth(), preset.getHeight());
    const std::int32_t sizeUnit = preset.getSizeUnit();
    const std::int32_t unit = preset.getResolutionUnit();
    // With the size in pixels, the resolution does not change the pixel count, so just the unit's
    // own range applies.
    if (sizeUnit == P::Pixels) {
        if (unit == P::PixelsPerInch)
            return limited(value, minPerInch, maxPerInch);
        if (unit == P::PixelsPerCentimeter)
            return limited(value, minPerCentimeter, maxPerCentimeter);
        return value;
    }
    if (sizeUnit != P::Inches && sizeUnit != P::Centimeters)
        return value;
    // The range of pixels per size unit, then in the resolution's unit.
    const float lowest = 1 / m, highest = kMaximumSide / m;
    // A preset of 10 by 5 inches has m = 10, so highest is 1500 pixels per inch and an entered
    // 2000 becomes 1500.
    const bool inches = sizeUnit == P::Inches;
    if (unit == P::PixelsPerInch) {
        // For a size in centimeters the bounds are pixels per centimeter and must be scaled up: a
        // 25 cm side allows 15000 / 25 = 600 per centimeter, which is 1524 per inch.
        const float low = inches ? lowest : single(lowest * kCentimetersPerInch);
        const float high = inches ? highest : single(highest * kCentimetersPerInch);
        return limited(value, std::max(minPerInch, low), std::min(maxPerInch, high));
    }
    if (unit == P::PixelsPerCentimeter) {
        // The opposite conversion: a 10 inch side allows 1500 pixels per inch, about 590.55 per
        // centimeter.
        const float low = inches ? single(lowest / kCentimetersPerInch) : lowest;
        const float high = inches ? single(highest / kCentimetersPerInch) : highest;
        return limited(value, std::max(minPerCentimeter, low), std::min(maxPerCentimeter, high));
    }
    return limited(value, lowest, highest);
}

} // namespace

// Set-up.

void ZVImagePresetsManager::presets_manager_setupPresetsManagerTable(ZVImagePresetsManagerTableView* table)
{
    // A null table leaves the flag unset, so a later call with a real table still does the set-up;
    // after that, further calls do nothing.
    if (m_tableConfigured || !table)
        return;
    table->configureNumberColumns();
    table->setAcceptDrops(true);
    m_tableConfigured = true;
}

// Either pointer may be null, and the methods below test them before use. The views are just
// referred to: the data stays in the edited lists, so the operations here also work without a
// table.
void ZVImagePresetsManager::_edit_setTableView(ZVImagePresetsManagerTableView* table, ZVPlatformControl* removeButton)
{
    if (m_edit_tableView != table)
        m_edit_tableView = table;
    if (m_edit_removeButton != removeButton)
        m_edit_removeButton = removeButton;
}

// Rows.

std::array<ZVImagePresetsManager::PresetList, ZVImagePresetsManager::groupCount>* ZVImagePresetsManager::tableLists()
{
    // The table works on the edited lists and not on the saved ones. Null means that no editing is
    // under way, and callers must be ready for it.
    return m_editPresets ? &*m_editPresets : nullptr;
}

const std::array<ZVImagePresetsManager::PresetList, ZVImagePresetsManager::groupCount>*
ZVImagePresetsManager::tableLists() const
{
    return m_editPresets ? &*m_editPresets : nullptr;
}

// Gives the row of each group's header; a group's presets follow directly below it. Group sizes 2,
// 0, 3, 1, 0 put the headers at rows 0, 3, 4, 8 and 10. The rows are counted afresh on each call,
// so they are right after an insertion or removal, but a result kept across such a change is
// stale.
std::array<int, ZVImagePresetsManager::groupCount> ZVImagePresetsManager::_indexesForHeaders() const
{
    std::array<int, groupCount> headers{};
    int row = 0;
    for (int group = 0; group < groupCount; ++group) {
        headers[group] = row;
        row += 1 + (tableLists() ? int((*tableLists())[group].size()) : 0);
    }
    return headers;
}

// Empty groups still count for their header, so without edited lists the answer is groupCount and
// not zero.
int ZVImagePresetsManager::numberOfRowsInTableView() const
{
    int rows = groupCount;
    if (const auto* lists = tableLists())
        for (const PresetList& list : *lists)
            rows += int(list.size());
    return rows;
}

// Null is the answer for header rows and for rows out of range, and callers use it to tell headers
// from presets.
ZVImagePreset::Pointer ZVImagePresetsManager::_private_presetForTableIndex(int row) const
{
    const auto* lists = tableLists();
    if (!lists)
        return nullptr;
    const auto headers = _indexesForHeaders();
    for (int group = 0; group < groupCount; ++group) {
        // The header itself gives place -1 and so matches nothing. With headers at 0, 3, 4, 8 and
        // 10, row 6 is place 2 in the empty second group, which fails, and then place 1 in the
        // third group, its second preset.
        const int place = row - headers[group] - 1;
        if (place >= 0 && place < (*lists)[group].size())
            return (*lists)[group][place];
    }
    return nullptr;
}

// The inverse of _private_presetForTableIndex. It compares pointers, so an equal copy is not
// found, and it searches just the list named by the preset's own group: a preset moved between
// lists must have its group updated or it counts as absent. The answer for an absent preset is -2,
// which is negative and so makes selectRowAndScroll clear the selection.
int ZVImagePresetsManager::tableIndexForPreset(const ZVImagePreset* preset) const
{
    const auto* lists = tableLists();
    if (!preset || !lists || !isGroupCode(preset->getGroup()))
        return -2;
    const PresetList& list = (*lists)[preset->getGroup()];
    const auto found = std::find_if(list.begin(), list.end(), [&](const P::Pointer& p) { return p.get() == preset; });
    if (found == list.end())
        return -2;
    return _indexesForHeaders()[preset->getGroup()] + 1 + int(found - list.begin());
}

// Turns a drop position, counted as the gap above a table row, into a group list and an index in
// it. With headers at 0, 3, 4, 8 and 10, gap 3 gives index 2 in the first group, its end; gap 4
// gives index 0 in the second group and gap 5 index 0 in the third.
ZVImagePresetsManager::PresetList* ZVImagePresetsManager::_private_getNewArrayAndIndex(int* index, int dropRow)
{
    auto* lists = tableLists();
    if (!lists)
        return nullptr;
    const auto headers = _indexesForHeaders();
    // A drop just above a header appends to the group before it.
    int group = 0;
    for (int g = 1; g < groupCount; ++g)
        if (dropRow > headers[g])
            group = g;
    // The first group is also the answer for gap 0, above its header, where the subtraction would
    // give -1; the other groups are chosen only when dropRow lies below their header, so their
    // index starts at 0.
    if (index)
        *index = group == 0 ? std::max(dropRow - 1, 0) : dropRow - headers[group] - 1;
    return &(*lists)[group];
}

// Finds the list by its address and not by its contents, so the argument must point into the saved
// or the edited lists; a copy of a list would be taken for the last group.
std::int32_t ZVImagePresetsManager::_private_groupForArray(const PresetList* list) const
{
    for (int group = 0; group < P::OtherGroup; ++group) {
        if (m_savedPresets && list == &(*m_savedPresets)[group])
            return group;
        if (m_editPresets && list == &(*m_editPresets)[group])
            return group;
    }
    return P::OtherGroup;
}

// Cell values.

QVariant ZVImagePresetsManager::tableViewObjectValue(const QString& column, int row) const
{
    const P::Pointer preset = _private_presetForTableIndex(row);
    // No preset at this row: either a header, which has a value in the title column alone, or a
    // row out of range, which has none.
    if (!preset) {
        static const char* const headerTitles[groupCount] = {"Display", "Web", "Photo", "Print", "Other"};
        const auto headers = _indexesForHeaders();
        const auto header = std::find(headers.begin(), headers.end(), row);
        if (column != QLatin1String("title") || header == headers.end())
            return {};
        return platform::localizedString(headerTitles[header - headers.begin()]);
    }
    // Pixel sides are shown as whole numbers, so 640.4 reads 640 while the preset keeps its value;
    // inches and centimeters keep their fractions.
    const auto side = [&](float value) {
        return double(preset->getSizeUnit() == P::Pixels ? std::round(value) : value);
    };
    if (column == QLatin1String("title"))
        return preset->getTitle();
    if (column == QLatin1String("width"))
        return side(preset->getWidth());
    if (column == QLatin1String("height"))
        return side(preset->getHeight());
    // A preset has one size unit for both sides, so the two unit columns show the same value and
    // an edit in either changes both.
    if (column == QLatin1String("width_units") || column == QLatin1String("height_units"))
        return preset->getSizeUnit();
    if (column == QLatin1String("resolution"))
        return double(single(preset->getResolution()));
    if (column == QLatin1String("resolution_units"))
        return preset->getResolutionUnit();
    return {};
}

// Writes one cell back into the edited preset. Header rows are ignored, and numbers out of range
// are limited instead of refused. Whether a title is free is not tested here;
// controlTextShouldEndEditing answers that before the edit ends.
void ZVImagePresetsManager::tableViewSetObjectValue(const QVariant& value, const QString& column, int row)
{
    const P::Pointer preset = _private_presetForTableIndex(row);
    if (!preset)
        return;
    if (column == QLatin1String("title")) {
        if (value.isValid() && !value.isNull())
            preset->setTitle(value.toString());
    } else if (column == QLatin1String("width_units") || column == QLatin1String("height_units")) {
        // The old unit must be read before it is overwritten, as the conversion needs both. The
        // new one is read back from the preset, so the sides follow the unit it really holds.
        const std::int32_t old = preset->getSizeUnit();
        preset->setSizeUnit(value.toInt());
        const float r = single(preset->getResolution());
        const std::int32_t rUnit = preset->getResolutionUnit();
        preset->setWidth(_private_convertValue(preset->getWidth(), old, preset->getSizeUnit(), r, rUnit));
        preset->setHeight(_private_convertValue(preset->getHeight(), old, preset->getSizeUnit(), r, rUnit));
    } else if (column == QLatin1String("resolution_units")) {
        // The number is converted along with the unit, so the density stays the same: 72 per inch
        // becomes about 28.35 per centimeter. For any other pair of units the number stays as it
        // is.
        const std::int32_t old = preset->getResolutionUnit();
        preset->setResolutionUnit(value.toInt());
        const float r = single(preset->getResolution());
        if (old == P::PixelsPerInch && preset->getResolutionUnit() == P::PixelsPerCentimeter)
            preset->setResolution(single(r / kCentimetersPerInch));
        else if (old == P::PixelsPerCentimeter && preset->getResolutionUnit() == P::PixelsPerInch)
            preset->setResolution(single(r * kCentimetersPerInch));
    } else if (column == QLatin1String("width") || column == QLatin1String("height")
               || column == QLatin1String("resolution")) {
        // Only a decimal number, as the column's formatter makes it.
        const bool isNumber = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
        // NaN marks a refusal. Text and integer variants end up here as well, and so does a NaN
        // that was passed in, so none of them reaches the limits or the preset.
        const float v = isNumber ? single(value.toDouble()) : NAN;
        if (!std::isnan(v)) {
            if (column == QLatin1String("width"))
                preset->setWidth(limitedSide(*preset, v));
            else if (column == QLatin1String("height"))
                preset->setHeight(limitedSide(*preset, v));
            else
                preset->setResolution(limitedResolution(*preset, v));
        }
    }
    // Also after a refusal, so the cell shows the stored value again.
    if (m_edit_tableView)
        m_edit_tableView->reloadValues();
}

// Delegate.

void ZVImagePresetsManager::tableViewSelectionDidChange()
{
    if (!m_edit_removeButton)
        return;
    // The same bound as in removeSelectedPreset: five headers and one preset make six rows, and
    // that preset must stay.
    const bool removable = m_edit_tableView && m_edit_tableView->selectedRow() >= 0 && numberOfRowsInTableView() > 6;
    m_edit_removeButton->setControlEnabled(removable);
}

// False keeps the title editor open. Other columns and header rows are let through, as there is no
// title to check.
bool ZVImagePresetsManager::controlTextShouldEndEditing(const QString& column, int row, const QString& text) const
{
    const P::Pointer preset = _private_presetForTableIndex(row);
    if (column != QLatin1String("title") || !preset)
        return true;
    if (text.isEmpty())
        return false;
    // The preset's own title is let through first; the search by name could otherwise find this
    // very preset and refuse an unchanged title.
    return text == preset->getTitle() || !presetWithName(text);
}

// Add and Remove.

void ZVImagePresetsManager::reloadTable()
{
    if (m_edit_tableView)
        m_edit_tableView->reloadData();
}

void ZVImagePresetsManager::selectRowAndScroll(int row)
{
    if (!m_edit_tableView)
        return;
    // Takes the -2 of tableIndexForPreset as well as -1: a preset that is gone clears the
    // selection.
    if (row < 0) {
        m_edit_tableView->deselectAll();
        return;
    }
    m_edit_tableView->selectRowIndexes(row);
    m_edit_tableView->scrollRowToVisible(row);
}

void ZVImagePresetsManager::addNewPresetByAddButtonToTable(ZVImagePresetsManagerTableView* table)
{
    auto* lists = tableLists();
    // A pending edit must end first; if the table refuses, for example over its current title,
    // nothing is added.
    if (!lists || (table && !table->endEditing()))
        return;
    // With a header or no row selected this is null, and the new preset goes to the end of the
    // last group. Otherwise it joins the selected preset's group, directly before it.
    const P::Pointer selected = table ? _private_presetForTableIndex(table->selectedRow()) : nullptr;
    const std::int32_t group = selected && isGroupCode(selected->getGroup()) ? selected->getGroup() : P::OtherGroup;
    const QString title = uniquePresetNameForString(
        QStringLiteral("%1 x %2, %3").arg(640).arg(480).arg(ZVLocalizedString("Untitled Preset")));
    const P::Pointer preset = P::newPresetWithTitle(title, group, {640, 480}, P::Pixels, 72, P::PixelsPerInch);
    PresetList& list = (*lists)[group];
    const qsizetype place = selected ? list.indexOf(selected) : -1;
    if (place >= 0)
        list.insert(place, preset);
    else
        list.append(preset);
    // The ID cache has to follow the lists: whatever inserts a new preset adds it here, and
    // removal takes it out again.
    m_cache_id2preset_edit.insert(preset->getID(), preset);

    // reloadTable reaches just the remembered table, so a different one passed in is reloaded by
    // itself.
    if (table && table != m_edit_tableView)
        table->reloadData();
    reloadTable();
    // The row is looked up after the insertion and the reload, as the view must know the new row
    // before it can select it and open its title, column 0, for editing.
    const int row = tableIndexForPreset(preset.get());
    if (ZVImagePresetsManagerTableView* view = table ? table : m_edit_tableView.data()) {
        view->selectRowIndexes(row);
        view->scrollRowToVisible(row);
        view->editColumn(0, row, true);
    }
}

void ZVImagePresetsManager::removeSelectedPreset()
{
    if (!m_edit_tableView)
        return;
    const int rows = numberOfRowsInTableView();
    const int row = m_edit_tableView->selectedRow();
    // Seven rows: five headers and two presets, so the last preset stays.
    if (row < 0 || row >= rows || rows < 7)
        return;
    const P::Pointer preset = _private_presetForTableIndex(row);
    PresetList* list = _private_arrayForPreset(preset.get());
    if (!preset || !list)
        return;
    // The local pointer keeps the preset alive after the list lets go of it, so its ID can still
    // be read for the cache.
    list->removeOne(preset);
    m_cache_id2preset_edit.remove(preset->getID());
    reloadTable();

    const int count = numberOfRowsInTableView();
    // The row number now belongs to whatever followed the removed preset, so that is selected
    // next; the minimum covers removal of the very last row.
    int next = std::min(row, count - 1);
    // If a header moved up into that row, the nearest preset below is taken, and one above only
    // when there is none below. Removing row 2 from groups of 2, 0, 1, 0 and 0 leaves headers at 2
    // and 3, so row 4 is selected.
    if (!tableViewShouldSelectRow(next)) {
        int after = next + 1;
        while (after < count && !tableViewShouldSelectRow(after))
            ++after;
        int before = next - 1;
        while (before >= 0 && !tableViewShouldSelectRow(before))
            --before;
        next = after < count ? after : before;
    }
    selectRowAndScroll(next);
}

// Drops.

Qt::DropAction ZVImagePresetsManager::drag_decideDragOperationForRow(int dropRow, const QMimeData* data)
{
    if (!data)
        return Qt::IgnoreAction;
    const int rows = numberOfRowsInTableView();
    // Preset IDs are looked at before URLs, so a drag that carries both is a move inside the table
    // and not an import of files.
    if (data->hasFormat(PresetsPasteboardType)) {
        // Gap 0 lies above the first header and belongs to no group.
        if (dropRow == 0)
            return Qt::IgnoreAction;
        if (dropRow == rows)
            return Qt::MoveAction;
        const QStringList ids = draggedIDs(data);
        if (ids.isEmpty())
            return Qt::IgnoreAction;
        // Just above or just below a dragged preset moves nothing.
        for (const QString& id : ids) {
            // An ID that is not in the table gives -2, which matches no gap from 1 on, so it does
            // not block the drop.
            const int row = tableIndexForPreset(presetWithID(id).get());
            if (row == dropRow || row == dropRow - 1)
                return Qt::IgnoreAction;
        }
        return Qt::MoveAction;
    }
    if (data->hasUrls()) {
        if (dropRow == 0)
            return Qt::IgnoreAction;
        if (dropRow == rows)
            return Qt::CopyAction;
        const QStringList paths = localPaths(data);
        // One preset file among the paths is enough; drag_performDragForDropRow passes over the
        // others.
        return std::any_of(paths.begin(), paths.end(), isPresetFile) ? Qt::CopyAction : Qt::IgnoreAction;
    }
    return Qt::IgnoreAction;
}

bool ZVImagePresetsManager::drag_performDragForDropRow(int dropRow, const QMimeData* data)
{
    if (!data || !tableLists())
        return false;
    // The selection is remembered as a preset and not as a row, because the drop shifts rows;
    // reselect looks up its new row after the reload.
    const P::Pointer selected =
        m_edit_tableView ? _private_presetForTableIndex(m_edit_tableView->selectedRow()) : nullptr;
    const auto reselect = [&] {
        reloadTable();
        if (selected)
            selectRowAndScroll(tableIndexForPreset(selected.get()));
    };

    if (data->hasFormat(PresetsPasteboardType)) {
        const QStringList ids = draggedIDs(data);
        if (ids.isEmpty())
            return false;
        for (int k = 0; k < ids.size(); ++k) {
            const P::Pointer preset = presetWithID(ids[k]);
            PresetList* current = _private_arrayForPreset(preset.get());
            if (!preset || !current)
                continue;
            int index = 0;
            PresetList* target = _private_getNewArrayAndIndex(&index, dropRow + k);
            if (target != current) {
                // The group must change together with the list, or tableIndexForPreset would
                // search the old list and lose the selection.
                preset->setGroup(_private_groupForArray(target));
                insertAt(*target, index, preset);
                current->removeOne(preset);
            } else {
                // The index counts the old place as still taken.
                const P::Pointer placeholder = P::newGroupTitlePreset(QStringLiteral("FOO"));
                (*current)[current->indexOf(preset)] = placeholder;
                // Moving the first of A, B, C to the gap above C gives index 2: the placeholder
                // takes A's place, the insertion makes FOO, B, A, C, and removing FOO leaves B, A,
                // C. Without the placeholder the list would hold A twice, and removeOne takes the
                // first match, which on an upward move is the new one.
                insertAt(*current, index, preset);
                current->removeOne(placeholder);
            }
        }
        reselect();
        return true;
    }

    if (data->hasUrls()) {
        int inserted = 0;
        for (const QString& path : localPaths(data)) {
            if (!isPresetFile(path))
                continue;
            // The checks of an imported file: a file they refuse is skipped.
            const P::Pointer preset = presetOfImportedFile(path);
            if (!preset) {
                ZV_LOG(QStringLiteral("Skipped the dropped file %1").arg(path));
                continue;
            }
            int index = 0;
            // Counts inserted files and not paths, so a skipped file leaves no gap: files dropped
            // at 5 land at rows 5, 6 and so on.
            PresetList* target = _private_getNewArrayAndIndex(&index, dropRow + inserted);
            const qsizetype before = target->size();
            preset->setGroup(_private_groupForArray(target));
            insertAt(*target, index, preset);
            m_cache_id2preset_edit.insert(preset->getID(), preset);
            if (target->size() == before + 1)
                ++inserted;
        }
        reselect();
        return inserted > 0;
    }
    return false;
}

// Drags out.

namespace {

// One ".zvip" file per preset, named after its title made safe for a file name.
QStringList writePresetFiles(const QString& destination, const ZVImagePresetsManager::PresetList& presets)
{
    QStringList written;
    const QDir folder(destination);
    const QString fallback = ZVLocalizedString("Untitled Preset");
    const QString extension = ZVImagePresetsManager::PresetFileExtension;
    for (const P::Pointer& preset : presets) {
        QString fileName = QStringLiteral("%1.%2").arg(platform::safeFileName(preset->getTitle(), fallback), extension);
        // Files are checked against the folder as it fills, so two presets whose titles give the
        // same file name do not collide: the second gets a name from its file title with "-1",
        // "-2" and so on.
        if (QFileInfo::exists(folder.filePath(fileName))) {
            const QString base = platform::safeFileName(preset->getFileTitle(), fallback);
            for (int n = 1; n <= 10000; ++n) {
                fileName = QStringLiteral("%1-%2.%3").arg(base).arg(n).arg(extension);
                if (!QFileInfo::exists(folder.filePath(fileName)))
                    break;
            }
        }
        const QString path = folder.filePath(fileName);
        platform::Error error;
        // A failed write is logged and the next preset is tried. The result holds bare file names,
        // and just those that were written.
        if (platform::PropertyList::writeFile(preset->representationDictionary(), path, platform::PropertyListFormat::XML,
                                              &error))
            written.append(fileName);
        else
            ZV_LOG(QStringLiteral("Could not write the preset file %1: %2").arg(path, error.localizedDescription()));
    }
    return written;
}

} // namespace

QMimeData* ZVImagePresetsManager::tableViewWriteRowsWithIndexes(const QList<int>& rows)
{
    // Rows may come in the order they were selected; sorting makes the presets travel in table
    // order.
    QList<int> ordered = rows;
    std::sort(ordered.begin(), ordered.end());
    QVariantList ids;
    PresetList presets;
    for (const int row : ordered) {
        if (P::Pointer preset = _private_presetForTableIndex(row)) {
            ids.append(preset->getID());
            presets.append(std::move(preset));
        }
    }
    // Null means there is nothing to drag, as when the rows are headers.
    if (ids.isEmpty())
        return nullptr;
    // The files are the presets as they are when the drag starts.
    PresetList snapshot;
    for (const P::Pointer& preset : presets)
        snapshot.append(preset->copy());
    // The lambda holds the copies by value, as it may run long after this method returns, when the
    // receiver has named a folder. The IDs beside it serve drops inside the table. The new object
    // is handed to the caller and not kept here.
    auto* data = new platform::PromisedFilesMimeData(
        [snapshot](const QString& folder) { return writePresetFiles(folder, snapshot); });
    data->setData(PresetsPasteboardType, platform::PropertyList::toData(ids, platform::PropertyListFormat::Binary));
    return data;
}

// Writes at once, in the order of the rows given and from the live presets, where the drag above
// works with sorted rows and copies.
QStringList ZVImagePresetsManager::tableViewNamesOfPromisedFilesDroppedAtDestination(const QString& folder,
                                                                                     const QList<int>& rows)
{
    PresetList presets;
    for (const int row : rows)
        if (P::Pointer preset = _private_presetForTableIndex(row))
            presets.append(std::move(preset));
    return writePresetFiles(folder, presets);
}
