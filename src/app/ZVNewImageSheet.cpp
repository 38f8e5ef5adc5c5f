/*
 * Runs the New Image window: newDocument loads it on first use, fills it from the clipboard, the
 * stored custom values or a preset, and blocks in a modal loop until OK, Cancel or an outside end.
 * Numbers reach the fields through setFieldValue and come back through fieldValue, which share
 * m_shownValues so that rounding for display does not lose precision. Changing a unit converts the
 * fields from m_whMode to the new unit, so code that loads values switches the units first and
 * writes the numbers after. OK turns the sides into whole pixels, passes a request to the handler
 * and remembers the choice in the user defaults. The two sheets add a preset to, and edit, the
 * library held by the presets manager, after which the preset pop-up is rebuilt and revalidated.
 */
#include "app/ZVNewImageSheet.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVImagePresetsActionButton.h"
#include "app/ZVImagePresetsManager.h"
#include "app/ZVImagePresetsManagerTableView.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVPulsatingButton.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr double kCentimetersPerInch = 2.54;
constexpr float kDefaultWidth = 640;
constexpr float kDefaultHeight = 480;
constexpr float kDefaultResolution = 72;

using P = ZVImagePreset;
using Manager = ZVImagePresetsManager;

// Narrows by the presets' own rule, so that numbers in the window and numbers in the library are
// rounded alike.
float single(double value)
{
    return P::singlePrecision(value);
}

// Refuses zero, negatives, infinities and NaN; it guards stored values and divisors that would
// otherwise yield an impossible image.
bool isUsable(float value)
{
    return std::isfinite(value) && value > 0;
}

// A size in pixels from a converted one: sides converted in single precision
// land a hair below or above their pixels (1920 px at 72 ppi comes back as
// 1919.99997), so they round rather than truncate.
double wholePixels(double side)
{
    // Halves round away from zero: 0.5 becomes 1 and 0.4 becomes 0, which newImageOK then refuses.
    return std::round(side);
}

// Null when nothing is selected; callers test for it.
const ZVMenuItem* selectedItem(const ZVPlatformPopUpButton* popUp)
{
    return popUp->popUpCell()->selectedItem();
}

// No selection reads as 0, the same as an item whose tag is 0.
int selectedTag(const ZVPlatformPopUpButton* popUp)
{
    const ZVMenuItem* item = selectedItem(popUp);
    return item ? item->tag : 0;
}

// A null result is how callers tell Custom and Clipboard, which carry no preset, from the preset
// items.
P::Pointer presetOfItem(const ZVMenuItem* item)
{
    return item ? item->representedObject.value<P::Pointer>() : nullptr;
}

// The first item with the title wins. When none matches, the selection stays as it was, which
// presets_manager_okAction relies on for its fallback.
void selectItemWithTitle(ZVPlatformPopUpButton* popUp, const QString& title)
{
    for (int i = 0; i < popUp->numberOfItems(); ++i) {
        const ZVMenuItem* item = popUp->popUpCell()->itemAtIndex(i);
        if (!item->separator && item->title == title) {
            popUp->selectItemAtIndex(i);
            return;
        }
    }
}

} // namespace

ZVNewImageSheet::ZVNewImageSheet(ZVImagePresetsManager* presets, QObject* parent)
    : QObject(parent), m_presets(presets ? presets : ZVImagePresetsManager::sharedInstance())
{
    // Grouping is switched off although the pattern has a grouping comma: controlTextDidEndEditing
    // reads digits and one decimal separator, so a shown "1,920" would be read back as 1 where the
    // point is the decimal separator.
    m_formatter.setLocalizesFormat(true);
    m_formatter.setFormat(ZVLocalizedString("#,##0.000;0.000;-#,##0.000"));
    m_formatter.setHasThousandSeparators(false);
}

ZVNewImageSheet::~ZVNewImageSheet() = default;

const ZVNewImageWindowOutlets& ZVNewImageSheet::window()
{
    // Loading on demand makes the outlets available before newDocument has ever run.
    loadWindowIfNeeded();
    return *m_window;
}

const ZVNewPresetSheetOutlets& ZVNewImageSheet::newPresetSheet()
{
    loadWindowIfNeeded();
    return *m_newPresetSheet;
}

const ZVPresetsManagerSheetOutlets& ZVNewImageSheet::presetsManagerSheet()
{
    loadWindowIfNeeded();
    return *m_managerSheet;
}

// Loading the window.

