// The optimise panel's life, the refresh of its controls from the selected
// slices, the commits back to them, the colour table's actions, the main
// window it follows, the sizing of the window that holds it and document
// mode. Its controls are built in ZVSharedSlicesPanelInterface.cpp.

#include "slices/ZVSharedSlicesPanelController.h"

#include "app/ZVApplication.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVColorWell.h"
#include "controls/ZVPlatformButton.h"
#include "controls/ZVTabView.h"
#include "document/ZVDocument.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "platform/ColorArchive.h"
#include "platform/Log.h"
#include "platform/LocalizedString.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "slices/ZVOptimizePanelViews.h"
#include "slices/ZVSliceTool.h"
#include "slices/ZVSlicesController.h"
#include "tools/ZVToolsController.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVDrawWindowController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QWindow>

#include <cmath>
#include <utility>

namespace {

// The first key names the stored settings map in the user defaults, so a changed text would leave
// earlier stored settings unread. The other two are notification names that
// observeStateNotifications listens for, and they must match the sender's text exactly.
const QString lastSliceInfoKey = QStringLiteral("ZVLastSliceInfoDataKey");
const QString previewStateChangedName = QStringLiteral("ZVSlicesPreviewStateChangedNotificationName");
const QString visibilityStateChangedName = QStringLiteral("ZVSlicesVisibilityStateChangedNotificationName");

// Never deleted but by tests: its widgets must not outlive the application.
ZVSharedSlicesPanelController*& sharedPanel()
{
    // Handed out by reference so that sharedInstance can fill the pointer and resetSharedInstance
    // can empty it in place.
    static ZVSharedSlicesPanelController* panel = nullptr;
    return panel;
}

// Empty until setBeepHandler fills it. An empty function tests false, which sends beep() on to the
// application and then to Qt.
std::function<void()>& beepHandler()
{
    static std::function<void()> beep;
    return beep;
}

void beep()
{
    if (beepHandler())
        beepHandler()();
    else if (ZVApplication* application = ZVApplication::sharedApplication())
        application->beep();
    else
        QApplication::beep();
}

// Settings without a matte show as white, so the colour wells have a defined colour for a slice
// that never got one.
QColor matteOf(const QVariantMap& settings)
{
    const std::optional<platform::ArchivedColor> matte = ZVSlicesController::matteColorOf(settings);
    if (!matte)
        return Qt::white;
    return QColor::fromRgbF(float(matte->red), float(matte->green), float(matte->blue), float(matte->alpha));
}

// Converts to RGB first, because a QColor may also be held as HSV, HSL or CMYK, and the archive
// takes red, green, blue and alpha components in the range 0 to 1.
QVariant archivedColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return platform::archiveColor({platform::CalibratedRGBColorSpace, rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()});
}

int onOff(bool on) { return on ? ZVOnState : ZVOffState; }

bool isOn(const ZVPlatformButton* button) { return button && button->state() == ZVOnState; }

// The page and pop-up tag of a format value; none for an unknown one.
struct FormatPage {
    QString format;
    QString page;
    int tag;
};
// Built at the first call, not at program start, so the table does not depend on the order in
// which constants of other source files are initialised. selectPageForTag searches it by tag.
const std::vector<FormatPage>& formatPages()
{
    static const std::vector<FormatPage> pages = {
        {ZVSliceKeys::formatJPEG, ZVSharedSlicesPanelController::jpegPage, ZVSharedSlicesPanelController::JPEGTag},
        {ZVSliceKeys::formatPNG24, ZVSharedSlicesPanelController::pngPage, ZVSharedSlicesPanelController::PNGTag},
        {ZVSliceKeys::formatGIF, ZVSharedSlicesPanelController::gifPage, ZVSharedSlicesPanelController::GIFTag},
        {ZVSliceKeys::formatPNGIndexed, ZVSharedSlicesPanelController::pngIndexedPage,
         ZVSharedSlicesPanelController::PNGIndexedTag},
        {ZVSliceKeys::formatWebP, ZVSharedSlicesPanelController::webpPage, ZVSharedSlicesPanelController::WebPTag},
    };
    return pages;
}

// A sender that is no ZVPlatformControl may carry its tag as a Qt property named "tag". A missing
// property or a null sender gives 0, which commitSettingsFromSender treats as an ordinary control.
int tagOf(const QObject* sender)
{
    if (const auto* control = qobject_cast<const ZVPlatformControl*>(sender))
        return control->tag();
    return sender ? sender->property("tag").toInt() : 0;
}

} // namespace

// ---- Class operations ----

bool ZVSharedSlicesPanelController::exists() { return sharedPanel() != nullptr; }

// The pointer is set after the constructor has returned, so exists() is still false while the
// controls are built. Code reached from the constructor must not call sharedInstance, or it would
// start a second panel. The observers join last, once the panel can be found.
ZVSharedSlicesPanelController& ZVSharedSlicesPanelController::sharedInstance()
{
    if (!sharedPanel()) {
        sharedPanel() = new ZVSharedSlicesPanelController;
        sharedPanel()->_registerNotifications();
    }
    return *sharedPanel();
}

// The pointer is emptied before the delete runs, so exists() already answers false to anything the
// destructor sets off. Without a panel this deletes null, which does nothing.
void ZVSharedSlicesPanelController::resetSharedInstance() { delete std::exchange(sharedPanel(), nullptr); }

// Refreshes a panel that is there and does not create one just to refresh it.
void ZVSharedSlicesPanelController::updateSettingsIfExists()
{
    if (exists())
        sharedPanel()->updateSettings();
}

// Read each time rather than cached: the defaults are the one place it lives.
std::optional<QVariantMap> ZVSharedSlicesPanelController::_lastSliceInfo()
{
    // A stored value of another type counts as no settings, so callers get either a real map or
    // nothing.
    const QVariant stored = platform::UserDefaults::standardUserDefaults().objectForKey(lastSliceInfoKey);
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return stored.toMap();
}

// Equal settings are not written again, which matters because each refresh with a selection
// outside document mode comes through here. An absent value differs from an empty map, so a first
// write goes through even when the map is empty.
void ZVSharedSlicesPanelController::_setLastSliceInfo(const QVariantMap& info)
{
    if (_lastSliceInfo() == info)
        return;
    platform::UserDefaults::standardUserDefaults().setObject(info, lastSliceInfoKey);
}

