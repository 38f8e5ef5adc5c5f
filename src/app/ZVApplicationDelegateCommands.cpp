// The delegate's menu commands, their validation by tag, the last filter,
// context help and the maker's web pages.
#include "app/ZVApplicationDelegate.h"

#include "app/ZVDocumentController.h"
#include "app/ZVMainMenu.h"
#include "app/ZVPalettesController.h"
#include "app/ZVPreferencesController.h"
#include "app/ZVShellServices.h"
#include "app/ZVWelcomeController.h"
#include "app/ZVUpdateManager.h"
#include "model/IMBaseLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMLayerProtocols.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QTimer>
#include <QHash>
#include <QMessageBox>
#include <QMimeData>

#include <algorithm>

namespace {

ZVShellLayers& layers() { return ZVShellService<ZVShellLayers>::shared(); }

// Empty until setURLOpener fills it; while it is empty, pages go to the desktop's own browser.
ZVApplicationDelegate::URLOpener& urlOpener()
{
    static ZVApplicationDelegate::URLOpener opener;
    return opener;
}

// One row for each palette a Window item shows or hides. The action finds the row when the command
// runs and the tag finds it during validation, so both must agree with what the menu item carries.
struct PaletteItem {
    int tag;
    const char* action;
    QString palette;
    const char* visibleTitle;
    const char* hiddenTitle;
};

const std::vector<PaletteItem>& paletteItems()
{
    static const std::vector<PaletteItem> items = {
        {7005, "windowShowHideTools:", ZVPalettesController::ToolsPalette, "Hide Tools", "Show Tools"},
        {7006, "windowShowHideToolOptions:", ZVPalettesController::ToolOptionsPalette, "Hide Tool Options",
         "Show Tool Options"},
        {7007, "windowShowHideLayers:", ZVPalettesController::LayersPalette, "Hide Layers", "Show Layers"},
        {7008, "windowShowHideMasks:", ZVPalettesController::MasksPalette, "Hide Masks", "Show Masks"},
        {7009, "showHideFontsPanel:", ZVPalettesController::FontPalette, "Hide Fonts", "Show Fonts"},
        {7010, "windowShowHideBrushes:", ZVPalettesController::BrushesPalette, "Hide Brushes", "Show Brushes"},
        {7011, "windowShowHideColors:", ZVPalettesController::ColorPalette, "Hide Colors", "Show Colors"},
        {7012, "windowShowHideSwatches:", ZVPalettesController::SwatchesPalette, "Hide Swatches", "Show Swatches"},
        {7013, "windowShowHideScratch:", ZVPalettesController::ScratchPalette, "Hide Scratch", "Show Scratch"},
        {7014, "showiPhotoBrowser:", ZVPalettesController::PhotoBrowserPalette, "Hide Photo Browser",
         "Show Photo Browser"},
        {7017, "windowShowHideGradients:", ZVPalettesController::GradientsPalette, "Hide Gradients", "Show Gradients"},
    };
    return items;
}

bool inRange(int tag, int first, int last) { return tag >= first && tag <= last; }

bool allAreGroups(const ZVLayerList& list)
{
    // all_of answers true for an empty range, so without the emptiness test no selection would
    // count as groups. A null entry makes the answer false.
    return !list.empty() && std::all_of(list.begin(), list.end(), [](const auto& layer) { return layer && layer->isGroupLayer(); });
}

// "Duplicate Layer", "Duplicate Layers", "Duplicate Group", "Duplicate Groups".
QString layerCountTitle(bool duplicate, const ZVLayerList& list)
{
    // A mixed selection counts as layers: a group plus a bitmap gives "Duplicate Layers", two
    // groups give "Duplicate Groups". An empty selection gets the singular layer title.
    const bool groups = allAreGroups(list);
    const bool several = list.size() >= 2;
    if (duplicate) {
        if (groups)
            return several ? ZVLocalizedString("Duplicate Groups") : ZVLocalizedString("Duplicate Group");
        return several ? ZVLocalizedString("Duplicate Layers") : ZVLocalizedString("Duplicate Layer");
    }
    if (groups)
        return several ? ZVLocalizedString("Delete Groups") : ZVLocalizedString("Delete Group");
    return several ? ZVLocalizedString("Delete Layers") : ZVLocalizedString("Delete Layer");
}

void openPage(const QUrl& url) { ZVApplicationDelegate::openURLInBrowser(url); }

bool pasteboardHasImage()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

} // namespace

