/*
 * Moves image presets between the library file, five saved lists and a second, editable set of
 * lists. Loading fills the saved lists, copying the default resource first when there is no file
 * and again when the file cannot be read; saving turns the saved lists back into one dictionary
 * under the same five keys. While editable copies exist, lookups and imports work on them instead,
 * until they are moved over the saved lists or dropped. Load before saving or importing: saving
 * refuses without a completed load, and an import needs lists to append to.
 */
#include "app/ZVImagePresetsManager.h"

#include "app/ZVApplication.h"
#include "controls/ZVPlatformPopUpButton.h"
#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The index is the group code, so the order has to match ZVImagePreset::Group. With one of these
// strings changed, that group of an existing library would load as an empty list.
const QString kGroupKeys[ZVImagePresetsManager::groupCount] = {
    QStringLiteral("PRESETS_SCREEN"), QStringLiteral("PRESETS_WEB"), QStringLiteral("PRESETS_PHOTO"),
    QStringLiteral("PRESETS_PRINT"), QStringLiteral("PRESETS_OTHER"),
};

bool isGroupCode(std::int32_t group)
{
    return group >= 0 && group < ZVImagePresetsManager::groupCount;
}

std::optional<QVariantMap> readDictionaryFile(const QString& path)
{
    platform::Error error;
    const std::optional<QVariant> value = platform::PropertyList::readFile(path, &error);
    if (!value) {
        ZV_LOG(QStringLiteral("Could not read %1: %2").arg(path, error.localizedDescription()));
        return std::nullopt;
    }
    // toMap() on a list, for example, gives an empty map, which would pass for a library without
    // presets instead of a failed read.
    if (value->typeId() != QMetaType::QVariantMap) {
        ZV_LOG(QStringLiteral("%1 does not hold a dictionary").arg(path));
        return std::nullopt;
    }
    return value->toMap();
}

// Damage is contained: an element that is no dictionary or is refused by newPresetWithDictionary()
// costs only itself, and a value of another type costs only its group. A missing key arrives as an
// invalid QVariant and gives an empty list without a log line.
ZVImagePresetsManager::PresetList presetsOfArray(const QVariant& value, const QString& key)
{
    ZVImagePresetsManager::PresetList presets;
    if (!value.isValid())
        return presets;
    if (value.typeId() != QMetaType::QVariantList) {
        ZV_LOG(QStringLiteral("The presets library's \"%1\" is not a list").arg(key));
        return presets;
    }
    for (const QVariant& element : value.toList()) {
        if (element.typeId() != QMetaType::QVariantMap) {
            ZV_LOG(QStringLiteral("An element of the presets library's \"%1\" is not a preset").arg(key));
            continue;
        }
        if (ZVImagePreset::Pointer preset = ZVImagePreset::newPresetWithDictionary(element.toMap()))
            presets.append(std::move(preset));
    }
    return presets;
}

} // namespace

QString ZVImagePresetsManager::libraryKeyForGroup(std::int32_t group)
{
    return isGroupCode(group) ? kGroupKeys[group] : QString();
}

ZVImagePresetsManager* ZVImagePresetsManager::sharedInstance()
{
    static ZVImagePresetsManager manager;
    return &manager;
}

// Loading and saving.

void ZVImagePresetsManager::loadSavedPresetsIfNeeded()
{
    if (m_savedPresetsLoaded)
        return;
    // The flag stays down after a failure, so the next call tries again and
    // saveImagePresetsToFile() keeps refusing until a load succeeds.
    if (loadImagePresetsFromFile())
        m_savedPresetsLoaded = true;
}

// When the file cannot be read, it is moved aside and a new copy of the defaults is tried once.
// True means that the lists exist, not that they hold presets: they are empty when the file could
// not be moved or the new copy could not be read.
bool ZVImagePresetsManager::loadImagePresetsFromFile()
{
    const QString path = _savedImagePresetsFilePath();
    if (!QFileInfo::exists(path) && !_generateDefaultImagePresetsFileAtPath(path)) {
        ZV_ASSERT(false, "Default Image Presets could not be created.");
        return false;
    }
    m_libraryMustNotBeOverwritten = false;
    if (readLibraryIntoLists(path))
        return true;

    if (!platform::keepUnreadableFileAside(path)) {
        // The file stays where it is and is never saved over in this run.
        m_libraryMustNotBeOverwritten = true;
        m_savedPresets.emplace();
        return true;
    }
    if (!_generateDefaultImagePresetsFileAtPath(path)) {
        ZV_ASSERT(false, "Default Image Presets could not be created.");
        return false;
    }
    // m_libraryMustNotBeOverwritten stays false here: the file on disk is only the copied
    // resource, so a later save may replace it.
    if (!readLibraryIntoLists(path))
        m_savedPresets.emplace();
    return true;
}

