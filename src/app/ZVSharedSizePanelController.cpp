/*
 * Runs the Image Size and Canvas Size sheets and hands the confirmed result to the document. Each
 * side is a Row of floats holding the same length in every unit, indexed by the tags of the unit
 * pop-ups. A typed value is converted into the other entries, and the widgets are then filled from
 * the rows. Resolutions are pairs, per inch at 0 and per centimetre at 1. Opening a sheet sets its
 * document and starting rows, on which percentages and proportions are based; ending it clears the
 * document again.
 */
#include "app/ZVSharedSizePanelController.h"

#include "app/ZVApplication.h"
#include "app/ZVImagePresetsManager.h"
#include "app/ZVNewImageSheet.h"
#include "app/ZVNewImageSheetLayout.h"
#include "app/ZVShellServices.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraStyle.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVCanvasSizeAnchorView.h"
#include "document/ZVColorSyncPanelsLayout.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentSheets.h"
#include "model/IMBaseLayer.h"
#include "model/IMMagickWand.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

using Row = ZVSharedSizePanelController::Row;
using P = ZVImagePreset;

constexpr double kCentimetersPerInch = 2.54;
constexpr double kMillimetersPerInch = 25.4;
// Largest pixel side accepted on OK. Image Size also applies the number to whatever is typed, be
// it percent, inches or a resolution.
constexpr float kLargestSide = 30000;
const char* kIntegerFormat = "#,##0;0;-#,##0";
const char* kDecimalFormat = "#,##0.000;0.000;-#,##0.000";

// Halves away from zero.
float rounded(float value) { return std::round(value); }

// The inch-centimetre factors in double precision, kept in single.
float inchesToCentimeters(float inches) { return float(double(inches) * kCentimetersPerInch); }
// Also turns pixels per inch into pixels per centimetre, as that is the same division: 72 / 2.54 =
// 28.346. The opposite helper likewise turns a per-centimetre resolution into a per-inch one.
float centimetersToInches(float centimeters) { return float(double(centimeters) / kCentimetersPerInch); }

// Fills centimetres, millimetres and points from entry 2 and leaves pixels and percent alone: 2
// inches give 5.08, 50.8 and 144. Picas are not set, as only the canvas rows use them.
void completeFromInches(Row& row)
{
    row[3] = inchesToCentimeters(row[2]);
    row[4] = row[3] * 10;
    row[5] = row[2] * 72;
}

// Entry 0 must be set and perInch must not be zero. 3000 pixels at 300 per inch give 10 inches,
// 25.4 cm, 254 mm and 720 points.
void completeFromPixels(Row& row, float perInch)
{
    row[2] = row[0] / perInch;
    completeFromInches(row);
}

// A physical size unit's value as inches, the row completed from them; the
// typed unit keeps the value.
void setPhysical(Row& row, std::int32_t unit, float value)
{
    switch (unit) {
    case 2: row[2] = value; break;
    case 3: row[2] = centimetersToInches(value); break;
    case 4: row[2] = float(double(value) / kMillimetersPerInch); break;
    case 5: row[2] = value / 72; break;
    }
    completeFromInches(row);
    // Going to inches and back in single precision can shift the last digits, so the typed number
    // is put back over the converted one.
    row[unit] = value;
    // Millimetres were derived from the converted centimetres; this takes them from the typed
    // ones, so 10 cm stays exactly 100 mm.
    if (unit == 3)
        row[4] = row[3] * 10;
}

QString replaced(QString text, const QString& key, const QString& value) { return text.replace(key, value); }

// Does nothing for null or for a widget that is not a QLabel.
void setLabel(QWidget* label, const QString& text)
{
    if (auto* field = qobject_cast<QLabel*>(label))
        field->setText(text);
}

// Can be null, so callers test the result before they read the tag.
const ZVMenuItem* selectedItem(const ZVPlatformPopUpButton* popUp) { return popUp->popUpCell()->selectedItem(); }


UmbraTextField* numberField(QWidget* parent, int x, int y)
{
    auto* field = new UmbraTextField(parent);
    field->setGeometry(x, y, 90, 19);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->awakeFromNib();
    return field;
}

UmbraButton* checkBox(const char* title, QWidget* parent, int x, int y, int width)
{
    return UmbraCheckBox::checkBoxWithTitle(platform::localizedString(title), parent, QRect(x, y, width, 18));
}

QLabel* infoLabel(QWidget* parent, const QRect& frame)
{
    auto* label = new QLabel(parent);
    label->setFont(UmbraStyle::systemFontOfSize(11));
    label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 204);"));
    label->setWordWrap(true);
    label->setGeometry(frame);
    return label;
}

// A bracket joining fields, open to the left.
QWidget* linkMark(QWidget* parent, const QRect& frame)
{
    auto* mark = new QLabel(parent);
    mark->setGeometry(frame);
    mark->setStyleSheet(QStringLiteral("border: 1px solid rgba(255, 255, 255, 150); border-left: none;"));
    return mark;
}

// Places the buttons from the right edge: in a 420 wide sheet Cancel spans 228 to 312 and OK 320
// to 404, leaving a gap of 8 and a margin of 16. Escape and Return are their key equivalents.
void placeOKCancel(QWidget* view, int width, int y, UmbraButton*& reset, UmbraButton*& cancel, UmbraButton*& ok)
{
    reset = makeSheetButton("Reset", view, 16, y, 84);
    cancel = makeSheetButton("Cancel", view, width - 192, y, 84);
    cancel->setKeyEquivalent(QStringLiteral("\x1b"));
    ok = makeSheetButton("OK", view, width - 100, y, 84);
    ok->setKeyEquivalent(QStringLiteral("\r"));
}

} // namespace

// A null manager selects the shared one. The resolution formatter can be set up once here because
// its format is the same for both units, unlike that of the sides.
ZVSharedSizePanelController::ZVSharedSizePanelController(ZVImagePresetsManager* presets)
    : m_presets(presets ? presets : ZVImagePresetsManager::sharedInstance())
{
    m_resolutionFormatter.setLocalizesFormat(true);
    m_resolutionFormatter.setFormat(ZVLocalizedString(kDecimalFormat));
    m_resolutionFormatter.setHasThousandSeparators(false);
}

ZVSharedSizePanelController::~ZVSharedSizePanelController()
{
    // A sheet left as the child of a window that has gone went with it.
    delete m_imageSizeWindow.data();
    delete m_canvasSizeWindow.data();
}

// The sheets.

const ZVImageSizeSheetOutlets& ZVSharedSizePanelController::imageSizeSheet()
{
    loadImageSizeSheetIfNeeded();
    return *m_imageSize;
}

const ZVCanvasSizeSheetOutlets& ZVSharedSizePanelController::canvasSizeSheet()
{
    loadCanvasSizeSheetIfNeeded();
    return *m_canvasSize;
}

