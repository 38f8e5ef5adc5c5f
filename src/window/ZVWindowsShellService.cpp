/*
 * Routes the shell's requests to the current document's window controller and, from there, to its
 * canvas. Nearly everything starts from mainController(), looked up afresh on each call, so no
 * window is remembered between calls. When that lookup gives null, commands do nothing and
 * questions get a negative or empty answer.
 */
#include "window/ZVWindowsShellService.h"

#include "app/ZVApplication.h"
#include "document/ZVDocument.h"
#include "platform/KeyCodes.h"
#include "render/ZVView.h"
#include "window/ZVDocumentScrollView.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVRulerView.h"

#include <QHash>
#include <QKeyEvent>

#include <functional>

ZVDrawWindowController* ZVWindowsShellService::mainController()
{
    // Either cast gives null when there is no current document or the object is of another class,
    // so callers have a single null check to make.
    auto* document = dynamic_cast<ZVDocument*>(ZVApplication::currentDocument());
    auto* controller = document ? dynamic_cast<ZVDrawWindowController*>(document->mainWindowController()) : nullptr;
    return controller && controller->isWindowLoaded() ? controller : nullptr;
}

ZVView* ZVWindowsShellService::mainCanvas()
{
    ZVDrawWindowController* controller = mainController();
    return controller ? controller->view() : nullptr;
}

void ZVWindowsShellService::perform(const QString& command, int tag)
{
    using WindowCommand = std::function<void(ZVDrawWindowController&)>;
    // Built once, on the first call. The lambdas capture nothing and get the controller as an
    // argument, so the table stays valid as documents open and close.
    static const QHash<QString, WindowCommand> windowCommands = {
        {QStringLiteral("copy:"), [](ZVDrawWindowController& c) { c.copy(); }},
        {QStringLiteral("cut:"), [](ZVDrawWindowController& c) { c.cut(); }},
        {QStringLiteral("paste:"), [](ZVDrawWindowController& c) { c.paste(); }},
        {QStringLiteral("delete:"), [](ZVDrawWindowController& c) { c.delete_(); }},
        {QStringLiteral("selectAll:"), [](ZVDrawWindowController& c) { c.selectAll(); }},
        {QStringLiteral("editDeselect:"), [](ZVDrawWindowController& c) { c.editDeselect(); }},
        {QStringLiteral("editInvert:"), [](ZVDrawWindowController& c) { c.editInvert(); }},
        {QStringLiteral("reselect:"), [](ZVDrawWindowController& c) { c.reselect(); }},
        {QStringLiteral("loadSelection:"), [](ZVDrawWindowController& c) { c.loadSelection(); }},
        {QStringLiteral("toggleQuickMask:"), [](ZVDrawWindowController& c) { c.toggleQuickMask(); }},
        {QStringLiteral("image_trim:"), [](ZVDrawWindowController& c) { c.image_trim(); }},
        {QStringLiteral("image_revealAll:"), [](ZVDrawWindowController& c) { c.image_revealAll(); }},
    };
    using CanvasCommand = std::function<void(ZVView&)>;
    static const QHash<QString, CanvasCommand> canvasCommands = {
        {QStringLiteral("zoomIn:"), [](ZVView& v) { v.zoomIn(); }},
        {QStringLiteral("zoomOut:"), [](ZVView& v) { v.zoomOut(); }},
        {QStringLiteral("zoomActualSize:"), [](ZVView& v) { v.actualSize(); }},
        {QStringLiteral("showHideRulers:"), [](ZVView& v) { v.showHideRulers(); }},
        {QStringLiteral("showHideGuides:"), [](ZVView& v) { v.showHideGuides(); }},
        {QStringLiteral("showHideGrid:"), [](ZVView& v) { v.showHideGrid(); }},
    };
    // Canvas commands pass through this check too, since the canvas is reached through the
    // controller.
    ZVDrawWindowController* controller = mainController();
    if (!controller)
        return;
    // The Edit menu's transforms carry their type tag in the command.
    static const QString transformCommand = QStringLiteral("menu_edit_transform_begin:");
    if (command.startsWith(transformCommand)) {
        // The text after the prefix is the tag: "menu_edit_transform_begin:3" begins transform 3.
        // Text that isn't a number gives 0, and the tag argument is not used here.
        controller->menu_edit_transform_begin(command.mid(transformCommand.size()).toInt());
        return;
    }
    if (command == QLatin1String("file_sendTo:")) {
        controller->file_sendTo(tag);
        return;
    }
    // The window's table is searched first, so a name present in both would go to the window. An
    // unknown name falls through both lookups without effect.
    if (const auto found = windowCommands.find(command); found != windowCommands.end())
        found.value()(*controller);
    else if (const auto canvas = canvasCommands.find(command); canvas != canvasCommands.end() && controller->view())
        canvas.value()(*controller->view());
}

