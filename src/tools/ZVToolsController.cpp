/*
 * Builds the palette's tools once, keeps one of them selected and carries each switch through to
 * the canvas, the options page and observers. A static table links tag, class, key and options
 * page, and tools are then found by class name. Clicks, keys and temporary holds all end in
 * changeToolTo, which selects the tool, shows its options if asked and posts a notification. A
 * temporary switch also remembers the earlier tool and the class that may give it back. The main
 * canvas is followed separately through setMainView, which tells the tools before and after its
 * window controller changes.
 */
#include "tools/ZVToolsController.h"

#include "app/ZVApplication.h"
#include "app/ZVPalettesController.h"
#include "controls/UmbraPanel.h"
#include "model/IMMagickWand.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "tools/ZVHandTool.h"
#include "tools/ZVKeyboardState.h"
#include "tools/ZVEllipticalSelectionTool.h"
#include "tools/ZVLassoTool.h"
#include "tools/ZVMagickWand.h"
#include "tools/ZVPlaceholderTool.h"
#include "tools/ZVToolAnimator.h"
#include "tools/ZVToolEventTracker.h"
#include "tools/ZVToolsMatrix.h"
#include "tools/ZVViewShortcutsTracker.h"
#include "tools/ZVZoomTool.h"
#include "window/ZVViewInterfaceOperation.h"

#include <QApplication>
#include <QWindow>
#include <QStackedWidget>

namespace {

// A null slot means no controller exists yet, so exists() can answer without making one, and a
// reset slot is filled again by the next sharedInstance().
std::unique_ptr<ZVToolsController>& sharedSlot()
{
    static std::unique_ptr<ZVToolsController> instance;
    return instance;
}

// The makers the executable installed, by class name.
std::map<QString, ZVToolsController::ToolMaker>& installedToolMakers()
{
    // Kept outside the controller, so installed makers outlive resetSharedInstance() and serve the
    // next instance too.
    static std::map<QString, ZVToolsController::ToolMaker> makers;
    return makers;
}

// A marquee with its settings in place.
template <class Tool>
std::unique_ptr<ZVTool> madeAwake(std::unique_ptr<Tool> tool)
{
    tool->awakeFromNib();
    return tool;
}

// The tools of this folder, used when no maker of the class is installed.
ZVToolsController::ToolMaker ownToolMaker(const QString& className)
{
    if (className == ZVZoomTool::staticClassName)
        return [](ZVToolsController&) { return std::make_unique<ZVZoomTool>(); };
    if (className == ZVRectangularSelectionTool::staticClassName)
        return [](ZVToolsController&) { return madeAwake(std::make_unique<ZVRectangularSelectionTool>()); };
    if (className == ZVLassoTool::staticClassName)
        return [](ZVToolsController& controller) {
            // The lasso has its controller before awakeFromNib runs. The tools made through
            // madeAwake get theirs only afterwards, from buildTools.
            auto lasso = std::make_unique<ZVLassoTool>();
            lasso->setToolsController(&controller);
            lasso->awakeFromNib();
            return lasso;
        };
    if (className == ZVEllipticalSelectionTool::staticClassName)
        return [](ZVToolsController&) { return madeAwake(std::make_unique<ZVEllipticalSelectionTool>()); };
    if (className == ZVMagickWand::staticClassName)
        return [](ZVToolsController&) { return madeAwake(std::make_unique<ZVMagickWand>()); };
    if (className == ZVHandTool::staticClassName) {
        return [](ZVToolsController& controller) -> std::unique_ptr<ZVTool> {
            // The hand is built around the real zoom tool, so ZVZoomTool must come earlier in
            // toolListOrder. When only a zoom placeholder is there, the cast gives null and the
            // hand becomes a placeholder as well.
            auto* zoom = dynamic_cast<ZVZoomTool*>(controller.toolOfClass(ZVZoomTool::staticClassName));
            if (!zoom)
                return nullptr;
            return std::make_unique<ZVHandTool>(*zoom);
        };
    }
    // An empty maker is a valid answer: makeTool then builds a placeholder for the class.
    return {};
}

// The tools list's fixed order, which the palette's order is not.
const char* const toolListOrder[] = {
    "ZVZoomTool",     "ZVHandTool",        "ZVMoveTool",        "ZVLassoTool",
    "ZVBrushTool",    "ZVRectangularSelectionTool", "ZVEyeDropperTool", "ZVEllipticalSelectionTool",
    "ZVMagickWand",   "ZVCropTool",        "ZVEraserTool",      "ZVTextTool",
    "ZVPencilTool",   "ZVPaintBucketTool", "ZVGradientTool",    "ZVCloneStampTool",
    "ZVBlurTool",     "ZVSharpenTool",     "ZVSliceTool",
};

} // namespace

