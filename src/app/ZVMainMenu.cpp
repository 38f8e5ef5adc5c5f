/*
 * Builds the editor's menu bar, decides when an item is enabled and runs the command behind it.
 * Building enters a record for an action in m_items (who validates it, whether its service is
 * there, its callback and its key) and a tag on the action itself. Opening a menu validates its
 * items from those records, and a key press or a call by tag validates the one item before
 * triggering it. Either way the command then runs from the triggered handler, which looks the
 * record up again. Callbacks find the current document when they run, not when the menu is built.
 */
#include "app/ZVMainMenu.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVDocumentController.h"
#include "app/ZVShellServices.h"
#include "document/ZVDocument.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace {

// The tag lives on the action as a dynamic property, so actions that have no record in m_items can
// carry one too.
const char* const kTagProperty = "zvTag";
using Target = ZVMainMenu::Target;

ZVDocument* currentDocument()
{
    // The cast gives null both when there is no current document and when it is of another class,
    // so callers test the result before using it.
    return dynamic_cast<ZVDocument*>(ZVApplication::currentDocument());
}

template <class Service>
std::function<bool()> installed()
{
    // Returns a test and not its answer: validation calls it each time, so a service installed
    // after the menus are built still enables its items.
    return [] { return ZVShellService<Service>::installed() != nullptr; };
}

void performWindowCommand(const char* command)
{
    // Does not check that the service is installed. The items that end here carry windowsInstalled
    // as their availability test, which keeps them disabled without it; a new caller needs the
    // same test.
    ZVShellService<ZVShellWindows>::shared().perform(QString::fromLatin1(command));
}

} // namespace

ZVMainMenu::ZVMainMenu(QMenuBar* menuBar, ZVApplicationDelegate& delegate)
    : m_menuBar(menuBar), m_delegate(delegate)
{
    // Must come before the loop below, which walks the m_menus entries that build makes. That loop
    // already asks the delegate to validate items, so the delegate has to be able to answer while
    // this constructor runs.
    build(delegate);
    // The items whose titles validation sets get them now.
    for (const auto& [tag, menu] : m_menus) {
        if (menu)
            validateMenu(menu);
    }
    // Registered last, so the application is handed a menu that is built and validated.
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->setMainMenu(this);
}

ZVMainMenu::~ZVMainMenu()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    // Clears the registration only if it is still this menu, so a menu that took its place stays
    // registered.
    if (application && application->mainMenu() == this)
        application->setMainMenu(nullptr);
}

int ZVMainMenu::tagOfItem(const QAction* item)
{
    // An action that was never tagged has no such property and reads as 0, the same as a null
    // item, so 0 cannot serve as a real tag.
    return item ? item->property(kTagProperty).toInt() : 0;
}

void ZVMainMenu::setTagOfItem(QAction* item, int tag)
{
    if (item)
        item->setProperty(kTagProperty, tag);
}