bool ZVImagePresetsManager::readLibraryIntoLists(const QString& path)
{
    // Far more presets than anyone keeps: a larger file is not read into memory.
    if (QFileInfo(path).size() > MaximumLibraryFileSize) {
        ZV_LOG(QStringLiteral("%1 is too large for an image presets library").arg(path));
        return false;
    }
    const std::optional<QVariantMap> library = readDictionaryFile(path);
    if (!library)
        return false;
    // The key decides the list, whatever group an element names itself.
    GroupLists lists;
    for (int group = 0; group < groupCount; ++group)
        lists[group] = presetsOfArray(library->value(kGroupKeys[group]), kGroupKeys[group]);
    // Assigned only when all five lists are built, so the early returns above leave m_savedPresets
    // as it was.
    m_savedPresets = std::move(lists);
    return true;
}

QString ZVImagePresetsManager::_savedImagePresetsFilePath()
{
    const QString folder = ZVApplication::zanvoraApplicationSupportFolder();
    QDir().mkpath(folder);
    return QDir(folder).filePath(LibraryFileName);
}

bool ZVImagePresetsManager::_generateDefaultImagePresetsFileAtPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString resource = platform::Bundle::mainBundle().pathForResource(DefaultPresetsResourceName,
                                                                            DefaultPresetsResourceType);
    QFile source(resource);
    const QByteArray defaults = !resource.isEmpty() && source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
    if (defaults.isEmpty()) {
        ZV_LOG(QStringLiteral("The default image presets are missing or empty"));
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed copy
    // leaves no half-written library for the next load to find.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(defaults) != defaults.size() || !file.commit()) {
        ZV_LOG(QStringLiteral("Could not write the default image presets to %1").arg(path));
        return false;
    }
    return true;
}

bool ZVImagePresetsManager::saveImagePresetsToFile()
{
    // addNewPresetToOriginalsWithTitle() can create the lists before any load, so their existence
    // alone is not enough: saving them then would replace the person's whole library with the few
    // presets just added.
    if (!m_savedPresetsLoaded || !m_savedPresets || m_libraryMustNotBeOverwritten)
        return false;
    QVariantMap library;
    for (int group = 0; group < groupCount; ++group) {
        QVariantList presets;
        for (const ZVImagePreset::Pointer& preset : (*m_savedPresets)[group])
            presets.append(preset->representationDictionary());
        library.insert(kGroupKeys[group], presets);
    }
    platform::Error error;
    const QString path = _savedImagePresetsFilePath();
    if (!platform::PropertyList::writeFile(library, path, platform::PropertyListFormat::XML, &error)) {
        ZV_LOG(QStringLiteral("Could not save the image presets to %1: %2").arg(path, error.localizedDescription()));
        return false;
    }
    return true;
}

// Lookups.

const ZVImagePresetsManager::GroupLists* ZVImagePresetsManager::searchedLists() const
{
    // In edit mode the copies hide the saved lists completely, so a title given or freed in the
    // sheet counts at once when a unique name is sought.
    if (m_editPresets)
        return &*m_editPresets;
    return m_savedPresets ? &*m_savedPresets : nullptr;
}

ZVImagePreset::Pointer ZVImagePresetsManager::presetWithID(const QString& identifier) const
{
    if (identifier.isEmpty())
        return nullptr;
    // The maps are only a shortcut. reloadPopup() fills m_cache_id2preset and
    // _saveEditablePresets() fills m_cache_id2preset_edit, so a preset appended later by
    // loadPresetFromFile() is found by the scan below.
    const auto& map = m_editPresets ? m_cache_id2preset_edit : m_cache_id2preset;
    if (ZVImagePreset::Pointer hit = map.value(identifier))
        return hit;
    if (const GroupLists* lists = searchedLists()) {
        for (const PresetList& list : *lists) {
            for (const ZVImagePreset::Pointer& preset : list) {
                if (preset->getID() == identifier)
                    return preset;
            }
        }
    }
    return nullptr;
}

