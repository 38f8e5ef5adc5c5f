// The document window's key equivalents, asked before the main menu's, and
// the rules that enable the menu items aimed at the window: the commands the
// menus do not reach (cancelling a transform, filling the selection from the
// keyboard, the palettes of adjustments and filters, zooming, Layer via Copy
// and Layer via Cut), and which Edit, Select and Image items work while this
// window is main.

#include "window/ZVDrawWindowController.h"

#include "app/ZVShellServices.h"
#include "document/ZVDocument.h"
#include "model/IMBaseLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionServices.h"
#include "model/ZVLayerEditor.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "window/ZVClipboardImage.h"
#include "window/ZVViewInterfaceController.h"

#include <QAction>

namespace {

constexpr quint32 kShift = platform::ShiftKeyMask;
constexpr quint32 kControl = platform::ControlKeyMask;
constexpr quint32 kOption = platform::AlternateKeyMask;
constexpr quint32 kCommand = platform::CommandKeyMask;
// Caps lock and the other bits are not looked at.
constexpr quint32 kModifiersLookedAt = kShift | kControl | kOption | kCommand;

constexpr quint16 kForwardDeleteKey = platform::MacKey::ForwardDelete;
constexpr quint16 kDeleteKey = platform::MacKey::Delete;

// The validation item of Layer via Copy and Layer via Cut from the keyboard.
constexpr int kKeyboardItemTag = -1000;
const QString kPaletteHideKey = QStringLiteral("preferences_general_paletteHide");

bool isTransformTag(int tag) { return tag == 30000 || (tag >= 30005 && tag <= 30009); }

// While the canvas is in web export, only the zoom-out and the rulers',
// guides' and grid items.
bool worksDuringWebExport(int tag) { return tag == 7002 || tag == 7019 || tag == 7020 || tag == 7021; }

} // namespace

void ZVDrawWindowController::setTransformController(std::unique_ptr<ZVWindowTransformController> controller)
{
    m_transformController = std::move(controller);
}

ZVWindowTransformController* ZVDrawWindowController::transformController()
{
    if (!m_transformController && ZVWindowTransformController::maker() && m_view)
        m_transformController = ZVWindowTransformController::maker()(m_view);
    return m_transformController.get();
}

bool ZVDrawWindowController::transformIsActive() const
{
    return m_transformController && m_transformController->transformIsActive();
}

bool ZVDrawWindowController::activeTransformOperationIsMouseDowned() const
{
    return m_transformController && m_transformController->activeOperationIsMouseDowned();
}

QMenu* ZVDrawWindowController::transformContextualMenu()
{
    return transformIsActive() ? m_transformController->contextualMenu() : nullptr;
}

platform::UndoManager* ZVDrawWindowController::activeTransformUndoManager() const
{
    return transformIsActive() ? m_transformController->transformUndoManager() : nullptr;
}

void ZVDrawWindowController::menu_edit_transform_begin(int tag)
{
    if (ZVWindowTransformController* transform = transformController())
        transform->transform_begin(tag);
}