// Builds the sheet on first use and keeps it for later runs. m_imageSize doubles as the sign that
// it exists.
void ZVSharedSizePanelController::loadImageSizeSheetIfNeeded()
{
    if (m_imageSize)
        return;
    ZVImageSizeSheetOutlets o;
    o.window = new UmbraSheet(platform::Rect(0, 0, 420, 268));
    o.window->setObjectName(QStringLiteral("ImageSize"));
    o.window->awakeFromNib();
    QWidget* view = o.window->contentView();

    o.infoField = infoLabel(view, QRect(16, 10, 388, 32));
    makeSheetCaption("Preset:", view, 16, 54, 80);
    o.presetsPopup = makeSheetPopUp(view, QRect(100, 52, 220, 20), {});
    makeSheetCaption("Width:", view, 16, 88, 80);
    o.widthField = numberField(view, 100, 86);
    makeSheetCaption("Height:", view, 16, 116, 80);
    o.heightField = numberField(view, 100, 114);
    // The tags are the Row indices of the units, so a changed tag would make the sheet read
    // another entry.
    o.sizeUnitsPopup = makeSheetPopUp(view, QRect(200, 100, 120, 20),
                             {{"pixels", 0}, {"percent", 1}, {"inches", 2}, {"cm", 3}, {"mm", 4}, {"points", 5}});
    o.proportionalyLinkView = linkMark(view, QRect(326, 95, 10, 30));
    makeSheetCaption("Resolution:", view, 16, 150, 80);
    o.resolutionField = numberField(view, 100, 148);
    // The tags index the resolution pair: 0 per inch, 1 per centimetre.
    o.resolutionUnitsPopup = makeSheetPopUp(view, QRect(200, 147, 120, 20), {{"pixels/inch", 0}, {"pixels/cm", 1}});
    o.resampleLinkView = linkMark(view, QRect(342, 95, 10, 62));
    o.proportionalyCheckbox = checkBox("Constrain proportions", view, 100, 182, 250);
    o.resampleCheckbox = checkBox("Resample image", view, 100, 204, 250);
    placeOKCancel(view, 420, 236, o.resetButton, o.cancelButton, o.okButton);
    o.window->setCancelButtonOutlet(o.cancelButton);

    o.presetsPopup->setAction([this](QWidget* sender) { imageSize_action_presets(sender); });
    o.sizeUnitsPopup->setAction([this](QWidget* sender) { imageSize_action_sizeUnits(sender); });
    o.resolutionUnitsPopup->setAction([this](QWidget* sender) { imageSize_action_resolutionUnits(sender); });
    o.proportionalyCheckbox->setAction([this](QWidget* sender) { imageSize_action_proportionaly(sender); });
    o.resampleCheckbox->setAction([this](QWidget* sender) { imageSize_action_resample(sender); });
    o.resetButton->setAction([this](QWidget* sender) { imageSize_action_reset(sender); });
    o.cancelButton->setAction([this](QWidget* sender) { imageSize_action_cancel(sender); });
    o.okButton->setAction([this](QWidget* sender) { imageSize_action_ok(sender); });
    // textEdited is emitted for the person's edits and not for text set by code, so refreshing a
    // field does not come back here as typing.
    for (UmbraTextField* field : {o.widthField, o.heightField, o.resolutionField}) {
        connect(field, &QLineEdit::textEdited, this,
                [this, field](const QString& text) { controlTextDidChange(field, text); });
    }
    // Stored after every outlet is filled, because other methods take a set m_imageSize to mean a
    // complete sheet.
    m_imageSize = o;
    m_imageSizeWindow = o.window;
    // The clipboard preset depends on an image being there, so its item is checked again whenever
    // the clipboard changes.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { revalidatePopUps(); });
}

void ZVSharedSizePanelController::loadCanvasSizeSheetIfNeeded()
{
    if (m_canvasSize)
        return;
    ZVCanvasSizeSheetOutlets o;
    o.window = new UmbraSheet(platform::Rect(0, 0, 420, 310));
    o.window->setObjectName(QStringLiteral("CanvasSize"));
    o.window->awakeFromNib();
    QWidget* view = o.window->contentView();

    o.sizesInfoField = infoLabel(view, QRect(16, 10, 388, 32));
    // Both pop-ups share this list and one m_canvasType, so width and height are shown in the same
    // unit. Picas are offered here but not in Image Size.
    const std::initializer_list<std::pair<const char*, int>> units{
        {"pixels", 0}, {"percent", 1}, {"inches", 2}, {"cm", 3}, {"mm", 4}, {"points", 5}, {"picas", 6}};
    makeSheetCaption("Width:", view, 16, 58, 70);
    o.widthField = numberField(view, 90, 56);
    o.widthPopUp = makeSheetPopUp(view, QRect(186, 55, 110, 20), units);
    makeSheetCaption("Height:", view, 16, 88, 70);
    o.heightField = numberField(view, 90, 86);
    o.heightPopUp = makeSheetPopUp(view, QRect(186, 85, 110, 20), units);
    o.relativeCheckBox = checkBox("Relative", view, 90, 118, 190);
    makeSheetCaption("Anchor:", view, 16, 148, 70);
    o.anchorView = new ZVCanvasSizeAnchorView(view);
    o.anchorView->move(90, 146);
    placeOKCancel(view, 420, 278, o.resetButton, o.cancelButton, o.okButton);
    o.window->setCancelButtonOutlet(o.cancelButton);

    o.widthPopUp->setAction([this](QWidget* sender) { canvasSizeTypeChanged(sender); });
    o.heightPopUp->setAction([this](QWidget* sender) { canvasSizeTypeChanged(sender); });
    o.relativeCheckBox->setAction([this](QWidget* sender) { canvasSize_relativeAction(sender); });
    o.resetButton->setAction([this](QWidget* sender) { canvasSize_resetAction(sender); });
    o.cancelButton->setAction([this](QWidget* sender) { canvasSizeCancel(sender); });
    o.okButton->setAction([this](QWidget* sender) { canvasSizeOK(sender); });
    for (UmbraTextField* field : {o.widthField, o.heightField}) {
        connect(field, &QLineEdit::textEdited, this,
                [this, field](const QString& text) { controlTextDidChange(field, text); });
    }
    m_canvasSize = o;
    m_canvasSizeWindow = o.window;
}

// Image Size: opening and the model.

