// The Export sheet of ZVSavePanelController: its interface, its controls,
// Next and Cancel, the export's save panel, the properties it adds to every
// save and the end of an export.

#include "document/ZVSavePanelController.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraRadioButtonCell.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraStyle.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVTabView.h"
#include "controls/ZVTabbedView.h"
#include "controls/ZVTabbedViewActionDelegate.h"
#include "document/ZVColorSyncPanelsLayout.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentSheets.h"
#include "document/IMMagickWandOpenSave.h"
#include "model/IMMagickWand.h"
#include "opensave/FlatImageWriters.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/DocumentController.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/PrivateFolder.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

// Fixed layout in pixels. The strip ends at 6 + 68 = 74 and the pages start at 80. A sheet 253
// high leaves 253 - 80 - 44 = 129 for its page.
constexpr int kSheetWidth = 440;
constexpr int kStripTop = 6;
constexpr int kTabSide = 68;
constexpr int kPageTop = 80;
constexpr int kButtonsHeight = 44;
// Extra sheet height for the Other tab while a quality row shows: 230 grows to 270.
constexpr int kOtherAdjustment = 40;
constexpr int kHelpTag = 10311;
// These two values serve as radio button tags, as the stored preference and as the compression
// written into the TIFF properties, so they cannot be renumbered for the interface alone.
constexpr int kTIFFNone = 1;
constexpr int kTIFFLZW = 5;

// Keys of stored preferences. Renaming one makes the sheet fall back to its default for users who
// already have a value.
const QString kLastUsedTypeTagKey = QStringLiteral("_export_lastUsedTypeTag");
const QString kJPEGQualityKey = QStringLiteral("_export_jpeg_qualityValue");
const QString kTIFFCompressionKey = QStringLiteral("_export_tiff_compressionTag");
const QString kOtherTitleKey = QStringLiteral("_export_lastUsedOtherFormatPopupTitle");
const QString kJPEG2000QualityKey = QStringLiteral("_export_lastUsedJPEG2000quality");
// Also read by export_EXIF_IPTC_modifyInfoIfNeededInDictionary, so this value affects WebP saves
// outside an export too.
const QString kWebPQualityDefaultsKey = QStringLiteral("_export_lastUsedWebPquality");

const QString kJPEGType = QStringLiteral("public.jpeg");
const QString kPNGType = QStringLiteral("public.png");
const QString kTIFFType = QStringLiteral("public.tiff");
const QString kPhotoshopType = QStringLiteral("com.adobe.photoshop-image");
const QString kPDFType = QStringLiteral("com.adobe.pdf");
const QString kJPEG2000Type = QStringLiteral("public.jpeg-2000");
const QString kWebPType = QStringLiteral("com.zanvora-team.image.webp");

// Keys of the rows in the document controller's format list. The popup keeps the whole row with
// each item, so these lookups work on the selection as well.
const QString kFullFormatKey = QStringLiteral("fullFormat");
const QString kMagickFormatKey = QStringLiteral("magickFormat");
const QString kDisplayNameKey = QStringLiteral("displayName");

// One tab of the strip. The height is that of the whole sheet while the tab is selected, not of
// its page, and imageName must be a key known to exportTabImage.
struct ExportTabInfo {
    const char* title;
    const char* imageName;
    int height;
    const char* identifier;
};

// The strip's tabs, by tag.
const ExportTabInfo kTabs[] = {
    {"JPEG", "JPEGexport", 253, "jpeg"},          {"PNG", "PNGexport", 200, "png"},
    {"TIFF", "TIFFexport", 232, "tiff"},          {"Photoshop", "PSDexport", 200, "photoshop"},
    {"PDF", "PDFexport", 200, "pdf"},             {"Other", "OTHERexport", 230, "other"},
};

double defaultsDouble(const QString& key, double fallback)
{
    const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // Asks whether the key exists instead of testing for zero, so a stored quality of 0 stays 0
    // and does not turn into the fallback of 85.
    return defaults.hasValueForKey(key) ? defaults.doubleForKey(key) : fallback;
}

qint64 defaultsInteger(const QString& key, qint64 fallback)
{
    const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    return defaults.hasValueForKey(key) ? defaults.integerForKey(key) : fallback;
}

// The tab's picture: a page with a folded corner and the format's short name.
QImage exportTabImage(const char* imageName)
{
    // Looked up with at(), which throws for an unknown name, so a new tab in kTabs needs an entry
    // here as well.
    static const std::map<QString, QString> labels{{"JPEGexport", "JPG"}, {"PNGexport", "PNG"},
                                                   {"TIFFexport", "TIF"}, {"PSDexport", "PSD"},
                                                   {"PDFexport", "PDF"},  {"OTHERexport", "..."}};
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline cuts off the top right corner between (21, 1) and (27, 7). The two lines drawn
    // after it close that cut into the folded corner.
    QPolygonF page({QPointF(5, 1), QPointF(21, 1), QPointF(27, 7), QPointF(27, 31), QPointF(5, 31)});
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(QColor(235, 235, 235));
    painter.drawPolygon(page);
    painter.drawLine(QPointF(21, 1), QPointF(21, 7));
    painter.drawLine(QPointF(21, 7), QPointF(27, 7));
    QFont font = UmbraStyle::systemFontOfSize(8);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(QRectF(3, 12, 26, 14), Qt::AlignCenter, labels.at(QString::fromLatin1(imageName)));
    return image;
}

