/*
 * Builds the options view lent to the Save As panel, keeps the panel's file type in step with it,
 * and vets the name the person confirms. prepareSavePanel fills the controls from the values
 * stored by setJPEGQuality, then runs the check box action; that runs the pop-up action, which
 * sets the type, the panel's extensions and the options tab, and the tab decides the view's
 * height. Afterwards the type is read from stored fields, the option values from the controls
 * themselves. The view belongs to the controller and sits in one panel at a time. While an export
 * runs, the delegate methods follow other rules.
 */
#include "document/ZVSavePanelController.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraRadioButtonCell.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraStyle.h"
#include "controls/ZVPlatformMatrix.h"
#include "controls/ZVTabView.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentSheets.h"
#include "model/IMMagickWand.h"
#include "model/ZVLayerPixelsHolder.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

constexpr int kAccessoryWidth = 440;
// These are the numbers the TIFF format uses for its Compression field. They double as the tags of
// the radio cells, so a selected cell's tag is directly the value to write.
constexpr int kTIFFNoCompressionTag = 1;
constexpr int kTIFFLZWTag = 5;

// Keys of the format rows the document controller hands out: the title in the pop-up, the document
// type, and the framework's name for the format. A row without one of them reads as an empty
// string.
const QString kDisplayNameKey = QStringLiteral("displayName");
const QString kFullFormatKey = QStringLiteral("fullFormat");
const QString kMagickFormatKey = QStringLiteral("magickFormat");

// The accessory's height for each options tab; other tabs keep it.
std::optional<int> accessoryHeightForTab(const QString& identifier)
{
    // The heights follow from the tab view's place in the accessory, 40 down and 87 high: 40 + 87
    // = 127 shows a whole page, while 60 leaves little more than the check box row. Moving the tab
    // view means changing these too.
    if (identifier == ZVSavePanelController::NoOptionsTab)
        return 60;
    if (identifier == ZVSavePanelController::JPEGTab || identifier == ZVSavePanelController::JPEG2000Tab)
        return 127;
    if (identifier == ZVSavePanelController::TIFFTab)
        return 100;
    return std::nullopt;
}

// The options tab of a framework format name. The framework names JPEG
// "JPG", so its options are the "JPEG" tab's.
QString optionsTabForMagickFormat(const QString& magickFormat)
{
    // Names other than "JPG" pass through unchanged, so the result may be a tab that doesn't
    // exist, as with "PNG"; the caller has to look it up before selecting it.
    return magickFormat == QLatin1String("JPG") ? ZVSavePanelController::JPEGTab : magickFormat;
}

QLabel* makeCaption(const char* text, QWidget* parent, const QRect& frame)
{
    auto* caption = new QLabel(platform::localizedString(text), parent);
    caption->setFont(UmbraStyle::systemFontOfSize(11));
    caption->setGeometry(frame);
    return caption;
}

// The slider starts without a value of its own; prepareSavePanel and resizeAccessoryForSelectedTab
// set it from the document's quality, on the same 0 to 100 scale.
UmbraSlider* makeQualitySlider(QWidget* page)
{
    makeCaption("Quality:", page, QRect(16, 10, 70, 17));
    auto* slider = new UmbraSlider(page);
    slider->setGeometry(90, 8, 300, 22);
    slider->setMinValue(0);
    slider->setMaxValue(100);
    slider->awakeFromNib();
    return slider;
}

// The platform's control text colours, enabled and disabled.
void setCaptionEnabled(QLabel* caption, bool enabled)
{
    // The colour is fixed by the style sheet and would not fade when the label is disabled, so
    // each state sets its own: white at 204/255, or 80 %, against 90/255, about 35 %.
    caption->setStyleSheet(enabled ? QStringLiteral("color: rgba(255, 255, 255, 204);")
                                   : QStringLiteral("color: rgba(255, 255, 255, 90);"));
}

