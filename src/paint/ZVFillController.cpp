/*
 * Drives one modal run of the panel at a time. showPanelWithDelegate loads the controls, builds
 * the dictionary and blocks in the modal run; meanwhile the callbacks of the value controls write
 * into m_fillInfo and hand the whole dictionary to the delegate through applyPreview. m_delegate
 * doubles as the mark of a run in progress: it is set at opening and moved out by ok, cancel or
 * the end of showPanelWithDelegate, whichever comes first, so a run gets one closing call. The
 * user defaults are read at opening and by Reset, and written by ok.
 */
#include "paint/ZVFillController.h"

#include "app/ZVApplication.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "model/ZVColor.h"
#include "paint/ZVColorsController.h"
#include "paint/ZVEditPanelControls.h"
#include "paint/ZVSmartColorWellView.h"
#include "platform/LocalizedString.h"
#include "platform/UserDefaults.h"

namespace {

namespace controls = ZVEditPanelControls;

constexpr int kContentWidth = 300;
constexpr int kContentHeight = 184;
constexpr int kNormalBlendCode = 39;

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

std::unique_ptr<ZVFillController>& sharedSlot()
{
    static std::unique_ptr<ZVFillController> controller;
    return controller;
}

const QString kColorKey = QStringLiteral("color");
const QString kCompositeOpKey = QStringLiteral("compositeOp");
const QString kOpacityKey = QStringLiteral("opacity");
const QString kPreserveTransparencyKey = QStringLiteral("preserveTransparency");

} // namespace

ZVFillController& ZVFillController::sharedInstance()
{
    std::unique_ptr<ZVFillController>& slot = sharedSlot();
    if (!slot)
        slot.reset(new ZVFillController);
    return *slot;
}

bool ZVFillController::exists() { return bool(sharedSlot()); }

void ZVFillController::releaseSharedInstance() { sharedSlot().reset(); }

ZVFillController::ZVFillController() { awakeFromNib(); }

// m_window is a QPointer, so data() is null if the panel was already destroyed, and the delete
// then does nothing.
ZVFillController::~ZVFillController() { delete m_window.data(); }

// The panel, built from the kit.
void ZVFillController::awakeFromNib()
{
    using controls::kTop;
    // The control rows below stand 28 apart (kTop + 12, 40, 68, 96); the buttons share one row at
    // kTop + 134.
    m_window = controls::makePanel(nibName, ZVLocalizedString("Fill"), kContentWidth, kContentHeight);
    QWidget* view = m_window->contentView();

    controls::addLabel(view, ZVLocalizedString("Color:"), kTop + 12);
    m_colorWeel = controls::addColorWell(view, kTop + 12, [this] { colorWeelAction(); });

    controls::addLabel(view, ZVLocalizedString("Mode:"), kTop + 40);
    m_blendModes = controls::addBlendModes(view, kTop + 40, [this] { blendModeChanged(); });

    controls::addLabel(view, ZVLocalizedString("Opacity:"), kTop + 68);
    m_opacity = controls::addSlider(view, "opacity", 0, 100, kTop + 68, [this] { sliderAction(); });
    m_opacityValueField = controls::addValueField(view, "opacityValueField", kTop + 68);

    m_preserveTransparency = controls::addPreserveTransparencyBox(view, kTop + 96, [this] { preserveTransparencyChanged(); });

    m_resetButton = controls::addButton(view, "reset", ZVLocalizedString("Reset"), 12, kTop + 134, [this] { resetAction(); });
    m_cancelButton = controls::addButton(view, "cancel", ZVLocalizedString("Cancel"), 112, kTop + 134, [this] { cancel(); });
    m_okButton = controls::addButton(view, "ok", ZVLocalizedString("OK"), 204, kTop + 134, [this] { ok(); });
    m_window->setCancelButtonOutlet(m_cancelButton);
}

// The blend mode is remembered as a position in the pop-up, not as a blend code, so the pop-up
// must be filled before this runs. The dictionary is left alone: callers copy the new values into
// it themselves.
void ZVFillController::setControlsFromDefaults()
{
    const platform::UserDefaults& settings = defaults();
    m_blendModes->selectItemAtIndex(int(settings.integerForKey(BlendModeKey)));
    m_opacity->setDoubleValue(settings.floatForKey(OpacityKey));
    m_preserveTransparency->setState(settings.integerForKey(PreserveTransparencyKey) == 1 ? ZVOnState : ZVOffState);
}

int ZVFillController::selectedBlendCode() const
{
    const ZVMenuItem* blend = m_blendModes->popUpCell()->selectedItem();
    return blend ? blend->tag : kNormalBlendCode;
}