// The palette's cells: tag, class, key, US key code, options tab, and what a
// placeholder of the class answers.
const std::vector<ZVToolsController::PaletteTool>& ZVToolsController::paletteTools()
{
    // Keys are written in lower case because the lookup lowers the typed character first. Every
    // class in toolListOrder needs an entry here, as buildTools dereferences what it finds.
    static const std::vector<PaletteTool> table = {
        {1, rectangularSelectionToolClass, QStringLiteral("m"), 46, QStringLiteral("rectangularselection"), "The rectangular selection", {},
         false},
        {0, QStringLiteral("ZVEllipticalSelectionTool"), {}, 0, QStringLiteral("ellipticaltool"),
         "The elliptical selection", rectangularSelectionToolClass, false},
        {2, moveToolClass, QStringLiteral("v"), 9, QStringLiteral("move"), "The move tool", {}, false},
        {3, lassoToolClass, QStringLiteral("l"), 37, QStringLiteral("lasso"), "The lasso", {}, false},
        {4, QStringLiteral("ZVMagickWand"), QStringLiteral("w"), 13, QStringLiteral("wand"), "The magic wand", {}, false},
        {5, cropToolClass, QStringLiteral("c"), 8, QStringLiteral("crop"), "The crop tool", {}, false},
        {6, QStringLiteral("ZVSliceTool"), QStringLiteral("k"), 40, QStringLiteral("slice"), "The slice tool", {}, false},
        {7, QStringLiteral("ZVCloneStampTool"), QStringLiteral("s"), 1, QStringLiteral("clonestamp"), "The clone stamp",
         {}, false},
        {8, QStringLiteral("ZVPencilTool"), QStringLiteral("p"), 35, QStringLiteral("pencil"), "The pencil", {}, true},
        {9, eraserToolClass, QStringLiteral("e"), 14, QStringLiteral("eraser"), "The eraser", {}, false},
        {10, QStringLiteral("ZVBrushTool"), QStringLiteral("b"), 11, QStringLiteral("brush"), "The brush", {}, true},
        {11, gradientToolClass, QStringLiteral("g"), 5, QStringLiteral("gradient"), "The gradient tool", {}, true},
        {12, QStringLiteral("ZVPaintBucketTool"), QStringLiteral("n"), 45, QStringLiteral("bucket"), "The paint bucket",
         {}, true},
        {13, QStringLiteral("ZVBlurTool"), QStringLiteral("r"), 15, QStringLiteral("blur"), "The blur tool", {}, false},
        {14, QStringLiteral("ZVSharpenTool"), QStringLiteral("o"), 31, QStringLiteral("sharpen"), "The sharpen tool", {},
         false},
        {15, eyeDropperToolClass, QStringLiteral("i"), 34, QStringLiteral("eyedropper"), "The eyedropper", {}, false},
        {16, QStringLiteral("ZVTextTool"), QStringLiteral("t"), 17, QStringLiteral("texttool"), "The text tool", {},
         false},
        {17, ZVHandTool::staticClassName, QStringLiteral("h"), 4, QStringLiteral("hand"), "The hand tool", {}, false},
        {18, ZVZoomTool::staticClassName, QStringLiteral("z"), 6, QStringLiteral("zoom"), "The zoom tool", {}, false},
    };
    return table;
}

const ZVToolsController::PaletteTool* ZVToolsController::paletteToolOfClass(const QString& className)
{
    for (const PaletteTool& entry : paletteTools())
        if (entry.className == className)
            return &entry;
    return nullptr;
}

QString ZVToolsController::toolClassFromTag(int tag)
{
    // Tag 0 stands for no cell, although the elliptical selection's entry carries it. That tool is
    // therefore reached by class name, not by tag.
    if (tag <= 0)
        return {};
    for (const PaletteTool& entry : paletteTools())
        if (entry.tag == tag)
            return entry.className;
    return {};
}

int ZVToolsController::tagFromToolClass(const QString& className)
{
    for (const PaletteTool& entry : paletteTools())
        if (entry.className == className)
            return entry.tag;
    // The answer for an unknown class is the same 0 as for the elliptical selection;
    // selectCellWithTag ignores both.
    return 0;
}

// The shared instance.

bool ZVToolsController::exists() { return sharedSlot() != nullptr; }

ZVToolsController& ZVToolsController::sharedInstance()
{
    std::unique_ptr<ZVToolsController>& slot = sharedSlot();
    if (!slot) {
        // The slot is filled before the set-up calls below, so whatever they trigger can call
        // sharedInstance() and get this object. During the constructor the slot is still empty,
        // which is why tool makers are handed the controller as an argument.
        slot.reset(new ZVToolsController);
        ZVToolsController& made = *slot;
        made.awakeFromNib();
        made.activeWindowChanged();
        // The tool is normally selected already, so setSelectedTool returns early and this call
        // serves to post the tool-changed notification, which awakeFromNib does not do itself.
        if (made.m_selectedTool)
            made.changeToolTo(made.m_selectedTool->className(), true, false, true);
        made.registerKeys();
    }
    return *slot;
}