bool ZVDrawWindowController::performKeyEquivalent(const ZVViewEvent& event)
{
    const quint32 flags = event.modifierFlags & kModifiersLookedAt;
    const QString& key = event.characters;
    ZVShellTools& tools = ZVShellService<ZVShellTools>::shared();

    if (ZVWindowTransformController* transform = transformControllerIfExists();
        transform && transform->transformIsActive() && flags == kCommand && key == QLatin1String(".")) {
        transform->cancelAction();
        return true;
    }

    const IMSelectionServices* selection = m_document->magickWand().selectionController();
    const bool hasSelection = selection && selection->hasSelection();
    if (event.keyCode == kForwardDeleteKey && hasSelection && event.type == ZVViewEvent::Type::KeyDown
        && !event.isARepeat) {
        delete_();
        return true;
    }

    if (event.keyCode == kDeleteKey && hasSelection) {
        if (flags == kShift) {
            tools.showFillPanel();
            return true;
        }
        const quint32 withoutShift = flags & ~kShift;
        if (withoutShift != kCommand && withoutShift != kOption)
            return false;
        const std::shared_ptr<IMBaseLayer> layer = ZVShellService<ZVShellLayers>::shared().selectedLayerForEditing();
        if (!layer || !layer->isBitmapLayer())
            return false;
        const ZVShellColors& colors = ZVShellService<ZVShellColors>::shared();
        const QVariantMap request{
            {QStringLiteral("opacity"), QVariant(100.0f)},
            {QStringLiteral("compositeOp"), QVariant(qint32(39))},
            {QStringLiteral("preserveTransparency"), QVariant(bool(flags & kShift))},
            {QStringLiteral("color"), QVariant::fromValue(withoutShift == kCommand ? colors.backgroundColor()
                                                                                   : colors.foregroundColor())},
        };
        tools.generateMaskImageFromCurrentLayer();
        tools.fillOkAction(request);
        return true;
    }

    if ((flags & (kControl | kOption | kCommand)) == (kControl | kOption | kCommand)) {
        static const struct {
            const char* key;
            const char* action;
        } palettes[] = {
            {"x", "image_newReplaceColor:"}, {"c", "image_newColorize:"},      {"y", "image_newHueAndSaturation:"},
            {"s", "image_selectColor:"},     {"r", "filter_stylize_reflection:"}, {"h", "image_ShadowHighlights:"},
            {"n", "filter_generator_noise:"},
        };
        for (const auto& palette : palettes) {
            if (key == QLatin1String(palette.key)) {
                ZVShellService<ZVShellFilters>::shared().perform(QString::fromLatin1(palette.action));
                return true;
            }
        }
        if (key == QLatin1String("t")) {
            image_trim();
            return true;
        }
        if (key == QLatin1String("e")) {
            if (ZVDocument* exported = zvDocument())
                exported->menu_file_export();
            return true;
        }
        if (key == QLatin1String("p")) {
            platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
            defaults.setInteger((defaults.integerForKey(kPaletteHideKey) + 1) % 2, kPaletteHideKey);
            return true;
        }
    }

    if (tools.TT_acceptsKeyEquivalent(event.keyCode, event.modifierFlags, key))
        return true;

    if (flags == kCommand && (key == QLatin1String("=") || key == QLatin1String("-"))) {
        if (ZVView* canvas = view())
            key == QLatin1String("=") ? canvas->zoomIn() : canvas->zoomOut();
        return true;
    }

    if (flags == (kCommand | kShift) && key.compare(QLatin1String("j"), Qt::CaseInsensitive) == 0)
        return performLayerViaKey(true);
    if (flags == kCommand && key == QLatin1String("j"))
        return performLayerViaKey(false);
    return false;
}

bool ZVDrawWindowController::performLayerViaKey(bool cut)
{
    // The key passes the validation an item of the menu would.
    QAction item(QStringLiteral("Dummy name"));
    item.setData(kKeyboardItemTag);
    if (!validateMenuItem(kKeyboardItemTag))
        return false;
    if (!(cut ? layerViaCut(&item) : layerViaCopy(&item)))
        return true;
    showTip(cut ? ZVLocalizedString("Layer via Cut") : ZVLocalizedString("Layer via Copy"));
    return true;
}

bool ZVDrawWindowController::validateMenuItem(int tag, int parentTag, std::optional<bool>* checked) const
{
    const ZVViewInterfaceController* chain = m_windowDidLoaded ? viewInterfaceController() : nullptr;
    if (chain && chain->shouldDisableEditingMenuItems())
        return false;
    if (m_view && m_view->isSaveForWebInProgress() && !worksDuringWebExport(tag))
        return false;

    const IMMagickWand& model = m_document->magickWand();
    const IMSelectionServices* selection = model.selectionController();
    const bool hasSelection = selection && selection->hasSelection();
    ZVShellLayers& layers = ZVShellService<ZVShellLayers>::shared();
    const auto editedBitmapWithSelection = [&] {
        const std::shared_ptr<IMBaseLayer> layer = layers.selectedLayerForEditing();
        return hasSelection && layer && layer->isBitmapLayer();
    };

    if (isTransformTag(tag)) {
        const ZVLayerList moved = layers.transform_layersToTransform(false, false, false, false, true);
        return !platform::isEmptyRect(ZVWindowTransformController::boundingRectForLayers(moved, true, true));
    }
    if (parentTag == SendToMenuTag) {
        // 1 and 5 name photo libraries, which this desktop has not.
        if (tag == 1 || tag == 5)
            return false;
        const ZVShellSendTo* sendTo = sendToController();
        return sendTo && sendTo->canRunTag(tag);
    }
    if (tag > 29999)
        return true;
    switch (tag) {
    case 1:
    case 5:
        return editedBitmapWithSelection();
    case 3003:
    case 3004:
        return editedBitmapWithSelection();
    case 3005:
        return ZVClipboardImage::clipboardHasImage();
    case 3006:
    case 3008:
    case 3009:
        return hasSelection;
    case 3013:
        return selection && selection->canReselect();
    case 3014: {
        const std::shared_ptr<IMBaseLayer> layer = layers.selectedLayerForEditing();
        return ZVLayerEditor::hasBitmapLayerToEdit() || (layer && layer->isGroupLayer());
    }
    case 3016:
        if (checked)
            *checked = model.isQuickMaskMode();
        return true;
    default:
        return true;
    }
}