// The steps are powers of 1024 and the number of decimals differs by unit: 512 gives "512 bytes",
// 1536 gives "1.50 KB", 1572864 gives "1.5 MB" and 3221225472 gives "3.00 GB". A value exactly on
// a limit takes the larger unit, so 1024 reads "1.00 KB". The units are localised; the decimal
// sign is always a point.
QString ZVSharedSlicesPanelController::_humanReadableSizeFromDouble(double v)
{
    if (v < 1024)
        return QString::asprintf("%.0lf ", v) + ZVLocalizedString("bytes");
    if (v < 1048576)
        return QString::asprintf("%.2lf ", v / 1024) + ZVLocalizedString("KB");
    if (v < 1073741824)
        return QString::asprintf("%.1lf ", v / 1024 / 1024) + ZVLocalizedString("MB");
    return QString::asprintf("%.2lf ", v / 1024 / 1024 / 1024) + ZVLocalizedString("GB");
}

void ZVSharedSlicesPanelController::setBeepHandler(std::function<void()> beep) { beepHandler() = std::move(beep); }

// ---- Life ----

ZVSharedSlicesPanelController::ZVSharedSlicesPanelController()
{
    // The order matters: awakeFromNib uses the controls buildInterface makes, and setMainWindow
    // refreshes them. The window already in front is passed by hand, because the focus signal
    // reports only later changes.
    buildInterface();
    awakeFromNib();
    setMainWindow(QApplication::activeWindow());
}

ZVSharedSlicesPanelController::~ZVSharedSlicesPanelController()
{
    // The observers go first, since their callbacks hold a bare pointer to this panel and would
    // otherwise run on a half-destroyed object.
    stopObservingNotifications();
    // Nothing the widgets say as they go reaches the panel.
    for (QObject* watched : std::initializer_list<QObject*>{m_optionsSuperview.data(), m_optimizeWindow.data(),
                                                            m_jpegQualitySlider.data(), m_webpQualitySlider.data(),
                                                            m_gifColorsSlider.data(), m_pngIndexedColorsSlider.data()})
        if (watched)
            watched->removeEventFilter(this);
    // The check stored in awakeFromNib captures this panel. It is cleared before the widgets go,
    // so a field that ends its editing during deletion no longer asks the panel.
    if (m_sliceNameField)
        m_sliceNameField->setShouldEndEditing({});
    // The settings area may live in the Tool Options window; it goes with the panel.
    delete m_optionsSuperview.data();
    // If the settings area was still inside this window, the delete above has already taken it out
    // of the window's children, so it is not deleted twice.
    delete m_optimizeWindow.data();
}

QWidget* ZVSharedSlicesPanelController::optionsSuperview() const { return m_optionsSuperview; }

QWidget* ZVSharedSlicesPanelController::optimizeWindow() { return m_optimizeWindow; }

// Moves the settings area from the holder back into the optimise window. It acts only if the
// holder is the area's direct parent. Qt deletes children with their parent, so a holder that is
// about to go must give the area back first, or the controls would go with it.
void ZVSharedSlicesPanelController::reclaimOptionsSuperview(QWidget* holder)
{
    if (!m_optionsSuperview || m_optionsSuperview->parentWidget() != holder || !m_optimizeWindow)
        return;
    m_optionsSuperview->hide();
    m_optionsSuperview->setParent(m_optimizeWindow->contentView());
}

// Takes over the selection the pop-up already has, then rebuilds its items and selects the same
// tag again. With nothing selected it starts at JPEG. A WebP selection falls back to JPEG while
// WebP is switched off, because the rebuilt menu then has no such item.
void ZVSharedSlicesPanelController::awakeFromNib()
{
    const bool webP = platform::UserDefaults::standardUserDefaults().boolForKey(enableWebPKey);
    int tag = m_presetsPopUpButton->popUpCell()->selectedItem() ? m_presetsPopUpButton->popUpCell()->selectedItem()->tag
                                                                : JPEGTag;
    if (tag == WebPTag && !webP)
        tag = JPEGTag;
    selectPageForTag(tag);
    commitSettingsFromSender(m_presetsPopUpButton);
    updateOptionsWindowWithCurrentSettingsSize();
    // The stored selection of the pop-up survives the items' rebuild.
    QList<ZVMenuItem> items;
    const std::vector<std::pair<QString, QString>> titled = {{ZVLocalizedString("JPEG"), QStringLiteral("SWJPEG")},
                                                            {ZVLocalizedString("PNG"), QStringLiteral("SWPNG")},
                                                            {ZVLocalizedString("GIF"), QStringLiteral("SWGIFIndexed")},
                                                            {ZVLocalizedString("PNG Indexed"), QStringLiteral("SWPNGIndexed")}};
    // Tags follow the position in the list: JPEG 1, PNG 2, GIF 3, PNG Indexed 4. They are what
    // presetPopUpAction hands to selectPageForTag, so reordering the list would make the items
    // open other pages.
    for (std::size_t i = 0; i < titled.size(); ++i) {
        ZVMenuItem item;
        item.title = titled[i].first;
        item.tag = int(i) + 1;
        item.image = UmbraImages::imageNamed(titled[i].second);
        items.push_back(item);
    }
    if (webP) {
        ZVMenuItem item;
        item.title = QStringLiteral("WebP");
        item.tag = WebPTag;
        item.image = UmbraImages::imageNamed(QStringLiteral("SWWebP"));
        items.push_back(item);
    }
    m_presetsPopUpButton->popUpCell()->setMenu(items);
    m_presetsPopUpButton->selectItemWithTag(tag);
    m_sliceNameField->setShouldEndEditing([this](const QString& text) { return controlTextShouldEndEditing(text); });
}

void ZVSharedSlicesPanelController::_registerNotifications()
{
    observeStateNotifications(true, true);
    observeMainWindow();
}

// A token of 0 means not observing, so a repeated call adds no second observer. The two flags let
// changePreviewState and changeVisibilityState put back just the observer they removed.
void ZVSharedSlicesPanelController::observeStateNotifications(bool preview, bool visibility)
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    if (preview && !m_previewObserver)
        m_previewObserver = center.addObserver(previewStateChangedName, nullptr,
                                               [this](const platform::Notification&) { slicesPreviewStateChanged(); });
    if (visibility && !m_visibilityObserver)
        m_visibilityObserver = center.addObserver(visibilityStateChangedName, nullptr,
                                                  [this](const platform::Notification&) { slicesVisibilityStateChanged(); });
}

void ZVSharedSlicesPanelController::observeMainWindow()
{
    // Called from both _registerNotifications and setInterfaceToDocumentMode; a second connection
    // would run each focus change twice. After a disconnect the stored connection tests false, so
    // observing can start again.
    if (m_focusWindowConnection)
        return;
    m_focusWindowConnection = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { focusWindowChanged(); });
}