void ZVToolsController::resetSharedInstance() { sharedSlot().reset(); }

ZVToolsController::Services& ZVToolsController::services()
{
    static Services installed;
    return installed;
}

ZVToolsController::ZVToolsController()
{
    // The tools come first because the observers below lead to code that walks the tool list.
    buildTools();
    ZVKeyboardState::installIfNeeded();
    // Without a GUI application object there is no focus signal to follow, and the main canvas
    // changes only through setMainView. Passing this as context ends the connection together with
    // the controller.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::focusWindowChanged, this, [this] { activeWindowChanged(); });
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    m_fullScreenObserver = center.addObserver(ZVApplication::FullScreenModeChangedNotification, nullptr,
                                              [this](const platform::Notification&) { _fsModeChanged(); });
    m_paletteWillAppearObserver = center.addObserver(
        ZVPalettesController::PaletteWillAppearNotification, nullptr, [this](const platform::Notification& n) {
            // The notification's object is read as a pointer to a QString holding the palette's
            // name, so whoever posts it must pass exactly that or null.
            const auto* name = static_cast<const QString*>(n.object);
            if (name && *name == ZVPalettesController::ToolsPalette)
                toolsPaletteWillAppear();
        });
}

ZVToolsController::~ZVToolsController()
{
    // Both observers capture this, so they are removed before anything else and also on the early
    // return at exit.
    platform::NotificationCenter::defaultCenter().removeObserver(m_fullScreenObserver);
    platform::NotificationCenter::defaultCenter().removeObserver(m_paletteWillAppearObserver);
    // Widgets cannot outlive the application object; at exit the process keeps them.
    if (!QCoreApplication::instance()) {
        (void)m_toolAnimator.release();
        return;
    }
    m_toolAnimator.reset();
    delete m_toolsWindow.data();
    delete m_toolOptionsWindow.data();
    // A tab view placed in the options window was deleted with it, and the QPointer is null by
    // now. One that sits under another parent is left to that parent.
    if (m_tabView && !m_tabView->parent())
        delete m_tabView.data();
}

void ZVToolsController::setToolMaker(const QString& className, ToolMaker maker)
{
    ZV_ASSERT(paletteToolOfClass(className), "A tool maker must be for a class of the tools table.");
    ZV_ASSERT(!exists(), "Tool makers are installed before the tools controller is made.");
    if (!paletteToolOfClass(className))
        return;
    // A second maker for the same class replaces the first.
    if (maker)
        installedToolMakers()[className] = std::move(maker);
    else
        installedToolMakers().erase(className);
}

void ZVToolsController::removeAllToolMakers() { installedToolMakers().clear(); }

void ZVToolsController::buildTools()
{
    // Tools are added one at a time, so a maker can look up those before it through toolOfClass.
    // m_ownedTools holds ownership and m_toolList plain pointers in the same order; moving the
    // unique_ptr does not move the tool, so those pointers stay valid.
    for (const char* className : toolListOrder) {
        const PaletteTool* entry = paletteToolOfClass(QString::fromLatin1(className));
        ZV_ASSERT(entry, "Every tool of the list is in the tools table.");
        std::unique_ptr<ZVTool> tool = makeTool(*entry);
        tool->setToolsController(this);
        m_toolList.push_back(tool.get());
        m_ownedTools.push_back(std::move(tool));
    }
}

std::unique_ptr<ZVTool> ZVToolsController::makeTool(const PaletteTool& entry)
{
    const auto installed = installedToolMakers().find(entry.className);
    // An installed maker fully replaces the built-in one. If it answers null, the result is the
    // placeholder, not this folder's own tool.
    const ToolMaker maker = installed != installedToolMakers().end() ? installed->second : ownToolMaker(entry.className);
    std::unique_ptr<ZVTool> tool = maker ? maker(*this) : nullptr;
    // Looked up by class, a tool of another class would never be found.
    if (tool && !tool->isKindOfClass(entry.className)) {
        ZV_LOG(QStringLiteral("The maker of %1 made a %2; the placeholder stays.")
                   .arg(entry.className, tool->className()));
        tool.reset();
    }
    if (tool)
        return tool;
    auto placeholder = std::make_unique<ZVPlaceholderTool>(entry.className, entry.settingsIdentifier,
                                                           ZVLocalizedString(entry.title), entry.baseClassName);
    placeholder->setWantsAutoEyeDropperSwitch(entry.wantsAutoEyeDropperSwitch);
    // The elliptical selection has no key and so gets no icon letter.
    if (!entry.key.isEmpty())
        placeholder->setIconLetter(entry.key);
    return placeholder;
}

