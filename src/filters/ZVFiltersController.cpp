/*
 * Fills the Filters menu from the engine's filter categories, the installed image units and the
 * compositions, and decides which items can be used. The constructor builds the tables that tie
 * filter names to actions and filter ids to manager classes. The menu itself is built at its first
 * opening: units and compositions are loaded first, then each category submenu is refilled, and
 * the compositions submenu comes last. Filters pass through two shared groups, with and without
 * settings, on their way to becoming items. An item carries its action as a property and its
 * filter or composition id as data, and is validated again whenever its submenu opens.
 */
#include "filters/ZVFiltersController.h"

#include "app/ZVApplication.h"
#include "app/ZVMainMenu.h"
#include "ci/Filter.h"
#include "ci/PlugInLoader.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentServices.h"
#include "filters/ZVImageUnits.h"
#include "filters/ZVQCCompositionsManager.h"
#include "model/ZVLayerEditor.h"
#include "platform/LocalizedString.h"

#include <QAction>
#include <QCollator>
#include <QCoreApplication>
#include <QMenu>

#include <algorithm>
#include <utility>

namespace {

ZVFiltersController* g_sharedInstance = nullptr;

// A text known only at run time, through the same string table.
QString localized(const QString& english)
{
    // translate() answers the source text when the table has no entry, so an unknown text comes
    // back in English. The byte array lives until the end of the statement, which covers the call.
    return QCoreApplication::translate("Zanvora", english.toUtf8().constData());
}

// The map orders titles by character code, which puts "Edges" before "bloom". The collator orders
// them by the user's language without regard to case, so "bloom" comes first. The sort is stable,
// so titles that compare equal keep the map's order.
QStringList sortedTitles(const std::map<QString, QString>& group)
{
    QStringList titles;
    for (const auto& [title, filterName] : group)
        titles << title;
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(titles.begin(), titles.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return titles;
}

// The category that loadFiltersForCategory looks for to recognise the engine's own filters.
const char* const BuiltInCategory = "CICategoryBuiltIn";

// Hidden in the generated submenus: the Image menu or the palettes cover them.
const QStringList& excludedFilterNames()
{
    static const QStringList names{
        "CIDiscBlur",        "CIColorControls",    "CIColorMatrix",     "CIExposureAdjust",
        "CIHueAdjust",       "CIWhitePointAdjust", "CIColorCube",       "CIColorInvert",
        "CIColorPosterize",  "CIBlendWithMask",    "CIDisintegrateWithMaskTransition",
        "CIDissolveTransition", "CIMaximumComponent", "CIMinimumComponent",
    };
    return names;
}

// One submenu of the Filters menu. The tag finds its menu item and, written as text, its entry in
// _customAddedFilters. The last category in the list gives the name of a submenu that has to be
// created.
struct CategoryRow {
    int tag;
    QStringList categories;
    const char* word; // taken out of the titles shown, or null
};

// The order of the rows matters for the two last ones: their items may be missing from the menu,
// and are then inserted one after the other in this order. A row with a word must also have its
// tag in removeSpecificWordFromTitles.
const std::vector<CategoryRow>& categoryRows()
{
    static const std::vector<CategoryRow> rows{
        {6002, {"CICategoryDistortionEffect"}, "Distortion"},
        {6003, {"CICategoryBlur"}, "Blur"},
        {6004, {"CICategorySharpen"}, nullptr},
        {6005, {"CICategoryStylize"}, nullptr},
        {6006, {"CICategoryHalftoneEffect"}, nullptr},
        {6007, {"CICategoryTileEffect"}, "Tile"},
        {6008, {"CICategoryColorAdjustment", "CICategoryColorEffect"}, nullptr},
        {6009, {"CICategoryGenerator"}, nullptr},
        {6010, {"CICategoryTransition"}, "Transition"},
        {6011, {"CICategoryGeometryAdjustment"}, nullptr},
        {6012, {"CICategoryGradient"}, nullptr},
    };
    return rows;
}

} // namespace

// One group inside the compositions submenu. In spite of their names, the two member functions
// answer lists that setupQCMenu uses as composition ids: it asks the host for the title of each.
struct ZVFiltersController::CompositionGroup {
    int tag;
    const char* title;
    QStringList (ZVQCCompositionsManager::*withParameters)();
    QStringList (ZVQCCompositionsManager::*withoutParameters)();
};

// The pointer is set after the constructor has returned, so nothing called from the constructor
// may ask for sharedInstance(): it would find null and start building a second controller.
ZVFiltersController* ZVFiltersController::sharedInstance()
{
    // Lives as long as the process.
    if (!g_sharedInstance)
        g_sharedInstance = new ZVFiltersController();
    return g_sharedInstance;
}

void ZVFiltersController::releaseSharedInstance()
{
    // The pointer is cleared before the destructor runs, so it does not point to a half-destroyed
    // object. Calling this with no instance does nothing, and a later sharedInstance() builds a
    // new one.
    delete std::exchange(g_sharedInstance, nullptr);
}

ZVFiltersController::ZVFiltersController()
{
    _initFilters();
    initCustomAddedFilters();
}

// Makes the value stored for a filter in _manualFiltersActions. A null action gives an empty map.
// The "leopard" key is present or absent, and addFilterItems tests its presence, not its value.
QVariantMap ZVFiltersController::filterInfoDictFromAction(const char* action, bool leopardOnly)
{
    if (!action)
        return {};
    QVariantMap entry{{"action", QString::fromLatin1(action)}};
    if (leopardOnly)
        entry.insert("leopard", QStringLiteral("YES"));
    return entry;
}

// Fills two separate tables. _manualFiltersActions goes from an engine filter name to the action
// its menu item performs; _filters goes from a filter id to its translated name and manager class.
// Both are cleared first, so a second call does not double the entries.
void ZVFiltersController::_initFilters()
{
    _filters.clear();
    _manualFiltersActions.clear();
    _compositionsEnabled = false;

    static const struct {
        const char* filterName;
        const char* action;
        bool leopard;
    } actions[] = {
        // Blur
        {"CIBoxBlur", "filter_blur_box:", true},
        {"CIGaussianBlur", "gaussianBlur:", false},
        {"CIMedianFilter", "filter_blur_median:", false},
        {"CIMotionBlur", "filter_blur_motion:", false},
        {"CINoiseReduction", "filter_blur_noiseReduction:", false},
        {"CIZoomBlur", "filter_blur_zoom:", false},
        // Colour effect
        {"CIGammaAdjust", "filter_coleff_gamma:", false},
        {"CIColorMap", "filter_coleff_colormap:", false},
        {"CIColorMonochrome", "filter_coleff_monochrome:", false},
        {"CIFalseColor", "filter_coleff_falseColor:", false},
        {"CIMaskToAlpha", "filter_coleff_maskToAlpha:", false},
        {"CISepiaTone", "filter_coleff_sepia:", false},
        // Distortion
        {"CIBumpDistortion", "filter_distortion_bump:", false},
        {"CIBumpDistortionLinear", "filter_distortion_LinearBump:", true},
        {"CICircleSplashDistortion", "filter_distortion_CircleSplash:", false},
        {"CICircularWrap", "filter_distortion_CircularWrap:", false},
        {"CIDisplacementDistortion", "filter_distortion_Displacement:", false},
        {"CIGlassDistortion", "filter_distortion_Glass:", false},
        {"CIGlassLozenge", "filter_distortion_glassLozenge:", false},
        {"CIHoleDistortion", "filter_distortion_Hole:", false},
        {"CIPinchDistortion", "filter_distortion_Pinch:", false},
        {"CITorusLensDistortion", "filter_distortion_TorusLens:", false},
        {"CITwirlDistortion", "filter_distortion_Twirl:", false},
        {"CIVortexDistortion", "filter_distortion_Vortex:", false},
        // Generator
        {"CICheckerboardGenerator", "filter_generator_checkerboard:", false},
        {"CIConstantColorGenerator", "filter_generator_constantColor:", false},
        {"CILenticularHaloGenerator", "filter_generator_lenticularHalo:", false},
        {"CIRandomGenerator", "filter_generator_randomGenerator:", false},
        {"CIStarShineGenerator", "filter_generator_starShine:", false},
        {"CIStripesGenerator", "filter_generator_stripes:", false},
        {"CISunbeamsGenerator", "filter_generator_sunbeams:", false},
        {"ZV_CIF_CMaster", "filter_generator_clouds:", false},
        {"ZV_CIF_Noise", "filter_generator_noise:", false},
        // Halftone
        {"CICircularScreen", "filter_halftone_circularScreen:", false},
        {"CICMYKHalftone", "filter_halftone_cmykHalftone:", false},
        {"CIDotScreen", "filter_halftone_dotScreen:", false},
        {"CIHatchedScreen", "filter_halftone_hatchedScreen:", false},
        {"CILineScreen", "filter_halftone_lineScreen:", false},
        // Sharpen
        {"CISharpenLuminance", "filter_sharpen_sharpenLuminance:", false},
        {"CIUnsharpMask", "filter_sharpen_unsharpMask:", false},
        // Stylize
        {"CIBloom", "filter_stylize_bloom:", false},
        {"CIComicEffect", "filter_stylize_comicEffect:", true},
        {"CICrystallize", "filter_stylize_crystallize:", false},
        {"CIEdges", "filter_stylize_edges:", false},
        {"CIEdgeWork", "filter_stylize_edgeWork:", false},
        {"CIGloom", "filter_stylize_gloom:", false},
        {"CIHeightFieldFromMask", "filter_stylize_hffm:", false},
        {"CIHexagonalPixellate", "filter_stylize_hexagonalPixellate:", true},
        {"CILineOverlay", "filter_stylize_lineOverlay:", true},
        {"CIPixellate", "filter_stylize_pixellate:", false},
        {"CIPointillize", "filter_stylize_pointillize:", false},
        {"CIShadedMaterial", "filter_stylize_shadedmaterial:", false},
        {"CISpotColor", "filter_stylize_spotColor:", true},
        {"CISpotLight", "filter_stylize_spotLight:", false},
        {"ZVReflectionFilter", "filter_stylize_reflection:", false},
        // Equalize
        {"ZVEqualizeFilter", "image_equalize:", false},
        // Tile
        {"CIAffineClamp", "filter_tile_affineClamp:", false},
        {"CIAffineTile", "filter_tile_affineTile:", false},
        {"CIEightfoldReflectedTile", "filter_tile_eightfold:", true},
        {"CIFourfoldReflectedTile", "filter_tile_fourfold:", true},
        {"CIFourfoldRotatedTile", "filter_tile_fourfoldrot:", true},
        {"CIFourfoldTranslatedTile", "filter_tile_fourfoldtrans:", true},
        {"CIGlideReflectedTile", "filter_tile_gliderefl:", true},
        {"CIKaleidoscope", "filter_tile_kaleidoscope:", false},
        {"CIOpTile", "filter_tile_opTile:", false},
        {"CIParallelogramTile", "filter_tile_parallelogram:", false},
        {"CIPerspectiveTile", "filter_tile_perspective:", false},
        {"CISixfoldReflectedTile", "filter_tile_sixfoldrefl:", true},
        {"CISixfoldRotatedTile", "filter_tile_sixfoldrot:", true},
        {"CITriangleTile", "filter_tile_triangle:", false},
        {"CITwelvefoldReflectedTile", "filter_tile_twelvefoldrefl:", true},
        // Transition
        {"CIBarsSwipeTransition", "filter_transition_barsswipe:", true},
        {"CICopyMachineTransition", "filter_transition_copymachine:", false},
        {"CIFlashTransition", "filter_transition_flash:", false},
        {"CIModTransition", "filter_transition_mod:", false},
        {"CIPageCurlTransition", "filter_transition_pagecurl:", false},
        {"CIRippleTransition", "filter_transition_ripple:", false},
        {"CISwipeTransition", "filter_transition_swipe:", false},
    };
    // The engine name is the key, so a second row with the same name would replace the first. A
    // filter with no row here still gets a menu item, but with the general image unit action.
    for (const auto& row : actions)
        _manualFiltersActions[QString::fromLatin1(row.filterName)] = filterInfoDictFromAction(row.action, row.leopard);

    // Ids ending in a blank name the older palette of an adjustment.
    static const struct {
        // The class name is kept as text. Ids are compared exactly, so "Colorize " and "Colorize"
        // are two entries, and trimming the blank would merge them.
        const char* className;
        std::vector<const char*> ids;
    } registry[] = {
        {"ZVImageGroupFiltersManager",
         {"Levels", "Brightness And Contrast", "Hue And Saturation ", "Hue And Saturation", "Colorize ", "Exposure",
          "Channel Mixer", "Posterize", "Shadow / Highlight", "Replace Color ", "Replace Color", "Threshold",
          "Colorize", "Color Balance", "Curves", "Select Color"}},
        {"ZVPalleteLessFiltersManager",
         {"Auto Enhance", "Auto Levels", "Auto Contrast", "Auto Color", "Invert", "Equalize", "Desaturate",
          "Blur Median", "False Color", "Mask To Alpha", "Comic Effect", "Constant Color", "Random Generator"}},
        {"ZVDistortionFiltersManager",
         {"Bump Distortion", "Circle Splash Distortion", "Circular Wrap Distortion", "Displacement Distortion",
          "Glass Distortion", "Hole Distortion", "Pinch Distortion", "Torus Lens Distortion", "Twirl Distortion",
          "Vortex Distortion", "Linear Bump Distortion", "Glass Lozenge Distortion"}},
        {"ZVBlurFiltersManager",
         {"Gaussian Blur", "Motion Blur", "Noise Reduction", "Zoom Blur", "Box Blur", "Disc Blur"}},
        {"ZVSharpenFiltersManager", {"Sharpen Luminance", "Unsharp Mask"}},
        {"ZVColorEffectFiltersManager", {"Color Map", "Color Monochrome", "Sepia Tone", "Gamma Adjust"}},
        {"ZVStylizeFiltersManager",
         {"Bloom", "Edges", "Edge Work", "Gloom", "Height Field From Mask", "Crystallize", "Pixellate", "Pointillize",
          "Shaded Material", "Blend With Mask", "Hexagonal Pixellate", "Line Overlay", "Spot Color", "Spot Light",
          "Reflection"}},
        {"ZVGeneratorFiltersManager",
         {"Checkerboard", "Lenticular Halo", "Star Shine", "Stripes", "Sunbeams", "Clouds", "Noise"}},
        {"ZVHalftoneFiltersManager",
         {"Circular Screen", "CMYK Halftone", "Dot Screen", "Hatched Screen", "Line Screen"}},
        {"ZVTileEffectFiltersManager",
         {"Affine Clamp", "Affine Tile", "Kaleidoscope", "Op Tile", "Parallelogram Tile", "Perspective Tile",
          "Triangle Tile", "Eightfold Reflected Tile", "Fourfold Reflected Tile", "Fourfold Rotated Tile",
          "Fourfold Translated Tile", "Glide Reflected Tile", "Sixfold Reflected Tile", "Sixfold Rotated Tile",
          "Twelvefold Reflected Tile"}},
        {"ZVTransitionFiltersManager",
         {"Copy Machine", "Disintegrate with Mask", "Dissolve", "Flash", "Mod", "Page Curl", "Ripple", "Swipe",
          "Bars Swipe"}},
    };
    for (const auto& row : registry) {
        for (const char* id : row.ids) {
            const QString identifier = QString::fromLatin1(id);
            // The name is translated at this moment and stored, while the id stays in English as
            // the key for lookups.
            _filters.push_back({localized(identifier), identifier, QString::fromLatin1(row.className)});
        }
    }
}

// Adds filters that the category listing leaves out, since it takes only the engine's own filters
// and those of image units. The key is the submenu's tag as text. The last value of an entry
// chooses the group: true puts Noise and Clouds among the items with "...", false puts Equalize
// among those without. The ids also have rows in the action table, so these items get their own
// actions.
void ZVFiltersController::initCustomAddedFilters()
{
    _customAddedFilters = {
        {"6005",
         {{ZVLocalizedString("Equalize"), "ZVEqualizeFilter", "ZVPalleteLessFiltersManager", 6005, false},
          {ZVLocalizedString("Noise"), "ZV_CIF_Noise", "ZVGeneratorFiltersManager", 6005, true}}},
        {"6009", {{ZVLocalizedString("Clouds"), "ZV_CIF_CMaster", "ZVGeneratorFiltersManager", 6009, true}}},
    };
}

// A linear search that stops at the first match. An id outside the registry is translated
// directly, so the caller gets a text to show in either case.
QString ZVFiltersController::localizedNameForFilterID(const QString& filterID) const
{
    for (const RegistryEntry& entry : _filters) {
        if (entry.id == filterID)
            return entry.name;
    }
    return localized(filterID);
}

// The items are not loaded here but when the menu is about to show, which keeps the cost of
// loading units and compositions out of the start.
void ZVFiltersController::becomeDelegateOfFiltersMenu(QMenu* menu)
{
    // Drops the connections from the former menu to this controller, so that opening it no longer
    // starts a load. A null menu just detaches.
    if (_filtersMenu)
        disconnect(_filtersMenu, nullptr, this, nullptr);
    _filtersMenu = menu;
    if (menu)
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuNeedsUpdate(menu); });
    // The Image menu's items target this controller too.
    const ZVApplication* application = ZVApplication::sharedApplication();
    if (menu && application && application->mainMenu())
        installImageMenu(application->mainMenu()->menuBar());
}

