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
#include "model/ZVSharedInfoManager.h"
#include "paint/ZVColorsController.h"
#include "paint/ZVSmartColorWellView.h"
#include "platform/LocalizedString.h"
#include "platform/UserDefaults.h"

#include <QLabel>

namespace {

constexpr int kContentWidth = 300;
constexpr int kContentHeight = 240;
// Below the title strip.
constexpr int kTop = 16;
constexpr int kLabelWidth = 70;
constexpr int kControlsX = 90;

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

std::unique_ptr<ZVStrokeController>& sharedSlot()
{
    static std::unique_ptr<ZVStrokeController> controller;
    return controller;
}

} // namespace

ZVStrokeController& ZVStrokeController::sharedInstance()
{
    std::unique_ptr<ZVStrokeController>& slot = sharedSlot();
    if (!slot)
        slot.reset(new ZVStrokeController);
    return *slot;
}

bool ZVStrokeController::exists() { return bool(sharedSlot()); }

void ZVStrokeController::releaseSharedInstance() { sharedSlot().reset(); }

ZVStrokeController::ZVStrokeController() { awakeFromNib(); }

ZVStrokeController::~ZVStrokeController() { delete m_window.data(); }

// The panel, built from the kit.
void ZVStrokeController::awakeFromNib()
{
    m_window = new UmbraPanel(platform::Rect(0, 0, kContentWidth, kContentHeight), UmbraTitledWindowMask);
    m_window->setObjectName(nibName);
    m_window->setTitle(ZVLocalizedString("Stroke"));
    m_window->hide();
    QWidget* view = m_window->contentView();

    const auto label = [view](const QString& text, int y) {
        auto* title = new QLabel(text, view);
        title->setGeometry(12, y, kLabelWidth, 19);
        title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        title->setStyleSheet(QStringLiteral("color: white; font-size: 11px;"));
    };
    const auto valueField = [view](const char* name, int y) {
        auto* field = new UmbraTextField(view);
        field->setObjectName(QLatin1String(name));
        field->setGeometry(248, y, 40, 19);
        field->awakeFromNib();
        field->setReadOnly(true);
        return field;
    };

    label(ZVLocalizedString("Color:"), kTop + 12);
    m_colorWell = new ZVSmartColorWellView(view);
    m_colorWell->setObjectName(QStringLiteral("colorWell"));
    m_colorWell->setGeometry(kControlsX, kTop + 11, 44, 21);
    m_colorWell->setAction([this](QWidget*) { colorChanged(); });

    label(ZVLocalizedString("Width:"), kTop + 40);
    m_width = new UmbraSlider(view);
    m_width->setObjectName(QStringLiteral("width"));
    m_width->setMinValue(1);
    m_width->setMaxValue(100);
    m_width->setContinuous(true);
    m_width->setGeometry(kControlsX, kTop + 40, 150, 19);
    m_width->awakeFromNib();
    m_width->setAction([this](QWidget*) { widthSliderAction(); });
    m_widthValueField = valueField("widthValueField", kTop + 40);

    label(ZVLocalizedString("Position:"), kTop + 68);
    m_strokePosition = new ZVPlatformMatrix(
        1, 3, QSizeF(66, 19), [] { return std::make_unique<UmbraRadioButtonCell>(); }, view);
    m_strokePosition->setObjectName(QStringLiteral("strokePosition"));
    m_strokePosition->move(kControlsX, kTop + 68);
    const char* const positions[] = {"Inside", "Center", "Outside"};
    for (int column = 0; column < 3; ++column) {
        m_strokePosition->cellAtRow(0, column)->setTitle(platform::localizedString(positions[column]));
        m_strokePosition->cellAtRow(0, column)->setTag(column);
    }
    m_strokePosition->resize(m_strokePosition->sizeHint());
    m_strokePosition->setAction([this](QWidget*) { strokeTypeAction(); });

    label(ZVLocalizedString("Mode:"), kTop + 96);
    m_blendModes = new UmbraPopUpButton(view);
    m_blendModes->setObjectName(QStringLiteral("blendModes"));
    m_blendModes->setGeometry(kControlsX, kTop + 96, 198, 19);
    m_blendModes->awakeFromNib();
    m_blendModes->setAction([this](QWidget*) { blendModeChanged(); });

    label(ZVLocalizedString("Opacity:"), kTop + 124);
    m_opacity = new UmbraSlider(view);
    m_opacity->setObjectName(QStringLiteral("opacity"));
    m_opacity->setMinValue(0);
    m_opacity->setMaxValue(100);
    m_opacity->setContinuous(true);
    m_opacity->setGeometry(kControlsX, kTop + 124, 150, 19);
    m_opacity->awakeFromNib();
    m_opacity->setAction([this](QWidget*) { opacitySliderAction(); });
    m_opacityValueField = valueField("opacityValueField", kTop + 124);

    // The plain button turns the box over before its action reads it.
    m_preserveTransparency = new ZVPlatformButton(view);
    m_preserveTransparency->setObjectName(QStringLiteral("preserveTransparency"));
    m_preserveTransparency->setButtonType(ZVSwitchButton);
    m_preserveTransparency->setBezelStyle(ZVRegularSquareBezelStyle);
    m_preserveTransparency->setTitle(ZVLocalizedString("Preserve Transparency"));
    m_preserveTransparency->setCell(UmbraButton::darkCellCopyingSettings(*m_preserveTransparency->buttonCell(), true));
    m_preserveTransparency->setGeometry(kControlsX, kTop + 152, 198, 19);
    m_preserveTransparency->setAction([this](QWidget*) { preserveButtonAction(); });

    const auto button = [view](const char* name, const QString& title, int x, std::function<void()> act) {
        auto* made = new UmbraButton(view);
        made->setObjectName(QLatin1String(name));
        made->setTitle(title);
        made->setGeometry(x, kTop + 190, 84, 20);
        made->setAction([act = std::move(act)](QWidget*) { act(); });
        return made;
    };
    m_resetButton = button("reset", ZVLocalizedString("Reset"), 12, [this] { resetAction(); });
    m_cancelButton = button("cancel", ZVLocalizedString("Cancel"), 112, [this] { cancel(); });
    m_okButton = button("ok", ZVLocalizedString("OK"), 204, [this] { ok(); });
    m_window->setCancelButtonOutlet(m_cancelButton);
}