void ZVSharedSlicesPanelController::stopObservingNotifications()
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Setting the tokens back to 0 keeps a second call from removing them again and lets
    // observeStateNotifications register anew.
    for (platform::NotificationCenter::Token* token : {&m_previewObserver, &m_visibilityObserver}) {
        if (*token)
            center.removeObserver(*token);
        *token = 0;
    }
    disconnect(m_focusWindowConnection);
}

// Palettes, sheets and dialogs of a window, and the panel's own window, never
// become the main window; any other window in front does, a document window
// or not.
void ZVSharedSlicesPanelController::focusWindowChanged()
{
    // The active window is null when the application loses the focus to another one. The panel
    // then keeps its main window, so switching applications does not empty it.
    QWidget* window = QApplication::activeWindow();
    if (!window || window == m_optimizeWindow.data())
        return;
    switch (window->windowType()) {
    case Qt::Tool:
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Sheet:
        return;
    // A dialog with a parent belongs to that window and changes nothing. One without a parent
    // counts as a window of its own, and as it is no document window, setMainWindow then clears
    // the panel.
    case Qt::Dialog:
        if (window->parentWidget())
            return;
        break;
    default:
        break;
    }
    setMainWindow(window);
}

// ---- The main window ----

void ZVSharedSlicesPanelController::setMainWindow(QWidget* window)
{
    // A null window, a window of another kind and a document window without a controller or
    // document all end the same way: no main controller, so the refresh below shows the empty
    // page.
    auto* documentWindow = qobject_cast<ZVDocumentWindow*>(window);
    ZVDrawWindowController* controller = documentWindow ? documentWindow->windowController() : nullptr;
    if (!controller || !controller->zvDocument()) {
        m_ignoreAnimationForNextSettingsUpdate = true;
        m_mainController = nullptr;
    } else {
        // currentDocument() still answers for the old controller here, so this test must stay
        // above the assignment. The next resize skips its animation when the panel had no document
        // before or when the same window comes back; a change from one document to another is
        // animated.
        if (!currentDocument() || controller == m_mainController)
            m_ignoreAnimationForNextSettingsUpdate = true;
        m_mainController = controller;
    }
    // In document mode the panel belongs to one locked document. It shows while that document's
    // window is the main one and hides for any other.
    if (m_isDocumentMode) {
        if (currentDocument() && currentDocument() == m_lockedDocument)
            documentModeShowIfHidden();
        else
            documentModeTemporaryHide();
    }
    // These three read their values through m_mainController, so they must run after it has
    // changed.
    updateSettings();
    slicesPreviewStateChanged();
    slicesVisibilityStateChanged();
}

ZVDocument* ZVSharedSlicesPanelController::currentDocument() const
{
    return m_mainController ? m_mainController->zvDocument() : nullptr;
}

// Null also when the document's slices controller is of another class, so callers must test the
// result even when there is a document.
ZVSlicesController* ZVSharedSlicesPanelController::currentSlicesController() const
{
    ZVDocument* document = currentDocument();
    return document ? dynamic_cast<ZVSlicesController*>(document->slicesController()) : nullptr;
}

// Works through the ZVDocumentSlices interface, so unlike currentSlicesController it needs no
// particular class. Without a document or a controller the list is empty.
ZVSharedSlicesPanelController::SliceList ZVSharedSlicesPanelController::selectedSlicesOfCurrentDocument() const
{
    ZVDocument* document = currentDocument();
    ZVDocumentSlices* slices = document ? document->slicesController() : nullptr;
    return slices ? slices->selectedSlices() : SliceList();
}

// ---- Refresh ----

void ZVSharedSlicesPanelController::updateSettings()
{
    ZVDocument* document = currentDocument();
    updateWithSlicesController(document ? document->slicesController() : nullptr);
}

// Fills the panel from the controller's selection, or sets it to the empty page when there is no
// controller or nothing is selected. Both branches end with the window sized for the chosen page.
void ZVSharedSlicesPanelController::updateWithSlicesController(ZVDocumentSlices* controller)
{
    if (!m_isDocumentMode && controller && controller->hasSlices() && m_exportButton && !m_exportButton->isEnabled())
        m_exportButton->setControlEnabled(true);
    const SliceList selected = controller ? controller->selectedSlices() : SliceList();
    if (controller && !selected.empty()) {
        // A name belongs to one slice, so the field takes text only for a single selection, and
        // not in document mode.
        const bool editable = !m_isDocumentMode && selected.size() == 1;
        m_sliceNameField->setEditable(editable);
        m_sliceNameField->setSelectable(editable);
        _setPaletteSettingsToSlices(selected);
        if (ZVSlicesController* current = currentSlicesController())
            current->updatePreviewIfNeeded();
        return;
    }
    // Editing is given up before the text is replaced, so a half-typed name is not sent to a slice
    // when the selection goes away.
    m_sliceNameField->abortEditing();
    m_sliceNameField->setStringValue(QStringLiteral("-"));
    m_sliceNameField->setEditable(false);
    m_filesizeField->setStringValue(QStringLiteral("-"));
    // The page must be selected before the sizing call, which reads the height from the selected
    // page. The empty page gives 212 + 4 = 216 points outside document mode.
    m_optionsTabView->selectTabViewItem(m_optionsTabView->indexOfTabViewItemWithIdentifier(emptyPage));
    updateOptionsWindowWithCurrentSettingsSize();
    m_presetsPopUpButton->setControlEnabled(false);
    m_slicesPreviewImageView->setCGImage({});
    m_gifIndexedColorsView->setColorsInfo(std::nullopt);
}