QLabel* caption(const char* text, QWidget* parent, const QRect& frame, Qt::Alignment alignment = Qt::AlignLeft)
{
    // The parent widget owns the label, so callers that do not need it again can drop the pointer.
    // The text is localized here and must be passed as the untranslated key.
    auto* label = new QLabel(platform::localizedString(text), parent);
    label->setFont(UmbraStyle::systemFontOfSize(11));
    label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 204);"));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setGeometry(frame);
    return label;
}

UmbraTextField* displayField(QWidget* parent, const QRect& frame, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* field = new UmbraTextField(parent);
    field->setGeometry(frame);
    field->setAlignment(alignment | Qt::AlignVCenter);
    // Comes before the setters below, so that they have the last word on how the field looks and
    // behaves.
    field->awakeFromNib();
    field->setEditable(false);
    field->setSelectable(false);
    field->setBezeled(false);
    field->setBordered(false);
    field->setDrawsBackground(false);
    return field;
}

UmbraSlider* qualitySlider(QWidget* parent, const QRect& frame)
{
    auto* slider = new UmbraSlider(parent);
    slider->setGeometry(frame);
    slider->setMinValue(0);
    slider->setMaxValue(100);
    // Eleven marks over 0 to 100 put one at every 10 percent.
    slider->setNumberOfTickMarks(11);
    // A continuous slider sends its action during the drag, so the JPEG quality slider asks for
    // many launches. The launched flag drops those that arrive while a calculation runs.
    slider->setContinuous(true);
    slider->awakeFromNib();
    slider->setNeedsToDrawThickmarks(true);
    return slider;
}

// A radio button drawn by the dark radio cell, which takes over what the
// button's first cell was given.
ZVPlatformButton* radioButton(const char* title, int tag, QWidget* parent, const QRect& frame, ZVAction action)
{
    auto* button = new ZVPlatformButton(parent);
    button->setGeometry(frame);
    button->setTitle(platform::localizedString(title));
    button->setTag(tag);
    button->setAction(std::move(action));
    // The old cell belongs to the button and is replaced by setCell, so everything wanted from it
    // is copied before that call. Title, tag and action must therefore be set on the button first.
    const ZVPlatformButtonCell* old = button->buttonCell();
    auto cell = std::make_unique<UmbraRadioButtonCell>(old->title());
    cell->setAction(old->action());
    cell->setImage(old->image());
    cell->setKeyEquivalent(old->keyEquivalent());
    cell->setBezelStyle(old->bezelStyle());
    cell->setState(old->state());
    cell->setTag(old->tag());
    cell->setBordered(false);
    cell->setButtonType(ZVRadioButton);
    button->setCell(std::move(cell));
    return button;
}

// The framework writes the format, or it is one of the sheet's own tabs.
bool isOtherFormatRow(const QVariantMap& row, const ZVDocumentControllerServices& controller)
{
    // Compared with the row's full format. Formats that have their own tab are left out so that
    // the popup does not offer them twice. A row with an empty format or one that the framework
    // cannot write is refused too.
    static const QStringList excluded{QStringLiteral("-"), ZVDocument::layeredFormatUTI, kJPEGType, kPNGType,
                                      kTIFFType, kPhotoshopType, kPDFType};
    const QString full = row.value(kFullFormatKey).toString();
    return !full.isEmpty() && !excluded.contains(full)
        && controller._fFormats_canWriteMagickFormat(row.value(kMagickFormatKey).toString());
}

QString localizedFormatName(const QString& name)
{
    // Translates in the FileFormats context. Qt returns the name unchanged when there is no
    // translation.
    return QCoreApplication::translate("FileFormats", name.toUtf8().constData());
}

} // namespace

// The sheet's answers to its tab strip, and the layout of its bottom row
// whenever the sheet changes size.
class ZVExportSheetDelegate : public QObject, public ZVTabbedViewActionDelegate {
public:
    // The sheet is the QObject parent, so the delegate is deleted with it. The controller is held
    // by reference and must outlive the sheet.
    ZVExportSheetDelegate(ZVSavePanelController& controller, QWidget* sheet)
        : QObject(sheet), m_controller(controller)
    {
        sheet->installEventFilter(this);
    }

    bool performTabbedViewAction(const QString& actionName) override
    {
        // Returning false tells the strip that the action was not handled here. The name must
        // match the one that loadExportSheetInterface gives to setActionDelegate.
        if (actionName != QLatin1String("_export_tabbedViewAction"))
            return false;
        m_controller._export_tabbedViewAction();
        return true;
    }
    std::optional<platform::Size> _TABBEDVIEW_windowSizeAdjustmentForTabWithTag(int tag) override
    {
        return m_controller._TABBEDVIEW_windowSizeAdjustmentForTabWithTag(tag);
    }
    void _TABBEDVIEW_windowIsResizingWithTag(int tag) override { m_controller._TABBEDVIEW_windowIsResizingWithTag(tag); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Lays out the sheet but does not consume the event, so the sheet still handles its own
        // resize.
        if (event->type() == QEvent::Resize)
            m_controller.layOutExportSheet();
        return QObject::eventFilter(watched, event);
    }


private:
    ZVSavePanelController& m_controller;
};

// Construction.