void ZVNewImageSheet::loadWindowIfNeeded()
{
    // The window and both sheets are made together, so testing the window alone covers all three.
    if (m_window)
        return;
    m_window = makeNewImageWindow();
    m_newPresetSheet = makeNewPresetSheet(m_window->window.get());
    m_managerSheet = makePresetsManagerSheet(m_window->window.get());
    ZVNewImageWindowOutlets& w = *m_window;
    ZVApplication::setDelegateForWindow(w.window.get(), this);

    w.presetsPopUp->setAction([this](QWidget* sender) { presets_listPopupAction(sender); });
    // Both unit pop-ups share one handler, which tells them apart by the tag of the sender.
    w.widthPopUp->setAction([this](QWidget* sender) { newImageWidthOrHeightModeChanged(sender); });
    w.heightPopUp->setAction([this](QWidget* sender) { newImageWidthOrHeightModeChanged(sender); });
    w.resolutionPopUp->setAction([this](QWidget* sender) { newImage_resolutionTypeChanged(sender); });
    w.actionButton->setAction([this](QWidget* sender) { presets_actionButtonAction(sender); });
    // Each action carries its tag as data: presets_actionMenuAction takes 0 for a new preset, 1
    // for the manager and 2 for help.
    connect(w.actionMenu, &QMenu::triggered, this, [this](QAction* action) { presets_actionMenuAction(action->data().toInt()); });
    w.cancelButton->setAction([this](QWidget*) { newImageCancel(); });
    w.okButton->setAction([this](QWidget*) { newImageOK(); });
    for (UmbraTextField* field : {w.widthField, w.heightField, w.resolutionField})
        connectField(field);

    ZVNewPresetSheetOutlets& s = *m_newPresetSheet;
    s.groupPopUp->setAction([this](QWidget*) { presets_new_groupChanged(); });
    s.cancelButton->setAction([this](QWidget*) { presets_new_cancelAction(); });
    s.okButton->setAction([this](QWidget*) { presets_new_okAction(); });

    ZVPresetsManagerSheetOutlets& m = *m_managerSheet;
    m.okButton->setAction([this](QWidget*) { presets_manager_okAction(); });
    m.cancelButton->setAction([this](QWidget*) { presets_manager_cancelAction(); });
    m.addButton->setAction([this](QWidget*) { presets_manager_addAction(); });
    m.removeButton->setAction([this](QWidget*) { presets_manager_removeAction(); });

    // Another program may change the clipboard while the window is up, so the Clipboard item is
    // enabled or disabled again at each change.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { revalidatePopUps(); });

    // These remain in the fields when there is no clipboard image, no stored custom size and no
    // preset to start from.
    setFieldValue(w.widthField, kDefaultWidth);
    setFieldValue(w.heightField, kDefaultHeight);
    setFieldValue(w.resolutionField, kDefaultResolution);
}

// AppKit tells its text delegates when the first change of an edit is made
// and when the edit ends; the fields here report the same two moments.
void ZVNewImageSheet::connectField(UmbraTextField* field)
{
    // Qt emits textEdited for the user's changes but not for text set by code, so setFieldValue
    // never starts an edit. The set lets only the first change of an edit through.
    connect(field, &QLineEdit::textEdited, this, [this, field] {
        if (m_fieldsBeingEdited.contains(field))
            return;
        m_fieldsBeingEdited.insert(field);
        controlTextDidBeginEditing(field);
    });
    // Qt also reports editingFinished when nothing was typed, and it may come after
    // endEditingInWindow has already committed the field. In both cases the field is not in the
    // set and nothing happens.
    connect(field, &QLineEdit::editingFinished, this, [this, field] {
        if (m_fieldsBeingEdited.remove(field))
            controlTextDidEndEditing(field);
    });
}

void ZVNewImageSheet::presets_configureAndLoadPresets()
{
    // The order matters: the saved presets are loaded before the pop-up is filled from them, and
    // the items are validated last, once they exist.
    loadWindowIfNeeded();
    m_presets->loadSavedPresetsIfNeeded();
    m_presets->reloadPopup(m_window->presetsPopUp);
    m_presets->presets_manager_setupPresetsManagerTable(m_managerSheet->table);
    m_presets->_edit_setTableView(m_managerSheet->table, m_managerSheet->removeButton);
    revalidatePopUps();
}

bool ZVNewImageSheet::presets_loadPresetFromFile(const QString& path)
{
    return m_presets->loadPresetFromFile(path);
}

// Opening.

void ZVNewImageSheet::newDocument()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    ZV_ASSERT(application, "The New Image window runs in the application");
    if (!application)
        return;
    // A second call while the modal loop runs brings the window forward and does not nest another
    // loop or reset what was typed.
    if (m_modalRunning) {
        m_window->window->raise();
        return;
    }
    presets_configureAndLoadPresets();
    // A field left over from an earlier run would otherwise count as typed in last and keep its
    // number through the first unit change.
    m_newImage_lastEdited = nullptr;
    m_fieldsBeingEdited.clear();
    setStartingValues();

    // Set before the call because runModalForWindow does not return until the loop ends, and
    // endModalRun consults the flag to know whether there is a loop to abort.
    m_modalRunning = true;
    application->runModalForWindow(m_window->window.get());
    // Ended from elsewhere (an application quitting) as well as by OK and Cancel.
    m_modalRunning = false;
    // Does nothing after OK or Cancel, which hide the window themselves; it matters when the loop
    // was ended from elsewhere.
    m_window->window->hide();
}

