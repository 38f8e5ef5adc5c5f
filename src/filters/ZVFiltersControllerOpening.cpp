// Opening and applying filters: the menu actions, the layer check with its
// prompt to turn a text layer into pixels, the manager cache and the Image
// menu.

#include "filters/ZVFiltersController.h"

#include "app/ZVApplication.h"
#include "app/ZVMainMenu.h"
#include "ci/Filter.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "controls/ZVPlatformButton.h"
#include "document/ZVDocument.h"
#include "filters/ZVQCCompositionsManager.h"
#include "model/IMBitmapLayer.h"
#include "platform/LocalizedString.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace {

// Undone on every way out of the scope.
class DocumentHold {
public:
    // Fills the slot for the length of a scope. The destructor writes null and does not bring back
    // an earlier value, so a hold opened inside another on the same slot would leave the outer
    // scope with null as soon as the inner one ends.
    DocumentHold(ZVDocument*& slot, ZVDocument* document) : m_slot(slot) { m_slot = document; }
    ~DocumentHold() { m_slot = nullptr; }
    // A copy would clear the slot when it dies, while the first hold is still meant to be in
    // force.
    DocumentHold(const DocumentHold&) = delete;
    DocumentHold& operator=(const DocumentHold&) = delete;

private:
    // A reference to the controller's own member, not a copy of the pointer, so the controller has
    // to outlive the hold.
    ZVDocument*& m_slot;
};

// One row of the Image menu. Key_unknown means that no key text is put behind the title.
struct ImageMenuItem {
    const char* action;
    const char* title;
    // Key position with Control, Option and Command; the document window serves it.
    Qt::Key key = Qt::Key_unknown;
    bool separatorBefore = false;
};

// In the order of the action table. "Replace Color " opens nothing and has no
// item.
const std::vector<ImageMenuItem>& imageMenuItems()
{
    // Position matters: installImageMenu numbers the rows as it goes, separators not counted, so
    // "Levels..." gets tag 4001, "Auto Levels" 4016 and "Desaturate" 4022. A row put in the middle
    // shifts the tag of each row below it. Each action here must also be in filterActions(), or
    // validateImageMenu keeps its item disabled.
    static const std::vector<ImageMenuItem> items{
        {"image_Levels:", "Levels..."},
        {"image_brightnessAndContrast:", "Brightness And Contrast..."},
        {"image_hueAndSaturation:", "Hue And Saturation (Basic)..."},
        {"image_newHueAndSaturation:", "Hue And Saturation...", Qt::Key_Y},
        {"image_newColorize:", "Colorize...", Qt::Key_C},
        {"image_channelMixer:", "Channel Mixer..."},
        {"image_exposure:", "Exposure..."},
        {"image_posterize:", "Posterize..."},
        {"image_ShadowHighlights:", "Shadow / Highlight...", Qt::Key_H},
        {"image_newReplaceColor:", "Replace Color...", Qt::Key_X},
        {"image_colorize:", "Colorize (Basic)..."},
        {"image_threshold:", "Threshold..."},
        {"image_colorBalance:", "Color Balance..."},
        {"image_curves:", "Curves..."},
        {"image_selectColor:", "Select Color...", Qt::Key_S},
        {"image_AutoLevels:", "Auto Levels", Qt::Key_unknown, true},
        {"image_Enhance:", "Auto Enhance"},
        {"image_AutoContrast:", "Auto Contrast"},
        {"image_AutoColor:", "Auto Color"},
        {"image_invert:", "Invert", Qt::Key_unknown, true},
        {"image_equalize:", "Equalize"},
        {"image_desaturate:", "Desaturate"},
    };
    return items;
}

// No computation is specified behind them; enabled, they would report
// success for nothing.
bool isUnspecifiedAutoAdjustment(const QString& action)
{
    // "image_Enhance:" is not in this list, so "Auto Enhance" is enabled or disabled by the
    // ordinary checks.
    return action == QLatin1String("image_AutoLevels:") || action == QLatin1String("image_AutoContrast:")
        || action == QLatin1String("image_AutoColor:");
}

// Exact, case-sensitive search by action. The pointer goes into a static table and stays valid for
// the rest of the run; null means the action is not in the table, as with the generated items'
// actions, which perform handles before it gets here.
const ZVFiltersController::FilterAction* actionNamed(const QString& action)
{
    for (const ZVFiltersController::FilterAction& entry : ZVFiltersController::filterActions()) {
        if (action == QLatin1String(entry.action))
            return &entry;
    }
    return nullptr;
}

} // namespace