void ZVSavePanelController::loadExportSheetInterface()
{
    // Runs once per controller, since _export_startForWindow tests m_export_window first. The
    // sheet starts at the JPEG tab's height and is resized as tabs are selected.
    m_export_window = new UmbraSheet(platform::Rect(0, 0, kSheetWidth, kTabs[0].height));
    m_export_window->setObjectName(QStringLiteral("ExportSheet"));
    m_export_window->awakeFromNib();
    QWidget* view = m_export_window->contentView();
    m_export_sheetDelegate = new ZVExportSheetDelegate(*this, m_export_window);

    m_export_tabView = new ZVTabView(view);
    m_export_tabView->setTabViewType(ZVTabView::NoTabsNoBorder);
    m_export_tabView->setDrawsBackground(false);
    std::array<QWidget*, 6> pages{};
    for (int tag = 0; tag < 6; ++tag) {
        pages[std::size_t(tag)] = new QWidget;
        m_export_tabView->addTabViewItem(pages[std::size_t(tag)], QString::fromLatin1(kTabs[tag].identifier));
    }

    // Stores the field under its tag, where showSizeOfFile looks it up. The five file tabs each
    // need one, as _export_startForWindow writes a placeholder into every field without a null
    // check.
    const auto sizeField = [this](int tag, QWidget* page, int y) {
        m_export_fileSizeFields[std::size_t(tag)] = displayField(page, QRect(16, y, 300, 19));
    };

    QWidget* jpeg = pages[ExportJPEG];
    caption("Quality:", jpeg, QRect(16, 12, 70, 17));
    m_export_jpeg_qualitySlider = qualitySlider(jpeg, QRect(90, 8, 260, 24));
    m_export_jpeg_qualitySlider->setAction([this](QWidget* sender) { export_action_jpeg_qualityChanged(sender); });
    m_export_jpeg_gualityValueField = displayField(jpeg, QRect(356, 10, 64, 19), Qt::AlignRight);
    caption("Least", jpeg, QRect(90, 36, 80, 15));
    caption("Best", jpeg, QRect(270, 36, 80, 15), Qt::AlignRight);
    sizeField(ExportJPEG, jpeg, 96);

    caption("Lossless, keeps transparency.", pages[ExportPNG], QRect(16, 10, 400, 17));
    sizeField(ExportPNG, pages[ExportPNG], 44);

    QWidget* tiff = pages[ExportTIFF];
    caption("Compression:", tiff, QRect(16, 10, 90, 17));
    // Both radio buttons share this action, which tells them apart by the sender's tag.
    const auto tiffAction = [this](QWidget* sender) { export_action_tiff_compressionChanged(sender); };
    m_export_tiff_compressionNoneButton = radioButton("None", kTIFFNone, tiff, QRect(110, 10, 200, 18), tiffAction);
    m_export_tiff_compressionCompressedButton
        = radioButton("Compressed (LZW)", kTIFFLZW, tiff, QRect(110, 32, 200, 18), tiffAction);
    // Just a starting state; _export_startForWindow applies the stored compression before the
    // sheet appears.
    m_export_tiff_compressionNoneButton->setState(ZVOnState);
    m_export_tiff_compressionCompressedButton->setState(ZVOffState);
    sizeField(ExportTIFF, tiff, 76);

    caption("All layers, with their masks, groups and blend modes.", pages[ExportPhotoshop], QRect(16, 10, 400, 17));
    sizeField(ExportPhotoshop, pages[ExportPhotoshop], 44);
    caption("One page of the flattened image.", pages[ExportPDF], QRect(16, 10, 400, 17));
    sizeField(ExportPDF, pages[ExportPDF], 44);

    QWidget* other = pages[ExportOther];
    caption("Format:", other, QRect(16, 10, 70, 17));
    m_export_other_formatPopup = new UmbraPopUpButton(other);
    m_export_other_formatPopup->setGeometry(90, 8, 220, 20);
    m_export_other_formatPopup->awakeFromNib();
    m_export_other_formatPopup->setAction([this](QWidget* sender) { export_action_otherFormatChanged(sender); });
    // Builds one hidden quality row and returns its slider and field through the references. The
    // JPEG 2000 and WebP rows occupy the same place on the page, so no more than one may be
    // visible; _TABBEDVIEW_windowIsResizingWithTag sees to that.
    const auto qualityRow = [other](const char* best, std::vector<QWidget*>& controls, UmbraSlider*& slider,
                                    UmbraTextField*& field) {
        controls.push_back(caption("Quality:", other, QRect(16, 44, 70, 17)));
        controls.push_back(caption("Least", other, QRect(90, 66, 80, 15)));
        controls.push_back(caption(best, other, QRect(270, 66, 80, 15), Qt::AlignRight));
        field = displayField(other, QRect(356, 42, 64, 19), Qt::AlignRight);
        controls.push_back(field);
        slider = qualitySlider(other, QRect(90, 40, 260, 24));
        controls.push_back(slider);
        for (QWidget* control : controls)
            control->hide();
    };
    qualityRow("Lossless", m_export_other_jpeg2000_controls, m_export_other_jpeg2000_qualitySlider,
               m_export_other_jpeg2000_qualityValueField);
    qualityRow("Best", m_export_other_webp_controls, m_export_other_webp_qualitySlider,
               m_export_other_webp_qualityValueField);
    m_export_other_jpeg2000_qualitySlider->setAction(
        [this](QWidget* sender) { export_action_other_jpeg2000QualityChanged(sender); });
    m_export_other_webp_qualitySlider->setAction(
        [this](QWidget* sender) { export_action_other_WebPQualityChanged(sender); });
    m_export_other_formatDescription = new QLabel(other);
    m_export_other_formatDescription->setFont(UmbraStyle::systemFontOfSize(11));
    m_export_other_formatDescription->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 150);"));
    // The top of 0 is provisional. The label is moved near the bottom of the page when the Other
    // tab is sized.
    m_export_other_formatDescription->setGeometry(16, 0, 400, 17);
    m_export_other_formatDescription->hide();

    // The buttons are made at y 0 and moved to the bottom edge by layOutExportSheet, which repeats
    // their x positions. A change of x has to be made in both places.
    m_export_helpButton = makeSheetButton("?", view, 16, 0, 24);
    m_export_helpButton->setAction([this](QWidget* sender) { export_action_help(sender); });
    m_export_cancelButton = makeSheetButton("Cancel", view, 248, 0, 84);
    // The Escape character, so Escape cancels; the carriage return below makes Return press Next.
    m_export_cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    m_export_cancelButton->setAction([this](QWidget* sender) { export_action_cancel(sender); });
    m_export_nextButton = makeSheetButton("Next", view, 340, 0, 84);
    m_export_nextButton->setKeyEquivalent(QStringLiteral("\r"));
    m_export_nextButton->setAction([this](QWidget* sender) { export_action_next(sender); });
    m_export_window->setCancelButtonOutlet(m_export_cancelButton);

    m_export_tabbedView = new ZVTabbedView(view);
    m_export_tabbedView->setGeometry(0, kStripTop, kSheetWidth, kTabSide);
    m_export_tabbedView->setTabViewOutlet(m_export_tabView);
    m_export_tabbedView->setWindowToResizeOutlet(m_export_window);
    m_export_tabbedView->setActionDelegateOutlet(m_export_sheetDelegate);
    m_export_tabbedView->setTabSize(platform::Size{double(kTabSide), double(kTabSide)});
    for (int tag = 0; tag < 6; ++tag) {
        const ExportTabInfo& tab = kTabs[tag];
        // The width of 0 goes with the tab's sheet height from kTabs. The loop index is the tag,
        // so the table's order decides both.
        m_export_tabbedView->addTabWithTitle(platform::localizedString(tab.title), exportTabImage(tab.imageName), tag,
                                             true, platform::Size{0, double(tab.height)},
                                             QString::fromLatin1(tab.identifier), tag == ExportOther);
    }
    m_export_tabbedView->createTabs();
    m_export_tabbedView->setActionDelegate(m_export_sheetDelegate, QStringLiteral("_export_tabbedViewAction"));

    fillOtherFormatPopup();
    layOutExportSheet();
}