ZVImagePreset::Pointer ZVImagePresetsManager::presetWithName(const QString& title) const
{
    if (title.isEmpty())
        return nullptr;
    if (const GroupLists* lists = searchedLists()) {
        for (const PresetList& list : *lists) {
            for (const ZVImagePreset::Pointer& preset : list) {
                if (preset->getTitle() == title)
                    return preset;
            }
        }
    }
    return nullptr;
}

QString ZVImagePresetsManager::uniquePresetNameForString(const QString& string) const
{
    if (!presetWithName(string))
        return string;
    // Ends because the lists are finite. With "Letter" and "Letter-1" taken, n = 1 fails and n = 2
    // gives "Letter-2".
    for (qint64 n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1-%2").arg(string).arg(n);
        if (!presetWithName(candidate))
            return candidate;
    }
}

ZVImagePreset::Pointer ZVImagePresetsManager::addNewPresetToOriginalsWithTitle(const QString& title,
                                                                               std::int32_t group, float width,
                                                                               float height, std::int32_t sizeUnits,
                                                                               float resolution,
                                                                               std::int32_t resolutionUnits)
{
    ZVImagePreset::Pointer preset = ZVImagePreset::newPresetWithTitle(title, group, {width, height}, sizeUnits,
                                                                      resolution, resolutionUnits);
    if (isGroupCode(group)) {
        // Lists made here before a load are provisional: a successful load replaces them, and the
        // preset with them.
        if (!m_savedPresets)
            m_savedPresets.emplace();
        (*m_savedPresets)[group].append(preset);
    }
    return preset;
}

// The pop-up.

void ZVImagePresetsManager::reloadPopup(ZVPlatformPopUpButton* popUp)
{
    ZV_ASSERT(popUp, "No pop-up to fill");
    if (!popUp)
        return;
    popUp->removeAllItems();
    m_cache_id2preset.clear();
    int tag = 0;
    if (m_savedPresets) {
        for (const PresetList& list : *m_savedPresets) {
            for (const ZVImagePreset::Pointer& preset : list) {
                m_cache_id2preset.insert(preset->getID(), preset);
                ZVMenuItem item;
                item.title = preset->getTitle();
                // Separators take no number: with two Screen presets, no Web preset and one Photo
                // preset, the pop-up runs 0, 1, separator, 2, separator.
                item.tag = tag++;
                item.representedObject = QVariant::fromValue(preset);
                popUp->addItem(item);
            }
            if (!list.isEmpty())
                popUp->addItem(ZVMenuItem::separatorItem());
        }
    }
    ZVMenuItem clipboard;
    clipboard.title = ZVLocalizedString("Clipboard");
    clipboard.tag = ClipboardItemTag;
    popUp->addItem(clipboard);
    ZVMenuItem custom;
    custom.title = ZVLocalizedString("Custom");
    custom.tag = CustomItemTag;
    popUp->addItem(custom);
}

// Importing.

bool ZVImagePresetsManager::loadPresetFromFile(const QString& path)
{
    ZVImagePreset::Pointer preset = presetOfImportedFile(path);
    if (!preset)
        return false;
    // Null not only for a group code outside 0 to 4 but also when no lists exist yet, so an import
    // before loading fails here.
    PresetList* list = _private_arrayForPreset(preset.get());
    if (!list) {
        ZV_LOG(QStringLiteral("%1 names no group of the library").arg(path));
        return false;
    }
    const qsizetype before = list->size();
    list->append(preset);
    return list->size() == before + 1;
}

ZVImagePreset::Pointer ZVImagePresetsManager::presetOfImportedFile(const QString& path) const
{
    // A preset file is one small dictionary: a folder, a device or a file
    // far larger than any preset is refused before anything is read.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaximumPresetFileSize) {
        ZV_LOG(QStringLiteral("%1 is not an image preset file").arg(path));
        return nullptr;
    }
    const std::optional<QVariantMap> dictionary = readDictionaryFile(path);
    if (!dictionary)
        return nullptr;
    ZVImagePreset::Pointer preset = ZVImagePreset::newPresetWithDictionary(*dictionary);
    if (!preset) {
        ZV_LOG(QStringLiteral("%1 holds no usable image preset").arg(path));
        return nullptr;
    }
    // An exported dictionary carries the ID of its preset, so without a new one, importing a file
    // twice or back into its own library could give two presets the same ID.
    preset->_regenerateID();
    preset->setTitle(uniqueImportedTitle(preset->getTitle()));
    return preset;
}

