/*
 * Runs the modal Stroke panel and turns its controls into requests to a delegate. The constructor
 * builds the window once; each showing loads the controls from the user defaults, sends a first
 * preview and blocks in the modal loop. A changed control ends in showStrokePreview, which sends
 * the whole dictionary anew. The delegate pointer marks a run in progress: ok and cancel move it
 * out before they call it, so one still there after the loop means that the run ended another way.
 */
#include "paint/ZVStrokeController.h"

#include "app/ZVApplication.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraRadioButtonCell.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVPlatformMatrix.h"
#include "model/IMBitmapLayer.h"
#include "model/ZVColor.h"
#include "model/ZVLayerEditor.h"
#include "paint/ZVColorsController.h"
#include "paint/ZVEditPanelControls.h"
#include "paint/ZVSmartColorWellView.h"
#include "platform/LocalizedString.h"
#include "platform/UserDefaults.h"

namespace {

namespace controls = ZVEditPanelControls;

constexpr int kContentWidth = 300;
constexpr int kContentHeight = 240;

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// Holds the one shared controller. The slot starts empty, so exists can look without building a
// panel.
std::unique_ptr<ZVStrokeController>& sharedSlot()
{
    static std::unique_ptr<ZVStrokeController> controller;
    return controller;
}

} // namespace

ZVStrokeController& ZVStrokeController::sharedInstance()
{
    std::unique_ptr<ZVStrokeController>& slot = sharedSlot();
    // The constructor is private, so make_unique could not reach it.
    if (!slot)
        slot.reset(new ZVStrokeController);
    return *slot;
}

bool ZVStrokeController::exists() { return bool(sharedSlot()); }

void ZVStrokeController::releaseSharedInstance() { sharedSlot().reset(); }

ZVStrokeController::ZVStrokeController() { awakeFromNib(); }

// The pointer is null if the window has already been deleted, and deleting null does nothing.
ZVStrokeController::~ZVStrokeController() { delete m_window.data(); }

// The panel, built from the kit.
void ZVStrokeController::awakeFromNib()
{
    using controls::kControlsX;
    using controls::kTop;
    m_window = controls::makePanel(nibName, ZVLocalizedString("Stroke"), kContentWidth, kContentHeight);
    QWidget* view = m_window->contentView();

    controls::addLabel(view, ZVLocalizedString("Color:"), kTop + 12);
    m_colorWell = controls::addColorWell(view, kTop + 12, [this] { colorChanged(); });

    controls::addLabel(view, ZVLocalizedString("Width:"), kTop + 40);
    m_width = controls::addSlider(view, "width", 1, 100, kTop + 40, [this] { widthSliderAction(); });
    m_widthValueField = controls::addValueField(view, "widthValueField", kTop + 40);

    controls::addLabel(view, ZVLocalizedString("Position:"), kTop + 68);
    m_strokePosition = new ZVPlatformMatrix(
        1, 3, QSizeF(66, 19), [] { return std::make_unique<UmbraRadioButtonCell>(); }, view);
    m_strokePosition->setObjectName(QStringLiteral("strokePosition"));
    m_strokePosition->move(kControlsX, kTop + 68);
    // Column, tag and the dictionary's strokePosition share one numbering, so the order of these
    // titles must match the cases in strokeTypeAction.
    const char* const positions[] = {"Inside", "Center", "Outside"};
    for (int column = 0; column < 3; ++column) {
        m_strokePosition->cellAtRow(0, column)->setTitle(platform::localizedString(positions[column]));
        m_strokePosition->cellAtRow(0, column)->setTag(column);
    }
    m_strokePosition->resize(m_strokePosition->sizeHint());
    m_strokePosition->setAction([this](QWidget*) { strokeTypeAction(); });

    controls::addLabel(view, ZVLocalizedString("Mode:"), kTop + 96);
    m_blendModes = controls::addBlendModes(view, kTop + 96, [this] { blendModeChanged(); });

    controls::addLabel(view, ZVLocalizedString("Opacity:"), kTop + 124);
    m_opacity = controls::addSlider(view, "opacity", 0, 100, kTop + 124, [this] { opacitySliderAction(); });
    m_opacityValueField = controls::addValueField(view, "opacityValueField", kTop + 124);

    m_preserveTransparency = controls::addPreserveTransparencyBox(view, kTop + 152, [this] { preserveButtonAction(); });

    m_resetButton = controls::addButton(view, "reset", ZVLocalizedString("Reset"), 12, kTop + 190, [this] { resetAction(); });
    m_cancelButton = controls::addButton(view, "cancel", ZVLocalizedString("Cancel"), 112, kTop + 190, [this] { cancel(); });
    m_okButton = controls::addButton(view, "ok", ZVLocalizedString("OK"), 204, kTop + 190, [this] { ok(); });
    m_window->setCancelButtonOutlet(m_cancelButton);
}