// Opening.

void ZVFillController::showPanelWithDelegate(std::shared_ptr<ZVFillControllerDelegate> delegate)
{
    ZVApplication* application = ZVApplication::sharedApplication();
    // A call made while a run is in progress returns at once, and the new delegate hears nothing.
    if (!application || !m_window || m_delegate)
        return;
    m_delegate = std::move(delegate);
    controls::loadBlendModesAndForeground(m_blendModes, m_colorWeel);
    setControlsFromDefaults();
    // Read from the controls, so it has to follow setControlsFromDefaults. The opacity is cut to a
    // whole percent: 62.5 becomes 62.
    m_fillInfo = {
        {kCompositeOpKey, selectedBlendCode()},
        {kOpacityKey, int(m_opacity->doubleValue())},
        {kPreserveTransparencyKey, m_preserveTransparency->state() == ZVOnState},
        {kColorKey, QVariant::fromValue(ZVColorsController::sharedInstance().foregroundColor())},
    };

    m_window->makeKeyAndOrderFront();
    // Fills the value field and sends the first preview. It must come before runModalForWindow,
    // which returns only when the run is over.
    sliderAction();
    application->runModalForWindow(m_window);
    // A run ended otherwise than by OK or Cancel (the window closed) is a Cancel.
    if (m_delegate) {
        m_colorWeel->deactivateIfNeeded();
        if (m_window)
            m_window->orderOut();
        // Moving empties m_delegate before the callback runs, while the local pointer keeps the
        // delegate alive through it.
        const std::shared_ptr<ZVFillControllerDelegate> cancelled = std::move(m_delegate);
        cancelled->fillCancelAction();
    }
    // The document window takes the keys again, as it had them before the run.
    if (QWidget* window = application->lastActiveDocumentWindow())
        window->activateWindow();
}

// The controls.

void ZVFillController::applyPreview()
{
    // Outside a run there is no delegate, so the control methods then only update the dictionary.
    if (m_delegate)
        m_delegate->fillApplyAction(m_fillInfo);
}

void ZVFillController::sliderAction()
{
    m_opacityValueField->setStringValue(controls::percentString(m_opacity->doubleValue()));
    m_fillInfo.insert(kOpacityKey, int(m_opacity->doubleValue()));
    applyPreview();
}

void ZVFillController::colorWeelAction()
{
    m_fillInfo.insert(kColorKey, QVariant::fromValue(ZVColor::colorWithNSColor(m_colorWeel->color())));
    applyPreview();
}

void ZVFillController::blendModeChanged()
{
    m_fillInfo.insert(kCompositeOpKey, selectedBlendCode());
    applyPreview();
}

void ZVFillController::preserveTransparencyChanged()
{
    m_fillInfo.insert(kPreserveTransparencyKey, m_preserveTransparency->state() == ZVOnState);
    applyPreview();
}

void ZVFillController::resetAction()
{
    // Goes back to the values stored by the last OK; the colour stays as chosen. sliderAction
    // comes last because it stores the opacity and sends the preview, which then carries all three
    // values.
    setControlsFromDefaults();
    m_fillInfo.insert(kPreserveTransparencyKey, m_preserveTransparency->state() == ZVOnState);
    m_fillInfo.insert(kCompositeOpKey, selectedBlendCode());
    sliderAction();
}

// The end of a run.

void ZVFillController::ok()
{
    if (!m_delegate)
        return;
    controls::endModalRun(m_window, m_colorWeel);
    // With m_delegate emptied here, showPanelWithDelegate finds none when the modal run returns
    // and skips its own cancel.
    const std::shared_ptr<ZVFillControllerDelegate> delegate = std::move(m_delegate);
    delegate->fillOkAction(m_fillInfo);

    platform::UserDefaults& settings = defaults();
    settings.setInteger(m_blendModes->indexOfSelectedItem(), BlendModeKey);
    // Keeps the slider's fraction, unlike the dictionary: at 62.5 the delegate gets 62 and the
    // defaults get 62.5.
    settings.setFloat(m_opacity->floatValue(), OpacityKey);
    settings.setInteger(m_preserveTransparency->state() == ZVOnState ? 1 : 0, PreserveTransparencyKey);
}

void ZVFillController::cancel()
{
    if (!m_delegate)
        return;
    // Nothing is written to the defaults, so the next opening shows the values of the last OK
    // again.
    controls::endModalRun(m_window, m_colorWeel);
    const std::shared_ptr<ZVFillControllerDelegate> delegate = std::move(m_delegate);
    delegate->fillCancelAction();
}
