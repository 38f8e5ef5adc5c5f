#pragma once

// The blend modes: the table of display names and codes in menu order, the
// menus built from it, and the compositing filter that stands for each code.
// Codes are stored in documents as they stand: 39 is Normal, 62 Dissolve, 63
// Pass Through (groups only); separators carry code 0, never a real mode.
//
//   auto menu = ZVSharedInfoManager::sharedInstance()->blendsMenuWithSelector(
//       SLOT(blendModeChosen()), palette, false, allSelectedAreGroups);
//   ZVSharedInfoManager::itemWithTag(*menu, layer->compositeOperator())->setChecked(true);
//   // In the slot: qobject_cast<QAction*>(sender())->data().toInt() is the chosen code.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QObject;

class ZVSharedInfoManager {
public:
    struct BlendMode {
        QString name; // localised; "-" for a separator
        std::int32_t code = 0;

        bool isSeparator() const { return name == QLatin1String("-"); }
    };

    // Made with its table on first use; main thread only.
    static ZVSharedInfoManager* sharedInstance();

    // The 27 modes and 5 separators in menu order. Callers must not change it.
    const std::vector<BlendMode>& compositeModes() const { return m_compositeModes; }

    // A new menu of the table: one item per mode, titled with its name,
    // tagged (QAction::data) with its code and connected to target's
    // selector (a SLOT() signature). Styled titles carry the menu font at 11
    // points; with Pass Through the menu starts with "Pass Through" (63) and
    // a separator.
    std::unique_ptr<QMenu> blendsMenuWithSelector(const char* selector, QObject* target, bool simpleTitle = false,
                                                  bool addPassThroughMode = false) const;

    // The menu's item tagged with the code; null when there is none.
    static QAction* itemWithTag(const QMenu& menu, std::int32_t tag);

    // The name under which the compositing filter for a code is registered:
    // Core Image's blend filters and the program's own; codes outside the
    // table, 39 and 63 included, composite as Normal.
    static QString ciFilterNameFromCompositeOp(std::int32_t compositeOp);

private:
    ZVSharedInfoManager();

    std::vector<BlendMode> m_compositeModes;
};