const std::vector<ZVFiltersController::FilterAction>& ZVFiltersController::filterActions()
{
    // Several actions may share one filter id: "image_posterize:" and "filter_coleff_posterize:"
    // both lead to "Posterize". The trailing space in "Hue And Saturation ", "Replace Color " and
    // "Colorize " is part of the id and tells it from the id without the space, so trimming these
    // strings would open the other filter. The last field picks showPalleteOfFilter or
    // applyPalleteLessFilter in perform.
    static const std::vector<FilterAction> actions{
        // The adjustments.
        {"image_Levels:", "Levels", true},
        {"image_brightnessAndContrast:", "Brightness And Contrast", true},
        {"image_hueAndSaturation:", "Hue And Saturation ", true},
        {"image_newHueAndSaturation:", "Hue And Saturation", true},
        {"image_newColorize:", "Colorize", true},
        {"image_channelMixer:", "Channel Mixer", true},
        {"image_exposure:", "Exposure", true},
        {"image_posterize:", "Posterize", true},
        {"image_ShadowHighlights:", "Shadow / Highlight", true},
        {"image_ReplaceColor:", "Replace Color ", true},
        {"image_newReplaceColor:", "Replace Color", true},
        {"image_colorize:", "Colorize ", true},
        {"image_threshold:", "Threshold", true},
        {"image_colorBalance:", "Color Balance", true},
        {"image_curves:", "Curves", true},
        {"image_selectColor:", "Select Color", true},
        {"filter_coleff_posterize:", "Posterize", true},
        // Without a palette.
        {"image_AutoLevels:", "Auto Levels", false},
        {"image_Enhance:", "Auto Enhance", false},
        {"image_AutoContrast:", "Auto Contrast", false},
        {"image_AutoColor:", "Auto Color", false},
        {"image_invert:", "Invert", false},
        {"image_equalize:", "Equalize", false},
        {"image_desaturate:", "Desaturate", false},
        {"filter_blur_median:", "Blur Median", false},
        {"filter_coleff_invert:", "Invert", false},
        {"filter_coleff_falseColor:", "False Color", false},
        {"filter_coleff_maskToAlpha:", "Mask To Alpha", false},
        {"filter_stylize_comicEffect:", "Comic Effect", false},
        {"filter_generator_constantColor:", "Constant Color", false},
        {"filter_generator_randomGenerator:", "Random Generator", false},
        // Distortion.
        {"filter_distortion_bump:", "Bump Distortion", true},
        {"filter_distortion_CircleSplash:", "Circle Splash Distortion", true},
        {"filter_distortion_CircularWrap:", "Circular Wrap Distortion", true},
        {"filter_distortion_Displacement:", "Displacement Distortion", true},
        {"filter_distortion_Glass:", "Glass Distortion", true},
        {"filter_distortion_Hole:", "Hole Distortion", true},
        {"filter_distortion_Pinch:", "Pinch Distortion", true},
        {"filter_distortion_TorusLens:", "Torus Lens Distortion", true},
        {"filter_distortion_Twirl:", "Twirl Distortion", true},
        {"filter_distortion_Vortex:", "Vortex Distortion", true},
        {"filter_distortion_LinearBump:", "Linear Bump Distortion", true},
        {"filter_distortion_glassLozenge:", "Glass Lozenge Distortion", true},
        // Blur.
        {"gaussianBlur:", "Gaussian Blur", true},
        {"filter_blur_motion:", "Motion Blur", true},
        {"filter_blur_noiseReduction:", "Noise Reduction", true},
        {"filter_blur_zoom:", "Zoom Blur", true},
        {"filter_blur_box:", "Box Blur", true},
        {"filter_blur_disc:", "Disc Blur", true},
        // Sharpen.
        {"filter_sharpen_sharpenLuminance:", "Sharpen Luminance", true},
        {"filter_sharpen_unsharpMask:", "Unsharp Mask", true},
        // Colour effect.
        {"filter_coleff_colormap:", "Color Map", true},
        {"filter_coleff_monochrome:", "Color Monochrome", true},
        {"filter_coleff_sepia:", "Sepia Tone", true},
        {"filter_coleff_gamma:", "Gamma Adjust", true},
        // Stylize.
        {"filter_stylize_bloom:", "Bloom", true},
        {"filter_stylize_crystallize:", "Crystallize", true},
        {"filter_stylize_pixellate:", "Pixellate", true},
        {"filter_stylize_pointillize:", "Pointillize", true},
        {"filter_stylize_edges:", "Edges", true},
        {"filter_stylize_edgeWork:", "Edge Work", true},
        {"filter_stylize_gloom:", "Gloom", true},
        {"filter_stylize_hffm:", "Height Field From Mask", true},
        {"filter_stylize_shadedmaterial:", "Shaded Material", true},
        {"filter_stylize_blendwithmask:", "Blend With Mask", true},
        {"filter_stylize_reflection:", "Reflection", true},
        {"filter_stylize_hexagonalPixellate:", "Hexagonal Pixellate", true},
        {"filter_stylize_lineOverlay:", "Line Overlay", true},
        {"filter_stylize_spotColor:", "Spot Color", true},
        {"filter_stylize_spotLight:", "Spot Light", true},
        // Generator.
        {"filter_generator_checkerboard:", "Checkerboard", true},
        {"filter_generator_lenticularHalo:", "Lenticular Halo", true},
        {"filter_generator_starShine:", "Star Shine", true},
        {"filter_generator_stripes:", "Stripes", true},
        {"filter_generator_sunbeams:", "Sunbeams", true},
        {"filter_generator_clouds:", "Clouds", true},
        {"filter_generator_noise:", "Noise", true},
        // Halftone.
        {"filter_halftone_circularScreen:", "Circular Screen", true},
        {"filter_halftone_cmykHalftone:", "CMYK Halftone", true},
        {"filter_halftone_dotScreen:", "Dot Screen", true},
        {"filter_halftone_hatchedScreen:", "Hatched Screen", true},
        {"filter_halftone_lineScreen:", "Line Screen", true},
        // Tile.
        {"filter_tile_affineClamp:", "Affine Clamp", true},
        {"filter_tile_affineTile:", "Affine Tile", true},
        {"filter_tile_kaleidoscope:", "Kaleidoscope", true},
        {"filter_tile_opTile:", "Op Tile", true},
        {"filter_tile_parallelogram:", "Parallelogram Tile", true},
        {"filter_tile_perspective:", "Perspective Tile", true},
        {"filter_tile_triangle:", "Triangle Tile", true},
        {"filter_tile_eightfold:", "Eightfold Reflected Tile", true},
        {"filter_tile_fourfold:", "Fourfold Reflected Tile", true},
        {"filter_tile_fourfoldrot:", "Fourfold Rotated Tile", true},
        {"filter_tile_fourfoldtrans:", "Fourfold Translated Tile", true},
        {"filter_tile_gliderefl:", "Glide Reflected Tile", true},
        {"filter_tile_sixfoldrefl:", "Sixfold Reflected Tile", true},
        {"filter_tile_sixfoldrot:", "Sixfold Rotated Tile", true},
        {"filter_tile_twelvefoldrefl:", "Twelvefold Reflected Tile", true},
        // Transition.
        {"filter_transition_copymachine:", "Copy Machine", true},
        {"filter_transition_desintwithmask:", "Disintegrate with Mask", true},
        {"filter_transition_dissolve:", "Dissolve", true},
        {"filter_transition_flash:", "Flash", true},
        {"filter_transition_mod:", "Mod", true},
        {"filter_transition_pagecurl:", "Page Curl", true},
        {"filter_transition_ripple:", "Ripple", true},
        {"filter_transition_swipe:", "Swipe", true},
        {"filter_transition_barsswipe:", "Bars Swipe", true},
    };
    return actions;
}

