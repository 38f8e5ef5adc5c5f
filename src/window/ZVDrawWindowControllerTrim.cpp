// Image > Trim's sheet on the document window, and Image > Reveal All.

#include "window/ZVDrawWindowController.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraRadioButtonCell.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/ZVPlatformMatrix.h"
#include "document/ZVColorSyncPanelsLayout.h"
#include "document/ZVDocument.h"
#include "platform/LocalizedString.h"
#include "platform/UserDefaults.h"
#include "window/ZVTrimPreviewView.h"

namespace {

constexpr int kTrimHelpTag = 10312;
const QString kModeKey = QStringLiteral("SavedValue_Menu_Image_Trim_Mode");
const QString kTopKey = QStringLiteral("SavedValue_Menu_Image_Trim_TrimTop");
const QString kRightKey = QStringLiteral("SavedValue_Menu_Image_Trim_TrimRight");
const QString kBottomKey = QStringLiteral("SavedValue_Menu_Image_Trim_TrimBottom");
const QString kLeftKey = QStringLiteral("SavedValue_Menu_Image_Trim_TrimLeft");

UmbraButton* sideCheckBox(const char* title, QWidget* parent, int x, int y)
{
    return UmbraCheckBox::checkBoxWithTitle(platform::localizedString(title), parent, QRect(x, y, 90, 18));
}

} // namespace

const ZVDrawWindowController::TrimSheetOutlets& ZVDrawWindowController::trimSheetOutlets() const
{
    if (m_trimSheet)
        return *m_trimSheet;
    auto* sheet = new UmbraSheet(platform::Rect(0, 0, 400, 214));
    m_trimSheet = outletsOwningSheet<TrimSheetOutlets>(sheet);
    TrimSheetOutlets& o = *m_trimSheet;
    auto* self = const_cast<ZVDrawWindowController*>(this);

    o.sheet->setObjectName(QStringLiteral("Trim"));
    o.sheet->awakeFromNib();
    QWidget* view = o.sheet->contentView();

    makeSheetCaption("Trim away:", view, 16, 12, 200);
    o.modeMatrix =
        new ZVPlatformMatrix(3, 1, QSizeF(230, 22), [] { return std::make_unique<UmbraRadioButtonCell>(); }, view);
    o.modeMatrix->move(20, 32);
    o.modeMatrix->resize(o.modeMatrix->sizeHint());
    const char* modes[] = {"Transparent pixels", "Top left pixel color", "Bottom right pixel color"};
    for (int row = 0; row < 3; ++row) {
        o.modeMatrix->cellAtRow(row, 0)->setTitle(platform::localizedString(modes[row]));
        o.modeMatrix->cellAtRow(row, 0)->setTag(row);
    }
    makeSheetCaption("Sides:", view, 16, 104, 200);
    o.topCheckbox = sideCheckBox("Top", view, 20, 124);
    o.rightCheckbox = sideCheckBox("Right", view, 110, 124);
    o.bottomCheckbox = sideCheckBox("Bottom", view, 20, 146);
    o.leftCheckbox = sideCheckBox("Left", view, 110, 146);
    o.preview = new ZVTrimPreviewView(view);
    o.preview->move(270, 20);
    o.preview->setSideCheckboxes(o.topCheckbox, o.rightCheckbox, o.bottomCheckbox, o.leftCheckbox);
    o.preview->setSideDelegate([self] { self->imageTrim_sidesChanged(); });
    for (UmbraButton* box : {o.topCheckbox, o.rightCheckbox, o.bottomCheckbox, o.leftCheckbox})
        box->setAction([self](QWidget*) { self->image_trim_sideChange(); });

    o.helpButton = makeSheetButton("?", view, 16, 182, 24);
    o.helpButton->setAction([self](QWidget*) { self->image_trim_help(); });
    o.resetButton = makeSheetButton("Reset", view, 48, 182, 84);
    o.resetButton->setAction([self](QWidget*) { self->image_trim_reset(); });
    o.cancelButton = makeSheetButton("Cancel", view, 208, 182, 84);
    o.cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    o.cancelButton->setAction([self](QWidget*) { self->image_trim_cancel(); });
    o.okButton = makeSheetButton("OK", view, 300, 182, 84);
    o.okButton->setKeyEquivalent(QStringLiteral("\r"));
    o.okButton->setAction([self](QWidget*) { self->image_trim_ok(); });
    o.sheet->setCancelButtonOutlet(o.cancelButton);
    return o;
}

void ZVDrawWindowController::image_trim_loadStartingSettings()
{
    const TrimSheetOutlets& o = trimSheetOutlets();
    const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    const auto stored = [&](const QString& key, qint64 absent) {
        return defaults.hasValueForKey(key) ? defaults.integerForKey(key) : absent;
    };
    const qint64 mode = stored(kModeKey, 0);
    o.modeMatrix->selectCellWithTag(mode >= 0 && mode <= 2 ? int(mode) : 0);
    o.topCheckbox->setState(int(stored(kTopKey, 1)));
    o.rightCheckbox->setState(int(stored(kRightKey, 1)));
    o.bottomCheckbox->setState(int(stored(kBottomKey, 1)));
    o.leftCheckbox->setState(int(stored(kLeftKey, 1)));
    o.preview->update();
}

void ZVDrawWindowController::image_trim()
{
    image_trim_loadStartingSettings();
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->beginSheet(trimSheetOutlets().sheet, window(), [](QWidget* ended, int) { ended->hide(); });
}

void ZVDrawWindowController::image_trim_ok()
{
    const TrimSheetOutlets& o = trimSheetOutlets();
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->endSheet(o.sheet, ZVApplication::ModalResponseOK);
    const int mode = o.modeMatrix->selectedTag();
    m_document->trim_performWithInfo({
        {QStringLiteral("mode"), mode},
        {QStringLiteral("top"), o.topCheckbox->state() == 1},
        {QStringLiteral("right"), o.rightCheckbox->state() == 1},
        {QStringLiteral("bottom"), o.bottomCheckbox->state() == 1},
        {QStringLiteral("left"), o.leftCheckbox->state() == 1},
    });
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setInteger(mode, kModeKey);
    defaults.setInteger(o.topCheckbox->state(), kTopKey);
    defaults.setInteger(o.rightCheckbox->state(), kRightKey);
    defaults.setInteger(o.bottomCheckbox->state(), kBottomKey);
    defaults.setInteger(o.leftCheckbox->state(), kLeftKey);
}

void ZVDrawWindowController::image_trim_cancel()
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->endSheet(trimSheetOutlets().sheet, ZVApplication::ModalResponseCancel);
}

void ZVDrawWindowController::image_trim_sideChange() { trimSheetOutlets().preview->update(); }

void ZVDrawWindowController::image_trim_help()
{
    const ZVApplication* application = ZVApplication::sharedApplication();
    if (auto* delegate = application ? dynamic_cast<ZVApplicationDelegate*>(application->delegate()) : nullptr)
        delegate->showContextSpecificMenuForTag(kTrimHelpTag);
}

void ZVDrawWindowController::image_revealAll() { m_document->revealAll(); }