void ZVFiltersController::menuNeedsUpdate(QMenu*)
{
    // The load runs once, at the first opening; later openings return here and keep the items
    // already built.
    if (_customsFiltersLoaded)
        return;
    loadImageUnitsIntoFIltersMenu();
    _customsFiltersLoaded = true;
}

// A host set on the controller comes first, otherwise the shared manager is used. Code that needs
// the compositions should ask here so that it sees the same host as the menu.
ZVQCCompositionsManager* ZVFiltersController::compositionsHost() const
{
    return _compositionsHost ? _compositionsHost : ZVQCCompositionsManager::sharedInstance();
}

// The order matters. Units are loaded before the categories are listed, so that their filters are
// found, and compositions before their menu is built. That menu comes last because it counts the
// items of the Filters menu, and the category step may still insert some.
void ZVFiltersController::loadImageUnitsIntoFIltersMenu()
{
    // The index at which the first created submenu goes. If both optional ones are made, Geometry
    // lands at 10 and the gradient one at 11; with no Geometry, the gradient one takes 10.
    _menuItemPosition = 10;
    ZVLoadInstalledImageUnits();
    cq_loadCompositionsUnitsInfo();
    for (const CategoryRow& row : categoryRows())
        loadFiltersForCategory(row.categories, row.tag);
    buildQCCompositionsMenu();
}

