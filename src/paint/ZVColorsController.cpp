/*
 * Holds the current foreground and background colours, stores them in the user defaults and ties
 * them to the shared colour panel and to the swatch and scratch windows. Setting a colour stores
 * it but tells nobody; observers hear of it through foregroundColorChanged() and
 * backgroundColorChanged(), which callers run afterwards. Changes in the panel come back through
 * nspanelColorChanged(), which takes them while a dual colour well owns the panel and uses the
 * mode to pick the colour to edit.
 */
#include "paint/ZVColorsController.h"

#include "app/ZVApplication.h"
#include "app/ZVPalettesController.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "controls/ZVPlatformColorWell.h"
#include "paint/ZVDualColorWell.h"
#include "paint/ZVScratchView.h"
#include "paint/ZVSwatchesView.h"
#include "platform/ColorArchive.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QColorDialog>
#include <QMenu>

namespace {

// Returns the pointer by reference, so that the constructor and the destructor can register and
// clear the instance through it.
ZVColorsController*& sharedSlot()
{
    static ZVColorsController* instance = nullptr;
    return instance;
}

// The palette views sit below the panel's title strip.
constexpr int kTitleStripHeight = 24;
constexpr int kMargin = 4;

// The panel is sized around the view, so the view needs its size beforehand: a view of 100 by 60
// gives a panel of 108 by 88. The view becomes a child within the panel and is deleted with it.
UmbraPanel* makePalettePanel(const QString& name, const char* title, QWidget* view)
{
    auto* panel = new UmbraPanel(platform::Rect(0, 0, view->width() + 2 * kMargin,
                                                kTitleStripHeight + view->height() + kMargin),
                                 UmbraTitledWindowMask | UmbraClosableWindowMask);
    panel->setObjectName(name);
    panel->setTitle(platform::localizedString(title));
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    view->setParent(panel->contentView());
    view->move(kMargin, kTitleStripHeight);
    // Changing a widget's parent hides it, so it has to be shown again.
    view->show();
    return panel;
}

} // namespace

ZVColorsController& ZVColorsController::sharedInstance()
{
    ZVColorsController*& slot = sharedSlot();
    if (!slot)
        new ZVColorsController; // registers itself
    return *slot;
}

bool ZVColorsController::exists() { return sharedSlot() != nullptr; }

void ZVColorsController::releaseSharedInstance()
{
    // The destructor empties the slot, so a later sharedInstance() makes a new controller. With no
    // instance the delete does nothing.
    delete sharedSlot();
}

void ZVColorsController::installPaletteWindowProviders()
{
    ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
    // The windows are asked for when a provider runs, so registering doesn't create the
    // controller.
    palettes->setWindowProviderForPalette(ZVPalettesController::SwatchesPalette,
                                          [] { return sharedInstance().swatchesWindow(); });
    palettes->setWindowProviderForPalette(ZVPalettesController::ScratchPalette,
                                          [] { return sharedInstance().scratchWindow(); });
}

ZVColorsController::ZVColorsController()
{
    // Registered before anything else, so that code reached from the rest of the constructor finds
    // this instance and doesn't make a second one.
    sharedSlot() = this;
    ZVShellService<ZVShellColors>::install(this);
    loadColorsWindows();
    // Until a dual colour well takes the panel over, its changes edit nothing.
    m_panelActivationView = this;
    // No colour is held yet, so the setter accepts the stored one or the default: 0 gives opaque
    // black for the foreground, 1 opaque white for the background.
    setForegroundColor(storedColor(ForegroundColorKey, 0));
    setBackgroundColor(storedColor(BackgroundColorKey, 1));
    // Called for its side effect of connecting to the panel's colour changes.
    colorPanel();
    // A colour well that takes the dialog becomes the panel's owner.
    ZVPlatformColorWell::setActivationHook([](QObject* well) {
        if (exists())
            sharedInstance().setPanelActivationView(well);
    });
}

void ZVColorsController::setPanelActivationView(QObject* view)
{
    // The active well gives up the panel unless it is the new owner itself. This comes before the
    // new owner is recorded and announced.
    if (ZVPlatformColorWell::activeWell() != view)
        ZVPlatformColorWell::deactivateActiveWell();
    m_panelActivationView = view;
    Q_EMIT panelActivationViewChanged(view);
}