void ZVSavePanelController::fillOtherFormatPopup()
{
    // Called when the sheet is built and again at every start, so the old items go first. Without
    // a document controller the popup stays empty.
    m_export_other_formatPopup->removeAllItems();
    const ZVDocumentControllerServices* controller = ZVDocumentControllerServices::shared();
    if (!controller)
        return;
    for (const QVariant& entry : controller->_fFormats_allFormatsInfo()) {
        const QVariantMap row = entry.toMap();
        if (!isOtherFormatRow(row, *controller))
            continue;
        ZVMenuItem item;
        item.title = localizedFormatName(row.value(kDisplayNameKey).toString());
        // The whole row travels with the item, and selectedOtherRow hands it back. Nothing has to
        // be looked up again by the translated title.
        item.representedObject = row;
        m_export_other_formatPopup->addItem(item);
    }
}

// The strip on top, the bottom row on the bottom edge, the pages between.
void ZVSavePanelController::layOutExportSheet()
{
    if (!m_export_window)
        return;
    const int height = m_export_window->height();
    // At a height of 253 the buttons sit at 253 - 44 + 12 = 221, which is 12 below the top of
    // their row.
    const int buttonsY = height - kButtonsHeight + 12;
    m_export_helpButton->move(16, buttonsY);
    m_export_cancelButton->move(248, buttonsY);
    m_export_nextButton->move(340, buttonsY);
    // The max keeps the page from getting a negative height when the sheet is lower than the strip
    // and buttons together.
    m_export_tabView->setGeometry(0, kPageTop, kSheetWidth, std::max(0, height - kPageTop - kButtonsHeight));
}

QVariantMap ZVSavePanelController::selectedOtherRow() const
{
    const ZVMenuItem* item = m_export_other_formatPopup->popUpCell()->selectedItem();
    // With nothing selected the result is an empty map, so its lookups give empty strings, and
    // callers test for that.
    return item ? item->representedObject.toMap() : QVariantMap();
}

// Starting.