// The layer is looked up at each call, so the answer follows the layer being edited at that
// moment; with no bitmap layer it is false.
bool ZVStrokeController::layerPreservesTransparency()
{
    const std::shared_ptr<IMBitmapLayer> layer = ZVLayerEditor::bitmapLayerToEdit();
    return layer && layer->preserveTransparency();
}

// Opening.

void ZVStrokeController::showPanelWithDelegate(std::shared_ptr<ZVStrokeControllerDelegate> delegate)
{
    ZVApplication* application = ZVApplication::sharedApplication();
    // A set delegate means a run is already on; a second request is dropped without a call to its
    // delegate.
    if (!application || !m_window || m_delegate)
        return;
    m_delegate = std::move(delegate);
    controls::loadBlendModesAndForeground(m_blendModes, m_colorWell);

    platform::UserDefaults& settings = defaults();
    m_width->setDoubleValue(settings.floatForKey(WidthKey));
    selectPosition(int(settings.integerForKey(PositionKey)));
    m_blendModes->selectItemAtIndex(int(settings.integerForKey(BlendModeKey)));
    m_opacity->setDoubleValue(settings.floatForKey(OpacityKey));
    // A layer that keeps its transparency forces the box on and locks it. The stored choice is not
    // touched, and the disabled state later tells resetAction to leave the box alone.
    if (layerPreservesTransparency()) {
        m_preserveTransparency->setState(ZVOnState);
        m_preserveTransparency->setControlEnabled(false);
    } else {
        // Lifts the lock an earlier run may have left, since the panel is reused.
        m_preserveTransparency->setControlEnabled(true);
        m_preserveTransparency->setState(settings.integerForKey(PreserveTransparencyKey) == 1 ? ZVOnState : ZVOffState);
    }
    // The window is not up yet: these only write the fields.
    widthSliderAction();
    opacitySliderAction();

    m_window->makeKeyAndOrderFront();
    // A preview needs both the delegate and a visible window, so the first one comes after the
    // window is ordered front.
    showStrokePreview();
    application->runModalForWindow(m_window);
    // A run ended otherwise than by OK or Cancel (the window closed) is a Cancel.
    if (m_delegate) {
        m_colorWell->deactivateIfNeeded();
        if (m_window)
            m_window->orderOut();
        // Emptied before the callback, so that a late control action sends no preview; the local
        // pointer keeps the delegate alive during the call.
        const std::shared_ptr<ZVStrokeControllerDelegate> delegate = std::move(m_delegate);
        delegate->cancelStroke();
    }
    // The document window takes the keys again, as it had them before the run.
    if (QWidget* window = application->lastActiveDocumentWindow())
        window->activateWindow();
}

// The dictionary.

QVariantMap ZVStrokeController::strokeInfo(bool preview) const
{
    const ZVMenuItem* blend = m_blendModes->popUpCell()->selectedItem();
    // With no blend item selected the code sent is 39. The width loses its fraction just as in the
    // field, so 12.7 is both sent and shown as 12.
    QVariantMap info{
        {QStringLiteral("compositeOp"), blend ? blend->tag : 39},
        {QStringLiteral("opacity"), m_opacity->floatValue()},
        {QStringLiteral("preserveTransparency"), m_preserveTransparency->state() == ZVOnState},
        {QStringLiteral("strokePosition"), m_strokePosition->selectedColumn()},
        {QStringLiteral("width"), int(m_width->doubleValue())},
        {QStringLiteral("color"), QVariant::fromValue(ZVColor::colorWithNSColor(m_colorWell->color()))},
    };
    if (preview)
        info.insert(QStringLiteral("isPreview"), true);
    return info;
}