// The list must not be empty, since front() and back() are read without a test;
// updateWithSlicesController checks this first. With several slices the settings controls show the
// first one, while the colour table follows the last.
void ZVSharedSlicesPanelController::_setPaletteSettingsToSlices(const SliceList& slices)
{
    m_presetsPopUpButton->setControlEnabled(true);
    const QString name = slices.size() < 2 ? slices.back()->name : ZVLocalizedString("Multiple Slices");
    m_sliceNameField->abortEditing();
    m_sliceNameField->setStringValue(name.isEmpty() ? ZVLocalizedString("Unknow Slice Name") : name);

    // The shown size is the sum over the selection: two slices of 1000 and 536 bytes read "1.50
    // KB".
    float size = 0;
    for (const Slice& slice : slices)
        size += float(slice->cache.filesize);
    m_filesizeField->setStringValue(_humanReadableSizeFromDouble(size));

    showPreviewOfSlices(slices);
    feedColorTable(slices);

    // The first slice's settings also become the stored last settings, as in the commit, except in
    // document mode, which leaves the defaults untouched.
    const QVariantMap settings = slices.front()->settings;
    if (!m_isDocumentMode)
        _setLastSliceInfo(settings);
    const QString format = settings.value(ZVSliceKeys::format).toString();
    const QColor matte = matteOf(settings);
    const bool transparent = settings.value(ZVSliceKeys::transparent).toBool();
    // Shared by the GIF and PNG Indexed pages, which have the same four controls. The slider moves
    // only if the settings hold a colour count.
    const auto colorsPage = [&](UmbraSlider* slider, UmbraTextField* label, ZVColorWell* well, ZVPlatformButton* box) {
        const QVariant colors = settings.value(ZVSliceKeys::targetNumOfColors);
        if (colors.isValid())
            slider->setDoubleValue(colors.toInt());
        label->setStringValue(QString::asprintf("%d", colors.toInt()));
        well->setColor(matte);
        box->setState(onOff(transparent));
    };
    // Shared by the JPEG and WebP pages. The doubled percent sign prints one, so a quality of 80
    // reads "80%".
    const auto qualityPage = [&](UmbraSlider* slider, UmbraTextField* label, ZVColorWell* well) {
        const int quality = settings.value(ZVSliceKeys::quality).toInt();
        slider->setDoubleValue(quality);
        label->setStringValue(QString::asprintf("%d%%", quality));
        well->setColor(matte);
    };
    // Stays 0 for a format none of the branches knows; then the page and the pop-up keep what they
    // showed.
    int tag = 0;
    if (format == ZVSliceKeys::formatJPEG) {
        qualityPage(m_jpegQualitySlider, m_jpegQualityLabel, m_jpegColorWell);
        tag = JPEGTag;
    } else if (format == ZVSliceKeys::formatPNG24) {
        m_pngColorWell->setColor(matte);
        m_pngTransparencyButton->setState(onOff(transparent));
        tag = PNGTag;
    } else if (format == ZVSliceKeys::formatPNGIndexed) {
        colorsPage(m_pngIndexedColorsSlider, m_pngColorsLabel, m_pngIndexedColorWell, m_pngIndexedTransparencyButton);
        tag = PNGIndexedTag;
    } else if (format == ZVSliceKeys::formatGIF) {
        colorsPage(m_gifColorsSlider, m_gifColorsLabel, m_gifColorWell, m_gifTransparencyButton);
        tag = GIFTag;
    } else if (format == ZVSliceKeys::formatWebP) {
        qualityPage(m_webpQualitySlider, m_webpQualityLabel, m_webpColorWell);
        tag = WebPTag;
    }
    if (tag) {
        selectPageForTag(tag);
        m_presetsPopUpButton->selectItemWithTag(tag);
    }
    updateOptionsWindowWithCurrentSettingsSize();
}

void ZVSharedSlicesPanelController::showPreviewOfSlices(const SliceList& slices)
{
    // A single slice shows its own picture as it is, without the composing step and its need for a
    // preview rectangle.
    if (slices.size() == 1) {
        m_slicesPreviewImageView->setCGImage(ZVSlicesController::sliceImageForSlice(slices.front()));
        return;
    }
    // Composed from the pictures already decoded; nothing is encoded again.
    platform::Rect united;
    bool any = false;
    std::vector<std::pair<QImage, platform::Rect>> pictures;
    for (const Slice& slice : slices) {
        const QImage picture = ZVSlicesController::sliceImageForSlice(slice);
        // A slice without a decoded picture or a preview rectangle is left out, and the others are
        // still shown.
        if (picture.isNull() || !slice->cache.generatedPreviewRect)
            continue;
        const platform::Rect& r = *slice->cache.generatedPreviewRect;
        pictures.emplace_back(picture, r);
        // A rectangle under one point in either direction does not widen the union.
        if (r.size.width < 1 || r.size.height < 1)
            continue;
        // The first rectangle replaces the default one instead of joining it, or the union would
        // reach to the origin.
        united = any ? platform::unionRect(united, r) : r;
        any = true;
    }
    // Fractions are cut off, so a union 150.6 wide gives 150 pixels. With nothing usable, or less
    // than one pixel either way, the preview is emptied rather than left showing the former
    // selection.
    const int width = int(united.size.width);
    const int height = int(united.size.height);
    if (!any || width < 1 || height < 1) {
        m_slicesPreviewImageView->setCGImage({});
        return;
    }
    QImage composed(width, height, QImage::Format_ARGB32_Premultiplied);
    // A QImage is null when its memory cannot be had, for example for slices very far apart;
    // painting on it would fail.
    if (composed.isNull()) {
        m_slicesPreviewImageView->setCGImage({});
        return;
    }
    // A new QImage holds undefined pixels, so the gaps between the slices must be cleared before
    // drawing.
    composed.fill(Qt::transparent);
    QPainter painter(&composed);
    for (const auto& [picture, r] : pictures)
        painter.drawImage(QRectF(r.origin.x - united.origin.x, r.origin.y - united.origin.y, r.size.width, r.size.height),
                          picture);
    // The painter lets go of the image before it is handed on.
    painter.end();
    m_slicesPreviewImageView->setCGImage(composed);
}

// The selected GIF slice's table with its lists; none otherwise.
void ZVSharedSlicesPanelController::feedColorTable(const SliceList& slices)
{
    // Of several slices the last decides. A slice of another format, or a GIF without a table yet,
    // clears the grid, so colours of an earlier selection do not stay on view.
    const Slice& slice = slices.back();
    if (slice->settings.value(ZVSliceKeys::format).toString() != ZVSliceKeys::formatGIF
        || slice->cache.gifTableData.isEmpty()) {
        m_gifIndexedColorsView->setColorsInfo(std::nullopt);
        return;
    }
    m_gifIndexedColorsView->setColorsInfo(ZVIndexedColorsInfo{slice->cache.gifTableData, slice->cache.gifTableCount,
                                                              slice->cache.lockedColors, slice->cache.ignoredColors});
}

// ---- Commits ----

void ZVSharedSlicesPanelController::selectPageForTag(int tag)
{
    // A tag without an entry, such as the 0 for no selected item, leaves the page as it is.
    for (const FormatPage& page : formatPages())
        if (page.tag == tag)
            m_optionsTabView->selectTabViewItem(m_optionsTabView->indexOfTabViewItemWithIdentifier(page.page));
}

QString ZVSharedSlicesPanelController::selectedPageIdentifier() const
{
    return m_optionsTabView->identifierOfTabViewItem(m_optionsTabView->currentIndex());
}