// Tries the sources in order: an image on the clipboard, the stored custom values, the preset used
// last, the preset of the first pop-up item, and finally whatever the fields already show.
void ZVNewImageSheet::setStartingValues()
{
    ZVNewImageWindowOutlets& w = *m_window;
    const int clipboardIndex = w.presetsPopUp->popUpCell()->indexOfItemWithTag(Manager::ClipboardItemTag);
    if (const ZVMenuItem* clipboard = w.presetsPopUp->popUpCell()->itemAtIndex(clipboardIndex);
        clipboard && validateMenuItem(w.presetsPopUp, *clipboard)) {
        w.presetsPopUp->selectItemAtIndex(clipboardIndex);
        presets_listPopupAction(w.presetsPopUp);
        return;
    }

    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // Stored custom values mean that Custom was the later choice, because rememberChoice removes
    // them when a preset is accepted. They therefore go before the preset ID.
    const QVariantMap custom = defaults.dictionaryForKey(CustomValuesKey);
    if (!custom.isEmpty()) {
        applyStoredCustomValues(custom);
        w.presetsPopUp->selectItemWithTag(Manager::CustomItemTag);
        return;
    }

    P::Pointer preset = m_presets->presetWithID(defaults.stringForKey(LastPresetIDKey));
    if (!preset) {
        // The remembered preset may have been deleted or never set. The first item's preset takes
        // its place and its ID is stored at once, without waiting for OK.
        preset = presetOfItem(w.presetsPopUp->popUpCell()->itemAtIndex(0));
        if (preset && !preset->getID().isEmpty()) {
            defaults.setObject(preset->getID(), LastPresetIDKey);
            defaults.synchronize();
        }
    }
    if (!preset) {
        // An empty library: the values shown last stay, as typed by hand.
        w.presetsPopUp->selectItemWithTag(Manager::CustomItemTag);
        return;
    }
    // Selecting an item does not fill the fields here; presets_listPopupAction does that from the
    // selected item.
    selectItemWithTitle(w.presetsPopUp, preset->getTitle());
    presets_listPopupAction(w.presetsPopUp);
}

// Each unit is switched before its numbers are written, since a switch converts what the fields
// hold. A stored width of 5 inches written first, in pixel mode at 72 per inch, would turn into 5
// / 72 = 0.069.
void ZVNewImageSheet::applyStoredCustomValues(const QVariantMap& custom)
{
    ZVNewImageWindowOutlets& w = *m_window;
    // Stored values come from an earlier run; any that could not make an
    // image fall back on the defaults.
    const auto stored = [&](const QString& key, float fallback) {
        bool ok = false;
        // A missing or non-numeric entry leaves ok false, so it takes the fallback like a zero or
        // negative number.
        const float value = single(custom.value(key).toDouble(&ok));
        if (ok && isUsable(value))
            return value;
        ZV_LOG(QStringLiteral("The stored custom new-image value %1 is unusable").arg(key));
        return fallback;
    };
    int units = custom.value(SizeUnitsKey).toInt();
    if (units < P::Pixels || units > P::Centimeters)
        units = P::Pixels;
    // The unit doubles as the item's index here, while the handler below reads the item's tag, so
    // the pop-up's items must stay in the order of the unit values.
    w.widthPopUp->selectItemAtIndex(units);
    newImageWidthOrHeightModeChanged(w.widthPopUp);
    setSizeFieldValue(w.widthField, stored(WidthKey, kDefaultWidth), units);
    setSizeFieldValue(w.heightField, stored(HeightKey, kDefaultHeight), units);

    int resolutionUnits = custom.value(ResolutionUnitsKey).toInt();
    if (resolutionUnits != P::PixelsPerInch && resolutionUnits != P::PixelsPerCentimeter)
        resolutionUnits = P::PixelsPerInch;
    w.resolutionPopUp->selectItemAtIndex(resolutionUnits);
    newImage_resolutionTypeChanged(w.resolutionPopUp);
    setFieldValue(w.resolutionField, stored(ResolutionKey, kDefaultResolution));
}

// Closing.