void setSubviewEnabled(QWidget* subview, bool enabled)
{
    // The platform controls are switched through their own setter, other widgets through Qt's. A
    // label takes the second way and then gets its colour as well, hence the separate test below.
    if (auto* control = qobject_cast<ZVPlatformControl*>(subview))
        control->setControlEnabled(enabled);
    else
        subview->setEnabled(enabled);
    if (auto* caption = qobject_cast<QLabel*>(subview))
        setCaptionEnabled(caption, enabled);
}

QString localizedFormatName(const QString& displayName)
{
    // Without a translation in the "FileFormats" context, Qt returns the name as it was given, so
    // an untranslated format still has a title.
    return QCoreApplication::translate("FileFormats", displayName.toUtf8().constData());
}

} // namespace

ZVSavePanelController::ZVSavePanelController()
    : m_export_mainThreadContext(std::make_unique<QObject>())
{
    loadSavePanelInterface();
}

ZVSavePanelController::~ZVSavePanelController()
{
    // No calculation may outlive what it reads.
    {
        // The braces matter: the lock is let go before the join below, since a thread waiting for
        // it could never finish while the join waits for that thread.
        std::lock_guard cancel(m_export_THREAD_cancelLock);
        m_export_THREAD_canceled = true;
    }
    if (m_exportIsInProgress)
        tearDownExport();
    joinFinishedCalculationThreads(true);
    // The sheet may already have gone with its window; the pointer is then null and the delete
    // does nothing.
    delete m_export_window.data();
    // A panel that is still alive holds a plain pointer to this delegate, which would dangle. The
    // accessory is taken out here while it still exists, as the members are destroyed only after
    // this body.
    if (m_lastSavePanel) {
        m_lastSavePanel->setDelegate(nullptr);
        m_lastSavePanel->setAccessoryView(nullptr);
    }
}

void ZVSavePanelController::loadSavePanelInterface()
{
    // The view has no parent, and the unique_ptr owns it. The controls below are its descendants,
    // so their plain pointers, and the actions that capture this, last no longer than the
    // controller's view.
    m_saveAs_accessoryView = std::make_unique<QWidget>();
    QWidget* view = m_saveAs_accessoryView.get();
    view->setObjectName(QStringLiteral("SavePanelAccessory"));
    // Without this the widget would not paint the dark window colour set in the palette below.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor(38, 38, 38));
    view->setPalette(palette);
    view->setFixedSize(kAccessoryWidth, 60);

    m_saveAs_copyCheckbox = new UmbraCheckBox(view);
    m_saveAs_copyCheckbox->setGeometry(16, 12, 150, 20);
    m_saveAs_copyCheckbox->setButtonType(ZVSwitchButton);
    m_saveAs_copyCheckbox->setBezelStyle(ZVRegularSquareBezelStyle);
    m_saveAs_copyCheckbox->setTitle(ZVLocalizedString("Save a copy as:"));
    m_saveAs_copyCheckbox->awakeFromNib();
    m_saveAs_copyCheckbox->setAction([this](QWidget* sender) { saveAs_action_saveCopyCheckbox(sender); });

    m_saveAs_copyPopup = new UmbraPopUpButton(view);
    m_saveAs_copyPopup->setGeometry(170, 12, 180, 20);
    m_saveAs_copyPopup->awakeFromNib();
    m_saveAs_copyPopup->setAction([this](QWidget* sender) { saveAs_action_saveCopyFormatPopup(sender); });

    m_saveAs_tabView = new ZVTabView(view);
    m_saveAs_tabView->setGeometry(0, 40, kAccessoryWidth, 87);
    m_saveAs_tabView->addTabViewItem(new QWidget, NoOptionsTab);

    auto* jpegPage = new QWidget;
    m_saveAs_jpeg_qualitySlider = makeQualitySlider(jpegPage);
    m_saveAs_tabView->addTabViewItem(jpegPage, JPEGTab);

    auto* jpeg2000Page = new QWidget;
    m_saveAs_jpeg2000_qualitySlider = makeQualitySlider(jpeg2000Page);
    m_saveAs_tabView->addTabViewItem(jpeg2000Page, JPEG2000Tab);

    auto* tiffPage = new QWidget;
    makeCaption("Compression:", tiffPage, QRect(16, 8, 90, 17));
    // Row 0 is no compression and row 1 is LZW. selectTIFFCellForTag relies on this order, while
    // getTiffCompressionTag relies on the tags; keep the two in step.
    m_saveAs_tiff_compressionMatrix = new ZVPlatformMatrix(
        2, 1, QSizeF(200, 20), [] { return std::make_unique<UmbraRadioButtonCell>(); }, tiffPage);
    m_saveAs_tiff_compressionMatrix->move(110, 6);
    m_saveAs_tiff_compressionMatrix->resize(m_saveAs_tiff_compressionMatrix->sizeHint());
    m_saveAs_tiff_compressionMatrix->cellAtRow(0, 0)->setTitle(ZVLocalizedString("None"));
    m_saveAs_tiff_compressionMatrix->cellAtRow(0, 0)->setTag(kTIFFNoCompressionTag);
    m_saveAs_tiff_compressionMatrix->cellAtRow(1, 0)->setTitle(ZVLocalizedString("LZW"));
    m_saveAs_tiff_compressionMatrix->cellAtRow(1, 0)->setTag(kTIFFLZWTag);
    m_saveAs_tiff_compressionMatrix->selectCellAtRow(0, 0);
    m_saveAs_tabView->addTabViewItem(tiffPage, TIFFTab);
}