bool ZVWindowsShellService::validateMenuItem(int tag, QString* title, int parentTag)
{
    ZVDrawWindowController* controller = mainController();
    // The window's refusal is final: the canvas is asked only after the window agrees, and not at
    // all for Send To items, whose title therefore stays untouched here.
    if (!controller || !controller->validateMenuItem(tag, parentTag))
        return false;
    // The canvas's items are its View items, told apart by their tags alone.
    return parentTag == ZVDrawWindowController::SendToMenuTag || controller->view()->validateMenuItem(tag, title);
}

std::optional<bool> ZVWindowsShellService::isMenuItemChecked(int tag)
{
    // Stays empty, meaning no check state, unless the controller fills it in during validation.
    // The enabled answer that validateMenuItem returns is dropped.
    std::optional<bool> checked;
    if (ZVDrawWindowController* controller = mainController())
        controller->validateMenuItem(tag, 0, &checked);
    return checked;
}

bool ZVWindowsShellService::performKeyEquivalent(QWidget* receiver, const QKeyEvent& event)
{
    ZVDrawWindowController* controller = mainController();
    // The key must be a press aimed at a widget inside the main document's own window; keys typed
    // in another top-level window, such as a palette, are left to it.
    if (!controller || !receiver || receiver->window() != controller->window() || event.type() != QEvent::KeyPress)
        return false;
    ZVViewEvent key;
    key.type = ZVViewEvent::Type::KeyDown;
    key.modifierFlags = platform::KeyCodes::modifierFlagsFromQt(event.modifiers());
    // 0xffff stands in when the key has no Mac key code, so the event still goes on with its
    // characters and modifiers.
    key.keyCode = platform::KeyCodes::macKeyCodeForEvent(event).value_or(0xffff);
    key.characters = platform::KeyCodes::charactersIgnoringModifiers(event);
    key.isARepeat = event.isAutoRepeat();
    return controller->performKeyEquivalent(key);
}

void ZVWindowsShellService::finalizeTextOperationIfNeeded()
{
    if (ZVDrawWindowController* controller = mainController())
        controller->finalizeTextOperationIfNeeded();
}

void ZVWindowsShellService::setRulersUnitOfOpenDocuments(int unitCode)
{
    // Goes to the ruler class rather than through mainController(), so it doesn't depend on a main
    // window being loaded.
    ZVRulerView::setUnitOfOpenDocuments(unitCode);
}

void ZVWindowsShellService::setRulersNeedDisplay()
{
    const ZVView* view = mainCanvas();
    auto* controller = view ? dynamic_cast<ZVDrawWindowController*>(view->windowController()) : nullptr;
    ZVDocumentScrollView* scroll = controller ? controller->scrollView() : nullptr;
    // Hidden rulers are skipped, as is a canvas whose window controller is of another class or has
    // no scroll view.
    if (!scroll || !scroll->rulersVisible())
        return;
    // Either ruler may be null, so each is checked on its own.
    for (ZVRulerView* ruler : {scroll->horizontalRulerView(), scroll->verticalRulerView()}) {
        if (ruler)
            ruler->setNeedsDisplay();
    }
}
