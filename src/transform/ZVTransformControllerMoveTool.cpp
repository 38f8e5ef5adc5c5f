// ZVTransformController: the move tool's transform controls on the
// canvases of the open documents.

#include "transform/ZVTransformController.h"

#include "document/ZVDocument.h"
#include "platform/DocumentController.h"
#include "transform/ZVMoveTool.h"
#include "transform/ZVTransformOperationMoveTool.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

namespace {

// Walks from the document to its main window, view and chain, and gives null as soon as a link is
// missing or the window controller is of another kind, so callers have a single pointer to test.
ZVViewInterfaceChain* chainOfDocument(const ZVDocument* document)
{
    auto* window = document ? dynamic_cast<ZVDrawWindowController*>(document->mainWindowController()) : nullptr;
    ZVView* view = window ? window->view() : nullptr;
    return view ? view->viewInterfaceController() : nullptr;
}

void addControls(ZVViewInterfaceChain& chain)
{
    // Makes a new operation object per call, so two canvases do not share one. It does not look
    // for an existing delegate of that name: the loop over the documents tests first, and the open
    // path relies on a chain that has none yet.
    chain.addDelegate(std::make_shared<ZVTransformOperationMoveTool>(), ZVTransformOperationMoveTool::OperationPriority,
                      ZVTransformOperationMoveTool::OperationName);
}

} // namespace

void ZVTransformController::setupMoveToolTransformControlsOperationForAllDocuments()
{
    const platform::DocumentController* documents = platform::DocumentController::sharedDocumentController();
    if (!documents)
        return;
    // Read once before the loop, so the open documents all get the same answer.
    const bool show = ZVMoveTool::needToShowTransformControls();
    for (const std::shared_ptr<platform::Document>& entry : documents->documents()) {
        ZVViewInterfaceChain* chain = chainOfDocument(dynamic_cast<ZVDocument*>(entry.get()));
        if (!chain)
            continue;
        // May run repeatedly: the name test keeps a second call from adding another set of
        // controls to the same chain.
        if (!show)
            chain->removeDelegateWithName(ZVTransformOperationMoveTool::OperationName);
        else if (!chain->hasDelegateWithName(ZVTransformOperationMoveTool::OperationName))
            addControls(*chain);
    }
}

void ZVTransformController::addMoveToolTransformControlsOperationIfNeededOnOpenToDocument(ZVDocument* document)
{
    if (!ZVMoveTool::needToShowTransformControls())
        return;
    if (ZVViewInterfaceChain* chain = chainOfDocument(document))
        addControls(*chain);
}

void ZVTransformController::updateMoveToolTransformControlsOperationIfNeededForDocument(ZVDocument* document)
{
    auto* chain = dynamic_cast<ZVViewInterfaceController*>(chainOfDocument(document));
    auto* controls = chain ? dynamic_cast<ZVTransformOperationMoveTool*>(
                                 chain->delegateWithName(ZVTransformOperationMoveTool::OperationName))
                           : nullptr;
    // Sets a mark and does nothing else here; a document whose chain holds no controls is left
    // alone.
    if (controls)
        controls->setIsMarkedForCursorCheckAfterRedraw(true);
}