// The document's values.

void ZVSavePanelController::setJPEGQuality(float jpegQuality, float jpeg2000Quality, int tiffCompressionIndex)
{
    // Only stores the values; the controls take them up in prepareSavePanel or when their tab is
    // selected, so call this first. The index becomes a tag at once: 0 gives 1, while 1 and 2 both
    // give 5.
    m_jpegQuality = jpegQuality;
    m_jpeg2000Quality = jpeg2000Quality;
    m_tiffCompressionIndex = tiffCompressionIndex;
    m_tiffCompressionTag = TIFFCompressionConstFromIndex(tiffCompressionIndex);
}

void ZVSavePanelController::_saveAs_setCurrentFileType(const QString& type, int layersCount)
{
    if (type != m_saveAs_currFileType)
        m_saveAs_currFileType = type;
    m_saveAs_layersCount = layersCount;
}

// Preparing the panel.

void ZVSavePanelController::prepareSavePanel(ZVSavePanel* panel, ZVDocument* document)
{
    if (!panel)
        return;
    panel->setDelegate(this);
    // The view can have one parent at a time, so an earlier panel gives it up before the new one
    // takes it.
    if (m_lastSavePanel && m_lastSavePanel != panel)
        m_lastSavePanel->setAccessoryView(nullptr);
    // Has to be set before the check box action runs below, which passes the extensions to the
    // panel through this pointer.
    m_lastSavePanel = panel;

    m_saveAs_copyPopup->removeAllItems();
    const ZVDocumentControllerServices* controller = ZVDocumentControllerServices::shared();
    const QVariantList mainFormats = controller ? controller->_fFormats_mainFormatsInfo() : QVariantList();
    for (const QVariant& entry : mainFormats) {
        const QVariantMap row = entry.toMap();
        const QString title = localizedFormatName(row.value(kDisplayNameKey).toString());
        // A "-" row is a separator, and the pop-up ends before the first one. The test is on the
        // translated title, so "-" must stay "-" in translations.
        if (title == QLatin1String("-"))
            break;
        ZVMenuItem item;
        item.title = title;
        item.representedObject = row;
        m_saveAs_copyPopup->addItem(item);
    }

    // The remembered index may no longer fit, because the list was just rebuilt or because it was
    // -1 after a pop-up without a selection. The first format is then used.
    if (m_saveAs_lastUsedCopyFormatIndex >= 0 && m_saveAs_lastUsedCopyFormatIndex < m_saveAs_copyPopup->numberOfItems()) {
        m_saveAs_copyPopup->selectItemAtIndex(m_saveAs_lastUsedCopyFormatIndex);
    } else {
        m_saveAs_lastUsedCopyFormatIndex = 0;
        m_saveAs_copyPopup->selectItemAtIndex(0);
    }

    // Both sliders and the matrix are set, not just those of the visible tab, because the getters
    // read them whichever tab is shown.
    m_saveAs_jpeg_qualitySlider->setDoubleValue(m_jpegQuality);
    m_saveAs_jpeg2000_qualitySlider->setDoubleValue(m_jpeg2000Quality);
    selectTIFFCellForTag();

    // Each panel starts as a layered save. Running the action directly brings the greying, type,
    // extensions, tab and height in line with that state before the view is attached.
    m_saveAs_copyCheckbox->setState(ZVOffState);
    saveAs_action_saveCopyCheckbox(m_saveAs_copyCheckbox);

    const bool wantsAccessory = !document || document->shouldRunSavePanelWithAccessoryView();
    panel->setAccessoryView(wantsAccessory && panel->isExpanded() ? m_saveAs_accessoryView.get() : nullptr);

    if (document)
        panel->setDirectoryURL(QUrl::fromLocalFile(document->saveAs_getLastUsedPath()));
    panel->setPrompt(ZVLocalizedString("Save"));
}