void ZVToolsController::registerKeys()
{
    // The order of registration; a later key of the same string would win.
    static const char order[] = "mvlcwpbsegnoritfhzk";
    // The letter f selects no tool; tryOtherKeys uses it for full screen. The loop also visits the
    // array's closing NUL, which matches no entry, since an empty key is not equal to a
    // one-character string.
    for (const char key : order) {
        if (key == 'f')
            continue;
        for (const PaletteTool& entry : paletteTools())
            if (entry.key == QLatin1Char(key))
                _toolKeyboard_addToolClass(entry.className, entry.key, entry.keyCode);
    }
}

void ZVToolsController::awakeFromNib()
{
    // This first call also makes the tab view and its "empty" page, which the switch to the tool's
    // options below relies on.
    toolOptionsTabView()->setFixedWidth(251);
    // A missing name, or one that no tool answers to, falls back to the move tool. That one is in
    // the fixed list, as a real tool or a placeholder, so the dereferences below have a tool.
    const QString saved = platform::UserDefaults::standardUserDefaults().stringForKey(selectedToolClassKey);
    ZVTool* tool = saved.isEmpty() ? nullptr : toolOfClass(saved);
    if (!tool)
        tool = toolOfClass(moveToolClass);
    setSelectedTool(tool, false);
    switchToolOptionsToTool(*tool);
    selectCellWithTag(tagFromToolClass(tool->className()));
    animateToTool(*tool);
}

// Tools.

ZVTool* ZVToolsController::selectedTool() { return m_selectedTool; }

ZVViewTool* ZVToolsController::gradientTool() { return toolOfClass(gradientToolClass); }

ZVViewTool* ZVToolsController::cropTool() { return toolOfClass(cropToolClass); }

ZVViewTool* ZVToolsController::handTool() { return toolOfClass(ZVHandTool::staticClassName); }

// Asks the hand for its cursor without selecting it.
ZVViewCursor ZVToolsController::handToolCursorForView(ZVView& view)
{
    if (ZVTool* hand = toolOfClass(ZVHandTool::staticClassName))
        return hand->cursorForView(view);
    return std::nullopt;
}

ZVTool* ZVToolsController::toolOfClass(const QString& className) const
{
    if (className.isEmpty())
        return nullptr;
    // The first match wins and subclasses match too, so list order decides. The rectangular
    // selection stands before the elliptical one, whose table entry names it as base class; a
    // lookup of the rectangle must not end at the ellipse.
    for (ZVTool* tool : m_toolList)
        if (tool->isKindOfClass(className))
            return tool;
    return nullptr;
}

void ZVToolsController::selectCellWithTag(int tag)
{
    // The palette allows no empty selection.
    if (toolClassFromTag(tag).isEmpty())
        return;
    // The tag is remembered even when no matrix exists, so it, and not the matrix, is what
    // restoreOldToolFromHand compares.
    m_selectedCellTag = tag;
    int row = 0;
    int column = 0;
    if (m_toolsMatrix && m_toolsMatrix->getRowOfCellWithTag(tag, &row, &column))
        m_toolsMatrix->selectCellAtRow(row, column);
}

void ZVToolsController::setSelectedTool(ZVTool* tool, bool sendDeactivate)
{
    // Choosing the selected tool again does not deactivate and reactivate it, and a null tool
    // leaves the selection alone.
    if (!tool || tool == m_selectedTool)
        return;
    ZVTool* old = m_selectedTool;
    // Runs while the move tool is still the selected one, before the canvas or either tool hears
    // of the switch.
    if (old && old->isKindOfClass(moveToolClass) && services().fixAutoselectLayer)
        services().fixAutoselectLayer();
    // The calls below may destroy the canvas or make another one the main canvas. The local
    // QPointer ensures that didChangeToolTo goes to the canvas that got willChangeToolTo, or to
    // none if it is gone.
    QPointer<ZVView> view = m_mainView;
    // The canvas ends a held mouse with the old tool.
    if (view)
        view->willChangeToolTo(tool);
    if (old && sendDeactivate)
        old->deactivate();
    // Changed between the two calls, so selectedTool() still answers the old tool during
    // deactivate and the new one during activate.
    m_selectedTool = tool;
    tool->activate();
    if (view)
        view->didChangeToolTo(tool);
}

void ZVToolsController::changeToolTo(const QString& className, bool updateToolOptions, bool animate,
                                     bool sendDeactivate)
{
    // An unknown class ends here with no switch and no notification. A known one posts the
    // notification even if it was selected already, which the key-mode toggle in
    // wantsToHandleKeyEvent uses to refresh the interface.
    ZVTool* tool = toolFromClass(className);
    if (!tool)
        return;
    setSelectedTool(tool, sendDeactivate);
    if (updateToolOptions) {
        if (animate)
            animateToTool(*tool);
        switchToolOptionsToTool(*tool);
    }
    toolChanged();
}