void ZVSharedSlicesPanelController::presetPopUpAction()
{
    // The page is switched before the commit, because the commit takes the new format and its
    // values from the page that is selected. The other way round, the slices would get the format
    // of the old page.
    const ZVMenuItem* item = m_presetsPopUpButton->popUpCell()->selectedItem();
    selectPageForTag(item ? item->tag : 0);
    commitSettingsFromSender(m_presetsPopUpButton);
    updateOptionsWindowWithCurrentSettingsSize();
}

void ZVSharedSlicesPanelController::commitSettingsFromCheckBox(QObject* box)
{
    // The commit waits for the end of the turn. The guarded pointer becomes null if the box is
    // deleted in the meantime, and the commit is then dropped.
    QPointer<QObject> sender(box);
    platform::RunLoop::performAtEndOfTurn(0, [this, sender] {
        if (sender)
            commitSettingsFromSender(sender);
    });
}

void ZVSharedSlicesPanelController::commitSliceName()
{
    // A Return leaves the field for the pop-up; a click elsewhere keeps the focus it gave.
    const bool editing = m_sliceNameField->hasFocus();
    commitSettingsFromSender(m_sliceNameField);
    if (editing)
        m_presetsPopUpButton->setFocus(Qt::OtherFocusReason);
}

void ZVSharedSlicesPanelController::commitSettingsFromSender(QObject* sender)
{
    // Turns the sending control into the settings key it changes, writes that key to the selected
    // slices and refreshes the panel. The colour wells, transparency boxes and sliders of several
    // pages share a key; the commit works out which control to read. A sender outside the list
    // asserts and changes nothing.
    QString settingID;
    bool caching = false;
    if (sender == m_sliceNameField) {
        settingID = ZVSliceKeys::name;
    } else if (sender == m_gifColorWell || sender == m_pngIndexedColorWell || sender == m_pngColorWell
               || sender == m_jpegColorWell || sender == m_webpColorWell) {
        settingID = ZVSliceKeys::matteColor;
    } else if (sender == m_presetsPopUpButton) {
        settingID = ZVSliceKeys::format;
    } else if (sender == m_jpegQualitySlider) {
        settingID = ZVSliceKeys::quality;
        caching = true;
    } else if (sender == m_pngTransparencyButton || sender == m_pngIndexedTransparencyButton
               || sender == m_gifTransparencyButton) {
        settingID = ZVSliceKeys::transparent;
    } else if (sender == m_gifColorsSlider || sender == m_pngIndexedColorsSlider) {
        settingID = ZVSliceKeys::targetNumOfColors;
        caching = true;
    } else if (sender == m_webpQualitySlider) {
        settingID = ZVSliceKeys::quality;
    } else {
        ZV_ASSERT(false, "The optimise panel commits only from its own controls");
        return;
    }
    ZVSlicesController* slices = currentSlicesController();
    // eventFilter sets m_sliderEvent before the slider handles the event. A press switches the
    // caching on, drags leave it as it is, and a release or a key press switches it off again. The
    // JPEG quality and the two colour count sliders use it.
    if (caching && slices) {
        // The gesture's press renders once; its drags re-encode from that render.
        if (m_sliderEvent == SliderEvent::MouseDown)
            slices->_enableInputBufferCaching();
        else if (m_sliderEvent == SliderEvent::Other)
            slices->_disableInputBufferCaching();
    }
    commitCurrentSettingsToSelectedSliceAndSettingID(settingID, sender);
    // For senders tagged 10 or more the previews are regenerated in addition to the commit's own
    // updatePreviewIfNeeded. It comes after the commit, so the new settings are in place.
    if (tagOf(sender) >= 10 && slices)
        slices->regeneratePreviewsForSlices(slices->selectedSlices());
    // Reads everything back from the slices, so labels and pages show what was stored, not what
    // the control held.
    updateSettings();
}

