#pragma once

// ZVFiltersController: the one object behind the Filters menu. It holds the
// filter registry (which filter id a manager class handles), the table tying
// engine filter names to the program's menu actions and the filters the
// program adds to the generated submenus itself. The first time the Filters
// menu opens it loads the installed Image Units and the compositions, then
// fills the category submenus from the engine's categories and the
// compositions submenu from the compositions host.
//
//   ZVShellService<ZVShellFilters>::install(ZVFiltersController::sharedInstance());
//   controller->becomeDelegateOfFiltersMenu(filtersMenu);   // builds on first aboutToShow
//
// A generated item carries its tag (-105 for items needing the newer
// engine, else 0), the filter name as its data and its action name in the
// property "zvAction"; triggering it performs the action.
//
// A menu action names a filter id; the controller finds the id in the
// registry, checks that the selected layer can take a filter (asking to
// turn a text layer into pixels first), makes the manager of the id's class
// once and hands it the id. Main thread only.
//
//   controller->perform("gaussianBlur:");           // showPalleteOfFilter("Gaussian Blur")
//   controller->installImageMenu(menuBar);          // the Image menu, after Edit

#include "app/ZVShellServices.h"
#include "controls/UmbraPanel.h"
#include "controls/ZVPlatformButton.h"
#include "filters/ZVFilterManager.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class QMenuBar;
class ZVDocument;
class ZVQCCompositionsManager;
namespace ci {
class Filter;
}

class ZVFiltersController : public QObject, public ZVShellFilters {
    Q_OBJECT

public:
    static constexpr int LeopardItemTag = -105;
    static constexpr int ImageMenuTag = 4000;
    static inline const QString DoNotAskToRasterizeKey = QStringLiteral("TT_DoNotAskToRasterizeTL");
    static inline const char* const ActionProperty = "zvAction";

    struct RegistryEntry {
        QString name; // localized title
        QString id;   // the English title
        QString className;
    };
    // A menu action and the filter id it opens (with a palette) or applies.
    struct FilterAction {
        const char* action;
        const char* filterID;
        bool hasPalette;
    };
    struct CustomAddedEntry {
        QString title;
        QString id; // engine filter name
        QString className;
        int groupTag = 0;
        bool hasSettings = false;
    };

    // The one controller, made on first use; init() answers the same one.
    static ZVFiltersController* sharedInstance();
    // Deletes the shared controller: the next sharedInstance() makes a new one (tests only).
    static void releaseSharedInstance();
    static ZVFiltersController* init() { return sharedInstance(); }

    const std::vector<RegistryEntry>& filters() const { return _filters; }
    const std::map<QString, QVariantMap>& manualFiltersActions() const { return _manualFiltersActions; }
    const std::map<QString, std::vector<CustomAddedEntry>>& customAddedFilters() const { return _customAddedFilters; }

    // {"action": action, "leopard": "YES" when leopardOnly}; empty for a null action.
    static QVariantMap filterInfoDictFromAction(const char* action, bool leopardOnly);
    QString localizedNameForFilterID(const QString& filterID) const;

    // ZVShellFilters
    void becomeDelegateOfFiltersMenu(QMenu* menu) override;
    // Repeats the last filter: nothing without a record, or before a manager
    // of the recorded class was made in this process.
    void applyLastFilterInfo(const QVariantMap& info, const QString& managerClass) override;
    // A menu action of filterActions(); any other does nothing.
    void perform(const QString& action) override { perform(action, QVariant()); }
    // Also the generated items' actions, with the item's represented object
    // (an engine filter name, a composition id) and its title.
    void perform(const QString& action, const QVariant& representedObject, const QString& title = {});
    // The one answer for every item that targets the controller.
    bool validateMenuItem(QAction* item) override;

    QMenu* filtersMenu() const { return _filtersMenu; }
    void menuNeedsUpdate(QMenu* menu);
    bool customsFiltersLoaded() const { return _customsFiltersLoaded; }
    // The host the compositions come from, for the menus and the renders;
    // the shared one unless set (tests).
    void setCompositionsHost(ZVQCCompositionsManager* host) { _compositionsHost = host; }
    ZVQCCompositionsManager* compositionsHost() const;

    void loadImageUnitsIntoFIltersMenu();
    void loadFiltersForCategory(const QStringList& categories, int rootTag);
    static bool hasFilterParameters(const ci::Filter& filter);
    static void removeItemsFromMenu(QMenu* menu);
    static QString removeSpecificWordFrom(const QString& title, int tag);
    static QStringList removeSpecificWordFromTitles(const QStringList& titles, int tag);
    void buildQCCompositionsMenu();

