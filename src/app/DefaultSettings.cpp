/*
 * Fills the user defaults at launch from one fixed, ordered table of keys and values. The table is
 * built once and shared by reference; writeMissingDefaultSettings walks it by index and stores a
 * value only where the key has none. The update check key is settled in the middle of that walk,
 * because its value may come from the updater's older key.
 */
#include "app/DefaultSettings.h"

#include "platform/ColorArchive.h"
#include "platform/UserDefaults.h"

namespace {

// These helpers pin the stored type: real(100.0f) holds a float, integer(0) an int and not a bool.
QVariant boolean(bool value) { return QVariant(value); }
QVariant integer(qint32 value) { return QVariant(value); }
QVariant real(float value) { return QVariant(value); }

// Components run from 0 to 1, so byte values are divided first: 244.0 / 255 is about 0.957.
// Without the .0 the integer division would give 0.
QVariant colour(const QString& space, double red, double green, double blue, double alpha)
{
    return platform::archiveColor({space, red, green, blue, alpha});
}

// Written between the Stroke sheet's keys and the move tool's, as the update
// key has always been.
constexpr std::size_t kCheckOnStartupPosition = 16;

} // namespace

const std::vector<DefaultSetting>& defaultSettingsTable()
{
    using platform::CalibratedRGBColorSpace;
    using platform::DeviceRGBColorSpace;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A row added or removed before movetool_showTransformControls shifts its index, and
    // kCheckOnStartupPosition must move with it.
    static const std::vector<DefaultSetting> table = {
        {QStringLiteral("dontShowWelcomeScreen"), boolean(false)},
        {QStringLiteral("preferences_general_newImageContents"), integer(0)},
        {QStringLiteral("preferences_transparency_gridSize"), integer(1)},
        {QStringLiteral("preferences_transparency_gridColor"), integer(0)},
        {QStringLiteral("preferences_general_paletteHide"), integer(1)},
        {QStringLiteral("preferences_general_infoLabelsEnabled"), boolean(true)},
        {QStringLiteral("gui_foregroundColor"), colour(CalibratedRGBColorSpace, 0, 0, 0, 1)},
        {QStringLiteral("gui_backgroundColor"), colour(CalibratedRGBColorSpace, 1, 1, 1, 1)},
        {QStringLiteral("panels_edit_fill_blendMode"), integer(0)},
        {QStringLiteral("panels_edit_fill_opacity"), real(100.0f)},
        {QStringLiteral("panels_edit_fill_preserveTransparency"), integer(0)},
        {QStringLiteral("panels_edit_stroke_width"), real(1.0f)},
        {QStringLiteral("panels_edit_stroke_position"), integer(2)},
        {QStringLiteral("panels_edit_stroke_blendMode"), integer(0)},
        {QStringLiteral("panels_edit_stroke_opacity"), real(100.0f)},
        {QStringLiteral("panels_edit_stroke_preserveTransparency"), integer(0)},
        {QStringLiteral("movetool_showTransformControls"), boolean(false)},
        {QStringLiteral("imagesize_units"), integer(1)},
        {QStringLiteral("canvassize_units"), integer(0)},
        {QStringLiteral("save_lastJpegQuality"), real(85.0f)},
        {QStringLiteral("save_lastJpeg2000Quality"), real(100.0f)},
        // The index the Save As options read: 1 saves TIFF with LZW.
        {QStringLiteral("save_lastTiffCompressionIndex"), integer(1)},
        {QStringLiteral("export_lastJpegQuality"), real(85.0f)},
        {QStringLiteral("export_lastJpeg2000Quality"), real(100.0f)},
        {QStringLiteral("export_lastTiffCompressionIndex"), integer(0)},
        {QStringLiteral("ZVSnapToGuides"), boolean(true)},
        {QStringLiteral("ZVSnapToGrid"), boolean(true)},
        {QStringLiteral("ZVSnapToLayers"), boolean(false)},
        {QStringLiteral("ZVSnapToDocumentBounds"), boolean(true)},
        {QStringLiteral("ZVSnapToSlices"), boolean(true)},
        {QStringLiteral("ZVGuidesColorKey"), colour(DeviceRGBColorSpace, 0.4, 0.8, 1.0, 1.0)},
        {QStringLiteral("ZVSlicesColorKey"), colour(DeviceRGBColorSpace, 244.0 / 255, 179.0 / 255, 60.0 / 255, 1.0)},
        {QStringLiteral("ZVGridColorKey"), colour(DeviceRGBColorSpace, 0.2, 0.2, 0.2, 1.0)},
        {QStringLiteral("ZVGridSpaceKey"), integer(50)},
        {QStringLiteral("ZVGridSpaceUnitKey"), integer(0)},
        {QStringLiteral("ZVGridSubdivisionsKey"), integer(5)},
    };
    return table;
}

namespace {

void writeCheckOnStartup(platform::UserDefaults& defaults)
{
    // A value already under our own key wins, whatever it is, and the older key is then neither
    // read nor removed.
    if (defaults.objectForKey(CheckOnStartupKey).isValid())
        return;
    const QVariant older = defaults.objectForKey(UpdaterCheckAtLaunchKey);
    // Validity tells a missing key from a stored false: an older false carries over as false,
    // while no older key gives true.
    defaults.setBool(older.isValid() ? defaults.boolForKey(UpdaterCheckAtLaunchKey) : true, CheckOnStartupKey);
    // From now on only our key decides whether the launch check runs.
    defaults.removeObjectForKey(UpdaterCheckAtLaunchKey);
}

} // namespace

void writeMissingDefaultSettings(platform::UserDefaults& defaults)
{
    const auto& table = defaultSettingsTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Rows 0 to 15 are done here, so the update key comes just before row 16. With 16 rows or
        // fewer this branch would never be reached.
        if (i == kCheckOnStartupPosition)
            writeCheckOnStartup(defaults);
        const DefaultSetting& setting = table[i];
        // An invalid variant marks a missing key; a stored 0 or false is valid and stays.
        if (!defaults.objectForKey(setting.key).isValid())
            defaults.setObject(setting.value, setting.key);
    }
}