void ZVSavePanelController::_export_startForWindow(QWidget* window, ZVDocument* document)
{
    // A second start during an export is ignored, since the folder, records and snapshot below
    // serve a single export.
    if (!document || m_exportIsInProgress)
        return;
    if (!m_export_window)
        loadExportSheetInterface();
    // Threads left from an earlier export are joined before the state they work on is set up
    // again.
    joinFinishedCalculationThreads(true);
    // While this is up, the tab and TIFF actions triggered by the setup launch nothing. The
    // folder, export image and snapshot that a calculation needs do not exist yet.
    m_EXPORT_IGNORING_TABCHANGE = true;
    m_exportIsInProgress = true;
    m_export_zvDocument = document;

    const int tag = int(defaultsInteger(kLastUsedTypeTagKey, 0));
    _export_tiff_setCompression(int(defaultsInteger(kTIFFCompressionKey, kTIFFLZW)));
    m_export_jpeg_qualitySlider->setDoubleValue(defaultsDouble(kJPEGQualityKey, 85.0));
    // Sets the text directly, because export_action_jpeg_qualityChanged launches a calculation
    // without looking at the ignoring flag.
    m_export_jpeg_gualityValueField->setStringValue(qualityText(m_export_jpeg_qualitySlider->doubleValue()));

    fillOtherFormatPopup();
    const QString storedTitle = platform::UserDefaults::standardUserDefaults().stringForKey(kOtherTitleKey);
    // The first format is the fallback. The stored title is the translated one, so after a change
    // of language it may match nothing and the first item is chosen. If two items share the title,
    // the later one wins.
    int otherIndex = 0;
    for (int index = 0; index < m_export_other_formatPopup->numberOfItems(); ++index) {
        const ZVMenuItem* item = m_export_other_formatPopup->popUpCell()->itemAtIndex(index);
        if (item && !storedTitle.isEmpty() && item->title == storedTitle)
            otherIndex = index;
    }
    if (m_export_other_formatPopup->numberOfItems() > 0)
        m_export_other_formatPopup->selectItemAtIndex(otherIndex);
    // Brings the description in line with the selection made in code.
    export_action_otherFormatChanged(m_export_other_formatPopup);

    m_export_other_jpeg2000_qualitySlider->setDoubleValue(defaultsDouble(kJPEG2000QualityKey, 100.0));
    m_export_other_webp_qualitySlider->setDoubleValue(defaultsDouble(kWebPQualityDefaultsKey, 100.0));
    export_action_other_jpeg2000QualityChanged(m_export_other_jpeg2000_qualitySlider);
    export_action_other_WebPQualityChanged(m_export_other_webp_qualitySlider);

    {
        std::lock_guard lock(m_export_THREAD_cancelLock);
        // Must be lowered before the launch below: the previous export left it up, and a
        // calculation that sees it ends without writing.
        m_export_THREAD_canceled = false;
    }
    // The fields show "File Size: ---" until a tab's first calculation has finished.
    const QString placeholder = QStringLiteral("%1: %2").arg(ZVLocalizedString("File Size"), QStringLiteral("---"));
    for (UmbraTextField* field : m_export_fileSizeFields)
        field->setStringValue(placeholder);

    m_export_tabbedView->setSelectedTag(tag);

    // The export's own folder, readable by this user only.
    platform::Error folderError;
    // A failure is just logged here and the sheet still opens. The path for each tab is then
    // empty, every calculation fails, and Next presents the error.
    m_export_folder = platform::makePrivateFolder(
        QDir::tempPath(), QStringLiteral("ZanvoraExport-%1-").arg(document->uniqueID()), &folderError);
    if (m_export_folder.isEmpty())
        ZV_LOG(QStringLiteral("The export folder could not be made: %1").arg(folderError.localizedFailureReason()));
    // Records, provider and flags describe one export image. A provider kept from the last export
    // would have the old size and the old choice of alpha.
    m_export_fileRecords.fill(std::nullopt);
    m_export_dataProvider.reset();
    m_export_imageFlags = 0;

    const ZVDocumentSheets& sheets = ZVDocumentSheets::shared();
    sheets.setShouldUseSmartHideForSheet();
    sheets.beginSheet(m_export_window, window, [this](QWidget*) { exportSheetDidEnd(); });

    // The export image and what the estimate's thread may not ask for itself.
    document->magickWand().export_generateExportWand();
    IMMagickWandOpenSave& openSave = document->magickWandOpenSave();
    // The open-save object is pointed at this document while the snapshot is taken, then given
    // back the one it had.
    ZVDocument* const reportingTo = openSave.getZVDocumentToUse();
    openSave.setZVDocumentToUse(document);
    m_export_snapshot = ExportSnapshot();
    m_export_snapshot.iccProfile = openSave.profileToSave();
    m_export_snapshot.keywordsBlock = openSave.ZVOSF_Save_GetIPTCKeywordsData().value_or(QByteArray());
    m_export_snapshot.groupExpansion = openSave.groupExpansionSnapshot();
    openSave.setZVDocumentToUse(reportingTo);

    // Launched last, once the canceled flag, folder, export image and snapshot are ready. The
    // launch is made by hand because the tab selection above was ignored.
    _export_launchCalculationThreadWithCurrentSettings();
    m_EXPORT_IGNORING_TABCHANGE = false;
}

void ZVSavePanelController::exportSheetDidEnd()
{
    // Hiding also stops the catching up: compareSettingsAfterCalculation does nothing for a sheet
    // that is not visible.
    if (m_export_window)
        m_export_window->hide();
}

// Controls.

QString ZVSavePanelController::qualityText(double value)
{
    // Rounds as currentExportSettings does, so the label shows the quality that the file is
    // written with: 84.6 reads "85 %".
    return QString::asprintf("%d %%", int(std::lround(value)));
}

void ZVSavePanelController::export_action_jpeg_qualityChanged(QWidget*)
{
    m_export_jpeg_gualityValueField->setStringValue(qualityText(m_export_jpeg_qualitySlider->doubleValue()));
    // Asked for on every move of the slider. If a calculation is running the request is dropped,
    // and the comparison at its end sees the new quality.
    _export_launchCalculationThreadWithCurrentSettings();
}

void ZVSavePanelController::export_action_tiff_compressionChanged(QWidget* sender)
{
    const auto* button = dynamic_cast<ZVPlatformButton*>(sender);
    // A sender that is not a button counts as Compressed. Both states are set here, which keeps
    // the two buttons exclusive.
    const bool none = button && button->tag() == kTIFFNone;
    m_export_tiff_compressionNoneButton->setState(none ? ZVOnState : ZVOffState);
    m_export_tiff_compressionCompressedButton->setState(none ? ZVOffState : ZVOnState);
    if (!m_EXPORT_IGNORING_TABCHANGE)
        _export_launchCalculationThreadWithCurrentSettings();
}

