// The text tool's options tab: the family, typeface and size pop-ups, the
// colour well, the alignment buttons and Show/Hide Fonts, refreshed from what
// a change would land on, and the fonts palette kept in step with them.

#include "text/ZVTextTool.h"

#include "app/ZVPalettesController.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "platform/LocalizedString.h"
#include "text/ZVTT_AlignButtonsView.h"
#include "text/ZVTT_ColorWell.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>

#include <cmath>

namespace {

// The caller says whether the size is whole: 13 gives "13" and 12.5 gives "12.5" before the unit;
// other fractions are rounded to one decimal.
QString pointsTitle(float size, bool whole)
{
    return QString::asprintf(whole ? "%.0f" : "%.1f", double(size)) + QLatin1Char(' ') + ZVLocalizedString("pt");
}

// Separators are skipped and the first match counts. The -1 for no match can go straight to
// selectItemAtIndex, where this code uses it to clear the selection.
int indexOfTitle(const ZVPlatformPopUpButton& popUp, const QString& title)
{
    for (int i = 0; i < popUp.numberOfItems(); ++i) {
        const ZVMenuItem* item = popUp.popUpCell()->itemAtIndex(i);
        if (!item->separator && item->title == title)
            return i;
    }
    return -1;
}

// The palettes' notifications carry the manager's copy of the name.
bool isFontPalette(const platform::Notification& notification)
{
    // Compared by value, since the pointer isn't the constant's own address. The cast holds only
    // for notifications whose object is a QString, as the palettes' are.
    const auto* name = static_cast<const QString*>(notification.object);
    return name && *name == ZVPalettesController::FontPalette;
}

} // namespace

const std::vector<float>& ZVTextTool::TT_standardFontSizes()
{
    static const std::vector<float> sizes = {6, 8, 9, 10, 11, 12, 14, 18, 24, 30, 36, 48, 60, 72};
    return sizes;
}

// Building the tab.

void ZVTextTool::makeOptionsControls()
{
    // The page is built once; later calls return here, so makeOptionsView and TT_loadFontsIfNeeded
    // may run in either order.
    if (m_optionsPage)
        return;
    auto* page = new QWidget;
    page->setObjectName(settingsIdentifier());
    page->setMinimumHeight(72);
    m_optionsPage = page;

    // Three rows in the options window's width: placed, not laid out.
    const auto popUp = [page](const QString& name, const QRect& frame) {
        auto* button = new UmbraPopUpButton(page);
        button->setObjectName(name);
        button->setGeometry(frame);
        button->awakeFromNib();
        return button;
    };
    m_fontNamesPopup = popUp(QStringLiteral("fontNames"), {8, 2, 164, 20});
    // The pop-up shows localized names, while the action needs the family's own name, hence the
    // lookup.
    m_fontNamesPopup->setAction([this](QWidget*) {
        TT_Action_FontNameChanged(fontFamilyOfLocalizedFontFamily(m_fontNamesPopup->titleOfSelectedItem()));
    });
    m_fontTypesPopup = popUp(QStringLiteral("fontTypes"), {8, 26, 130, 20});
    m_fontTypesPopup->setAction([this](QWidget*) { TT_Action_FontTypeChanged(m_fontTypesPopup->indexOfSelectedItem()); });
    m_fontSizesPopup = popUp(QStringLiteral("fontSizes"), {176, 2, 72, 20});
    m_fontSizesPopup->setAction([this](QWidget*) {
        // The size is read from the item's stored number and not from its title, which is rounded
        // and localized. The separator below an extra size carries no value.
        if (const ZVMenuItem* item = m_fontSizesPopup->popUpCell()->selectedItem(); item && !item->separator)
            TT_Action_FontSizeChanged(item->representedObject.toFloat());
    });

    m_fontColorWell = new ZVTT_ColorWell(page);
    m_fontColorWell->setObjectName(QStringLiteral("fontColor"));
    m_fontColorWell->move(8, 50);
    m_fontColorWell->setAction([this](QWidget*) { TT_Action_FontColorChanged(m_fontColorWell->color()); });

    m_fontAlignTabView = new ZVTT_AlignButtonsView(page);
    m_fontAlignTabView->setObjectName(QStringLiteral("fontAlignment"));
    m_fontAlignTabView->move(52, 50);

    auto* fonts = new UmbraButton(page);
    fonts->setObjectName(QStringLiteral("showHideFonts"));
    fonts->setGeometry(144, 25, 104, 22);
    fonts->setTitle(ZVLocalizedString("Show Fonts"));
    fonts->awakeFromNib();
    fonts->setAction([this](QWidget*) { formatButtonAction(); });
    m_showHideFontsButton = fonts;

    // The observer listens to this one view, and its token is kept for stopObservingOptions. The
    // view may be gone by the time a notification comes, so it is checked first.
    m_optionsObservers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        ZVTT_AlignButtonsView::AlignmentChangedNotification, m_fontAlignTabView.data(),
        [this](const platform::Notification&) {
            if (m_fontAlignTabView)
                TT_Action_FontAlignmentChanged(m_fontAlignTabView->selectedTag());
        }));

    connectColorPanel();
    _fontsPanelVisibilityChanged();
}