void ZVSharedSlicesPanelController::commitCurrentSettingsToSelectedSliceAndSettingID(const QString& k, QObject* s)
{
    const SliceList selected = selectedSlicesOfCurrentDocument();
    ZVDocument* document = currentDocument();
    // Nothing selected, nothing changed: the document stays as clean as it was.
    if (selected.empty() || !document)
        return;
    document->zanvoraUpdateChangeCount(ZVDocumentUndo::kChangeTableEdit);
    ZVDocumentSlices* controller = document->slicesController();
    // Read once before the loop, so the whole selection gets the format of the same page.
    const QString page = selectedPageIdentifier();
    for (const Slice& slice : selected) {
        // A copy: the branches that change settings must write it back to the slice, or the change
        // is lost.
        QVariantMap d = slice->settings;
        if (k == ZVSliceKeys::name) {
            slice->name = m_sliceNameField->text();
        } else if (k == ZVSliceKeys::format) {
            // A format change starts from an empty map filled from the selected page, so keys of
            // the old format drop out: a JPEG slice's quality does not survive a change to PNG.
            QVariantMap fresh;
            if (page == jpegPage) {
                fresh = {{ZVSliceKeys::format, ZVSliceKeys::formatJPEG},
                         {ZVSliceKeys::quality, int(m_jpegQualitySlider->doubleValue())},
                         {ZVSliceKeys::matteColor, archivedColor(m_jpegColorWell->color())}};
            } else if (page == pngPage) {
                fresh = {{ZVSliceKeys::format, ZVSliceKeys::formatPNG24},
                         {ZVSliceKeys::matteColor, archivedColor(m_pngColorWell->color())},
                         {ZVSliceKeys::transparent, isOn(m_pngTransparencyButton)}};
            } else if (page == pngIndexedPage) {
                fresh = {{ZVSliceKeys::format, ZVSliceKeys::formatPNGIndexed},
                         {ZVSliceKeys::targetNumOfColors, int(m_pngIndexedColorsSlider->doubleValue())},
                         {ZVSliceKeys::matteColor, archivedColor(m_pngIndexedColorWell->color())},
                         {ZVSliceKeys::transparent, isOn(m_pngIndexedTransparencyButton)}};
            } else if (page == gifPage) {
                fresh = {{ZVSliceKeys::format, ZVSliceKeys::formatGIF},
                         {ZVSliceKeys::targetNumOfColors, int(m_gifColorsSlider->doubleValue())},
                         {ZVSliceKeys::matteColor, archivedColor(m_gifColorWell->color())},
                         {ZVSliceKeys::transparent, isOn(m_gifTransparencyButton)}};
            } else if (page == webpPage) {
                fresh = {{ZVSliceKeys::format, ZVSliceKeys::formatWebP},
                         {ZVSliceKeys::matteColor, archivedColor(m_webpColorWell->color())},
                         {ZVSliceKeys::quality, int(m_webpQualitySlider->doubleValue())}};
            }
            // A new format keeps each slice's own matte and transparency.
            if (d.contains(ZVSliceKeys::matteColor))
                fresh.insert(ZVSliceKeys::matteColor, d.value(ZVSliceKeys::matteColor));
            // The key is kept even for a format whose page has no such box. A transparent GIF
            // turned into JPEG and back to GIF is transparent again, whatever the GIF page's box
            // says.
            if (d.contains(ZVSliceKeys::transparent))
                fresh.insert(ZVSliceKeys::transparent, d.value(ZVSliceKeys::transparent));
            slice->settings = fresh;
        } else if (k == ZVSliceKeys::matteColor) {
            // Each page has its own well, and they may hold different colours, so only the colour
            // of the well that sent the action is written. It goes to every selected slice,
            // whatever its format.
            for (ZVColorWell* well : {m_gifColorWell.data(), m_pngIndexedColorWell.data(), m_pngColorWell.data(),
                                      m_jpegColorWell.data(), m_webpColorWell.data()})
                if (s == well)
                    d.insert(ZVSliceKeys::matteColor, archivedColor(well->color()));
            slice->settings = d;
        } else if (k == ZVSliceKeys::quality) {
            // The slice's own format picks the slider, since a selection may mix formats. With a
            // JPEG and a GIF slice selected, the JPEG one takes the JPEG slider's value and the
            // GIF one keeps its settings. Slider values are cut to whole numbers: 79.8 is stored
            // as 79.
            const QString format = d.value(ZVSliceKeys::format).toString();
            if (format == ZVSliceKeys::formatJPEG)
                d.insert(ZVSliceKeys::quality, int(m_jpegQualitySlider->doubleValue()));
            else if (format == ZVSliceKeys::formatWebP)
                d.insert(ZVSliceKeys::quality, int(m_webpQualitySlider->doubleValue()));
            slice->settings = d;
        } else if (k == ZVSliceKeys::transparent) {
            // As with the quality, the slice's own format picks the box; JPEG and WebP slices are
            // left unchanged.
            const QString format = d.value(ZVSliceKeys::format).toString();
            if (format == ZVSliceKeys::formatPNG24)
                d.insert(ZVSliceKeys::transparent, isOn(m_pngTransparencyButton));
            else if (format == ZVSliceKeys::formatPNGIndexed)
                d.insert(ZVSliceKeys::transparent, isOn(m_pngIndexedTransparencyButton));
            else if (format == ZVSliceKeys::formatGIF)
                d.insert(ZVSliceKeys::transparent, isOn(m_gifTransparencyButton));
            slice->settings = d;
        } else if (k == ZVSliceKeys::targetNumOfColors) {
            // Only the two formats with a colour table take a count, each from its own page's
            // slider.
            const QString format = d.value(ZVSliceKeys::format).toString();
            if (format == ZVSliceKeys::formatPNGIndexed)
                d.insert(ZVSliceKeys::targetNumOfColors, int(m_pngIndexedColorsSlider->doubleValue()));
            else if (format == ZVSliceKeys::formatGIF)
                d.insert(ZVSliceKeys::targetNumOfColors, int(m_gifColorsSlider->doubleValue()));
            slice->settings = d;
        }
        // Told slice by slice, after the new values are in the slice. The preview update below
        // runs once for the whole selection.
        if (controller)
            controller->sliceSettingsChanged(slice);
    }
    if (!m_isDocumentMode)
        _setLastSliceInfo(selected.front()->settings);
    if (ZVSlicesController* slices = currentSlicesController())
        slices->updatePreviewIfNeeded();
}

// ---- The name check ----

bool ZVSharedSlicesPanelController::controlTextShouldEndEditing(const QString& text) const
{
    // Without a slices controller there is nothing to clash with, so the editing may end.
    ZVDocument* document = currentDocument();
    ZVDocumentSlices* controller = document ? document->slicesController() : nullptr;
    if (!controller)
        return true;
    const Slice selected = controller->selectedSlice();
    // Names are compared without regard to case, so "Header" is refused while another slice is
    // called "header". The selected slice itself is skipped; otherwise leaving the field with an
    // unchanged name would be refused.
    const QString lowered = text.toLower();
    for (const Slice& slice : controller->slices())
        if (slice != selected && slice->name.toLower() == lowered)
            return false;
    return true;
}

// ---- The colour table ----

std::optional<ZVSharedSlicesPanelController::TableColor> ZVSharedSlicesPanelController::selectedTableColor(bool)
{
    ZVDocument* document = currentDocument();
    ZVDocumentSlices* controller = document ? document->slicesController() : nullptr;
    const Slice slice = controller ? controller->selectedSlice() : nullptr;
    if (!slice)
        return std::nullopt;
    // The index belongs to the view and the table to the slice, so it is checked against both the
    // colour count and the bytes. Index 5 reads bytes 15 to 17 and needs a table of at least 18.
    // The sum is done in 64 bits so that a large index cannot overflow.
    const qint32 index = m_gifIndexedColorsView->selectedIndex();
    const QByteArray& data = slice->cache.gifTableData;
    if (index < 0 || index >= slice->cache.gifTableCount || qint64(3) * index + 2 >= data.size())
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData()) + 3 * index;
    // Packs the three bytes as the colour lists do: red 255, green 128 and blue 0 give 255 × 65536
    // + 128 × 256 + 0 = 16744448. The slice goes along so that the actions change the same one the
    // colour came from.
    return TableColor{slice, quint32(bytes[0]) * 65536 + quint32(bytes[1]) * 256 + bytes[2]};
}

void ZVSharedSlicesPanelController::colorListsChanged(const Slice& slice)
{
    // The lists change what the slice is encoded to, so its preview and size are made anew first;
    // the refresh then shows them together with the changed lists.
    if (ZVSlicesController* slices = currentSlicesController())
        slices->generatePreviewAndFilesizeForSlice(slice);
    updateSettings();
}

void ZVSharedSlicesPanelController::gifTableAddColor()
{
    const std::optional<TableColor> picked = selectedTableColor(true);
    if (!picked)
        return;
    // A reference into the slice's cache, so the push below changes the slice directly. A colour
    // already locked gets a beep and no second entry.
    QList<quint32>& locked = picked->slice->cache.lockedColors;
    if (locked.contains(picked->color)) {
        beep();
        return;
    }
    locked.push_back(picked->color);
    colorListsChanged(picked->slice);
}