void ZVFiltersController::cq_loadCompositionsUnitsInfo()
{
    // Without this support _compositionsEnabled stays false, and buildQCCompositionsMenu then
    // takes the compositions item out of the menu.
    if (!ZVApplication::isLeopard())
        return;
    _compositionsEnabled = true;
    compositionsHost()->loadQCCompositionsInfo();
}

// Looks at the top level of the Filters menu alone, not into submenus, and answers the first item
// with the tag. Null means no menu or no such item, so callers must test the result.
QAction* ZVFiltersController::itemWithTag(int tag) const
{
    if (!_filtersMenu)
        return nullptr;
    for (QAction* item : _filtersMenu->actions()) {
        if (ZVMainMenu::tagOfItem(item) == tag)
            return item;
    }
    return nullptr;
}

// Builds one submenu: collects the filter names, finds or creates the item, empties its submenu,
// sorts the filters into the two groups and adds the items, those with settings first. It can run
// again on the same submenu, since the old items are removed and the groups cleared.
void ZVFiltersController::loadFiltersForCategory(const QStringList& categories, int rootTag)
{
    if (!_filtersMenu || categories.isEmpty())
        return;
    // The program's own filters register on first use and could declare a
    // category; only the engine's own and the Image Units' are listed.
    QStringList names;
    for (const QString& category : categories) {
        for (const QString& name : ci::Filter::filterNamesInCategory(category)) {
            const ci::FilterDescription* attributes = ci::Filter::attributesForFilterName(name);
            // The description may be null, so it is tested before its categories are read. A name
            // found in two categories of a row is listed twice, but groupFilters stores by title
            // and so keeps one.
            if (ci::isPlugInFilter(name) || (attributes && attributes->categories.contains(BuiltInCategory)))
                names << name;
        }
    }
    for (const QString& excluded : excludedFilterNames())
        names.removeAll(excluded);

    QAction* item = itemWithTag(rootTag);
    if (!item) {
        // The other submenus must already stand in the menu; without their item the row is
        // skipped. These two are created on demand.
        if (rootTag != 6011 && rootTag != 6012)
            return;
        const QString& last = categories.last();
        // Drops the engine's own filters of the category, so a created submenu offers those of
        // image units. If there are none, no submenu is made.
        names.removeIf([&](const QString& name) {
            const ci::FilterDescription* attributes = ci::Filter::attributesForFilterName(name);
            return attributes && attributes->categories.contains(BuiltInCategory)
                   && attributes->categories.contains(last);
        });
        if (names.isEmpty())
            return;
        const QString categoryName = ci::localizedNameForCategory(last);
        auto* submenu = new QMenu(ZVLocalizedString("%@ submenu").replace("%@", categoryName), _filtersMenu);
        item = submenu->menuAction();
        item->setText(rootTag == 6012 ? categoryName : ZVLocalizedString("Geometry"));
        ZVMainMenu::setTagOfItem(item, rootTag);
        QAction* before = _menuItemPosition < _filtersMenu->actions().size()
                              ? _filtersMenu->actions().at(_menuItemPosition)
                              : nullptr;
        // Inserting before a null action appends, so a menu with fewer items than the position
        // gets the new one at its end. The position moves on, so the next created submenu follows
        // this one.
        _filtersMenu->insertAction(before, item);
        ++_menuItemPosition;
    }
    QMenu* submenu = item->menu();
    if (!submenu) {
        submenu = new QMenu(item->text(), _filtersMenu);
        item->setMenu(submenu);
    }
    removeItemsFromMenu(submenu);

    _filtersWithSettings.clear();
    _filtersWithoutSettings.clear();
    groupFilters(names);
    // Runs after groupFilters because it checks which titles are already taken. In the other order
    // a filter with the same title would overwrite the added one.
    loadCustomAddedFiltersForTag(rootTag);

    addFilterItems(submenu, _filtersWithSettings, true, rootTag);
    if (!_filtersWithoutSettings.empty()) {
        // The separator needs items on both sides: with no filters with settings, the list starts
        // directly with the others.
        if (!_filtersWithSettings.empty())
            submenu->addSeparator();
        addFilterItems(submenu, _filtersWithoutSettings, false, rootTag);
    }
    _filtersWithSettings.clear();
    _filtersWithoutSettings.clear();

    // The submenu object survives a refill, so the property records that it is already connected.
    // Without it, each refill would add one more validation per opening.
    if (!submenu->property("zvValidates").toBool()) {
        submenu->setProperty("zvValidates", true);
        connect(submenu, &QMenu::aboutToShow, this, [this, submenu] { validateSubmenu(submenu); });
    }
}