void ZVToolsController::changeTool(int cellTag)
{
    // Tag 17 gives ZVHandTool, moves the cell and switches. Tag 0 or 19 gives an empty name, and
    // neither the cell nor the tool changes.
    const QString className = toolClassFromTag(cellTag);
    if (className.isEmpty())
        return;
    selectCellWithTag(cellTag);
    changeToolTo(className);
}

void ZVToolsController::switchToToolAndUpdateInterface(const QString& className)
{
    // For the elliptical selection the tag is 0, so the palette's cell stays where it was while
    // the tool still changes.
    selectCellWithTag(tagFromToolClass(className));
    changeToolTo(className, true, true);
}

void ZVToolsController::toolChanged()
{
    platform::NotificationCenter::defaultCenter().postNotification(toolChangedNotificationName, this);
}

// Keys.

void ZVToolsController::_toolKeyboard_addToolClass(const QString& className, const QString& key, int keyCode)
{
    if (className.isEmpty())
        return;
    // Each tool is stored twice: the hand under "h" and under "KEY_CODE_MARKER4". Without the
    // marker, typing the digit 4 would find the hand by its key code. The remainder keeps the
    // number within 16 bits, the range of the table's key codes.
    m_keyboardMap[key] = className;
    m_keyboardMap[keyCodeMarker + QString::number(keyCode % 65536)] = className;
}

namespace {
// The typed character for Latin layouts, the key's position for the others.
std::optional<QChar> lowerCasedFirstCharacter(const ZVViewEvent& event)
{
    // Some key events carry no characters, and at(0) needs at least one. Lowering the text makes
    // "H" and "h" the same key.
    if (event.characters.isEmpty())
        return {};
    return event.characters.toLower().at(0);
}
} // namespace

QString ZVToolsController::_toolKeyboard_toolClassStringForEvent(const ZVViewEvent& event) const
{
    if (event.type != ZVViewEvent::Type::KeyDown && event.type != ZVViewEvent::Type::KeyUp)
        return {};
    const std::optional<QChar> first = lowerCasedFirstCharacter(event);
    if (!first)
        return {};
    // On a Cyrillic layout the key with code 4 types U+0440, which is 1088 and above 255, so
    // "KEY_CODE_MARKER4" is looked up and the hand is found. A character such as é (233) is looked
    // up as itself and finds no tool.
    const QString key = first->unicode() <= 255 ? QString(*first) : keyCodeMarker + QString::number(event.keyCode);
    const auto it = m_keyboardMap.find(key);
    return it == m_keyboardMap.end() ? QString() : it->second;
}

bool ZVToolsController::_toolKeyboard_isEvent(const ZVViewEvent& event, const QString& plainKey, quint16 keyCode)
{
    const std::optional<QChar> first = lowerCasedFirstCharacter(event);
    if (!first)
        return false;
    // Up to 255 the typed character alone decides, and the key code is not consulted. A layout
    // that types "q" at position 7 therefore does not trigger the "x" command.
    if (first->unicode() <= 255)
        return !plainKey.isEmpty() && *first == plainKey.toLower().at(0);
    return event.keyCode == keyCode;
}

bool ZVToolsController::isAnyGuideMoving() const
{
    if (services().moveToolIsMovingGuide && services().moveToolIsMovingGuide())
        return true;
    return m_mainView && m_mainView->isMovingGuide();
}

void ZVToolsController::presentStandardTextLayerError()
{
    if (services().beep)
        services().beep();
    else
        QApplication::beep();
}

bool ZVToolsController::wantsToHandleKeyEvent(const ZVViewEvent& event)
{
    // An event with any of bits 18 to 20 set is refused before any lookup, for tool letters and
    // the other keys alike. The remaining flag bits do not matter here.
    if (event.modifierFlags & 0x1c0000)
        return false;
    const QString className = _toolKeyboard_toolClassStringForEvent(event);
    // During a guide drag tool letters go to tryOtherKeys, which knows none of them and answers
    // false, so the tool cannot change under the drag. The keys x, d, q and f still work.
    if (className.isEmpty() || isAnyGuideMoving())
        return tryOtherKeys(event);

    // A mode toggle is held back while the tool has the mouse or is busy, so the mode does not
    // change in the middle of a drag.
    const bool mouseHeld = m_mainView && m_mainView->mouseDownSentToTool();
    for (const QString& toggling : {lassoToolClass, rectangularSelectionToolClass, eraserToolClass}) {
        ZVTool* tool = toolOfClass(toggling);
        // Only the key of the tool already selected toggles its mode. With the elliptical
        // selection active, "m" finds the rectangle, which is not the selected tool, so nothing
        // toggles and the code below switches to the rectangle.
        if (className != toggling || !tool || tool != m_selectedTool || mouseHeld || m_selectedTool->isToolBusy())
            continue;
        tool->toggleKeyMode();
        changeToolTo(className, true, true);
    }
    // The key is still consumed when its tool is already selected, whether or not a toggle took
    // place.
    if (m_selectedTool && m_selectedTool->className() == className)
        return true;
    selectCellWithTag(tagFromToolClass(className));
    changeToolTo(className, true, true);
    return true;
}

