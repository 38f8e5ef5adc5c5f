#pragma once

// The one store of image presets for the process: five group lists (Screen,
// Web, Photo, Print, Other, always in that order) read once per run from
// "ImagePresets.zvimagepresets" in the application-support folder, which is
// made from the default presets resource when it is missing. It fills the
// preset pop-ups, finds presets by ID and title, imports ".zvip" files and,
// while the presets manager sheet is open, holds editable copies of the
// lists that the sheet's OK keeps and its Cancel drops.
//
//   auto& library = *ZVImagePresetsManager::sharedInstance();
//   library.loadSavedPresetsIfNeeded();
//   library.reloadPopup(presetsPopUp);   // presets, separators, "Clipboard", "Custom"
//   library.saveImagePresetsToFile();    // only when the New Image sheet closes
//
// While the sheet is open the manager is also the data source and delegate
// of its table (ZVImagePresetsManagerTableView): the five group headers are
// always rows, each followed by its group's editable presets.
//
// A library file that cannot be read is renamed aside (a name with
// ".unreadable-" and a time stamp) and the defaults take its place, so the
// person's file is never overwritten by an empty library.

#include "app/ZVImagePreset.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

class QMimeData;
class ZVImagePresetsManagerTableView;
class ZVPlatformControl;
class ZVPlatformPopUpButton;

class ZVImagePresetsManager {
public:
    using PresetList = QList<ZVImagePreset::Pointer>;
    static constexpr int groupCount = 5;

    static inline const QString LibraryFileName = QStringLiteral("ImagePresets.zvimagepresets");
    static inline const QString DefaultPresetsResourceName = QStringLiteral("ZVDefaultImagePresets");
    static inline const QString DefaultPresetsResourceType = QStringLiteral("zvdip");
    static inline const QString PresetFileExtension = QStringLiteral("zvip");
    // The type of presets dragged inside the manager table: a property list of IDs.
    static inline const QString PresetsPasteboardType = QStringLiteral("ZVIMAGEPRESETS_PBOARD_TYPE");
    // A preset file is one dictionary; anything larger is refused unread.
    static constexpr qint64 MaximumPresetFileSize = 1 << 20;
    static constexpr qint64 MaximumLibraryFileSize = qint64(64) << 20;
    // The sides and resolutions the table lets a preset have, in pixels and pixels per inch.
    static constexpr float MaximumSidePixels = 15000;
    // The pop-up's last two items.
    static constexpr int ClipboardItemTag = 113998;
    static constexpr int CustomItemTag = 113999;

    // The library key of a group code; empty outside 0 to 4.
    static QString libraryKeyForGroup(std::int32_t group);

    // The process's manager, made on first use. Tests may make their own.
    static ZVImagePresetsManager* sharedInstance();
    ZVImagePresetsManager() = default;
    ~ZVImagePresetsManager() { _releaseEditablePresets(); }
    ZVImagePresetsManager(const ZVImagePresetsManager&) = delete;
    ZVImagePresetsManager& operator=(const ZVImagePresetsManager&) = delete;

    // Reads the library unless it was read already in this run.
    void loadSavedPresetsIfNeeded();
    bool savedPresetsLoaded() const { return m_savedPresetsLoaded; }
    // Reads the library file into the saved lists; false (after the
    // assertion "Default Image Presets could not be created.") when there is
    // no file and the defaults cannot be copied.
    bool loadImagePresetsFromFile();
    // The library's path; makes the application-support folder when needed.
    static QString _savedImagePresetsFilePath();
    // Copies the default presets resource to the path, byte for byte.
    static bool _generateDefaultImagePresetsFileAtPath(const QString& path);
    // Writes the saved lists (never the editable copies) as an XML property
    // list, atomically. Nothing is written before the library has been read,
    // nor over a library that could not be read and kept aside.
    bool saveImagePresetsToFile();

    ZVImagePreset::Pointer presetWithID(const QString& identifier) const;
    // Exact comparison with getTitle().
    ZVImagePreset::Pointer presetWithName(const QString& title) const;
    // The string when no preset has it as title, else the first free "<string>-<n>", n from 1.
    QString uniquePresetNameForString(const QString& string) const;
    // Appended to the saved list of its group (kept nowhere for a code
    // outside 0 to 4); pop-ups, ID map and file are left alone.
    ZVImagePreset::Pointer addNewPresetToOriginalsWithTitle(const QString& title, std::int32_t group, float width,
                                                            float height, std::int32_t sizeUnits, float resolution,
                                                            std::int32_t resolutionUnits);

    // Every saved preset in group order (a separator after each group that
    // has any; tags count the presets from 0), then "Clipboard" and "Custom".
    void reloadPopup(ZVPlatformPopUpButton* popUp);