void ZVSharedSlicesPanelController::gifTableRemoveColor()
{
    const std::optional<TableColor> picked = selectedTableColor(false);
    if (!picked)
        return;
    // Removing a colour means listing it as ignored; the table's bytes are not touched here. A
    // colour already in the list is passed over without a beep.
    QList<quint32>& ignored = picked->slice->cache.ignoredColors;
    if (ignored.contains(picked->color))
        return;
    ignored.push_back(picked->color);
    colorListsChanged(picked->slice);
}

void ZVSharedSlicesPanelController::gifTableLockUnlockColor()
{
    const std::optional<TableColor> picked = selectedTableColor(true);
    if (!picked)
        return;
    QList<quint32>& locked = picked->slice->cache.lockedColors;
    // removeOne answers false if the colour was not in the list, and then it is added: one action
    // both locks and unlocks.
    if (!locked.removeOne(picked->color))
        locked.push_back(picked->color);
    colorListsChanged(picked->slice);
}

void ZVSharedSlicesPanelController::colorTableWantsToChangeColor(ZVIndexedColorsView&, const QColor& color)
{
    const std::optional<TableColor> picked = selectedTableColor(false);
    if (!picked)
        return;
    QList<quint32>& locked = picked->slice->cache.lockedColors;
    // The colour is looked up by its packed value, and the new one takes the same position, so the
    // order of the locked colours stays.
    const qsizetype position = locked.indexOf(picked->color);
    // Only a locked colour can be changed.
    if (position < 0)
        return;
    const QColor rgb = color.toRgb();
    // Cuts rather than rounds: 0.5 gives 127.5 and so 127, and 1.0 gives 255.
    const auto byte = [](float component) { return quint32(std::trunc(255 * component)) % 256; };
    locked[position] = byte(rgb.redF()) * 65536 + byte(rgb.greenF()) * 256 + byte(rgb.blueF());
    colorListsChanged(picked->slice);
}

// ---- The state buttons ----

void ZVSharedSlicesPanelController::slicesPreviewStateChanged()
{
    // Without a document the button keeps its last state. Setting it only on a difference avoids
    // needless work when a notification reports what is already shown.
    ZVDocument* document = currentDocument();
    if (!document || !m_slicePreviewButton)
        return;
    const int state = onOff(document->rulersDictionaryValueForKey(ZVSliceTool::slicesPreviewEnabledKey).toBool());
    if (m_slicePreviewButton->state() != state)
        m_slicePreviewButton->setState(state);
}

void ZVSharedSlicesPanelController::slicesVisibilityStateChanged()
{
    // Document mode deletes this button, so the null test is needed whenever the notification
    // arrives there.
    ZVDocument* document = currentDocument();
    if (!document || !m_slicesVisibleButton)
        return;
    const int state = onOff(document->rulersDictionaryValueForKey(ZVSliceTool::slicesVisibleKey).toBool());
    if (m_slicesVisibleButton->state() != state)
        m_slicesVisibleButton->setState(state);
}

// The button turns its state over before its action runs: the state it now
// shows is the opposite of the flag it showed, and becomes the flag.
void ZVSharedSlicesPanelController::changePreviewState()
{
    ZVDocument* document = currentDocument();
    if (!document)
        return;
    // The observer is taken off while the flag is written, so a notification sent by that change
    // does not come back to the button that caused it. It is put back only if it was there before.
    const bool observing = m_previewObserver != 0;
    if (observing) {
        platform::NotificationCenter::defaultCenter().removeObserver(m_previewObserver);
        m_previewObserver = 0;
    }
    document->setRulersValue(isOn(m_slicePreviewButton), ZVSliceTool::slicesPreviewEnabledKey);
    if (observing)
        observeStateNotifications(true, false);
}

void ZVSharedSlicesPanelController::changeVisibilityState()
{
    ZVDocument* document = currentDocument();
    if (!document)
        return;
    // As with the preview flag, the panel does not listen to its own change.
    const bool observing = m_visibilityObserver != 0;
    if (observing) {
        platform::NotificationCenter::defaultCenter().removeObserver(m_visibilityObserver);
        m_visibilityObserver = 0;
    }
    document->setRulersValue(isOn(m_slicesVisibleButton), ZVSliceTool::slicesVisibleKey);
    if (observing)
        observeStateNotifications(false, true);
    // The canvas is redrawn by hand, since the slices on it have to appear or vanish with the
    // flag.
    if (m_mainController)
        if (ZVDocumentCanvasView* view = m_mainController->mainView())
            view->setNeedsDisplay();
}

// ---- Sizing ----

float ZVSharedSlicesPanelController::heightForSelectedTabViewItem() const
{
    const QString page = selectedPageIdentifier();
    // The starting value serves the two colour table pages, GIF and PNG Indexed, which have no
    // branch below. Document mode takes 25 off: the JPEG page needs 300 in the Tool Options window
    // and 275 in its own.
    float height = 312;
    if (page == jpegPage || page == webpPage)
        height = 300;
    else if (page == pngPage)
        height = 284;
    else if (page == emptyPage)
        height = 212;
    return m_isDocumentMode ? height - 25 : height;
}

