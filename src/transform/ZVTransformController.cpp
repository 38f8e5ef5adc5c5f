/*
 * Connects a transform controller to its view and finds the window, document, interface chain and
 * wand through that view at each call. Once the view pointer is null these lookups answer null,
 * and no transform counts as active. The running operation is looked up in the interface chain
 * under OperationName, so whether a transform is active depends on that chain and not on a flag
 * kept here.
 */
#include "transform/ZVTransformController.h"

#include "transform/ZVTransformControlPanel.h"
#include "transform/ZVTransformUndoManager.h"

#include "document/ZVDocument.h"
#include "model/IMEditableLayer.h"
#include "model/IMMagickWand.h"
#include "render/ZVView.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

ZVTransformController::ZVTransformController(ZVView* view)
    : m_view(view), m_self(std::make_shared<ZVTransformController*>(this)),
      m_undoManager(std::make_unique<ZVTransformUndoManager>())
{
    readUnitsDefaults();
}

ZVTransformController::~ZVTransformController()
{
    // The editors' callbacks and the document's steps answer nothing from here on.
    *m_self = nullptr;
    // Both are QPointers, so one that Qt has already destroyed reads as null here and the delete
    // does nothing.
    delete m_panel.data();
    delete m_actionMenu.data();
}

ZVDrawWindowController* ZVTransformController::windowController() const
{
    return m_view ? dynamic_cast<ZVDrawWindowController*>(m_view->zvWindowController()) : nullptr;
}

ZVDocument* ZVTransformController::zvDocument() const
{
    ZVViewWindowController* window = m_view ? m_view->windowController() : nullptr;
    return window ? dynamic_cast<ZVDocument*>(window->document()) : nullptr;
}

ZVViewInterfaceController* ZVTransformController::interfaceController() const
{
    return m_view ? dynamic_cast<ZVViewInterfaceController*>(m_view->viewInterfaceController()) : nullptr;
}

IMMagickWand* ZVTransformController::magickWand() const { return m_view ? m_view->magickWand() : nullptr; }

bool ZVTransformController::transformIsActive() const
{
    const ZVViewInterfaceController* chain = interfaceController();
    return chain && chain->hasDelegateWithName(OperationName);
}

// Reads the chain, not m_activeOperation, which setActiveOperation sets separately.
ZVTransformOperation* ZVTransformController::transformOperation() const
{
    const ZVViewInterfaceController* chain = interfaceController();
    return chain ? dynamic_cast<ZVTransformOperation*>(chain->delegateWithName(OperationName)) : nullptr;
}

void ZVTransformController::setCurrentTransformType(qint64 type)
{
    std::lock_guard lock(m_lock);
    // Any other tag, such as 30000 or 30012, leaves the previous type in place.
    if (type >= ZVTransformOperation::kTypeFree && type <= ZVTransformOperation::kTypePerspective)
        m_currentTransformType = type;
}

