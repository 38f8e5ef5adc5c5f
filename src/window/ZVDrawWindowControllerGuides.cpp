// The document window's New Guide sheet: an orientation, a position and its
// unit; OK adds the guide at that distance from the rulers' origin.

#include "window/ZVDrawWindowController.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraRadioButtonCell.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVPlatformMatrix.h"
#include "document/ZVColorSyncPanelsLayout.h"
#include "document/ZVDocument.h"
#include "platform/LocalizedString.h"
#include "platform/NumberFormatter.h"
#include "render/ZVView.h"
#include "window/ZVCenteringClipView.h"

#include <optional>

namespace {

constexpr int kGuidesHelpTag = 10307;

// The position field's text as a number, read as the other number fields
// read it, in the locale's decimal separator; a sign may lead. Nothing when
// the text is no number.
std::optional<double> typedGuidePosition(const QString& text)
{
    platform::NumberFormatter formatter;
    formatter.setLocalizesFormat(true);
    formatter.setFormat(QStringLiteral("0.######"));
    return formatter.numberFromString(text);
}

} // namespace

// Builds the sheet on the first call and returns the same controls afterwards, so a typed position
// survives from one showing to the next. The member is filled in from a const method.
const ZVDrawWindowController::NewGuideSheetOutlets& ZVDrawWindowController::newGuideSheetOutlets() const
{
    if (m_newGuideSheet)
        return *m_newGuideSheet;
    m_newGuideSheet = outletsOwningSheet<NewGuideSheetOutlets>(new UmbraSheet(platform::Rect(0, 0, 320, 168)));
    NewGuideSheetOutlets& outlets = *m_newGuideSheet;
    // The button actions call methods that are not const, hence the cast. They keep this bare
    // pointer, so the sheet must not be used after the controller is gone.
    auto* self = const_cast<ZVDrawWindowController*>(this);

    outlets.sheet->setObjectName(QStringLiteral("NewGuide"));
    outlets.sheet->awakeFromNib();
    QWidget* view = outlets.sheet->contentView();

    makeSheetCaption("Orientation:", view, 20, 16, 90);
    outlets.orientationMatrix =
        new ZVPlatformMatrix(1, 2, QSizeF(96, 22), [] { return std::make_unique<UmbraRadioButtonCell>(); }, view);
    outlets.orientationMatrix->move(112, 13);
    outlets.orientationMatrix->resize(outlets.orientationMatrix->sizeHint());
    // The column becomes the cell's tag, 0 for horizontal and 1 for vertical. The same number is
    // later stored in the guide, so the order matters.
    const char* orientations[] = {"Horizontal", "Vertical"};
    for (int column = 0; column < 2; ++column) {
        outlets.orientationMatrix->cellAtRow(0, column)->setTitle(platform::localizedString(orientations[column]));
        outlets.orientationMatrix->cellAtRow(0, column)->setTag(column);
    }
    outlets.orientationMatrix->selectCellWithTag(0);

    makeSheetCaption("Position:", view, 20, 56, 90);
    outlets.positionField = new UmbraTextField(view);
    outlets.positionField->setGeometry(112, 53, 80, 22);
    outlets.positionField->awakeFromNib();
    outlets.positionField->setStringValue(QStringLiteral("0"));
    outlets.positionUnitsPopUp = new UmbraPopUpButton(view);
    outlets.positionUnitsPopUp->setGeometry(200, 54, 100, 20);
    outlets.positionUnitsPopUp->awakeFromNib();
    // The place in this list becomes the item's tag, from 0 for pixels to 6 for percent. It is
    // matched with the document's ruler unit and passed to the unit conversion, so the entries
    // must not be reordered.
    const char* units[] = {"Pixels", "Inches", "Centimeters", "Millimeters", "Points", "Picas", "Percent"};
    for (int index = 0; index < 7; ++index) {
        ZVMenuItem item;
        item.title = platform::localizedString(units[index]);
        item.tag = index;
        outlets.positionUnitsPopUp->addItem(item);
    }
    outlets.positionUnitsPopUp->selectItemWithTag(0);

    UmbraButton* help = makeSheetButton("?", view, 20, 130, 24);
    help->setAction([self](QWidget*) { self->newGuideHelp(); });
    UmbraButton* cancel = makeSheetButton("Cancel", view, 124, 130, 84);
    cancel->setKeyEquivalent(QStringLiteral("\x1b"));
    cancel->setAction([self](QWidget*) { self->newGuideSheetCancel(); });
    UmbraButton* ok = makeSheetButton("OK", view, 216, 130, 84);
    // Return confirms the sheet, and Escape, set on the button above, cancels it.
    ok->setKeyEquivalent(QStringLiteral("\r"));
    ok->setAction([self](QWidget*) { self->newGuideSheetOk(); });
    outlets.sheet->setCancelButtonOutlet(cancel);
    return outlets;
}