// The title is shortened for display only; the lookup and the item's data use the full filter
// name. In the blur submenu, "Motion Blur" with settings is shown as "Motion...".
void ZVFiltersController::addFilterItems(QMenu* menu, const std::map<QString, QString>& group, bool withSettings,
                                         int tag)
{
    for (const QString& title : sortedTitles(group)) {
        const QString& filterName = group.at(title);
        QAction* item = menu->addAction(removeSpecificWordFrom(title, tag) + (withSettings ? "..." : ""));
        const auto entry = _manualFiltersActions.find(filterName);
        // A filter with its own row gets that action and, if marked, the tag LeopardItemTag.
        // Others share one action, which tells them apart by the filter name set as data below.
        if (entry != _manualFiltersActions.end()) {
            item->setProperty(ActionProperty, entry->second.value("action"));
            ZVMainMenu::setTagOfItem(item, entry->second.contains("leopard") ? LeopardItemTag : 0);
        } else {
            item->setProperty(ActionProperty, QStringLiteral("filter_customImageUnitAction:"));
            ZVMainMenu::setTagOfItem(item, 0);
        }
        item->setData(filterName);
        connect(item, &QAction::triggered, this, [this, item] { performItem(item); });
    }
}

// Creates each filter once to read its attributes; a name that makes no filter is left out. The
// title falls back from display name to name to "Untitled Filter". Titles are the keys, so of two
// filters with the same title in one group the later one stays.
void ZVFiltersController::groupFilters(const QStringList& filterNames)
{
    for (const QString& name : filterNames) {
        const auto filter = ci::Filter::filterWithName(name);
        if (!filter)
            continue;
        const ci::FilterDescription& attributes = filter->attributes();
        const QString filterName = attributes.name.isEmpty() ? name : attributes.name;
        const QString title = !attributes.displayName.isEmpty() ? attributes.displayName
                              : !attributes.name.isEmpty()      ? attributes.name
                                                                : ZVLocalizedString("Untitled Filter");
        (hasFilterParameters(*filter) ? _filtersWithSettings : _filtersWithoutSettings)[title] = filterName;
    }
}