// Forwarding commands.

void ZVApplicationDelegate::performLayerCommand(const QString& action, QAction* sender)
{
    // Maps the menu's action names to the names the layers service performs. The mask and link
    // commands are not here, because they depend on the sender's tag or on a test and have
    // branches of their own below.
    static const QHash<QString, QString> commands = {
        {QStringLiteral("layerNew:"), QStringLiteral("showNewLayerSheet:")},
        {QStringLiteral("layerNewGroup:"), QStringLiteral("newGroupLayer:")},
        {QStringLiteral("layerDuplicate:"), QStringLiteral("duplicateLayer:")},
        {QStringLiteral("layerRemove:"), QStringLiteral("removeLayer:")},
        {QStringLiteral("layerHideShow:"), QStringLiteral("hideShowLayers:")},
        {QStringLiteral("layerPreserveTransparency:"), QStringLiteral("togglePreserveTransparency:")},
        {QStringLiteral("layerCreateClippingMask:"), QStringLiteral("toggleClippingMask:")},
        {QStringLiteral("bringToFront:"), QStringLiteral("bringToFront:")},
        {QStringLiteral("bringForward:"), QStringLiteral("bringForward:")},
        {QStringLiteral("sendToBack:"), QStringLiteral("sendToBack:")},
        {QStringLiteral("sendBackward:"), QStringLiteral("sendBackward:")},
        {QStringLiteral("mergeLayers:"), QStringLiteral("mergeSelectedLayers")},
        {QStringLiteral("flattenImage:"), QStringLiteral("flattenImage")},
        {QStringLiteral("layerRasterize:"), QStringLiteral("rasterizeSelectedLayers")},
        {QStringLiteral("unlinkLayers:"), QStringLiteral("unlinkLayers")},
        {QStringLiteral("selectLinkedLayers:"), QStringLiteral("selectLinkedLayers")},
        {QStringLiteral("groupSelectedLayers:"), QStringLiteral("groupSelectedLayers:")},
        {QStringLiteral("ungroupSelectedGroups:"), QStringLiteral("ungroupSelectedGroups:")},
    };
    // Actions that leave a running text edit open. Any other action, even one unknown to this
    // method, ends the edit first.
    static const QStringList keepingText = {
        QStringLiteral("layerRemove:"), QStringLiteral("layerPreserveTransparency:"),
        QStringLiteral("layerCreateClippingMask:"), QStringLiteral("layerShowHideMask:"),
        QStringLiteral("layerAddRemoveMask:"), QStringLiteral("linkLayers:"), QStringLiteral("unlinkLayers:"),
        QStringLiteral("selectLinkedLayers:"),
    };
    if (!keepingText.contains(action))
        endTextOperationIfNeeded();

    // The mask commands read the sender's tag, which validateMenuItem rewrites together with the
    // title. An item titled "Enable Layer Mask" carries 50171 and shows the masks; with 50172 it
    // hides them. 50201 also shows, and any further tag hides.
    const int tag = ZVMainMenu::tagOfItem(sender);
    if (action == QLatin1String("layerShowHideMask:")) {
        layers().perform(tag == 50171 || tag == 50201 ? QStringLiteral("showSelectedLayersMasks")
                                                      : QStringLiteral("hideSelectedLayersMasks"), tag);
    } else if (action == QLatin1String("layerAddRemoveMask:")) {
        // The same scheme: 50161, set along with "Add Layer Mask", and 50200 add masks, while any
        // other tag removes them.
        layers().perform(tag == 50161 || tag == 50200 ? QStringLiteral("addSelectedLayersMasks")
                                                      : QStringLiteral("removeSelectedLayersMasks"), tag);
    } else if (action == QLatin1String("linkLayers:")) {
        // Validation of tag 5009 uses the same test. It is repeated here for a command that
        // arrives without a fresh validation; the person then hears a beep and nothing is linked.
        if (layers().canLink())
            layers().perform(QStringLiteral("linkLayers"), tag);
        else if (ZVApplication* application = ZVApplication::sharedApplication())
            application->beep();
    } else if (commands.contains(action)) {
        layers().perform(commands.value(action), tag);
    }
}