void ZVSharedSizePanelController::imageSize_runForDocument(ZVDocument& document)
{
    loadImageSizeSheetIfNeeded();
    // Must precede the reading of current values, which goes through this pointer.
    m_document_to_use = &document;
    m_currentlyEditedField = nullptr;
    // No unit has this number, so the next refresh is sure to build a new side formatter.
    m_imageSize_gui_lastWidthHeightFormatterMode = -99;
    imageSize_loadPresets();
    imageSize_setToCurrentValues();
    // The snapshot is taken once per opening, after the document has been read. Percentages,
    // aspect ratios and the restoring of starting values all refer to it.
    m_imageSize_gui_original_width = m_imageSize_gui_width;
    m_imageSize_gui_original_height = m_imageSize_gui_height;
    m_imageSize_gui_original_resolution = m_imageSize_gui_resolution;
    imageSize_updateGUI();

    const ZVDocumentSheets& sheets = ZVDocumentSheets::shared();
    sheets.setShouldUseSmartHideForSheet();
    ZVDocumentWindowController* controller = document.mainWindowController();
    // Without a window controller the sheet is begun with no parent window.
    sheets.beginSheet(m_imageSize->window, controller ? controller->window() : nullptr, {});
    m_imageSize->widthField->setFocus(Qt::OtherFocusReason);
}

// Reads the document and the stored units anew, for opening and for Reset. It leaves the starting
// rows alone.
void ZVSharedSizePanelController::imageSize_setToCurrentValues()
{
    m_imageSize_gui_presetTag = CustomTag;
    m_imageSize_gui_proportionaly = 1;
    m_imageSize_gui_resample = 1;
    // Units edited by hand out of their tables are pixels and pixels per inch.
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    m_imageSize_gui_sizeUnit = defaults.objectForKey(SizeUnitsKey).isValid() ? defaults.integerForKey(SizeUnitsKey) : 0;
    if (m_imageSize_gui_sizeUnit < Pixels || m_imageSize_gui_sizeUnit > Points)
        m_imageSize_gui_sizeUnit = Pixels;
    m_imageSize_gui_resolutionUnit =
        defaults.objectForKey(ResolutionUnitsKey).isValid() ? defaults.integerForKey(ResolutionUnitsKey) : 0;
    if (m_imageSize_gui_resolutionUnit != 0 && m_imageSize_gui_resolutionUnit != 1)
        m_imageSize_gui_resolutionUnit = 0;

    const IMMagickWand& model = m_document_to_use->magickWand();
    auto& R = m_imageSize_gui_resolution;
    // The resolution comes before the sides, because completeFromPixels divides by it.
    R[0] = model.getDPIinInches();
    R[1] = centimetersToInches(R[0]);
    const platform::Size size = model.imageSize();
    auto& W = m_imageSize_gui_width;
    auto& H = m_imageSize_gui_height;
    W[0] = float(size.width);
    H[0] = float(size.height);
    W[1] = H[1] = 100;
    completeFromPixels(W, R[0]);
    completeFromPixels(H, R[0]);
}

// Brings back sides and resolution as they were on opening; units, preset and check boxes stay
// with the caller.
void ZVSharedSizePanelController::imageSize_restoreStartingValues()
{
    m_imageSize_gui_width = m_imageSize_gui_original_width;
    m_imageSize_gui_height = m_imageSize_gui_original_height;
    m_imageSize_gui_resolution = m_imageSize_gui_original_resolution;
}

void ZVSharedSizePanelController::imageSize_loadPresets()
{
    loadImageSizeSheetIfNeeded();
    m_presets->loadSavedPresetsIfNeeded();
    m_presets->reloadPopup(m_imageSize->presetsPopup);
    // Runs after the pop-up is filled, so that the new items are the ones judged.
    revalidatePopUps();
}

// Writes the model into the widgets and takes no value from them, so handlers must update the
// model before they call it.
void ZVSharedSizePanelController::imageSize_updateGUI()
{
    ZVImageSizeSheetOutlets& o = *m_imageSize;
    const auto& W = m_imageSize_gui_width;
    const auto& H = m_imageSize_gui_height;
    const QString templateText = ZVLocalizedString(
        "Change the current image size (##OLD_WIDTH## x ##OLD_HEIGHT##) to a new one (##NEW_WIDTH## x ##NEW_HEIGHT##).");
    ZV_ASSERT(!templateText.isEmpty(), "Image size info string template must be non nil.");
    // A side that rounds to zero or less has no meaningful size and shows as dashes: 0.4 becomes 0
    // and then "---".
    const auto side = [](float value) {
        const int whole = int(rounded(value));
        return whole <= 0 ? QStringLiteral("---") : QString::number(whole);
    };
    QString info = replaced(templateText, QStringLiteral("##OLD_WIDTH##"),
                            QString::number(int(m_imageSize_gui_original_width[0])));
    info = replaced(info, QStringLiteral("##OLD_HEIGHT##"), QString::number(int(m_imageSize_gui_original_height[0])));
    info = replaced(info, QStringLiteral("##NEW_WIDTH##"), side(W[0]));
    info = replaced(info, QStringLiteral("##NEW_HEIGHT##"), side(H[0]));
    setLabel(o.infoField, info);

    o.presetsPopup->selectItemWithTag(m_imageSize_gui_presetTag);
    o.presetsPopup->setControlEnabled(m_imageSize_gui_resample != 0);

    const std::int32_t unit = m_imageSize_gui_sizeUnit;
    // The formatter is replaced when the unit changes: whole numbers for pixels, three decimals
    // for the others.
    if (unit != m_imageSize_gui_lastWidthHeightFormatterMode) {
        m_widthHeightFormatter = std::make_unique<ZVSizeFormatter>();
        m_widthHeightFormatter->setLocalizesFormat(true);
        m_widthHeightFormatter->setFormat(ZVLocalizedString(unit == Pixels ? kIntegerFormat : kDecimalFormat));
        m_widthHeightFormatter->setHasThousandSeparators(false);
        m_imageSize_gui_lastWidthHeightFormatterMode = unit;
    }
    // The field being typed in keeps its text, as reformatting would turn "12." into something
    // else under the cursor. The force flag overrides this when the unit or the whole model
    // changes.
    const auto show = [this](UmbraTextField* field, const QString& text) {
        if (field != m_currentlyEditedField || m_imageSize_gui_forceFieldChange)
            field->setStringValue(text);
    };
    // Pixel entries can hold fractions until OK; they are shown rounded, so 853.33 reads 853.
    const auto sideText = [&](const Row& row) {
        return unit == Pixels ? m_widthHeightFormatter->stringFor(qint64(rounded(row[0])))
                              : m_widthHeightFormatter->stringFor(double(row[unit]));
    };
    show(o.widthField, sideText(W));
    show(o.heightField, sideText(H));
    o.sizeUnitsPopup->selectItemWithTag(unit);
    show(o.resolutionField,
         m_resolutionFormatter.stringFor(double(m_imageSize_gui_resolution[m_imageSize_gui_resolutionUnit])));
    o.resolutionUnitsPopup->selectItemWithTag(m_imageSize_gui_resolutionUnit);

    o.proportionalyCheckbox->setState(m_imageSize_gui_proportionaly);
    // Without resampling, the proportions cannot be given up, since the pixel counts are fixed.
    o.proportionalyCheckbox->setControlEnabled(m_imageSize_gui_resample != 0);
    o.resampleCheckbox->setState(m_imageSize_gui_resample);
    o.proportionalyLinkView->setVisible(m_imageSize_gui_proportionaly != 0);
    o.resampleLinkView->setVisible(m_imageSize_gui_resample == 0);
    revalidatePopUps();
}