void ZVNewImageSheet::newImageOK()
{
    ZVNewImageWindowOutlets& w = *m_window;
    // Sides become pixels through the resolution per inch: 10 cm at 72 is 10 × 72 / 2.54 = 283.46,
    // rounded to 283 in the request. Sides already in pixels pass unchanged.
    const double perInch = resolutionPerInch();
    double width = fieldValue(w.widthField);
    double height = fieldValue(w.heightField);
    if (m_whMode == P::Centimeters) {
        width *= perInch / kCentimetersPerInch;
        height *= perInch / kCentimetersPerInch;
    } else if (m_whMode == P::Inches) {
        width *= perInch;
        height *= perInch;
    }
    // A side that rounds to nothing, or one no image could have, is refused.
    const auto usableSide = [](double side) {
        return std::isfinite(side) && wholePixels(side) >= MinimumSide && wholePixels(side) <= MaximumSide;
    };
    // Refusing happens before the modal run is ended, so the window stays up with the numbers for
    // the user to correct.
    if (!usableSide(width) || !usableSide(height)) {
        beep();
        return;
    }

    // The loop is told to end and the window is hidden before the handler receives the request;
    // the fields keep their numbers and can still be read below.
    endModalRun();

    ZVNewImageRequest request;
    request.size = {wholePixels(width), wholePixels(height)};
    // The resolution goes out as shown, not converted to inches; resolutionType says how to read
    // it, 2 for per centimeter and 1 for per inch.
    const float shownResolution = fieldValue(w.resolutionField);
    request.resolution = isUsable(shownResolution) ? shownResolution : kDefaultResolution;
    request.resolutionType = w.resolutionPopUp->indexOfSelectedItem() == P::PixelsPerCentimeter ? 2 : 1;
    // A stored 1 gives black and 2 gives white marked as transparent; any other value gives opaque
    // white.
    switch (platform::UserDefaults::standardUserDefaults().integerForKey(NewImageContentsKey)) {
    case 1:
        request.backgroundColor = ZVColor::colorWithNSColor(Qt::black);
        break;
    case 2:
        request.backgroundColor = ZVColor::colorWithNSColor(Qt::white);
        request.transparentBackground = true;
        break;
    default:
        request.backgroundColor = ZVColor::colorWithNSColor(Qt::white);
        break;
    }
    if (m_newImageHandler)
        m_newImageHandler(request);

    // Reads the pop-up and the fields again, so the number stored for Custom is the one in its
    // shown unit, not the pixels of the request.
    rememberChoice();
    m_presets->saveImagePresetsToFile();
}

void ZVNewImageSheet::newImageCancel()
{
    // The typed size is dropped and the remembered choice stays, but changes made to the preset
    // library during the run are still written to file.
    endModalRun();
    m_presets->saveImagePresetsToFile();
}

void ZVNewImageSheet::endModalRun()
{
    // The flag is cleared before the abort, so a second call hides the window without aborting a
    // loop that is not this window's.
    if (m_modalRunning) {
        m_modalRunning = false;
        if (ZVApplication* application = ZVApplication::sharedApplication())
            application->abortModal();
    }
    m_window->window->hide();
}

void ZVNewImageSheet::rememberChoice()
{
    // A preset and Custom are handled differently: a preset replaces the stored custom values,
    // while Custom leaves the last preset ID in place beneath them. Clipboard changes neither, so
    // the next opening falls back on the earlier choice.
    const ZVMenuItem* item = selectedItem(m_window->presetsPopUp);
    if (!item)
        return;
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    if (const P::Pointer preset = presetOfItem(item); preset && !preset->getID().isEmpty()) {
        defaults.setObject(preset->getID(), LastPresetIDKey);
        defaults.removeObjectForKey(CustomValuesKey);
    } else if (item->tag == Manager::CustomItemTag) {
        const ZVNewImageWindowOutlets& w = *m_window;
        // The numbers are stored with their units, in the form applyStoredCustomValues reads back,
        // so no conversion is needed on the way in or out.
        defaults.setObject(QVariantMap{
                               {WidthKey, double(fieldValue(w.widthField))},
                               {HeightKey, double(fieldValue(w.heightField))},
                               {ResolutionKey, double(fieldValue(w.resolutionField))},
                               {SizeUnitsKey, qint64(m_whMode)},
                               {ResolutionUnitsKey, qint64(w.resolutionPopUp->indexOfSelectedItem())},
                           },
                           CustomValuesKey);
    } else {
        return;
    }
    defaults.synchronize();
}

// Units.

void ZVNewImageSheet::newImageWidthOrHeightModeChanged(QWidget* sender)
{
    // Commits a number still being typed, with its corrections, before it is converted.
    endEditingInWindow();
    const auto* popUp = qobject_cast<ZVPlatformPopUpButton*>(sender);
    if (!popUp)
        return;
    switchWHModeTo(selectedTag(popUp) - ZVNewImageSizeUnitTagBase, popUp->tag());
}

void ZVNewImageSheet::switchWHModeTo(std::int32_t unit, int senderTag)
{
    ZVNewImageWindowOutlets& w = *m_window;
    // Both sides are read while m_whMode still names the unit they are in.
    float width = fieldValue(w.widthField);
    float height = fieldValue(w.heightField);
    // Width and height share one unit, so both pop-ups move together, even when the early return
    // below leaves the numbers alone.
    w.widthPopUp->selectItemWithTag(ZVNewImageSizeUnitTagBase + unit);
    w.heightPopUp->selectItemWithTag(ZVNewImageSizeUnitTagBase + unit);
    if (unit == m_whMode || unit < P::Pixels || unit > P::Centimeters)
        return;

    const float r = resolutionPerInch();
    const auto convert = [&](float value) -> float {
        // From-unit times 3 plus to-unit gives each pair its own case, as there are three
        // consecutive units. At 72 per inch, 1920 pixels become 1920 / 72 = 26.667 inches, and
        // 26.667 × 2.54 = 67.733 centimeters.
        switch (m_whMode * 3 + unit) {
        case P::Inches * 3 + P::Centimeters: return single(value * kCentimetersPerInch);
        case P::Pixels * 3 + P::Centimeters: return single((wholePixels(value) / r) * kCentimetersPerInch);
        case P::Centimeters * 3 + P::Inches: return single(value / kCentimetersPerInch);
        case P::Pixels * 3 + P::Inches: return single(wholePixels(value) / r);
        case P::Centimeters * 3 + P::Pixels: return single((value * r) / kCentimetersPerInch);
        case P::Inches * 3 + P::Pixels: return value * r;
        default: return value;
        }
    };
    width = convert(width);
    height = convert(height);

    // The field typed in last keeps its number; only the other one follows.
    QWidget* first = senderTag != 0 ? static_cast<QWidget*>(w.widthField) : w.heightField;
    // A nonzero sender tag puts the width first. The first field is converted even if it was typed
    // in last; only the second is spared. With 5 typed as the height in pixels, a switch to inches
    // from such a sender converts the width and leaves 5, now meaning 5 inches.
    QWidget* second = senderTag != 0 ? static_cast<QWidget*>(w.heightField) : w.widthField;
    setSizeFieldValue(first, first == w.widthField ? width : height, unit);
    if (second != m_newImage_lastEdited)
        setSizeFieldValue(second, second == w.widthField ? width : height, unit);
    // Changed last, because convert uses it as the unit to convert from.
    m_whMode = unit;
}