void ZVApplicationDelegate::performWindowCommand(const QString& action)
{
    // An action without a row does nothing. windowShowHideToolOptions comes through here too, so
    // its name must stay in the table.
    for (const PaletteItem& item : paletteItems()) {
        if (action == QLatin1String(item.action)) {
            ZVPalettesController::sharedPalettesController()->togglePalette(item.palette);
            return;
        }
    }
}

void ZVApplicationDelegate::windowShowHideToolOptions()
{
    performWindowCommand(QStringLiteral("windowShowHideToolOptions:"));
}

void ZVApplicationDelegate::endTextOperationIfNeeded()
{
    ZVShellService<ZVShellWindows>::shared().finalizeTextOperationIfNeeded();
}

void ZVApplicationDelegate::newImage()
{
    if (ZVDocumentController* controller = ZVDocumentController::sharedDocumentController())
        controller->newDocument();
}

void ZVApplicationDelegate::newImageFromClipboard()
{
    if (ZVDocumentController* controller = ZVDocumentController::sharedDocumentController())
        controller->newImageFromClipboard();
}

void ZVApplicationDelegate::import() { ZVShellService<ZVShellSharing>::shared().showImport(); }

void ZVApplicationDelegate::showWelcomeScreen() { ZVWelcomeController::sharedInstance()->showWelcomeScreen(); }

// A check already running keeps Check Now disabled.
void ZVApplicationDelegate::showPreferences()
{
    ZVSU_setPreferencesCheckNowButtonEnabled(!m_updateManager->ZVSU_workInProgress());
    ZVPreferencesController::sharedInstance().showWindow();
}

void ZVApplicationDelegate::ZVSU_setPreferencesCheckNowButtonEnabled(bool enabled)
{
    ZVPreferencesController::sharedInstance().updates_checkNowButtonSetEnabled(enabled);
}

void ZVApplicationDelegate::ZVSU_cancelCurrentChecking()
{
    m_updateManager->ZVSU_cancelAllCurrentChecks();
}

void ZVApplicationDelegate::ZVSU_checkForUpdatesNow()
{
    m_updateManager->ZVSU_CheckForUpdatesNowAndStartUpdateProcess();
}

bool ZVApplicationDelegate::ZVSU_updaterInProgress() const { return m_updateManager->ZVSU_workInProgress(); }

void ZVApplicationDelegate::updater_checkForUpdates()
{
    if (!m_updateManager->ZVSU_checkAndDownloadReleaseNotes())
        return;
    ZVSU_setPreferencesCheckNowButtonEnabled(true);
    // The manager is also the timer's context object, so Qt drops the call if the manager is
    // destroyed within the 10 ms, and the raw pointer in the lambda is not used after that.
    QTimer::singleShot(10, m_updateManager.get(), [manager = m_updateManager.get()] { manager->ZVSU_showReleaseNotesWindow(); });
}

void ZVApplicationDelegate::showAboutPanel()
{
    // With no application version set, the pattern leaves a space after "Version", which trimmed
    // removes further down.
    const QString version = QStringLiteral("%1 %2").arg(ZVLocalizedString("Version"), QCoreApplication::applicationVersion());
    platform::RunLoop::ModalScope modalScope;
    QMessageBox::about(nullptr, ZVLocalizedString("About Zanvora"),
                       QStringLiteral("Zanvora\n%1").arg(version.trimmed()));
}

void ZVApplicationDelegate::filter_applyLastFilter()
{
    // Without a recorded filter the service is still called, with an empty map. Validation of tag
    // 6001 turns the menu item off in that case.
    ZVShellService<ZVShellFilters>::shared().applyLastFilterInfo(m_lastFilterInfo.value_or(QVariantMap()),
                                                                 m_filterManagerClass);
}

// Validation.