// An orientation other than 0 or 1 keeps the choice made last time. The unit is set to that of the
// rulers at each opening, while the position text is left as it was.
void ZVDrawWindowController::showNewGuideSheetWithOrientation(std::int32_t orientation)
{
    const NewGuideSheetOutlets& outlets = newGuideSheetOutlets();
    if (orientation == 0 || orientation == 1)
        outlets.orientationMatrix->selectCellWithTag(orientation);
    outlets.positionUnitsPopUp->selectItemWithTag(m_document->rulersMeasurementUnit());
    // The ended sheet is hidden, not destroyed, because newGuideSheetOutlets hands it out again.
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->beginSheet(outlets.sheet, window(), [](QWidget* ended, int) { ended->hide(); });
    // Typing replaces the last position.
    outlets.positionField->setFocus();
    outlets.positionField->selectAll();
}

// Converts and checks the typed position before anything is changed; the sheet closes and the
// guide is added only when both have succeeded.
void ZVDrawWindowController::newGuideSheetOk()
{
    const NewGuideSheetOutlets& outlets = newGuideSheetOutlets();
    const int orientation = outlets.orientationMatrix->selectedTag() != 0 ? 1 : 0;
    const std::optional<double> value = typedGuidePosition(outlets.positionField->stringValue());
    // If no unit is selected, tag 0, pixels, is used.
    const ZVMenuItem* unit = outlets.positionUnitsPopUp->popUpCell()->selectedItem();
    // A horizontal guide lies at a height: it is measured along the
    // vertical ruler, and the other way round.
    const float factor =
        m_document->unitConversionFactorFromIndex(unit ? unit->tag : 0, std::uint64_t(1 - orientation));
    // The typed value times the factor is turned into a guide position. For a horizontal guide the
    // factor was asked for with 1 - 0 = 1, but the position with 0; for a vertical one it is 0 and
    // then 1. Text that is no number counts as 0 here and is refused below.
    const float position =
        m_document->guidePositionFromAbsolutePosition(factor * float(value.value_or(0)), std::uint64_t(orientation));
    // The map that checkedGuide tests is the very one passed to addGuide, so what was checked is
    // what is added.
    const QVariantMap guide{{QStringLiteral("ZVGuideOrientationKey"), orientation},
                            {QStringLiteral("ZVGuidePositionKey"), position}};
    // No number, or a place that a saved document could not keep: the sheet
    // stays up with the text selected for correction.
    if (!value || !ZVDocument::checkedGuide(guide)) {
        beep();
        outlets.positionField->setFocus();
        outlets.positionField->selectAll();
        return;
    }
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->endSheet(outlets.sheet, ZVApplication::ModalResponseOK);
    m_document->addGuide(guide);
    // Both the clip view and the canvas are asked to redraw, and either may be absent.
    if (m_clipView)
        m_clipView->setNeedsDisplay();
    if (m_view)
        m_view->setNeedsDisplay();
}

void ZVDrawWindowController::newGuideSheetCancel()
{
    // The field is not reset, so the text typed before cancelling is there, selected, when the
    // sheet opens again.
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->endSheet(newGuideSheetOutlets().sheet, ZVApplication::ModalResponseCancel);
}

void ZVDrawWindowController::newGuideHelp()
{
    const ZVApplication* application = ZVApplication::sharedApplication();
    // Without an application, or with a delegate of another type, the button does nothing.
    if (auto* delegate = application ? dynamic_cast<ZVApplicationDelegate*>(application->delegate()) : nullptr)
        delegate->showContextSpecificMenuForTag(kGuidesHelpTag);
}