int ZVSavePanelController::_export_tiff_selectedCompression() const
{
    // The None button alone decides. The action sets both buttons together, so reading one is
    // enough.
    return m_export_tiff_compressionNoneButton->state() == ZVOnState ? kTIFFNone : kTIFFLZW;
}

void ZVSavePanelController::_export_tiff_setCompression(int compression)
{
    // Any value other than kTIFFNone selects Compressed, so an unexpected stored number still
    // gives a valid choice. Going through the action turns the other button off, and it launches a
    // calculation unless changes are being ignored.
    ZVPlatformButton* button
        = compression == kTIFFNone ? m_export_tiff_compressionNoneButton : m_export_tiff_compressionCompressedButton;
    button->setState(ZVOffState);
    export_action_tiff_compressionChanged(button);
    button->setState(ZVOnState);
}

void ZVSavePanelController::export_action_otherFormatChanged(QWidget*)
{
    const QVariantMap row = selectedOtherRow();
    // With no format selected the old description text stays.
    if (!row.value(kFullFormatKey).toString().isEmpty())
        m_export_other_formatDescription->setText(
            ZVLocalizedString("%1 Image.").arg(localizedFormatName(row.value(kDisplayNameKey).toString())));
    // The strip applies the tab's size and layout again.
    if (!m_export_tabbedView->tabsInfoArray().isEmpty())
        m_export_tabbedView->setSelectedTag(m_export_tabbedView->selectedTag());
}

void ZVSavePanelController::export_action_other_jpeg2000QualityChanged(QWidget*)
{
    // Refreshes the label and launches nothing, because the Other tab has no file size estimate.
    m_export_other_jpeg2000_qualityValueField->setStringValue(
        qualityText(m_export_other_jpeg2000_qualitySlider->doubleValue()));
}

void ZVSavePanelController::export_action_other_WebPQualityChanged(QWidget*)
{
    m_export_other_webp_qualityValueField->setStringValue(qualityText(m_export_other_webp_qualitySlider->doubleValue()));
}

void ZVSavePanelController::_export_tabbedViewAction()
{
    if (!m_EXPORT_IGNORING_TABCHANGE)
        _export_launchCalculationThreadWithCurrentSettings();
}

void ZVSavePanelController::export_action_help(QWidget*)
{
    ZVDocumentSheets::shared().showContextSpecificMenuForTag(kHelpTag);
}

// Tab sizes and layout.

platform::Size ZVSavePanelController::_TABBEDVIEW_windowSizeAdjustmentForTabWithTag(int tag) const
{
    if (tag != ExportOther)
        return {};
    // Two formats have a quality slider and need the taller sheet: 230 + 40 = 270. Other
    // selections keep the tab's plain height.
    const QString full = selectedOtherRow().value(kFullFormatKey).toString();
    if (full == kJPEG2000Type || full == kWebPType)
        return platform::Size{0, double(kOtherAdjustment)};
    return {};
}

void ZVSavePanelController::_TABBEDVIEW_windowIsResizingWithTag(int tag)
{
    if (tag != ExportOther) {
        m_export_other_formatDescription->hide();
        return;
    }
    const QVariantMap row = selectedOtherRow();
    // With an empty popup there is no format to choose a quality row for, so the rows and the
    // description's position stay as they are.
    if (!row.isEmpty()) {
        const QString full = row.value(kFullFormatKey).toString();
        // The page's height once the sheet has its new size; the description
        // sits near its bottom edge.
        const int pageHeight = kTabs[ExportOther].height + int(_TABBEDVIEW_windowSizeAdjustmentForTabWithTag(tag).height)
            - kPageTop - kButtonsHeight;
        const auto show = [](const std::vector<QWidget*>& controls, bool visible) {
            for (QWidget* control : controls)
                control->setVisible(visible);
        };
        int bottomMargin = 10;
        // The row of the other format is hidden before this one is shown, since both use the same
        // place. Any format besides these two ends with both hidden.
        if (full == kJPEG2000Type) {
            show(m_export_other_webp_controls, false);
            show(m_export_other_jpeg2000_controls, true);
            bottomMargin = 2;
        } else {
            show(m_export_other_jpeg2000_controls, false);
            show(m_export_other_webp_controls, full == kWebPType);
            bottomMargin = full == kWebPType ? 2 : 10;
        }
        QRect frame = m_export_other_formatDescription->geometry();
        // Moves the top and keeps the size. With a label height of 17, JPEG 2000 gives 146 - 2 -
        // 17 = 127 and a format without a quality row 106 - 10 - 17 = 79.
        frame.moveTop(pageHeight - bottomMargin - frame.height());
        m_export_other_formatDescription->setGeometry(frame);
    }
    m_export_other_formatDescription->show();
}

// Next.