bool ZVApplicationDelegate::validateMenuItem(QAction* item)
{
    // Validation also edits the item: some cases set its title, tag or check mark, and commands
    // later act on that tag. The tests run from general to particular, and an early return leaves
    // the item's title and tag as they were.
    const int tag = ZVMainMenu::tagOfItem(item);
    const ZVApplication* application = ZVApplication::sharedApplication();
    // While a modal window is up, these ranges are refused before the notification is posted. A
    // tag outside them, such as 3001, goes on to the tests below.
    if (application && application->modalWindow()
        && (inRange(tag, 1001, 1004) || tag == 2009 || inRange(tag, 5000, 5999) || inRange(tag, 7001, 7018)
            || inRange(tag, 9002, 9006) || inRange(tag, 1100, 1101) || inRange(tag, 50000, 59999)))
        return false;

    // Posted before the item's state is worked out, so a title, tag or check mark set below has
    // the last word over what an observer did.
    platform::NotificationCenter::defaultCenter().postNotification(MainMenuValidationNotification, item);

    ZVShellLayers& palette = layers();
    // Tests the first digit, so 5002 and 50161 both count as layer tags. For these the list is
    // emptied when the current selection is a mask layer; n becomes 0, which turns off the items
    // that need at least one layer.
    const bool layerTag = QString::number(tag).startsWith(QLatin1Char('5'));
    ZVLayerList list = palette.selectedLayersForPropertiesChangingWithMasksFiltered();
    if (layerTag && palette.isCurrentSelectionMaskLayer())
        list.clear();
    const std::size_t n = list.size();

    ZVShellTools& tools = ZVShellService<ZVShellTools>::shared();
    // Exempt are tag 0, the 1000, 7000, 8000 and 9000 ranges, and multiples of 1000. So 5002 is
    // refused while 5000 goes on; being exempt does not enable an item, it only passes it to the
    // later tests.
    if (tools.shouldDisableEditingMenuItems() && tag != 0 && !inRange(tag, 1000, 1999) && tag != 2000
        && !inRange(tag, 7000, 7999) && !inRange(tag, 8000, 8999) && !inRange(tag, 9000, 9999) && tag % 1000 != 0)
        return false;
    if (palette.isCurrentViewDoingSaveForWeb()) {
        static const int allowed[] = {7000, 7001, 7002, 7003, 7011, 8000};
        return std::find(std::begin(allowed), std::end(allowed), tag) != std::end(allowed);
    }
    // Tested after Save for Web, so that mode's shorter list wins if both hold. Inside the 7000
    // range the answer is yes without touching the title.
    if (palette.isCurrentViewDoingCrop())
        return inRange(tag, 7000, 7999);

    // A palette item that gets this far is enabled, and its title names what choosing it will do:
    // a visible palette gets the "Hide" text.
    for (const PaletteItem& palettes : paletteItems()) {
        if (palettes.tag != tag)
            continue;
        const bool visible = ZVPalettesController::sharedPalettesController()->isVisiblePalette(palettes.palette);
        item->setText(ZVLocalizedString(visible ? palettes.visibleTitle : palettes.hiddenTitle));
        return true;
    }

    // The cast of a null layer gives null, so it may stand before the test of the layer itself.
    const auto isMaskWithParent = [](const std::shared_ptr<IMBaseLayer>& layer) {
        const auto* mask = dynamic_cast<const IMLayerMaskProtocol*>(layer.get());
        return layer && layer->isMaskLayer() && mask && mask->maskParentLayer();
    };
    // list and n are the selection taken above, perhaps emptied. Cases 5014, 50161 and 50171 with
    // their partners fetch the selection again, so a selected mask layer does not empty it for
    // them. A tag without a case is enabled.
    switch (tag) {
    case 1101:
        return pasteboardHasImage();
    case 2010:
    case 5001:
    case 5020:
        return palette.hasDocument();
    case 5002:
        item->setText(layerCountTitle(true, list));
        return n != 0;
    case 5003:
        item->setText(layerCountTitle(false, list));
        // A lone mask that still has a parent layer cannot be removed with this item. With two or
        // more entries that test does not apply and canRemove decides.
        return n != 0 && !(n == 1 && isMaskWithParent(list.front())) && palette.canRemove();
    case 5004:
    case 5008:
        return n == 1;
    case 5006:
        item->setChecked(n != 0 && palette.selectedLayersPreservingTransparency());
        return n != 0;
    case 5009:
        return palette.canLink();
    case 5010:
    case 5013:
        return palette.canUnlink();
    case 5011:
        return n >= 2;
    case 5012:
        return palette.layers().size() >= 2;
    case 5014: {
        const ZVLayerList fresh = palette.selectedLayersForPropertiesChangingWithMasksFiltered();
        return std::any_of(fresh.begin(), fresh.end(), [](const auto& layer) { return layer && layer->isTextLayer(); });
    }
    case 5015:
        return palette.validateClippingMaskMenuItem(item);
    case 5021:
        return n >= 1;
    case 5022:
        return std::any_of(list.begin(), list.end(), [](const auto& layer) { return layer && layer->isGroupLayer(); });
    case 6001: {
        if (!m_lastFilterInfo || !palette.selectedLayerForPropertiesChanging())
            return false;
        const ZVLayerList selected = palette.selectedLayersForPropertiesChanging();
        // One text layer among several bitmaps turns the item off. all_of would accept an empty
        // list, but a selected layer was already required above.
        return std::all_of(selected.begin(), selected.end(), [](const auto& layer) { return layer && layer->isBitmapLayer() && !layer->isTextLayer(); });
    }
    case 50051:
    case 50052: {
        // The majority decides and a tie hides: 2 hidden of 3 gives "Show Layers", 1 of 2 gives
        // "Hide Layers". Both tags lead here because the item keeps whichever one the last
        // validation wrote.
        const auto hidden = std::count_if(list.begin(), list.end(), [](const auto& layer) { return layer && !layer->isVisible(); });
        const auto visible = std::ptrdiff_t(n) - hidden;
        const bool several = n >= 2;
        if (hidden > visible) {
            ZVMainMenu::setTagOfItem(item, 50051);
            item->setText(several ? ZVLocalizedString("Show Layers") : ZVLocalizedString("Show Layer"));
        } else {
            ZVMainMenu::setTagOfItem(item, 50052);
            item->setText(several ? ZVLocalizedString("Hide Layers") : ZVLocalizedString("Hide Layer"));
        }
        return n != 0;
    }
    case 50081:
    case 50082:
    case 50083:
    case 50084:
        return n >= 1;
    case 50161:
    case 50162: {
        const ZVLayerList fresh = palette.selectedLayersForPropertiesChangingWithMasksFiltered();
        int withoutMask = 0;
        int withMask = 0;
        int masks = 0;
        for (const auto& layer : fresh) {
            if (!layer)
                continue;
            // Masks are counted apart and have no say in the choice between adding and removing. A
            // layer that cannot carry a mask counts as being without one.
            if (layer->isMaskLayer()) {
                ++masks;
                continue;
            }
            const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(layer.get());
            if (maskable && maskable->hasLayerMask())
                ++withMask;
            else
                ++withoutMask;
        }
        // Nothing selected, or nothing but masks, turns the item off before its title and tag are
        // touched.
        if (fresh.empty() || masks == int(fresh.size()))
            return false;
        // Remove is offered only when masked layers outnumber the others. With 2 masked and 1 bare
        // the item removes; with 1 and 1 it adds and is enabled.
        if (withoutMask < withMask) {
            item->setText(ZVLocalizedString("Remove Layer Mask"));
            ZVMainMenu::setTagOfItem(item, 50162);
            return true;
        }
        item->setText(ZVLocalizedString("Add Layer Mask"));
        ZVMainMenu::setTagOfItem(item, 50161);
        return withoutMask > 0;
    }
    case 50171:
    case 50172: {
        int visibleMasks = 0;
        int hiddenMasks = 0;
        // Only layers that have a mask are counted, by whether that mask is visible. layerMask is
        // tested besides hasLayerMask because it is dereferenced below.
        for (const auto& layer : palette.selectedLayersForPropertiesChangingWithMasksFiltered()) {
            const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(layer.get());
            if (!maskable || !maskable->hasLayerMask() || !maskable->layerMask())
                continue;
            maskable->layerMask()->isVisible() ? ++visibleMasks : ++hiddenMasks;
        }
        // With 2 visible masks and 1 hidden the item reads "Disable" and gets 50172; with 1 and 1
        // it reads "Enable" and gets 50171. With no masks, 0 < 0 fails, so it reads "Enable" but
        // is off.
        if (hiddenMasks < visibleMasks) {
            item->setText(ZVLocalizedString("Disable Layer Mask"));
            ZVMainMenu::setTagOfItem(item, 50172);
            return true;
        }
        item->setText(ZVLocalizedString("Enable Layer Mask"));
        ZVMainMenu::setTagOfItem(item, 50171);
        return hiddenMasks > 0;
    }
    default:
        return true;
    }
}