void ZVStrokeController::showStrokePreview()
{
    if (!m_window || !m_window->isVisible() || !m_delegate)
        return;
    m_delegate->performStrokeOperationWithInfo(strokeInfo(true));
}

// The controls.

void ZVStrokeController::widthSliderAction()
{
    m_widthValueField->setStringValue(QString::number(int(m_width->doubleValue())));
    showStrokePreview();
}

void ZVStrokeController::opacitySliderAction()
{
    m_opacityValueField->setStringValue(controls::percentString(m_opacity->doubleValue()));
    showStrokePreview();
}

void ZVStrokeController::strokeTypeAction()
{
    // Each tag equals its column, so a case selects the cell already chosen and sends the preview;
    // with any other tag nothing happens.
    switch (m_strokePosition->selectedTag()) {
    case 0:
        strokeInside();
        break;
    case 1:
        strokeCenter();
        break;
    case 2:
        strokeOutside();
        break;
    default:
        break;
    }
}

void ZVStrokeController::selectPosition(int column)
{
    // A stored position outside the matrix is brought to its nearest end: 7 selects 2, −1 selects
    // 0.
    m_strokePosition->selectCellAtRow(0, std::clamp(column, 0, 2));
}

void ZVStrokeController::strokeInside()
{
    selectPosition(0);
    showStrokePreview();
}

void ZVStrokeController::strokeCenter()
{
    selectPosition(1);
    showStrokePreview();
}

void ZVStrokeController::strokeOutside()
{
    selectPosition(2);
    showStrokePreview();
}

void ZVStrokeController::blendModeChanged() { showStrokePreview(); }

void ZVStrokeController::preserveButtonAction() { showStrokePreview(); }

void ZVStrokeController::colorChanged() { showStrokePreview(); }

// Goes back to the values held in the defaults; position and colour stay as they are. The slider
// actions run last because each also sends a preview, which must carry all the restored values.
void ZVStrokeController::resetAction()
{
    platform::UserDefaults& settings = defaults();
    m_width->setDoubleValue(settings.floatForKey(WidthKey));
    m_blendModes->selectItemAtIndex(int(settings.integerForKey(BlendModeKey)));
    m_opacity->setDoubleValue(settings.floatForKey(OpacityKey));
    // A box held on by the layer's own setting stays on.
    if (m_preserveTransparency->isEnabled())
        m_preserveTransparency->setState(settings.integerForKey(PreserveTransparencyKey) == 1 ? ZVOnState : ZVOffState);
    widthSliderAction();
    opacitySliderAction();
}

// The end of a run.

void ZVStrokeController::endRun() { controls::endModalRun(m_window, m_colorWell); }

void ZVStrokeController::ok()
{
    if (!m_delegate)
        return;
    endRun();
    const std::shared_ptr<ZVStrokeControllerDelegate> delegate = std::move(m_delegate);
    // The controls outlive the run, so the final values are still read from them; the missing
    // isPreview marks this as the commit.
    delegate->performStrokeOperationWithInfo(strokeInfo(false));

    platform::UserDefaults& settings = defaults();
    // Stored only on OK, so a cancelled run leaves the defaults as they were. The blend mode is
    // kept as its index in the menu, not as the code sent to the delegate, so reordering the menu
    // changes what a stored value means.
    settings.setFloat(m_width->floatValue(), WidthKey);
    settings.setInteger(m_strokePosition->selectedColumn(), PositionKey);
    settings.setInteger(m_blendModes->indexOfSelectedItem(), BlendModeKey);
    settings.setFloat(m_opacity->floatValue(), OpacityKey);
    // A box forced on by the layer is not the user's choice and must not replace the stored one.
    if (!layerPreservesTransparency())
        settings.setInteger(m_preserveTransparency->state() == ZVOnState ? 1 : 0, PreserveTransparencyKey);
}

void ZVStrokeController::cancel()
{
    if (!m_delegate)
        return;
    endRun();
    const std::shared_ptr<ZVStrokeControllerDelegate> delegate = std::move(m_delegate);
    delegate->cancelStroke();
}