    // Opening and applying filters.
    static const std::vector<FilterAction>& filterActions();
    void showPalleteOfFilter(const QString& filterID);
    void applyPalleteLessFilter(const QString& filterID);
    // An Image Unit's item: its filter in the generated palette, or at once
    // without one when it has no parameters.
    void filter_customImageUnitAction(QAction* item);
    void applyCustomImageUnitWithName(const QString& filterName);
    // A composition's item: with parameters its palette opens, undo name the
    // title without its "..."; without, it runs at once, undo name the title.
    void filter_QCCompositionAction(QAction* item);
    void filter_QCCompositionAction_withoutPalette(QAction* item);
    void applyCompositionWithID(const QString& identifier, const QString& title, bool withPalette);
    // The cached manager of the class; null when none was made.
    ZVFilterManager* filterManagerOfClass(const QString& className) const;
    template <class Manager>
    Manager* filterManagerOfClass() const
    {
        for (const auto& [name, manager] : _filterManagers) {
            if (auto* kind = dynamic_cast<Manager*>(manager.get()))
                return kind;
        }
        return nullptr;
    }
    void setUndoLastName(const QString& name) { _undoLastName = name; }
    const QString& undoLastName() const { return _undoLastName; }
    // The current document while a filter opens or applies, else null.
    ZVDocument* filteredDocument() const { return _filterDocument; }
    // The rasterize prompt's buttons.
    void TT_rasterizeAlertAction_OK();
    void TT_rasterizeAlertAction_Cancel();
    UmbraPanel* rasterizeAlertPanel() const { return _TT_rasterizeAlertPanel; }
    ZVPlatformButton* rasterizeAlertDoNotShowButton() const { return _TT_rasterizeAlertDoNotShowButton; }
    // Puts the Image menu after the Edit menu (tag 3000) unless the bar has
    // one; answers it.
    QMenu* installImageMenu(QMenuBar* menuBar);
    QMenu* imageMenu() const { return _imageMenu; }
    // Forgets every manager made (tests).
    void releaseFilterManagers() { _filterManagers.clear(); }

private:
    ZVFiltersController();
    void _initFilters();
    void initCustomAddedFilters();
    void groupFilters(const QStringList& filterNames);
    void loadCustomAddedFiltersForTag(int tag);
    void cq_loadCompositionsUnitsInfo();
    // One row of the composition groups.
    struct CompositionGroup;
    void setupQCMenu(const CompositionGroup& group);
    void addFilterItems(QMenu* menu, const std::map<QString, QString>& group, bool withSettings, int tag);
    QAction* itemWithTag(int tag) const;
    void validateSubmenu(QMenu* menu);
    const RegistryEntry* registryEntryForFilterID(const QString& filterID) const;
    // Whether the filter of a menu action has a palette manager to open it.
    bool actionHasManager(const QString& action) const;
    // A filter action whose palette manager is not there (other actions: false).
    bool actionLacksManager(const QString& action) const;
    void openFilter(const QString& filterID, bool withPalette);
    // The manager class an Image Unit's filter opens with.
    static QString customImageUnitManagerClass(const QString& filterName);
    // Runs a generated item's action with the item's data and title.
    void performItem(QAction* item);
    // The cached manager of the class, made (and its panels loaded, with a
    // palette) when missing; null when the class cannot be made.
    ZVFilterManager* managerOfClassMadeWhenMissing(const QString& className, bool withPalette);
    // The layer check; false when the filter must not go on.
    bool selectedLayerCanTakeFilter();
    bool runRasterizeAlert();
    void makeRasterizeAlertPanel();
    void validateImageMenu();

    std::vector<RegistryEntry> _filters;
    std::map<QString, QVariantMap> _manualFiltersActions;
    // Title to engine filter name, while one submenu is built.
    std::map<QString, QString> _filtersWithSettings;
    std::map<QString, QString> _filtersWithoutSettings;
    bool _compositionsEnabled = false;
    qint16 _menuItemPosition = 10;
    std::map<QString, std::vector<CustomAddedEntry>> _customAddedFilters;
    bool _customsFiltersLoaded = false;
    QPointer<QMenu> _filtersMenu;
    ZVQCCompositionsManager* _compositionsHost = nullptr;
    // One manager per class, by class name, in the order they were made.
    std::vector<std::pair<QString, std::unique_ptr<ZVFilterManager>>> _filterManagers;
    QString _undoLastName;
    ZVDocument* _filterDocument = nullptr;
    QPointer<UmbraPanel> _TT_rasterizeAlertPanel;
    QPointer<ZVPlatformButton> _TT_rasterizeAlertDoNotShowButton;
    bool _TT_rasterizeAlert_rasterizeOK = false;
    QPointer<QMenu> _imageMenu;
};