void ZVSavePanelController::selectTIFFCellForTag()
{
    // Anything but 1 selects the LZW row, so a tag without a row of its own still leaves one cell
    // selected.
    m_saveAs_tiff_compressionMatrix->selectCellAtRow(m_tiffCompressionTag == kTIFFNoCompressionTag ? 0 : 1, 0);
}

// The accessory's actions.

void ZVSavePanelController::saveAs_action_saveCopyCheckbox(QWidget* sender)
{
    // The state comes from the check box rather than the sender. Pages of hidden tabs are switched
    // too, so choosing another format later shows its controls in the right state.
    const bool enabled = m_saveAs_copyCheckbox->state() == ZVOnState;
    for (int index = 0; index < m_saveAs_tabView->numberOfTabViewItems(); ++index) {
        QWidget* page = m_saveAs_tabView->widget(index);
        for (QWidget* subview : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            setSubviewEnabled(subview, enabled);
    }
    setSubviewEnabled(m_saveAs_copyPopup, enabled);
    // The type depends on the check box as well as on the pop-up, so it is worked out again here.
    saveAs_action_saveCopyFormatPopup(m_saveAs_copyPopup);
}

void ZVSavePanelController::saveAs_action_saveCopyFormatPopup(QWidget* sender)
{
    const ZVDocumentControllerServices* controller = ZVDocumentControllerServices::shared();
    QString type;
    QString magickType;
    if (_saveAs_savingAsCopy()) {
        // With nothing selected the row is empty, and so are both the type and the framework name.
        const ZVMenuItem* item = m_saveAs_copyPopup->popUpCell()->selectedItem();
        const QVariantMap row = item ? item->representedObject.toMap() : QVariantMap();
        type = row.value(kFullFormatKey).toString();
        magickType = row.value(kMagickFormatKey).toString();
    } else {
        type = ZVDocument::layeredFormatUTI;
        const std::optional<QVariantMap> row = controller ? controller->_fFormats_infoForFull(type) : std::nullopt;
        magickType = row ? row->value(kMagickFormatKey).toString() : QString();
    }

    const QStringList extensions = controller ? controller->allowedExtensionsForDocumentType(type) : QStringList();
    ZV_ASSERT(!extensions.isEmpty(), "Seleced file type is not supported.");
    if (m_lastSavePanel) {
        // Comes before the extensions because setting those renames the typed file at once. With
        // "png" allowed, "photo.zvm" becomes "photo.png"; were other types still allowed, it would
        // become "photo.zvm.png".
        m_lastSavePanel->setAllowsOtherFileTypes(false);
        m_lastSavePanel->setAllowedFileTypes(extensions);
    }
    setType(type);
    setMagickType(magickType);

    // The options of the pop-up's format show even while greyed.
    const QVariantList allFormats = controller ? controller->_fFormats_allFormatsInfo() : QVariantList();
    const int selected = m_saveAs_copyPopup->indexOfSelectedItem();
    QString identifier = NoOptionsTab;
    // The index comes from the pop-up, filled from the main formats, but is looked up in the full
    // list, so the two lists must begin with the same rows in the same order. A format without a
    // tab of its own shows the empty one.
    if (selected >= 0 && selected < allFormats.size()) {
        const QString tab = optionsTabForMagickFormat(allFormats.at(selected).toMap().value(kMagickFormatKey).toString());
        if (m_saveAs_tabView->indexOfTabViewItemWithIdentifier(tab) >= 0)
            identifier = tab;
    }
    m_saveAs_tabView->selectTabViewItem(m_saveAs_tabView->indexOfTabViewItemWithIdentifier(identifier));
    resizeAccessoryForSelectedTab();
    m_saveAs_lastUsedCopyFormatIndex = selected;
}

QString ZVSavePanelController::selectedOptionsTab() const
{
    return m_saveAs_tabView->identifierOfTabViewItem(m_saveAs_tabView->currentIndex());
}

void ZVSavePanelController::resizeAccessoryForSelectedTab()
{
    const QString identifier = selectedOptionsTab();
    if (const std::optional<int> height = accessoryHeightForTab(identifier))
        m_saveAs_accessoryView->setFixedSize(m_saveAs_accessoryView->width(), *height);
    // Selecting a tab puts the document's value back into its control. The person's change to a
    // quality or compression therefore lasts until the format or the check box is next changed.
    if (identifier == JPEGTab)
        m_saveAs_jpeg_qualitySlider->setDoubleValue(m_jpegQuality);
    else if (identifier == JPEG2000Tab)
        m_saveAs_jpeg2000_qualitySlider->setDoubleValue(m_jpeg2000Quality);
    else if (identifier == TIFFTab)
        selectTIFFCellForTag();
    accessoryViewSizeChangedWhileVisible();
}

// The panel lays itself out anew only when the accessory is attached again.
void ZVSavePanelController::accessoryViewSizeChangedWhileVisible()
{
    // The cache starts at 0, so the first real height counts as a change. Whole pixel heights
    // convert to float exactly, which makes the plain comparison reliable.
    const float height = float(m_saveAs_accessoryView->height());
    if (height == m_cachedAccesoryViewHeight)
        return;
    if (m_lastSavePanel && m_lastSavePanel->accessoryView() == m_saveAs_accessoryView.get()) {
        // The panel ignores a view it already has, so the view must be taken out before it can be
        // laid out at its new height.
        m_lastSavePanel->setAccessoryView(nullptr);
        m_lastSavePanel->setAccessoryView(m_saveAs_accessoryView.get());
    }
    m_cachedAccesoryViewHeight = height;
}

// The panel's delegate.

void ZVSavePanelController::panel_willExpand(ZVSavePanel& panel, bool expanding)
{
    if (export_inProgress())
        return;
    panel.setAccessoryView(expanding ? m_saveAs_accessoryView.get() : nullptr);
}

std::optional<QString> ZVSavePanelController::panel_userEnteredFilename(ZVSavePanel& panel, const QString& filename,
                                                                        bool confirmed)
{
    // The filename is just the last part of the path, so the comparison needs the panel's full
    // URL, with its folder and extension rule applied.
    const QUrl chosen = panel.URL();
    // Both sides are normalised, so "/a/../b.zvm" and "/b.zvm" count as the same file. A document
    // without a file yet has an empty URL and matches nothing.
    const auto isCurrentFile = [this, &chosen] {
        return !m_currentDocumentURL.isEmpty()
            && m_currentDocumentURL.adjusted(QUrl::NormalizePathSegments) == chosen.adjusted(QUrl::NormalizePathSegments);
    };
    if (export_inProgress()) {
        if (!isCurrentFile())
            return filename;
        QString message = ZVLocalizedString("Can't export in ###FORMAT### format to the file \"###FILENAME###\" "
                                            "since it is the current working file. Please select another file to "
                                            "export to.");
        // The format goes in before the file name, so a name that happens to contain ###FORMAT###
        // is shown as typed.
        message.replace(QStringLiteral("###FORMAT###"), m_magickType);
        message.replace(QStringLiteral("###FILENAME###"), filename);
        ZVDocumentSheets::shared().runAlertModalWithMessage(
            message, ZVLocalizedString("Can't export over the current working file."));
        return std::nullopt;
    }
    // A layered save may replace the document's own file, so no comparison is made. The kept URL
    // is cleared once a name is accepted; a refused copy keeps it, so the next name is checked
    // against it again.
    if (!_saveAs_savingAsCopy()) {
        m_currentDocumentURL = QUrl();
        return filename;
    }
    if (isCurrentFile()) {
        QString message = ZVLocalizedString("Can't save a copy in ###FORMAT### format to the file \"###FILENAME###\" "
                                            "since it is the current working file. Please select another file to "
                                            "save to.");
        message.replace(QStringLiteral("###FORMAT###"), fileTypeFromLastRunSavePanel());
        message.replace(QStringLiteral("###FILENAME###"), filename);
        ZVDocumentSheets::shared().runAlertModalWithMessage(
            message, ZVLocalizedString("Can't save a copy over the current working file."));
        return std::nullopt;
    }
    m_currentDocumentURL = QUrl();
    return filename;
}

// Read back.

QString ZVSavePanelController::fileTypeFromLastRunSavePanel()
{
    setLastDocument(nullptr);
    return m_type;
}

bool ZVSavePanelController::_saveAs_savingAsCopy() const
{
    return m_saveAs_copyCheckbox->state() == ZVOnState;
}

// The fraction is cut off, not rounded: 84.9 reads as 84.
int ZVSavePanelController::getJPEGquality() const { return int(m_saveAs_jpeg_qualitySlider->doubleValue()); }

int ZVSavePanelController::getJPEG2000quality() const
{
    return int(m_saveAs_jpeg2000_qualitySlider->doubleValue());
}

int ZVSavePanelController::getTiffCompressionTag() const
{
    // Whatever tag the matrix reports, the answer is 1 or 5.
    const int tag = m_saveAs_tiff_compressionMatrix->selectedTag();
    return tag == kTIFFLZWTag ? kTIFFLZWTag : kTIFFNoCompressionTag;
}

int ZVSavePanelController::TIFFCompressionIndexFromConst(qint64 compression)
{
    constexpr qint64 packBits = 32773;
    // PackBits shares LZW's index, so it does not survive the round trip: 32773 gives index 1,
    // which gives back 5.
    return compression == kTIFFLZWTag || compression == packBits ? 1 : 0;
}

int ZVSavePanelController::TIFFCompressionConstFromIndex(int index)
{
    return index == 1 || index == 2 ? kTIFFLZWTag : kTIFFNoCompressionTag;
}

void ZVSavePanelController::setType(const QString& type)
{
    if (type != m_type)
        m_type = type;
}

void ZVSavePanelController::setMagickType(const QString& magickType)
{
    if (magickType != m_magickType)
        m_magickType = magickType;
}

// The export provider's bytes.

std::uint64_t ZVSavePanelController::_export_copyBytesToBuffer(void* buffer, std::uint64_t atOffset,
                                                               std::uint64_t count) const
{
    // The shared pointer keeps the image alive for the whole copy, even if the document lets go of
    // its own meanwhile. With no document or no image, the result is 0 bytes.
    const std::shared_ptr<ZVLayerPixelsHolder> exportImage
        = m_export_zvDocument ? m_export_zvDocument->magickWand()._export_getExportWand() : nullptr;
    ZV_ASSERT(exportImage != nullptr, "Flat export image must be not nil.");
    return exportImage ? exportImage->copyHolderBytesToBuffer(buffer, atOffset, count) : 0;
}