void ZVFiltersController::perform(const QString& action, const QVariant& representedObject, const QString& title)
{
    // The generated items' actions come first because they are not in the action table; what they
    // open is told by the represented object. For a table action, further down, the represented
    // object and the title play no part.
    if (action == QLatin1String("filter_customImageUnitAction:"))
        return applyCustomImageUnitWithName(representedObject.toString());
    if (action == QLatin1String("filter_QCCompositionAction:")
        || action == QLatin1String("filter_QCCompositionAction_withoutPalette:")) {
        const QString identifier = representedObject.toString();
        // The suffix added below has to agree with applyCompositionWithID, which cuts three
        // characters from a palette title: "Ripple" becomes "Ripple..." here and "Ripple" again as
        // the undo name. Only a null title is looked up at the host; an empty but non-null one is
        // kept.
        const bool withPalette = action == QLatin1String("filter_QCCompositionAction:");
        // Without its item, the title its item would have.
        const QString named = !title.isNull() ? title
                                              : compositionsHost()->titleOfCompositionWithID(identifier)
                                                    + (withPalette ? "..." : "");
        return applyCompositionWithID(identifier, named, withPalette);
    }
    const FilterAction* entry = actionNamed(action);
    if (!entry)
        return;
    const QString filterID = QString::fromLatin1(entry->filterID);
    entry->hasPalette ? showPalleteOfFilter(filterID) : applyPalleteLessFilter(filterID);
}