ZVColorsController::~ZVColorsController()
{
    // The service and the slot are cleared just when they still point here, so that another
    // instance registered since is left in place.
    if (ZVShellService<ZVShellColors>::installed() == this)
        ZVShellService<ZVShellColors>::install(nullptr);
    if (sharedSlot() == this)
        sharedSlot() = nullptr;
    // The swatch and scratch views are children of these windows and go with them.
    delete m_swatchesWindow;
    delete m_scratchWindow;
}

// The interface of the Colors windows: the swatch grid with its context
// menu, and the scratch pad.
void ZVColorsController::loadColorsWindows()
{
    m_swatchesView = new ZVSwatchesView;
    auto* menu = new QMenu(m_swatchesView);
    const std::pair<SwatchMenuTag, const char*> items[] = {
        {AddCurrentColorTag, "Add Current Color"},
        {DeleteSwatchTag, "Delete Swatch"},
    };
    for (const auto& [tag, title] : items) {
        QAction* item = menu->addAction(platform::localizedString(title));
        // The tag travels in the action's data, where both swatchContextMenuAction() and
        // validateMenuItem() read it.
        item->setData(int(tag));
        connect(item, &QAction::triggered, this, [this, item] { swatchContextMenuAction(item); });
    }
    // Items are checked again each time the menu is about to open, since Delete Swatch depends on
    // where the last right click fell.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* item : menu->actions())
            item->setEnabled(validateMenuItem(item));
    });
    m_swatchesView->setSwatchMenu(menu);
    m_swatchesWindow = makePalettePanel(ZVPalettesController::SwatchesPalette, "Swatches", m_swatchesView);
    // Has to follow makePalettePanel(), as the view has no panel to fit before that.
    m_swatchesView->sizePanelToFit(false);

    m_scratchView = new ZVScratchView;
    m_scratchWindow = makePalettePanel(ZVPalettesController::ScratchPalette, "Scratch", m_scratchView);
}

// A stored colour that is missing or unreadable becomes the default, which
// the setter then writes back.
ZVColor::Pointer ZVColorsController::storedColor(const QString& key, float component) const
{
    const QVariant value = platform::UserDefaults::standardUserDefaults().objectForKey(key);
    if (const std::optional<platform::ArchivedColor> archived = platform::unarchiveColor(value))
        return ZVColor::colorWithRed(float(archived->red), float(archived->green), float(archived->blue),
                                     float(archived->alpha));
    ZV_LOG(QStringLiteral("\"%1\" holds no colour; the default is used").arg(key));
    return ZVColor::colorWithRed(component, component, component, 1);
}

void ZVColorsController::writeColor(const ZVColor::Pointer& color, const QString& key) const
{
    // The colour's archive is the defaults' colour dictionary under "color".
    platform::UserDefaults::standardUserDefaults().setObject(color->encodeWithCoder().value(QStringLiteral("color")),
                                                             key);
}

void ZVColorsController::setForegroundColor(const ZVColor::Pointer& color)
{
    // Null never replaces a colour, and setting the one already held skips the write to the
    // defaults.
    if (!color || color == m_foregroundColor)
        return;
    m_foregroundColor = color;
    writeColor(color, ForegroundColorKey);
}