// Two inputs or more count as settings, since an effect's first input is usually the image itself:
// an image alone gives no "...", an image and a radius do. CIFalseColor is the exception, in line
// with its entry under the manager without palettes.
bool ZVFiltersController::hasFilterParameters(const ci::Filter& filter)
{
    return filter.inputKeys().size() >= 2 && filter.attributes().name != QLatin1String("CIFalseColor");
}

void ZVFiltersController::loadCustomAddedFiltersForTag(int tag)
{
    const auto found = _customAddedFilters.find(QString::number(tag));
    if (found == _customAddedFilters.end())
        return;
    for (const CustomAddedEntry& entry : found->second) {
        auto& group = entry.hasSettings ? _filtersWithSettings : _filtersWithoutSettings;
        QString key = entry.title;
        // Finds a free title by counting up, so an added filter does not replace a listed one. If
        // "Noise" is taken it tries "Noise 2", then "Noise 3". Only the group the entry goes into
        // is checked.
        for (int n = 2; group.count(key); ++n)
            key = QStringLiteral("%1 %2").arg(entry.title).arg(n);
        group[key] = entry.id;
    }
}

// Takes the first item until none is left, which avoids walking over a list that changes. An item
// is deleted only if the menu is its parent; one that belongs to another object, such as a
// submenu's own action, is just taken out and its owner keeps it.
void ZVFiltersController::removeItemsFromMenu(QMenu* menu)
{
    if (!menu)
        return;
    while (!menu->actions().isEmpty()) {
        QAction* item = menu->actions().first();
        menu->removeAction(item);
        if (item->parent() == menu)
            delete item;
    }
}