void ZVFiltersController::showPalleteOfFilter(const QString& filterID) { openFilter(filterID, true); }

void ZVFiltersController::applyPalleteLessFilter(const QString& filterID) { openFilter(filterID, false); }

const ZVFiltersController::RegistryEntry* ZVFiltersController::registryEntryForFilterID(const QString& filterID) const
{
    // Upper and lower case are ignored, but spaces count: "gaussian blur" finds "Gaussian Blur",
    // while "Colorize " does not find "Colorize". If two entries differ only in case, the first
    // one wins. The result points into _filters and is good only until that vector changes.
    const QString wanted = filterID.toLower();
    for (const RegistryEntry& entry : _filters) {
        if (entry.id.toLower() == wanted)
            return &entry;
    }
    return nullptr;
}

bool ZVFiltersController::actionHasManager(const QString& action) const
{
    const FilterAction* entry = actionNamed(action);
    // Three things must hold: the action is in the table, its id is in the registry, and the
    // registered class says that it opens that id. A failed step gives false. The class is asked
    // with the registry's spelling of the id, not the table's.
    const RegistryEntry* registered = entry ? registryEntryForFilterID(QString::fromLatin1(entry->filterID)) : nullptr;
    return registered && ZVFilterManager::classOpensFilter(registered->className, registered->id);
}

bool ZVFiltersController::actionLacksManager(const QString& action) const
{
    // Not the plain opposite of actionHasManager: for an action outside the table, such as
    // "filter_QCCompositionAction:", both answer false. That way a generated item is not taken for
    // a filter without a manager.
    return actionNamed(action) && !actionHasManager(action);
}

ZVFilterManager* ZVFiltersController::filterManagerOfClass(const QString& className) const
{
    // The pointer handed out stays valid while further managers are added, since the vector moves
    // the unique_ptrs and not the managers. releaseFilterManagers ends its life.
    for (const auto& [name, manager] : _filterManagers) {
        if (name == className)
            return manager.get();
    }
    return nullptr;
}

void ZVFiltersController::openFilter(const QString& filterID, bool withPalette)
{
    // Taken before the layer check, so the document stays the one that was current at the start
    // even while the rasterize prompt runs its modal loop. It is null when the current document is
    // no ZVDocument, and opening still goes on. Once this method returns, filteredDocument() is
    // null again, so a manager that needs the document later has to take it during the call below.
    const DocumentHold hold(_filterDocument, dynamic_cast<ZVDocument*>(ZVApplication::currentDocument()));
    const RegistryEntry* entry = registryEntryForFilterID(filterID);
    if (!entry)
        return;
    // The entry may not outlive a rebuilt registry; the name does.
    const QString className = entry->className;
    // A text layer is not turned into pixels for a filter that cannot run.
    if ((!filterManagerOfClass(className) && !ZVFilterManager::isClassRegistered(className))
        || !selectedLayerCanTakeFilter())
        return;
    // From here on the text layer may already be pixels, which is why the class was checked first
    // and the layer last.
    ZVFilterManager* manager = managerOfClassMadeWhenMissing(className, withPalette);
    if (!manager)
        return;
    // Set before the manager is called, so that the name is already in place when the manager
    // applies the filter during the call.
    setUndoLastName(localizedNameForFilterID(filterID));
    withPalette ? manager->showPalleteForFilter(filterID) : manager->applyFilter(filterID);
}