void ZVNewImageSheet::newImage_resolutionTypeChanged(QWidget* sender)
{
    endEditingInWindow();
    ZVNewImageWindowOutlets& w = *m_window;
    const int index = w.resolutionPopUp->indexOfSelectedItem();
    // Calls that leave the unit as it was must not convert, since code that loads values calls
    // this whether or not the index moved.
    if (index == m_newImage_resolutionType)
        return;
    // Recorded even when the number is kept below, so the next change is compared with the unit
    // now shown.
    m_newImage_resolutionType = index;
    if (m_newImage_lastEdited == w.resolutionField)
        return;
    const float resolution = fieldValue(w.resolutionField);
    // 72 per inch becomes 72 / 2.54 = 28.346 per centimeter, and the other way multiplies. The
    // width and height are not touched.
    setFieldValue(w.resolutionField, index == P::PixelsPerCentimeter ? single(resolution / kCentimetersPerInch)
                                                                     : single(resolution * kCentimetersPerInch));
}

float ZVNewImageSheet::resolutionPerInch() const
{
    // The number is read in the unit the pop-up shows now, so the pop-up and the field must agree
    // when this is called.
    const float resolution = fieldValue(m_window->resolutionField);
    return m_window->resolutionPopUp->indexOfSelectedItem() == P::PixelsPerCentimeter
        ? single(resolution * kCentimetersPerInch)
        : resolution;
}

// Typing.

void ZVNewImageSheet::controlTextDidBeginEditing(QWidget* field)
{
    m_newImage_lastEdited = field;
    // m_shownValues still holds the number from before this edit, because typing does not update
    // it. It is cached so that a new preset can use it if the field is left without a positive
    // number.
    const QString key = cacheKeyForField(*m_window, field);
    if (!key.isEmpty())
        m_presets_new_cacheValues.insert(key, double(single(m_shownValues.value(field).value)));
    // Once a number is typed the values are no longer those of the preset. Only the selection
    // changes; the other fields keep their numbers.
    m_window->presetsPopUp->selectItemWithTag(Manager::CustomItemTag);
}

void ZVNewImageSheet::controlTextDidEndEditing(QWidget* field)
{
    const auto* lineEdit = qobject_cast<QLineEdit*>(field);
    if (!lineEdit)
        return;
    // The typed text is read as a decimal number in the fields' separator;
    // text that holds none counts as 0 and is corrected like it.
    const QString separator = QRegularExpression::escape(m_formatter.decimalSeparator());
    // The separator is escaped because a bare point would match any character. Text after the
    // number is ignored: with a point as separator, "12.5 cm" reads as 12.5, and ".5" as 0.5.
    const QRegularExpression leadingNumber(QStringLiteral("^\\s*([-+]?(?:\\d+(?:%1\\d*)?|%1\\d+))").arg(separator));
    const QRegularExpressionMatch match = leadingNumber.match(lineEdit->text());
    double number = 0;
    if (match.hasMatch())
        number = match.captured(1).replace(m_formatter.decimalSeparator(), QStringLiteral(".")).toDouble();
    // Too many digits for any number: refused, the field shows what it had.
    if (!std::isfinite(number)) {
        beep();
        // Puts the number from before the edit back, and leaves the cached value alone.
        setFieldValue(field, m_shownValues.value(field).value);
        return;
    }

    const ZVNewImageWindowOutlets& w = *m_window;
    // A resolution below 1 becomes 72, and a side of zero or less becomes 640 or 480, whatever the
    // unit.
    if (field == w.resolutionField && !(number >= 1))
        number = kDefaultResolution;
    else if (field == w.widthField && !(number > 0))
        number = kDefaultWidth;
    else if (field == w.heightField && !(number > 0))
        number = kDefaultHeight;
    // The field keeps what its format can show.
    number = QString::number(number, 'f', m_formatter.maximumFractionDigits()).toDouble();
    // A pixel side is not made whole here: a typed 100.5 stays in the field and newImageOK rounds
    // it to 101.
    setFieldValue(field, number);
    const QString key = cacheKeyForField(w, field);
    if (!key.isEmpty())
        m_presets_new_cacheValues.insert(key, double(single(number)));
}