bool ZVToolsController::tryOtherKeys(const ZVViewEvent& event)
{
    // Does nothing without a main canvas or an installed tip collaborator, so callers need no
    // check of their own.
    const auto tip = [this](const char* text) {
        if (m_mainView && ZVView::collaborators().startActionTip)
            ZVView::collaborators().startActionTip(*m_mainView, ZVLocalizedString(text));
    };
    // The x and d keys are consumed even when their service is empty. The q and f keys answer
    // false when they cannot act, which leaves the event to the caller.
    if (_toolKeyboard_isEvent(event, QStringLiteral("x"), 7)) {
        if (services().switchColors)
            services().switchColors();
        tip("Switch Colors");
        return true;
    }
    if (_toolKeyboard_isEvent(event, QStringLiteral("d"), 2)) {
        tip("Default Colors");
        if (services().defaultColors)
            services().defaultColors();
        return true;
    }
    if (_toolKeyboard_isEvent(event, QStringLiteral("q"), 12)) {
        ZVViewWindowController* controller = currentWindowController();
        if (!controller || !services().toggleQuickMask)
            return false;
        services().toggleQuickMask(*controller);
        return true;
    }
    if (_toolKeyboard_isEvent(event, QStringLiteral("f"), 3)) {
        if (!m_mainView || !m_mainView->canToggleFullScreen() || !services().switchFullScreenMode)
            return false;
        services().switchFullScreenMode();
        return true;
    }
    return false;
}

// Temporary tools.

bool ZVToolsController::saveCurrentToolAndSwitchTo(const QString& className)
{
    // Only one temporary switch can be open: a second would overwrite the tool to return to. The
    // class is checked here too, before any state changes, because changeToolTo does not report an
    // unknown one.
    if (m_oldTool || !m_selectedTool || !toolFromClass(className))
        return false;
    // Set before the switch, so observers of the tool-changed notification already see a temporary
    // tool and _selectedToolInToolsPalette still answers the old one.
    m_oldTool = m_selectedTool;
    if (className == moveToolClass && services().setMoveToolIgnoresCommandKey)
        services().setMoveToolIgnoresCommandKey(true);
    if (className == eyeDropperToolClass && services().addEyeDropperLoupeIfNeeded)
        services().addEyeDropperLoupeIfNeeded();
    // The options palette keeps the old tool's tab and the palette its cell.
    changeToolTo(className, false, false);
    // The owner's name is what a later restore must match, so the end of one shortcut cannot close
    // a switch that another opened.
    m_oldToolOwnerClass = className;
    return true;
}

bool ZVToolsController::saveCurrentToolAndSwitchToHand() { return saveCurrentToolAndSwitchTo(ZVHandTool::staticClassName); }

bool ZVToolsController::saveCurrentToolAndSwitchToMove() { return saveCurrentToolAndSwitchTo(moveToolClass); }

bool ZVToolsController::saveCurrentToolAndSwitchToEyeDropper() { return saveCurrentToolAndSwitchTo(eyeDropperToolClass); }

void ZVToolsController::forgetOldTool()
{
    // Cleared before posting, so observers find no temporary tool left.
    m_oldTool = nullptr;
    m_oldToolOwnerClass.clear();
    platform::NotificationCenter::defaultCenter().postNotification(restoredOldToolNotificationName, this);
}

bool ZVToolsController::restoreOldTool(const QString& ownerClassName)
{
    // If the hand opened the switch, a restore asked for by the move tool answers false and
    // changes nothing.
    if (!m_oldTool || m_oldToolOwnerClass != ownerClassName)
        return false;
    // The tool-changed notification goes out while m_oldTool is still set. Code that needs the end
    // of the temporary state must wait for the one forgetOldTool posts.
    changeToolTo(m_oldTool->className(), true, false);
    if (ownerClassName == moveToolClass && services().setMoveToolIgnoresCommandKey)
        services().setMoveToolIgnoresCommandKey(false);
    forgetOldTool();
    return true;
}

bool ZVToolsController::restoreOldToolFromMove() { return restoreOldTool(moveToolClass); }

bool ZVToolsController::restoreOldToolFromEyeDropper() { return restoreOldTool(eyeDropperToolClass); }