ZVFilterManager* ZVFiltersController::managerOfClassMadeWhenMissing(const QString& className, bool withPalette)
{
    // A cached manager is returned as it is: withPalette is looked at only when a new one is made,
    // and loadNib is not called a second time.
    if (ZVFilterManager* manager = filterManagerOfClass(className))
        return manager;
    std::unique_ptr<ZVFilterManager> made = ZVFilterManager::createManagerOfClass(className);
    if (!made)
        return nullptr;
    // The panels are loaded before the manager goes into the cache, so filterManagerOfClass does
    // not find it half prepared.
    if (withPalette)
        made->loadNib();
    // The raw pointer is taken before the move, because made is null afterwards. The cache is the
    // owner; callers just borrow.
    ZVFilterManager* manager = made.get();
    _filterManagers.emplace_back(className, std::move(made));
    return manager;
}

// Image Units.

QString ZVFiltersController::customImageUnitManagerClass(const QString& filterName)
{
    // The filter is made here just to see whether it has parameters and is dropped on return. An
    // unknown name gives an empty class name, on which applyCustomImageUnitWithName stops.
    const auto filter = ci::Filter::filterWithName(filterName);
    if (!filter)
        return {};
    return hasFilterParameters(*filter) ? QStringLiteral("ZVCustomUnitsManager")
                                        : QStringLiteral("ZVPalleteLessFiltersManager");
}

void ZVFiltersController::performItem(QAction* item)
{
    // Passes all three parts of the item; a table action uses the first alone, an Image Unit the
    // first two, a composition all of them.
    if (item)
        perform(item->property(ActionProperty).toString(), item->data(), item->text());
}

void ZVFiltersController::filter_customImageUnitAction(QAction* item)
{
    if (item)
        applyCustomImageUnitWithName(item->data().toString());
}

void ZVFiltersController::filter_QCCompositionAction(QAction* item)
{
    if (item)
        applyCompositionWithID(item->data().toString(), item->text(), true);
}

void ZVFiltersController::filter_QCCompositionAction_withoutPalette(QAction* item)
{
    // The title goes on whole here. With the palette flag set, applyCompositionWithID would take
    // its last three letters off.
    if (item)
        applyCompositionWithID(item->data().toString(), item->text(), false);
}

void ZVFiltersController::applyCompositionWithID(const QString& identifier, const QString& title, bool withPalette)
{
    const DocumentHold hold(_filterDocument, dynamic_cast<ZVDocument*>(ZVApplication::currentDocument()));
    // Compositions without parameters share the manager class with Image Units without parameters,
    // so both use the same cached object.
    const QString className =
        withPalette ? QStringLiteral("ZVQCCompositionsController") : QStringLiteral("ZVPalleteLessFiltersManager");
    // The cheap tests stand before selectedLayerCanTakeFilter, which may ask the user and turn the
    // layer into pixels. An empty identifier or a class that cannot be made must end the call
    // before that.
    if (identifier.isEmpty() || (!filterManagerOfClass(className) && !ZVFilterManager::isClassRegistered(className))
        || !selectedLayerCanTakeFilter())
        return;
    // The undo name set below loses three characters with a palette: "Ripple..." gives "Ripple".
    // The length is capped by the title's own, so a title of two characters gives an empty name.
    // The cut does not look at what the characters are, so callers must pass a palette title with
    // its "...".
    ZVFilterManager* manager = managerOfClassMadeWhenMissing(className, withPalette);
    if (!manager)
        return;
    // A palette's item ends with "...".
    setUndoLastName(withPalette ? title.chopped(std::min<qsizetype>(3, title.size())) : title);
    if (withPalette) {
        manager->showPalleteForFilter(identifier);
    } else {
        // The same manager is also handed engine filter names by applyCustomImageUnitWithName. The
        // flag is set before applyFilter so that it already holds while the identifier is being
        // handled.
        manager->setIsQCC(true);
        manager->applyFilter(identifier);
    }
}

// Repeating the last filter.

