// The slice tool's keys (Delete removes, the arrows nudge the selected
// slices) and its canvas menu (remove, promote, clear, stacking order, show
// or hide the slices and their preview).

#include "slices/ZVSliceTool.h"

#include "app/ZVShellServices.h"
#include "document/ZVDocument.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "render/ZVView.h"
#include "slices/ZVSlicesController.h"

#include <QCursor>
#include <QMenu>

// Keys.

void ZVSliceTool::keyDownAtPoint(platform::Point, quint32, const ZVViewEvent& event, ZVView& view)
{
    // Keys do nothing while the tool is busy, so a nudge or a removal can't change slices in the
    // middle of a drag.
    ZVSlicesController* controller = slicesControllerOf(view);
    if (isToolBusy() || !controller)
        return;
    const SliceList selected = controller->selectedSlices();
    if (event.keyCode == platform::MacKey::Delete) {
        // A held Delete key acts once, on the first press.
        if (event.isARepeat || selected.empty())
            return;
        // The wording depends on the count, which must be read before the removal empties the
        // selection. removeSelectedSlices registers its own undo step.
        const QString tip = ZVLocalizedString(selected.size() >= 2 ? "Remove Slices" : "Remove Slice");
        controller->removeSelectedSlices();
        ZVShellService<ZVShellActionTips>::shared().startAnimationWithZVDocument(controller->document(), tip);
        return;
    }
    const platform::Point offset = arrowKeysOffset(event);
    const double dx = offset.x, dy = offset.y;
    // A key that gives no offset ends here, before anything is moved or redrawn.
    if (dx == 0 && dy == 0)
        return;
    SliceRects before;
    for (const Slice& slice : selected) {
        // The rectangle is stored before the move, because moveSlice changes the record in place
        // and the undo step needs the old position.
        before.insert(slice->uniqueID, slice->rect);
        // A positive dy means up, and image y runs down, so it is subtracted: an offset of (0, 1)
        // takes a slice from y 20 to 19.
        controller->moveSlice(slice, {slice->rect.origin.x + dx, slice->rect.origin.y - dy});
        controller->generatePreviewAndFilesizeForSlice(slice);
        view.setNeedsDisplay();
    }
    // Held keys move further within the first press's undo step.
    if (!before.isEmpty() && !event.isARepeat)
        registerMoveUndo(*controller, before, ZVLocalizedString(before.size() >= 2 ? "Drag Slices" : "Drag Slice"));
}

// The canvas menu.

QMenu* ZVSliceTool::contextualMenuForView(ZVView& view)
{
    ZVSlicesController* controller = slicesControllerOf(view);
    ZVDocument* document = documentOf(view);
    if (!controller || !document)
        return nullptr;
    // The click is kept as an image point, not as a slice. Each action looks up what lies there
    // when it is chosen, so it can't act on a slice that has gone in the meantime.
    m_contextualEventLocation = imagePointFromViewPoint(currentPointerInView(view), view);
    const Slice slice = controller->sliceAtPoint(m_contextualEventLocation);
    // Points into the controller's cached grid, so it is good only until the slices change. It is
    // used here just to enable an item.
    const ZVSliceGridEntry* entry = controller->sliceFromSlicesRectsAtPoint(m_contextualEventLocation);
    const SliceList& slices = controller->slices();

    // The menu has no parent, so the caller receives it and must see to its deletion.
    auto* menu = new QMenu(QString());
    const auto add = [this, menu](const char* title, bool enabled, void (ZVSliceTool::*action)()) {
        QAction* item = menu->addAction(ZVLocalizedString(title));
        item->setEnabled(enabled);
        // The menu is the context object of the connection, so the connection ends when the menu
        // is deleted.
        QObject::connect(item, &QAction::triggered, menu, [this, action] { (this->*action)(); });
        return item;
    };
    add("Remove Slice", slice != nullptr, &ZVSliceTool::contextualRemoveSlice);
    add("Promote to Slice", entry && entry->type == ZVSliceGridEntry::automaticSliceType,
        &ZVSliceTool::contextualPromoteToSlice);
    add("Clear Slices", !slices.empty(), &ZVSliceTool::contextualClearSlices);
    menu->addSeparator();
    // The end of the list is the front of the stack. The test of slice comes first for a reason:
    // back() and front() must not be called on an empty list, and a slice that was found proves
    // there is one.
    const bool canRise = slice && slice != slices.back();
    const bool canSink = slice && slice != slices.front();
    const struct {
        const char* title;
        qint32 tag;
        bool enabled;
    } orderings[] = {{"Bring to Front", ZVSlicesController::BringToFront, canRise},
                     {"Bring Forward", ZVSlicesController::BringForward, canRise},
                     {"Send Backward", ZVSlicesController::SendBackward, canSink},
                     {"Send to Back", ZVSlicesController::SendToBack, canSink}};
    for (const auto& ordering : orderings) {
        QAction* item = menu->addAction(ZVLocalizedString(ordering.title));
        item->setData(ordering.tag);
        item->setEnabled(ordering.enabled);
        QObject::connect(item, &QAction::triggered, menu,
                         [this, tag = ordering.tag] { _contextualChangeOrdering(tag); });
    }
    menu->addSeparator();
    // The title names what a click will do, so it is the reverse of the present state.
    const bool visible = document->rulersDictionaryValueForKey(slicesVisibleKey).toBool();
    add(visible ? "Hide Slices" : "Show Slices", true, &ZVSliceTool::showHideSlices);
    const bool preview = document->rulersDictionaryValueForKey(slicesPreviewEnabledKey).toBool();
    add(preview ? "Hide Preview" : "Show Preview", true, &ZVSliceTool::showHideSlicesPreview);
    return menu;
}

