// ZVView: the View-menu commands it serves, their validation, the canvas's
// context menu, drag-and-drop relays, window notifications and the document
// modes it answers.

#include "render/ZVView.h"

#include "model/IMMagickWand.h"
#include "platform/LocalizedString.h"
#include "render/ZVViewDraggingInfo.h"
#include "render/ZVZoomLevels.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>

namespace {

// The two keys hold opposite senses: the grid's says shown, the guides' says hidden. A value that
// reads false therefore means no grid but visible guides, and the titles and tips below are
// mirrored to match.
const QString kGridVisibleKey = QStringLiteral("ZVGridVisibleKey");
const QString kGuidesHiddenKey = QStringLiteral("ZVGuidesHiddenKey");

// validateMenuItem switches on these. The tags of the canvas's own context menu are other numbers,
// so they would fall into its default case, which enables the item.
enum MenuTag { ZoomInTag = 7001, ZoomOutTag = 7002, RulersTag = 7019, GuidesTag = 7020, GridTag = 7021 };

} // namespace

void ZVView::showActionTip(const QString& message)
{
    // The hook is optional. Without it the commands still do their work, with no tip.
    if (collaborators().startActionTip)
        collaborators().startActionTip(*this, message);
}

// Commands.

void ZVView::showHideGrid()
{
    ZVViewDocument* document = m_windowController ? m_windowController->viewDocument() : nullptr;
    if (!document)
        return;
    // Read before the write, because the tip names what this call does: a true value is stored as
    // false and announced as "Hide Grid".
    const bool wasShown = document->rulersDictionaryValueForKey(kGridVisibleKey).toBool();
    document->setRulersValue(!wasShown, kGridVisibleKey);
    showActionTip(wasShown ? ZVLocalizedString("Hide Grid") : ZVLocalizedString("Show Grid"));
    setNeedsDisplay();
}

void ZVView::showHideGuides()
{
    ZVViewDocument* document = m_windowController ? m_windowController->viewDocument() : nullptr;
    if (!document)
        return;
    const bool wasHidden = document->rulersDictionaryValueForKey(kGuidesHiddenKey).toBool();
    // The stored flag is "hidden", so a true value becomes false and the tip reads "Show Guides",
    // the reverse of the grid's pairing.
    document->setRulersValue(!wasHidden, kGuidesHiddenKey);
    showActionTip(wasHidden ? ZVLocalizedString("Show Guides") : ZVLocalizedString("Hide Guides"));
    // Guides redraw the clip view as well as the canvas, where the grid redraws the canvas alone.
    if (m_clipView)
        m_clipView->setNeedsDisplay();
    setNeedsDisplay();
}

void ZVView::showHideRulers()
{
    // A missing clip view counts as hidden rulers, so the command then asks for them to be shown.
    const bool visible = m_clipView && m_clipView->rulersVisible();
    showActionTip(visible ? ZVLocalizedString("Hide Rulers") : ZVLocalizedString("Show Rulers"));
    if (m_windowController)
        m_windowController->setRulersVisible(!visible);
}

bool ZVView::performKeyEquivalent(const ZVViewEvent& event)
{
    // Without a window controller the answer is false, so the key counts as not handled here.
    return m_windowController && m_windowController->performKeyEquivalent(event);
}