// The menus. Titles and key equivalents are the editor's own; the tags are
// what validation and the shortcuts go by.
void ZVMainMenu::build(ZVApplicationDelegate& delegate)
{
    // The callbacks keep this pointer for as long as the actions live, so the delegate has to
    // outlive the menu.
    ZVApplicationDelegate* d = &delegate;
    const auto app = [] { return ZVApplication::sharedApplication(); };
    // Makes a callback from a command name. It captures the bare pointer, so the name must be a
    // string literal or live as long. The action goes along as the sender.
    const auto layerCommand = [d](const char* action) {
        return [d, action](QAction* sender) { d->performLayerCommand(QString::fromLatin1(action), sender); };
    };
    // These commands go to the delegate, unlike those of the free performWindowCommand above,
    // which go straight to the window service.
    const auto windowCommand = [d](const char* action) {
        return [d, action](QAction*) { d->performWindowCommand(QString::fromLatin1(action)); };
    };
    const auto layersInstalled = installed<ZVShellLayers>();
    const auto windowsInstalled = installed<ZVShellWindows>();
    const auto toolsInstalled = installed<ZVShellTools>();
    const auto sharingInstalled = installed<ZVShellSharing>();

    QMenu* application = addMenu(QStringLiteral("Zanvora"), 1000);
    addItem(application, 1001, ZVLocalizedString("About Zanvora"), {}, Target::Application,
            [d](QAction*) { d->showAboutPanel(); });
    application->addSeparator();
    addItem(application, 1002, ZVLocalizedString("Preferences..."), QKeySequence(Qt::CTRL | Qt::Key_Comma),
            Target::Delegate, [d](QAction*) { d->showPreferences(); });
    addItem(application, 1003, ZVLocalizedString("Check for Updates..."), {}, Target::Delegate,
            [d](QAction*) { d->ZVSU_checkForUpdatesNow(); });
    addItem(application, 1004, ZVLocalizedString("Welcome Screen"), {}, Target::Delegate,
            [d](QAction*) { d->showWelcomeScreen(); });
    application->addSeparator();
    addItem(application, 1006, ZVLocalizedString("Hide Zanvora"), QKeySequence(Qt::CTRL | Qt::Key_H),
            Target::Application, [](QAction*) {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    // showMinimized also shows a hidden window, so without this test windows that
                    // were closed or not yet opened would appear as minimized ones.
                    if (window->isVisible())
                        window->showMinimized();
                }
            });
    application->addSeparator();
    addItem(application, 1009, ZVLocalizedString("Quit Zanvora"), QKeySequence(Qt::CTRL | Qt::Key_Q),
            Target::Application, [app](QAction*) { app()->terminate(); });

    QMenu* file = addMenu(ZVLocalizedString("File"), 2000);
    addItem(file, 1100, ZVLocalizedString("New..."), QKeySequence(Qt::CTRL | Qt::Key_N), Target::Delegate,
            [d](QAction*) { d->newImage(); });
    addItem(file, 1101, ZVLocalizedString("New from Clipboard"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N),
            Target::Delegate, [d](QAction*) { d->newImageFromClipboard(); });
    addItem(file, 2001, ZVLocalizedString("Open..."), QKeySequence(Qt::CTRL | Qt::Key_O), Target::DocumentController,
            [](QAction*) {
                if (ZVDocumentController* controller = ZVDocumentController::sharedDocumentController())
                    controller->openDocument();
            });
    // The submenu belongs to the document controller. If there is no controller when the menus are
    // built, the File menu has no Open Recent entry at all.
    if (ZVDocumentController* controller = ZVDocumentController::sharedDocumentController()) {
        QMenu* recent = controller->recentDocumentsMenu();
        recent->setTitle(ZVLocalizedString("Open Recent"));
        QAction* item = file->addMenu(recent);
        setTagOfItem(item, 2002);
        // This action does not come from addItem, so its record is entered by hand. With no
        // availability test it is enabled whenever nothing modal is up, and with no callback a
        // trigger does nothing.
        m_items[item] = Item{Target::DocumentController, {}, {}, {}};
    }
    file->addSeparator();
    addItem(file, 2003, ZVLocalizedString("Close"), QKeySequence(Qt::CTRL | Qt::Key_W), Target::Document,
            [](QAction*) {
                if (ZVDocument* document = currentDocument()) {
                    // The answer arrives through the callback, which closes the document it is
                    // handed instead of asking for the current one again; the user may be in
                    // another document by then.
                    document->canCloseDocumentWithDelegate(
                        [](platform::Document* answered, bool shouldClose, void*) {
                            if (shouldClose)
                                answered->close();
                        },
                        nullptr);
                }
            });
    // Tags taken from ZVDocument are the values its validateMenuItem is called with, so the two
    // sides have to agree on them.
    addItem(file, ZVDocument::SaveMenuTag, ZVLocalizedString("Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
            Target::Document, [](QAction*) {
                if (ZVDocument* document = currentDocument())
                    document->saveDocument();
            });
    addItem(file, 2006, ZVLocalizedString("Save As..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
            Target::Document, [](QAction*) {
                if (ZVDocument* document = currentDocument())
                    document->saveDocumentAs();
            });
    addItem(file, 2008, ZVLocalizedString("Export..."), {}, Target::Document, [](QAction*) {
        if (ZVDocument* document = currentDocument())
            document->menu_file_export();
    });
    addItem(file, ZVDocument::ExportForWebMenuTag, ZVLocalizedString("Export for Web..."), {}, Target::Document,
            [](QAction*) {
                if (ZVDocument* document = currentDocument())
                    document->menu_ExportForWeb();
            });
    addItem(file, ZVDocument::RevertMenuTag, ZVLocalizedString("Revert to Saved"), {}, Target::Document,
            [](QAction*) {
                if (ZVDocument* document = currentDocument())
                    document->revertDocumentToSaved();
            });
    file->addSeparator();
    addItem(file, 2009, ZVLocalizedString("Import..."), {}, Target::Delegate, [d](QAction*) { d->import(); },
            sharingInstalled);
    // The document window hands each item's tag to its Send To controller.
    QMenu* sendTo = addSubmenu(file, ZVLocalizedString("Send To"), SendToTag, Target::Window, windowsInstalled);
    // One callback serves both items: it reads the tag from the action that was triggered, so a
    // further item here needs only its own tag.
    const auto sendToItem = [](QAction* item) {
        ZVShellService<ZVShellWindows>::shared().perform(QStringLiteral("file_sendTo:"), tagOfItem(item));
    };
    addItem(sendTo, SendToMailTag, ZVLocalizedString("Mail..."), {}, Target::Window, sendToItem, windowsInstalled);
    addItem(sendTo, SendToFlickrTag, ZVLocalizedString("Flickr..."), {}, Target::Window, sendToItem,
            windowsInstalled);
    // The document controller's command; the delegate enables it while the layers palette shows a document.
    addItem(file, ZVDocument::PageSetupMenuTag, ZVLocalizedString("Page Setup..."), {}, Target::Delegate,
            [](QAction*) {
                if (ZVDocumentController* controller = ZVDocumentController::sharedDocumentController())
                    controller->print_runPageSetupForActiveDocument();
            });
    addItem(file, ZVDocument::PrintMenuTag, ZVLocalizedString("Print..."), QKeySequence(Qt::CTRL | Qt::Key_P),
            Target::Document, [](QAction*) {
                if (ZVDocument* document = currentDocument())
                    document->printDocument();
            });

    QMenu* edit = addMenu(ZVLocalizedString("Edit"), 3000);
    addItem(edit, ZVDocument::UndoMenuTag, ZVLocalizedString("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z),
            Target::Document, [](QAction*) {
                ZVDocument* document = currentDocument();
                // Covers two cases with one test: no current document, and a document that has no
                // undo manager.
                if (platform::UndoManager* manager = document ? document->undoManager() : nullptr)
                    manager->undo();
            });
    addItem(edit, ZVDocument::RedoMenuTag, ZVLocalizedString("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
            Target::Document, [](QAction*) {
                ZVDocument* document = currentDocument();
                if (platform::UndoManager* manager = document ? document->undoManager() : nullptr)
                    manager->redo();
            });
    edit->addSeparator();
    // The document window's commands; its controller validates them.
    struct WindowItem {
        int tag;
        const char* title;
        QKeySequence keyEquivalent;
        const char* action;
    };
    const auto addWindowItems = [&](std::initializer_list<WindowItem> items) {
        // The callback copies the action pointer out of the entry, because the initializer list is
        // gone once this call returns. The name it points to is a literal and stays.
        for (const WindowItem& entry : items)
            addItem(edit, entry.tag, ZVLocalizedString(entry.title), entry.keyEquivalent, Target::Window,
                    [action = entry.action](QAction*) { performWindowCommand(action); }, windowsInstalled);
    };
    addWindowItems({
        {3003, "Cut", QKeySequence(Qt::CTRL | Qt::Key_X), "cut:"},
        {3004, "Copy", QKeySequence(Qt::CTRL | Qt::Key_C), "copy:"},
        {3005, "Paste", QKeySequence(Qt::CTRL | Qt::Key_V), "paste:"},
        {3006, "Clear", {}, "delete:"},
    });
    edit->addSeparator();
    // The document decides whether this is enabled, but the tools service shows the panel, so both
    // the target and the availability test are needed.
    addItem(edit, ZVDocument::FillMenuTag, ZVLocalizedString("Fill..."), {}, Target::Document,
            [](QAction*) { ZVShellService<ZVShellTools>::shared().showFillPanel(); }, toolsInstalled);
    // The document opens this panel itself, yet the item also depends on the window service being
    // installed.
    addItem(edit, ZVDocument::StrokeMenuTag, ZVLocalizedString("Stroke..."), {}, Target::Document,
            [](QAction*) {
                if (ZVDocument* document = currentDocument())
                    document->showStrokePanel();
            },
            windowsInstalled);
    // The transforms, each carrying its type tag.
    QMenu* transform = edit->addMenu(ZVLocalizedString("Transform"));
    // Set before the items are added, because addItem copies the menu's tag into each record as
    // parentTag. This submenu is not entered in m_menus, so submenuWithTag(3030) gives null, and
    // its own entry in Edit has no record.
    setTagOfItem(transform->menuAction(), 3030);
    // Needed because the menu is made directly by Qt here; addMenu and the member addSubmenu make
    // this connection themselves.
    connect(transform, &QMenu::aboutToShow, this, [this, transform] { validateMenu(transform); });
    const QString degree(QChar(0x00B0));
    // The translated text keeps a %1 where the degree sign goes, so "Rotate 180%1" becomes "Rotate
    // 180°" and a translation may place the sign where it likes.
    const std::pair<int, QString> transformItems[] = {
        {30000, ZVLocalizedString("Free Transform")},
        {30002, ZVLocalizedString("Skew")},
        {30003, ZVLocalizedString("Distort")},
        {30004, ZVLocalizedString("Perspective")},
        {30005, ZVLocalizedString("Rotate 180%1").arg(degree)},
        {30006, ZVLocalizedString("Rotate 90%1 Right").arg(degree)},
        {30007, ZVLocalizedString("Rotate 90%1 Left").arg(degree)},
        {30008, ZVLocalizedString("Flip Horizontal")},
        {30009, ZVLocalizedString("Flip Vertical")},
        {30012, ZVLocalizedString("Transform Selection")},
    };
    for (const auto& [tag, title] : transformItems) {
        // Starts a new group before the rotations, the flips and the selection transform. The tags
        // are compared by value, so changing one in the table means changing it here.
        if (tag == 30005 || tag == 30008 || tag == 30012)
            transform->addSeparator();
        // The tag travels inside the command name: Rotate 180 performs
        // "menu_edit_transform_begin:30005". It is captured as tag = tag because a structured
        // binding cannot be captured by name before C++20.
        addItem(transform, tag, title, {}, Target::Window,
                [tag = tag](QAction*) {
                    ZVShellService<ZVShellWindows>::shared().perform(
                        QStringLiteral("menu_edit_transform_begin:%1").arg(tag));
                },
                windowsInstalled);
    }
    edit->addSeparator();
    addWindowItems({
        {3007, "Select All", QKeySequence(Qt::CTRL | Qt::Key_A), "selectAll:"},
        {3008, "Deselect", QKeySequence(Qt::CTRL | Qt::Key_D), "editDeselect:"},
        {3009, "Invert Selection", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), "editInvert:"},
        {3013, "Reselect", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), "reselect:"},
        {3014, "Load Selection", {}, "loadSelection:"},
        {3016, "Edit in Quick Mask Mode", {}, "toggleQuickMask:"},
    });

    addImageMenuItems(addMenu(ZVLocalizedString("Image"), 4000));

    QMenu* layer = addMenu(ZVLocalizedString("Layer"), 5000);
    addItem(layer, 5001, ZVLocalizedString("New Layer..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
            Target::Delegate, layerCommand("layerNew:"), layersInstalled);
    addItem(layer, 5020, ZVLocalizedString("New Group"), {}, Target::Delegate, layerCommand("layerNewGroup:"),
            layersInstalled);
    addItem(layer, NewLayerFromCameraTag, ZVLocalizedString("New Layer from Camera..."), {}, Target::Document,
            [](QAction*) {
                if (ZVDocument* document = currentDocument())
                    document->newLayerFromiSight();
            });
    addItem(layer, 5002, ZVLocalizedString("Duplicate Layer"), QKeySequence(Qt::CTRL | Qt::Key_J), Target::Delegate,
            layerCommand("layerDuplicate:"), layersInstalled);
    addItem(layer, 5003, ZVLocalizedString("Delete Layer"), {}, Target::Delegate, layerCommand("layerRemove:"),
            layersInstalled);
    layer->addSeparator();
    addItem(layer, 50051, ZVLocalizedString("Show Layer"), {}, Target::Delegate, layerCommand("layerHideShow:"),
            layersInstalled);
    // The flag is set here by hand because the item is validated by the delegate; window items get
    // theirs in validateByTarget when the service reports a checked state.
    addItem(layer, 5006, ZVLocalizedString("Preserve Transparency"), {}, Target::Delegate,
            layerCommand("layerPreserveTransparency:"), layersInstalled)
        ->setCheckable(true);
    addItem(layer, 5015, ZVLocalizedString("Create Clipping Mask"), {}, Target::Delegate,
            layerCommand("layerCreateClippingMask:"), layersInstalled);
    addItem(layer, 50161, ZVLocalizedString("Add Layer Mask"), {}, Target::Delegate,
            layerCommand("layerAddRemoveMask:"), layersInstalled);
    addItem(layer, 50171, ZVLocalizedString("Enable Layer Mask"), {}, Target::Delegate,
            layerCommand("layerShowHideMask:"), layersInstalled);
    layer->addSeparator();
    addItem(layer, 50081, ZVLocalizedString("Bring to Front"), {}, Target::Delegate, layerCommand("bringToFront:"),
            layersInstalled);
    addItem(layer, 50082, ZVLocalizedString("Bring Forward"), {}, Target::Delegate, layerCommand("bringForward:"),
            layersInstalled);
    addItem(layer, 50083, ZVLocalizedString("Send Backward"), {}, Target::Delegate, layerCommand("sendBackward:"),
            layersInstalled);
    addItem(layer, 50084, ZVLocalizedString("Send to Back"), {}, Target::Delegate, layerCommand("sendToBack:"),
            layersInstalled);
    layer->addSeparator();
    addItem(layer, 5009, ZVLocalizedString("Link Layers"), {}, Target::Delegate, layerCommand("linkLayers:"),
            layersInstalled);
    addItem(layer, 5010, ZVLocalizedString("Unlink Layers"), {}, Target::Delegate, layerCommand("unlinkLayers:"),
            layersInstalled);
    addItem(layer, 5013, ZVLocalizedString("Select Linked Layers"), {}, Target::Delegate,
            layerCommand("selectLinkedLayers:"), layersInstalled);
    layer->addSeparator();
    addItem(layer, 5021, ZVLocalizedString("Group Layers"), QKeySequence(Qt::CTRL | Qt::Key_G), Target::Delegate,
            layerCommand("groupSelectedLayers:"), layersInstalled);
    addItem(layer, 5022, ZVLocalizedString("Ungroup"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G),
            Target::Delegate, layerCommand("ungroupSelectedGroups:"), layersInstalled);
    addItem(layer, 5011, ZVLocalizedString("Merge Layers"), QKeySequence(Qt::CTRL | Qt::Key_E), Target::Delegate,
            layerCommand("mergeLayers:"), layersInstalled);
    addItem(layer, 5012, ZVLocalizedString("Flatten Image"), {}, Target::Delegate, layerCommand("flattenImage:"),
            layersInstalled);
    addItem(layer, 5014, ZVLocalizedString("Rasterize Layer"), {}, Target::Delegate, layerCommand("layerRasterize:"),
            layersInstalled);

    QMenu* filters = addMenu(ZVLocalizedString("Filters"), 6000);
    // Needs both the delegate's consent and an installed filters service.
    addItem(filters, 6001, ZVLocalizedString("Apply Last Filter"), QKeySequence(Qt::CTRL | Qt::Key_F),
            Target::Delegate, [d](QAction*) { d->filter_applyLastFilter(); }, installed<ZVShellFilters>());
    // The filters controller fills these submenus when the menu first opens
    // and inserts Geometry and Gradient right after them.
    const auto addSubmenu = [](QMenu* menu, int tag, const QString& title) {
        // This local function hides the member of the same name and does less: it makes no record,
        // no m_menus entry and no validation on opening. The submenu can't be found through
        // submenuWithTag or itemWithTag, and its entry is enabled unless a modal dialog is up.
        QMenu* submenu = menu->addMenu(title);
        setTagOfItem(submenu->menuAction(), tag);
        return submenu;
    };
    static const char* const categoryTitles[] = {"Distortion", "Blur", "Sharpen", "Stylize", "Halftone",
                                                 "Tile", "Color", "Generator", "Transition"};
    // The tags follow the order of the table: Distortion gets 6002, Blur 6003 and so on to
    // Transition at 6010. Reordering titles moves their tags, and a tenth would need a new loop
    // bound.
    for (int i = 0; i < 9; ++i)
        addSubmenu(filters, 6002 + i, ZVLocalizedString(categoryTitles[i]));
    filters->addSeparator();
    QMenu* compositions = addSubmenu(filters, 6020, ZVLocalizedString("Compositions"));
    static const char* const groupTitles[] = {"Distortion", "Stylize", "Generator", "Other", "Transition"};
    // Runs from 6021 for Distortion to 6025 for Transition, right after the 6020 of the
    // Compositions menu itself.
    for (int i = 0; i < 5; ++i)
        addSubmenu(compositions, 6021 + i, ZVLocalizedString(groupTitles[i]));

    // A menu's tag does not follow from the tags of its items: this menu is 8000 while its items
    // start at 7001, and the Window menu is 7000. A caller of performItemWithTag has to give both,
    // as in 7001 with 8000 for Zoom In.
    QMenu* view = addMenu(ZVLocalizedString("View"), 8000);
    addItem(view, 7001, ZVLocalizedString("Zoom In"), QKeySequence(Qt::CTRL | Qt::Key_Plus), Target::Window,
            [](QAction*) { performWindowCommand("zoomIn:"); }, windowsInstalled);
    addItem(view, 7002, ZVLocalizedString("Zoom Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus), Target::Window,
            [](QAction*) { performWindowCommand("zoomOut:"); }, windowsInstalled);
    addItem(view, 7003, ZVLocalizedString("Actual Size"), QKeySequence(Qt::CTRL | Qt::Key_0), Target::Window,
            [](QAction*) { performWindowCommand("zoomActualSize:"); }, windowsInstalled);
    view->addSeparator();
    // Their titles are the canvas's, by validation.
    addItem(view, 7019, ZVLocalizedString("Show Rulers"), {}, Target::Window,
            [](QAction*) { performWindowCommand("showHideRulers:"); }, windowsInstalled);
    addItem(view, 7020, ZVLocalizedString("Hide Guides"), {}, Target::Window,
            [](QAction*) { performWindowCommand("showHideGuides:"); }, windowsInstalled);
    addItem(view, 7021, ZVLocalizedString("Show Grid"), {}, Target::Window,
            [](QAction*) { performWindowCommand("showHideGrid:"); }, windowsInstalled);

    QMenu* window = addMenu(ZVLocalizedString("Window"), 7000);
    addItem(window, MinimizeTag, ZVLocalizedString("Minimize"), QKeySequence(Qt::CTRL | Qt::Key_M), Target::Delegate,
            [](QAction*) {
                // There is no active window while another program has the focus, so the result can
                // be null.
                if (QWidget* active = QApplication::activeWindow())
                    active->showMinimized();
            });
    window->addSeparator();
    const struct {
        int tag;
        const char* action;
    } palettes[] = {
        {7005, "windowShowHideTools:"},  {7006, "windowShowHideToolOptions:"}, {7007, "windowShowHideLayers:"},
        {7008, "windowShowHideMasks:"},  {7009, "showHideFontsPanel:"},        {7010, "windowShowHideBrushes:"},
        {7011, "windowShowHideColors:"}, {7012, "windowShowHideSwatches:"},    {7013, "windowShowHideScratch:"},
        {7014, "showiPhotoBrowser:"},    {7017, "windowShowHideGradients:"},
    };
    // The titles start out empty and are filled in by validation, which hands the delegate the
    // action itself. The constructor's first pass gives them their text before a menu is opened.
    for (const auto& palette : palettes)
        addItem(window, palette.tag, QString(), {}, Target::Delegate, windowCommand(palette.action));
    window->addSeparator();
    addItem(window, 7018, ZVLocalizedString("Full Screen"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
            Target::Application, [app](QAction*) { app()->switchFullScreenMode(); });

    QMenu* help = addMenu(ZVLocalizedString("Help"), 9000);
    addItem(help, 9002, ZVLocalizedString("Zanvora Help"), {}, Target::Delegate, [d](QAction*) { d->userGuide(); });
    addItem(help, 9003, ZVLocalizedString("Learn Zanvora"), {}, Target::Delegate, [d](QAction*) { d->learnWebsite(); });
    addItem(help, 9004, ZVLocalizedString("Get Support"), {}, Target::Delegate, [d](QAction*) { d->help_getSupport(); });
    addItem(help, 9005, ZVLocalizedString("Provide Feedback"), {}, Target::Delegate,
            [d](QAction*) { d->menu_application_provideFeedback(); });
}

QMenu* ZVMainMenu::addMenu(const QString& title, int tag)
{
    // The menu's own action gets a tag but no record in m_items, which is why itemWithTag also
    // looks in m_menus.
    QMenu* menu = m_menuBar->addMenu(title);
    setTagOfItem(menu->menuAction(), tag);
    m_menus[tag] = menu;
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
    return menu;
}

QMenu* ZVMainMenu::addSubmenu(QMenu* menu, const QString& title, int tag, Target target,
                              std::function<bool()> available)
{
    QMenu* submenu = menu->addMenu(title);
    setTagOfItem(submenu->menuAction(), tag);
    // Unlike a menu from addMenu, a submenu gets a record for its entry in the parent, so the
    // whole submenu can be disabled through its target and availability. Its parentTag is the tag
    // of the menu it sits in, which must be set by now.
    m_items[submenu->menuAction()] = Item{target, std::move(available), {}, {}, tagOfItem(menu->menuAction())};
    m_menus[tag] = submenu;
    connect(submenu, &QMenu::aboutToShow, this, [this, submenu] { validateMenu(submenu); });
    return submenu;
}

QAction* ZVMainMenu::addItem(QMenu* menu, int tag, const QString& title, const QKeySequence& keyEquivalent,
                             Target target, std::function<void(QAction*)> perform, std::function<bool()> available)
{
    QAction* item = menu->addAction(title);
    setTagOfItem(item, tag);
    // The menus show the key equivalent; matching it is ours, after validation.
    m_items[item] = Item{target, std::move(available), std::move(perform), keyEquivalent, tagOfItem(menu->menuAction())};
    // Must follow the line that stores the record, since the key is read from there. The key is
    // not set as a Qt shortcut, because Qt would go by the enabled state left from the last
    // validation.
    showKeyEquivalentInTitle(item);
    connect(item, &QAction::triggered, this, [this, item] {
        // The record is looked up at the time of the trigger. An entry with no callback, such as
        // Open Recent, returns before the notification is posted.
        const auto found = m_items.find(item);
        if (found == m_items.end() || !found->second.perform)
            return;
        // A gradient in progress commits before the command runs.
        platform::NotificationCenter::defaultCenter().postNotification(MenuWillSendActionNotification, item);
        // Runs after the observers have been notified, so the command sees whatever they finished
        // or committed.
        found->second.perform(item);
    });
    return item;
}

void ZVMainMenu::showKeyEquivalentInTitle(QAction* item) const
{
    const auto found = m_items.find(item);
    // The tab test makes repeated calls harmless: a title that already shows its key is left
    // alone, so validation can call this each time.
    if (found == m_items.end() || found->second.keyEquivalent.isEmpty() || item->text().contains(QLatin1Char('\t')))
        return;
    // Qt's menus draw the text after a tab in the shortcut column. Save with Ctrl+S becomes
    // "Save", a tab and "Ctrl+S", in the platform's own spelling.
    item->setText(item->text() + QLatin1Char('\t') + found->second.keyEquivalent.toString(QKeySequence::NativeText));
}

QAction* ZVMainMenu::itemWithTag(int tag) const
{
    // A linear search through the records. If two items share a tag, the one the map holds first
    // is returned, so tags should be unique across menus for this lookup.
    for (const auto& [item, record] : m_items) {
        if (tagOfItem(item) == tag)
            return const_cast<QAction*>(item);
    }
    // Reached for the top menus, which have no record; the result is then the menu's title action,
    // or null for an unknown tag.
    const auto menu = m_menus.find(tag);
    return menu != m_menus.end() && menu->second ? menu->second->menuAction() : nullptr;
}

QMenu* ZVMainMenu::submenuWithTag(int tag) const
{
    const auto menu = m_menus.find(tag);
    return menu != m_menus.end() ? menu->second.data() : nullptr;
}

QKeySequence ZVMainMenu::keyEquivalentOfItem(const QAction* item) const
{
    // An unknown item and an item without a key both give an empty sequence.
    const auto found = m_items.find(item);
    return found != m_items.end() ? found->second.keyEquivalent : QKeySequence();
}

// Validation.

void ZVMainMenu::validateMenu(QMenu* menu)
{
    // Covers the direct entries only. A submenu's entry is enabled or disabled here, while its
    // contents are validated when it opens itself.
    for (QAction* item : menu->actions()) {
        if (!item->isSeparator())
            item->setEnabled(validateItem(item));
    }
}

bool ZVMainMenu::validateItem(QAction* item)
{
    // No command runs under a dialog or sheet the window system keeps modal
    // (an alert's own run, a save panel): it could close the window the
    // dialog belongs to while the dialog still runs.
    const bool modalDialogIsUp = QApplication::activeModalWidget() != nullptr;
    const auto found = m_items.find(item);
    // Items without a record, such as the Transform entry, the filter categories and whatever
    // others insert into the menus, have nobody to ask here and are held back only by a modal
    // dialog.
    if (found == m_items.end())
        return !modalDialogIsUp;
    const Item& record = found->second;
    // The order matters: the availability test runs before the target is asked, because
    // validateByTarget uses the shared services directly. When an earlier test fails, the target
    // is not asked and the title and check mark stay as they were.
    const bool enabled = !modalDialogIsUp && (!record.available || record.available())
                         && validateByTarget(item, record.target);
    // The target may have replaced the text with a plain title, which drops the key shown after
    // the tab, so it is appended again.
    showKeyEquivalentInTitle(item);
    return enabled;
}

void ZVMainMenu::addImageMenuItems(QMenu* image)
{
    const QString degree = QString(QChar(0x00B0));
    // Turns a pointer to a ZVDocument method into a callback. The document is looked up at each
    // run, so the method is called on whichever one is current then, and nothing happens without
    // one.
    const auto command = [](void (ZVDocument::*turn)()) {
        return [turn](QAction*) {
            if (ZVDocument* document = currentDocument())
                (document->*turn)();
        };
    };
    addItem(image, ImageSizeTag, ZVLocalizedString("Image Size..."), {}, Target::Document,
            command(&ZVDocument::imageSizeMenu));
    addItem(image, CanvasSizeTag, ZVLocalizedString("Canvas Size..."), {}, Target::Document,
            command(&ZVDocument::canvasSizeMenu));
    const auto windowsInstalled = installed<ZVShellWindows>();
    // Goes to the window service through the free function, whereas the function of this name in
    // build goes to the delegate.
    const auto windowCommand = [](const char* action) {
        return [action](QAction*) { performWindowCommand(action); };
    };
    addItem(image, TrimTag, ZVLocalizedString("Trim..."), {}, Target::Window, windowCommand("image_trim:"),
            windowsInstalled);
    addItem(image, RevealAllTag, ZVLocalizedString("Reveal All"), {}, Target::Window,
            windowCommand("image_revealAll:"), windowsInstalled);
    image->addSeparator();
    // These titles mark the place of the degree sign with %C, not %1, so it is put in with replace
    // instead of arg: "Rotate 180%C" becomes "Rotate 180°".
    addItem(image, RotateCanvas180Tag, ZVLocalizedString("Rotate 180%C").replace(QLatin1String("%C"), degree), {},
            Target::Document, command(&ZVDocument::imageRotate180));
    addItem(image, RotateCanvas90CWTag, ZVLocalizedString("Rotate 90%C Clockwise").replace(QLatin1String("%C"), degree),
            {}, Target::Document, command(&ZVDocument::imageRotate90CW));
    addItem(image, RotateCanvas90CCWTag,
            ZVLocalizedString("Rotate 90%C Counter Clockwise").replace(QLatin1String("%C"), degree), {},
            Target::Document, command(&ZVDocument::imageRotate90CCW));
    addItem(image, FlipCanvasHorizontalTag, ZVLocalizedString("Flip Horizontal"), {}, Target::Document,
            command(&ZVDocument::imageFlipHorizontal));
    addItem(image, FlipCanvasVerticalTag, ZVLocalizedString("Flip Vertical"), {}, Target::Document,
            command(&ZVDocument::imageFlipVertical));
}

bool ZVMainMenu::validateByTarget(QAction* item, Target target)
{
    ZVApplication* application = ZVApplication::sharedApplication();
    // The application's own notion of a modal window, apart from the Qt modal widget that
    // validateItem tests. It blocks the document, document controller and window targets below;
    // the others are left to their own validators.
    const bool modal = application && application->modalWindow();
    switch (target) {
    case Target::Application:
        return application && application->validateMenuItem(item);
    case Target::Delegate:
        return m_delegate.validateMenuItem(item);
    case Target::Document: {
        // The document is given only the tag, so unlike the application and the delegate it can't
        // change the item's title or check mark from here.
        const ZVDocument* document = currentDocument();
        return !modal && document && document->validateMenuItem(tagOfItem(item));
    }
    case Target::DocumentController:
        // Does not ask for a document, since opening a file has to work when none is open.
        return !modal;
    case Target::Filters:
        return ZVShellService<ZVShellFilters>::shared().validateMenuItem(item);
    case Target::Window: {
        // Returns before the service is touched, so with no document the item keeps its last title
        // and mark.
        if (modal || !currentDocument())
            return false;
        QString title;
        ZVShellWindows& windows = ZVShellService<ZVShellWindows>::shared();
        const auto found = m_items.find(item);
        // Tells the service which menu the item sits in, for instance SendToTag for the Mail item.
        // It is 0 for an item without a record.
        const int parentTag = found != m_items.end() ? found->second.parentTag : 0;
        const bool enabled = windows.validateMenuItem(tagOfItem(item), &title, parentTag);
        // An empty title means the service has none to give, and the present one stays. A new
        // title replaces the whole text, and validateItem then adds the key again.
        if (!title.isEmpty())
            item->setText(title);
        // Without a value the item is left as it is. With one the mark is set afresh at each
        // validation, because Qt flips a checkable action by itself whenever it is triggered.
        if (const std::optional<bool> checked = windows.isMenuItemChecked(tagOfItem(item))) {
            item->setCheckable(true);
            item->setChecked(*checked);
        }
        return enabled;
    }
    }
    return false;
}

// Performing.

bool ZVMainMenu::performItem(QAction* item)
{
    // Validates again instead of trusting the enabled state, which dates from the last time the
    // menu was opened or validated.
    if (!item || !validateItem(item))
        return false;
    // QAction::trigger does nothing on a disabled action, so an item that was disabled at the last
    // opening but is valid now has to be enabled first.
    item->setEnabled(true);
    item->trigger();
    // True says that the item was triggered, not that its command succeeded.
    return true;
}

bool ZVMainMenu::performItemWithTag(int tag, int menuTag)
{
    // Only menus entered in m_menus can be searched, and only their direct entries are. The Mail
    // item is found with SendToTag as the menu, not with the File menu's 2000.
    QMenu* menu = submenuWithTag(menuTag);
    if (!menu)
        return false;
    for (QAction* item : menu->actions()) {
        // The first entry with the tag decides: if it is not valid now, the result is false and
        // the search does not go on.
        if (tagOfItem(item) == tag)
            return performItem(item);
    }
    return false;
}

bool ZVMainMenu::performKeyEquivalent(QKeyEvent* event)
{
    // The mask drops Qt's other modifier bits, among them the keypad one, so Ctrl with the plus
    // key of the keypad still equals the key of Zoom In.
    Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    int key = event->key();
    // Plain typing is turned away at once. An item whose key has no modifier would therefore never
    // be matched here.
    if (modifiers == Qt::NoModifier || key == 0 || key == Qt::Key_unknown)
        return false;
    // Command-= is Command-+, with or without Shift or Option.
    if ((modifiers & Qt::ControlModifier)
        && (key == Qt::Key_Equal || platform::KeyCodes::macKeyCodeForEvent(*event) == platform::MacKey::Equal)) {
        // Shift and Option are dropped so that the comparison below can succeed: Ctrl+Shift with =
        // becomes Ctrl with +, which is Zoom In. Without this, users would have to hit the exact
        // form stored in the record.
        modifiers = Qt::ControlModifier;
        key = Qt::Key_Plus;
    }
    // Compared as a whole, modifiers included, so Ctrl+Shift+Z matches Redo and not the Ctrl+Z of
    // Undo.
    const QKeyCombination pressed(modifiers, Qt::Key(key));
    for (const auto& [item, record] : m_items) {
        // The test for an empty sequence comes first because most records could have no key, and
        // [0] needs one. Only the first chord of a sequence is compared.
        if (record.keyEquivalent.isEmpty() || record.keyEquivalent[0] != pressed)
            continue;
        // The first match ends the search. If that item is not valid now the result is false, so
        // the caller sees the key press as not handled.
        return performItem(const_cast<QAction*>(item));
    }
    return false;
}