// Help and pages.

QString ZVApplicationDelegate::contextHelpAnchorForTag(int tag)
{
    // The keys are the tags as decimal text, so the number is turned into a string for the lookup.
    // Tags may share an anchor, as 10304 and 10305 do.
    static const QHash<QString, QString> anchors = {
        {QStringLiteral("10301"), QStringLiteral("keywords")},     {QStringLiteral("10302"), QStringLiteral("layers")},
        {QStringLiteral("10303"), QStringLiteral("newimage")},     {QStringLiteral("10304"), QStringLiteral("colorsync")},
        {QStringLiteral("10305"), QStringLiteral("colorsync")},    {QStringLiteral("10306"), QStringLiteral("masks")},
        {QStringLiteral("10307"), QStringLiteral("guides")},       {QStringLiteral("10308"), QStringLiteral("pdf")},
        {QStringLiteral("10309"), QStringLiteral("documentpresets")}, {QStringLiteral("10310"), QStringLiteral("brushes")},
        {QStringLiteral("10311"), QStringLiteral("export")},       {QStringLiteral("10312"), QStringLiteral("trim")},
        {QStringLiteral("10313"), QStringLiteral("sendTo_mail")},  {QStringLiteral("10314"), QStringLiteral("sendTo_iPhoto")},
        {QStringLiteral("10315"), QStringLiteral("sendTo_Facebook")}, {QStringLiteral("10316"), QStringLiteral("sendTo_Picasa")},
        {QStringLiteral("10317"), QStringLiteral("sendTo_Flickr")}, {QStringLiteral("10318"), QStringLiteral("export_web")},
    };
    return anchors.value(QString::number(tag));
}

