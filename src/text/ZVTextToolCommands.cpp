// The text tool's menu on the canvas and its two layer commands.

#include "text/ZVTextTool.h"

#include "app/ZVShellServices.h"
#include "platform/LocalizedString.h"
#include "render/ZVView.h"

#include <QMenu>

namespace {

// Each tag is stored as its menu item's data and read back by validateMenuItem, which leaves items
// with other tags enabled.
constexpr int kEditTypeTag = 100;
constexpr int kConvertIntoPixelsTag = 101;

bool applicationIsEditingText()
{
    const std::shared_ptr<ZVViewApplication> application = ZVView::collaborators().application;
    return application && application->TT_isEditing();
}

} // namespace

// A single selected layer of any kind is enough; whether the commands apply to it is settled later
// by enabling or disabling the items.
bool ZVTextTool::hasContextualMenuForView(ZVView& view)
{
    return applicationIsEditingText()
        || ZVShellService<ZVShellLayers>::shared().selectedLayersForPropertiesChangingWithMasksFiltered().size() == 1;
}

QMenu* ZVTextTool::contextualMenuForView(ZVView& view) { return TT_contextualMenu(&view); }

QMenu* ZVTextTool::TT_contextualMenu(QWidget* parent)
{
    // While editing, the menu comes from the text view of the current layer, and there is none if
    // that view is missing.
    if (applicationIsEditingText()) {
        const ZVTT_TextView::Pointer view = m_currentLayer ? m_currentLayer->TT_getTextView() : nullptr;
        return view ? view->menu(parent) : nullptr;
    }
    if (ZVShellService<ZVShellLayers>::shared().selectedLayersForPropertiesChangingWithMasksFiltered().size() != 1)
        return nullptr;
    auto* menu = new QMenu(ZVLocalizedString("Text Tool Contextual Menu"), parent);
    const auto add = [this, menu](const char* title, int tag, void (ZVTextTool::*action)()) {
        QAction* item = menu->addAction(ZVLocalizedString(title));
        item->setData(tag);
        // The menu is the context object, so the connection ends when the menu is destroyed.
        QObject::connect(item, &QAction::triggered, menu, [this, action] { (this->*action)(); });
    };
    add("Edit Type...", kEditTypeTag, &ZVTextTool::TT_editSelectedTextLayer);
    menu->addSeparator();
    add("Convert into Pixels", kConvertIntoPixelsTag, &ZVTextTool::TT_rasterizeSelectedTextLayer);
    const auto validate = [this, menu] {
        for (QAction* item : menu->actions())
            item->setEnabled(validateMenuItem(item));
    };
    // Validation runs each time the menu is about to show, so the items follow the selection of
    // that moment. The separator has no tag and stays enabled.
    QObject::connect(menu, &QMenu::aboutToShow, menu, validate);
    return menu;
}

bool ZVTextTool::validateMenuItem(const QAction* item) const
{
    // A null item or one without data reads as 0, which is neither command.
    const int tag = item ? item->data().toInt() : 0;
    if (tag != kEditTypeTag && tag != kConvertIntoPixelsTag)
        return true;
    const ZVLayerList selected = ZVShellService<ZVShellLayers>::shared().selectedLayersForPropertiesChangingWithMasksFiltered();
    if (selected.size() != 1)
        return false;
    const auto layer = std::dynamic_pointer_cast<IMTextLayer_Cadra>(selected.front());
    return layer && layer->isTextLayer() && !layer->TT_isRasterized();
}

// Takes the last selected layer and does not look further back if that one fails the test. With
// the single selection the menu requires, first and last are the same.
std::shared_ptr<IMTextLayer_Cadra> ZVTextTool::lastSelectedUnrasterizedTextLayer() const
{
    const ZVLayerList selected = ZVShellService<ZVShellLayers>::shared().selectedLayersForPropertiesChangingWithMasksFiltered();
    const auto layer = selected.empty() ? nullptr : std::dynamic_pointer_cast<IMTextLayer_Cadra>(selected.back());
    return layer && layer->isTextLayer() && !layer->TT_isRasterized() ? layer : nullptr;
}

void ZVTextTool::TT_editSelectedTextLayer()
{
    if (const IMTextLayer_Cadra::Pointer layer = lastSelectedUnrasterizedTextLayer())
        TT_activateTextToolAndStartEditLayer(layer);
}

void ZVTextTool::TT_rasterizeSelectedTextLayer()
{
    // The layer is looked up again when the command runs, so nothing happens if the selection no
    // longer ends in a text layer that can be converted.
    if (const IMTextLayer_Cadra::Pointer layer = lastSelectedUnrasterizedTextLayer())
        ZVShellService<ZVShellLayers>::shared().TT_rasterizeTextLayers({layer});
}