void ZVSliceTool::contextualRemoveSlice()
{
    ZVSlicesController* controller = currentSlicesController();
    // The local pointer keeps the record alive while it is taken out of the controller's lists.
    if (const Slice slice = controller ? controller->sliceAtPoint(m_contextualEventLocation) : nullptr)
        controller->removeSlices({slice});
}

void ZVSliceTool::contextualPromoteToSlice()
{
    ZVSlicesController* controller = currentSlicesController();
    const ZVSliceGridEntry* entry = controller ? controller->sliceFromSlicesRectsAtPoint(m_contextualEventLocation) : nullptr;
    // The type is tested again because the grid may have been rebuilt since the menu opened.
    // addSliceWithRect copies the rectangle before it drops the grid that holds this entry.
    if (entry && entry->type == ZVSliceGridEntry::automaticSliceType)
        controller->addSliceWithRect(entry->rect);
}

void ZVSliceTool::contextualClearSlices()
{
    // Passes the controller's own list, which removeSlices copies before it erases from it.
    // Without slices nothing is called, so no empty undo step arises.
    if (ZVSlicesController* controller = currentSlicesController(); controller && controller->hasSlices())
        controller->removeSlices(controller->slices());
}

void ZVSliceTool::_contextualChangeOrdering(qint32 mode)
{
    ZVSlicesController* controller = currentSlicesController();
    // The mode is the tag given to the item, one of the controller's ordering constants.
    if (const Slice slice = controller ? controller->sliceAtPoint(m_contextualEventLocation) : nullptr)
        controller->changeOrderingOfSlice(slice, mode);
}

void ZVSliceTool::showHideSlices()
{
    ZVSlicesController* controller = currentSlicesController();
    ZVDocument* document = controller ? controller->document() : nullptr;
    if (!document)
        return;
    // The flag is kept in the document's rulers values, where the menu reads it for its title, so
    // it belongs to the document and not to the tool.
    document->setRulersValue(!document->rulersDictionaryValueForKey(slicesVisibleKey).toBool(), slicesVisibleKey);
    if (ZVView* view = currentMainView())
        view->setNeedsDisplay();
}

void ZVSliceTool::showHideSlicesPreview()
{
    ZVSlicesController* controller = currentSlicesController();
    ZVDocument* document = controller ? controller->document() : nullptr;
    if (document)
        document->setRulersValue(!document->rulersDictionaryValueForKey(slicesPreviewEnabledKey).toBool(),
                                 slicesPreviewEnabledKey);
}