void ZVSavePanelController::export_action_next(QWidget* sender)
{
    // Also covers the retry below, which can fire after Cancel has already ended the export.
    if (!m_exportIsInProgress)
        return;
    std::unique_lock calculation(m_export_THREAD_calculateLock, std::try_to_lock);
    if (!calculation.owns_lock()) {
        // Tries again in 100 ms instead of waiting on the lock, which would freeze the sheet while
        // a large file is written.
        QTimer::singleShot(100, m_export_mainThreadContext.get(), [this, sender] { export_action_next(sender); });
        return;
    }
    // Read while holding the lock, so no calculation can replace a file between this check and the
    // write below.
    const ExportSettings settings = currentExportSettings();
    // A tab's file goes out only when it was written with what the sheet shows now.
    if (settings.type >= ExportJPEG && settings.type <= ExportPDF && !exportFileIsCurrent(settings.type, settings)) {
        // Writes on the main thread with the lock held, as the called method requires. On failure
        // the sheet stays open and the export is still in progress, so the user can change a
        // setting or cancel.
        if (std::optional<platform::Error> failed = _export_THREAD_doAllTheStuffWithInfo(settings)) {
            // Released before the error is shown, so calculations are not locked out while the
            // message is up.
            calculation.unlock();
            presentExportError(*failed);
            return;
        }
    }
    calculation.unlock();

    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    const int tag = settings.type;
    // Preferences are stored here and not as the controls move, so a cancelled export leaves the
    // previous choices in place.
    defaults.setInteger(tag, kLastUsedTypeTagKey);
    QString type;
    QString magickType;
    switch (tag) {
    case ExportJPEG:
        // Stores the slider's exact position, not the rounded percentage used for the file.
        defaults.setDouble(m_export_jpeg_qualitySlider->doubleValue(), kJPEGQualityKey);
        type = kJPEGType;
        magickType = QStringLiteral("JPEG");
        break;
    case ExportPNG:
        type = kPNGType;
        magickType = QStringLiteral("PNG");
        break;
    case ExportTIFF:
        defaults.setInteger(_export_tiff_selectedCompression(), kTIFFCompressionKey);
        type = kTIFFType;
        magickType = QStringLiteral("TIFF");
        break;
    case ExportPhotoshop:
        type = kPhotoshopType;
        magickType = QStringLiteral("PSD");
        break;
    case ExportPDF:
        type = kPDFType;
        magickType = QStringLiteral("PDF");
        break;
    case ExportOther: {
        const QVariantMap row = selectedOtherRow();
        const QString full = row.value(kFullFormatKey).toString();
        const ZVDocumentControllerServices* controller = ZVDocumentControllerServices::shared();
        const QString identifier = controller ? controller->documentUTIforType(full) : QString();
        // The controller's identifier is used if it contains a dot, as in public.jpeg-2000.
        // Otherwise the row's own format stands, which also covers a missing controller.
        type = identifier.contains(QLatin1Char('.')) ? identifier : full;
        magickType = row.value(kMagickFormatKey).toString();
        const QString title = m_export_other_formatPopup->titleOfSelectedItem();
        if (!title.isEmpty())
            defaults.setObject(title, kOtherTitleKey);
        if (type == kJPEG2000Type)
            defaults.setDouble(m_export_other_jpeg2000_qualitySlider->doubleValue(), kJPEG2000QualityKey);
        // Has to happen before saveDocumentTo: the WebP quality of a save is read from the
        // preferences, not from the slider.
        if (type == kWebPType)
            defaults.setDouble(m_export_other_webp_qualitySlider->doubleValue(), kWebPQualityDefaultsKey);
        break;
    }
    default:
        break;
    }

    // The sheet ends before the save begins, but m_exportIsInProgress stays up so that the save
    // still gets the export's properties. export_DidFinishProcessAndSaved lowers it.
    ZVDocumentSheets::shared().endSheet(m_export_window);
    setType(type);
    setMagickType(magickType);
    // Type and temporary path must be set before saveDocumentTo. The path is empty for the Other
    // tab, which has no file prepared by the sheet.
    m_export_tempFilePath = tag >= ExportJPEG && tag <= ExportPDF ? exportFileForTag(tag) : QString();
    if (m_export_zvDocument)
        m_export_zvDocument->saveDocumentTo();
}

// Cancel.

void ZVSavePanelController::export_action_cancel(QWidget* sender)
{
    // The lock is tried and not waited for, so the main thread does not block; the click is
    // repeated 50 ms later.
    std::unique_lock cancel(m_export_THREAD_cancelLock, std::try_to_lock);
    if (!cancel.owns_lock()) {
        QTimer::singleShot(50, m_export_mainThreadContext.get(), [this, sender] { export_action_cancel(sender); });
        return;
    }
    m_exportIsInProgress = false;
    // A calculation that has not started writing yet sees this and ends. One already writing is
    // not interrupted, so the cleanup waits for it in p_export_realCancelProcess_stage1.
    m_export_THREAD_canceled = true;
    cancel.unlock();
    ZVDocumentSheets::shared().endSheet(m_export_window);
    p_export_realCancelProcess_stage1();
}

void ZVSavePanelController::p_export_realCancelProcess_stage1()
{
    std::unique_lock cancel(m_export_THREAD_cancelLock, std::try_to_lock);
    std::unique_lock calculation(m_export_THREAD_calculateLock, std::defer_lock);
    // Needs both locks at once, which shows that no file is being written. If one is missing, the
    // other is released on return and the test is repeated in 50 ms, so the interface stays
    // responsive during a long write.
    if (!cancel.owns_lock() || !calculation.try_lock()) {
        QTimer::singleShot(50, m_export_mainThreadContext.get(), [this] { p_export_realCancelProcess_stage1(); });
        return;
    }
    // Both must be free before tearDownExport, which takes them again itself.
    calculation.unlock();
    cancel.unlock();
    tearDownExport();
}

// The export's save panel.

