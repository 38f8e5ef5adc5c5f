// The row menu's commands: each hands its item to the application
// delegate's Layer command of the same name, which reads the item's tag.

#include "layers_palette/ZVLayersController.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"

namespace {

// Null when there is no application object yet or its delegate is of another class, so each caller
// tests the answer before using it.
ZVApplicationDelegate* applicationDelegate()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    return application ? dynamic_cast<ZVApplicationDelegate*>(application->delegate()) : nullptr;
}

// Without a delegate the command is dropped silently. The item is passed through untouched.
void forward(const char* action, QAction* item)
{
    if (ZVApplicationDelegate* delegate = applicationDelegate())
        delegate->performLayerCommand(QString::fromLatin1(action), item);
}

} // namespace

// The commands are named by strings, including the closing colon. The compiler does not check
// them, so a change to a name here has to be matched in the delegate.
void ZVLayersController::contextmenu_duplicateLayer(QAction* item) { forward("layerDuplicate:", item); }
void ZVLayersController::contextmenu_deleteLayer(QAction* item) { forward("layerRemove:", item); }
void ZVLayersController::contextmenu_rasterizeTypeLayer(QAction* item) { forward("layerRasterize:", item); }
void ZVLayersController::contextmenu_addRemoveLayerMask(QAction* item) { forward("layerAddRemoveMask:", item); }
void ZVLayersController::contextmenu_showHideLayerMask(QAction* item) { forward("layerShowHideMask:", item); }
void ZVLayersController::contextmenu_linkLayers(QAction* item) { forward("linkLayers:", item); }
void ZVLayersController::contextmenu_unlinkLayers(QAction* item) { forward("unlinkLayers:", item); }
void ZVLayersController::contextmenu_selectLinkedLayers(QAction* item) { forward("selectLinkedLayers:", item); }
void ZVLayersController::contextmenu_mergeLayers(QAction* item) { forward("mergeLayers:", item); }
void ZVLayersController::contextmenu_flattenImage(QAction* item) { forward("flattenImage:", item); }
void ZVLayersController::layerCreateClippingMask(QAction* item) { forward("layerCreateClippingMask:", item); }

// Without a delegate the item is reported as not valid, in keeping with forward, which would do
// nothing for it.
bool ZVLayersController::validateMenuItem(QAction* item) const
{
    ZVApplicationDelegate* delegate = applicationDelegate();
    return delegate && delegate->validateMenuItem(item);
}

// Asks the delegate directly instead of going through forward, since there is no menu item to pass
// on.
void ZVLayersController::layers_showHelp()
{
    if (ZVApplicationDelegate* delegate = applicationDelegate())
        delegate->showContextSpecificMenuForTag(10302);
}