QWidget* ZVTextTool::makeOptionsView()
{
    makeOptionsControls();
    return m_optionsPage;
}

// Makes the tool the font manager's target and follows the fonts palette opening and closing. The
// observers accept any sender, so each notification is filtered by palette name.
void ZVTextTool::observeFontPalette()
{
    ZVFontManager::sharedFontManager().setTarget(this);
    auto& center = platform::NotificationCenter::defaultCenter();
    m_optionsObservers.push_back(center.addObserver(
        ZVPalettesController::PaletteWillAppearNotification, nullptr, [this](const platform::Notification& n) {
            if (!isFontPalette(n))
                return;
            // The panel's changes come to the font manager from now on.
            if (ZVPalettesController::exists())
                ZVFontManager::sharedFontManager().attachPanel(qobject_cast<QFontDialog*>(
                    ZVPalettesController::sharedPalettesController()->windowForPalette(ZVPalettesController::FontPalette)));
            _fontsPanelVisibilityChanged();
            TT_updateFontPanelsWithSelectedLayers();
        }));
    m_optionsObservers.push_back(center.addObserver(ZVPalettesController::PaletteWillCloseNotification, nullptr,
                                                    [this](const platform::Notification& n) {
                                                        if (isFontPalette(n))
                                                            _fontsPanelVisibilityChanged();
                                                    }));
}