bool ZVToolsController::restoreOldToolFromHand()
{
    if (!m_oldTool || m_oldToolOwnerClass != ZVHandTool::staticClassName)
        return false;
    // Read before selectCellWithTag overwrites it. With the brush (tag 10) the temporary hand
    // leaves the cell at 10, so 10 equals 10 and nothing animates. Had the cell moved to 9, it
    // would go back to 10 with the enlarged icon.
    const int shownTag = m_selectedCellTag;
    const int oldTag = tagFromToolClass(m_oldTool->className());
    selectCellWithTag(oldTag);
    // The enlarged icon shows only when the palette's cell was changed meanwhile.
    changeToolTo(m_oldTool->className(), true, shownTag != oldTag);
    forgetOldTool();
    return true;
}

bool ZVToolsController::isHandToolActivatedWithShortcut() const
{
    // A hand chosen from the palette or by its key, with no temporary switch open, has no
    // m_oldTool and answers false.
    return m_oldTool && m_selectedTool && m_selectedTool->isKindOfClass(ZVHandTool::staticClassName);
}

bool ZVToolsController::isMoveToolActivatedWithShortcut() const
{
    return m_oldTool && m_selectedTool && m_selectedTool->isKindOfClass(moveToolClass);
}

bool ZVToolsController::isEyedropperActivatedWithShortcut() const
{
    return m_oldTool && m_selectedTool && m_selectedTool->isKindOfClass(eyeDropperToolClass);
}

// During a temporary switch this is the tool to come back to, not the one in use.
ZVTool* ZVToolsController::_selectedToolInToolsPalette() const { return m_oldTool ? m_oldTool : m_selectedTool; }

// Tool options.

QStackedWidget* ZVToolsController::toolOptionsTabView()
{
    // The view is made without a parent; until it is given one, the destructor has to delete it.
    // The blank page is entered in the map so that tools without settings have something to show.
    if (!m_tabView) {
        m_tabView = new QStackedWidget;
        auto* empty = new QWidget;
        m_tabView->addWidget(empty);
        m_tabPages[emptyTabIdentifier] = empty;
        m_shownTabIdentifier = emptyTabIdentifier;
    }
    return m_tabView;
}

void ZVToolsController::switchToolOptionsToTool(ZVTool& tool)
{
    QStackedWidget* tabs = toolOptionsTabView();
    if (!tool.hasSettingsView()) {
        const bool tabChanges = m_shownTabIdentifier != emptyTabIdentifier;
        tabs->setCurrentWidget(m_tabPages[emptyTabIdentifier]);
        m_shownTabIdentifier = emptyTabIdentifier;
        // The window leaves a taller page's height too.
        if (tabChanges && services().updateOptionsWindowWithCurrentSettingsSize)
            services().updateOptionsWindowWithCurrentSettingsSize();
        return;
    }
    // Saving comes before loading. When the same page is shown again, loading first would replace
    // the tool's current settings with the stored ones before they were saved.
    saveCurrentTabSettings(m_shownTabIdentifier);
    tool.loadSettingsFromPreferences();
    const QString identifier = tool.settingsIdentifier();
    const bool tabChanges = m_shownTabIdentifier != identifier;
    if (tabChanges) {
        // Only the first tool in list order with the outgoing identifier is told that its page is
        // leaving.
        for (ZVTool* each : m_toolList) {
            if (each->settingsIdentifier() == m_shownTabIdentifier) {
                each->willSwitchOffOptionsTabView();
                break;
            }
        }
    }
    // The reference points into the map, so assigning page also stores it for later visits;
    // inserting other entries into a std::map does not invalidate it. A tool that returns no view
    // gets a blank page, so it is not asked again.
    QWidget*& page = m_tabPages[identifier];
    if (!page) {
        page = tool.makeOptionsView();
        if (!page)
            page = new QWidget;
        tabs->addWidget(page);
    }
    tabs->setCurrentWidget(page);
    // Updated before the calls below, so a service that asks gradientOptionsSelected() gets the
    // answer for the new page.
    m_shownTabIdentifier = identifier;
    if (tabChanges && services().updateOptionsWindowWithCurrentSettingsSize)
        services().updateOptionsWindowWithCurrentSettingsSize();
    if (tabChanges)
        tool.didSwitchToOptionsTabView();
    // Asked for at each switch to this page, even when it was already showing.
    if (identifier == QLatin1String("eyedropper") && services().addEyeDropperLoupeIfNeeded)
        services().addEyeDropperLoupeIfNeeded();
}

void ZVToolsController::saveCurrentTabSettings(const QString& identifier)
{
    if (identifier.isEmpty() || identifier == emptyTabIdentifier)
        return;
    // Where tools share an identifier, the first in list order is the one that saves.
    for (ZVTool* tool : m_toolList) {
        if (tool->settingsIdentifier() == identifier) {
            tool->saveSettingsToPreferences();
            return;
        }
    }
}