void ZVSavePanelController::prepareExportPanel(ZVSavePanel* panel, ZVDocument* document)
{
    if (!panel)
        return;
    panel->setDelegate(this);
    // Takes the accessory view off the previous panel, then remembers this one.
    // export_DidFinishProcessAndSaved asks it for the chosen location.
    if (m_lastSavePanel && m_lastSavePanel != panel)
        m_lastSavePanel->setAccessoryView(nullptr);
    m_lastSavePanel = panel;
    panel->setAccessoryView(nullptr);
    if (document)
        panel->setDirectoryURL(QUrl::fromLocalFile(document->export_getLastUsedPath()));
    const ZVDocumentControllerServices* controller = ZVDocumentControllerServices::shared();
    // Depends on m_type, which Next sets before it starts the save, so the panel offers the
    // extensions of the chosen format and no others.
    const QStringList extensions = controller ? controller->allowedExtensionsForDocumentType(m_type) : QStringList();
    ZV_ASSERT(!extensions.isEmpty(), "Seleced file type is not supported.");
    panel->setAllowsOtherFileTypes(false);
    panel->setAllowedFileTypes(extensions);
    panel->setPrompt(ZVLocalizedString("Export"));
}

// The properties of every save.

void ZVSavePanelController::export_EXIF_IPTC_modifyInfoIfNeededInDictionary(QVariantMap& info, const QString& uti) const
{
    namespace property = ZVOS_ImageProperty;
    if (uti == kWebPType) {
        // A plain save of a lossless WebP stays lossless.
        const bool lossless
            = info.value(property::WebPDictionary).toMap().value(property::WebPIsLossless).toBool();
        // During an export the chosen quality applies even to an image that was lossless. In a
        // plain save it is added only if the image is not marked lossless, with 100 when nothing
        // was stored.
        if (m_exportIsInProgress || !lossless)
            info.insert(opensave::kWebPQualityKey, int(defaultsDouble(kWebPQualityDefaultsKey, 100.0)));
    }
    // The entries below take their values from the sheet and apply to exports alone.
    if (!m_exportIsInProgress)
        return;
    if (uti == kJPEGType) {
        // The writers' scale runs from 0 to 1, so 85 becomes 0.85. The value is the calculation's
        // own and not the slider's, because this can run off the main thread and the slider may
        // have moved since.
        info.insert(opensave::kLossyCompressionQualityKey, m_export_jpegQualityToUse.load() / 100.0);
    } else if (uti == kJPEG2000Type) {
        info.insert(opensave::kLossyCompressionQualityKey, m_export_other_jpeg2000_qualitySlider->doubleValue() / 100.0);
    } else if (uti == kTIFFType) {
        // The inner map is a copy, so it has to be put back after the change. Its other TIFF
        // entries are kept.
        QVariantMap tiff = info.value(property::TIFFDictionary).toMap();
        tiff.insert(property::TIFFCompression, m_export_tiffCompressionToUse.load());
        info.insert(property::TIFFDictionary, tiff);
    }
}

// The end of an export.

void ZVSavePanelController::export_DidFinishProcessAndSaved(bool saved)
{
    // Lets a plain save, or a second call for the same export, pass without effect.
    if (!m_exportIsInProgress)
        return;
    m_exportIsInProgress = false;
    m_export_tempFilePath.clear();
    // The folder is remembered after a successful save only, and a location that is not a local
    // file gives an empty path and is skipped.
    if (saved && m_lastSavePanel && m_export_zvDocument) {
        const QString written = m_lastSavePanel->URL().toLocalFile();
        if (!written.isEmpty())
            m_export_zvDocument->export_setLastUsedPath(QFileInfo(written).absolutePath(), false);
    }
    {
        std::lock_guard cancel(m_export_THREAD_cancelLock);
        // Makes a calculation that starts late end before it writes, so the join in tearDownExport
        // is short unless a write is already under way.
        m_export_THREAD_canceled = true;
    }
    tearDownExport();
}

// Waits for every calculation thread, then lets go of what the export made.
void ZVSavePanelController::tearDownExport()
{
    // Joined before anything is released, because a running calculation still uses the export
    // image, the provider and the folder.
    joinFinishedCalculationThreads(true);
    {
        // scoped_lock takes both without risk of deadlock, whatever order other code takes them
        // in.
        std::scoped_lock locks(m_export_THREAD_calculateLock, m_export_THREAD_cancelLock);
        if (m_export_zvDocument)
            m_export_zvDocument->magickWand().export_destroyExportWand();
        // The test is essential: an empty path makes QDir stand for the current working directory,
        // and removeRecursively would delete that.
        if (!m_export_folder.isEmpty())
            QDir(m_export_folder).removeRecursively();
        m_export_folder.clear();
        m_export_dataProvider.reset();
        m_export_fileRecords.fill(std::nullopt);
        m_export_snapshot = ExportSnapshot();
    }
    m_exportIsInProgress = false;
    m_export_tempFilePath.clear();
    // Cleared after the export image has been destroyed through it. Writers and the Next action
    // test it for null.
    m_export_zvDocument = nullptr;
}

void ZVSavePanelController::presentExportError(const platform::Error& error) const
{
    // Without a shared document controller the error is shown in a plain alert with the same
    // description and reason.
    if (platform::DocumentController* controller = platform::DocumentController::sharedDocumentController()) {
        controller->presentError(error);
        return;
    }
    platform::runDocumentAlert({error.localizedDescription(), error.localizedFailureReason(), {}, nullptr});
}