// The result says whether the item is enabled. The title is rewritten for the three toggles only
// and names what the command would do next, from the same flags that showHideGrid, showHideGuides
// and showHideRulers read, so a change of key or sense must be made in both places.
bool ZVView::validateMenuItem(int tag, QString* title) const
{
    ZVViewDocument* document = m_windowController ? m_windowController->viewDocument() : nullptr;
    // A caller that only wants the enabled state may pass a null title.
    auto setTitle = [title](const QString& text) {
        if (title)
            *title = text;
    };
    switch (tag) {
    case ZoomInTag:
        return ZVZoomLevels::canZoomInView(*this);
    case ZoomOutTag:
        return ZVZoomLevels::canZoomOutView(*this);
    case RulersTag:
        setTitle(m_clipView && m_clipView->rulersVisible() ? ZVLocalizedString("Hide Rulers")
                                                            : ZVLocalizedString("Show Rulers"));
        // The title is set even when the item ends up disabled: rulers need a clip view that has a
        // scroll view.
        return m_clipView && m_clipView->hasScrollView();
    case GuidesTag:
        setTitle(document && document->rulersDictionaryValueForKey(kGuidesHiddenKey).toBool()
                     ? ZVLocalizedString("Show Guides")
                     : ZVLocalizedString("Hide Guides"));
        return true;
    case GridTag:
        setTitle(document && document->rulersDictionaryValueForKey(kGridVisibleKey).toBool()
                     ? ZVLocalizedString("Hide Grid")
                     : ZVLocalizedString("Show Grid"));
        return true;
    default:
        return true;
    }
}

// The context menu.

bool ZVView::wantsCanvasContextualMenuForEvent(const ZVViewEvent& event)
{
    // An active transform outranks the selected tool. menuForEvent tests in the same order, and
    // the two must agree on who owns the menu.
    if (m_windowController && m_windowController->transformIsActive())
        return true;
    ZVViewTool* tool = selectedTool();
    return tool && tool->wantsCanvasContextualMenuForEvent(event);
}

QMenu* ZVView::menuForEvent(const ZVViewEvent&)
{
    // This menu goes back without setContextualMenuObservers, so showing it does not set
    // m_contextualMenuShows from here.
    if (m_windowController && m_windowController->transformIsActive())
        return m_windowController->transformContextualMenu();
    ZVViewTool* tool = selectedTool();
    // No menu while a press is with the tool or the tool is busy, so that a menu cannot open in
    // the middle of its operation.
    if (m_mDownSentToTool || (tool && tool->isToolBusy()))
        return nullptr;
    // A tool that claims a menu has the last word: if it then returns null, the result is null and
    // the selection menu below is not tried.
    if (tool && tool->hasContextualMenuForView(*this)) {
        QMenu* menu = tool->contextualMenuForView(*this);
        if (menu)
            setContextualMenuObservers(menu);
        return menu;
    }
    IMMagickWand* model = magickWand();
    IMSelectionServices* selection = model ? model->selectionController() : nullptr;
    ZVViewToolsController* tools = collaborators().toolsController ? collaborators().toolsController() : nullptr;
    // The menu below acts on a selection, so it needs one, and it is withheld while the gradient
    // tool is the selected tool.
    const bool gradientSelected = tool && tools && tool == tools->gradientTool();
    if (!selection || !selection->hasSelection() || gradientSelected)
        return nullptr;

    // The view is the menu's QObject parent, so the menu is deleted with the view at the latest.
    auto* menu = new QMenu(QString(), this);
    // The actions copy these pointers, so a chosen item acts on the controller and document found
    // when the menu was built. Their null checks cover only a pointer that was null then; the
    // objects must outlive the menu.
    ZVViewWindowController* controller = m_windowController;
    ZVViewDocument* document = controller ? controller->viewDocument() : nullptr;
    auto add = [menu](const char* title, std::function<void()> action, std::optional<int> tag = {}) {
        QAction* item = menu->addAction(ZVLocalizedString(title));
        if (tag)
            item->setData(*tag);
        // The menu is the connection's context, so the connection ends with it. The action is
        // captured by value because the parameter is gone by the time an item is chosen.
        QObject::connect(item, &QAction::triggered, menu, [action] {
            if (action)
                action();
        });
    };
    add("Deselect", [controller] { if (controller) controller->editDeselect(); });
    add("Invert Selection", [controller] { if (controller) controller->editInvert(); });
    add("Refine Selection...", [document] { if (document) document->refineSelection(); });
    menu->addSeparator();
    // Copy and cut share one tag, so the tag cannot tell them apart; the captured action does.
    add("Layer via Copy", [controller] { if (controller) controller->layerViaCopy(); }, -1000);
    add("Layer via Cut", [controller] { if (controller) controller->layerViaCut(); }, -1000);
    menu->addSeparator();
    // The number goes both to the panel call and into the item's data. Keep the two equal here and
    // in the entries below that repeat theirs.
    add("Fill...", [document] { if (document) document->showFillPanel(3010); }, 3010);
    add("Stroke...", [document] { if (document) document->showStrokePanel(3015); }, 3015);
    menu->addSeparator();
    // The crop tool is looked up when the item is chosen, not when the menu is built; if there is
    // none, nothing happens.
    add("Crop", [tools] {
        if (ZVViewTool* crop = tools ? tools->cropTool() : nullptr)
            crop->_cropFromSelectionContextualMenu();
    });
    menu->addSeparator();
    add("Transform", [controller] { if (controller) controller->menu_edit_transform_begin(30000); }, 30000);
    add("Transform Selection", [controller] { if (controller) controller->menu_edit_transform_begin(30012); },
        30012);
    setContextualMenuObservers(menu);
    return menu;
}

