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
// property "zvAction". Main thread only.

#include "app/ZVShellServices.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <vector>

class ZVQCCompositionsManager;
namespace ci {
class Filter;
}

class ZVFiltersController : public QObject, public ZVShellFilters {
    Q_OBJECT

public:
    static constexpr int LeopardItemTag = -105;
    static inline const char* const ActionProperty = "zvAction";

    struct RegistryEntry {
        QString name; // localized title
        QString id;   // the English title
        QString className;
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
    static ZVFiltersController* init() { return sharedInstance(); }

    const std::vector<RegistryEntry>& filters() const { return _filters; }
    const std::map<QString, QVariantMap>& manualFiltersActions() const { return _manualFiltersActions; }
    const std::map<QString, std::vector<CustomAddedEntry>>& customAddedFilters() const { return _customAddedFilters; }

    // {"action": action, "leopard": "YES" when leopardOnly}; empty for a null action.
    static QVariantMap filterInfoDictFromAction(const char* action, bool leopardOnly);
    QString localizedNameForFilterID(const QString& filterID) const;

    // ZVShellFilters
    void becomeDelegateOfFiltersMenu(QMenu* menu) override;
    void applyLastFilterInfo(const QVariantMap& info, const QString& managerClass) override {}
    void performPaletteAction(const QString& action) override {}
    // The one answer for every item that targets the controller.
    bool validateMenuItem(QAction* item) override;

    QMenu* filtersMenu() const { return _filtersMenu; }
    void menuNeedsUpdate(QMenu* menu);
    bool customsFiltersLoaded() const { return _customsFiltersLoaded; }
    // The host the compositions come from; the shared one unless set (tests).
    void setCompositionsHost(ZVQCCompositionsManager* host) { _compositionsHost = host; }

    void loadImageUnitsIntoFIltersMenu();
    void loadFiltersForCategory(const QStringList& categories, int rootTag);
    static bool hasFilterParameters(const ci::Filter& filter);
    static void removeItemsFromMenu(QMenu* menu);
    static QString removeSpecificWordFrom(const QString& title, int tag);
    static QStringList removeSpecificWordFromTitles(const QStringList& titles, int tag);
    void buildQCCompositionsMenu();

private:
    ZVQCCompositionsManager* compositionsHost() const;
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
};
