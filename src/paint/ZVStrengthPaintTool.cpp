/*
 * Gives the blur and sharpen tools their shared strength slider, the field beside it and the
 * region they read. The constructor makes both controls, loading and saving pass the slider's
 * value through a stored tool option, and painting asks for the strength and the source region.
 * The options page takes the controls over when it is built. Both pointers turn null once Qt
 * deletes a control, so the strength and settings code tests them first.
 */
#include "paint/ZVStrengthPaintTool.h"

#include "paint/ZVBlendOpacityControls.h"
#include "paint/ZVBlurTool.h"
#include "paint/ZVSharpenTool.h"
#include "tools/ZVToolsController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString strengthName = QStringLiteral("strength");

} // namespace

ZVStrengthPaintTool::ZVStrengthPaintTool()
{
    m_strengthSlider = ZVBlendOpacityControls::newOptionSlider(0, 1, 0.5);
    m_strengthSlider->setAction([this](QWidget* sender) { strengthSliderAction(sender); });
    m_strengthField = ZVBlendOpacityControls::newValueField();

    // Fills the field before any page exists: 0.5 shows as 50%.
    strengthSliderAction(m_strengthSlider);
}

ZVStrengthPaintTool::~ZVStrengthPaintTool()
{
    // Until the options page takes them, the controls are the tool's own.
    for (QWidget* control : std::initializer_list<QWidget*>{m_strengthSlider, m_strengthField})
        if (control && !control->parent())
            delete control;
}

void ZVStrengthPaintTool::installInToolsController()
{
    ZVToolsController::setToolMaker(ZVBlurTool::staticClassName,
                                    [](ZVToolsController&) { return std::make_unique<ZVBlurTool>(); });
    ZVToolsController::setToolMaker(ZVSharpenTool::staticClassName,
                                    [](ZVToolsController&) { return std::make_unique<ZVSharpenTool>(); });
}

ZVStrengthPaintTool* ZVStrengthPaintTool::selectedStrengthPaintTool()
{
    // Tested first, so that a mere query does not reach sharedInstance while there is no
    // controller.
    if (!ZVToolsController::exists())
        return nullptr;
    ZVTool* tool = ZVToolsController::sharedInstance().selectedTool();
    // The class test is what makes the static_cast valid.
    return tool && tool->isKindOfClass(staticClassName) ? static_cast<ZVStrengthPaintTool*>(tool) : nullptr;
}

float ZVStrengthPaintTool::strength()
{
    // 0.5 on the slider gives 0.05; a slider already deleted gives 0.
    return m_strengthSlider ? m_strengthSlider->floatValue() / 10.0f : 0.0f;
}

platform::Rect ZVStrengthPaintTool::roiForSourceLayer(const std::shared_ptr<IMBitmapLayer>&,
                                                      const platform::Rect& currentRect)
{
    // Negative insets grow the rect: 20 × 20 becomes 40 × 40.
    return platform::insetRect(currentRect, -sourceMargin, -sourceMargin);
}

QWidget* ZVStrengthPaintTool::makeOptionsView()
{
    auto* page = new QWidget;
    page->setObjectName(settingsIdentifier());
    auto* layout = new QVBoxLayout(page);
    auto* strengthRow = new QHBoxLayout;
    strengthRow->addWidget(m_strengthSlider, 1);
    strengthRow->addWidget(m_strengthField);
    // Through the layouts the controls get the page as their parent; from then on the page deletes
    // them and the destructor leaves them alone.
    layout->addLayout(strengthRow);
    layout->addStretch();
    return page;
}

void ZVStrengthPaintTool::strengthSliderAction(QWidget* sender)
{
    const auto* slider = qobject_cast<const ZVPlatformSlider*>(sender);
    if (!slider || !m_strengthField)
        return;
    // In single precision, as the slider keeps it: 0.29 shows as 29 %.
    m_strengthField->setText(QString::asprintf("%d%%", int(slider->floatValue() * 100.0f)));
}

void ZVStrengthPaintTool::loadSettingsFromPreferences()
{
    // A stored value that is no number keeps the slider as it is.
    bool isNumber = false;
    const double stored = optionValue(strengthName).toDouble(&isNumber);
    if (isNumber && m_strengthSlider)
        m_strengthSlider->setDoubleValue(stored);
    // Refreshes the field whether or not a value was loaded.
    strengthSliderAction(m_strengthSlider);
}

void ZVStrengthPaintTool::saveSettingsToPreferences()
{
    if (m_strengthSlider)
        setOptionValue(m_strengthSlider->floatValue(), strengthName);
}