// Follows one showing of a menu, so it must run before the menu opens or aboutToShow is missed.
// Each connection drops after its first signal, and a menu that is shown again needs another call.
void ZVView::setContextualMenuObservers(QMenu* menu)
{
    // The cursor comes back after the menu, whether an item was chosen or not.
    connect(menu, &QMenu::aboutToShow, this, [this] { m_contextualMenuShows = true; }, Qt::SingleShotConnection);
    connect(menu, &QMenu::triggered, this, [this] { updateCursor(); }, Qt::SingleShotConnection);
    connect(menu, &QMenu::aboutToHide, this, [this] {
        updateCursor();
        m_contextualMenuShows = false;
    }, Qt::SingleShotConnection);
}

// Drag and drop: the delegate's answer, or the refusal.

int ZVView::draggingEntered(const QVariant& info)
{
    // Zero stands for two cases, no delegate and a delegate whose optional answer is empty.
    // answerDrag turns it into an ignored event.
    return m_dragDelegate ? m_dragDelegate->draggingEntered(info).value_or(0) : 0;
}

int ZVView::draggingUpdated(const QVariant& info)
{
    return m_dragDelegate ? m_dragDelegate->draggingUpdated(info).value_or(0) : 0;
}

bool ZVView::wantsPeriodicDraggingUpdates()
{
    return m_dragDelegate ? m_dragDelegate->wantsPeriodicDraggingUpdates().value_or(false) : false;
}

void ZVView::draggingEnded(const QVariant& info)
{
    if (m_dragDelegate)
        m_dragDelegate->draggingEnded(info);
}

void ZVView::draggingExited(const QVariant& info)
{
    if (m_dragDelegate)
        m_dragDelegate->draggingExited(info);
}

bool ZVView::prepareForDragOperation(const QVariant& info)
{
    // False, also the result without a delegate, makes dropEvent skip performDragOperation.
    return m_dragDelegate ? m_dragDelegate->prepareForDragOperation(info).value_or(false) : false;
}

bool ZVView::performDragOperation(const QVariant& info)
{
    return m_dragDelegate ? m_dragDelegate->performDragOperation(info).value_or(false) : false;
}

void ZVView::concludeDragOperation(const QVariant& info)
{
    if (m_dragDelegate)
        m_dragDelegate->concludeDragOperation(info);
}