void ZVNewImageSheet::endEditingInWindow()
{
    // The set is copied and emptied first, so an editingFinished signal arriving later finds no
    // edit to end and does not commit the field twice.
    const QList<QWidget*> edited(m_fieldsBeingEdited.begin(), m_fieldsBeingEdited.end());
    m_fieldsBeingEdited.clear();
    for (QWidget* field : edited)
        controlTextDidEndEditing(field);
}

QString ZVNewImageSheet::cacheKeyForField(const ZVNewImageWindowOutlets& outlets, const QWidget* field)
{
    // The same keys name the entries of the stored custom values; any other widget gets an empty
    // key, which callers skip.
    if (field == outlets.widthField)
        return WidthKey;
    if (field == outlets.heightField)
        return HeightKey;
    if (field == outlets.resolutionField)
        return ResolutionKey;
    return QString();
}

// Field values.

void ZVNewImageSheet::setFieldValue(QWidget* field, double value)
{
    auto* textField = qobject_cast<UmbraTextField*>(field);
    if (!textField)
        return;
    // The number is kept in full beside its text. A resolution shown as 28.346 still converts back
    // to 72 per inch, where the text alone would give 28.346 × 2.54 = 71.999.
    const QString text = m_formatter.stringFor(value);
    textField->setStringValue(text);
    m_shownValues.insert(field, {value, text});
}

void ZVNewImageSheet::setSizeFieldValue(QWidget* field, float value, std::int32_t unit)
{
    // Removes the small error of single-precision conversion in pixels; inches and centimeters
    // keep their fractions.
    setFieldValue(field, unit == P::Pixels ? float(wholePixels(value)) : value);
}

float ZVNewImageSheet::fieldValue(QWidget* field) const
{
    const auto* lineEdit = qobject_cast<const QLineEdit*>(field);
    if (!lineEdit)
        return 0;
    const auto shown = m_shownValues.constFind(field);
    // While the text is the one setFieldValue wrote, the full number behind it is used. Once the
    // text differs it is parsed, and text that cannot be read counts as 0.
    if (shown != m_shownValues.constEnd() && shown->text == lineEdit->text())
        return single(shown->value);
    return single(m_formatter.numberFromString(lineEdit->text()).value_or(0));
}

// The preset pop-up.

void ZVNewImageSheet::presets_listPopupAction(QWidget*)
{
    ZVNewImageWindowOutlets& w = *m_window;
    const ZVMenuItem* item = selectedItem(w.presetsPopUp);
    if (!item)
        return;
    if (const P::Pointer preset = presetOfItem(item)) {
        const std::int32_t unit = preset->getSizeUnit();
        // Switching converts the old numbers, but both sides are written over right after. What
        // remains is the unit in m_whMode and in the two pop-ups.
        switchWHModeTo(unit, unit + ZVNewImageSizeUnitTagBase);
        const platform::Size size = preset->getSize();
        const auto side = [unit](double value) { return unit == P::Pixels ? std::round(value) : value; };
        setFieldValue(w.widthField, side(size.width));
        setFieldValue(w.heightField, side(size.height));
        // The index is set first because the handler reads it from the pop-up; the preset's
        // resolution then replaces the converted one.
        w.resolutionPopUp->selectItemAtIndex(preset->getResolutionUnit() != 0 ? 1 : 0);
        newImage_resolutionTypeChanged(w.resolutionPopUp);
        setFieldValue(w.resolutionField, preset->getResolution());
        return;
    }
    // Custom matches neither branch, so choosing it leaves the fields as they are.
    if (item->tag == Manager::ClipboardItemTag) {
        // Without an image the size is an invalid QSize with sides of -1, which the tests below
        // turn into 640 by 480.
        const QSize size = clipboardImageSize().value_or(QSize());
        switchWHModeTo(P::Pixels, ZVNewImageSizeUnitTagBase);
        setFieldValue(w.widthField, size.width() < 1 ? kDefaultWidth : size.width());
        setFieldValue(w.heightField, size.height() < 1 ? kDefaultHeight : size.height());
        w.resolutionPopUp->selectItemAtIndex(0);
        newImage_resolutionTypeChanged(w.resolutionPopUp);
        setFieldValue(w.resolutionField, kDefaultResolution);
    }
}

// An item that carries a represented object is enabled even if its tag equals the Clipboard
// item's.
bool ZVNewImageSheet::validateMenuItem(const ZVPlatformPopUpButton*, const ZVMenuItem& item) const
{
    // Every item of the window's pop-ups is enabled, the unit and group
    // items and the presets included, except Clipboard without an image.
    if (item.tag == Manager::ClipboardItemTag && !item.representedObject.isValid())
        return clipboardImageSize().has_value();
    return true;
}