// Shortens a title under a submenu that already says the word. A tag without a word, or one not in
// the table, leaves the title unchanged. The match respects case, so "distortion" in small letters
// stays.
QString ZVFiltersController::removeSpecificWordFrom(const QString& title, int tag)
{
    if (title.isNull())
        return title;
    const char* word = nullptr;
    for (const CategoryRow& row : categoryRows()) {
        if (row.tag == tag)
            word = row.word;
    }
    if (!word)
        return title;
    const QString w = QString::fromLatin1(word);
    QString shortened = title;
    // The forms with a blank go first, so no stray blank is left: "Bump Distortion" becomes
    // "Bump", and "Distortion Bump" would too. The bare word is removed last; a title made of the
    // word alone becomes empty.
    shortened.replace(w + ' ', QString(), Qt::CaseSensitive);
    shortened.replace(' ' + w, QString(), Qt::CaseSensitive);
    shortened.replace(w, QString(), Qt::CaseSensitive);
    return shortened;
}

QStringList ZVFiltersController::removeSpecificWordFromTitles(const QStringList& titles, int tag)
{
    // These four tags are the rows of categoryRows() that have a word. For others the list is
    // returned as it came, without a loop.
    if (titles.isEmpty() || (tag != 6002 && tag != 6003 && tag != 6007 && tag != 6010))
        return titles;
    QStringList shortened;
    for (const QString& title : titles)
        shortened << removeSpecificWordFrom(title, tag);
    return shortened;
}