void ZVTextTool::stopObservingOptions()
{
    for (const auto token : m_optionsObservers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    m_optionsObservers.clear();
    QObject::disconnect(m_colorPanelConnection);
    // Another object may have become the target since; only the tool's own registration is
    // withdrawn.
    if (ZVFontManager::sharedFontManager().target() == this)
        ZVFontManager::sharedFontManager().setTarget(nullptr);
    // A tab never given to the palette is the tool's to delete; widgets go
    // only while the application lives.
    if (m_optionsPage && !m_optionsPage->parent() && QApplication::instance())
        delete m_optionsPage.data();
}

// While text is edited the colour panel colours the edited text, as it
// would the text view it serves; other wells keep their own colours.
void ZVTextTool::connectColorPanel()
{
    // May be called repeatedly: it leaves an existing connection alone and does nothing until both
    // the tab and the palettes controller exist, which is why optionsDidActivate tries again.
    if (m_colorPanelConnection || !m_optionsPage || !ZVPalettesController::exists())
        return;
    auto* panel = qobject_cast<QColorDialog*>(ZVPalettesController::sharedPalettesController()->sharedColorPanel());
    if (!panel)
        return;
    // The page is the connection's context object, so Qt drops the connection when the page is
    // deleted.
    m_colorPanelConnection = QObject::connect(panel, &QColorDialog::currentColorChanged, m_optionsPage, [this](const QColor& c) {
        ZVPlatformColorWell* active = ZVPlatformColorWell::activeWell();
        // A colour picked for some other active well is ignored even during editing; with no
        // active well it goes to the text.
        if (TT_applicationIsEditing() && (!active || active == m_fontColorWell))
            changeColor(c);
    });
}

void ZVTextTool::optionsDidActivate()
{
    // The target is claimed on each activation, since it may have changed hands. Loading the fonts
    // also builds the tab, so it has to come before connectColorPanel, which needs the page.
    ZVFontManager::sharedFontManager().setTarget(this);
    TT_loadFontsIfNeeded();
    connectColorPanel();
    _fontsPanelVisibilityChanged();
}

// The fonts palette.

void ZVTextTool::formatButtonAction()
{
    // The button's title isn't changed here; it follows from the palette's notifications.
    ZVPalettesController::sharedPalettesController()->togglePalette(ZVPalettesController::FontPalette);
}

void ZVTextTool::_fontsPanelVisibilityChanged()
{
    if (!m_showHideFontsButton)
        return;
    // Asking exists() first avoids reaching for the controller when there is none yet; the fonts
    // then count as hidden.
    const bool visible = ZVPalettesController::exists()
                         && ZVPalettesController::sharedPalettesController()->isVisiblePalette(
                             ZVPalettesController::FontPalette);
    m_showHideFontsButton->setTitle(visible ? ZVLocalizedString("Hide Fonts") : ZVLocalizedString("Show Fonts"));
}

// The lists.

QStringList ZVTextTool::availableFontFamilies() const { return ZVFontManager::sharedFontManager().availableFontFamilies(); }

// Keeps the order of availableFontFamilies, one name for each family, because the lookup table
// pairs the two lists by position. The list is also stored for filling the pop-up.
QStringList ZVTextTool::localizedFontFamilies()
{
    const ZVFontManager& fonts = ZVFontManager::sharedFontManager();
    QStringList localized;
    for (const QString& family : availableFontFamilies())
        localized.append(fonts.localizedNameForFamily(family));
    m_localizedFontFamilies = localized;
    return localized;
}

// Built once: fonts installed later show after a restart.
const QHash<QString, QString>& ZVTextTool::availableLocalizedFontFamilies()
{
    if (!m_availableLocalizedFontFamilies) {
        const QStringList families = availableFontFamilies();
        const QStringList localized = localizedFontFamilies();
        QHash<QString, QString> byName;
        for (int i = 0; i < families.size() && i < localized.size(); ++i)
            byName.insert(localized[i], families[i]);
        // If two families share a localized name, the later one replaces the earlier in the table.
        m_availableLocalizedFontFamilies = std::move(byName);
    }
    return *m_availableLocalizedFontFamilies;
}

QString ZVTextTool::fontFamilyOfLocalizedFontFamily(const QString& localized)
{
    // An unknown or empty title gives an empty string.
    return availableLocalizedFontFamilies().value(localized);
}

QString ZVTextTool::selectedFontFamily()
{
    return m_fontNamesPopup ? fontFamilyOfLocalizedFontFamily(m_fontNamesPopup->titleOfSelectedItem()) : QString();
}

// The face is looked up within the family the pop-up shows now, so that pop-up must be set before
// this is called.
QString ZVTextTool::localizedFontFamilyMember(const QString& face)
{
    return ZVFontManager::sharedFontManager().localizedNameForFamily(selectedFontFamily(), face);
}

// Fills the list from the family selected in the name pop-up, so a new family has to be selected
// there first. The first typeface is chosen as a default, and a family without members leaves the
// pop-up empty and disabled.
void ZVTextTool::TT_reloadFontTypesPopupWithoutAction()
{
    if (!m_fontTypesPopup)
        return;
    m_fontTypesPopup->removeAllItems();
    for (const ZVFontManager::Member& member :
         ZVFontManager::sharedFontManager().availableMembersOfFontFamily(selectedFontFamily()))
        m_fontTypesPopup->addItemWithTitle(localizedFontFamilyMember(member.styleName));
    if (m_fontTypesPopup->numberOfItems() > 0)
        m_fontTypesPopup->selectItemAtIndex(0);
    m_fontTypesPopup->setControlEnabled(m_fontTypesPopup->numberOfItems() > 0);
    m_fontTypesPopup->update();
}

void ZVTextTool::selectTypefaceTitled(const QString& title)
{
    if (!m_fontTypesPopup)
        return;
    // A title that isn't in the list clears the selection.
    m_fontTypesPopup->selectItemAtIndex(indexOfTitle(*m_fontTypesPopup, title));
    m_fontTypesPopup->update();
}

void ZVTextTool::TT_setupFontSizesPopup()
{
    if (!m_fontSizesPopup)
        return;
    m_fontSizesPopup->removeAllItems();
    for (const float size : TT_standardFontSizes()) {
        ZVMenuItem item;
        item.title = QString::number(double(size)) + QLatin1Char(' ') + ZVLocalizedString("pt");
        item.tag = int(size);
        // The item's number is what the refresh compares and the action applies; the tag holds
        // only its whole part.
        item.representedObject = size;
        m_fontSizesPopup->addItem(item);
    }
    // Emptying the menu also removed any extra size and its separator. Were the flag left set, the
    // next refresh would cut off two standard sizes.
    m_fontSizesPopupHasExtraValue = false;
}

void ZVTextTool::TT_loadFontsIfNeeded()
{
    if (m_fontsLoaded)
        return;
    makeOptionsControls();
    m_fontNamesPopup->removeAllItems();
    QList<ZVMenuItem> families;
    // Called for its side effect: it fills m_localizedFontFamilies, which keeps the families in
    // order, as the hash does not.
    availableLocalizedFontFamilies();
    for (const QString& name : m_localizedFontFamilies) {
        ZVMenuItem item;
        item.title = name;
        families.append(item);
    }
    m_fontNamesPopup->popUpCell()->setMenu(families);
    m_fontTypesPopup->removeAllItems();
    m_fontTypesPopup->setControlEnabled(false);
    TT_setupFontSizesPopup();
    // Must be set before the refresh below, which returns at once while the fonts aren't loaded.
    m_fontsLoaded = true;
    const bool nothingSelected = TT_getSelectedNonRasterizedTextLayers().empty();
    // Allows one refresh without a selection, showing the last typing attributes so that the tab
    // doesn't start out blank.
    m_firstPanelUpdate = nothingSelected;
    TT_updateFontPanelsWithSelectedLayers();
    // The typeface list and the font panel follow the family shown.
    if (nothingSelected)
        TT_Action_FontNameChanged(selectedFontFamily());
}

// The refresh.

void ZVTextTool::TT_updateFontPanelsWithSelectedLayers()
{
    if (m_ignoreFontPaletteUpdate || !m_fontsLoaded)
        return;
    const auto layers = TT_getSelectedNonRasterizedTextLayers();
    // Nothing selected: the tab keeps what it shows, and its actions go to
    // the last typing attributes.
    if (layers.empty() && !m_firstPanelUpdate)
        return;
    const bool useLast = m_firstPanelUpdate;
    ZVFontManager& fonts = ZVFontManager::sharedFontManager();

    // One layer of point text in the selection is enough to disable justify.
    const bool anyPointText =
        std::any_of(layers.begin(), layers.end(), [](const auto& layer) { return !layer->TT_hasBox(); });
    m_fontAlignTabView->setDisableJustifyButton(anyPointText);
    m_fontAlignTabView->setSelectedTag(TT_getAlignmentTagForTextLayers(layers, useLast));

    const FontReadBack read = TT_getFontOfTextLayers(layers, useLast);
    if (read.family) {
        // The order matters: the typeface list and the localized face are both read through the
        // family selected here.
        m_fontNamesPopup->selectItemAtIndex(indexOfTitle(*m_fontNamesPopup, fonts.localizedNameForFamily(*read.family)));
        TT_reloadFontTypesPopupWithoutAction();
        selectTypefaceTitled(localizedFontFamilyMember(read.typeface.value_or(QString())));
    } else {
        m_fontNamesPopup->selectItemAtIndex(-1);
        TT_reloadFontTypesPopupWithoutAction();
        selectTypefaceTitled(read.typeface.value_or(QString()));
        // The reload sets the enabled state from the number of items, so the pop-up has to be
        // disabled after it.
        m_fontTypesPopup->setControlEnabled(false);
    }
    m_fontNamesPopup->update();

    ZVPlatformPopUpButtonCell* sizes = m_fontSizesPopup->popUpCell();
    if (m_fontSizesPopupHasExtraValue) {
        QList<ZVMenuItem> items = sizes->menu();
        // Takes out the extra size and its separator from the last refresh, so that they don't
        // pile up and the search below sees only standard sizes.
        items.erase(items.begin(), items.begin() + std::min<qsizetype>(2, items.size()));
        sizes->setMenu(items);
        m_fontSizesPopupHasExtraValue = false;
    }
    // The last typing attributes hold points already.
    float points = read.size;
    // -1 means there is no single size to show, so the selection is cleared.
    if (read.size == -1) {
        sizes->selectItemAtIndex(-1);
    } else {
        points = useLast ? read.size : TT_adjustFontSizeAccordingDPIFromView(read.size);
        int index = -1;
        // The match is exact: 12 finds its item, while 12.5 or 13 finds none and gets an item of
        // its own.
        for (int i = 0; i < sizes->numberOfItems() && index < 0; ++i)
            if (!sizes->itemAtIndex(i)->separator && sizes->itemAtIndex(i)->representedObject.toFloat() == points)
                index = i;
        if (index < 0) {
            ZVMenuItem extra;
            extra.title = pointsTitle(points, std::floor(points) == points);
            extra.tag = int(points);
            extra.representedObject = points;
            QList<ZVMenuItem> items = sizes->menu();
            // For 13 the menu then starts with "13 pt" and a separator, and the standard sizes
            // move down by two. The flag has the next refresh undo this.
            items.insert(0, extra);
            items.insert(1, ZVMenuItem::separatorItem());
            sizes->setMenu(items);
            index = 0;
            m_fontSizesPopupHasExtraValue = true;
        }
        sizes->selectItemAtIndex(index);
    }
    m_fontSizesPopup->update();

    // No colour means the layers don't agree on one, and the well shows that instead.
    if (const auto color = TT_getFontColorInTextLayers(layers, useLast))
        m_fontColorWell->setColor(*color);
    else
        m_fontColorWell->TT_setMultipleColors();
    m_fontColorWell->update();

    // Cleared only now, after useLast was taken from it; from here on a refresh without a
    // selection leaves the tab alone.
    m_firstPanelUpdate = false;

    if (read.hasFirstFont) {
        // Mixed sizes: the panel shows the first font at its own size, in points.
        const float firstSize = float(read.firstFont.pointSizeF());
        // With a single size the panel shows the same points as the pop-up. Otherwise the first
        // font's size is converted by the view's resolution, unless it comes from the last typing
        // attributes.
        const float panelPoints =
            read.size != -1 ? points : useLast ? firstSize : TT_adjustFontSizeAccordingDPIFromView(firstSize);
        const QFont first = ZVFontManager::convertFontToSize(read.firstFont, panelPoints);
        fonts.setSelectedFont(first, !read.onlyReference);
    }
}