bool ZVStrokeController::layerPreservesTransparency()
{
    const std::shared_ptr<IMBitmapLayer> layer = ZVLayerEditor::bitmapLayerToEdit();
    return layer && layer->preserveTransparency();
}

// Opening.

void ZVStrokeController::showPanelWithDelegate(std::shared_ptr<ZVStrokeControllerDelegate> delegate)
{
    ZVApplication* application = ZVApplication::sharedApplication();
    if (!application || !m_window || m_delegate)
        return;
    m_delegate = std::move(delegate);
    m_blendModes->popUpCell()->setMenu(ZVMenuItem::itemsOfMenu(
        *ZVSharedInfoManager::sharedInstance()->blendsMenuWithSelector(nullptr, nullptr, false, false)));
    if (const ZVColor::Pointer foreground = ZVColorsController::sharedInstance().foregroundColor())
        m_colorWell->setColor(foreground->NSColorRepresentation());

    platform::UserDefaults& settings = defaults();
    m_width->setDoubleValue(settings.floatForKey(WidthKey));
    selectPosition(int(settings.integerForKey(PositionKey)));
    m_blendModes->selectItemAtIndex(int(settings.integerForKey(BlendModeKey)));
    m_opacity->setDoubleValue(settings.floatForKey(OpacityKey));
    if (layerPreservesTransparency()) {
        m_preserveTransparency->setState(ZVOnState);
        m_preserveTransparency->setControlEnabled(false);
    } else {
        m_preserveTransparency->setControlEnabled(true);
        m_preserveTransparency->setState(settings.integerForKey(PreserveTransparencyKey) == 1 ? ZVOnState : ZVOffState);
    }
    // The window is not up yet: these only write the fields.
    widthSliderAction();
    opacitySliderAction();

    m_window->makeKeyAndOrderFront();
    showStrokePreview();
    application->runModalForWindow(m_window);
    // A run ended otherwise than by OK or Cancel (the window closed) is a Cancel.
    if (m_delegate) {
        m_colorWell->deactivateIfNeeded();
        if (m_window)
            m_window->orderOut();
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
    m_opacityValueField->setStringValue(QStringLiteral("%1%").arg(int(m_opacity->doubleValue())));
    showStrokePreview();
}

void ZVStrokeController::strokeTypeAction()
{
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

void ZVStrokeController::endRun()
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->abortModal();
    m_colorWell->deactivateIfNeeded();
    m_window->orderOut();
}

void ZVStrokeController::ok()
{
    if (!m_delegate)
        return;
    endRun();
    const std::shared_ptr<ZVStrokeControllerDelegate> delegate = std::move(m_delegate);
    delegate->performStrokeOperationWithInfo(strokeInfo(false));

    platform::UserDefaults& settings = defaults();
    settings.setFloat(m_width->floatValue(), WidthKey);
    settings.setInteger(m_strokePosition->selectedColumn(), PositionKey);
    settings.setInteger(m_blendModes->indexOfSelectedItem(), BlendModeKey);
    settings.setFloat(m_opacity->floatValue(), OpacityKey);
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