// For changes made outside the text fields: the field last typed in must take the new value too,
// which a plain refresh would skip.
void ZVSharedSizePanelController::refreshForced()
{
    m_imageSize_gui_forceFieldChange = true;
    imageSize_updateGUI();
    m_imageSize_gui_forceFieldChange = false;
}

// Image Size: the pop-ups and check boxes.

void ZVSharedSizePanelController::imageSize_action_sizeUnits(QWidget*)
{
    // The rows already hold every unit, so choosing another one converts nothing and merely
    // changes the entry shown.
    if (const ZVMenuItem* item = selectedItem(m_imageSize->sizeUnitsPopup))
        m_imageSize_gui_sizeUnit = item->tag;
    refreshForced();
}

void ZVSharedSizePanelController::imageSize_action_resolutionUnits(QWidget*)
{
    if (const ZVMenuItem* item = selectedItem(m_imageSize->resolutionUnitsPopup))
        m_imageSize_gui_resolutionUnit = item->tag;
    refreshForced();
}

// With the custom preset, typed sizes are dropped and the starting values return. The presets
// action then just refreshes, while for any other preset it fits the size again under the new
// setting.
void ZVSharedSizePanelController::imageSize_action_proportionaly(QWidget*)
{
    m_imageSize_gui_proportionaly = m_imageSize->proportionalyCheckbox->state() ? 1 : 0;
    if (m_imageSize_gui_presetTag == CustomTag)
        imageSize_restoreStartingValues();
    imageSize_action_presets(m_imageSize->presetsPopup);
}

void ZVSharedSizePanelController::imageSize_action_resample(QWidget*)
{
    m_imageSize_gui_presetTag = CustomTag;
    imageSize_restoreStartingValues();
    // Applies whichever way the box is switched. Pixels cannot be chosen without resampling, so
    // the sheet moves on to inches.
    if (m_imageSize_gui_sizeUnit == Pixels)
        m_imageSize_gui_sizeUnit = Inches;
    m_imageSize_gui_proportionaly = 1;
    // The box is read before the refresh, which writes the model's state back into it.
    m_imageSize_gui_resample = m_imageSize->resampleCheckbox->state() ? 1 : 0;
    refreshForced();
}

void ZVSharedSizePanelController::imageSize_action_reset(QWidget*)
{
    // Discards typed values and the preset by reading the document again.
    imageSize_setToCurrentValues();
    refreshForced();
}

// Applies the selected preset: resolution first, then the two sides in the preset's own unit, then
// the remaining entries. The order matters because pixels and inches are converted through R[0].
void ZVSharedSizePanelController::imageSize_action_presets(QWidget*)
{
    ZVImageSizeSheetOutlets& o = *m_imageSize;
    const ZVMenuItem* item = selectedItem(o.presetsPopup);
    if (item)
        m_imageSize_gui_presetTag = item->tag;
    auto& W = m_imageSize_gui_width;
    auto& H = m_imageSize_gui_height;
    auto& R = m_imageSize_gui_resolution;
    const auto& W0 = m_imageSize_gui_original_width;
    const auto& H0 = m_imageSize_gui_original_height;
    const bool proportions = m_imageSize_gui_proportionaly != 0;
    // The starting aspect fitted into w × h in the row entry of the unit.
    const auto fit = [&](std::int32_t entry, float w, float h) {
        W[entry] = w;
        H[entry] = h;
        if (proportions) {
            // The ratio uses the same unit entry as the box. A 600 x 800 original has ratio 1.333;
            // in a 640 x 480 box, width 640 would need height 853, so height becomes 480 and width
            // 360.
            const float ratio = H0[entry] / W0[entry];
            H[entry] = W[entry] * ratio;
            if (H[entry] > h) {
                H[entry] = h;
                W[entry] = H[entry] / ratio;
            }
        }
    };
    const auto fromPixels = [&](Row& row, const Row& original) {
        // Rounding to whole pixels comes first, so that percent and physical sizes describe the
        // size shown. 360 of an original 600 is 60 percent.
        row[0] = rounded(row[0]);
        row[1] = row[0] / original[0] * 100;
        completeFromPixels(row, R[0]);
    };

    if (!item || m_imageSize_gui_presetTag == CustomTag) {
        // The model stays.
    } else if (m_imageSize_gui_presetTag == ClipboardTag && !item->representedObject.isValid()) {
        // An item with the clipboard tag but no preset attached stands for the clipboard image.
        // With no image, or a side below 1, 640 x 480 is used.
        const std::optional<QSize> image = ZVNewImageSheet::clipboardImageSize();
        const float w = image && image->width() >= 1 ? float(image->width()) : 640;
        const float h = image && image->height() >= 1 ? float(image->height()) : 480;
        R[0] = 72;
        R[1] = centimetersToInches(72);
        fit(0, w, h);
        fromPixels(W, W0);
        fromPixels(H, H0);
        m_imageSize_gui_sizeUnit = Pixels;
        m_imageSize_gui_resolutionUnit = 0;
    } else if (const P::Pointer preset = item->representedObject.value<P::Pointer>()) {
        const double resolution = preset->getResolution();
        // Whichever unit the preset uses, both entries are filled: 300 per inch is also 118.11 per
        // centimetre.
        if (preset->getResolutionUnit() == P::PixelsPerInch) {
            R[0] = float(resolution);
            R[1] = centimetersToInches(R[0]);
        } else {
            R[1] = float(resolution);
            R[0] = inchesToCentimeters(R[1]);
        }
        const std::int32_t presetUnit = preset->getSizeUnit();
        // Any unit other than pixels or inches is treated as centimetres.
        const std::int32_t entry = presetUnit == P::Pixels ? Pixels : presetUnit == P::Inches ? Inches : Centimeters;
        fit(entry, preset->getWidth(), preset->getHeight());
        for (auto [row, original] : {std::pair<Row*, const Row*>{&W, &W0}, {&H, &H0}}) {
            Row& r = *row;
            if (entry == Pixels) {
                fromPixels(r, *original);
            } else if (entry == Inches) {
                // Percent compares physical lengths here, not pixels. Pixels follow from the
                // resolution, 4 inches at 300 giving 1200, and may keep a fraction until OK.
                r[1] = r[2] / (*original)[2] * 100;
                r[0] = r[2] * R[0];
                completeFromInches(r);
            } else {
                // Written out rather than left to completeFromInches, which would replace the
                // preset's centimetres with a value converted there and back.
                r[1] = r[3] / (*original)[3] * 100;
                r[2] = centimetersToInches(r[3]);
                r[0] = r[2] * R[0];
                r[4] = r[3] * 10;
                r[5] = r[2] * 72;
            }
        }
        // The sheet switches to the units the preset was written in.
        m_imageSize_gui_sizeUnit = entry;
        m_imageSize_gui_resolutionUnit = preset->getResolutionUnit() == P::PixelsPerInch ? 0 : 1;
    }
    refreshForced();
}