void ZVFiltersController::applyLastFilterInfo(const QVariantMap& info, const QString& managerClass)
{
    // Looks in the cache and makes nothing, so with no earlier use of the class there is nothing
    // to repeat. Empty info or an empty class name ends the same way.
    ZVFilterManager* manager = info.isEmpty() || managerClass.isEmpty() ? nullptr : filterManagerOfClass(managerClass);
    if (!manager)
        return;
    auto* document = dynamic_cast<ZVDocument*>(ZVApplication::currentDocument());
    {
        // The inner block ends the hold before the tip animation starts, so filteredDocument() is
        // null by then. If the layer check refuses, the method returns from inside the block and
        // no tip is shown.
        const DocumentHold hold(_filterDocument, document);
        if (!selectedLayerCanTakeFilter())
            return;
        // The undo name is the general "Last Filter", not the name of the filter repeated, and
        // matches the text of the tip.
        setUndoLastName(ZVLocalizedString("Last Filter"));
        manager->applyLastFilterInfo(info);
    }
    if (document)
        ZVShellService<ZVShellActionTips>::shared().startAnimationWithZVDocument(document,
                                                                                 ZVLocalizedString("Last Filter"));
}

void ZVFiltersController::applyCustomImageUnitWithName(const QString& filterName)
{
    const DocumentHold hold(_filterDocument, dynamic_cast<ZVDocument*>(ZVApplication::currentDocument()));
    // The class is worked out anew from the filter on each call, so the item need not say whether
    // a palette is wanted.
    const QString className = customImageUnitManagerClass(filterName);
    if (className.isEmpty() || (!filterManagerOfClass(className) && !ZVFilterManager::isClassRegistered(className))
        || !selectedLayerCanTakeFilter())
        return;
    // Has to agree with customImageUnitManagerClass: the class name is the one sign of whether the
    // filter has parameters. Renaming the class in one place alone would send such filters to
    // applyFilter without a palette.
    const bool withPalette = className == QLatin1String("ZVCustomUnitsManager");
    ZVFilterManager* manager = managerOfClassMadeWhenMissing(className, withPalette);
    if (!manager)
        return;
    // The filter's localized display name, through the same string table.
    const ci::FilterDescription* attributes = ci::Filter::attributesForFilterName(filterName);
    setUndoLastName(localizedNameForFilterID(attributes && !attributes->displayName.isEmpty() ? attributes->displayName
                                                                                               : filterName));
    // The manager gets the engine filter name; the display name serves the undo name alone.
    withPalette ? manager->showPalleteForFilter(filterName) : manager->applyFilter(filterName);
}

// The layer check.

bool ZVFiltersController::selectedLayerCanTakeFilter()
{
    // More than a question: on the way to true it may show the alert and rasterize the layer.
    // Callers therefore put it last among their conditions. An empty selection answers false.
    ZVShellLayers& layers = ZVShellService<ZVShellLayers>::shared();
    const ZVLayerList selected = layers.selectedLayersForEditingWithMasksFiltered();
    if (selected.empty())
        return false;
    // The first selected layer decides for the whole selection, and it is the one that gets
    // rasterized. The local list holds on to it while the alert runs its modal loop, even if the
    // selection changes meanwhile.
    const std::shared_ptr<IMBaseLayer>& layer = selected.front();
    // May be null. A text layer that is no IMBitmapLayer counts as not rasterized, and the mask
    // exception below cannot apply to it.
    const auto* bitmap = dynamic_cast<const IMBitmapLayer*>(layer.get());
    const bool unrasterizedText = layer->isTextLayer() && !(bitmap && bitmap->TT_isRasterized());
    // A mask being edited takes the filter; the text stays as it is.
    if (!unrasterizedText || (bitmap && bitmap->hasLayerMask() && bitmap->isEditingMask()))
        return true;

    // A stored "do not ask again" stands for a yes, so the text layer is then converted without a
    // prompt.
    const bool rasterize = platform::UserDefaults::standardUserDefaults().boolForKey(DoNotAskToRasterizeKey)
                               ? true
                               : runRasterizeAlert();
    if (!rasterize)
        return false;
    layers.TT_rasterizeTextLayers({layer});
    return true;
}

