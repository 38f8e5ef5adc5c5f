/*
 * Builds a blend-mode pop-up, an opacity slider and its percent field, lays them out on a tool's
 * page and carries their state to and from the tool's options. Slider moves and loaded settings
 * both go through opacitySliderAction, which rewrites the field and then calls the stored action.
 * The controls sit in QPointers that turn null when a page destroys them, so methods that may run
 * after that test them first.
 */
#include "paint/ZVBlendOpacityControls.h"

#include "model/IMMagickWand.h"
#include "model/ZVSharedInfoManager.h"
#include "platform/LocalizedString.h"
#include "tools/ZVTool.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QMenu>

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

ZVBlendOpacityControls::ZVBlendOpacityControls(Items kind)
{
    QList<ZVMenuItem> items =
        ZVMenuItem::itemsOfMenu(*ZVSharedInfoManager::sharedInstance()->blendsMenuWithSelector(nullptr, nullptr));
    if (kind == Items::WithBehind) {
        // Normal, a separator, Behind, a separator, then the rest of the modes.
        items.insert(1, ZVMenuItem::separatorItem());
        items.insert(1, ZVMenuItem::separatorItem());
        ZVMenuItem behind;
        behind.title = ZVLocalizedString("Behind");
        behind.tag = behindTag;
        // Both separators go in at 1, then Behind between them: Normal, Multiply becomes Normal,
        // separator, separator, Multiply, and then Normal, separator, Behind, separator, Multiply.
        items.insert(2, behind);
    }

    // The three controls are made without a parent, so this object owns them until newOptionsPage
    // places them.
    m_popUp = new UmbraPopUpButton;
    m_popUp->popUpCell()->setFont(menuFontOfSize11());
    m_popUp->popUpCell()->setMenu(items);
    m_popUp->awakeFromNib();
    m_popUp->selectItemAtIndex(0);

    m_slider = newOptionSlider(0, 100, 100);
    m_slider->setAction([this](QWidget* sender) { opacitySliderAction(sender); });
    m_field = newValueField();

    // Fills the field with its first text. It comes last because it needs both slider and field;
    // no opacity action is set yet, so nothing else runs.
    opacitySliderAction(m_slider);
}

UmbraSlider* ZVBlendOpacityControls::newOptionSlider(double minValue, double maxValue, double value)
{
    auto* slider = new UmbraSlider;
    slider->setMinValue(minValue);
    slider->setMaxValue(maxValue);
    slider->setDoubleValue(value);
    slider->setContinuous(true);
    slider->awakeFromNib();
    return slider;
}

UmbraTextField* ZVBlendOpacityControls::newValueField()
{
    auto* field = new UmbraTextField;
    field->setEditable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    field->awakeFromNib();
    // A fixed width keeps the slider beside it from changing size as the number gains or loses
    // digits.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("1000%")));
    return field;
}

ZVBlendOpacityControls::~ZVBlendOpacityControls()
{
    // A control with a parent is deleted by that parent, and one already destroyed reads as null;
    // only those no page has taken are deleted here.
    for (QWidget* control : std::initializer_list<QWidget*>{m_popUp, m_slider, m_field})
        if (control && !control->parent())
            delete control;
}

int ZVBlendOpacityControls::selectedBlendTag() const
{
    const ZVMenuItem* item = m_popUp ? m_popUp->popUpCell()->selectedItem() : nullptr;
    // Without a pop-up or a selection, falls back to the first composite mode's code.
    return item ? item->tag : ZVSharedInfoManager::sharedInstance()->compositeModes().front().code;
}

std::shared_ptr<ci::Filter> ZVBlendOpacityControls::selectedBlendFilter() const
{
    return IMMagickWand::ciFilterFromCompositeOp(selectedBlendTag());
}

int ZVBlendOpacityControls::opacity() const { return m_slider ? int(m_slider->doubleValue()) : 100; }

// Layouts give their widgets the page as parent, so from here on the page owns the three controls
// as well as those in below. The page itself has no parent and belongs to the caller.
QWidget* ZVBlendOpacityControls::newOptionsPage(ZVTool& tool, std::initializer_list<QWidget*> below)
{
    auto* page = new QWidget;
    page->setObjectName(tool.settingsIdentifier());
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_popUp);
    auto* opacityRow = new QHBoxLayout;
    opacityRow->addWidget(m_slider, 1);
    opacityRow->addWidget(m_field);
    layout->addLayout(opacityRow);
    for (QWidget* widget : below)
        layout->addWidget(widget);
    layout->addStretch();
    return page;
}

void ZVBlendOpacityControls::opacitySliderAction(QWidget* sender)
{
    // The cast also gives null for a null sender, so loadSettings may pass a slider that is gone.
    const auto* slider = qobject_cast<const ZVPlatformSlider*>(sender);
    if (!slider || !m_field)
        return;
    m_field->setText(QString::asprintf("%d%%", int(slider->doubleValue())));
    if (m_opacityChanged)
        m_opacityChanged();
}

void ZVBlendOpacityControls::selectBlendingModeFrom(int step)
{
    if (!m_popUp)
        return;
    const ZVPlatformPopUpButtonCell& cell = *m_popUp->popUpCell();
    const int count = cell.numberOfItems();
    if (count == 0)
        return;
    // With Normal, separator, Behind, separator, Multiply and a step of 1, index 0 goes to 1, a
    // separator, and on to 2; index 4 goes to 5 and wraps to 0. With a step of -1, index 0 wraps
    // to 4.
    int i = cell.indexOfSelectedItem() + step;
    if (i >= count)
        i = 0;
    else if (i < 0)
        i = count - 1;
    // Skips a single separator and does not wrap again, so it relies on separators being neither
    // adjacent nor first or last.
    if (const ZVMenuItem* item = cell.itemAtIndex(i); item && item->separator)
        i += step;
    m_popUp->selectItemAtIndex(i);
}

void ZVBlendOpacityControls::loadSettings(ZVTool& tool)
{
    // A stored value that is no number, or an index that names no mode
    // (edited by hand, or from a longer menu), keeps its control as it is.
    bool isNumber = false;
    const int index = tool.optionValue(blendModeName).toInt(&isNumber);
    const ZVMenuItem* item = m_popUp && isNumber ? m_popUp->popUpCell()->itemAtIndex(index) : nullptr;
    if (item && !item->separator)
        m_popUp->selectItemAtIndex(index);
    // Reuses isNumber, so the blend mode must be dealt with before this conversion overwrites it.
    const double opacity = tool.optionValue(opacityName).toDouble(&isNumber);
    if (isNumber && m_slider)
        m_slider->setDoubleValue(opacity);
    // Setting the value in code is followed by the action by hand, so the field and any opacity
    // listener catch up; this runs even when the stored value was rejected.
    opacitySliderAction(m_slider);
}

void ZVBlendOpacityControls::saveSettings(ZVTool& tool)
{
    // Stores the position, not the tag, so adding or moving menu items changes which mode a saved
    // index selects.
    if (m_popUp)
        tool.setOptionValue(m_popUp->indexOfSelectedItem(), blendModeName);
    // Keeps the fraction: 49.5 is stored as it is, though the field shows 49%.
    if (m_slider)
        tool.setOptionValue(m_slider->floatValue(), opacityName);
}