void ZVApplicationDelegate::showContextSpecificMenuForTag(int tag)
{
    const QString anchor = contextHelpAnchorForTag(tag);
    if (!anchor.isEmpty())
        showContextSpecificHelp(anchor);
}

void ZVApplicationDelegate::showContextSpecificHelp(const QString& anchor)
{
    // No help book here: the anchor is looked up in the user guide's pages.
    if (anchor.isNull())
        return;
    // The path is itself a localisation key, so a translation can lead to another page; the anchor
    // is then added as the URL's fragment.
    QUrl page = webPageURL(ZVLocalizedString("/support/documentation/"));
    page.setFragment(anchor);
    openPage(page);
}

QUrl ZVApplicationDelegate::webPageURL(const QString& path)
{
    QString host = platform::UserDefaults::standardUserDefaults().stringForKey(WebSiteHostKey);
    if (host.isEmpty())
        host = DefaultWebSiteHost;
    // The paths passed in begin with a slash, so those at the end of the host are cut: a host
    // ending in "//" joined with "/learn/" keeps a single slash between them.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return QUrl(host + path);
}

ZVApplicationDelegate::URLOpener ZVApplicationDelegate::setURLOpener(URLOpener opener)
{
    // The old opener is handed back so that a test can restore it afterwards; an empty function
    // brings back the desktop's browser.
    return std::exchange(urlOpener(), std::move(opener));
}

void ZVApplicationDelegate::openURLInBrowser(const QUrl& url)
{
    // The page commands and the context help all end here through openPage, so one replaced opener
    // catches them all.
    if (urlOpener())
        urlOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

void ZVApplicationDelegate::learnWebsite() { openPage(webPageURL(ZVLocalizedString("/learn/"))); }

void ZVApplicationDelegate::userGuide() { openPage(webPageURL(ZVLocalizedString("/support/documentation/"))); }

void ZVApplicationDelegate::help_getSupport() { openPage(webPageURL(ZVLocalizedString("/support/"))); }

// Unlike the three page commands above, this path is not looked up for translation.
void ZVApplicationDelegate::menu_application_provideFeedback() { openPage(webPageURL(QStringLiteral("/support/email/"))); }