    // Imports one ".zvip" file with a new ID and a unique title at the end of
    // its group's list (the editable one in edit mode); writes nothing.
    bool loadPresetFromFile(const QString& path);

    // Edit mode: begin (copies of the saved lists, IDs kept), commit, discard.
    void _saveEditablePresets();
    void _copyEditablePresets();
    void _releaseEditablePresets();
    bool isInEditMode() const { return m_editPresets.has_value(); }

    // The list for the preset's group code: the editable one in edit mode,
    // else the saved one; null for no preset, a code outside 0 to 4 or
    // lists not made yet.
    PresetList* _private_arrayForPreset(const ZVImagePreset* preset);
    // A saved list (empty before loading or outside 0 to 4).
    PresetList savedPresetsInGroup(std::int32_t group) const;
    PresetList editablePresetsInGroup(std::int32_t group) const;

    // A size value from one unit to another; pixels go through the
    // resolution, taken per inch (unit 1, per centimetre, times 2.54).
    static float _private_convertValue(float value, std::int32_t fromUnits, std::int32_t toUnits,
                                       float resolution, std::int32_t resolutionUnits);

    // The presets manager table (ZVImagePresetsManagerTable.cpp).

    // Once per run: the number formatter of its number columns and its drag types.
    void presets_manager_setupPresetsManagerTable(ZVImagePresetsManagerTableView* table);
    bool tableConfigured() const { return m_tableConfigured; }
    // The open sheet's table and Remove button; null clears them.
    void _edit_setTableView(ZVImagePresetsManagerTableView* table, ZVPlatformControl* removeButton);
    // The header rows of Screen, Web, Photo, Print and Other.
    std::array<int, groupCount> _indexesForHeaders() const;
    // The editable preset of a row; null for a header row or outside the table.
    ZVImagePreset::Pointer _private_presetForTableIndex(int row) const;
    // The header row of its group plus one plus its place; -2 for no preset or group.
    int tableIndexForPreset(const ZVImagePreset* preset) const;
    // The editable list and the index where a drop before `dropRow` inserts.
    PresetList* _private_getNewArrayAndIndex(int* index, int dropRow);
    std::int32_t _private_groupForArray(const PresetList* list) const;

    // Data source.
    int numberOfRowsInTableView() const;
    QVariant tableViewObjectValue(const QString& column, int row) const;
    // Applies the value within the limits, then reloads the table.
    void tableViewSetObjectValue(const QVariant& value, const QString& column, int row);
    // Drags: the dragged presets' IDs and, for targets outside, their files.
    QMimeData* tableViewWriteRowsWithIndexes(const QList<int>& rows);
    QStringList tableViewNamesOfPromisedFilesDroppedAtDestination(const QString& folder, const QList<int>& rows);

    // Delegate.
    bool tableViewShouldSelectRow(int row) const { return bool(_private_presetForTableIndex(row)); }
    // The Remove button follows the selection.
    void tableViewSelectionDidChange();
    // A title may end its edit when it is the preset's own or no preset's.
    bool controlTextShouldEndEditing(const QString& column, int row, const QString& text) const;

    // The sheet's Add and Remove.
    void addNewPresetByAddButtonToTable(ZVImagePresetsManagerTableView* table);
    void removeSelectedPreset();

    // Drops before `dropRow` (the number of rows: after the last).
    Qt::DropAction drag_decideDragOperationForRow(int dropRow, const QMimeData* data);
    bool drag_performDragForDropRow(int dropRow, const QMimeData* data);

private:
    using GroupLists = std::array<PresetList, groupCount>;

    const GroupLists* searchedLists() const;
    bool readLibraryIntoLists(const QString& path);
    // A preset file made into a preset with a new ID and a title no preset
    // has; null (logged) for a file that is too large or holds no preset.
    ZVImagePreset::Pointer presetOfImportedFile(const QString& path) const;
    QString uniqueImportedTitle(const QString& title) const;
    std::array<PresetList, groupCount>* tableLists();
    const std::array<PresetList, groupCount>* tableLists() const;
    void reloadTable();
    void selectRowAndScroll(int row);

    bool m_savedPresetsLoaded = false;
    bool m_tableConfigured = false;
    QPointer<ZVImagePresetsManagerTableView> m_edit_tableView;
    QPointer<ZVPlatformControl> m_edit_removeButton;
    // Set when an unreadable library could not be kept aside: saving would destroy it.
    bool m_libraryMustNotBeOverwritten = false;
    std::optional<GroupLists> m_savedPresets;
    std::optional<GroupLists> m_editPresets;
    QHash<QString, ZVImagePreset::Pointer> m_cache_id2preset;
    QHash<QString, ZVImagePreset::Pointer> m_cache_id2preset_edit;
};