void ZVToolsController::saveCurrentSelectedTabSettings()
{
    // Quitting during a temporary switch stores the tool underneath, so awakeFromNib does not
    // start with the temporary hand. With no tool, an empty name is stored, which awakeFromNib
    // takes as the move tool.
    ZVTool* palette = _selectedToolInToolsPalette();
    platform::UserDefaults::standardUserDefaults().setObject(palette ? palette->className() : QString(),
                                                             selectedToolClassKey);
    saveCurrentTabSettings(m_shownTabIdentifier);
}

bool ZVToolsController::gradientOptionsSelected() const { return m_shownTabIdentifier == QLatin1String("gradient"); }

// The main document window.

void ZVToolsController::activeWindowChanged()
{
    // There is no active window while another application has the focus, and the main canvas is
    // then kept.
    QWidget* window = QApplication::activeWindow();
    if (!window)
        return;
    // Palettes and other windows without a canvas leave the main window as it is.
    ZVView* view = window->findChild<ZVView*>();
    if (view && view != m_mainView)
        setMainView(view);
}

void ZVToolsController::setMainView(ZVView* view)
{
    ZVViewWindowController* controller = view ? view->windowController() : nullptr;
    // Compares window controllers, not canvases: moving to another canvas of the same controller
    // updates m_mainView but sends the tools no document change. A canvas without a controller is
    // treated like null and always counts as a change.
    const bool changes = !controller || controller != m_mainWindowController;
    // Sent while m_mainView is still the outgoing canvas, so tools can finish their work on it.
    if (changes)
        _notifyToolsAboutDocumentWillChange();
    // The canvas may be half destroyed here: only the connection is touched.
    disconnect(m_mainViewDestroyed);
    if (controller) {
        m_mainView = view;
        m_mainWindowController = controller;
        // m_mainWindowController is a plain pointer that does not clear itself, so the canvas's
        // destruction has to reset it through this call.
        m_mainViewDestroyed = connect(view, &QObject::destroyed, this, [this] { setMainView(nullptr); });
    } else {
        m_mainView = nullptr;
        m_mainWindowController = nullptr;
    }
    // The buttons show 1 for quick mask; a controller without a wand counts as standard mode, 0.
    if (controller)
        setMaskModeMatrixToTag(controller->magickWand() && controller->magickWand()->isQuickMaskMode() ? 1 : 0);
    // Runs after m_mainView is set, so the crop tool's activation and the canvas's change calls
    // concern the new canvas.
    if (controller && view->hasCropInProgress())
        switchToToolAndUpdateInterface(cropToolClass);
    if (changes)
        _notifyToolsAboutDocumentChanged();
}

ZVViewWindowController* ZVToolsController::currentWindowController() const
{
    // The canvas is asked each time, so the answer follows the canvas and not the pointer stored
    // for comparison.
    return m_mainView ? m_mainView->windowController() : nullptr;
}

ZVViewDocument* ZVToolsController::currentDocument() const
{
    ZVViewWindowController* controller = currentWindowController();
    return controller ? controller->viewDocument() : nullptr;
}

void ZVToolsController::_notifyToolsAboutDocumentWillChange()
{
    for (ZVTool* tool : m_toolList)
        tool->documentWillChange();
}

void ZVToolsController::_notifyToolsAboutDocumentChanged()
{
    for (ZVTool* tool : m_toolList)
        tool->documentChanged();
}

void ZVToolsController::updateZoomSliderWithView(ZVView& view)
{
    if (ZVZoomTool* zoom = tool<ZVZoomTool>())
        zoom->updateZoomSliderWithView(view);
}

void addToolsCollaborators(ZVViewCollaborators& collaborators)
{
    // The controller is made when a canvas first asks for it, not here, which leaves time to
    // install tool makers after this call.
    collaborators.toolsController = []() -> ZVViewToolsController* { return &ZVToolsController::sharedInstance(); };
    // Each call makes a new tracker, since a tracker keeps the one canvas it serves.
    collaborators.makeToolEventTracker = [] { return std::make_shared<ZVToolEventTracker>(); };
    collaborators.makeViewShortcutsTracker = [] { return std::make_shared<ZVViewShortcutsTracker>(); };
    // An operation whose tool switch was called off brings its own tool back.
    ZVViewInterfaceOperation::restoreDefaultToolHook() = [](ZVViewTool* tool) {
        // A null tool, or one that is not a ZVTool, fails the cast and leaves the selection as it
        // is.
        if (const auto* own = dynamic_cast<const ZVTool*>(tool))
            ZVToolsController::sharedInstance().switchToToolAndUpdateInterface(own->className());
    };
}