bool ZVFiltersController::runRasterizeAlert()
{
    // Cleared before each run because the member keeps the last answer. After an OK, closing the
    // next alert without a button would otherwise count as another OK.
    _TT_rasterizeAlert_rasterizeOK = false;
    ZVApplication* application = ZVApplication::sharedApplication();
    // Without an application there is no modal loop to wait for an answer, so the filter is not
    // applied.
    if (!application)
        return false;
    makeRasterizeAlertPanel();
    // The panel is reused, so a tick left from an earlier, cancelled alert has to be taken off.
    _TT_rasterizeAlertDoNotShowButton->setState(ZVOffState);
    _TT_rasterizeAlertPanel->makeKeyAndOrderFront();
    // Blocks until one of the two button actions calls abortModal or the loop ends in another way.
    // The answer comes back through _TT_rasterizeAlert_rasterizeOK, not through a return value.
    application->runModalForWindow(_TT_rasterizeAlertPanel);
    // Closed otherwise than by its buttons: no answer is a Cancel.
    if (_TT_rasterizeAlertPanel && _TT_rasterizeAlertPanel->isVisible())
        _TT_rasterizeAlertPanel->orderOut();
    return _TT_rasterizeAlert_rasterizeOK;
}

void ZVFiltersController::TT_rasterizeAlertAction_OK()
{
    // runRasterizeAlert reads this flag once the modal loop has ended, so it must be set by then.
    _TT_rasterizeAlert_rasterizeOK = true;
    const bool doNotAsk = _TT_rasterizeAlertDoNotShowButton && _TT_rasterizeAlertDoNotShowButton->state() == ZVOnState;
    // Written on OK alone, with false as well as true. Cancel leaves the setting as it was: a tick
    // there would otherwise be stored and read as a yes the next time.
    platform::UserDefaults::standardUserDefaults().setBool(doNotAsk, DoNotAskToRasterizeKey);
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->abortModal();
    if (_TT_rasterizeAlertPanel)
        _TT_rasterizeAlertPanel->orderOut();
}

void ZVFiltersController::TT_rasterizeAlertAction_Cancel()
{
    // Both buttons end the loop in the same way; this flag is what tells them apart.
    _TT_rasterizeAlert_rasterizeOK = false;
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->abortModal();
    if (_TT_rasterizeAlertPanel)
        _TT_rasterizeAlertPanel->orderOut();
}

void ZVFiltersController::makeRasterizeAlertPanel()
{
    // Built on first use and kept. The QPointer turns null if the panel is destroyed, and the next
    // alert then builds a new one.
    if (_TT_rasterizeAlertPanel)
        return;
    constexpr int width = 380;
    constexpr int height = 124;
    auto* panel = new UmbraPanel(platform::Rect(0, 0, width, height), UmbraTitledWindowMask);
    panel->setObjectName(QStringLiteral("rasterizeTextLayerAlert"));
    panel->setTitle(ZVLocalizedString("Text Layer"));
    panel->hide();
    QWidget* view = panel->contentView();

    auto* message = new QLabel(ZVLocalizedString("The text layer must be converted into pixels before the filter "
                                                 "is applied. Its text will no longer be editable."),
                               view);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    message->setGeometry(16, 28, width - 32, 40);
    message->setStyleSheet(QStringLiteral("color: white; font-size: 11px;"));

    auto* doNotAsk = new ZVPlatformButton(view);
    doNotAsk->setObjectName(QStringLiteral("doNotAsk"));
    doNotAsk->setButtonType(ZVSwitchButton);
    doNotAsk->setBezelStyle(ZVRegularSquareBezelStyle);
    doNotAsk->setTitle(ZVLocalizedString("Do not ask again"));
    // The dark cell is made from the button's present cell, so type, bezel and title are set
    // before this line.
    doNotAsk->setCell(UmbraButton::darkCellCopyingSettings(*doNotAsk->buttonCell(), true));
    doNotAsk->setGeometry(16, height - 30, 150, 19);

    // Lays out one button of the bottom row at y = 124 - 32 = 92. With a width of 84, Cancel
    // covers x 188 to 272 and OK 280 to 364, which leaves 8 between them and 16 to the right edge.
    // A new panel width moves both.
    const auto button = [view](const char* name, const QString& title, int x, std::function<void()> act) {
        auto* made = new UmbraButton(view);
        made->setObjectName(QLatin1String(name));
        made->setTitle(title);
        made->setGeometry(x, height - 32, 84, 20);
        made->setAction([act = std::move(act)](QWidget*) { act(); });
        return made;
    };
    UmbraButton* cancel = button("cancel", ZVLocalizedString("Cancel"), width - 192, [this] {
        TT_rasterizeAlertAction_Cancel();
    });
    button("ok", ZVLocalizedString("OK"), width - 100, [this] { TT_rasterizeAlertAction_OK(); });
    panel->setCancelButtonOutlet(cancel);

    _TT_rasterizeAlertPanel = panel;
    _TT_rasterizeAlertDoNotShowButton = doNotAsk;
}

