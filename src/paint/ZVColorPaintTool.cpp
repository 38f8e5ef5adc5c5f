#include "paint/ZVColorPaintTool.h"

#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "model/IMMagickWand.h"
#include "model/ZVSharedInfoManager.h"
#include "paint/ZVBrushTool.h"
#include "paint/ZVPencilTool.h"
#include "platform/LocalizedString.h"
#include "tools/ZVToolsController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {

const QString blendModeName = QStringLiteral("blendMode");
const QString opacityName = QStringLiteral("opacity");

QFont menuFontOfSize11()
{
    QFont font = QApplication::font("QMenu");
    font.setPointSizeF(11.0);
    return font;
}

} // namespace

ZVColorPaintTool::ZVColorPaintTool()
{
    // Normal, a separator, Behind, a separator, then the rest of the modes.
    QList<ZVMenuItem> items = ZVMenuItem::itemsOfMenu(
        *ZVSharedInfoManager::sharedInstance()->blendsMenuWithSelector(nullptr, nullptr));
    items.insert(1, ZVMenuItem::separatorItem());
    items.insert(1, ZVMenuItem::separatorItem());
    ZVMenuItem behind;
    behind.title = ZVLocalizedString("Behind");
    behind.tag = behindTag;
    items.insert(2, behind);

    m_blendModesPopUp = new UmbraPopUpButton;
    m_blendModesPopUp->popUpCell()->setFont(menuFontOfSize11());
    m_blendModesPopUp->popUpCell()->setMenu(items);
    m_blendModesPopUp->awakeFromNib();
    m_blendModesPopUp->selectItemAtIndex(0);

    m_opacitySlider = new UmbraSlider;
    m_opacitySlider->setMinValue(0);
    m_opacitySlider->setMaxValue(100);
    m_opacitySlider->setDoubleValue(100);
    m_opacitySlider->setContinuous(true);
    m_opacitySlider->awakeFromNib();
    m_opacitySlider->setAction([this](QWidget* sender) { opacitySliderAction(sender); });

    m_opacityValueField = new UmbraTextField;
    m_opacityValueField->setEditable(false);
    m_opacityValueField->setBezeled(false);
    m_opacityValueField->setDrawsBackground(false);
    m_opacityValueField->awakeFromNib();
    m_opacityValueField->setFixedWidth(m_opacityValueField->fontMetrics().horizontalAdvance(QStringLiteral("1000%")));

    opacitySliderAction(m_opacitySlider);
}

ZVColorPaintTool::~ZVColorPaintTool()
{
    // Until the options page takes them, the controls are the tool's own.
    for (QWidget* control : std::initializer_list<QWidget*>{m_blendModesPopUp, m_opacitySlider, m_opacityValueField})
        if (control && !control->parent())
            delete control;
}

void ZVColorPaintTool::installInToolsController()
{
    ZVToolsController::setToolMaker(ZVBrushTool::staticClassName,
                                    [](ZVToolsController&) { return std::make_unique<ZVBrushTool>(); });
    ZVToolsController::setToolMaker(ZVPencilTool::staticClassName,
                                    [](ZVToolsController&) { return std::make_unique<ZVPencilTool>(); });
}

ZVColorPaintTool* ZVColorPaintTool::selectedColorPaintTool()
{
    if (!ZVToolsController::exists())
        return nullptr;
    ZVTool* tool = ZVToolsController::sharedInstance().selectedTool();
    return tool && tool->isKindOfClass(staticClassName) ? static_cast<ZVColorPaintTool*>(tool) : nullptr;
}

// Hooks.

int ZVColorPaintTool::selectedBlendTag() const
{
    const ZVMenuItem* item = m_blendModesPopUp ? m_blendModesPopUp->popUpCell()->selectedItem() : nullptr;
    return item ? item->tag : ZVSharedInfoManager::sharedInstance()->compositeModes().front().code;
}

std::shared_ptr<ci::Filter> ZVColorPaintTool::blendFilter()
{
    // Read at every draw, so the filter follows the pop-up during a stroke.
    if (std::shared_ptr<ci::Filter> filter = IMMagickWand::ciFilterFromCompositeOp(selectedBlendTag()))
        return filter;
    return ZVPaintTool::blendFilter();
}

int ZVColorPaintTool::opacity()
{
    return m_opacitySlider ? int(m_opacitySlider->doubleValue()) : 100;
}

// Options.

QWidget* ZVColorPaintTool::makeOptionsView()
{
    auto* page = new QWidget;
    page->setObjectName(settingsIdentifier());
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_blendModesPopUp);
    auto* opacityRow = new QHBoxLayout;
    opacityRow->addWidget(m_opacitySlider, 1);
    opacityRow->addWidget(m_opacityValueField);
    layout->addLayout(opacityRow);
    layout->addStretch();
    return page;
}

void ZVColorPaintTool::opacitySliderAction(QWidget* sender)
{
    const auto* slider = qobject_cast<const ZVPlatformSlider*>(sender);
    if (!slider || !m_opacityValueField)
        return;
    m_opacityValueField->setText(QString::asprintf("%d%%", int(slider->doubleValue())));
}

void ZVColorPaintTool::loadSettingsFromPreferences()
{
    // A stored value that is no number, or an index that names no mode
    // (edited by hand, or from a longer menu), keeps its control as it is.
    bool isNumber = false;
    const int index = optionValue(blendModeName).toInt(&isNumber);
    const ZVMenuItem* item =
        m_blendModesPopUp && isNumber ? m_blendModesPopUp->popUpCell()->itemAtIndex(index) : nullptr;
    if (item && !item->separator)
        m_blendModesPopUp->selectItemAtIndex(index);
    const double opacity = optionValue(opacityName).toDouble(&isNumber);
    if (isNumber && m_opacitySlider)
        m_opacitySlider->setDoubleValue(opacity);
    opacitySliderAction(m_opacitySlider);
}

void ZVColorPaintTool::saveSettingsToPreferences()
{
    if (m_blendModesPopUp)
        setOptionValue(m_blendModesPopUp->indexOfSelectedItem(), blendModeName);
    if (m_opacitySlider)
        setOptionValue(m_opacitySlider->floatValue(), opacityName);
}

void ZVColorPaintTool::selectNextBlendingMode() { selectBlendingModeFrom(1); }

void ZVColorPaintTool::selectPreviousBlendingMode() { selectBlendingModeFrom(-1); }

void ZVColorPaintTool::selectBlendingModeFrom(int step)
{
    if (!m_blendModesPopUp)
        return;
    const ZVPlatformPopUpButtonCell& cell = *m_blendModesPopUp->popUpCell();
    const int count = cell.numberOfItems();
    if (count == 0)
        return;
    int i = cell.indexOfSelectedItem() + step;
    if (i >= count)
        i = 0;
    else if (i < 0)
        i = count - 1;
    if (const ZVMenuItem* item = cell.itemAtIndex(i); item && item->separator)
        i += step;
    m_blendModesPopUp->selectItemAtIndex(i);
}