void ZVNewImageSheet::revalidatePopUps()
{
    if (!m_window)
        return;
    for (ZVPlatformPopUpButton* popUp : {static_cast<ZVPlatformPopUpButton*>(m_window->presetsPopUp),
                                         static_cast<ZVPlatformPopUpButton*>(m_window->widthPopUp),
                                         static_cast<ZVPlatformPopUpButton*>(m_window->heightPopUp),
                                         static_cast<ZVPlatformPopUpButton*>(m_window->resolutionPopUp),
                                         static_cast<ZVPlatformPopUpButton*>(m_newPresetSheet->groupPopUp)}) {
        // This is a copy of the items, so the new enabled states take effect only through setMenu
        // below.
        QList<ZVMenuItem> items = popUp->popUpCell()->menu();
        for (ZVMenuItem& item : items) {
            if (!item.separator)
                item.enabled = validateMenuItem(popUp, item);
        }
        popUp->popUpCell()->setMenu(items);
        popUp->update();
    }
}

std::optional<QSize> ZVNewImageSheet::clipboardImageSize()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasImage())
        return std::nullopt;
    // The clipboard can announce an image that does not convert to one; a null image counts as
    // none.
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return std::nullopt;
    return image.size();
}

// The action menu and the new-preset sheet.

// The button itself pops the menu up on mouse-down; this is the menu's
// other way in, at (25, 15) of the button.
void ZVNewImageSheet::presets_actionButtonAction(QWidget* sender)
{
    QWidget* button = sender ? sender : m_window->actionButton;
    m_window->actionMenu->popup(button->mapToGlobal(QPoint(25, 15)));
}

void ZVNewImageSheet::presets_actionMenuAction(int tag)
{
    if (tag == 1) {
        ZVPresetsManagerSheetOutlets& m = *m_managerSheet;
        // Attached again at each opening, because closePresetsManagerSheet detaches the table from
        // the manager.
        m_presets->_edit_setTableView(m.table, m.removeButton);
        m_presets->_saveEditablePresets();
        m.table->setDataSource(m_presets);
        m.table->reloadData();
        m.table->deselectAll();
        // The selected title may belong to no preset, as with Custom, and then a null preset is
        // looked up. Row 0 or a row past the end leaves the table without a selection.
        const int row = m_presets->tableIndexForPreset(
            m_presets->presetWithName(m_window->presetsPopUp->titleOfSelectedItem()).get());
        if (row > 0 && row < m.table->numberOfRows()) {
            m.table->selectRowIndexes(row);
            m.table->scrollRowToVisible(row);
        }
        // Called directly so that the manager takes note of the selection even when no row was
        // selected above.
        m_presets->tableViewSelectionDidChange();
        if (ZVApplication* application = ZVApplication::sharedApplication())
            application->beginSheet(m.window, m_window->window.get());
        return;
    }
    if (tag == 2) {
        // An installed handler replaces the delegate's help; with neither, the command does
        // nothing.
        if (m_helpHandler) {
            m_helpHandler(NewImageHelpTag);
        } else if (ZVApplication* application = ZVApplication::sharedApplication()) {
            if (auto* delegate = dynamic_cast<ZVApplicationDelegate*>(application->delegate()))
                delegate->showContextSpecificMenuForTag(NewImageHelpTag);
        }
        return;
    }
    if (tag != 0)
        return;
    ZVNewImageWindowOutlets& w = *m_window;
    ZVNewPresetSheetOutlets& s = *m_newPresetSheet;
    // A field at zero or less, or unreadable, gives way to the number cached when it was last
    // edited. With nothing cached the result is 0, which presets_new_okAction refuses.
    const auto valueOrCached = [&](QWidget* field, const QString& key) {
        const float value = fieldValue(field);
        return value > 0 ? value : single(m_presets_new_cacheValues.value(key).toDouble());
    };
    // The three numbers are held from here until the sheet closes, so the preset gets the ones its
    // proposed name shows.
    m_newPresetWidth = valueOrCached(w.widthField, WidthKey);
    m_newPresetHeight = valueOrCached(w.heightField, HeightKey);
    m_newPresetResolution = valueOrCached(w.resolutionField, ResolutionKey);

    const QString printedWidth = m_formatter.stringFor(double(*m_newPresetWidth));
    const QString printedHeight = m_formatter.stringFor(double(*m_newPresetHeight));
    const QString proposal = m_presets->uniquePresetNameForString(
        QStringLiteral("%1 x %2, %3").arg(printedWidth, printedHeight, ZVLocalizedString("Untitled Preset")));
    s.nameField->setStringValue(proposal);
    s.groupPopUp->selectItemWithTag(P::OtherGroup);

    // The window's sheets sit below its title strip (windowWillPositionSheet).
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->beginSheet(s.window, w.window.get());
    // Typing replaces the name part only.
    const int nameStart = int(printedWidth.length() + printedHeight.length() + 5);
    // The field takes the focus before the selection is set, so that typing goes to the selected
    // part.
    s.nameField->setFocus(Qt::OtherFocusReason);
    s.nameField->setSelection(nameStart, int(proposal.length()) - nameStart);
}