bool ZVSharedSizePanelController::validateMenuItem(const ZVPlatformPopUpButton* owner, const ZVMenuItem& item) const
{
    // The clipboard item is enabled while the clipboard holds an image.
    if (m_imageSize && owner == m_imageSize->presetsPopup && item.tag == ClipboardTag
        && !item.representedObject.isValid())
        return ZVNewImageSheet::clipboardImageSize().has_value();
    // Tag 0 means pixels in the size unit pop-up. The last test keeps items with tag 0 in other
    // pop-ups enabled.
    if (item.tag != 0)
        return true;
    // Without resampling the pixel count cannot be chosen.
    return m_imageSize_gui_resample != 0 || !m_imageSize || owner != m_imageSize->sizeUnitsPopup;
}

// Checks the items of the preset and size unit pop-ups again, and replaces a menu only if some
// item's state has changed.
void ZVSharedSizePanelController::revalidatePopUps()
{
    if (!m_imageSize)
        return;
    for (ZVPlatformPopUpButton* popUp : {static_cast<ZVPlatformPopUpButton*>(m_imageSize->presetsPopup),
                                         static_cast<ZVPlatformPopUpButton*>(m_imageSize->sizeUnitsPopup)}) {
        // This list is changed on its own and reaches the pop-up through setMenu below.
        QList<ZVMenuItem> items = popUp->popUpCell()->menu();
        bool changed = false;
        for (ZVMenuItem& item : items) {
            if (item.separator)
                continue;
            const bool enabled = validateMenuItem(popUp, item);
            changed = changed || enabled != item.enabled;
            item.enabled = enabled;
        }
        if (!changed)
            continue;
        // The selection is noted before the menu is replaced and set again by index, which still
        // fits because no item is added or removed.
        const int selected = popUp->indexOfSelectedItem();
        popUp->popUpCell()->setMenu(items);
        popUp->selectItemAtIndex(selected);
        popUp->update();
    }
}

// Image Size: OK and Cancel.

void ZVSharedSizePanelController::imageSize_action_ok(QWidget*)
{
    if (!m_document_to_use)
        return;
    ZVShellService<ZVShellTools>::shared().TT_Action_CommitCurrentEditingWithESC();
    // Fractions left by physical units or percent end here: 1003.94 pixels become 1004.
    const platform::Size newSize{rounded(m_imageSize_gui_width[0]), rounded(m_imageSize_gui_height[0])};
    // A percent, a print size or a resolution can lead anywhere; the
    // document takes only what an image can have.
    if (newSize.width < 1 || newSize.height < 1 || newSize.width > kLargestSide || newSize.height > kLargestSide) {
        beep();
        return;
    }
    // Ending the sheet clears m_document_to_use, so the pointer is kept for the call at the end.
    ZVDocument* document = m_document_to_use;
    const IMMagickWand& model = document->magickWand();
    // An unchanged size and resolution count as nothing to do when resampling is off. With it on,
    // the document is asked to resize even to the same size.
    if (newSize == model.imageSize() && m_imageSize_gui_resample == 0
        && model.getDPIinInches() == m_imageSize_gui_resolution[0]) {
        imageSize_endSheet();
        return;
    }
    // The resolution is given in the chosen unit, and the type tells which: 0 per inch, 1 per
    // centimetre. The map is built while the sheet is still open.
    const QVariantMap info{
        {QStringLiteral("size"), stringFromSize(newSize)},
        {QStringLiteral("resolution"), m_imageSize_gui_resolution[m_imageSize_gui_resolutionUnit]},
        {QStringLiteral("resolutionType"), qint32(m_imageSize->resolutionUnitsPopup->indexOfSelectedItem())},
    };
    imageSize_endSheet();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // Units are remembered when a change is confirmed; Cancel and the early exit above leave the
    // stored ones alone.
    defaults.setInteger(m_imageSize_gui_sizeUnit, SizeUnitsKey);
    defaults.setInteger(m_imageSize_gui_resolutionUnit, ResolutionUnitsKey);
    document->resizeImageWithInfo(info);
}

void ZVSharedSizePanelController::imageSize_action_cancel(QWidget*) { imageSize_endSheet(); }

// With the document cleared, later typing in the Image Size fields or a second OK has no effect.
// The window is hidden and used again next time.
void ZVSharedSizePanelController::imageSize_endSheet()
{
    m_document_to_use = nullptr;
    m_currentlyEditedField = nullptr;
    ZVDocumentSheets::shared().endSheet(m_imageSize->window);
    m_imageSize->window->hide();
}

// Typing, in both sheets.