// Refills the composition groups and, when there is nothing to offer, removes the whole entry.
// That happens when compositions are not enabled or when the groups are all empty.
void ZVFiltersController::buildQCCompositionsMenu()
{
    if (!_filtersMenu)
        return;
    // Counted before the groups are set up, which is possible because setupQCMenu changes the
    // compositions submenu and not this menu.
    const int n = int(_filtersMenu->actions().size());
    if (_compositionsEnabled) {
        static const CompositionGroup groups[] = {
            {6021, "QCC Distortion Filters", &ZVQCCompositionsManager::distortionCompositionsTitles,
             &ZVQCCompositionsManager::distortionCompositionsWithoutParamsTitles},
            {6022, "QCC Stylize Filters", &ZVQCCompositionsManager::stylizeCompositionsTitles,
             &ZVQCCompositionsManager::stylizeCompositionsWithoutParamsTitles},
            {6023, "QCC Generator Filters", &ZVQCCompositionsManager::generatorCompositionsTitles,
             &ZVQCCompositionsManager::generatorCompositionsWithoutParamsTitles},
            {6024, "QCC Other Filters", &ZVQCCompositionsManager::otherCompositionsTitles,
             &ZVQCCompositionsManager::otherCompositionsWithoutParamsTitles},
            {6025, "QCC Transition Filters", &ZVQCCompositionsManager::transitionCompositionsTitles,
             &ZVQCCompositionsManager::transitionCompositionsWithoutParamsTitles},
        };
        bool any = false;
        for (const CompositionGroup& group : groups) {
            setupQCMenu(group);
            ZVQCCompositionsManager* host = compositionsHost();
            // Kept apart from setupQCMenu, which runs for each group even once any is true: the
            // remaining groups must still be filled or removed.
            any = any || !(host->*group.withParameters)().isEmpty() || !(host->*group.withoutParameters)().isEmpty();
        }
        if (any)
            return;
    }
    // The compositions item and the separator before it close the menu.
    for (int i = 0; i < 2 && n >= 2; ++i) {
        // The index stays at n - 2 on purpose, as the list shrinks. With 12 items, the first pass
        // removes index 10, the old index 11 moves down to 10, and the second pass removes that
        // one. A menu with fewer than two items is left alone.
        QAction* item = _filtersMenu->actions().at(n - 2);
        _filtersMenu->removeAction(item);
    }
}