// The Image menu.

QMenu* ZVFiltersController::installImageMenu(QMenuBar* menuBar)
{
    if (!menuBar)
        return nullptr;
    // Stays null when there is no item tagged 3000 or when it is the last one; insertMenu then
    // puts the Image menu at the end of the bar.
    QAction* after = nullptr;
    QMenu* menu = nullptr;
    const QList<QAction*> menus = menuBar->actions();
    for (qsizetype i = 0; i < menus.size(); ++i) {
        if (ZVMainMenu::tagOfItem(menus[i]) == ImageMenuTag)
            menu = menus[i]->menu();
        if (ZVMainMenu::tagOfItem(menus[i]) == 3000 && i + 1 < menus.size())
            after = menus[i + 1];
    }
    // A menu already filled by an earlier call is returned untouched. Going on would add the items
    // and the aboutToShow connection a second time. A menu with the tag that is not yet _imageMenu
    // goes on and gets the adjustments put in front of its own items.
    if (menu && _imageMenu == menu)
        return menu;
    if (!menu) {
        menu = new QMenu(ZVLocalizedString("Image"), menuBar);
        ZVMainMenu::setTagOfItem(menu->menuAction(), ImageMenuTag);
        menuBar->insertMenu(after, menu);
    }
    // The adjustments come first; the main menu's own items (the canvas
    // turns and mirrors) stay below them.
    QAction* before = menu->actions().isEmpty() ? nullptr : menu->actions().first();

    // Raised before each use, so the first item gets 4001 and 4000 stays the tag of the menu
    // itself.
    int tag = ImageMenuTag;
    for (const ImageMenuItem& entry : imageMenuItems()) {
        // Each insertion goes in front of the same action, so the rows keep the table's order.
        // With an empty menu that action is null, and insertAction appends.
        if (entry.separatorBefore) {
            QAction* separator = new QAction(menu);
            separator->setSeparator(true);
            menu->insertAction(before, separator);
        }
        // The key text follows a tab, which makes Qt draw it in the shortcut column. No shortcut
        // is set on the action, so the menu itself does not react to the keys. The text thus holds
        // more than the title and is not passed on when the item is triggered.
        QString title = ZVLocalizedString(entry.title);
        if (entry.key != Qt::Key_unknown)
            title += QLatin1Char('\t')
                     + QKeySequence(Qt::META | Qt::ALT | Qt::CTRL | entry.key).toString(QKeySequence::NativeText);
        QAction* item = new QAction(title, menu);
        menu->insertAction(before, item);
        ZVMainMenu::setTagOfItem(item, ++tag);
        item->setProperty(ActionProperty, QString::fromLatin1(entry.action));
        // With the controller as context object, Qt drops the connection when either the
        // controller or the item goes away.
        connect(item, &QAction::triggered, this,
                [this, item] { perform(item->property(ActionProperty).toString()); });
    }
    // Parts the adjustments from the items the menu had before; a newly made menu has none and
    // needs no line.
    if (before)
        menu->insertSeparator(before);
    connect(menu, &QMenu::aboutToShow, this, [this] { validateImageMenu(); });
    // Must come before the first validation, which returns at once while _imageMenu is null. That
    // first run gives the items their state before the menu is ever opened.
    _imageMenu = menu;
    validateImageMenu();
    return menu;
}

void ZVFiltersController::validateImageMenu()
{
    if (!_imageMenu)
        return;
    // While a modal dialog is up, the adjustments are disabled, so that a second filter is not
    // started from this menu underneath it.
    const bool modalDialogIsUp = QApplication::activeModalWidget() != nullptr;
    for (QAction* item : _imageMenu->actions()) {
        // The main menu's own items validate themselves.
        if (item->isSeparator() || !item->property(ActionProperty).isValid())
            continue;
        const QString action = item->property(ActionProperty).toString();
        // The conditions are tried from left to right, and validateMenuItem is asked only when the
        // others hold. "Auto Levels" therefore stays disabled even if a manager for it is
        // registered.
        item->setEnabled(!modalDialogIsUp && actionHasManager(action) && !isUnspecifiedAutoAdjustment(action)
                         && validateMenuItem(item));
    }
}