void ZVColorsController::setBackgroundColor(const ZVColor::Pointer& color)
{
    if (!color || color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    writeColor(color, BackgroundColorKey);
}

void ZVColorsController::foregroundColorChanged()
{
    platform::NotificationCenter::defaultCenter().postNotification(ForegroundColorChangedNotification, this);
}

void ZVColorsController::backgroundColorChanged()
{
    platform::NotificationCenter::defaultCenter().postNotification(BackgroundColorChangedNotification, this);
}

void ZVColorsController::changeColorTo(const ZVColor::Pointer& color, bool updateSharedColorPanel)
{
    // Sets the foreground whatever the mode is. The panel is updated before the notification, so
    // observers find it already in step; the notification goes out even when the setter kept the
    // old colour.
    setForegroundColor(color);
    if (updateSharedColorPanel)
        updateColorPanel();
    foregroundColorChanged();
}

QColorDialog* ZVColorsController::colorPanel()
{
    auto* panel = qobject_cast<QColorDialog*>(ZVPalettesController::sharedPalettesController()->sharedColorPanel());
    // The panel is remade when the palettes manager is; observe each one once.
    if (panel && panel != m_observedPanel) {
        m_observedPanel = panel;
        connect(panel, &QColorDialog::currentColorChanged, this, [this] {
            if (!m_updatingPanel)
                nspanelColorChanged();
        });
    }
    return panel;
}

// The canvas ignores the panel's colour, so the panel is all there is to update.
void ZVColorsController::updateColorPanel()
{
    QColorDialog* panel = colorPanel();
    const ZVColor::Pointer& color = m_mode == 0 ? m_foregroundColor : m_backgroundColor;
    if (!panel || !color)
        return;
    // Setting the colour makes the dialog emit currentColorChanged at once. The flag keeps that
    // echo from being taken for a choice by the user and coming back here through
    // nspanelColorChanged().
    m_updatingPanel = true;
    panel->setCurrentColor(color->NSColorRepresentation());
    m_updatingPanel = false;
}

void ZVColorsController::updateColorPanelRegardingMode(int mode)
{
    // A change to the colour that the panel isn't editing leaves the panel alone.
    if (mode == m_mode)
        updateColorPanel();
}

void ZVColorsController::nspanelColorChanged()
{
    // Other colour wells register themselves when they open the panel: their
    // changes are theirs.
    if (!qobject_cast<ZVDualColorWell*>(m_panelActivationView.data()))
        return;
    QColorDialog* panel = colorPanel();
    if (!panel)
        return;
    const ZVColor::Pointer color = ZVColor::colorWithNSColor(panel->currentColor());
    if (!color)
        return;
    // Mode 0 edits the foreground, any other mode the background. The colour is stored before it
    // is announced, so observers read the new one.
    if (m_mode == 0) {
        setForegroundColor(color);
        foregroundColorChanged();
    } else {
        setBackgroundColor(color);
        backgroundColorChanged();
    }
    // Shows the colour as ZVColor holds it, in case the conversion changed it.
    updateColorPanel();
}

QWidget* ZVColorsController::swatchesWindow() const { return m_swatchesWindow; }
ZVSwatchesView* ZVColorsController::swatchesView() const { return m_swatchesView; }
ZVScratchView* ZVColorsController::scratchView() const { return m_scratchView; }
QWidget* ZVColorsController::scratchWindow() const { return m_scratchWindow; }

void ZVColorsController::showSwatchesWindow()
{
    ZVPalettesController::sharedPalettesController()->showPalette(ZVPalettesController::SwatchesPalette);
}

void ZVColorsController::hideSwatchesWindow()
{
    ZVPalettesController::sharedPalettesController()->closePalette(ZVPalettesController::SwatchesPalette);
}

void ZVColorsController::showScratchWindow()
{
    ZVPalettesController::sharedPalettesController()->showPalette(ZVPalettesController::ScratchPalette);
}

void ZVColorsController::hideScratchWindow()
{
    ZVPalettesController::sharedPalettesController()->closePalette(ZVPalettesController::ScratchPalette);
}

bool ZVColorsController::swatchesWindowVisible() const { return m_swatchesWindow && m_swatchesWindow->isVisible(); }
bool ZVColorsController::scratchWindowVisible() const { return m_scratchWindow && m_scratchWindow->isVisible(); }

void ZVColorsController::addCurrentColorToSwatches()
{
    // Adds the foreground colour even while the panel edits the background.
    m_swatchesView->addColor(m_foregroundColor);
    m_swatchesView->sizePanelToFit(true);
}

void ZVColorsController::swatchContextMenuAction(const QAction* item)
{
    switch (item->data().toInt()) {
    case AddCurrentColorTag:
        addCurrentColorToSwatches();
        break;
    case DeleteSwatchTag:
        m_swatchesView->removeLastRightSwatch();
        break;
    default:
        break;
    }
}

bool ZVColorsController::validateMenuItem(const QAction* item) const
{
    // Deleting acts on the swatch last right-clicked, so the item is off when that click missed
    // the swatches.
    if (item->data().toInt() == DeleteSwatchTag)
        return m_swatchesView->lastRightOverSwatch();
    return true;
}

bool ZVColorsController::isModalWindowRunning()
{
    const ZVApplication* application = ZVApplication::sharedApplication();
    return application && application->modalWindow();
}

void ZVColorsController::save() { m_swatchesView->saveSwatches(); }