// Fills one group, or takes its item out of the compositions submenu when the group has no
// compositions. Groups without an item in the menu are skipped, not created.
void ZVFiltersController::setupQCMenu(const CompositionGroup& group)
{
    QAction* compositions = itemWithTag(6020);
    QMenu* compositionsMenu = compositions ? compositions->menu() : nullptr;
    if (!compositionsMenu)
        return;
    QAction* groupItem = nullptr;
    for (QAction* item : compositionsMenu->actions()) {
        if (ZVMainMenu::tagOfItem(item) == group.tag)
            groupItem = item;
    }
    ZVQCCompositionsManager* host = compositionsHost();
    const QStringList withParameters = (host->*group.withParameters)();
    const QStringList withoutParameters = (host->*group.withoutParameters)();
    if (withParameters.isEmpty() && withoutParameters.isEmpty()) {
        if (groupItem)
            compositionsMenu->removeAction(groupItem);
        return;
    }
    if (!groupItem)
        return;

    // The group item is its submenu's own action: the submenu is refilled,
    // not replaced, and keeps the item's title (a menu's title is its item's).
    QMenu* menu = groupItem->menu();
    if (!menu) {
        menu = new QMenu(ZVLocalizedString(group.title), compositionsMenu);
        groupItem->setMenu(menu);
    }
    // Emptied before filling, so that items from the menu's first state do not stay beside the new
    // ones.
    removeItemsFromMenu(menu);
    const auto addItems = [&](const QStringList& identifiers, bool withPalette) {
        // The map brings together compositions with equal titles, leaving one item for each title.
        // Compositions for which the host has no title are dropped.
        std::map<QString, QString> titles;
        for (const QString& identifier : identifiers) {
            const QString title = host->titleOfCompositionWithID(identifier);
            if (!title.isEmpty())
                titles[title] = identifier;
        }
        for (const QString& title : sortedTitles(titles)) {
            // The id is asked from the host again by title, so for a shared title the item takes
            // the one the host answers. A title without an id gets no item.
            const QString identifier = host->IDofCompositionWithTitle(title);
            if (identifier.isEmpty())
                continue;
            QAction* item = menu->addAction(withPalette ? title + "..." : title);
            // The two actions differ in whether a palette opens. Both read the id from the item's
            // data, so it must be set on either kind.
            item->setProperty(ActionProperty, withPalette ? QStringLiteral("filter_QCCompositionAction:")
                                                          : QStringLiteral("filter_QCCompositionAction_withoutPalette:"));
            ZVMainMenu::setTagOfItem(item, LeopardItemTag);
            item->setData(identifier);
            connect(item, &QAction::triggered, this, [this, item] { performItem(item); });
        }
    };
    addItems(withParameters, true);
    if (!withParameters.isEmpty() && !withoutParameters.isEmpty())
        menu->addSeparator();
    addItems(withoutParameters, false);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateSubmenu(menu); });
}

// Runs each time the submenu opens, since the open document and the selected layers may have
// changed since the last time. Separators and nested submenus keep their state.
void ZVFiltersController::validateSubmenu(QMenu* menu)
{
    for (QAction* item : menu->actions()) {
        if (item->isSeparator() || item->menu())
            continue;
        // An engine filter whose palette is not built yet opens nothing: its item stays off.
        const QString action = item->property(ActionProperty).toString();
        // The three general actions serve many filters, so for them this first answer is replaced
        // by a check on the manager class that would handle the item.
        bool opens = !actionLacksManager(action);
        if (action == QLatin1String("filter_customImageUnitAction:"))
            opens = ZVFilterManager::isClassRegistered(customImageUnitManagerClass(item->data().toString()));
        else if (action == QLatin1String("filter_QCCompositionAction:"))
            opens = ZVFilterManager::isClassRegistered(QStringLiteral("ZVQCCompositionsController"));
        else if (action == QLatin1String("filter_QCCompositionAction_withoutPalette:"))
            opens = ZVFilterManager::isClassRegistered(QStringLiteral("ZVPalleteLessFiltersManager"));
        // Both conditions must hold: a manager exists for the item, and the document can be edited
        // now. The document is not examined when the manager is missing.
        item->setEnabled(opens && validateMenuItem(item));
    }
}

// The item is not looked at, so the answer is the same for the whole menu; what differs between
// items is decided in validateSubmenu.
bool ZVFiltersController::validateMenuItem(QAction*)
{
    if (!ZVLayerEditor::hasBitmapLayerToEdit())
        return false;
    // The cast gives null both when no document is open and when the current one is of another
    // type; either way the items go off.
    const auto* document = dynamic_cast<ZVDocument*>(ZVApplication::currentDocument());
    if (!document)
        return false;
    const ZVDocumentWindowController* windowController = document->mainWindowController();
    const ZVDocumentCanvasView* view = windowController ? windowController->mainView() : nullptr;
    // A document without a window or view skips these checks and is judged by its layers alone.
    // With a view, a crop or a save for web in progress blocks the filters.
    if (view) {
        if (view->hasCropInProgress() || view->isSaveForWebInProgress())
            return false;
        const ZVDocumentViewInterfaceController* chain = view->viewInterfaceController();
        if (chain && chain->shouldDisableEditingMenuItems())
            return false;
    }
    // At least one layer must be selected, on top of there being a bitmap layer to edit.
    return !ZVShellService<ZVShellLayers>::shared().selectedLayers().empty();
}