std::optional<double> ZVSharedSizePanelController::readNumber(const QString& text)
{
    // The separator is looked up once and kept for the controller's lifetime.
    if (!m_numLocaleDecimalSeparator) {
        ZVSizeFormatter formatter;
        formatter.setLocalizesFormat(true);
        m_numLocaleDecimalSeparator = formatter.decimalSeparator();
    }
    QString plain = text.trimmed();
    // With a comma as separator, "12,5" becomes "12.5"; a typed point is accepted as well.
    plain.replace(*m_numLocaleDecimalSeparator, QStringLiteral("."));
    // The whole text must be a plain decimal number: "12 px" and "1e5" give no value, while "12."
    // and ".5" do.
    static const QRegularExpression decimal(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!decimal.match(plain).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(plain.endsWith(QLatin1Char('.')) ? plain.chopped(1) : plain, &ok);
    // Digits beyond the range of a double give no value rather than infinity.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void ZVSharedSizePanelController::controlTextDidChange(QWidget* field, const QString& text)
{
    // Canvas fields go straight on, because zero and negative numbers are meaningful in relative
    // mode. Image Size fields need a leading number above zero, so "0" and "-5" leave the model as
    // it was.
    const bool canvasField = m_canvasSize && (field == m_canvasSize->widthField || field == m_canvasSize->heightField);
    if (canvasField) {
        textField_hasChangedInto(field, text);
        return;
    }
    // A plain float's leading number, as the text system reads one.
    static const QRegularExpression leading(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch match = leading.match(text);
    if (match.hasMatch() && QLocale::c().toDouble(match.captured(0).trimmed()) > 0)
        textField_hasChangedInto(field, text);
}

// Sends a typed number to the model of the sheet that owns the field. Empty or unreadable text
// changes nothing, so the last good value stays in force while the person is still typing.
void ZVSharedSizePanelController::textField_hasChangedInto(QWidget* field, const QString& text)
{
    if (!field || text.isEmpty())
        return;
    const std::optional<double> number = readNumber(text);
    if (!number)
        return;
    const float value = float(*number);
    if (m_canvasSize && (field == m_canvasSize->widthField || field == m_canvasSize->heightField)) {
        canvasSize_typed(field == m_canvasSize->widthField, value);
        return;
    }
    if (!m_imageSize || !m_document_to_use)
        return;
    ZVImageSizeSheetOutlets& o = *m_imageSize;
    if (field == o.resolutionField) {
        // An out-of-range resolution is ignored and the text stays; the lower bound also keeps
        // later divisions away from zero.
        if (value < 1 || value > kLargestSide)
            return;
        imageSize_typedResolution(value);
    } else if (field == o.widthField || field == o.heightField) {
        if (!imageSize_typedSide(field == o.widthField, value))
            return;
    } else {
        return;
    }
    // Set before the refresh, so that the other fields are rewritten and this one keeps its text.
    // Typing also turns the preset into the custom one.
    m_currentlyEditedField = field;
    m_imageSize_gui_presetTag = CustomTag;
    imageSize_updateGUI();
}

// Decides which quantity gives way when the resolution changes. Both entries of the pair are set
// first, since the sides are computed from R[0].
void ZVSharedSizePanelController::imageSize_typedResolution(float value)
{
    auto& W = m_imageSize_gui_width;
    auto& H = m_imageSize_gui_height;
    auto& R = m_imageSize_gui_resolution;
    const auto& W0 = m_imageSize_gui_original_width;
    const auto& H0 = m_imageSize_gui_original_height;
    if (m_imageSize_gui_resolutionUnit == 0) {
        R[0] = value;
        R[1] = centimetersToInches(value);
    } else {
        R[1] = value;
        R[0] = inchesToCentimeters(value);
    }
    // Without resampling the pixels stay and the print size moves: 3000 pixels going from 300 to
    // 150 per inch grow from 10 to 20 inches. Percent therefore compares points, 1440 / 720 = 200.
    if (m_imageSize_gui_resample == 0) {
        W[0] = W0[0];
        H[0] = H0[0];
        completeFromPixels(W, R[0]);
        completeFromPixels(H, R[0]);
        W[1] = W[5] / W0[5] * 100;
        H[1] = H[5] / H0[5] * 100;
        return;
    }
    // With resampling, the unit shown decides what is kept. In pixels or percent the pixel count
    // stays and the physical size follows.
    if (m_imageSize_gui_sizeUnit == Pixels || m_imageSize_gui_sizeUnit == Percent) {
        completeFromPixels(W, R[0]);
        completeFromPixels(H, R[0]);
    } else {
        // In a physical unit the length stays and the pixels follow: 10 inches at 150 per inch
        // need 1500 pixels, 50 percent of the original 3000.
        W[0] = W[2] * R[0];
        H[0] = H[2] * R[0];
    }
    W[1] = W[0] / W0[0] * 100;
    H[1] = H[0] / H0[0] * 100;
}

// Stores a typed side in row A and carries it over to the other side, B, when proportions are
// kept. False means that the value was refused with the model unchanged.
bool ZVSharedSizePanelController::imageSize_typedSide(bool width, float value)
{
    Row& A = width ? m_imageSize_gui_width : m_imageSize_gui_height;
    Row& B = width ? m_imageSize_gui_height : m_imageSize_gui_width;
    const Row& A0 = width ? m_imageSize_gui_original_width : m_imageSize_gui_original_height;
    const Row& B0 = width ? m_imageSize_gui_original_height : m_imageSize_gui_original_width;
    auto& R = m_imageSize_gui_resolution;
    const float ratio = B0[0] / A0[0];
    const bool resample = m_imageSize_gui_resample != 0;
    const bool proportions = m_imageSize_gui_proportionaly != 0;
    const std::int32_t unit = m_imageSize_gui_sizeUnit;

    if (unit == Pixels) {
        // A fraction typed as pixels is cut off, so 12.9 counts as 12 and 0.9 is refused.
        const float n = std::trunc(value);
        if (n < 1 || n > kLargestSide)
            return false;
        A[0] = n;
        A[1] = n / A0[0] * 100;
        completeFromPixels(A, R[0]);
        if (proportions) {
            // The other side is rounded to whole pixels and its percent taken from that. For 800 x
            // 600, width 401 gives 300.75, hence 301 and 50.17 percent against 50.13 for the
            // width.
            B[0] = rounded(ratio * A[0]);
            B[1] = B[0] / B0[0] * 100;
            completeFromPixels(B, R[0]);
        }
        return true;
    }
    if (unit < Pixels || unit > Points) {
        ZV_ASSERT(false, "Should not be here.");
        return false;
    }
    // The upper bound concerns the number in its typed unit. The resulting pixel count is checked
    // on OK.
    if (!(value > 0) || value > kLargestSide)
        return false;
    if (unit == Percent) {
        A[1] = value;
        // Percent scales the starting length: 50 of an original 10 inches is 5 inches.
        A[2] = A0[2] * value / 100;
        completeFromInches(A);
    } else {
        setPhysical(A, unit, value);
        A[1] = A[2] / A0[2] * 100;
    }
    if (resample) {
        // With resampling the resolution holds and the pixels follow: 5 inches at 300 per inch are
        // 1500 pixels.
        A[0] = A[2] * R[0];
    } else {
        // Without resampling the pixels hold, so the resolution gives way: 3000 pixels over 5
        // inches make 600 per inch.
        R[0] = A[0] / A[2];
        R[1] = centimetersToInches(R[0]);
    }
    if (proportions) {
        if (unit == Percent) {
            B[1] = value;
            B[2] = B0[2] * value / 100;
            completeFromInches(B);
        } else {
            // The pixel ratio also holds for lengths, because one resolution serves both
            // directions.
            setPhysical(B, unit, ratio * A[unit]);
            B[1] = B[2] / B0[2] * 100;
        }
        // Uses the resolution as it stands after the typed side was handled. Without resampling B
        // keeps its pixel count.
        if (resample)
            B[0] = B[2] * R[0];
    }
    return true;
}

// Canvas Size.

void ZVSharedSizePanelController::beginCanvasSizeSheetForWindow(QWidget* window, ZVDocument& document)
{
    loadCanvasSizeSheetIfNeeded();
    // Set on opening and cleared when the sheet ends; OK does nothing without it.
    m_document = &document;
    const IMMagickWand& model = document.magickWand();
    m_canvasSize_oldSize = model.imageSize();
    // Four bytes per pixel: 800 x 600 counts as 1,920,000 bytes, shown as 1.83M.
    m_canvasSize_oldMemorySize = float(m_canvasSize_oldSize.width * 4 * m_canvasSize_oldSize.height);
    m_canvasSize_oldMemorySizeString = sizeText(m_canvasSize_oldMemorySize);

    const float value = float(model.imageResolution().height);
    // Unit 2 is ImageMagick's pixels per centimetre; any other value is read as per inch. The
    // vertical resolution serves both sides.
    if (model.imageUnits() == 2) {
        m_resolution[0] = inchesToCentimeters(value);
        m_resolution[1] = value;
    } else {
        m_resolution[0] = value;
        m_resolution[1] = centimetersToInches(value);
    }
    // The WR and HR rows hold the change against the original size, which is zero on opening.
    m_canvasWR.fill(0);
    m_canvasHR.fill(0);
    for (auto [row, side] : {std::pair<Row*, double>{&m_canvasW, m_canvasSize_oldSize.width},
                             {&m_canvasH, m_canvasSize_oldSize.height}}) {
        Row& r = *row;
        r[0] = float(side);
        r[1] = 100;
        // The order follows the dependencies: inches come from pixels, the other lengths from
        // inches. 3000 pixels at 300 per inch are 10 inches and 60 picas.
        r[2] = r[0] / m_resolution[0];
        r[3] = inchesToCentimeters(r[2]);
        r[4] = r[3] * 10;
        r[5] = r[2] * 72;
        r[6] = r[2] * 6;
    }
    // Later typing measures its changes and percentages against these copies, and Reset returns to
    // them.
    m_canvasOriginalW = m_canvasW;
    m_canvasOriginalH = m_canvasH;
    m_relativeMode = 0;
    m_canvasSize->anchorView->resetPositions();
    m_canvasSize->anchorView->setWidthExpanding(true);
    m_canvasSize->anchorView->setHeightExpanding(true);
    m_canvasType = std::int32_t(platform::UserDefaults::standardUserDefaults().integerForKey(CanvasUnitsKey));
    // A stored unit outside the table would index past the row, so pixels replace it.
    if (m_canvasType < Pixels || m_canvasType > Picas)
        m_canvasType = Pixels;
    updateCanvasSizeGUI();

    const ZVDocumentSheets& sheets = ZVDocumentSheets::shared();
    sheets.setShouldUseSmartHideForSheet();
    sheets.beginSheet(m_canvasSize->window, window, {});
    m_canvasSize->widthField->setFocus(Qt::OtherFocusReason);
}

// Fills both fields, whichever is being edited. canvasSize_typed therefore does not call it and
// refreshes the size text alone.
void ZVSharedSizePanelController::updateCanvasSizeGUI()
{
    ZVCanvasSizeSheetOutlets& o = *m_canvasSize;
    // Points are shown whole here, whereas Image Size shows them with decimals.
    const bool wholeUnit = m_canvasType == Pixels || m_canvasType == Points;
    m_canvasFormatter = std::make_unique<ZVSizeFormatter>();
    m_canvasFormatter->setLocalizesFormat(true);
    m_canvasFormatter->setFormat(ZVLocalizedString(wholeUnit ? kIntegerFormat : kDecimalFormat));
    m_canvasFormatter->setHasThousandSeparators(false);
    const auto text = [&](const Row& row) {
        const float value = row[m_canvasType];
        // The shown number is cut, not rounded: 1004 pixels at 300 per inch are 240.96 points and
        // read 240.
        return wholeUnit ? m_canvasFormatter->stringFor(qint64(std::trunc(value)))
                         : m_canvasFormatter->stringFor(double(value));
    };
    o.widthField->setStringValue(text(m_relativeMode ? m_canvasWR : m_canvasW));
    o.heightField->setStringValue(text(m_relativeMode ? m_canvasHR : m_canvasH));
    o.widthPopUp->selectItemWithTag(m_canvasType);
    o.heightPopUp->selectItemWithTag(m_canvasType);
    o.relativeCheckBox->setState(m_relativeMode);
    // The memory estimate uses the absolute rows even when the fields show changes.
    canvasSize_updateSizesInfoWith_newMemorySize(float(double(m_canvasW[0]) * 4 * m_canvasH[0]));
}

void ZVSharedSizePanelController::canvasSize_updateSizesInfoWith_newMemorySize(float newMemorySize)
{
    const QString templateText = ZVLocalizedString(
        "Change the current canvas size (##OLD_WIDTH## x ##OLD_HEIGHT##, ##OLD_SIZE##) to a new one (##NEW_SIZE##).");
    ZV_ASSERT(!templateText.isEmpty(), "Sizes info string template must be non nil.");
    QString info = replaced(templateText, QStringLiteral("##OLD_WIDTH##"), QString::number(int(m_canvasSize_oldSize.width)));
    info = replaced(info, QStringLiteral("##OLD_HEIGHT##"), QString::number(int(m_canvasSize_oldSize.height)));
    info = replaced(info, QStringLiteral("##OLD_SIZE##"), m_canvasSize_oldMemorySizeString);
    // A size of zero or less shows as dashes.
    info = replaced(info, QStringLiteral("##NEW_SIZE##"),
                    newMemorySize <= 0 ? QStringLiteral("---") : sizeText(newMemorySize).trimmed());
    setLabel(m_canvasSize->sizesInfoField, info);
}

QString ZVSharedSizePanelController::valueFromS(std::int32_t count)
{
    static const char* letters[] = {"B", "K", "M", "G", "T"};
    // A count outside the table yields no letter instead of reading past the array.
    return QString::fromLatin1(count >= 0 && count <= 4 ? letters[count] : "");
}

QString ZVSharedSizePanelController::sizeText(float bytes)
{
    float value = bytes;
    std::int32_t count = 0;
    // The test is strict, so exactly 1024 bytes stay "1024.00B". The limit of 4 stops at the last
    // letter, and larger values just keep a bigger number.
    while (value / 1024 > 1 && count < 4) {
        value /= 1024;
        ++count;
    }
    return QString::asprintf("%.2f", double(value)) + valueFromS(count);
}

// Updates both the absolute row X and the change row XR from one typed number, so that switching
// relative mode needs no conversion. In the typed unit X equals the original plus XR.
void ZVSharedSizePanelController::canvasSize_typed(bool width, float v)
{
    Row& X = width ? m_canvasW : m_canvasH;
    Row& XR = width ? m_canvasWR : m_canvasHR;
    const Row& O = width ? m_canvasOriginalW : m_canvasOriginalH;
    const float ppi = m_resolution[0];
    const bool relative = m_relativeMode != 0;
    const std::int32_t unit = m_canvasType;
    // The typed unit in both rows: the one typed, and the other from it.
    const auto typed = [&](float value, float original) {
        // With an original of 800 pixels, a relative -100 gives X 700, and an absolute 900 gives
        // XR 100.
        if (relative) {
            XR[unit] = value;
            X[unit] = original + value;
        } else {
            X[unit] = value;
            XR[unit] = value - original;
        }
    };
    if (unit == Pixels || unit == Points) {
        // Pixels and points are whole numbers here, so the original is rounded as well before the
        // two are combined.
        typed(rounded(v), rounded(O[unit]));
    } else {
        typed(v, O[unit]);
    }
    // Each row is completed on its own in the same way: first inches from the typed unit, then
    // pixels and percent, and last the other lengths.
    for (Row* row : {&X, &XR}) {
        Row& r = *row;
        switch (unit) {
        case Pixels: r[2] = r[0] / ppi; break;
        case Percent:
            // Percent passes through whole pixels: 50 percent of 800 is 400, and a relative -50
            // gives -400.
            r[0] = rounded(O[0] * r[1] / 100);
            r[2] = r[0] / ppi;
            break;
        case Inches: break;
        case Centimeters: r[2] = centimetersToInches(r[3]); break;
        case Millimeters:
            r[3] = r[4] / 10;
            r[2] = centimetersToInches(r[3]);
            break;
        case Points: r[2] = r[5] / 72; break;
        case Picas: r[2] = r[6] / 6; break;
        }
        // Pixels and percent have set their pixel entry already; the physical units derive it from
        // inches and round it.
        if (unit != Pixels && unit != Percent)
            r[0] = rounded(r[2] * ppi);
        if (unit != Percent)
            r[1] = r[0] / O[0] * 100;
        // The physical units follow the inches, except the one typed.
        const Row typedRow = r;
        r[3] = inchesToCentimeters(r[2]);
        r[4] = r[3] * 10;
        r[5] = rounded(r[2] * 72);
        r[6] = r[2] * 6;
        // Restores the typed number exactly, without the drift of a conversion to inches and back.
        r[unit] = typedRow[unit];
        // For millimetres the centimetres were a plain division by 10, closer to the typed value
        // than the route through inches.
        if (unit == Millimeters)
            r[3] = typedRow[3];
    }
    canvasSize_updateSizesInfoWith_newMemorySize(float(double(m_canvasW[0]) * 4 * m_canvasH[0]));
    // The anchor view is told for each direction whether the canvas grows or shrinks; no change
    // counts as growing.
    m_canvasSize->anchorView->setWidthExpanding(m_canvasWR[0] >= 0);
    m_canvasSize->anchorView->setHeightExpanding(m_canvasHR[0] >= 0);
}

void ZVSharedSizePanelController::canvasSizeTypeChanged(QWidget* sender)
{
    const auto* popUp = qobject_cast<ZVPlatformPopUpButton*>(sender);
    // Without a selected item the unit stays. The refresh then brings both pop-ups to the common
    // unit.
    if (const ZVMenuItem* item = popUp ? selectedItem(popUp) : nullptr)
        m_canvasType = item->tag;
    updateCanvasSizeGUI();
}

void ZVSharedSizePanelController::canvasSize_relativeAction(QWidget*)
{
    // The mode affects which rows are shown and how the next typed number is read; the sizes stay
    // as they are.
    m_relativeMode = m_canvasSize->relativeCheckBox->state() ? 1 : 0;
    updateCanvasSizeGUI();
}

void ZVSharedSizePanelController::canvasSize_resetAction(QWidget*)
{
    m_canvasW = m_canvasOriginalW;
    m_canvasH = m_canvasOriginalH;
    m_canvasWR.fill(0);
    m_canvasHR.fill(0);
    // Reset returns to the stored unit, dropping one chosen since the sheet opened.
    m_canvasType = std::int32_t(platform::UserDefaults::standardUserDefaults().integerForKey(CanvasUnitsKey));
    if (m_canvasType < Pixels || m_canvasType > Picas)
        m_canvasType = Pixels;
    m_relativeMode = 0;
    m_canvasSize->anchorView->resetPositions();
    updateCanvasSizeGUI();
    m_canvasSize->anchorView->setWidthExpanding(true);
    m_canvasSize->anchorView->setHeightExpanding(true);
}

void ZVSharedSizePanelController::canvasSizeOK(QWidget*)
{
    if (!m_document)
        return;
    const float width = m_canvasW[0];
    const float height = m_canvasH[0];
    // Typing is not limited in this sheet, so this check keeps zero, negative and oversized
    // canvases from the document.
    if (width < 1 || width > kLargestSide || height < 1 || height > kLargestSide) {
        beep();
        return;
    }
    QVariantMap info{{QStringLiteral("size"), stringFromSize({width, height})}};
    // The changes are whole pixels, so an edit that rounds to none closes the sheet without
    // touching the document or the stored unit.
    if (m_canvasWR[0] == 0 && m_canvasHR[0] == 0) {
        canvasSize_endSheet();
        return;
    }
    const std::int32_t position = m_canvasSize->anchorView->selectedPosition();
    if (position >= 0 && position <= 8) {
        // Tells how far the layers move for a position: nothing in the first column or row, half
        // the change in the middle, the full change in the last. Halves are cut towards zero, so
        // 101 gives 50 and -51 gives -25.
        const auto part = [](std::int32_t step, float change) {
            return step == 0 ? 0.0f : step == 1 ? std::trunc(change / 2) : change;
        };
        // Positions run row by row through a 3 x 3 grid: 5 is column 2, row 1. A change of 100 x
        // 40 then moves the layers by 100 and 20.
        const platform::Point offset{part(position % 3, m_canvasWR[0]), part(position / 3, m_canvasHR[0])};
        info.insert(QStringLiteral("layersOffset"), stringFromPoint(offset));
    }
    platform::UserDefaults::standardUserDefaults().setInteger(m_canvasType, CanvasUnitsKey);
    // Kept because ending the sheet clears m_document, and the document is called after that.
    ZVDocument* document = m_document;
    canvasSize_endSheet();
    document->setCanvasSizeWithInfo(info);
}

void ZVSharedSizePanelController::canvasSizeCancel(QWidget*) { canvasSize_endSheet(); }

// Hides the sheet without destroying it; its rows are filled anew at the next opening.
void ZVSharedSizePanelController::canvasSize_endSheet()
{
    m_document = nullptr;
    ZVDocumentSheets::shared().endSheet(m_canvasSize->window);
    m_canvasSize->window->hide();
}

// Uses the application object's beep if there is one, and Qt's otherwise.
void ZVSharedSizePanelController::beep() const
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->beep();
    else
        QApplication::beep();
}