void ZVNewImageSheet::presets_new_okAction()
{
    ZVNewImageWindowOutlets& w = *m_window;
    ZVNewPresetSheetOutlets& s = *m_newPresetSheet;
    const QString name = s.nameField->stringValue();
    const bool valuesMakeAnImage = isUsable(m_newPresetWidth.value_or(0)) && isUsable(m_newPresetHeight.value_or(0))
        && isUsable(m_newPresetResolution.value_or(0));
    // A name that is empty or already taken is refused with the sheet still up. Numbers already
    // reset count as 0 and are refused too, so the dereferences below always find values.
    if (name.isEmpty() || m_presets->presetWithName(name) || !valuesMakeAnImage) {
        beep();
        return;
    }
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->endSheet(s.window);
    s.window->hide();

    const P::Pointer preset = m_presets->addNewPresetToOriginalsWithTitle(
        name, selectedTag(s.groupPopUp), *m_newPresetWidth, *m_newPresetHeight,
        selectedTag(w.widthPopUp) - ZVNewImageSizeUnitTagBase, *m_newPresetResolution,
        selectedTag(w.resolutionPopUp) - ZVNewImageResolutionUnitTagBase);
    // The pop-up must be rebuilt before the new title can be found in it; running its action then
    // loads the fields from the preset as stored.
    m_presets->reloadPopup(w.presetsPopUp);
    revalidatePopUps();
    selectItemWithTitle(w.presetsPopUp, preset->getTitle());
    presets_listPopupAction(w.presetsPopUp);
    m_newPresetWidth.reset();
    m_newPresetHeight.reset();
    m_newPresetResolution.reset();
}

void ZVNewImageSheet::presets_new_cancelAction()
{
    ZVNewPresetSheetOutlets& s = *m_newPresetSheet;
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->endSheet(s.window);
    s.window->hide();
    // Dropping the numbers ends this proposal; the window's fields and selection were not changed
    // by the sheet.
    m_newPresetWidth.reset();
    m_newPresetHeight.reset();
    m_newPresetResolution.reset();
}

// The presets manager sheet.

void ZVNewImageSheet::presets_manager_addAction()
{
    m_presets->addNewPresetByAddButtonToTable(m_managerSheet->table);
}

void ZVNewImageSheet::presets_manager_removeAction() { m_presets->removeSelectedPreset(); }

void ZVNewImageSheet::presets_manager_okAction()
{
    ZVPresetsManagerSheetOutlets& m = *m_managerSheet;
    // An edit that does not validate keeps the sheet.
    if (!m.table->endEditing()) {
        beep();
        return;
    }
    ZVNewImageWindowOutlets& w = *m_window;
    // Taken before the pop-up is rebuilt, since the selection is restored by title afterwards.
    const QString title = w.presetsPopUp->titleOfSelectedItem();
    m_presets->_copyEditablePresets();
    m_presets->reloadPopup(w.presetsPopUp);
    revalidatePopUps();
    // The first item is the fallback when the preset selected before was renamed or removed in the
    // sheet, because selectItemWithTitle then changes nothing.
    w.presetsPopUp->selectItemAtIndex(0);
    selectItemWithTitle(w.presetsPopUp, title);
    presets_listPopupAction(w.presetsPopUp);
    // Closing comes after the copy, as it releases the editable presets that _copyEditablePresets
    // works from.
    closePresetsManagerSheet();
}

void ZVNewImageSheet::presets_manager_cancelAction()
{
    // Drops a cell edit without validating it, so unlike OK this cannot be held up by a bad entry.
    // The editable presets are then released without being copied.
    m_managerSheet->table->abortEditing();
    closePresetsManagerSheet();
}

void ZVNewImageSheet::closePresetsManagerSheet()
{
    ZVPresetsManagerSheetOutlets& m = *m_managerSheet;
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->endSheet(m.window);
    m.window->hide();
    // Done for OK and Cancel alike, pairing with _saveEditablePresets at the opening of the sheet.
    // The table is reloaded last, once the presets it was editing are released.
    m_presets->_releaseEditablePresets();
    m_presets->_edit_setTableView(nullptr, nullptr);
    m.table->reloadData();
}

platform::Rect ZVNewImageSheet::windowWillPositionSheet(QWidget* window, QWidget* sheet,
                                                        const platform::Rect& proposed) const
{
    // Below the window's title strip, 23 points down (y grows downward here).
    if (m_window && window == m_window->window.get()
        && (sheet == m_newPresetSheet->window || sheet == m_managerSheet->window))
        return platform::Rect(proposed.origin.x, proposed.origin.y + SheetOffset, proposed.size.width,
                              proposed.size.height);
    return proposed;
}

// Without the window.

void ZVNewImageSheet::newImageFromClipboard()
{
    // Without an image nothing happens, not even a beep. A size also proves that the clipboard and
    // its data exist, so both are used below without a test.
    if (!clipboardImageSize())
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ZVNewImageFromClipboardRequest request;
    request.image = qvariant_cast<QImage>(data->imageData());
    if (m_newImageFromClipboardHandler)
        m_newImageFromClipboardHandler(request);
}

void ZVNewImageSheet::beep() const
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->beep();
    else
        QApplication::beep();
}