void ZVSharedSlicesPanelController::resizeSettingsWindow(QWidget& window, int height, bool animate)
{
    // The top edge stays where it is; a resize under way gives way to the new one.
    if (m_resizeAnimation)
        m_resizeAnimation->stop();
    // Read after the stop above, so a new animation starts from where the old one had got to,
    // without a jump.
    const QRect old = window.geometry();
    const QRect frame(old.x(), old.y(), old.width(), height);
    // The request is recorded before the early return, so it is known even when the window already
    // has that frame.
    m_lastRequestedFrame = frame;
    m_lastResizeAnimated = animate;
    if (frame == old)
        return;
    // A hidden window has nothing to animate and takes its frame at once.
    if (!animate || !window.isVisible()) {
        window.setGeometry(frame);
        return;
    }
    // The window owns the animation, so it goes with the window if that is deleted halfway.
    auto* animation = new QPropertyAnimation(&window, "geometry", &window);
    m_resizeAnimation = animation;
    animation->setDuration(150);
    animation->setStartValue(old);
    animation->setEndValue(frame);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ZVSharedSlicesPanelController::updateOptionsWindowWithCurrentSettingsSize()
{
    if (!m_optionsTabView || !m_optionsSuperview)
        return;
    const int height = int(heightForSelectedTabViewItem() + 4);
    // Calling this uses up the skip flag, so it is called only where a resize is requested. In
    // document mode the return for an unchanged height comes first and leaves the flag for the
    // next real resize.
    const auto animation = [this] {
        bool animate = hasDocument();
        if (m_ignoreAnimationForNextSettingsUpdate) {
            animate = false;
            m_ignoreAnimationForNextSettingsUpdate = false;
        }
        return animate;
    };
    if (m_isDocumentMode) {
        QWidget* window = m_optionsSuperview->window();
        // A settings area without a parent is its own window; it is not resized here.
        if (!window || window == m_optionsSuperview.data() || window->height() == height)
            return;
        resizeSettingsWindow(*window, height, animation());
        return;
    }
    // A mere refresh must not create the tools controller, so its existence is checked before
    // sharedInstance is called.
    if (!ZVToolsController::exists())
        return;
    ZVToolsController& tools = ZVToolsController::sharedInstance();
    QWidget* window = tools.toolOptionsWindow();
    if (!window)
        return;
    const QString sliceIdentifier = ZVSliceTool::paletteSliceTool() ? ZVSliceTool::paletteSliceTool()->settingsIdentifier()
                                                                    : QStringLiteral("slice");
    // The Tool Options window is shared with other tabs. Only with the slice tab in front does it
    // take this panel's height; otherwise it gets the fixed height of the other tabs, without
    // animation.
    if (tools.selectedToolOptionsTabIdentifier() == sliceIdentifier)
        resizeSettingsWindow(*window, height, animation());
    else
        resizeSettingsWindow(*window, kOtherToolOptionsHeight, false);
}

// A name still being typed is given up, not committed, when the panel hides.
void ZVSharedSlicesPanelController::_prepareForHidding() { m_sliceNameField->abortEditing(); }

// ---- Document mode ----

void ZVSharedSlicesPanelController::setInterfaceToDocumentMode()
{
    observeMainWindow();
    // Qt hides a visible window when its flags change, so the window must be shown again
    // afterwards; documentModeShowIfHidden can do that.
    m_optimizeWindow->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_optimizeWindow->setAttribute(Qt::WA_ShowWithoutActivating, false);
    m_optimizeWindow->setTitle(ZVLocalizedString("Export for Web"));
    m_sliceNameField->setEditable(false);
    m_sliceNameField->setSelectable(false);
    // The window grows by 20 points with its top edge kept.
    const QRect old = m_optimizeWindow->geometry();
    m_optimizeWindow->setGeometry(old.x(), old.y(), old.width(), old.height() + 20);
    delete m_exportButton.data();
    // The preview button moves into the visibility button's place, so this must come before that
    // button is deleted.
    if (m_slicePreviewButton && m_slicesVisibleButton)
        m_slicePreviewButton->setGeometry(m_slicesVisibleButton->geometry());
    delete m_slicesVisibleButton.data();
    m_documentExportButtonsView->show();
    m_isDocumentMode = true;
    layoutSettingsArea();
}

// The document that setMainWindow compares the current one with to decide between showing and
// hiding.
void ZVSharedSlicesPanelController::_setLockedDocument(ZVDocument* document) { m_lockedDocument = document; }

void ZVSharedSlicesPanelController::documentModeTemporaryHide()
{
    if (m_optimizeWindow && m_optimizeWindow->isVisible())
        m_optimizeWindow->hide();
    // While the current document's canvas is saving for the web, the window still hides but the
    // locked document is not told.
    ZVDocument* document = currentDocument();
    ZVDocumentWindowController* controller = document ? document->mainWindowController() : nullptr;
    ZVDocumentCanvasView* view = controller ? controller->mainView() : nullptr;
    if (view && view->isSaveForWebInProgress())
        return;
    if (m_lockedDocument)
        m_lockedDocument->_webExportSmarthideShow();
}

void ZVSharedSlicesPanelController::documentModeShowIfHidden()
{
    // The return for a visible window also keeps the locked document from being told twice for one
    // showing.
    if (!m_optimizeWindow || m_optimizeWindow->isVisible() || !m_lockedDocument)
        return;
    ZVDocumentWindowController* controller = m_lockedDocument->mainWindowController();
    QWidget* documentWindow = controller ? controller->window() : nullptr;
    const ZVApplication* application = ZVApplication::sharedApplication();
    // A sheet on the document's window keeps the panel hidden.
    if (documentWindow && application && application->attachedSheet(documentWindow))
        return;
    m_optimizeWindow->show();
    m_optimizeWindow->raise();
    m_lockedDocument->_webExportSmarthideHide();
}

void ZVSharedSlicesPanelController::_deactivateColorWells()
{
    for (ZVColorWell* well : {m_gifColorWell.data(), m_pngColorWell.data(), m_pngIndexedColorWell.data(),
                              m_jpegColorWell.data(), m_webpColorWell.data()})
        if (well && well->isActive())
            well->deactivate();
}

// ---- The slider gesture ----

bool ZVSharedSlicesPanelController::eventFilter(QObject* watched, QEvent* event)
{
    // Each path hands the event to the base class, so the watched widgets still handle it
    // themselves; the filter only adds to it.
    if (watched == m_optionsSuperview.data()) {
        if (event->type() == QEvent::Resize)
            layoutSettingsArea();
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_optimizeWindow.data()) {
        // In its own window the settings area takes the window's height.
        if (event->type() == QEvent::Resize && m_optionsSuperview && m_optionsSuperview->window() == watched)
            fitSettingsAreaToOptimizeWindow();
        return QObject::eventFilter(watched, event);
    }
    auto* slider = qobject_cast<UmbraSlider*>(watched);
    if (!slider)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    // The filter runs before the slider does, so the commit that the press sets off already sees
    // MouseDown and switches the caching on.
    case QEvent::MouseButtonPress:
        m_sliderEvent = SliderEvent::MouseDown;
        break;
    case QEvent::MouseMove:
        // Movement without a held knob is no drag and leaves the state alone.
        if (slider->isTracking())
            m_sliderEvent = SliderEvent::MouseDragged;
        break;
    case QEvent::MouseButtonRelease:
        // The slider sends nothing at its release: the gesture's end renders afresh.
        if (slider->isTracking() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Must be set before the commit, which then switches the caching off and takes the
            // slider's final value.
            m_sliderEvent = SliderEvent::Other;
            const bool handled = QObject::eventFilter(watched, event);
            commitSettingsFromSender(slider);
            return handled;
        }
        break;
    // Key steps have no press or release to frame them, so each counts as a complete change
    // without caching.
    case QEvent::KeyPress:
        m_sliderEvent = SliderEvent::Other;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
