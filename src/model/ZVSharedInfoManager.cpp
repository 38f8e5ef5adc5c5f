/*
 * Builds the list of blend modes from a constant table, makes menus from that list and maps codes
 * to compositing filter names. The numeric code ties the parts together: it comes from the table,
 * travels in each menu action's data, is found again by itemWithTag and selects the filter in the
 * switch. A new mode therefore needs both a table row and a case, or it composites as Normal.
 */
#include "model/ZVSharedInfoManager.h"

#include "platform/LocalizedString.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {

struct TableEntry {
    const char* name;
    std::int32_t code;
};

// Row order is menu order, not code order. The names are passed to ZVLocalizedString, so they are
// lookup text as well as labels.
constexpr TableEntry kBlendTable[] = {
    {"Normal", 39},       {"Dissolve", 62},      {"-", 0},
    {"Darken", 20},       {"Multiply", 37},      {"Color Burn", 8},     {"Linear Burn", 54},
    {"Darker Color", 55}, {"-", 0},              {"Lighten", 33},       {"Screen", 44},
    {"Color Dodge", 9},   {"Linear Dodge", 56},  {"Lighter Color", 57}, {"-", 0},
    {"Overlay", 40},      {"Soft Light", 45},    {"Hard Light", 30},    {"Vivid Light", 58},
    {"Linear Light", 59}, {"Pin Light", 60},     {"Hard Mix", 61},      {"-", 0},
    {"Difference", 26},   {"Exclusion", 29},     {"Subtract", 51},      {"Divide", 64},
    {"-", 0},             {"Hue", 31},           {"Saturation", 43},    {"Color", 10},
    {"Luminosity", 34},
};

ZVSharedInfoManager::BlendMode separator()
{
    return {QStringLiteral("-"), 0};
}

} // namespace

ZVSharedInfoManager* ZVSharedInfoManager::sharedInstance()
{
    // Lives as long as the process.
    static ZVSharedInfoManager* instance = new ZVSharedInfoManager;
    return instance;
}

// Names are translated once, here; menus made later reuse these strings.
ZVSharedInfoManager::ZVSharedInfoManager()
{
    for (const auto& entry : kBlendTable) {
        // The raw name is tested, and separators skip translation, because isSeparator compares
        // with a literal "-".
        if (QLatin1String(entry.name) == QLatin1String("-"))
            m_compositeModes.push_back(separator());
        else
            m_compositeModes.push_back({ZVLocalizedString(entry.name), entry.code});
    }
}

std::unique_ptr<QMenu> ZVSharedInfoManager::blendsMenuWithSelector(const char* selector, QObject* target,
                                                                  bool simpleTitle, bool addPassThroughMode) const
{
    auto menu = std::make_unique<QMenu>(QString());
    // A copy, so that adding Pass Through for one menu leaves the shared list as it is.
    std::vector<BlendMode> modes = m_compositeModes;
    if (addPassThroughMode) {
        // Both entries go before Normal, giving Pass Through (63), a separator, then Normal (39):
        // 34 entries in place of 32.
        modes.insert(modes.begin(), {{ZVLocalizedString("Pass Through"), 63}, separator()});
    }

    QFont titleFont = QApplication::font("QMenu");
    titleFont.setPointSizeF(11.0);
    for (const auto& mode : modes) {
        if (mode.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* item = menu->addAction(mode.name);
        item->setData(mode.code);
        // With simpleTitle the action gets no font of its own and follows the menu's.
        if (!simpleTitle)
            item->setFont(titleFont);
        // The selector is a string known only at run time, hence the string-based connect. The
        // signal carries no argument, so the slot must take none and read the code from its
        // sender.
        if (target && selector)
            QObject::connect(item, SIGNAL(triggered()), target, selector);
    }
    return menu;
}

QAction* ZVSharedInfoManager::itemWithTag(const QMenu& menu, std::int32_t tag)
{
    for (QAction* item : menu.actions()) {
        // An action without data would convert to 0, so the isValid test keeps a search for tag 0
        // from matching it. Submenus are not searched.
        if (!item->isSeparator() && item->data().isValid() && item->data().toInt() == tag)
            return item;
    }
    return nullptr;
}

// Maps a code to a filter name without consulting the table, so it also answers for codes that no
// menu offers.
QString ZVSharedInfoManager::ciFilterNameFromCompositeOp(std::int32_t compositeOp)
{
    switch (compositeOp) {
    case 62: return QStringLiteral("ZVDissolveFilter");
    case 20: return QStringLiteral("CIDarkenBlendMode");
    case 37: return QStringLiteral("ZVMultiplyFilter");
    case 8: return QStringLiteral("CIColorBurnBlendMode");
    case 54: return QStringLiteral("CILinearBurnBlendMode");
    case 55: return QStringLiteral("ZVDarkerColorFilter");
    case 33: return QStringLiteral("CILightenBlendMode");
    // Codes 5 and 36 have no table row and share Screen's filter with 44.
    case 5:
    case 36:
    case 44: return QStringLiteral("CIScreenBlendMode");
    case 9: return QStringLiteral("CIColorDodgeBlendMode");
    case 56: return QStringLiteral("CILinearDodgeBlendMode");
    case 57: return QStringLiteral("ZVLighterColorFilter");
    case 40: return QStringLiteral("CIOverlayBlendMode");
    case 45: return QStringLiteral("CISoftLightBlendMode");
    case 30: return QStringLiteral("CIHardLightBlendMode");
    case 58: return QStringLiteral("CIVividLightBlendMode");
    case 59: return QStringLiteral("CILinearLightBlendMode");
    case 60: return QStringLiteral("CIPinLightBlendMode");
    case 61: return QStringLiteral("CIHardMixBlendMode");
    case 26: return QStringLiteral("CIDifferenceBlendMode");
    case 29: return QStringLiteral("CIExclusionBlendMode");
    case 51: return QStringLiteral("ZVSubtractBlendMode");
    case 64: return QStringLiteral("ZVDivideBlendMode");
    case 31: return QStringLiteral("CIHueBlendMode");
    case 43: return QStringLiteral("CISaturationBlendMode");
    case 10: return QStringLiteral("CIColorBlendMode");
    case 34: return QStringLiteral("CILuminosityBlendMode");
    // The codes -1, 65 and 35 are not in the table either, yet each selects a filter of its own.
    case -1: return QStringLiteral("ZVBehindCompositing");
    case 65: return QStringLiteral("ZVReplaceBlendMode");
    case 35: return QStringLiteral("CIMinimumCompositing");
    // Normal (39), Pass Through (63), the separators' 0 and unknown codes all end here, so the
    // result is never an empty name.
    default: return QStringLiteral("ZVSourceOverCompositing");
    }
}