QString ZVImagePresetsManager::uniqueImportedTitle(const QString& title) const
{
    if (!presetWithName(title))
        return title;
    for (int n = 1; n <= 9999; ++n) {
        const QString candidate = QStringLiteral("%1-%2").arg(title).arg(n);
        if (!presetWithName(candidate))
            return candidate;
    }
    return QStringLiteral("%1-%2").arg(title).arg(10000);
}

// Edit mode.

void ZVImagePresetsManager::_saveEditablePresets()
{
    _releaseEditablePresets();
    GroupLists copies;
    for (int group = 0; group < groupCount; ++group) {
        if (!m_savedPresets)
            break;
        for (const ZVImagePreset::Pointer& preset : (*m_savedPresets)[group]) {
            ZVImagePreset::Pointer copy = preset->copy();
            // Has to come before the append, which moves the pointer out and leaves copy null.
            m_cache_id2preset_edit.insert(copy->getID(), copy);
            copies[group].append(std::move(copy));
        }
    }
    m_editPresets = std::move(copies);
}

void ZVImagePresetsManager::_copyEditablePresets()
{
    if (!m_editPresets)
        return;
    m_savedPresets = std::move(*m_editPresets);
    // Moving out of the optional leaves it engaged, so only reset() ends edit mode. reloadPopup()
    // has to run afterwards for the pop-up and m_cache_id2preset to hold the committed objects.
    m_editPresets.reset();
    m_cache_id2preset_edit.clear();
}

void ZVImagePresetsManager::_releaseEditablePresets()
{
    m_editPresets.reset();
    m_cache_id2preset_edit.clear();
}

// The result points into the manager's own lists. Ending edit mode destroys the editable ones, so
// don't keep the pointer beyond that; ask again instead.
ZVImagePresetsManager::PresetList* ZVImagePresetsManager::_private_arrayForPreset(const ZVImagePreset* preset)
{
    if (!preset || !isGroupCode(preset->getGroup()))
        return nullptr;
    if (m_editPresets)
        return &(*m_editPresets)[preset->getGroup()];
    return m_savedPresets ? &(*m_savedPresets)[preset->getGroup()] : nullptr;
}

ZVImagePresetsManager::PresetList ZVImagePresetsManager::savedPresetsInGroup(std::int32_t group) const
{
    return m_savedPresets && isGroupCode(group) ? (*m_savedPresets)[group] : PresetList();
}

ZVImagePresetsManager::PresetList ZVImagePresetsManager::editablePresetsInGroup(std::int32_t group) const
{
    return m_editPresets && isGroupCode(group) ? (*m_editPresets)[group] : PresetList();
}

// Units.

float ZVImagePresetsManager::_private_convertValue(float value, std::int32_t fromUnits, std::int32_t toUnits,
                                                   float resolution, std::int32_t resolutionUnits)
{
    using P = ZVImagePreset;
    constexpr double centimetersPerInch = 2.54;
    // The conversions below count pixels per inch: 100 per centimetre becomes 254.
    const float perInch = resolutionUnits == ZVImagePreset::PixelsPerCentimeter
        ? P::singlePrecision(resolution * centimetersPerInch)
        : resolution;
    if (fromUnits == toUnits)
        return value;
    // At 300 per inch, 2550 pixels are 2550 / 300 = 8.5 inches, or 8.5 * 2.54 = 21.59 centimetres.
    // Pixel results are not rounded to whole numbers, and a conversion from pixels divides by
    // perInch, so the resolution must not be 0.
    switch (fromUnits) {
    case P::Pixels:
        if (toUnits == P::Inches)
            return value / perInch;
        if (toUnits == P::Centimeters)
            return P::singlePrecision(double(value / perInch) * centimetersPerInch);
        break;
    case P::Inches:
        if (toUnits == P::Pixels)
            return value * perInch;
        if (toUnits == P::Centimeters)
            return P::singlePrecision(value * centimetersPerInch);
        break;
    case P::Centimeters:
        if (toUnits == P::Pixels)
            return P::singlePrecision(value / centimetersPerInch) * perInch;
        if (toUnits == P::Inches)
            return P::singlePrecision(value / centimetersPerInch);
        break;
    default:
        break;
    }
    // Reached for a unit code outside 0 to 2 on either side: the number comes back unconverted,
    // with no sign of failure.
    return value;
}