namespace {

// Takes the common base class, so enter, move and drop events all pass through here. The mime data
// is borrowed from the event, so a delegate must not keep the pointer after the call.
QVariant draggingInfo(const ZVView& view, const QDropEvent& event)
{
    ZVViewDraggingInfo info;
    info.pasteboard = event.mimeData();
    info.locationInView = view.viewPointFromWidgetPoint(event.position());
    info.proposedAction = event.proposedAction();
    info.sourceOperationMask = event.possibleActions();
    info.modifiers = event.modifiers();
    return QVariant::fromValue(info);
}

// The delegate answers 0 (none) or 1 (copy).
void answerDrag(QDragMoveEvent& event, int operation)
{
    // Copy is the one action taken: a source that offers only a move is refused even if the
    // delegate answers 1.
    if (operation != 0 && event.possibleActions().testFlag(Qt::CopyAction)) {
        // Set before accept(), since the source may have proposed another action and
        // acceptProposedAction() would bring that one back.
        event.setDropAction(Qt::CopyAction);
        event.accept();
    } else {
        event.ignore();
    }
}

} // namespace

void ZVView::dragEnterEvent(QDragEnterEvent* event)
{
    answerDrag(*event, draggingEntered(draggingInfo(*this, *event)));
}

void ZVView::dragMoveEvent(QDragMoveEvent* event)
{
    answerDrag(*event, draggingUpdated(draggingInfo(*this, *event)));
}

void ZVView::dragLeaveEvent(QDragLeaveEvent* event)
{
    // Qt's leave event carries neither position nor data, so the delegate gets a default value
    // with a null pasteboard.
    draggingExited(QVariant::fromValue(ZVViewDraggingInfo()));
    event->accept();
}

void ZVView::dropEvent(QDropEvent* event)
{
    const QVariant info = draggingInfo(*this, *event);
    // The delegate must agree to prepare before it is asked to perform; a refusal at either step
    // ignores the drop.
    const bool dropped = prepareForDragOperation(info) && performDragOperation(info);
    if (dropped) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        concludeDragOperation(info);
    } else {
        event->ignore();
    }
    // Runs after a successful and a refused drop alike, while concludeDragOperation follows
    // success only. A drag that leaves the canvas gets draggingExited instead.
    draggingEnded(info);
}

// Window notifications, forwarded by the window controller.

void ZVView::windowDidBecomeKey()
{
    // Clears the window that windowDidResignKey may have remembered.
    if (const auto& application = collaborators().application)
        application->setLastDocumentKeyWindow(nullptr);
    if (m_viewInterfaceController)
        m_viewInterfaceController->windowDidBecomeKey();
}

void ZVView::windowDidResignKey()
{
    // This window is remembered only when the key window at this moment is of the browser class; a
    // switch to another kind of window leaves the stored one as it was.
    if (const auto& application = collaborators().application;
        application && application->keyWindowClassName() == QLatin1String("ZVBrowserBrowserWindow"))
        application->setLastDocumentKeyWindow(window());
    // A pending text operation is finished before the interface controller hears of the change.
    if (m_windowController)
        m_windowController->finalizeTextOperationIfNeeded();
    if (m_viewInterfaceController)
        m_viewInterfaceController->windowDidResignKey();
}

void ZVView::windowDidBecomeMain()
{
    if (m_viewInterfaceController)
        m_viewInterfaceController->windowDidBecomeMain();
}

void ZVView::windowDidResignMain()
{
    if (m_viewInterfaceController)
        m_viewInterfaceController->windowDidResignMain();
}

void ZVView::windowDidMove()
{
    if (m_viewInterfaceController)
        m_viewInterfaceController->windowDidMove();
}

void ZVView::_removeRulersClientView()
{
    if (!m_clipView)
        return;
    // Either ruler may be missing. Both the view and the document are cleared, so that a ruler is
    // left pointing at neither.
    for (ZVViewRuler* ruler : {m_clipView->horizontalRuler(), m_clipView->verticalRuler()}) {
        if (ruler) {
            ruler->setClientView(nullptr);
            ruler->setCurrentDocument(nullptr);
        }
    }
}

bool ZVView::hasCropInProgress() const
{
    // The crop is recognised by its delegate's name in the interface controller, not by the
    // selected tool.
    return m_viewInterfaceController && m_viewInterfaceController->hasDelegateWithName(cropOperationName);
}
